// CCar's collision test: the body's contacts with another entity, and the suspension lines' nearest
// touch of it for the wheels, with what each wheel stands on.
#include <algorithm>

#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "vehicles/Car.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Object.h"

namespace {

constexpr int32_t kModelThreeWheeler = 126;  // its wheels stand on no ped or vehicle
constexpr int32_t kAudioPushedObject = 134;

// The object the player can drive into and push along is the body cast: its strength is the one
// counter every body cast shares (CObject::bodyCastStrength).
bool IsPushableObject(const CEntity* entity)
{
    const int32_t id = CWellKnownModels::Get(WKM_BODYCAST);
    return entity->type == ENTITY_TYPE_OBJECT && id >= 0 && entity->modelIndex == id;
}

}  // namespace

int32_t CCar::CollideWithEntity(CEntity* other, CCollisionPoint* points)
{
    if (status != STATUS_SIMPLE)
        m_bCollisionProcessed = true;
    CColModel* own = GetActiveColModel();
    CModelInfo* theirs = other->GetModelInfo();
    if (!own || !theirs || !theirs->colModel)
        return 0;

    // The lines' nearest touches so far, in room for every line the test may take of the model
    // (a model may bring more lines than the four wheels).
    float saved[kWheels];
    CCollisionPoint lineContacts[CCollisionTests::kMaxLinesA];
    float ratios[CCollisionTests::kMaxLinesA];
    std::fill(std::begin(ratios), std::end(ratios), 1.0f);
    for (int32_t i = 0; i < kWheels; i++) {
        saved[i] = ratios[i] = m_afSuspensionRatio[i];
        lineContacts[i] = m_aWheelContacts[i];
    }
    const int32_t n = CCollisionTests::CollideTwoModels(matrix, *own, other->matrix, *theirs->colModel, points,
                                                        kCollisionPointCapacity, lineContacts, ratios);

    const bool building = other->type == ENTITY_TYPE_BUILDING;
    const bool carrier = other->type == ENTITY_TYPE_VEHICLE || other->type == ENTITY_TYPE_OBJECT;
    // No wheel stands on anything while the car is pushed apart from what it overlaps, or in a step
    // that a pass-through rule let through.
    int32_t wheelContacts = 0;
    if (separating == 0 && !physicalFlags.passedThroughThisStep &&
        (modelIndex != kModelThreeWheeler || (other->type != ENTITY_TYPE_PED && other->type != ENTITY_TYPE_VEHICLE))) {
        for (int32_t i = 0; i < kWheels; i++) {
            m_afSuspensionRatio[i] = ratios[i];
            m_aWheelContacts[i] = lineContacts[i];
            if (!(ratios[i] < 1.0f && ratios[i] < saved[i]))
                continue;
            wheelContacts++;
            if (carrier) {
                m_apGroundEntity[i] = other;
                other->WatchPointer(&m_apGroundEntity[i]);
                m_avGroundOffset[i] = lineContacts[i].point - other->matrix.position;
                if (IsPushableObject(other) && status == STATUS_PLAYER)
                    PushObjectAlong(*static_cast<CObject*>(other));
            }
            lastContactSurface = lineContacts[i].surfaceB;
            if (building)
                m_pGroundEntity = other;
        }
    }

    if (n > 0 || wheelContacts > 0) {
        RememberContact(other);
        if (!building)
            static_cast<CPhysicalEntity*>(other)->RememberContact(this);
        if (n > 0 && (building || other->flags.isStatic))
            flags.touchingStatic = true;
    }
    return n;
}

void CCar::PushObjectAlong(CObject& object)
{
    const float speedSqr = moveSpeed.MagnitudeSqr();
    if (speedSqr > 0.1f) {
        const int32_t left = static_cast<int32_t>(CObject::bodyCastStrength - 0.1f * mass * speedSqr);
        CObject::bodyCastStrength = static_cast<int16_t>(std::max(left, 0));
        GetLinks().QueueAudioEvent(audioEntity, kAudioPushedObject, 0.0f);
    }
    if (!object.flags.isStatic)
        return;
    // Woken, and pushed off along the car's way (ahead for a car that stands).
    object.flags.isStatic = false;
    CVector along = moveSpeed.MagnitudeSqr() > 0.0f ? moveSpeed : matrix.GetForward();
    along.Normalise();
    object.PushLinear(along);
    object.restCounter = 0;
    object.JoinMovingList();
}
