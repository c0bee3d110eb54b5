/*
 * Runs the life of a world prop: building it from a model or a placed dummy, stepping and drawing
 * it, breaking it under collisions, and freeing its pool slot. Construction from a model or dummy
 * goes through InitFromData, which copies in the model's object data and resets the bookkeeping
 * fields, so a creator's own settings must follow it. A step feeds the recorded impulse to
 * TakeCollisionDamage before the physics runs; a smashed prop is hidden and stripped of collision
 * but stays in its slot. The destructor settles the blips, the source model's reference and the
 * count of temporaries.
 */
#include "world/Object.h"

#include <cmath>

#include "audio/AudioScriptObject.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "frontend/Radar.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "render/Particle.h"
#include "render/SceneLights.h"
#include "world/CollisionPrimitives.h"
#include "world/Dummy.h"
#include "world/EntityWatchPool.h"
#include "world/Floatation.h"
#include "world/ObjectData.h"
#include "world/World.h"

namespace {

// The ambient grey a burnt object is lit with.
constexpr float kBurntGrey = 0.1f;
constexpr int32_t kObjectBlip = 3;  // the radar's blip kind of an object
constexpr float kCastBelow = 10.0f;  // how far below its position an object looks for its building
constexpr int16_t kBodyCastFullStrength = 1000;
constexpr double kWaterDrag = 0.97;  // of the speeds per step unit while afloat
constexpr int32_t kVanishMask = 31;  // a loose barrel or pump vanishes 1 frame in 32
constexpr int32_t kVanishDraw = 10;

bool IsModel(int32_t model, eWellKnownModel wellKnown)
{
    const int32_t id = CWellKnownModels::Get(wellKnown);
    // An id below 0 must not match: with both the model and the well-known id at -1, plain
    // equality would say yes.
    return id >= 0 && model == id;
}

}  // namespace

int16_t CObject::numTemporaries = 0;
int16_t CObject::bodyCastStrength = kBodyCastFullStrength;

CObject::CObject()
{
    type = ENTITY_TYPE_OBJECT;
}

CObject::CObject(int32_t model, bool buildRenderObject)
{
    if (buildRenderObject)
        AssignModel(model);
    else
        AssignModelOnly(model);
    InitFromData();
}

// The matrix must be in place before InitFromData, which casts down from it to find entityBelow.
// The dummy gives up its render object only after this object has attached it.
CObject::CObject(CDummy& dummy)
{
    AssignModelOnly(dummy.modelIndex);
    if (dummy.renderObject)
        AttachRenderObject(dummy.renderObject);
    else
        matrix.CopyOnlyMatrix(dummy.matrix);
    placementMatrix.CopyOnlyMatrix(dummy.matrix);
    dummy.ReleaseRenderObject();
    InitFromData();
    level = dummy.level;
}

CObject::~CObject()
{
    // Only a pooled object has a handle that blips can be attached to.
    const CPools::CObjectPool* pool = CPools::GetObjectPool();
    if (pool && pool->Holds(this))
        CRadar::RemoveEntityBlips(kObjectBlip, static_cast<int32_t>(pool->GetHandle(this)));
    if (sourceModel != -1) {
        if (CModelInfo* model = CModelInfoStore::GetModelInfo(sourceModel))
            model->Release();
    }
    // No constructor here raises the count, so the test against 0 keeps it from going negative for
    // an object marked temporary but never counted.
    if (creationKind == OBJECT_KIND_TEMPORARY && numTemporaries > 0)
        numTemporaries--;
}

// Being noexcept, a null result makes the whole new-expression yield null without running a
// constructor, so callers must check for it.
void* CObject::operator new(std::size_t) noexcept
{
    return CPools::GetObjectPool()->New();
}

void* CObject::operator new(std::size_t, PoolHandle handle) noexcept
{
    return CPools::GetObjectPool()->NewAt(handle);
}

void CObject::operator delete(void* object)
{
    // The whole slot is covered, not just sizeof(CObject), since a larger class may live in it,
    // and this happens before the slot can be handed out again.
    CEntityWatchPool::ForgetVariablesIn(object, CPools::CObjectPool::kSlotSize);
    CPools::GetObjectPool()->Delete(static_cast<CObject*>(object));
}

bool CObject::ApplyDrawLighting()
{
    CSceneLights::DirectionalOff();
    CSceneLights::SetAmbientScene();
    if (!flags.isBurnt)
        return false;
    CSceneLights::SetFlatGrey(kBurntGrey);
    return true;
}

void CObject::ClearDrawLighting(bool lit)
{
    if (lit)
        CSceneLights::RestoreAmbientAndDirectional();
}

// Needs modelIndex and the matrix already set: the first picks the object data, the second is
// where the downward cast starts. SetSourceModel and any other creation kind must come afterwards,
// since both fields are reset here.
void CObject::InitFromData()
{
    type = ENTITY_TYPE_OBJECT;
    CObjectData::ApplyTo(modelIndex, this);
    removalTime = 0;
    creationKind = OBJECT_KIND_MAP;
    flags.isStatic = true;
    objectFlags = 0;
    sourceModel = -1;
    colour1 = 0;
    colour2 = 0;
    scriptByte = 0;
    ignoredEntity = nullptr;

    CCollisionPoint hit;
    CEntity* below = nullptr;
    const CVector& at = matrix.position;
    if (CWorld::CastDown(at, at.z - kCastBelow, hit, below, true, false, false, false, false, false, nullptr))
        entityBelow = below;
    else
        entityBelow = nullptr;
    // The strength is shared, so each new body cast refills it for those already standing.
    if (IsModel(modelIndex, WKM_BODYCAST))
        bodyCastStrength = kBodyCastFullStrength;
    if (IsModel(modelIndex, WKM_BOUY))
        flags.floats = true;
}

// Takes one reference, which the destructor gives back. Call it on an object that holds no source
// model yet, as an earlier one is not released here.
void CObject::SetSourceModel(int32_t model)
{
    sourceModel = static_cast<int16_t>(model);
    if (CModelInfo* info = CModelInfoStore::GetModelInfo(model))
        info->AddRef();
}

void CObject::MoveTo(float x, float y, float z)
{
    CWorld::RemoveEntity(this);
    matrix.position = CVector(x, y, z);
    matrix.UpdateRwMatrix();
    SyncFrame();
    CWorld::AddEntity(this);
}

void CObject::StepLogic()
{
    if (damageEffect != 0)
        TakeCollisionDamage(maxImpulse);
    CPhysicalEntity::StepLogic();

    CVector lift;
    CVector liftPoint;
    if (CFloatation::ComputeLift(this, buoyancy, lift, liftPoint)) {
        physicalFlags.isInWater = true;
        flags.isStatic = false;
        PushLinear(lift);
        PushAngular(lift, liftPoint);
        // Raising the drag to the step length makes it independent of frame rate: a step of 2
        // keeps 0.97 squared, about 0.941 of the speeds, the same as two steps of 1.
        const float drag = static_cast<float>(std::pow(kWaterDrag, static_cast<double>(CTimer::timeStep)));
        moveSpeed *= drag;
        turnSpeed *= drag;
    }

    // Visibility is tested here and cleared below, so this happens once per object. The object is
    // switched off, not deleted.
    if ((IsModel(modelIndex, WKM_BARREL4) || IsModel(modelIndex, WKM_PETROLPUMP)) &&
        (objectFlags & kKnockedLoose) && flags.isVisible && (GetRandomNumber() & kVanishMask) == kVanishDraw) {
        flags.explosionProof = true;
        flags.isVisible = false;
        flags.usesCollision = false;
        moveSpeed = CVector();
        physicalFlags.affectedByGravity = false;
    }
}

void CObject::Draw()
{
    if (flags.skipDraw)
        return;
    if (creationKind == OBJECT_KIND_TEMPORARY && sourceModel != -1 && (objectFlags & kUseSourceColours)) {
        // The colours go into the source model, not into this object, so they are set again before
        // each draw. The kind check is what makes the downcast valid.
        CModelInfo* source = CModelInfoStore::GetModelInfo(sourceModel);
        if (source && source->kind == MODEL_KIND_VEHICLE)
            static_cast<CVehicleModelInfo*>(source)->ApplyColours(colour1, colour2);
    }
    CEntity::Draw();
}

namespace {

// Damage effects of the object data.
enum : uint8_t
{
    DAMAGE_NONE = 0,
    DAMAGE_CHANGE_MODEL = 1,
    DAMAGE_SPLIT_MODEL = 2,
    DAMAGE_SMASH = 3,
    DAMAGE_CHANGE_THEN_SMASH = 4,
    DAMAGE_SMASH_CARDBOARD = 50,
    DAMAGE_SMASH_WOODEN = 60,
    DAMAGE_SMASH_TRAFFIC_CONE = 70,
    DAMAGE_SMASH_BAR = 80,
};

// Compared strictly with impulse times damageMultiplier: at a multiplier of 2, an impulse of 75
// gives 150 and does nothing, while 80 gives 160 and damages.
constexpr float kDamagingImpulse = 150.0f;
constexpr float kBodyCastIgnores = 50.0f;
constexpr int16_t kBodyCastBreaksBelow = 200;

constexpr int32_t kDebrisParticle = 55;
constexpr float kRandomScale = 1.0f / 32768.0f;

// What a smashing effect leaves: its debris and the sound it makes.
struct CSmashDebris
{
    uint8_t effect;
    int32_t count;
    CRGBA colour;      // of the even pieces
    CRGBA oddColour;   // of the odd pieces (counted over every piece ever thrown)
    float scaleFrom;   // each piece's colour is scaled by a random factor from here to 1.0
    bool scaled;
    int32_t sound;
};
constexpr CSmashDebris kSmashDebris[] = {
    {DAMAGE_SMASH_CARDBOARD, 25, {96, 48, 0, 255}, {96, 48, 0, 255}, 0.01f, true, 119},
    {DAMAGE_SMASH_WOODEN, 45, {128, 128, 128, 255}, {128, 128, 128, 255}, 0.5f, true, 118},
    {DAMAGE_SMASH_TRAFFIC_CONE, 10, {200, 200, 200, 255}, {200, 0, 0, 255}, 1.0f, false, 121},
    {DAMAGE_SMASH_BAR, 32, {200, 200, 200, 255}, {200, 0, 0, 255}, 1.0f, false, 120},
};

// Counts every debris piece thrown; its low bits pick the start frame (and the colour of the
// two-coloured kinds).
uint8_t gDebrisCounter = 0;

float RandomShare()
{
    return static_cast<float>(GetRandomNumber()) * kRandomScale;
}

CRGBA Scaled(const CRGBA& colour, float factor)
{
    return CRGBA(static_cast<uint8_t>(colour.r * factor), static_cast<uint8_t>(colour.g * factor),
                 static_cast<uint8_t>(colour.b * factor), colour.a);
}

void ThrowDebris(const CObject& object, const CSmashDebris& debris, float impulse)
{
    const CVector& at = object.matrix.position;
    for (int32_t i = 0; i < debris.count; i++) {
        // Colours alternate by the running counter, so ten cone pieces are five of each whatever
        // it starts at. Its wrap from 255 to 0 disturbs neither this nor the % 4 below, since 256
        // divides by both.
        const bool odd = (gDebrisCounter & 1) != 0;
        CRGBA colour = odd ? debris.oddColour : debris.colour;
        if (debris.scaled) {
            const float share = RandomShare();
            // A wooden piece with a share of 0.5 gets 0.5 + 0.5 * 0.5 = 0.75, which turns its 128
            // grey into 96; alpha is kept.
            colour = Scaled(colour, debris.scaleFrom + (1.0f - debris.scaleFrom) * share);
        }
        const float vx = 0.7f * RandomShare() - 0.35f;
        const float vy = 0.7f * RandomShare() - 0.35f;
        const float vz = 0.15f * RandomShare() + 0.1f + 0.0002f * impulse;
        const float size = 0.18f * RandomShare() + 0.02f;
        const int32_t spin = static_cast<int32_t>(80.0f * RandomShare()) - 40;
        CParticle::Emit(kDebrisParticle, at, CVector(vx, vy, vz), nullptr, size, colour, spin, 0, gDebrisCounter % 4,
                        0);
        gDebrisCounter++;
    }
    PlayScriptSoundAt(debris.sound, at);
}

// Clearing usesCollision also makes TakeCollisionDamage return early, so a smashed object cannot
// be smashed again.
void Smash(CObject& object)
{
    object.flags.isVisible = false;
    object.flags.usesCollision = false;
    object.flags.isStatic = true;
    object.flags.explosionProof = true;
    object.moveSpeed = CVector();
    object.turnSpeed = CVector();
}

}  // namespace

void CObject::TakeCollisionDamage(float impulse)
{
    if (damageEffect == DAMAGE_NONE || !flags.usesCollision)
        return;
    bool breaks = false;
    if (IsModel(modelIndex, WKM_BODYCAST)) {
        if (impulse > kBodyCastIgnores) {
            // Half the impulse comes off: from 1000, hits of 100 remove 50 each, so the sixteenth
            // leaves exactly 200 and the seventeenth, at 150, breaks the cast it strikes. The
            // clamp stops the strength at 0.
            const int32_t left = static_cast<int32_t>(bodyCastStrength - 0.5f * impulse);
            bodyCastStrength = static_cast<int16_t>(left < 0 ? 0 : left);
            breaks = bodyCastStrength < kBodyCastBreaksBelow;
        }
        // With the impulse zeroed the general threshold below cannot be passed, which leaves the
        // shared strength as the sole judge.
        impulse = 0.0f;
    }
    if (!(impulse * damageMultiplier > kDamagingImpulse) && !breaks)
        return;
    switch (damageEffect) {
    case DAMAGE_CHANGE_MODEL:
        flags.isDamaged = true;
        break;
    case DAMAGE_SMASH:
        Smash(*this);
        break;
    case DAMAGE_CHANGE_THEN_SMASH:
        if (flags.isDamaged)
            Smash(*this);
        else
            flags.isDamaged = true;
        break;
    case DAMAGE_SMASH_CARDBOARD:
    case DAMAGE_SMASH_WOODEN:
    case DAMAGE_SMASH_TRAFFIC_CONE:
    case DAMAGE_SMASH_BAR:
        Smash(*this);
        // A new smashing effect needs both a case above and a row in kSmashDebris; without the row
        // the object would vanish with no debris and no sound.
        for (const CSmashDebris& debris : kSmashDebris) {
            if (debris.effect == damageEffect)
                ThrowDebris(*this, debris, impulse);
        }
        break;
    default:
        break;
    }
}

bool CObject::IsDeletable() const
{
    return creationKind != OBJECT_KIND_MISSION && creationKind != OBJECT_KIND_CUTSCENE;
}

namespace {

// Removes every object of the creation kind that `chosen` picks from the world and deletes it,
// last slot first.
template <class Chosen> void PurgeObjectsOfKind(uint8_t kind, Chosen chosen)
{
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CObject* object = pool->GetSlot(i);
        if (object && object->creationKind == kind && chosen(*object)) {
            // The world must let go of the object before its slot is freed. The delete runs the
            // virtual destructor, which also lowers numTemporaries for a temporary object.
            CWorld::RemoveEntity(object);
            delete object;
        }
    }
}

bool Any(const CObject&)
{
    return true;
}

}  // namespace

void CObject::PurgeTemporaries()
{
    PurgeObjectsOfKind(OBJECT_KIND_TEMPORARY, Any);
}

void CObject::PurgeScriptObjects()
{
    PurgeObjectsOfKind(OBJECT_KIND_MISSION, Any);
}

void CObject::PurgeTemporariesNear(const CVector& point, float radius)
{
    PurgeObjectsOfKind(OBJECT_KIND_TEMPORARY, [&](const CObject& object) {
        // Squares are compared, so an object exactly at the radius stays: at radius 5, a squared
        // distance of 25 is not below 25.
        return (object.matrix.position - point).MagnitudeSqr() < radius * radius;
    });
}
