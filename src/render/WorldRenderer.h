// CWorldRenderer: the render lists built each frame from the sectors the camera sees.
#pragma once

class CEntity;

class CWorldRenderer
{
public:
    // Creates the boat list and sorts the big buildings first; level load.
    static void Init();
    // Frees the boat list; game shutdown.
    static void Shutdown();
    // Builds the render lists from the camera; also after the map was read again.
    static void BuildRenderLists();
    // Lets every listed entity prepare to draw; every drawn frame.
    static void PrepareListed();
    // Draws the roads.
    static void DrawRoads();
    // Draws the visible entities.
    static void DrawVisibleEntities();
    // Draws the boats from far to near.
    static void DrawSortedBoats();
    // Draws the distance-sorted see-through list.
    static void DrawPluginAlphaList();
    // Draws the entity kept for last (the player's vehicle in the in-vehicle view).
    static void DrawSpecialEntity();
    // Draws one entity between its lighting hooks; a vehicle with its seated peds, and then its
    // see-through parts. A ped seated in a vehicle is left to its vehicle.
    static void DrawEntity(CEntity* entity);
};
