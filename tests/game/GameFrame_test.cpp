#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/null/NullDevice.h"
#include "support/DrawBox.h"
#include "support/GameFixture.h"
#include "support/GameShutdown.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"

namespace {

// ---- where the frame's steps can be seen ---------------------------------------------------------
// The timer asks for the input recording mode in its update, the pads poll the joystick and the
// clock asks for the fast-clock cheat; each answer notes the step.
std::vector<std::string>& Steps()
{
    static std::vector<std::string> steps;
    return steps;
}

uint8_t NoteTimer()
{
    Steps().push_back("timer");
    return 0;
}

void NotePads(int)
{
    Steps().push_back("pads");
}

bool NoteClock()
{
    Steps().push_back("clock");
    return false;
}

std::vector<std::string> TakeSteps()
{
    std::vector<std::string> taken;
    taken.swap(Steps());
    return taken;
}

// A running game on the null device with the menu hidden.
class GameFrameTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        TheCamera.Init();
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        CTimer::SetLinks(CTimerLinks());
        CClock::SetLinks(CClockLinks());
        GameFixture::TearDown();
    }

    void NoteSteps()
    {
        CTimerLinks timer;
        timer.getInputRecordingMode = NoteTimer;
        CTimer::SetLinks(timer);
        CPadDeviceHooks pads;
        pads.pollJoystick = NotePads;
        CPad::SetDeviceHooks(pads);
        CClockLinks clock;
        clock.isFastClockOn = NoteClock;
        CClock::SetLinks(clock);
        Steps().clear();
    }

    static const std::vector<kit::NullDrawRecord>& Draws() { return kit::GetNullDeviceLog().draws; }

    // The drawings after the sky background a drawn scene begins with. With the reset camera the
    // horizon lies below the screen: the sky is the gradient over the lower half and the top colour
    // over the upper half, two rectangles (none under the menu, which hides the scene).
    static std::vector<kit::NullDrawRecord> AfterTheSky()
    {
        const size_t sky = CFrontendMenu::IsVisible() ? 0 : 2;
        const std::vector<kit::NullDrawRecord>& draws = Draws();
        EXPECT_GE(draws.size(), sky);
        if (draws.size() < sky)
            return {};
        for (size_t i = 0; i < sky; ++i) {
            const test::DrawBox box = test::BoxOf(draws[i]);
            EXPECT_FLOAT_EQ(box.right - box.left, 640.0f) << "sky drawing " << i;
        }
        return std::vector<kit::NullDrawRecord>(draws.begin() + static_cast<std::ptrdiff_t>(sky), draws.end());
    }

    // A player ped holding the weapon in its current slot.
    static void GivePlayerWeapon(int32_t weaponType)
    {
        if (!gPlayers[0].ped)
            gPlayers[0].ped = new CPlayerPed();
        ASSERT_NE(gPlayers[0].ped, nullptr);
        gPlayers[0].ped->m_nCurrentWeaponSlot = 5;
        gPlayers[0].ped->m_aWeapons[5].type = weaponType;
    }
};

using Box = test::DrawBox;
using test::BoxOf;

uint8_t AlphaOf(uint32_t colour)
{
    return static_cast<uint8_t>(colour >> 24);
}

// ---- processing order -----------------------------------------------------------------------------

TEST_F(GameFrameTest, TimerThenPadsThenClockAndThePauseStopsTheWorld)
{
    NoteSteps();
    RunGameFrame(true);
    EXPECT_EQ(TakeSteps(), (std::vector<std::string>{"timer", "pads", "clock"}));

    // Paused: the pads, the menu and the streamer still run; the clock and the world do not.
    CTimer::userPause = 1;
    RunGameFrame(true);
    EXPECT_EQ(TakeSteps(), (std::vector<std::string>{"timer", "pads"}));
    CTimer::userPause = 0;

    // The menu over a running game draws alone, but the game goes on under it. The menu's first
    // frame loads its sprites, which takes a timer step of its own.
    CFrontendMenu::SetVisible(true);
    RunGameFrame(true);
    EXPECT_EQ(TakeSteps(), (std::vector<std::string>{"timer", "pads", "timer", "clock"}));
    RunGameFrame(true);
    EXPECT_EQ(TakeSteps(), (std::vector<std::string>{"timer", "pads", "clock"}));
    CFrontendMenu::SetVisible(false);

    // The front-end-only frame reads the pads for the menu and processes nothing of the game.
    RunMenuFrame();
    EXPECT_EQ(TakeSteps(), (std::vector<std::string>{"timer", "pads"}));
}

TEST_F(GameFrameTest, ALostDeviceDrawsNothingButTheGameGoesOn)
{
    NoteSteps();
    kit::SetNullDeviceLost(true);
    const int presents = kit::GetNullDeviceLog().presents;
    CFrontendMenu::SetBrightness(40);
    RunGameFrame(true);
    RunMenuFrame();
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(TakeSteps(), (std::vector<std::string>{"timer", "pads", "clock", "timer", "pads"}));
}

TEST_F(GameFrameTest, NothingIsDrawnWhileLeavingTheLoopOrWithoutTheDrawFlag)
{
    const int updates = kit::GetNullDeviceLog().updates;
    RunGameFrame(false);
    CFrontendMenu::SetSavedGamePending(true);
    RunGameFrame(true);
    CFrontendMenu::SetSavedGamePending(false);
    gShell.leaveLoop = 1;
    RunGameFrame(true);
    gShell.leaveLoop = 0;
    EXPECT_EQ(kit::GetNullDeviceLog().updates, updates);

    RunGameFrame(true);
    EXPECT_EQ(kit::GetNullDeviceLog().updates, updates + 1);
}

// ---- drawing order ----------------------------------------------------------------------------------

TEST_F(GameFrameTest, ScopeBarsFrameTheSightOfTheScopedWeapons)
{
    struct Case
    {
        const char* name;
        int32_t weapon;
        int16_t mode;
        bool menu;
        float topEdge, bottomEdge;  // where the top bar ends and the bottom bar begins; 0 for no bars
    } cases[] = {
        {"sniper rifle", 7, 7, false, 224.0f - 210.0f, 224.0f + 210.0f},
        {"rocket launcher", 8, 38, false, 224.0f - 180.0f, 224.0f + 170.0f},
        {"sniper rifle in the zoom view 39", 7, 39, false, 14.0f, 434.0f},
        {"no scope view", 7, 4, false, 0.0f, 0.0f},
        {"no scoped weapon", 2, 7, false, 0.0f, 0.0f},
        {"under the menu", 7, 7, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GivePlayerWeapon(c.weapon);
        TheCamera.views[0].mode = c.mode;
        CFrontendMenu::SetVisible(c.menu);
        kit::ClearNullDeviceDraws();
        RunGameFrame(true);
        if (c.menu) {
            // The menu draws itself, but no opaque black bar.
            for (const kit::NullDrawRecord& draw : Draws())
                EXPECT_NE(draw.colours[0], 0xFF000000u);
            continue;
        }
        const std::vector<kit::NullDrawRecord> overlays = AfterTheSky();
        if (c.topEdge == 0.0f) {
            EXPECT_TRUE(overlays.empty());
            continue;
        }
        ASSERT_EQ(overlays.size(), 4u);
        const Box top = BoxOf(overlays[0]), bottom = BoxOf(overlays[1]);
        const Box left = BoxOf(overlays[2]), right = BoxOf(overlays[3]);
        EXPECT_FLOAT_EQ(top.top, 0.0f);
        EXPECT_FLOAT_EQ(top.bottom, c.topEdge);
        EXPECT_FLOAT_EQ(bottom.top, c.bottomEdge);
        EXPECT_FLOAT_EQ(bottom.bottom, 448.0f);
        EXPECT_FLOAT_EQ(left.right, 320.0f - 210.0f);
        EXPECT_FLOAT_EQ(right.left, 320.0f + 210.0f);
        for (const kit::NullDrawRecord& draw : overlays) {
            EXPECT_EQ(draw.colours[0], 0xFF000000u);
            EXPECT_FALSE(draw.textured);
            EXPECT_EQ(draw.states[kit::RenderState::ZTestEnable], 0u);
        }
    }
}

TEST_F(GameFrameTest, BrightnessBelowNormalDarkensTheScreen)
{
    struct Case
    {
        int brightness;
        bool menu;
        int alpha;  // of the full-screen rectangle; -1 for none
    } cases[] = {
        {256, false, -1}, {300, false, -1}, {200, false, 255 - (256 * 200) / 256},
        {50, false, 205}, {10, false, 205},  // the level is held at 50
        {10, true, 0},                       // the menu shows at full brightness
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        CFrontendMenu::SetBrightness(c.brightness);
        CFrontendMenu::SetVisible(c.menu);
        kit::ClearNullDeviceDraws();
        RunGameFrame(true);
        const std::vector<kit::NullDrawRecord> overlays = AfterTheSky();
        if (c.alpha < 0) {
            EXPECT_TRUE(overlays.empty());
            continue;
        }
        // With the menu up its own drawing comes first; the fades' rectangle comes after it.
        if (!c.menu) {
            ASSERT_EQ(overlays.size(), 1u);
        }
        ASSERT_FALSE(overlays.empty());
        const kit::NullDrawRecord& fade = overlays.back();
        const Box box = BoxOf(fade);
        EXPECT_FLOAT_EQ(box.right, 640.0f);
        EXPECT_FLOAT_EQ(box.bottom, 448.0f);
        EXPECT_EQ(AlphaOf(fade.colours[0]), c.alpha);
        EXPECT_EQ(fade.colours[0] & 0xFFFFFFu, 0u);
    }
}

TEST_F(GameFrameTest, AFullyFadedScreenSkipsTheSceneAndTheOverlaysButNotTheFade)
{
    GivePlayerWeapon(7);
    TheCamera.views[0].mode = 7;
    TheCamera.fadeAlpha = 255.0f;
    TheCamera.SetFadeColour(0, 0, 0);
    RunGameFrame(true);

    // No scope bars: the fade rectangle carries nothing of a black fade, the splash overlay does.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].colours[0], 0u);
    EXPECT_EQ(Draws()[1].colours[0], 0xFFFFFFFFu);
    const Box splash = BoxOf(Draws()[1]);
    EXPECT_FLOAT_EQ(splash.right, 640.0f);
    EXPECT_FLOAT_EQ(splash.bottom, 448.0f);
}

TEST_F(GameFrameTest, AColouredFadeTintsTheBandBetweenTheLetterboxBars)
{
    TheCamera.fadeAlpha = 128.0f;
    TheCamera.SetFadeColour(200, 100, 0);
    TheCamera.letterboxOn = 1;
    TheCamera.letterboxSize = 30.0f;
    RunGameFrame(true);

    // The 2D pass draws the two black bars; then, d = 256 - 256 + 128: the band in the fade colour,
    // alpha 255 - (128 * 256) / 256.
    const std::vector<kit::NullDrawRecord> overlays = AfterTheSky();
    ASSERT_EQ(overlays.size(), 3u);
    EXPECT_EQ(overlays[0].colours[0], kit::PackColour(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(BoxOf(overlays[0]).bottom, 224.0f * 0.3f - 8.0f);
    EXPECT_FLOAT_EQ(BoxOf(overlays[1]).top, 448.0f - 224.0f * 0.3f - 8.0f);
    EXPECT_EQ(overlays[2].colours[0], kit::PackColour(200, 100, 0, 127));
    const Box band = BoxOf(overlays[2]);
    EXPECT_FLOAT_EQ(band.top, 224.0f * 0.3f + 8.0f);
    EXPECT_FLOAT_EQ(band.bottom, 448.0f - 224.0f * 0.3f - 8.0f);
}

// ---- the loading screen ------------------------------------------------------------------------------

using LoadingScreenTest = test::GameFixture;

TEST_F(LoadingScreenTest, EachLabelledScreenAdvancesTheBarBySeventyThirdsOfItsLength)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ResetLoadingBar();
    for (int step = 1; step <= 80; ++step) {
        kit::ClearNullDeviceDraws();
        ShowLoadingScreen("Loading the Game", "Setup paths", "loadsc3");
        ASSERT_EQ(GetLoadingBarProgress(), static_cast<float>(step));
        const auto& draws = kit::GetNullDeviceLog().draws;
        // Black, the splash over the whole screen, the back bar, the front bar.
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_EQ(draws[0].colours[0], 0xFF000000u);
        EXPECT_EQ(draws[1].colours[0], 0xFFFFFFFFu);
        EXPECT_EQ(draws[1].states[kit::RenderState::TextureAddressU], kit::TEXTURE_ADDRESS_CLAMP);
        const Box back = BoxOf(draws[2]), front = BoxOf(draws[3]);
        EXPECT_EQ(draws[2].colours[0], kit::PackColour(40, 53, 68, 255));
        EXPECT_EQ(draws[3].colours[0], kit::PackColour(81, 106, 137, 255));
        EXPECT_FLOAT_EQ(back.left, 40.0f);
        EXPECT_FLOAT_EQ(back.right, 580.0f);
        EXPECT_FLOAT_EQ(back.top, 435.0f);
        EXPECT_FLOAT_EQ(back.bottom, 442.0f);
        EXPECT_FLOAT_EQ(front.left, 40.0f);
        // Not held at the end: past 73 steps the front bar runs over the back bar.
        EXPECT_FLOAT_EQ(front.right, 40.0f + 540.0f * static_cast<float>(step) / 73.0f);
    }

    // Without a label: the splash only, and the bar stays where it was.
    kit::ClearNullDeviceDraws();
    ShowLoadingScreen(nullptr, nullptr, "loadsc0");
    EXPECT_EQ(kit::GetNullDeviceLog().draws.size(), 2u);
    EXPECT_EQ(GetLoadingBarProgress(), 80.0f);
    ResetLoadingBar();
    EXPECT_EQ(GetLoadingBarProgress(), 0.0f);
}

TEST_F(LoadingScreenTest, NothingIsShownWhenQuittingOrWhenTheDeviceIsLost)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ResetLoadingBar();
    const int presents = kit::GetNullDeviceLog().presents;
    gAppGlobals.quit = 1;
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    gAppGlobals.quit = 0;
    kit::SetNullDeviceLost(true);
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    kit::SetNullDeviceLost(false);
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents);
    EXPECT_EQ(GetLoadingBarProgress(), 0.0f);

    // A 800 x 600 screen scales the bar's place from 640 x 448.
    CGame::ShutdownRenderSide();
    gAppGlobals.screenWidth = 800;
    gAppGlobals.screenHeight = 600;
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    kit::ClearNullDeviceDraws();
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    ASSERT_EQ(kit::GetNullDeviceLog().draws.size(), 4u);
    const Box back = BoxOf(kit::GetNullDeviceLog().draws[2]);
    EXPECT_FLOAT_EQ(back.left, 40.0f * 800.0f / 640.0f);
    EXPECT_FLOAT_EQ(back.right, 800.0f - 60.0f * 800.0f / 640.0f);
    EXPECT_FLOAT_EQ(back.top, 600.0f - 13.0f * 600.0f / 448.0f);
}

TEST_F(LoadingScreenTest, TheWelcomeScreenShowsTheSplashOverBlackAndLeavesTheBarAlone)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ResetLoadingBar();
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    kit::ClearNullDeviceDraws();
    const int presents = kit::GetNullDeviceLog().presents;
    ShowWelcomeScreen("IND_ZON");
    // Black, the splash over it, then the two lines of text in the font's glyph batches.
    const std::vector<kit::NullDrawRecord>& draws = kit::GetNullDeviceLog().draws;
    ASSERT_GT(draws.size(), 2u);
    EXPECT_EQ(draws[0].colours[0], 0xFF000000u);
    EXPECT_EQ(draws[1].colours[0], 0xFFFFFFFFu);
    for (size_t i = 2; i < draws.size(); ++i)
        EXPECT_EQ(draws[i].primitive, kit::PrimitiveType::TriList) << i;
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents + 1);
    EXPECT_EQ(GetLoadingBarProgress(), 1.0f);

    kit::SetNullDeviceLost(true);
    ShowWelcomeScreen("IND_ZON");
    kit::SetNullDeviceLost(false);
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents + 1);
}

TEST(LoadingSplash, ThePickerWalksItsRowsAndNeverTakesTheLastColumn)
{
    const std::vector<std::set<std::string>> rows = {
        {"loadsc25", "loadsc22", "loadsc4"}, {"loadsc1", "loadsc21", "loadsc14"}, {"loadsc10", "loadsc12", "loadsc5"},
        {"loadsc11", "loadsc18", "loadsc3"}, {"loadsc19", "loadsc23", "loadsc7"}, {"loadsc15", "loadsc6", "loadsc8"},
    };
    // Find where the picker's row counter stands: the row whose names the next six picks follow.
    std::vector<std::string> picks;
    SeedRandomNumber(12345);
    for (int i = 0; i < 6 * 20; ++i)
        picks.push_back(PickLoadingSplashName());
    size_t start = 0;
    while (start < rows.size() && !rows[start].count(picks[0]))
        ++start;
    ASSERT_LT(start, rows.size());
    for (size_t i = 0; i < picks.size(); ++i)
        EXPECT_EQ(rows[(start + i) % rows.size()].count(picks[i]), 1u) << "pick " << i << ": " << picks[i];

    EXPECT_EQ(GetLevelSplashName(0), nullptr);
    EXPECT_STREQ(GetLevelSplashName(1), "splash1");
    EXPECT_STREQ(GetLevelSplashName(3), "splash3");
    EXPECT_EQ(GetLevelSplashName(4), nullptr);
}

}  // namespace

// ---- the loading screen on the OpenGL device --------------------------------------------------------

namespace {

void ExpectPixel(const kit::Rgba& pixel, int r, int g, int b)
{
    EXPECT_NEAR(pixel.red, r, 2);
    EXPECT_NEAR(pixel.green, g, 2);
    EXPECT_NEAR(pixel.blue, b, 2);
}

}  // namespace

TEST(LoadingScreenBackend, TheCapturedFrameShowsTheSplashAndTheProgressBar)
{
    test::TempFolder folder;
    os::Window* window = nullptr;
    std::string error;
    ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "loading", 640, 448, 0, window, nullptr, &error))
        << error;
    kit::KeepShownFrames(true);
    gAppGlobals.screenWidth = 640;
    gAppGlobals.screenHeight = 448;
    ASSERT_TRUE(os::SetCurrentFolder(folder.Path().c_str()));
    CFileAccess::Initialise();
    ASSERT_TRUE(CGame::InitialiseRenderSide());

    // Half the bar: 36.5 of 73 steps ends the front bar at x = 40 + 270 = 310.
    ResetLoadingBar();
    for (int step = 0; step < 37; ++step)
        ShowLoadingScreen("Loading the Game", "Setup game variables", nullptr);

    test::ShownFrame frame;
    ASSERT_TRUE(frame.Read());
    ASSERT_EQ(frame.Width(), 640);
    ASSERT_EQ(frame.Height(), 448);
    const int barRow = 448 - 10;
    ExpectPixel(frame.Pixel(100, barRow), 81, 106, 137);  // the front bar
    ExpectPixel(frame.Pixel(500, barRow), 40, 53, 68);    // the back bar beyond it
    ExpectPixel(frame.Pixel(20, barRow), 255, 255, 255);  // the splash left of the bar
    ExpectPixel(frame.Pixel(320, 200), 255, 255, 255);    // the splash over the screen
    ExpectPixel(frame.Pixel(320, 445), 255, 255, 255);    // below the bar

    test::StopGame();
    ResetShell();
    test::StopKitOnWindow(window);
}
