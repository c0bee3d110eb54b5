// CScreenSprite: the one way the game draws 2D rectangles on the screen. A sprite holds one
// texture; the class owns the scratch vertices of the immediate draws and the per-frame glyph
// batches the fonts fill quad by quad. Everything is in pixels of the current screen at the
// device's nearest screen depth; rectangles have (left, top) as their smaller coordinates.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Rect.h"

namespace kit {
struct Im2DVertex;
struct Texture;
}  // namespace kit

class CScreenSprite
{
public:
    static constexpr int kMaxBatches = 10;
    static constexpr int kQuadBufferVertices = 500;  // shared by all batches, 6 vertices a quad
    static constexpr int kMaxPolygonVertices = 8;

    kit::Texture* texture = nullptr;  // owned (one reference), or none

    static kit::Im2DVertex fanVertices[kMaxPolygonVertices];  // scratch of the immediate draws
    static float recipNearClip;                               // 1 / the render camera's near clip distance
    static int32_t batchCount;                                // batches reserved since the last reset, 0..10
    static kit::Texture* batchTexture[kMaxBatches];
    static int32_t batchQuads[kMaxBatches];      // quads waiting in each batch
    static int32_t batchStart[kMaxBatches + 1];  // first quad of each batch; batch i ends at i + 1
    static kit::Im2DVertex quadBuffer[kQuadBufferVertices];

    CScreenSprite() = default;
    ~CScreenSprite();
    CScreenSprite(const CScreenSprite&) = delete;
    CScreenSprite& operator=(const CScreenSprite&) = delete;

    // ---- the texture ----------------------------------------------------------------------------
    // Releases the held texture, then takes the texture of that name (no mask) from the current
    // texture dictionary; none for no name or when the dictionary has no such texture.
    void SetTexture(const char* name);
    // Releases the held texture, then, when both names are given, takes the named texture with
    // that mask from the current dictionary (none when it is not found).
    void SetTextureWithMask(const char* name, const char* maskName);
    // Destroys the held texture through the kit (dropping this sprite's reference); none after.
    void ReleaseTexture();
    // Sets the held texture's addressing in u and v to `mode` (a kit addressing value); returns
    // the texture, or null when none is held.
    kit::Texture* SetAddressing(uint8_t mode);
    // Makes the held texture's raster (or none) the texture raster of the next drawings.
    void SetRenderState() const;

    // ---- immediate draws with the held texture (each draws at once) ---------------------------
    void DrawRectXYWH(float x, float y, float width, float height, const CRGBA& colour) const;
    void DrawRect(const CRect& rect, const CRGBA& colour) const;
    // c0 bottom-left, c1 bottom-right, c2 top-left, c3 top-right.
    void DrawRectFourColours(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                             const CRGBA& c3) const;
    // Texture coordinates of the top-left, top-right, bottom-left and bottom-right corners.
    void DrawRectWithUVs(const CRect& rect, const CRGBA& colour, float u0, float v0, float u1, float v1, float u2,
                         float v2, float u3, float v3) const;
    // P0 in the place of the bottom-left corner, P1 bottom-right, P2 top-left, P3 top-right; the
    // whole texture from (0, 0) at P2 to (1, 1) at P1.
    void DrawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                  const CRGBA& colour) const;

    // ---- untextured draws (depth test and write off around them) -------------------------------
    // Flat; blended exactly when the alpha is below 255 (vertex alpha is left as set afterwards).
    static void DrawUntexturedRect(const CRect& rect, const CRGBA& colour);
    // Opaque gradient; corners as in DrawRectFourColours.
    static void DrawOpaqueGradientRect(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                       const CRGBA& c3);
    // Blended gradient (source alpha over inverse source alpha); corners as above.
    static void DrawBlendedGradientRect(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                        const CRGBA& c3);

    // ---- polygons for the radar: fill fanVertices, the caller draws them ------------------------
    // `count` (at most 8; 0 or less fills nothing) x, y pairs and u, v pairs, slightly in front of
    // the nearest screen depth.
    static void SetPolygonVertices(int count, const float* points, const float* texCoords, const CRGBA& colour);
    // Positions at the nearest screen depth in transparent black; texture coordinates untouched.
    static void SetMaskPolygonVertices(int count, const float* points);

    // ---- batches --------------------------------------------------------------------------------
    // Empties every batch and the reservations; start of every frame and of the 2D passes.
    static void ResetBatches();
    // Reserves the next batch for `quads` quads of the texture (none allowed) and returns its
    // index; -1, traced, when ten are reserved already, when quads is not positive or when the
    // quads do not fit what is left of the shared buffer.
    static int32_t AddBatch(int32_t quads, kit::Texture* texture);
    // Adds one quad with texture coordinates of the top-left, top-right, bottom-left and
    // bottom-right corners; a batch that is full afterwards is flushed at once. An index of no
    // reserved batch is ignored.
    static void AddToBatch(int32_t batch, const CRect& rect, const CRGBA& colour, float u0, float v0, float u1,
                           float v1, float u2, float v2, float u3, float v3);
    // Draws the batch's waiting quads; nothing (no state touched) when it has none or the index
    // is of no reserved batch.
    static void FlushBatch(int32_t batch);

    // Refreshes recipNearClip from the render camera; start of every frame and loading screen.
    static void UpdateRecipNearClip();
};
