/*
 * Plans the sample city once and hands it out: City() runs MakeCity() on the first call and keeps
 * the result for the rest of the program. MakeCity() lays out the blocks and their buildings,
 * picks the tallest buildings for night-lit windows, then lists the placements of the map and of
 * the street furniture. The order matters, since the map pass reads the ids, names and timed marks
 * set before it. Random choices come from one generator with a fixed seed, and ids follow
 * positions in the lists, so the code that writes the models and object types can rely on the same
 * plan.
 */
#include "sampledata/CityPlan.h"

#include <algorithm>
#include <cstdio>

#include "sampledata/Random.h"

namespace sample {

namespace {

// Another seed redraws tints, parcels, footprints, heights, props and trees, and so changes how
// many building models there are and what their ids stand for.
constexpr uint32_t kLayoutSeed = 0x4B525633u;

// The parks, by (column, row): everything else is built on.
constexpr int kParks[][2] = {{1, 1}, {5, 1}, {2, 4}, {6, 4}, {0, 6}};

// The colour families of the blocks' buildings.
constexpr Colour kTints[] = {
    {196, 180, 160, 255}, {170, 96, 72, 255},   {150, 156, 166, 255}, {214, 204, 176, 255},
    {120, 130, 112, 255}, {182, 140, 104, 255}, {200, 200, 204, 255}, {138, 112, 96, 255},
};

bool IsPark(int column, int row)
{
    for (const auto& park : kParks)
        if (park[0] == column && park[1] == row)
            return true;
    return false;
}

// Splits the lot into the parcels of one of four layouts: one, two side by side, three, four.
struct Parcel
{
    float x0, y0, x1, y1;
};

// The layouts are written once in (u, v) round the lot's middle. With alongX u is x, otherwise u
// and v change places, so layout 1 gives two parcels side by side in x or one behind the other in
// y.
std::vector<Parcel> Parcels(float cx, float cy, int layout, bool alongX)
{
    // The gap is kept on both sides of the middle line, so neighbouring parcels lie 4 units apart.
    const float l = kLotHalf, gap = 2.0f;
    const float a0 = -l, a1 = l;
    auto make = [&](float u0, float v0, float u1, float v1) {
        return alongX ? Parcel{cx + u0, cy + v0, cx + u1, cy + v1} : Parcel{cx + v0, cy + u0, cx + v1, cy + u1};
    };
    switch (layout) {
    case 0:
        return {make(a0, a0, a1, a1)};
    case 1:
        return {make(a0, a0, -gap, a1), make(gap, a0, a1, a1)};
    case 2:
        // One parcel over the full depth and two sharing the other half.
        return {make(a0, a0, -gap, a1), make(gap, a0, a1, -gap), make(gap, gap, a1, a1)};
    default:
        return {make(a0, a0, -gap, -gap), make(gap, a0, a1, -gap), make(a0, gap, -gap, a1), make(gap, gap, a1, a1)};
    }
}

CityPlan MakeCity()
{
    CityPlan city;
    // Blocks, buildings and furniture draw from this one generator in turn, so a draw added,
    // removed or moved changes the results of those after it.
    Random random(kLayoutSeed);
    char text[32];

    // Blocks and their buildings.
    for (int row = 0; row < kBlocksPerSide; ++row)
        for (int column = 0; column < kBlocksPerSide; ++column) {
            Block block;
            block.column = column;
            block.row = row;
            block.x = -300.0f + kBlockPitch * float(column);
            block.y = -300.0f + kBlockPitch * float(row);
            block.kind = IsPark(column, row) ? BlockKind::Park : BlockKind::Built;
            // Column 2, row 4 becomes "c5": letters run east, numbers north and from 1.
            std::snprintf(text, sizeof(text), "%c%d", 'a' + column, row + 1);
            block.name = text;
            block.dictionary = "blk_" + block.name;
            block.tint = kTints[random.Range(0, int(std::size(kTints)) - 1)];
            // A block's buildings are one unbroken run in city.buildings, given by this index and
            // buildingCount, so they must be added before the next block starts.
            block.firstBuilding = int(city.buildings.size());
            if (block.kind == BlockKind::Built) {
                // Taller towards the middle of the island.
                const int ring = std::max(std::abs(column - 3), std::abs(row - 3));
                // The ring is the larger of the two distances from column 3, row 3. Column 5, row
                // 2 is in ring 2, so its limit is 36 and the height below is drawn from 2 to 9
                // floors, 8 to 36 units.
                const float tallest = ring == 0 ? 96.0f : ring == 1 ? 64.0f : ring == 2 ? 36.0f : 20.0f;
                const int layout = ring == 0 ? random.Range(0, 1) : random.Range(0, 3);
                const std::vector<Parcel> parcels = Parcels(block.x, block.y, layout, random.Chance(50));
                for (size_t p = 0; p < parcels.size(); ++p) {
                    const Parcel& parcel = parcels[p];
                    Building building;
                    // The block is appended only after its buildings, so the present size of the
                    // list is the index it will get.
                    building.block = int(city.blocks.size());
                    // Each side is drawn in by its own 1 to 5 units, which varies the footprints
                    // and leaves 6 to 14 units between neighbours on one lot.
                    building.x0 = parcel.x0 + random.Between(1.0f, 5.0f);
                    building.y0 = parcel.y0 + random.Between(1.0f, 5.0f);
                    building.x1 = parcel.x1 - random.Between(1.0f, 5.0f);
                    building.y1 = parcel.y1 - random.Between(1.0f, 5.0f);
                    // Whole floors of 4 units.
                    building.height = 4.0f * float(random.Range(2, int(tallest / 4.0f)));
                    building.style = random.Range(0, 2);
                    const int index = int(city.buildings.size());
                    // Near and far ids share one index over the whole city, so reordering
                    // buildings renumbers both.
                    building.modelId = kFirstBuildingId + index;
                    building.farModelId = kFirstFarBuildingId + index;
                    std::snprintf(text, sizeof(text), "bld_%s_%d", block.name.c_str(), int(p) + 1);
                    building.name = text;
                    // Cuts off the three letters "bld" and keeps the rest: "bld_c2_1" gives
                    // "LOD_c2_1". The window names below rely on the same prefix length.
                    building.farName = "LOD" + building.name.substr(3);
                    city.buildings.push_back(building);
                }
                block.buildingCount = int(city.buildings.size()) - block.firstBuilding;
            }
            city.blocks.push_back(block);
        }

    // The tallest buildings carry windows that are lit at night.
    std::vector<int> byHeight(city.buildings.size());
    for (size_t i = 0; i < byHeight.size(); ++i)
        byHeight[i] = int(i);
    // Heights are multiples of 4 and often equal. The stable sort leaves equal ones in building
    // order, so the choice of lit buildings is settled by the plan alone.
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](int a, int b) { return city.buildings[size_t(a)].height > city.buildings[size_t(b)].height; });
    for (int pair = 0; pair < kTimedPairs && pair < int(byHeight.size()); ++pair) {
        Building& building = city.buildings[size_t(byHeight[size_t(pair)])];
        building.timed = true;
        // Each pair takes two ids in a row, day then night: pair 3 gets kFirstTimedId + 6 and + 7.
        building.timedDayId = kFirstTimedId + 2 * pair;
        building.timedNightId = kFirstTimedId + 2 * pair + 1;
        building.timedDayName = "win" + building.name.substr(3) + "_dy";
        building.timedNightName = "win" + building.name.substr(3) + "_nt";
    }

    // The map: roads between the slabs, a junction where two roads cross, the blocks' slabs,
    // lawns on the parks, the shore, and each building with its far model.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            city.map.push_back({kRoadJunctionId, "rd_junction", RoadLine(i), RoadLine(j), 0.0f, 0});
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < kBlocksPerSide; ++j) {
            // The middle of a block along the road, which is halfway between two junctions. The
            // last number of a placement counts quarter turns; the straight is modelled running
            // north, so one turn makes it run east.
            const float along = -300.0f + kBlockPitch * float(j);
            city.map.push_back({kRoadStraightId, "rd_straight", RoadLine(i), along, 0.0f, 0});  // running north
            city.map.push_back({kRoadStraightId, "rd_straight", along, RoadLine(i), 0.0f, 1});  // running east
        }
    for (const Block& block : city.blocks) {
        city.map.push_back({kPavementSlabId, "pv_block", block.x, block.y, 0.0f, 0});
        // The lawn goes on top of the slab, which is kKerbHeight thick. Its model lies 0.01 higher
        // still, so the two surfaces don't coincide.
        if (block.kind == BlockKind::Park)
            city.map.push_back({kParkLawnId, "parkgrass", block.x, block.y, kKerbHeight, 0});
    }
    // Halfway between the shore's inner and outer edges, as the strips are modelled round their
    // own middles.
    const float shoreMiddle = (kShoreInner + kIslandHalf) * 0.5f;
    city.map.push_back({kShoreNorthSouthId, "shore_ns", 0.0f, shoreMiddle, 0.0f, 0});
    city.map.push_back({kShoreNorthSouthId, "shore_ns", 0.0f, -shoreMiddle, 0.0f, 2});
    city.map.push_back({kShoreEastWestId, "shore_ew", shoreMiddle, 0.0f, 0.0f, 0});
    city.map.push_back({kShoreEastWestId, "shore_ew", -shoreMiddle, 0.0f, 0.0f, 2});
    for (const Building& building : city.buildings) {
        // Models are built round their footprint's middle, standing on the slab.
        city.map.push_back({building.modelId, building.name, building.CentreX(), building.CentreY(), kKerbHeight, 0});
        city.map.push_back({building.farModelId, building.farName, building.CentreX(), building.CentreY(), kKerbHeight, 0});
        if (building.timed) {
            // Both window panels stand at the building's own origin, since their models already
            // hold the offset in front of the south wall. Their hours in the object types, 6 to 20
            // and 20 to 6, show one at a time.
            city.map.push_back({building.timedDayId, building.timedDayName, building.CentreX(), building.CentreY(),
                                kKerbHeight, 0});
            city.map.push_back({building.timedNightId, building.timedNightName, building.CentreX(), building.CentreY(),
                                kKerbHeight, 0});
        }
    }

    // Street furniture: two lamp posts along each side of every block, facing the road.
    const float kerbLine = kSlabHalf - 1.0f;
    for (const Block& block : city.blocks) {
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < 2; ++k) {
                const float along = k == 0 ? -22.0f : 22.0f;
                float x = block.x, y = block.y;
                switch (side) {
                case 0: x += along; y -= kerbLine; break;  // south side, lamp towards -y
                case 1: x += kerbLine; y += along; break;  // east side
                case 2: x -= along; y += kerbLine; break;  // north side
                default: x -= kerbLine; y -= along; break; // west side
                }
                // Turns run counter-clockwise with 0 for the east side, so sides 0 to 3 (south,
                // east, north, west) get 3, 0, 1, 2.
                city.furniture.push_back({kLampPostId, "lamppost1", x, y, kKerbHeight, (side + 3) % 4});
            }
        // The props of a built block stand near two of its corners; the parks get trees.
        if (block.kind == BlockKind::Built) {
            for (int corner = 0; corner < 2; ++corner) {
                const int prop = random.Range(0, int(StreetProps().size()) - 1);
                const float sx = corner == 0 ? -1.0f : 1.0f;
                // The prop's place in StreetProps() is also its id offset. Corner 0 is the
                // south-west one, corner 1 the north-east.
                city.furniture.push_back({kFirstPropId + prop, StreetProps()[size_t(prop)].name, block.x + sx * 34.0f,
                                          block.y + sx * kerbLine, kKerbHeight, random.Range(0, 3)});
            }
        } else {
            for (int ty = 0; ty < 5; ++ty)
                for (int tx = 0; tx < 5; ++tx) {
                    const int kind = random.Range(0, int(TreeNames().size()) - 1);
                    // Trees stand on a grid 16 apart, from 32 west of the middle to 32 east, each
                    // moved by up to 4, so neighbours in a row keep at least 8 between them.
                    const float x = block.x - 32.0f + 16.0f * float(tx) + random.Between(-4.0f, 4.0f);
                    const float y = block.y - 32.0f + 16.0f * float(ty) + random.Between(-4.0f, 4.0f);
                    city.furniture.push_back(
                        {kFirstTreeId + kind, TreeNames()[size_t(kind)], x, y, kKerbHeight + 0.01f, random.Range(0, 3)});
                }
        }
    }
    // A traffic light at the south-west corner of every junction inside the grid.
    for (int i = 1; i < 7; ++i)
        for (int j = 1; j < 7; ++j)
            city.furniture.push_back({kTrafficLightId, "trafficlight1", RoadLine(i) - 7.0f, RoadLine(j) - 7.0f, kKerbHeight, 0});
    // The market stall in the middle park and the clock at the middle junction.
    for (const Block& block : city.blocks)
        if (block.column == 2 && block.row == 4)
            city.furniture.push_back({kMarketStallId, "market_stall", block.x, block.y, kKerbHeight + 0.01f, 0});
    // RoadLine(4) is 50. The clock takes the north-east corner there, as the south-west one has a
    // traffic light.
    city.furniture.push_back({kClockId, "cityclock", RoadLine(4) + 7.0f, RoadLine(4) + 7.0f, kKerbHeight, 0});
    return city;
}

}  // namespace

const std::vector<StreetProp>& StreetProps()
{
    // The order counts: MakeCity() adds the index to kFirstPropId, so an entry put in the middle
    // shifts the ids after it, and a change in length alters the random picks.
    static const std::vector<StreetProp> props = {
        {"bin1", 0.3f, 0.3f, 0.9f, {60, 90, 60, 255}},
        {"wastebin", 0.35f, 0.35f, 1.0f, {70, 70, 74, 255}},
        {"fire_hydrant", 0.2f, 0.2f, 0.8f, {200, 40, 32, 255}},
        {"postbox1", 0.3f, 0.3f, 1.3f, {40, 60, 150, 255}},
        {"parkingmeter", 0.12f, 0.12f, 1.3f, {110, 110, 118, 255}},
        {"phonebooth1", 0.55f, 0.55f, 2.3f, {180, 170, 60, 255}},
        {"newsstand1", 0.4f, 0.25f, 1.1f, {150, 60, 120, 255}},
        {"trafficcone", 0.2f, 0.2f, 0.7f, {240, 120, 20, 255}},
        {"roadworkbarrier1", 1.0f, 0.15f, 1.0f, {230, 230, 230, 255}},
    };
    return props;
}

const std::vector<std::string>& TreeNames()
{
    // As with the props, the index is added to kFirstTreeId.
    static const std::vector<std::string> names = {"veg_tree1", "veg_tree3", "veg_treea1"};
    return names;
}

float RoadLine(int index)
{
    // Half a block pitch outside the first block's middle at -300: index 0 is -350, index 7 is
    // 350. The index isn't checked.
    return -350.0f + kBlockPitch * float(index);
}

const CityPlan& City()
{
    // Built on first use, so a caller gets a complete plan however early it asks. MakeCity() must
    // not call City() itself.
    static const CityPlan city = MakeCity();
    return city;
}

}  // namespace sample
