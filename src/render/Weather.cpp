/*
 * Turns the game clock into a blend of two weather types and derives rain, wet roads, wind, cloud,
 * fog and rainbow from it. Update reads the clock first, picks the types, then runs lightning and
 * thunder, then the amounts, and last emits screen drops and ground splashes, so each stage sees
 * this update's values. RenderNearItems draws the falling streaks separately from the rain amount
 * that Update left behind. Everything lives in static fields, which Init resets through Shutdown
 * before it creates the audio entity that thunder is played on.
 */
#include "render/Weather.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/Pad.h"
#include "core/RGBA.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Stats.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "render/Im3DBuffer.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/TimeCycle.h"
#include "script/CutsceneDirector.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/World.h"

int16_t CWeather::oldWeatherType = WEATHER_CLOUDY;
int16_t CWeather::newWeatherType = WEATHER_SUNNY;
int16_t CWeather::forcedWeatherType = WEATHER_NONE;
int32_t CWeather::cycleIndex = 0;
// Fraction of the hour gone: 0 is wholly the old weather, and values near 1 are almost wholly the
// new one.
float CWeather::interpolation = 0.0f;
float CWeather::rain = 0.0f;
float CWeather::wetRoads = 0.0f;
float CWeather::wind = 0.0f;
float CWeather::cloudCoverage = 0.0f;
float CWeather::fogAmount = 0.0f;
float CWeather::rainbow = 0.0f;
uint8_t CWeather::lightningFlash = 0;
uint8_t CWeather::lightningBurst = 0;
// Counted in frames, while lightningLastChange and thunderTime are in milliseconds.
uint32_t CWeather::lightningStartFrame = 0;
uint32_t CWeather::lightningLastChange = 0;
int32_t CWeather::lightningStrength = 0;
// 0 means no thunder is pending.
uint32_t CWeather::thunderTime = 0;
int32_t CWeather::rainAudioEntity = kNoAudioEntity;
float CWeather::storedInterpolation = 0.0f;
int16_t CWeather::storedOldWeatherType = WEATHER_CLOUDY;
int16_t CWeather::storedNewWeatherType = WEATHER_SUNNY;
float CWeather::storedRain = 0.0f;
uint8_t CWeather::stateStored = 0;
uint8_t CWeather::coverOverride = 0;
uint8_t CWeather::forcedRain = 0;
CRainStreak CWeather::rainStreaks[kRainStreaks] = {};
int32_t CWeather::windSweepAngle = -45;
int32_t CWeather::windSweepCountdown = 1500;
bool CWeather::windSweepRising = true;

namespace {

// One weather a game hour, the cycle starting again after 64 hours.
constexpr int16_t kCycle[CWeather::kCycleLength] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 1, 0,
                                                    0, 0, 1, 3, 3, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2,
                                                    1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 2, 1};
// Indexed by weather type, so the entries must keep the order of the type values.
constexpr float kWindOfWeather[CWeather::kWeatherTypes] = {0.0f, 0.7f, 1.0f, 0.5f};

// Minute 59 gives 0.983, so the old weather keeps a small weight until the hour turns.
constexpr float kPerMinute = 0.016666668f;  // 1 / 60
constexpr float kRainStepPerTimeStep = 0.003f;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr int32_t kWindSweepHold = 1500;  // frames the slant holds at each end
// From -45 the slant rises in eight steps to 51, the first value not below 46, and turns there.
// The way down ends at -57, and later sweeps run between -57 and 51 in nine steps.
constexpr int32_t kWindSweepStep = 12;    // degrees the slant moves a frame
constexpr int32_t kWindSweepLimit = 46;
constexpr float kStreakAge = 4.0f;  // seconds a streak falls
constexpr int32_t kStreakVertices = 5;
constexpr int32_t kStreakIndices = 12;

// The audio entity's owner: the weather has no object of its own.
int gRainAudioOwner = 0;

// The streaks' texture offsets, drawn anew for each streak while the game runs.
float gStreakJitterU = 0.0f;
// These offsets outlive a call so that a paused game can draw with the last values instead of
// flickering.
float gStreakOffsetU = 0.0f;
float gStreakOffsetV = 0.0f;

// A fresh random value in 0..1.
float RandomFraction()
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// Guards the forced types, because Update later uses a type as an index into kWindOfWeather.
bool IsWeatherType(int16_t type)
{
    return type >= WEATHER_SUNNY && type <= WEATHER_FOGGY;
}

// The weight of one weather in the hour's blend.
float WeightOf(int16_t type)
{
    // The two terms add up, so a type that is both old and new weighs 1 at any minute: at 0.25 it
    // gets 0.75 + 0.25.
    return (CWeather::oldWeatherType == type ? 1.0f - CWeather::interpolation : 0.0f) +
           (CWeather::newWeatherType == type ? CWeather::interpolation : 0.0f);
}

// Lightning needs rain on both sides of the blend. A burst starts at random, flickers, and on
// ending sets the strength and time of its thunder. If the weather changes during a burst, the
// burst is dropped without thunder, but a thunder already timed still sounds.
void UpdateLightning(uint32_t now)
{
    if (CWeather::oldWeatherType != WEATHER_RAINY || CWeather::newWeatherType != WEATHER_RAINY) {
        CWeather::lightningFlash = 0;
        CWeather::lightningBurst = 0;
        return;
    }
    if (!CWeather::lightningBurst) {
        if (GetRandomNumber() < 200) {
            CWeather::lightningBurst = 1;
            CWeather::lightningStartFrame = CTimer::frameCounter;
            CWeather::lightningLastChange = now;
            CWeather::lightningFlash = 1;
        } else {
            CWeather::lightningFlash = 0;
        }
        return;
    }
    // Three random bits must be clear, so a burst has about one chance in eight of ending at each
    // update.
    if ((GetRandomNumber() & 255) < 32) {
        CWeather::lightningBurst = 0;
        // The strength is the burst's length in frames, capped at 20. The cap also keeps the delay
        // below from going negative.
        CWeather::lightningStrength =
            static_cast<int32_t>(std::min<uint32_t>(CTimer::frameCounter - CWeather::lightningStartFrame, 20));
        CWeather::lightningFlash = 0;
        // Stronger lightning is heard sooner: strength 6 waits 14 * 150 = 2100 ms, strength 20
        // does not wait at all.
        CWeather::thunderTime = now + static_cast<uint32_t>(20 - CWeather::lightningStrength) * 150;
    } else if (now - CWeather::lightningLastChange > 50) {
        const uint8_t flash = static_cast<uint8_t>(GetRandomNumber() & 1);
        // The time moves only when the flash really changes. A draw that repeats the present state
        // is followed by another at the next update, without a new 50 ms wait.
        if (flash != CWeather::lightningFlash)
            CWeather::lightningLastChange = now;
        CWeather::lightningFlash = flash;
    }
}

// The amount that rain moves towards. It is 0 as soon as the new weather is not rainy, so rain
// starts to fade at the turn of the hour while the roads dry over the whole of it.
float RainTarget(uint32_t now)
{
    if (CWeather::newWeatherType != WEATHER_RAINY)
        return 0.0f;
    const float level = static_cast<float>((now >> 14) & 3);  // changes every 16.384 s
    // Steady rain steps through 0, 0.33, 0.66 and 0.99, and a full round takes 65.536 s.
    if (CWeather::oldWeatherType == WEATHER_RAINY)
        return 0.33f * level;
    // Rain that is just arriving holds at 0.5 until minute 24, then varies between 0.25 and 1.0.
    return CWeather::interpolation < 0.4f ? 0.5f : 0.25f * level + 0.25f;
}

// One step of the drops' slant; its angle in 0..359 degrees.
int32_t SweepWind()
{
    // Counts calls, and UpdateRainAndWind calls this only while it emits rain, so the hold does
    // not run down in dry weather.
    if (--CWeather::windSweepCountdown == 0) {
        // A count of 1 makes the next call step again, so the slant moves on every call until it
        // reaches an end.
        CWeather::windSweepCountdown = 1;
        CWeather::windSweepAngle += CWeather::windSweepRising ? kWindSweepStep : -kWindSweepStep;
        if ((CWeather::windSweepRising && CWeather::windSweepAngle >= kWindSweepLimit) ||
            (!CWeather::windSweepRising && CWeather::windSweepAngle <= -kWindSweepLimit)) {
            CWeather::windSweepRising = !CWeather::windSweepRising;
            CWeather::windSweepCountdown = kWindSweepHold;
        }
    }
    // The stored angle stays signed for the limit tests; callers get -45 as 315.
    return CWeather::windSweepAngle < 0 ? CWeather::windSweepAngle + 360 : CWeather::windSweepAngle;
}

// A drop thrown across the screen from an edge point, slanted along (dx, dy).
void EmitEdgeDrop(float x, float y, int32_t angle, float dx, float dy, int32_t startFrame)
{
    // The speed of 15 to 25 multiplies a direction that is itself shifted by up to half a unit on
    // each axis, so neighbouring drops do not run parallel.
    const float speedX = 15.0f + 10.0f * RandomFraction();
    const float spreadX = RandomFraction() - 0.5f + dx;
    const float speedY = 15.0f + 10.0f * RandomFraction();
    const float spreadY = RandomFraction() - 0.5f + dy;
    const float size = 0.5f + 0.4f * RandomFraction();
    const int32_t rotation = angle - 10 + static_cast<int32_t>(20.0f * RandomFraction());
    CParticle::Emit(CWeather::kScreenRainDrops, CVector(x, y, 0.0f), CVector(speedX * spreadX, speedY * spreadY, 0.0f),
                    nullptr, size, CRGBA(0, 0, 0, 0), 0, rotation, startFrame, 0);
}

// Emits 5 * m drops: 2 * m along the top edge, m down each side and m resting inside the screen.
// Full rain has m = 4 and so gives 20.
void EmitScreenDrops(int32_t m, int32_t angle, int32_t startFrame)
{
    const float radians = static_cast<float>(angle) * kDegreesToRadians;
    // Angle 0 points along +y, away from the top edge at y = 0; angle 315 gives about (0.707,
    // 0.707), a slant to the right.
    const float dx = -std::sin(radians);
    const float dy = std::cos(radians);
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());

    float x = 0.0f;
    for (int32_t i = 0; i < 2 * m; ++i) {
        EmitEdgeDrop(x, 0.0f, angle, dx, dy, startFrame);
        x += width / static_cast<float>(2 * m);
        // The shift of up to 25 either way is added to the running position, so it carries over to
        // the drops that follow, and some may start slightly beyond the screen.
        x += 50.0f * RandomFraction() - 25.0f;
    }
    for (const float edgeX : {width, 0.0f}) {
        float y = 0.0f;
        for (int32_t i = 0; i < m; ++i) {
            EmitEdgeDrop(edgeX, y, angle, dx, dy, startFrame);
            y += height / static_cast<float>(m);
            y += 50.0f * RandomFraction() - 25.0f;
        }
    }
    // These drops have no velocity and keep 10 units clear of the screen's borders.
    for (int32_t i = 0; i < m; ++i) {
        const float px = 10.0f + RandomFraction() * (width - 20.0f);
        const float py = 10.0f + RandomFraction() * (height - 20.0f);
        const float size = 0.5f + 0.4f * RandomFraction();
        const int32_t spin = static_cast<int32_t>(20.0f * RandomFraction()) - 10;
        const int32_t rotation = (360 - angle) + static_cast<int32_t>(60.0f * RandomFraction()) - 30;
        CParticle::Emit(CWeather::kScreenRainDrops, CVector(px, py, 0.0f), CVector(), nullptr, size, CRGBA(0, 0, 0, 0),
                        spin, rotation, startFrame, 50);
    }
}

// The point on the ground ahead of the camera the splashes fall around: the mean of the upper far
// corners of the view, brought to a unit slant distance, and the same four times as far.
bool PointAheadOfCamera(CVector& point)
{
    kit::Camera* camera = TheCamera.renderCamera;
    if (!camera)
        return false;
    const kit::Matrix& placement = GetCameraModellingMatrix(*camera);
    const kit::V2d window = kit::CameraGetViewWindow(camera);
    const float f = kit::CameraGetFarClipPlane(camera);
    // Leaves out the depth, so the far plane distance cancels in the divisions below and only the
    // view window's shape counts.
    const float slant = std::sqrt(window.x * f * window.x * f + window.y * f * window.y * f);
    // Written as a negated test so that a NaN is refused along with zero, before the divisions.
    if (!(slant > 0.0f))
        return false;
    const kit::V3d left = {-window.x * f / slant, window.y * f / slant, f / slant};
    const kit::V3d right = {window.x * f / slant, window.y * f / slant, f / slant};
    const kit::V3d corners[4] = {
        left, right, {left.x * 4, left.y * 4, left.z * 4}, {right.x * 4, right.y * 4, right.z * 4}};
    kit::V3d world[4];
    kit::TransformPoints(world, corners, 4, placement);
    // Left and right cancel, and the factors 1 and 4 average to 2.5. A window of (0.8, 0.6) gives
    // the camera space point (0, 1.5, 2.5), which the placement has carried into the world.
    point = CVector((world[0].x + world[1].x + world[2].x + world[3].x) / 4.0f,
                    (world[0].y + world[1].y + world[2].y + world[3].y) / 4.0f,
                    (world[0].z + world[1].z + world[2].z + world[3].z) / 4.0f);
    return true;
}

// Makes t + 1 tries at finding ground, each followed by t + 4 splashes, so light rain with t = 0
// still gets one try and four splashes. With t = 3 there are at most 4 * 7 = 28.
void EmitGroundSplashes(int32_t t)
{
    CVector ahead;
    if (!PointAheadOfCamera(ahead))
        return;
    for (int32_t attempt = 0; attempt <= t; ++attempt) {
        const float x = ahead.x + (-7.0f + 14.0f * RandomFraction());
        const float y = ahead.y + (-7.0f + 14.0f * RandomFraction());
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        // The ray starts 40 above the point ahead. A miss costs only this try.
        if (!CWorld::CastDown(CVector(x, y, ahead.z + 40.0f), -40.0f, hit, entity, true, false, false, false, true,
                              false, nullptr))
            continue;
        for (int32_t i = 0; i < t + 4; ++i) {
            // Splashes spread up to 2 units around the ray but all take the height of its hit, so
            // on a slope they do not follow the ground.
            const float sx = x - 2.0f + 4.0f * RandomFraction();
            const float sy = y - 2.0f + 4.0f * RandomFraction();
            const int32_t type =
                (GetRandomNumber() & 1) == 0 ? CWeather::kSplashParticle : CWeather::kSmallSplashParticle;
            CParticle::Emit(type, CVector(sx, sy, hit.point.z + 0.1f), CVector(), nullptr, 0.0f, CRGBA(0, 0, 0, 0), 0,
                            0, 0, 0);
        }
    }
}

kit::Im3DVertex StreakVertex(const CVector& at, uint32_t colour, float u, float v)
{
    kit::Im3DVertex vertex;
    vertex.position = {at.x, at.y, at.z};
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------------

void CWeather::Shutdown()
{
    // Also the reset that Init runs first. The types return to the same pair their definitions
    // give.
    newWeatherType = WEATHER_SUNNY;
    oldWeatherType = WEATHER_CLOUDY;
    forcedWeatherType = WEATHER_NONE;
    cycleIndex = 0;
    interpolation = 0.0f;
    thunderTime = 0;
    coverOverride = 0;
    forcedRain = 0;
    stateStored = 0;
    // A new game starts dry, without lightning and without streaks in the air; the amounts the
    // blend gives come with the first update.
    rain = 0.0f;
    wetRoads = wind = cloudCoverage = fogAmount = rainbow = 0.0f;
    lightningFlash = 0;
    lightningBurst = 0;
    lightningStrength = 0;
    for (CRainStreak& streak : rainStreaks)
        streak = CRainStreak();
    rainAudioEntity = kNoAudioEntity;  // the audio removes the entity with the game's others
}

void CWeather::Init()
{
    Shutdown();
    // A negative handle means no entity was made, and rainAudioEntity then stays at the
    // kNoAudioEntity that Shutdown set.
    const int32_t handle = CGameAudio::CreateEntity(AudioEntityWeather, &gRainAudioOwner);
    if (handle >= 0) {
        rainAudioEntity = handle;
        CGameAudio::SetEntityActive(handle, true);
    }
}

void CWeather::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;

    const float minutes = static_cast<float>(CClock::gameMinutes) * kPerMinute;
    // A fraction smaller than the last one marks a new hour, as when 0.983 falls to 0. A clock set
    // back within the hour therefore also moves the weather on, and a skip to a later minute of
    // another hour does not.
    if (minutes < interpolation) {
        // A new hour.
        oldWeatherType = newWeatherType;
        if (forcedWeatherType == WEATHER_NONE) {
            // Advances before reading, so the first new hour after Init takes entry 1. While a
            // type is forced the index stands still, and the cycle later resumes from there.
            cycleIndex = (cycleIndex + 1) % kCycleLength;
            newWeatherType = kCycle[cycleIndex];
            if (newWeatherType == WEATHER_RAINY)
                CStats::mmRain += GetRandomNumber() & 7;
        } else {
            newWeatherType = forcedWeatherType;
        }
    }
    // Stored only now, because the test above needs the previous update's value.
    interpolation = minutes;

    const CPad* second = CPad::ForIndex(1);
    // Acts on the press itself, not while the stick is held. Setting both types skips the blend,
    // and a forced type stays in force and returns at the next hour.
    if (second && second->NewState.RightStickPress && !second->OldState.RightStickPress) {
        newWeatherType = static_cast<int16_t>((newWeatherType + 1) % kWeatherTypes);
        oldWeatherType = newWeatherType;
    }

    UpdateLightning(now);

    // The comparison is strict, so thunder with no delay sounds at a later update, once the time
    // has moved on.
    if (thunderTime != 0 && now > thunderTime) {
        CGameAudio::QueueEvent(rainAudioEntity, kThunderEvent, static_cast<float>(lightningStrength));
        // Both shake values grow with strength: 5 gives 300 and 90, 20 gives 900 and 120.
        if (CPad* first = CPad::ForIndex(0))
            first->StartShake(static_cast<int16_t>(lightningStrength * 40 + 100),
                              static_cast<uint8_t>(lightningStrength * 2 + 80));
        thunderTime = 0;
    }

    const bool oldRainy = oldWeatherType == WEATHER_RAINY;
    const bool newRainy = newWeatherType == WEATHER_RAINY;
    // The same sum as WeightOf for rain: at half past, a change from sunny to rainy gives 0.5.
    if (oldRainy && newRainy)
        wetRoads = 1.0f;
    else if (oldRainy)
        wetRoads = 1.0f - interpolation;
    else if (newRainy)
        wetRoads = interpolation;
    else
        wetRoads = 0.0f;

    const float target = RainTarget(now);
    const float step = kRainStepPerTimeStep * CTimer::timeStep;
    // The min and max stop rain at the target instead of letting it swing around it. With a time
    // step of 1, going from 0 to 1 takes about 334 updates.
    rain = target > rain ? std::min(target, rain + step) : std::max(target, rain - step);

    // Any type but sunny counts as full cover, so a change from cloudy to rainy stays at 1
    // throughout.
    cloudCoverage = (oldWeatherType != WEATHER_SUNNY ? 1.0f - interpolation : 0.0f) +
                    (newWeatherType != WEATHER_SUNNY ? interpolation : 0.0f);
    fogAmount = WeightOf(WEATHER_FOGGY);

    // A rainbow follows clouds that give way to sun by day. It peaks at minute 15 and is gone by
    // minute 30; minute 6 gives 1 - 4 * 0.15 = 0.4.
    if (oldWeatherType == WEATHER_CLOUDY && newWeatherType == WEATHER_SUNNY && interpolation < 0.5f &&
        CClock::gameHours >= 7 && CClock::gameHours <= 20)
        rainbow = 1.0f - 4.0f * std::fabs(interpolation - 0.25f);
    else
        rainbow = 0.0f;

    wind = interpolation * kWindOfWeather[newWeatherType] + (1.0f - interpolation) * kWindOfWeather[oldWeatherType];

    // Comes last because the emission depends on the rain amount just stepped.
    UpdateRainAndWind();
}

// ---- scripts and cheats -------------------------------------------------------------------------

void CWeather::ForceWeather(int16_t type)
{
    // A valid type waits for the next new hour and then blends in as usual; a bad one changes
    // nothing.
    if (!IsWeatherType(type)) {
        ReportError("Undefined weather type, ForceWeather, Weather.cpp");
        return;
    }
    forcedWeatherType = type;
}

void CWeather::ForceWeatherNow(int16_t type)
{
    if (!IsWeatherType(type)) {
        ReportError("Undefined weather type, ForceWeatherNow, Weather.cpp");
        return;
    }
    // Making all three equal leaves nothing to blend, so the type holds at once and past the hour.
    // The rain amount still climbs or falls step by step.
    oldWeatherType = newWeatherType = forcedWeatherType = type;
}

void CWeather::ReleaseWeather()
{
    // The present pair of types stays until the next new hour, when the cycle takes over again.
    forcedWeatherType = WEATHER_NONE;
}

void CWeather::StoreState()
{
    // The forced type is not part of the stored state, and the other amounts are left out because
    // Update works them out again.
    storedInterpolation = interpolation;
    storedOldWeatherType = oldWeatherType;
    storedNewWeatherType = newWeatherType;
    storedRain = rain;
    stateStored = 1;
}

void CWeather::RestoreState()
{
    // The next Update compares the clock with this value: 0.8 restored at minute 30 counts as a
    // new hour and moves the types on.
    interpolation = storedInterpolation;
    oldWeatherType = storedOldWeatherType;
    newWeatherType = storedNewWeatherType;
    rain = storedRain;
}

// ---- rain ---------------------------------------------------------------------------------------

void CWeather::UpdateRainAndWind()
{
    if (CCullZoneSet::RainBlockedAtCamera() || CCullZoneSet::RainBlockedAtPlayer())
        return;
    const CVehicle* vehicle = GetPlayerVehicle();
    // Looking aside from under a roof, even the drops already on the screen must go, not just new
    // ones.
    if (TheCamera.IsInCarViewLookingAside() && vehicle && vehicle->HasRoof()) {
        CParticle::RemoveAllOfType(kScreenRainDrops);
        return;
    }
    if (rain <= 0.1f)
        return;
    // Rain of 0.5 gives m = 3 and t = 1; full rain gives m = 4 and t = 3.
    const int32_t m = static_cast<int32_t>(2.0f * rain) + 2;
    const int32_t t = static_cast<int32_t>(3.0f * rain);
    const int32_t angle = SweepWind();
    EmitScreenDrops(m, angle, t);
    EmitGroundSplashes(t);
}

void CWeather::RenderNearItems()
{
    if (CTimer::discErrorPause)
        return;
    // Streak brightness from rain, reduced as coverCounter grows. A difference of 64 with rain 0.5
    // gives k = 127.
    const int32_t k = static_cast<int32_t>(static_cast<float>(CTimeCycle::kMaxCover - CTimeCycle::coverCounter) *
                                           (1.0f / 64.0f) * static_cast<float>(static_cast<int32_t>(255.0f * rain)));
    // Streaks in the air keep their start times here, so those older than the limit are freed when
    // drawing resumes.
    if (k == 0)
        return;

    const uint32_t now = CTimer::timeInMilliseconds;
    const CVector& camera = TheCamera.GetPosition();
    const CVector& forward = TheCamera.matrix.GetForward();
    CIm3DBuffer::Clear();
    bool built = false;
    for (CRainStreak& streak : rainStreaks) {
        // A start time of 0 marks a free slot. Four random bits must be clear, so about one free
        // slot in sixteen is filled at each call.
        if (streak.startTime == 0) {
            if ((GetRandomNumber() & 0xF00) != 0)
                continue;
            streak.direction = CVector(4.0f, 4.0f, -4.0f);
            // Set back by 1.8 s of travel, so before the shifts below the streak passes the spot 6
            // units ahead at age 1.8, then 8 - 7.2 = 0.8 above it.
            streak.position = CVector(camera.x + 6.0f * forward.x - 1.8f * 4.0f,
                                      camera.y + 6.0f * forward.y - 1.8f * 4.0f, camera.z + 6.0f * forward.z + 8.0f);
            if (!CCutsceneDirector::running) {
                // Starts the streak further along the player's motion, so that a fast player does
                // not leave it behind. A cutscene uses the camera's own movement instead.
                const CVector speed = *GetPlayerSpeed();
                streak.position.x += 2.0f * 60.0f * speed.x;
                streak.position.y += 2.0f * 60.0f * speed.y;
            } else {
                streak.position = streak.position + (camera - TheCamera.previousPosition) * 20.0f;
            }
            // Scatters the start by -10.24 to 10.16 units on each ground axis.
            streak.position.x += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.08f;
            streak.position.y += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.08f;
            streak.startTime = now;
            continue;
        }
        // Divides by 1024 rather than 1000, so an age of 4 is 4.096 s.
        const float age = static_cast<float>(now - streak.startTime) / 1024.0f;
        if (age > kStreakAge) {
            streak.startTime = 0;
            continue;
        }
        const CVector point = streak.position + streak.direction * age;
        int32_t intensity;
        // Fades in over the first 0.3 and out over the last 0.3, so streaks do not pop. For k =
        // 120 the peak is 60, and ages 0.15 and 3.85 give about 30.
        if (age < 0.3f)
            intensity = static_cast<int32_t>(static_cast<float>(k) * 0.5f * age * 3.3333333f);
        else if (age > 3.7f)
            intensity = static_cast<int32_t>((4.0f - age) * static_cast<float>(k) * 0.5f * 3.3333333f);
        else
            intensity = static_cast<int32_t>(static_cast<float>(k) * 0.5f);
        BuildRainStreak(point, intensity, (point - camera).Magnitude());
        built = true;
    }
    if (!built)
        return;

    // Additive blending lets streaks brighten the scene without sorting. They are tested against
    // depth but do not write it, so they cannot hide one another.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::FogType, kit::FOG_LINEAR);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSetRaster(CParticle::rainStreakRaster);
    // Must come before the states below change, since the streaks are only drawn here.
    CIm3DBuffer::Flush();
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
}

void CWeather::BuildRainStreak(const CVector& point, int32_t intensity, float distance)
{
    // Without room this streak is skipped. The counts are read only after this call, so that the
    // vertices and indices go where the buffer now stands.
    if (!CIm3DBuffer::MakeRoom(kStreakVertices, kStreakIndices))
        return;
    const CVector& right = TheCamera.matrix.GetRight();
    const CVector& up = TheCamera.matrix.GetUp();

    // 1 up to 8 units away, 0.5 beyond 16 and linear between: 12 gives 0.75. It scales the stretch
    // of texture shown, not the size of the shape.
    const float scale = distance < 8.0f ? 1.0f : distance > 16.0f ? 0.5f : 1.0f - (distance - 8.0f) * 0.0625f;
    const float su = 10.0f * scale;
    const float sv = 18.0f * scale;
    if (!CTimer::userPause && !CTimer::discErrorPause) {
        gStreakJitterU = static_cast<float>((GetRandomNumber() & 255) - 128) * 0.01f;
        gStreakOffsetU = static_cast<float>(GetRandomNumber() & 127) * 0.01f;
        gStreakOffsetV = static_cast<float>(GetRandomNumber() & 127) * 0.01f;
    }
    const float du = gStreakJitterU;
    const float ou = gStreakOffsetU;
    const float ov = gStreakOffsetV;

    // Red and green get 200/256 of the blue, for a bluish tint: intensity 60 gives 46, 46, 60.
    const uint8_t glow = static_cast<uint8_t>(intensity * 200 / 256);
    const uint32_t middle = kit::PackColour(glow, glow, static_cast<uint8_t>(intensity), 255);
    const int32_t base = CIm3DBuffer::vertexCount;
    kit::Im3DVertex* v = &CIm3DBuffer::vertices[base];
    // A diamond 18 wide and 22 high facing the camera. The outer corners are black, which adds
    // nothing under additive blending, so the light fades from the middle to the edges. The jitter
    // shifts top and bottom in opposite directions and so slants the texture.
    v[0] = StreakVertex(point + up * 11.0f, 0, 0.5f * su - du + ou, -0.5f * sv + ov);
    v[1] = StreakVertex(point - right * 9.0f, 0, ou, ov);
    v[2] = StreakVertex(point, middle, 0.5f * su + ou, ov);
    v[3] = StreakVertex(point + right * 9.0f, 0, su + ou, ov);
    v[4] = StreakVertex(point - up * 11.0f, 0, 0.5f * su + du + ou, 0.5f * sv + ov);
    CIm3DBuffer::vertexCount += kStreakVertices;

    // Four triangles that share the bright middle vertex 2.
    constexpr uint16_t kTriangles[kStreakIndices] = {0, 2, 1, 0, 3, 2, 1, 2, 4, 2, 3, 4};
    uint16_t* index = &CIm3DBuffer::indices[CIm3DBuffer::indexCount];
    // Indices are offset by base because many streaks share one buffer.
    for (int32_t i = 0; i < kStreakIndices; ++i)
        index[i] = static_cast<uint16_t>(base + kTriangles[i]);
    CIm3DBuffer::indexCount += kStreakIndices;
}
