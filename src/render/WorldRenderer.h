// CWorldRenderer: the render lists built each frame from the sectors the camera sees, and the
// passes that draw them.
//
// Once a drawn frame BuildRenderLists lays the camera's view pyramid onto the sector grid and
// visits every sector its ground footprint touches. Each entity there is classified by its
// level-of-detail distances and the camera frustum: drawn now (the visible list), drawn late and
// far to near (the see-through entity list of CRenderPlugins), only prepared because it stands
// near but out of view (the near-unseen list), or its model is asked of the streamer first. The
// scan marks what it handled with the world's one scan mark, so an entity in several sectors (or
// also in a big-building list) is handled once a frame.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "render/SortedEntityList.h"

class CEntity;
class CPtrNodeList;
class CVector2D;
class CWorldSector;

// What CWorldRenderer::ClassifyEntity decides for an entity.
enum EntityVisibility : int32_t
{
    ENTITY_INVISIBLE = 0,  // nothing is listed
    ENTITY_VISIBLE = 1,    // goes to the visible list
    ENTITY_OFFSCREEN = 2,  // in range but out of view, or handled elsewhere
    ENTITY_STREAM_IN = 3,  // in range, but its model must be loaded first
};

class CWorldRenderer
{
public:
    static constexpr int32_t kVisibleCapacity = 2000;
    static constexpr int32_t kNearUnseenCapacity = 150;
    static constexpr int32_t kNearUnseenLimit = 149;  // the near-unseen count never passes it
    static constexpr int32_t kBoatCapacity = 40;

    using SectorScan = void (*)(CWorldSector* sector);

    static CEntity* visibleEntities[kVisibleCapacity];  // drawn this frame, in list order
    static int32_t visibleCount;
    static CEntity* nearUnseenEntities[kNearUnseenCapacity];  // near the camera, not drawn: prepared only
    static int32_t nearUnseenCount;
    static CSortedEntityList boatList;  // boats by squared distance, drawn far to near before the water
    static CVector cameraPosition;      // every distance of the lists is measured from it
    static CEntity* specialEntity;      // the player's vehicle drawn last in the in-vehicle view, or null

    // ---- lifetime ------------------------------------------------------------------------------
    // Creates the boat list and sorts the big buildings first; level load.
    static void Init();
    // Frees the boat list and forgets the lists; game shutdown.
    static void Shutdown();

    // ---- the render lists ----------------------------------------------------------------------
    // Empties the lists, copies the camera's position and scans the world; every drawn frame.
    static void BuildRenderLists();
    // Lays the view pyramid of the render camera onto the sectors and fills the lists.
    static void ScanWorld();
    // Calls `scan` once for every sector a convex polygon (points in sector units, x then y)
    // touches, row by row from the lowest; points outside the grid or not finite are brought
    // into range first, and no sector outside 0..99 is ever visited.
    static void ScanPolygon(const CVector2D* points, int32_t count, SectorScan scan);
    // The change of x per unit of y along the edge from `a` to `b`; 0 for a level edge.
    static float InverseSlope(const CVector2D& a, const CVector2D& b);
    // The point where the ray from `from` through `to` comes down (or up) to z = `height`; the
    // point `to` itself when the ray never reaches that height.
    static CVector ProjectToHeight(const CVector& from, const CVector& to, float height);
    // The per-sector work of the three scans: the main one, the narrow near triangle (which
    // requests models more eagerly) and the one of a train underground (which requests none).
    static void ScanSectorNormal(CWorldSector* sector);
    static void ScanSectorNear(CWorldSector* sector);
    static void ScanSectorUnderground(CWorldSector* sector);
    // Adds to the visible list the big buildings of the list that are neither hidden by a cull
    // zone nor already handled this scan and that ClassifyBigBuilding draws.
    static void ScanBigBuildingList(CPtrNodeList& list);
    static EntityVisibility ClassifyEntity(CEntity* entity);
    // 1 when the big building is to be drawn now, else 0.
    static int32_t ClassifyBigBuilding(CEntity* entity);
    // Whether the entity may be drawn at all (cull zones hide it, or what it stands on).
    static bool TestEntityVisibility(CEntity* entity);

    // ---- streaming ahead -----------------------------------------------------------------------
    // Asks the streamer for the models of the entities in the view pyramid; the player's update.
    static void RequestModelsInView();
    static void RequestSectorModels(CWorldSector* sector);
    // Whether the entity stands near enough for its model to be asked for.
    static bool IsWithinStreamingRange(CEntity* entity);
    // Moves the big buildings to the heads of the sectors' building lists; Init and the game's
    // re-initialisation after a level change.
    static void SortBigBuildingsFirst();

    // ---- drawing -------------------------------------------------------------------------------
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
