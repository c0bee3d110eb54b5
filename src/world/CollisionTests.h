// CCollisionTests: the collision questions asked of collision models: primitive against primitive,
// lines against a whole model (line of sight, bullets, ground probes) and one entity's model
// against another's for the physics; the triangle planes of the most recently used models; the
// switch of the city level as the player moves between the islands; and the models built into the
// game that code refers to directly.
//
// Touches tests answer yes or no. Hits tests also fill a CCollisionPoint and improve a best value
// the caller keeps across calls: a squared distance for spheres (start with kFarAway), the
// fraction along the line from its first point for lines (normally start with 1.0); a hit counts
// only when it is better. The first side of a point is the moving sphere or line (surface and
// piece 0 for lines), the second the primitive hit, and the normal points away from the second.
// A line without length hits nothing, and neither does a triangle without area.
#pragma once

#include <cstdint>

#include "world/CollisionPrimitives.h"

class CColModel;
class CMatrix;
class CPtrNodeList;
class CWorldSector;

// A node of the triangle-plane cache; the model it serves keeps it behind its planes.
struct CColModelCacheNode
{
    CColModel* model = nullptr;
    CColModelCacheNode* previous = nullptr;
    CColModelCacheNode* next = nullptr;
};

// What the level switch asks of the rooms above the world, in the order the switch makes the
// calls (its welcome screen and splash it shows through CLoadingScreen). src/game connects them at
// start-up; unset, each does nothing and no cutscene is loaded or running.
struct CCollisionTestsLinks
{
    bool (*isCutsceneLoaded)() = [] { return false; };   // holds the switch back
    bool (*isCutsceneRunning)() = [] { return false; };  // no splash is loaded while one runs
    void (*syncPreviousTime)() = [] {};
    void (*setEffectsFadeVolume)(uint8_t volume) = [](uint8_t) {};
    void (*stopPadZeroShake)() = [] {};
    void (*runAudioFrame)() = [] {};
    void (*selectLevelTransition)(int32_t fromLevel, int32_t toLevel, int32_t kind) = [](int32_t, int32_t, int32_t) {};
    void (*removeUnneededIslandLods)(int32_t level) = [](int32_t) {};
    void (*removeLevelBigBuildings)(int32_t level) = [](int32_t) {};
    void (*freeOtherLevelsCollision)(int32_t level) = [](int32_t) {};
    void (*prepareForBulkLoad)() = [] {};
    void (*loadLevelCollision)(int32_t level) = [](int32_t) {};
    void (*emptyReplayBuffer)() = [] {};
    void (*removeOtherLevelsBigBuildings)(int32_t level) = [](int32_t) {};
    void (*removeOtherLevelsModels)(int32_t level) = [](int32_t) {};
    void (*requestLevelBigBuildings)(int32_t level) = [](int32_t) {};
    void (*flushModelRequests)(bool priorityOnly) = [](bool) {};
    void (*removeOtherLevelsWhenLoaded)(int32_t level) = [](int32_t) {};
    void (*updateTimer)() = [] {};
};

class CCollisionTests
{
public:
    // ---- built-in models (level 0, static arrays, spheres only) --------------------------------
    static constexpr int32_t kNumCutsceneModels = 5;  // for the special models 185..189
    static constexpr int32_t kNumGenericModels = 8;   // models 190..197
    static constexpr int32_t kFirstGenericModelId = 190;

    static CColModel hierarchyBoundsModel;                // every hierarchy model
    static CColModel cutsceneModels[kNumCutsceneModels];  // bounds set from the clump later
    static CColModel pedModel;                            // every ped model, standing
    static CColModel lyingModel;                          // a ped lying down
    static CColModel fallenPedModel;                      // lines and melee against peds on the ground
    static CColModel genericModels[kNumGenericModels];    // A..H for the models 190..197

    // Fills the built-in models; run once during the core set-up at program start (and harmless
    // when run again).
    static void BuildBuiltInModels();
    // The built-in model of a generic model id 190..197; null for any other id.
    static CColModel* GetGenericModel(int32_t id);

    // ---- limits ----------------------------------------------------------------------------------
    static constexpr float kFarAway = 1.0e24f;  // the starting best of sphere tests
    static constexpr uint8_t kSeeThroughSurface1 = 7;
    static constexpr uint8_t kSeeThroughSurface2 = 8;
    static constexpr int32_t kCacheNodes = 200;
    // CollideTwoModels takes at most these of the first model and, near it, of the second; the
    // rest is left out (and traced once per model).
    static constexpr int32_t kMaxSpheresA = 128;
    static constexpr int32_t kMaxLinesA = 16;
    static constexpr int32_t kMaxSpheresB = 128;
    static constexpr int32_t kMaxBoxesB = 32;
    static constexpr int32_t kMaxTrianglesB = 600;

    // ---- primitive tests (operands in the order of the name) ---------------------------------------
    // False when on any axis centre + radius < min or centre - radius > max.
    static bool SphereOverlapsBox(const CCollisionSphere& sphere, const CCollisionBox& box);
    static bool SphereHitsSphere(const CCollisionSphere& a, const CCollisionSphere& b, CCollisionPoint& point,
                                 float& best);
    // A centre inside the box gives the point one unit from the centre, against the direction
    // from the box's middle, and leaves best as it was.
    static bool SphereHitsBox(const CCollisionSphere& sphere, const CCollisionBox& box, CCollisionPoint& point,
                              float& best);
    static bool SphereTouchesTriangle(const CCollisionSphere& sphere, const CVector* vertices,
                                      const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane);
    static bool SphereHitsTriangle(const CCollisionSphere& sphere, const CVector* vertices,
                                   const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane,
                                   CCollisionPoint& point, float& best);
    // A line that starts inside the sphere neither touches nor hits it.
    static bool LineTouchesSphere(const CCollisionLine& line, const CCollisionSphere& sphere);
    static bool LineHitsSphere(const CCollisionLine& line, const CCollisionSphere& sphere, CCollisionPoint& point,
                               float& best);
    // True when an end lies strictly inside the box or the line crosses a face strictly inside it.
    static bool LineTouchesBox(const CCollisionLine& line, const CCollisionBox& box);
    // For a line whose two points share x and y.
    static bool VerticalLineTouchesBox(const CCollisionLine& line, const CCollisionBox& box);
    // The nearest face crossing; a line starting inside is taken where it leaves.
    static bool LineHitsBox(const CCollisionLine& line, const CCollisionBox& box, CCollisionPoint& point, float& best);
    // A crossing on an edge counts as inside.
    static bool LineTouchesTriangle(const CCollisionLine& line, const CVector* vertices,
                                    const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane);
    static bool LineHitsTriangle(const CCollisionLine& line, const CVector* vertices,
                                 const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane,
                                 CCollisionPoint& point, float& best);
    // For a vertical line; on a hit `stored` (when given) takes the triangle's vertices and
    // becomes valid.
    static bool VerticalLineHitsTriangle(const CCollisionLine& line, const CVector* vertices,
                                         const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane,
                                         CCollisionPoint& point, float& best, CStoredGroundTriangle* stored);
    // The distance from p to the segment a..b.
    static float PointSegmentDistance(const CVector& a, const CVector& b, const CVector& p);

    // ---- models at a matrix (lines in world space) --------------------------------------------------
    // True at the first sphere, box or triangle of the model the line touches.
    static bool TestLineAgainstModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel,
                                     bool ignoreSeeThrough);
    // The nearest hit on the model when it is nearer than best (point and normal in world space).
    static bool CastLineAtModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel,
                                CCollisionPoint& point, float& best, bool ignoreSeeThrough);
    // The same for a vertical line; a triangle hit goes to `stored` (in world space) when given.
    static bool CastDownAtModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel,
                                CCollisionPoint& point, float& best, bool ignoreSeeThrough,
                                CStoredGroundTriangle* stored);
    // Tests the vertical segment from the point down to lowZ against the stored triangle: the
    // crossing goes to hitOut; a miss makes the record invalid.
    static bool TestStoredGroundTriangle(const CVector& point, float lowZ, CVector& hitOut,
                                         CStoredGroundTriangle& stored);
    // Model A's spheres and lines against model B: one point (the nearest) for each sphere of A
    // that hits B, at most maxPoints, in world space; their number. The hit of A's line i goes
    // to linePoints[i] when it is nearer than lineFractions[i], which the caller starts (the
    // arrays hold one place for each of A's lines, at most kMaxLinesA).
    static int32_t CollideTwoModels(const CMatrix& matrixA, const CColModel& modelA, const CMatrix& matrixB,
                                    CColModel& modelB, CCollisionPoint* points, int32_t maxPoints,
                                    CCollisionPoint* linePoints, float* lineFractions);

    // ---- the triangle-plane cache ------------------------------------------------------------
    // Builds the cache of free nodes and sets the collision level to 0; level load.
    static void Init();
    // Frees the planes of the models in the cache and the nodes; game shutdown.
    static void Shutdown();
    // Makes the model's triangle planes available, as the most recently used; the least
    // recently used model gives up its planes when no node is free. False, with no planes, when
    // they cannot be allocated (or the model has no triangles).
    static bool GetTrianglePlanes(CColModel& colModel);
    // A node the model no longer needs goes back to the free nodes.
    static void ReleaseCacheNode(CColModelCacheNode* node);

    // ---- the level switch --------------------------------------------------------------------------
    static int32_t collisionLevel;  // the level whose collision data and big buildings are loaded

    // The per-frame level switch (from 2000 ms of game time, while no cutscene is loaded).
    static void Update();
    // The first non-zero collision level among the entities of the list (entities without a
    // collision model are passed over); 0 when none.
    static int32_t LevelOfList(const CPtrNodeList& list);
    // LevelOfList over the building, object and dummy lists of the sector, own before overlap.
    static int32_t LevelOfSector(const CWorldSector& sector);
    // Shows the welcome screen twice with the level's zone name.
    static void ShowLevelLoadingScreen(int32_t level);
    // Switches the collision level to the current level when the player may switch and the map
    // around the player belongs to the new level.
    static void SwitchLevelFromPosition(bool fromThresholds);
    // The calls the switch makes into the rooms above (src/game sets them).
    static void SetLinks(const CCollisionTestsLinks& links);
};

// Brings the collision data and the splash in line with the current level; after a saved game was
// loaded, by replays and the scene editor.
void SwitchActiveLevel();
