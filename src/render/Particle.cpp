/*
 * Keeps a fixed pool of particles moving, ageing and drawn as sprites, with one active list for
 * each type and one free list for the idle slots. Initialise must run first: it resets the pool
 * and the type table, builds the lookup tables and ties each type to its textures. Emit then fills
 * the head of the free list and pushes it onto its type's list. Once a frame, Update runs the
 * emitters, moves the particles and returns dead ones to the free list, while Render walks the
 * same lists and batches sprites by blending and raster. A particle that lands may emit one of
 * another type from inside Update, which is how splashes and bouncing casings arise.
 */
#include "render/Particle.h"

#include <cmath>
#include <cstring>

#include "audio/AudioScriptObject.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"
#include "render/KitHelpers.h"
#include "render/ParticleEmitter.h"
#include "render/Shadows.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

// One full turn in kTableSize steps of 360/1024 degrees, so index 256 stands for 90 degrees. Both
// tables hold zeros until Initialise has built them.
float CParticle::SinTable[kTableSize];
float CParticle::CosTable[kTableSize];
// Runs from -1.0 upwards in steps of 0.1, so its 20 entries end near 0.9 and their mean is about
// -0.05, not 0. Jitter taken from it leans very slightly to the negative side.
float CParticle::SpreadTable[kSpreadTableSize];
// Borrowed from the textures in gSets, as is the rain streak below. Both go back to null when the
// textures are released, so users must not keep a copy across Shutdown or a new Initialise.
kit::Raster* CParticle::pointLightRaster = nullptr;
kit::Raster* CParticle::rainStreakRaster = nullptr;
// Once ResetPool has run, a slot is either on the free list or on the active list of one type, and
// both kinds of list are linked through the same `next` field. A slot can therefore never be on
// two lists at once.
CParticle CParticle::pool[kPoolSize];
// Null when the pool is used up, before Initialise and after Shutdown; in each case Emit returns
// null.
CParticle* CParticle::freeList = nullptr;

namespace {

// ---- tables ---------------------------------------------------------------------------------------

// Both constants are taken in single precision, as the tables have always been built.
constexpr float kPi = 3.1415927f;
constexpr float kOneOver180 = 1.0f / 180.0f;
constexpr float kDegreesPerStep = 0.3515625f;  // 360 / 1024

// Fills the three shared tables. They depend on nothing else, but must be ready before the first
// Emit, which reads SpreadTable, and the first Update, which reads the other two.
void BuildTables()
{
    float spread = -1.0f;
    for (float& entry : CParticle::SpreadTable) {
        // The value is a running sum of 0.1f, so rounding builds up and the entry near the middle
        // need not be exactly 0.
        entry = spread;
        spread += 0.1f;
    }
    for (int i = 0; i < CParticle::kTableSize; ++i) {
        const float radians = static_cast<float>(i) * kDegreesPerStep * kPi * kOneOver180;
        CParticle::SinTable[i] = std::sin(radians);
        CParticle::CosTable[i] = std::cos(radians);
    }
}

// ---- random numbers -------------------------------------------------------------------------------

// r: a new random number of the generator divided by 32768, 0 .. below 1.
float RandomFraction()
{
    return static_cast<float>(GetRandomNumber()) * (1.0f / 32768.0f);
}

// A spread factor of the table: the entry at a random number modulo 20.
float RandomSpread()
{
    return CParticle::SpreadTable[GetRandomNumber() % CParticle::kSpreadTableSize];
}

// ---- textures -------------------------------------------------------------------------------------

// The textures of one frame set (or of one single texture) read from "particle", with their
// rasters in frame order for the types that use them.
constexpr int kMaxSetFrames = 6;

// `names` and `count` are fixed data, `textures` holds what was read and must be destroyed, and
// `rasters` is a parallel array of pointers into those textures. It is kept as a plain array
// because a type's `frames` points straight at it.
struct FrameSet
{
    const char* names[kMaxSetFrames];
    int count;
    kit::Texture* textures[kMaxSetFrames];
    kit::Raster* rasters[kMaxSetFrames];
};

// The values index gSets, so their order must match its rows. SET_NONE is negative, and
// kTypeFrames stores these values as int8_t, so the numbers must stay within that range.
enum : int
{
    SET_NONE = -1,
    SET_RAINSMALL = 0,
    SET_BLOOD,
    SET_BLOODSPLAT,
    SET_LEAF,
    SET_GUNGE,
    SET_FLAME1,
    SET_FLAME5,
    SET_CLOUDMASKED,
    SET_COLLISIONSMOKE,
    SET_WAKE,
    SET_GUNSHELL,
    SET_SMOKE,
    SET_SMOKE2,
    SET_RUBBER,
    SET_SPLASH,
    SET_WATERSPRAY,
    SET_EXPLO,
    SET_GUNFLASH,
    SET_RAINDROP,
    SET_SPLASHUP,
    SET_BIRD,
    SET_CARDEBRIS,
    SET_CARSPLASH,
    SET_CLOUD3,          // read and kept, used by no type
    SET_BULLETHITSMOKE,  // read and kept, used by no type
    SET_POINTLIGHT,      // the point lights' haze
    SET_COUNT,
};

// One row for each enum value, in the same order: a set added in only one of the two places shifts
// the textures of all the sets after it. `count` must equal the number of names, as the loops
// below trust it.
FrameSet gSets[SET_COUNT] = {
    {{"rainsmall"}, 1, {}, {}},
    {{"blood"}, 1, {}, {}},
    {{"bloodsplat2"}, 1, {}, {}},
    {{"gameleaf01_64"}, 1, {}, {}},
    {{"gunge"}, 1, {}, {}},
    {{"flame1"}, 1, {}, {}},
    {{"flame5"}, 1, {}, {}},
    {{"cloudmasked"}, 1, {}, {}},
    {{"collisionsmoke"}, 1, {}, {}},
    {{"wake_old"}, 1, {}, {}},
    {{"gunshell"}, 1, {}, {}},
    {{"smoke1", "smoke2", "smoke3", "smoke4", "smoke5"}, 5, {}, {}},
    {{"smokeII_1", "smokeII_2", "smokeII_3", "smokeII_4", "smokeII_5"}, 5, {}, {}},
    {{"rubber1", "rubber2", "rubber3", "rubber4", "rubber5"}, 5, {}, {}},
    {{"splash1", "splash2", "splash3", "splash4", "splash5"}, 5, {}, {}},
    {{"waterspray1", "waterspray2", "waterspray3"}, 3, {}, {}},
    {{"explo01", "explo02", "explo03", "explo04", "explo05", "explo06"}, 6, {}, {}},
    {{"gunflash1", "gunflash2", "gunflash3", "gunflash4"}, 4, {}, {}},
    {{"raindrop1", "raindrop2", "raindrop3", "raindrop4"}, 4, {}, {}},
    {{"splash_up1", "splash_up2"}, 2, {}, {}},
    {{"birdf_01", "birdf_02", "birdf_03", "birdf_04"}, 4, {}, {}},
    {{"cardebris_01", "cardebris_02", "cardebris_03", "cardebris_04"}, 4, {}, {}},
    {{"carsplash_01", "carsplash_02", "carsplash_03", "carsplash_04"}, 4, {}, {}},
    {{"cloud3"}, 1, {}, {}},
    {{"bullethitsmoke"}, 1, {}, {}},
    {{"pointlight"}, 1, {}, {}},
};

// The frame set of each type, by number.
constexpr int8_t kTypeFrames[CParticleMgr::kNumTypes] = {
    SET_RAINSMALL,      SET_RAINSMALL,   SET_SMOKE2,      SET_SMOKE,       SET_BLOOD,     SET_BLOODSPLAT,      // 0-5
    SET_BLOODSPLAT,     SET_LEAF,        SET_GUNGE,       SET_SMOKE,       SET_FLAME1,    SET_FLAME5,          // 6-11
    SET_GUNFLASH,       SET_GUNFLASH,    SET_NONE,        SET_RUBBER,      SET_SMOKE,     SET_SMOKE,           // 12-17
    SET_SMOKE,          SET_RAINDROP,    SET_NONE,        SET_FLAME1,      SET_SMOKE,     SET_SMOKE2,          // 18-23
    SET_SMOKE2,         SET_SMOKE2,      SET_SMOKE2,      SET_RAINDROP,    SET_RAINSMALL, SET_SPLASH,          // 24-29
    SET_SPLASH,         SET_SPLASHUP,    SET_WATERSPRAY,  SET_EXPLO,       SET_EXPLO,     SET_EXPLO,           // 30-35
    SET_EXPLO,          SET_CARSPLASH,   SET_SMOKE,       SET_SMOKE2,      SET_WAKE,      SET_CARSPLASH,       // 36-41
    SET_SMOKE,          SET_SMOKE,       SET_CARSPLASH,   SET_SMOKE2,      SET_SMOKE,     SET_RAINSMALL,       // 42-47
    SET_CLOUDMASKED,    SET_CLOUDMASKED, SET_CLOUDMASKED, SET_CLOUDMASKED, SET_SMOKE,     SET_LEAF,            // 48-53
    SET_COLLISIONSMOKE, SET_CARDEBRIS,   SET_CARDEBRIS,   SET_SMOKE2,      SET_RUBBER,    SET_COLLISIONSMOKE,  // 54-59
    SET_SMOKE,          SET_GUNSHELL,    SET_GUNSHELL,    SET_GUNSHELL,    SET_GUNSHELL,  SET_CLOUDMASKED,     // 60-65
    SET_BIRD,           SET_RAINDROP,                                                                          // 66-67
};

// Clears the pointers as well as destroying the textures. The types keep pointing at the raster
// arrays, which then hold null rather than destroyed rasters.
void ReleaseTextures()
{
    for (FrameSet& set : gSets)
        for (int i = 0; i < set.count; ++i) {
            kit::TextureDestroy(set.textures[i]);
            set.textures[i] = nullptr;
            set.rasters[i] = nullptr;
        }
    CParticle::pointLightRaster = nullptr;
    CParticle::rainStreakRaster = nullptr;
}

// Refills gSets without releasing what it held, so ReleaseTextures has to come first or the old
// textures would be lost.
void ReadTextures()
{
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    // Textures are looked up in the current dictionary, so the caller's one is pushed here and
    // popped after the loop. Leaving out either half would change the dictionary that later reads
    // use.
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    for (FrameSet& set : gSets)
        for (int i = 0; i < set.count; ++i) {
            // A missing dictionary or texture leaves null in both arrays at that position. The
            // frame numbers of the other textures in the set do not shift.
            set.textures[i] = slot >= 0 ? kit::TextureRead(set.names[i], nullptr) : nullptr;
            set.rasters[i] = set.textures[i] ? set.textures[i]->raster : nullptr;
        }
    CTexDictionaryStore::PopCurrent();
    CParticle::pointLightRaster = gSets[SET_POINTLIGHT].rasters[0];
    CParticle::rainStreakRaster = gSets[SET_RAINSMALL].rasters[0];
}

// Gives each type a pointer to its set's raster array, not a copy, so types with the same set,
// such as 3 and 9, share it. It must follow ResetPool, which sets up the type table written here.
void AssignFrames()
{
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type) {
        CParticleTypeInfo& info = gParticleMgr.types[type];
        const int set = kTypeFrames[type];
        info.frames = set == SET_NONE ? nullptr : gSets[set].rasters;
        info.frameCount = set == SET_NONE ? 0 : gSets[set].count;
    }
}

// ---- emission state --------------------------------------------------------------------------------

// The ground below the last emission point of a type with PARTICLE_FLAG_GROUND_AT_EMISSION, so
// that a burst at one point casts once.
bool gGroundCached = false;
// Means something only while gGroundCached is true. It holds the position after jitter and is
// compared exactly, so a type whose jitter moves each particle casts again for each new position.
CVector gCachedGroundPoint;
float gCachedGroundHeight = 0.0f;
// The level of the shell casings: the ground found by the last emission of a type with
// PARTICLE_FLAG_STORES_LEVEL.
float gStoredLevel = 0.0f;
// Blood drops of types 4 and 5 that reached the ground; two in every eight leave a stain.
uint32_t gBloodDrops = 0;

// The eight heavy smoke types: emitted only on even frames, not drawn when very near.
bool IsHeavySmoke(ParticleType type)
{
    switch (type) {
    case 26:
    case 48:
    case 49:
    case 50:
    case 54:
    case 57:
    case 58:
    case 59:
        return true;
    default:
        return false;
    }
}

// Takes an int so that a sum or difference of bytes can leave the byte range first: 20 - 30 gives
// 0 here, where plain byte arithmetic would wrap to 246.
uint8_t ClampByte(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Degrees brought into 0..359.
int16_t WrapDegrees(int32_t degrees)
{
    // The remainder takes the sign of the dividend, so -30 stays -30 and needs the added turn to
    // become 330.
    int32_t wrapped = degrees % 360;
    if (wrapped < 0)
        wrapped += 360;
    return static_cast<int16_t>(wrapped);
}

// Either pause stops both Emit and Update, so nothing new piles up while the lists stand still.
// Render does not ask, and the frozen particles stay on screen.
bool IsPaused()
{
    return CTimer::userPause || CTimer::discErrorPause;
}

// ---- update helpers --------------------------------------------------------------------------------

// The friction factors of this frame: the fractions of the velocity kept per 1/50 s raised to
// the time step, for the friction codes 50, 80, 90, 95, 96 and 99.
struct FrictionFactors
{
    // Update fills these by position in a braced list, so the order here and there must agree.
    // With a time step of 2, f50 is 0.5 squared, or 0.25.
    float f50, f80, f90, f95, f96, f99;

    // 1 for a code without damping.
    float Of(int32_t code) const
    {
        switch (code) {
        case 50:
            return f50;
        case 80:
            return f80;
        case 90:
            return f90;
        case 95:
            return f95;
        case 96:
            return f96;
        case 99:
            return f99;
        default:
            return 1.0f;
        }
    }
};

// A counter step every delay + 1 frames: true (and the counter back to 0) when the step is due.
bool CounterStepDue(uint16_t& counter, uint16_t delay)
{
    // With a delay of 2 the counter goes 0, 1, 2 and the step falls on the third call; with a
    // delay of 0 it falls on every call.
    if (counter < delay) {
        ++counter;
        return false;
    }
    counter = 0;
    return true;
}

// A new particle on the ground where a falling one landed, with no velocity and its size.
void LeaveOnGround(ParticleType type, const CParticle& particle)
{
    // The small lift puts the new particle just above the ground it landed on, not level with it.
    const CVector point(particle.position.x, particle.position.y, particle.groundLevel + 0.05f);
    CParticle::EmitWithDefaultColour(type, point, CVector(), nullptr, particle.size);
}

// The reaction of a falling type with PARTICLE_FLAG_GROUND_AT_EMISSION below its ground level;
// true when the particle dies.
bool ReactToGround(ParticleType type, const CParticle& particle)
{
    switch (type) {
    case 3: {
        // Half of the drops vanish without a trace. Among the odd numbers, a multiple of 5 gives
        // type 29 and the others type 31: 15 gives 29, 7 gives 31 and 8 gives nothing.
        const int number = GetRandomNumber();
        if (number & 1)
            LeaveOnGround(number % 5 == 0 ? 29 : 31, particle);
        return true;
    }
    case 4:
    case 5: {
        // The count is shared by types 4 and 5 and is raised before the test, so the second drop
        // leaves the larger, longer-lasting stain and the fifth the smaller one, and so on in
        // every eight.
        const uint32_t drops = ++gBloodDrops;
        // The drop is already below its ground level here, so the point for the stain is raised by
        // one unit.
        const CVector stain(particle.position.x, particle.position.y, particle.position.z + 1.0f);
        if (drops % 8 == 5)
            CShadows::AddPermanentShadow(1, CShadows::bloodPoolTexture, stain, 0.1f, 0.0f, 0.0f, -0.1f, 255, 255, 0, 0,
                                         4.0f, 2000 + (GetRandomNumber() & 4095));
        else if (drops % 8 == 2)
            CShadows::AddPermanentShadow(1, CShadows::bloodPoolTexture, stain, 0.2f, 0.0f, 0.0f, -0.2f, 255, 255, 0, 0,
                                         4.0f, 8000 + (GetRandomNumber() & 4095));
        return true;
    }
    case 27:
    case 28:
        LeaveOnGround(GetRandomNumber() & 1 ? 29 : 31, particle);
        return true;
    default:
        // Types not named above fall on through the ground and live until their time, alpha or
        // size ends them.
        return false;
    }
}

// The reaction of a falling type with PARTICLE_FLAG_STORED_LEVEL below the level (the bounces of
// shell casings); true when the particle dies.
bool ReactToStoredLevel(ParticleType type, const CParticle& particle)
{
    // Casings bounce by being replaced: 61 or 62 becomes 63 with a strong upward kick, 63 becomes
    // 64 with a weaker one, and 64 simply dies at the level. Each replacement needs a free slot,
    // and the old particle dies even when Emit returns null.
    const CVector point(particle.position.x, particle.position.y, particle.groundLevel + 0.05f);
    switch (type) {
    case 61:
    case 62: {
        const float vx = RandomFraction() * 0.04f - 0.02f;
        const float vy = RandomFraction() * 0.04f - 0.02f;
        const float vz = RandomFraction() * 0.05f + 0.05f;
        // The spin is handed on so that the casing keeps turning, though Emit may reverse its
        // direction. A spin of 0 would make Emit use the type's own.
        CParticle::EmitWithDefaultColour(63, point, CVector(vx, vy, vz), nullptr, particle.size, particle.spinSpeed);
        PlayScriptSoundAt(122, particle.position);
        return true;
    }
    case 63: {
        const float vz = RandomFraction() * 0.03f + 0.03f;
        CParticle::EmitWithDefaultColour(64, point, CVector(0.0f, 0.0f, vz), nullptr, particle.size);
        PlayScriptSoundAt(123, particle.position);
        return true;
    }
    case 64:
        return true;
    default:
        return false;
    }
}

// Moves one live particle through its frame; false when it dies.
bool UpdateParticle(ParticleType type, CParticleTypeInfo& info, CParticle& particle, const FrictionFactors& friction)
{
    const float step = CTimer::timeStep;
    const uint32_t now = CTimer::timeInMilliseconds;
    // Worked out before friction and gravity change the velocity, so those changes move the
    // particle only from the next frame. The steps below correct `next`, and it is stored at the
    // very end.
    CVector next = particle.position + step * particle.velocity;

    // The comparison is strict, so a particle still lives in the frame whose time equals its
    // deathTime.
    if (particle.deathTime < now || particle.alpha == 0)
        return false;

    // Zero means no fade, as for a particle emitted with a colour of its own. With a fade of 1000
    // ms and 250 ms left, t is 0.75, and a channel going from 200 to 100 stands at 125.
    if (particle.colourFadeEnd != 0) {
        if (now < particle.colourFadeEnd && info.colourFadeTime != 0) {
            const float t =
                1.0f - static_cast<float>(particle.colourFadeEnd - now) / static_cast<float>(info.colourFadeTime);
            const auto fade = [t](uint8_t start, uint8_t end) {
                return ClampByte(static_cast<int>(static_cast<float>(end - start) * t) + start);
            };
            particle.colour.r = fade(info.startColour.r, info.endColour.r);
            particle.colour.g = fade(info.startColour.g, info.endColour.g);
            particle.colour.b = fade(info.startColour.b, info.endColour.b);
        } else {
            // Once the time is over the end colour is set outright, so the unsigned subtraction
            // above never runs with `now` past the end.
            particle.colour.r = info.endColour.r;
            particle.colour.g = info.endColour.g;
            particle.colour.b = info.endColour.b;
        }
    }

    // These types hold their position in pixels. The margin is 10 pixels on each side: on a screen
    // 640 wide, x = 649 lives and x = 650 dies.
    if (info.flags & PARTICLE_FLAG_DIES_OFF_SCREEN) {
        const float width = static_cast<float>(GetScreenWidth());
        const float height = static_cast<float>(GetScreenHeight());
        if (particle.position.x < -10.0f || particle.position.x >= width + 10.0f || particle.position.y < -10.0f ||
            particle.position.y >= height + 10.0f)
            return false;
    }

    // Added once per update and not scaled by the time step, unlike velocity and gravity. A size
    // of exactly 0 is allowed; only a negative one ends the particle.
    particle.size += particle.sizeChange;
    if (particle.size < 0.0f)
        return false;

    particle.velocity *= friction.Of(info.frictionCode);

    const float gravity = info.gravity;
    // Gravity stops pulling once a limit speed is reached: 50 times its value when falling, 5
    // times when a negative gravity makes the particle rise. With 0.1 the fall levels off near -5,
    // and with -0.1 the climb near 0.5. The test comes before the addition, so the speed can pass
    // the limit by one step.
    if (gravity > 0.0f) {
        if (particle.velocity.z > -50.0f * gravity)
            particle.velocity.z -= gravity * step;
    } else if (gravity < 0.0f) {
        if (particle.velocity.z <= -5.0f * gravity)
            particle.velocity.z -= gravity * step;
    }
    if (gravity > 0.0f) {
        // The three ground flags exclude each other in this order, so a type with several follows
        // only the first. The test uses the position before this frame's move, so a landing is
        // noticed one update after the particle has crossed the level.
        if (info.flags & PARTICLE_FLAG_GROUND_AT_EMISSION) {
            if (particle.position.z < particle.groundLevel && ReactToGround(type, particle))
                return false;
        } else if (info.flags & PARTICLE_FLAG_COLLIDES) {
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            // The cast goes straight down from the old position to the new height and ignores the
            // sideways move. A hit at or above the new height holds the particle on the surface.
            if (CWorld::CastDown(particle.position, next.z, hit, entity, true, true, false, false, true, false,
                                 nullptr) &&
                hit.point.z >= next.z) {
                next.z = hit.point.z;
                if (type == 8) {
                    // Type 8 bounces: it keeps 80% of its sideways speed and turns 40% of its fall
                    // upwards, so -0.1 becomes 0.04. A result below 0.005 is set to 0, which ends
                    // the bouncing.
                    particle.velocity.x *= 0.8f;
                    particle.velocity.y *= 0.8f;
                    particle.velocity.z *= -0.4f;
                    if (particle.velocity.z < 0.005f)
                        particle.velocity.z = 0.0f;
                }
            }
        } else if (info.flags & PARTICLE_FLAG_STORED_LEVEL) {
            if (particle.position.z < particle.groundLevel && ReactToStoredLevel(type, particle))
                return false;
        }
    } else if (gravity == 0.0f && (info.flags & PARTICLE_FLAG_COLLIDES)) {
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastDown(particle.position, next.z, hit, entity, true, false, false, false, true, false, nullptr) &&
            hit.point.z >= next.z) {
            next.z = hit.point.z;
            // Type 47 turns into a slowly rising particle of type 22 where it touches the ground.
            // Other weightless types are just held at the surface.
            if (type == 47) {
                CParticle::EmitWithDefaultColour(22, next, CVector(0.0f, 0.0f, 0.05f), nullptr, 0.2f);
                return false;
            }
        }
    }

    if (info.intensityStep != 0 && CounterStepDue(particle.intensityCounter, info.intensityDelay))
        particle.intensity = ClampByte(particle.intensity - info.intensityStep);

    if (info.alphaStep != 0 && CounterStepDue(particle.alphaCounter, info.alphaDelay)) {
        // Alpha, unlike intensity, ends the particle on reaching 0, so a faded particle frees its
        // slot before its time is up.
        particle.alpha = ClampByte(particle.alpha - info.alphaStep);
        if (particle.alpha == 0)
            return false;
    }

    if (info.swirlAngleStep != 0 && CounterStepDue(particle.swirlAngleCounter, info.swirlAngleDelay))
        particle.swirlAngle = static_cast<int16_t>(particle.swirlAngle + info.swirlAngleStep);
    if (info.swirlRadiusStep != 0.0f && CounterStepDue(particle.swirlRadiusCounter, info.swirlRadiusDelay))
        particle.swirlRadius += info.swirlRadiusStep;

    // A frame lasts one frame longer than the other counters' steps: frameDelay + 2 frames.
    if (info.frameDelay != 0) {
        // With a frameDelay of 1 the counter runs 0, 1, 2 and the picture changes on the third
        // update. A frameDelay of 0 skips the whole block and keeps the starting frame.
        if (particle.frameCounter > info.frameDelay) {
            particle.frameCounter = 0;
            ++particle.frame;
        } else {
            ++particle.frameCounter;
        }
        // Past the last frame the animation starts again at firstFrame, or without the loop flag
        // stays on the last picture until the particle dies.
        if (particle.frame > static_cast<int32_t>(info.lastFrame))
            particle.frame =
                (info.flags & PARTICLE_FLAG_LOOP_ANIMATION) ? info.firstFrame : static_cast<int16_t>(info.lastFrame);
    }

    if (particle.spinSpeed != 0)
        particle.rotation = WrapDegrees(particle.rotation + particle.spinSpeed);

    if (particle.swirlRadius != 0.0f) {
        // The angle is taken modulo 1023 (not 1024); a negative one is wrapped into 0..1022 too.
        int32_t index = particle.swirlAngle % 1023;
        if (index < 0)
            index += 1023;
        const float s = CParticle::SinTable[index];
        const float c = CParticle::CosTable[index];
        const float radius = particle.swirlRadius;
        // The offset lies at radius times the square root of 2 from the centre: with a radius of 2
        // and angle 0 it is (2, 2, 0).
        const CVector offset((c - s) * radius, (s + c) * radius, 0.0f);
        // The stored position includes the previous offset, so that one is taken out before the
        // new one goes in. The particle thus circles a centre that moves with its velocity;
        // without the subtraction the offsets would add up and carry it away.
        next = next - particle.swirlOffset + offset;
        particle.swirlOffset = offset;
    }

    particle.position = next;
    return true;
}

// ---- render helpers -------------------------------------------------------------------------------

enum class Blending
{
    Alpha,          // source alpha, inverse source alpha
    AdditiveAlpha,  // source alpha, one
    Additive,       // one, one
};

Blending BlendingOf(uint32_t flags)
{
    // Alpha blending wins when both flags are set, and a type with neither is purely additive. In
    // that last mode the source alpha does not weight the colour, so only colour and intensity can
    // dim the sprite.
    if (flags & PARTICLE_FLAG_ALPHA_BLEND)
        return Blending::Alpha;
    if (flags & PARTICLE_FLAG_ADDITIVE_ALPHA)
        return Blending::AdditiveAlpha;
    return Blending::Additive;
}

void SetBlending(Blending blending)
{
    switch (blending) {
    case Blending::Alpha:
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
        break;
    case Blending::AdditiveAlpha:
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
        break;
    case Blending::Additive:
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
        break;
    }
}

// The raster of a frame, the frame clamped into its set.
kit::Raster* FrameRaster(const CParticleTypeInfo& info, int32_t frame)
{
    if (!info.frames || info.frameCount <= 0)
        return nullptr;
    // The limit is the number of rasters in the set, not the type's lastFrame, so a type whose
    // frame numbers go beyond its textures shows the last one instead of reading past the array.
    if (frame >= info.frameCount)
        frame = info.frameCount - 1;
    if (frame < 0)
        frame = 0;
    return info.frames[frame];
}

constexpr float kRadiansToDegrees = 180.0f / kPi;

// The length and the angle (degrees, 0..360) of a stretch along the screen move d; the angle
// comes from the move itself and is 0 without one. The length is capped at `cap` when it is not
// negative.
void StretchOf(float dx, float dy, float cap, float& length, float& angle)
{
    // The angle is measured from the positive y axis towards positive x. A move of (3, 4) gives
    // length 5 and about 36.9 degrees, (3, -4) gives 143.1, (-3, -4) gives 216.9 and (-3, 4) gives
    // 323.1. A cap of 2 would shorten the length to 2 and leave the angle alone.
    const float move = std::sqrt(dx * dx + dy * dy);
    if (move == 0.0f) {
        length = 0.0f;
        angle = 0.0f;
        return;
    }
    length = cap >= 0.0f && move > cap ? cap : move;
    float ratio = dx / move;
    // Rounding can push the ratio slightly outside -1..1, where asin returns NaN.
    ratio = ratio > 1.0f ? 1.0f : (ratio < -1.0f ? -1.0f : ratio);
    angle = std::asin(ratio) * kRadiansToDegrees;
    if (dy < 0.0f)
        angle = 180.0f - angle;
    if (angle < 0.0f)
        angle += 360.0f;
}

// Picks one way of drawing, and the first match wins: a particle with a rotation is never
// stretched, whatever its flags. The particle is not const because the stretching branches write
// lastScreenPos.
void RenderParticle(ParticleType type, const CParticleTypeInfo& info, CParticle& particle)
{
    const CRGBA& colour = particle.colour;
    if (info.flags & PARTICLE_FLAG_SCREEN_SPACE) {
        // Screen-space types skip the projection, and their size is turned straight into pixels:
        // 0.2 gives a half extent of 12.6.
        const float half = 63.0f * particle.size;
        if (particle.rotation == 0)
            CBillboards::AddFlatSprite(particle.position.x, particle.position.y, half, half, colour, particle.intensity,
                                       particle.alpha);
        else
            CBillboards::AddRotatedFlatSprite(particle.position.x, particle.position.y, half, half, colour,
                                              particle.intensity, static_cast<float>(particle.rotation),
                                              particle.alpha);
        return;
    }

    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    if (!CBillboards::ProjectToScreen(particle.position, screen, wf, hf, true))
        return;
    // hf is the height in pixels of one unit of size at this depth, so this drops particles by
    // nearness to the camera, however small they are. On a screen 480 high the limit is 240.
    if (hf > static_cast<float>(GetScreenHeight()) * 0.5f)
        return;
    if (IsHeavySmoke(type) && wf > static_cast<float>(GetScreenWidth()) * 0.5f)
        return;
    const float rhw = 1.0f / screen.z;
    const float halfWidth = particle.size * wf;
    const float halfHeight = particle.size * hf;
    const uint8_t r = colour.r, g = colour.g, b = colour.b;
    const int16_t intensity = particle.intensity;

    if (particle.rotation != 0) {
        CBillboards::AddRotatedSpriteByTable(screen.x, screen.y, screen.z, halfWidth, halfHeight, r, g, b, intensity,
                                             rhw, static_cast<float>(particle.rotation), particle.alpha);
    } else if (info.flags & PARTICLE_FLAG_STRETCH_BY_MOVE) {
        float length = 0.0f, angle = 0.0f;
        // An x of 0 is the mark Emit leaves for "not drawn yet". The first drawing has no earlier
        // point to stretch from and uses length 0.
        if (particle.lastScreenPos.x != 0.0f) {
            // The screen move also contains the camera's own motion, so the streak is limited to
            // twice what the particle's velocity accounts for. A speed of 0.5, a step of 1 and a
            // wf of 100 give at most 100 pixels.
            const float cap = 2.0f * particle.velocity.Magnitude() * CTimer::timeStep * wf;
            StretchOf(screen.x - particle.lastScreenPos.x, screen.y - particle.lastScreenPos.y, cap, length, angle);
        }
        CBillboards::AddRotatedSpriteByTable(screen.x, screen.y, screen.z, halfWidth,
                                             halfHeight + info.stretch * length, r, g, b, intensity, rhw, angle,
                                             particle.alpha);
        // Stored only after the stretch has been measured, or the move would always come out as 0.
        particle.lastScreenPos = screen;
    } else if (info.flags & PARTICLE_FLAG_STRETCH_BY_SPEED) {
        float length = 0.0f, angle = 0.0f;
        float sx = 0.0f, sy = 0.0f;
        // The earlier point comes from the velocity and not from the last drawing, so camera
        // motion adds no streak and no cap is needed. lastScreenPos serves only as room for the
        // result here.
        if (CBillboards::ProjectToScreen(particle.position - particle.velocity, particle.lastScreenPos, sx, sy, true))
            StretchOf(screen.x - particle.lastScreenPos.x, screen.y - particle.lastScreenPos.y, -1.0f, length, angle);
        CBillboards::AddRotatedSpriteByTable(screen.x, screen.y, screen.z, halfWidth,
                                             halfHeight + info.stretch * length, r, g, b, intensity, rhw, angle,
                                             particle.alpha);
    } else if (info.flags & PARTICLE_FLAG_STRETCH_VERTICAL) {
        // The height grows with vertical speed in either direction: size 0.2, stretch 1 and a
        // velocity.z of -0.05 give (0.5 + 0.2) * hf.
        const float height = (info.stretch * std::fabs(10.0f * particle.velocity.z) + particle.size) * hf;
        CBillboards::AddSprite(screen.x, screen.y, screen.z, halfWidth, height, r, g, b, intensity, rhw,
                               particle.alpha);
    } else if (type == 28) {
        CBillboards::AddSprite(screen.x, screen.y, screen.z, halfWidth * 0.05f, halfHeight, r, g, b, intensity, rhw,
                               particle.alpha);
    } else if (type == 40) {
        // The width follows the current size while the height stays at the type's default, so a
        // growing particle of type 40 only spreads sideways.
        CBillboards::AddSprite(screen.x, screen.y, screen.z, halfWidth, info.defaultSize * hf, r, g, b, intensity, rhw,
                               particle.alpha);
    } else {
        CBillboards::AddSprite(screen.x, screen.y, screen.z, halfWidth, halfHeight, r, g, b, intensity, rhw,
                               particle.alpha);
    }
}

}  // namespace

// ---- lifetime ----------------------------------------------------------------------------------------

void CParticle::Initialise()
{
    // Comes first because it sets up the type table that AssignFrames completes at the end.
    ResetPool();
    CParticleEmitter::Init();
    BuildTables();
    // A second level load without a shutdown between reads the textures afresh.
    ReleaseTextures();
    ReadTextures();
    AssignFrames();
    TraceMessage("CParticle ready");
}

// Relinks the whole pool into the free list, whatever lists the slots were on. Any particle
// pointer kept from before is stale afterwards.
void CParticle::ResetPool()
{
    TraceMessage("Initialising CParticleMgr...");
    gParticleMgr.Initialise();
    TraceMessage("Initialising CParticle...");
    for (int i = 0; i < kPoolSize; ++i) {
        CParticle& particle = pool[i];
        particle.position = CVector();
        particle.velocity = CVector();
        particle.lastScreenPos = CVector();
        particle.deathTime = 0;
        particle.colourFadeEnd = 0;
        particle.groundLevel = 0.0f;
        particle.swirlOffset = CVector();
        particle.size = 0.2f;
        particle.sizeChange = 0.0f;
        particle.intensity = 255;
        particle.alpha = 255;
        particle.intensityCounter = 0;
        particle.alphaCounter = 0;
        particle.swirlAngle = 0;
        particle.swirlAngleCounter = 0;
        particle.swirlRadius = 0.0f;
        particle.swirlRadiusCounter = 0;
        particle.frame = 0;
        particle.frameCounter = 0;
        particle.spinSpeed = 0;
        particle.rotation = 0;
        particle.colour = CRGBA();
        // Chains the slots in array order, with the last one ending the list.
        particle.next = i + 1 < kPoolSize ? &pool[i + 1] : nullptr;
    }
    freeList = &pool[0];
    // The cached ground belongs to the world as it was, so it must not answer for a point in a
    // newly loaded one.
    gGroundCached = false;
    gStoredLevel = 0.0f;
    gBloodDrops = 0;
}

void CParticle::Shutdown()
{
    TraceMessage("Shutting down CParticle...");
    ReleaseTextures();
    // The level load added the "particle" slot and held it: it goes whole, or each new game
    // would leave one more slot behind.
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    if (slot >= 0)
        CTexDictionaryStore::RemoveSlot(slot);
    // As before the first level load: no type is known, no particle lives and none can be taken.
    gParticleMgr = CParticleMgr();
    freeList = nullptr;
    CParticleEmitter::Shutdown();
    TraceMessage("CParticle shut down");
}

// ---- emission ----------------------------------------------------------------------------------------

CParticle* CParticle::EmitWithDefaultColour(ParticleType type, const CVector& position, const CVector& velocity,
                                            CEntity* entity, float size, int32_t spinSpeed, int32_t rotation,
                                            int32_t startFrame, int32_t lifeSpan)
{
    // A colour with alpha 0 tells Emit to use the type's own start colour, with its fade and
    // variation.
    return Emit(type, position, velocity, entity, size, CRGBA(0, 0, 0, 0), spinSpeed, rotation, startFrame, lifeSpan);
}

CParticle* CParticle::Emit(ParticleType type, const CVector& position, const CVector& velocity, CEntity*, float size,
                           const CRGBA& colour, int32_t spinSpeed, int32_t rotation, int32_t startFrame,
                           int32_t lifeSpan)
{
    // Returns null when the particle is refused: unknown type, pause, odd frame for heavy smoke,
    // empty pool, too far from the camera or no ground found. Callers must be ready for that. A
    // refusal after the slot has been partly filled does no harm, since the slot is still the head
    // of the free list and the next call writes it again.
    CParticleTypeInfo* info = gParticleMgr.GetInfo(type);
    if (!info || IsPaused())
        return nullptr;
    if (IsHeavySmoke(type) && (CTimer::frameCounter & 1))
        return nullptr;
    if (!freeList)
        return nullptr;
    // Both sides are squared, which saves a root: a value of 2500 means 50 units. Zero means no
    // limit.
    if (info->createRangeSquared != 0.0f &&
        (position - TheCamera.GetPosition()).MagnitudeSqr() > info->createRangeSquared)
        return nullptr;

    // The head of the free list is filled in place; it leaves the list only once it is accepted.
    CParticle& particle = *freeList;
    const uint32_t now = CTimer::timeInMilliseconds;
    particle.size = info->defaultSize;
    particle.sizeChange = info->sizeChange;
    // Kept in 64 bits so that the jitter added later can go below 0 or above the 32-bit range
    // before it is clamped.
    int64_t deathTime = static_cast<int64_t>(now) + (lifeSpan != 0 ? lifeSpan : info->lifeSpan);
    particle.intensity = info->intensityStart;
    particle.alpha = info->alphaStart;
    particle.swirlAngle = info->swirlAngleStart;
    particle.swirlRadius = info->swirlRadiusStart;
    // A startFrame of 0 means the type's firstFrame, so a caller cannot ask for frame 0 of a type
    // that starts elsewhere. lifeSpan, spinSpeed and size treat 0 the same way.
    particle.frame = static_cast<int16_t>(startFrame != 0 ? startFrame : info->firstFrame);
    particle.intensityCounter = 0;
    particle.alphaCounter = 0;
    particle.swirlAngleCounter = 0;
    particle.swirlRadiusCounter = 0;
    particle.frameCounter = 0;
    particle.groundLevel = 0.0f;
    particle.position = position;
    particle.velocity = velocity;
    particle.swirlOffset = CVector();
    // Slots are reused, so a fade left from the previous particle has to be cleared before the
    // colour is chosen.
    particle.colourFadeEnd = 0;

    // The alpha here only says whether the caller's colour counts. The transparency drawn is
    // particle.alpha, which comes from the type.
    if (colour.a != 0) {
        particle.colour = colour;
    } else {
        particle.colour = info->startColour;
        if (info->colourFadeTime != 0)
            particle.colourFadeEnd = now + static_cast<uint32_t>(info->colourFadeTime);
        if (info->colourVariation != 0) {
            const int variation = info->colourVariation;
            // With a variation of 20, k runs from -20 to 19, a percentage. One factor serves all
            // three channels, so the brightness changes and the hue roughly stays: at -20 a
            // channel of 200 becomes about 160.
            const int k = static_cast<int>(RandomFraction() * static_cast<float>(2 * variation)) - variation;
            const float f = static_cast<float>(k) * 0.01f;
            const auto vary = [f](uint8_t c) { return ClampByte(c + static_cast<int>(static_cast<float>(c) * f)); };
            particle.colour.r = vary(particle.colour.r);
            particle.colour.g = vary(particle.colour.g);
            particle.colour.b = vary(particle.colour.b);
        }
    }

    particle.rotation = WrapDegrees(rotation);
    int32_t spin = spinSpeed != 0 ? spinSpeed : info->spinSpeed;
    // Half of the particles turn the other way, also when the caller gave the spin.
    if (GetRandomNumber() & 1)
        spin = -spin;
    // Only x needs clearing, as it alone is tested as the mark for "no earlier screen position".
    particle.lastScreenPos.x = 0.0f;

    const bool spreadInHeight = info->flags & PARTICLE_FLAG_SPREAD_IN_HEIGHT;
    if (const float p = info->positionJitter; p != 0.0f) {
        // A jitter of 0.5 moves each axis by -0.5 to about 0.45. Height is left alone unless the
        // type has the flag for it.
        particle.position.x += p * RandomSpread();
        particle.position.y += p * RandomSpread();
        if (spreadInHeight)
            particle.position.z += p * RandomSpread();
    }
    if (const float v = info->velocityJitter; v != 0.0f) {
        particle.velocity.x += v * RandomSpread();
        particle.velocity.y += v * RandomSpread();
        if (spreadInHeight)
            particle.velocity.z += v * RandomSpread();
    }
    if (const float j = info->sizeChangeJitter; j != 0.0f)
        particle.sizeChange += j * RandomSpread() + j;
    if (const int32_t s = info->spinJitter; s != 0)
        spin += GetRandomNumber() % (2 * s) - s;
    particle.spinSpeed = static_cast<int16_t>(spin);
    if (const int32_t jitter = info->lifeJitter; jitter != 0) {
        const float f = RandomSpread();
        const float span = static_cast<float>(info->lifeSpan);
        // A negative factor is divided by the jitter and a positive one multiplied, so lives are
        // lengthened far more than shortened. With a lifeSpan of 1000 and a jitter of 2, -0.5
        // takes away 250 ms and 0.5 adds 1000 ms. The type's lifeSpan is the base even when the
        // caller gave another.
        deathTime += static_cast<int64_t>(f <= 0.0f ? span * f / static_cast<float>(jitter)
                                                    : span * f * static_cast<float>(jitter));
    }
    // A life cut short by the jitter ends at the start of time, never wraps to its far end.
    particle.deathTime = static_cast<uint32_t>(deathTime < 0 ? 0 : (deathTime > UINT32_MAX ? UINT32_MAX : deathTime));

    if (info->flags & PARTICLE_FLAG_GROUND_AT_EMISSION) {
        if (!gGroundCached || !(gCachedGroundPoint == particle.position)) {
            // Dropped before the cast, so that a failed search cannot leave an old height in use.
            gGroundCached = false;
            CCollisionPoint hit;
            CEntity* ground = nullptr;
            const CVector from(particle.position.x, particle.position.y, particle.position.z + 0.5f);
            // The ray starts half a unit above the particle, so it can also meet a surface just
            // above it. Such a hit fails the second test and the particle is refused, as it would
            // start at or below its ground.
            if (!CWorld::CastDown(from, -100.0f, hit, ground, true, true, false, false, true, false, nullptr) ||
                !(hit.point.z < particle.position.z))
                return nullptr;
            gGroundCached = true;
            gCachedGroundPoint = particle.position;
            gCachedGroundHeight = hit.point.z;
        }
        particle.groundLevel = gCachedGroundHeight;
    }
    if (info->flags & PARTICLE_FLAG_STORED_LEVEL) {
        // Only types with both flags look for the ground. A type with PARTICLE_FLAG_STORED_LEVEL
        // alone takes the level left by the last one that did, without a search of its own.
        if (info->flags & PARTICLE_FLAG_STORES_LEVEL) {
            bool found = false;
            const float level =
                CWorld::GroundHeightBelow(particle.position.x, particle.position.y, particle.position.z, &found);
            if (!found)
                return nullptr;
            gStoredLevel = level;
        }
        particle.groundLevel = gStoredLevel;
    }

    switch (type) {
    case 7:
        // Scales the vertical speed by 0.5 up to 3, so particles emitted together drift apart.
        particle.velocity.z *= RandomFraction() * 2.5f + 0.5f;
        break;
    case 33:
    case 34: {
        if (GetRandomNumber() & 1)
            particle.intensity = ClampByte(particle.intensity - 30);
        // Starts the frame counter at 0 to 7, so that particles emitted together do not all change
        // picture in the same update.
        particle.frameCounter = static_cast<uint16_t>(GetRandomNumber() & 7);
        if (type == 33) {
            // Type 33 gets a size of 0.3 to 0.8 and type 34 one of 0.8 to 1.4, each with a height
            // shift that suits its range: up to 0.1 or 0.3 either way.
            particle.size = RandomFraction() * 0.5f + 0.3f;
            particle.position.z -= RandomFraction() * 0.2f - 0.1f;
        } else {
            particle.size = RandomFraction() * 0.6f + 0.8f;
            particle.position.z -= RandomFraction() * 0.6f - 0.3f;
        }
        break;
    }
    case 41:
        // A second, much larger jitter in height alone: with a positionJitter of 0.1 it moves the
        // particle by -2 to about 1.8.
        particle.position.z += 20.0f * info->positionJitter * RandomSpread();
        break;
    default:
        break;
    }

    // Comes after the cases above so that a size given by the caller also beats the random sizes
    // of types 33 and 34.
    if (size != 0.0f)
        particle.size = size;
    // The slot changes lists here, after the last possible refusal. The free list must move on
    // before `next` is overwritten, or the rest of it would be lost.
    freeList = particle.next;
    particle.next = info->activeList;
    info->activeList = &particle;
    return &particle;
}

// ---- the frame ----------------------------------------------------------------------------------------

void CParticle::Update()
{
    if (IsPaused())
        return;
    const float step = CTimer::timeStep;
    // The powers are taken once a frame, not once a particle. Raising to the time step makes the
    // damping the same over equal time at any frame rate.
    const FrictionFactors friction{std::pow(0.5f, step),  std::pow(0.8f, step),  std::pow(0.9f, step),
                                   std::pow(0.95f, step), std::pow(0.96f, step), std::pow(0.99f, step)};

    // Runs before the lists are walked, so what the emitters add now is already moved in this
    // update.
    CParticleEmitter::UpdateAll();

    for (ParticleType type = 0; type < CParticleMgr::kNumTypes; ++type) {
        CParticleTypeInfo& info = gParticleMgr.types[type];
        CParticle* previous = nullptr;
        CParticle* particle = info.activeList;
        while (particle) {
            // Read before the update because Unlink points `next` into the free list; following it
            // afterwards would walk the idle slots.
            CParticle* successor = particle->next;
            // May call Emit, which pushes onto the front of a list. That is sound only while the
            // new particle is of another type than the one being walked, as in all the present
            // reactions: with `previous` null, Unlink would set the head past the newcomer and
            // lose it.
            if (UpdateParticle(type, info, *particle, friction)) {
                // Moves on only past survivors; after a removal the same predecessor serves the
                // next particle.
                previous = particle;
            } else {
                Unlink(particle, previous, &info);
            }
            particle = successor;
        }
    }
}

void CParticle::Render()
{
    kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_WRAP);
    kit::RenderStateSet(kit::RenderState::TexturePerspective, 1);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    // These first states must match the two local variables below, Alpha and a null raster,
    // because later changes are sent only when a wanted value differs from them.
    kit::RenderStateSetRaster(nullptr);
    CBillboards::PrepareBuffer();

    Blending blending = Blending::Alpha;
    kit::Raster* raster = nullptr;
    for (ParticleType type = 0; type < CParticleMgr::kNumTypes; ++type) {
        const CParticleTypeInfo& info = gParticleMgr.types[type];
        if (!info.activeList)
            continue;
        if (const Blending wanted = BlendingOf(info.flags); wanted != blending) {
            // Sprites already buffered must be drawn under the old state, so every change of
            // blending or raster is preceded by a flush.
            CBillboards::FlushBuffer();
            SetBlending(wanted);
            blending = wanted;
        }
        if (info.frames) {
            if (kit::Raster* first = FrameRaster(info, 0); first != raster) {
                CBillboards::FlushBuffer();
                kit::RenderStateSetRaster(first);
                raster = first;
            }
        }
        for (CParticle* particle = info.activeList; particle; particle = particle->next) {
            if (particle->alpha == 0)
                continue;
            // A lastFrame of 0 marks a type with one picture, which keeps the raster set before
            // the loop. Otherwise neighbours in the list that show the same frame share a batch.
            if (info.lastFrame != 0) {
                if (kit::Raster* frame = FrameRaster(info, particle->frame); frame != raster) {
                    CBillboards::FlushBuffer();
                    kit::RenderStateSetRaster(frame);
                    raster = frame;
                }
            }
            RenderParticle(type, info, *particle);
        }
        // Nothing is left in the buffer when the next type begins or when the states are put back
        // below.
        CBillboards::FlushBuffer();
    }

    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}

// ---- lists --------------------------------------------------------------------------------------------

void CParticle::RemoveAllOfType(ParticleType type)
{
    CParticleTypeInfo* info = gParticleMgr.GetInfo(type);
    if (!info)
        return;
    // Unlink moves the head forward each time, so the loop takes particles off the front until the
    // list is empty.
    while (CParticle* particle = info->activeList)
        Unlink(particle, nullptr, info);
}

// The newest particle comes first, since Emit adds at the front. The pointer should not be kept
// across Update, which may free the slot for another particle.
CParticle* CParticle::FirstOfType(ParticleType type)
{
    const CParticleTypeInfo* info = gParticleMgr.GetInfo(type);
    return info ? info->activeList : nullptr;
}

// `previous` must be the direct predecessor in this type's list, or null when the particle is the
// head; neither is checked. The freed slot goes to the front of the free list and is the next one
// Emit fills.
void CParticle::Unlink(CParticle* particle, CParticle* previous, CParticleTypeInfo* info)
{
    if (previous)
        previous->next = particle->next;
    else
        info->activeList = particle->next;
    particle->next = freeList;
    freeList = particle;
}

// ---- patterns -----------------------------------------------------------------------------------------

void CParticle::AddExplosionPuffLine(const CVector& start, float strength, float size)
{
    if (strength < 1.0f)
        strength = 1.0f;
    // One random step is chosen for the whole line: up to 0.8 sideways on each axis and 0.2 to 0.6
    // upwards, so the line always climbs.
    const float dx = (RandomFraction() * 0.8f - 0.4f) * 2.0f;
    const float dy = (RandomFraction() * 0.8f - 0.4f) * 2.0f;
    const float dz = (RandomFraction() * 0.2f + 0.1f) * 2.0f;
    const CVector step(dx, dy, dz);
    // The alpha is not 0, so Emit takes this colour in place of the type's own.
    const CRGBA white(240, 240, 240, 255);
    CVector point = start;
    // At least 4 points, and three puffs at each: a strength of 2.5 gives 10 points and up to 30
    // puffs.
    const int steps = static_cast<int>(4.0f * strength);
    for (int i = 0; i < steps; ++i) {
        const float ax = RandomFraction() * 0.04f - 0.02f;
        const float ay = RandomFraction() * 0.04f - 0.02f;
        // The first puff at a point sinks at up to 0.02, while the two that follow rise at up to
        // 0.07 and spread twice as far sideways.
        const float az = RandomFraction() * 0.02f - 0.02f;
        Emit(35, point, CVector(ax, ay, az), nullptr, size, white);
        for (int k = 0; k < 2; ++k) {
            const float bx = RandomFraction() * 0.08f - 0.04f;
            const float by = RandomFraction() * 0.08f - 0.04f;
            const float bz = RandomFraction() * 0.07f;
            Emit(35, point, CVector(bx, by, bz), nullptr, size, white);
        }
        point += step;
    }
}

void CParticle::AddPuffsBehindPoint(const CVector& point, const CMatrix& matrix)
{
    // The shift is made in the matrix's own space so that it turns with the matrix. With an
    // identity matrix the point (10, 5, 2) becomes (10, 4, 2.5).
    CVector local = MakeInverseMatrix(matrix) * point;
    local += CVector(0.0f, -1.0f, 0.5f);
    const CVector behind = matrix * local;
    for (int i = 0; i < 5; ++i) {
        const float x = behind.x + RandomFraction() - 0.5f;
        const float y = behind.y + RandomFraction() - 0.5f;
        // Type 54 is one of the heavy smokes, so on odd frames Emit refuses all five.
        EmitWithDefaultColour(54, CVector(x, y, behind.z), CVector(), nullptr, 0.3f);
    }
}

void CParticle::AddExplosionBurst(const CVector& position, float speed, float size)
{
    for (int i = 0; i < 3; ++i) {
        // `speed` scales the whole velocity: at 1 a puff moves up to 0.04 sideways on each axis
        // and up to 0.07 upwards, at 2 twice that. A `size` of 0 leaves the type's default.
        const float vx = (RandomFraction() * 0.08f - 0.04f) * speed;
        const float vy = (RandomFraction() * 0.08f - 0.04f) * speed;
        const float vz = RandomFraction() * 0.07f * speed;
        EmitWithDefaultColour(35, position, CVector(vx, vy, vz), nullptr, size);
    }
}
