// CIm3DBuffer: the one immediate-mode 3D buffer the effects share (the rain streaks, the water,
// the shadows and the other effects drawn as indexed triangle lists in the world): 256 vertices
// and 1024 indices. A user empties it before filling it and draws it before another user fills
// it; a writer makes room for each primitive first, which draws what the buffer holds when the
// primitive would not fit.
#pragma once

#include <cstdint>

namespace kit {
struct Im3DVertex;
}

class CIm3DBuffer
{
public:
    static constexpr int32_t kMaxVertices = 256;
    static constexpr int32_t kMaxIndices = 1024;

    static kit::Im3DVertex vertices[kMaxVertices];
    static uint16_t indices[kMaxIndices];
    static int32_t vertexCount;
    static int32_t indexCount;

    // Empties it without drawing.
    static void Clear();
    // Room for a primitive of `newVertices` vertices and `newIndices` indices: what the buffer
    // holds is drawn first when the primitive would take it past 256 vertices or 1024 indices.
    // False (nothing drawn) for a primitive larger than the whole buffer.
    static bool MakeRoom(int32_t newVertices, int32_t newIndices);
    // Draws what it holds as an indexed triangle list in world space with the render states as
    // they are set (sampling the texture raster with the vertices' coordinates when `textured`),
    // then empties it. Nothing is drawn when it is empty.
    static void Flush(bool textured = true);
};
