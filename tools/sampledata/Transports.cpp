// The city's transport beyond its cars ("DATA/TRANSPORT.IDE"): the carriage the trains on the two
// tracks are made of, the police helicopter, the airliner of the airport circuit and the light
// aircraft that circle the island, each with the component frames its vehicle kind looks for and
// a collision box ("MODELS/COLL/TRANSPORT.COL"). Their models and dictionaries go into the image
// archive; their handling lines are in Handling.cpp.
#include <string>
#include <vector>

#include "sampledata/CityPlan.h"
#include "sampledata/Mesh.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "sampledata/Transports.h"
#include "support/ArchiveWriter.h"
#include "support/ColFileWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";
constexpr uint8_t kSurfaceMetal = 10;

// A frame of the model: its name, its parent's index (-1 for the root) and its place.
struct PartFrame
{
    const char* name;
    int parent;
    float x, y, z;
};

// A box of the model on a frame: its corners and colour.
struct PartBox
{
    int frame;
    Point low, high;
    Colour colour;
};

test::FixtureGeometry BoxGeometry(const Point& low, const Point& high, Colour colour, const std::string& texture)
{
    MeshBuilder mesh;
    const uint16_t material = mesh.Material(colour, texture);
    mesh.Box(low, high, material, material, 2.0f);
    test::FixtureGeometry geometry = mesh.Geometry();
    geometry.modulateMaterialColour = true;
    return geometry;
}

std::string ClumpBytes(const std::string& name, const std::vector<PartFrame>& frames, const std::vector<PartBox>& boxes)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    for (size_t i = 0; i < frames.size(); ++i)
        clump.frames.push_back(NamedFrame(i == 0 ? name : frames[i].name, frames[i].parent, frames[i].x, frames[i].y,
                                          frames[i].z));
    for (const PartBox& box : boxes) {
        clump.geometries.push_back(BoxGeometry(box.low, box.high, box.colour, "panels"));
        clump.atomics.push_back(test::FixtureAtomic{box.frame, int(clump.geometries.size()) - 1, 0x05, false});
    }
    return AsText(test::WriteClump(clump));
}

struct TransportLook
{
    const char* name;
    int id;
    const char* kind;      // the object-type file's vehicle type
    const char* handling;  // its line in the handling file
    const char* gameName;
    Colour paint;
    Point low, high;  // the body's bounds, for the collision box
    std::vector<PartFrame> frames;
    std::vector<PartBox> boxes;
};

const std::vector<TransportLook>& Looks()
{
    static const std::vector<TransportLook> looks = {
        // A carriage 14 long with a door on each side, its lights at the ends and three places
        // to board along its left side.
        {"train", kTrainCarriageId, "train", "TRAIN", "Carriage", {60, 120, 90, 255}, {-1.4f, -7.0f, -0.6f},
         {1.4f, 7.0f, 2.8f},
         {{"", -1, 0, 0, 0},
          {"chassis", 0, 0, 0, 0},
          {"door_lhs_dummy", 0, -1.42f, 0.0f, 0.4f},
          {"door_rhs_dummy", 0, 1.42f, 0.0f, 0.4f},
          {"light_front", 0, 0.0f, 7.0f, 1.8f},
          {"light_rear", 0, 0.0f, -7.0f, 1.8f},
          {"ped_left_entry", 0, -2.0f, -4.0f, 0.0f},
          {"ped_mid_entry", 0, -2.0f, 0.0f, 0.0f},
          {"ped_right_entry", 0, -2.0f, 4.0f, 0.0f}},
         {{1, {-1.4f, -7.0f, -0.6f}, {1.4f, 7.0f, 2.6f}, {60, 120, 90, 255}},
          {1, {-1.2f, -6.8f, 2.6f}, {1.2f, 6.8f, 2.8f}, {150, 150, 150, 255}},
          {2, {-0.03f, -0.8f, -0.9f}, {0.03f, 0.8f, 1.6f}, {200, 200, 60, 255}},
          {3, {-0.03f, -0.8f, -0.9f}, {0.03f, 0.8f, 1.6f}, {200, 200, 60, 255}}}},
        // The police helicopter: a cabin on two skids, a tail boom with its fin, the top rotor on
        // its hub and the tail rotor.
        {"policeheli", kPoliceHeliId, "heli", "HELI", "Police_Heli", {30, 40, 90, 255}, {-1.3f, -6.0f, -1.3f},
         {1.3f, 2.5f, 1.6f},
         {{"", -1, 0, 0, 0},
          {"chassis_dummy", 0, 0, 0, 0},
          {"toprotor", 0, 0.0f, 0.0f, 1.5f},
          {"backrotor", 0, 0.35f, -5.6f, 0.6f},
          {"tail", 0, 0.0f, -3.5f, 0.5f},
          {"topknot", 0, 0.0f, 0.0f, 1.3f},
          {"skid_left", 0, -0.9f, 0.0f, -1.2f},
          {"skid_right", 0, 0.9f, 0.0f, -1.2f}},
         {{1, {-1.0f, -1.2f, -0.9f}, {1.0f, 2.4f, 1.2f}, {30, 40, 90, 255}},
          {2, {-4.5f, -0.15f, 0.0f}, {4.5f, 0.15f, 0.06f}, {40, 40, 40, 255}},
          {2, {-0.15f, -4.5f, 0.0f}, {0.15f, 4.5f, 0.06f}, {40, 40, 40, 255}},
          {3, {-0.02f, -0.6f, -0.1f}, {0.02f, 0.6f, 0.1f}, {40, 40, 40, 255}},
          {4, {-0.25f, -2.3f, -0.25f}, {0.25f, 2.3f, 0.25f}, {30, 40, 90, 255}},
          {5, {-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 0.2f}, {80, 80, 80, 255}},
          {6, {-0.06f, -1.4f, -0.06f}, {0.06f, 1.4f, 0.06f}, {80, 80, 80, 255}},
          {7, {-0.06f, -1.4f, -0.06f}, {0.06f, 1.4f, 0.06f}, {80, 80, 80, 255}}}},
        // The airliner: a long fuselage, its wings and tailplane, its gear and its lights.
        {"airliner", kAirlinerId, "plane", "AIRTRAIN", "Airliner", {230, 230, 235, 255}, {-16.0f, -18.0f, -2.5f},
         {16.0f, 18.0f, 6.0f},
         {{"", -1, 0, 0, 0},
          {"chassis", 0, 0, 0, 0},
          {"wheel_front_dummy", 0, 0.0f, 12.0f, -2.0f},
          {"wheel_rear_dummy", 0, 0.0f, -2.0f, -2.0f},
          {"light_tailplane", 0, 0.0f, -17.5f, 5.5f},
          {"light_left", 0, -16.0f, -1.0f, 0.0f},
          {"light_right", 0, 16.0f, -1.0f, 0.0f}},
         {{1, {-2.0f, -18.0f, -1.5f}, {2.0f, 18.0f, 2.0f}, {230, 230, 235, 255}},
          {1, {-16.0f, -3.0f, -0.2f}, {16.0f, 2.0f, 0.3f}, {190, 190, 200, 255}},
          {1, {-6.0f, -18.0f, 0.5f}, {6.0f, -15.0f, 0.8f}, {190, 190, 200, 255}},
          {1, {-0.2f, -18.0f, 2.0f}, {0.2f, -14.0f, 6.0f}, {40, 70, 150, 255}},
          {2, {-0.3f, -0.3f, -0.5f}, {0.3f, 0.3f, 0.5f}, {30, 30, 30, 255}},
          {3, {-2.0f, -0.4f, -0.5f}, {2.0f, 0.4f, 0.5f}, {30, 30, 30, 255}}}},
        // The light aircraft: a short fuselage with a high wing, its tail and fixed gear.
        {"lightplane", kLightAircraftId, "plane", "DODO", "Light_Plane", {200, 60, 40, 255}, {-5.5f, -4.0f, -1.0f},
         {5.5f, 3.5f, 1.8f},
         {{"", -1, 0, 0, 0},
          {"chassis", 0, 0, 0, 0},
          {"wheel_front_dummy", 0, 0.0f, 2.4f, -0.8f},
          {"wheel_rear_dummy", 0, 0.0f, -0.5f, -0.8f},
          {"light_tailplane", 0, 0.0f, -3.9f, 1.6f},
          {"light_left", 0, -5.5f, 0.0f, 1.0f},
          {"light_right", 0, 5.5f, 0.0f, 1.0f}},
         {{1, {-0.6f, -4.0f, -0.6f}, {0.6f, 3.5f, 0.8f}, {200, 60, 40, 255}},
          {1, {-5.5f, -0.5f, 0.8f}, {5.5f, 0.8f, 1.0f}, {230, 230, 230, 255}},
          {1, {-1.8f, -4.0f, 0.0f}, {1.8f, -3.2f, 0.15f}, {230, 230, 230, 255}},
          {1, {-0.08f, -4.0f, 0.15f}, {0.08f, -3.2f, 1.6f}, {200, 60, 40, 255}},
          {2, {-0.1f, -0.25f, -0.25f}, {0.1f, 0.25f, 0.25f}, {30, 30, 30, 255}},
          {3, {-1.0f, -0.25f, -0.25f}, {1.0f, 0.25f, 0.25f}, {30, 30, 30, 255}}}},
    };
    return looks;
}

std::string Collision()
{
    test::ColFileWriter file;
    for (const TransportLook& look : Looks()) {
        test::ColFileWriter::Model model;
        model.name = look.name;
        model.boxMin = CVector(look.low[0], look.low[1], look.low[2]);
        model.boxMax = CVector(look.high[0], look.high[1], look.high[2]);
        model.centre = (model.boxMin + model.boxMax) * 0.5f;
        model.radius = (model.boxMax - model.boxMin).Magnitude() * 0.5f;
        model.boxes.push_back({model.boxMin, model.boxMax, kSurfaceMetal, 0});
        file.Add(model);
    }
    return file.Bytes();
}

void WriteTransports(SampleFolder& folder)
{
    test::ArchiveWriter& archive = folder.Archive(kArchive);
    std::string objects = "# The trains' carriage, the police helicopter and the two aircraft.\ncars\n";
    for (const TransportLook& look : Looks()) {
        DictionaryBuilder textures;
        textures.Add("panels", PaintPicture(look.paint, uint32_t(look.id)));
        archive.Add(std::string(look.name) + ".txd", AsText(textures.Bytes()));
        archive.Add(std::string(look.name) + ".dff", ClumpBytes(look.name, look.frames, look.boxes));
        objects += std::to_string(look.id) + " " + look.name + " " + look.name + " " + look.kind + " " +
                   look.handling + " " + look.gameName + " ignore 0 7 0 " + std::to_string(kWheelId) + " 1.0\n";
    }
    objects += "end\n";
    folder.Write("DATA/TRANSPORT.IDE", objects);
    folder.Write("MODELS/COLL/TRANSPORT.COL", Collision());
    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\TRANSPORT.IDE");
    folder.AddLine("DATA/DEFAULT.DAT", "COLFILE 0 MODELS\\COLL\\TRANSPORT.COL");
}

const SampleFamily gTransports("transports", 225, WriteTransports);

}  // namespace

}  // namespace sample
