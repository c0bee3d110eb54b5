/*
 * Carries an entity's speeds through a frame and keeps its nodes in the sector lists and the
 * moving list. StepLogic clears the frame's records, lets slow objects and peds come to rest, and
 * otherwise applies gravity, queued pushes and damping to the speeds without moving anything. The
 * position and axes change in AdvancePosition and AdvanceRotation, which read CTimer::timeStep at
 * the moment of the call. Direct pushes change the speeds at once, while queued ones wait for
 * CommitQueuedPushes. After a move RelinkToSectors has to run, because scans find an entity
 * through its links.
 */
#include "world/PhysicalEntity.h"

#include <cmath>

#include "core/Debug.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "world/CollisionRules.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

// Above this the rest test's averages count as moving, per step unit.
constexpr float kRestSpeed = 0.003f;
// Frames in a row below the rest speed after which the entity rests (on the next one).
constexpr uint8_t kRestFrames = 10;
constexpr float kGravity = 0.008f;
// Air resistance up to this damps with the speed-dependent formula.
constexpr float kPowerDampingFrom = 0.1f;
constexpr float kFixedTurnDamping = 0.99f;

}  // namespace

CPhysicalEntity::CPhysicalEntity()
{
    flags.usesCollision = true;
    physicalFlags.affectedByGravity = true;
}

CPhysicalEntity::~CPhysicalEntity()
{
    // The nodes of both kinds of list point at this entity, so they must go before its memory
    // does.
    LeaveMovingList();
    entryInfo.UnlinkAll();
}

// ---- sector links ----------------------------------------------------------------------------------

void CPhysicalEntity::GetFootprint(CRect& rect) const
{
    CVector centre;
    GetSphereCentre(centre);
    const float r = GetSphereRadius();
    // The larger y is the bottom: centre (10, 20) with radius 2 gives left 8, bottom 22, right 12
    // and top 18.
    rect.left = centre.x - r;
    rect.bottom = centre.y + r;
    rect.right = centre.x + r;
    rect.top = centre.y - r;
}

void CPhysicalEntity::LinkToSectors()
{
    const int32_t ownList = CWorld::OwnListOfType(type);
    if (ownList < 0)
        return;
    FootprintSectors().ForEachSector([&](int32_t x, int32_t y, bool own) {
        CWorldSector* sector = CWorld::GetSector(x, y);
        // The overlap list of a kind stands directly after its own list, hence ownList + 1.
        if (!entryInfo.LinkInto(sector->lists[own ? ownList : ownList + 1], sector, this))
            TraceMessage("No world list node left: model %d is not linked into sector %d,%d\n", modelIndex, x, y);
    });
}

void CPhysicalEntity::UnlinkFromSectors()
{
    entryInfo.UnlinkAll();
}

// The entity's nodes are handed on in list order, one per covered sector list: each pointer node
// moves to the head of its new list. Nodes are taken only for sectors beyond those the entity had,
// and the ones it no longer needs are given back.
void CPhysicalEntity::RelinkToSectors()
{
    const int32_t ownList = CWorld::OwnListOfType(type);
    if (ownList < 0)
        return;
    CEntryInfoNode* entry = entryInfo.first;
    FootprintSectors().ForEachSector([&](int32_t x, int32_t y, bool own) {
        CWorldSector* sector = CWorld::GetSector(x, y);
        CPtrNodeList& list = sector->lists[own ? ownList : ownList + 1];
        if (entry) {
            // The node is reused, so it must leave its old list before it is linked into the new
            // one. With two nodes and three sectors to cover, the first two are moved and the
            // third sector gets a new node.
            entry->list->Unlink(entry->node);
            list.LinkAtHead(entry->node);
            entry->list = &list;
            entry->sector = sector;
            entry = entry->next;
        } else if (!entryInfo.LinkInto(list, sector, this)) {
            TraceMessage("No world list node left: model %d is not linked into sector %d,%d\n", modelIndex, x, y);
        }
    });
    // Entries are left over only when fewer sectors are covered than before; going from four to
    // one gives back three. The next pointer is read first because DeleteEntry takes the entry
    // away.
    while (entry) {
        CEntryInfoNode* next = entry->next;
        entry->list->DeleteNode(entry->node);
        entryInfo.DeleteEntry(entry);
        entry = next;
    }
}

// ---- the moving list -------------------------------------------------------------------------------

void CPhysicalEntity::JoinMovingList()
{
    if (movingNode)
        return;
    movingNode = CWorld::sMovingList.AddItem(this);
    if (!movingNode)
        TraceMessage("No PtrNode left: model %d does not join the moving list\n", modelIndex);
}

void CPhysicalEntity::LeaveMovingList()
{
    if (!movingNode)
        return;
    CWorld::DeleteMovingNode(movingNode);
    movingNode = nullptr;
}

// ---- pushes ----------------------------------------------------------------------------------------

void CPhysicalEntity::PushLinear(const CVector& force)
{
    // The mass test guards the division; a push on an unusable mass is dropped.
    if (IsUsableMass(mass))
        moveSpeed += force * (1.0f / mass);
}

void CPhysicalEntity::PushAngular(const CVector& force, const CVector& point)
{
    if (IsUsableMass(turnMass))
        turnSpeed += TurnFromPush(force, point);
}

void CPhysicalEntity::QueueLinearPush(const CVector& force)
{
    if (IsUsableMass(mass))
        queuedMove += force * (1.0f / mass);
}

void CPhysicalEntity::QueueAngularPush(const CVector& force, const CVector& point)
{
    if (IsUsableMass(turnMass))
        queuedTurn += TurnFromPush(force, point);
}

CVector CPhysicalEntity::TurnFromPush(const CVector& force, const CVector& point) const
{
    // The centre of mass is kept in the entity's frame, so it is rotated into world axes before it
    // is taken from the point. An arm of (1, 0, 0), a force of (0, 2, 0) and a turnMass of 4 give
    // a turn of 0.5 about z.
    const CVector arm = point - Multiply3x3(matrix, centreOfMass);
    return CrossProduct(arm, force) * (1.0f / turnMass);
}

void CPhysicalEntity::CommitQueuedPushes()
{
    moveSpeed += queuedMove;
    turnSpeed += queuedTurn;
    // Zeroed here so that the next frame does not add the same pushes again.
    queuedMove = CVector();
    queuedTurn = CVector();
}

// ---- movement --------------------------------------------------------------------------------------

void CPhysicalEntity::AdvancePosition()
{
    matrix.position += moveSpeed * CTimer::timeStep;
}

void CPhysicalEntity::AdvanceRotation()
{
    const CVector turn = turnSpeed * CTimer::timeStep;
    if (turn.x == 0.0f && turn.y == 0.0f && turn.z == 0.0f)
        return;
    // This is a first-order rotation: a turn of 0.1 stretches a perpendicular unit row to about
    // 1.005. StepCollisions repairs the axes once it has made the whole step.
    matrix.right += CrossProduct(turn, matrix.right);
    matrix.forward += CrossProduct(turn, matrix.forward);
    matrix.up += CrossProduct(turn, matrix.up);
}

void CPhysicalEntity::AddGravity()
{
    if (physicalFlags.affectedByGravity)
        moveSpeed.z -= kGravity * CTimer::timeStep;
}

void CPhysicalEntity::DampSpeeds()
{
    const double step = CTimer::timeStep;
    if (airResistance > kPowerDampingFrom) {
        // The step is the exponent, so the damping does not depend on the frame rate: 0.98 over a
        // step of 2 gives 0.9604, the same as two steps of 1.
        const float f = static_cast<float>(std::pow(static_cast<double>(airResistance), step));
        moveSpeed *= f;
        turnSpeed *= f;
        return;
    }
    // Drag grows with the square of the speed: a resistance of 0.1 at speed 1 divides the speed by
    // 1.05 per step unit. The absolute value keeps the base of the power from going negative.
    const float drag = std::fabs(1.0f + 0.5f * airResistance * moveSpeed.MagnitudeSqr());
    moveSpeed *= static_cast<float>(std::pow(1.0 / static_cast<double>(drag), step));
    turnSpeed *= kFixedTurnDamping;
}

void CPhysicalEntity::PlaceAhead(CPhysicalEntity* other, const CVector& offset)
{
    // The point lies 0.9 of this step's travel beyond the offset.
    const CVector point = MultiplyMatrixVector(matrix, offset) + moveSpeed * (0.9f * CTimer::timeStep);
    CWorld::RemoveEntity(other);
    other->matrix.CopyOnlyMatrix(matrix);
    other->matrix.position = point;
    other->moveSpeed = moveSpeed;
    other->matrix.UpdateRwMatrix();
    other->SyncFrame();
    // Added back only after the matrix is set, so that the links are made for the new place.
    CWorld::AddEntity(other);
}

// ---- the frame's logic -----------------------------------------------------------------------------

void CPhysicalEntity::StepLogic()
{
    if (type != ENTITY_TYPE_PED)
        physicalFlags.isInWater = false;
    flags.frictionApplied = false;
    flags.collisionsResolved = false;
    flags.needsSecondLogicPass = false;
    flags.touchingStatic = false;
    // A status 2 entity gets no gravity, pushes or damping, and its contact and impulse records
    // stay as they were.
    if (status == 2)
        return;

    contactCount = 0;
    flags.hadCollision = false;
    maxImpulsePiece = 0;
    maxImpulse = 0.0f;
    maxImpulseEntity = nullptr;

    const bool testsRest =
        !flags.wasStuck && (type == ENTITY_TYPE_OBJECT || (type == ENTITY_TYPE_PED && !flags.isPedBody));
    if (testsRest) {
        // Each frame halves the weight of the past, so one slow frame is not enough: an average of
        // 0.1 needs six frames at zero speed to fall below 0.003.
        averageMove = (averageMove + moveSpeed) * 0.5f;
        averageTurn = (averageTurn + turnSpeed) * 0.5f;
        const float limit = kRestSpeed * CTimer::timeStep;
        const float limitSqr = limit * limit;
        if (averageMove.MagnitudeSqr() < limitSqr && averageTurn.MagnitudeSqr() < limitSqr) {
            if (++restCounter > kRestFrames) {
                // The counter is held at 10, so it cannot overflow, and an entity set moving again
                // rests on the very next slow frame. Queued pushes are thrown away here, and
                // gravity is skipped so that the speeds stay zero.
                restCounter = kRestFrames;
                flags.isStatic = true;
                moveSpeed = CVector();
                turnSpeed = CVector();
                queuedMove = CVector();
                queuedTurn = CVector();
                return;
            }
        } else {
            restCounter = 0;
        }
    }

    // Damping comes last and so also acts on this frame's gravity and pushes.
    AddGravity();
    CommitQueuedPushes();
    DampSpeeds();
}
