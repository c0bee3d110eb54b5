// CPopulation: the population manager. It keeps the streets populated around the player: random
// peds too far away go, far objects go back to their dormant form (CDormantObject) and near ones
// come alive, characters and cars that strayed into a part of the map that is not loaded are
// moved or deleted, and while fewer random peds live than the zone allows, one more ped (or a
// gang group) is made on the footpaths where the player does not see it appear. It also makes
// the drivers of traffic vehicles and the peds of a given type the other subsystems ask for,
// keeps the live peds counted by type and reads the ped groups ("DATA\PEDGRP.DAT").
#pragma once

#include <array>
#include <cstdint>

#include "core/Vector.h"

class CDummy;
class CEntity;
class CObject;
class CPed;
class CVehicle;

// What the population asks of the camera, the cutscenes and the scripts, which stand above it.
// The game sets it at start-up; unset, the camera's distance factor is 1.0, no cutscene runs and
// clearing the space around a moved entity does nothing.
struct CPopulationLinks
{
    // The camera's draw-distance factor k: 70 over the field of view in degrees, times 4/3 in the
    // widescreen setting, 1.0 during cutscenes.
    float (*getDistanceFactor)() = nullptr;
    bool (*isCutsceneRunning)() = nullptr;
    // Clears the space around the point for the entity, as for a mission's own entity.
    void (*clearSpaceForEntity)(const CVector& point, CEntity* entity) = nullptr;

    float DistanceFactor() const { return getDistanceFactor ? getDistanceFactor() : 1.0f; }
    bool IsCutsceneRunning() const { return isCutsceneRunning && isCutsceneRunning(); }
    void ClearSpaceForEntity(const CVector& point, CEntity* entity) const
    {
        if (clearSpaceForEntity)
            clearSpaceForEntity(point, entity);
    }
};

// One of the eight fixed places where the city's levels meet: the box about the crossing, two
// points on level B's side and two on level A's.
struct CLevelTransition
{
    int32_t levelA = 0;
    int32_t levelB = 0;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    CVector point1, point2;  // level B's side
    CVector point3, point4;  // level A's side
};

class CPopulation
{
public:
    static constexpr int32_t kNumPedGroups = 31;
    static constexpr int32_t kModelsPerGroup = 8;
    static constexpr int32_t kNumTransitions = 8;
    static constexpr int32_t kNumGangs = 9;
    static constexpr int32_t kDefaultMaximumPeds = 25;
    static constexpr int32_t kCarPedFallbackModel = 7;  // the model of a ped made for a car
    static constexpr int32_t kPedGroupLineSize = 1024;  // a ped group line is cut there
    // The zone density values the population reads.
    static constexpr int32_t kPedDensityValue = 0;
    static constexpr int32_t kExtraPedDensityValue = 17;
    static constexpr int32_t kCopChanceValue = 18;
    static constexpr int32_t kFirstGangChanceValue = 19;  // 19..27, gangs 1..9
    static constexpr int32_t kPedGroupValue = 28;

    // The civilian models of each ped group (row n is group n, the ped group of a zone's
    // densities); -1 where no model is named. No group has models until the ped groups are read.
    static std::array<std::array<int32_t, kModelsPerGroup>, kNumPedGroups> pedGroups;

    // The live peds by ped type, kept by the peds themselves (UpdatePedCount).
    static int32_t civMaleCount;                       // types 4 (CIVMALE) and 18 (CRIMINAL)
    static int32_t civFemaleCount;                     // types 5 (CIVFEMALE) and 20 (PROSTITUTE)
    static int32_t copCount;                           // type 6
    static std::array<int32_t, kNumGangs> gangCounts;  // types 7..15, one per gang
    static int32_t emergencyCount;                     // types 16 (EMERGENCY) and 17 (FIREMAN)
    static int32_t type22Count;                        // type 22
    // Worked out from the counts before each generation; code that reads them sees the values of
    // the last generation.
    static int32_t civTotal;   // civil male + civil female
    static int32_t gangTotal;  // the nine gang counts
    static int32_t liveTotal;  // civil + gang + cop + emergency + type 22
    // The peds the scripts made or took for a mission (creator 2), kept by the script commands.
    static int32_t missionPedCount;
    // The most random peds kept: 25, or from the density settings file.
    static int32_t maximumPeds;
    // The script's scale of the ped target (1.0), and the density settings file's (0.5..3.0).
    static float pedDensityMultiplier;
    static float densityFilePedFactor;
    // -1 none; set by the scripts, reset by kill frenzies: a type above 0 replaces the type a
    // generation chose.
    static int32_t forcedPedType;
    // Updates until the first fill: 2 after Initialise.
    static uint8_t firstFillCountdown;
    // Where the peds and the first car of a level change are put, the second corner for cars,
    // and the forward axis of the cars moved (a unit vector).
    static CVector transitionDestination;
    static CVector transitionSecondPoint;
    static CVector transitionDirection;

    static const CLevelTransition kTransitions[kNumTransitions];

    static void SetLinks(const CPopulationLinks& links);
    static const CPopulationLinks& GetLinks() { return sLinks; }

    // Every count at 0, forced type -1, the script's multiplier 1.0, the first fill two updates
    // away; the ped groups read and the transition chosen for a change from level 2 to level 1
    // about the default point. Game start and each new game.
    static void Initialise();
    // The groups without models, every count and setting as the program starts.
    static void Shutdown();
    // Reads "PEDGRP.DAT" (folder "DATA"), line by line, each cut at 1024 characters: carriage
    // returns and commas are blanks, characters below "!" part the names, a name beginning with
    // "#" ends the line. A line of eight names fills the next row; a shorter one is overwritten by
    // the next line; at most eight names of a line are read and rows past the 31st are ignored.
    // A name that names no ped model stores -1 (traced). A file that cannot be read leaves the
    // table as it is.
    static void ReadPedGroups();

    // The per-frame work: removal and the object swaps, the level transitions, then the first
    // fill or one generation attempt. Nothing while a replay plays back.
    static void Update();
    // 50 generation attempts, the first time the countdown runs out.
    static void FillAtStart();
    // One generation attempt with a distance band for points the camera sees (visibleMin ..
    // visibleMax) and one for points it does not (hiddenMin .. hiddenMax): a forced cop when the
    // police are short of cars, else one more ped or gang group while fewer live than the target,
    // the kind rolled by the zone's densities.
    static void AddToPopulation(float visibleMin, float visibleMax, float hiddenMin, float hiddenMax);
    // The totals above, worked out from the counts.
    static void UpdateTotals();
    // The ped target of the zone's densities: (value 0 + value 17) x road density x both
    // multipliers, at most maximumPeds.
    static int32_t PedTarget(const uint16_t* densityValues);
    // The removal of far peds and the object and dummy swaps of this frame's slice.
    static void ManagePopulation();
    // f: 1.0 on foot; in a vehicle its horizontal speed + 0.9, within 1.0..1.5.
    static float DensityFactor();

    // A ped of the class for the type at the position, upright and in the world: a civilian for
    // types 4, 5, 7..15, 18 and 20 (a gang member armed with one of its gang's weapons, a
    // civilian with a random one while the arming cheat is on), a policeman of the kind `model`
    // for 6, a rescue worker for 16 and 17. Null for any other type ("Unknown ped type, AddPed,
    // Population") and when the ped pool is full.
    static CPed* AddPed(int32_t pedType, int32_t model, const CVector& position);
    // A ped made for the vehicle by its model (a fireman, a medic, an officer of the kind, a
    // gang member, else a civilian of the zone's ped group who fits the vehicle's class), at its
    // position, without collision, sitting with its clips paused; seating it is the caller's
    // work. Null when no ped could be made (the ped pool full).
    static CPed* AddPedInCar(CVehicle* vehicle);
    // Takes the ped out of the world and deletes it (its destructor lowers its count).
    static void RemovePed(CPed* ped);
    // One more (remove false) or one fewer (remove true) live ped of the type; the players and
    // types 19 and 21 are not counted, and a type outside 0..22 is reported ("Unknown ped type,
    // UpdatePedCount, Population").
    static void UpdatePedCount(int32_t pedType, bool remove);

    // Always cop kind 0.
    static int32_t ChooseCopKind();
    // A civilian model of the ped group: one of its row's eight places at random; -1 for a group
    // outside 0..30 or an empty place.
    static int32_t ChooseCivilianModel(int32_t pedGroup);
    // One of the gang's two ped models 10 + 2g and 11 + 2g by its model override; -1 for a gang
    // outside 0..8.
    static int32_t ChooseGangModel(int32_t gang);

    // Replaces a placed dummy by a live object built from it when TestSafeToConvertDummyToObject
    // agrees: the dummy is removed from the world and deleted, the object added. A breakable-glass
    // model's object is hidden; a "bouy" leaves its rest, sinks at 0.001 and joins the moving
    // list. The object, or null (nothing changed) when it is not safe or the Objects pool is full.
    static CObject* ConvertDummyToObject(CDummy* dummy);
    // Replaces a live object by a dormant object at the object's placement matrix: the object is
    // removed from the world and deleted, the dormant object added. When the Dummys pool is full
    // nothing changes and the answer is false (the object is tried again later).
    static bool ConvertObjectToDummy(CObject* object);
    // Every object of the object pool that the game may remove (IsDeletable) back to its dummy,
    // last slot first; restart.
    static void ConvertAllObjectsToDummies();
    // No vehicle or ped touches the sphere of the object model's radius about its placement.
    static bool TestSafeToConvertObjectToDummy(CObject* object);
    // No vehicle in the sectors under the dummy's box collides with the dummy's collision model.
    static bool TestSafeToConvertDummyToObject(CDummy* dummy);

    // Chooses where a level change puts peds and cars: the transition whose box holds the point
    // (the default point (690, -920, 42) or the player's), else the nearest for the two levels,
    // else record 0 for level 1 and record 4 for level 3; the destination, second point and
    // direction on the side of `toLevel`. Nothing changes when none is found.
    static void SelectLevelTransition(int32_t fromLevel, int32_t toLevel, int32_t useDefaultPoint);
    // The last transition whose box strictly holds the point, or -1; the level 0 inside a box,
    // else the zones' level at the point.
    static void FindTransitionBox(const CVector& point, int32_t& index, int32_t& level);
    // The point lies in (bounds included) one of the eight boxes.
    static bool IsPointInTransitionBox(const CVector& point);
    // Of the transitions between the two levels (either way round), the one whose box centre lies
    // nearest the point in x and y; -1 when none.
    static void FindNearestTransitionBox(const CVector& point, int32_t& index, int32_t fromLevel, int32_t toLevel);
    // Cars (frames 1 modulo 8) and peds (5 modulo 8) in a level that is neither shared nor
    // loaded are deleted or moved to the transition's points.
    static void ManageLevelTransitions();

private:
    // Every count and total at 0.
    static void ClearCounts();
    static CPopulationLinks sLinks;
};
