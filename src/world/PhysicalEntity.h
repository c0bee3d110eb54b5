// CPhysicalEntity: an entity that moves and collides (objects, vehicles, peds).
//
// Speeds are in world units (or radians) per step unit: the timer's time step counts fiftieths of
// a second, so a step of 1.0 is one frame at 50 frames a second. Every operation reads the time
// step when it runs: the collision step changes it while it probes parts of a step.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "world/Entity.h"
#include "world/EntryInfoNode.h"

class CPtrNode;
class CTreadable;
class CWorldSector;
struct CCollisionPoint;

// The physical flags of an entity that moves and collides.
struct CPhysicalFlags
{
    bool heavyInImpacts : 1 = false;  // twice the mass and turn mass in entity-to-entity impacts
    bool affectedByGravity : 1 = false;
    bool isFixed : 1 = false;    // infinite mass: never pushed by collisions
    bool isInWater : 1 = false;  // set by the floating code; cleared each logic step but for peds
    bool spare4 : 1 = false;
    bool spare5 : 1 = false;
    bool forceFinalCollisionTest : 1 = false;  // the collision step's last test runs even at rest
    bool passedThroughThisStep : 1 = false;    // a pass-through rule let another entity through
};

class CPhysicalEntity : public CEntity
{
public:
    static constexpr int kMaxContacts = 6;
    // Every collision point array handed to CollideWithEntity holds this many points.
    static constexpr int kCollisionPointCapacity = 32;

    int32_t audioEntity = -5;  // handle of the entity's audio entity with CGameAudio; -5 none
    float spareFloat = 100.0f;
    CTreadable* lastCarTreadable = nullptr;  // the last touched building with car path nodes
    CTreadable* lastPedTreadable = nullptr;  // the last touched building with ped path nodes
    uint32_t lastContactTime = 0;            // game ms of the last contact record taken
    CVector moveSpeed;                       // units per step unit
    CVector turnSpeed;                       // axis times radians per step unit
    CVector queuedMove;                      // collected during a collision pass, added by StepLogic
    CVector queuedTurn;
    CVector averageMove;  // running averages of the speeds, for the rest test
    CVector averageTurn;
    float mass = 0.0f;      // set by the derived class
    float turnMass = 0.0f;  // one moment of inertia for every axis
    float spareScale = 1.0f;
    float airResistance = 0.0f;  // see DampSpeeds
    float elasticity = 0.0f;     // restitution of impacts
    float buoyancy = 0.0f;       // upward force at full immersion
    CVector centreOfMass;        // in the entity's own frame
    CEntryInfoNodeList entryInfo;       // the sector-list nodes that hold this entity
    CPtrNode* movingNode = nullptr;     // the entity's node on the world's moving list, or none
    uint8_t lastContactSurface = 0;  // the surface type last stood on (the ped's collision response)
    uint8_t restCounter = 0;   // frames in a row below the rest threshold
    uint8_t contactCount = 0;  // valid entries of contacts, 0..6
    uint8_t separating = 0;    // 1 while a vehicle runs its separation step
    CEntity* contacts[kMaxContacts] = {};  // entities touched this frame
    float movedDistance = 0.0f;            // moved by the last collision or separation step
    float maxImpulse = 0.0f;               // largest impact impulse since the last StepLogic
    CEntity* maxImpulseEntity = nullptr;   // the entity of that impact (watched)
    CVector maxImpulseNormal;              // the collision normal of that impact
    float maxImpulseDepth = 0.0f;          // how deep the two bodies met in that impact
    uint16_t maxImpulsePiece = 0;          // this entity's collision piece in that impact
    CPhysicalFlags physicalFlags;
    uint8_t spareByte2 = 0;

    // Takes part in collision and is pulled by gravity; everything else zero. The derived class
    // sets mass, turn mass, air resistance, elasticity and buoyancy.
    CPhysicalEntity();
    // Leaves the moving list and every sector list it is still in (an entity is removed from the
    // world before it is deleted, so normally there is nothing left to leave).
    ~CPhysicalEntity() override;

    // ---- virtual operations ----------------------------------------------------------------------
    // Into the own list of its kind in the sector of the footprint's centre and the overlap list
    // in every other sector the footprint covers, each node remembered in entryInfo. A sector
    // whose nodes cannot be had (a node pool is empty) is traced and left out.
    void LinkToSectors() override;
    // Out of every list entryInfo names, wherever the entity stands now.
    void UnlinkFromSectors() override;
    // The square around the bounding sphere: left x - r, bottom y + r, right x + r, top y - r.
    void GetFootprint(CRect& rect) const override;
    // The base physics step of a frame: clears the frame's flags and records, tests for rest, then
    // gravity, the queued pushes and damping.
    void StepLogic() override;
    // Pushes the entity out of the overlaps left after the collision passes; undone when that
    // pushes it into something.
    void StepSeparation() override;
    // Slot 17: the contacts between this entity's collision model and the other's, written to
    // `points` (room for kCollisionPointCapacity); their number.
    virtual int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points);

    // ---- pushes (forces in mass x speed; nothing with a zero or non-finite mass) ---------------
    // moveSpeed += force / mass.
    void PushLinear(const CVector& force);
    // turnSpeed += ((point - R centreOfMass) x force) / turnMass, point relative to the position
    // in world axes.
    void PushAngular(const CVector& force, const CVector& point);
    // The same into the queued vectors, which StepLogic adds.
    void QueueLinearPush(const CVector& force);
    void QueueAngularPush(const CVector& force, const CVector& point);
    // moveSpeed += queuedMove, turnSpeed += queuedTurn; both queued vectors become zero.
    void CommitQueuedPushes();

    // ---- movement ------------------------------------------------------------------------------
    // position += moveSpeed x time step.
    void AdvancePosition();
    // Each axis row += (turnSpeed x time step) x row; not re-orthogonalised. A zero turn leaves
    // the matrix untouched.
    void AdvanceRotation();
    // With affectedByGravity: moveSpeed.z -= 0.008 x time step.
    void AddGravity();
    // Air resistance a above 0.1: both speeds x a^step. Otherwise the move speed x
    // (1 / |1 + 0.5 a |moveSpeed|^2|)^step and the turn speed x 0.99 whatever the step.
    void DampSpeeds();
    // Takes `other` out of the world and puts it back at the point `offset` (in this entity's
    // frame) a little ahead of this entity, with this entity's orientation and move speed.
    void PlaceAhead(CPhysicalEntity* other, const CVector& offset);

    // ---- sector links and the moving list ------------------------------------------------------
    // Links again where the footprint is now, moving the nodes it has; none is taken or given
    // back while the number of sector lists stays.
    void RelinkToSectors();
    // Onto the head of the world's moving list (nothing when it is on it already; traced when no
    // PtrNode is left), and off it again.
    void JoinMovingList();
    void LeaveMovingList();

    // ---- separation ----------------------------------------------------------------------------
    // Pushes the entity out of the overlaps with the entities of one sector's lists; true when it
    // overlapped any.
    bool SeparateInSector(CWorldSector* sector);

    // ---- collision ---------------------------------------------------------------------------------
    // The collision step of one pass: moves the entity by the whole time step when no probe along
    // it and no test at its end meets anything; otherwise leaves it where it was with the speeds
    // the first collision gave it.
    void StepCollisions() override;
    // The number of probes the collision step makes of one time step (the last one is the whole
    // step), by kind and speed: 1..255.
    uint8_t CountCollisionSubSteps() const;
    // CollideWithSector (or the light scan) over the sectors that hold the entity; true at the
    // first hit.
    bool CollideInOwnSectors();
    bool CollideInOwnSectorsLight();
    // Tests and responds against the entities of the sector's building, object, vehicle and ped
    // lists; true after the first entity that was really collided with.
    bool CollideWithSector(CWorldSector* sector);
    // The same against its objects and vehicles only, with impacts and mutual friction only.
    bool CollideWithSectorLight(CWorldSector* sector);

    // ---- impulses and friction (false when nothing was changed) ------------------------------------
    // The impulse against something immovable: its size goes to `impulse`, the speed changes are
    // added to the sums (a ped body's move speed changes at once).
    bool ResolveImpactWithStatic(CEntity* other, const CCollisionPoint& point, float& impulse, CVector& moveChange,
                                 CVector& turnChange);
    // The impulse between this entity and another physical entity: their sizes go to the outs.
    bool ResolveImpactWithEntity(CPhysicalEntity* other, const CCollisionPoint& point, float& impulseOnThis,
                                 float& impulseOnOther);
    // Friction of the adhesion against something immovable, into the queued speeds.
    bool ApplyStaticFriction(float adhesion, const CCollisionPoint& point);
    // Friction of the adhesion between this entity and another, into both queues.
    bool ApplyMutualFriction(CPhysicalEntity* other, float adhesion, const CCollisionPoint& point);
    // The wheels' friction pushes along `direction` at `point` (relative to the position): by the
    // ratio and weight, or against a surface moving at `surfaceSpeed`. Always true.
    bool ApplyFrictionAtPoint(float adhesion, const CVector& direction, const CVector& point, float ratio,
                              float weight);
    bool ApplyFrictionAtPointMoving(float adhesion, const CVector& direction, const CVector& point,
                                    const CVector& surfaceSpeed);

    // ---- contacts ------------------------------------------------------------------------------------
    // Both entities had a collision this frame; the other joins this entity's contacts (up to six,
    // each once) when it records contacts. Two vehicles start their collision timers.
    void RememberContact(CEntity* other);
    void ForgetContact(CEntity* other);
    bool TouchedEntity(const CEntity* other) const;
    // A building with path nodes becomes the last car or ped treadable it has nodes for.
    void NoteTreadableTouched(CEntity* other);

    // The speed of the point (relative to the position) of this entity, the queued speeds included.
    CVector GetPointVelocity(const CVector& point) const;

private:
    // The scan over the sectors that hold the entity, under a new scan mark.
    bool ScanOwnSectors(bool (CPhysicalEntity::*scan)(CWorldSector*));
    // The turn a push at the point gives: ((point - R centreOfMass) x force) / turnMass.
    CVector TurnFromPush(const CVector& force, const CVector& point) const;
};
