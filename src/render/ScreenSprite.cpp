/*
 * Draws textured and plain shapes in screen space, either at once or gathered into batches. The
 * immediate draws write their corners into one shared fan array, set the render state and draw, so
 * each overwrites the vertices of the one before. Batches share one quad buffer: ResetBatches
 * empties the list, AddBatch reserves a stretch, AddToBatch fills it and FlushBatch draws it.
 * UpdateRecipNearClip should run before vertices are built, since its value is copied into each of
 * them.
 */
#include "render/ScreenSprite.h"

#include "camera/Camera.h"
#include "core/Debug.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"

kit::Im2DVertex CScreenSprite::fanVertices[kMaxPolygonVertices];
float CScreenSprite::recipNearClip = 1.0f;
int32_t CScreenSprite::batchCount = 0;
kit::Texture* CScreenSprite::batchTexture[kMaxBatches] = {};
int32_t CScreenSprite::batchQuads[kMaxBatches] = {};
// Counted in quads. Batch i owns the quads from batchStart[i] up to, but not including,
// batchStart[i + 1]; the extra entry holds the end of the last batch. Entry 0 is never written and
// stays 0.
int32_t CScreenSprite::batchStart[kMaxBatches + 1] = {};
kit::Im2DVertex CScreenSprite::quadBuffer[kQuadBufferVertices];

namespace {

constexpr int kQuadVertices = 6;
constexpr int kMaxQuads = CScreenSprite::kQuadBufferVertices / kQuadVertices;  // 83
// The immediate rectangles take the whole texture shifted by 1/1024 in both directions.
constexpr float kShift = 1.0f / 1024.0f;
// The radar's textured polygons lie just in front of its mask polygons.
constexpr float kPolygonDepthOffset = 0.0001f;

uint32_t Packed(const CRGBA& colour)
{
    return kit::PackColour(colour.r, colour.g, colour.b, colour.a);
}

void SetVertex(kit::Im2DVertex& vertex, float x, float y, float z, uint32_t colour, float u, float v)
{
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    // The vertices of a shape share this value, so its texture is laid on without perspective.
    vertex.rhw = CScreenSprite::recipNearClip;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
}

// The four fan vertices in the order top-left, top-right, bottom-right, bottom-left, each with its
// colour and texture coordinates, at the nearest screen depth.
struct Corner
{
    // Held by reference, so a Corner must not outlive its colour. They are built as arguments and
    // used up within the one call.
    const CRGBA& colour;
    float u;
    float v;
};

void SetRectFan(const CRect& rect, const Corner& topLeft, const Corner& topRight, const Corner& bottomRight,
                const Corner& bottomLeft)
{
    const float z = kit::DeviceNearScreenZ();
    kit::Im2DVertex* fan = CScreenSprite::fanVertices;
    SetVertex(fan[0], rect.left, rect.top, z, Packed(topLeft.colour), topLeft.u, topLeft.v);
    SetVertex(fan[1], rect.right, rect.top, z, Packed(topRight.colour), topRight.u, topRight.v);
    SetVertex(fan[2], rect.right, rect.bottom, z, Packed(bottomRight.colour), bottomRight.u, bottomRight.v);
    SetVertex(fan[3], rect.left, rect.bottom, z, Packed(bottomLeft.colour), bottomLeft.u, bottomLeft.v);
}

// The whole texture, shifted; c0 bottom-left, c1 bottom-right, c2 top-left, c3 top-right.
void SetShiftedRectFan(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2, const CRGBA& c3)
{
    SetRectFan(rect, {c2, kShift, kShift}, {c3, 1.0f + kShift, kShift}, {c1, 1.0f + kShift, 1.0f + kShift},
               {c0, kShift, 1.0f + kShift});
}

void DrawFan()
{
    kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, CScreenSprite::fanVertices, 4);
}

// The untextured draws all start the same way: no raster, the depth test and write off.
void BeginUntextured()
{
    kit::RenderStateSetRaster(nullptr);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
}

// Turns the depth test and write on whatever they were before, so a caller that had them off must
// switch them off again.
void EndUntextured()
{
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
}

// Limits the count from above only. Zero and negative counts pass through and are turned away by
// the callers.
int ClampPolygonCount(int count)
{
    return count > CScreenSprite::kMaxPolygonVertices ? CScreenSprite::kMaxPolygonVertices : count;
}

bool IsReservedBatch(int32_t batch)
{
    return batch >= 0 && batch < CScreenSprite::batchCount;
}

}  // namespace

// ---- the texture --------------------------------------------------------------------------------

CScreenSprite::~CScreenSprite()
{
    // The sprite owns its texture and destroys it here.
    ReleaseTexture();
}

// The old texture goes first, even when the name is null, so a null name leaves the sprite without
// a texture.
void CScreenSprite::SetTexture(const char* name)
{
    ReleaseTexture();
    if (name)
        texture = kit::TextureRead(name, nullptr);
}

// A sprite is meant to be fresh when it is given a masked texture; one it still holds is
// released first so that its reference is not lost.
void CScreenSprite::SetTextureWithMask(const char* name, const char* maskName)
{
    // Both names are needed; if either is null the sprite ends up with no texture.
    ReleaseTexture();
    if (name && maskName)
        texture = kit::TextureRead(name, maskName);
}

void CScreenSprite::ReleaseTexture()
{
    if (texture) {
        kit::TextureDestroy(texture);
        // Cleared so that a later release, including the destructor's, does not destroy it twice.
        texture = nullptr;
    }
}

kit::Texture* CScreenSprite::SetAddressing(uint8_t mode)
{
    if (texture)
        kit::TextureSetAddressing(texture, mode, mode);
    return texture;
}

// Without a texture the raster is null, and the shape is drawn in its vertex colours alone.
void CScreenSprite::SetRenderState() const
{
    kit::RenderStateSetRaster(texture ? texture->raster : nullptr);
}

// ---- immediate draws ----------------------------------------------------------------------------

void CScreenSprite::DrawRectXYWH(float x, float y, float width, float height, const CRGBA& colour) const
{
    DrawRect(CRect(x, y, x + width, y + height), colour);
}

void CScreenSprite::DrawRect(const CRect& rect, const CRGBA& colour) const
{
    DrawRectFourColours(rect, colour, colour, colour, colour);
}

// Sets the raster and no other state, so blending, depth testing and shading are whatever the
// caller left in force.
void CScreenSprite::DrawRectFourColours(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                        const CRGBA& c3) const
{
    SetShiftedRectFan(rect, c0, c1, c2, c3);
    SetRenderState();
    DrawFan();
}

void CScreenSprite::DrawRectWithUVs(const CRect& rect, const CRGBA& colour, float u0, float v0, float u1, float v1,
                                    float u2, float v2, float u3, float v3) const
{
    // The caller's pairs run top-left, top-right, bottom-left, bottom-right, while the fan goes
    // round the edge. That is why pair 3 is passed before pair 2.
    SetRectFan(rect, {colour, u0, v0}, {colour, u1, v1}, {colour, u3, v3}, {colour, u2, v2});
    SetRenderState();
    DrawFan();
}

void CScreenSprite::DrawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                             const CRGBA& colour) const
{
    const float z = kit::DeviceNearScreenZ();
    const uint32_t packed = Packed(colour);
    // The points are taken in the order 2, 3, 1, 0 to go round the outline; in numeric order the
    // fan would fold over itself. Point 2 gets the texture's (0, 0) corner and point 1 the (1, 1)
    // corner.
    SetVertex(fanVertices[0], x2, y2, z, packed, 0.0f, 0.0f);
    SetVertex(fanVertices[1], x3, y3, z, packed, 1.0f, 0.0f);
    SetVertex(fanVertices[2], x1, y1, z, packed, 1.0f, 1.0f);
    SetVertex(fanVertices[3], x0, y0, z, packed, 0.0f, 1.0f);
    SetRenderState();
    DrawFan();
}

// ---- untextured draws ---------------------------------------------------------------------------

void CScreenSprite::DrawUntexturedRect(const CRect& rect, const CRGBA& colour)
{
    SetShiftedRectFan(rect, colour, colour, colour, colour);
    kit::RenderStateSetRaster(nullptr);
    // One colour serves all four corners, so flat shading is enough. Gouraud is set again at the
    // end because the gradient draws do not set it themselves.
    kit::RenderStateSet(kit::RenderState::ShadeMode, kit::SHADE_FLAT);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    // Blending is used only for a colour that is not fully opaque. The blend factors are not set
    // here, so those in force apply.
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, colour.a != 255 ? 1 : 0);
    DrawFan();
    EndUntextured();
    kit::RenderStateSet(kit::RenderState::ShadeMode, kit::SHADE_GOURAUD);
}

void CScreenSprite::DrawOpaqueGradientRect(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                           const CRGBA& c3)
{
    SetShiftedRectFan(rect, c0, c1, c2, c3);
    BeginUntextured();
    // With vertex alpha off, the alpha of the four colours has no effect.
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    DrawFan();
    EndUntextured();
}

void CScreenSprite::DrawBlendedGradientRect(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                            const CRGBA& c3)
{
    SetShiftedRectFan(rect, c0, c1, c2, c3);
    BeginUntextured();
    // Vertex alpha and these blend factors stay set after the draw; EndUntextured puts back only
    // the depth states.
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    DrawFan();
    EndUntextured();
}

// ---- polygons -----------------------------------------------------------------------------------

void CScreenSprite::SetPolygonVertices(int count, const float* points, const float* texCoords, const CRGBA& colour)
{
    count = ClampPolygonCount(count);
    if (count <= 0 || !points || !texCoords)
        return;
    const float z = kit::DeviceNearScreenZ() + kPolygonDepthOffset;
    const uint32_t packed = Packed(colour);
    for (int i = 0; i < count; ++i)
        SetVertex(fanVertices[i], points[2 * i], points[2 * i + 1], z, packed, texCoords[2 * i], texCoords[2 * i + 1]);
}

void CScreenSprite::SetMaskPolygonVertices(int count, const float* points)
{
    count = ClampPolygonCount(count);
    if (count <= 0 || !points)
        return;
    const float z = kit::DeviceNearScreenZ();
    for (int i = 0; i < count; ++i) {
        kit::Im2DVertex& vertex = fanVertices[i];
        vertex.x = points[2 * i];
        vertex.y = points[2 * i + 1];
        vertex.z = z;
        vertex.rhw = recipNearClip;
        // Colour 0 is transparent black. The texture coordinates are not written and keep whatever
        // the fan held before.
        vertex.colour = 0;
    }
}

// ---- batches ------------------------------------------------------------------------------------

void CScreenSprite::ResetBatches()
{
    batchCount = 0;
    for (int i = 0; i < kMaxBatches; ++i) {
        batchQuads[i] = 0;
        batchTexture[i] = nullptr;
    }
}

int32_t CScreenSprite::AddBatch(int32_t quads, kit::Texture* batchTextureToUse)
{
    if (batchCount >= kMaxBatches) {
        TraceMessage("No sprite batch left for %d quads\n", quads);
        return -1;
    }
    const int32_t index = batchCount;
    // Subtracting from the limit avoids the overflow that adding a huge request to the start could
    // cause. After a first batch of 50 quads, 33 more fit and 34 are refused. The -1 returned can
    // be passed on, as AddToBatch and FlushBatch ignore it.
    if (quads <= 0 || quads > kMaxQuads - batchStart[index]) {
        TraceMessage("No room in the sprite batches for %d quads\n", quads);
        return -1;
    }
    // The texture is borrowed: nothing in the batch code destroys it, and it must still exist when
    // the batch is flushed.
    batchTexture[index] = batchTextureToUse;
    batchQuads[index] = 0;
    // The end of this batch becomes the start of the next, so batches lie back to back in the
    // order they were reserved.
    batchStart[index + 1] = batchStart[index] + quads;
    batchCount = index + 1;
    return index;
}

void CScreenSprite::AddToBatch(int32_t batch, const CRect& rect, const CRGBA& colour, float u0, float v0, float u1,
                               float v1, float u2, float v2, float u3, float v3)
{
    if (!IsReservedBatch(batch))
        return;
    const float z = kit::DeviceNearScreenZ();
    const uint32_t packed = Packed(colour);
    // A batch starting at quad 50 that already holds 3 writes its next one at vertex 318, which is
    // 53 times 6.
    kit::Im2DVertex* quad = &quadBuffer[(batchStart[batch] + batchQuads[batch]) * kQuadVertices];
    // Two triangles: (top-left, bottom-left, bottom-right) and (top-left, bottom-right, top-right).
    SetVertex(quad[0], rect.left, rect.top, z, packed, u0, v0);
    SetVertex(quad[1], rect.left, rect.bottom, z, packed, u2, v2);
    SetVertex(quad[2], rect.right, rect.bottom, z, packed, u3, v3);
    SetVertex(quad[3], rect.left, rect.top, z, packed, u0, v0);
    SetVertex(quad[4], rect.right, rect.bottom, z, packed, u3, v3);
    SetVertex(quad[5], rect.right, rect.top, z, packed, u1, v1);
    ++batchQuads[batch];
    // A full batch is drawn at once, so there is always room for the next quad. In a batch of 2,
    // the second call draws both. A partly filled batch waits for the caller to flush it.
    if (batchStart[batch] + batchQuads[batch] >= batchStart[batch + 1])
        FlushBatch(batch);
}

void CScreenSprite::FlushBatch(int32_t batch)
{
    // An empty batch returns before any render state is changed.
    if (!IsReservedBatch(batch) || batchQuads[batch] == 0)
        return;
    kit::Texture* batchTextureToDraw = batchTexture[batch];
    kit::RenderStateSetRaster(batchTextureToDraw ? batchTextureToDraw->raster : nullptr);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, &quadBuffer[batchStart[batch] * kQuadVertices],
                             batchQuads[batch] * kQuadVertices);
    // Only the fill count is cleared. The reservation and texture remain, so the batch can be
    // filled again from its start.
    batchQuads[batch] = 0;
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
}

// Without a render camera the previous value stays, which is 1 at program start. A near clip
// distance of 0.5 gives 2.
void CScreenSprite::UpdateRecipNearClip()
{
    if (TheCamera.renderCamera)
        recipNearClip = 1.0f / kit::CameraGetNearClipPlane(TheCamera.renderCamera);
}
