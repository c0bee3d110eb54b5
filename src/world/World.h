// CWorld: the static container of everything placed in the world.
#pragma once

class CEntity;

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
};
