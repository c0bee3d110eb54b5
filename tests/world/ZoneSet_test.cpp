// Zones: zone lines, the containment tree and the look-ups down it, map-zone levels, names,
// densities by the hour and the script setters, full tables, and the "ZNS" block both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/ByteFields.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/ZoneSet.h"

namespace {

// Indices of the zones the tree fixture makes, in the order of their lines.
constexpr int32_t kSmallC = 1;  // (200, 200)-(300, 300), type 4, inside B
constexpr int32_t kSideD = 2;   // (800, 800)-(1200, 1200), type 0, partly over A
constexpr int32_t kMidB = 3;    // (100, 100)-(500, 500), type 1, inside A
constexpr int32_t kBigA = 4;    // (0, 0)-(1000, 1000), type 0

// The zone tables are static members of CZoneSet, so all tests work on the same storage. The world
// member is built before SetUp and destroyed after TearDown, which means the clock and player slot
// cleanup runs while the world is still up.
class ZoneSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(world.Started()); }
    void TearDown() override
    {
        CClock::Shutdown();
        gPlayers[0].Clear();
    }

    // A three-deep tree beside a partly overlapping sibling. The lines come innermost first, so
    // that building the tree has to move zones under the ones that arrive after them.
    static void MakeTree()
    {
        // Zone 0 is the root, so these lines take indices 1 to 4, matching the constants above.
        // This one gives its larger corner first, so it also depends on the corners being sorted.
        // The types decide the density records: type 4 takes none, then sided gets 1 and 2, midb 3
        // and 4, biga 5 and 6. The block tests below use those record numbers literally, so
        // changing the order or the types here breaks them.
        CZoneSet::CreateZone("smallc", 4, 300, 300, 100, 200, 200, -100, 1);
        CZoneSet::CreateZone("sided", 0, 800, 800, -100, 1200, 1200, 100, 2);
        CZoneSet::CreateZone("midb", 1, 100, 100, -100, 500, 500, 100, 3);
        CZoneSet::CreateZone("biga", 0, 0, 0, -100, 1000, 1000, 100, 4);
        CZoneSet::BuildTree();
    }

    static CZone* Zone(int32_t index) { return &CZoneSet::sZones[index]; }

    test::WorldScope world;
};

TEST_F(ZoneSetTest, InitLeavesTheRootZoneTheWholeMapAndTheDefaultDensities)
{
    EXPECT_EQ(CZoneSet::sZoneCount, 1);
    EXPECT_STREQ(Zone(0)->name, "CITYZON");
    EXPECT_EQ(Zone(0)->min, CVector(-4000, -4000, -500));
    EXPECT_EQ(Zone(0)->max, CVector(4000, 4000, 500));
    EXPECT_EQ(Zone(0)->type, 0);
    EXPECT_EQ(CZoneSet::sMapZoneCount, 1);
    EXPECT_STREQ(CZoneSet::sMapZones[0].name, "THEMAP");
    EXPECT_EQ(CZoneSet::sMapZones[24].type, 3);
    EXPECT_EQ(CZoneSet::sDensityCount, 1);
    // The values are #0 to #28. #1 to #16 are a running, never falling series of thresholds, from
    // 166 up to 830, and the setter test below relies on the steps between them. #17 is 12, #18 is
    // 50 and the rest are 0.
    const uint16_t expected[CZoneDensity::kNumValues] = {10,  166, 332, 498, 664, 664, 664, 830, 830, 830,
                                                         830, 830, 830, 830, 830, 830, 830, 12,  50,  0,
                                                         0,   0,   0,   0,   0,   0,   0,   0,   0};
    // The loop covers the whole table, not just the single record in use, so a zone made later
    // starts from these defaults.
    for (const CZoneDensity& density : CZoneSet::sDensities)
        EXPECT_EQ(std::memcmp(density.values, expected, sizeof(expected)), 0);
    EXPECT_EQ(CZoneSet::sRadioZoneCount, 0);
    EXPECT_EQ(CZoneSet::sRadioZones[35], -1);
    EXPECT_EQ(CZoneSet::sCurrentZone, Zone(0));
    EXPECT_EQ(CZoneSet::sCurrentLevel, 0);
}

TEST_F(ZoneSetTest, AZoneLineStoresItsNameUpperCasedAndCutAndItsCornersSorted)
{
    // The arguments are name, type, two corners and level. Sorting works per axis: x and y swap
    // here, while z is already in order. The nine-letter name keeps seven letters, which leaves
    // the eighth byte for the terminator.
    CZoneSet::CreateZone("gangzone1", 3, 10, 20, 0, -10, -20, 5, 2);
    CZoneSet::CreateZone("com_zon", 0, 0, 0, 0, 1, 1, 1, 0);
    const CZone& gang = *Zone(1);
    EXPECT_STREQ(gang.name, "GANGZON");
    EXPECT_EQ(gang.min, CVector(-10, -20, 0));
    EXPECT_EQ(gang.max, CVector(10, 20, 5));
    EXPECT_EQ(gang.type, 3);
    EXPECT_EQ(gang.level, 2);
    EXPECT_STREQ(Zone(2)->name, "COM_ZON");
    // Only the zone of type 0..2 took density records, day first.
    EXPECT_EQ(Zone(2)->dayDensity, 1);
    // Record 0 is already counted after Init, so the first pair handed out is 1 and 2 and the
    // count ends at 3.
    EXPECT_EQ(Zone(2)->nightDensity, 2);
    EXPECT_EQ(CZoneSet::sDensityCount, 3);
    EXPECT_EQ(CZoneSet::sZoneCount, 3);
}

TEST_F(ZoneSetTest, TheTreeNestsZonesThatLieInsideOthersAndLeavesPartOverlapsSideBySide)
{
    MakeTree();
    EXPECT_EQ(Zone(0)->child, Zone(kBigA));
    // A comes before its sibling D although D's line came first. The look-up at (900, 900) below
    // depends on this order, since both boxes hold that point.
    EXPECT_EQ(Zone(kBigA)->next, Zone(kSideD));
    EXPECT_EQ(Zone(kSideD)->next, nullptr);
    EXPECT_EQ(Zone(kBigA)->child, Zone(kMidB));
    EXPECT_EQ(Zone(kMidB)->child, Zone(kSmallC));
    EXPECT_EQ(Zone(kMidB)->next, nullptr);
    EXPECT_EQ(Zone(kSmallC)->parent, Zone(kMidB));
    EXPECT_EQ(Zone(kMidB)->parent, Zone(kBigA));
    // D runs from 800 to 1200 and A ends at 1000, so neither lies inside the other and D stays
    // directly under the root.
    EXPECT_EQ(Zone(kSideD)->parent, Zone(0));

    struct Case
    {
        CVector point;
        int32_t innermost;
        int32_t density;  // -1 none
        int32_t type1;
        // A position in sRadioZones, not a zone index: 0 stands for A, 1 for D and 2 for the root.
        int32_t radio;
    };
    // At (250, 250) the innermost zone is C, but its type 4 carries no density records, so the
    // density look-up settles for B around it. The type 1 column can only name B, the sole zone of
    // that type, and is -1 wherever B does not hold the point.
    const Case cases[] = {
        {{250, 250, 0}, kSmallC, kMidB, kMidB, 0},
        {{150, 150, 0}, kMidB, kMidB, kMidB, 0},
        {{50, 50, 0}, kBigA, kBigA, -1, 0},
        // A holds the point and comes first: its sibling D is not tried.
        {{900, 900, 0}, kBigA, kBigA, -1, 0},
        {{1100, 1100, 0}, kSideD, kSideD, -1, 1},
        {{-3000, 0, 0}, 0, 0, -1, 2},
        {{250, 250, 200}, 0, 0, -1, 2},  // above every zone but the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_EQ(CZoneSet::ZoneToIndex(CZoneSet::FindInnermostZone(c.point)), c.innermost);
        EXPECT_EQ(CZoneSet::ZoneToIndex(CZoneSet::FindInnermostDensityZone(c.point)), c.density);
        EXPECT_EQ(CZoneSet::ZoneToIndex(CZoneSet::FindZoneOfTypeAt(c.point, 1)), c.type1);
        EXPECT_EQ(CZoneSet::FindRadioZone(c.point), c.radio);
    }
    // The type search reaches zones of any depth: C sits three levels below the root. No zone in
    // the tree has type 2, so that search ends with null.
    EXPECT_EQ(CZoneSet::FindZoneOfTypeAt(CVector(250, 250, 0), 4), Zone(kSmallC));
    EXPECT_EQ(CZoneSet::FindZoneOfTypeAt(CVector(250, 250, 0), 2), nullptr);
    // The type 0 zones, each after its children and zone 0 last.
    EXPECT_EQ(CZoneSet::sRadioZoneCount, 3);
    // Four entries are read though only three are in use, to check that the one after the last is
    // still -1.
    EXPECT_EQ(std::vector<int16_t>(CZoneSet::sRadioZones, CZoneSet::sRadioZones + 4),
              (std::vector<int16_t>{kBigA, kSideD, 0, -1}));
    // The density records of the zone at the point, record 0 where none applies.
    CZoneSet::sDensities[Zone(kMidB)->nightDensity].values[0] = 77;
    EXPECT_EQ(CZoneSet::GetDensityRecordAt(CVector(250, 250, 0), false).values[0], 77);
    // The addresses are compared because the contents would prove little: the records still hold
    // equal defaults, apart from the one value set to 77 above.
    EXPECT_EQ(&CZoneSet::GetDensityRecordAt(CVector(-3000, 0, 0), true), &CZoneSet::sDensities[0]);
}

TEST_F(ZoneSetTest, BoxesHoldTheirBounds)
{
    CZoneSet::CreateZone("box", 3, 0, 0, 0, 10, 10, 10, 0);
    // Both ends of each range belong to the box: this point sits on the upper x, lower y and upper
    // z bounds. For the same reason a box counts as inside itself, which matters to code that
    // nests zones with equal bounds.
    EXPECT_TRUE(CZoneSet::Contains(CVector(10, 0, 10), Zone(1)));
    EXPECT_FALSE(CZoneSet::Contains(CVector(10.001f, 5, 5), Zone(1)));
    EXPECT_TRUE(CZoneSet::ZoneInsideZone(Zone(1), Zone(1)));
    EXPECT_TRUE(CZoneSet::ZoneInsideZone(Zone(1), Zone(0)));
    EXPECT_FALSE(CZoneSet::ZoneInsideZone(Zone(0), Zone(1)));
}

TEST_F(ZoneSetTest, LevelsComeFromTheFirstMapZoneAndFromTheThreeNamedZones)
{
    CZoneSet::CreateMapZone("industrial", 0, -1000, -1000, -100, 0, 0, 100, 1);
    CZoneSet::CreateMapZone("overlap", 0, -500, -500, -100, 500, 500, 100, 2);
    EXPECT_EQ(CZoneSet::LevelAt(CVector(-200, -200, 0)), 1);  // the first that holds it
    EXPECT_EQ(CZoneSet::LevelAt(CVector(200, 200, 0)), 2);
    EXPECT_EQ(CZoneSet::LevelAt(CVector(3000, 3000, 0)), 0);  // map zone 0's
    EXPECT_STREQ(CZoneSet::sMapZones[1].name, "INDUSTR");

    CZoneSet::CreateZone("sub_zon", 3, 0, 0, -10, 100, 100, 10, 0);
    CZoneSet::CreateZone("ind_zon", 3, 50, 50, -10, 150, 150, 10, 0);
    // Both zones were stored with level 0, so the 1 and the 3 come from their names. The point
    // (75, 75) lies in both, and IND_ZON wins although it was made second. No BuildTree call is
    // needed for this look-up.
    EXPECT_EQ(CZoneSet::LevelOfPoint(CVector(75, 75, 0)), 1);
    EXPECT_EQ(CZoneSet::LevelOfPoint(CVector(25, 25, 0)), 3);
    EXPECT_EQ(CZoneSet::LevelOfPoint(CVector(500, 500, 0)), 0);
    EXPECT_EQ(CZoneSet::sLastFoundIndex, -1);  // the level test is no search by name
}

TEST_F(ZoneSetTest, FindByNameComparesTheFirstEightBytesAndRemembersTheIndex)
{
    MakeTree();
    // Stored names are upper case and the search does not convert its argument, so "midb" is not
    // found. "MIDBX" differs from "MIDB" at the fifth byte, where the stored name has its
    // terminator.
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"MIDB", kMidB}, {"CITYZON", 0}, {"midb", -1}, {"MIDBX", -1}, {"", -1},
                 // 8 bytes are compared: the terminator of a 7-letter name counts.
                 {"CITYZONE", -1}, {"CITYZON_AND_MORE_THAN_TWELVE", -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CZoneSet::FindByName(c.name), c.index) << (c.name ? c.name : "(null)");
        // A failed search overwrites the remembered index with -1 instead of keeping the last hit.
        EXPECT_EQ(CZoneSet::sLastFoundIndex, c.index);
    }
    EXPECT_EQ(CZoneSet::GetZone(-1), nullptr);
    EXPECT_EQ(CZoneSet::GetZone(5), nullptr);  // past the zones in use
    EXPECT_EQ(CZoneSet::IndexToZone(kBigA), Zone(kBigA));
    EXPECT_EQ(CZoneSet::ZoneToIndex(nullptr), -1);
}

TEST_F(ZoneSetTest, DensitiesFollowTheHourBetweenTheDayAndTheNightRecord)
{
    CZoneSet::CreateZone("town", 0, -100, -100, -100, 100, 100, 100, 0);
    CZoneSet::BuildTree();
    CZoneDensity& day = CZoneSet::sDensities[Zone(1)->dayDensity];
    CZoneDensity& night = CZoneSet::sDensities[Zone(1)->nightDensity];
    // #28 is left out because it is a group number: it is picked from one record or the other and
    // never blended, so it gets its own pair of values below.
    for (int32_t k = 0; k < 28; k++) {
        day.values[k] = 830;
        night.values[k] = 0;
    }
    day.values[28] = 7;
    night.values[28] = 9;
    struct Case
    {
        uint8_t hour;
        uint16_t value;
        uint16_t group;
    };
    // Values move in thirds over three hours: 830 at 19, 553 at 20, 276 at 21, 0 at 22, and back
    // up from 5 to 8. The division cuts the fraction, as 830 * 2 / 3 is 553.3. The clock stands at
    // half past, yet the results are exact thirds, so only the hour counts. The group does not
    // wait for the blend to finish: it turns to night at 19 and to day at 5.
    const Case cases[] = {
        {12, 830, 7}, {8, 830, 7},   {18, 830, 7},  {19, 830, 9}, {20, 553, 9}, {21, 276, 9},
        {22, 0, 9},   {23, 0, 9},    {2, 0, 9},     {4, 0, 9},    {5, 0, 7},    {6, 276, 7},
        {7, 553, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hour " << int(c.hour));
        CClock::SetGameClock(c.hour, 30);
        CZoneDensity out;
        CZoneSet::CurrentDensities(CVector(0, 0, 0), out);
        EXPECT_EQ(out.values[0], c.value);
        EXPECT_EQ(out.values[27], c.value);
        EXPECT_EQ(out.values[28], c.group);
    }

    // Equal day and night values come out unchanged at every hour, whatever the value.
    for (uint16_t value : {uint16_t(1), uint16_t(15), uint16_t(830), uint16_t(40001), uint16_t(65535)}) {
        // These values catch two mistakes in blending. Cutting each part separately would lose
        // units: with 1, two thirds and one third both become 0. And 65535 * 2 does not fit in 16
        // bits, so the sum has to be formed in a wider type.
        for (int32_t k = 0; k < CZoneDensity::kNumValues; k++)
            day.values[k] = night.values[k] = value;
        for (uint8_t hour = 0; hour < 24; hour++) {
            CClock::SetGameClock(hour, 0);
            CZoneDensity out;
            CZoneSet::CurrentDensities(CVector(0, 0, 0), out);
            for (int32_t k = 0; k < CZoneDensity::kNumValues; k++)
                ASSERT_EQ(out.values[k], value) << "value " << value << " hour " << int(hour) << " #" << k;
        }
    }
}

TEST_F(ZoneSetTest, TheScriptSettersTakeTheirArgumentsInTheirOwnOrder)
{
    MakeTree();
    // A copy, not a reference, so that the comparison at the end can notice a write to record 0.
    const CZoneDensity defaults = CZoneSet::sDensities[0];
    CZoneDensity& midDay = CZoneSet::sDensities[Zone(kMidB)->dayDensity];
    CZoneDensity& midNight = CZoneSet::sDensities[Zone(kMidB)->nightDensity];

    // Only value0 given: the thresholds stay.
    CZoneSet::SetDensityShares(kMidB, true, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(midDay.values[0], 5);
    for (int32_t k = 1; k <= 16; k++)
        EXPECT_EQ(midDay.values[k], defaults.values[k]) << k;

    CZoneSet::SetDensityShares(kMidB, true, 20, 8, 9, 10, 11, 12, 13, 14, 15, 16, 7, 100, 2, 3, 4, 5, 6);
    // After the zone and the day flag, the call takes #0, the shares of #8 to #16, the share of
    // #7, the threshold #1, and last the shares of #2 to #6. Each share here equals its own
    // number, so a swapped argument shows up. The shares add up from #1: 100 + 2 = 102, 102 + 3 =
    // 105, and so on to 235.
    const uint16_t thresholds[] = {20, 100, 102, 105, 109, 114, 120, 127, 135, 144, 154, 165, 177, 190, 204, 219, 235};
    for (int32_t k = 0; k <= 16; k++)
        EXPECT_EQ(midDay.values[k], thresholds[k]) << k;

    // A new #1 with every share kept moves every threshold by as much.
    CZoneSet::SetDensityShares(kMidB, false, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 200, -1, -1, -1, -1, -1);
    EXPECT_EQ(midNight.values[0], defaults.values[0]);
    // The default #1 is 166, so 200 raises it by 34. #2 keeps its share of 332 - 166 = 166 and
    // becomes 366, and #16 goes from 830 to 864.
    for (int32_t k = 1; k <= 16; k++)
        EXPECT_EQ(midNight.values[k], defaults.values[k] + 34) << k;

    // #18 comes last in the argument list, after #27. Each argument is the number of the value it
    // should land in, so the loop can compare with k. As in the call above, -1 means leave the
    // value alone.
    CZoneSet::SetDensityGroupValues(kMidB, false, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 18);
    for (int32_t k = 17; k <= 27; k++)
        EXPECT_EQ(midNight.values[k], k) << k;
    CZoneSet::SetDensityGroupValues(kMidB, false, -1, -1, -1, -1, -1, -1, -1, -1, -1, 99, -1);
    EXPECT_EQ(midNight.values[27], 99);
    EXPECT_EQ(midNight.values[17], 17);

    CZoneSet::SetDensityValue0(kMidB, false, 44);
    CZoneSet::SetDensityValue17(kMidB, false, 45);
    CZoneSet::SetPedGroup(kMidB, false, 3);
    EXPECT_EQ(midNight.values[0], 44);
    EXPECT_EQ(midNight.values[17], 45);
    EXPECT_EQ(midNight.values[28], 3);

    // A zone without density records, and indices outside the table, change nothing.
    CZoneSet::SetDensityValue0(kSmallC, true, 1);
    CZoneSet::SetPedGroup(kSmallC, true, 1);
    // One index below the table, the first slot not in use, the first index past the 50 slots, and
    // one far beyond.
    for (int32_t zone : {-1, 5, 50, 1000}) {
        CZoneSet::SetDensityShares(zone, true, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
        CZoneSet::SetDensityGroupValues(zone, true, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
        CZoneSet::SetDensityValue0(zone, true, 1);
    }
    // Record 0 is the fallback where no zone record applies, so a stray write there would change
    // densities over much of the map.
    EXPECT_EQ(std::memcmp(&CZoneSet::sDensities[0], &defaults, sizeof(defaults)), 0);
}

TEST_F(ZoneSetTest, FullTablesAreTracedAndRefuseTheirNextZone)
{
    test::TraceCapture capture;
    // Filling starts at 1 because Init already took slot 0. Type 3 keeps the density table out of
    // it, so the zone table is the one that runs full.
    for (int32_t i = 1; i < CZoneSet::kNumZones; i++)
        CZoneSet::CreateZone("filler", 3, 0, 0, 0, 1, 1, 1, 0);
    for (int32_t i = 1; i < CZoneSet::kNumMapZones; i++)
        CZoneSet::CreateMapZone("filler", 0, 0, 0, 0, 1, 1, 1, 0);
    // Taking the last free slot is not an error; the trace comes only with the zone after it.
    EXPECT_TRUE(capture.Traces().empty());
    CZoneSet::CreateZone("onemore", 0, 0, 0, 0, 1, 1, 1, 0);
    CZoneSet::CreateMapZone("onemore", 0, 0, 0, 0, 1, 1, 1, 0);
    const std::vector<std::string> expected = {"Size of this thing:50 needs increasing",
                                               "Size of this thing:25 needs increasing"};
    EXPECT_EQ(capture.Traces(), expected);
    EXPECT_EQ(CZoneSet::sZoneCount, 50);
    EXPECT_EQ(CZoneSet::sMapZoneCount, 25);
    // The refused zone was of type 0, which would have taken two records. The count staying at 1
    // shows that a refusal does not use any up.
    EXPECT_EQ(CZoneSet::sDensityCount, 1);
}

TEST_F(ZoneSetTest, UpdateFindsTheZoneAndTheLevelAtThePlayer)
{
    MakeTree();
    CZoneSet::CreateMapZone("east", 0, 0, 0, -100, 2000, 2000, 100, 3);
    CPlayerPed* ped = new CPlayerPed();
    ped->matrix.position = CVector(250, 250, 0);
    gPlayers[0].ped = ped;
    CZoneSet::Update();
    EXPECT_EQ(CZoneSet::sCurrentZone, Zone(kSmallC));
    EXPECT_EQ(CZoneSet::sCurrentLevel, 3);
    // The player slot lets go of the ped before it is deleted, because the next Update would
    // otherwise read a freed object.
    gPlayers[0].Clear();
    delete ped;
    CZoneSet::Update();  // no player: the origin, a corner of A and of the eastern map zone
    EXPECT_EQ(CZoneSet::sCurrentZone, Zone(kBigA));
    EXPECT_EQ(CZoneSet::sCurrentLevel, 3);
}

// ---- the "ZNS" block ---------------------------------------------------------------------------------

constexpr size_t kZoneRecords = 20;
// A record is the name (8 bytes), the lower and upper corners (12 each), type and level (4 each),
// two record numbers (2 each), and the child, parent and next links (4 each).
constexpr size_t kZoneBytes = 56;

size_t ZoneField(int32_t zone, size_t field)
{
    // The child link of zone 4, for example, is at 20 + 4 * 56 + 44 = 288.
    return kZoneRecords + size_t(zone) * kZoneBytes + field;
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return test::ReadAt(bytes, at).U32();
}
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at)
{
    return test::ReadAt(bytes, at).U16();
}
int16_t I16At(const std::vector<uint8_t>& bytes, size_t at)
{
    return test::ReadAt(bytes, at).I16();
}
float FloatAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return test::ReadAt(bytes, at).F32();
}

// Saves a block from a state in which the tree, a second map zone, the current zone and level and
// the last found index all differ from what Init leaves. The tests then check, reload or damage
// copies of that block.
class ZoneBlockTest : public ZoneSetTest
{
protected:
    void SetUp() override
    {
        ZoneSetTest::SetUp();
        MakeTree();
        CZoneSet::CreateMapZone("harbour", 5, 0, 0, 0, 10, 10, 10, 2);
        // Record 6 is biga's night record, the last one handed out. A mark there checks the
        // record's position and size in the block together.
        CZoneSet::sDensities[6].values[28] = 4;
        CZoneSet::sCurrentZone = Zone(kMidB);
        CZoneSet::sCurrentLevel = 2;
        // Called only for its side effect: it sets the last found index to 2, which the block
        // stores.
        CZoneSet::FindByName("SIDED");
        uint32_t length = 0;
        // The filler is not zero on purpose. The second save goes into a zeroed buffer, so a byte
        // that Save left unwritten would make the two blocks differ.
        good.assign(CZoneSet::kSaveBlockSize, 0xEE);
        ASSERT_TRUE(CZoneSet::Save(good.data(), uint32_t(good.size()), length));
        ASSERT_EQ(length, CZoneSet::kSaveBlockSize);
    }

    // Load of a damaged copy of the block: refused, and the state is Init's.
    void ExpectRefused(const std::vector<uint8_t>& block, const char* what)
    {
        SCOPED_TRACE(what);
        // An earlier refusal has already brought the tables back to Init's state. The extra zone
        // makes sure there is something to reset each time, so a Load that merely returned false
        // would not pass.
        CZoneSet::CreateZone("leftover", 3, 0, 0, 0, 1, 1, 1, 0);
        EXPECT_FALSE(CZoneSet::Load(block.data(), uint32_t(block.size())));
        EXPECT_EQ(CZoneSet::sZoneCount, 1);
        EXPECT_STREQ(Zone(0)->name, "CITYZON");
        EXPECT_EQ(Zone(0)->child, nullptr);
        EXPECT_EQ(CZoneSet::sDensityCount, 1);
        EXPECT_EQ(CZoneSet::sMapZoneCount, 1);
        EXPECT_EQ(CZoneSet::sRadioZoneCount, 0);
        EXPECT_EQ(CZoneSet::sCurrentZone, Zone(0));
    }

    std::vector<uint8_t> good;
};

TEST_F(ZoneBlockTest, TheBlockHoldsEveryFieldAtItsPlaceAndComesBackTheSame)
{
    EXPECT_EQ(std::string(good.begin(), good.begin() + 4), std::string("ZNS\0", 4));
    // The length leaves out the tag and itself: the last field ends at 10100, and 10100 - 8 =
    // 10092.
    EXPECT_EQ(U32At(good, 4), 10092u);
    EXPECT_EQ(U32At(good, 8), uint32_t(kMidB));
    EXPECT_EQ(U32At(good, 12), 2u);
    EXPECT_EQ(I16At(good, 16), kSideD);
    EXPECT_EQ(I16At(good, 18), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&good[ZoneField(kBigA, 0)]), 8), std::string("BIGA\0\0\0\0", 8));
    EXPECT_EQ(FloatAt(good, ZoneField(kBigA, 20)), 1000.0f);  // max x
    EXPECT_EQ(U32At(good, ZoneField(kBigA, 32)), 0u);  // type
    EXPECT_EQ(U32At(good, ZoneField(kBigA, 36)), 4u);  // level
    EXPECT_EQ(U16At(good, ZoneField(kBigA, 40)), 5u);  // day record
    EXPECT_EQ(U16At(good, ZoneField(kBigA, 42)), 6u);  // night record
    EXPECT_EQ(U32At(good, ZoneField(kBigA, 44)), uint32_t(kMidB));  // child
    EXPECT_EQ(U32At(good, ZoneField(kBigA, 48)), 0u);                // parent
    EXPECT_EQ(U32At(good, ZoneField(kBigA, 52)), uint32_t(kSideD));  // next
    // Links are stored as zone indices, and a null pointer becomes -1, which reads as all bits set
    // when unsigned.
    EXPECT_EQ(U32At(good, ZoneField(kSmallC, 44)), 0xFFFFFFFFu);     // no child
    // The density records begin after 50 zone records, at 20 + 50 * 56 = 2820. Each is 29 values
    // of 2 bytes, 58 in all.
    EXPECT_EQ(U16At(good, 2820 + 6 * 58 + 28 * 2), 4u);  // record 6, #28
    // The two counts follow 100 density records: 2820 + 100 * 58 = 8620. There are 5 zones, and 7
    // records: the default one and a pair for each of three zones.
    EXPECT_EQ(U16At(good, 8620), 5u);
    EXPECT_EQ(U16At(good, 8622), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&good[8624 + 56]), 7), std::string("HARBOUR", 7));
    // The radio list follows 25 map zones of 56 bytes each, 8624 + 1400 = 10024. Its 36 entries of
    // 2 bytes put the last two counts at 10096.
    EXPECT_EQ(I16At(good, 10024), kBigA);
    EXPECT_EQ(I16At(good, 10024 + 3 * 2), -1);
    EXPECT_EQ(U16At(good, 10096), 2u);
    EXPECT_EQ(U16At(good, 10098), 3u);

    // Clearing the tables first means that what is found below can only have come from the block.
    CZoneSet::Init();
    ASSERT_TRUE(CZoneSet::Load(good.data(), uint32_t(good.size())));
    EXPECT_EQ(CZoneSet::sZoneCount, 5);
    EXPECT_EQ(Zone(kBigA)->child, Zone(kMidB));
    EXPECT_EQ(Zone(kSmallC)->child, nullptr);
    EXPECT_EQ(Zone(kSmallC)->parent, Zone(kMidB));
    EXPECT_EQ(CZoneSet::sCurrentZone, Zone(kMidB));
    // The look-ups work straight after Load with no BuildTree call, since the links and the radio
    // list come from the block.
    EXPECT_EQ(CZoneSet::FindInnermostZone(CVector(250, 250, 0)), Zone(kSmallC));
    EXPECT_EQ(CZoneSet::FindRadioZone(CVector(1100, 1100, 0)), 1);
    std::vector<uint8_t> again(CZoneSet::kSaveBlockSize);
    uint32_t length = 0;
    ASSERT_TRUE(CZoneSet::Save(again.data(), uint32_t(again.size()), length));
    EXPECT_EQ(again, good);

    std::vector<uint8_t> small(CZoneSet::kSaveBlockSize - 1);
    EXPECT_FALSE(CZoneSet::Save(small.data(), uint32_t(small.size()), length));
}

TEST_F(ZoneBlockTest, BlocksThatDoNotFitTheTablesOrFormNoTreeAreRefused)
{
    // Works on a fresh copy each time, so each case below differs from the good block in one place
    // only.
    const auto damaged = [this](size_t at, auto write) {
        std::vector<uint8_t> block = good;
        write(block, at);
        return block;
    };
    const auto u32 = [](uint32_t v) { return [v](std::vector<uint8_t>& b, size_t at) { test::WriteAt(b, at).U32(v); }; };
    const auto u16 = [](uint16_t v) { return [v](std::vector<uint8_t>& b, size_t at) { test::WriteAt(b, at).U16(v); }; };

    ExpectRefused(damaged(2, [](std::vector<uint8_t>& b, size_t at) { b[at] = 'X'; }), "another tag");
    ExpectRefused(damaged(4, u32(10091)), "another length");
    ExpectRefused(std::vector<uint8_t>(good.begin(), good.end() - 1), "a block cut short");
    ExpectRefused(damaged(8620, u16(51)), "zone count 51");
    ExpectRefused(damaged(8620, u16(0)), "zone count 0");
    ExpectRefused(damaged(8622, u16(101)), "density count 101");
    ExpectRefused(damaged(10096, u16(26)), "map-zone count 26");
    ExpectRefused(damaged(10098, u16(37)), "radio count 37");
    // Five zones are in use, so 4 is the last valid index; 5 is within the table but still
    // refused.
    ExpectRefused(damaged(8, u32(5)), "current zone past the zones");
    ExpectRefused(damaged(ZoneField(kBigA, 44), u32(60)), "child 60");
    // C would lead back to A, which is above it by way of B, so a walk down the children would
    // never end.
    ExpectRefused(damaged(ZoneField(kSmallC, 44), u32(kBigA)), "a loop back up the tree");
    ExpectRefused(damaged(ZoneField(kSideD, 52), u32(kBigA)), "a loop among siblings");
    // B is still A's child, but now names D as its parent. Both links have to agree.
    ExpectRefused(damaged(ZoneField(kMidB, 48), u32(kSideD)), "a parent that is not the zone above");
    ExpectRefused(damaged(ZoneField(0, 52), u32(kSideD)), "a sibling of the root");
    // Records 0 to 6 are in use. Number 7 exists in the table, so the test is against the count,
    // not the table size.
    ExpectRefused(damaged(ZoneField(kMidB, 40), u16(7)), "a day record past the records");
    ExpectRefused(damaged(ZoneField(kBigA, 42), u16(1000)), "a night record past the table");
    ExpectRefused(damaged(10024 + 2, u16(5)), "a radio entry past the zones");
    // Entry 10 lies beyond the three in use, and 49 is a slot of the table but not a zone in use.
    // Unused entries are checked as well.
    ExpectRefused(damaged(10024 + 20, u16(49)), "an unused radio entry past the zones");
    ExpectRefused(damaged(8624 + 56 + 44, u32(3)), "a map-zone link past the map zones");
}

TEST_F(ZoneBlockTest, ADensityZoneNeedsTwoRecordsLeft)
{
    std::vector<uint8_t> nearlyFull = good;
    // Leaves one free record of 100. The block still loads, because its zones refer to no record
    // above 6.
    test::WriteAt(nearlyFull, 8622).U16(99);
    ASSERT_TRUE(CZoneSet::Load(nearlyFull.data(), uint32_t(nearlyFull.size())));
    test::TraceCapture capture;
    CZoneSet::CreateZone("dense", 2, 0, 0, 0, 1, 1, 1, 0);
    CZoneSet::CreateZone("plain", 3, 0, 0, 0, 1, 1, 1, 0);
    const std::vector<std::string> expected = {"Size of this thing:100 needs increasing"};
    EXPECT_EQ(capture.Traces(), expected);
    EXPECT_EQ(CZoneSet::sZoneCount, 6);
    // The refused zone did not take a slot, so the next one gets index 5. It has type 3 and needs
    // no records, which is why it still fits.
    EXPECT_STREQ(Zone(5)->name, "PLAIN");
    EXPECT_EQ(CZoneSet::sDensityCount, 99);
}

}  // namespace
