/*
 * Collects flat quads into one mesh and hands it out as a fixture geometry. Box, Pillar and
 * CrossedQuads only work out corners and texture spans; Quad alone adds vertices and triangles. A
 * caller first gets an index from Material, then passes it to the shapes, and takes the result
 * with Geometry.
 */
#include "sampledata/Mesh.h"

#include <cmath>

namespace sample {

namespace {

Point Minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The order of the arguments sets the direction: swapping them turns the normal round.
Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Point Normalised(const Point& p)
{
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A quad without area, or one whose a and d coincide, gives a zero vector; it gets an upward
    // normal instead of a division by zero.
    if (length <= 0.0f)
        return {0.0f, 0.0f, 1.0f};
    return {p[0] / length, p[1] / length, p[2] / length};
}

// The corners of an octagon of radius 1, from +x counter-clockwise (literal values, so that no
// machine's sine differs).
constexpr float kOctagon[8][2] = {
    {1.0f, 0.0f},  {0.70710678f, 0.70710678f},   {0.0f, 1.0f},  {-0.70710678f, 0.70710678f},
    {-1.0f, 0.0f}, {-0.70710678f, -0.70710678f}, {0.0f, -1.0f}, {0.70710678f, -0.70710678f},
};

}  // namespace

// Appends without looking for an equal material, so keep the index and reuse it.
uint16_t MeshBuilder::Material(Colour colour, const std::string& texture)
{
    test::FixtureMesh::Material material;
    material.colour[0] = colour.r;
    material.colour[1] = colour.g;
    material.colour[2] = colour.b;
    material.colour[3] = colour.a;
    material.texture = texture;
    mMesh.materials.push_back(material);
    return uint16_t(mMesh.materials.size() - 1);
}

// Corners run counter-clockwise as seen from the front, with a at the lower left. For a = (0,0,0),
// b = (1,0,0) and d = (0,0,1) the normal is (0,-1,0), facing south.
void MeshBuilder::Quad(const Point& a, const Point& b, const Point& c, const Point& d, uint16_t material, float uSpan,
                       float vSpan)
{
    const Point normal = Normalised(Cross(Minus(b, a), Minus(d, a)));
    // Read before the corners are added, so it is the index of a. Indices have 16 bits, which
    // limits a mesh to 65536 vertices, or 16384 quads.
    const uint16_t first = uint16_t(mMesh.positions.size());
    const Point corners[4] = {a, b, c, d};
    const std::array<float, 2> uvs[4] = {{0.0f, vSpan}, {uSpan, vSpan}, {uSpan, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        mMesh.positions.push_back(corners[i]);
        mMesh.normals.push_back(normal);
        mMesh.texCoords.push_back(uvs[i]);
    }
    mMesh.triangles.push_back({first, uint16_t(first + 1), uint16_t(first + 2), material});
    mMesh.triangles.push_back({first, uint16_t(first + 2), uint16_t(first + 3), material});
}

// Makes four sides and a top but no underside. tile is the length one texture repeat covers and
// must not be zero: a side 20 long with tile 4 repeats 5 times.
void MeshBuilder::Box(const Point& low, const Point& high, uint16_t sideMaterial, uint16_t topMaterial, float tile,
                      float topTile)
{
    const float x0 = low[0], y0 = low[1], z0 = low[2], x1 = high[0], y1 = high[1], z1 = high[2];
    const float height = (z1 - z0) / tile;
    const float width = (x1 - x0) / tile;
    const float depth = (y1 - y0) / tile;
    // South, east, north and west sides, each seen from outside.
    Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, sideMaterial, width, height);
    Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, sideMaterial, depth, height);
    Quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, sideMaterial, width, height);
    Quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, sideMaterial, depth, height);
    // A topTile of zero or less stretches the texture once over the top.
    const float topU = topTile > 0.0f ? (x1 - x0) / topTile : 1.0f;
    const float topV = topTile > 0.0f ? (y1 - y0) / topTile : 1.0f;
    Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, topMaterial, topU, topV);
}

// Makes the eight sides only; both ends stay open.
void MeshBuilder::Pillar(float x, float y, float z0, float z1, float radius, uint16_t material)
{
    for (int i = 0; i < 8; ++i) {
        const float* p = kOctagon[i];
        const float* q = kOctagon[(i + 1) % 8];
        Quad({x + p[0] * radius, y + p[1] * radius, z0}, {x + q[0] * radius, y + q[1] * radius, z0},
             {x + q[0] * radius, y + q[1] * radius, z1}, {x + p[0] * radius, y + p[1] * radius, z1}, material, 0.125f,
             1.0f);
    }
}

// Each of the two upright planes is added twice with opposite winding, so it has a front on both
// sides.
void MeshBuilder::CrossedQuads(float x, float y, float z0, float z1, float halfWidth, uint16_t material)
{
    const float w = halfWidth;
    Quad({x - w, y, z0}, {x + w, y, z0}, {x + w, y, z1}, {x - w, y, z1}, material);
    Quad({x + w, y, z0}, {x - w, y, z0}, {x - w, y, z1}, {x + w, y, z1}, material);
    Quad({x, y - w, z0}, {x, y + w, z0}, {x, y + w, z1}, {x, y - w, z1}, material);
    Quad({x, y + w, z0}, {x, y - w, z0}, {x, y - w, z1}, {x, y + w, z1}, material);
}

// Moves only what has been added so far; normals are directions and stay as they are.
void MeshBuilder::Translate(const Point& offset)
{
    for (Point& position : mMesh.positions)
        for (int axis = 0; axis < 3; ++axis)
            position[size_t(axis)] += offset[size_t(axis)];
}

// Copies the mesh, so the builder can go on being used afterwards.
test::FixtureGeometry MeshBuilder::Geometry() const
{
    test::FixtureGeometry geometry;
    geometry.mesh = mMesh;
    return geometry;
}

}  // namespace sample
