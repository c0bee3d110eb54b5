#include "render/WorldRenderer.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/Rect.h"
#include "core/Vector2D.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"
#include "render/RenderPlugins.h"
#include "render/SceneLights.h"
#include "render/Shadows.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Vehicle.h"
#include "world/Building.h"
#include "world/Entity.h"
#include "world/LinkedNodes.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"

CEntity* CWorldRenderer::visibleEntities[kVisibleCapacity] = {};
int32_t CWorldRenderer::visibleCount = 0;
CEntity* CWorldRenderer::nearUnseenEntities[kNearUnseenCapacity] = {};
int32_t CWorldRenderer::nearUnseenCount = 0;
CSortedEntityList CWorldRenderer::boatList;
CVector CWorldRenderer::cameraPosition;
CEntity* CWorldRenderer::specialEntity = nullptr;

namespace {

// The view pyramid: the far corners are cut back to this depth for the scans beyond it.
constexpr float kScanDepth = 300.0f;
// The near triangle is this share of the 300-unit one across, as deep.
constexpr float kNearTriangleWidth = 0.2f;
// The top-down views scan what their corner rays show at this height.
constexpr float kTopDownGroundHeight = -100.0f;
// An entity out of view is still prepared when it stands this close in x and in y.
constexpr float kNearUnseenReach = 65.0f;
// Beyond this distance an atomic model is drawn by the atomic of its whole draw distance.
constexpr float kLodSwitchDistance = 330.0f;
// Past its draw distance an atomic model fades out over this band.
constexpr float kFadeBand = 20.0f;
// How far past their draw distance models are asked for: no-fade models pop in, so nearer.
constexpr float kNoFadeRequestReach = 30.0f;
constexpr float kRequestReach = 50.0f;
// While a visible model is missing, the main scan holds its requests once this many wait.
constexpr int32_t kRequestsBeforeHolding = 10;
// The player's vehicles of these models are never drawn in the in-vehicle view.
constexpr int16_t kOwnViewHiddenModels[] = {122, 127};
// Polygon points are brought within this many sector units of the grid before the scan: far
// enough that no view shape changes where it crosses the grid, near enough for any arithmetic.
constexpr double kPolygonBound = 1.0e6;
constexpr int32_t kMaxPolygonPoints = 8;

constexpr eWellKnownModel kGlassModels[] = {WKM_GLASSFX1,  WKM_GLASSFX2,    WKM_GLASSFX3,    WKM_GLASSFX4,
                                            WKM_GLASSFX55, WKM_GLASSFXSUB1, WKM_GLASSFXSUB2, WKM_GLASSFX_COMPOSH};

bool gVisibleFullTraced = false;  // the full visible list was traced this level

// ---- the view pyramid ------------------------------------------------------------------------------

// The camera's place (its frame's modelling matrix, or its own placement without a frame), the
// nine points of the pyramid in the world, and its far clip.
struct ViewPyramid
{
    enum
    {
        APEX = 0,
        FAR_CORNERS = 1,  // 1..4
        SCAN_LEFT = 5,    // the chosen corner pair at depth 300
        SCAN_RIGHT = 6,
        NEAR_LEFT = 7,  // the same, narrowed
        NEAR_RIGHT = 8,
        POINTS = 9
    };
    kit::V3d points[POINTS];
    float farClip = 0.0f;
};

bool BuildViewPyramid(ViewPyramid& pyramid)
{
    kit::Camera* camera = TheCamera.renderCamera;
    if (!camera)
        return false;
    const kit::Matrix& placement = GetCameraModellingMatrix(*camera);
    const kit::V2d window = kit::CameraGetViewWindow(camera);
    const float f = kit::CameraGetFarClipPlane(camera);
    const float wx = window.x * f;
    const float wy = window.y * f;
    kit::V3d p[ViewPyramid::POINTS];
    p[1] = {-wx, wy, f};
    p[2] = {wx, wy, f};
    p[3] = {wx, -wy, f};
    p[4] = {-wx, -wy, f};
    // Looking upward, the lower corners reach the ground first.
    const bool lookingUp = placement.at.z > 0.0f;
    const kit::V3d& left = lookingUp ? p[4] : p[1];
    const kit::V3d& right = lookingUp ? p[3] : p[2];
    const float s = kScanDepth / f;
    p[5] = {left.x * s, left.y * s, left.z * s};
    p[6] = {right.x * s, right.y * s, right.z * s};
    p[7] = {p[5].x * kNearTriangleWidth, p[5].y * kNearTriangleWidth, p[5].z};
    p[8] = {p[6].x * kNearTriangleWidth, p[6].y * kNearTriangleWidth, p[6].z};
    kit::TransformPoints(pyramid.points, p, ViewPyramid::POINTS, placement);
    pyramid.farClip = f;
    return true;
}

CVector ToVector(const kit::V3d& v)
{
    return CVector(v.x, v.y, v.z);
}

// A world x or y in sector units (not yet truncated).
float SectorUnits(float world)
{
    return world * 0.025f + 50.0f;
}

void ScanTriangle(const ViewPyramid& pyramid, int a, int b, CWorldRenderer::SectorScan scan)
{
    const CVector2D points[3] = {
        {SectorUnits(pyramid.points[ViewPyramid::APEX].x), SectorUnits(pyramid.points[ViewPyramid::APEX].y)},
        {SectorUnits(pyramid.points[a].x), SectorUnits(pyramid.points[a].y)},
        {SectorUnits(pyramid.points[b].x), SectorUnits(pyramid.points[b].y)},
    };
    CWorldRenderer::ScanPolygon(points, 3, scan);
}

bool IsTopDownView()
{
    const int16_t mode = TheCamera.GetActiveView().mode;
    return mode == TopDownVehicle || mode == TopDownPed;
}

// The top-down views: every sector of the rectangle under the four far corners, each brought
// down its ray to the ground height; columns in the outer loop, rows in the inner one.
void ScanTopDown(const ViewPyramid& pyramid, CWorldRenderer::SectorScan scan)
{
    const CVector apex = ToVector(pyramid.points[ViewPyramid::APEX]);
    CRect rect;
    for (int i = 0; i < 4; i++) {
        const CVector corner = CWorldRenderer::ProjectToHeight(
            apex, ToVector(pyramid.points[ViewPyramid::FAR_CORNERS + i]), kTopDownGroundHeight);
        rect.AddPoint(corner.x, corner.y);
    }
    const int32_t x0 = CWorld::GetSectorX(rect.left);
    const int32_t x1 = CWorld::GetSectorX(rect.right);
    const int32_t y0 = CWorld::GetSectorY(rect.top);
    const int32_t y1 = CWorld::GetSectorY(rect.bottom);
    for (int32_t x = x0; x <= x1; x++) {
        for (int32_t y = y0; y <= y1; y++)
            scan(CWorld::GetSector(x, y));
    }
}

// ---- the lists ---------------------------------------------------------------------------------------

void AddVisible(CEntity* entity)
{
    if (CWorldRenderer::visibleCount < CWorldRenderer::kVisibleCapacity) {
        CWorldRenderer::visibleEntities[CWorldRenderer::visibleCount++] = entity;
        return;
    }
    if (!gVisibleFullTraced) {
        gVisibleFullTraced = true;
        TraceMessage("The visible list holds %d entities; the others are not drawn this frame\n",
                     CWorldRenderer::kVisibleCapacity);
    }
}

// Out of view but near in x and in y: the entity is still prepared to draw.
void AddNearUnseen(CEntity* entity)
{
    const CVector& position = entity->matrix.GetPosition();
    const float dx = CWorldRenderer::cameraPosition.x - position.x;
    const float dy = CWorldRenderer::cameraPosition.y - position.y;
    if (dx > -kNearUnseenReach && dx < kNearUnseenReach && dy > -kNearUnseenReach && dy < kNearUnseenReach &&
        CWorldRenderer::nearUnseenCount < CWorldRenderer::kNearUnseenLimit)
        CWorldRenderer::nearUnseenEntities[CWorldRenderer::nearUnseenCount++] = entity;
}

// Into the distance-sorted see-through list with its fade mark as given, and not drawn now
// (`listed`). A full list does not lose the entity: it is drawn at once, unsorted, instead.
EntityVisibility ListSeeThrough(CEntity* entity, float key, EntityVisibility listed)
{
    return CRenderPlugins::AddAlphaEntity(entity, key) ? listed : ENTITY_VISIBLE;
}

EntityVisibility ListFading(CEntity* entity, float key, EntityVisibility listed)
{
    entity->flags.fadeMark = true;
    return ListSeeThrough(entity, key, listed);
}

EntityVisibility ListDrawnLast(CEntity* entity, float key)
{
    entity->flags.fadeMark = false;
    return ListSeeThrough(entity, key, ENTITY_INVISIBLE);
}

bool IsGlassModel(int32_t model)
{
    for (eWellKnownModel glass : kGlassModels) {
        if (model >= 0 && model == CWellKnownModels::Get(glass))
            return true;
    }
    return false;
}

bool IsRoad(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_BUILDING && static_cast<const CBuilding*>(entity)->HasPathNodes();
}

void RequestModel(const CEntity* entity)
{
    CModelStreamer::QueueModelLoad(entity->modelIndex, 0);
}

// The main scan holds back while a model it needs is missing and many requests already wait.
bool HoldingRequests()
{
    return CModelStreamer::visibleModelMissing && CModelStreamer::requestedCount >= kRequestsBeforeHolding;
}

// Every entity of the sector's ten lists not yet handled in this scan, marked as handled.
template <class Visit> void ForEachNewEntity(CWorldSector* sector, Visit visit)
{
    const uint16_t mark = CWorld::sScanMark;
    for (CPtrNodeList& list : sector->lists) {
        for (CPtrNode* node = list.first; node; node = node->next) {
            CEntity* entity = node->entity;
            if (entity->visitMark == mark)
                continue;
            entity->visitMark = mark;
            visit(entity);
        }
    }
}

// The main scan and the near one; the near one requests what it needs whatever else is missing
// and notes when such a model is still not there.
void ScanSector(CWorldSector* sector, bool near)
{
    ForEachNewEntity(sector, [near](CEntity* entity) {
        const bool mayRequest = !CModelStreamer::streamingOff && (near || !HoldingRequests());
        if (!CWorldRenderer::TestEntityVisibility(entity)) {
            // Hidden roads are still asked for: the view may reach them any moment.
            if (IsRoad(entity) && !CModelStreamer::streamingOff &&
                CWorldRenderer::ClassifyEntity(entity) == ENTITY_STREAM_IN && (near || !HoldingRequests()))
                RequestModel(entity);
            return;
        }
        switch (CWorldRenderer::ClassifyEntity(entity)) {
        case ENTITY_INVISIBLE:
            // Glass panes are drawn by the glass drawing; their preparation hands them over.
            if (IsGlassModel(entity->modelIndex))
                AddNearUnseen(entity);
            break;
        case ENTITY_VISIBLE:
            AddVisible(entity);
            break;
        case ENTITY_OFFSCREEN:
            AddNearUnseen(entity);
            break;
        case ENTITY_STREAM_IN:
            if (mayRequest) {
                RequestModel(entity);
                if (near && CModelStreamer::GetLoadState(entity->modelIndex) != STREAMSTATE_LOADED)
                    CModelStreamer::visibleModelMissing = true;
            }
            break;
        }
    });
}

// ---- classification ------------------------------------------------------------------------------

float DistanceToCamera(const CEntity* entity)
{
    return (entity->matrix.GetPosition() - CWorldRenderer::cameraPosition).Magnitude();
}

CModelInfo* OtherTimeModel(const CTimedModelInfo* timed)
{
    return timed->otherTimeModel >= 0 ? CModelInfoStore::GetModelInfo(timed->otherTimeModel) : nullptr;
}

bool InHours(const CTimedModelInfo* timed)
{
    return CClock::GetIsTimeInRange(static_cast<uint8_t>(timed->hourOn), static_cast<uint8_t>(timed->hourOff));
}

// The entity's own atomic, built when it has none, takes the geometry of the level of detail
// chosen (keeping its bounding sphere).
void UseAtomic(CEntity* entity, kit::Atomic* chosen)
{
    if (!entity->renderObject)
        entity->BuildRenderObject();
    kit::Object* object = entity->renderObject;
    if (!object || object->type != kit::ObjectType::Atomic)
        return;
    auto* atomic = static_cast<kit::Atomic*>(object);
    kit::Geometry* geometry = kit::AtomicGetGeometry(chosen);
    if (kit::AtomicGetGeometry(atomic) != geometry)
        kit::AtomicSetGeometry(atomic, geometry, true);
}

bool IsDrawable(const CEntity* entity)
{
    return entity->renderObject && entity->flags.isVisible;
}

bool IsOwnViewHiddenModel(int16_t model)
{
    for (int16_t hidden : kOwnViewHiddenModels) {
        if (model == hidden)
            return true;
    }
    return false;
}

// Clump models: peds, vehicles and the other hierarchies.
EntityVisibility ClassifyClump(CEntity* entity, float distance)
{
    if (entity == GetPlayerVehicle() && TheCamera.GetActiveView().mode == InVehicle) {
        // Seen from inside, the player's vehicle is drawn last, or not at all.
        if (TheCamera.GetLookDirection() == LOOK_AHEAD || IsOwnViewHiddenModel(entity->modelIndex) ||
            TheCamera.hideOwnVehicle) {
            entity->flags.hiddenInOwnView = true;
        } else {
            CWorldRenderer::specialEntity = entity;
            entity->flags.hiddenInOwnView = false;
        }
        return ENTITY_OFFSCREEN;
    }
    if (!IsDrawable(entity))
        return ENTITY_INVISIBLE;
    if (!entity->InView())
        return ENTITY_OFFSCREEN;
    if (entity->flags.drawLast)
        return ListDrawnLast(entity, distance);
    return ENTITY_VISIBLE;
}

// Atomic and timed models: the level of detail by distance, fading in when new and out past the
// draw distance, and asked for when near enough but not there.
EntityVisibility ClassifyAtomic(CEntity* entity, CAtomicModelInfo* model, float distance, bool requestAllowed)
{
    const float drawDistance = model->GetDrawDistance();
    float lodDistance = distance;
    if (distance > kLodSwitchDistance && drawDistance > distance)
        lodDistance = drawDistance;

    // A damaged object chooses among its damaged looks, and only for these look-ups.
    const bool damaged = entity->type == ENTITY_TYPE_OBJECT && entity->flags.isDamaged;
    if (damaged)
        model->flags |= CAtomicModelInfo::kDamagedLook;
    kit::Atomic* atomic = model->GetAtomicForDistance(lodDistance);
    kit::Atomic* fading = atomic ? nullptr : model->GetAtomicForDistance(lodDistance - kFadeBand);
    if (damaged)
        model->flags &= static_cast<uint16_t>(~CAtomicModelInfo::kDamagedLook);

    if (atomic) {
        UseAtomic(entity, atomic);
        model->IncreaseAlpha();
        if (!IsDrawable(entity))
            return ENTITY_INVISIBLE;
        if (!entity->InView()) {
            model->alpha = 255;
            return ENTITY_OFFSCREEN;
        }
        if (model->alpha < 255)
            return ListFading(entity, lodDistance, ENTITY_INVISIBLE);
        if ((model->flags & CAtomicModelInfo::kDrawLast) || entity->flags.drawLast)
            return ListDrawnLast(entity, lodDistance);
        return ENTITY_VISIBLE;
    }
    if (model->flags & CAtomicModelInfo::kNoFade)
        return lodDistance - kNoFadeRequestReach < drawDistance && requestAllowed ? ENTITY_STREAM_IN : ENTITY_INVISIBLE;
    if (fading) {
        UseAtomic(entity, fading);
        model->IncreaseAlpha();
        if (!IsDrawable(entity))
            return ENTITY_INVISIBLE;
        if (entity->InView())
            return ListFading(entity, lodDistance, ENTITY_OFFSCREEN);
        model->alpha = 255;
        return ENTITY_OFFSCREEN;
    }
    return lodDistance - kRequestReach < drawDistance && requestAllowed ? ENTITY_STREAM_IN : ENTITY_INVISIBLE;
}

bool IsAtomicKind(const CModelInfo* model)
{
    return model->kind == MODEL_KIND_ATOMIC || model->kind == MODEL_KIND_TIMED;
}

// What the entity stands on hides it when that is hidden with what stands on it.
bool StandsOnHidden(const CEntity* below)
{
    return below && below->flags.hidesWhatStandsOnIt;
}

bool VehicleMayBeSeen(const CVehicle* vehicle)
{
    const bool onWheels = vehicle->status >= 2 && vehicle->status <= 5;
    return !(onWheels && StandsOnHidden(vehicle->m_pGroundEntity));
}

}  // namespace

// ---- lifetime ------------------------------------------------------------------------------------------

void CWorldRenderer::Init()
{
    boatList.Init(kBoatCapacity);
    SortBigBuildingsFirst();
}

void CWorldRenderer::Shutdown()
{
    boatList.Shutdown();
    visibleCount = 0;
    nearUnseenCount = 0;
    specialEntity = nullptr;
    cameraPosition = CVector();
    gVisibleFullTraced = false;
}

// ---- the render lists ----------------------------------------------------------------------------------

void CWorldRenderer::BuildRenderLists()
{
    visibleCount = 0;
    nearUnseenCount = 0;
    cameraPosition = TheCamera.GetPosition();
    ScanWorld();
}

void CWorldRenderer::ScanWorld()
{
    ViewPyramid pyramid;
    const bool haveCamera = BuildViewPyramid(pyramid);
    specialEntity = nullptr;
    CRenderPlugins::ClearAlphaEntityList();
    CWorld::AdvanceScanMark();
    CModelStreamer::visibleModelMissing = false;
    if (!haveCamera)
        return;

    if (IsTopDownView()) {
        ScanTopDown(pyramid, ScanSectorNormal);
        return;
    }
    if (const CVehicle* train = GetPlayerTrain(); train && train->matrix.GetPosition().z < 0.0f) {
        ScanTriangle(pyramid, ViewPyramid::SCAN_LEFT, ViewPyramid::SCAN_RIGHT, ScanSectorUnderground);
        return;
    }
    if (pyramid.farClip <= kScanDepth) {
        ScanTriangle(pyramid, ViewPyramid::FAR_CORNERS, ViewPyramid::FAR_CORNERS + 1, ScanSectorNormal);
    } else {
        ScanTriangle(pyramid, ViewPyramid::NEAR_LEFT, ViewPyramid::NEAR_RIGHT, ScanSectorNear);
        ScanTriangle(pyramid, ViewPyramid::SCAN_LEFT, ViewPyramid::SCAN_RIGHT, ScanSectorNormal);
    }
    if (CPtrNodeList* current = CWorld::GetBigBuildingList(CGameLevel::GetCurrentLevel()))
        ScanBigBuildingList(*current);
    ScanBigBuildingList(*CWorld::GetBigBuildingList(0));
}

float CWorldRenderer::InverseSlope(const CVector2D& a, const CVector2D& b)
{
    const float dy = b.y - a.y;
    return dy == 0.0f ? 0.0f : (b.x - a.x) / dy;
}

CVector CWorldRenderer::ProjectToHeight(const CVector& from, const CVector& to, float height)
{
    // Only a ray that comes down from above the height (or up from below it) gets there.
    const float dz = to.z - from.z;
    const bool reaches = (from.z > height && dz < 0.0f) || (from.z < height && dz > 0.0f);
    if (!reaches)
        return to;
    const float t = (height - from.z) / dz;
    return from + (to - from) * t;
}

// Every cell a convex polygon touches: for each row of the grid, the x extent of the polygon
// within the row's band of y gives the row's cells. Rows and columns are the truncation of the
// coordinates toward zero, so row and column 0 take in everything from -1 to 1.
void CWorldRenderer::ScanPolygon(const CVector2D* points, int32_t count, SectorScan scan)
{
    if (count <= 0 || count > kMaxPolygonPoints)
        return;
    const auto bounded = [](float value) {
        if (!(value >= -kPolygonBound))  // too low, or not a number
            return -kPolygonBound;
        return value > kPolygonBound ? kPolygonBound : static_cast<double>(value);
    };
    double xs[kMaxPolygonPoints];
    double ys[kMaxPolygonPoints];
    double yLow = kPolygonBound;
    double yHigh = -kPolygonBound;
    for (int32_t i = 0; i < count; i++) {
        xs[i] = bounded(points[i].x);
        ys[i] = bounded(points[i].y);
        yLow = ys[i] < yLow ? ys[i] : yLow;
        yHigh = ys[i] > yHigh ? ys[i] : yHigh;
    }
    const int32_t lastRow = CWorld::kSectorRows - 1;
    const int32_t lastColumn = CWorld::kSectorColumns - 1;
    const int32_t firstRow = yLow < 0.0 ? 0 : static_cast<int32_t>(yLow);
    const int32_t endRow = yHigh >= lastRow ? lastRow : static_cast<int32_t>(yHigh);
    for (int32_t row = firstRow; row <= endRow; row++) {
        const double bandLow = row == 0 ? (yLow > -1.0 ? yLow : -1.0) : (yLow > row ? yLow : row);
        const double bandHigh = yHigh < row + 1.0 ? yHigh : row + 1.0;
        double xLow = kPolygonBound * 2.0;
        double xHigh = -kPolygonBound * 2.0;
        const auto take = [&](double x) {
            xLow = x < xLow ? x : xLow;
            xHigh = x > xHigh ? x : xHigh;
        };
        for (int32_t i = 0; i < count; i++) {
            if (ys[i] >= bandLow && ys[i] <= bandHigh)
                take(xs[i]);
            const int32_t j = (i + 1) % count;
            const double y0 = ys[i];
            const double y1 = ys[j];
            if (y0 == y1)
                continue;
            const double slope = (xs[j] - xs[i]) / (y1 - y0);
            for (double y : {bandLow, bandHigh}) {
                if ((y - y0) * (y - y1) <= 0.0)
                    take(xs[i] + (y - y0) * slope);
            }
        }
        if (xLow > xHigh || xHigh <= -1.0 || xLow >= lastColumn + 1.0)
            continue;
        const int32_t firstColumn = xLow < 0.0 ? 0 : static_cast<int32_t>(xLow);
        const int32_t endColumn = xHigh >= lastColumn ? lastColumn : static_cast<int32_t>(xHigh);
        for (int32_t column = firstColumn; column <= endColumn; column++)
            scan(CWorld::GetSector(column, row));
    }
}

void CWorldRenderer::ScanSectorNormal(CWorldSector* sector)
{
    ScanSector(sector, false);
}

void CWorldRenderer::ScanSectorNear(CWorldSector* sector)
{
    ScanSector(sector, true);
}

void CWorldRenderer::ScanSectorUnderground(CWorldSector* sector)
{
    ForEachNewEntity(sector, [](CEntity* entity) {
        switch (ClassifyEntity(entity)) {
        case ENTITY_VISIBLE:
            AddVisible(entity);
            break;
        case ENTITY_OFFSCREEN:
            AddNearUnseen(entity);
            break;
        default:
            break;
        }
    });
}

// A big building that also stands in a sector (or a big-building list walked twice, when the
// current level is the common one) is listed once: the scan mark tells.
void CWorldRenderer::ScanBigBuildingList(CPtrNodeList& list)
{
    const uint16_t mark = CWorld::sScanMark;
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity* entity = node->entity;
        if (entity->visitMark == mark)
            continue;
        entity->visitMark = mark;
        if (!entity->flags.hiddenByCullZone && ClassifyBigBuilding(entity) == 1)
            AddVisible(entity);
    }
}

EntityVisibility CWorldRenderer::ClassifyEntity(CEntity* entity)
{
    CModelInfo* model = entity->GetModelInfo();
    if (!model)
        return ENTITY_INVISIBLE;
    const float distance = DistanceToCamera(entity);
    bool requestAllowed = true;
    if (model->kind == MODEL_KIND_TIMED) {
        auto* timed = static_cast<CTimedModelInfo*>(model);
        CModelInfo* other = OtherTimeModel(timed);
        const bool otherLoaded = other && other->GetRenderObject();
        if (!InHours(timed)) {
            if (!other || otherLoaded)
                return ENTITY_INVISIBLE;
            // The other version is not there yet, so this one stays; it is not asked for.
            requestAllowed = false;
        } else if (!other || otherLoaded) {
            timed->alpha = 255;
        }
    } else if (model->kind == MODEL_KIND_ATOMIC) {
        if (entity->type == ENTITY_TYPE_OBJECT &&
            static_cast<const CObject*>(entity)->creationKind == OBJECT_KIND_TEMPORARY) {
            if (!IsDrawable(entity))
                return ENTITY_INVISIBLE;
            return entity->InView() ? ENTITY_VISIBLE : ENTITY_OFFSCREEN;
        }
    } else {
        return ClassifyClump(entity, distance);
    }
    return ClassifyAtomic(entity, static_cast<CAtomicModelInfo*>(model), distance, requestAllowed);
}

int32_t CWorldRenderer::ClassifyBigBuilding(CEntity* entity)
{
    CModelInfo* info = entity->GetModelInfo();
    if (!info)
        return 0;
    const float distance = DistanceToCamera(entity);
    if (info->kind == MODEL_KIND_TIMED) {
        const auto* timed = static_cast<const CTimedModelInfo*>(info);
        CModelInfo* other = OtherTimeModel(timed);
        const bool otherMissing = other && !other->GetRenderObject();
        if (!otherMissing && !InHours(timed))
            return 0;
    }
    if (info->kind == MODEL_KIND_VEHICLE)
        return entity->InViewIfDrawn() ? 1 : 0;
    if (!IsAtomicKind(info))
        return 0;
    auto* model = static_cast<CAtomicModelInfo*>(info);

    // Near enough for the high-detail model: this far model stands in only while that one is
    // not ready to be seen.
    if (distance < model->GetLodDistance() && distance < kLodSwitchDistance) {
        CAtomicModelInfo* detailed = model->relatedModel;
        if (!detailed)
            return 0;
        if (detailed->GetRenderObject() && detailed->alpha == 255)
            return 0;
        if (detailed->kind == MODEL_KIND_TIMED) {
            CModelInfo* other = OtherTimeModel(static_cast<CTimedModelInfo*>(detailed));
            if (other && other->GetRenderObject())
                return 0;
        }
    }

    const auto inView = [entity] { return entity->InViewIfDrawn() && entity->InViewFrustum(); };
    if (kit::Atomic* atomic = model->GetAtomicForDistance(distance)) {
        UseAtomic(entity, atomic);
        if (!inView())
            return 0;
        if (model->flags & CAtomicModelInfo::kDrawLast)
            return ListDrawnLast(entity, distance) == ENTITY_VISIBLE ? 1 : 0;
        return 1;
    }
    if (model->flags & CAtomicModelInfo::kNoFade) {
        entity->DestroyRenderObject();
        return 0;
    }
    if (kit::Atomic* fading = model->GetAtomicForDistance(distance - kFadeBand)) {
        UseAtomic(entity, fading);
        if (inView())
            return ListSeeThrough(entity, distance, ENTITY_INVISIBLE) == ENTITY_VISIBLE ? 1 : 0;
        return 0;
    }
    entity->DestroyRenderObject();
    return 0;
}

bool CWorldRenderer::TestEntityVisibility(CEntity* entity)
{
    if (entity->flags.hiddenByCullZone)
        return false;
    switch (entity->type) {
    case ENTITY_TYPE_VEHICLE:
        return VehicleMayBeSeen(static_cast<const CVehicle*>(entity));
    case ENTITY_TYPE_PED: {
        const auto* ped = static_cast<const CPed*>(entity);
        if (ped->m_bInVehicle)
            return !ped->m_pVehicle || VehicleMayBeSeen(ped->m_pVehicle);
        return !StandsOnHidden(ped->m_pLastGround);
    }
    case ENTITY_TYPE_OBJECT: {
        const auto* object = static_cast<const CObject*>(entity);
        return !(object->flags.isStatic && StandsOnHidden(object->entityBelow));
    }
    default:
        return true;
    }
}

// ---- streaming ahead -----------------------------------------------------------------------------------

void CWorldRenderer::RequestModelsInView()
{
    ViewPyramid pyramid;
    if (!BuildViewPyramid(pyramid))
        return;
    CWorld::AdvanceScanMark();
    cameraPosition = TheCamera.GetPosition();
    if (IsTopDownView())
        ScanTopDown(pyramid, RequestSectorModels);
    else
        ScanTriangle(pyramid, ViewPyramid::SCAN_LEFT, ViewPyramid::SCAN_RIGHT, RequestSectorModels);
}

void CWorldRenderer::RequestSectorModels(CWorldSector* sector)
{
    ForEachNewEntity(sector, [](CEntity* entity) {
        if (TestEntityVisibility(entity) && IsWithinStreamingRange(entity))
            RequestModel(entity);
    });
}

// Only atomic and timed models have draw distances; anything else is loaded with its entity.
bool CWorldRenderer::IsWithinStreamingRange(CEntity* entity)
{
    const CModelInfo* info = entity->GetModelInfo();
    if (!info || !IsAtomicKind(info))
        return false;
    const auto* model = static_cast<const CAtomicModelInfo*>(info);
    const float reach = (model->flags & CAtomicModelInfo::kNoFade) ? kNoFadeRequestReach : kRequestReach;
    return DistanceToCamera(entity) - reach < model->GetDrawDistance();
}

void CWorldRenderer::SortBigBuildingsFirst()
{
    for (CWorldSector& sector : CWorld::sSectors) {
        for (int32_t list : {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP}) {
            CPtrNode*& first = sector.lists[list].first;
            for (CPtrNode* node = first; node;) {
                CPtrNode* next = node->next;
                if (node->entity->flags.isBigBuilding && node != first) {
                    UnlinkNode(first, node);
                    LinkNodeAtHead(first, node);
                }
                node = next;
            }
        }
    }
}

// ---- drawing -------------------------------------------------------------------------------------------

namespace {

bool IsSeatedPed(const CPed* ped)
{
    return ped && ped->m_nPedState == PED_DRIVING;
}

bool IsBoat(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_VEHICLE &&
           static_cast<const CVehicle*>(entity)->m_nVehicleKind == VEHICLE_KIND_BOAT;
}

// Vehicles, and peds still fading in, are drawn late and from far to near.
bool IsDrawnSorted(const CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_VEHICLE)
        return true;
    if (entity->type != ENTITY_TYPE_PED || !entity->renderObject ||
        entity->renderObject->type != kit::ObjectType::Clump)
        return false;
    return CRenderPlugins::GetClumpAlpha(static_cast<const kit::Clump*>(entity->renderObject)) !=
           CRenderPlugins::kOpaqueAlpha;
}

// What the map is lit by: the scene's ambient light alone.
void LightAsTheMap()
{
    kit::RenderStateSet(kit::RenderState::FogEnable, 1);
    CSceneLights::DirectionalOff();
    CSceneLights::SetAmbientScene();
}

}  // namespace

void CWorldRenderer::PrepareListed()
{
    for (int32_t i = 0; i < visibleCount; i++)
        visibleEntities[i]->PrepareDraw();
    for (int32_t i = 0; i < nearUnseenCount; i++)
        nearUnseenEntities[i]->PrepareDraw();
    const CSortedEntityList& seeThrough = CRenderPlugins::GetAlphaEntityList();
    for (const CSortedEntityList::Node* node = seeThrough.First(); node; node = seeThrough.After(node))
        static_cast<CEntity*>(node->item)->PrepareDraw();
    CHelicopter::RegisterAllLights();
    CShadows::CastPlayerShadowsFromPointLights();
}

void CWorldRenderer::DrawRoads()
{
    LightAsTheMap();
    for (int32_t i = 0; i < visibleCount; i++) {
        if (IsRoad(visibleEntities[i]))
            visibleEntities[i]->Draw();
    }
}

void CWorldRenderer::DrawVisibleEntities()
{
    boatList.Clear();
    for (int32_t i = 0; i < visibleCount; i++) {
        CEntity* entity = visibleEntities[i];
        if (IsRoad(entity))
            continue;
        if (!IsDrawnSorted(entity)) {
            DrawEntity(entity);
            continue;
        }
        const CVector offset = entity->matrix.GetPosition() - cameraPosition;
        if (IsBoat(entity)) {
            // A boat that finds the list full is not drawn this frame.
            boatList.Insert(entity, offset.MagnitudeSqr());
        } else if (!CRenderPlugins::AddAlphaEntity(entity, offset.Magnitude())) {
            TraceMessage("Ran out of space in alpha entity list");
            DrawEntity(entity);
        }
    }
}

void CWorldRenderer::DrawSortedBoats()
{
    for (const CSortedEntityList::Node* node = boatList.Last(); node; node = boatList.Before(node)) {
        auto* entity = static_cast<CEntity*>(node->item);
        if (IsBoat(entity))
            DrawEntity(entity);
    }
}

void CWorldRenderer::DrawPluginAlphaList()
{
    LightAsTheMap();
    CRenderPlugins::DrawAlphaEntityList();
}

void CWorldRenderer::DrawSpecialEntity()
{
    if (!specialEntity)
        return;
    kit::RenderStateSet(kit::RenderState::FogEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    DrawEntity(specialEntity);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
}

void CWorldRenderer::DrawEntity(CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_PED && IsSeatedPed(static_cast<const CPed*>(entity)))
        return;
    const bool lit = entity->ApplyDrawLighting();
    CVehicle* vehicle = entity->type == ENTITY_TYPE_VEHICLE ? static_cast<CVehicle*>(entity) : nullptr;
    if (vehicle) {
        CRenderPlugins::ClearAlphaAtomicList();
        if (IsSeatedPed(vehicle->m_pDriver))
            vehicle->m_pDriver->Draw();
        for (CPed* passenger : vehicle->m_apPassengers)
            if (IsSeatedPed(passenger))
                passenger->Draw();
    }
    entity->Draw();
    if (vehicle) {
        // The parts the vehicle's drawing sorted out, far to near over the rest of it.
        entity->flags.isBeingDrawn = true;
        CRenderPlugins::DrawAlphaAtomicList();
        entity->flags.isBeingDrawn = false;
    }
    entity->ClearDrawLighting(lit);
}
