// The sample city's chase through the game's frames on its own data folder: the player comes to
// the chase's junction, the main thread launches the chase mission, its START_CHASE_SCENE makes
// the police car and the taxis, 2 s of chase time later the police car stands where its path's
// frame 30 is, it rests on its last frame after 80 s, and the mission's STOP_CHASE_SCENE takes
// the scene away.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/BoundedBytes.h"
#include "core/Timer.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "platform/kit/Kit.h"
#include "platform/os/Os.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "save/ChaseRecording.h"
#include "script/TheScripts.h"
#include "support/GameFixture.h"
#include "vehicles/Vehicle.h"

namespace {

class SampleCityChaseTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        CTimer::Initialise();
        TakeTraces();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        GameFixture::TearDown();
    }

    static void Frame()
    {
        os::AdvanceNullTime(50);
        RunGameFrame(false);
    }

    // Frame k's position in the sample city's path file of the slot: record 2k's floats at 16.
    CVector PathPosition(int32_t slot, int32_t frame)
    {
        std::ifstream in(os::ResolvePath(mFolder.Path("game/data/paths/chase" + std::to_string(slot) + ".dat")),
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CBoundedReader record(bytes.data(), bytes.size());
        record.Seek(static_cast<size_t>(2 * frame * 28 + 16));
        const CVector at = record.Vector();
        EXPECT_FALSE(record.Failed());
        return at;
    }
};

TEST_F(SampleCityChaseTest, TheMissionStartsTheChaseAndThePoliceCarFollowsItsPath)
{
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    CPlayerPed* player = gPlayers[0].ped;
    ASSERT_NE(player, nullptr);
    player->matrix.position = CVector(-150.0f, -150.0f, 1.0f);
    for (int frame = 0; frame < 100 && CChaseRecording::state != CChaseRecording::kPlaying; frame++)
        Frame();
    ASSERT_EQ(CChaseRecording::state, CChaseRecording::kPlaying);
    EXPECT_TRUE(CTheScripts::IsPlayerOnMission());
    // The city has the police car of slot 0 and the taxis of slots 4, 16 and 19, each with a path.
    for (int32_t slot = 0; slot < CChaseRecording::kNumSlots; slot++) {
        const bool ours = slot == 0 || slot == 4 || slot == 16 || slot == 19;
        EXPECT_EQ(CChaseRecording::cars[slot] != nullptr, ours) << slot;
        EXPECT_EQ(CChaseRecording::paths[slot] != nullptr, ours) << slot;
    }
    ASSERT_NE(CChaseRecording::cars[0], nullptr);
    EXPECT_EQ(CChaseRecording::cars[0]->modelIndex, sample::kPoliceCarId);

    // Frames of 50 ms until 2 s of chase time have passed.
    const float started = CChaseRecording::chaseTime;
    for (int frame = 0; frame < 100 && CChaseRecording::chaseTime - started < 2.0f - 1e-4f; frame++)
        Frame();
    EXPECT_NEAR(CChaseRecording::chaseTime - started, 2.0f, 1e-3f);
    const float seconds = CChaseRecording::chaseTime;
    const CVector expected = PathPosition(0, static_cast<int32_t>(seconds * 15.0f + 0.5f));
    const CVector at = CChaseRecording::cars[0]->matrix.position;
    EXPECT_NEAR(at.x, expected.x, 0.05f);
    EXPECT_NEAR(at.y, expected.y, 0.05f);
    EXPECT_NEAR(at.z, expected.z, 0.05f);
    // The path starts on the road at x -50, heading north in its right-hand lane.
    EXPECT_NEAR(at.x, -47.5f, 0.05f);
    EXPECT_GT(at.y, -250.0f);
    // The pose reached the car's render object.
    const kit::Matrix* drawn = CChaseRecording::cars[0]->matrix.attached;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->pos.x, at.x);
    EXPECT_EQ(drawn->pos.y, at.y);

    // At the end of its path the car rests on the last frame, until the mission's wait of 85 s
    // runs out and STOP_CHASE_SCENE takes the scene away.
    for (int frame = 0; frame < 2000 && CChaseRecording::chaseTime < 81.0f; frame++)
        Frame();
    ASSERT_NE(CChaseRecording::cars[0], nullptr);
    const CVector last = PathPosition(0, 1199);
    EXPECT_NEAR(CChaseRecording::cars[0]->matrix.position.x, last.x, 1e-3f);
    EXPECT_NEAR(CChaseRecording::cars[0]->matrix.position.z, last.z + 0.2f, 1e-3f);
    EXPECT_EQ(CChaseRecording::cars[0]->moveSpeed.Magnitude(), 0.0f);
    for (int frame = 0; frame < 200 && CChaseRecording::state != CChaseRecording::kOff; frame++)
        Frame();
    EXPECT_EQ(CChaseRecording::state, CChaseRecording::kOff);
    for (int32_t slot = 0; slot < CChaseRecording::kNumSlots; slot++)
        EXPECT_EQ(CChaseRecording::cars[slot], nullptr) << slot;
    for (int frame = 0; frame < 20 && CTheScripts::IsPlayerOnMission(); frame++)
        Frame();
    EXPECT_FALSE(CTheScripts::IsPlayerOnMission());
}

}  // namespace
