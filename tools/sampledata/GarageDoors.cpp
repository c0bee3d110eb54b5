// The garage doors of the sample city's own story places ("DATA/MAPS/GARAGES.IDE"): four door
// models by the names the garages know them by ("door5_garage" to "door8_garage"), each a slab of
// its own width and height standing up from its origin, so that a garage built by a script over one
// of them finds it and opens it by its collision box's height. Their models and the "garagedoors"
// dictionary go into the image archive, their collision into "MODELS/COLL/GARAGES.COL". The city
// places none of them: no garage stands in it until a script adds one.
#include <string>

#include "sampledata/CityPlan.h"
#include "sampledata/Mesh.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"
#include "support/ColFileWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";
constexpr uint8_t kSurfaceMetal = 10;
constexpr float kDoorDistance = 150.0f;

const GarageDoor kDoors[] = {
    {kFirstGarageDoorId + 0, "door5_garage", 5.0f, 4.1f},
    {kFirstGarageDoorId + 1, "door6_garage", 4.0f, 3.1f},
    {kFirstGarageDoorId + 2, "door7_garage", 6.0f, 4.6f},
    {kFirstGarageDoorId + 3, "door8_garage", 8.0f, 5.1f},
};

void WriteGarageDoors(SampleFolder& folder)
{
    test::ArchiveWriter& archive = folder.Archive(kArchive);
    DictionaryBuilder textures;
    textures.Add("shutter", MetalPicture(Colour{120, 130, 140, 255}));
    archive.Add("garagedoors.txd", AsText(textures.Bytes()));

    std::string objects = "# The doors of the story's garages.\nobjs\n";
    test::ColFileWriter collision;
    for (const GarageDoor& door : GarageDoors()) {
        const Point low{-door.width * 0.5f, -0.15f, 0.0f};
        const Point high{door.width * 0.5f, 0.15f, door.height};
        MeshBuilder mesh;
        const uint16_t metal = mesh.Material({}, "shutter");
        mesh.Box(low, high, metal, metal, 1.0f, 0.0f);
        archive.Add(std::string(door.name) + ".dff", AtomicModelBytes(door.name, {mesh.Geometry()}));
        objects += std::to_string(door.id) + " " + door.name + " garagedoors 1 " + std::to_string(int(kDoorDistance)) +
                   " 0\n";
        test::ColFileWriter::Model model;
        model.name = door.name;
        model.boxMin = CVector(low[0], low[1], low[2]);
        model.boxMax = CVector(high[0], high[1], high[2]);
        model.centre = (model.boxMin + model.boxMax) * 0.5f;
        model.radius = (model.boxMax - model.boxMin).Magnitude() * 0.5f;
        model.boxes.push_back({model.boxMin, model.boxMax, kSurfaceMetal, 0});
        collision.Add(model);
    }
    objects += "end\n";
    folder.Write("DATA/MAPS/GARAGES.IDE", objects);
    folder.Write("MODELS/COLL/GARAGES.COL", collision.Bytes());
    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\MAPS\\GARAGES.IDE");
    folder.AddLine("DATA/DEFAULT.DAT", "COLFILE 0 MODELS\\COLL\\GARAGES.COL");
}

const SampleFamily gGarageDoors("garage doors", 455, WriteGarageDoors);

}  // namespace

const std::vector<GarageDoor>& GarageDoors()
{
    static const std::vector<GarageDoor> doors(std::begin(kDoors), std::end(kDoors));
    return doors;
}

}  // namespace sample
