// The layout of the sample city, worked out once from fixed seeds: one island of 820 x 820
// units round the origin with a grid of 7 x 7 blocks 100 units apart, roads between them,
// pavements round every block, box buildings of varied heights (each with a far model), a few
// parks with trees, lamp posts, traffic lights and street props. The families that write the
// object types, models, textures, collision and scene files all read it from here, so that they
// agree on every name, id and place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/Mesh.h"

namespace sample {

// ---- sizes, in world units (metres) ----
constexpr int kBlocksPerSide = 7;
constexpr float kBlockPitch = 100.0f;  // from one road's middle to the next
constexpr float kSlabHalf = 45.0f;     // half the side of a block's pavement slab
constexpr float kLotHalf = 41.0f;      // half the side of the ground that buildings stand on
constexpr float kKerbHeight = 0.15f;   // the pavement's top above the road
constexpr float kRoadWidth = 10.0f;
constexpr float kIslandHalf = 410.0f;  // the island's coast, from the middle
constexpr float kShoreInner = 355.0f;  // where the outer roads end and the shore begins

// ---- model ids (below 4500 throughout, so that road pieces may carry paths) ----
constexpr int kPlayerPedId = 0;
constexpr int kCopPedId = 1;
constexpr int kMedicPedId = 5;  // the ambulance's crew
constexpr int kCivilianMaleId = 7;
constexpr int kCivilianFemaleId = 8;
constexpr int kSaloonId = 90;
constexpr int kTaxiId = 110;
constexpr int kPoliceCarId = 116;
constexpr int kWheelId = 200;
constexpr int kFirstPropId = 210;   // the street props, in the order of StreetProps()
constexpr int kLampPostId = 220;
constexpr int kTrafficLightId = 221;
constexpr int kFirstTreeId = 230;   // three kinds of tree
constexpr int kKioskId = 240;       // read from a loose model file; the market stall's one part
constexpr int kMarketStallId = 241; // the composite made of the kiosk
constexpr int kClockId = 245;       // a hierarchy model read from a loose clump file
constexpr int kCutsceneHeadId = 247;  // the player's talking face in the cutscene
constexpr int kBridgeLiftId = 250;  // the lifting bridge's road section, counterweight and walkway
constexpr int kBridgeWeightId = 251;
constexpr int kBridgeSubLiftId = 252;
constexpr int kFirstGarageDoorId = 253;  // the story's four garage doors, in the order of GarageDoors()
constexpr int kRoadStraightId = 1000;
constexpr int kRoadJunctionId = 1001;
constexpr int kPavementSlabId = 1002;
constexpr int kParkLawnId = 1003;
constexpr int kShoreNorthSouthId = 1004;  // the strips along the north and south coasts
constexpr int kShoreEastWestId = 1005;
constexpr int kFirstBuildingId = 1100;
constexpr int kFirstFarBuildingId = 2500;
constexpr int kFirstTimedId = 3900;
constexpr int kTimedPairs = 6;

// The cars' body, round the model's origin (the wheels' hubs lie at the height of kWheelHubZ).
constexpr Point kCarLow{-0.9f, -2.25f, -0.3f};
constexpr Point kCarHigh{0.9f, 2.25f, 0.95f};
constexpr float kWheelHubZ = -0.35f;
constexpr float kWheelRadius = 0.45f;

// Draw distances (before the camera's level-of-detail scale).
constexpr float kBuildingDistance = 260.0f;  // near models: at most 300, so no big building
constexpr float kFarBuildingDistance = 1400.0f;
constexpr float kRoadDistance = 300.0f;

enum class BlockKind
{
    Built,
    Park,
};

struct Block
{
    int column = 0;  // 0..6 from west to east
    int row = 0;     // 0..6 from south to north
    float x = 0.0f, y = 0.0f;
    BlockKind kind = BlockKind::Built;
    std::string name;        // "c4": column letter, row digit
    std::string dictionary;  // "blk_c4", the textures of its buildings
    int firstBuilding = 0, buildingCount = 0;
    Colour tint;  // the colour family of its buildings
};

struct Building
{
    int block = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // footprint in world space
    float height = 0.0f;
    int style = 0;    // which facade of the block's dictionary ("facade0" ..)
    int modelId = 0;  // the near model
    int farModelId = 0;
    std::string name;     // "bld_c4_1"
    std::string farName;  // "LOD_c4_1": differs from the near name in its first three characters
    bool timed = false;   // carries a panel of windows lit at night
    int timedDayId = 0, timedNightId = 0;
    std::string timedDayName, timedNightName;  // "win_c4_1_dy", "win_c4_1_nt"

    float CentreX() const { return (x0 + x1) * 0.5f; }
    float CentreY() const { return (y0 + y1) * 0.5f; }
};

// One entity that the scene files place.
struct Placement
{
    int modelId = 0;
    std::string name;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int quarterTurns = 0;  // turned about z by 90 degrees this many times, counter-clockwise
};

struct StreetProp
{
    const char* name;
    float halfX, halfY, height;  // the box it stands in
    Colour colour;
};

// The street props: every name is one the game's code knows by name.
const std::vector<StreetProp>& StreetProps();
const std::vector<std::string>& TreeNames();

// A garage door of the story's places: a slab `width` wide and `height` high standing up from its
// origin, facing along y.
struct GarageDoor
{
    int id;
    const char* name;
    float width, height;
};
const std::vector<GarageDoor>& GarageDoors();

struct CityPlan
{
    std::vector<Block> blocks;
    std::vector<Building> buildings;
    std::vector<Placement> map;       // roads, pavements, lawns, shore, buildings and far models
    std::vector<Placement> furniture; // lamp posts, traffic lights, trees, props, the stall, the clock
};

const CityPlan& City();

// Road middle lines run along x = RoadLine(i) and y = RoadLine(i), i = 0..7.
float RoadLine(int index);

}  // namespace sample
