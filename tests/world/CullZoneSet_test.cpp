// Cull zones and attribute zones: "cull" lines, the zone file with its entries, groups and slot
// maps, hiding and showing as the camera changes zone, the flags at the camera and the player,
// and files that are missing, short or out of their tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "support/CullZoneFileWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/CullZoneSet.h"
#include "world/Treadable.h"

namespace {

using test::CullZoneFileWriter;

uint16_t Group(int position)
{
    return static_cast<uint16_t>(CCullZoneSet::kFirstGroup + position);
}

class CullZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.Started());
        temp.MakeFolder("DATA");
        ASSERT_TRUE(os::SetCurrentFolder(temp.Path().c_str()));
        CFileAccess::Initialise();
        for (CBuilding*& building : buildings)
            building = new CBuilding();
        for (CTreadable*& road : roads)
            road = new CTreadable();
    }
    void TearDown() override
    {
        CTimer::Initialise();
        gPlayers[0].Clear();
        CCullZoneSet::Shutdown();  // no zones and no flags at the camera or the player are left behind
        for (CBuilding* building : buildings)
            delete building;
        for (CTreadable* road : roads)
            delete road;
    }

    static uint16_t Slot(const CBuilding* building)
    {
        return static_cast<uint16_t>(CPools::GetBuildingPool()->GetIndex(building));
    }
    static uint16_t Slot(const CTreadable* road)
    {
        return static_cast<uint16_t>(CPools::GetTreadablePool()->GetIndex(road));
    }

    // Two cull zones side by side and one whose entries run past the index array; two attribute
    // zones that overlap (0x08 and 0x80) and a small one with every player bit.
    CullZoneFileWriter Fixture() const
    {
        CullZoneFileWriter file;
        CullZoneFileWriter::CullZone first;
        first.reference = CVector(50, 50, 0);
        first.minX = 0, first.maxX = 100, first.minY = 0, first.maxY = 100, first.minZ = -50, first.maxZ = 50;
        first.firstEntry = 10;
        first.numBuildings = 4;
        first.numCoveringRoads = 2;
        first.numHiddenRoads = 2;
        const uint16_t entries[] = {
            Slot(buildings[0]), Group(100), 5600, 7,  // a building, a group, a slot past the pool, an empty slot
            Slot(roads[0]), 1300,                      // a covering road piece, a slot past the pool
            Slot(roads[1]), Group(300),                // a hidden road piece, a group that names itself
        };
        for (size_t i = 0; i < std::size(entries); i++)
            file.indices[10 + i] = entries[i];
        // Group 100: a building, a nested group, a group past the index array.
        file.indices[100] = Slot(buildings[1]);
        file.indices[101] = Group(200);
        file.indices[102] = Group(54999);
        // Group 200: a building, itself, an empty slot.
        file.indices[200] = Slot(buildings[3]);
        file.indices[201] = Group(200);
        file.indices[202] = 0;
        // Group 300, of road pieces: a road piece and itself twice.
        file.indices[300] = Slot(roads[2]);
        file.indices[301] = Group(300);
        file.indices[302] = Group(300);
        file.buildingPartners[Slot(buildings[0])] = int16_t(Slot(buildings[4]));
        file.buildingPartners[Slot(buildings[1])] = 5500;  // past the pool
        file.roadPartners[Slot(roads[0])] = int16_t(Slot(buildings[5]));
        file.roadPartners[Slot(roads[1])] = 9999;

        CullZoneFileWriter::CullZone second = first;
        second.minX = 200, second.maxX = 300;
        second.firstEntry = 400;
        second.numBuildings = 2;
        second.numCoveringRoads = second.numHiddenRoads = 0;
        file.indices[400] = Slot(buildings[0]);
        file.indices[401] = Slot(buildings[5]);

        CullZoneFileWriter::CullZone pastTheEnd = first;
        pastTheEnd.minX = 1000, pastTheEnd.maxX = 1100;
        pastTheEnd.firstEntry = 54999;
        pastTheEnd.numBuildings = 5;
        file.indices[54999] = Slot(buildings[2]);
        file.cullZones = {first, second, pastTheEnd};

        file.attributeZones = {{0, 100, 0, 100, -50, 50, 0x08, 3},
                               {50, 150, 0, 100, -50, 50, 0x80, 9},
                               {60, 70, 40, 60, -10, 10, 0x57, 1}};
        return file;
    }

    void Write(const std::string& bytes) const { temp.WriteFile("DATA/cullzone.dat", bytes); }

    // Which of the buildings and road pieces are hidden, and which road pieces hide their top.
    std::string Hidden() const
    {
        std::string marks;
        for (const CBuilding* building : buildings)
            marks += building->flags.hiddenByCullZone ? 'H' : '.';
        marks += ' ';
        for (const CTreadable* road : roads)
            marks += road->flags.hiddenByCullZone ? (road->flags.hidesWhatStandsOnIt ? 'T' : 'H')
                                                  : (road->flags.hidesWhatStandsOnIt ? '?' : '.');
        return marks;
    }

    test::WorldScope world;
    test::TempFolder temp;
    CBuilding* buildings[6] = {};
    CTreadable* roads[4] = {};
};

TEST_F(CullZoneTest, InitLeavesNoZonesAndEmptySlotMaps)
{
    EXPECT_EQ(CCullZoneSet::sNumCullZones, 0);
    EXPECT_EQ(CCullZoneSet::sNumAttributeZones, 0);
    EXPECT_EQ(CCullZoneSet::sCurrentZone, -1);
    EXPECT_EQ(CCullZoneSet::sBuildingPartners[0], -1);
    EXPECT_EQ(CCullZoneSet::sRoadPartners[1213], -1);
    EXPECT_FALSE(CCullZoneSet::RainBlockedAtCamera());
    EXPECT_EQ(CCullZoneSet::ValueAtPlayer(), 0);
}

TEST_F(CullZoneTest, CullLinesMakeCullZonesAndAttributeZonesByTheirFlags)
{
    CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, 0x28, 4);  // no cull zone
    EXPECT_EQ(CCullZoneSet::sNumCullZones, 0);
    ASSERT_EQ(CCullZoneSet::sNumAttributeZones, 1);
    EXPECT_EQ(CCullZoneSet::sAttributeZones[0].flags, 0x28);
    EXPECT_EQ(CCullZoneSet::sAttributeZones[0].value, 4);

    CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, 0, 0);  // a cull zone only
    EXPECT_EQ(CCullZoneSet::sNumCullZones, 1);
    EXPECT_EQ(CCullZoneSet::sNumAttributeZones, 1);
    CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, 0x08, 0);  // both
    EXPECT_EQ(CCullZoneSet::sNumCullZones, 2);
    EXPECT_EQ(CCullZoneSet::sNumAttributeZones, 2);

    struct Case
    {
        CVector point;
        CVector reference;
    };
    const Case cases[] = {
        {{1032.5f, -624.0f, 25.0f}, {1061.7f, -613.0f, 19.0f}},   // near the first known spot
        {{1029.48f, -495.5f, 22.5f}, {1061.4f, -506.0f, 18.5f}},  // near the second
        {{1031.0f, -624.255f, 24.9294f}, {1031.0f, -624.255f, 24.9294f}},  // 1.14 away: stays
        {{5000.0f, -2000.0f, -7.0f}, {1100.0f, -700.0f, 0.0f}},             // into the box
    };
    for (const Case& c : cases) {
        CCullZoneSet::AddCullLine(c.point, 1000, 1100, -700, -400, 0, 50, 0, 0);
        const CCullZone& zone = CCullZoneSet::sCullZones[CCullZoneSet::sNumCullZones - 1];
        EXPECT_EQ(CVector(zone.referenceX, zone.referenceY, zone.referenceZ), c.reference) << c.point.x;
        EXPECT_EQ(zone.minX, 1000.0f);
        EXPECT_EQ(zone.maxY, -400.0f);
        EXPECT_EQ(zone.firstEntry, 0);
        EXPECT_EQ(zone.numBuildings + zone.numCoveringRoads + zone.numHiddenRoads, 0);
    }

    test::TraceCapture capture;
    while (CCullZoneSet::sNumCullZones < CCullZoneSet::kNumCullZones)
        CCullZoneSet::AddCullLine(CVector(), 0, 1, 0, 1, 0, 1, 0, 0);
    while (CCullZoneSet::sNumAttributeZones < CCullZoneSet::kNumAttributeZones)
        CCullZoneSet::AddCullLine(CVector(), 0, 1, 0, 1, 0, 1, 0x20 | 0x01, 0);
    EXPECT_TRUE(capture.Traces().empty());
    CCullZoneSet::AddCullLine(CVector(), 0, 1, 0, 1, 0, 1, 0x10, 0);
    const std::vector<std::string> expected = {"Size of this thing:512 needs increasing",
                                               "Size of this thing:288 needs increasing"};
    EXPECT_EQ(capture.Traces(), expected);
}

TEST_F(CullZoneTest, CullZonesHoldTheirBoundsAndAttributeZonesOnlyTheirInside)
{
    Write(Fixture().Bytes());
    CCullZoneSet::Load();
    ASSERT_EQ(CCullZoneSet::sNumCullZones, 3);
    EXPECT_EQ(CCullZoneSet::FindZoneAt(100, 100, 50), 0);
    EXPECT_EQ(CCullZoneSet::FindZoneAt(150, 50, 0), -1);
    EXPECT_EQ(CCullZoneSet::FindZoneAt(200, 0, -50), 1);

    struct Case
    {
        float x;
        int16_t flags;
        int16_t value;
    };
    const Case cases[] = {
        {25, 0x08, 3}, {50, 0x08, 3}, {75, 0x88, 9}, {100, 0x80, 9}, {150, 0, 0}, {65, 0xDF, 9},
    };
    for (const Case& c : cases) {
        int16_t value = -1;
        EXPECT_EQ(CCullZoneSet::AttributesAt(c.x, 50, 0, &value), c.flags) << c.x;
        EXPECT_EQ(value, c.value) << c.x;
    }
    EXPECT_EQ(CCullZoneSet::AttributesAt(75, 50, 0, nullptr), 0x88);
}

TEST_F(CullZoneTest, MarkingAZoneHidesItsEntriesGroupsAndMappedBuildingsAndUnmarkingShowsThem)
{
    Write(Fixture().Bytes());
    CCullZoneSet::Load();
    CCullZoneSet::MarkZone(0);
    // Buildings 0 (and its partner 4), 1 and 3 through the groups, 5 as road piece 0's partner;
    // road piece 0 hides its top, 1 and 2 are only hidden.
    EXPECT_EQ(Hidden(), "HH.HHH THH.");
    CCullZoneSet::UnmarkZone(0);
    EXPECT_EQ(Hidden(), "...... ....");
    // The zone whose entries run past the index array is empty; zones past the count are none.
    CCullZoneSet::MarkZone(2);
    CCullZoneSet::MarkZone(3);
    CCullZoneSet::MarkZone(-1);
    EXPECT_EQ(Hidden(), "...... ....");
}

TEST_F(CullZoneTest, TheCameraChangingZoneUnmarksTheOldZoneBeforeMarkingTheNew)
{
    Write(Fixture().Bytes());
    CCullZoneSet::Load();
    CCullZoneSet::SetCurrentZoneAt(50, 50, 0);
    EXPECT_EQ(CCullZoneSet::sCurrentZone, 0);
    EXPECT_EQ(Hidden(), "HH.HHH THH.");
    CCullZoneSet::SetCurrentZoneAt(250, 50, 0);
    EXPECT_EQ(CCullZoneSet::sCurrentZone, 1);
    // Buildings 0 (with its partner 4) and 5 are in both zones' lists: they stay hidden.
    EXPECT_EQ(Hidden(), "H...HH ....");
    CCullZoneSet::SetCurrentZoneAt(500, 500, 0);
    EXPECT_EQ(CCullZoneSet::sCurrentZone, -1);
    EXPECT_EQ(Hidden(), "...... ....");
}

TEST_F(CullZoneTest, LoadingAgainLeavesNoOldMarkBehind)
{
    Write(Fixture().Bytes());
    CCullZoneSet::Load();
    CCullZoneSet::SetCurrentZoneAt(50, 50, 0);
    CullZoneFileWriter other = Fixture();
    other.cullZones[0].numBuildings = 1;
    other.cullZones[0].numCoveringRoads = other.cullZones[0].numHiddenRoads = 0;
    other.indices[10] = Slot(buildings[2]);
    Write(other.Bytes());
    CCullZoneSet::Load();
    EXPECT_EQ(CCullZoneSet::sCurrentZone, 0);
    EXPECT_EQ(Hidden(), "..H... ....");
}

TEST_F(CullZoneTest, CountsAreCutToTheirTables)
{
    struct Case
    {
        int32_t cull;
        int32_t attributes;
        int32_t cullKept;
        int32_t attributesKept;
    };
    for (const Case& c : {Case{600, 300, 512, 288}, Case{-5, -1, 0, 0}, Case{512, 288, 512, 288}}) {
        CullZoneFileWriter file = Fixture();
        file.cullZoneCount = c.cull;
        file.attributeZoneCount = c.attributes;
        Write(file.Bytes());
        CCullZoneSet::Load();
        EXPECT_EQ(CCullZoneSet::sNumCullZones, c.cullKept) << c.cull;
        EXPECT_EQ(CCullZoneSet::sNumAttributeZones, c.attributesKept) << c.attributes;
    }
    // The zones past the fixture's are all zero boxes holding the origin; the first that does
    // is the fixture's first zone.
    EXPECT_EQ(CCullZoneSet::FindZoneAt(0, 0, 0), 0);
}

TEST_F(CullZoneTest, AMissingOrShortFileKeepsTheTablesOfTheCullLines)
{
    CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, 0x08, 2);
    test::TraceCapture capture;
    CCullZoneSet::Load();
    Write(Fixture().Bytes().substr(0, CCullZoneSet::kFileSize - 1));
    CCullZoneSet::Load();
    const std::vector<std::string> expected = {
        "Failed to load DATA\\cullzone.dat\n",
        "DATA\\cullzone.dat holds 158123 of its 158124 bytes; the cull zones stay as the scene files made them\n"};
    EXPECT_EQ(capture.Traces(), expected);
    EXPECT_EQ(CCullZoneSet::sNumCullZones, 1);
    EXPECT_EQ(CCullZoneSet::sNumAttributeZones, 1);
    EXPECT_EQ(CCullZoneSet::sAttributeZones[0].value, 2);
}

TEST_F(CullZoneTest, TheUpdateWorksOnEveryOtherFrameOfEightInTurn)
{
    Write(Fixture().Bytes());
    CCullZoneSet::Load();
    buildings[2]->flags.isHideableBuilding = true;
    roads[3]->flags.isHideableBuilding = true;
    CPlayerPed* ped = new CPlayerPed();
    ped->matrix.position = CVector(65, 50, 0);
    gPlayers[0].ped = ped;
    TheCamera.matrix.position = CVector(50, 50, 0);

    CTimer::frameCounter = 1;  // nothing on odd frames
    CCullZoneSet::Update();
    EXPECT_EQ(CCullZoneSet::sCurrentZone, -1);
    CTimer::frameCounter = 8;
    CCullZoneSet::Update();
    EXPECT_EQ(CCullZoneSet::sCurrentZone, 0);
    CTimer::frameCounter = 10;
    CCullZoneSet::Update();
    EXPECT_TRUE(CCullZoneSet::RainBlockedAtCamera());
    // The first update hides the hideable buildings: the camera is in no 0x80 zone.
    EXPECT_FALSE(buildings[2]->flags.isVisible);
    EXPECT_FALSE(roads[3]->flags.isVisible);
    EXPECT_TRUE(buildings[1]->flags.isVisible);
    EXPECT_FALSE(CCullZoneSet::PlayerFlag40());  // the player's flags come on frame 6

    CTimer::frameCounter = 14;
    CCullZoneSet::Update();
    EXPECT_TRUE(CCullZoneSet::PlayerFlag01());
    EXPECT_TRUE(CCullZoneSet::PlayerFlag02());
    EXPECT_TRUE(CCullZoneSet::PlayerFlag04());
    EXPECT_TRUE(CCullZoneSet::PlayerFlag10());
    EXPECT_TRUE(CCullZoneSet::PlayerFlag40());
    EXPECT_TRUE(CCullZoneSet::RainBlockedAtPlayer());
    EXPECT_EQ(CCullZoneSet::ValueAtPlayer(), 9);
    EXPECT_EQ(CCullZoneSet::PlayerInsideFlag02Zone(), &CCullZoneSet::sAttributeZones[2]);

    TheCamera.matrix.position = CVector(120, 50, 0);  // into the 0x80 zone
    CTimer::frameCounter = 18;
    CCullZoneSet::Update();
    EXPECT_FALSE(CCullZoneSet::RainBlockedAtCamera());
    EXPECT_TRUE(buildings[2]->flags.isVisible);
    EXPECT_TRUE(roads[3]->flags.isVisible);
    CTimer::frameCounter = 20;
    CCullZoneSet::Update();
    EXPECT_EQ(CCullZoneSet::sCurrentZone, -1);
    EXPECT_EQ(Hidden(), "...... ....");

    ped->matrix.position = CVector(500, 500, 0);
    EXPECT_EQ(CCullZoneSet::PlayerInsideFlag02Zone(), nullptr);
    gPlayers[0].Clear();
    delete ped;
}

}  // namespace
