// CPopulation: the population manager, which among other things turns placed objects between their
// live form (CObject) and their dormant form (CDormantObject).
#pragma once

#include <array>
#include <cstdint>

class CDummy;
class CObject;
class CPed;
class CVehicle;

class CPopulation
{
public:
    static constexpr int32_t kNumPedGroups = 31;
    static constexpr int32_t kModelsPerGroup = 8;

    // The civilian models of each ped group (row n is group n, the ped group of a zone's
    // densities); -1 ends a row early. No group has models until the ped groups are read.
    static std::array<std::array<int32_t, kModelsPerGroup>, kNumPedGroups> pedGroups;

    // The live peds by ped type, kept by the peds themselves (UpdatePedCount).
    static constexpr int32_t kNumGangs = 9;
    static int32_t civMaleCount;                       // types 4 (CIVMALE) and 18 (CRIMINAL)
    static int32_t civFemaleCount;                     // types 5 (CIVFEMALE) and 20 (PROSTITUTE)
    static int32_t copCount;                           // type 6
    static std::array<int32_t, kNumGangs> gangCounts;  // types 7..15, one per gang
    static int32_t emergencyCount;                     // types 16 (EMERGENCY) and 17 (FIREMAN)
    static int32_t type22Count;                        // type 22
    // The peds the scripts made or took for a mission (creator 2), kept by the script commands.
    static int32_t missionPedCount;
    // What the scripts set: the factor on the wanted number of peds (1.0) and the type a random
    // ped is made of when it is above 0 (-1 none).
    static float pedDensityMultiplier;
    static int32_t forcedPedType;

    // Resets the population manager and reads its ped groups; level load and re-initialise.
    static void Initialise();
    // The groups without models and every ped count at 0, as the program starts.
    static void Shutdown();
    // The per-frame population work.
    static void Update();
    // Chooses how the population changes over from one city level to another; once per collision
    // level switch.
    static void SelectLevelTransition(int32_t fromLevel, int32_t toLevel, int32_t kind);
    // Replaces a placed dummy by a live object built from it: the dummy is removed from the world
    // and deleted, the object added. A breakable-glass model's object is hidden; a "bouy" leaves
    // its rest, sinks at 0.001 and joins the moving list. The object, or null (nothing changed)
    // when the Objects pool is full. The population's own passes do not make objects of the
    // dummies yet; the scripts ask for one (and test nothing about the vehicles around it).
    static CObject* ConvertDummyToObject(CDummy* dummy);
    // Replaces a live object by a dormant object at the object's placement matrix: the object is
    // removed from the world and deleted, the dormant object added to the world. When the Dummys
    // pool is full the object is still removed, and no dormant object is made.
    static void ConvertObjectToDummy(CObject* object);
    // Every object of the object pool that the game may remove (IsDeletable) back to its dummy,
    // last slot first; restart.
    static void ConvertAllObjectsToDummies();
    static constexpr int32_t kCarPedFallbackModel = 7;  // the model of a ped made for a car

    // A civilian model of the ped group: one of its row's eight places at random; -1 for a group
    // outside 0..30 or an empty place.
    static int32_t ChooseCivilianModel(int32_t pedGroup);

    // A ped made for the vehicle, at its position, without collision and in the world; seating
    // it is the caller's work. So far every such ped is of the fallback model 7 (its ped type);
    // null when model 7 is no ped model (traced) or the ped pool is full.
    static CPed* AddPedInCar(CVehicle* vehicle);
    // Takes the ped out of the world and deletes it.
    static void RemovePed(CPed* ped);
    // One more (remove false) or one fewer (remove true) live ped of the type; the players and
    // types 19 and 21 are not counted.
    static void UpdatePedCount(int32_t pedType, bool remove);
};
