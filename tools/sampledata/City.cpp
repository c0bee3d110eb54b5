// The map of the island: its object types ("DATA/MAPS/CITY/CITY.IDE": roads, pavements, lawns,
// shore, the buildings with their far models and the night-lit windows, the road and pavement
// paths), their models and the texture dictionaries of every block, the roads and the far models
// in the image archive.
#include <cstdio>
#include <string>

#include "sampledata/CityPlan.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";
constexpr const char* kObjectTypes = "DATA/MAPS/CITY/CITY.IDE";
constexpr const char* kRoadsDictionary = "roads";
constexpr const char* kFarDictionary = "lodcity";
constexpr int kFacadeStyles = 3;

// Windows of a block's buildings: a cool glass over the block's wall colour.
Colour WindowColour(const Block& block)
{
    return Mix(Colour{40, 60, 84, 255}, block.tint, 40);
}

Colour WallColour(const Block& block, int style)
{
    return Mix(block.tint, Colour{255, 255, 255, 255}, style * 40);
}

uint32_t BlockSeed(const Block& block)
{
    return uint32_t(block.column * 16 + block.row + 1);
}

// ---- models ----

test::FixtureGeometry RoadGeometry()
{
    MeshBuilder mesh;
    const uint16_t road = mesh.Material({}, "road");
    const float w = kRoadWidth * 0.5f, l = kSlabHalf;
    mesh.Quad({-w, -l, 0.0f}, {w, -l, 0.0f}, {w, l, 0.0f}, {-w, l, 0.0f}, road, 1.0f, 2.0f * l / kRoadWidth);
    return mesh.Geometry();
}

test::FixtureGeometry JunctionGeometry()
{
    MeshBuilder mesh;
    const uint16_t junction = mesh.Material({}, "junction");
    const float w = kRoadWidth * 0.5f;
    mesh.Quad({-w, -w, 0.0f}, {w, -w, 0.0f}, {w, w, 0.0f}, {-w, w, 0.0f}, junction);
    return mesh.Geometry();
}

test::FixtureGeometry SlabGeometry()
{
    MeshBuilder mesh;
    const uint16_t pavement = mesh.Material({}, "pavement");
    mesh.Box({-kSlabHalf, -kSlabHalf, 0.0f}, {kSlabHalf, kSlabHalf, kKerbHeight}, pavement, pavement, 4.0f, 4.0f);
    return mesh.Geometry();
}

test::FixtureGeometry LawnGeometry()
{
    MeshBuilder mesh;
    const uint16_t grass = mesh.Material({}, "grass");
    const float l = kLotHalf;
    mesh.Quad({-l, -l, 0.01f}, {l, -l, 0.01f}, {l, l, 0.01f}, {-l, l, 0.01f}, grass, 2.0f * l / 8.0f, 2.0f * l / 8.0f);
    return mesh.Geometry();
}

test::FixtureGeometry ShoreGeometry(float halfX, float halfY)
{
    MeshBuilder mesh;
    const uint16_t sand = mesh.Material({}, "sand");
    mesh.Box({-halfX, -halfY, 0.0f}, {halfX, halfY, 0.1f}, sand, sand, 8.0f, 8.0f);
    return mesh.Geometry();
}

// A building round its footprint's middle, standing at 0.
test::FixtureGeometry BuildingGeometry(const Building& building, const std::string& facade, const std::string& roof)
{
    const float w = (building.x1 - building.x0) * 0.5f, d = (building.y1 - building.y0) * 0.5f;
    MeshBuilder mesh;
    const uint16_t wall = mesh.Material({}, facade);
    const uint16_t top = mesh.Material({}, roof);
    mesh.Box({-w, -d, 0.0f}, {w, d, building.height}, wall, top, 8.0f, 16.0f);
    return mesh.Geometry();
}

// The panel of windows over the building's south wall, its tiles in step with the wall's.
test::FixtureGeometry WindowPanelGeometry(const Building& building, const std::string& texture)
{
    const float w = (building.x1 - building.x0) * 0.5f, d = (building.y1 - building.y0) * 0.5f;
    const float y = -d - 0.05f;
    MeshBuilder mesh;
    const uint16_t glass = mesh.Material({}, texture);
    mesh.Quad({-w, y, 0.0f}, {w, y, 0.0f}, {w, y, building.height}, {-w, y, building.height}, glass, 2.0f * w / 8.0f,
              building.height / 8.0f);
    return mesh.Geometry();
}

// ---- path groups of the road pieces (coordinates in sixteenths of a unit) ----

struct PathNode
{
    int type;  // 0 none, 1 external (joins a neighbour), 2 internal
    int next;
    float x, y, z;
    int crossing;  // ped nodes: a road crossing
};

void AppendPathGroup(std::string& out, const char* kind, int id, const char* name, const std::vector<PathNode>& nodes)
{
    out += std::string(kind) + " " + std::to_string(id) + " " + name + "\n";
    const bool car = std::string(kind) == "car";
    for (size_t i = 0; i < 12; ++i) {
        const PathNode node = i < nodes.size() ? nodes[i] : PathNode{0, -1, 0.0f, 0.0f, 0.0f, 0};
        const std::string position =
            Number(node.x * 16.0f) + " " + Number(node.y * 16.0f) + " " + Number(node.z * 16.0f);
        if (car)
            out += std::to_string(node.type) + " " + std::to_string(node.next) + " 0 " + position + " 0 " +
                   (node.type ? "1 1" : "0 0") + "\n";
        else
            out += std::to_string(node.type) + " " + std::to_string(node.next) + " " + std::to_string(node.crossing) +
                   " " + position + " 0\n";
    }
}

std::string PathSection()
{
    std::string out = "path\n";
    const float l = kSlabHalf, w = kRoadWidth * 0.5f, p = kSlabHalf - 2.0f, h = kKerbHeight;
    AppendPathGroup(out, "car", kRoadStraightId, "rd_straight",
                    {{1, 2, 0, -l, 0, 0}, {1, 2, 0, l, 0, 0}, {2, -1, 0, 0, 0, 0}});
    AppendPathGroup(out, "car", kRoadJunctionId, "rd_junction",
                    {{1, 4, -w, 0, 0, 0}, {1, 4, w, 0, 0, 0}, {1, 4, 0, -w, 0, 0}, {1, 4, 0, w, 0, 0}, {2, -1, 0, 0, 0, 0}});
    // Round the pavement: four corners, and where each side meets the crossings at the corners.
    AppendPathGroup(out, "ped", kPavementSlabId, "pv_block",
                    {{2, 1, -p, -p, h, 0}, {2, 2, p, -p, h, 0}, {2, 3, p, p, h, 0}, {2, 0, -p, p, h, 0},
                     {1, 0, -l, -p, h, 0}, {1, 1, l, -p, h, 0}, {1, 2, l, p, h, 0}, {1, 3, -l, p, h, 0}});
    // Crossings over the junction from one pavement corner to the next.
    AppendPathGroup(out, "ped", kRoadJunctionId, "rd_junction",
                    {{1, 1, -w, -3, 0, 1}, {1, -1, w, -3, 0, 1}, {1, 3, -w, 3, 0, 1}, {1, -1, w, 3, 0, 1}});
    out += "end\n";
    return out;
}

std::string ObjectLine(int id, const std::string& name, const std::string& dictionary, float distance, int flags)
{
    return std::to_string(id) + " " + name + " " + dictionary + " 1 " + Number(distance) + " " + std::to_string(flags) +
           "\n";
}

void WriteCity(SampleFolder& folder)
{
    const CityPlan& city = City();
    test::ArchiveWriter& archive = folder.Archive(kArchive);

    // Roads, pavements, lawns and the shore share one dictionary.
    DictionaryBuilder roads;
    roads.Add("road", RoadPicture());
    roads.Add("junction", JunctionPicture());
    roads.Add("pavement", PavementPicture(3));
    roads.Add("grass", GrassPicture(4));
    roads.Add("sand", SandPicture(5));
    archive.Add(std::string(kRoadsDictionary) + ".txd", AsText(roads.Bytes()));
    archive.Add("rd_straight.dff", AtomicModelBytes("rd_straight", {RoadGeometry()}));
    archive.Add("rd_junction.dff", AtomicModelBytes("rd_junction", {JunctionGeometry()}));
    archive.Add("pv_block.dff", AtomicModelBytes("pv_block", {SlabGeometry()}));
    archive.Add("parkgrass.dff", AtomicModelBytes("parkgrass", {LawnGeometry()}));
    const float shoreHalf = (kIslandHalf - kShoreInner) * 0.5f;
    archive.Add("shore_ns.dff", AtomicModelBytes("shore_ns", {ShoreGeometry(kIslandHalf, shoreHalf)}));
    archive.Add("shore_ew.dff", AtomicModelBytes("shore_ew", {ShoreGeometry(shoreHalf, kShoreInner)}));

    std::string objects = "# The island of the sample city: its roads, pavements, shore and buildings.\nobjs\n";
    objects += ObjectLine(kRoadStraightId, "rd_straight", kRoadsDictionary, kRoadDistance, 0);
    objects += ObjectLine(kRoadJunctionId, "rd_junction", kRoadsDictionary, kRoadDistance, 0);
    objects += ObjectLine(kPavementSlabId, "pv_block", kRoadsDictionary, kRoadDistance, 0);
    objects += ObjectLine(kParkLawnId, "parkgrass", kRoadsDictionary, kRoadDistance, 0);
    objects += ObjectLine(kShoreNorthSouthId, "shore_ns", kRoadsDictionary, 1000.0f, 0);
    objects += ObjectLine(kShoreEastWestId, "shore_ew", kRoadsDictionary, 1000.0f, 0);
    std::string timed = "tobj\n";

    // Each block's dictionary, then the models that use it, so that they are read together.
    for (const Block& block : city.blocks) {
        if (block.buildingCount == 0)
            continue;
        DictionaryBuilder textures;
        for (int style = 0; style < kFacadeStyles; ++style)
            textures.Add("facade" + std::to_string(style),
                         FacadePicture(WallColour(block, style), WindowColour(block), style, false, BlockSeed(block)));
        textures.Add("roof", RoofPicture(Mix(block.tint, Colour{90, 90, 90, 255}, 160), BlockSeed(block)));
        for (int b = block.firstBuilding; b < block.firstBuilding + block.buildingCount; ++b) {
            const Building& building = city.buildings[size_t(b)];
            if (building.timed)
                textures.Add("facade" + std::to_string(building.style) + "_lit",
                             FacadePicture(WallColour(block, building.style), WindowColour(block), building.style, true,
                                           BlockSeed(block) + uint32_t(b)));
        }
        archive.Add(block.dictionary + ".txd", AsText(textures.Bytes()));
        for (int b = block.firstBuilding; b < block.firstBuilding + block.buildingCount; ++b) {
            const Building& building = city.buildings[size_t(b)];
            const std::string facade = "facade" + std::to_string(building.style);
            archive.Add(building.name + ".dff",
                        AtomicModelBytes(building.name, {BuildingGeometry(building, facade, "roof")}));
            objects += ObjectLine(building.modelId, building.name, block.dictionary, kBuildingDistance, 0);
            if (building.timed) {
                archive.Add(building.timedDayName + ".dff",
                            AtomicModelBytes(building.timedDayName, {WindowPanelGeometry(building, facade)}));
                archive.Add(building.timedNightName + ".dff",
                            AtomicModelBytes(building.timedNightName, {WindowPanelGeometry(building, facade + "_lit")}));
                const std::string prefix = " " + block.dictionary + " 1 " + Number(kBuildingDistance) + " ";
                timed += std::to_string(building.timedDayId) + " " + building.timedDayName + prefix + "0 6 20\n";
                // Lit windows are drawn without the scene's lights.
                timed += std::to_string(building.timedNightId) + " " + building.timedNightName + prefix + "32 20 6\n";
            }
        }
    }

    // The far models: one flat dictionary for the whole island.
    DictionaryBuilder far;
    for (const Block& block : city.blocks)
        if (block.buildingCount > 0)
            far.Add("far_" + block.name, FarFacadePicture(WallColour(block, 1), WindowColour(block)));
    far.Add("farroof", RoofPicture(Colour{96, 96, 100, 255}, 9));
    archive.Add(std::string(kFarDictionary) + ".txd", AsText(far.Bytes()));
    for (const Building& building : city.buildings) {
        const Block& block = city.blocks[size_t(building.block)];
        archive.Add(building.farName + ".dff",
                    AtomicModelBytes(building.farName, {BuildingGeometry(building, "far_" + block.name, "farroof")}));
        objects += ObjectLine(building.farModelId, building.farName, kFarDictionary, kFarBuildingDistance, 0);
    }
    objects += "end\n";
    timed += "end\n";

    folder.Write(kObjectTypes, objects + timed + PathSection());
    folder.AddLine("DATA/KRV3.DAT", "IDE DATA\\MAPS\\CITY\\CITY.IDE");
}

const SampleFamily gCity("city", 200, WriteCity);

}  // namespace

}  // namespace sample
