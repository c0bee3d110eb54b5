// Where everything stands: the scene files of the island ("DATA/MAPS/CITY/CITY.IPL" with the map
// and the districts, "DATA/MAPS/CITY/STREET.IPL" with the street furniture), the map zone that
// puts the island in level 1 ("DATA/MAP.ZON"), and the cull and attribute zones
// ("DATA/cullzone.dat"): from the streets round the middle block, behind its towers, the outer
// ring of buildings and roads cannot be seen; the market stall keeps the rain off.
#include <string>
#include <vector>

#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/CullZoneFileWriter.h"
#include "support/SceneFileWriter.h"

namespace sample {

namespace {

// A turn about z by `quarterTurns` right angles, counter-clockwise seen from above: the scene
// files turn by minus the angle of their w about their axis, so the axis points down.
void AddInstance(test::SceneFileWriter& scene, const Placement& placement)
{
    constexpr float kHalfRoot2 = 0.70710678f;
    const CVector position(placement.x, placement.y, placement.z);
    switch (placement.quarterTurns % 4) {
    case 1:
        scene.Instance(placement.modelId, placement.name, position, CVector(0, 0, -kHalfRoot2), kHalfRoot2);
        break;
    case 2:
        scene.Instance(placement.modelId, placement.name, position, CVector(0, 0, -1), 0.0f);
        break;
    case 3:
        scene.Instance(placement.modelId, placement.name, position, CVector(0, 0, kHalfRoot2), kHalfRoot2);
        break;
    default:
        scene.Instance(placement.modelId, placement.name, position);
        break;
    }
}

// The models whose path groups make their instances road pieces rather than buildings.
bool IsRoadPiece(int modelId)
{
    return modelId == kRoadStraightId || modelId == kRoadJunctionId || modelId == kPavementSlabId;
}

// The pool slots the placements take, in the order the scene files list them: the first record
// of a fresh pool is slot 1.
struct Slots
{
    std::vector<int> building;  // by placement index in map then furniture order; -1 for road pieces
    std::vector<int> road;      // the same for road pieces; -1 for buildings
};

Slots SlotsOf(const std::vector<const Placement*>& placements)
{
    Slots slots;
    int buildings = 0, roads = 0;
    for (const Placement* placement : placements) {
        const bool road = IsRoadPiece(placement->modelId);
        slots.building.push_back(road ? -1 : ++buildings);
        slots.road.push_back(road ? ++roads : -1);
    }
    return slots;
}

struct District
{
    const char* name;
    int type;
    float x0, y0, x1, y1;
};

// The districts: the island, five parts of it, and the market park inside the western one.
constexpr District kDistricts[] = {
    {"IND_ZON", 1, -kIslandHalf, -kIslandHalf, kIslandHalf, kIslandHalf},
    {"DOWNTWN", 0, -150.0f, -150.0f, 150.0f, 150.0f},
    {"NORTHSD", 0, -kIslandHalf, 150.0f, kIslandHalf, kIslandHalf},
    {"SOUTHSD", 0, -kIslandHalf, -kIslandHalf, kIslandHalf, -150.0f},
    {"WESTSD", 0, -kIslandHalf, -150.0f, -150.0f, 150.0f},
    {"EASTSD", 0, 150.0f, -150.0f, kIslandHalf, 150.0f},
    {"MARKET", 2, -145.0f, 55.0f, -55.0f, 145.0f},
};

constexpr float kGroundZ = -20.0f, kSkyZ = 300.0f;

// The downtown canyon: the streets round the middle block, low down.
constexpr float kCanyonHalf = 160.0f, kCanyonLow = -5.0f, kCanyonHigh = 12.0f;

bool InOuterRing(const Block& block)
{
    return block.column == 0 || block.row == 0 || block.column == kBlocksPerSide - 1 || block.row == kBlocksPerSide - 1;
}

void WriteScene(SampleFolder& folder)
{
    const CityPlan& city = City();
    std::vector<const Placement*> placements;
    for (const Placement& placement : city.map)
        placements.push_back(&placement);
    for (const Placement& placement : city.furniture)
        placements.push_back(&placement);
    const Slots slots = SlotsOf(placements);

    test::SceneFileWriter map;
    for (const Placement& placement : city.map)
        AddInstance(map, placement);
    for (const District& district : kDistricts)
        map.Zone(district.name, district.type, CVector(district.x0, district.y0, kGroundZ),
                 CVector(district.x1, district.y1, kSkyZ), 1);
    test::SceneFileWriter street;
    for (const Placement& placement : city.furniture)
        AddInstance(street, placement);

    // The stall's cover, found by its placement.
    CVector stallLow, stallHigh;
    for (const Placement& placement : city.furniture)
        if (placement.modelId == kMarketStallId) {
            stallLow = CVector(placement.x - 1.0f, placement.y - 1.5f, placement.z - 1.0f);
            stallHigh = CVector(placement.x + 4.0f, placement.y + 1.5f, placement.z + 2.6f);
        }
    // The same zones as the zone file below, as the scene file's own lines: the file read after
    // the map replaces them with the lists of what each hides.
    map.Cull(CVector(0, 0, 2), CVector(-kCanyonHalf, -kCanyonHalf, kCanyonLow), CVector(kCanyonHalf, kCanyonHalf, kCanyonHigh),
             0, 0);
    map.Cull((stallLow + stallHigh) * 0.5f, stallLow, stallHigh, 0x20 | 0x08, 0);

    // The outer ring as seen from the canyon: its near buildings (each with its far model beside
    // it in the slot map) and the outer roads.
    test::CullZoneFileWriter zones;
    std::vector<uint16_t> hiddenBuildings;
    std::vector<uint16_t> hiddenRoads;
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = *placements[i];
        if (placement.modelId >= kFirstBuildingId && placement.modelId < kFirstFarBuildingId) {
            const Building& building = city.buildings[size_t(placement.modelId - kFirstBuildingId)];
            if (InOuterRing(city.blocks[size_t(building.block)]))
                hiddenBuildings.push_back(uint16_t(slots.building[i]));
        }
        if (placement.modelId == kRoadStraightId &&
            (placement.x == RoadLine(0) || placement.x == RoadLine(7) || placement.y == RoadLine(0) ||
             placement.y == RoadLine(7)))
            hiddenRoads.push_back(uint16_t(slots.road[i]));
    }
    // Each near building's far model stands right after it in the map.
    for (size_t i = 0; i + 1 < placements.size(); ++i)
        if (placements[i]->modelId >= kFirstBuildingId && placements[i]->modelId < kFirstFarBuildingId)
            zones.buildingPartners[size_t(slots.building[i])] = int16_t(slots.building[i + 1]);
    // The first three buildings as a group entry at the start of the index array.
    size_t at = 0;
    for (size_t k = 0; k < 3 && k < hiddenBuildings.size(); ++k)
        zones.indices[at++] = hiddenBuildings[k];
    test::CullZoneFileWriter::CullZone canyon;
    canyon.reference = CVector(0, 0, 2);
    canyon.minX = canyon.minY = -kCanyonHalf;
    canyon.maxX = canyon.maxY = kCanyonHalf;
    canyon.minZ = kCanyonLow;
    canyon.maxZ = kCanyonHigh;
    canyon.firstEntry = int32_t(at);
    zones.indices[at++] = uint16_t(6000);
    for (size_t k = 3; k < hiddenBuildings.size(); ++k)
        zones.indices[at++] = hiddenBuildings[k];
    for (uint16_t road : hiddenRoads)
        zones.indices[at++] = road;
    canyon.numBuildings = int16_t(1 + (hiddenBuildings.size() > 3 ? hiddenBuildings.size() - 3 : 0));
    canyon.numHiddenRoads = int16_t(hiddenRoads.size());
    zones.cullZones.push_back(canyon);
    test::CullZoneFileWriter::AttributeZone cover;
    cover.minX = stallLow.x;
    cover.maxX = stallHigh.x;
    cover.minY = stallLow.y;
    cover.maxY = stallHigh.y;
    cover.minZ = stallLow.z;
    cover.maxZ = stallHigh.z;
    cover.flags = 0x08;
    zones.attributeZones.push_back(cover);

    test::SceneFileWriter mapZones;
    mapZones.Zone("IND_ZON", 3, CVector(-kIslandHalf - 100.0f, -kIslandHalf - 100.0f, kGroundZ * 5.0f),
                  CVector(kIslandHalf + 100.0f, kIslandHalf + 100.0f, kSkyZ * 2.0f), 1);

    folder.Write("DATA/MAPS/CITY/CITY.IPL", map.Text());
    folder.Write("DATA/MAPS/CITY/STREET.IPL", street.Text());
    folder.Write("DATA/MAP.ZON", mapZones.Text());
    folder.Write("DATA/cullzone.dat", zones.Bytes());
    folder.AddLine("DATA/KRV3.DAT", "MAPZONE DATA\\MAP.ZON");
    folder.AddLine("DATA/KRV3.DAT", "IPL DATA\\MAPS\\CITY\\CITY.IPL");
    folder.AddLine("DATA/KRV3.DAT", "IPL DATA\\MAPS\\CITY\\STREET.IPL");
}

const SampleFamily gScene("scene", 400, WriteScene);

}  // namespace

}  // namespace sample
