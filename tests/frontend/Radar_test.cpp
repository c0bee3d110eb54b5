// The radar's blips and map: handles with reuse counters, the setters, the entities' blip flags,
// the radar-space conversions, the range by speed, the map's turn with the view, the tiles asked
// for around the centre, the blips drawn on the null device in their passes and colours, the 3D
// markers, and the "RDR" save block with its bad blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "frontend/Hud.h"
#include "frontend/Radar.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/null/NullDevice.h"
#include "render/ScreenFixture.h"
#include "render/WorldMarkers.h"
#include "script/TheScripts.h"
#include "script/ScriptThread.h"
#include "support/DrawBox.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"

namespace {

// Drives the radar through its static state and reads the results back from its blip table, its
// conversions, its save block and the draws logged by the null device. CRadar, TheCamera, gPlayers
// and CTheScripts are globals, so each of the two fixtures starts from CRadar::Initialise and
// undoes what its tests set. The first fixture needs only a world and checks numbers and table
// entries. The second starts a screen, puts the player at the origin looking north, and turns the
// logged draws into boxes and colours. Tests that put stack objects or their own slots into the
// globals take them out again before the body ends.
constexpr float kPi = 3.14159265f;

class RadarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        CRadar::Initialise();
    }
    // Runs while mWorld is still alive, because members are destroyed only after TearDown.
    // Initialise reaches the entities that leftover blips name, so the world has to outlast it.
    void TearDown() override
    {
        CRadar::Initialise();
        gPlayers[0].Clear();
        TheCamera.Init();
    }

    test::WorldScope mWorld;
};

TEST_F(RadarTest, AHandleNamesOnlyItsOwnBlipWhileItsSlotIsReused)
{
    // A handle holds the slot in its low 16 bits and the slot's reuse counter in its high 16. The
    // first blip after Initialise is therefore 2 << 16 | 0, or 0x20000.
    const int32_t first = CRadar::AddPositionBlip(BLIP_COORD, 10.0f, 20.0f, 30.0f, 2, BLIP_DISPLAY_BOTH);
    ASSERT_NE(first, -1);
    EXPECT_EQ(first & 0xFFFF, 0);
    EXPECT_EQ(first >> 16, 2) << "the counter moves from 1 to 2 with the first blip";
    // A reference to the slot, not a copy, so after the removal and the second add below it shows
    // the second blip.
    const RadarBlip& blip = CRadar::blips[0];
    EXPECT_EQ(blip.bright, 1);
    EXPECT_FLOAT_EQ(blip.radius, 1.0f);
    EXPECT_EQ(blip.size, 1);
    EXPECT_EQ(blip.sprite, 0);
    EXPECT_FLOAT_EQ(blip.position.x, 10.0f);
    EXPECT_FLOAT_EQ(blip.worldPosition.z, 30.0f);

    CRadar::RemoveBlip(first);
    const int32_t second = CRadar::AddPositionBlip(BLIP_COORD, 1.0f, 2.0f, 3.0f, 4, BLIP_DISPLAY_BLIP_ONLY);
    ASSERT_EQ(second & 0xFFFF, 0) << "the same slot";
    ASSERT_NE(second, first);
    // The slot's counter has moved on to 3, so the first handle, which carries 2, no longer
    // matches.
    EXPECT_EQ(CRadar::SlotOfBlipHandle(first), -1);
    EXPECT_EQ(CRadar::SlotOfBlipHandle(second), 0);

    // The stale handle reaches nothing.
    CRadar::SetBlipColour(first, 6);
    CRadar::SetBlipDim(first, 1);
    CRadar::SetBlipSize(first, 5);
    CRadar::SetBlipDisplay(first, BLIP_DISPLAY_NEITHER);
    CRadar::SetBlipSprite(first, 17);
    CRadar::RemoveBlip(first);
    EXPECT_EQ(blip.inUse, 1);
    EXPECT_EQ(blip.colour, 4);
    EXPECT_EQ(blip.bright, 1);
    EXPECT_EQ(blip.size, 1);
    EXPECT_EQ(blip.display, BLIP_DISPLAY_BLIP_ONLY);
    EXPECT_EQ(blip.sprite, 0);

    // The live one does.
    CRadar::SetBlipColour(second, 6);
    CRadar::SetBlipDim(second, 1);
    CRadar::SetBlipSize(second, 5);
    CRadar::SetBlipSprite(second, 17);
    EXPECT_EQ(blip.colour, 6);
    EXPECT_EQ(blip.bright, 0);
    EXPECT_EQ(blip.size, 5);
    EXPECT_EQ(blip.sprite, 17);
    CRadar::SetBlipDim(second, 2);
    EXPECT_EQ(blip.bright, 1) << "anything but 1 makes it bright";

    // The low halves of the first three are 0xFFFF, 32 and 40. The last one names the live slot 0
    // but carries the counter 7 where the slot has 3, so a valid slot number alone is not enough.
    for (int32_t bad : {-1, 32, 0x20000 | 40, 0x70000})
        EXPECT_EQ(CRadar::SlotOfBlipHandle(bad), -1) << bad;
}

// Slot 0 is freed after each add and so is the one reused. Its counter starts at 1 and rises by
// one per add, which makes it 65533 after 65532 rounds.
TEST_F(RadarTest, TheReuseCounterRunsTo65534AndStartsAgainAt1)
{
    int32_t handle = -1;
    for (int32_t n = 0; n < 65532; ++n) {
        handle = CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, BLIP_DISPLAY_BOTH);
        CRadar::RemoveBlip(handle);
    }
    // The cast to unsigned matters: counters from 32768 up set the handle's sign bit, and a signed
    // shift would give a negative number.
    EXPECT_EQ(static_cast<uint32_t>(handle) >> 16, 65533u);
    handle = CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, BLIP_DISPLAY_BOTH);
    EXPECT_EQ(static_cast<uint32_t>(handle) >> 16, 65534u);
    EXPECT_EQ(CRadar::SlotOfBlipHandle(handle), 0);
    CRadar::RemoveBlip(handle);
    handle = CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, BLIP_DISPLAY_BOTH);
    // The counter goes from 65534 straight to 1, so 65535 and 0 never appear in a handle.
    // LoadBlips refuses records with those same two values.
    EXPECT_EQ(static_cast<uint32_t>(handle) >> 16, 1u);
    EXPECT_EQ(CRadar::SlotOfBlipHandle(handle), 0);
}

TEST_F(RadarTest, AFullTableRefusesAndSpritesOutsideTheTableAreRefused)
{
    for (int32_t n = 0; n < CRadar::kNumBlips; ++n)
        ASSERT_NE(CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, BLIP_DISPLAY_BOTH), -1) << n;
    // Both ways of adding a blip report a full table with -1 instead of replacing an older blip.
    EXPECT_EQ(CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, BLIP_DISPLAY_BOTH), -1);
    EXPECT_EQ(CRadar::AddEntityBlip(BLIP_CAR, 5, 0, BLIP_DISPLAY_BOTH), -1);

    const int32_t handle = CRadar::GetBlipHandle(3);
    test::TraceCapture trace;
    // Sprites run from 0 to 20, so 21 is the first one past the end. Each refused call leaves the
    // old sprite in place and writes one trace line, which gives the three counted below.
    for (int16_t sprite : {int16_t(21), int16_t(-1), int16_t(300)}) {
        CRadar::SetBlipSprite(handle, sprite);
        EXPECT_EQ(CRadar::blips[3].sprite, 0) << sprite;
    }
    EXPECT_EQ(trace.Traces().size(), 3u);
    CRadar::SetBlipSprite(handle, 20);
    EXPECT_EQ(CRadar::blips[3].sprite, 20);
}

TEST_F(RadarTest, EntityBlipsMarkTheirEntityAndGoWithIt)
{
    CCar* car = new CCar(0, 2);
    ASSERT_NE(car, nullptr);
    const int32_t carHandle = static_cast<int32_t>(CPools::GetVehicleHandle(car));
    const int32_t a = CRadar::AddEntityBlip(BLIP_CAR, carHandle, 1, BLIP_DISPLAY_BOTH);
    const int32_t b = CRadar::AddEntityBlip(BLIP_CAR, carHandle, 2, BLIP_DISPLAY_BLIP_ONLY);
    // Carries the car's handle number under another type, to show that RemoveEntityBlips matches
    // on type and handle together.
    const int32_t other = CRadar::AddEntityBlip(BLIP_CHAR, carHandle, 2, BLIP_DISPLAY_BLIP_ONLY);
    EXPECT_TRUE(car->flags.hasBlip);
    CRadar::RemoveBlip(a);
    // hasBlip is a single flag and not a count: removing one blip clears it although the second
    // blip on the car is still in use.
    EXPECT_FALSE(car->flags.hasBlip);
    CRadar::RemoveEntityBlips(BLIP_CAR, carHandle);
    // Relies on a removed blip's handle still resolving to its slot. Removal leaves the counter
    // alone, and only the next add to the slot makes the handle stale.
    EXPECT_EQ(CRadar::blips[CRadar::SlotOfBlipHandle(b)].inUse, 0) << "every blip of the type and handle goes";
    EXPECT_EQ(CRadar::blips[CRadar::SlotOfBlipHandle(other)].inUse, 1) << "a blip of another type stays";

    // Initialise clears the flags of the entities the blips named.
    CRadar::AddEntityBlip(BLIP_CAR, carHandle, 1, BLIP_DISPLAY_BOTH);
    EXPECT_TRUE(car->flags.hasBlip);
    // Has to come before the delete, since Initialise finds the car through the blip's handle to
    // clear its flag.
    CRadar::Initialise();
    EXPECT_FALSE(car->flags.hasBlip);
    delete car;
}

TEST_F(RadarTest, ColoursComeFromTheTableOrThePackedValue)
{
    // A loose blip that is not in the table will do, as the colour depends only on the fields
    // passed in.
    RadarBlip blip;
    blip.colour = 2;
    blip.bright = 1;
    EXPECT_EQ(CRadar::GetBlipColour(blip), CRGBA(128, 167, 243, 255));
    blip.bright = 0;
    EXPECT_EQ(CRadar::GetBlipColour(blip), CRGBA(0, 0, 127, 255));
    // A value beyond the table's indices is read as red, green, blue and alpha from the high byte
    // down. The blip is still dim here, yet the packed colour comes back unchanged.
    blip.colour = static_cast<int32_t>(0x11223344u);
    EXPECT_EQ(CRadar::GetBlipColour(blip), CRGBA(0x11, 0x22, 0x33, 0x44));
}

TEST_F(RadarTest, RadarSpaceTurnsWithTheViewAndClampsToTheRim)
{
    // Set by hand, so no player is needed. The first point lies 50 east and 100 north of the
    // centre, which at range 100 gives (0.5, 1.0).
    CRadar::range = 100.0f;
    CRadar::centre = CVector2D(1000.0f, -500.0f);
    CCameraView& view = TheCamera.views[TheCamera.activeView];
    view.mode = PedFollow;
    view.lookDirection = LOOK_AHEAD;
    view.front = CVector(0.0f, 1.0f, 0.0f);  // north: the map is not turned
    CVector2D p = CRadar::WorldToRadar(CVector2D(1050.0f, -400.0f));
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);

    view.front = CVector(1.0f, 0.0f, 0.0f);  // east: east is up on the radar
    p = CRadar::WorldToRadar(CVector2D(1100.0f, -500.0f));
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    // The two conversions must undo each other while the map is turned, not only when north is up.
    const CVector2D back = CRadar::RadarToWorld(CVector2D(0.3f, -0.7f));
    const CVector2D again = CRadar::WorldToRadar(back);
    EXPECT_NEAR(again.x, 0.3f, 1e-5f);
    EXPECT_NEAR(again.y, -0.7f, 1e-5f);

    view.mode = TopDownPed;  // the top-down views never turn it
    // The front still points east from the step above, yet the point 100 east now lands at the
    // right and not at the top.
    p = CRadar::WorldToRadar(CVector2D(1100.0f, -500.0f));
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);

    CVector2D far(3.0f, 4.0f);
    // Returns the length from before the clamp, which tells the caller how far outside the point
    // was: (3, 4) has length 5 and is scaled to (3/5, 4/5). A point inside the rim keeps its
    // value.
    EXPECT_FLOAT_EQ(CRadar::ClampToRadarEdge(far), 5.0f);
    EXPECT_NEAR(far.x, 0.6f, 1e-6f);
    EXPECT_NEAR(far.y, 0.8f, 1e-6f);
    CVector2D near(0.3f, 0.4f);
    EXPECT_FLOAT_EQ(CRadar::ClampToRadarEdge(near), 0.5f);
    EXPECT_FLOAT_EQ(near.x, 0.3f);

    // On a 640 x 448 screen the radar's middle is at (87, 363), its half-axes 47 and 38.
    const CVector2D middle = CRadar::RadarToScreen(CVector2D());
    EXPECT_FLOAT_EQ(middle.x, 87.0f);
    EXPECT_FLOAT_EQ(middle.y, 363.0f);
    const CVector2D rim = CRadar::RadarToScreen(CVector2D(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(rim.x, 134.0f);
    // Radar y points up and screen y points down, so the top of the rim is 363 - 38 = 325, while
    // the right side is 87 + 47 = 134.
    EXPECT_FLOAT_EQ(rim.y, 325.0f);
}

TEST_F(RadarTest, ABlipBeyondTheRimFadesTo128AtFiveTimesTheRange)
{
    const struct
    {
        float distance;
        // Alpha falls in a straight line from 255 at distance 1 to 128 at distance 5 and then
        // stays there. At distance 2 it is three quarters of 255 plus one quarter of 128, so 191 +
        // 32 = 223 once the fraction is dropped.
        int alpha;
    } cases[] = {{0.0f, 255}, {1.0f, 255}, {2.0f, 191 + 32}, {3.0f, 127 + 64}, {5.0f, 128}, {9.0f, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(CRadar::AlphaByDistance(c.distance), c.alpha) << c.distance;
}

TEST_F(RadarTest, LookingBehindInACarTurnsTheMapToTheCarsDirection)
{
    CCar car(0, 2);
    car.matrix.SetRotateZ(0.5f);  // its forward turned from north by 0.5 toward the west
    CCameraView& view = TheCamera.views[TheCamera.activeView];
    view.mode = InVehicle;
    view.targetEntity = &car;
    view.front = CVector(0.0f, -1.0f, 0.0f);  // looking back, south
    view.lookDirection = LOOK_BEHIND;
    const CVector forward = car.matrix.GetForward();
    // The map angle is atan2(-x, y) of the chosen direction. The car's forward is (-sin 0.5, cos
    // 0.5), so the angle is 0.5, far from the one that the camera's southward front would give.
    EXPECT_NEAR(CRadar::GetMapAngle(), std::atan2(-forward.x, forward.y), 1e-5f);

    view.lookDirection = LOOK_AHEAD;
    // The sign of the zero counts: atan2(-0, -1) is -pi while atan2(+0, -1) is +pi, and a
    // comparison by difference would see the two as 2 pi apart.
    EXPECT_NEAR(CRadar::GetMapAngle(), std::atan2(-0.0f, -1.0f), 1e-5f) << "ahead: the camera's front";

    // A following view looking aside turns it toward its target from its source; without a target,
    // by its front.
    view.mode = CarFollow;
    view.lookDirection = LOOK_LEFT;
    // With the source 10 east of the car, the direction to the target is west, (-1, 0), and the
    // angle is atan2(1, 0), a quarter turn.
    view.source = car.matrix.GetPosition() + CVector(10.0f, 0.0f, 0.0f);
    EXPECT_NEAR(CRadar::GetMapAngle(), std::atan2(1.0f, 0.0f), 1e-5f);
    // Tests the fallback to the front, and also takes the stack car out of the camera before the
    // car is destroyed at the end of the body.
    view.targetEntity = nullptr;
    EXPECT_NEAR(CRadar::GetMapAngle(), std::atan2(-0.0f, -1.0f), 1e-5f);
}

TEST_F(RadarTest, TheRangeGrowsWithTheSpeedOfThePlayersVehicle)
{
    CPlayerPed player;
    CCar car(0, 2);
    gPlayers[0].ped = &player;
    CRadar::UpdateRangeAndCentre();
    EXPECT_FLOAT_EQ(CRadar::range, 120.0f) << "on foot";
    player.m_bInVehicle = 1;
    player.m_pVehicle = &car;
    // The range stays at 120 for low speeds and at 350 from 0.9 up. The value at 0.6 is halfway
    // between them, (120 + 350) / 2 = 235, which pins the straight line in the middle.
    const struct
    {
        float speed;
        float range;
    } cases[] = {{0.0f, 120.0f}, {0.2f, 120.0f}, {0.6f, 235.0f}, {0.9f, 350.0f}, {1.0f, 350.0f}};
    for (const auto& c : cases) {
        car.moveSpeed = CVector(0.0f, c.speed, 0.0f);
        CRadar::UpdateRangeAndCentre();
        EXPECT_NEAR(CRadar::range, c.range, 0.01f) << c.speed;
    }
    // The player and the car are locals and TearDown runs only after they are gone, so the links
    // between them and the global pointer are cut here.
    player.m_bInVehicle = 0;
    player.m_pVehicle = nullptr;
    gPlayers[0].ped = nullptr;
}

TEST_F(RadarTest, TheNineTilesAroundTheCentreAreAskedForAndTheOthersLetGo)
{
    CTexDictionaryStore::Init();
    for (int tile = 0; tile < CRadar::kNumTiles; ++tile) {
        // Seven characters and the terminating zero fill the buffer exactly, as in "radar63".
        char name[8];
        std::snprintf(name, sizeof name, "radar%02d", tile);
        ASSERT_GE(CTexDictionaryStore::AddSlot(name), 0);
    }
    // The streamer's records start from these slots, not from whatever an earlier game left
    // loaded in them.
    CModelStreamer::Init();
    // The tile slots did not exist yet when SetUp initialised the radar, so it is done again now
    // that they do.
    CRadar::Initialise();
    // Column floor(2250 * 0.002) = 4, row ceil(7 - 1300 * 0.002) = 5.
    EXPECT_EQ(CRadar::GetTileColumn(250.0f), 4);
    EXPECT_EQ(CRadar::GetTileRow(-700.0f), 5);
    const int32_t farTile = CRadar::GetTileStreamingId(0, 0);
    // Marks a distant tile as kept beforehand, so the loop below shows that the request lets go of
    // old tiles as well as asking for new ones.
    CModelStreamer::records[farTile].flags = STREAMFLAGS_GAME_KEEP;
    CRadar::RequestMapTiles(CVector(250.0f, -700.0f, 0.0f));
    for (int32_t j = 0; j < 8; ++j) {
        for (int32_t i = 0; i < 8; ++i) {
            const CStreamingRecord& record = CModelStreamer::records[CRadar::GetTileStreamingId(i, j)];
            // Columns 3 to 5 and rows 4 to 6 are near, nine tiles in all; the remaining ones must
            // carry neither flag.
            const bool near = std::abs(i - 4) <= 1 && std::abs(j - 5) <= 1;
            EXPECT_EQ((record.flags & STREAMFLAGS_GAME_KEEP) != 0, near) << i << "," << j;
            EXPECT_EQ((record.flags & STREAMFLAGS_PRIORITY) != 0, near) << i << "," << j;
        }
    }
    // The grid is 8 by 8, so column 8 is the first outside it and has no streaming id.
    EXPECT_EQ(CRadar::GetTileStreamingId(8, 0), -1);
    CRadar::RemoveAllMapTiles();
    for (int32_t tile = 0; tile < CRadar::kNumTiles; ++tile)
        EXPECT_EQ(CModelStreamer::records[CTexDictionaryStore::kFirstStreamingId + CRadar::tileSlots[tile]].flags &
                      STREAMFLAGS_GAME_KEEP,
                  0)
            << tile;
    CModelStreamer::Init();
    CTexDictionaryStore::Shutdown();
}

// ---- the save block ---------------------------------------------------------------------------------

TEST_F(RadarTest, SavedBlipsComeBackWithTheirHandlesAndTheirEntitiesFlags)
{
    CCar* car = new CCar(0, 2);
    const int32_t carHandle = static_cast<int32_t>(CPools::GetVehicleHandle(car));
    const int32_t point = CRadar::AddPositionBlip(BLIP_CONTACT_POINT, 1.5f, -2.5f, 3.5f, 5, BLIP_DISPLAY_BOTH);
    const int32_t onCar = CRadar::AddEntityBlip(BLIP_CAR, carHandle, static_cast<int32_t>(0x10203040u), 2);
    CRadar::SetBlipSprite(point, 17);
    CRadar::SetBlipSize(onCar, 3);
    CRadar::SetBlipDim(onCar, 1);
    // Leaves a slot that is free but has been used, to check that the block carries counters for
    // free slots too.
    CRadar::RemoveBlip(CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, 3));  // slot 2 free with counter 2

    uint8_t block[CRadar::kSaveBlockSize + 10];
    uint32_t length = 0;
    // One byte too little room is refused. The buffer below has room to spare, and length reports
    // the bytes actually written.
    EXPECT_FALSE(CRadar::SaveBlips(block, CRadar::kSaveBlockSize - 1, length));
    ASSERT_TRUE(CRadar::SaveBlips(block, sizeof block, length));
    ASSERT_EQ(length, 1544u);
    EXPECT_EQ(std::memcmp(block, "RDR\0", 4), 0);
    // The header is a 4-byte tag and then the size of the records without the header, low byte
    // first: 1544 - 8 = 1536. Record offsets in the next lines therefore start at byte 8.
    EXPECT_EQ(block[4] | block[5] << 8, 1536);
    EXPECT_EQ(block[8 + 44], 17) << "slot 0's sprite at offset 44";
    EXPECT_EQ(block[8 + 32], 2) << "its counter at offset 32";

    // Empties the table, so that whatever is found after the load can only have come from the
    // block. The car stays alive and keeps its handle, which lets the load set its flag again.
    CRadar::Initialise();
    EXPECT_FALSE(car->flags.hasBlip);
    ASSERT_TRUE(CRadar::LoadBlips(block, length));
    EXPECT_EQ(CRadar::SlotOfBlipHandle(point), 0);
    EXPECT_EQ(CRadar::SlotOfBlipHandle(onCar), 1);
    EXPECT_TRUE(car->flags.hasBlip);
    const RadarBlip& p = CRadar::blips[0];
    EXPECT_EQ(p.type, BLIP_CONTACT_POINT);
    EXPECT_EQ(p.colour, 5);
    EXPECT_FLOAT_EQ(p.worldPosition.y, -2.5f);
    EXPECT_EQ(p.sprite, 17);
    const RadarBlip& c = CRadar::blips[1];
    EXPECT_EQ(static_cast<uint32_t>(c.colour), 0x10203040u);
    EXPECT_EQ(c.entityHandle, carHandle);
    EXPECT_EQ(c.size, 3);
    EXPECT_EQ(c.bright, 0);
    EXPECT_EQ(CRadar::blips[2].inUse, 0);
    EXPECT_EQ(CRadar::blips[2].counter, 2);
    // The saved counter goes on from 2, so handles given out before the save cannot match a blip
    // added after the load.
    EXPECT_NE(CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, 3) >> 16, 2) << "a new blip takes a new counter";
    CRadar::Initialise();
    delete car;
}

// Both saved blips are valid and the damage in the accepted cases falls in the first record. One
// blip left thus means that only the bad record was dropped, two that nothing was, and none that
// the block was refused.
TEST_F(RadarTest, BadRadarBlocksAreRefusedWholeAndBadRecordsCleared)
{
    CRadar::AddPositionBlip(BLIP_COORD, 7.0f, 8.0f, 9.0f, 1, BLIP_DISPLAY_BOTH);
    CRadar::AddPositionBlip(BLIP_COORD, 7.0f, 8.0f, 9.0f, 1, BLIP_DISPLAY_BOTH);
    uint8_t good[CRadar::kSaveBlockSize];
    uint32_t length = 0;
    ASSERT_TRUE(CRadar::SaveBlips(good, sizeof good, length));

    const auto put16 = [](uint8_t* at, int value) {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
    };
    const struct
    {
        const char* what;
        uint32_t length;
        // Offsets are written as 8 for the header plus the field's place in the first record: type
        // at 4, counter at 32, in-use byte at 35, display at 42 and sprite at 44.
        int offset;  // of the changed bytes, -1 none
        int value;
        int width;  // 1, 2 or 4 bytes
        bool accepted;
        int blipsLeft;
    } cases[] = {
        {"a wrong tag", CRadar::kSaveBlockSize, 0, 'X', 1, false, 0},
        {"a wrong size field", CRadar::kSaveBlockSize, 4, 1535, 4, false, 0},
        {"a short block", CRadar::kSaveBlockSize - 1, -1, 0, 0, false, 0},
        {"a block of 8 bytes", 8, -1, 0, 0, false, 0},
        {"a type of 6", CRadar::kSaveBlockSize, 8 + 4, 6, 4, true, 1},
        {"a type of -1", CRadar::kSaveBlockSize, 8 + 4, -1, 4, true, 1},
        {"a display of 4", CRadar::kSaveBlockSize, 8 + 42, 4, 2, true, 1},
        {"a sprite of 21", CRadar::kSaveBlockSize, 8 + 44, 21, 2, true, 1},
        {"a sprite of -3", CRadar::kSaveBlockSize, 8 + 44, -3, 2, true, 1},
        {"a counter of 0", CRadar::kSaveBlockSize, 8 + 32, 0, 2, true, 1},
        {"a counter of 65535", CRadar::kSaveBlockSize, 8 + 32, 65535, 2, true, 1},
        {"an in-use byte of 2", CRadar::kSaveBlockSize, 8 + 35, 2, 1, true, 1},
        {"the good block", CRadar::kSaveBlockSize, -1, 0, 0, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t block[CRadar::kSaveBlockSize];
        // Each case damages a fresh copy, so no change carries over to the next one.
        std::memcpy(block, good, sizeof block);
        if (c.width == 1)
            block[c.offset] = static_cast<uint8_t>(c.value);
        else if (c.width == 2)
            put16(block + c.offset, c.value);
        else if (c.width == 4) {
            put16(block + c.offset, c.value & 0xFFFF);
            put16(block + c.offset + 2, (c.value >> 16) & 0xFFFF);
        }
        // A refused block leaves the table empty and does not keep what was there, which only
        // shows if a blip is present before the load.
        CRadar::AddPositionBlip(BLIP_COORD, 0, 0, 0, 0, 3);  // something for the load to clear
        test::TraceCapture trace;
        EXPECT_EQ(CRadar::LoadBlips(block, c.length), c.accepted);
        // A refused block is traced, while a bad record inside an accepted block is cleared
        // without a trace.
        EXPECT_EQ(trace.Traces().empty(), c.accepted);
        int inUse = 0;
        for (const RadarBlip& blip : CRadar::blips) {
            // Adds the raw bytes, so an in-use value of 2 that got through would spoil the sum as
            // well as a surviving blip would.
            inUse += blip.inUse;
            EXPECT_TRUE(blip.sprite >= 0 && blip.sprite <= 20);
        }
        EXPECT_EQ(inUse, c.blipsLeft);
    }
}

// ---- drawing on the null device ---------------------------------------------------------------------

class RadarDrawTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        Start();
        CRadar::Initialise();
        // With the player at the origin and the view to the north, a blip's world position divided
        // by the range is its radar position.
        player.matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        gPlayers[0].ped = &player;
        CCameraView& view = TheCamera.views[TheCamera.activeView];
        view.mode = PedFollow;
        view.front = CVector(0.0f, 1.0f, 0.0f);
        TheCamera.letterboxOn = 0;
        CTheScripts::areaDebug = 0;
        CWorldMarkers::Init();
    }
    void TearDown() override
    {
        CWorldMarkers::Init();
        CWorldMarkers::Shutdown();
        CTheScripts::Shutdown();
        CRadar::Initialise();
        // The table points at this fixture's own player, which is destroyed after TearDown, so the
        // pointer is dropped here.
        gPlayers[0].Clear();
        ScreenFixture::TearDown();
    }

    // The untextured rectangles drawn but for the white sprites (which have no textures here), as
    // (box, colour) pairs.
    struct Square
    {
        test::DrawBox box;
        uint32_t colour;
    };
    // The mask compares only the low 24 bits, so white is left out whatever its alpha. Asking for
    // four vertices keeps out the eight-vertex fans of the corner mask.
    static std::vector<Square> Squares()
    {
        std::vector<Square> squares;
        for (const kit::NullDrawRecord& draw : Draws())
            if (!draw.textured && draw.primitive == kit::PrimitiveType::TriFan && draw.vertexCount == 4 &&
                (draw.colours[0] & 0xFFFFFFu) != 0xFFFFFFu)
                squares.push_back({test::BoxOf(draw), draw.colours.empty() ? 0u : draw.colours[0]});
        return squares;
    }

    // One marker in the world may take several entries, so the tests only ask whether the count is
    // zero.
    static int PlacedMarkers()
    {
        int placed = 0;
        for (const CWorldMarker& marker : CWorldMarkers::markers)
            placed += marker.type != CWorldMarkers::kFree;
        return placed;
    }

    CPlayerPed player;
};

TEST_F(RadarDrawTest, TraceBlipsSitOnTheRadarInThreePassesAndContactsHideOnMissions)
{
    // At range 120 (on foot): a point 60 north is half way up; one 600 east sits on the rim.
    const int32_t north = CRadar::AddPositionBlip(BLIP_COORD, 0.0f, 60.0f, 0.0f, 4, BLIP_DISPLAY_BLIP_ONLY);
    // 600 / 120 is 5, far outside the rim, so the clamp moves the blip to x = 87 + 47 = 134.
    // AlphaByDistance gives 128 at that distance, but a contact point is drawn with alpha 255.
    const int32_t east = CRadar::AddPositionBlip(BLIP_CONTACT_POINT, 600.0f, 0.0f, 0.0f, 1, BLIP_DISPLAY_BOTH);
    CRadar::AddPositionBlip(BLIP_COORD, 0.0f, 0.0f, 0.0f, 3, BLIP_DISPLAY_MARKER_ONLY);  // not on the radar
    CRadar::SetBlipSize(north, 2);
    // DrawMarkers uses the range and centre as it finds them, so they have to be set before it is
    // called on its own.
    CRadar::UpdateRangeAndCentre();  // as the map sets it before the markers
    kit::ClearNullDeviceDraws();
    CRadar::DrawMarkers();
    std::vector<Square> squares = Squares();
    ASSERT_EQ(squares.size(), 4u) << "a black square and a colour square for each radar blip";
    // Centre (87, 363 - 19) for the north blip: black 3 px about it, yellow 2 px.
    EXPECT_FLOAT_EQ(squares[0].box.left, 84.0f);
    EXPECT_FLOAT_EQ(squares[0].box.bottom, 347.0f);
    EXPECT_EQ(squares[0].colour, kit::PackColour(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(squares[1].box.left, 85.0f);
    EXPECT_FLOAT_EQ(squares[1].box.top, 342.0f);
    EXPECT_EQ(squares[1].colour, kit::PackColour(255, 255, 0, 255));
    // The contact point on the rim, at (134, 363), in full colour.
    EXPECT_FLOAT_EQ(squares[3].box.left, 133.0f);
    EXPECT_FLOAT_EQ(squares[3].box.top, 362.0f);
    EXPECT_EQ(squares[3].colour, kit::PackColour(95, 160, 106, 255));

    // A sprite blip comes in the first pass, before the trace blips.
    CRadar::SetBlipSprite(east, CRadar::RADAR_SPRITE_SAVE);
    kit::ClearNullDeviceDraws();
    CRadar::DrawMarkers();
    squares = Squares();
    // The sprite is drawn in white and Squares leaves it out, so only the north blip's black and
    // yellow squares remain.
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_EQ(squares[1].colour, kit::PackColour(255, 255, 0, 255));

    // On a mission the contact point is neither on the radar nor marked in the world.
    CRadar::SetBlipSprite(east, 0);
    // The flag is an offset into the script space, and a mission is on while the cell at that
    // offset is not zero, so both have to be set.
    CTheScripts::onMissionFlag = 100;
    CScriptThread::WriteCell(CTheScripts::scriptSpace + 100, 1);
    kit::ClearNullDeviceDraws();
    CRadar::DrawMarkers();
    EXPECT_EQ(Squares().size(), 2u);
    CRadar::DrawBlipMarkers();
    // The marker-only BLIP_COORD blip places nothing in the world either; otherwise the count
    // would not be zero.
    EXPECT_EQ(PlacedMarkers(), 0);
    // Ends the mission by dropping the script state, after which the contact point gets its marker
    // again.
    CTheScripts::Shutdown();
    CRadar::DrawBlipMarkers();
    EXPECT_GT(PlacedMarkers(), 0) << "the contact point's marker set";

    // With the letterbox on nothing is drawn.
    TheCamera.letterboxOn = 1;
    kit::ClearNullDeviceDraws();
    CRadar::DrawMarkers();
    CRadar::DrawMap();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(RadarDrawTest, TheCornerMaskFillsTheFourCornersWithDepth)
{
    CRadar::DrawMap();
    int fans = 0;
    for (const kit::NullDrawRecord& draw : Draws()) {
        if (draw.primitive != kit::PrimitiveType::TriFan)
            continue;
        ++fans;
        EXPECT_EQ(draw.vertexCount, 8);
        EXPECT_FALSE(draw.textured);
        EXPECT_EQ(draw.states[kit::RenderState::ZWriteEnable], 1u);
        const test::DrawBox box = test::BoxOf(draw);
        // The bounds are the radar's box: 87 - 47 and 87 + 47 across, 363 - 38 and 363 + 38 down,
        // with a little slack for rounding.
        EXPECT_GE(box.left, 40.0f - 0.01f);
        EXPECT_LE(box.right, 134.0f + 0.01f);
        EXPECT_GE(box.top, 325.0f - 0.01f);
        EXPECT_LE(box.bottom, 401.0f + 0.01f);
    }
    EXPECT_EQ(fans, 4) << "no tile is loaded, so only the four corners";
}

}  // namespace
