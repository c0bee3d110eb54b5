// CPhysicalEntity's collision step: the probes along one time step, the scan of the sectors that
// hold the entity, the pairs that pass through each other, the static and movable responses, and
// the contact records.
#include "world/PhysicalEntity.h"

#include <algorithm>
#include <cmath>

#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/CollisionRules.h"
#include "world/SurfaceAdhesion.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

// The audio hears of the impact through the world's links.
void ReportCollision(CEntity* a, CEntity* b, uint8_t surfaceA, uint8_t surfaceB, float impulse, float speedSquared)
{
    // The link is optional; without it the impact is simply not reported.
    const CWorldLinks& links = CWorld::GetLinks();
    if (links.reportCollision)
        links.reportCollision(a, b, surfaceA, surfaceB, impulse, speedSquared);
}

// The point arrays of the two sector scans; a scan never starts another.
CCollisionPoint gSectorPoints[CPhysicalEntity::kCollisionPointCapacity];
// Each test overwrites the scan's array, so its points hold good only until the next
// CollideWithEntity of that scan.
CCollisionPoint gSectorPointsLight[CPhysicalEntity::kCollisionPointCapacity];

// The lists of the light scan: objects and vehicles, each overlap then own.
constexpr int32_t kLightScannedLists[] = {SECTOR_LIST_OBJECTS_OVERLAP, SECTOR_LIST_OBJECTS, SECTOR_LIST_VEHICLES_OVERLAP,
                                          SECTOR_LIST_VEHICLES};

// Built-in and vehicle models the collision rules name besides those of the separation: a car
// part that fell off, the vehicle that knocks down the peds it touches, and four vehicles whose
// hulls grip by the ground's slope.
constexpr int16_t kFallenPartModel = 191;
constexpr int16_t kKnockingVehicleModel = 124;
constexpr int16_t kHullModels[] = {120, 142, 143, 150};

// Sub-step thresholds: squared distances per step from which a kind takes more probes, and the
// probes per unit of distance.
constexpr float kPedSubStepFrom = 0.04f;
// A squared distance: 0.16 is 0.4 units in the step, and the 0.32 below is about 0.57 units.
constexpr float kVehicleSubStepFrom = 0.16f;
constexpr float kVehicleSlowUpTo = 0.32f;
// One probe for every 0.3 units travelled.
constexpr float kThirdOfTen = 10.0f / 3.0f;

// Must stay within 32767, because RememberContact stores it in an int16_t timer.
constexpr uint32_t kContactHoldMs = 15000;
// A vehicle impact on an object damages it above this impulse.
constexpr float kDamagingImpulse = 20.0f;

bool IsPlayerPed(const CEntity* entity)
{
    // The kind is tested first, since the cast to CPed is valid only for a ped.
    return IsPed(entity) && static_cast<const CPed*>(entity)->IsPlayer();
}

bool IsHullModel(const CEntity* entity)
{
    return std::find(std::begin(kHullModels), std::end(kHullModels), entity->modelIndex) != std::end(kHullModels);
}

bool IsFallenPartOrFiles(const CEntity* entity)
{
    return entity->modelIndex == kFallenPartModel || IsWellKnownModel(entity, WKM_FILES);
}

// The ceiling of a probe count, truncated to a whole number and kept in a byte: a count that does
// not fit takes the most a byte holds, one that is not finite a single probe.
uint8_t ProbeCount(float count)
{
    // Converting a NaN or an infinity to a whole number would be undefined, so it is caught before
    // the cast.
    if (!std::isfinite(count))
        return 1;
    const double whole = std::ceil(static_cast<double>(count));
    // Examples: 2.1 becomes 3, 0 becomes 1 and 300 becomes 255.
    if (whole >= 255.0)
        return 255;
    return whole < 1.0 ? 1 : static_cast<uint8_t>(whole);
}

// A's entity-to-entity pass-through rules against B (not a building). `mark` tells whether A
// records that it let something through; `staticCase` whether the pair is handled as static.
bool SectorScanPasses(CPhysicalEntity* a, CEntity* b, bool& mark, bool& staticCase)
{
    // The rules below run in order and the first that matches decides, so only a pair that none of
    // them lets through can become a staticCase.
    mark = false;
    staticCase = false;
    if (IsObject(a) && IsVehicleOrPed(b) && IsKnockedOverStreetFurniture(a)) {
        mark = true;
        // The object remembers whom it lets through, whichever side is scanning; EndPassThrough
        // clears this when the spheres part.
        static_cast<CObject*>(a)->ignoredEntity = b;
        return true;
    }
    if (IsVehicleOrPed(a) && IsObject(b) && IsKnockedOverStreetFurniture(b)) {
        mark = true;
        static_cast<CObject*>(b)->ignoredEntity = a;
        return true;
    }
    if (IsObject(a) && IsVehicle(b)) {
        CObject* object = static_cast<CObject*>(a);
        if (IsFallenPartOrFiles(object))
            return true;
        if (IsLooseObject(object)) {
            // Once paired, the object keeps passing the vehicle even when its box is no longer
            // below it, so it does not start colliding in the middle of an overlap.
            if (object->ignoredEntity == b)
                return true;
            if (ObjectBoxBelowVehicle(object, b)) {
                object->ignoredEntity = b;
                return true;
            }
        }
    }
    if (IsVehicle(a) && IsObject(b)) {
        CObject* object = static_cast<CObject*>(b);
        if (IsFallenPartOrFiles(object))
            return true;
        // Seen from the vehicle, the pairing is read but not made; the box test is simply repeated
        // on each scan.
        if (IsLooseObject(object) && (object->ignoredEntity == a || ObjectBoxBelowVehicle(object, a)))
            return true;
    }
    if (IsPedPassModel(a) && IsPed(b))
        return true;
    // Only the ped's side sets the mark; when the model of IsPedPassModel is the one scanning, the
    // pair passes unmarked.
    if (IsPed(a) && IsPedPassModel(b)) {
        mark = true;
        return true;
    }
    if (IsPed(a) && static_cast<CPed*>(a)->m_pCollapseEntity == b) {
        // The ped itself decides whether its passing is recorded, while the mirrored case below
        // always records it.
        mark = !static_cast<CPed*>(a)->PassesWithoutMark();
        return true;
    }
    if (IsPed(b) && static_cast<CPed*>(b)->m_pCollapseEntity == a) {
        mark = true;
        return true;
    }
    if (a->modelIndex == kPassingVehicleModel && IsVehicleOrPed(b)) {
        mark = true;
        return true;
    }
    if (b->modelIndex == kPassingVehicleModel && IsVehicleOrPed(a)) {
        mark = true;
        return true;
    }
    // An object with an uprootLimit meets a ped as if it were immovable: the pair goes to
    // CollideStatic instead of sharing the impulse.
    if (IsPed(a) && IsObject(b) && static_cast<CObject*>(b)->uprootLimit > 0.0f)
        staticCase = true;
    return false;
}

// Once two entities' bounding spheres part, the pass-through pairing between them ends.
void EndPassThrough(CEntity* a, CEntity* b)
{
    // Each link is cleared only when it names the other entity of this pair, so a pairing with a
    // third entity survives.
    if (IsObject(a) && static_cast<CObject*>(a)->ignoredEntity == b)
        static_cast<CObject*>(a)->ignoredEntity = nullptr;
    if (IsObject(b) && static_cast<CObject*>(b)->ignoredEntity == a)
        static_cast<CObject*>(b)->ignoredEntity = nullptr;
    if (IsPed(a) && static_cast<CPed*>(a)->m_pCollapseEntity == b)
        static_cast<CPed*>(a)->m_pCollapseEntity = nullptr;
    if (IsPed(b) && static_cast<CPed*>(b)->m_pCollapseEntity == a)
        static_cast<CPed*>(b)->m_pCollapseEntity = nullptr;
}

// The largest impact impulse of the frame, with its entity (watched), normal and piece.
void NoteImpulse(CPhysicalEntity* entity, float impulse, CEntity* other, const CVector& normal, uint8_t piece,
                 float depth)
{
    // Equal impulses keep the earlier record, and a NaN never replaces one. StepLogic sets
    // maxImpulse back to zero, which starts the next frame's search.
    if (!(impulse > entity->maxImpulse))
        return;
    entity->maxImpulsePiece = piece;
    entity->maxImpulse = impulse;
    entity->maxImpulseEntity = other;
    if (other)
        other->WatchPointer(&entity->maxImpulseEntity);
    entity->maxImpulseNormal = normal;
    entity->maxImpulseDepth = depth;
}

// The adhesion A's friction against something immovable takes, by A's model and kind.
float StaticAdhesion(const CPhysicalEntity* a, const CCollisionPoint& point, int32_t n, float impulse)
{
    // Shared among the contact points, so that together they grip as one surface: 1.2 over four
    // points is 0.3 each.
    float adhesion = CSurfaceAdhesion::AdhesionAt(point) / static_cast<float>(n);
    if (!IsVehicle(a))
        return adhesion;
    if (a->modelIndex == kPassingVehicleModel)
        return adhesion * 0.2f;
    if (IsHullModel(a)) {
        // For a unit normal 0.6 is a slope of about 53 degrees; on anything steeper these hulls
        // slide without friction.
        if (point.normal.z < 0.6f)
            return 0.0f;
        return CSurfaceAdhesion::GroupOf(point.surfaceB) == 3 ? adhesion * 3.0f : adhesion;
    }
    if (a->status == 5)
        return adhesion * 3.0f;
    // The vehicle has tipped more than about 72 degrees, so its body scrapes and grips harder the
    // harder it hits: an impulse of 50 gives a factor of 2.5, and from about 133 the factor stays
    // at 5.
    if (a->matrix.up.z <= 0.3f)
        return adhesion * std::min(1.0f + 0.03f * impulse, 5.0f);
    return 0.0f;  // an upright vehicle grips through its wheels
}

float LargerSquare(const CVector& a, const CVector& b)
{
    return std::max(a.MagnitudeSqr(), b.MagnitudeSqr());
}

}  // namespace

// ---- the collision step ----------------------------------------------------------------------------

uint8_t CPhysicalEntity::CountCollisionSubSteps() const
{
    const float s = CTimer::timeStep;
    // Speed times step is the distance of this step, so a longer frame gets more probes.
    const float distanceSqr = moveSpeed.MagnitudeSqr() * s * s;
    const float distance = std::sqrt(distanceSqr);
    switch (type) {
    case ENTITY_TYPE_PED:
        // The player always gets at least two, so one probe is made at half the step even when
        // standing still.
        if (IsPlayerPed(this))
            return std::max<uint8_t>(2, ProbeCount(5.0f * distance));
        return distanceSqr >= kPedSubStepFrom ? ProbeCount(kThirdOfTen * distance) : 1;
    case ENTITY_TYPE_VEHICLE:
        // Written as a negated test so that a speed that is not a number also ends in a single
        // probe.
        if (!(distanceSqr >= kVehicleSubStepFrom))
            return 1;
        // A status 0 vehicle is probed every 0.2 units: 0.5 units give 2.5, rounded up to 3. Other
        // vehicles get 2 probes for the same distance, and 4 for a full unit.
        if (status == 0)
            return ProbeCount(5.0f * distance);
        if (distanceSqr <= kVehicleSlowUpTo)
            return ProbeCount(2.5f * distance);
        return ProbeCount(kThirdOfTen * distance);
    case ENTITY_TYPE_OBJECT:
        switch (static_cast<const CObject*>(this)->collisionKind) {
        case 1: {
            // The two poles of the bounding sphere, spinning.
            const CVector pole = Multiply3x3(matrix, CVector(0.0f, 0.0f, GetSphereRadius()));
            // An object spinning on the spot travels no distance, yet its ends sweep through
            // space, so the faster pole sets the count. With radius 2 and a spin of 0.5 across the
            // pole, the pole moves 1 unit in a step of 1, which gives 4 probes.
            const CVector spin = turnSpeed + queuedTurn;
            const CVector drift = moveSpeed + queuedMove;
            const float fastest = std::max((CrossProduct(spin, pole) + drift).MagnitudeSqr(),
                                           (CrossProduct(spin, -pole) + drift).MagnitudeSqr()) *
                                  s * s;
            return fastest >= 0.09f ? ProbeCount(kThirdOfTen * std::sqrt(fastest)) : 1;
        }
        case 5:
            // One probe per 0.09 units, starting at about 0.095: a move of 0.2 units takes 3.
            return distanceSqr >= 0.009f ? ProbeCount(11.111f * distance) : 1;
        case 2:
        case 4:
            // One probe per 0.15 units, starting at that distance.
            return distanceSqr >= 0.0225f ? ProbeCount(6.667f * distance) : 1;
        default:
            return distanceSqr >= 0.09f ? ProbeCount(kThirdOfTen * distance) : 1;
        }
    default:
        return 1;
    }
}

void CPhysicalEntity::StepCollisions()
{
    movedDistance = 0.0f;
    separating = 0;
    physicalFlags.passedThroughThisStep = false;

    // Nothing is moved or tested on this path; the links are only brought up to where the entity
    // stands.
    if (!flags.usesCollision) {
        flags.wasStuck = false;
        flags.collisionsResolved = true;
        RelinkToSectors();
        return;
    }

    if (status == 2) {
        // The status is read again after the scan, so a change made during the scan is not
        // overwritten. An entity that was hit gets full physics from here on.
        if (CollideInOwnSectorsLight() && status == 2) {
            status = 3;
            if (IsVehicle(this))
                CVehicleAI::SetCruiseMission(static_cast<CVehicle*>(this));
        }
        flags.wasStuck = false;
        flags.collisionsResolved = true;
        RelinkToSectors();
        return;
    }

    CMatrix saved(matrix);  // every probe starts from it, and a hit goes back to it
    const float step = CTimer::timeStep;
    const uint8_t probes = CountCollisionSubSteps();
    for (uint8_t i = 1; i < probes; i++) {
        // Each probe goes from the start to its own fraction of the step: with a step of 1 and 4
        // probes these are 0.25, 0.5 and 0.75, and the whole step follows after the loop.
        // Everything called in between reads this shared time step.
        CTimer::timeStep = static_cast<float>(i) * step / static_cast<float>(probes);
        AdvancePosition();
        AdvanceRotation();
        const bool hit = CollideInOwnSectors();
        if (IsPed(this)) {
            const CPed* ped = static_cast<const CPed*>(this);
            // A ped that has just landed keeps the height the probe gave it; copying the old
            // matrix back would otherwise lift or drop it again.
            if (moveSpeed.z == 0.0f && ped->IsStanding() && !ped->WasStanding())
                saved.position.z = matrix.position.z;
        }
        matrix.CopyOnlyMatrix(saved);
        // The time step is shared by the whole game, so it must be whole again before the return
        // below, or all that runs later would use a fraction of it.
        CTimer::timeStep = step;
        // The entity is back where its links were made, so no relinking is needed.
        // collisionsResolved is not set, which tells a hit from a finished step.
        if (hit)
            return;
        // Whatever the probe left in the ratios is wiped, so the test at the next position starts
        // from 1. After a hit they are kept, because the return comes first.
        if (IsVehicle(this) && static_cast<CVehicle*>(this)->m_nVehicleKind == VEHICLE_KIND_CAR) {
            for (float& ratio : static_cast<CCar*>(this)->m_afSuspensionRatio)
                ratio = 1.0f;
        }
    }

    AdvancePosition();
    AdvanceRotation();
    // Needed only for the matrix that is kept; the stretch from the probes went away when the
    // saved matrix was copied back.
    matrix.Reorthogonalise();
    separating = 0;
    physicalFlags.passedThroughThisStep = false;

    const bool moving = moveSpeed.x != 0.0f || moveSpeed.y != 0.0f || moveSpeed.z != 0.0f || turnSpeed.x != 0.0f ||
                        turnSpeed.y != 0.0f || turnSpeed.z != 0.0f;
    // An entity without any speed skips the last test, unless it is forced, has status 0 or is the
    // player.
    if (moving || physicalFlags.forceFinalCollisionTest || status == 0 || IsPlayerPed(this)) {
        if (IsVehicle(this))
            static_cast<CVehicle*>(this)->m_bCollisionProcessed = true;
        if (CollideInOwnSectors()) {
            matrix.CopyOnlyMatrix(saved);
            return;
        }
    }

    flags.wasStuck = false;
    flags.collisionsResolved = true;
    // Cleared only after a step without a hit, so a forced test stays requested when the step was
    // undone.
    physicalFlags.forceFinalCollisionTest = false;
    movedDistance = (matrix.position - saved.position).Magnitude();
    physicalFlags.passedThroughThisStep = false;
    // Comes after the move, so that the next scan, ours or another entity's, finds this entity in
    // its new sectors.
    RelinkToSectors();
}

bool CPhysicalEntity::CollideInOwnSectors()
{
    return ScanOwnSectors(&CPhysicalEntity::CollideWithSector);
}

bool CPhysicalEntity::CollideInOwnSectorsLight()
{
    return ScanOwnSectors(&CPhysicalEntity::CollideWithSectorLight);
}

bool CPhysicalEntity::ScanOwnSectors(bool (CPhysicalEntity::*scan)(CWorldSector*))
{
    flags.pedCollisionStepMark = false;
    // A fresh mark makes every entity unvisited again. One that lies in several sectors is then
    // tested once per scan and not once per list.
    CWorld::AdvanceScanMark();
    // These are the sectors of the last relink; a probe does not relink, so it is tested against
    // what surrounds the starting place.
    for (CEntryInfoNode* entry = entryInfo.first; entry; entry = entry->next) {
        if ((this->*scan)(entry->sector))
            return true;
    }
    return false;
}

// ---- the sector scans ------------------------------------------------------------------------------

namespace {

// The response of A against something immovable at each of its points; false without points.
bool CollideStatic(CPhysicalEntity* a, CEntity* b, CCollisionPoint* points)
{
    const int32_t n = a->CollideWithEntity(b, points);
    if (n <= 0)
        return false;
    // Read once before the loop: the first point sets the flag, and the remaining points of this
    // pair must still get their friction.
    const bool frictionDone = a->flags.frictionApplied;
    CVector moveSum;
    CVector turnSum;
    int32_t hits = 0;
    for (int32_t i = 0; i < n; i++) {
        const CCollisionPoint& point = points[i];
        float impulse = 0.0f;
        // A point that changes nothing is left out of the average below.
        if (!a->ResolveImpactWithStatic(b, point, impulse, moveSum, turnSum))
            continue;
        hits++;
        NoteImpulse(a, impulse, b, point.normal, point.pieceA, point.depth);
        ReportCollision(a, b, point.surfaceA, point.surfaceB, impulse,
                                    LargerSquare(a->moveSpeed, a->turnSpeed));
        if (!frictionDone && a->ApplyStaticFriction(StaticAdhesion(a, point, n, impulse), point))
            a->flags.frictionApplied = true;
    }
    if (hits > 0) {
        // The changes are averaged, not added up: four corners landing together with 0.4 each give
        // 0.4, where the plain sum would throw the entity up with 1.6.
        const float share = 1.0f / static_cast<float>(hits);
        a->moveSpeed += moveSum * share;
        a->turnSpeed += turnSum * share;
        // In the first pass the player's vehicle sliding diagonally keeps part of the push back.
        if (!CWorld::sCollisionPhase && IsVehicle(a) && a->status == 0 && std::fabs(a->moveSpeed.x) > 0.2f &&
            std::fabs(a->moveSpeed.y) > 0.2f) {
            // Three tenths of the averaged change are queued with the opposite sign, and the next
            // StepLogic adds them: a change of -0.5 queues +0.15.
            a->queuedMove.x += -0.3f * moveSum.x * share;
            a->queuedMove.y += -0.3f * moveSum.y * share;
            a->queuedTurn += turnSum * (-0.3f * share);
        }
    }
    // Touching is enough for a hit, even when no point changed a speed, so the caller undoes the
    // step.
    return true;
}

// Each point's impact between A and B, with their records and reports and, when asked, the
// mutual friction; the largest impulses go to maxA and maxB.
void ResolveEntityPoints(CPhysicalEntity* a, CPhysicalEntity* b, CCollisionPoint* points, int32_t n, bool friction,
                         float& maxA, float& maxB)
{
    // Unlike in CollideStatic, no changes are summed or averaged here; each point is resolved as a
    // full impact of its own.
    for (int32_t i = 0; i < n; i++) {
        const CCollisionPoint& point = points[i];
        float impulseA = 0.0f;
        float impulseB = 0.0f;
        if (!a->ResolveImpactWithEntity(b, point, impulseA, impulseB))
            continue;
        maxA = std::max(maxA, impulseA);
        maxB = std::max(maxB, impulseB);
        NoteImpulse(a, impulseA, b, point.normal, point.pieceA, point.depth);
        // Both sides keep a record with their own impulse and piece, but with the same normal,
        // which is not turned round for B.
        NoteImpulse(b, impulseB, a, point.normal, point.pieceB, point.depth);
        ReportCollision(a, b, point.surfaceA, point.surfaceB, impulseA,
                                    std::max((b->moveSpeed - a->moveSpeed).MagnitudeSqr(),
                                             (b->turnSpeed - a->turnSpeed).MagnitudeSqr()));
        if (friction &&
            a->ApplyMutualFriction(b, CSurfaceAdhesion::AdhesionAt(point) / static_cast<float>(n), point)) {
            a->flags.frictionApplied = true;
            b->flags.frictionApplied = true;
        }
    }
}

// The impacts between A and B at every point, with mutual friction unless both had theirs this
// frame. A side whose friction was already applied keeps its queued speeds unless this pair's
// friction takes, and then keeps only this pair's.
void ResolveEntityPair(CPhysicalEntity* a, CPhysicalEntity* b, CCollisionPoint* points, int32_t n, float& maxA,
                       float& maxB)
{
    const bool aDone = a->flags.frictionApplied;
    const bool bDone = b->flags.frictionApplied;
    // Both have had their friction, so only the impacts are left to do.
    if (aDone && bDone) {
        ResolveEntityPoints(a, b, points, n, false, maxA, maxB);
        return;
    }
    if (!aDone && !bDone) {
        ResolveEntityPoints(a, b, points, n, true, maxA, maxB);
        return;
    }
    // Exactly one side has had its friction. Its queue is set aside and emptied, so that what it
    // holds afterwards comes from this pair alone.
    CPhysicalEntity* done = aDone ? a : b;
    const CVector queuedMove = done->queuedMove;
    const CVector queuedTurn = done->queuedTurn;
    done->flags.frictionApplied = false;
    done->queuedMove = CVector();
    done->queuedTurn = CVector();
    ResolveEntityPoints(a, b, points, n, true, maxA, maxB);
    // The flag was lowered before the call, so finding it still down means that friction took at
    // none of the points; the flag and the old queue are then put back.
    if (!done->flags.frictionApplied) {
        done->flags.frictionApplied = true;
        done->queuedMove = queuedMove;
        done->queuedTurn = queuedTurn;
    }
}

// A simple (status 2) entity that was hit gets full physics; a vehicle goes back to traffic.
void WakeSimpleEntity(CEntity* entity)
{
    if (entity->status != 2)
        return;
    entity->status = 3;
    if (IsVehicle(entity))
        CVehicleAI::SetCruiseMission(static_cast<CVehicle*>(entity));
}

// The response of A against a movable B, then what the hit hands to peds, objects and simple
// vehicles; false without points.
bool CollideMovable(CPhysicalEntity* a, CPhysicalEntity* b, CCollisionPoint* points)
{
    const int32_t n = a->CollideWithEntity(b, points);
    if (n <= 0)
        return false;
    float maxA = 0.0f;
    float maxB = 0.0f;
    // The impacts come first, because the largest impulses they return decide the injuries and
    // damage below.
    ResolveEntityPair(a, b, points, n, maxA, maxB);

    if (IsPed(b) && IsVehicle(a)) {
        // The player is spared unless touching something static while the vehicle moves faster
        // than 0.05 (0.0025 is its square). A spared player still ends this chain, so the later
        // branches are not tried.
        const bool sparedPlayer =
            IsPlayerPed(b) && (!b->flags.touchingStatic || a->moveSpeed.MagnitudeSqr() <= 0.0025f);
        if (!sparedPlayer)
            static_cast<CPed*>(b)->HitByVehicle(static_cast<CVehicle*>(a), maxB);
    } else if (IsVehicle(b) && b->modelIndex == kKnockingVehicleModel && IsPed(a) &&
               (!IsPlayerPed(a) || a->flags.touchingStatic)) {
        // Here the ped ran into the vehicle, so the impulse on the ped is maxA, and it counts
        // double.
        static_cast<CPed*>(a)->HitByVehicle(static_cast<CVehicle*>(b), 2.0f * maxA);
    } else if (maxB > kDamagingImpulse) {
        // Either side may be the object, so both are tried and the first that fits takes the
        // damage. It needs collision, a damageEffect and a vehicle opposite; an impulse of exactly
        // 20 does nothing yet.
        for (CPhysicalEntity* side : {a, b}) {
            CPhysicalEntity* other = side == a ? b : a;
            if (IsObject(side) && side->flags.usesCollision && static_cast<CObject*>(side)->damageEffect != 0 &&
                IsVehicle(other)) {
                static_cast<CObject*>(side)->TakeCollisionDamage(maxB);
                break;
            }
        }
    }
    WakeSimpleEntity(b);
    return true;
}

}  // namespace

bool CPhysicalEntity::CollideWithSector(CWorldSector* sector)
{
    CVector centre;
    GetSphereCentre(centre);
    const float radius = GetSphereRadius();
    for (int32_t list : kScannedSectorLists) {
        for (CPtrNode* node = sector->lists[list].first; node; node = node->next) {
            CEntity* b = node->entity;
            // An entity can stand in several of these lists; the mark skips one that this scan has
            // already dealt with.
            if (b == this || b->visitMark == CWorld::sScanMark || !b->flags.usesCollision)
                continue;
            // The cheap sphere test spares distant entities the model test. It is also the place
            // where a pass-through pairing ends, so it must run before the rules that would renew
            // the pairing.
            if (!b->TouchesPoint(centre, radius)) {
                EndPassThrough(this, b);
                continue;
            }
            // Cleared for each candidate, so the flag describes the latest touching entity and not
            // the whole scan.
            physicalFlags.passedThroughThisStep = false;
            const bool building = b->type == ENTITY_TYPE_BUILDING;
            bool mark = false;
            bool staticCase = false;
            const bool passes = !building && SectorScanPasses(this, b, mark, staticCase);
            if (mark)
                physicalFlags.passedThroughThisStep = true;

            // Set before the response, so that passing pairs and pairs without contact points are
            // not tested again in the next sector.
            b->visitMark = CWorld::sScanMark;
            if (passes) {
                // The points are ignored and no impulse follows, but the contact is still recorded
                // and the scan goes on.
                CollideWithEntity(b, gSectorPoints);
                continue;
            }
            // A building is no CPhysicalEntity, so it gets no cast; the condition below asks for
            // the building first and never reads the null pointer.
            CPhysicalEntity* other = building ? nullptr : static_cast<CPhysicalEntity*>(b);
            // An entity that is stuck or fixed is treated like a wall: this entity takes the whole
            // response.
            if (building || b->flags.wasStuck || other->physicalFlags.isFixed || staticCase) {
                if (CollideStatic(this, b, gSectorPoints))
                    return true;
            } else if (CollideMovable(this, other, gSectorPoints)) {
                return true;
            }
        }
    }
    return false;
}

bool CPhysicalEntity::CollideWithSectorLight(CWorldSector* sector)
{
    if (!flags.usesCollision)
        return false;
    CVector centre;
    GetSphereCentre(centre);
    const float radius = GetSphereRadius();
    for (int32_t list : kLightScannedLists) {
        for (CPtrNode* node = sector->lists[list].first; node; node = node->next) {
            CEntity* b = node->entity;
            // No pass-through rules are asked here and no pairing is ended; whatever touches is
            // tested.
            if (b == this || b->visitMark == CWorld::sScanMark || !b->flags.usesCollision ||
                !b->TouchesPoint(centre, radius))
                continue;
            b->visitMark = CWorld::sScanMark;
            // The scanned lists hold only objects and vehicles, so the cast needs no check of the
            // kind.
            CPhysicalEntity* other = static_cast<CPhysicalEntity*>(b);
            const int32_t n = CollideWithEntity(b, gSectorPointsLight);
            if (n <= 0)
                continue;
            float maxA = 0.0f;
            float maxB = 0.0f;
            // Only the shared impact and friction are applied; peds knocked down and object damage
            // belong to CollideMovable.
            ResolveEntityPair(this, other, gSectorPointsLight, n, maxA, maxB);
            WakeSimpleEntity(other);
            return true;
        }
    }
    return false;
}

// ---- contacts --------------------------------------------------------------------------------------

int32_t CPhysicalEntity::CollideWithEntity(CEntity* other, CCollisionPoint* points)
{
    const CModelInfo* own = GetModelInfo();
    const CModelInfo* theirs = other->GetModelInfo();
    // Without a collision model on both sides there is nothing to test, which counts as no
    // contact.
    if (!own || !own->colModel || !theirs || !theirs->colModel)
        return 0;
    const int32_t n = CCollisionTests::CollideTwoModels(matrix, *own->colModel, other->matrix, *theirs->colModel, points,
                                                        kCollisionPointCapacity, nullptr, nullptr);
    if (n > 0) {
        RememberContact(other);
        const bool building = other->type == ENTITY_TYPE_BUILDING;
        // The contact is noted on both sides, except that a building keeps no record of its own.
        if (!building)
            static_cast<CPhysicalEntity*>(other)->RememberContact(this);
        // An object at rest counts as static too, which matters for a ped caught between it and a
        // vehicle in CollideMovable.
        if (building || other->flags.isStatic)
            flags.touchingStatic = true;
    }
    return n;
}

void CPhysicalEntity::RememberContact(CEntity* other)
{
    // Done before the early return below, so treadables are noted even for entities that keep no
    // contacts.
    NoteTreadableTouched(other);
    flags.hadCollision = true;
    other->flags.hadCollision = true;
    if (IsVehicle(this) && IsVehicle(other)) {
        for (CEntity* side : {static_cast<CEntity*>(this), other}) {
            CVehicle* vehicle = static_cast<CVehicle*>(side);
            // Only a timer at -1 is started; one that is already running is not set back by
            // further contacts.
            if (vehicle->m_nCollisionTimer == -1)
                vehicle->m_nCollisionTimer = static_cast<int16_t>(kContactHoldMs);
        }
    }
    if (!flags.recordsContacts || TouchedEntity(other))
        return;
    if (contactCount < kMaxContacts)
        contacts[contactCount++] = other;
    // Also reached when all six places are taken: the seventh entity is not stored, but its time
    // still counts.
    lastContactTime = CTimer::timeInMilliseconds;
}

void CPhysicalEntity::ForgetContact(CEntity* other)
{
    // The remaining contacts close up in their old order: forgetting B in A, B, C leaves A, C and
    // an empty place, with a count of 2.
    uint8_t kept = 0;
    for (uint8_t i = 0; i < contactCount; i++) {
        if (contacts[i] != other)
            contacts[kept++] = contacts[i];
    }
    for (uint8_t i = kept; i < contactCount; i++)
        contacts[i] = nullptr;
    contactCount = kept;
}

bool CPhysicalEntity::TouchedEntity(const CEntity* other) const
{
    if (!flags.recordsContacts)
        return false;
    // Only the first contactCount places are searched. StepLogic resets the count but not the
    // array, so the places behind it can still hold entities from earlier frames.
    return std::find(contacts, contacts + contactCount, other) != contacts + contactCount;
}

void CPhysicalEntity::NoteTreadableTouched(CEntity* other)
{
    if (other->type != ENTITY_TYPE_BUILDING || !static_cast<CBuilding*>(other)->HasPathNodes())
        return;
    CTreadable* treadable = static_cast<CTreadable*>(other);
    // A negative number marks an unused slot, so one number of 0 or more among the four is enough.
    const auto anyNode = [](const int16_t* nodes) { return std::any_of(nodes, nodes + 4, [](int16_t n) { return n >= 0; }); };
    if (anyNode(treadable->pedPathNodes))
        lastPedTreadable = treadable;
    // Both tests are made, so a building with nodes of both kinds becomes the last treadable for
    // peds and for cars.
    if (anyNode(treadable->carPathNodes))
        lastCarTreadable = treadable;
}
