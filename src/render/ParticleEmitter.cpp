/*
 * Runs a fixed pool of emitter objects that keep giving out particles at a point in the world. An
 * object is linked into one of three lists: free, active (updated each frame) or far (parked until
 * the camera comes back). UpdateAll walks the active list, where Update checks the distance,
 * counts down to the next emission, lets Emit hand the pattern of the object's kind to CParticle,
 * and frees the object once its end time has passed. MoveToList does the relinking for adding,
 * parking, waking and freeing. Init must thread the pool before anything can be added. SaveAll and
 * LoadAll carry the active and far objects through a saved game.
 */
#include "render/ParticleEmitter.h"

#include <cstdio>

#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/ModelInfo.h"
#include "render/Particle.h"
#include "render/ParticleMgr.h"
#include "script/TheScripts.h"
#include "world/Entity.h"

CParticleEmitter CParticleEmitter::pool[kPoolSize];
// Add and LoadAll take from the head of this list, and null means that the pool is used up.
CParticleEmitter* CParticleEmitter::freeList = nullptr;
CParticleEmitter* CParticleEmitter::activeList = nullptr;
// Objects here emit nothing, but their end time still counts.
CParticleEmitter* CParticleEmitter::farList = nullptr;
CParticleEmitter::SoundSlot CParticleEmitter::soundSlots[kSoundSlots];

namespace {

constexpr int32_t kHydrantKind = 5;
// Compared with a squared distance, so no square root is needed.
constexpr float kFarDistanceSquared = 10000.0f;  // 100 units, horizontally
constexpr int kFarListPeriod = 32;               // frames between two looks at a far object

// A draw of 16384 gives 0.5.
float RandomFraction()
{
    return static_cast<float>(GetRandomNumber()) * (1.0f / 32768.0f);
}

// A uniform random value in lowest..highest.
float RandomBetween(float lowest, float highest)
{
    return lowest + RandomFraction() * (highest - lowest);
}

// An end time of 0 means no end. The comparison is strict, so an end time equal to the current
// time has not passed yet; kinds 17 to 19 rely on this with an end time of "now".
bool HasPassed(uint32_t endTime)
{
    return endTime != 0 && endTime < CTimer::timeInMilliseconds;
}

// The settings of each kind: particle type, count, interval, skip.
struct KindRow
{
    // Add copies these into the object. The interval counts calls of Update, not milliseconds. A
    // positive skip of n drops about one due emission in n, and 0 drops none.
    int32_t particleType;
    uint8_t count;
    uint8_t interval;
    int8_t skip;
};

// The index is the kind. Row 8, for example, gives 15 particles on every second update with none
// skipped. Some cases in Emit choose their own types and numbers: kinds 6 and 7 have a count of 0
// here and still emit their rings.
constexpr KindRow kKindRows[CParticleEmitter::kNumKinds] = {
    {24, 1, 3, 8}, {25, 1, 1, 8}, {24, 1, 3, 8}, {25, 1, 1, 8},  {24, 1, 3, 8},  // 0-4
    {41, 4, 1, 0}, {37, 0, 1, 0}, {37, 0, 1, 0}, {20, 15, 2, 0},                 // 5-8
    {10, 1, 2, 2}, {10, 1, 2, 4}, {16, 1, 1, 0}, {17, 1, 1, 0},                  // 9-12
    {33, 1, 3, 2}, {51, 1, 1, 2}, {10, 1, 1, 2}, {10, 1, 2, 8},                  // 13-16
    {34, 1, 1, 0}, {13, 1, 1, 0}, {13, 1, 1, 0},                                 // 17-19
};

// The four sign pairs of the splash rings around a table angle.
constexpr float kSignPairs[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
// Indices into the 1024-step tables, not degrees: 90 is about 31.6 degrees and 180 about 63.3. The
// sign pairs mirror each angle into the other quadrants. At index 0 the sine is 0, so the four
// pairs fall on two points.
constexpr int kRingAngles[3] = {0, 90, 180};

// The alpha must not be 0, since CParticle::Emit would then take the type's colour instead.
const CRGBA kSplashWhite(255, 255, 255, 196);
const CRGBA kMuzzleGrey(120, 120, 120, 255);

// Where each kept field of an object lies in its 136-byte save record.
enum : size_t
{
    // Neighbouring fields are written and read in one run, so their order and widths must match
    // these offsets. The interval counter takes bytes 102 and 103, and the gap up to 108 is why
    // both sides seek again before the direction.
    SAVE_POSITION = 52,
    SAVE_END_TIME = 88,
    SAVE_KIND = 92,
    SAVE_PARTICLE_TYPE = 96,
    SAVE_COUNT = 100,
    SAVE_INTERVAL = 101,
    SAVE_INTERVAL_COUNTER = 102,
    SAVE_DIRECTION = 108,
    SAVE_SPREAD = 120,
    SAVE_SCALE = 124,
    SAVE_COLOUR = 128,
    SAVE_REMOVE_WHEN_FAR = 132,
    SAVE_SKIP = 133,
};

// Walks the whole list; a null list counts 0.
uint32_t CountOf(const CParticleEmitter* list)
{
    uint32_t count = 0;
    for (; list; list = list->next)
        ++count;
    return count;
}

}  // namespace

// ---- lifetime ----------------------------------------------------------------------------------------

void CParticleEmitter::Init()
{
    // The old lists are dropped without being walked, so this works from any earlier state of the
    // pool.
    freeList = nullptr;
    activeList = nullptr;
    farList = nullptr;
    // Going backwards while pushing at the front leaves pool[0] at the head, so a fresh pool is
    // handed out in array order.
    for (int i = kPoolSize - 1; i >= 0; --i) {
        CParticleEmitter& object = pool[i];
        object.state = EMITTER_FREE;
        object.particle = nullptr;
        object.prev = nullptr;
        object.next = freeList;
        if (freeList)
            freeList->prev = &object;
        freeList = &object;
    }
}

void CParticleEmitter::ResetAll()
{
    // The sounds go first: Init rethreads the objects but does not touch the sound slots, which
    // would go on naming owners that are free again.
    DestroySounds();
    Init();
}

void CParticleEmitter::Shutdown()
{
    DestroySounds();
    for (CParticleEmitter& object : pool) {
        object.state = EMITTER_FREE;
        object.particle = nullptr;
        object.prev = nullptr;
        object.next = nullptr;
    }
    // With the free list empty, Add refuses every request until Init has run again.
    freeList = nullptr;
    activeList = nullptr;
    farList = nullptr;
}

void CParticleEmitter::DestroySounds()
{
    for (SoundSlot& slot : soundSlots) {
        // An owner marks a slot in use, and only then is its audio entity handle meaningful.
        if (slot.owner) {
            CGameAudio::DestroyEntity(slot.audioEntity);
            slot = SoundSlot();
        }
    }
}

// ---- adding ------------------------------------------------------------------------------------------

CParticleEmitter* CParticleEmitter::Add(int32_t kind, const CVector& position, const CVector& direction, float scale,
                                        int32_t life, const CRGBA& colour, uint8_t removeWhenFar)
{
    // Only the low 16 bits count: 65541 becomes kind 5, while -1 becomes 65535 and is refused
    // below. After this the kind cannot be negative, so one comparison is enough to guard the
    // table index.
    kind &= 0xFFFF;
    if (kind >= kNumKinds) {
        TraceMessage("Particle object of kind %d: there is no such kind\n", kind);
        return nullptr;
    }
    if (!freeList) {
        std::printf("Error: No particle objects available!\n");
        return nullptr;
    }
    CParticleEmitter* object = freeList;
    // From here on the object is live. Since it comes from a used pool, its fields must be set
    // again, or values of its previous life would show through.
    MoveToList(freeList, activeList, object);
    object->state = EMITTER_ACTIVE;
    object->kind = kind;
    object->matrix.GetPosition() = position;
    object->direction = direction;
    object->count = 1;
    object->interval = 1;
    object->skip = 0;
    object->intervalCounter = 0;
    object->removeWhenFar = removeWhenFar;
    object->particle = nullptr;
    // The life is in milliseconds and is stored as an absolute game time; 0 stays 0, which
    // HasPassed reads as no end.
    object->endTime = life != 0 ? CTimer::timeInMilliseconds + static_cast<uint32_t>(life) : 0;
    object->colour = colour;
    object->scale = scale;
    object->spread = 0.0f;

    // The row replaces the neutral settings above. The switch then adjusts what the table cannot
    // hold, in some cases overriding the caller's arguments.
    const KindRow& row = kKindRows[kind];
    object->particleType = row.particleType;
    object->count = row.count;
    object->interval = row.interval;
    object->skip = row.skip;
    switch (kind) {
    // The caller's colour is ignored; apart from this near-black, the kind has the same row as
    // kinds 0 and 2.
    case 4:
        object->colour = CRGBA(16, 16, 16, 255);
        break;
    // The caller's direction and life are replaced by an upward flow of five seconds. The result
    // of AddSound is not checked, so with no slot left the object simply runs silently.
    case kHydrantKind:
        object->direction = CVector(0.0f, 0.0f, 0.3f);
        object->endTime = CTimer::timeInMilliseconds + 5000;
        AddSound(object);
        break;
    // The caller's direction is dropped. For kinds 9 and 10 the upward speed is drawn anew at each
    // emission instead.
    case 9:
    case 10:
    case 11:
    case 12:
        object->direction = CVector();
        break;
    case 13:
        object->spread = 0.01f;
        break;
    case 14:
        object->spread = 0.02f;
        break;
    case 15:
    case 16:
        object->spread = 0.1f;
        break;
    // An end time of "now" still allows an emission, because Update looks at the end time after it
    // has emitted.
    case 17:
        object->endTime = CTimer::timeInMilliseconds;
        break;
    case 18:
    case 19:
        object->endTime = CTimer::timeInMilliseconds;
        // Emit steps along the direction by fixed distances, which come out right only for a unit
        // vector.
        object->direction.Normalise();
        break;
    default:
        break;
    }
    return object;
}

// The zeros are requests for defaults: life 0 means no end, while for the kinds that pass them on,
// size 0 and a colour of alpha 0 make CParticle::Emit use the type's own values.
CParticleEmitter* CParticleEmitter::AddSimple(int32_t kind, const CVector& position, uint8_t removeWhenFar)
{
    return Add(kind, position, CVector(), 0.0f, 0, CRGBA(0, 0, 0, 0), removeWhenFar);
}

CParticleEmitter* CParticleEmitter::AddWithScale(int32_t kind, const CVector& position, float scale,
                                                 uint8_t removeWhenFar)
{
    return Add(kind, position, CVector(), scale, 0, CRGBA(0, 0, 0, 0), removeWhenFar);
}

CParticleEmitter* CParticleEmitter::AddWithDirection(int32_t kind, const CVector& position, const CVector& direction,
                                                     float scale, uint8_t removeWhenFar)
{
    return Add(kind, position, direction, scale, 0, CRGBA(0, 0, 0, 0), removeWhenFar);
}

void CParticleEmitter::AddForModelEffects(CEntity* entity)
{
    // A null entity or one without a model adds nothing.
    const CModelInfo* model = entity ? entity->GetModelInfo() : nullptr;
    if (!model)
        return;
    for (int32_t i = 0; i < model->num2dEffects; ++i) {
        const C2dEffect* effect = model->Get2dEffect(i);
        if (!effect || effect->type != EFFECT_PARTICLE)
            continue;
        // Effect positions are stored relative to the model, so the entity's matrix must already
        // be in place when this is called.
        const CVector point = entity->matrix * effect->position;
        const C2dEffect::Particle& particle = effect->particle;
        // The effect's number is not an emitter kind: 0 to 4 become kinds 0, 2, 11, 9 and 4, and
        // other numbers add nothing. The final 0 in each call has the object parked rather than
        // freed when the camera is far away, so it resumes on return.
        switch (particle.particleType) {
        case 0:
            AddWithDirection(0, point, particle.direction, particle.scale, 0);
            break;
        case 1:
            AddWithDirection(2, point, particle.direction, particle.scale, 0);
            break;
        case 2:
            AddWithScale(11, point, particle.scale, 0);
            break;
        case 3:
            AddWithDirection(9, point, particle.direction, particle.scale, 0);
            break;
        case 4:
            AddWithDirection(4, point, particle.direction, particle.scale, 0);
            break;
        default:
            break;
        }
    }
}

void CParticleEmitter::RemoveInBox(const CVector& min, const CVector& max)
{
    // Points exactly on a face of the box count as inside.
    const auto inBox = [&](const CVector& p) {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    };
    // Parked objects must be searched too, or they would wake up later inside the cleared box.
    for (CParticleEmitter** list : {&activeList, &farList}) {
        for (CParticleEmitter* object = *list; object;) {
            // Read before Free, which relinks the object into the free list and so overwrites its
            // next pointer.
            CParticleEmitter* following = object->next;
            if (inBox(object->matrix.GetPosition()))
                object->Free(*list);
            object = following;
        }
    }
}

// ---- the frame ---------------------------------------------------------------------------------------

void CParticleEmitter::UpdateAll()
{
    for (CParticleEmitter* object = activeList; object;) {
        // Update may park or free the object, after which its next pointer leads into another
        // list.
        CParticleEmitter* successor = object->next;
        object->Update();
        object = successor;
    }
    // Spreads the far checks over 32 frames: in frame 37 the turn is 5, so the objects at places
    // 5, 37, 69 and so on are looked at. An expired or approached object may therefore wait some
    // frames before it is handled.
    const uint32_t turn = CTimer::frameCounter % kFarListPeriod;
    uint32_t index = 0;
    for (CParticleEmitter* object = farList; object; ++index) {
        CParticleEmitter* successor = object->next;
        if (index % kFarListPeriod == turn) {
            // Expiry is tested first, so an object that ran out while parked is freed without
            // waking for one more emission.
            if (HasPassed(object->endTime)) {
                object->Free(farList);
            } else if (TheCamera.HorizontalDistanceSquaredTo(object->matrix.GetPosition()) < kFarDistanceSquared) {
                MoveToList(farList, activeList, object);
                object->state = EMITTER_ACTIVE;
            }
        }
        object = successor;
    }
}

void CParticleEmitter::Update()
{
    // While the scene flag is set, nothing is parked or freed for distance. At exactly 100 units
    // an object stays in whichever list it is in, since this test and the one in UpdateAll are
    // both strict.
    if (!CTheScripts::sceneFlag && TheCamera.HorizontalDistanceSquaredTo(matrix.GetPosition()) > kFarDistanceSquared) {
        // A removeWhenFar of 0 keeps the object for later; another value gives its place back to
        // the pool.
        if (removeWhenFar == 0) {
            MoveToList(activeList, farList, this);
            state = EMITTER_FAR;
        } else {
            Free(activeList);
        }
        return;
    }
    // With an interval of 3 and a counter of 0, the first two updates only count and the third
    // emits. The counter restarts even if the draw below then skips the emission.
    if (++intervalCounter >= interval) {
        intervalCounter = 0;
        bool due = true;
        // A skip of 8 drops the emission when the draw is a multiple of 8. A negative skip turns
        // this round and emits only on such multiples. Zero must stay out of both branches, as it
        // would be a division by zero.
        if (skip > 0)
            due = GetRandomNumber() % skip != 0;
        else if (skip < 0)
            due = GetRandomNumber() % skip == 0;
        if (due)
            Emit();
    }
    // Must stay last: the object gets its emission before it expires, and nothing here may use it
    // once it is back on the free list.
    if (HasPassed(endTime))
        Free(activeList);
}

void CParticleEmitter::Emit()
{
    // A reference into the object's matrix, so the patterns that step along the direction work on
    // their own copy.
    const CVector& position = matrix.GetPosition();
    switch (kind) {
    case 6:
    case 7: {
        const bool large = kind == 6;
        // One draw sets the size of the whole large ring: with r = 0.5 it is 1.75. The small ring
        // draws a size for each particle instead.
        const float ringSize = large ? RandomFraction() * 1.5f + 1.0f : 0.0f;
        // Three angles by four sign pairs make 12 steps of two particles each; with the four
        // emissions after this loop that is 28 requests a time.
        for (const int angle : kRingAngles) {
            for (const auto& signs : kSignPairs) {
                const float c = signs[0] * CParticle::CosTable[angle];
                const float s = signs[1] * CParticle::SinTable[angle];
                if (large) {
                    // Cosine and sine are both scaled by 2, which puts the point on a circle of
                    // radius 2 around the position; the small ring uses 0.75.
                    const CVector point = position + CVector(2.0f * c, 2.0f * s, 0.0f);
                    const float vx = RandomFraction() - 0.5f;
                    const float vy = RandomFraction() - 0.5f;
                    const CVector velocity = direction + CVector(vx * c, vy * s, RandomFraction() * 0.02f + 0.01f);
                    CParticle::Emit(58, point, velocity, nullptr, ringSize, kSplashWhite);
                    CParticle::Emit(37, point, velocity, nullptr, 0.0f, colour);
                } else {
                    const CVector point = position + CVector(0.75f * c, 0.75f * s, 0.0f);
                    const CVector velocity =
                        direction + CVector(0.05f * c, 0.05f * s, RandomFraction() * 0.04f + 0.04f);
                    CParticle::Emit(58, point, velocity, nullptr, RandomFraction() * 0.7f + 0.1f, kSplashWhite);
                    CParticle::Emit(37, point, velocity, nullptr, RandomFraction() * 0.4f + 0.1f, colour);
                }
            }
        }
        // The inner part uses table index 180 alone, on a smaller radius and with a faster rise:
        // for the large splash 0.26 + 0.27 r against 0.01 + 0.02 r in the ring.
        const float c180 = CParticle::CosTable[180];
        const float s180 = CParticle::SinTable[180];
        for (const auto& signs : kSignPairs) {
            const float c = signs[0] * c180;
            const float s = signs[1] * s180;
            if (large) {
                const CVector point = position + CVector(1.25f * c, 1.25f * s, 0.0f);
                const float vx = RandomFraction() * 0.2f - 0.1f;
                const float vy = RandomFraction() * 0.2f - 0.1f;
                const CVector velocity = direction + CVector(vx * c, vy * s, RandomFraction() * 0.27f + 0.26f);
                CParticle::Emit(37, point, velocity, nullptr, 0.0f, colour);
            } else {
                const CVector point = position + CVector(0.5f * c, 0.5f * s, 0.0f);
                const float vx = RandomFraction() * 0.5f - 0.25f;
                const float vy = RandomFraction() * 0.5f - 0.25f;
                const CVector velocity = direction + CVector(vx * c, vy * s, RandomFraction() * 0.2f + 0.05f);
                CParticle::Emit(37, point, velocity, nullptr, RandomFraction() * 0.6f + 0.4f, colour);
            }
        }
        break;
    }
    case 8:
        for (int i = 0; i < count; ++i) {
            // Scatters over a square reaching one scale to each side: with scale 2 and r = 0.75, x
            // is 3 - 2 = 1. A scale of 0 puts every particle on the position itself.
            const float x = RandomFraction() * 2.0f * scale - scale;
            const float y = RandomFraction() * 2.0f * scale - scale;
            const CVector point = position + CVector(x, y, 0.0f);
            if (GetRandomNumber() % 2 == 0)
                CParticle::Emit(31, point, CVector(), nullptr, 0.12f, colour);
            else
                CParticle::Emit(29, point, CVector(), nullptr, 0.1f, colour);
        }
        break;
    case 9:
    case 10: {
        const bool large = kind == 10;
        const float k = large ? 0.7f * scale : scale;
        // Runs from 0.0125 k to 0.1 k. For kind 9 at scale 1, r = 0.5 gives 0.05625.
        const float rise = RandomFraction() * (0.1f * k - 0.0125f * k) + 0.0125f * k;
        CParticle::EmitWithDefaultColour(10, position, CVector(direction.x, direction.y, rise), nullptr,
                                         large ? 0.8f * scale : scale);
        const int smokes = large ? 4 : 1;
        const float top = large ? 3.5f : 2.5f;
        // The smoke starts above the flame, from 0.625 up to 2.5 or 3.5 times the scale, so it
        // grows along with the fire.
        for (int i = 0; i < smokes; ++i) {
            const float x = RandomBetween(-0.625f * scale, 0.625f * scale);
            const float y = RandomBetween(-0.625f * scale, 0.625f * scale);
            const float z = RandomBetween(0.625f * scale, top * scale);
            CParticle::EmitWithDefaultColour(50, position + CVector(x, y, z), direction);
        }
        break;
    }
    case 13:
        // The cast cuts off the fraction before 6 is taken away: r = 0.5 gives no spin, and r =
        // 0.99 gives 11 - 6 = 5 degrees a frame.
        for (int i = 0; i < count; ++i)
            CParticle::EmitWithDefaultColour(particleType, position, SpreadDirection(), nullptr, scale,
                                             static_cast<int32_t>(RandomFraction() * 12.0f) - 6);
        break;
    case 15:
    case 16:
        // The first emission creates the leading particle and keeps its pointer; later ones add
        // the trail. If the particle was refused the pointer stays null, and the next due emission
        // tries again.
        if (!particle) {
            const bool start = kind == 15;
            particle = CParticle::EmitWithDefaultColour(33, position, start ? 1.2f * direction : direction, nullptr,
                                                        start ? 1.2f * scale : scale);
        } else if (kind == 15) {
            for (int i = 0; i < count; ++i) {
                // Each component varies by up to 35 percent of itself, so 2.0 becomes 1.3 to 2.7
                // and a zero component stays zero.
                const CVector velocity(direction.x + direction.x * RandomBetween(-0.35f, 0.35f),
                                       direction.y + direction.y * RandomBetween(-0.35f, 0.35f),
                                       direction.z + direction.z * RandomBetween(-0.35f, 0.35f));
                CParticle::EmitWithDefaultColour(51, position, velocity, nullptr, scale);
            }
        } else {
            // The record is followed even after its particle has died.
            for (int i = 0; i < count; ++i)
                CParticle::EmitWithDefaultColour(51, particle->position, -0.8f * direction, nullptr, 1.5f * scale);
        }
        break;
    case 18: {
        // A scale of 0 stands for 1. Without this the products below would be 0, collapsing the
        // puffs onto one point and making CParticle::Emit take the type's size.
        const float s = scale != 0.0f ? scale : 1.0f;
        CVector point = position;
        CParticle::Emit(12, point, CVector(), nullptr, 0.12f * s, kMuzzleGrey);
        // The steps add up: the three puffs lie at 0, 0.06 and 0.1 times the scale along the
        // direction, shrinking from 0.12 to 0.04.
        point += 0.06f * s * direction;
        CParticle::Emit(12, point, CVector(), nullptr, 0.08f * s, kMuzzleGrey);
        point += 0.04f * s * direction;
        CParticle::Emit(12, point, CVector(), nullptr, 0.04f * s, kMuzzleGrey);
        CParticle::EmitWithDefaultColour(15, position, 0.1f * direction, nullptr, 0.005f * s);
        break;
    }
    case 19: {
        const float s = scale != 0.0f ? scale : 1.0f;
        // The leading 0 asks for the type's own size; it does not make an invisible puff.
        const float sizes[3] = {0.0f, 0.15f * s, 0.2f * s};
        CVector point = position;
        for (const float size : sizes) {
            // The step comes before the emission, so the puffs lie at 0.1, 0.2 and 0.3 times the
            // scale; the one at the position itself is added after the loop.
            point += 0.1f * s * direction;
            CParticle::Emit(12, point, CVector(), nullptr, size, kMuzzleGrey);
        }
        CParticle::Emit(12, position, CVector(), nullptr, 0.0f, kMuzzleGrey);
        CParticle::EmitWithDefaultColour(15, position, 0.1f * direction, nullptr, 0.1f * s);
        break;
    }
    default:
        // The generic pattern: kinds 0-5, 11, 12, 14 and 17.
        for (int i = 0; i < count; ++i)
            CParticle::Emit(particleType, position, SpreadDirection(), nullptr, scale, colour);
        break;
    }
}

CVector CParticleEmitter::SpreadDirection() const
{
    // Works on a copy, so the random changes do not build up in the object from one emission to
    // the next.
    CVector velocity = direction;
    if (spread != 0.0f) {
        // A component of exactly 0 gets no spread, which keeps a purely vertical stream vertical.
        // With a spread of 0.01, a component of 0.3 ends up between 0.29 and 0.31.
        if (velocity.x != 0.0f)
            velocity.x += RandomFraction() * 2.0f * spread - spread;
        if (velocity.y != 0.0f)
            velocity.y += RandomFraction() * 2.0f * spread - spread;
        if (velocity.z != 0.0f)
            velocity.z += RandomFraction() * 2.0f * spread - spread;
    }
    return velocity;
}

void CParticleEmitter::Free(CParticleEmitter*& fromList)
{
    // The argument must be the list the object is really in; otherwise the head of that list would
    // still point at it after the move.
    MoveToList(fromList, freeList, this);
    state = EMITTER_FREE;
    // The kind is still readable because freeing does not clear it. A hydrant that never got a
    // slot matches none, and the call does nothing.
    if (kind == kHydrantKind)
        RemoveSound(this);
}

// ---- sounds ------------------------------------------------------------------------------------------

bool CParticleEmitter::AddSound(CParticleEmitter* object)
{
    // Takes the first slot without an owner. The result is false when all slots are taken or the
    // audio entity cannot be created.
    for (SoundSlot& slot : soundSlots) {
        if (slot.owner)
            continue;
        const int32_t handle = CGameAudio::CreateEntity(AudioEntityParticleEmitter, object);
        if (handle < 0)
            return false;
        CGameAudio::SetEntityActive(handle, true);
        // The slot is filled only after the handle has proved valid, so a failed creation leaves
        // it free.
        slot.audioEntity = handle;
        slot.owner = object;
        return true;
    }
    return false;
}

void CParticleEmitter::RemoveSound(CParticleEmitter* object)
{
    // Clearing the slot makes it available to the next hydrant.
    for (SoundSlot& slot : soundSlots) {
        if (slot.owner != object)
            continue;
        CGameAudio::DestroyEntity(slot.audioEntity);
        slot = SoundSlot();
    }
}

// ---- lists -------------------------------------------------------------------------------------------

void CParticleEmitter::MoveToList(CParticleEmitter*& from, CParticleEmitter*& to, CParticleEmitter* object)
{
    // Unlinks first, while the old neighbours are still known. Without a predecessor the object is
    // the head, so the list itself must move on. Moving B from A-B-C into a list starting with D
    // leaves A-C and B-D.
    if (object->prev)
        object->prev->next = object->next;
    else if (from == object)
        from = object->next;
    if (object->next)
        object->next->prev = object->prev;
    // Pushes at the front, so the cost does not depend on the list's length, and an object added
    // during a walk is not met again in that walk.
    object->prev = nullptr;
    object->next = to;
    if (to)
        to->prev = object;
    to = object;
}

// ---- the save block ----------------------------------------------------------------------------------

bool CParticleEmitter::SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    const uint32_t count = CountOf(activeList) + CountOf(farList);
    // The count, the records and one spare record: two objects need 4 + 136 * 3 = 412 bytes.
    const uint32_t size = 4 + kSaveRecordSize * (count + 1);
    // Set before any check, so the caller reads a length of 0 after a failure.
    length = 0;
    if (!buffer || capacity < size)
        return false;
    CBoundedWriter writer(buffer, capacity);
    writer.U32(count);
    // Which list an object was in is not stored. LoadAll makes them all active, and the next
    // Update parks the distant ones again.
    for (const CParticleEmitter* list : {activeList, farList}) {
        for (const CParticleEmitter* object = list; object; object = object->next) {
            const size_t record = writer.Position();
            // Only the fields a load reads back are written; everything else is zeros.
            writer.Zeros(kSaveRecordSize);
            // Goes back into the record just zeroed; the bytes between the fields keep those
            // zeros.
            writer.Seek(record + SAVE_POSITION);
            writer.Vector(object->matrix.GetPosition());
            writer.Seek(record + SAVE_END_TIME);
            writer.U32(object->endTime);
            // From here to the interval counter the fields touch each other, so no seeks are
            // needed.
            writer.I32(object->kind);
            writer.I32(object->particleType);
            writer.U8(object->count);
            writer.U8(object->interval);
            writer.U16(object->intervalCounter);
            writer.Seek(record + SAVE_DIRECTION);
            writer.Vector(object->direction);
            writer.F32(object->spread);
            writer.F32(object->scale);
            writer.U8(object->colour.r);
            writer.U8(object->colour.g);
            writer.U8(object->colour.b);
            writer.U8(object->colour.a);
            writer.U8(object->removeWhenFar);
            writer.I8(object->skip);
            // Steps over the unused tail, so the next record starts at its proper multiple.
            writer.Seek(record + kSaveRecordSize);
        }
    }
    // The block ends with one record more than it holds; nothing reads it.
    writer.Zeros(kSaveRecordSize);
    if (writer.Failed())
        return false;
    length = size;
    return true;
}

bool CParticleEmitter::LoadAll(const uint8_t* buffer, uint32_t length)
{
    // Happens before the data is checked, so even a rejected block leaves none of the old objects
    // running.
    ResetAll();
    CBoundedReader reader(buffer, length);
    const int32_t count = reader.I32();
    // The length must fit the count exactly: a count of 2 is accepted only with 412 bytes. The sum
    // is done in 64 bits so that a huge count cannot wrap round to a matching length.
    if (reader.Failed() || count < 0 ||
        static_cast<uint64_t>(length) !=
            4 + static_cast<uint64_t>(kSaveRecordSize) * (static_cast<uint64_t>(count) + 1))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // Each record is found from its index, so leaving one out does not shift the ones after
        // it.
        const size_t record = 4 + static_cast<size_t>(i) * kSaveRecordSize;
        reader.Seek(record + SAVE_KIND);
        const int32_t kind = reader.I32();
        const int32_t particleType = reader.I32();
        if (kind < 0 || kind >= kNumKinds || particleType < 0 || particleType >= CParticleMgr::kNumTypes) {
            TraceMessage("Particle object %d of the saved game has kind %d and particle type %d; it is left out\n", i,
                         kind, particleType);
            continue;
        }
        // A block with more usable records than the pool has places ends here; the objects loaded
        // so far stay active.
        if (!freeList)
            return false;
        CParticleEmitter* object = freeList;
        MoveToList(freeList, activeList, object);
        object->state = EMITTER_ACTIVE;
        // The particle pointer is not saved, so a loaded object of kind 15 or 16 first emits a new
        // leading particle.
        object->particle = nullptr;
        object->kind = kind;
        object->particleType = particleType;
        reader.Seek(record + SAVE_POSITION);
        object->matrix.GetPosition() = reader.Vector();
        reader.Seek(record + SAVE_END_TIME);
        object->endTime = reader.U32();
        reader.Seek(record + SAVE_COUNT);
        // The settings come from the record and not from the kind's row, so the adjustments Add
        // made when the object was created are kept without being applied again.
        object->count = reader.U8();
        object->interval = reader.U8();
        object->intervalCounter = reader.U16();
        reader.Seek(record + SAVE_DIRECTION);
        object->direction = reader.Vector();
        object->spread = reader.F32();
        object->scale = reader.F32();
        object->colour.r = reader.U8();
        object->colour.g = reader.U8();
        object->colour.b = reader.U8();
        object->colour.a = reader.U8();
        object->removeWhenFar = reader.U8();
        object->skip = reader.I8();
    }
    // False also when a read went past the end of the block.
    return !reader.Failed();
}
