/*
 * Batches indexed triangles in shared static arrays: writers call MakeRoom before appending, and
 * Flush submits the batch and restarts both counts at zero.
 */
#include "render/Im3DBuffer.h"

#include "platform/kit/Immediate.h"

kit::Im3DVertex CIm3DBuffer::vertices[kMaxVertices];
uint16_t CIm3DBuffer::indices[kMaxIndices];
int32_t CIm3DBuffer::vertexCount = 0;
int32_t CIm3DBuffer::indexCount = 0;

void CIm3DBuffer::Clear()
{
    vertexCount = 0;
    indexCount = 0;
}

bool CIm3DBuffer::MakeRoom(int32_t newVertices, int32_t newIndices)
{
    if (newVertices < 0 || newIndices < 0 || newVertices > kMaxVertices || newIndices > kMaxIndices)
        return false;
    // Indices count from the buffer's start, so read vertexCount after this call: with 250 held,
    // asking for 8 flushes and restarts at 0.
    if (vertexCount + newVertices > kMaxVertices || indexCount + newIndices > kMaxIndices)
        Flush();
    return true;
}

void CIm3DBuffer::Flush(bool textured)
{
    if (vertexCount > 0 && indexCount > 0 &&
        kit::Im3DTransform(vertices, vertexCount, nullptr, textured ? uint32_t(kit::IM3D_VERTEX_UV) : 0u)) {
        kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, indexCount);
        kit::Im3DEnd();
    }
    Clear();
}
