// The map of the island: its object types ("DATA/MAPS/CITY/CITY.IDE": roads, pavements, lawns,
// shore, the buildings with their far models and the night-lit windows, the road and pavement
// paths), their models and the texture dictionaries of every block, the roads and the far models
// in the image archive.
#include <cstdio>
#include <string>
#include <vector>

#include "sampledata/CityPlan.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"
#include "support/PathDataWriter.h"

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

// ---- path groups of the road pieces ----

// The car paths run along the middles of the roads, one lane each way: a node in the middle of
// each straight joined to the nodes in the middles of the junctions at its ends. The footpaths go
// round the corners of every block's pavement and join, at each corner, the corner of the
// junction beside it, from which they cross the four roads of the junction.
std::string PathSection()
{
    using Car = test::PathDataWriter::CarEntry;
    using Ped = test::PathDataWriter::PedEntry;
    const float l = kSlabHalf, w = kRoadWidth * 0.5f, p = kSlabHalf - 2.0f, h = kKerbHeight;
    test::PathDataWriter paths;
    paths.CarGroup(kRoadStraightId, "rd_straight",
                   {Car{2, -1, {0, 0, 0}}, Car{1, 0, {0, -l, 0}, 1, 1}, Car{1, 0, {0, l, 0}, 1, 1}});
    paths.CarGroup(kRoadJunctionId, "rd_junction",
                   {Car{2, -1, {0, 0, 0}}, Car{1, 0, {-w, 0, 0}, 1, 1}, Car{1, 0, {w, 0, 0}, 1, 1},
                    Car{1, 0, {0, -w, 0}, 1, 1}, Car{1, 0, {0, w, 0}, 1, 1}});
    // Corners 0..3 counter-clockwise from the south-west, each linked to the next, then the four
    // points at the slab's corners where the junctions' corners join them.
    std::vector<Ped> pavement, crossings;
    const float cornerX[] = {-1, 1, 1, -1}, cornerY[] = {-1, -1, 1, 1};
    for (int c = 0; c < 4; ++c) {
        pavement.push_back(Ped{2, (c + 1) % 4, {cornerX[c] * p, cornerY[c] * p, h}});
        crossings.push_back(Ped{2, (c + 1) % 4, {cornerX[c] * w, cornerY[c] * w, 0}, true});
    }
    for (int c = 0; c < 4; ++c) {
        pavement.push_back(Ped{1, c, {cornerX[c] * l, cornerY[c] * l, h}});
        crossings.push_back(Ped{1, c, {cornerX[c] * w, cornerY[c] * w, 0}});
    }
    paths.PedGroup(kPavementSlabId, "pv_block", pavement);
    paths.PedGroup(kRoadJunctionId, "rd_junction", crossings);
    return paths.Text();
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
