/*
 * Checks immediate-mode drawings and hands them to the open device as DrawCalls. The 2D calls
 * carry their vertices with them. The 3D calls share one batch instead, which a successful
 * Im3DTransform opens and Im3DEnd or the next transform closes. Both paths meet in Submit, which
 * adds the current render states and refuses to draw outside a camera update. The matrix functions
 * at the end use the column order of Matrix4.
 */
#include "platform/kit/Immediate.h"

#include "platform/kit/KitDevice.h"
#include "platform/kit/RasterTexture.h"

namespace kit {

namespace {

// The last Im3DTransform, until Im3DEnd; the device holds its vertices.
struct Im3DBatch
{
    // Kept here because the indexed 3D calls check their indices against it; 0 while no batch is
    // open.
    int vertexCount = 0;
    Matrix4 world;
    uint32_t flags = 0;
    bool open = false;
};

Im3DBatch gIm3D;

// Keeps a drawing from reaching past its vertices: with 4 vertices index 3 passes and 4 is
// refused. A null or empty index list is refused too.
bool IndicesFit(const uint16_t* indices, int indexCount, int vertexCount)
{
    if (!indices || indexCount <= 0)
        return false;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount)
            return false;
    }
    return true;
}

bool Submit(DrawCall& call)
{
    Device* device = CurrentDeviceObject();
    if (!device || !UpdatingCamera())
        return false;
    RefreshRasterTexture();
    // An indexed drawing is measured by its indices, the others by their vertices. Two vertices as
    // a TriList make 0 triangles, so nothing reaches the device.
    if (PrimitiveCount(call.primitive, call.indices ? call.indexCount : call.vertexCount) <= 0)
        return false;
    call.states = &CurrentRenderStates();
    device->Draw(call);
    return true;
}

// Screen vertices, drawn textured; in order when indices is null.
bool Submit2D(PrimitiveType type, const Im2DVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount)
{
    DrawCall call;
    call.primitive = type;
    call.kind = VertexKind::Screen;
    call.vertices = vertices;
    call.vertexCount = vertexCount;
    call.indices = indices;
    call.indexCount = indexCount;
    call.textured = true;
    return Submit(call);
}

// The open batch of world vertices, textured when they carry texture coordinates; in order when
// indices is null.
bool Submit3D(PrimitiveType type, const uint16_t* indices, int indexCount)
{
    DrawCall call;
    call.primitive = type;
    call.kind = VertexKind::World;
    // `vertices` stays null: the device already took them in Im3DTransform, and only their number
    // is needed here.
    call.vertexCount = gIm3D.vertexCount;
    call.indices = indices;
    call.indexCount = indexCount;
    call.world = gIm3D.world;
    call.textured = (gIm3D.flags & IM3D_VERTEX_UV) != 0;
    return Submit(call);
}

}  // namespace

// Leftover vertices make no primitive: 7 give 2 triangles as a TriList, 5 as a strip or fan, and 6
// lines as a PolyLine.
int PrimitiveCount(PrimitiveType type, int count)
{
    switch (type) {
    case PrimitiveType::LineList:
        return count / 2;
    case PrimitiveType::PolyLine:
        return count >= 2 ? count - 1 : 0;
    case PrimitiveType::TriList:
        return count / 3;
    case PrimitiveType::TriStrip:
    case PrimitiveType::TriFan:
        return count >= 3 ? count - 2 : 0;
    case PrimitiveType::PointList:
        return count > 0 ? count : 0;
    }
    return 0;
}

// ---- 2D ---------------------------------------------------------------------------------------

bool Im2DRenderPrimitive(PrimitiveType type, const Im2DVertex* vertices, int vertexCount)
{
    if (!vertices || vertexCount <= 0)
        return false;
    return Submit2D(type, vertices, vertexCount, nullptr, 0);
}

bool Im2DRenderIndexedPrimitive(PrimitiveType type, const Im2DVertex* vertices, int vertexCount,
                                const uint16_t* indices, int indexCount)
{
    if (!vertices || vertexCount <= 0 || !IndicesFit(indices, indexCount, vertexCount))
        return false;
    return Submit2D(type, vertices, vertexCount, indices, indexCount);
}

bool Im2DRenderLine(const Im2DVertex* vertices, int vertexCount, int first, int second)
{
    // Tested before the narrowing to 16 bits: 65536 would turn into 0 and then pass the index
    // check as the first vertex.
    if (first < 0 || second < 0 || first > 0xFFFF || second > 0xFFFF)
        return false;
    const uint16_t indices[2] = {static_cast<uint16_t>(first), static_cast<uint16_t>(second)};
    return Im2DRenderIndexedPrimitive(PrimitiveType::LineList, vertices, vertexCount, indices, 2);
}

float DeviceNearScreenZ()
{
    return 0.0f;
}

float DeviceFarScreenZ()
{
    return 1.0f;
}

// ---- 3D ---------------------------------------------------------------------------------------

bool Im3DTransform(const Im3DVertex* vertices, int count, const Matrix* matrix, uint32_t flags)
{
    // The old batch ends before the new arguments are checked, so after a failed transform the
    // render calls draw nothing rather than the earlier vertices.
    Im3DEnd();
    Device* device = CurrentDeviceObject();
    if (!vertices || count <= 0 || count > kMaxIm3DVertices || !UpdatingCamera() || !device)
        return false;
    device->Im3DVertices(vertices, count);
    gIm3D.vertexCount = count;
    // A default Matrix4 is the identity, which leaves the vertices where they are in world space.
    gIm3D.world = matrix ? ToMatrix4(*matrix) : Matrix4{};
    gIm3D.flags = flags;
    gIm3D.open = true;
    return true;
}

bool Im3DRenderPrimitive(PrimitiveType type)
{
    if (!gIm3D.open)
        return false;
    return Submit3D(type, nullptr, 0);
}

bool Im3DRenderIndexedPrimitive(PrimitiveType type, const uint16_t* indices, int indexCount)
{
    if (!gIm3D.open || !IndicesFit(indices, indexCount, gIm3D.vertexCount))
        return false;
    return Submit3D(type, indices, indexCount);
}

bool Im3DRenderLine(int first, int second)
{
    if (first < 0 || second < 0 || first > 0xFFFF || second > 0xFFFF)
        return false;
    const uint16_t indices[2] = {static_cast<uint16_t>(first), static_cast<uint16_t>(second)};
    return Im3DRenderIndexedPrimitive(PrimitiveType::LineList, indices, 2);
}

void Im3DEnd()
{
    // `world` and `flags` may stay stale, since nothing reads them until the next transform has
    // set them again.
    gIm3D.open = false;
    gIm3D.vertexCount = 0;
}

// ---- matrices ---------------------------------------------------------------------------------

Matrix4 ToMatrix4(const Matrix& matrix)
{
    Matrix4 out;
    float* m = out.m;
    // The 32-bit word after each row of the kit matrix is dropped; 0, 0, 0 and 1 take those
    // places, so position lands in m[12] to m[14].
    m[0] = matrix.right.x, m[1] = matrix.right.y, m[2] = matrix.right.z, m[3] = 0.0f;
    m[4] = matrix.up.x, m[5] = matrix.up.y, m[6] = matrix.up.z, m[7] = 0.0f;
    m[8] = matrix.at.x, m[9] = matrix.at.y, m[10] = matrix.at.z, m[11] = 0.0f;
    m[12] = matrix.pos.x, m[13] = matrix.pos.y, m[14] = matrix.pos.z, m[15] = 1.0f;
    return out;
}

// The element at a row and column is m[column * 4 + row]. With `a` moving x by 5 and `b` doubling
// it, x = 1 becomes 2 and then 7.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    }
    return out;
}

}  // namespace kit
