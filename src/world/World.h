// CWorld: the static container of everything placed in the world.
//
// The map is a grid of 100 x 100 square sectors of 40 units, stored row by row, spanning -2000 to
// +2000 in x and y (no vertical division). Each sector holds ten lists of pointers to the entities
// that overlap it, by kind: an entity is in the own list of the sector that holds the centre of
// its footprint and in the overlap list of its kind in every other sector the footprint covers.
// Big buildings live outside the grid, in one list per level; every physical entity that is not
// at rest is also on the moving list.
#pragma once

#include <cstdint>

#include "world/PtrNode.h"

class CEntity;
class CMatrix;
class CPed;
class CPhysicalEntity;
class CVector;
class CVehicle;
struct CCollisionBox;
struct CCollisionPoint;
struct CStoredGroundTriangle;

// The lists of a sector, in order: own and overlap list of each kind.
enum eSectorList : int32_t
{
    SECTOR_LIST_BUILDINGS = 0,  // buildings and treadables
    SECTOR_LIST_BUILDINGS_OVERLAP,
    SECTOR_LIST_OBJECTS,
    SECTOR_LIST_OBJECTS_OVERLAP,
    SECTOR_LIST_VEHICLES,
    SECTOR_LIST_VEHICLES_OVERLAP,
    SECTOR_LIST_PEDS,
    SECTOR_LIST_PEDS_OVERLAP,
    SECTOR_LIST_DUMMIES,
    SECTOR_LIST_DUMMIES_OVERLAP,
    SECTOR_LIST_COUNT
};

// What the world asks of the rooms above it: the cutscene whose actors it moves in cutscene mode
// (and drops at a restart), the chase recording's and the replay's steps, the messages' expiry in
// the update's order, and the audio entities of the vehicles and peds it holds and their
// collisions. src/game connects them at start-up; unset, no cutscene is loaded and none of its
// actors stands, no replay plays back, and nothing else is asked.
struct CWorldLinks
{
    // The actors' table: its slots, and the actor in a slot (null for an empty one).
    int32_t (*getCutsceneActorSlots)() = nullptr;
    CPhysicalEntity* (*getCutsceneActor)(int32_t slot) = nullptr;
    // Deletes the cutscene when one is loaded.
    void (*dropLoadedCutscene)() = nullptr;
    // The chase recording drives its recorded cars and steps its playback.
    void (*driveRecordedCars)() = nullptr;
    void (*updateChasePlayback)() = nullptr;
    // A replay plays back: it places everything, and nothing collides.
    bool (*isReplayPlaying)() = nullptr;
    // The briefs and big messages move on and expire.
    void (*processMessages)() = nullptr;
    // An audio entity (a handle, negative for none) is heard or not.
    void (*setAudioEntityActive)(int32_t handle, bool active) = nullptr;
    // Two entities met with the impulse and the larger squared speed of the two.
    void (*reportCollision)(CEntity* entityA, CEntity* entityB, uint8_t surfaceA, uint8_t surfaceB, float impulse,
                            float speedSquared) = nullptr;
};

class CWorldSector
{
public:
    CPtrNodeList lists[SECTOR_LIST_COUNT];
};

class CWorld
{
public:
    static constexpr int32_t kSectorColumns = 100;
    static constexpr int32_t kSectorRows = 100;
    static constexpr float kSectorSize = 40.0f;
    static constexpr int32_t kNumLevels = 4;  // 0 = all levels, 1..3 the city levels

    static CWorldSector sSectors[kSectorColumns * kSectorRows];
    static CPtrNodeList sBigBuildingLists[kNumLevels];  // by entity level
    static CPtrNodeList sMovingList;
    static uint16_t sScanMark;           // compared with the entities' visit marks by every scan
    static CEntity* sIgnoredEntity;      // skipped by the line-of-sight queries; none by default
    static bool sIncludeDeadPeds;        // line casts test the dead peds' lists too
    static bool sSecondLogicPass;        // the world update's switches
    static bool sCollisionPhase;
    static bool sSeparationPhase;
    static bool sCutsceneMode;

    // ---- lifetime ------------------------------------------------------------------------------
    // Clears the ignored entity and every switch; level load. The lists are empty from program
    // start and after Shutdown.
    static void Init();
    // Removes and deletes every entity in the lists, traces and flushes any list still not empty
    // and flushes the moving list, and forgets the last query's ignored entity and dead-ped
    // choice; game shutdown.
    static void Shutdown();
    // The calls the world makes into the rooms above (src/game sets them).
    static void SetLinks(const CWorldLinks& links);
    static const CWorldLinks& GetLinks();
    // Ends the cutscene and the projectiles, purges temporary and script objects, turns placed
    // objects back to dummies, and removes and deletes every ped, plane and vehicle; restart.
    static void ResetForRestart();
    // Removes and deletes every building, object and dummy and empties their lists; map reload.
    static void ClearAllSectorLists();

    // ---- the frame's update ------------------------------------------------------------------
    // Every moving entity's skeleton and logic, the collision and separation passes, the peds in
    // vehicles, then the player; every eighth frame the peds and vehicles fallen below the map are
    // brought back. In cutscene mode only the cutscene's objects are stepped. Per frame.
    static void UpdateEntities();
    // Takes the entity out of the world and deletes it: a ped through the population, except the
    // focus player's own ped (GetPlayerPed), which only leaves the world.
    static void RemoveAndDelete(CEntity* entity);
    // Every ped below z -100, last pool slot first: a random one is removed, any other put 2.0
    // above the nearest ped path node, at rest. Without a node it stays where it is.
    static void RescuePedsBelowMap();
    // Every vehicle below z -100, last slot first: a mission vehicle and the player's are put 3.0
    // above the nearest car path node, at rest; traffic and parked vehicles are removed.
    static void RescueVehiclesBelowMap();
    // Takes a node out of the moving list and frees it; an update walking the list goes on past
    // it, whichever entity's step took it out.
    static void DeleteMovingNode(CPtrNode* node);

    // ---- area operations (WorldAreas.cpp); pools are walked from the last slot down ------------
    // An explosion's push and damage on the vehicles, peds and objects of the sectors the radius
    // reaches (their own lists): statics knocked loose above their uproot limit (glass shattered
    // or cracked, a hydrant bursting), the rest pushed by the power and damaged; the culprit's
    // victims among the peds report it.
    static void BlastEntities(const CVector& centre, float radius, float power, CEntity* culprit,
                              bool shortenBlowUpTimers);
    static void BlastEntitiesList(CPtrNodeList& list, const CVector& centre, float radius, float power,
                                  CEntity* culprit, bool shortenBlowUpTimers);
    // Sets alight the peds (alive, on foot) or the vehicles (not wrecked) within `halfSize` of the
    // point across and 5 up or down that are not burning and not fire-proof.
    static void IgnitePedsNear(float x, float y, float z, float halfSize, CEntity* culprit);
    static void IgniteVehiclesNear(float x, float y, float z, float halfSize, CEntity* culprit);
    // Puts out the fires of the vehicles nearer than the radius (first slot first).
    static void DouseVehiclesNear(float x, float y, float z, float radius);
    // Removes the deletable peds and the removable vehicles (with their occupants) within the
    // radius across, the temporary objects, fires, vehicle fires and explosions within it, and
    // with `alsoProjectilesAndShadows` every projectile and permanent shadow.
    static void ClearArea(const CVector& centre, float radius, bool alsoProjectilesAndShadows);
    // The vehicle's driver and passengers removed by the population, the vehicle out of the
    // traffic's keeping and the world, and deleted.
    static void RemoveVehicleWithOccupants(CVehicle* vehicle);
    // The same for the vehicles, or the peds, whose position lies in the box (bounds included).
    static void ClearVehiclesFromBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    static void ClearPedsFromBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // A garage door moves in the rectangle: the police cars closing in on the player and the peds
    // hunting the player or on their way into the player's car that stand within 10 of it stop
    // going at the player; a police car wait 2 s, and one already touching the rectangle cannot
    // drive on towards its middle.
    static void WarnTrafficOfObstacle(float minX, float minY, float maxX, float maxY);
    // The flag every vehicle carries for the player state and the scripts (can be damaged).
    static void SetFlagOnAllVehicles(bool value);
    // Stops every vehicle with a law officer aboard.
    static void HaltFlaggedVehicles();
    // Before the entity is deleted: no ped, vehicle or object keeps it as a contact, no ped stands
    // on it and no vehicle keeps it.
    static void ForgetEntityEverywhere(CEntity* entity);
    // Stands street furniture on the ground below it (its collision box's bottom on it) and floats
    // a buoy with 30 % of its height under water where the water lies above the ground. An entity
    // with no ground below it stays where it stands.
    static void GroundOneEntity(CEntity* entity);

    // ---- map set-up ----------------------------------------------------------------------------
    // Adds the 2D effects of the placed map models to the world; level load.
    static void AddEffectsForMap();
    // Sets every listed dummy onto the ground under it; level load and map reload.
    static void GroundListedDummies();

    // ---- entities ------------------------------------------------------------------------------
    // Into the world: a ped's or vehicle's audio entity is switched on; a big building goes to its
    // level's list, anything else links itself into the sectors; a physical entity that is not
    // at rest joins the moving list.
    static void AddEntity(CEntity* entity);
    // The other way round: the entity leaves every list AddEntity put it in.
    static void RemoveEntity(CEntity* entity);

    // ---- queries -------------------------------------------------------------------------------
    // The kinds a query looks at come as five switches, always in the order buildings, vehicles,
    // peds, objects, dummies; within a sector the lists go in that order, each kind's own list
    // before its overlap list. Line and vertical queries clamp the sectors they reach to the grid;
    // a query given a coordinate that is not a finite number finds nothing. Every query visits an
    // entity once, by the scan mark; none may be started from inside another.

    // True when the segment hits an entity of the selected kinds; the hit nearest to the start
    // goes to `point` and `entity` (none without a hit). With `ignoreSeeThrough` see-through
    // surfaces do not count; with `cameraObstaclesOnly` an object counts only when it is an
    // obstacle for the camera (IsOrdinaryEntity false). The ignored entity is never hit; with
    // the dead-peds switch dead peds are hit lying down, even without collision.
    static bool CastLine(const CVector& start, const CVector& end, CCollisionPoint& point, CEntity*& entity,
                         bool buildings, bool vehicles, bool peds, bool objects, bool dummies, bool ignoreSeeThrough,
                         bool cameraObstaclesOnly);
    // True when no entity of the selected kinds blocks the segment (peds by their model's own
    // collision model; the ignored entity never blocks it).
    static bool IsLineClear(const CVector& start, const CVector& end, bool buildings, bool vehicles, bool peds,
                            bool objects, bool dummies, bool ignoreSeeThrough, bool cameraObstaclesOnly);
    // True when the vertical segment from the point to (x, y, endZ) hits an entity of the selected
    // kinds in the point's sector; the nearest hit as for CastLine. A triangle hit goes to
    // `triangle` when it is given.
    static bool CastDown(const CVector& point, float endZ, CCollisionPoint& hit, CEntity*& entity, bool buildings,
                         bool vehicles, bool peds, bool objects, bool dummies, bool ignoreSeeThrough,
                         CStoredGroundTriangle* triangle);
    // The height of the first building or dummy below (x, y, 1000); 20.0 over nothing.
    static float GroundHeightAt(float x, float y);
    // The height of the first building below the point; 0.0 over nothing (found false).
    static float GroundHeightBelow(float x, float y, float z, bool* found);

    // Gathers: up to `maximum` entities go to `entities` (which may be null) in the order they are
    // met, rows and then columns from low to high; `count` says how many. Of each entity its
    // position p and its bounding-sphere radius are looked at.
    // Those whose position lies within the radius (in x and y only with `only2D`).
    static void GatherNear(const CVector& centre, float radius, bool only2D, int16_t& count, int16_t maximum,
                           CEntity** entities, bool buildings, bool vehicles, bool peds, bool objects, bool dummies);
    // The same, of one model.
    static void GatherModelNear(int32_t model, const CVector& centre, float radius, bool only2D, int16_t& count,
                                int16_t maximum, CEntity** entities, bool buildings, bool vehicles, bool peds,
                                bool objects, bool dummies);
    // The same over one list (a level's big buildings, which lie in no sector): its entities of the
    // model within the radius go after the `count` already gathered, while there is room.
    static void GatherModelNearList(const CPtrNodeList& list, int32_t model, const CVector& centre, float radius,
                                    bool only2D, int16_t& count, int16_t maximum, CEntity** entities);
    // Those whose bounding sphere, taken at their position, touches the sphere (a circle with
    // `only2D`).
    static void GatherTouchingSphere(const CVector& centre, float radius, bool only2D, int16_t& count,
                                     int16_t maximum, CEntity** entities, bool buildings, bool vehicles, bool peds,
                                     bool objects, bool dummies);
    // Those whose bounding sphere, at their position, overlaps the box.
    static void GatherTouchingBox(const CVector& min, const CVector& max, int16_t& count, int16_t maximum,
                                  CEntity** entities, bool buildings, bool vehicles, bool peds, bool objects,
                                  bool dummies);
    // Those in the sector columns x0..x1 and rows y0..y1 whose bounding sphere overlaps the box,
    // given in the space of `matrix` about `origin`.
    static void GatherTouchingOrientedBox(const CCollisionBox& box, const CMatrix& matrix, const CVector& origin,
                                          int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t& count,
                                          int16_t maximum, CEntity** entities, bool buildings, bool vehicles,
                                          bool peds, bool objects, bool dummies);
    // The vehicles, peds and objects a mission script made that overlap the box.
    static void GatherScriptEntitiesInBox(const CVector& min, const CVector& max, int16_t& count, int16_t maximum,
                                          CEntity** entities, bool vehicles, bool peds, bool objects);
    // The first entity of the selected kinds whose collision model touches the sphere (a car
    // counts when the sphere reaches into the width of its box); null when none does. With
    // `touchPoint` given, the first point of contact goes there (for a car counted by its width, the
    // point of the sphere nearest the car's position).
    static CEntity* FirstEntityTouchingSphere(float x, float y, float z, float radius, CEntity* ignore,
                                              bool buildings, bool vehicles, bool peds, bool objects, bool dummies,
                                              bool cameraObstaclesOnly, CVector* touchPoint = nullptr);
    // False for garage doors and for objects whose object data make them obstacles for the camera.
    static bool IsOrdinaryEntity(const CEntity* entity);

    // The sectors a segment crosses, in order from its start: visit(x, y, context) for each until
    // it answers true (then true). Columns and rows are clamped to the grid.
    using SectorVisit = bool (*)(int32_t x, int32_t y, void* context);
    static bool ForEachSectorAlongSegment(const CVector& start, const CVector& end, SectorVisit visit, void* context);

    // ---- sectors -------------------------------------------------------------------------------
    // The column of a world x (x / 40 + 50, truncated toward zero) and the row of a world y,
    // clamped to the grid: beyond +-2000 the edge sectors hold what stands there.
    static int32_t GetSectorX(float x);
    static int32_t GetSectorY(float y);
    // The same without the clamp (for a point that may stand beyond the grid, whose scans clamp
    // each index they reach); coordinates far beyond it, and undefined ones, give -1000 or 1000.
    static int32_t GetSectorIndexUnclamped(float coordinate);
    // A column or row index brought into 0..99.
    static int32_t ClampSectorIndex(int32_t index);
    // The sector of a column and row inside the grid.
    static CWorldSector* GetSector(int32_t x, int32_t y) { return &sSectors[y * kSectorColumns + x]; }
    // The own list of an entity type (SECTOR_LIST_BUILDINGS for buildings ...), its overlap list
    // one further; -1 for a type that has none.
    static int32_t OwnListOfType(uint8_t entityType);
    // The big-building list of a level; null for a level outside 0..3.
    static CPtrNodeList* GetBigBuildingList(int32_t level);

    // ---- scans ---------------------------------------------------------------------------------
    // Sets the visit mark of every entity in the own lists of every sector to 0.
    static void ResetVisitMarks();
    // The scan mark of a new scan: the next number, or 1 after every visit mark was reset when the
    // mark had reached 0xFFFF. A scan marks each entity it handles with it and skips those already
    // marked, so an entity listed in several sectors is handled once.
    static uint16_t AdvanceScanMark();

private:
    // The next node the update's walk over the moving list steps to; none outside a walk.
    static CPtrNode* sNextMovingNode;
    // Calls step(entity) for every entity on the moving list, from its head; entities that join
    // during the walk are not reached.
    template <class Step> static void WalkMovingList(Step step);
};


// The height of the first building or dummy surface above the point; 20.0 when there is none
// (found false, or, without `found`, the coordinates are told to the debug output).
float FindGroundZFor3DCoord(float x, float y, float z, bool* found);
