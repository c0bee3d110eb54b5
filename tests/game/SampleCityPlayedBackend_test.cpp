// The sample city played as a player meets it: the game started as its program starts (the SDL
// stand-in's offscreen window, the OpenGL device, no sound) on the fixed-step clock with disc reads
// finished in order, the menu passed with keys pressed into the window (KRV3_KEYS: "Play", "Start
// a new game") and the walk key held from KRV3_KEYS as well; further keys are pressed into the
// window by the test as it watches the game, as a player would. Each step checks the game's state
// and the pixels of the frame shown: the player's ped walks north on the pavement and shows where
// it stands (the pixels round it change when it is taken out of the world for a frame), the HUD
// shows its health and money and the radar the courier contact's blip; stepping into the contact's
// marker starts the courier run; the player walks across the road to the taxi it names, gets in at
// its door, the taxi drives north on the road and shows there, and the player gets out again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Pad.h"
#include "core/Vector2D.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "game/Game.h"
#include "sampledata/SampleData.h"
#include "sampledata/Script.h"
#include "script/TheScripts.h"
#include "shell/AppGlobals.h"
#include "shell/WinMain.h"
#include "support/EnvironmentScope.h"
#include "support/SampleCourier.h"
#include "support/ScriptAssembler.h"
#include "support/ShellFixture.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"
#include "support/TempHome.h"
#include "vehicles/Vehicle.h"
#include "world/World.h"

namespace {

// The frames of the start: the menu's two presses, the level load's frames, and the walk key held
// from KRV3_KEYS once the new game runs.
constexpr long kWalkFrom = 300;
constexpr long kWalkFrames = 60;

struct Rgb
{
    int red, green, blue;
};

Rgb Of(const kit::Rgba& pixel)
{
    return {pixel.red, pixel.green, pixel.blue};
}

int Difference(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

CPlayerPed* Player()
{
    return gPlayers[0].ped;
}

CVector PlayerAt()
{
    return Player()->matrix.GetPosition();
}

class SampleCityPlayedBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(test::AssembleScript(sample::SampleMainScript(), mScript, error)) << error;
        mEnvironment.Set("SDL_VIDEODRIVER", "offscreen");
        mEnvironment.Set("KRV3_OS_BACKEND", "sdl");
        mEnvironment.Set("KRV3_KIT_DEVICE", "gl");
        mEnvironment.Set("KRV3_SOUND_BACKEND", "null");
        mEnvironment.Set("ALSOFT_DRIVERS", "null");
        mEnvironment.Set("KRV3_CLOCK_STEP_MS", "33");
        mEnvironment.Set("KRV3_DISC_READS", "in-order");
        const std::string keys =
            "30:Return,60:Return," + std::to_string(kWalkFrom) + ":W:" + std::to_string(kWalkFrames);
        mEnvironment.Set("KRV3_KEYS", keys.c_str());
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path("game").c_str()));
        ASSERT_TRUE(os::Startup());
        static int instance = 0;
        ASSERT_TRUE(StartProgram(&instance, "krv3", os::SW_SHOWDEFAULT));
        mStarted = true;
        kit::KeepShownFrames(true);
    }

    void TearDown() override
    {
        kit::KeepShownFrames(false);
        if (mStarted)
            EndProgram(0);
        os::Shutdown();
    }

    // The program's passes until `frame` frames were shown; false when the program ended first.
    static bool RunUntil(long frame)
    {
        uint64_t exitCode = 0;
        for (int passes = 0; os::FramesShown() < frame; ++passes)
            if (passes > 100000 || !RunProgramPass(exitCode))
                return false;
        return true;
    }
    static bool RunFrames(long frames) { return RunUntil(os::FramesShown() + frames); }

    // The key held down in the window until `done` holds or `most` frames were shown, then let go
    // for a frame; what `done` says at the end.
    template <typename Done>
    static bool HoldUntil(uint32_t key, Done done, int most)
    {
        os::InjectKey(gPlatform.window, key, true, false);
        for (int frame = 0; frame < most && !done(); ++frame)
            RunFrames(1);
        os::InjectKey(gPlatform.window, key, false, false);
        RunFrames(1);
        return done();
    }

    // Where the world point shows on the 640 x 448 frame, through the render camera's view.
    static bool Project(const CVector& point, int& x, int& y)
    {
        const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
        const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
        if (p.z <= 0.0f)
            return false;
        x = static_cast<int>(p.x / p.z * 640.0f);
        y = static_cast<int>(p.y / p.z * 448.0f);
        return x > 12 && x < 628 && y > 12 && y < 436;
    }

    // The pixels round the entity's point change when it is taken out of the world for a frame.
    static void ExpectShownAt(CEntity* entity, const CVector& point)
    {
        test::ShownFrame with;
        ASSERT_TRUE(with.Read());
        ASSERT_EQ(with.Width(), 640);
        int x = 0, y = 0;
        ASSERT_TRUE(Project(point, x, y));
        CWorld::RemoveEntity(entity);
        RunFrames(1);
        CWorld::AddEntity(entity);
        test::ShownFrame without;
        ASSERT_TRUE(without.Read());
        int changed = 0, points = 0;
        for (int dy = -8; dy <= 8; dy += 4)
            for (int dx = -8; dx <= 8; dx += 4, ++points)
                changed += Difference(Of(with.Pixel(x + dx, y + dy)), Of(without.Pixel(x + dx, y + dy))) > 12;
        EXPECT_GE(changed * 4, points * 3) << changed << " of " << points << " round " << x << ", " << y;
    }

    // Pixels of the colour, within 40 in each channel, in the rectangle of the frame.
    static int CountColour(const test::ShownFrame& frame, int x0, int y0, int x1, int y1, const Rgb& colour)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Difference(Of(frame.Pixel(x, y)), colour) <= 40;
        return count;
    }

    int32_t Global(const char* name) const { return test::SampleGlobal(mScript, name); }

    test::TempHome mHome;
    test::ShellFixture mShell;  // the shell, the game and the kit back at their start after the run
    test::TempFolder mFolder;
    test::EnvironmentScope mEnvironment;
    test::AssembledScript mScript;
    bool mStarted = false;
};

}  // namespace

TEST_F(SampleCityPlayedBackend, ThePlayerWalksTakesTheCourierRunDrivesTheTaxiItNamesAndGetsOut)
{
    // The new game runs: the player on the pavement, in control, the camera behind it.
    ASSERT_TRUE(RunUntil(kWalkFrom));
    ASSERT_NE(Player(), nullptr);
    const CVector start = PlayerAt();
    EXPECT_NEAR(start.x, -58.0f, 0.05f);
    EXPECT_NEAR(start.y, -225.0f, 0.05f);
    EXPECT_TRUE(Player()->IsInControl());
    EXPECT_FALSE(CTheScripts::IsPlayerOnMission());

    // The HUD over the street: the health in its orange, the money in its blue, and the courier's
    // contact on the radar in the point blips' magenta.
    {
        test::ShownFrame shown;
        ASSERT_TRUE(shown.Read());
        EXPECT_GT(CountColour(shown, 455, 75, 535, 100, {180, 100, 50}), 20) << "the health";
        EXPECT_GT(CountColour(shown, 390, 52, 535, 77, {84, 109, 142}), 20) << "the money";
        EXPECT_GT(CountColour(shown, 40, 345, 135, 430, {255, 0, 255}), 4) << "the contact's blip";
    }

    // The walk key, held from KRV3_KEYS: it goes north along the pavement and is seen doing it.
    ASSERT_TRUE(RunUntil(kWalkFrom + kWalkFrames - 10));
    EXPECT_GE(Player()->m_nGait, GAIT_WALK);
    ASSERT_NO_FATAL_FAILURE(ExpectShownAt(Player(), PlayerAt() + CVector(0.0f, 0.0f, 0.2f)));
    ASSERT_TRUE(RunUntil(kWalkFrom + kWalkFrames + 2));
    const CVector walked = PlayerAt();
    EXPECT_GT(walked.y - start.y, 4.0f);
    EXPECT_NEAR(walked.x, start.x, 0.3f);
    EXPECT_NEAR(walked.z, start.z, 0.1f);

    // On into the contact's marker: the courier run starts and the taxi it names is marked.
    ASSERT_TRUE(HoldUntil('W', [] { return PlayerAt().y > test::kCourierContact.y - 0.8f; }, 300));
    ASSERT_TRUE(RunFrames(30));
    ASSERT_EQ(Global("courierRuns"), 1);
    EXPECT_TRUE(CTheScripts::IsPlayerOnMission());
    CVehicle* taxi = test::CourierTaxi(mScript);
    ASSERT_NE(taxi, nullptr);
    const CVector parked = taxi->matrix.GetPosition();

    // Across the road to it (right, then up), and the enter key beside it: the player goes to its
    // door and gets in at the wheel.
    ASSERT_TRUE(HoldUntil('D', [] { return PlayerAt().x > -51.0f; }, 200));
    ASSERT_TRUE(HoldUntil('W', [&] { return PlayerAt().y > parked.y - 3.0f; }, 200));
    HoldUntil('F', [] { return false; }, 2);
    ASSERT_TRUE(RunFrames(150));
    ASSERT_TRUE(Player()->m_bInVehicle);
    EXPECT_EQ(Player()->m_pVehicle, taxi);
    EXPECT_EQ(taxi->m_pDriver, Player());
    EXPECT_EQ(Global("courierTime") > 0, true) << "the countdown runs";

    // The accelerator: the taxi drives north on the road, on its wheels, and shows where it is.
    HoldUntil('W', [] { return false; }, 60);
    const CVector driven = taxi->matrix.GetPosition();
    EXPECT_GT(driven.y - parked.y, 5.0f);
    EXPECT_NEAR(driven.x, parked.x, 1.5f);
    EXPECT_NEAR(driven.z, parked.z, 0.3f);
    EXPECT_GT(taxi->matrix.GetUp().z, 0.9f);
    ASSERT_NO_FATAL_FAILURE(ExpectShownAt(taxi, driven));

    // The brake, then the enter key again: the player gets out and stands beside the taxi.
    HoldUntil('S', [] { return false; }, 60);
    HoldUntil('F', [] { return false; }, 2);
    ASSERT_TRUE(RunFrames(120));
    EXPECT_FALSE(Player()->m_bInVehicle);
    EXPECT_EQ(taxi->m_pDriver, nullptr);
    const CVector out = PlayerAt();
    EXPECT_LT((CVector2D(out.x, out.y) - CVector2D(taxi->matrix.GetPosition().x, taxi->matrix.GetPosition().y)).Magnitude(),
              4.0f);
}
