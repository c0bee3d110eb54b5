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
class CVector;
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
    // and flushes the moving list; game shutdown.
    static void Shutdown();
    // Ends the cutscene and the projectiles, purges temporary and script objects, turns placed
    // objects back to dummies, and removes and deletes every ped, plane and vehicle; restart.
    static void ResetForRestart();
    // Removes and deletes every building, object and dummy and empties their lists; map reload.
    static void ClearAllSectorLists();

    // Every moving entity's logic, the collision and separation passes, then the player; per frame.
    static void UpdateEntities();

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
    // True when the segment hits an entity of the selected kinds; the hit nearest to the start
    // goes to `point` and `entity`. With `ignoreSeeThrough` see-through surfaces do not count;
    // with `cameraObstaclesOnly` an object counts only when it is an obstacle for the camera.
    static bool CastLine(const CVector& start, const CVector& end, CCollisionPoint& point, CEntity*& entity,
                         bool buildings, bool vehicles, bool peds, bool objects, bool dummies, bool ignoreSeeThrough,
                         bool cameraObstaclesOnly);
    // True when the vertical segment from the point to (x, y, endZ) hits an entity of the selected
    // kinds in the point's sector; the nearest hit as for CastLine. `triangle` may be null.
    static bool CastDown(const CVector& point, float endZ, CCollisionPoint& hit, CEntity*& entity, bool buildings,
                         bool vehicles, bool peds, bool objects, bool dummies, bool ignoreSeeThrough,
                         CStoredGroundTriangle* triangle);
    // The z of the first building below the point, from it down to -1000; 0.0 with `found`
    // (may be null) false when there is none.
    static float GroundHeightBelow(float x, float y, float z, bool* found);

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
};
