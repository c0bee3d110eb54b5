// CPopulation: the population manager, which among other things turns placed objects between their
// live form (CObject) and their dormant form (CDormantObject).
#pragma once

#include <array>
#include <cstdint>

class CObject;
class CPed;

class CPopulation
{
public:
    static constexpr int32_t kNumPedGroups = 31;
    static constexpr int32_t kModelsPerGroup = 8;

    // The civilian models of each ped group (row n is group n, the ped group of a zone's
    // densities); -1 ends a row early. No group has models until the ped groups are read.
    static std::array<std::array<int32_t, kModelsPerGroup>, kNumPedGroups> pedGroups;

    // Resets the population manager and reads its ped groups; level load and re-initialise.
    static void Initialise();
    // The per-frame population work.
    static void Update();
    // Chooses how the population changes over from one city level to another; once per collision
    // level switch.
    static void SelectLevelTransition(int32_t fromLevel, int32_t toLevel, int32_t kind);
    // Replaces a live object by a dormant object at the object's placement matrix: the object is
    // removed from the world and deleted, the dormant object added to the world. When the Dummys
    // pool is full the object is still removed, and no dormant object is made.
    static void ConvertObjectToDummy(CObject* object);
    // Every object of the object pool that the game may remove (IsDeletable) back to its dummy,
    // last slot first; restart.
    static void ConvertAllObjectsToDummies();
    // Takes the ped out of the world and deletes it.
    static void RemovePed(CPed* ped);
};
