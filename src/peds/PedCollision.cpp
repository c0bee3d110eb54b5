// The ped's collision response: it stands 1.04 above the ground found under it, reusing the last
// ground triangle while a random ped has moved little, notes what vehicle or object carries it,
// is hurt by a hard landing, and then collides model against model with the other entity.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionRules.h"
#include "world/CollisionTests.h"

namespace {

constexpr float kStandingHeight = 1.04f;  // the ped's position above its feet
// A ped that stood on ground probes from this much lower, and on a boat this much further down
// per step unit, so that it keeps its feet on a deck that falls away.
constexpr float kProbeStartDrop = 0.25f;
constexpr float kBoatProbeExtension = -0.15f;
// A random ped reuses its ground triangle until it has moved this far (wandering, further).
constexpr float kTriangleReuse = 1.0f;
constexpr float kWanderTriangleReuse = 2.0f;
// A ped on a boat is snapped down to the deck from up to this high above it. When the probe
// misses the deck, a second, longer probe reaches this far below the ped's position.
constexpr float kBoatSnapRange = 3.12f;

constexpr uint8_t kSurfaceSteepSlope = 26;
constexpr int32_t kDamageCollision = 21;
constexpr int32_t kSideBehind = 2;

CColModel* ColModelOf(const CEntity* entity)
{
    const CModelInfo* info = entity->GetModelInfo();
    return info ? info->colModel : nullptr;
}

// The vertical probe from `from` down to lowZ against the model at the matrix.
bool CastDown(const CVector& from, float lowZ, const CMatrix& at, CColModel& model, CCollisionPoint& hit,
              CStoredGroundTriangle& triangle)
{
    const CCollisionLine line(from, CVector(from.x, from.y, lowZ));
    float best = 1.0f;
    return CCollisionTests::CastDownAtModel(line, at, model, hit, best, false, &triangle);
}

}  // namespace

int32_t CPed::CollideWithEntity(CEntity* other, CCollisionPoint* points)
{
    // 1.
    if (!flags.usesCollision)
        return 0;
    CColModel* own = ColModelOf(this);
    CColModel* theirs = ColModelOf(other);
    if (!own || !theirs)
        return 0;
    const bool boat = IsVehicle(other) && static_cast<CVehicle*>(other)->m_nVehicleKind == VEHICLE_KIND_BOAT;

    // 2 to 7. The ground part, unless the ped touches something already or was let through.
    bool probeHit = false;
    if (contactCount == 0 && !physicalFlags.passedThroughThisStep)
        probeHit = StandOn(other, *theirs, boat);

    // 8. Model against model.
    int32_t n = CCollisionTests::CollideTwoModels(matrix, *own, other->matrix, *theirs, points,
                                                  kCollisionPointCapacity, nullptr, nullptr);
    if (n > 0 || probeHit) {
        RememberContact(other);
        if (other->type != ENTITY_TYPE_BUILDING)
            static_cast<CPhysicalEntity*>(other)->RememberContact(this);
    }
    if (n > 0 && (other->type == ENTITY_TYPE_BUILDING || other->flags.isStatic)) {
        flags.touchingStatic = true;
        if (WasStanding()) {
            // A ped that stood is pushed only sideways: every normal is laid flat, and one that
            // had nothing flat in it (the floor under the feet) pushes nowhere and is dropped.
            int32_t kept = 0;
            for (int32_t i = 0; i < n; i++) {
                CCollisionPoint point = points[i];
                const float flat = std::sqrt(point.normal.x * point.normal.x + point.normal.y * point.normal.y);
                if (!(flat > 0.0f))
                    continue;
                point.normal = CVector(point.normal.x / flat, point.normal.y / flat, 0.0f);
                point.normal.Normalise();
                if (point.surfaceB == kSurfaceSteepSlope)
                    SetPedFlag(PEDFLAG_H1);
                points[kept++] = point;
            }
            n = kept;
        }
    }
    return n;
}

bool CPed::StandOn(CEntity* other, CColModel& model, bool boat)
{
    const CVector& at = matrix.GetPosition();

    // 3. Once a collision scan: last frame's footing moves to A1 and the stored triangle is tried.
    if (!flags.pedCollisionStepMark) {
        const bool stood = IsStanding();
        ClearPedFlag(PEDFLAG_A0);
        if (stood)
            SetPedFlag(PEDFLAG_A1);
        flags.pedCollisionStepMark = true;
        m_fDistanceSinceGroundTest += std::sqrt(moveSpeed.x * moveSpeed.x + moveSpeed.y * moveSpeed.y) * CTimer::timeStep;
        ClearPedFlag(PEDFLAG_G0);

        const float reuse = m_nPedState == PED_WANDER_PATH ? kWanderTriangleReuse : kTriangleReuse;
        bool onTriangle = false;
        if (!IsPlayer() && m_fDistanceSinceGroundTest < reuse) {
            CVector from = at;
            float lowZ = at.z - kStandingHeight;
            if (WasStanding()) {
                from.z -= kProbeStartDrop;
                lowZ -= 0.15f * CTimer::timeStep;
            }
            CStoredGroundTriangle triangle;
            for (int v = 0; v < 3; v++)
                triangle.vertices[v] = m_avecGroundTriangle[v];
            triangle.valid = m_bGroundTriangleValid != 0;
            CVector hit;
            if (CCollisionTests::TestStoredGroundTriangle(from, lowZ, hit, triangle)) {
                SetPedFlag(PEDFLAG_G0);
                SetPedFlag(PEDFLAG_A0);
                matrix.position.z = hit.z + kStandingHeight;
                moveSpeed.z = 0.0f;
                onTriangle = true;
            }
        }
        if (!onTriangle) {
            m_bGroundTriangleValid = 0;
            m_fDistanceSinceGroundTest = 0.0f;
            ClearPedFlag(PEDFLAG_H1);
        }
    }

    // 4.
    if (TestPedFlag(PEDFLAG_G0))
        return false;

    // 5. The probe against the other, when their bounding spheres meet.
    const bool deckMayDrop = boat && WasStanding();
    CVector ownCentre;
    CVector otherCentre;
    GetSphereCentre(ownCentre);
    other->GetSphereCentre(otherCentre);
    float reach = GetSphereRadius() + other->GetSphereRadius();
    if (deckMayDrop)
        reach += std::fabs(kBoatProbeExtension * CTimer::timeStep);
    if ((ownCentre - otherCentre).MagnitudeSqr() > reach * reach)
        return false;

    CVector from = at;
    if (WasStanding())
        from.z -= kProbeStartDrop;
    float lowZ = at.z - kStandingHeight;
    if (deckMayDrop)
        lowZ += kBoatProbeExtension * CTimer::timeStep;
    CCollisionPoint hit;
    CStoredGroundTriangle triangle;
    bool found = CastDown(from, lowZ, other->matrix, model, hit, triangle);
    if (!found && deckMayDrop)
        found = CastDown(from, at.z - kBoatSnapRange, other->matrix, model, hit, triangle);
    if (found) {
        // The triangle of a building may serve again; one of anything that moves may not.
        for (int v = 0; v < 3; v++)
            m_avecGroundTriangle[v] = triangle.vertices[v];
        m_bGroundTriangleValid = triangle.valid && other->type == ENTITY_TYPE_BUILDING ? 1 : 0;
    }

    // 6. A ped never stands on another ped.
    if (!found || IsPed(other)) {
        ClearPedFlag(PEDFLAG_G4);
        return false;
    }
    const float h = hit.point.z;
    const bool above = IsStanding() && at.z >= h + kStandingHeight;
    if (!above || (boat && at.z < h + kBoatSnapRange)) {
        if (other->type == ENTITY_TYPE_BUILDING) {
            Watch(m_pLastGround, other);
            ClearPedFlag(PEDFLAG_H4);
            ClearPedFlag(PEDFLAG_G4);
        } else {
            // What moves under the ped carries it.
            Watch(m_pStandingOn, other);
            m_vecStandingOnOffset = hit.point - other->matrix.GetPosition();
            Watch(m_pLastGround, other);
            SetPedFlag(PEDFLAG_G4, boat);
        }
        matrix.position.z = h + kStandingHeight;
        lastContactSurface = hit.surfaceB;
        if (hit.surfaceB == kSurfaceSteepSlope) {
            SetPedFlag(PEDFLAG_H1);
            maxImpulseNormal = hit.normal;
        }
    }

    // 7. Landing.
    if (!WasStanding()) {
        const CVector& v = moveSpeed;
        if (v.z < -0.25f || v.MagnitudeSqr() > 0.25f) {
            const float s = v.z < -0.25f ? v.z * v.z : v.MagnitudeSqr();
            const bool straightDown = std::fabs(v.x) < 0.01f && std::fabs(v.y) < 0.01f;
            const int32_t side = straightDown ? kSideBehind : GetLocalDirection(-v.x, -v.y);
            InflictDamage(other, kDamageCollision, 350.0f * s * s, PED_BODY_ROOT, side);
        } else if (const kit::Clump* clump = GetClump();
                   clump && FindClipAssociation(clump, CLIP_FALL_FALL) && v.z < -0.016f * CTimer::timeStep) {
            InflictDamage(other, kDamageCollision, 15.0f, PED_BODY_ROOT, kSideBehind);
        }
    }
    moveSpeed.z = 0.0f;
    SetPedFlag(PEDFLAG_A0);
    return true;
}
