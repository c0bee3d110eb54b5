/*
 * Manages a fixed array of watch nodes through a free list that works as a stack: TakeNode pops
 * its head and GiveBackList pushes a whole chain back. Init must run before TakeNode can yield a
 * node. The remaining methods sweep over entities or over the node array itself.
 */
#include "world/EntityWatchPool.h"

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/Entity.h"
#include "world/Object.h"

CEntityWatchNode CEntityWatchPool::sNodes[kNumNodes];
CEntityWatchNode* CEntityWatchPool::sFreeList = nullptr;

namespace {

// DropStaleWatchers on every record of a pool, last slot first.
template <class Pool> void DropStaleWatchersOfPool(Pool* pool)
{
    if (!pool)
        return;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        if (CEntity* entity = pool->GetSlot(i))
            entity->DropStaleWatchers();
    }
}

}  // namespace

void CEntityWatchPool::Init()
{
    for (int32_t i = 0; i < kNumNodes; i++) {
        sNodes[i].variable = nullptr;
        // The last node ends the chain with null. Watch lists held by entities are not touched
        // here, so one still in use would share its nodes with the free list.
        sNodes[i].next = i + 1 < kNumNodes ? &sNodes[i + 1] : nullptr;
    }
    sFreeList = &sNodes[0];
}

void CEntityWatchPool::Shutdown()
{
    for (CEntityWatchNode& node : sNodes)
        node = CEntityWatchNode();
    sFreeList = nullptr;
}

void CEntityWatchPool::NullPlayerWatchers()
{
    if (CVehicle* vehicle = GetPlayerVehicle())
        vehicle->NullWatchers();
    if (CPlayerPed* ped = GetPlayerPed())
        ped->NullWatchers();
}

void CEntityWatchPool::DropAllStaleWatchers()
{
    DropStaleWatchersOfPool(CPools::GetPedPool());
    DropStaleWatchersOfPool(CPools::GetVehiclePool());
    DropStaleWatchersOfPool(CPools::GetObjectPool());
}

CEntityWatchNode* CEntityWatchPool::TakeNode()
{
    CEntityWatchNode* node = sFreeList;
    if (node) {
        sFreeList = node->next;
        // Cuts the node off from the free list; its variable may still hold an old address until
        // the caller sets it.
        node->next = nullptr;
    }
    return node;
}

void CEntityWatchPool::GiveBackList(CEntityWatchNode* first, CEntityWatchNode* last)
{
    // Overwrites last->next, so `last` must really end the chain from `first`; a single node is
    // passed as both.
    last->next = sFreeList;
    sFreeList = first;
}

void CEntityWatchPool::ForgetVariablesIn(const void* holder, size_t bytes)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(holder);
    for (CEntityWatchNode& node : sNodes) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(node.variable);
        // Testing at >= start first keeps the unsigned subtraction from wrapping. With start 1000
        // and 16 bytes, 1000 to 1015 match and 1016 doesn't. The node stays in whatever list it is
        // in.
        if (at >= start && at - start < bytes)
            node.variable = nullptr;
    }
}
