// CEntityWatchPool: the nodes through which entities clear the pointers that others keep to them.
//
// Whoever keeps a pointer to an entity registers the pointer variable's address with it
// (CEntity::WatchPointer); when the entity is destroyed, every registered variable that still
// points at it is set to none. A node is either on the pool's free list or in exactly one
// entity's watch list.
#pragma once

#include <cstddef>
#include <cstdint>

class CEntity;

struct CEntityWatchNode
{
    CEntityWatchNode* next = nullptr;
    CEntity** variable = nullptr;  // the watched pointer variable; none once its holder is gone
};

class CEntityWatchPool
{
public:
    static constexpr int32_t kNumNodes = 800;

    static CEntityWatchNode sNodes[kNumNodes];
    static CEntityWatchNode* sFreeList;

    // Chains every node into the free list in array order, each with no variable; level start.
    static void Init();
    // Every node unlinked and no free list, as the program starts: nothing can be watched until Init.
    static void Shutdown();
    // CEntity::NullWatchers on the player's vehicle and then on the player's ped (those there
    // are), so that nothing keeps following them; the player is put back after death or arrest.
    static void NullPlayerWatchers();
    // CEntity::DropStaleWatchers on every ped, then every vehicle, then every object in their
    // pools, last slot first; every 64 frames.
    static void DropAllStaleWatchers();

    // The first node of the free list, taken off it; null when the pool is used up.
    static CEntityWatchNode* TakeNode();
    // Puts the chain of nodes from `first` to `last` in front of the free list.
    static void GiveBackList(CEntityWatchNode* first, CEntityWatchNode* last);
    // A record that holds watched variables is going away: every node whose variable lies in its
    // `bytes` bytes from `holder` forgets the variable, so that nothing is ever written there
    // again. The pooled entity classes do this for every record they free.
    static void ForgetVariablesIn(const void* holder, size_t bytes);
};
