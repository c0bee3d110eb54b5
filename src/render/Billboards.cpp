/*
 * Builds screen-space sprites: a quad of corners, texture coordinates and colours becomes kit 2D
 * vertices that are batched or drawn immediately. A caller projects a world point, scales the
 * sprite's world size by the returned pixels per unit, then passes pixel position and depth to a
 * writer. Buffered writers end in Append, which fills a shared static buffer and flushes it when
 * full; the immediate ones end in DrawNow and bypass it. Depths are mapped with a stored device
 * range, so that range, and for flat sprites the near-clip reciprocal, must be stored first.
 * Sprites left in a part-filled buffer appear only after FlushBuffer.
 */
#include "render/Billboards.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Matrix.h"
#include "core/RGBA.h"
#include "core/Vector.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"

kit::Im2DVertex CBillboards::buffer[kBufferQuads * kQuadVertices];
int32_t CBillboards::count = 0;
// One flag covers the whole batch: FlushBuffer reads it once, so the last buffered writer decides
// the depth test for all quads waiting in the buffer.
int32_t CBillboards::noDepthTest = 0;
// Until StoreScreenDepthRange runs, depths are mapped to 0..1.
float CBillboards::nearScreenDepth = 0.0f;
float CBillboards::farScreenDepth = 1.0f;
float CBillboards::recipNearClip = 1.0f;
kit::Im2DVertex CBillboards::fanVertices[4];

namespace {

// The texture coordinates of the corners 0..3 of every writer but the flat ones.
constexpr float kCornerU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kCornerV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
// The flat writers' corners take the texture's (0, 0), (1, 0), (1, 1), (0, 1).
constexpr float kFlatCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kFlatCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The horizon lies this far ahead of the camera.
constexpr float kHorizonDistance = 3000.0f;

// Sprites nearer than the fade start lose colour with the square of their nearness; nearer than
// the fade end they are not drawn.
constexpr float kNearFadeStart = 3.0f;
constexpr float kNearFadeEnd = 1.5f;

float ScreenWidth()
{
    return static_cast<float>(GetScreenWidth());
}

float ScreenHeight()
{
    return static_cast<float>(GetScreenHeight());
}

// The device depth of a camera-space depth, between the camera's clip planes.
float ScreenDepth(float z)
{
    const float nearClip = frustumNearClip;
    const float farClip = frustumFarClip;
    // Gives nearScreenDepth at the near clip and farScreenDepth at the far clip, with most of the
    // range spent close to the camera. With clips 1 and 100 and a range of 0..1, z = 2 gives 100 *
    // 1 / (99 * 2), about 0.505. A z of 0 would divide by zero.
    return CBillboards::nearScreenDepth + (CBillboards::farScreenDepth - CBillboards::nearScreenDepth) * farClip *
                                              (z - nearClip) / ((farClip - nearClip) * z);
}

// A channel times an intensity, shifted right by 8; the low 8 bits are kept.
uint8_t Scaled(int channel, int intensity)
{
    // Channel 200 at intensity 128 gives 25600 >> 8 = 100. Above 256 the result can wrap instead
    // of saturating: 200 at 400 gives 312, which is stored as 56.
    return static_cast<uint8_t>((channel * intensity) >> 8);
}

uint32_t PackWithIntensity(uint8_t red, uint8_t green, uint8_t blue, int intensity, uint8_t alpha)
{
    return kit::PackColour(Scaled(red, intensity), Scaled(green, intensity), Scaled(blue, intensity), alpha);
}

// Four corners of a quad as the writers lay them out.
struct Quad
{
    // Nothing here is initialised, so a writer must fill all five arrays before the quad is sent
    // on. Corners run around the outline, which both the fan and the two-triangle split rely on.
    float x[4];
    float y[4];
    float u[4];
    float v[4];
    uint32_t colour[4];
};

void SetCoordinates(Quad& quad, const float (&u)[4], const float (&v)[4])
{
    for (int k = 0; k < 4; ++k) {
        quad.u[k] = u[k];
        quad.v[k] = v[k];
    }
}

void SetCornerCoordinates(Quad& quad)
{
    SetCoordinates(quad, kCornerU, kCornerV);
}

void SetOneColour(Quad& quad, uint32_t colour)
{
    for (uint32_t& c : quad.colour)
        c = colour;
}

// Clips one corner coordinate to 0..limit, moving its texture coordinate to the visible
// fraction of the sprite of that half-size; a half-size of 0 leaves the texture coordinate.
void ClipCorner(float& position, float& texture, float halfSize, float limit)
{
    // Assumes the low corner starts at texture 0 and the high one at 1. For half-size 10 and
    // centre 5, the left corner is at -5; a quarter of the 20-pixel sprite is cut off, so the
    // texture becomes 0.25 and the position 0. A right corner 5 past the limit gets 0.75 in the
    // same way.
    if (position < 0.0f) {
        if (halfSize != 0.0f)
            texture = -0.5f * position / halfSize;
        position = 0.0f;
    } else if (position > limit) {
        if (halfSize != 0.0f)
            texture = 1.0f - 0.5f * (position - limit) / halfSize;
        position = limit;
    }
}

// Corners 0 = (x - w, y - h), 1 = (x - w, y + h), 2 = (x + w, y + h), 3 = (x + w, y - h), each clipped
// to the screen on its own.
Quad ClippedAxisAligned(float x, float y, float w, float h)
{
    Quad quad;
    SetCornerCoordinates(quad);
    const float cornerX[4] = {x - w, x - w, x + w, x + w};
    const float cornerY[4] = {y - h, y + h, y + h, y - h};
    // A sprite wholly beyond one edge has both of its corners on that axis clamped to the same
    // value. It collapses to zero area, so the callers need no off-screen test.
    for (int k = 0; k < 4; ++k) {
        quad.x[k] = cornerX[k];
        quad.y[k] = cornerY[k];
        ClipCorner(quad.x[k], quad.u[k], w, ScreenWidth());
        ClipCorner(quad.y[k], quad.v[k], h, ScreenHeight());
    }
    return quad;
}

// The factors a0..a3 of the rotated writers: a0 = -c - s, a1 = s - c, a2 = s + c, a3 = c - s.
struct RotationFactors
{
    float a[4];
};

RotationFactors FactorsOf(float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return {{-c - s, s - c, s + c, c - s}};
}

// Corner k = (x + w * a_k, y + h * a_(k+1 mod 4)).
Quad Rotated(float x, float y, float w, float h, const RotationFactors& f)
{
    Quad quad;
    SetCornerCoordinates(quad);
    for (int k = 0; k < 4; ++k) {
        // The factors turn a unit square, and w and h then stretch it along the screen axes. At
        // angle 0 they are -1, -1, 1, 1, which gives the plain rectangle; at 45 degrees corner 0
        // lies at (x - 1.414w, y). With unequal half-sizes the outline therefore changes shape as
        // it turns, unlike in the table-driven writers.
        quad.x[k] = x + w * f.a[k];
        quad.y[k] = y + h * f.a[(k + 1) % 4];
    }
    return quad;
}

// The table index of an angle in degrees, the angle first wrapped into 0 .. below 360.
int TableIndex(float degrees)
{
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below, which is
    // index 768.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360. Not-a-number fails both
    // comparisons and also ends at 0, because converting it to int would be undefined.
    if (!(wrapped >= 0.0f && wrapped < 360.0f))  // rounding up to 360, or not a number
        wrapped = 0.0f;
    const int index = static_cast<int>(wrapped * 1024.0f / 360.0f);
    return index < CParticle::kTableSize ? index : CParticle::kTableSize - 1;
}

// Wholly left of, above, right of or below the screen.
bool OffScreen(const Quad& quad)
{
    const float width = ScreenWidth();
    const float height = ScreenHeight();
    // All four corners must be strictly beyond the same edge. A quad that misses the screen
    // diagonally past a corner can still pass as visible, which costs a draw but loses nothing.
    bool left = true, top = true, right = true, bottom = true;
    for (int k = 0; k < 4; ++k) {
        left = left && quad.x[k] < 0.0f;
        top = top && quad.y[k] < 0.0f;
        right = right && quad.x[k] > width;
        bottom = bottom && quad.y[k] > height;
    }
    return left || top || right || bottom;
}

void SetVertices(kit::Im2DVertex (&corners)[4], const Quad& quad, float screenDepth, float rhw)
{
    for (int k = 0; k < 4; ++k) {
        kit::Im2DVertex& vertex = corners[k];
        vertex.x = quad.x[k];
        vertex.y = quad.y[k];
        vertex.z = screenDepth;
        vertex.rhw = rhw;
        vertex.colour = quad.colour[k];
        vertex.u = quad.u[k];
        vertex.v = quad.v[k];
    }
}

// Writes the next quad of the buffer as the triangles (0, 1, 2) and (3, 0, 2) of its corners;
// the 64th quad flushes the buffer.
void Append(const Quad& quad, float screenDepth, float rhw)
{
    kit::Im2DVertex corners[4];
    SetVertices(corners, quad, screenDepth, rhw);
    // count is below 64 on entry because reaching 64 flushes and resets it. The last quad, at
    // count 63, fills vertices 378 to 383 of the 384.
    kit::Im2DVertex* out = &CBillboards::buffer[CBillboards::count * CBillboards::kQuadVertices];
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[3];
    out[4] = corners[0];
    out[5] = corners[2];
    if (++CBillboards::count >= CBillboards::kBufferQuads)
        CBillboards::FlushBuffer();
}

void DrawNow(const Quad& quad, float screenDepth, float rhw)
{
    // The fan covers the same two triangles as Append. It does not flush first, so sprites still
    // waiting in the buffer are drawn after this one, and the depth test stays as the caller left
    // it.
    SetVertices(CBillboards::fanVertices, quad, screenDepth, rhw);
    kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, CBillboards::fanVertices, 4);
}

}  // namespace

// ---- projection ---------------------------------------------------------------------------------

bool CBillboards::ProjectToScreen(const CVector& point, CVector& screen, float& sizeX, float& sizeY, bool farTest)
{
    screen = MultiplyMatrixVector(TheCamera.viewMatrix, point);
    // The margin of one unit past the near clip also keeps the division below away from zero for a
    // positive near clip.
    if (screen.z <= frustumNearClip + 1.0f)
        return false;
    if (farTest && screen.z >= frustumFarClip)
        return false;
    const float recipZ = 1.0f / screen.z;
    const float width = ScreenWidth();
    const float height = ScreenHeight();
    // The view matrix is expected to leave x / z and y / z as fractions of the screen: x = 2 at z
    // = 4 on a 640-pixel width lands at 320.
    screen.x *= width * recipZ;
    screen.y *= height * recipZ;
    // Sizes are relative to a field of view of 70: at 35 they double. With width 640, depth 10 and
    // a view of 70, one world unit is 64 pixels wide.
    const float fovFactor = 70.0f / GetFieldOfView();
    sizeX = width * recipZ * fovFactor;
    sizeY = height * recipZ * fovFactor;
    return true;
}

float CBillboards::GetHorizonScreenY()
{
    const CVector& camera = TheCamera.GetPosition();
    // The point is placed at world height 0, whatever the camera's own height.
    const CVector ahead(camera.x + kHorizonDistance * TheCamera.forward2D.x,
                        camera.y + kHorizonDistance * TheCamera.forward2D.y, 0.0f);
    const CVector view = MultiplyMatrixVector(TheCamera.viewMatrix, ahead);
    // Dividing by a zero or negative depth would give an infinite or mirrored y, so the answer is
    // one pixel below the screen instead.
    if (view.z <= 0.0f)
        return ScreenHeight() + 1.0f;
    return view.y * ScreenHeight() / view.z;
}

void CBillboards::StoreScreenDepthRange()
{
    nearScreenDepth = kit::DeviceNearScreenZ();
    farScreenDepth = kit::DeviceFarScreenZ();
}

void CBillboards::PrepareBuffer()
{
    // Without a render camera the previous reciprocal is kept, initially 1.
    if (TheCamera.renderCamera)
        recipNearClip = 1.0f / kit::CameraGetNearClipPlane(TheCamera.renderCamera);
    StoreScreenDepthRange();
}

// ---- axis-aligned writers -----------------------------------------------------------------------

void CBillboards::AddSprite(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red, uint8_t green,
                            uint8_t blue, int16_t intensity, float rhw, uint8_t alpha)
{
    Quad quad = ClippedAxisAligned(x, y, halfWidth, halfHeight);
    SetOneColour(quad, PackWithIntensity(red, green, blue, intensity, alpha));
    // Set before Append, since that call may fill the buffer and flush it using this flag.
    noDepthTest = 0;
    Append(quad, ScreenDepth(z), rhw);
}

void CBillboards::DrawSpriteNow(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                uint8_t green, uint8_t blue, int16_t intensity, float rhw, uint8_t alpha)
{
    Quad quad = ClippedAxisAligned(x, y, halfWidth, halfHeight);
    SetOneColour(quad, PackWithIntensity(red, green, blue, intensity, alpha));
    DrawNow(quad, ScreenDepth(z), rhw);
}

// ---- rotated writers ----------------------------------------------------------------------------

void CBillboards::AddRotatedSprite(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                   uint8_t green, uint8_t blue, int16_t intensity, float rhw, float angle,
                                   uint8_t alpha)
{
    Quad quad = Rotated(x, y, halfWidth, halfHeight, FactorsOf(angle));
    // A rejected sprite leaves before the depth-test flag is touched, so it cannot change how the
    // waiting batch is drawn.
    if (OffScreen(quad))
        return;
    SetOneColour(quad, PackWithIntensity(red, green, blue, intensity, alpha));
    noDepthTest = 0;
    Append(quad, ScreenDepth(z), rhw);
}

void CBillboards::DrawRotatedSpriteNow(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                       uint8_t green, uint8_t blue, int16_t intensity, float rhw, float angle,
                                       uint8_t alpha)
{
    int r = red, g = green, b = blue, i = intensity;
    if (z < kNearFadeStart) {
        if (z < kNearFadeEnd)
            return;
        // Runs from 0 at depth 1.5 to 255 at 3.0. It scales both colour and intensity, hence the
        // square: at 2.25 fade is 127, red 200 becomes 99 and intensity 256 becomes 127, giving a
        // final red of 49, about a quarter. Alpha is not faded.
        const int fade = static_cast<int>((z - kNearFadeEnd) * (2.0f / 3.0f) * 255.0f);
        r = (r * fade) >> 8;
        g = (g * fade) >> 8;
        b = (b * fade) >> 8;
        i = (i * fade) >> 8;
    }
    Quad quad = Rotated(x, y, halfWidth, halfHeight, FactorsOf(angle));
    if (OffScreen(quad))
        return;
    SetOneColour(
        quad, PackWithIntensity(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), i, alpha));
    DrawNow(quad, ScreenDepth(z), rhw);
}

void CBillboards::AddRotatedSpriteByTable(float x, float y, float z, float halfWidth, float halfHeight, uint8_t red,
                                          uint8_t green, uint8_t blue, int16_t intensity, float rhw, float angle,
                                          uint8_t alpha)
{
    const int index = TableIndex(angle);
    const float s = CParticle::SinTable[index];
    const float c = CParticle::CosTable[index];
    const float w = halfWidth, h = halfHeight;
    Quad quad;
    SetCornerCoordinates(quad);
    // Here the rectangle itself is turned, so at a quarter turn (s = 1, c = 0) corner 0 is (x - h,
    // y + w) and the half-sizes swap axes.
    quad.x[0] = x - w * c - h * s, quad.y[0] = y - h * c + w * s;
    quad.x[1] = x - w * c + h * s, quad.y[1] = y + h * c + w * s;
    quad.x[2] = x + w * c + h * s, quad.y[2] = y + h * c - w * s;
    quad.x[3] = x + w * c - h * s, quad.y[3] = y - h * c - w * s;
    if (OffScreen(quad))
        return;
    SetOneColour(quad, PackWithIntensity(red, green, blue, intensity, alpha));
    noDepthTest = 0;
    Append(quad, ScreenDepth(z), rhw);
}

void CBillboards::AddRotatedSpriteTwoColours(float x, float y, float z, float halfWidth, float halfHeight, uint8_t redA,
                                             uint8_t greenA, uint8_t blueA, uint8_t redB, uint8_t greenB, uint8_t blueB,
                                             float dirX, float dirY, float rhw, float angle, uint8_t alpha)
{
    const RotationFactors f = FactorsOf(angle);
    Quad quad = Rotated(x, y, halfWidth, halfHeight, f);
    if (OffScreen(quad))
        return;
    for (int k = 0; k < 4; ++k) {
        // Projects the corner's unit-square offset onto the direction, so sprite size has no
        // effect. At angle 0 with direction (1, 0), the left corners get t = 0 (colour B) and the
        // right ones t = 1 (colour A).
        float t = (dirX * f.a[k] + dirY * f.a[(k + 1) % 4]) * 0.5f + 0.5f;
        // A turned corner reaches 1.414, which gives t = 1.207; unclamped, the blend could leave
        // the 0..255 range.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        auto blend = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * t + b * (1.0f - t)); };
        quad.colour[k] = kit::PackColour(blend(redA, redB), blend(greenA, greenB), blend(blueA, blueB), alpha);
    }
    noDepthTest = 0;
    Append(quad, ScreenDepth(z), rhw);
}

// ---- flat writers -------------------------------------------------------------------------------

// Corners top-left, top-right, bottom-right, bottom-left.
void CBillboards::AddFlatSprite(float x, float y, float halfWidth, float halfHeight, const CRGBA& colour,
                                int16_t intensity, uint8_t alpha)
{
    noDepthTest = 1;
    Quad quad;
    const float left = x - halfWidth, right = x + halfWidth, top = y - halfHeight, bottom = y + halfHeight;
    const float cornerX[4] = {left, right, right, left};
    const float cornerY[4] = {top, top, bottom, bottom};
    for (int k = 0; k < 4; ++k) {
        quad.x[k] = cornerX[k];
        quad.y[k] = cornerY[k];
    }
    // These corners run clockwise from the top left, while the other axis-aligned writers go down
    // the left side first, so each order needs its own coordinate table.
    SetCoordinates(quad, kFlatCornerU, kFlatCornerV);
    SetOneColour(quad, PackWithIntensity(colour.r, colour.g, colour.b, intensity, alpha));
    // Depth and reciprocal are those of a point on the near clip plane, hence the need for
    // PrepareBuffer beforehand.
    Append(quad, nearScreenDepth, recipNearClip);
}

// The corners P3, P4, P2, P1 of the turned rectangle, in this order.
void CBillboards::AddRotatedFlatSprite(float x, float y, float halfWidth, float halfHeight, const CRGBA& colour,
                                       int16_t intensity, float angle, uint8_t alpha)
{
    noDepthTest = 1;
    const int index = TableIndex(angle);
    const float s = CParticle::SinTable[index];
    const float c = CParticle::CosTable[index];
    const float w = halfWidth, h = halfHeight;
    Quad quad;
    // These are the same four positions that AddRotatedSpriteByTable computes, but with no
    // off-screen test.
    quad.x[3] = x + w * c - h * s, quad.y[3] = y - h * c - w * s;  // P1
    quad.x[2] = x + w * c + h * s, quad.y[2] = y + h * c - w * s;  // P2
    quad.x[0] = x - w * c - h * s, quad.y[0] = y - h * c + w * s;  // P3
    quad.x[1] = x - w * c + h * s, quad.y[1] = y + h * c + w * s;  // P4
    SetCoordinates(quad, kFlatCornerU, kFlatCornerV);
    SetOneColour(quad, PackWithIntensity(colour.r, colour.g, colour.b, intensity, alpha));
    Append(quad, nearScreenDepth, recipNearClip);
}

// ---- the buffer ---------------------------------------------------------------------------------

void CBillboards::FlushBuffer()
{
    if (count == 0)
        return;
    if (noDepthTest) {
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
        kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, buffer, count * kQuadVertices);
        // The test is switched on without reading its earlier state, so a caller that had it off
        // must turn it off again after a flat flush.
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    } else {
        kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, buffer, count * kQuadVertices);
    }
    // Only the count is reset; noDepthTest keeps its value until the next buffered writer sets it.
    count = 0;
}
