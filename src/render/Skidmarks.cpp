/*
 * Ribbons of ground marks are kept in a fixed pool, where each slot goes from free to growing to
 * fading and back to free. RegisterOne adds points to the growing mark that carries the caller's
 * id. Update starts the fade of a growing mark that was not registered since the previous Update,
 * so a caller must register again between updates to keep its mark alive. Render rebuilds each
 * drawn mark in one shared vertex array, relying on the texture coordinates and indices that Init
 * wrote beforehand.
 */
#include "render/Skidmarks.h"

#include <cmath>

#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "save/Replay.h"

CSkidmark CSkidmarks::marks[kNumMarks];
kit::Texture* CSkidmarks::plainTexture = nullptr;
kit::Texture* CSkidmarks::bloodTexture = nullptr;
kit::Texture* CSkidmarks::mudTexture = nullptr;
kit::Im3DVertex CSkidmarks::vertices[kNumVertices];
uint16_t CSkidmarks::indices[kNumIndices];

namespace {

constexpr uint32_t kPointInterval = 100;  // ms between two points of a mark
constexpr int16_t kLastPoint = CSkidmark::kNumPoints - 1;
constexpr int16_t kBloodyPoints = 9;  // a bloody trail ends after its ninth point
constexpr float kHalfWidth = 0.125f;
constexpr float kLift = 0.1f;  // the ribbon's height above the points
constexpr uint8_t kPointAlpha = 128;

// start and end are delays in milliseconds from now: the mark stays opaque until the first and is
// gone at the second.
void StartFading(CSkidmark& mark, uint32_t now, uint32_t start, uint32_t end)
{
    mark.state = SKIDMARK_FADING;
    mark.fadeStart = now + start;
    mark.fadeEnd = now + end;
}

// The unit vector of (x, y); (1, 0) for the zero vector.
CVector UnitFlat(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 0.0f ? CVector(x / length, y / length, 0.0f) : CVector(1.0f, 0.0f, 0.0f);
}

// The mark's opacity: full while it grows and until its fade starts, then falling to 0.
int32_t MarkAlpha(const CSkidmark& mark, uint32_t now)
{
    // The signed difference keeps the comparison right when the millisecond counter wraps past 32
    // bits.
    if (mark.state == SKIDMARK_GROWING || static_cast<int32_t>(now - mark.fadeStart) < 0)
        return 255;
    // A mark past its end until the next update shows nothing rather than wrapping round.
    const int64_t left = static_cast<int32_t>(mark.fadeEnd - now);
    const int64_t span = static_cast<int32_t>(mark.fadeEnd - mark.fadeStart);
    if (left <= 0 || span <= 0)
        return 0;
    // With 5000 ms left of a 10000 ms fade this gives 5000 * 255 / 10000 = 127.
    return static_cast<int32_t>(left * 255 / span);
}

// Blood wins over mud when a mark has both flags.
kit::Texture* TextureOf(const CSkidmark& mark)
{
    if (mark.bloody)
        return CSkidmarks::bloodTexture;
    if (mark.muddy)
        return CSkidmarks::mudTexture;
    return CSkidmarks::plainTexture;
}

void DestroyTextures()
{
    for (kit::Texture** texture : {&CSkidmarks::plainTexture, &CSkidmarks::bloodTexture, &CSkidmarks::mudTexture}) {
        kit::TextureDestroy(*texture);
        *texture = nullptr;
    }
}

}  // namespace

void CSkidmarks::Init()
{
    // Releasing first lets Init run again without leaking the textures of an earlier call.
    DestroyTextures();
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    // Without the dictionary the pointers stay null, and Render then draws the marks with no
    // raster.
    if (slot >= 0) {
        plainTexture = kit::TextureRead("particleskid", nullptr);
        bloodTexture = kit::TextureRead("particleskidblood", nullptr);
        mudTexture = kit::TextureRead("particleskidmud", nullptr);
    }
    CTexDictionaryStore::PopCurrent();

    Clear();
    // Texture coordinates depend on the point's number, not on distance, so they are written once
    // here and Render fills in only positions and colours.
    for (int32_t i = 0; i < CSkidmark::kNumPoints; i++) {
        vertices[2 * i].u = 0.0f;
        vertices[2 * i].v = 5.01f * static_cast<float>(i);
        vertices[2 * i + 1].u = 1.0f;
        vertices[2 * i + 1].v = 5.01f * static_cast<float>(i);
    }
    // Point k owns vertices 2k and 2k + 1, and each group of six indices joins it to the next
    // point: k = 1 gives triangles 2, 4, 3 and 3, 4, 5.
    for (int32_t k = 0; k < CSkidmark::kNumPoints; k++) {
        const auto at = [k](int32_t n) { return static_cast<uint16_t>(2 * k + n); };
        uint16_t* triangles = &indices[6 * k];
        triangles[0] = at(0);
        triangles[1] = at(2);
        triangles[2] = at(1);
        triangles[3] = at(1);
        triangles[4] = at(2);
        triangles[5] = at(3);
    }
}

void CSkidmarks::Shutdown()
{
    DestroyTextures();
}

void CSkidmarks::Clear()
{
    for (CSkidmark& mark : marks)
        mark.state = SKIDMARK_FREE;
}

void CSkidmarks::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    for (CSkidmark& mark : marks) {
        // Longer marks last longer: one with four points (lastIndex 3) starts to fade after 2.5 s
        // and ends at 5 s, while one with ten or more starts at 10 s and ends at 20 s.
        if (mark.state == SKIDMARK_GROWING && !mark.refreshed) {
            if (mark.lastIndex < 4)
                StartFading(mark, now, 2500, 5000);
            else if (mark.lastIndex < 9)
                StartFading(mark, now, 5000, 10000);
            else
                StartFading(mark, now, 10000, 20000);
        } else if (mark.state == SKIDMARK_FADING && static_cast<int32_t>(mark.fadeEnd - now) < 0) {
            mark.state = SKIDMARK_FREE;
        }
        // Cleared after the test, so that only a registration before the next Update can set it
        // again.
        mark.refreshed = 0;
    }
}

// Extends the growing mark with this id, or opens one in the first free slot. The muddy flag is
// read only when a mark is opened, the bloody flag on each call, and *bloody may be cleared for
// the caller.
void CSkidmarks::RegisterOne(uintptr_t id, float x, float y, float z, float directionX, float directionY, bool* muddy,
                             bool* bloody)
{
    if (CReplay::Mode == CReplay::MODE_PLAYBACK)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    const bool isBloody = bloody && *bloody;
    const CVector position(x, y, z);

    for (CSkidmark& mark : marks) {
        if (mark.state != SKIDMARK_GROWING || mark.id != id)
            continue;
        // A mark has one texture, so a change of bloodiness ends it. This call adds no point; the
        // next one finds no growing mark with the id and opens a new one.
        if (isBloody != (mark.bloody != 0)) {
            StartFading(mark, now, 10000, 20000);
            return;
        }
        mark.refreshed = 1;
        // Within the interval the newest point just follows the position, so the ribbon reaches
        // the caller without using up points.
        if (now - mark.lastPointTime <= kPointInterval) {
            mark.points[mark.lastIndex] = position;
            return;
        }
        mark.lastPointTime = now;
        if (mark.lastIndex < kLastPoint) {
            mark.lastIndex++;
            const int16_t i = mark.lastIndex;
            mark.points[i] = position;
            const CVector step = mark.points[i] - mark.points[i - 1];
            // The step turned by a right angle gives the direction across the ribbon.
            const CVector across = UnitFlat(step.y, -step.x);
            const CVector heading = UnitFlat(directionX, directionY);
            // Ranges from 1 when the heading lies along the movement to 2 when it is square to it.
            // A step along y with a heading along x gives across (1, 0) and widen 2, so a half
            // width of 0.25.
            const float widen = 1.0f + std::fabs(across.x * heading.x + across.y * heading.y);
            mark.sides[i] = CVector(across.x * widen * kHalfWidth, across.y * widen * kHalfWidth, 0.0f);
            // The first point had no direction when it was stored, so it borrows the side of the
            // first step.
            if (i == 1)
                mark.sides[0] = mark.sides[1];
            // At index 9 control falls through and clears the caller's blood flag; the next call
            // then no longer matches a bloody mark and starts its fade.
            if (i < kBloodyPoints)
                return;
        } else {
            mark.state = SKIDMARK_FADING;
            mark.lastPointTime = now;
            mark.fadeStart = now + 10000;
            mark.fadeEnd = now + 20000;
        }
        if (bloody)
            *bloody = false;
        return;
    }

    for (CSkidmark& mark : marks) {
        if (mark.state != SKIDMARK_FREE)
            continue;
        mark.state = SKIDMARK_GROWING;
        mark.id = id;
        mark.points[0] = position;
        mark.sides[0] = CVector();
        mark.refreshed = 1;
        mark.lastIndex = 0;
        // Backdated beyond the interval, so the next call adds a second point at once instead of
        // moving the first.
        mark.lastPointTime = now - 1000;
        mark.bloody = isBloody;
        mark.muddy = muddy && *muddy;
        return;
    }
    // With the pool full no mark is opened, and the caller's blood flag is used up all the same.
    if (bloody)
        *bloody = false;
}

void CSkidmarks::Render()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    // The raster is set to null to agree with current, so the first mark with a texture sets its
    // own and later ones change it only when it differs.
    kit::RenderStateSetRaster(nullptr);
    const kit::Texture* current = nullptr;

    for (const CSkidmark& mark : marks) {
        // A single point has no length to draw and its side is still zero.
        if (mark.state == SKIDMARK_FREE || mark.lastIndex <= 0)
            continue;
        const kit::Texture* texture = TextureOf(mark);
        if (texture != current) {
            kit::RenderStateSetRaster(texture ? texture->raster : nullptr);
            current = texture;
        }
        const int32_t alpha = MarkAlpha(mark, now);
        for (int32_t i = 0; i <= mark.lastIndex; i++) {
            // The start of the ribbon is transparent so that it blends in. The far end is too once
            // the mark fades, but stays visible while the mark grows.
            const bool clear = i == 0 || (mark.state == SKIDMARK_FADING && i == mark.lastIndex);
            // At full opacity an inner point gets 128 * 255 >> 8 = 127, about half transparent.
            const uint32_t vertexAlpha = static_cast<uint32_t>(((clear ? 0 : kPointAlpha) * alpha) >> 8);
            const uint32_t colour = kit::PackColour(255, 255, 255, static_cast<uint8_t>(vertexAlpha));
            const CVector& point = mark.points[i];
            const CVector& side = mark.sides[i];
            vertices[2 * i].position = {point.x + side.x, point.y + side.y, point.z + side.z + kLift};
            vertices[2 * i + 1].position = {point.x - side.x, point.y - side.y, point.z - side.z + kLift};
            vertices[2 * i].colour = colour;
            vertices[2 * i + 1].colour = colour;
        }
        // Three points give 6 vertices and 12 indices, which is two quads. Im3DEnd is called only
        // after a successful transform.
        if (kit::Im3DTransform(vertices, 2 * (mark.lastIndex + 1), nullptr, kit::IM3D_VERTEX_UV)) {
            kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6 * mark.lastIndex);
            kit::Im3DEnd();
        }
    }

    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
}
