// CWorld's per-frame update of every moving entity: skeletons, the two logic passes, the six
// collision passes and two separation passes, the peds in vehicles, the player, and the rescue of
// what fell below the map.
#include "world/World.h"

#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "platform/kit/Clump.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"
#include "world/PhysicalEntity.h"

CPtrNode* CWorld::sNextMovingNode = nullptr;

namespace {

// The collision passes after the first, with the collision phase on.
constexpr int kRepeatCollisionPasses = 4;
// Below this height an entity has fallen through the map.
constexpr float kBelowMap = -100.0f;
// The rescue looks for a path node without a distance limit, and puts peds and vehicles this high
// above it.
constexpr float kAnyDistance = 999999.875f;
constexpr float kPedAboveNode = 2.0f;
constexpr float kVehicleAboveNode = 3.0f;
// A stuck player's entity goes on at this share of its speed.
constexpr float kStuckPlayerSpeed = 0.3f;

// The matrix goes to the kit and the render object's frame learns that it moved.
void WriteThrough(CEntity* entity)
{
    entity->matrix.UpdateRwMatrix();
    entity->SyncFrame();
}

// The clips of an entity's clump move on, an object by the unclipped time step, anything else by
// the frame's; nothing when its render object is no clump or plays no clip.
void InterpolateSkeleton(CEntity* entity)
{
    kit::Object* object = entity->renderObject;
    if (!object || object->type != kit::ObjectType::Clump)
        return;
    kit::Clump* clump = static_cast<kit::Clump*>(object);
    if (!GetFirstClipInstance(clump))
        return;
    const float step = entity->type == ENTITY_TYPE_OBJECT ? CTimer::timeStepNonClipped : CTimer::timeStep;
    InterpolateClumpBones(clump, 0.02f * step);
}

// A logic pass step: an entity marked for removal goes, any other runs its logic and leaves the
// moving list once it rests.
void LogicStep(CPhysicalEntity* entity)
{
    if (entity->flags.removeOnUpdate) {
        CWorld::RemoveAndDelete(entity);
        return;
    }
    entity->StepLogic();
    if (entity->flags.isStatic)
        entity->LeaveMovingList();
}

// A rescued entity is put above the nearest node of the graph, at rest; without a node it stays.
void PutAboveNearestNode(CPhysicalEntity* entity, int32_t graphType, float above)
{
    const CVector& at = entity->matrix.position;
    const int32_t node = CPathGraph::FindNearestNode(at.x, at.y, at.z, graphType, kAnyDistance, false, false);
    if (node < 0)
        return;
    const CVector& place = CPathGraph::sNodes[node].position;
    entity->MoveTo(place.x, place.y, place.z + above);
    entity->moveSpeed = CVector();
}

// The step of the seat pass that a ped's state asks for: getting in, being pulled out, getting out
// or sitting.
void SeatStep(CPed* ped)
{
    switch (ped->m_nPedState) {
    case PED_JACK_VEHICLE:
    case PED_ENTER_VEHICLE:
        ped->OpenVehicleDoorStep();
        break;
    case PED_PULLED_OUT:
        ped->StartBeingJacked();
        break;
    case PED_EXIT_VEHICLE:
        ped->UpdateVehicleDoorFromAnim();
        break;
    case PED_BEING_ARRESTED:
        if (ped->m_nStoredState == PED_PULLED_OUT)
            ped->StartBeingJacked();
        break;
    default:
        ped->PlaceInVehicleSeat();
        break;
    }
}

}  // namespace

// ---- the moving list -------------------------------------------------------------------------------

// The walk keeps its next node here rather than on the stack, so that a step that takes any
// entity off the list (its own or another's) moves the walk past that entity's node before the
// node is freed.
template <class Step> void CWorld::WalkMovingList(Step step)
{
    for (CPtrNode* node = sMovingList.first; node; node = sNextMovingNode) {
        sNextMovingNode = node->next;
        step(static_cast<CPhysicalEntity*>(node->entity));
    }
    sNextMovingNode = nullptr;
}

void CWorld::DeleteMovingNode(CPtrNode* node)
{
    if (node == sNextMovingNode)
        sNextMovingNode = node->next;
    sMovingList.DeleteNode(node);
}

// ---- the update ------------------------------------------------------------------------------------

void CWorld::UpdateEntities()
{
    if (CTimer::frameCounter % 64 == 0)
        CEntityWatchPool::DropAllStaleWatchers();

    const CWorldLinks& links = GetLinks();
    if (sCutsceneMode) {
        const int32_t slots = links.getCutsceneActorSlots && links.getCutsceneActor ? links.getCutsceneActorSlots() : 0;
        for (int32_t slot = 0; slot < slots; slot++) {
            CPhysicalEntity* actor = links.getCutsceneActor(slot);
            if (!actor || actor->entryInfo.IsEmpty())
                continue;
            InterpolateSkeleton(actor);
            actor->StepLogic();
            actor->StepCollisions();
            WriteThrough(actor);
        }
        if (links.driveRecordedCars)
            links.driveRecordedCars();
        if (links.updateChasePlayback)
            links.updateChasePlayback();
        return;
    }

    WalkMovingList([](CPhysicalEntity* entity) { InterpolateSkeleton(entity); });
    WalkMovingList(LogicStep);
    sSecondLogicPass = true;
    WalkMovingList([](CPhysicalEntity* entity) {
        if (entity->flags.needsSecondLogicPass)
            LogicStep(entity);
    });
    sSecondLogicPass = false;

    if (links.isReplayPlaying && links.isReplayPlaying()) {
        // The replay puts everything where it was recorded; nothing collides.
        WalkMovingList([](CPhysicalEntity* entity) {
            entity->flags.collisionsResolved = true;
            WriteThrough(entity);
        });
    } else {
        const auto collisionPass = [](CPhysicalEntity* entity) {
            if (entity->flags.collisionsResolved)
                return;
            entity->StepCollisions();
            WriteThrough(entity);
        };
        sCollisionPhase = false;
        WalkMovingList(collisionPass);
        sCollisionPhase = true;
        for (int pass = 0; pass < kRepeatCollisionPasses; pass++)
            WalkMovingList(collisionPass);
        // The last pass: whatever still collides counts as stuck for the others, as something
        // static.
        WalkMovingList([](CPhysicalEntity* entity) {
            if (entity->flags.collisionsResolved)
                return;
            entity->flags.wasStuck = true;
            entity->StepCollisions();
            WriteThrough(entity);
            if (!entity->flags.collisionsResolved)
                entity->flags.wasStuck = true;
        });

        // A separation step; true when the entity is still unresolved afterwards, and so stuck.
        const auto separate = [](CPhysicalEntity* entity) {
            if (entity->flags.collisionsResolved)
                return false;
            entity->StepSeparation();
            WriteThrough(entity);
            if (entity->flags.collisionsResolved)
                return false;
            entity->flags.wasStuck = true;
            return true;
        };
        sSeparationPhase = false;
        WalkMovingList([&separate](CPhysicalEntity* entity) { separate(entity); });
        sSeparationPhase = true;
        WalkMovingList([&separate](CPhysicalEntity* entity) {
            if (!separate(entity) || entity->status != 0)
                return;
            // The player cannot be left stuck for good: its entity is forced on, slower.
            TraceMessage("STUCK: Final Step: Player Entity %d Is Stuck\n", entity->modelIndex);
            entity->moveSpeed *= kStuckPlayerSpeed;
            entity->AdvancePosition();
            entity->AdvanceRotation();
            WriteThrough(entity);
        });
    }

    // Peds getting into, out of or sitting in vehicles are placed by them once they have moved.
    WalkMovingList([](CPhysicalEntity* entity) {
        if (entity->type != ENTITY_TYPE_PED)
            return;
        CPed* ped = static_cast<CPed*>(entity);
        const bool seated = ped->m_bInVehicle && ped->m_nPedState != PED_EXIT_TRAIN;
        if (!seated && ped->m_nPedState != PED_JACK_VEHICLE && ped->m_nPedState != PED_ENTER_VEHICLE)
            return;
        if (!ped->m_pVehicle) {
            ped->m_bInVehicle = 0;
            ped->AbortVehicleEntry();
            return;
        }
        if (ped->m_pVehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN)
            ped->LineUpWithTrainDoor();
        else
            SeatStep(ped);
        WriteThrough(ped);
    });

    if (links.processMessages)
        links.processMessages();
    gPlayers[FocusPlayerIndex].Process();
    if (links.updateChasePlayback)
        links.updateChasePlayback();

    switch (CTimer::frameCounter % 8) {
    case 1:
        RescuePedsBelowMap();
        break;
    case 5:
        RescueVehiclesBelowMap();
        break;
    default:
        break;
    }
}

void CWorld::RemoveAndDelete(CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_PED) {
        // Only the player's own ped outlives its removal; a ped of another player's type is one of
        // the population's like any other, and would stay in the ped pool for good.
        CPed* ped = static_cast<CPed*>(entity);
        if (ped == GetPlayerPed())
            RemoveEntity(ped);
        else
            CPopulation::RemovePed(ped);
        return;
    }
    RemoveEntity(entity);
    delete entity;
}

void CWorld::RescuePedsBelowMap()
{
    CPools::CPedPool* pool = CPools::GetPedPool();
    if (!pool)
        return;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CPed* ped = pool->GetSlot(i);
        if (!ped || !(ped->matrix.position.z < kBelowMap))
            continue;
        if (ped->m_nCreator == PED_CREATOR_RANDOM && !ped->IsPlayer())
            CPopulation::RemovePed(ped);
        else
            PutAboveNearestNode(ped, GRAPH_PED, kPedAboveNode);
    }
}

void CWorld::RescueVehiclesBelowMap()
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CVehicle* vehicle = pool->GetSlot(i);
        if (!vehicle || !(vehicle->matrix.position.z < kBelowMap))
            continue;
        const bool kept = vehicle->m_nCreationType == VEHICLE_CREATION_MISSION || vehicle == GetPlayerVehicle() ||
                          (vehicle->m_pDriver && vehicle->m_pDriver->IsPlayer());
        if (kept) {
            PutAboveNearestNode(vehicle, GRAPH_CAR, kVehicleAboveNode);
        } else if (vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC ||
                   vehicle->m_nCreationType == VEHICLE_CREATION_PARKED) {
            RemoveEntity(vehicle);
            delete vehicle;
        }
    }
}
