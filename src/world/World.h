// CWorld: the static container of everything placed in the world.
#pragma once

class CEntity;
class CVector;
struct CCollisionPoint;
struct CStoredGroundTriangle;

class CWorld
{
public:
    // ---- lifetime ------------------------------------------------------------------------------
    // Empties the sector lists and resets the world's state; level load.
    static void Init();
    // Removes and deletes what the world still holds; game shutdown.
    static void Shutdown();
    // Puts back what the restart clears (player, cutscene mode, level state); restart shutdown.
    static void ResetForRestart();
    // Empties every sector list without deleting the entities; map reload.
    static void ClearAllSectorLists();

    // Every moving entity's logic, the collision and separation passes, then the player; per frame.
    static void UpdateEntities();

    // ---- map set-up --------------------------------------------------------------------------------
    // Adds the 2D effects of the placed map models to the world; level load.
    static void AddEffectsForMap();
    // Sets every listed dummy onto the ground under it; level load and map reload.
    static void GroundListedDummies();

    // Links the entity into the world's lists.
    static void AddEntity(CEntity* entity);
    // Unlinks the entity from the world's lists.
    static void RemoveEntity(CEntity* entity);

    // ---- queries -----------------------------------------------------------------------------------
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
};
