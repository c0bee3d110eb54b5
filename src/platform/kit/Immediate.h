// Immediate-mode drawing: vertices handed over at draw time, drawn with the current render states
// into the camera whose update is open (CameraBeginUpdate). Every call returns false, drawing
// nothing, when no camera update is open or when the counts or indices do not fit the vertices.
#pragma once

#include <cstdint>

#include "platform/kit/Kit.h"

namespace kit {

enum class PrimitiveType : uint8_t
{
    LineList = 1,
    PolyLine = 2,
    TriList = 3,
    TriStrip = 4,
    TriFan = 5,
    PointList = 6,
};

// Colours of both vertex kinds are packed 0xAARRGGBB.
constexpr uint32_t PackColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// ---- 2D: screen-space vertices ----------------------------------------------------------------

// 28 bytes: screen x and y in pixels (y growing downwards), screen z in the device's depth range
// (DeviceNearScreenZ .. DeviceFarScreenZ), the reciprocal of the camera-space depth (0 is taken
// as 1: no perspective), the colour and the texture coordinates.
struct Im2DVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Im2DVertex) == 28, "the screen vertex is 28 bytes");

bool Im2DRenderPrimitive(PrimitiveType type, const Im2DVertex* vertices, int vertexCount);
bool Im2DRenderIndexedPrimitive(PrimitiveType type, const Im2DVertex* vertices, int vertexCount,
                                const uint16_t* indices, int indexCount);
// One line from vertices[first] to vertices[second].
bool Im2DRenderLine(const Im2DVertex* vertices, int vertexCount, int first, int second);

// The screen z of the nearest and the farthest visible depth.
float DeviceNearScreenZ();
float DeviceFarScreenZ();

// ---- 3D: world-space vertices -----------------------------------------------------------------

// 36 bytes: position, normal (unused by the drawing), colour, texture coordinates.
struct Im3DVertex
{
    V3d position;
    V3d normal;
    uint32_t colour = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Im3DVertex) == 36, "the 3D vertex is 36 bytes");

enum : uint32_t
{
    IM3D_VERTEX_UV = 0x1,   // sample the texture raster with the vertices' coordinates
    IM3D_ALL_OPAQUE = 0x2,  // every vertex alpha is 255 (a hint; draws the same)
    IM3D_NO_CLIP = 0x4,     // every vertex is in view (a hint; draws the same)
};

// Takes `count` vertices (copied) placed by `matrix` (null: they are in world space) for the
// render calls that follow, until Im3DEnd or the next transform. False for a count outside
// 1..kMaxIm3DVertices or without an open camera update.
constexpr int kMaxIm3DVertices = 65536;
bool Im3DTransform(const Im3DVertex* vertices, int count, const Matrix* matrix, uint32_t flags);
bool Im3DRenderPrimitive(PrimitiveType type);
bool Im3DRenderIndexedPrimitive(PrimitiveType type, const uint16_t* indices, int indexCount);
bool Im3DRenderLine(int first, int second);
void Im3DEnd();

}  // namespace kit
