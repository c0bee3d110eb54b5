// The lifting bridge: held up while the progress value is 0, the cycle's states and offsets, the
// pieces moved in place, the car links switched once as the state enters or leaves 3 (also when
// game time jumps), and a map without its road section or counterweight left alone.
#include <gtest/gtest.h>

#include "core/Timer.h"
#include "gameplay/Stats.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "world/Building.h"
#include "world/LiftBridge.h"
#include "world/World.h"

namespace {

constexpr int32_t kLiftModel = 710;
constexpr int32_t kWeightModel = 711;
constexpr int32_t kSubModel = 712;
// The three heights differ so that a piece moved from another piece's base shows up: at the full
// offset of 25 the road section stands at 35, the counterweight at 5 and the sub lift at 30.
constexpr float kLiftZ = 10.0f;
constexpr float kWeightZ = 30.0f;
constexpr float kSubZ = 5.0f;

// The bridge, the clock, the statistics, the models and the road links are all static state, so
// SetUp prepares them for each test and TearDown puts them back. The world is a member and is
// destroyed after TearDown, so the bridge drops its piece pointers while the world still exists.
class LiftBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp at once and GoogleTest skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(world.Started());
        CWellKnownModels::Init();
        CStats::Init();
        CPathGraph::Init();
        CTimer::Initialise();
        Declare(kLiftModel, "bridge_liftsec");
        Declare(kWeightModel, "bridge_liftweight");
        Declare(kSubModel, "subbridge_lift");
        // One road link on the bridge and one beside it.
        CPathGraph::sRoadLinks[0].x = -280.0f;
        CPathGraph::sRoadLinks[0].y = -650.0f;
        CPathGraph::sRoadLinks[1].x = -330.0f;  // on the box's edge: outside
        CPathGraph::sRoadLinks[1].y = -650.0f;
        CPathGraph::sNumRoadLinks = 2;
    }

    void TearDown() override
    {
        CPathGraph::Shutdown();
        CStats::Shutdown();
        CWellKnownModels::Shutdown();
        CTimer::Initialise();
        CLiftBridge::Shutdown();
    }

    // The bridge is found by model, so the id needs both steps: a model entry in the store, and
    // its name matched to make it one of the well-known models.
    static void Declare(int32_t id, const char* name)
    {
        CModelInfoStore::AddAtomicModel(id);
        CWellKnownModels::MatchName(name, id);
    }

    // The position is set before the building is added, so it joins the world where it belongs.
    // Its x and y are those of road link 0, which puts that link on the bridge.
    static CBuilding* Piece(int32_t model, float z)
    {
        CBuilding* building = new CBuilding();
        building->AssignModelOnly(model);
        building->matrix.SetTranslate(-280.0f, -650.0f, z);
        CWorld::AddEntity(building);
        return building;
    }

    void PlaceAll()
    {
        lift = Piece(kLiftModel, kLiftZ);
        weight = Piece(kWeightModel, kWeightZ);
        sub = Piece(kSubModel, kSubZ);
    }

    static bool BridgeLinkOff() { return CPathGraph::sRoadLinks[0].switchFlags & CRoadLink::kRoadSwitchedOff; }
    static bool OtherLinkOff() { return CPathGraph::sRoadLinks[1].switchFlags & CRoadLink::kRoadSwitchedOff; }

    // One frame at game time `ms`.
    static void FrameAt(uint32_t ms)
    {
        // The clock is written directly instead of being advanced, so a test can jump over whole
        // states between two frames.
        CTimer::timeInMilliseconds = ms;
        CLiftBridge::Update();
    }

    test::WorldScope world;
    CBuilding* lift = nullptr;
    CBuilding* weight = nullptr;
    CBuilding* sub = nullptr;
};

// Init alone already switches the bridge's link off, before any frame has run. The last offset
// starts at -1, which no real offset equals, since those lie between 0 and 25.
TEST_F(LiftBridgeTest, WhileTheProgressValueIsZeroTheBridgeIsHeldUpFromTheFirstFrame)
{
    PlaceAll();
    CLiftBridge::Init();
    EXPECT_EQ(CLiftBridge::liftSection, lift);
    EXPECT_EQ(CLiftBridge::counterweight, weight);
    EXPECT_EQ(CLiftBridge::subLift, sub);
    EXPECT_EQ(CLiftBridge::lastOffset, -1.0f);
    EXPECT_TRUE(BridgeLinkOff());
    EXPECT_FALSE(OtherLinkOff());
    FrameAt(1000);
    EXPECT_EQ(CLiftBridge::state, 0);
    EXPECT_FLOAT_EQ(lift->matrix.GetPosition().z, kLiftZ + 25.0f);
    EXPECT_FLOAT_EQ(sub->matrix.GetPosition().z, kSubZ + 25.0f);
    EXPECT_FLOAT_EQ(weight->matrix.GetPosition().z, kWeightZ - 25.0f);
    // 90 seconds is longer than a whole cycle of 65536 ms, so a cycle running without progress
    // would show here as a changed state or start time.
    FrameAt(90000);
    EXPECT_EQ(CLiftBridge::state, 0);
    EXPECT_EQ(CLiftBridge::cycleStart, 0u);
    EXPECT_TRUE(BridgeLinkOff());
}

// The cycle is timed from the first frame that sees progress, not from time 0, so every case time
// below is added to that start.
TEST_F(LiftBridgeTest, TheCycleRunsItsStatesAndOffsetsFromTheFirstFrameWithProgress)
{
    PlaceAll();
    CLiftBridge::Init();
    CStats::progressMade = 1;
    constexpr uint32_t kStart = 20000;
    FrameAt(kStart);
    EXPECT_EQ(CLiftBridge::cycleStart, kStart);
    struct Case
    {
        uint32_t t;
        int32_t state;
        float offset;
    };
    // Over the first 10000 ms the offset falls from 25 to 0: at 5000 it is 25 x (1 - 0.5) = 12.5.
    // From 50000 to 60000 it climbs back in the same way. The cycle wraps at 65536, so 70536
    // equals 5000 again. The rows must stay in time order, because the links change on the step
    // from one row's state to the next.
    const Case cases[] = {
        {0, 2, 25.0f},     {5000, 2, 12.5f},  {9999, 2, 0.0025f}, {10000, 3, 0.0f},  {39999, 3, 0.0f},
        {40000, 4, 0.0f},  {49999, 4, 0.0f},  {50000, 5, 0.0f},   {55000, 5, 12.5f}, {59999, 5, 24.9975f},
        {60000, 1, 25.0f}, {65535, 1, 25.0f}, {65536, 2, 25.0f},  {70536, 2, 12.5f},
    };
    for (const Case& c : cases) {
        FrameAt(kStart + c.t);
        EXPECT_EQ(CLiftBridge::state, c.state) << c.t;
        EXPECT_NEAR(lift->matrix.GetPosition().z, kLiftZ + c.offset, 1e-3f) << c.t;
        EXPECT_NEAR(sub->matrix.GetPosition().z, kSubZ + c.offset, 1e-3f) << c.t;
        EXPECT_NEAR(weight->matrix.GetPosition().z, kWeightZ - c.offset, 1e-3f) << c.t;
        EXPECT_TRUE(CLiftBridge::IsNotInState3() == (c.state != 3)) << c.t;
        // This answer follows the state and not the height: it is true in state 4, where the
        // offset is still 0, and false in state 1, where it is 25. The counterweight's model never
        // gets a true answer.
        EXPECT_EQ(CLiftBridge::IsPieceRaised(kLiftModel), c.state == 4 || c.state == 5) << c.t;
        EXPECT_EQ(CLiftBridge::IsPieceRaised(kSubModel), c.state == 4 || c.state == 5) << c.t;
        EXPECT_FALSE(CLiftBridge::IsPieceRaised(kWeightModel)) << c.t;
        EXPECT_EQ(BridgeLinkOff(), c.state != 3) << c.t;
        EXPECT_FALSE(OtherLinkOff()) << c.t;
    }
}

// The flag is changed by hand between frames, so any repeated switching by the bridge would
// overwrite it and be seen.
TEST_F(LiftBridgeTest, TheLinksAreSwitchedOnceAsTheStateEntersOrLeavesThree)
{
    PlaceAll();
    CLiftBridge::Init();
    CStats::progressMade = 1;
    FrameAt(100000);
    FrameAt(110000);  // 3: on
    EXPECT_FALSE(BridgeLinkOff());
    // Switched off by someone else while the bridge stays open: the bridge does not switch again.
    CPathGraph::sRoadLinks[0].switchFlags |= CRoadLink::kRoadSwitchedOff;
    FrameAt(120000);
    EXPECT_TRUE(BridgeLinkOff());
    FrameAt(140000);  // 4: off
    // State 4 has just switched the link off. Clearing the flag now shows that the later frames in
    // 4, 5 and 1 do not switch it off again.
    CPathGraph::sRoadLinks[0].switchFlags = 0;
    FrameAt(145000);
    FrameAt(150000);  // 5
    FrameAt(160000);  // 1
    EXPECT_FALSE(BridgeLinkOff());
}

// States can be skipped when the time jumps, so the switching must compare the old state with the
// new one and cannot rely on passing through 4 or 2.
TEST_F(LiftBridgeTest, AJumpOutOfStateThreeOrProgressBackAtZeroSwitchesTheLinksOff)
{
    PlaceAll();
    CLiftBridge::Init();
    CStats::progressMade = 1;
    FrameAt(100000);
    FrameAt(120000);  // 3
    ASSERT_FALSE(BridgeLinkOff());
    FrameAt(100000 + 62000);  // a loaded game's time: straight to 1
    EXPECT_EQ(CLiftBridge::state, 1);
    EXPECT_TRUE(BridgeLinkOff());
    // The time since the start is 85536, and 85536 - 65536 = 20000 falls in state 3 of the second
    // cycle.
    FrameAt(100000 + 65536 + 20000);  // and into 3 from 1
    EXPECT_EQ(CLiftBridge::state, 3);
    EXPECT_FALSE(BridgeLinkOff());
    CStats::progressMade = 0;
    // By time alone this would still be state 3, at 21000; the progress value of 0 overrides the
    // clock.
    FrameAt(100000 + 65536 + 21000);
    EXPECT_EQ(CLiftBridge::state, 0);
    EXPECT_TRUE(BridgeLinkOff());
    EXPECT_FLOAT_EQ(lift->matrix.GetPosition().z, kLiftZ + 25.0f);
}

TEST_F(LiftBridgeTest, WithoutTheRoadSectionOrTheCounterweightNothingMovesOrSwitches)
{
    for (const int32_t missing : {kLiftModel, kWeightModel}) {
        CBuilding* pieces[2] = {};
        int n = 0;
        for (const int32_t model : {kLiftModel, kWeightModel, kSubModel})
            if (model != missing)
                pieces[n++] = Piece(model, 7.0f);
        // Init of a complete bridge switches this link off, so a flag that stays clear shows that
        // neither Init nor the frames touched the links.
        CPathGraph::sRoadLinks[0].switchFlags = 0;
        CLiftBridge::Init();
        CStats::progressMade = 1;
        // With all pieces present these frames would lie 0, 15000 and 40000 ms into the cycle, in
        // states 2, 3 and 4, so both movement and switching would have had their chance.
        FrameAt(5000);
        FrameAt(20000);
        FrameAt(45000);
        for (CBuilding* piece : pieces)
            EXPECT_EQ(piece->matrix.GetPosition().z, 7.0f) << missing;
        EXPECT_FALSE(BridgeLinkOff()) << missing;
        for (CBuilding* piece : pieces) {
            // The building must leave the world before it is deleted, or the world would keep a
            // dangling pointer into the next round.
            CWorld::RemoveEntity(piece);
            delete piece;
        }
        CStats::progressMade = 0;
    }
}

TEST_F(LiftBridgeTest, WithSeveralBuildingsOfOneModelTheLowestSlotWinsAndTheSubLiftIsOptional)
{
    lift = Piece(kLiftModel, kLiftZ);
    // Added after the first, this one takes the higher slot; it must stay at 50 because the bridge
    // moves a single building per model.
    CBuilding* second = Piece(kLiftModel, 50.0f);
    weight = Piece(kWeightModel, kWeightZ);
    CLiftBridge::Init();
    EXPECT_EQ(CLiftBridge::liftSection, lift);
    EXPECT_EQ(CLiftBridge::subLift, nullptr);
    FrameAt(1000);
    EXPECT_FLOAT_EQ(lift->matrix.GetPosition().z, kLiftZ + 25.0f);
    EXPECT_FLOAT_EQ(second->matrix.GetPosition().z, 50.0f);
}

}  // namespace

// The pieces are the world's buildings: once the level has ended, a frame must not reach them.
TEST_F(LiftBridgeTest, AtTheLevelsEndTheBridgeForgetsItsPiecesAndItsCycle)
{
    PlaceAll();
    CLiftBridge::Init();
    CStats::progressMade = 1;
    FrameAt(1000);
    // 2000 ms into the cycle the offset is 20, so the pieces are caught in mid-movement when the
    // level ends.
    FrameAt(3000);
    ASSERT_EQ(CLiftBridge::state, 2);
    CLiftBridge::Shutdown();
    EXPECT_EQ(CLiftBridge::liftSection, nullptr);
    EXPECT_EQ(CLiftBridge::counterweight, nullptr);
    EXPECT_EQ(CLiftBridge::subLift, nullptr);
    EXPECT_EQ(CLiftBridge::state, 0);
    EXPECT_EQ(CLiftBridge::cycleStart, 0u);
    EXPECT_EQ(CLiftBridge::lastOffset, -1.0f);
    // The heights are read after Shutdown, so the comparison covers only the frame that follows.
    // Progress is still 1, so a bridge that kept its pieces would move them to the 12.5 offset.
    const float liftZ = lift->matrix.GetPosition().z;
    const float weightZ = weight->matrix.GetPosition().z;
    FrameAt(6000);
    EXPECT_EQ(lift->matrix.GetPosition().z, liftZ);
    EXPECT_EQ(weight->matrix.GetPosition().z, weightZ);
    EXPECT_EQ(CLiftBridge::state, 0);
}
