// CBillboards: camera-facing glows and sprites at world positions. ProjectToScreen turns a world
// point into a pixel position, a camera-space depth and the pixels per world unit at that depth;
// the writers turn a screen rectangle into kit 2D vertices, drawn at once as a four-vertex fan or
// appended as two triangles to one shared buffer of 64 quads, drawn as a triangle list when it
// fills or when the caller flushes it.
//
// The class sets no render state except the depth test around a flush of flat sprites: callers
// set the texture raster and blending, add their sprites and flush before they change either.
// Colours that take an intensity have each of red, green and blue multiplied by it and shifted
// right by 8 (256 leaves them unchanged); alpha is taken as given.
#pragma once

#include <cstdint>

namespace kit {
struct Im2DVertex;
}
class CRGBA;
class CVector;

class CBillboards
{
public:
    static constexpr int kBufferQuads = 64;
    static constexpr int kQuadVertices = 6;

    static kit::Im2DVertex buffer[kBufferQuads * kQuadVertices];  // quad k at vertices 6k..6k+5
    static int32_t count;                                         // quads in the buffer, 0..64
    static int32_t noDepthTest;  // set by the flat writers, cleared by the other buffered ones
    static float nearScreenDepth;
    static float farScreenDepth;
    static float recipNearClip;  // 1 / the render camera's near clip distance
    static kit::Im2DVertex fanVertices[4];

    // ---- projection -----------------------------------------------------------------------------
    // The pixel position of a world point (out x, y) with its camera-space depth (out z), and the
    // pixels per world unit at that depth. False for a point not beyond near clip + 1, or, with
    // the far test, not before the far clip; the outputs are then partly written.
    static bool ProjectToScreen(const CVector& point, CVector& screen, float& sizeX, float& sizeY, bool farTest);
    // The screen y of the horizon 3000 units ahead along the camera's ground direction; a point at
    // or behind the camera answers a y below the screen.
    static float GetHorizonScreenY();
    // Stores the device's nearest and farthest screen depth.
    static void StoreScreenDepthRange();
    // Stores recipNearClip, then the depth range; before the flat writers are used.
    static void PrepareBuffer();

    // ---- writers: x, y the centre in pixels, z the camera-space depth --------------------------
    // Axis-aligned, each corner clipped to the screen with its texture coordinates.
    static void AddSprite(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red, uint8_t green,
                          uint8_t blue, int16_t intensity, float rhw, uint8_t alpha);
    static void DrawSpriteNow(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red, uint8_t green,
                              uint8_t blue, int16_t intensity, float rhw, uint8_t alpha);
    // Rotated by an angle in radians, dropped when wholly off one side of the screen, never clipped.
    static void AddRotatedSprite(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                 uint8_t green, uint8_t blue, int16_t intensity, float rhw, float angle, uint8_t alpha);
    // The same drawn at once, fading out between depths 3.0 and 1.5 (nothing nearer).
    static void DrawRotatedSpriteNow(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                     uint8_t green, uint8_t blue, int16_t intensity, float rhw, float angle,
                                     uint8_t alpha);
    // Rotated by an angle in degrees through the particle tables (any angle; it is wrapped).
    static void AddRotatedSpriteByTable(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                        uint8_t green, uint8_t blue, int16_t intensity, float rhw, float angle,
                                        uint8_t alpha);
    // Rotated in radians, the corners blending from colour B to colour A along the screen
    // direction (dirX, dirY); no intensity.
    static void AddRotatedSpriteTwoColours(float x, float y, float z, float halfWidth, float halfHeight, uint8_t redA,
                                           uint8_t greenA, uint8_t blueA, uint8_t redB, uint8_t greenB, uint8_t blueB,
                                           float dirX, float dirY, float rhw, float angle, uint8_t alpha);
    // At the near plane with the depth test off (the colour's own alpha is not used); never
    // rejected. The rotated one takes degrees through the tables.
    static void AddFlatSprite(float x, float y, float halfWidth, float halfHeight, const CRGBA& colour,
                              int16_t intensity, uint8_t alpha);
    static void AddRotatedFlatSprite(float x, float y, float halfWidth, float halfHeight, const CRGBA& colour,
                                     int16_t intensity, float angle, uint8_t alpha);

    // Draws and empties the buffer (nothing at all when it is empty); flat sprites are drawn with
    // the depth test off, which is then turned on again.
    static void FlushBuffer();
};
