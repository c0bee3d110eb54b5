/*
 * Builds two car models in memory as clump streams. ClumpFixture gathers frames, geometries and
 * atomics in one clump; Frame and Part return frame indices that later calls pass as parents, so a
 * parent has to be added before its children. The constructor adds the root first, which is why
 * parent 0 in the calls below means the root. Bytes then writes out what has been gathered.
 */
#include "support/CarClump.h"

#include <utility>

namespace test::carclump {

FixtureMaterial Material(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const char* texture, float specular)
{
    FixtureMaterial material;
    material.colour[0] = r;
    material.colour[1] = g;
    material.colour[2] = b;
    material.colour[3] = a;
    material.texture = texture;
    material.specular = specular;
    return material;
}

// These get their values while the program starts up, and Part's default argument reads kPlain. A
// clump built by the initialiser of a global in another source file could therefore read them
// before they are set.
const FixtureMaterial kPlain = Material(100, 100, 100);
const FixtureMaterial kGlass = Material(200, 220, 255, 128);
const FixtureMaterial kFirstPaintTextured = Material(60, 255, 0, 255, "paint");
const FixtureMaterial kFirstPaint = Material(60, 255, 0);
const FixtureMaterial kSecondPaint = Material(255, 0, 175);
const FixtureMaterial kShiny = Material(150, 150, 150, 255, "", 0.8f);

ClumpFixture::ClumpFixture(const char* rootName, float x, float y, float z)
{
    mClump.frameNameChunkId = kFrameNameChunkId;
    Frame(rootName, -1, x, y, z);
}

int ClumpFixture::Frame(const std::string& name, int parent, float x, float y, float z)
{
    mClump.frames.push_back(NamedFrame(name, parent, x, y, z));
    // Frames are only appended, so an index handed out here stays valid as the clump grows.
    return int(mClump.frames.size()) - 1;
}

int ClumpFixture::Part(const std::string& name, int parent, std::vector<FixtureMaterial> materials, float x, float y,
                       float z)
{
    const int frame = Frame(name, parent, x, y, z);
    FixtureGeometry geometry;
    FixtureMesh& mesh = geometry.mesh;
    mesh.positions = {{{-1, -1, 0}}, {{1, -1, 0}}, {{1, 1, 0}}, {{-1, 1, 0}}};
    // The triangles turn about corner 0 and end with the material's index: material 0 gets corners
    // 0, 1, 2, material 1 gets 0, 2, 3 and material 2 gets 0, 3, 1. Material 3 starts over at 0,
    // 1, 2. An empty list gives a mesh without triangles.
    for (size_t m = 0; m < materials.size(); m++)
        mesh.triangles.push_back({0, uint16_t(1 + m % 3), uint16_t(1 + (m + 1) % 3), uint16_t(m)});
    // The move comes after the loop, which still needs the list's size, and before the geometry is
    // put into the clump, since `mesh` refers into the local one.
    mesh.materials = std::move(materials);
    mClump.geometries.push_back(geometry);
    mClump.atomics.push_back(FixtureAtomic{frame, int(mClump.geometries.size()) - 1, 0x05, false});
    return frame;
}

std::vector<uint8_t> CarClump()
{
    ClumpFixture car("car", 5, 6, 7);
    const int body = car.Part("chassis_hi", 0, {kFirstPaintTextured, kSecondPaint, kShiny, kPlain}, 0, 0, 0.5f);
    car.Part("chassis_vlo", 0);
    car.Part("chassis_lo", 0);
    car.Part("lights_hi", 0, {kGlass});
    const int windscreen = car.Frame("windscreen_dummy", 0, 0, 0.5f, 1);
    car.Part("windscreen_hi", windscreen);
    car.Frame("wheel_lf_dummy", 0, -1, 1.5f, 0);
    car.Frame("wheel_rf_dummy", 0, 1, 1.5f, 0);
    car.Frame("wheel_lb_dummy", 0, -1, -1.5f, 0);
    car.Frame("wheel_rb_dummy", 0, 1, -1.5f, 0);
    const int doorLf = car.Frame("door_lf_dummy", 0, -1, 0.3f, 0.2f);
    const int doorLfOk = car.Part("door_lf_hi_ok", doorLf, {kFirstPaint}, 0.1f, 0, 0);
    // The parent is the intact door's frame, not the dummy; DamageCarClump instead puts both looks
    // side by side on the dummy.
    car.Part("door_lf_hi_dam", doorLfOk, {kFirstPaint});
    for (const char* door : {"door_rf_dummy", "door_lr_dummy", "door_rr_dummy"}) {
        const int frame = car.Frame(door, 0);
        // The first seven characters drop "_dummy": "door_rf_dummy" gives "door_rf_hi_ok". A door
        // name with a longer or shorter stem would be cut wrongly.
        car.Part(std::string(door, 7) + "_hi_ok", frame);
    }
    car.Frame("headlights", 0, 0.6f, 2, 0.3f);
    car.Frame("ped_frontseat", body, 0.4f, 0.2f, 0.1f);
    car.Part("extra1", 0, {kPlain}, 0, 0, 1.2f);
    car.Part("extra2", 0, {kFirstPaint}, 0, 0.2f, 1.2f);
    car.Part("extra3", 0, {kPlain}, 0, -0.2f, 1.2f);
    return car.Bytes();
}

std::vector<uint8_t> DamageCarClump()
{
    ClumpFixture car("damagecar");
    car.Part("chassis_hi", 0);
    struct PartAt
    {
        const char* name;
        float x, y, z;
    };
    const PartAt parts[] = {
        {"bump_front", 0, 2.1f, 0}, {"bump_rear", 0, -2.1f, 0},  {"wing_lf", -1, 1.4f, 0.2f}, {"wing_rf", 1, 1.4f, 0.2f},
        {"wing_lr", -1, -1.4f, 0.2f}, {"wing_rr", 1, -1.4f, 0.2f}, {"door_lf", -1, 0.3f, 0.2f}, {"door_rf", 1, 0.3f, 0.2f},
        {"door_lr", -1, -0.6f, 0.2f}, {"door_rr", 1, -0.6f, 0.2f}, {"bonnet", 0, 1.5f, 0.5f},   {"boot", 0, -1.6f, 0.5f},
        {"windscreen", 0, 0.6f, 0.9f},
    };
    // A part adds three frames, so "boot" gives "boot_dummy" at its place, then "boot_hi_ok" and
    // "boot_hi_dam" below it without an offset.
    for (const PartAt& part : parts) {
        const std::string name = part.name;
        const int frame = car.Frame(name + "_dummy", 0, part.x, part.y, part.z);
        car.Part(name + "_hi_ok", frame);
        car.Part(name + "_hi_dam", frame);
    }
    car.Frame("wheel_lf_dummy", 0, -1, 1.5f, 0);
    car.Frame("wheel_rf_dummy", 0, 1, 1.5f, 0);
    car.Frame("wheel_lb_dummy", 0, -1, -1.5f, 0);
    car.Frame("wheel_rb_dummy", 0, 1, -1.5f, 0);
    car.Frame("headlights", 0, 0.6f, 2, 0.3f);
    return car.Bytes();
}

}  // namespace test::carclump
