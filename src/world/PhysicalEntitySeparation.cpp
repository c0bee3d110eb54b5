// CPhysicalEntity's separation step: pushing an entity out of the overlaps that remain after the
// collision passes.
#include "world/PhysicalEntity.h"

#include <algorithm>
#include <cmath>

#include "peds/Ped.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/CollisionRules.h"
#include "world/World.h"

namespace {

// The type test comes first because the kind is read through a CVehicle cast that only holds for
// vehicles.
bool IsBoat(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_VEHICLE &&
           static_cast<const CVehicle*>(entity)->m_nVehicleKind == VEHICLE_KIND_BOAT;
}

// The object rule between an object and a vehicle: a loose object passes through a vehicle it
// already ignores, or one that its box lies below (and an object `a` then ignores the vehicle); a
// resting object forgets a vehicle it ignored and is handled with it.
bool ObjectPassesVehicle(CObject* object, CEntity* vehicle, bool objectIsA)
{
    if (IsLooseObject(object)) {
        // Checked before the box test, so an object that already ignores the vehicle keeps passing
        // even when its box is no longer below it.
        if (object->ignoredEntity == vehicle)
            return true;
        if (ObjectBoxBelowVehicle(object, vehicle)) {
            if (objectIsA)
                object->ignoredEntity = vehicle;
            return true;
        }
        return false;
    }
    if (object->ignoredEntity == vehicle)
        object->ignoredEntity = nullptr;
    return false;
}

// Whether the separation lets A and B (B not a building) through each other.
bool SeparationPasses(CEntity* a, CEntity* b)
{
    if ((IsKnockedOverStreetFurniture(a) && IsVehicleOrPed(b)) || (IsVehicleOrPed(a) && IsKnockedOverStreetFurniture(b)))
        return true;
    if (a->type == ENTITY_TYPE_OBJECT && b->type == ENTITY_TYPE_VEHICLE &&
        ObjectPassesVehicle(static_cast<CObject*>(a), b, true))
        return true;
    if (a->type == ENTITY_TYPE_VEHICLE && b->type == ENTITY_TYPE_OBJECT &&
        ObjectPassesVehicle(static_cast<CObject*>(b), a, false))
        return true;
    if ((IsPedPassModel(a) && b->type == ENTITY_TYPE_PED) || (a->type == ENTITY_TYPE_PED && IsPedPassModel(b)))
        return true;
    if (a->type == ENTITY_TYPE_PED && static_cast<CPed*>(a)->m_pCollapseEntity == b)
        return true;
    if (b->type == ENTITY_TYPE_PED && static_cast<CPed*>(b)->m_pCollapseEntity == a)
        return true;
    // The two directions differ: as A, this model passes vehicles only, while as B it lets both
    // vehicles and peds through.
    if (a->modelIndex == kPassingVehicleModel && b->type == ENTITY_TYPE_VEHICLE)
        return true;
    return b->modelIndex == kPassingVehicleModel && IsVehicleOrPed(a);
}

// The horizontal part of a contact normal, made unit, for a ped against a boat, with the divisor
// that steepens the push for a sloped normal. False when the normal has no horizontal part.
bool BoatPushDirection(const CVector& normal, CVector& direction, float& divisor)
{
    if (normal.x == 0.0f && normal.y == 0.0f)
        return false;
    // The cap keeps the divisor at 0.1 or more, so the push is at most ten times the depth. A
    // normal with z 0.6 gives divisor 0.4, and a depth of 0.1 then pushes 0.25 sideways.
    const float c = std::min(std::fabs(normal.z), 0.9f);
    direction = CVector(normal.x, normal.y, 0.0f);
    direction.Normalise();
    divisor = 1.0f - c;
    return true;
}

}  // namespace

// Moves the entity by its current motion, lets each sector push it out of overlaps, then collides
// again at the new place. If that still reports a hit, the whole step is undone.
void CPhysicalEntity::StepSeparation()
{
    movedDistance = 0.0f;
    if (status == 2) {
        flags.wasStuck = false;
        flags.collisionsResolved = true;
        RelinkToSectors();
        return;
    }

    // Serves both as the way back when the step fails and as the start point for movedDistance.
    const CMatrix saved(matrix);
    AdvancePosition();
    AdvanceRotation();
    matrix.Reorthogonalise();

    // A fresh mark makes an entity listed in several of these sectors count once across the whole
    // walk.
    CWorld::AdvanceScanMark();
    if (type == ENTITY_TYPE_VEHICLE)
        separating = 1;
    bool overlapped = false;
    for (CEntryInfoNode* entry = entryInfo.first; entry; entry = entry->next) {
        // Each sector applies its shift before the next is tested, and the walk goes on after an
        // overlap is found.
        if (SeparateInSector(entry->sector))
            overlapped = true;
    }
    // Cleared before the check below, so that runs as an ordinary collision test.
    separating = 0;

    if (overlapped) {
        // Entities just pushed against still carry the previous mark; a new one lets them be
        // tested again.
        CWorld::AdvanceScanMark();
        for (CEntryInfoNode* entry = entryInfo.first; entry; entry = entry->next) {
            if (CollideWithSector(entry->sector)) {
                // Leaving here keeps movedDistance at 0 and skips setting collisionsResolved.
                matrix.CopyOnlyMatrix(saved);
                return;
            }
        }
    }

    flags.wasStuck = false;
    flags.collisionsResolved = true;
    movedDistance = (matrix.position - saved.position).Magnitude();
    RelinkToSectors();
}

// Adds up the pushes of every overlapping entity in the sector and applies them once at the end,
// so the result of one contact does not alter the test of the next. Returns whether anything
// overlapped.
bool CPhysicalEntity::SeparateInSector(CWorldSector* sector)
{
    CCollisionPoint points[kCollisionPointCapacity];
    const bool finalPass = CWorld::sSeparationPhase;
    // Both factors grow in the separation phase. For a single contact of depth 0.1 in the general
    // case, the push is 0.12 + 0.02 = 0.14 normally and 0.15 + 0.04 = 0.19 in that phase.
    const float share = finalPass ? 1.5f : 1.2f;
    const float deepest = finalPass ? 0.4f : 0.2f;

    CVector centre;
    GetSphereCentre(centre);
    const float radius = GetSphereRadius();
    CVector shift;
    bool any = false;
    CEntity* boat = nullptr;

    for (int32_t list : kScannedSectorLists) {
        for (CPtrNode* node = sector->lists[list].first; node; node = node->next) {
            CEntity* b = node->entity;
            const bool bIsObject = b->type == ENTITY_TYPE_OBJECT;
            // For a ped, a static object that has not been knocked loose counts like a building.
            const bool staticLike =
                b->type == ENTITY_TYPE_BUILDING ||
                (bIsObject && static_cast<CPhysicalEntity*>(b)->physicalFlags.isFixed) ||
                (type == ENTITY_TYPE_PED && bIsObject && b->flags.isStatic &&
                 (static_cast<CObject*>(b)->objectFlags & CObject::kKnockedLoose) == 0);
            if (b == this || b->visitMark == CWorld::sScanMark || !b->flags.usesCollision)
                continue;
            // While this entity touches something static, movable entities do not push it.
            if (flags.touchingStatic && !staticLike)
                continue;
            if (!b->TouchesPoint(centre, radius))
                continue;
            if (b->type != ENTITY_TYPE_BUILDING && SeparationPasses(this, b))
                continue;

            // Marked only after the filters above, just before the costly test.
            b->visitMark = CWorld::sScanMark;
            const int32_t n = CollideWithEntity(b, points);
            if (n <= 0)
                continue;

            int32_t m = 0;
            for (int32_t k = 1; k < n; k++) {
                if (points[k].depth > points[m].depth)
                    m = k;
            }
            // Dividing by n keeps the push independent of the contact count: four contacts of
            // depth 0.1 with one normal shift by 0.12, as one would.
            for (int32_t k = 0; k < n; k++)
                shift += points[k].normal * (points[k].depth * share / static_cast<float>(n));

            const float depth = points[m].depth;
            CVector direction;
            float divisor = 1.0f;
            if (type == ENTITY_TYPE_VEHICLE && b->type == ENTITY_TYPE_VEHICLE) {
                CVector away = matrix.position - b->matrix.position;
                away.Normalise();
                const float rightZ = matrix.right.z;
                const float forwardZ = matrix.forward.z;
                // Limits how far a lower vehicle is pushed down, using its own tilt. With away.z
                // -0.5, right.z 0.1 and forward.z -0.2, z becomes -0.2; it never rises above 0.
                if (away.z < 0.0f && away.z < rightZ && away.z < forwardZ)
                    away.z = std::min(std::min(rightZ, forwardZ), 0.0f);
                shift += away * (depth * 0.5f);
            } else if (type == ENTITY_TYPE_PED && IsBoat(b)) {
                if (BoatPushDirection(points[m].normal, direction, divisor))
                    shift += direction * (depth / divisor);
                boat = b;
            } else if (IsBoat(this) && b->type == ENTITY_TYPE_PED) {
                // The normal points towards this boat, so it is negated to move the ped away; the
                // ped's position changes at once, apart from the boat's own shift.
                if (BoatPushDirection(-points[m].normal, direction, divisor))
                    b->matrix.position += direction * (depth / divisor);
            } else {
                shift += points[m].normal * (depth * deepest);
            }
            any = true;
        }
    }

    if (!any)
        return false;
    matrix.position += shift;
    // Collides with the last boat met once more, now from the shifted position; the points it
    // fills are not read.
    if (boat)
        CollideWithEntity(boat, points);
    return true;
}
