// The people and the cars ("DATA/DEFAULT.IDE"): the player, a police officer, a medic and two townsfolk
// with the bone frames the ped models look for (the townsfolk with a low-detail look in the same
// archive entry), three cars with the component frames of the car table, and the wheel they share
// (read from a loose model file). Their dictionaries and models go into the image archive.
#include <string>
#include <vector>

#include "sampledata/CityPlan.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "sampledata/SampleTextures.h"
#include "support/ArchiveWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";

// The colours the car models mark their paint with, replaced by the car colours when a car is
// made.
constexpr Colour kFirstPaint{60, 255, 0, 255};
constexpr Colour kSecondPaint{255, 0, 175, 255};

test::FixtureGeometry BoxGeometry(const Point& low, const Point& high, Colour colour, const std::string& texture,
                                  float tile = 1.0f)
{
    MeshBuilder mesh;
    const uint16_t material = mesh.Material(colour, texture);
    mesh.Box(low, high, material, material, tile);
    test::FixtureGeometry geometry = mesh.Geometry();
    geometry.modulateMaterialColour = true;
    return geometry;
}

// ---- cars ----

struct CarLook
{
    const char* name;
    int id;
    const char* handling;
    const char* gameName;
    const char* vehicleClass;
    int frequency;
    const char* rules;  // component rules, hexadecimal
    bool lightBar;
};

constexpr CarLook kCars[] = {
    {"saloon", kSaloonId, "SENTINEL", "Saloon", "poorfamily", 10, "0", false},
    {"taxi", kTaxiId, "TAXI", "Town_Taxi", "taxi", 6, "0", false},
    {"police", kPoliceCarId, "POLICE", "Police_Car", "special", 0, "1ff0", true},
};

struct PartFrame
{
    const char* name;
    int parent;  // index in the table, -1 for the root
    float x, y, z;
};

// The car's frames: the root, the body at two levels of detail, the wheel places, the parts that
// can be damaged (each dummy holding its intact and damaged looks), the seats and the lights.
constexpr PartFrame kCarFrames[] = {
    {"", -1, 0, 0, 0},                     // 0: the root, named after the model
    {"chassis_hi", 0, 0, 0, 0},            // 1
    {"chassis_vlo", 0, 0, 0, 0},           // 2
    {"wheel_rf_dummy", 0, 0.8f, 1.3f, -0.35f},
    {"wheel_rb_dummy", 0, 0.8f, -1.3f, -0.35f},
    {"wheel_lf_dummy", 0, -0.8f, 1.3f, -0.35f},
    {"wheel_lb_dummy", 0, -0.8f, -1.3f, -0.35f},
    {"door_rf_dummy", 0, 0.9f, 0.4f, 0.0f},  // 7
    {"door_rf_hi_ok", 7, 0, 0, 0},
    {"door_rf_hi_dam", 7, 0, 0, 0},
    {"door_lf_dummy", 0, -0.9f, 0.4f, 0.0f},  // 10
    {"door_lf_hi_ok", 10, 0, 0, 0},
    {"door_lf_hi_dam", 10, 0, 0, 0},
    {"bonnet_dummy", 0, 0.0f, 1.3f, 0.4f},  // 13
    {"bonnet_hi_ok", 13, 0, 0, 0},
    {"boot_dummy", 0, 0.0f, -1.7f, 0.4f},  // 15
    {"boot_hi_ok", 15, 0, 0, 0},
    {"bump_front_dummy", 0, 0.0f, 2.25f, -0.15f},  // 17
    {"bump_front_hi_ok", 17, 0, 0, 0},
    {"bump_rear_dummy", 0, 0.0f, -2.25f, -0.15f},  // 19
    {"bump_rear_hi_ok", 19, 0, 0, 0},
    {"windscreen_dummy", 0, 0.0f, 0.75f, 0.7f},  // 21
    {"windscreen_hi_ok", 21, 0, 0, 0},
    {"ped_frontseat", 0, 0.4f, 0.1f, -0.1f},
    {"ped_backseat", 0, 0.4f, -0.8f, -0.1f},
    {"headlights", 0, 0.65f, 2.2f, 0.05f},
    {"taillights", 0, 0.65f, -2.2f, 0.1f},
    {"exhaust", 0, 0.5f, -2.25f, -0.3f},
    {"extra1", 0, 0.0f, -0.2f, 1.05f},  // 28: the police car's light bar
};
constexpr int kExtraFrame = 28;

std::string CarBytes(const CarLook& car)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    const int frameCount = car.lightBar ? int(std::size(kCarFrames)) : kExtraFrame;
    for (int i = 0; i < frameCount; ++i) {
        const PartFrame& frame = kCarFrames[i];
        clump.frames.push_back(NamedFrame(i == 0 ? car.name : frame.name, frame.parent, frame.x, frame.y, frame.z));
    }
    auto attach = [&clump](int frame, test::FixtureGeometry geometry) {
        clump.geometries.push_back(std::move(geometry));
        clump.atomics.push_back(test::FixtureAtomic{frame, int(clump.geometries.size()) - 1, 0x05, false});
    };
    // The body: a painted lower part with a trim line of the second colour, and the cabin.
    MeshBuilder body;
    const uint16_t paint = body.Material(kFirstPaint, "body");
    const uint16_t trim = body.Material(kSecondPaint, "body");
    const uint16_t glass = body.Material({}, "glass");
    body.Box({-0.9f, -2.2f, -0.3f}, {0.9f, 2.2f, 0.35f}, paint, paint, 1.0f);
    body.Box({-0.91f, -2.0f, 0.05f}, {0.91f, 2.0f, 0.15f}, trim, trim, 1.0f);
    body.Box({-0.8f, -1.1f, 0.35f}, {0.8f, 0.6f, 0.95f}, glass, paint, 1.0f);
    test::FixtureGeometry chassis = body.Geometry();
    chassis.modulateMaterialColour = true;
    attach(1, chassis);
    attach(2, BoxGeometry({-0.9f, -2.2f, -0.3f}, {0.9f, 2.2f, 0.9f}, kFirstPaint, "body"));
    const Colour dented{200, 200, 200, 255};
    for (int door : {8, 11}) {
        attach(door, BoxGeometry({-0.03f, -0.5f, -0.25f}, {0.03f, 0.5f, 0.3f}, kFirstPaint, "body"));
        attach(door + 1, BoxGeometry({-0.05f, -0.5f, -0.3f}, {0.02f, 0.45f, 0.25f}, dented, "body"));
    }
    attach(14, BoxGeometry({-0.8f, -0.5f, -0.03f}, {0.8f, 0.5f, 0.03f}, kFirstPaint, "body"));
    attach(16, BoxGeometry({-0.8f, -0.4f, -0.03f}, {0.8f, 0.4f, 0.03f}, kFirstPaint, "body"));
    attach(18, BoxGeometry({-0.9f, -0.08f, -0.12f}, {0.9f, 0.08f, 0.12f}, Colour{40, 40, 40, 255}, "body"));
    attach(20, BoxGeometry({-0.9f, -0.08f, -0.12f}, {0.9f, 0.08f, 0.12f}, Colour{40, 40, 40, 255}, "body"));
    attach(22, BoxGeometry({-0.78f, -0.02f, -0.3f}, {0.78f, 0.02f, 0.25f}, Colour{255, 255, 255, 160}, "glass"));
    if (car.lightBar)
        attach(kExtraFrame, BoxGeometry({-0.5f, -0.12f, 0.0f}, {0.5f, 0.12f, 0.12f}, Colour{255, 255, 255, 255}, "lightbar"));
    return AsText(test::WriteClump(clump));
}

std::string CarDictionary(const CarLook& car)
{
    DictionaryBuilder textures;
    textures.Add("body", PaintPicture(Colour{230, 230, 230, 255}, uint32_t(car.id)));
    textures.Add("glass", GlassPicture(), true);
    if (car.lightBar) {
        Picture bar(16, 8, Colour{30, 60, 230, 255});
        bar.Fill(8, 0, 16, 8, Colour{230, 40, 30, 255});
        textures.Add("lightbar", bar);
    }
    return AsText(textures.Bytes());
}

// The wheel all the cars share: a near and a far look.
std::string WheelBytes()
{
    MeshBuilder near;
    const uint16_t tyre = near.Material({}, kTyreTexture);
    near.Pillar(0.0f, 0.0f, -0.12f, 0.12f, 0.45f, tyre);
    // Turned so that the wheel's axle runs along x: the prism stands along z, so swap z and x.
    test::FixtureGeometry nearGeometry = near.Geometry();
    for (auto& position : nearGeometry.mesh.positions)
        std::swap(position[0], position[2]);
    for (auto& normal : nearGeometry.mesh.normals)
        std::swap(normal[0], normal[2]);
    for (auto& triangle : nearGeometry.mesh.triangles)
        std::swap(triangle.b, triangle.c);  // the swap mirrored the faces; turn them back out
    MeshBuilder far;
    const uint16_t dark = far.Material({}, kTyreTexture);
    far.Box({-0.12f, -0.4f, -0.4f}, {0.12f, 0.4f, 0.4f}, dark, dark, 1.0f);
    return AtomicModelBytes("wheel_std", {nearGeometry, far.Geometry()});
}

// ---- peds ----

struct PedLook
{
    const char* name;
    int id;
    const char* pedType;
    const char* statistics;
    const char* clipGroup;
    Colour clothes;
    Colour skin;
    bool lowDetail;
};

constexpr PedLook kPeds[] = {
    {"player", kPlayerPedId, "PLAYER1", "PLAYER", "player", {60, 70, 110, 255}, {222, 180, 150, 255}, false},
    {"cop", kCopPedId, "COP", "COP", "man", {30, 40, 80, 255}, {200, 160, 130, 255}, false},
    {"medic", kMedicPedId, "EMERGENCY", "MEDIC", "man", {235, 235, 240, 255}, {190, 140, 110, 255}, false},
    {"civmale", kCivilianMaleId, "CIVMALE", "TOWNMALE", "man", {120, 90, 60, 255}, {170, 120, 90, 255}, true},
    {"civfemale", kCivilianFemaleId, "CIVFEMALE", "TOWNFEMALE", "woman", {170, 50, 80, 255}, {230, 190, 160, 255}, true},
};

// The bones below the root, with their places relative to their parents.
constexpr PartFrame kPedFrames[] = {
    {"", -1, 0, 0, 0},                 // 0: the root, named after the model
    {"Smid", 0, 0, 0, 0},              // 1: the hips
    {"Storso", 1, 0, 0, 0.2f},         // 2
    {"Shead", 2, 0, 0, 0.5f},          // 3
    {"Supperarml", 2, 0.25f, 0, 0.4f}, // 4
    {"Supperarmr", 2, -0.25f, 0, 0.4f},
    {"SLhand", 4, 0, 0, -0.55f},
    {"SRhand", 5, 0, 0, -0.55f},
    {"Supperlegl", 1, 0.12f, 0, -0.05f},  // 8
    {"Supperlegr", 1, -0.12f, 0, -0.05f},
    {"Slowerlegl", 8, 0, 0, -0.45f},  // 10
    {"Slowerlegr", 9, 0, 0, -0.45f},
    {"Sfootl", 10, 0, 0.05f, -0.4f},
    {"Sfootr", 11, 0, 0.05f, -0.4f},
};

std::string PedBytes(const PedLook& ped)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    for (size_t i = 0; i < std::size(kPedFrames); ++i)
        clump.frames.push_back(
            NamedFrame(i == 0 ? ped.name : kPedFrames[i].name, kPedFrames[i].parent, kPedFrames[i].x, kPedFrames[i].y,
                       kPedFrames[i].z));
    auto attach = [&clump](int frame, test::FixtureGeometry geometry) {
        clump.geometries.push_back(std::move(geometry));
        clump.atomics.push_back(test::FixtureAtomic{frame, int(clump.geometries.size()) - 1, 0x05, false});
    };
    attach(2, BoxGeometry({-0.2f, -0.12f, -0.2f}, {0.2f, 0.12f, 0.45f}, ped.clothes, "clothes"));
    attach(3, BoxGeometry({-0.1f, -0.11f, 0.0f}, {0.1f, 0.11f, 0.25f}, ped.skin, "clothes"));
    for (int arm : {4, 5})
        attach(arm, BoxGeometry({-0.05f, -0.05f, -0.55f}, {0.05f, 0.05f, 0.0f}, ped.clothes, "clothes"));
    for (int leg : {8, 9, 10, 11})
        attach(leg, BoxGeometry({-0.07f, -0.07f, -0.45f}, {0.07f, 0.07f, 0.0f}, Mix(ped.clothes, Colour{}, 60), "clothes"));
    std::vector<uint8_t> bytes = test::WriteClump(clump);
    if (ped.lowDetail) {
        // The far look: two boxes whose frames match the near clump's torso and head from their
        // second character on.
        test::FixtureClump low;
        low.frameNameChunkId = test::kFrameNameChunkId;
        low.frames = {NamedFrame(std::string(ped.name) + "_far", -1, 0, 0, 0), NamedFrame("Ltorso", 0, 0, 0, 0.2f),
                      NamedFrame("Lhead", 1, 0, 0, 0.5f)};
        low.geometries = {BoxGeometry({-0.2f, -0.12f, -1.15f}, {0.2f, 0.12f, 0.45f}, ped.clothes, "clothes"),
                          BoxGeometry({-0.1f, -0.11f, 0.0f}, {0.1f, 0.11f, 0.25f}, ped.skin, "clothes")};
        low.atomics = {test::FixtureAtomic{1, 0, 0x05, false}, test::FixtureAtomic{2, 1, 0x05, false}};
        const std::vector<uint8_t> second = test::WriteClump(low);
        bytes.insert(bytes.end(), second.begin(), second.end());
    }
    return AsText(bytes);
}

void WriteActors(SampleFolder& folder)
{
    test::ArchiveWriter& archive = folder.Archive(kArchive);
    std::string objects = "# The people, the cars and the wheel they run on.\nobjs\n";
    objects += std::to_string(kWheelId) + " wheel_std generic 2 20 80 0\nend\n";

    objects += "cars\n";
    for (const CarLook& car : kCars) {
        archive.Add(std::string(car.name) + ".txd", CarDictionary(car));
        archive.Add(std::string(car.name) + ".dff", CarBytes(car));
        objects += std::to_string(car.id) + " " + car.name + " " + car.name + " car " + car.handling + " " + car.gameName +
                   " " + car.vehicleClass + " " + std::to_string(car.frequency) + " 7 " + car.rules + " " +
                   std::to_string(kWheelId) + " 0.7\n";
    }
    objects += "end\n";

    objects += "peds\n";
    for (const PedLook& ped : kPeds) {
        DictionaryBuilder clothes;
        clothes.Add("clothes", ClothPicture(ped.clothes, ped.skin));
        archive.Add(std::string(ped.name) + ".txd", AsText(clothes.Bytes()));
        archive.Add(std::string(ped.name) + ".dff", PedBytes(ped));
        objects += std::to_string(ped.id) + " " + ped.name + " " + ped.name + " " + ped.pedType + " " + ped.statistics +
                   " " + ped.clipGroup + " 7f\n";
    }
    objects += "end\n";

    folder.Write("DATA/DEFAULT.IDE", objects);
    folder.Write("MODELS/GENERIC/WHEELS.DFF", WheelBytes());
    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\DEFAULT.IDE");
    folder.AddLine("DATA/DEFAULT.DAT", "MODELFILE MODELS\\GENERIC\\WHEELS.DFF");
}

const SampleFamily gActors("actors", 220, WriteActors);

}  // namespace

}  // namespace sample
