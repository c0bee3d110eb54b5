// The whole game played through headless, twice over the same input: the sample city is built
// into a game folder of its own and the game's program runs in this process on the null backends
// (no window, the null render device, no sound), on the fixed-step clock and with disc reads
// finished in request order, from its start through the main menu into a new game. The level
// load starts an input recording, and the pad states of the session walk, sprint and punch. At the run's end, before the program's end takes the
// game down, the game's state is hashed: the player (its ped, its record, its wanted record), the
// mission script's state and every live entity of the pools. The recording is then played back
// twice, each run from the program's start again, and both runs must end in the recorded state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/os/Files.h"
#include "sampledata/SampleData.h"
#include "sampledata/Script.h"
#include "save/InputRecording.h"
#include "script/TheScripts.h"
#include "support/GameStateHash.h"
#include "support/PlayThrough.h"
#include "support/ScriptAssembler.h"
#include "support/TempFolder.h"
#include "support/TempHome.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/Object.h"

namespace {

constexpr int kFrames = 560;  // shown frames: the menu, the first start's conversion, then the play

// What one run ended in.
struct RunEnd
{
    uint64_t hash = 0;
    int recordingMode = CInputRecording::MODE_OFF;
    int recordedFrames = 0;
    CVector startPosition;
    bool hasPlayer = false;
    CVector playerPosition;
    int peds = 0, vehicles = 0, objects = 0;
    int32_t courierPassed = -1;
};

class PlayThrough : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        mFolder.WriteFile("game/record.dat", "");
        ASSERT_TRUE(test::AssembleScript(sample::SampleMainScript(), mScript, error)) << error;
    }

    RunEnd Run()
    {
        RunEnd end;
        test::PlayThroughRun run;
        run.gameFolder = mFolder.Path("game");
        run.frames = kFrames;
        run.atEnd = [&] {
            end.hash = test::HashGameState();
            end.recordingMode = CInputRecording::Mode;
            if (const CPlayerPed* player = gPlayers[0].ped) {
                end.hasPlayer = true;
                end.playerPosition = player->matrix.GetPosition();
            }
            if (CPools::GetPedPool()) {
                end.peds = CPools::GetPedPool()->GetNoOfUsedSpaces();
                end.vehicles = CPools::GetVehiclePool()->GetNoOfUsedSpaces();
                end.objects = CPools::GetObjectPool()->GetNoOfUsedSpaces();
            }
            if (const int32_t global = mScript.Global("courierPassed"); global >= 0)
                std::memcpy(&end.courierPassed, CTheScripts::scriptSpace + global, sizeof(end.courierPassed));
        };
        EXPECT_TRUE(test::RunPlayThrough(run));
        end.recordedFrames = run.recordedFrames;
        end.startPosition = run.startPosition;
        return end;
    }

    test::TempHome mHome;
    test::TempFolder mFolder;
    test::AssembledScript mScript;
};

}  // namespace

TEST_F(PlayThrough, ARecordedSessionPlayedBackFromTheMenuEndsInTheSameGameStateEveryTime)
{
    const RunEnd recorded = Run();
    if (HasFailure())
        return;
    EXPECT_EQ(recorded.recordingMode, CInputRecording::MODE_RECORDING);
    EXPECT_GE(recorded.recordedFrames, test::PlayThroughSessionEnd()) << "the recording ran past the session";
    ASSERT_TRUE(recorded.hasPlayer) << "the new game made the player";
    // The session moved the player off the spot where the recording found it.
    const float moved = std::hypot(recorded.playerPosition.x - recorded.startPosition.x,
                                   recorded.playerPosition.y - recorded.startPosition.y);
    EXPECT_GT(moved, 5.0f);
    EXPECT_GE(mScript.Global("courierPassed"), 0) << "the script keeps the courier run's end in \"courierPassed\"";
    EXPECT_GE(recorded.peds, 2) << "the street has people beside the player";

    const std::string recording = mFolder.ReadFile("game/record.dat");
    ASSERT_FALSE(recording.empty());
    ASSERT_TRUE(os::RenameFile(mFolder.Path("game/record.dat").c_str(), mFolder.Path("game/playback.dat").c_str()));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "playback run " << run);
        const RunEnd played = Run();
        EXPECT_EQ(played.recordingMode, CInputRecording::MODE_PLAYBACK);
        EXPECT_EQ(played.hash, recorded.hash);
        EXPECT_EQ(played.peds, recorded.peds);
        EXPECT_EQ(played.vehicles, recorded.vehicles);
        EXPECT_EQ(played.objects, recorded.objects);
        EXPECT_EQ(played.playerPosition.x, recorded.playerPosition.x);
        EXPECT_EQ(played.playerPosition.y, recorded.playerPosition.y);
        EXPECT_EQ(played.courierPassed, recorded.courierPassed);
    }
    EXPECT_EQ(mFolder.ReadFile("game/playback.dat"), recording) << "the playback was read, not written over";
}
