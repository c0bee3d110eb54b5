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
#include "frontend/Hud.h"
#include "frontend/LoadingScreen.h"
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
        CPadLinks pads;
        pads.pollJoystick = NotePads;
        CPad::SetLinks(pads);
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

    // The second pad's start button going down turns the HUD off; the frame's own drawing is
    // then seen without the HUD's.
    static void HideHud()
    {
        CPad::pads[1].OldState.Start = 0;
        CPad::pads[1].NewState.Start = 255;
        CHud::Draw();
        CPad::pads[1].NewState.Start = 0;
        ASSERT_FALSE(CHud::IsOn());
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
    HideHud();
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

// The menu's flat sky reaches the sky background the frame begins with: one rectangle over the
// whole screen, white and black on alternate frames.
TEST_F(GameFrameTest, TheMenusFlatSkyFillsTheScreenWhiteAndBlackInTurn)
{
    CFrontendMenu::SetFlatSky(1);
    std::set<uint32_t> colours;
    for (int frame = 0; frame < 2; ++frame) {
        kit::ClearNullDeviceDraws();
        RunGameFrame(true);
        ASSERT_FALSE(Draws().empty());
        const Box sky = BoxOf(Draws()[0]);
        EXPECT_FLOAT_EQ(sky.left, 0.0f);
        EXPECT_FLOAT_EQ(sky.top, 0.0f);
        EXPECT_FLOAT_EQ(sky.right, 640.0f);
        EXPECT_FLOAT_EQ(sky.bottom, 448.0f);
        const uint8_t level = (CTimer::frameCounter & 1) ? 0 : 255;
        EXPECT_EQ(Draws()[0].colours[0], kit::PackColour(level, level, level, 255));
        colours.insert(Draws()[0].colours[0]);
    }
    EXPECT_EQ(colours.size(), 2u);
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
    HideHud();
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

}  // namespace
