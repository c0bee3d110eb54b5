// The car of the tests as a clump in the kit's stream: its body at three levels of detail, a
// see-through part, a windscreen, the four wheel frames, four doors (the left front one
// damageable, its damaged look one level deeper than its intact one), the seat and light dummies
// and three extras; and the builder it is made with, for clumps of frames by name with an atomic
// of its own materials on any of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/KitStreamWriter.h"

namespace test::carclump {

using FixtureMaterial = FixtureMesh::Material;

// A material of the colour, texture name and specular value.
FixtureMaterial Material(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, const char* texture = "",
                         float specular = 0.0f);

// The materials of the car: plain, glass, the first body colour with and without its "paint"
// texture, the second body colour, a shiny one.
extern const FixtureMaterial kPlain;
extern const FixtureMaterial kGlass;
extern const FixtureMaterial kFirstPaintTextured;
extern const FixtureMaterial kFirstPaint;
extern const FixtureMaterial kSecondPaint;
extern const FixtureMaterial kShiny;

// A clump under construction: frames by name, an atomic (with a geometry of its own) on a frame.
class ClumpFixture
{
public:
    explicit ClumpFixture(const char* rootName, float x = 0, float y = 0, float z = 0);

    // A frame of that name below `parent` (-1 none); its index.
    int Frame(const std::string& name, int parent, float x = 0, float y = 0, float z = 0);
    // A frame of that name below `parent` with an atomic of the materials on it (a square of one
    // triangle per material); the frame's index.
    int Part(const std::string& name, int parent, std::vector<FixtureMaterial> materials = {kPlain}, float x = 0,
             float y = 0, float z = 0);

    std::vector<uint8_t> Bytes() const { return WriteClump(mClump); }

private:
    FixtureClump mClump;
};

// The car's clump, its root "car" at (5, 6, 7).
std::vector<uint8_t> CarClump();

// A car whose every body part can be damaged: the bumpers, the four wings, the four doors, the
// bonnet, the boot and the windscreen each hold an intact ("_hi_ok") and a damaged ("_hi_dam")
// atomic on their dummy frame, at the part's place on a car 2 wide and 4 long; the four wheel
// frames stand at the corners. Its root "damagecar" at the origin.
std::vector<uint8_t> DamageCarClump();

}  // namespace test::carclump
