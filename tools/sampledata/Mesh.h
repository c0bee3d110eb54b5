// Geometry of the sample city's models, put together from quads and boxes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/KitStreamWriter.h"

namespace sample {

using Point = std::array<float, 3>;

struct Colour
{
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

class MeshBuilder
{
public:
    // A material of that colour and texture (none when empty); returns its index.
    uint16_t Material(Colour colour, const std::string& texture = "");
    // A flat four-sided face with corners in counter-clockwise order seen from its front, the
    // texture coordinates running u along a->b and v along a->d, `uSpan` and `vSpan` repeats.
    void Quad(const Point& a, const Point& b, const Point& c, const Point& d, uint16_t material, float uSpan = 1.0f,
              float vSpan = 1.0f);
    // The sides (and top) of a box from `low` to `high`; the sides repeat their texture every
    // `tile` units, the top every `topTile` units (0: once). No bottom face.
    void Box(const Point& low, const Point& high, uint16_t sideMaterial, uint16_t topMaterial, float tile,
             float topTile = 0.0f);
    // An upright prism of eight sides round (x, y) from z0 to z1, radius r; its texture wraps once.
    void Pillar(float x, float y, float z0, float z1, float radius, uint16_t material);
    // Two crossed upright quads (leaves seen from every side) centred on (x, y).
    void CrossedQuads(float x, float y, float z0, float z1, float halfWidth, uint16_t material);
    // Moves every vertex by the offset.
    void Translate(const Point& offset);

    test::FixtureGeometry Geometry() const;
    const test::FixtureMesh& Mesh() const { return mMesh; }

private:
    test::FixtureMesh mMesh;
};

}  // namespace sample
