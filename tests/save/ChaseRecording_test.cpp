// The chase recordings: the scene's cars made from its table (a model that cannot load, a slot
// without a file), the poses by chase time with their blends, the pause, the end of the
// playback at 80 s, jumps and their colours, the health floor, files that are short or hold no
// place, slots outside the table, a second start, released, removed and destroyed cars, the
// roads whose collision stays; and the remote-controlled car on the ground with the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Pool.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "save/ChaseRecording.h"
#include "support/ChaseFileWriter.h"
#include "support/SectorListings.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/EntityWatchPool.h"
#include "world/PhysicsFixture.h"

namespace {

// The table's models the fixture can load: slot 0's, slot 1's, slots 4, 16 and 19's, slots 14
// and 18's. Of the others 105 cannot be read and 92, 130 and 96 are no vehicle models.
constexpr int32_t kLeaderModel = 116;
constexpr int32_t kSecondModel = 117;
constexpr int32_t kTaxiModel = 110;
constexpr int32_t kPaintedModel = 111;
// SetUp adds each of these as a car model and marks it loaded, so a start can make cars of them
// without reading an archive.
constexpr int32_t kLoadedModels[] = {kLeaderModel, kSecondModel, kTaxiModel, kPaintedModel};
constexpr int32_t kUnreadableModel = 105;
constexpr int32_t kFloorModel = 40;

// None of these colours is in slot 0's table entry (2, 1), so a car wearing one of the pairs must
// have been repainted during the playback.
constexpr uint8_t kLeaderPairs[][2] = {{20, 21}, {22, 23}, {24, 25}};

// Counts the pool's used spaces rather than the filled slots, so a car that was made but dropped
// by its slot still shows up.
int32_t VehicleCount()
{
    return CPools::GetVehiclePool()->GetNoOfUsedSpaces();
}

// Runs the chase in a small physics world with hand-made models and path files in a temporary
// folder. A test writes its files first, because the start reads them, then calls StartPlaying and
// moves on with Frame, which advances the time by a step, or PoseAt, which sets the time outright.
// Car looks into the playback's own slots, so a test sees at once when a slot is emptied. TearDown
// cleans up the scene before the world goes.
class ChaseRecordingTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the set-up would run on without a complete world.
        if (HasFatalFailure())
            return;
        CModelStreamer::Init();
        CHandlingTable::Init();
        CTraffic::Init();
        CCar::Init();
        CChaseRecording::Init();
        for (int32_t id : kLoadedModels) {
            CVehicleModelInfo* info = CModelInfoStore::AddVehicleModel(id);
            ASSERT_NE(info, nullptr);
            info->vehicleKind = VEHICLE_KIND_CAR;
            CModelStreamer::records[id].loadState = STREAMSTATE_LOADED;
        }
        // Slots 6 and 10's model has an archive entry that cannot be read.
        CVehicleModelInfo* unreadable = CModelInfoStore::AddVehicleModel(kUnreadableModel);
        ASSERT_NE(unreadable, nullptr);
        unreadable->vehicleKind = VEHICLE_KIND_CAR;
        CModelStreamer::SetImagePosition(kUnreadableModel, 1, 1);
        // The remote car's model has a box from 0.5 below its origin.
        auto* box = new CColModel();
        // The lowest point is 0.5 below the origin, so on a floor at z = 0 the car's origin comes
        // to rest at z = 0.5.
        box->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        box->boundingSphere.Set(2.5f, CVector(), 0, 0);
        CModelInfoStore::GetModelInfo(kSecondModel)->SetColModel(box, true);
        auto* leader = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kLeaderModel));
        // numColourPairs is both the place to write and the count: each pass fills the next free
        // entry and then counts it, so the pairs follow any that are already there.
        for (const auto& pair : kLeaderPairs) {
            leader->primaryColours[leader->numColourPairs] = pair[0];
            leader->secondaryColours[leader->numColourPairs] = pair[1];
            leader->numColourPairs++;
        }
        mFolder.MakeFolder("data/paths");
        // The chase runs on the unclipped step. It starts at zero so that no chase time passes
        // until a test asks for it through Frame.
        CTimer::timeStep = 1.0f;
        CTimer::timeStepNonClipped = 0.0f;
    }

    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave its scene standing. Its cars have to go
        // while the world and the pools still exist, so this comes first and the base TearDown
        // last.
        CChaseRecording::CleanUpChaseScene();
        CChaseRecording::Shutdown();
        for (CPlayerState& record : gPlayers)
            record.Clear();
        CTraffic::Shutdown();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        PhysicsWorld::TearDown();
    }

    // The bytes go out exactly as given, which lets a test write a file that is cut short or
    // empty. An earlier file of the same slot is replaced.
    void WritePath(int32_t slot, const std::string& bytes)
    {
        // The longest name, with slot -2147483648, takes 31 characters and the terminator, so 64
        // is ample.
        char name[64];
        std::snprintf(name, sizeof(name), "data/paths/chase%d.dat", slot);
        mFolder.WriteFile(name, bytes);
    }
    // Slot 0 drives east from (0, 0, 10) at 0.5 a frame, slot 4 north from (100, 0, 10) at 1 a frame.
    void WriteTwoPaths()
    {
        // The playback shows 15 frames a second. Slot 0 therefore covers 7.5 units a second and
        // slot 4 covers 15, which is where the expected places in the tests come from.
        WritePath(0, test::WriteChaseFile(test::StraightChasePath(0.0f, 0.0f, 10.0f, 0.5f, 0.0f)));
        WritePath(4, test::WriteChaseFile(test::StraightChasePath(100.0f, 0.0f, 10.0f, 0.0f, 1.0f)));
    }

    // Started, and the first frame of the playback seen (the scene begins to play).
    static void StartPlaying()
    {
        // The files must be written before this call. A path written later is not seen until the
        // next start.
        CChaseRecording::StartChaseScene(1.0f);
        // This first update moves the state from starting to playing. It neither advances the time
        // nor poses a car, so the table places still hold afterwards.
        CChaseRecording::PlaybackUpdate();
    }
    // One frame of `steps` unclipped step units.
    static void Frame(float steps)
    {
        // At speed 1, 50 units make one second of chase time. The step stays set after the call,
        // so each use of Frame gives its own.
        CTimer::timeStepNonClipped = steps;
        CChaseRecording::PlaybackUpdate();
    }
    // The playback posed at that chase time.
    static void PoseAt(float seconds)
    {
        // The time is written directly and the update runs with a zero step, so the pose is for
        // exactly this time. The scene must already be playing, since an update in the starting
        // state poses nothing.
        CChaseRecording::chaseTime = seconds;
        Frame(0.0f);
    }
    // Null for an empty slot. An index outside the table is not checked here.
    static CVehicle* Car(int32_t slot) { return CChaseRecording::cars[slot]; }
};

// The ASSERT leaves this helper and not the test that called it. A test that goes on to use the
// car itself needs its own check for null.
void ExpectAt(const CVehicle* car, const CVector& at, float tolerance = 1e-3f)
{
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(car->matrix.position.x, at.x, tolerance);
    EXPECT_NEAR(car->matrix.position.y, at.y, tolerance);
    EXPECT_NEAR(car->matrix.position.z, at.z, tolerance);
}

// ---- the scene's cars -------------------------------------------------------------------------------

TEST_F(ChaseRecordingTest, StartMakesTheTableCarsThatLoadAndReadsTheirPaths)
{
    WriteTwoPaths();
    // The capture has to exist before the start, because the messages about missing cars come
    // while the scene is made.
    test::TraceCapture traces;
    // A speed other than the 1 used elsewhere shows that the argument is stored and not replaced
    // by a default.
    CChaseRecording::StartChaseScene(2.5f);
    EXPECT_EQ(CChaseRecording::state, CChaseRecording::kStarting);
    EXPECT_FLOAT_EQ(CChaseRecording::speed, 2.5f);
    EXPECT_FLOAT_EQ(CChaseRecording::chaseTime, 0.0f);

    // Slots 0, 1, 4, 14, 16, 18 and 19 have models that load; 2, 3, 6, 7, 10 and 11 do not.
    struct Expected
    {
        int32_t slot;
        int32_t model;
        CVector at;
        // In degrees, as opposed to the radians of the matrix and of the remote-controlled car
        // below.
        float headingDegrees;
        uint8_t colour1, colour2;
    };
    // These are the table's places and colours, not those of the recordings: slot 0's path begins
    // at (0, 0, 10), yet the car stands at its table place until the first pose.
    const Expected made[] = {
        {0, kLeaderModel, {273.5422f, -1167.1907f, 24.9906f}, 63.0f, 2, 1},
        {1, kSecondModel, {231.1783f, -1388.8322f, 25.9782f}, 90.0f, 2, 1},
        {4, kTaxiModel, {184.3156f, -1473.2510f, 25.9782f}, 0.0f, 6, 6},
        {14, kPaintedModel, {402.6081f, -917.4963f, 37.3810f}, 90.0f, 34, 1},
        {16, kTaxiModel, {-33.4962f, -938.4563f, 25.9781f}, 266.0f, 6, 6},
        {18, kPaintedModel, {49.3631f, -987.6050f, 25.9781f}, 0.0f, 51, 1},
        {19, kTaxiModel, {179.0049f, -1154.6686f, 25.9781f}, 0.0f, 6, 76},
    };
    int32_t cars = 0;
    for (int32_t slot = 0; slot < CChaseRecording::kNumSlots; slot++)
        cars += Car(slot) != nullptr ? 1 : 0;
    EXPECT_EQ(cars, static_cast<int32_t>(std::size(made)));
    // As many used pool spaces as filled slots: a model that failed has left no stray car behind.
    EXPECT_EQ(VehicleCount(), cars);
    for (const Expected& e : made) {
        SCOPED_TRACE(e.slot);
        CVehicle* car = Car(e.slot);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->modelIndex, e.model);
        EXPECT_EQ(car->status, STATUS_PLAYBACK);
        EXPECT_EQ(car->m_nCreationType, VEHICLE_CREATION_MISSION);
        EXPECT_EQ(car->m_pDriver, nullptr);
        ExpectAt(car, e.at);
        // A heading of 0 faces +y and turns anticlockwise: 90 degrees gives forward (-1, 0), hence
        // the minus sign on the sine below.
        const float heading = e.headingDegrees * 0.0174533f;
        EXPECT_NEAR(car->matrix.forward.x, -std::sin(heading), 1e-5f);
        EXPECT_NEAR(car->matrix.forward.y, std::cos(heading), 1e-5f);
        EXPECT_EQ(car->m_nPrimaryColour, e.colour1);
        EXPECT_EQ(car->m_nSecondaryColour, e.colour2);
        EXPECT_FALSE(car->entryInfo.IsEmpty()) << "in the world";
    }
    // Paths for the slots with a file, none for slot 1 (no file) or the empty slots.
    for (int32_t slot = 0; slot < CChaseRecording::kNumSlots; slot++)
        EXPECT_EQ(CChaseRecording::paths[slot] != nullptr, slot == 0 || slot == 4) << slot;
    // The two messages tell the failures apart: 105 is a vehicle model whose archive entry cannot
    // be read, while 92 was not added as a vehicle at all.
    EXPECT_TRUE(traces.HasTrace("ChaseRecording: model 105 could not be loaded; no chase car\n"));
    EXPECT_TRUE(traces.HasTrace("ChaseRecording: model 92 is no vehicle; no chase car\n"));
    // Reading the paths must leave the root as the current directory, or later relative file names
    // would be looked up in the wrong folder.
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

TEST_F(ChaseRecordingTest, PlaybackBeginsTheFrameAfterTheStart)
{
    WriteTwoPaths();
    CChaseRecording::StartChaseScene(1.0f);
    // 50 units would be a full second of chase time, but the first update just changes the state:
    // the time stays 0 and the car stays at its table place.
    Frame(50.0f);
    EXPECT_EQ(CChaseRecording::state, CChaseRecording::kPlaying);
    EXPECT_FLOAT_EQ(CChaseRecording::chaseTime, 0.0f);
    ExpectAt(Car(0), {273.5422f, -1167.1907f, 24.9906f});
    // Taken before the first pose, while the car is still listed around its table place.
    const std::vector<test::SectorListing> before = test::ListingsOf(Car(0));
    Frame(0.0f);
    ExpectAt(Car(0), {0.0f, 0.0f, 10.0f});
    ExpectAt(Car(4), {100.0f, 0.0f, 10.0f});
    // The posed car is listed in the sectors of its new place, and no longer in those it left.
    const std::vector<test::SectorListing> after = test::ListingsOf(Car(0));
    // With an empty list the loop below would check nothing and pass for a car that is in no
    // sector.
    ASSERT_FALSE(after.empty());
    bool home = false;
    for (const test::SectorListing& listing : after) {
        home = home || (listing.x == CWorld::GetSectorX(0.0f) && listing.y == CWorld::GetSectorY(0.0f));
        // The two places are more than a thousand units apart in y, so their sectors cannot
        // overlap. A shared listing would be a stale one that the move failed to take out.
        for (const test::SectorListing& old : before)
            EXPECT_FALSE(listing == old);
    }
    EXPECT_TRUE(home);
    // Slot 1 has no path and stands where it was made.
    ExpectAt(Car(1), {231.1783f, -1388.8322f, 25.9782f});
}

// ---- poses --------------------------------------------------------------------------------------

// Slot 0 along a curve: frame k at (0.5 k, 0.01 k^2, 10), its heading turned 0.001 k, its speed
// and pedals changing with k.
std::vector<test::ChaseFrameRecord> CurvedPath()
{
    // The straight path supplies x, z and the up axis. The loop replaces what has to vary from
    // frame to frame.
    std::vector<test::ChaseFrameRecord> frames = test::StraightChasePath(0.0f, 0.0f, 10.0f, 0.5f, 0.0f);
    for (size_t k = 0; k < frames.size(); k++) {
        const float kf = static_cast<float>(k);
        const float heading = 0.001f * kf;
        test::ChaseFrameRecord& f = frames[k];
        // The growing steps make a wrong frame or fraction show. At frame 600 with fraction 0.3, y
        // lies between 3600 and 3612.01, at about 3603.6, far outside the test's tolerance of 0.02
        // from either frame.
        f.position[1] = 0.01f * kf * kf;
        // Forward and right stay at right angles: -sin * cos + cos * sin is 0 for each k.
        f.forward[0] = -std::sin(heading);
        f.forward[1] = std::cos(heading);
        f.right[0] = std::cos(heading);
        f.right[1] = std::sin(heading);
        f.velocity[0] = 0.15f;
        f.velocity[1] = 0.0001f * kf;
        f.steer = 0.3f;
        f.gas = 0.5f;
        f.brake = 0.25f;
        // The odd frames have the handbrake on, so the flag tells which of two neighbouring frames
        // supplied the controls.
        f.handbrake = k % 2 == 1;
    }
    return frames;
}

TEST_F(ChaseRecordingTest, PosesBlendTheTwoFramesAroundTheChaseTime)
{
    const std::vector<test::ChaseFrameRecord> path = CurvedPath();
    WritePath(0, test::WriteChaseFile(path));
    StartPlaying();
    struct Case
    {
        float seconds;
        int32_t frame;   // the frame applied
        float fraction;  // toward the next one; -1 parked on the last frame
    };
    // The frame is the whole part of seconds * 15 and the fraction is the rest: 1.1 s gives 16.5,
    // so frame 16 and half way to 17; 40.02 s gives 600.3. 79.93 s gives 1198.95 and still blends,
    // while 79.94 s gives 1199.1, which is past the last frame, so the car is parked.
    const Case cases[] = {
        {0.0f, 0, 0.0f},       {1.0f, 15, 0.0f},       {1.1f, 16, 0.5f},  {2.0f, 30, 0.0f},
        {40.02f, 600, 0.3f},   {79.9f, 1198, 0.5f},    {79.93f, 1198, 0.95f},
        {79.94f, 1199, -1.0f}, {80.0f, 1199, -1.0f},   {95.0f, 1199, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        PoseAt(c.seconds);
        const CVehicle* car = Car(0);
        const test::ChaseFrameRecord& at = path[c.frame];
        if (c.fraction < 0.0f) {
            // At rest on the last frame, slot 0 lifted by 0.2, standing still.
            ExpectAt(car, {at.position[0], at.position[1], at.position[2] + 0.2f}, 2e-3f);
            // The recorded last frame has gas 0.5, brake 0.25, the handbrake on (1199 is odd) and
            // a speed of its own. The zeros here therefore come from the parking and not from the
            // file. The steering angle does keep its recorded value.
            EXPECT_EQ(car->m_fGasPedal, 0.0f);
            EXPECT_EQ(car->m_fBrakePedal, 0.0f);
            EXPECT_FALSE(car->m_bHandbrake);
            EXPECT_EQ(car->moveSpeed.Magnitude(), 0.0f);
            EXPECT_NEAR(car->m_fSteerAngle, 0.3f, 0.05f);
            // A parked case has no next frame: path[1200] would lie beyond the end of the vector.
            continue;
        }
        const test::ChaseFrameRecord& next = path[c.frame + 1];
        const float f = c.fraction;
        auto blend = [f](float a, float b) { return a + (b - a) * f; };
        ExpectAt(car,
                 {blend(at.position[0], next.position[0]), blend(at.position[1], next.position[1]),
                  blend(at.position[2], next.position[2])},
                 0.02f);
        // The axes as stored (to 1/127), blended the same way.
        EXPECT_NEAR(car->matrix.forward.x, blend(at.forward[0], next.forward[0]), 0.01f);
        EXPECT_NEAR(car->matrix.right.y, blend(at.right[1], next.right[1]), 0.01f);
        EXPECT_NEAR(car->matrix.up.z, 1.0f, 0.02f);
        // The controls are the frame's own, not blended.
        EXPECT_NEAR(car->moveSpeed.x, 0.15f, 1e-4f);
        EXPECT_NEAR(car->moveSpeed.y, 0.0001f * static_cast<float>(c.frame), 1e-4f);
        // Although the recorded heading turns from frame to frame, the posed car gets no turn
        // speed of its own.
        EXPECT_EQ(car->turnSpeed.Magnitude(), 0.0f);
        EXPECT_NEAR(car->m_fSteerAngle, 0.3f, 0.05f);
        EXPECT_NEAR(car->m_fGasPedal, 0.5f, 0.01f);
        EXPECT_NEAR(car->m_fBrakePedal, 0.25f, 0.01f);
        EXPECT_EQ(car->m_bHandbrake, c.frame % 2 == 1);
    }
}

TEST_F(ChaseRecordingTest, ChaseTimeRunsOnTheUnclippedStepAndHoldsWhilePaused)
{
    WriteTwoPaths();
    StartPlaying();
    CTimer::timeStep = 3.0f;  // the ceiling of a long frame: the chase does not read it
    // 50 units are 1 s, which is frame 15: 15 * 0.5 = 7.5. Had the clipped step of 3 been read,
    // the time would be 0.06 s.
    Frame(50.0f);
    EXPECT_NEAR(CChaseRecording::chaseTime, 1.0f, 1e-5f);
    ExpectAt(Car(0), {7.5f, 0.0f, 10.0f}, 1e-3f);
    // A pause is a run of frames with a zero unclipped step. The cars are still posed, at the same
    // time and place.
    for (int i = 0; i < 5; i++)
        Frame(0.0f);
    EXPECT_NEAR(CChaseRecording::chaseTime, 1.0f, 1e-5f);
    ExpectAt(Car(0), {7.5f, 0.0f, 10.0f}, 1e-3f);
    ExpectAt(Car(4), {100.0f, 15.0f, 10.0f}, 1e-3f);
    // Only slot 0 is lifted at the end.
    Frame(80.0f * 50.0f);
    // The time is now 81 s, past the end at 80 s, so both cars rest on frame 1199: 1199 * 0.5 =
    // 599.5 for slot 0, and 1199 for slot 4.
    ExpectAt(Car(0), {599.5f, 0.0f, 10.2f}, 1e-3f);
    ExpectAt(Car(4), {100.0f, 1199.0f, 10.0f}, 1e-3f);
}

TEST_F(ChaseRecordingTest, AJumpBringsNewColoursAndSlot14AlwaysTurnsTheSame)
{
    // Slot 0 jumps 20 units between frames 9 and 10; slot 14 starts far from where it was made.
    std::vector<test::ChaseFrameRecord> leader = test::StraightChasePath(0.0f, 0.0f, 10.0f, 0.5f, 0.0f);
    // Shifting all the frames from 10 on leaves a single jump: from 4.5 at frame 9 to 25 at frame
    // 10, a step of 20.5.
    for (size_t k = 10; k < leader.size(); k++)
        leader[k].position[0] += 20.0f;
    WritePath(0, test::WriteChaseFile(leader));
    // 14 a frame is fast but must still count as driving, so together with slot 0's 20.5 it
    // brackets the distance at which a move becomes a jump.
    WritePath(14, test::WriteChaseFile(test::StraightChasePath(0.0f, 50.0f, 10.0f, 0.0f, 14.0f)));
    StartPlaying();

    // The first pose is a jump from the table's place.
    PoseAt(0.0f);
    // The test accepts any of the model's pairs here and remembers the one chosen, because what
    // matters later is that it changes.
    const uint8_t first[2] = {Car(0)->m_nPrimaryColour, Car(0)->m_nSecondaryColour};
    bool isPair = false;
    for (const auto& pair : kLeaderPairs)
        isPair = isPair || (pair[0] == first[0] && pair[1] == first[1]);
    EXPECT_TRUE(isPair) << int(first[0]) << " " << int(first[1]);
    // Slot 14 has fixed colours for a jump, different from the 34 and 1 it was made with.
    EXPECT_EQ(Car(14)->m_nPrimaryColour, 58);
    EXPECT_EQ(Car(14)->m_nSecondaryColour, 1);

    // Moving 0.5 a frame keeps the colours; the jump changes them to the model's next pair.
    for (int32_t frame = 1; frame <= 9; frame++) {
        // Rounding can put this time a hair before the frame. The pose is then a blend lying
        // almost on it, so the distance moved is practically the same.
        PoseAt(static_cast<float>(frame) / 15.0f);
        EXPECT_EQ(Car(0)->m_nPrimaryColour, first[0]) << frame;
    }
    PoseAt(10.0f / 15.0f);
    // The three pairs have different primary colours, so comparing the primary alone is enough to
    // see a change of pair.
    EXPECT_NE(Car(0)->m_nPrimaryColour, first[0]);
    // Slot 14 moves 14 a frame, which is no jump.
    Car(14)->m_nPrimaryColour = 3;
    PoseAt(11.0f / 15.0f);
    EXPECT_EQ(Car(14)->m_nPrimaryColour, 3);
}

TEST_F(ChaseRecordingTest, HealthStaysAtLeast500WhilePosed)
{
    WriteTwoPaths();
    StartPlaying();
    // Well below the floor, just below it, exactly on it, and above it, where the health must be
    // left as it is.
    const struct
    {
        float health, expected;
    } cases[] = {{100.0f, 500.0f}, {499.0f, 500.0f}, {500.0f, 500.0f}, {900.0f, 900.0f}};
    for (const auto& c : cases) {
        Car(0)->m_fHealth = c.health;
        Car(1)->m_fHealth = c.health;
        Frame(1.0f);
        EXPECT_EQ(Car(0)->m_fHealth, c.expected) << c.health;
        EXPECT_EQ(Car(1)->m_fHealth, c.health) << "slot 1 has no path and is not posed";
    }
    // 85 s is past the end. The damage is done after this pose, so the next frame has to restore
    // the health of a car that is already parked.
    PoseAt(85.0f);
    Car(0)->m_fHealth = 10.0f;
    Frame(1.0f);
    EXPECT_EQ(Car(0)->m_fHealth, 500.0f) << "at rest too";
}

// ---- bad files ----------------------------------------------------------------------------------

TEST_F(ChaseRecordingTest, AShortFileOrOneWithoutAPlaceGivesThatCarNoPath)
{
    const std::vector<test::ChaseFrameRecord> path = test::StraightChasePath(0.0f, 0.0f, 10.0f, 0.5f, 0.0f);
    // Copies the good path and spoils a single coordinate, so nothing else can be the reason a
    // file is turned down.
    auto withPosition = [&path](size_t frame, int axis, float value) {
        std::vector<test::ChaseFrameRecord> bad = path;
        bad[frame].position[axis] = value;
        return test::WriteChaseFile(bad);
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        bool kept;
    };
    // A whole file holds 2400 records of 28 bytes, 67200 in all, and every other one is skipped,
    // which leaves the 1200 frames. The last frame used ends at byte 2399 * 28 = 67172, so a file
    // of that size is still complete and one of 67171 is not. The bad positions sit in the first,
    // a middle and the last frame and on different axes, so a check of one frame or one axis would
    // not catch them all.
    const Case cases[] = {
        {"whole, 67200 bytes", test::WriteChaseFile(path) + std::string(28, '\0'), true},
        {"the last skipped record missing", test::WriteChaseFile(path, 67172), true},
        {"one byte short of the last frame", test::WriteChaseFile(path, 67171), false},
        {"half a file", test::WriteChaseFile(path, 33600), false},
        {"empty", std::string(), false},
        {"a position that is not a number", withPosition(700, 1, std::numeric_limits<float>::quiet_NaN()), false},
        {"a position at infinity", withPosition(1199, 2, std::numeric_limits<float>::infinity()), false},
        {"the first frame not a number", withPosition(0, 0, -std::numeric_limits<float>::quiet_NaN()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePath(0, c.bytes);
        // A new capture for each case, so a message about an earlier file cannot count for this
        // one.
        test::TraceCapture traces;
        StartPlaying();
        ASSERT_NE(Car(0), nullptr);
        EXPECT_EQ(CChaseRecording::paths[0] != nullptr, c.kept);
        bool traced = false;
        for (const std::string& line : traces.Traces())
            traced = traced || line.find("chase0.dat") != std::string::npos;
        // A file that is turned down has to be named in a message, and one that is kept must not
        // be.
        EXPECT_EQ(traced, !c.kept);
        // 100 units are 2 s, which is frame 30: x = 15 with a path. Without one the car is not
        // posed and keeps its table place.
        Frame(100.0f);
        if (c.kept)
            ExpectAt(Car(0), {15.0f, 0.0f, 10.0f});
        else
            ExpectAt(Car(0), {273.5422f, -1167.1907f, 24.9906f});
        CChaseRecording::CleanUpChaseScene();
    }
}

// ---- slots, starts, releases ------------------------------------------------------------------------

TEST_F(ChaseRecordingTest, SlotsOutsideTheTableAndEmptySlotsAreLeftAlone)
{
    WriteTwoPaths();
    StartPlaying();
    const int32_t before = VehicleCount();
    // 20 is the first number past the table. The negative ones catch a check of the upper bound
    // alone.
    for (int32_t n : {20, 21, -1, 1000, std::numeric_limits<int32_t>::min()}) {
        CChaseRecording::RemoveChaseCar(n);
        EXPECT_EQ(CChaseRecording::ReleaseChaseCar(n), nullptr) << n;
    }
    // Slot 2's model could not load: its slot is empty.
    CChaseRecording::RemoveChaseCar(2);
    EXPECT_EQ(CChaseRecording::ReleaseChaseCar(2), nullptr);
    EXPECT_EQ(VehicleCount(), before);
    for (int32_t slot : {0, 1, 4})
        EXPECT_NE(Car(slot), nullptr);
}

TEST_F(ChaseRecordingTest, ASecondStartCleansUpTheFirstScene)
{
    WriteTwoPaths();
    StartPlaying();
    // Ten seconds in, the time and the places differ from those of a fresh start, so the checks
    // below can tell that both were reset.
    PoseAt(10.0f);
    const int32_t cars = VehicleCount();
    CVehicle* firstLeader = Car(0);
    CChaseRecording::StartChaseScene(1.0f);
    // The same count as before: the first scene's cars were deleted, or there would be twice as
    // many.
    EXPECT_EQ(VehicleCount(), cars);
    EXPECT_EQ(CChaseRecording::state, CChaseRecording::kStarting);
    EXPECT_EQ(CChaseRecording::chaseTime, 0.0f);
    ASSERT_NE(Car(0), nullptr);
    ExpectAt(Car(0), {273.5422f, -1167.1907f, 24.9906f});
    EXPECT_NE(CChaseRecording::paths[0], nullptr);
    // The second scene also spends its first update on becoming active. The pose comes with the
    // zero step after it.
    Frame(1.0f);
    Frame(0.0f);
    ExpectAt(Car(0), {0.0f, 0.0f, 10.0f});
    (void)firstLeader;  // deleted with the first scene; the pool may hand its slot out again
}

TEST_F(ChaseRecordingTest, ReleasedAndRemovedCarsLeaveTheirSlots)
{
    WriteTwoPaths();
    StartPlaying();
    PoseAt(1.0f);
    const int32_t cars = VehicleCount();

    // The car is handed over: its slot forgets it, the clean-up leaves it alone, and the caller
    // has to delete it.
    CVehicle* released = CChaseRecording::ReleaseChaseCar(0);
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->status, STATUS_PHYSICS);
    EXPECT_EQ(Car(0), nullptr);
    EXPECT_NE(CChaseRecording::paths[0], nullptr) << "the block stays until the clean-up";
    EXPECT_EQ(CChaseRecording::ReleaseChaseCar(0), nullptr) << "released once";

    CChaseRecording::RemoveChaseCar(4);
    EXPECT_EQ(Car(4), nullptr);
    // One fewer and not two: the removed car is deleted, while the released one still takes its
    // space in the pool.
    EXPECT_EQ(VehicleCount(), cars - 1);

    // The released car is no longer posed.
    released->matrix.position = CVector(1.0f, 2.0f, 3.0f);
    PoseAt(5.0f);
    ExpectAt(released, {1.0f, 2.0f, 3.0f});

    CChaseRecording::CleanUpChaseScene();
    EXPECT_EQ(CChaseRecording::state, CChaseRecording::kOff);
    EXPECT_EQ(VehicleCount(), 1) << "only the released car is left";
    for (int32_t slot = 0; slot < CChaseRecording::kNumSlots; slot++) {
        EXPECT_EQ(Car(slot), nullptr);
        EXPECT_EQ(CChaseRecording::paths[slot], nullptr);
    }
    // A released car deleted later touches no slot.
    CWorld::RemoveEntity(released);
    delete released;
    // Cleaning up again with the scene off and the slots empty must do no harm.
    CChaseRecording::CleanUpChaseScene();
    EXPECT_EQ(VehicleCount(), 0);
}

TEST_F(ChaseRecordingTest, ACarDestroyedMidChaseEmptiesItsSlot)
{
    WriteTwoPaths();
    StartPlaying();
    PoseAt(1.0f);
    CVehicle* leader = Car(0);
    // The car goes without the playback being told. Its slot becomes null because the slot's
    // pointer is watched and is cleared when the car is deleted.
    CWorld::RemoveEntity(leader);
    delete leader;
    EXPECT_EQ(Car(0), nullptr);
    PoseAt(2.0f);
    // 2 s is frame 30 at 1 unit a frame: the empty slot 0 does not keep the others from being
    // posed.
    ExpectAt(Car(4), {100.0f, 30.0f, 10.0f});
    // Driving and cleaning up both go over the slots and have to pass by the emptied one.
    CChaseRecording::DriveRecordedCars();
    CChaseRecording::CleanUpChaseScene();
    EXPECT_EQ(VehicleCount(), 0);
}

TEST_F(ChaseRecordingTest, AFullVehiclePoolMakesNoChaseCar)
{
    std::vector<CCar*> filler;
    // With the pool full, new gives null instead of throwing, and that ends the loop.
    while (auto* car = new CCar(kTaxiModel, VEHICLE_CREATION_TRAFFIC))
        filler.push_back(car);
    // One space is freed so that the scene can make its first car and run out at the second.
    delete filler.back();
    filler.pop_back();
    {
        test::TraceCapture traces;
        CChaseRecording::StartChaseScene(1.0f);
        EXPECT_NE(Car(0), nullptr) << "the first car takes the last free slot";
        EXPECT_EQ(Car(1), nullptr);
        EXPECT_TRUE(traces.HasTrace("ChaseRecording: the vehicle pool is full; no chase car of model 117\n"));
    }
    CChaseRecording::CleanUpChaseScene();
    // These cars were not added to the world, so they can be deleted without RemoveEntity.
    for (CCar* car : filler)
        delete car;
}

TEST_F(ChaseRecordingTest, ACarThatCannotBeWatchedIsNotKept)
{
    // Every watch node held by variables that still point at one car.
    CCar* watched = new CCar(kTaxiModel, VEHICLE_CREATION_TRAFFIC);
    ASSERT_NE(watched, nullptr);
    // Built at full size, because the watch keeps the address of each element: growing the vector
    // afterwards would move them and leave the watches pointing at freed memory.
    std::vector<CEntity*> holders(CEntityWatchPool::kNumNodes, watched);
    for (CEntity*& holder : holders)
        ASSERT_TRUE(watched->WatchPointer(&holder));
    {
        test::TraceCapture traces;
        CChaseRecording::StartChaseScene(1.0f);
        // 116 is slot 0's model. A slot whose pointer cannot be watched would dangle once its car
        // was deleted, so the car is given up instead.
        EXPECT_TRUE(traces.HasTrace("ChaseRecording: no watch for the chase car of model 116; it is not kept\n"));
    }
    for (int32_t slot = 0; slot < CChaseRecording::kNumSlots; slot++)
        EXPECT_EQ(Car(slot), nullptr) << slot;
    // Just the watched car is left: those made for the slots were deleted again and did not stay
    // in the pool.
    EXPECT_EQ(VehicleCount(), 1);
    // Deleting the car sets the watching pointers to null and gives back their nodes. It has to
    // happen while the vector still exists.
    delete watched;
    EXPECT_EQ(holders.front(), nullptr);
}

TEST_F(ChaseRecordingTest, DrivenOnlyWhilePlaying)
{
    WriteTwoPaths();
    CChaseRecording::StartChaseScene(1.0f);
    // Slot 1 has no path and so is not posed. If it moves, its own speed moved it through
    // DriveRecordedCars.
    Car(1)->moveSpeed = CVector(0.5f, 0.0f, 0.0f);
    Car(1)->m_bEngineOn = true;
    const CVector made = Car(1)->matrix.position;
    CTimer::timeStep = 1.0f;
    // The scene is still starting, so this call must leave the car where it was made.
    CChaseRecording::DriveRecordedCars();
    ExpectAt(Car(1), made);
    // This update makes the scene active, and the same call below now moves the car.
    Frame(1.0f);
    CChaseRecording::DriveRecordedCars();
    EXPECT_NE(Car(1)->matrix.position.x, made.x) << "its own step moved it";
}

// ---- the chase roads ----------------------------------------------------------------------------

TEST_F(ChaseRecordingTest, TheChaseRoadsKeepTheirCollisionAndOtherLevelsLoseTheirs)
{
    CColModel* road = DeclareFloorModel(500, 10.0f);
    // The name marks this model as a chase road. The three floors differ just in name and level:
    // this one is kept at level 2, the unnamed one of level 1 is emptied, and the one of level 0
    // stays without such a name.
    CModelInfoStore::GetModelInfo(500)->SetName("com_roadsrv");
    road->level = 2;
    CColModel* ours = DeclareFloorModel(501, 10.0f);
    ours->level = 1;
    CColModel* shared = DeclareFloorModel(502, 10.0f);
    shared->level = 0;
    CChaseRecording::StartChaseScene(1.0f);
    EXPECT_EQ(road->numTriangles, 2);
    EXPECT_EQ(road->level, 2);
    EXPECT_EQ(ours->numTriangles, 0);
    EXPECT_EQ(shared->numTriangles, 2);
}

// ---- the remote-controlled car ------------------------------------------------------------------

TEST_F(ChaseRecordingTest, TheRemoteCarStandsOnTheGroundAndTakesTheCamera)
{
    DeclareFloorModel(kFloorModel, 50.0f);
    Add(new CBuilding(), kFloorModel, CVector(0.0f, 0.0f, 0.0f));
    auto* player = new CPlayerPed();
    ASSERT_NE(player, nullptr);
    gPlayers[0].ped = player;
    CCar* own = new CCar(kTaxiModel, VEHICLE_CREATION_MISSION);
    own->status = STATUS_PLAYER;
    // The flag and the pointer are set together, so that the player counts as sitting in this car
    // when the remote one is given.
    player->m_bInVehicle = true;
    player->m_pVehicle = own;

    // The height of 3 is where the search for the ground begins, not where the car ends up: the
    // floor at 0 plus the 0.5 below the model's origin gives z = 0.5. The heading of 1 is in
    // radians.
    gPlayers[0].GiveRemoteControlledCar(5.0f, 6.0f, 3.0f, 1.0f, kSecondModel);
    CVehicle* remote = gPlayers[0].remoteVehicle;
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->modelIndex, kSecondModel);
    EXPECT_EQ(remote->status, STATUS_PLAYER_REMOTE);
    EXPECT_TRUE(remote->m_bRemoteControlled);
    EXPECT_TRUE(remote->m_bEngineOn);
    EXPECT_EQ(remote->m_autoDriver.m_nCruiseSpeed, 9);
    EXPECT_EQ(remote->m_autoDriver.m_nMission, 0);
    ExpectAt(remote, {5.0f, 6.0f, 0.5f});
    EXPECT_NEAR(remote->matrix.forward.x, -std::sin(1.0f), 1e-5f);
    EXPECT_FALSE(remote->entryInfo.IsEmpty());
    // The player's own car stops taking the controls while the remote one is driven.
    EXPECT_EQ(own->status, STATUS_PLAYER_DISABLED);
    EXPECT_EQ(TheCamera.targetEntity, remote);
    EXPECT_EQ(TheCamera.requestedMode, 3);
    EXPECT_EQ(TheCamera.switchStyle, 1);
    EXPECT_EQ(TheCamera.controllerKind, 1);

    // The player's record watches it.
    CWorld::RemoveEntity(remote);
    // The record's pointer is watched too, so this deletion must clear it without any call to the
    // player's record.
    delete remote;
    EXPECT_EQ(gPlayers[0].remoteVehicle, nullptr);
    // The ped lets go of the car before the car is deleted, and the record lets go of the ped
    // before the ped is, so neither is left with a dead pointer.
    player->m_bInVehicle = false;
    player->m_pVehicle = nullptr;
    delete own;
    gPlayers[0].ped = nullptr;
    delete player;
}

TEST_F(ChaseRecordingTest, NoRemoteCarFromAFullPoolOrAModelNotLoaded)
{
    auto* player = new CPlayerPed();
    ASSERT_NE(player, nullptr);
    gPlayers[0].ped = player;
    {
        test::TraceCapture traces;
        // 105 was added as a vehicle model but not loaded, so the request has to end with the
        // message before a car is made.
        gPlayers[0].GiveRemoteControlledCar(0.0f, 0.0f, 0.0f, 0.0f, 105);
        EXPECT_TRUE(traces.HasTrace("Model 105 is not loaded: no remote-controlled car\n"));
    }
    std::vector<CCar*> filler;
    while (auto* car = new CCar(kTaxiModel, VEHICLE_CREATION_TRAFFIC))
        filler.push_back(car);
    {
        test::TraceCapture traces;
        // This model is loaded, which leaves the full pool as the one reason to fail.
        gPlayers[0].GiveRemoteControlledCar(0.0f, 0.0f, 0.0f, 0.0f, kSecondModel);
        EXPECT_TRUE(traces.HasTrace("The vehicle pool is full: no remote-controlled car\n"));
    }
    EXPECT_EQ(gPlayers[0].remoteVehicle, nullptr);
    // A failed request must not take the camera either: it has no car to follow.
    EXPECT_EQ(TheCamera.targetEntity, nullptr);
    for (CCar* car : filler)
        delete car;
    gPlayers[0].ped = nullptr;
    delete player;
}

}  // namespace
