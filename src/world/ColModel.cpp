#include "world/ColModel.h"

#include <cstring>
#include <new>

#include "core/GameLevel.h"
#include "world/CollisionTests.h"

namespace {

template <typename T> void FreeArray(T*& array)
{
    delete[] array;
    array = nullptr;
}

// Gives `array` room for `count` records of the source, keeping it when the counts agree, and
// copies them. Without source records (or without memory) the array is freed and the count is 0.
template <typename T> void CopyArray(T*& array, int16_t& count, const T* source, int16_t sourceCount)
{
    if (sourceCount <= 0 || !source) {
        FreeArray(array);
        count = 0;
        return;
    }
    if (count != sourceCount || !array) {
        FreeArray(array);
        array = new (std::nothrow) T[sourceCount];
        count = array ? sourceCount : 0;
        if (!array)
            return;
    }
    for (int16_t i = 0; i < sourceCount; i++)
        array[i] = source[i];
}

}  // namespace

CColModel::CColModel() : level(CGameLevel::GetCurrentLevel())
{}

CColModel::~CColModel()
{
    FreeVolumes();
    FreeTrianglePlanes();
}

void CColModel::FreeVolumes()
{
    if (ownsArrays) {
        FreeArray(spheres);
        FreeArray(lines);
        FreeArray(boxes);
        FreeArray(vertices);
        FreeArray(triangles);
    }
    spheres = nullptr;
    lines = nullptr;
    boxes = nullptr;
    vertices = nullptr;
    triangles = nullptr;
    numSpheres = 0;
    numLines = 0;
    numBoxes = 0;
    numTriangles = 0;
}

CColModel& CColModel::operator=(const CColModel& source)
{
    if (this == &source)
        return *this;
    boundingSphere = source.boundingSphere;
    boundingBox = source.boundingBox;

    // Static arrays of a built-in model are never freed or written into: the copy gets its own.
    if (!ownsArrays) {
        FreeVolumes();
        ownsArrays = 1;
    }
    CopyArray(spheres, numSpheres, source.spheres, source.numSpheres);
    CopyArray(lines, numLines, source.lines, source.numLines);
    CopyArray(boxes, numBoxes, source.boxes, source.numBoxes);

    // The vertex array is always made anew, holding exactly the vertices the triangles use.
    FreeArray(vertices);
    if (source.numTriangles <= 0 || !source.triangles || !source.vertices) {
        FreeArray(triangles);
        numTriangles = 0;
        return *this;
    }
    const int32_t vertexCount = source.GetVertexCount();
    vertices = new (std::nothrow) CVector[vertexCount];
    if (!vertices) {
        FreeArray(triangles);
        numTriangles = 0;
        return *this;
    }
    for (int32_t i = 0; i < vertexCount; i++)
        vertices[i] = source.vertices[i];
    CopyArray(triangles, numTriangles, source.triangles, source.numTriangles);
    if (!triangles)
        FreeArray(vertices);
    return *this;
}

int32_t CColModel::GetVertexCount() const
{
    if (!triangles)
        return 0;
    int32_t largest = -1;
    for (int16_t i = 0; i < numTriangles; i++) {
        const CCollisionTriangle& t = triangles[i];
        if (t.a > largest)
            largest = t.a;
        if (t.b > largest)
            largest = t.b;
        if (t.c > largest)
            largest = t.c;
    }
    return largest + 1;
}

void CColModel::BuildTrianglePlanes()
{
    FreeTrianglePlanes();
    if (numTriangles <= 0 || !triangles || !vertices)
        return;
    trianglePlanes = new (std::nothrow) CCollisionTrianglePlane[numTriangles + 1];
    if (!trianglePlanes)
        return;
    numTrianglePlanes = numTriangles;
    for (int16_t i = 0; i < numTriangles; i++)
        trianglePlanes[i].Set(vertices, triangles[i]);
    SetCacheNode(nullptr);
}

void CColModel::FreeTrianglePlanes()
{
    if (CColModelCacheNode* node = GetCacheNode())
        CCollisionTests::ReleaseCacheNode(node);
    FreeArray(trianglePlanes);
    numTrianglePlanes = 0;
}

// The node lives in the spare record after the last plane (found by the plane count, which stays
// right when the volumes are freed under the planes); it is copied in and out bytewise, so
// the record's own alignment does not matter.
void CColModel::SetCacheNode(CColModelCacheNode* node)
{
    static_assert(sizeof(CCollisionTrianglePlane) >= sizeof(CColModelCacheNode*));
    if (!trianglePlanes)
        return;
    std::memcpy(static_cast<void*>(&trianglePlanes[numTrianglePlanes]), &node, sizeof(node));
}

CColModelCacheNode* CColModel::GetCacheNode() const
{
    if (!trianglePlanes)
        return nullptr;
    CColModelCacheNode* node = nullptr;
    std::memcpy(&node, &trianglePlanes[numTrianglePlanes], sizeof(node));
    return node;
}
