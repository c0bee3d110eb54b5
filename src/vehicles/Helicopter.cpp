/*
 * Creates, flies, arms and destroys the helicopters, which are held in a fixed set of slots: the
 * first two for the wanted level, one for the scripts' police helicopter and one for the bomber.
 * UpdateHelis fills the slots, sends helicopters away and ends crashes; StepLogic moves a single
 * helicopter according to its state, then aims its light and lets it shoot. The damage tests
 * merely start a crash, which StepLogic flies and UpdateHelis finishes through Explode. The script
 * calls mostly set requests or route states that these two act on later.
 */
#include "vehicles/Helicopter.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Explosion.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/Weapon.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/Coronas.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "vehicles/AircraftDebris.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/FlyingPart.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/CullZoneSet.h"
#include "world/Object.h"
#include "world/World.h"

static_assert(sizeof(CHelicopter) <= CPools::CVehiclePool::kRecordBytes &&
                  alignof(CHelicopter) <= CPools::CVehiclePool::kAlign,
              "a helicopter fits a slot of the vehicle pool");

// UpdateHelis and Explode treat an index below 2 as a wanted-level helicopter and lower
// numPoliceHelis for it, so that count and the slot order belong together.
CHelicopter* CHelicopter::apHelis[kSlots] = {};
int32_t CHelicopter::numPoliceHelis = 0;
uint32_t CHelicopter::nextHeliTime = 0;
bool CHelicopter::scriptPoliceRequested = false;
bool CHelicopter::bomberRequested = false;
bool CHelicopter::bomberDestroyed = false;
// Shared by both loops of the bomber's route, so it has to be set whenever the route changes from
// one loop to the other.
int32_t CHelicopter::bomberRouteIndex = 0;
uint8_t CHelicopter::debrisCounter = 0;

namespace {

// Above the -100 at which PrepareDraw skips a direction, yet no dust results from it while the
// helicopter is at -30 or higher, 20 or more above this height.
constexpr float kNoDust = -50.0f;
constexpr int32_t kComponentMainRotor = 2;
constexpr int32_t kComponentTailRotor = 3;
constexpr int32_t kBrokenPartModel = 195;
constexpr int32_t kParticleSplash = 38;
constexpr int32_t kParticleRotorDust = 46;
constexpr int32_t kAudioShot = 47;
constexpr int32_t kAudioSpotted = 107;
constexpr int32_t kCrimeHeliDestroyed = 12;
constexpr uint32_t kCrimeIdBase = 19843;
constexpr float kWaypointReach = 9.0f;
constexpr float kLandedHeight = 31.55f;

// Indexed directly by the route state. The last two points share x and y, so the final leg is a
// straight descent, and its height of 30 lies below kLandedHeight, where FindTarget ends the
// landing.
constexpr CVector kApproach[] = {
    {-478.0f, 227.0f, 77.0f},   {-677.0f, 206.0f, 66.0f},  {-907.0f, 210.0f, 60.0f},  {-1095.0f, 242.0f, 53.0f},
    {-1152.0f, 278.0f, 51.0f},  {-1161.0f, 341.0f, 46.0f}, {-1161.0f, 341.0f, 30.0f},
};
constexpr CVector kRouteA[] = {
    {-1191.0f, 350.0f, 42.0f}, {-1176.0f, 388.0f, 37.0f}, {-1128.0f, 429.0f, 28.0f},
    {-1072.0f, 447.0f, 28.0f}, {-1007.0f, 449.0f, 31.0f}, {-971.0f, 416.0f, 33.0f},
};
constexpr CVector kRouteB[] = {
    {-974.0f, 340.0f, 41.0f}, {-1036.0f, 312.0f, 38.0f}, {-1112.0f, 317.0f, 32.0f}, {-1173.0f, 294.0f, 39.0f},
};

const CRGBA kHeliDebris[8] = {
    {0, 0, 0, 255}, {224, 230, 238, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
    {66, 162, 252, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
};

CVector Normalised(CVector v)
{
    v.Normalise();
    return v;
}

CVector PlayerPosition()
{
    CVector at;
    GetPlayerCoords(at);
    return at;
}

// The wanted record of the player in focus, or none.
CWantedLevel* PlayerWanted()
{
    CPlayerPed* ped = GetPlayerPed();
    return ped ? &ped->m_Wanted : nullptr;
}

// Moves `value` toward `wanted` by at most `step`.
float Approach(float value, float wanted, float step)
{
    // Within one step of the goal the exact difference passes the clamp, so the value lands on it
    // without swinging past. The step must not be negative, since clamp needs its bounds in order.
    return value + std::clamp(wanted - value, -step, step);
}

// The ground from 1000 down (20 over nothing).
float GroundBelow(float x, float y)
{
    return CWorld::GroundHeightAt(x, y);
}

}  // namespace

// ---- the helicopter ---------------------------------------------------------------------------------

CHelicopter::CHelicopter(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    SetUpSystemVehicle(VEHICLE_KIND_HELICOPTER, model);
    status = STATUS_HELI;
    std::fill(std::begin(m_afDustHeights), std::end(m_afDustHeights), kNoDust);
    // Puts the first sample of the searchlight's track one second after the creation.
    m_nLastSampleTime = CTimer::timeInMilliseconds;
    m_nNextSoundTime = CTimer::timeInMilliseconds;
}

void CHelicopter::AssignModel(int32_t model)
{
    CVehicle::AssignModel(model);
    // Without a clump nothing is collected below, and frames of a former model must not stay
    // behind: Draw and BreakOffComponent follow these pointers.
    for (kit::Frame*& frame : m_apComponents)
        frame = nullptr;
    if (renderObject && renderObject->type == kit::ObjectType::Clump)
        CHierarchyModelInfo::CollectComponentFrames(kit::ClumpGetFrame(static_cast<kit::Clump*>(renderObject)),
                                                    m_apComponents, kComponents);
}

// Returns the point to fly to and its height. For the bomber it also advances the route and,
// during the landing, moves the helicopter itself, so it must run once per step. A crashing bomber
// takes the branch of the other helicopters.
CVector CHelicopter::FindTarget(float& targetHeight)
{
    CVector& at = matrix.position;
    if (m_nHeliKind == HELI_KIND_BOMBER && m_nHeliState != HELI_CRASHING) {
        CVector target = at;
        const auto follow = [&](const CVector* route, int32_t points, uint8_t nextState, int32_t nextIndex) {
            // The index is shared between loops of different length, so it is held inside the one
            // being flown.
            const int32_t index = std::clamp(bomberRouteIndex, 0, points - 1);
            target = route[index];
            // The index is raised only when the point has been reached, because the distance test
            // comes first. At index 5 of the first loop it becomes 6, which switches to the second
            // loop at index 0.
            if ((target - at).Magnitude() < kWaypointReach && ++bomberRouteIndex >= points) {
                m_nRouteState = nextState;
                bomberRouteIndex = nextIndex;
            }
        };
        switch (m_nRouteState) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            target = kApproach[m_nRouteState];
            if ((target - at).Magnitude() < kWaypointReach)
                m_nRouteState++;
            break;
        case BOMBER_APPROACH_LAST:
            target = kApproach[BOMBER_APPROACH_LAST];
            // Closes a hundredth of the remaining gap at each call, whatever the length of the
            // step: 10 units off become 9.9.
            at.x = 0.99f * at.x + 0.01f * target.x;
            at.y = 0.99f * at.y + 0.01f * target.y;
            // Setting the exact height and stopping all motion keeps the helicopter from sinking
            // on past the landing point.
            if (at.z <= kLandedHeight) {
                m_nRouteState = BOMBER_LANDED;
                at.z = kLandedHeight;
                moveSpeed = CVector();
            }
            break;
        case BOMBER_LANDED:
            // Its own x and y as the target make the distance 0, which StepLogic turns into
            // hovering without any wanted speed.
            target = CVector(at.x, at.y, kLandedHeight);
            break;
        case BOMBER_TAKING_OFF:
            target = CVector(at.x, at.y, 74.0f);
            // The aim is 74, but from 40 upward the first loop takes over, beginning at its third
            // point.
            if (at.z >= 40.0f) {
                m_nRouteState = BOMBER_LOOP_A;
                bomberRouteIndex = 2;
            }
            break;
        case BOMBER_LOOP_A:
            // After its sixth point the first loop goes on into the second, and after the
            // second's third point back into the first at its second point.
            follow(kRouteA, 6, BOMBER_LOOP_B, 0);
            break;
        case BOMBER_LOOP_B:
            follow(kRouteB, 3, BOMBER_LOOP_A, 1);
            break;
        case BOMBER_AWAY:
            target = CVector(at.x, at.y, 200.0f);
            break;
        default:
            break;
        }
        targetHeight = target.z;
        return target;
    }

    CVector target = PlayerPosition();
    // The higher of the ground beneath the helicopter and the player's own height, so it clears
    // buildings on the way and stays above a player on a roof. Ground at 10 and a player at 25
    // give 25: hovering at 33, flying at 37.
    const float base = std::max(GroundBelow(at.x, at.y), target.z);
    switch (m_nHeliState) {
    case HELI_HOVERING:
        targetHeight = base + 8.0f;
        break;
    case HELI_FLYING:
    case HELI_LEAVING:
        targetHeight = base + 12.0f;
        break;
    default:
        // Reached while searching or crashing. StepLogic raises the offset when a search is
        // blocked and lowers it during a crash, which is what brings a crashing helicopter down.
        targetHeight = base + 8.0f + m_fCircleOffset;
        break;
    }
    // From this height on, a leaving helicopter no longer follows the player; StepLogic replaces
    // its height in any case.
    if (m_nHeliState == HELI_LEAVING && at.z > 20.0f)
        target = CVector();
    return target;
}

// Integrates the motion by hand: target, state, speeds, position, then the matrix. The light comes
// after the move because it measures from the new position, and the shooting after the light
// because it reads the point just lit.
void CHelicopter::StepLogic()
{
    const float step = CTimer::timeStep;
    const uint32_t now = CTimer::timeInMilliseconds;
    CVector& at = matrix.position;
    const CVector player = PlayerPosition();
    const bool bomber = m_nHeliKind == HELI_KIND_BOMBER;

    // 1. The target.
    float targetHeight = at.z;
    const CVector target = FindTarget(targetHeight);
    // Pushes up when less than 2 units remain above the ground. A crash is left out, or it could
    // be held off the ground it is meant to reach.
    if (at.z - 2.0f < GroundBelow(at.x, at.y) && m_nHeliState != HELI_CRASHING)
        moveSpeed.z += 0.01f * step;
    moveSpeed.z = std::clamp(moveSpeed.z, -0.3f, 0.3f);

    // 2. The state from the distance to the target.
    const float dx = target.x - at.x;
    const float dy = target.y - at.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float number = static_cast<float>(m_nNumber);
    // Hovering ends farther out than it begins, so a small movement does not flip the state:
    // number 0 leaves it beyond 40 and enters it within 30, number 1 at 30 and 22.5. Higher
    // numbers therefore wait closer in.
    if ((m_nHeliState == HELI_HOVERING || m_nHeliState == HELI_SEARCHING) && d > (bomber ? 8.0f : 40.0f - 10.0f * number))
        m_nHeliState = HELI_FLYING;
    if (m_nHeliState == HELI_HOVERING || m_nHeliState == HELI_FLYING || m_nHeliState == HELI_SEARCHING) {
        // Within 1 unit no clear line is asked for. Farther out the line to the player must be
        // clear, which also brings a searching helicopter back to hovering.
        if (d < 1.0f)
            m_nHeliState = HELI_HOVERING;
        else if (d < (bomber ? 4.0f : 30.0f - 7.5f * number) &&
                 CWorld::IsLineClear(at, player, true, false, false, false, false, false, false))
            m_nHeliState = HELI_HOVERING;
    }

    // 3. The wanted speed across the ground.
    CVector toTarget = d > 0.0f ? CVector(dx / d, dy / d, 0.0f) : CVector(1.0f, 0.0f, 0.0f);
    // A target 120 away asks for speed 1, one 80 away for 0.7 and one 50 away for 0.4.
    float wantedSpeed = d > 100.0f ? 1.0f : d > 75.0f ? 0.7f : 0.4f;
    if (m_nHeliState == HELI_HOVERING || m_nHeliState == HELI_CRASHING || m_nHeliState == HELI_SEARCHING)
        wantedSpeed = 0.0f;
    CVector wanted = toTarget * wantedSpeed;

    // 4. Circling while crashing or searching.
    if (m_nHeliState == HELI_CRASHING || m_nHeliState == HELI_SEARCHING) {
        const bool crashing = m_nHeliState == HELI_CRASHING;
        bool blocked = false;
        // The bit is set in eight frames of each sixteen; in the other eight no test is made and
        // the way counts as free.
        if (((modelIndex + CTimer::frameCounter) & 8) != 0) {
            const CVector side = at + matrix.right * (m_nCircleSide == 0 ? -4.0f : 4.0f);
            blocked = CWorld::FirstEntityTouchingSphere(side.x, side.y, side.z, 2.0f, this, true, true, true, true,
                                                        true, false) != nullptr;
        }
        if (!blocked) {
            // The direction to the target turned by a quarter: (1, 0) becomes (0, 1) on side 0 and
            // (0, -1) on the other. The wanted speed was set to 0 for these states, so this is the
            // whole of the wanted motion.
            const CVector across = m_nCircleSide == 0 ? CVector(-toTarget.y, toTarget.x, 0.0f)
                                                      : CVector(toTarget.y, -toTarget.x, 0.0f);
            wanted += across * (crashing ? 0.15f : 0.05f);
            if (crashing)
                m_fCircleOffset -= 0.05f * step;
        } else {
            // Turns to circle the other way. A search also climbs 5 units, up to an offset of 30,
            // while a crash drops 5.
            m_nCircleSide ^= 1;
            m_fCircleOffset += crashing ? -5.0f : 5.0f;
        }
        m_fCircleOffset = std::min(m_fCircleOffset, 30.0f);
    } else if (m_fCircleOffset >= 2.0f) {
        // Back in another state, the offset runs down by 2 a call and stops below 2 without going
        // negative: 5, 3, 1.
        m_fCircleOffset -= 2.0f;
    }
    if (m_nHeliState == HELI_CRASHING) {
        for (const float ahead : {1.5f, -1.5f}) {
            const CVector point = at + matrix.forward * ahead;
            if (CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, 0.1f, this, true, true, true, true, true,
                                                  false)) {
                // Touching something near the nose or the tail ends the crash early: a time
                // already past makes UpdateHelis blow the helicopter up instead of waiting for the
                // ten seconds.
                m_nCrashTime = CTimer::previousTimeInMilliseconds;
                break;
            }
        }
    }

    // 5. Across the ground.
    if (bomber && m_nRouteState >= BOMBER_LOOP_A && m_nRouteState <= BOMBER_LOOP_B + 1) {
        // The power makes the loss depend on elapsed time, not on the frame rate: two half steps
        // damp as much as one whole step.
        const float damping = std::pow(0.997f, step);
        moveSpeed.x *= damping;
        moveSpeed.y *= damping;
    }
    CVector change(wanted.x - moveSpeed.x, wanted.y - moveSpeed.y, 0.0f);
    const float changeSize = change.Magnitude();
    const float most = 0.002f * step;
    // The change is shortened as a vector, so it keeps its direction. At 0.002 a step, going from
    // rest to 0.4 takes 200 steps.
    if (changeSize > most)
        change = change * (most / changeSize);
    moveSpeed.x += change.x;
    moveSpeed.y += change.y;
    at.x += moveSpeed.x * step;
    at.y += moveSpeed.y * step;

    // 6. Up and down.
    if (m_nHeliState == HELI_LEAVING)
        targetHeight = 1000.0f;
    // The target height is 2 units higher for 2048 ms, then normal for as long. The 800 ms per
    // number shift the rhythm, so helicopters do not bob together.
    if (((m_nNumber * 800u + now) & 2048) != 0)
        targetHeight += 2.0f;
    // Stacks the helicopters: number 2 flies 10 units above number 0.
    targetHeight += 5.0f * number;
    m_fTargetHeight = targetHeight;
    const float climb = (m_nHeliState == HELI_LEAVING ? 0.0015f : 0.001f) * step;
    // The wanted climb is a hundredth of the height still missing, so 20 units below the target
    // asks for 0.2 and the climb eases off near it. The limit on the change is half as large again
    // when leaving.
    moveSpeed.z = Approach(moveSpeed.z, (targetHeight - at.z) * 0.01f, climb);
    at.z += moveSpeed.z * step;

    // 7. The heading.
    m_fYawSpeed *= std::pow(0.995f, step);
    float wantedYaw = 0.0f;
    // Closer than this, a small sideways move would swing the direction to the target widely, so
    // no turn is asked for.
    if (d >= 8.0f) {
        float turn = ArcTangentXY(toTarget.x, toTarget.y) - m_fHeading;
        // Brings the difference into half a turn either way, so the shorter way round is taken: 5
        // becomes -1.28. Differences below 0.4 are left alone.
        while (turn > 3.14f)
            turn -= 6.28f;
        while (turn < -3.14f)
            turn += 6.28f;
        if (std::fabs(turn) >= 0.4f)
            wantedYaw = turn > 0.0f ? 0.02f : -0.02f;
    }
    m_fYawSpeed = Approach(m_fYawSpeed, wantedYaw, 0.0001f * step);
    m_fHeading += m_fYawSpeed * step;
    // A heading that is not finite would carry over into each later step and, through sine and
    // cosine, into the matrix.
    if (!std::isfinite(m_fHeading))
        m_fHeading = 0.0f;
    m_fHeading = std::fmod(m_fHeading, 6.2831853f);

    // 8. Leaning into its motion.
    const CVector up = Normalised(CVector(3.0f * moveSpeed.x, 3.0f * moveSpeed.y, 1.0f));
    // Points against the heading; the second cross product turns it round again. With heading 0
    // and no lean, nose is (-1, 0, 0), right is (0, -1, 0) and forward comes out as (1, 0, 0). Up
    // and right are perpendicular unit vectors, so forward needs no normalising.
    const CVector nose(-std::cos(m_fHeading), -std::sin(m_fHeading), 0.0f);
    const CVector right = Normalised(CrossProduct(up, nose));
    matrix.right = right;
    matrix.forward = CrossProduct(up, right);
    matrix.up = up;

    // 9, 10.
    UpdateSearchLight();
    SpotAndShoot();

    // 11.
    if (bomber && m_nRouteState >= BOMBER_LOOP_A && m_nRouteState <= BOMBER_LOOP_B + 1 &&
        now / 512 != CTimer::previousTimeInMilliseconds / 512)
        DropBombs();

    // 12. It moves itself: the collision passes leave it be.
    flags.collisionsResolved = true;
    // The position was changed directly above, so the sector lists, the render matrix and the
    // frame have to be brought up to date here.
    RelinkToSectors();
    matrix.UpdateRwMatrix();
    SyncFrame();
}

// Lets the light trail behind the player: once a second a predicted position goes into a track,
// and the lit point slides between two older samples. The light point is left as it was while the
// light is off.
void CHelicopter::UpdateSearchLight()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    if (m_nHeliState == HELI_LEAVING || m_nHeliKind == HELI_KIND_BOMBER || CCullZoneSet::RainBlockedAtPlayer()) {
        m_fLightIntensity = 0.0f;
        return;
    }
    // Higher numbers read older samples, so the lights do not all lie on one spot. The limit keeps
    // n + 2 inside the track.
    const int32_t n = std::min<int32_t>(m_nNumber, kTrackSamples - 3);
    if (now - m_nLastSampleTime >= 1000) {
        // Shifted from the old end, so that no sample is overwritten before it has been passed on.
        for (int32_t i = kTrackSamples - 1; i > 0; i--) {
            m_afTrackX[i] = m_afTrackX[i - 1];
            m_afTrackY[i] = m_afTrackY[i - 1];
        }
        const CVector player = PlayerPosition();
        const CVector* speed = GetPlayerSpeed();
        // The lead grows with the age at which the sample will be read: number 0 looks 100 steps
        // of the player's speed ahead, number 1 looks 150.
        const CVector ahead = speed ? *speed * (50.0f * static_cast<float>(n + 2)) : CVector();
        m_afTrackX[0] = player.x + ahead.x;
        m_afTrackY[0] = player.y + ahead.y;
        m_nLastSampleTime = now;
    }
    // Runs from 0 to just under 1 between samples, moving the point from sample n + 2 to sample n
    // + 1. When the track shifts, the latter becomes sample n + 2, so the light goes on without a
    // jump.
    const float f = static_cast<float>(now - m_nLastSampleTime) * 0.001f;
    m_fLightPointX = m_afTrackX[n + 1] * f + m_afTrackX[n + 2] * (1.0f - f);
    m_fLightPointY = m_afTrackY[n + 1] * f + m_afTrackY[n + 2] * (1.0f - f);
    const float ex = m_fLightPointX - matrix.position.x;
    const float ey = m_fLightPointY - matrix.position.y;
    const float e = std::sqrt(ex * ex + ey * ey);
    // Full within 40 units across the ground, then fading by 0.05 a unit: 0.5 at 50 and nothing
    // from 60 on.
    m_fLightIntensity = e < 40.0f ? 1.0f : e < 60.0f ? 1.0f - (e - 40.0f) * 0.05f : 0.0f;
}

// Everything hangs on m_nLastUnseenTime, which is moved up to now whenever the player is outside
// the light; shooting starts once the delay has passed since then. A helicopter without light,
// such as the bomber, keeps restarting it and so does not fire.
void CHelicopter::SpotAndShoot()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    const CVector player = PlayerPosition();
    const float lx = m_fLightPointX - player.x;
    const float ly = m_fLightPointY - player.y;
    // The player counts as seen within 7 units of the lit point, and only while the light is
    // nearly full.
    if (m_fLightIntensity < 0.9f || lx * lx + ly * ly > 49.0f) {
        m_nLastUnseenTime = now;
    } else if (now > m_nNextSoundTime) {
        GetLinks().QueueAudioEvent(audioEntity, kAudioSpotted, 0.0f);
        // The next call comes between 4.5 and about 8.6 seconds later.
        m_nNextSoundTime = now + 4500 + (GetRandomNumber() & 4095);
    }

    CWantedLevel* wanted = PlayerWanted();
    uint32_t delay = 1500;
    if (m_nHeliKind == HELI_KIND_POLICE) {
        const int32_t level = wanted ? wanted->level : 0;
        // Below level 3 the delay is nearly 17 minutes, which in effect means no shooting; from
        // there it shortens from 10 seconds to 2. Kinds other than the wanted level's police keep
        // 1.5 seconds.
        delay = level < 3 ? 999999 : level == 3 ? 10000 : level == 4 ? 5000 : level == 5 ? 3500 : 2000;
        if (CCullZoneSet::PlayerFlag10())
            delay /= 2;
    }
    if (wanted && (wanted->flags & (CWantedLevel::kPoliceIgnoreByScript | CWantedLevel::kPoliceIgnoreSafeMode))) {
        m_nLastUnseenTime = now;
        return;
    }
    const uint32_t due = m_nLastUnseenTime + delay;
    // True just in the step in which the delay runs out, so the line is tested once: with the
    // delay ending at 15000, the step from 14980 to 15010 does it. A blocked line starts the delay
    // anew and sends a hovering helicopter searching.
    if (CTimer::previousTimeInMilliseconds < due && due <= now) {
        if (!CWorld::IsLineClear(matrix.position, player, true, false, false, false, false, false, false)) {
            m_nLastUnseenTime = now;
            if (m_nHeliState == HELI_HOVERING)
                m_nHeliState = HELI_SEARCHING;
        } else if (m_nHeliState == HELI_SEARCHING) {
            m_nHeliState = HELI_HOVERING;
        }
    }
    // After the delay a shot is fired more than 200 ms after the last, until the player gets out
    // of the light and the time restarts.
    if (m_nLastUnseenTime + delay < now && now - m_nLastShotTime > 200) {
        CVector aim = player;
        // Scatters the aim by -2.56 to 2.54 units along x and y.
        aim.x += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.02f;
        aim.y += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.02f;
        const CVector along = Normalised(player - matrix.position) * 3.0f;
        // Start and aim are both moved 3 units toward the player, so the shot begins away from the
        // helicopter's centre without changing direction.
        CWeapon::FireGunFromPoint(matrix.position + along, aim + along, 20);
        GetLinks().QueueAudioEvent(audioEntity, kAudioShot, 0.0f);
        m_nLastShotTime = now;
    }
}

// StepLogic calls this when the time enters a new span of 512 ms, so the bombs fall about twice a
// second while the loops are flown. The bomb's place is where the helicopter was 60 steps ago at
// its present speed.
void CHelicopter::DropBombs()
{
    const CVector p = matrix.position - moveSpeed * 60.0f;
    const CVector player = PlayerPosition();
    const float dx = player.x - p.x;
    const float dy = player.y - p.y;
    // Bombs fall only within 35 units of the player (1225 is 35 squared).
    if (dx * dx + dy * dy >= 1225.0f)
        return;
    const float ground = GroundBelow(p.x, p.y);
    float water = 0.0f;
    if (!CWaterLevels::GetLevelNoWaves(p.x, p.y, p.z, &water))
        water = 0.0f;
    // Ground at or below the water level means a splash of particles and no explosion.
    if (ground <= water) {
        for (int32_t i = 0; i < 16; i++) {
            const CVector speed(static_cast<float>((GetRandomNumber() & 255) - 127) * 0.001f,
                                static_cast<float>((GetRandomNumber() & 255) - 127) * 0.001f, 0.5f);
            CParticle::Emit(kParticleSplash, CVector(p.x, p.y, water), speed, nullptr, 0.2f);
        }
    } else {
        CExplosion::AddExplosion(nullptr, this, EXPLOSION_HELI_BOMB, CVector(p.x, p.y, ground + 2.0f), 0);
    }
}

// ---- damage -----------------------------------------------------------------------------------------------

void CHelicopter::StartCrashing()
{
    m_fYawSpeed = GetRandomNumber() < 16383 ? 0.05f : -0.05f;
    m_nHeliState = HELI_CRASHING;
    // The latest moment for the end of the crash; StepLogic brings it forward on contact. Calling
    // this again starts the ten seconds anew.
    m_nCrashTime = CTimer::timeInMilliseconds + 10000;
}

bool CHelicopter::TestExplosionAgainstHelis(const CVector& point)
{
    bool hit = false;
    for (CHelicopter* heli : apHelis) {
        // The reach is 8 units (64 is 8 squared), measured from the explosion to the helicopter's
        // centre.
        if (!heli || heli->flags.explosionProof || (heli->matrix.position - point).MagnitudeSqr() >= 64.0f)
            continue;
        heli->StartCrashing();
        hit = true;
    }
    return hit;
}

// Damage adds up over the hits, and a helicopter starts to crash when it has taken more than 700,
// or 400 for the bomber. If the line passes several, the point returned belongs to the last one in
// slot order.
bool CHelicopter::TestLineAgainstHelis(const CVector& start, const CVector& end, CVector& point, uint32_t damage)
{
    bool hit = false;
    for (CHelicopter* heli : apHelis) {
        if (!heli || heli->flags.bulletProof ||
            CCollisionTests::PointSegmentDistance(start, end, heli->matrix.position) >= 5.0f)
            continue;
        // Puts the hit 5 units short of the centre's distance, but at least 1 from the start:
        // fired from 50 away, it lies 45 along the line.
        const float along = std::max(1.0f, (start - heli->matrix.position).Magnitude() - 5.0f);
        point = start + Normalised(end - start) * along;
        heli->m_nDamageTaken += damage;
        if (heli->m_nDamageTaken > (heli->m_nHeliKind == HELI_KIND_BOMBER ? 400u : 700u))
            heli->StartCrashing();
        hit = true;
    }
    return hit;
}

void CHelicopter::BreakOffComponent(int32_t index)
{
    kit::Frame* frame = index >= 0 && index < kComponents ? m_apComponents[index] : nullptr;
    kit::Atomic* visible = frame ? GetFirstVisibleAtomic(frame) : nullptr;
    // The limit on temporary objects has to be checked here, since flyingpart::Make raises the
    // count without looking at it.
    if (!visible || CObject::numTemporaries >= CObject::kMaxTemporaries)
        return;
    CObject* part = flyingpart::Make(visible, frame, kBrokenPartModel);
    if (!part)
        return;
    part->airResistance = 0.99f;
    part->removalTime = CTimer::timeInMilliseconds + (index == kComponentMainRotor ? 1000 : 3000);

    part->moveSpeed = moveSpeed;
    // Thrown upward only while the helicopter is the right way up.
    part->moveSpeed.z = matrix.up.z > 0.0f ? 0.3f : 0.0f;
    part->turnSpeed = turnSpeed * 2.0f;
    if (index == kComponentMainRotor || index == 5)
        part->turnSpeed.z = 0.5f;
    else if (index == kComponentTailRotor)
        part->turnSpeed.x = 0.5f;
    else
        part->turnSpeed.y = 0.5f;
    CWorld::AddEntity(part);
    // Hidden only after the loose copy exists; if none could be made, the part stays visible on
    // the helicopter.
    kit::AtomicSetFlags(visible, kit::AtomicGetFlags(visible) & ~kit::ATOMIC_RENDER);
}

// ---- drawing ------------------------------------------------------------------------------------------------

void CHelicopter::Draw()
{
    const auto turn = [](kit::Frame* frame, const kit::V3d& axis, float angle) {
        if (!frame)
            return;
        kit::Matrix& local = *kit::FrameGetMatrix(frame);
        const kit::V3d at = local.pos;
        kit::MatrixRotate(local, axis, angle * 57.29578f, kit::Combine::Replace);
        // Replace discards the whole matrix, the position included, so the position is saved
        // before the rotation and put back here. Without it the rotor would jump to its parent's
        // origin.
        local.pos = at;
        kit::FrameUpdateObjects(frame);
    };
    turn(m_apComponents[kComponentMainRotor], kit::V3d{0.0f, 0.0f, 1.0f}, m_fRotorAngle);
    // Advances per drawing, not per unit of time: about 13 drawings make a full turn.
    m_fRotorAngle += 0.483077f;
    if (m_fRotorAngle >= 6.28f)
        m_fRotorAngle -= 6.28f;
    turn(m_apComponents[kComponentTailRotor], kit::V3d{1.0f, 0.0f, 0.0f}, m_fRotorAngle);
    CVehicle::Draw();
}

void CHelicopter::PrepareDraw()
{
    const CVector player = PlayerPosition();
    // The ring of dust widens with height above the player: radius 10 at 11 units, 13 at 21.
    const float r = 10.0f + (matrix.position.z - player.z - 11.0f) * 0.3f;
    // The directions share eight stored heights, so those a quarter turn apart use the same one.
    // Each frame casts rays for one of the eight, and the whole ring is renewed over eight frames.
    const int32_t group = static_cast<int32_t>(CTimer::frameCounter & 7);
    int32_t direction = 0;
    for (float a = 0.0f; a < 6.28319f; a += 0.19635f, direction++) {
        const CVector p = matrix.position + CVector(r * std::cos(a), r * std::sin(a), 0.0f);
        const int32_t own = direction & 7;
        if (own == group) {
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            const bool found = CWorld::CastDown(p, player.z - 10.0f, hit, entity, true, false, false, false, false,
                                                false, nullptr);
            // A miss is stored as -101, just under the -100 at which the direction is skipped.
            m_afDustHeights[own] = found ? hit.point.z : -101.0f;
            m_anDustSurfaces[own] = found ? hit.surfaceB : 0;
        }
        const float height = m_afDustHeights[own];
        if (height <= -100.0f || matrix.position.z - height >= 20.0f)
            continue;
        CRGBA colour(10, 10, 10, 32);
        if (m_anDustSurfaces[own] == 2 || m_anDustSurfaces[own] == 4)
            colour = CRGBA(10, 6, 3, 32);
        else if (m_anDustSurfaces[own] == 3)
            colour = CRGBA(10, 8, 7, 32);
        CParticle::Emit(kParticleRotorDust, CVector(p.x, p.y, height),
                        CVector(0.01f * r * std::cos(a), 0.01f * r * std::sin(a), 0.01f), nullptr, 0.0f, colour);
    }
}

void CHelicopter::RegisterLights()
{
    // The address gives each helicopter its own number, and adding 1 and 2 keeps its two coronas
    // apart. Objects lie farther apart than that, so the numbers do not collide.
    const EffectId id = reinterpret_cast<EffectId>(this);
    if (m_fLightIntensity > 0.0f) {
        // The light pool on the ground takes the round "headlight" texture.
        const uint8_t glow = static_cast<uint8_t>(m_fLightIntensity * 80.0f);
        CShadows::StoreStaticShadow(id, 2, CShadows::headlightTexture,
                                    CVector(m_fLightPointX, m_fLightPointY, matrix.position.z), 6.0f, 0.0f, 0.0f,
                                    -6.0f, 128, glow, glow, glow, 50.0f, 1.0f, 50.0f, false, 0.0f);
        const CVector camera = GetLinks().CameraPosition();
        const CVector toPlayer = Normalised(PlayerPosition() - camera);
        // True when the camera looks nearly opposite to the direction of the player; the
        // searchlight's corona is then larger and brighter.
        const bool facing = DotProduct(GetLinks().CameraForward(), toPlayer) < -0.8f;
        const float brightness = CTimeCycle::lightBrightness * CTimeCycle::lightBrightness;
        const uint8_t level = static_cast<uint8_t>(
            std::clamp((facing ? 255.0f : 200.0f) * m_fLightIntensity * brightness, 0.0f, 255.0f));
        CCoronas::Register(id + 1, level, level, level, 255, matrix * CVector(0.0f, 7.0f, 0.0f), facing ? 10.0f : 8.0f,
                           60.0f, 1, 0, 1, 0, 1, 0.0f);
    }
    // The tail light is red for 256 ms and dark for the next 256, whether or not the searchlight
    // is on.
    const uint8_t red = (CTimer::timeInMilliseconds & 256) ? 255 : 0;
    CCoronas::Register(id + 2, red, 0, 0, 255, matrix * CVector(0.0f, -9.0f, 0.0f), 1.0f, 60.0f, 1, 0, 1, 0, 1, 0.0f);
}

// ---- the manager ----------------------------------------------------------------------------------------------

void CHelicopter::PutInSlot(CHelicopter* heli, int32_t slot)
{
    apHelis[slot] = heli;
    // Explode and UpdateHelis do not clear the slot after Remove; they depend on the helicopter
    // knowing the slot's address from here.
    heli->WatchPointer(reinterpret_cast<CEntity**>(&apHelis[slot]));
}

void CHelicopter::Remove(CHelicopter* heli)
{
    CWorld::RemoveEntity(heli);
    delete heli;
}

void CHelicopter::InitHelis()
{
    // Forgets the pointers without deleting anything, which is why ShutdownHelis removes the
    // helicopters before it calls this.
    for (CHelicopter*& heli : apHelis)
        heli = nullptr;
    numPoliceHelis = 0;
    nextHeliTime = 0;
    scriptPoliceRequested = false;
    bomberRequested = false;
    bomberDestroyed = false;
    bomberRouteIndex = 0;
    debrisCounter = 0;
    CModelStreamer::ReleaseModelKeep(kPoliceModel);
    CModelStreamer::ReleaseModelKeep(kBomberModel);
}

void CHelicopter::ShutdownHelis()
{
    for (CHelicopter*& heli : apHelis) {
        if (heli)
            Remove(heli);
        heli = nullptr;
    }
    InitHelis();
}

CHelicopter* CHelicopter::CreateHelicopter(bool bomber)
{
    auto* heli = new CHelicopter(bomber ? kBomberModel : kPoliceModel, VEHICLE_CREATION_SYSTEM);
    if (!heli) {
        TraceMessage("No vehicle record left for a helicopter\n");
        return nullptr;
    }
    if (bomber) {
        heli->m_nHeliKind = HELI_KIND_BOMBER;
        heli->m_fHeading = 4.71f;
        heli->matrix.SetRotateZ(4.71f);
        heli->matrix.position = CVector(-224.0f, 201.0f, 83.0f);
    } else {
        const CVector player = PlayerPosition();
        // 256 steps go once round the circle, so the helicopter starts 250 units from the player
        // in a random direction and 50 above.
        const float a = static_cast<float>(GetRandomNumber() & 255) * 0.0245313f;
        const CVector offset(250.0f * std::sin(a), 250.0f * std::cos(a), 50.0f);
        CVector at = player + offset;
        // Beyond 2000 on either axis it starts on the opposite side of the player: with the player
        // at x 1900, an offset of 250 gives 1650 instead of 2150.
        if (at.x < -2000.0f || at.x > 2000.0f || at.y < -2000.0f || at.y > 2000.0f)
            at = CVector(player.x - offset.x, player.y - offset.y, player.z + offset.z);
        heli->matrix.SetTranslate(at.x, at.y, at.z);
    }
    // Replaces the status the constructor has set.
    heli->status = STATUS_ABANDONED;
    heli->m_bRemovalExempt = true;
    uint8_t number = 0;
    // Looks for the lowest number not in use, so with 0 and 2 taken the new one gets 1. The new
    // helicopter is not yet in a slot and cannot meet itself here.
    for (bool taken = true; taken; ) {
        taken = false;
        for (CHelicopter* other : apHelis)
            taken = taken || (other && other->m_nNumber == number);
        if (taken)
            number++;
    }
    heli->m_nNumber = number;
    CWorld::AddEntity(heli);
    return heli;
}

void CHelicopter::Explode(int32_t slot)
{
    // Copied because Remove deletes this object further down. After that call just the copy, the
    // slot number and static data may be used.
    const CVector at = matrix.position;
    GetLinks().StartCameraShakeAtPoint(0.7f, at);
    aircraftdebris::Emit(at, kHeliDebris, debrisCounter, true);
    CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_HELI, at, 0);
    // The parts are cloned from the helicopter's own frames, so they must come off before it is
    // removed.
    for (const int32_t component : {6, 7, kComponentMainRotor})
        BreakOffComponent(component);
    CKillFrenzy::VehicleDestroyedByPlayer(this);
    Remove(this);
    if (slot < 2)
        numPoliceHelis--;
    if (slot == kBomberSlot)
        bomberDestroyed = true;
    // The two crew count as the player's kills, of police.
    CStats::helicoptersDestroyed++;
    CStats::pedsKilledByPlayer += 2;
    CStats::pedsKilledByType[PEDTYPE_COP] += 2;
    gPlayers[FocusPlayerIndex].AddMoney(250);
    // Adding the slot gives helicopters of different slots different crime numbers.
    if (CWantedLevel* wanted = PlayerWanted())
        wanted->QueueCrimeAndReport(kCrimeHeliDestroyed, PlayerPosition(), kCrimeIdBase + static_cast<uint32_t>(slot),
                                    false);
    // Sets the wait for the next wanted-level helicopter to 50 seconds, in place of the usual 15.
    nextHeliTime = CTimer::timeInMilliseconds + 50000;
}

void CHelicopter::UpdateHelis()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    CWantedLevel* record = PlayerWanted();
    const int32_t wanted = record ? record->GetHelicopterCount() : 0;

    // 2. The wanted level's helicopters, one every 15 s at most, each into a free slot.
    if (CModelStreamer::IsLoaded(kPoliceModel) && now > nextHeliTime) {
        // Set even when no helicopter is wanted or none can be made, so the next attempt also
        // waits 15 seconds.
        nextHeliTime = now + 15000;
        const int32_t slot = !apHelis[0] ? 0 : !apHelis[1] ? 1 : -1;
        if (numPoliceHelis < wanted && slot >= 0) {
            if (CHelicopter* heli = CreateHelicopter(false)) {
                heli->m_nHeliKind = HELI_KIND_POLICE;
                PutInSlot(heli, slot);
                numPoliceHelis++;
            }
        }
    }

    // 3. The scripts' police helicopter.
    if (scriptPoliceRequested) {
        if (!CModelStreamer::IsLoaded(kPoliceModel)) {
            // Asked for at each update until the model is in memory; the helicopter is made in a
            // later update.
            CModelStreamer::QueueModelLoad(kPoliceModel, 0);
        } else if (!apHelis[kScriptPoliceSlot]) {
            if (CHelicopter* heli = CreateHelicopter(false)) {
                heli->m_nHeliKind = HELI_KIND_SCRIPT_POLICE;
                PutInSlot(heli, kScriptPoliceSlot);
            }
        }
    } else if (apHelis[kScriptPoliceSlot]) {
        apHelis[kScriptPoliceSlot]->m_nHeliState = HELI_LEAVING;
    }

    // 4. The bomber.
    if (bomberRequested) {
        if (!CModelStreamer::IsLoaded(kBomberModel)) {
            CModelStreamer::QueueModelLoad(kBomberModel, STREAMFLAGS_GAME_KEEP);
        } else if (!apHelis[kBomberSlot]) {
            if (CHelicopter* heli = CreateHelicopter(true)) {
                PutInSlot(heli, kBomberSlot);
                // Once the bomber exists, the hold that the request placed on its model is given
                // up.
                CModelStreamer::ReleaseModelKeep(kBomberModel);
            }
        }
    } else if (apHelis[kBomberSlot]) {
        apHelis[kBomberSlot]->m_nHeliState = HELI_LEAVING;
    }

    // 5, 6. Gone above 150 while leaving; blown up at the end of a crash.
    for (int32_t slot = 0; slot < kSlots; slot++) {
        CHelicopter* heli = apHelis[slot];
        if (!heli)
            continue;
        // Climbing away needs no further target: above 150 the helicopter is taken out of the
        // world.
        if (heli->m_nHeliState == HELI_LEAVING && heli->matrix.position.z > 150.0f) {
            Remove(heli);
            if (slot < 2)
                numPoliceHelis--;
        } else if (heli->m_nHeliState == HELI_CRASHING) {
            // The signed difference stays right when the millisecond counter wraps, and it is
            // negative while the end still lies ahead. Of a ten-second crash, the first three
            // seconds pass unchanged; then the spin grows by 3 percent an update.
            if (static_cast<int32_t>(now - heli->m_nCrashTime) > 0)
                heli->Explode(slot);
            else if (heli->m_nCrashTime - now < 7000)
                heli->m_fYawSpeed *= 1.03f;
        }
    }

    // 7. Those beyond the wanted number leave.
    int32_t staying = 0;
    for (int32_t slot = 0; slot < 2; slot++) {
        CHelicopter* heli = apHelis[slot];
        if (!heli || heli->m_nHeliState == HELI_LEAVING)
            continue;
        // Counts in slot order, so with one wanted and two flying it is the second slot's
        // helicopter that leaves.
        if (++staying > wanted)
            heli->m_nHeliState = HELI_LEAVING;
    }

    // 8. Under water, or below the map, the player is lost to them.
    if (PlayerPosition().z < -2.0f) {
        for (CHelicopter* heli : apHelis) {
            // A crash is left to run its course, since leaving would cancel it.
            if (heli && heli->m_nHeliState != HELI_CRASHING)
                heli->m_nHeliState = HELI_LEAVING;
        }
    }
}

void CHelicopter::RegisterAllLights()
{
    for (CHelicopter* heli : apHelis) {
        if (heli)
            heli->RegisterLights();
    }
}

// ---- the scripts ----------------------------------------------------------------------------------------------

void CHelicopter::ActivatePoliceScriptHeli(bool on)
{
    scriptPoliceRequested = on;
}

// Just records the request; UpdateHelis loads the model and makes the bomber. The route index is
// shared and static, so it is reset here for the new flight.
void CHelicopter::StartBomber()
{
    bomberRequested = true;
    bomberDestroyed = false;
    bomberRouteIndex = 0;
}

void CHelicopter::StartBomberAttack()
{
    // Without a bomber in its slot nothing happens, and the call is not remembered for one made
    // later.
    if (CHelicopter* bomber = apHelis[kBomberSlot])
        bomber->m_nRouteState = BOMBER_TAKING_OFF;
}

void CHelicopter::SendBomberAway()
{
    if (CHelicopter* bomber = apHelis[kBomberSlot])
        bomber->m_nRouteState = BOMBER_AWAY;
}

void CHelicopter::RemoveBomber()
{
    // Cleared before the removal, or UpdateHelis would fill the empty slot with a new bomber.
    bomberRequested = false;
    if (CHelicopter* bomber = apHelis[kBomberSlot])
        Remove(bomber);
    apHelis[kBomberSlot] = nullptr;
}
