/*
 * Projects textured rectangles straight down onto the collision triangles of buildings and draws
 * the resulting polygons blended over the ground, for dark shadows as well as pools of light.
 * Frame shadows are queued by the Store calls, projected while RenderFrameShadows draws them, and
 * then forgotten. Static shadows are keyed by an id and projected once into polygons from a shared
 * pool; they must be stored again between two calls of UpdateStaticShadows or they are freed,
 * apart from a short grace some ask for. Permanent shadows are timed records that
 * UpdatePermanentShadows stores again as static ones until their life ends. Init has to run first,
 * because it loads the textures, links the polygon pool and fills the fan indices that both render
 * passes use.
 */
#include "render/Shadows.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/TexDictionaryStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Im3DBuffer.h"
#include "render/PointLights.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "script/CutsceneDirector.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/Entity.h"
#include "world/PtrNode.h"
#include "world/World.h"

// Init fills this and the texture pointers below from the "particle" dictionary. One stays null
// when the dictionary is not found, and the shadows stored with it are then drawn with no raster.
kit::Texture* CShadows::carTexture = nullptr;
kit::Texture* CShadows::pedTexture = nullptr;
kit::Texture* CShadows::heliTexture = nullptr;
kit::Texture* CShadows::explosionTexture = nullptr;
kit::Texture* CShadows::headlightTexture = nullptr;
kit::Texture* CShadows::outline1Texture = nullptr;
kit::Texture* CShadows::outline2Texture = nullptr;
kit::Texture* CShadows::outline3Texture = nullptr;
kit::Texture* CShadows::bloodPoolTexture = nullptr;
kit::Texture* CShadows::reflectionTexture = nullptr;
kit::Texture* CShadows::goalTexture = nullptr;
kit::Texture* CShadows::walkDontTexture = nullptr;
kit::Texture* CShadows::windowCrackTexture = nullptr;
kit::Texture* CShadows::poleTexture = nullptr;

// Only the first frameShadowCount entries are valid; the rest hold leftovers of earlier frames.
CFrameShadow CShadows::frameShadows[kMaxFrameShadows];
uint16_t CShadows::frameShadowCount = 0;
// A slot counts as free exactly when its polygon list is null, so a shadow whose projection hit
// nothing takes no slot.
CStaticShadow CShadows::staticShadows[kMaxStaticShadows];
// Between Init and Shutdown each polygon is either on the freePolygons list or on the list of one
// static shadow, linked through the same `next` field.
CShadowPolygon CShadows::polygonPool[kNumPolygons];
CShadowPolygon* CShadows::freePolygons = nullptr;
// Type 0 marks a free record.
CPermanentShadow CShadows::permanentShadows[kNumPermanentShadows];
// Triangle fan indices relative to a polygon's first vertex. The table must hold 3 * (points - 2)
// entries for the largest polygon, which is 15 for seven points.
uint16_t CShadows::fanIndices[kNumFanIndices];

namespace {

// ---- textures --------------------------------------------------------------------------------------

struct NamedTexture
{
    // Address of the static member to fill, so that one table serves both loading and releasing.
    kit::Texture** texture;
    const char* name;
};

// A texture listed here is loaded by Init and destroyed by ReleaseTextures with no further code.
const NamedTexture kTextures[] = {
    {&CShadows::carTexture, "shad_car"},
    {&CShadows::pedTexture, "shad_ped"},
    {&CShadows::heliTexture, "shad_heli"},
    {&CShadows::explosionTexture, "shad_exp"},
    {&CShadows::headlightTexture, "headlight"},
    {&CShadows::outline1Texture, "outline_64"},
    {&CShadows::outline2Texture, "outline2_64"},
    {&CShadows::outline3Texture, "outline3_64"},
    {&CShadows::bloodPoolTexture, "bloodpool_64"},
    {&CShadows::reflectionTexture, "reflection01"},
    {&CShadows::goalTexture, "goal"},
    {&CShadows::walkDontTexture, "walk_dont"},
    {&CShadows::windowCrackTexture, "wincrack_32"},
    {&CShadows::poleTexture, "lamp_shad_64"},
};

// The stores keep copies of these pointers in their records, so Init and Shutdown empty all the
// stores after calling this; a record left behind would name a destroyed texture.
void ReleaseTextures()
{
    for (const NamedTexture& named : kTextures) {
        kit::TextureDestroy(*named.texture);
        *named.texture = nullptr;
    }
}

kit::Raster* RasterOf(const kit::Texture* texture)
{
    return texture ? texture->raster : nullptr;
}

// ---- the stores ------------------------------------------------------------------------------------

constexpr uint32_t kKeepBrieflyMs = 5000;
constexpr float kRaise = 0.03f;  // drawn this far above the ground they lie on
// Limits of the shared buffer for one draw; AddPolygonToBuffer flushes before either would be
// passed.
constexpr int32_t kMaxBufferVertices = 255;
constexpr int32_t kMaxBufferIndices = 1023;

// Chooses how the polygons mix with the picture behind them. The state applies at the moment of
// the flush, so it must be set before a group is buffered and stay unchanged until that group is
// drawn.
void SetBlending(uint8_t type)
{
    switch (type) {
    // The vertex alpha counts here: the intensity decides how much of the background is covered.
    case SHADOWTYPE_DARK:
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
        break;
    // Source and background are simply added and alpha plays no part, so an additive shadow can
    // only be faded by scaling its red, green and blue.
    case SHADOWTYPE_ADDITIVE:
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
        break;
    // The background is multiplied by one minus the source colour: a black source leaves it as it
    // was, a white one turns it black.
    case SHADOWTYPE_INVCOLOR:
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ZERO);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_COLOUR);
        break;
    // An unknown type keeps the blending of the group drawn before.
    default:
        break;
    }
}

// Adds a polygon of `count` points to the shared buffer as the fan (0, k + 1, k), drawing what the
// buffer holds first when the polygon would take it past 255 vertices or 1023 indices.
void AddPolygonToBuffer(const CVector* points, const float* u, const float* v, int count, uint32_t colour)
{
    // A fan of n points has n - 2 triangles, so 4 points need 6 indices and 7 points need 15.
    const int32_t newIndices = 3 * (count - 2);
    if (CIm3DBuffer::indexCount + newIndices > kMaxBufferIndices ||
        CIm3DBuffer::vertexCount + count > kMaxBufferVertices)
        CIm3DBuffer::Flush(true);
    // Read after the possible flush, since the flush changes the vertex count.
    const int32_t base = CIm3DBuffer::vertexCount;
    for (int k = 0; k < count; ++k) {
        kit::Im3DVertex& vertex = CIm3DBuffer::vertices[base + k];
        // The polygon lies exactly in the plane of the floor it was cut from; without the raise
        // the depth test would let the two flicker through each other.
        vertex.position = {points[k].x, points[k].y, points[k].z + kRaise};
        vertex.normal = {0.0f, 0.0f, 1.0f};
        vertex.colour = colour;
        vertex.u = u[k];
        vertex.v = v[k];
    }
    // Shifts the fan to this polygon's own vertices. With base 10 and 4 points the table's 0, 2,
    // 1, 0, 3, 2 becomes 10, 12, 11, 10, 13, 12.
    for (int32_t i = 0; i < newIndices; ++i)
        CIm3DBuffer::indices[CIm3DBuffer::indexCount + i] = static_cast<uint16_t>(base + CShadows::fanIndices[i]);
    CIm3DBuffer::vertexCount += count;
    CIm3DBuffer::indexCount += newIndices;
}

// The fields every store of shadows keeps alike.
template <class Record>
void SetShape(Record& record, uint8_t type, kit::Texture* texture, const CVector& position, float frontX, float frontY,
              float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green, uint8_t blue, float zDistance)
{
    // Covers only the shared fields. Slots are reused, so the caller must also set whatever else
    // its record has, such as flags, scale or times, or values of the previous shadow remain.
    record.type = type;
    record.texture = texture;
    record.position = position;
    record.frontX = frontX;
    record.frontY = frontY;
    record.sideX = sideX;
    record.sideY = sideY;
    record.intensity = intensity;
    record.red = red;
    record.green = green;
    record.blue = blue;
    record.zDistance = zDistance;
}

// Clamps the alpha before narrowing it to a byte; a bare cast would wrap, turning 300 into 44 and
// -5 into 251.
uint32_t ColourOf(int alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return kit::PackColour(red, green, blue, static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)));
}

// ---- projection ------------------------------------------------------------------------------------

// A point of the quad being clipped, in an entity's frame, with its texture coordinates.
struct ClipPoint
{
    // The texture coordinates travel with the point, so a corner made by clipping gets the texel
    // that belongs to its place in the rectangle.
    float x, y, u, v;
};

// The edge function of a point against the edge a -> b: above 0 inside a triangle wound like the
// collision floors (clockwise seen from above).
float EdgeSide(const ClipPoint& p, const CVector& a, const CVector& b)
{
    // For the edge (0, 0) -> (0, 1) the point (1, 0) gives 1 and (-1, 0) gives -1. Heights are
    // ignored. The value grows with the distance from the edge line, which lets ClipAgainstEdge
    // interpolate with it.
    return (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
}

// Clips the polygon against one edge into `out` (at most CShadowPolygon::kMaxPoints points).
int ClipAgainstEdge(const ClipPoint* in, int count, const CVector& a, const CVector& b, ClipPoint* out)
{
    // One step of Sutherland-Hodgman clipping: walks the polygon's sides and keeps the part on the
    // inner side of the edge. `in` and `out` must be different arrays, as points are written while
    // others are still to be read.
    int written = 0;
    // Cutting a convex polygon with one line adds at most one point, so 4 corners and three edges
    // give at most 7. The check keeps the writes inside the array in any case.
    const auto put = [&](const ClipPoint& point) {
        if (written < CShadowPolygon::kMaxPoints)
            out[written++] = point;
    };
    for (int i = 0; i < count; ++i) {
        // The modulo pairs the first point with the last one, which closes the polygon. With a
        // count of 0 the loop body never runs, so there is no division by zero.
        const ClipPoint& previous = in[(i + count - 1) % count];
        const ClipPoint& current = in[i];
        const float dp = EdgeSide(previous, a, b);
        const float dc = EdgeSide(current, a, b);
        const bool previousIn = dp > 0.0f;
        const bool currentIn = dc > 0.0f;
        if (previousIn != currentIn) {
            // Fraction of the way from previous to current where the side meets the edge: dp = 3
            // and dc = -1 give 0.75. One value is above 0 and the other is not, so the difference
            // cannot be 0.
            const float t = dp / (dp - dc);
            put({previous.x + t * (current.x - previous.x), previous.y + t * (current.y - previous.y),
                 previous.u + t * (current.u - previous.u), previous.v + t * (current.v - previous.v)});
        }
        // Comes after the crossing point, so that a side entering the inner half writes its points
        // in the polygon's order.
        if (currentIn)
            put(current);
    }
    return written;
}

// The geometry of a shadow to project.
struct ShadowShape
{
    // Its height is the top of the projection; floors are looked for from there downwards.
    CVector position;
    // The front and side vectors are half axes: the corners lie at position ± front ± side.
    // zDistance is how far down the shadow reaches.
    float frontX, frontY, sideX, sideY, zDistance;
};

// Projects the shape onto the building's collision triangles; every polygon of 3..7 points goes
// to `sink(points, u, v, count)` in world coordinates.
template <class Sink>
void ProjectOntoBuilding(const ShadowShape& shape, const CEntity& entity, const CColModel& col, Sink& sink)
{
    const CVector& origin = entity.matrix.GetPosition();
    const CVector& right = entity.matrix.GetRight();
    const CVector& forward = entity.matrix.GetForward();
    // Into the entity's frame: x along its right axis, y along its forward axis (no tilt).
    const auto local = [&](float x, float y) {
        return ClipPoint{x * right.x + y * right.y, x * forward.x + y * forward.y, 0.0f, 0.0f};
    };
    // The centre is a place, so the entity's origin is subtracted first; front and side are
    // directions and are only rotated.
    const ClipPoint centre = local(shape.position.x - origin.x, shape.position.y - origin.y);
    const ClipPoint front = local(shape.frontX, shape.frontY);
    const ClipPoint side = local(shape.sideX, shape.sideY);
    // u runs from 0 to 1 along the side vector and v from 0 at the front to 1 at the back. With
    // front (0, 2) and side (1, 0) the corners around the centre are (-1, 2), (1, 2), (1, -2) and
    // (-1, -2).
    const ClipPoint quad[4] = {
        {centre.x + front.x - side.x, centre.y + front.y - side.y, 0.0f, 0.0f},
        {centre.x + front.x + side.x, centre.y + front.y + side.y, 1.0f, 0.0f},
        {centre.x - front.x + side.x, centre.y - front.y + side.y, 1.0f, 1.0f},
        {centre.x - front.x - side.x, centre.y - front.y - side.y, 0.0f, 1.0f},
    };
    // Bounds of the rectangle in the entity's frame, for rejecting triangles cheaply before any
    // clipping.
    float minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
    for (const ClipPoint& corner : quad) {
        minX = std::fmin(minX, corner.x), maxX = std::fmax(maxX, corner.x);
        minY = std::fmin(minY, corner.y), maxY = std::fmax(maxY, corner.y);
    }
    // Relative to the entity, so that it compares directly with the heights of the collision
    // vertices.
    const float height = shape.position.z - origin.z;

    for (int16_t t = 0; t < col.numTriangles; ++t) {
        const CCollisionTriangle& triangle = col.triangles[t];
        const CVector a = col.GetVertex(triangle.a);
        const CVector b = col.GetVertex(triangle.b);
        const CVector c = col.GetVertex(triangle.c);
        // With this order of the factors the normal points up for a triangle that runs clockwise
        // seen from above.
        const CVector normal = CrossProduct(c - a, b - a);
        const float length = normal.Magnitude();
        // Drops triangles without area and those steeper than about 84 degrees, on which the
        // texture would be stretched into streaks. It also ensures that normal.z is not 0 in the
        // division for the height below.
        if (length == 0.0f || std::fabs(normal.z / length) <= 0.1f)
            continue;
        const float xs[3] = {a.x, b.x, c.x}, ys[3] = {a.y, b.y, c.y}, zs[3] = {a.z, b.z, c.z};
        // Each flag asks for at least one vertex on the near side of one limit. If all three
        // vertices lie beyond the same limit, the triangle cannot touch the shadow's box.
        bool aboveMinX = false, belowMaxX = false, aboveMinY = false, belowMaxY = false, below = false, above = false;
        for (int k = 0; k < 3; ++k) {
            aboveMinX = aboveMinX || xs[k] > minX;
            belowMaxX = belowMaxX || xs[k] < maxX;
            aboveMinY = aboveMinY || ys[k] > minY;
            belowMaxY = belowMaxY || ys[k] < maxY;
            // At height 10 with a zDistance of 4 the reach is 6 to 10: a triangle from 2 to 5
            // fails `above`, one from 5 to 12 passes. A triangle that passes is used in its full
            // height; nothing is cut at these limits.
            below = below || zs[k] < height;
            above = above || zs[k] > height - shape.zDistance;
        }
        if (!(aboveMinX && belowMaxX && aboveMinY && belowMaxY && below && above))
            continue;

        ClipPoint first[CShadowPolygon::kMaxPoints], second[CShadowPolygon::kMaxPoints];
        // Three passes swap the two arrays, so the result ends in `first`. A triangle facing down
        // runs the other way round, and the three half planes then have no common area, so
        // ceilings come out empty here.
        int count = ClipAgainstEdge(quad, 4, a, b, first);
        count = ClipAgainstEdge(first, count, b, c, second);
        count = ClipAgainstEdge(second, count, c, a, first);
        // The bounds above are only a rough test; a rectangle that misses the triangle itself is
        // found out here.
        if (count < 3)
            continue;
        CVector points[CShadowPolygon::kMaxPoints];
        float u[CShadowPolygon::kMaxPoints], v[CShadowPolygon::kMaxPoints];
        for (int k = 0; k < count; ++k) {
            const ClipPoint& p = first[k];
            // Solves the triangle's plane for z at the clipped point. With normal (-1, 0, 1), a
            // slope rising with x, a point 2 further along x than `a` comes out 2 higher.
            const float z = a.z - (normal.x * (p.x - a.x) + normal.y * (p.y - a.y)) / normal.z;
            // Undoes `local`: x times the right axis plus y times the forward axis, then the
            // entity's origin.
            points[k] = CVector(origin.x + p.x * right.x + p.y * forward.x, origin.y + p.x * right.y + p.y * forward.y,
                                origin.z + z);
            u[k] = p.u;
            v[k] = p.v;
        }
        sink(points, u, v, count);
    }
}

// Projects the shape onto every building under it: each building of the sectors its rectangle
// covers (clamped to the grid) once, when its footprint and its collision box's heights meet the
// shadow. With `exhausted`, the projection ends once it says the sink can take no more.
template <class Sink> void ProjectShadow(const ShadowShape& shape, Sink&& sink, bool (*exhausted)() = nullptr)
{
    // Half size of the upright box around the turned rectangle. Front (3, 4) and side (2, -1.5)
    // give 5 in x and 5.5 in y.
    const float extentX = std::fabs(shape.frontX) + std::fabs(shape.sideX);
    const float extentY = std::fabs(shape.frontY) + std::fabs(shape.sideY);
    const float minX = shape.position.x - extentX, maxX = shape.position.x + extentX;
    const float minY = shape.position.y - extentY, maxY = shape.position.y + extentY;
    const auto sector = [](float coordinate) {
        // Sectors are 40 units wide and coordinate 0 falls into index 50: 100 gives 52.5 and so
        // 52. Coordinates off the map are clamped to the border sector rather than skipped.
        const int index = static_cast<int>(coordinate * 0.025f + 50.0f);
        return index < 0 ? 0 : (index >= CWorld::kSectorColumns ? CWorld::kSectorColumns - 1 : index);
    };
    const int x0 = sector(minX), x1 = sector(maxX), y0 = sector(minY), y1 = sector(maxY);
    // A building can be listed in several sectors. A fresh mark for each projection shows which
    // entities were already met, without having to clear anything beforehand.
    const uint16_t mark = CWorld::AdvanceScanMark();
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            CWorldSector* cell = CWorld::GetSector(x, y);
            for (const int32_t list : {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP}) {
                for (CPtrNode* node = cell->lists[list].first; node; node = node->next) {
                    CEntity* entity = node->entity;
                    // Asked before each entity, and the return leaves all four loops at once.
                    if (exhausted && exhausted())
                        return;
                    if (entity->visitMark == mark)
                        continue;
                    // Set before the tests, so a rejected entity is not examined again when
                    // another sector lists it.
                    entity->visitMark = mark;
                    if (!entity->flags.usesCollision || entity->type != ENTITY_TYPE_BUILDING)
                        continue;
                    CRect footprint;
                    entity->GetFootprint(footprint);
                    // `top` is the smaller y of the footprint, hence its comparison with maxY.
                    if (footprint.left > maxX || footprint.right < minX || footprint.top > maxY ||
                        footprint.bottom < minY)
                        continue;
                    const CModelInfo* model = entity->GetModelInfo();
                    const CColModel* col = model ? model->colModel : nullptr;
                    if (!col)
                        continue;
                    const float z = entity->matrix.GetPosition().z;
                    // Same height test as for the triangles, but for the whole collision box. A
                    // shadow at height 10 reaching down 4 skips a building whose box ends at 5,
                    // since 5 is not above 6.
                    if (!(col->boundingBox.max.z + z > shape.position.z - shape.zDistance &&
                          col->boundingBox.min.z + z < shape.position.z))
                        continue;
                    ProjectOntoBuilding(shape, *entity, *col, sink);
                }
            }
        }
    }
}

ShadowShape ShapeOf(const CVector& position, float frontX, float frontY, float sideX, float sideY, float zDistance)
{
    return ShadowShape{position, frontX, frontY, sideX, sideY, zDistance};
}

// Projects a static shadow into its polygon list. Once the pool has run dry the projection
// ends: the buildings left would give polygons there is no room for (under many buildings, such as
// copies stacked on one place, each projection would otherwise still clip every one of them).
void ProjectStatic(CStaticShadow& shadow)
{
    const auto store = [&shadow](const CVector* points, const float* u, const float* v, int count) {
        // Takes the polygon off the front of the free list. The check for null is needed although
        // the projection stops on an empty pool, because that is only asked between buildings and
        // one building can yield many polygons.
        CShadowPolygon* polygon = CShadows::freePolygons;
        if (!polygon)
            return;
        CShadows::freePolygons = polygon->next;
        polygon->numPoints = static_cast<int16_t>(count);
        for (int k = 0; k < count; ++k) {
            polygon->points[k] = points[k];
            // Texture coordinates are kept in a byte as steps of 1/200: 0.5 is stored as 100, and
            // RenderStaticShadows multiplies by 0.005 to get 0.5 back. The two factors must be
            // changed together.
            polygon->u[k] = static_cast<uint8_t>(static_cast<int>(200.0f * u[k]));
            polygon->v[k] = static_cast<uint8_t>(static_cast<int>(200.0f * v[k]));
        }
        polygon->next = shadow.polygons;
        shadow.polygons = polygon;
    };
    // The record's shape must be complete and its polygon list empty or valid before this call,
    // since new polygons are linked in front of what is there.
    ProjectShadow(ShapeOf(shadow.position, shadow.frontX, shadow.frontY, shadow.sideX, shadow.sideY, shadow.zDistance),
                  store, [] { return CShadows::freePolygons == nullptr; });
}

// The box lengths of a vehicle's model for its shadow: length along y, width along x.
bool VehicleShadowBox(const CVehicle& vehicle, float& length, float& width, float& maxY)
{
    // Without a collision model it returns false and leaves the outputs untouched; the callers
    // then store no shadow.
    const CModelInfo* model = vehicle.GetModelInfo();
    const CColModel* col = model ? model->colModel : nullptr;
    if (!col)
        return false;
    length = col->boundingBox.max.y - col->boundingBox.min.y;
    width = col->boundingBox.max.x - col->boundingBox.min.x;
    // The box need not be centred on the vehicle's origin, so callers use its front end to find
    // the middle of the shadow.
    maxY = col->boundingBox.max.y;
    // This model gets a shorter and much narrower shadow than its box; a box 10 long and 5 wide
    // becomes 9 by 2. maxY is not scaled, so the shadow still starts at the front of the box.
    if (vehicle.modelIndex == 126) {
        length *= 0.9f;
        width *= 0.4f;
    }
    return true;
}

}  // namespace

// ---- lifetime ----------------------------------------------------------------------------------------

void CShadows::Init()
{
    // Gives up the textures of an earlier Init before the pointers are overwritten.
    ReleaseTextures();
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    // Reading a texture looks in the current dictionary, so that one is switched for the loop and
    // the caller's is put back afterwards.
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    for (const NamedTexture& named : kTextures)
        *named.texture = slot >= 0 ? kit::TextureRead(named.name, nullptr) : nullptr;
    CTexDictionaryStore::PopCurrent();

    // Gives 0, 2, 1, then 0, 3, 2, then 0, 4, 3: each triangle runs against the order of the
    // polygon's points.
    for (int k = 0; k < kNumFanIndices / 3; ++k) {
        fanIndices[3 * k] = 0;
        fanIndices[3 * k + 1] = static_cast<uint16_t>(k + 2);
        fanIndices[3 * k + 2] = static_cast<uint16_t>(k + 1);
    }
    // The records drop their polygon lists without freeing them, which is right only because the
    // whole pool is linked anew just below.
    for (CStaticShadow& shadow : staticShadows)
        shadow = CStaticShadow();
    // Links the pool in array order and ends it with null, the value that tells ProjectStatic that
    // no polygon is left.
    for (int i = 0; i < kNumPolygons; ++i)
        polygonPool[i].next = i + 1 < kNumPolygons ? &polygonPool[i + 1] : nullptr;
    freePolygons = &polygonPool[0];
    frameShadowCount = 0;
    ClearPermanentShadows();
}

// Leaves the free list empty, so a static shadow stored before the next Init gets no polygons and
// takes no slot.
void CShadows::Shutdown()
{
    ReleaseTextures();
    for (CStaticShadow& shadow : staticShadows)
        shadow = CStaticShadow();
    freePolygons = nullptr;
    frameShadowCount = 0;
    ClearPermanentShadows();
}

// ---- storing -----------------------------------------------------------------------------------------

void CShadows::StoreFrameShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                float frontY, float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green,
                                uint8_t blue, float zDistance, uint8_t flag, float scale)
{
    // When the queue is full, further shadows of this frame are dropped without notice, so those
    // stored first win.
    if (frameShadowCount >= kMaxFrameShadows)
        return;
    CFrameShadow& shadow = frameShadows[frameShadowCount++];
    SetShape(shadow, type, texture, position, frontX, frontY, sideX, sideY, intensity, red, green, blue, zDistance);
    // Only bit 0 comes from the caller. Bit 1 is the mark RenderFrameShadows uses for entries
    // already drawn.
    shadow.flags = flag & 1;
    shadow.scale = scale;
}

// Maps a kind from 1 to 6 to its texture and blending and queues it for this frame with a reach of
// 15 units downwards. Kinds 3 and 5 add light, the others darken; any other kind stores nothing.
void CShadows::StoreShadowToBeRendered(uint8_t kind, const CVector& position, float frontX, float frontY, float sideX,
                                       float sideY, int16_t intensity, uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t type = SHADOWTYPE_DARK;
    kit::Texture* texture = nullptr;
    switch (kind) {
    case 1:
        texture = carTexture;
        break;
    case 2:
        texture = pedTexture;
        break;
    case 3:
        type = SHADOWTYPE_ADDITIVE;
        texture = explosionTexture;
        break;
    case 4:
        texture = heliTexture;
        break;
    case 5:
        type = SHADOWTYPE_ADDITIVE;
        texture = headlightTexture;
        break;
    case 6:
        texture = bloodPoolTexture;
        break;
    default:
        return;
    }
    StoreFrameShadow(type, texture, position, frontX, frontY, sideX, sideY, intensity, red, green, blue, 15.0f, 0,
                     1.0f);
}

// Refreshes the static shadow of this id or creates it. Projecting is the costly part, so it is
// done only for a new shadow or one that has moved; a call for an unmoved one just updates its
// look and marks it as refreshed.
void CShadows::StoreStaticShadow(EffectId id, uint8_t type, kit::Texture* texture, const CVector& position,
                                 float frontX, float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                 uint8_t green, uint8_t blue, float zDistance, float scale, float drawDistance,
                                 bool keepBriefly, float tolerance)
{
    // Written so that a NaN is turned away too, and it keeps 0 out of the division in the fade.
    if (!(drawDistance > 0.0f))
        return;
    const float distanceSquared = TheCamera.HorizontalDistanceSquaredTo(position);
    if (distanceSquared >= drawDistance * drawDistance)
        return;
    const float distance = std::sqrt(distanceSquared);
    // Fades over the last quarter of the draw distance: at 35 of 40 units the factor is 1 - 5 * 4
    // / 40 = 0.5. The colours are scaled along with the intensity because additive blending
    // ignores alpha.
    if (distance >= 0.75f * drawDistance) {
        const float fade = 1.0f - (distance - 0.75f * drawDistance) * 4.0f / drawDistance;
        intensity = static_cast<int16_t>(static_cast<float>(intensity) * fade);
        red = static_cast<uint8_t>(static_cast<float>(red) * fade);
        green = static_cast<uint8_t>(static_cast<float>(green) * fade);
        blue = static_cast<uint8_t>(static_cast<float>(blue) * fade);
    }

    CStaticShadow* shadow = nullptr;
    for (CStaticShadow& record : staticShadows) {
        // The polygon list is checked as well, because a free slot may still carry an old id.
        if (record.polygons && record.id == id) {
            shadow = &record;
            break;
        }
    }
    const uint32_t now = CTimer::timeInMilliseconds;
    if (shadow) {
        const float dx = std::fabs(position.x - shadow->position.x);
        const float dy = std::fabs(position.y - shadow->position.y);
        const float dz = std::fabs(position.z - shadow->position.z);
        const bool sameAxes =
            frontX == shadow->frontX && frontY == shadow->frontY && sideX == shadow->sideX && sideY == shadow->sideY;
        // The first test ignores height and axes and can never pass with a tolerance of 0. The
        // second accepts tiny movements, but only if the axes are exactly equal, since a turned or
        // resized shadow needs new polygons.
        if ((dx < tolerance && dy < tolerance) || (dx < 0.05f && dy < 0.05f && dz < 2.0f && sameAxes)) {
            // Position and axes are deliberately not copied: they describe where the polygons were
            // projected. Small steps are thus measured from that place and add up until the shadow
            // is projected again.
            shadow->type = type;
            shadow->texture = texture;
            shadow->intensity = intensity;
            shadow->red = red;
            shadow->green = green;
            shadow->blue = blue;
            shadow->zDistance = zDistance;
            shadow->scale = scale;
            shadow->keepBriefly = keepBriefly ? 1 : 0;
            shadow->refreshed = 1;
            shadow->lastRefresh = now;
            return;
        }
        // The list must go back to the pool before the slot is filled again. It also becomes
        // empty, as ProjectStatic links the new polygons to whatever it finds.
        FreePolygons(*shadow);
    } else {
        for (CStaticShadow& record : staticShadows) {
            if (!record.polygons) {
                shadow = &record;
                break;
            }
        }
        // With all slots in use the new shadow is dropped; nothing existing is pushed out.
        if (!shadow)
            return;
    }
    shadow->id = id;
    SetShape(*shadow, type, texture, position, frontX, frontY, sideX, sideY, intensity, red, green, blue, zDistance);
    shadow->scale = scale;
    shadow->keepBriefly = keepBriefly ? 1 : 0;
    shadow->refreshed = 1;
    shadow->lastRefresh = now;
    // Reads the shape from the record, so it comes after SetShape. If no floor is hit, the list
    // stays null, the slot remains free and the next call tries again.
    ProjectStatic(*shadow);
}

// Takes the first free record and starts its life now, in milliseconds; with none free the shadow
// is dropped. Nothing appears until UpdatePermanentShadows passes it on to the static shadows.
void CShadows::AddPermanentShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                  float frontY, float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green,
                                  uint8_t blue, float zDistance, uint32_t lifeTime)
{
    for (CPermanentShadow& shadow : permanentShadows) {
        if (shadow.type != 0)
            continue;
        SetShape(shadow, type, texture, position, frontX, frontY, sideX, sideY, intensity, red, green, blue, zDistance);
        shadow.lifeTime = lifeTime;
        shadow.createdTime = CTimer::timeInMilliseconds;
        return;
    }
}

void CShadows::StoreCarShadow(CVehicle* vehicle)
{
    const int16_t strength = CTimeCycle::shadowStrength;
    if (!vehicle || strength == 0)
        return;
    const CVector& position = vehicle->matrix.GetPosition();
    float distanceSquared = TheCamera.HorizontalDistanceSquaredTo(position);
    if (CCutsceneDirector::running) {
        const float k = TheCamera.drawDistanceMultiplier;
        // Cutscenes shrink the distance by twice the draw distance multiplier. With a multiplier
        // of 1, a car 30 units away counts as 15 and keeps its shadow, where it would normally
        // have none.
        distanceSquared /= 4.0f * k * k;
    }
    // 18 units, squared to avoid a root for cars that are too far away.
    if (distanceSquared >= 324.0f)
        return;
    const float distance = std::sqrt(distanceSquared);
    int16_t intensity = strength;
    // Falls to 0 between 13.5 and 18 units, 0.2222 being about 1 / 4.5; at 15.75 half the strength
    // is left.
    if (distance >= 13.5f)
        intensity = static_cast<int16_t>((1.0f - (distance - 13.5f) * 0.2222f) * static_cast<float>(strength));
    float length = 0.0f, width = 0.0f, maxY = 0.0f;
    if (!VehicleShadowBox(*vehicle, length, width, maxY))
        return;
    const float half = 0.5f * length;
    const CVector& forward = vehicle->matrix.GetForward();
    const CVector& right = vehicle->matrix.GetRight();
    // Moves from the vehicle's origin to the middle of its box. For a box from y = -2 to 3, half
    // is 2.5 and maxY 3, so the centre lies 0.5 ahead of the origin.
    const CVector centre(position.x - (half - maxY) * forward.x, position.y - (half - maxY) * forward.y, position.z);
    float sideX = 0.5f * width * right.x, sideY = 0.5f * width * right.y;
    // On an overturned vehicle the right axis points to the other side; negating it keeps the
    // corners in the same turning order as on an upright one.
    if (vehicle->matrix.GetUp().z < 0.0f)
        sideX = -sideX, sideY = -sideY;
    const uint8_t level = static_cast<uint8_t>(intensity);
    StoreFrameShadow(SHADOWTYPE_DARK, carTexture, centre, half * forward.x, half * forward.y, sideX, sideY, intensity,
                     level, level, level, 4.5f, 0, 1.0f);
}

void CShadows::StoreCarLightShadow(CVehicle* vehicle, int32_t, kit::Texture* texture, const CVector& position,
                                   float frontX, float frontY, float sideX, float sideY, uint8_t red, uint8_t green,
                                   uint8_t blue, float behindLimit)
{
    (void)vehicle;
    const int16_t mode = TheCamera.GetActiveView().mode;
    // In the top-down views and in cutscenes the light is stored at any distance and direction,
    // without fading.
    const bool always = mode == TopDownVehicle || mode == TopDownPed || CCutsceneDirector::running;
    if (!always) {
        const float distanceSquared = TheCamera.HorizontalDistanceSquaredTo(position);
        // 27 units, squared.
        if (distanceSquared >= 729.0f)
            return;
        const CVector& camera = TheCamera.GetPosition();
        // Signed distance in front of the camera on the ground plane. With a behindLimit of 5 a
        // light 3 units behind still counts, one 6 units behind does not.
        const float ahead =
            (position.x - camera.x) * TheCamera.forward2D.x + (position.y - camera.y) * TheCamera.forward2D.y;
        if (!(ahead > -behindLimit))
            return;
        const float distance = std::sqrt(distanceSquared);
        if (distance >= 20.25f) {
            const float fade = 1.0f - (distance - 18.0f) / 9.0f;
            red = static_cast<uint8_t>(static_cast<float>(red) * fade);
            green = static_cast<uint8_t>(static_cast<float>(green) * fade);
            blue = static_cast<uint8_t>(static_cast<float>(blue) * fade);
        }
    }
    // The fixed 128 only fills the alpha, which additive blending does not use; brightness comes
    // from the colours alone.
    StoreFrameShadow(SHADOWTYPE_ADDITIVE, texture, position, frontX, frontY, sideX, sideY, 128, red, green, blue, 6.0f,
                     0, 1.0f);
}

void CShadows::StorePedShadowIfVisible(CPed* ped, float offsetX, float offsetY, float frontX, float frontY, float sideX,
                                       float sideY)
{
    if (!ped || !ped->flags.isVisible || CTimeCycle::shadowStrength == 0)
        return;
    // Someone seated in a vehicle casts no shadow of their own, but while being pulled out or
    // climbing out the ped is visible outside and needs one.
    if (ped->m_bInVehicle && ped->m_nPedState != PED_PULLED_OUT && ped->m_nPedState != PED_EXIT_VEHICLE)
        return;
    StorePedShadow(ped, offsetX, offsetY, frontX, frontY, sideX, sideY);
}

// Queues the shadow after the distance and view tests only; visibility, vehicle state and a shadow
// strength of 0 are checked by StorePedShadowIfVisible.
void CShadows::StorePedShadow(CEntity* entity, float offsetX, float offsetY, float frontX, float frontY, float sideX,
                              float sideY)
{
    if (!entity)
        return;
    const CVector& position = entity->matrix.GetPosition();
    const float distanceSquared = TheCamera.HorizontalDistanceSquaredTo(position);
    // 13 units, squared.
    if (distanceSquared >= 169.0f)
        return;
    // The player's shadow skips the view test. For others a sphere of radius 2 is tested, so a
    // shadow can still show when its owner is just outside the picture.
    if (entity != GetPlayerPed() && !TheCamera.IsSphereVisible(position, 2.0f))
        return;
    const int16_t strength = CTimeCycle::shadowStrength;
    const float distance = std::sqrt(distanceSquared);
    int16_t intensity = strength;
    // Fades over the outer half of the 13 units: at 9.75 the factor is 0.5.
    if (distance >= 6.5f)
        intensity = static_cast<int16_t>((1.0f - (distance - 6.5f) / 6.5f) * static_cast<float>(strength));
    const uint8_t level = static_cast<uint8_t>(intensity);
    StoreFrameShadow(SHADOWTYPE_DARK, pedTexture, position + CVector(offsetX, offsetY, 0.0f), frontX, frontY, sideX,
                     sideY, intensity, level, level, level, 4.0f, 0, 1.0f);
}

void CShadows::StoreShadowForPole(CEntity* entity, float offsetX, float offsetY, float offsetZ, float length,
                                  float width, int32_t slot)
{
    const int16_t strength = CTimeCycle::shadowStrength;
    // Poles leaning more than 60 degrees from upright, such as knocked-over ones, get no shadow.
    if (!entity || strength == 0 || entity->matrix.GetUp().z < 0.5f)
        return;
    const CVector& sun = CTimeCycle::GetSunDirection();
    const float sideX = CTimeCycle::sunShadowSideX[CTimeCycle::sunIndex];
    const float sideY = CTimeCycle::sunShadowSideY[CTimeCycle::sunIndex];
    const CMatrix& m = entity->matrix;
    // The centre lies half the shadow's length away from the sun, and the front axis passed below
    // is that same half length. One end therefore stays at the pole's foot while the other reaches
    // `length` times the sun's horizontal direction.
    const CVector foot = m.GetPosition() + offsetX * m.GetRight() + offsetY * m.GetForward() +
                         CVector(-0.5f * length * sun.x, -0.5f * length * sun.y, offsetZ);
    // Scales with how upright the pole is: up.z of 1 gives the full strength, 0.75 half of it, 0.5
    // none. Two thirds of that are used, so a strength of 90 ends as 60.
    const int raised = static_cast<int>((m.GetUp().z - 0.5f) * static_cast<float>(strength) * 2.0f);
    const int16_t intensity = static_cast<int16_t>(2 * raised / 3);
    // The slot goes into the id, so one entity can have several pole shadows without them
    // replacing each other. With no grace period it has to be stored again before each
    // UpdateStaticShadows.
    StoreStaticShadow(EffectIdOf(entity, 51 + static_cast<uintptr_t>(slot)), SHADOWTYPE_DARK, poleTexture, foot,
                      -0.5f * length * sun.x, -0.5f * length * sun.y, width * sideX, width * sideY, intensity, 0, 0, 0,
                      15.0f, 1.0f, 40.0f, false, 0.0f);
}

void CShadows::StoreShadowForTree(CEntity*)
{}

// Builds the half axes and the offset of a shadow from the horizontal part of a direction towards
// the light. The nearer that part is to length 1, so the lower the light, the longer the shadow.
void CShadows::CalcShadowAxes(float x, float y, float, float& frontX, float& frontY, float& sideX, float& sideY,
                              float& offsetX, float& offsetY)
{
    const float length = std::sqrt(x * x + y * y);
    // Also avoids the division by zero below.
    if (length == 0.0f) {
        // A light straight overhead: the shape the axes tend to as it comes over.
        frontX = 0.0f, frontY = -0.5f;
        sideX = -0.5f, sideY = 0.0f;
        offsetX = 0.0f, offsetY = 0.0f;
        return;
    }
    // For (0.6, 0) the front axis is (-0.8, 0), the side axis (0, 0.5) and the offset (-0.3, 0),
    // so the shadow runs from 0.5 on the light's side to -1.1 away from it. The near end stays at
    // 0.5 for every length; only the far end moves.
    const float scale = (1.0f + length) / length * 0.5f;
    frontX = -x * scale;
    frontY = -y * scale;
    sideX = -y / length * 0.5f;
    sideY = x / length * 0.5f;
    offsetX = -x * 0.5f;
    offsetY = -y * 0.5f;
}

void CShadows::CastPlayerShadowsFromPointLights()
{
    const int16_t lightStrength = CTimeCycle::entityShadowStrength;
    if (lightStrength == 0)
        return;
    CPlayerPed* player = GetPlayerPed();
    if (!player)
        return;
    CVehicle* vehicle = GetPlayerVehicle();
    // No light shadows are cast while the player is in this model.
    if (vehicle && vehicle->modelIndex == 131)
        return;
    const CVector& playerPosition = player->matrix.GetPosition();
    for (int i = 0; i < CPointLights::numLights; ++i) {
        const CPointLight& light = CPointLights::lights[i];
        // A light that is switched to black would otherwise still darken the ground.
        if (!light.castsShadows || (light.red == 0.0f && light.green == 0.0f && light.blue == 0.0f))
            continue;
        // Lights with fog count only for a player on foot.
        if (vehicle && light.fogType != POINTLIGHT_FOG_NONE)
            continue;
        const CVector toLight = light.position - playerPosition;
        const float distance = toLight.Magnitude();
        // A light at the player's own point throws no shadow in any direction.
        if (!(distance < light.radius) || distance == 0.0f)
            continue;
        // A vehicle's shadow gets five eighths of the strength, 80 becoming 50.
        const int16_t strength = vehicle ? static_cast<int16_t>(5 * lightStrength / 8) : lightStrength;
        int16_t intensity = strength;
        // Full strength up to half the radius, then down to 0 at the radius: with radius 10 and
        // distance 7.5 the factor is 0.5.
        if (distance >= 0.5f * light.radius)
            intensity = static_cast<int16_t>((1.0f - (2.0f * distance - light.radius) / light.radius) *
                                             static_cast<float>(strength));
        // Points from the player to the light, hence the minus signs wherever a shadow is moved
        // away from it.
        const CVector unit = (1.0f / distance) * toLight;
        if (!vehicle) {
            float frontX, frontY, sideX, sideY, offsetX, offsetY;
            CalcShadowAxes(unit.x, unit.y, unit.z, frontX, frontY, sideX, sideY, offsetX, offsetY);
            StoreFrameShadow(SHADOWTYPE_DARK, pedTexture, playerPosition + CVector(offsetX, offsetY, 0.0f), frontX,
                             frontY, sideX, sideY, intensity, 0, 0, 0, 4.0f, 0, 1.0f);
            // The loop goes on, so each light in range adds a shadow of its own.
            continue;
        }
        float length = 0.0f, width = 0.0f, maxY = 0.0f;
        if (!VehicleShadowBox(*vehicle, length, width, maxY))
            continue;
        const float half = 0.5f * length;
        const CVector& forward = vehicle->matrix.GetForward();
        const CVector& right = vehicle->matrix.GetRight();
        const CVector& at = vehicle->matrix.GetPosition();
        // As in StoreCarShadow, the middle of the box, but pushed 1.2 units away from the light. A
        // light from above also lowers the point from which the floors are searched.
        const CVector centre(at.x - 1.2f * unit.x - (half - maxY) * forward.x,
                             at.y - 1.2f * unit.y - (half - maxY) * forward.y, at.z - 1.2f * unit.z);
        float sideX = 0.5f * width * right.x, sideY = 0.5f * width * right.y;
        if (!(vehicle->matrix.GetUp().z > 0.0f))
            sideX = -sideX, sideY = -sideY;
        StoreFrameShadow(SHADOWTYPE_DARK, carTexture, centre, half * forward.x, half * forward.y, sideX, sideY,
                         intensity, 0, 0, 0, 4.5f, 0, 1.0f);
    }
}

// ---- the frame ---------------------------------------------------------------------------------------

void CShadows::UpdateStaticShadows()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // Frees the shadows nobody has stored since the previous call. The refreshed mark is cleared
    // only after the test, so every shadow has one full interval to be stored again.
    for (CStaticShadow& shadow : staticShadows) {
        // A shadow with keepBriefly outlives its last refresh by 5000 ms: refreshed at 1000, it is
        // kept at 6000 and freed at 6001.
        if (shadow.polygons && !shadow.refreshed &&
            !(shadow.keepBriefly && !(shadow.lastRefresh + kKeepBrieflyMs < now))) {
            FreePolygons(shadow);
            shadow.id = 0;
        }
        shadow.refreshed = 0;
    }
}

// Has to run between two calls of UpdateStaticShadows; otherwise the static shadows made here are
// freed and must be projected again.
void CShadows::UpdatePermanentShadows()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    for (CPermanentShadow& shadow : permanentShadows) {
        if (shadow.type == 0)
            continue;
        // Unsigned subtraction gives the right age even when the millisecond timer has wrapped
        // around.
        const uint32_t age = now - shadow.createdTime;
        if (age >= shadow.lifeTime) {
            shadow.type = 0;
            continue;
        }
        int16_t intensity = shadow.intensity;
        uint8_t red = shadow.red, green = shadow.green, blue = shadow.blue;
        // Start of the last quarter of the life. Multiplying in 64 bits keeps a very long lifeTime
        // from overflowing.
        const uint64_t fadeStart = (static_cast<uint64_t>(shadow.lifeTime) * 3) >> 2;
        const uint32_t quarter = shadow.lifeTime >> 2;
        // A life too short to have a quarter (under 4 ms) stays unfaded to its end.
        if (age >= fadeStart && quarter != 0) {
            // For a life of 8000 ms the fade starts at 6000 and lasts 2000, so at 7000 the factor
            // is 0.5. It works on copies; the record keeps its full values for the next update.
            const float fade = 1.0f - static_cast<float>(age - fadeStart) / static_cast<float>(quarter);
            intensity = static_cast<int16_t>(static_cast<float>(intensity) * fade);
            red = static_cast<uint8_t>(static_cast<float>(red) * fade);
            green = static_cast<uint8_t>(static_cast<float>(green) * fade);
            blue = static_cast<uint8_t>(static_cast<float>(blue) * fade);
        }
        // The id comes from the record itself, and its position never changes, so the existing
        // polygons are reused. Beyond 40 units from the camera nothing is stored and the static
        // shadow lapses until the camera returns.
        StoreStaticShadow(EffectIdOf(&shadow), shadow.type, shadow.texture, shadow.position, shadow.frontX,
                          shadow.frontY, shadow.sideX, shadow.sideY, intensity, red, green, blue, shadow.zDistance,
                          1.0f, 40.0f, false, 0.0f);
    }
}

// Frees the records only. Static shadows already made from them stay until UpdateStaticShadows
// finds them not refreshed.
void CShadows::ClearPermanentShadows()
{
    for (CPermanentShadow& shadow : permanentShadows)
        shadow.type = 0;
}

void CShadows::RenderStaticShadows()
{
    // Depth is tested, so walls hide shadows behind them, but not written, so overlapping shadows
    // do not cut each other off.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    for (CStaticShadow& shadow : staticShadows)
        shadow.drawn = 0;
    const float fog = CWeather::fogAmount;
    CIm3DBuffer::Clear();
    for (int i = 0; i < kMaxStaticShadows; ++i) {
        // The first shadow not yet drawn sets blending and texture for its group. All others with
        // the same pair join it, which saves state changes and draws.
        const CStaticShadow& leader = staticShadows[i];
        if (!leader.polygons || leader.drawn)
            continue;
        SetBlending(leader.type);
        kit::RenderStateSetRaster(RasterOf(leader.texture));
        // Starting at i is enough, because any earlier shadow with this pair would have led the
        // group and drawn this one already.
        for (int j = i; j < kMaxStaticShadows; ++j) {
            CStaticShadow& shadow = staticShadows[j];
            if (!shadow.polygons || shadow.type != leader.type || shadow.texture != leader.texture)
                continue;
            // Full fog halves the alpha: with fogAmount 1 an intensity of 100 becomes 50. The
            // colours are left alone.
            const uint32_t colour =
                ColourOf(static_cast<int>((1.0f - 0.5f * fog) * static_cast<float>(shadow.intensity)), shadow.red,
                         shadow.green, shadow.blue);
            for (const CShadowPolygon* polygon = shadow.polygons; polygon; polygon = polygon->next) {
                float u[CShadowPolygon::kMaxPoints], v[CShadowPolygon::kMaxPoints];
                for (int k = 0; k < polygon->numPoints; ++k) {
                    u[k] = static_cast<float>(polygon->u[k]) * 0.005f;
                    v[k] = static_cast<float>(polygon->v[k]) * 0.005f;
                }
                AddPolygonToBuffer(polygon->points, u, v, polygon->numPoints, colour);
            }
            shadow.drawn = 1;
        }
        // Must happen before the next group changes blending and raster, as buffered polygons are
        // drawn with the state at the time of the flush.
        CIm3DBuffer::Flush(true);
    }
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
}

// Draws the queue grouped like the static shadows, but projects each shadow on the spot straight
// into the vertex buffer. The polygon pool is not involved, so the projection needs no test for
// its end.
void CShadows::RenderFrameShadows()
{
    CIm3DBuffer::Clear();
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    // Clears only the drawn mark and keeps the caller's bit 0.
    for (int i = 0; i < frameShadowCount; ++i)
        frameShadows[i].flags &= ~2u;
    for (int i = 0; i < frameShadowCount; ++i) {
        const CFrameShadow& leader = frameShadows[i];
        if (leader.flags & 2)
            continue;
        SetBlending(leader.type);
        kit::RenderStateSetRaster(RasterOf(leader.texture));
        for (int j = i; j < frameShadowCount; ++j) {
            CFrameShadow& shadow = frameShadows[j];
            if ((shadow.flags & 2) || shadow.type != leader.type || shadow.texture != leader.texture)
                continue;
            const uint32_t colour = ColourOf(shadow.intensity, shadow.red, shadow.green, shadow.blue);
            const float scale = shadow.scale;
            ProjectShadow(
                ShapeOf(shadow.position, shadow.frontX, shadow.frontY, shadow.sideX, shadow.sideY, shadow.zDistance),
                [colour, scale](const CVector* points, const float* u, const float* v, int count) {
                    float su[CShadowPolygon::kMaxPoints], sv[CShadowPolygon::kMaxPoints];
                    for (int k = 0; k < count; ++k) {
                        // Stretches the texture coordinates from 0..1 to 0..scale; the size of the
                        // shadow on the ground does not change.
                        su[k] = u[k] * scale;
                        sv[k] = v[k] * scale;
                    }
                    AddPolygonToBuffer(points, su, sv, count, colour);
                });
            shadow.flags |= 2;
        }
        CIm3DBuffer::Flush(true);
    }
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    // Empties the queue for the next frame; whatever should still be seen then has to be stored
    // again.
    frameShadowCount = 0;
}

int CShadows::CountPolygons(const CStaticShadow& shadow)
{
    int count = 0;
    for (const CShadowPolygon* polygon = shadow.polygons; polygon; polygon = polygon->next)
        ++count;
    return count;
}

// Moves each polygon from the shadow's list to the front of the free list. Afterwards the shadow's
// list is null, which also marks its slot as free; an empty list is left as it is.
void CShadows::FreePolygons(CStaticShadow& shadow)
{
    while (CShadowPolygon* polygon = shadow.polygons) {
        // The successor must be saved first, since the next line overwrites the link.
        shadow.polygons = polygon->next;
        polygon->next = freePolygons;
        freePolygons = polygon;
    }
}
