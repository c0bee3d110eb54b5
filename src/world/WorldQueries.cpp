// The world's queries: whether a line is blocked and where it first meets something, the ground
// above or below a point, and which entities lie near a point or touch a sphere or a box. Each
// walks the sector lists of the kinds asked for, visits every entity once by the scan mark and
// hands the geometry to the collision tests.
#include <cmath>

#include "core/Debug.h"
#include "core/Matrix.h"
#include "gameplay/Garages.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Entity.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

constexpr float kProbeTop = 1000.0f;  // the height probes run between these
constexpr float kProbeBottom = -1000.0f;
constexpr float kNoGroundHeight = 20.0f;    // what GroundHeightAt and FindGroundZFor3DCoord give over nothing
constexpr int32_t kMaxContacts = 32;        // FirstEntityTouchingSphere's contact buffer
constexpr int16_t kUnchosenCarModel = 126;  // a car model that the sphere query takes by its contacts alone

// The lists a query walks in a sector, in kind order, own list before overlap list.
struct SelectedLists
{
    // Holds the chosen list numbers in its first count entries; what lies beyond count is never
    // set, so walks must stop there. Five kinds with two lists each fill ten entries at the most.
    int32_t lists[SECTOR_LIST_COUNT];
    int32_t count = 0;

    SelectedLists(bool buildings, bool vehicles, bool peds, bool objects, bool dummies)
    {
        const bool kinds[] = {buildings, vehicles, peds, objects, dummies};
        const int32_t ownLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_VEHICLES, SECTOR_LIST_PEDS, SECTOR_LIST_OBJECTS,
                                    SECTOR_LIST_DUMMIES};
        // Asking for buildings and peds alone gives four entries: the buildings list, the one
        // after it, the peds list, the one after it.
        for (int32_t kind = 0; kind < 5; kind++) {
            if (!kinds[kind])
                continue;
            lists[count++] = ownLists[kind];
            // This relies on each overlap list being numbered directly after the own list of its
            // kind; reordering those constants would make queries walk the wrong lists.
            lists[count++] = ownLists[kind] + 1;
        }
    }
};

// The queries turn coordinates into sector indices, and converting a NaN or an infinity to an
// integer is undefined, so they check their input with this first.
bool IsFinite(const CVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsObjectList(int32_t list)
{
    return list == SECTOR_LIST_OBJECTS || list == SECTOR_LIST_OBJECTS_OVERLAP;
}

bool IsPedList(int32_t list)
{
    return list == SECTOR_LIST_PEDS || list == SECTOR_LIST_PEDS_OVERLAP;
}

// Gives null when the entity has no model info or the model carries no collision, and the callers
// treat such an entity as one that cannot be hit.
CColModel* ColModelOf(const CEntity& entity)
{
    const CModelInfo* model = entity.GetModelInfo();
    return model ? model->colModel : nullptr;
}

// The model a line meets a ped by: lying down the fallen-ped model, else its body's spheres.
CColModel* PedLineModel(const CPed& ped)
{
    if (ped.IsKnockedDown())
        return &CCollisionTests::fallenPedModel;
    const CModelInfo* model = ped.GetModelInfo();
    // The kind is checked before the cast below, because hitColModel exists only in the ped model
    // info. A ped with some other kind of model gets null and the line passes through it.
    if (!model || model->kind != MODEL_KIND_PED)
        return nullptr;
    return static_cast<const CPedModelInfo*>(model)->hitColModel;
}

// Without cameraObstaclesOnly nothing is skipped. With it, garage doors and objects whose
// queryFlag is 1 are still tested and the rest is passed over; the line queries apply this to the
// object lists alone.
bool SkippedAsOrdinary(const CEntity& entity, bool cameraObstaclesOnly)
{
    return cameraObstaclesOnly && CWorld::IsOrdinaryEntity(&entity);
}

// ---- line casts ----------------------------------------------------------------------------------

struct CastLineWork
{
    CCollisionLine line;
    // The point and entity are the caller's own outputs, written while the walk is still running,
    // whereas fraction is kept here and carried from one model test to the next.
    CCollisionPoint* point;
    CEntity** entity;
    float fraction;
    SelectedLists lists;
    bool ignoreSeeThrough;
    bool cameraObstaclesOnly;
};

void CastLineList(const CPtrNodeList& list, bool objectList, CastLineWork& work)
{
    // The whole list is judged by its first entity, so this is only sound for lists that hold a
    // single kind. CastLineSector clears sIncludeDeadPeds for all but the ped lists before
    // calling.
    const bool deadPedList = CWorld::sIncludeDeadPeds && list.first && list.first->entity->type == ENTITY_TYPE_PED;
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity& entity = *node->entity;
        // An entity can sit in several lists and sectors, but the model test takes the whole line
        // and not just the part inside this sector, so one test per query is enough.
        if (entity.visitMark == CWorld::sScanMark || &entity == CWorld::sIgnoredEntity)
            continue;
        // On a dead-ped list, entities without collision go on to the state check further down; on
        // other lists they drop out here.
        if (!entity.flags.usesCollision && !deadPedList)
            continue;
        if (objectList && SkippedAsOrdinary(entity, work.cameraObstaclesOnly))
            continue;
        entity.visitMark = CWorld::sScanMark;
        CColModel* model = nullptr;
        if (entity.type == ENTITY_TYPE_PED) {
            const CPed& ped = static_cast<const CPed&>(entity);
            // A ped that has collision is tested in any state, while one without it is tested only
            // if it is dead and the query includes dead peds. A living ped without collision keeps
            // a null model and is not hit.
            if (entity.flags.usesCollision || (ped.m_nPedState == PED_DEAD && deadPedList))
                model = PedLineModel(ped);
        } else if (entity.flags.usesCollision) {
            model = ColModelOf(entity);
        }
        // Each success overwrites the entity, so the last model test to return true names the
        // result. Point and fraction go into that same call, which keeps the three outputs
        // together.
        if (model && CCollisionTests::CastLineAtModel(work.line, entity.matrix, *model, *work.point, work.fraction,
                                                      work.ignoreSeeThrough))
            *work.entity = &entity;
    }
}

bool CastLineSector(int32_t x, int32_t y, void* context)
{
    CastLineWork& work = *static_cast<CastLineWork*>(context);
    const CWorldSector& sector = *CWorld::GetSector(x, y);
    // Only the ped lists may count as lists of dead peds.
    const bool includeDeadPeds = CWorld::sIncludeDeadPeds;
    for (int32_t i = 0; i < work.lists.count; i++) {
        const int32_t list = work.lists.lists[i];
        // The shared flag is narrowed for one list at a time, since CastLineList reads it
        // directly. The loop has no early exit, so the saved value is restored after it; a return
        // added inside would leave the flag changed for later queries.
        CWorld::sIncludeDeadPeds = includeDeadPeds && IsPedList(list);
        CastLineList(sector.lists[list], IsObjectList(list), work);
    }
    CWorld::sIncludeDeadPeds = includeDeadPeds;
    return false;  // every crossed sector is tested
}

// ---- clear lines ---------------------------------------------------------------------------------

struct LineClearWork
{
    CCollisionLine line;
    SelectedLists lists;
    bool ignoreSeeThrough;
    bool cameraObstaclesOnly;
};

// True when an entity of the list blocks the line.
bool IsLineClearListBlocked(const CPtrNodeList& list, bool objectList, const LineClearWork& work)
{
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity& entity = *node->entity;
        // Unlike CastLineList, this does not look at sIncludeDeadPeds: a ped without collision
        // never blocks the line.
        if (entity.visitMark == CWorld::sScanMark || !entity.flags.usesCollision)
            continue;
        entity.visitMark = CWorld::sScanMark;
        if (&entity == CWorld::sIgnoredEntity || (objectList && SkippedAsOrdinary(entity, work.cameraObstaclesOnly)))
            continue;
        // Peds are tested here by their model's ordinary collision model, not by PedLineModel, so
        // this query and CastLine can give different answers for the same ped.
        CColModel* model = ColModelOf(entity);
        if (model && CCollisionTests::TestLineAgainstModel(work.line, entity.matrix, *model, work.ignoreSeeThrough))
            return true;
    }
    return false;
}

bool IsLineClearSector(int32_t x, int32_t y, void* context)
{
    const LineClearWork& work = *static_cast<const LineClearWork*>(context);
    const CWorldSector& sector = *CWorld::GetSector(x, y);
    for (int32_t i = 0; i < work.lists.count; i++) {
        const int32_t list = work.lists.lists[i];
        // The first blocker settles the question, and returning true also ends the sector walk.
        // Which entity blocked the line is not kept, and it need not be the nearest.
        if (IsLineClearListBlocked(sector.lists[list], IsObjectList(list), work))
            return true;
    }
    return false;
}

// ---- downward casts ------------------------------------------------------------------------------

void CastDownList(const CPtrNodeList& list, const CCollisionLine& line, CCollisionPoint& point, float& fraction,
                  CEntity*& hitEntity, bool ignoreSeeThrough, CStoredGroundTriangle* triangle)
{
    // Neither sIgnoredEntity nor sIncludeDeadPeds is consulted here, and peds are tested by their
    // ordinary collision model.
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity& entity = *node->entity;
        if (entity.visitMark == CWorld::sScanMark || !entity.flags.usesCollision)
            continue;
        entity.visitMark = CWorld::sScanMark;
        CColModel* model = ColModelOf(entity);
        if (model &&
            CCollisionTests::CastDownAtModel(line, entity.matrix, *model, point, fraction, ignoreSeeThrough, triangle))
            hitEntity = &entity;
    }
}

// ---- gathers -------------------------------------------------------------------------------------

// The entities of the selected lists of the sector rectangle, each once, rows and then columns
// from low to high, for which pass(entity) holds, while there is room.
template <class Pass>
void Gather(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const SelectedLists& lists, int16_t& count, int16_t maximum,
            CEntity** entities, Pass pass)
{
    // The count is cleared before the early return, so a caller that offers no room still reads
    // zero.
    count = 0;
    if (maximum <= 0)
        return;
    // A new mark makes every entity unvisited again without touching the lists. A pass that
    // started another query would advance the mark in the middle of this walk, and entities
    // already seen could then be gathered twice.
    CWorld::AdvanceScanMark();
    // The corners may lie outside the map; clamping keeps the GetSector calls below within its
    // range. If a low corner is above its high one after clamping, the loops do not run and the
    // count stays zero.
    x0 = CWorld::ClampSectorIndex(x0);
    y0 = CWorld::ClampSectorIndex(y0);
    x1 = CWorld::ClampSectorIndex(x1);
    y1 = CWorld::ClampSectorIndex(y1);
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            const CWorldSector& sector = *CWorld::GetSector(x, y);
            for (int32_t i = 0; i < lists.count; i++) {
                for (CPtrNode* node = sector.lists[lists.lists[i]].first; node; node = node->next) {
                    CEntity& entity = *node->entity;
                    if (entity.visitMark == CWorld::sScanMark)
                        continue;
                    // Marked before the pass is asked, so a rejected entity is not tried again
                    // when it turns up in another list or sector.
                    entity.visitMark = CWorld::sScanMark;
                    if (!pass(entity))
                        continue;
                    // A null array is allowed: the query then only counts, still up to the
                    // maximum.
                    if (entities)
                        entities[count] = &entity;
                    // Stops as soon as the array is full, so the result is the first entities in
                    // walk order, not the nearest ones. With a maximum of 1 the walk ends at the
                    // first entity accepted.
                    if (++count >= maximum)
                        return;
                }
            }
        }
    }
}

// The sector rectangle of the x/y extent min..max.
template <class Pass>
void GatherInExtent(float minX, float minY, float maxX, float maxY, const SelectedLists& lists, int16_t& count,
                    int16_t maximum, CEntity** entities, Pass pass)
{
    count = 0;
    // Callers check their own input, but a sum such as centre plus radius can still overflow to
    // infinity, and that must not reach the sector conversion.
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
        return;
    Gather(CWorld::GetSectorX(minX), CWorld::GetSectorY(minY), CWorld::GetSectorX(maxX), CWorld::GetSectorY(maxY),
           lists, count, maximum, entities, pass);
}

float DistanceSquared(const CVector& a, const CVector& b, bool only2D)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // In 2D the height difference counts as zero, so an entity far above or below the point is as
    // near as its x and y make it.
    const float dz = only2D ? 0.0f : a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The bounding sphere at the entity's position overlaps the box.
bool TouchesBox(const CEntity& entity, const CVector& min, const CVector& max)
{
    const CVector& p = entity.matrix.GetPosition();
    const float r = entity.GetSphereRadius();
    // Each axis is compared on its own, and touching counts. This is looser than a true sphere
    // test near corners: with the box's corner at the origin, a radius 1 sphere at (0.9, 0.9, 0)
    // outside it passes, although the corner is about 1.27 away.
    return min.x <= p.x + r && p.x - r <= max.x && min.y <= p.y + r && p.y - r <= max.y && min.z <= p.z + r &&
           p.z - r <= max.z;
}

// Each kind records its maker in a different field, so the type picks the cast. Buildings, dummies
// and other types are never counted as made by a script.
bool IsMadeByScript(const CEntity& entity)
{
    switch (entity.type) {
    case ENTITY_TYPE_VEHICLE:
        return static_cast<const CVehicle&>(entity).m_nCreationType == VEHICLE_CREATION_MISSION;
    case ENTITY_TYPE_PED:
        return static_cast<const CPed&>(entity).m_nCreator == PED_CREATOR_MISSION;
    case ENTITY_TYPE_OBJECT:
        return static_cast<const CObject&>(entity).creationKind == OBJECT_KIND_MISSION;
    default:
        return false;
    }
}

// ---- the sphere probe ----------------------------------------------------------------------------

// The probe of FirstEntityTouchingSphere: one sphere at its origin, which is also its bounds,
// resized on every call; its contacts go to one buffer.
CCollisionSphere gProbeSphere;
// The probe and its contact buffer are shared by all calls, so one sphere query must finish before
// another begins; a nested one would reshape the probe under the first.
CColModel gProbeModel;
CCollisionPoint gProbeContacts[kMaxContacts];

// Must run before each use of the probe model. A radius of 2 gives a sphere of radius 2 at the
// origin and a box from -2 to 2 on each axis; the world position comes from the matrix passed
// along with the model.
void ShapeProbe(float radius)
{
    gProbeSphere.Set(radius, CVector(0.0f, 0.0f, 0.0f), 0, 0);
    gProbeModel.ownsArrays = 0;
    gProbeModel.level = 0;
    // The model points at the static sphere rather than at an allocated array, which is why
    // ownsArrays is set to 0 above.
    gProbeModel.spheres = &gProbeSphere;
    gProbeModel.numSpheres = 1;
    gProbeModel.boundingSphere = gProbeSphere;
    gProbeModel.boundingBox.Set(CVector(-radius, -radius, -radius), CVector(radius, radius, radius), 0, 0);
}

}  // namespace

// ---- the sector walk of a segment ----------------------------------------------------------------

bool CWorld::ForEachSectorAlongSegment(const CVector& start, const CVector& end, SectorVisit visit, void* context)
{
    // Visits the sectors from start to end and stops with true as soon as a visit returns true;
    // false means that the whole segment was walked. The start and end must be finite.
    const int32_t xs = GetSectorX(start.x);
    const int32_t ys = GetSectorY(start.y);
    const int32_t xe = GetSectorX(end.x);
    const int32_t ye = GetSectorY(end.y);
    // A run of rows in one column, from its first row to its last.
    const auto rows = [&](int32_t x, int32_t from, int32_t to) {
        const int32_t step = to >= from ? 1 : -1;
        // The end test comes after the visit, so both end rows are included in either direction,
        // and a run with equal ends visits its one row.
        for (int32_t y = from;; y += step) {
            if (visit(x, y, context))
                return true;
            if (y == to)
                return false;
        }
    };

    // A segment within one column is handled here, which also keeps a vertical segment away from
    // the division for the slope below.
    if (xs == xe)
        return rows(xs, ys, ye);
    if (ys == ye) {
        const int32_t step = xe > xs ? 1 : -1;
        for (int32_t x = xs;; x += step) {
            if (visit(x, ys, context))
                return true;
            if (x == xe)
                return false;
        }
    }

    // Column by column; each column ends at the row where the segment crosses its far edge, and
    // the next column starts at that row.
    const float slope = (end.y - start.y) / (end.x - start.x);
    const int32_t step = xe > xs ? 1 : -1;
    int32_t fromRow = ys;
    for (int32_t x = xs;; x += step) {
        // The last column ends at the row of the end point itself, not at a computed crossing, so
        // rounding in the slope cannot make the walk miss the end sector.
        if (x == xe)
            return rows(x, fromRow, ye);
        // Column x spans (x - 50) to (x - 49) times the sector size. Walking up, column 50 is left
        // at 1 sector size; walking down, it is left at 0.
        const float boundary = step > 0 ? float(x - 49) * kSectorSize : float(x - 50) * kSectorSize;
        const int32_t toRow = GetSectorY(start.y + slope * (boundary - start.x));
        if (rows(x, fromRow, toRow))
            return true;
        // If the segment enters at row 10 and crosses the far edge in row 12, this column visits
        // rows 10, 11 and 12 and the next one starts at 12.
        fromRow = toRow;
    }
}

// ---- line queries --------------------------------------------------------------------------------

bool CWorld::CastLine(const CVector& start, const CVector& end, CCollisionPoint& point, CEntity*& entity,
                      bool buildings, bool vehicles, bool peds, bool objects, bool dummies, bool ignoreSeeThrough,
                      bool cameraObstaclesOnly)
{
    // Cleared before the input check, so the caller gets a null entity on every miss. The point
    // has no such default and should be read only when the result is true.
    entity = nullptr;
    if (!IsFinite(start) || !IsFinite(end))
        return false;
    AdvanceScanMark();
    CastLineWork work{CCollisionLine(start, end),
                      &point,
                      &entity,
                      1.0f,
                      SelectedLists(buildings, vehicles, peds, objects, dummies),
                      ignoreSeeThrough,
                      cameraObstaclesOnly};
    ForEachSectorAlongSegment(start, end, &CastLineSector, &work);
    // The fraction starts at 1, the end of the segment, and stays there when nothing is met, so
    // only a value below 1 counts as a hit.
    return work.fraction < 1.0f;
}

bool CWorld::IsLineClear(const CVector& start, const CVector& end, bool buildings, bool vehicles, bool peds,
                         bool objects, bool dummies, bool ignoreSeeThrough, bool cameraObstaclesOnly)
{
    // A line with a NaN or infinite end counts as clear, which matches CastLine reporting no hit
    // for the same input.
    if (!IsFinite(start) || !IsFinite(end))
        return true;
    AdvanceScanMark();
    LineClearWork work{CCollisionLine(start, end), SelectedLists(buildings, vehicles, peds, objects, dummies),
                       ignoreSeeThrough, cameraObstaclesOnly};
    return !ForEachSectorAlongSegment(start, end, &IsLineClearSector, &work);
}

// The line keeps one x and y, so a single sector is enough and no walk is needed. The entity is
// null on a miss, and the hit is meaningful only when the result is true.
bool CWorld::CastDown(const CVector& point, float endZ, CCollisionPoint& hit, CEntity*& entity, bool buildings,
                      bool vehicles, bool peds, bool objects, bool dummies, bool ignoreSeeThrough,
                      CStoredGroundTriangle* triangle)
{
    entity = nullptr;
    if (!IsFinite(point) || !std::isfinite(endZ))
        return false;
    AdvanceScanMark();
    const CCollisionLine line(point, CVector(point.x, point.y, endZ));
    const SelectedLists lists(buildings, vehicles, peds, objects, dummies);
    const CWorldSector& sector = *GetSector(GetSectorX(point.x), GetSectorY(point.y));
    float fraction = 1.0f;
    // All lists share one fraction and one hit, so a later list starts from what the earlier ones
    // found.
    for (int32_t i = 0; i < lists.count; i++)
        CastDownList(sector.lists[lists.lists[i]], line, hit, fraction, entity, ignoreSeeThrough, triangle);
    return fraction < 1.0f;
}

// Looks at buildings and dummies over the full probe range, and thus starts above bridges and
// roofs. The fallback height cannot be told apart from real ground at 20.
float CWorld::GroundHeightAt(float x, float y)
{
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    if (CastDown(CVector(x, y, kProbeTop), kProbeBottom, hit, entity, true, false, false, false, true, false, nullptr))
        return hit.point.z;
    return kNoGroundHeight;
}

// Tests buildings only and starts at the given z, so surfaces above that point are not considered.
float CWorld::GroundHeightBelow(float x, float y, float z, bool* found)
{
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    const bool hitSomething =
        CastDown(CVector(x, y, z), kProbeBottom, hit, entity, true, false, false, false, false, false, nullptr);
    if (found)
        *found = hitSomething;
    // A miss gives 0, which is also a possible ground height; a caller that must tell them apart
    // has to pass found.
    return hitSomething ? hit.point.z : 0.0f;
}

float FindGroundZFor3DCoord(float x, float y, float z, bool* found)
{
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    const bool hitSomething =
        CWorld::CastDown(CVector(x, y, z), kProbeTop, hit, entity, true, false, false, false, true, false, nullptr);
    if (found)
        *found = hitSomething;
    if (hitSomething)
        return hit.point.z;
    // A caller that passed found learns of the miss through it, so the message is written only for
    // callers that did not ask.
    if (!found)
        DebugOutput("THERE IS NO MAP BELOW THE FOLLOWING COORS:%f %f %f. (FindGroundZFor3DCoord)\n", x, y, z);
    return kNoGroundHeight;
}

// ---- gathers -------------------------------------------------------------------------------------

void CWorld::GatherNear(const CVector& centre, float radius, bool only2D, int16_t& count, int16_t maximum,
                        CEntity** entities, bool buildings, bool vehicles, bool peds, bool objects, bool dummies)
{
    // A negative model stands for any model, so both queries share one body.
    GatherModelNear(-1, centre, radius, only2D, count, maximum, entities, buildings, vehicles, peds, objects, dummies);
}

void CWorld::GatherModelNear(int32_t model, const CVector& centre, float radius, bool only2D, int16_t& count,
                             int16_t maximum, CEntity** entities, bool buildings, bool vehicles, bool peds,
                             bool objects, bool dummies)
{
    count = 0;
    if (!IsFinite(centre) || !std::isfinite(radius))
        return;
    const float radiusSquared = radius * radius;
    GatherInExtent(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius,
                   SelectedLists(buildings, vehicles, peds, objects, dummies), count, maximum, entities,
                   [&](const CEntity& entity) {
                       // The test uses the entity's position and not its size: with a radius of
                       // 10, a large building centred 12 away is left out even if its walls come
                       // closer.
                       return (model < 0 || entity.modelIndex == model) &&
                              DistanceSquared(centre, entity.matrix.GetPosition(), only2D) < radiusSquared;
                   });
}

// Works on a single list and appends: count is not reset, so the caller must set it first and can
// call this for several lists in a row. Scan marks are neither read nor set, so an entity found in
// two of those lists is stored twice.
void CWorld::GatherModelNearList(const CPtrNodeList& list, int32_t model, const CVector& centre, float radius,
                                 bool only2D, int16_t& count, int16_t maximum, CEntity** entities)
{
    if (!IsFinite(centre) || !std::isfinite(radius))
        return;
    const float radiusSquared = radius * radius;
    // The room is checked before each node, so a count that is already at the maximum adds
    // nothing.
    for (CPtrNode* node = list.first; node && count < maximum; node = node->next) {
        const CEntity& entity = *node->entity;
        if (entity.modelIndex != model || DistanceSquared(centre, entity.matrix.GetPosition(), only2D) >= radiusSquared)
            continue;
        if (entities)
            entities[count] = node->entity;
        count++;
    }
}

void CWorld::GatherTouchingSphere(const CVector& centre, float radius, bool only2D, int16_t& count, int16_t maximum,
                                  CEntity** entities, bool buildings, bool vehicles, bool peds, bool objects,
                                  bool dummies)
{
    count = 0;
    if (!IsFinite(centre) || !std::isfinite(radius))
        return;
    GatherInExtent(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius,
                   SelectedLists(buildings, vehicles, peds, objects, dummies), count, maximum, entities,
                   [&](const CEntity& entity) {
                       const float reach = radius + entity.GetSphereRadius();
                       // Squaring would lose the sign of a negative reach: a radius of -5 and an
                       // entity radius of 2 give -3, whose square 9 would accept an entity 1 away.
                       return reach > 0.0f &&
                              DistanceSquared(centre, entity.matrix.GetPosition(), only2D) < reach * reach;
                   });
}

void CWorld::GatherTouchingBox(const CVector& min, const CVector& max, int16_t& count, int16_t maximum,
                               CEntity** entities, bool buildings, bool vehicles, bool peds, bool objects, bool dummies)
{
    count = 0;
    if (!IsFinite(min) || !IsFinite(max))
        return;
    GatherInExtent(min.x, min.y, max.x, max.y, SelectedLists(buildings, vehicles, peds, objects, dummies), count,
                   maximum, entities, [&](const CEntity& entity) { return TouchesBox(entity, min, max); });
}

// The caller supplies the sector rectangle, so it must cover the area the turned box takes up;
// entities listed only in sectors outside it are not found.
void CWorld::GatherTouchingOrientedBox(const CCollisionBox& box, const CMatrix& matrix, const CVector& origin,
                                       int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t& count, int16_t maximum,
                                       CEntity** entities, bool buildings, bool vehicles, bool peds, bool objects,
                                       bool dummies)
{
    count = 0;
    if (!IsFinite(origin) || !IsFinite(box.min) || !IsFinite(box.max))
        return;
    Gather(x0, y0, x1, y1, SelectedLists(buildings, vehicles, peds, objects, dummies), count, maximum, entities,
           [&](const CEntity& entity) {
               CCollisionSphere local;
               // The offset from the origin is turned into the box's own axes, where the box is
               // upright and a plain sphere test will do. The transpose undoes the rotation only
               // if the matrix has unit, perpendicular axes.
               local.Set(entity.GetSphereRadius(), Multiply3x3Transposed(entity.matrix.GetPosition() - origin, matrix),
                         0, 0);
               return CCollisionTests::SphereOverlapsBox(local, box);
           });
}

void CWorld::GatherScriptEntitiesInBox(const CVector& min, const CVector& max, int16_t& count, int16_t maximum,
                                       CEntity** entities, bool vehicles, bool peds, bool objects)
{
    count = 0;
    if (!IsFinite(min) || !IsFinite(max))
        return;
    // Buildings and dummies are not offered to the caller, as IsMadeByScript would reject them
    // anyway.
    GatherInExtent(min.x, min.y, max.x, max.y, SelectedLists(false, vehicles, peds, objects, false), count, maximum,
                   entities,
                   [&](const CEntity& entity) { return IsMadeByScript(entity) && TouchesBox(entity, min, max); });
}

// Returns the first match in walk order, which need not be the nearest, or null when there is
// none. The touch point is written only when an entity is accepted.
CEntity* CWorld::FirstEntityTouchingSphere(float x, float y, float z, float radius, CEntity* ignore, bool buildings,
                                           bool vehicles, bool peds, bool objects, bool dummies,
                                           bool cameraObstaclesOnly, CVector* touchPoint)
{
    const CVector centre(x, y, z);
    if (!IsFinite(centre) || !std::isfinite(radius))
        return nullptr;
    ShapeProbe(radius);
    CMatrix probeMatrix;
    probeMatrix.SetTranslate(x, y, z);

    CEntity* found = nullptr;
    int16_t count = 0;
    GatherInExtent(x - radius, y - radius, x + radius, y + radius,
                   SelectedLists(buildings, vehicles, peds, objects, dummies), count, 1, &found, [&](CEntity& entity) {
                       if (&entity == ignore || !entity.flags.usesCollision)
                           return false;
                       if (entity.type == ENTITY_TYPE_OBJECT && SkippedAsOrdinary(entity, cameraObstaclesOnly))
                           return false;
                       CColModel* model = ColModelOf(entity);
                       const float distance = (centre - entity.matrix.GetPosition()).Magnitude();
                       // The bounding spheres are compared first, which spares the costlier model
                       // test for entities out of reach.
                       if (!model || distance >= radius + entity.GetSphereRadius())
                           return false;
                       if (CCollisionTests::CollideTwoModels(probeMatrix, gProbeModel, entity.matrix, *model,
                                                             gProbeContacts, kMaxContacts, nullptr, nullptr) > 0) {
                           if (touchPoint)
                               *touchPoint = gProbeContacts[0].point;
                           return true;
                       }
                       // A car that gave no contacts is still accepted when the sphere comes
                       // within its half width of its position. With a radius of 1 and a box
                       // reaching to 1 in x, a distance of 1.8 is accepted and one of 2.2 is not.
                       const bool byWidth = entity.type == ENTITY_TYPE_VEHICLE &&
                                            static_cast<const CVehicle&>(entity).m_nVehicleKind == VEHICLE_KIND_CAR &&
                                            entity.modelIndex != kUnchosenCarModel &&
                                            distance < radius + model->boundingBox.max.x;
                       if (byWidth && touchPoint) {
                           // There is no contact to report in this case, so the point is taken on
                           // the sphere's surface facing the car: for a radius of 2 and a car 2.5
                           // away along x, it is 2 along x from the centre.
                           CVector toward = entity.matrix.GetPosition() - centre;
                           toward.Normalise();
                           *touchPoint = centre + radius * toward;
                       }
                       return byWidth;
                   });
    return found;
}

// The entity must not be null. Garage doors are recognised by model whatever their type, and the
// type is checked before the cast, because only objects have a queryFlag.
bool CWorld::IsOrdinaryEntity(const CEntity* entity)
{
    if (CGarages::IsGarageDoorModel(entity->modelIndex))
        return false;
    return !(entity->type == ENTITY_TYPE_OBJECT && static_cast<const CObject*>(entity)->queryFlag == 1);
}
