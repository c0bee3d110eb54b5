// The front-end menu's frame and input: scripted keys, mouse and pad per frame on the null device,
// with a fake clock, the null sound backend and a user files folder of the test's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "core/FileAccess.h"
#include "frontend/FrontendMenu.h"
#include "platform/os/Files.h"
#include "save/SaveGame.h"
#include "support/MenuFixture.h"
#include "support/SaveFileWriter.h"
#include "support/SettingsFileWriter.h"

namespace {

// Points the save code at the test's own user folder, so that slots can be written, damaged and
// deleted there. Slot state is held outside the fixture and only changes when a scan or an action
// renews it, so tests that write slot files must see to a fresh scan.
class MenuTest : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        StartMenu();
        // The prefix goes first, because the scan looks for slot files in the folder it names.
        SetSaveFolderPrefix(mUser.Path().c_str());
        ScanSaveSlots();
    }

    void TearDown() override
    {
        // The prefix and the slots' state outlive the fixture. Both are renewed here so that the
        // next test does not see this test's slots.
        SetSaveFolderPrefix("");
        ScanSaveSlots();
        MenuFixture::TearDown();
    }

    // Slots count from 0 but their files from 1: slot 0 is KRV3sf1.b.
    std::string SlotFile(int slot) const { return "KRV3sf" + std::to_string(slot + 1) + ".b"; }
};

// ---- the actions, one table ------------------------------------------------------------------------------

TEST_F(MenuTest, EachEntryDoesWhatItsActionSays)
{
    using Setting = std::function<int()>;
    // An empty function tests as false, which marks the rows that have no setting to check.
    const Setting none;
    // One key press on one entry and what must follow. The rows share a single menu session and
    // settings carry over from row to row, so their order matters: "English again" means something
    // only after the German row, and the last row puts the display's values back for the checks
    // after the loop.
    struct Case
    {
        const char* what;
        int32_t screen;
        int32_t entry;
        int32_t key;
        int32_t screenAfter;
        int32_t entryAfter;  // -1: not checked
        // Read after the key has been handled and compared with settingAfter.
        Setting setting;
        int settingAfter;
        // A negative number leaves the sound unchecked.
        int32_t event;
    } cases[] = {
        {"Play leads to the game screen", 52, 1, KEY_RETURN, 2, 0, none, 0, EvMenu150},
        {"Back on the game screen returns to Play", 2, 3, KEY_RETURN, 52, 1, none, 0, EvMenuBack},
        {"a new game asks first during play", 2, 0, KEY_RETURN, 10, 1, none, 0, EvMenu150},
        {"No keeps the game", 10, 1, KEY_RETURN, 2, 0, none, 0, EvMenu150},
        {"Options", 52, 4, KEY_RETURN, 41, 0, none, 0, EvMenu150},
        {"Display", 41, 2, KEY_RETURN, 6, 0, none, 0, EvMenu150},
        {"waiting for the screen is only shown until it is applied", 6, 2, KEY_RETURN, 6, 2,
         [] { return int(CFrontendMenu::GetPendingVerticalSync()); }, 0, EvMenuSelect},
        {"the frame limiter steps with Right", 6, 3, KEY_RIGHT, 6, 3, [] { return int(CFrontendMenu::GetFrameLimiter()); },
         0, EvMenuSelect},
        {"trails step with Left", 6, 4, KEY_LEFT, 6, 4, [] { return int(CFrontendMenu::GetTrails()); }, 0,
         EvMenuSelect},
        {"subtitles", 6, 5, KEY_RETURN, 6, 5, [] { return int(CFrontendMenu::GetSubtitles()); }, 0, EvMenuSelect},
        {"wide screen", 6, 6, KEY_RETURN, 6, 6, [] { return int(CFrontendMenu::GetWideScreen()); }, 1, EvMenuSelect},
        {"the room echo", 5, 4, KEY_RETURN, 5, 4, [] { return int(CFrontendMenu::GetReverbOn()); }, 0, EvMenuSelect},
        {"the speakers step down, round from the first", 5, 3, KEY_RETURN, 5, 3,
         [] { return CFrontendMenu::GetSpeakerSetting(); }, 2, EvMenuSelect},
        {"Esc on the sound screen goes back to Sound of the options", 5, 0, KEY_ESC, 41, 1, none, 0, EvMenuBack},
        {"German", 7, 2, KEY_RETURN, 7, 2, [] { return CFrontendMenu::GetLanguage(); }, 2, EvMenuSelect},
        {"English again", 7, 0, KEY_RETURN, 7, 0, [] { return CFrontendMenu::GetLanguage(); }, 0, EvMenuSelect},
        {"the classic controls", 35, 0, KEY_RETURN, 35, 0, [] { return CFrontendMenu::GetControlMethod(); }, 1,
         EvMenuSelect},
        {"mouse look goes with the classic controls", 35, 0, KEY_RIGHT, 35, 0,
         [] { return int(CFrontendMenu::IsMouseLookOn()); }, 1, -1},
        {"the mouse turned round", 56, 1, KEY_RETURN, 56, 1, [] { return int(CFrontendMenu::GetInvertMouse()); }, 1,
         EvMenuSelect},
        {"steering with the mouse", 56, 2, KEY_RETURN, 56, 2, [] { return int(CFrontendMenu::GetMouseSteering()); }, 0,
         EvMenuSelect},
        {"an empty slot cannot be loaded", 8, 1, KEY_RETURN, 8, 1, none, 0, EvMenuError},
        {"nor deleted", 9, 4, KEY_RETURN, 9, 4, none, 0, EvMenuError},
        {"Cancel on the load screen", 8, 0, KEY_RETURN, 2, 0, none, 0, EvMenuBack},
        {"No on the quit screen goes back to Quit", 42, 1, KEY_RETURN, 52, 5, none, 0, EvMenuBack},
        {"the display's starting values", 6, 8, KEY_RETURN, 6, 8, [] { return CFrontendMenu::GetMessageCode(); }, 2,
         EvMenuSelect},
    };
    OpenPauseMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Jumps straight to the row's screen and entry, so no row depends on where the one before
        // it ended.
        ShowEntry(c.screen, c.entry);
        Tap(c.key);
        EXPECT_EQ(CFrontendMenu::GetScreen(), c.screenAfter);
        if (c.entryAfter >= 0) {
            EXPECT_EQ(CFrontendMenu::GetEntry(), c.entryAfter);
        }
        if (c.setting) {
            EXPECT_EQ(c.setting(), c.settingAfter);
        }
        if (c.event >= 0) {
            EXPECT_TRUE(Heard(c.event)) << "event " << c.event;
        }
        // None of these actions may close the menu, or the rows after it would run against a
        // closed one.
        EXPECT_TRUE(CFrontendMenu::IsVisible());
    }
    // The display's starting values put back what the cases above changed.
    EXPECT_EQ(CFrontendMenu::GetPendingVerticalSync(), 1);
    EXPECT_EQ(CFrontendMenu::GetFrameLimiter(), 1);
    EXPECT_EQ(CFrontendMenu::GetTrails(), 1);
    EXPECT_EQ(CFrontendMenu::GetSubtitles(), 1);
    EXPECT_EQ(CFrontendMenu::GetWideScreen(), 0);
}

// ---- opening, closing, resuming ------------------------------------------------------------------------------

TEST_F(MenuTest, EscOpensThePauseMenuAndEscResumesButNotInTheSameFrame)
{
    // Press leaves the key down, unlike Tap, so the following frames see one long press and not
    // several.
    Press(KEY_ESC);
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsVisible()) << "the Esc that opens the menu does not close it";
    EXPECT_EQ(CFrontendMenu::GetScreen(), 52);
    EXPECT_EQ(CTimer::userPause, 1);
    EXPECT_TRUE(Heard(EvMenuOpen));
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsVisible()) << "a held Esc does nothing more";
    Release(KEY_ESC);
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsVisible());

    Tap(KEY_ESC);
    EXPECT_FALSE(CFrontendMenu::IsVisible());
    // Closing must lift the pause that opening set, or the game would stay stopped.
    EXPECT_EQ(CTimer::userPause, 0);
    EXPECT_FALSE(CFrontendMenu::AreTexturesLoaded());
    EXPECT_EQ(mUser.ReadFile("krv3.set").size(), size_t(CFrontendMenu::kSettingsFileSize))
        << "closing the menu saves the settings";
}

// Resume acts on the release, where other entries act on the press. All four ways of choosing go
// through the same steps: a press held for three frames must change nothing, and letting go must
// close the menu.
TEST_F(MenuTest, ResumeIsTakenWhenTheKeyOrButtonComesUp)
{
    for (const char* input : {"Return", "keypad Enter", "face button 3", "left mouse button"}) {
        SCOPED_TRACE(input);
        // Each round ends with the menu closed, so it is opened again with the highlight on entry
        // 0.
        OpenPauseMenu();
        ASSERT_EQ(CFrontendMenu::GetEntry(), 0);
        const std::string name = input;
        // Gives the four inputs one shape, so the steps below need not know which is in use.
        auto hold = [&](bool down) {
            if (name == "Return")
                down ? Press(KEY_RETURN) : Release(KEY_RETURN);
            else if (name == "keypad Enter")
                down ? Press(KEY_NUM_ENTER) : Release(KEY_NUM_ENTER);
            else if (name == "face button 3")
                SetPadButton(&CPadState::FaceButton3, down);
            else
                SetLeftButton(down);
        };
        if (name == "left mouse button") {
            // Over "Carry on": the first row of the pause screen, 117 design units and the title's 34 down.
            MouseTo(320, 160);
            // The hover is worked out in a frame, so the mouse has to rest over the row for one
            // before the button goes down.
            Frame();
            ASSERT_EQ(CFrontendMenu::GetHover(), HOVER_ENTRY);
        }
        hold(true);
        Frames(3);
        EXPECT_TRUE(CFrontendMenu::IsVisible()) << "the press alone does nothing";
        hold(false);
        Frames(2);
        EXPECT_FALSE(CFrontendMenu::IsVisible());
        EXPECT_EQ(CTimer::userPause, 0);
    }
}

TEST_F(MenuTest, TheHighlightWrapsAtBothEndsAndSkipsAFirstTextLine)
{
    OpenPauseMenu();
    // Six entries, numbered 0 to 5, so five steps down reach the last.
    for (int i = 0; i < 5; ++i)
        Tap(KEY_DOWN);
    EXPECT_EQ(CFrontendMenu::GetEntry(), 5);
    EXPECT_TRUE(Heard(EvMenuMove));
    Tap(KEY_DOWN);
    EXPECT_EQ(CFrontendMenu::GetEntry(), 0) << "down from the last entry";
    Tap(KEY_UP);
    EXPECT_EQ(CFrontendMenu::GetEntry(), 5) << "up from the first";

    // The new-game question: its first entry is a line of text.
    CFrontendMenu::GoToScreen(10);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetEntry(), 1) << "a screen shown on its text line starts on the entry after it";
    Tap(KEY_DOWN);
    EXPECT_EQ(CFrontendMenu::GetEntry(), 2);
    Press(KEY_DOWN);
    // The highlight is moved off the text line by the drawing, not by the key handling. Only a
    // frame that does not draw can show it resting on entry 0; a Tap would already have moved it
    // on.
    FrameWithoutDrawing();
    EXPECT_EQ(CFrontendMenu::GetEntry(), 0) << "down from the last entry goes to the text line";
    Release(KEY_DOWN);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetEntry(), 1) << "which the drawing skips";
    Tap(KEY_UP);
    // Entry 0 is the text line, so going up from 1 comes round to the last entry.
    EXPECT_EQ(CFrontendMenu::GetEntry(), 2) << "up from the first selectable entry";
    // The d-pad does the same.
    SetPadButton(&CPadState::DPadUp, true);
    // One step up from entry 2. The button is let go in a frame of its own, so it counts as a
    // single press.
    Frame();
    SetPadButton(&CPadState::DPadUp, false);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetEntry(), 1);
}

TEST_F(MenuTest, ANewGameStartsAtOnceFromTheStartUpMenuAndAsksFirstInPlay)
{
    // Set before the menu is asked to open, because it decides the first screen: 51 here, where
    // the pause menu shows 52.
    CFrontendMenu::SetStartupMode(true);
    CFrontendMenu::RequestOpen();
    Frame();
    EXPECT_EQ(CFrontendMenu::GetScreen(), 51);
    Tap(KEY_RETURN);
    ASSERT_EQ(CFrontendMenu::GetScreen(), 2);
    // Press and a single Frame, not Tap: the frame that follows clears the request to leave, so it
    // must be checked in between.
    Press(KEY_RETURN);
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsLeavingLoop());
    EXPECT_FALSE(CFrontendMenu::IsVisible());
    EXPECT_FALSE(CFrontendMenu::AreTexturesLoaded());
    EXPECT_EQ(CTimer::userPause, 0);
    Release(KEY_RETURN);
    Frame();
    EXPECT_FALSE(CFrontendMenu::IsLeavingLoop()) << "the next frame of the menu clears the request";
    EXPECT_EQ(CFrontendMenu::GetScreen(), 0);

    CFrontendMenu::SetStartupMode(false);
    OpenPauseMenu();
    // The same entry that started a game at once above now leads to the question, since startup
    // mode is off.
    ShowEntry(2, 0);
    Tap(KEY_RETURN);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 10);
    EXPECT_TRUE(CFrontendMenu::IsVisible());
    // Entry 0 of the question is its text and entry 1 is No, which leaves 2 for Yes.
    ShowEntry(10, 2);
    Press(KEY_RETURN);
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsLeavingLoop()) << "Yes starts it";
    EXPECT_FALSE(CFrontendMenu::IsVisible());
}

TEST_F(MenuTest, TheRadioStationWrapsRoundItsNineStations)
{
    // The count of nine stations, 0 to 8, is checked for a game without the user's own MP3s.
    ASSERT_FALSE(CGameAudio::HasUserMP3s());
    OpenPauseMenu();
    ShowEntry(5, 5);
    // The menu starts on the vehicles' station; from station 0 on, every select steps one on.
    for (int i = 0; i < 10 && CFrontendMenu::GetRadioStation() != 0; ++i)
        Tap(KEY_RETURN);
    // The loop above gives up after ten steps, so a station 0 that is never reached fails here and
    // does not hang the test.
    ASSERT_EQ(CFrontendMenu::GetRadioStation(), 0);
    // Eight selects lead from station 0 to 8, and the ninth, below, comes round to 0.
    for (int station = 1; station <= 8; ++station) {
        Tap(KEY_RETURN);
        ASSERT_EQ(CFrontendMenu::GetRadioStation(), station);
    }
    Tap(KEY_RETURN);
    EXPECT_EQ(CFrontendMenu::GetRadioStation(), 0) << "past the last station";
    Tap(KEY_LEFT);
    EXPECT_EQ(CFrontendMenu::GetRadioStation(), 8) << "before the first";
    Tap(KEY_RIGHT);
    EXPECT_EQ(CFrontendMenu::GetRadioStation(), 0);
}

// ---- sliders ----------------------------------------------------------------------------------------------

TEST_F(MenuTest, SlidersStopAtTheirEnds)
{
    // Each slider with a way to read its value and the two ends it must stop at exactly.
    const struct
    {
        const char* what;
        int32_t screen;
        int32_t entry;
        std::function<float()> value;
        float lowest;
        float highest;
    } cases[] = {
        {"brightness", 6, 0, [] { return float(CFrontendMenu::GetBrightness()); }, 0.0f, 511.0f},
        {"draw distance", 6, 1, [] { return CFrontendMenu::GetDrawDistance(); }, 0.8f, 1.8f},
        {"music", 5, 0, [] { return float(CFrontendMenu::GetMusicVolume()); }, 0.0f, 127.0f},
        {"effects", 5, 1, [] { return float(CFrontendMenu::GetEffectsVolume()); }, 0.0f, 127.0f},
        {"mouse speed", 56, 0, [] { return TheCamera.mouseLookScaleX; }, 0.0003125f, 0.005f},
    };
    OpenPauseMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // StepSlider works on the highlighted entry, so the slider has to be shown first.
        ShowEntry(c.screen, c.entry);
        // More steps than any of these needs: brightness moves by 32, so its whole range takes 16.
        // The surplus steps show that the value stays at its end.
        for (int i = 0; i < 40; ++i)
            CFrontendMenu::StepSlider(-1);
        EXPECT_FLOAT_EQ(c.value(), c.lowest);
        for (int i = 0; i < 40; ++i)
            CFrontendMenu::StepSlider(1);
        EXPECT_FLOAT_EQ(c.value(), c.highest);
    }
    // Mouse speed is the last case and was left at its highest, so the vertical speed must stand
    // at the same end.
    EXPECT_FLOAT_EQ(TheCamera.mouseLookScaleY, 0.005f) << "the vertical speed follows the horizontal";
    // Other entries have no slider.
    ShowEntry(6, 2);
    // Entry 2 is a switch. A slider step there must leave its pending value as it was.
    const uint8_t vsync = CFrontendMenu::GetPendingVerticalSync();
    CFrontendMenu::StepSlider(1);
    EXPECT_EQ(CFrontendMenu::GetPendingVerticalSync(), vsync);
}

TEST_F(MenuTest, AHeldRightRaisesTheVolumeEvery150MsAndSavesEachStep)
{
    OpenPauseMenu();
    ShowEntry(5, 0);
    ASSERT_EQ(CFrontendMenu::GetMusicVolume(), 102);
    Press(KEY_RIGHT);
    // Frames 60 ms apart: a step at once, then one in each frame more than 150 ms after the last.
    const int expected[] = {110, 110, 110, 118, 118, 118, 126, 126, 126, 127};
    // Worked through: the press steps from 102 to 110 at once. The frames 60 and 120 ms later are
    // too early and the one at 180 ms steps to 118, so each level lasts three frames. From 126
    // another 8 would make 134, which is held at 127.
    for (int volume : expected) {
        Frame(60);
        ASSERT_EQ(CFrontendMenu::GetMusicVolume(), volume);
        // Read back in every frame, so a step that was only saved when the key came up would be
        // caught.
        const std::string file = mUser.ReadFile("krv3.set");
        ASSERT_EQ(file.size(), size_t(test::kSettingsFileSize));
        EXPECT_EQ(uint8_t(file[test::SETTINGS_MUSIC_VOLUME]), volume) << "each step is saved";
    }
    Release(KEY_RIGHT);
    Frame();
    EXPECT_TRUE(events.empty()) << "the music's release makes no sound";

    // The effects volume is heard at its new level when the key comes up; the brightness ticks.
    ShowEntry(5, 1);
    Tap(KEY_LEFT);
    EXPECT_EQ(CFrontendMenu::GetEffectsVolume(), 94);
    EXPECT_TRUE(Heard(EvMenu156));
    ShowEntry(6, 0);
    Tap(KEY_RIGHT);
    // One step of 32 up from 256.
    EXPECT_EQ(CFrontendMenu::GetBrightness(), 288);
    EXPECT_TRUE(Heard(EvMenuSelect));
}

// The camera keeps its own copy of the draw distance, which the car shadows and the models' draw
// distances read: every way the menu's setting changes reaches it.
TEST_F(MenuTest, TheDrawDistanceReachesTheCamera)
{
    OpenPauseMenu();
    ShowEntry(6, 1);
    // The camera must start with the menu's own value, or the checks below could pass without the
    // setting ever reaching it.
    ASSERT_FLOAT_EQ(TheCamera.drawDistanceMultiplier, 1.2f);
    Tap(KEY_RIGHT);
    // The step is a sixteenth of the range from 0.8 to 1.8, so one step takes 1.2 to about 1.2625.
    EXPECT_FLOAT_EQ(CFrontendMenu::GetDrawDistance(), 1.2f + 0.0624999963f);
    EXPECT_FLOAT_EQ(TheCamera.drawDistanceMultiplier, CFrontendMenu::GetDrawDistance()) << "the key's step";
    for (int i = 0; i < 40; ++i)
        CFrontendMenu::StepSlider(1);
    EXPECT_FLOAT_EQ(TheCamera.drawDistanceMultiplier, 1.8f) << "the slider's end";

    // The display page's starting values.
    ShowEntry(6, 8);
    Tap(KEY_RETURN);
    EXPECT_FLOAT_EQ(CFrontendMenu::GetDrawDistance(), 1.2f);
    EXPECT_FLOAT_EQ(TheCamera.drawDistanceMultiplier, 1.2f) << "the display's defaults";

    // The settings file read at start.
    test::SettingsFileFields fields;
    // 0.9 is neither the starting value nor an end of the slider, so the camera can only have it
    // from the file.
    fields.drawDistance = 0.9f;
    mUser.WriteFile("krv3.set", test::WriteSettingsFile(fields));
    CFrontendMenu::LoadSettings();
    EXPECT_FLOAT_EQ(TheCamera.drawDistanceMultiplier, 0.9f) << "the settings file";
}

// Mouse look is on exactly when the standard controls are chosen; the control page's starting
// values choose them.
TEST_F(MenuTest, TheControlPagesDefaultsTurnMouseLookOnWithTheStandardControls)
{
    OpenPauseMenu();
    ShowEntry(35, 0);
    Tap(KEY_RETURN);
    // The classic controls have to be chosen first, so that the defaults have something to change.
    ASSERT_EQ(CFrontendMenu::GetControlMethod(), 1);
    ASSERT_FALSE(CFrontendMenu::IsMouseLookOn());
    ShowEntry(35, 3);
    Tap(KEY_RETURN);
    EXPECT_EQ(CFrontendMenu::GetControlMethod(), 0);
    EXPECT_TRUE(CFrontendMenu::IsMouseLookOn());
}

TEST_F(MenuTest, TheMouseWheelStepsTheHighlightedSlider)
{
    OpenPauseMenu();
    ShowEntry(6, 0);
    // One notch of the wheel is one slider step, the same 32 as a key press.
    TurnWheel(1);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetBrightness(), 288);
    EXPECT_TRUE(CFrontendMenu::IsMouseActive());
    TurnWheel(-1);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetBrightness(), 256);
}

// ---- the video mode -----------------------------------------------------------------------------------------

namespace {

char gMode640[] = "640 X 480 X 16";
char gMode800[] = "800 X 600 X 32";
char gMode1024[] = "1024 X 768 X 32";
// The menu's list of modes by index. The null at 1 stands for a mode that is not offered, which
// the menu must step over without reading it.
char* gModes[] = {gMode640, nullptr, gMode800, gMode1024};
// Every mode the menu asked to change to, in order. The hooks are plain functions with no object
// to keep this in, so it is global and the test clears it before use.
std::vector<int32_t> gModeChanges;

char** FakeModes()
{
    return gModes;
}
int32_t FakeModeCount()
{
    // Counts every place in gModes, the null one too, because the numbers are indices into the
    // list.
    return 4;
}
void NoteModeChange(int32_t mode)
{
    gModeChanges.push_back(mode);
}

}  // namespace

TEST_F(MenuTest, TheVideoModeStepsOverModesNotOfferedAndChangesOnlyFromTheStartUpMenu)
{
    CFrontendMenuLinks links;
    links.getVideoModeList = FakeModes;
    links.getVideoModeCount = FakeModeCount;
    links.changeVideoMode = NoteModeChange;
    // From here on the menu asks the fakes for its modes, so the indices below are those of
    // gModes.
    CFrontendMenu::SetLinks(links);
    gModeChanges.clear();

    OpenPauseMenu();
    ShowEntry(6, 7);
    Tap(KEY_RIGHT);
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 0) << "not during play";

    // The same key on the same entry now works, which shows that startup mode alone makes the
    // difference.
    CFrontendMenu::SetStartupMode(true);
    // From 0 the first step passes over the null at 1 and lands on 2, then comes 3, and past the
    // end the list comes round to 0.
    const int expected[] = {2, 3, 0, 2};
    for (int mode : expected) {
        Tap(KEY_RIGHT);
        EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), mode);
    }
    EXPECT_EQ(CFrontendMenu::GetMessageCode(), 1) << "the status line says it is not applied yet";
    Tap(KEY_LEFT);
    Tap(KEY_LEFT);
    // From 2 the first Left passes over 1 to 0, and the second goes round to the last mode.
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 3) << "round the list's start";
    Tap(KEY_RETURN);
    // Stepping through the list must not have changed the mode; only Enter calls the link, and
    // only once.
    EXPECT_EQ(gModeChanges, std::vector<int32_t>{3});
    EXPECT_EQ(CFrontendMenu::GetCurrentVideoMode(), 3);
    EXPECT_EQ(CFrontendMenu::GetMessageCode(), 0);

    // A mode shown but not applied goes back to the one in use when the screen is left.
    Tap(KEY_RIGHT);
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 0);
    Tap(KEY_ESC);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 41);
    // Leaving drops the choice of 0 and shows 3, the mode applied above.
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 3);
    // And when the highlight leaves the entry, with the status line saying so.
    ShowEntry(6, 7);
    Tap(KEY_RIGHT);
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 0);
    Tap(KEY_DOWN);
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 3);
    EXPECT_EQ(CFrontendMenu::GetMessageCode(), 3);
    // Neither way of leaving the entry asked for a change; the one call is still the one made by
    // Enter.
    EXPECT_EQ(gModeChanges.size(), 1u);
}

// ---- the save, load and delete screens ----------------------------------------------------------------------

TEST_F(MenuTest, SaveErrorsShowTheirMessageScreenAndAnUnknownCodeLeavesTheBusyScreen)
{
    OpenPauseMenu();
    // The code is placed in SaveResult by hand, so each message screen can be reached without
    // making a real save, load or delete fail.
    const struct
    {
        int32_t busy;  // the screen the error came on
        int32_t code;
        int32_t shown;
    } cases[] = {
        {43, 1, 47}, {43, 2, 47}, {43, 3, 47}, {14, 4, 48}, {14, 5, 48}, {14, 6, 48}, {14, 7, 49},
        // No message screen for the code: the busy screen's way back, or where it came from.
        {43, 0, 26}, {45, 9, 9}, {14, 0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.busy << " " << c.code);
        // Passing through screen 11 first makes it the one the busy screen came from. That is
        // where the row with busy screen 14 and code 0 must end up, while 43 and 45 lead to 26 and
        // 9.
        CFrontendMenu::GoToScreen(11);
        CFrontendMenu::GoToScreen(c.busy);
        SaveResult = c.code;
        CFrontendMenu::ShowSaveError();
        EXPECT_EQ(CFrontendMenu::GetScreen(), c.shown);
        EXPECT_EQ(CFrontendMenu::GetPreviousScreen(), c.busy);
        EXPECT_EQ(CFrontendMenu::GetEntry(), 0);
    }
    // Cleared so that the result checked below can only come from the save itself.
    SaveResult = 0;

    // A save whose file cannot be made (its folder lies in a folder that is not there): the save
    // screen reports it once and waits on its message screen.
    SetSaveFolderPrefix((mUser.Path() + "/missing/deeper").c_str());
    CFrontendMenu::GoToScreen(43);
    Frame();
    // Code 1 leads to screen 47, just as the first row of the table above has it.
    EXPECT_EQ(SaveResult, 1);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 47);
    // A save tried again in each frame would show here as a change of screen.
    Frames(3);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 47);
    // A failed save must not have made the missing folder on its way.
    EXPECT_FALSE(CFileAccess::FolderExists((mUser.Path() + "/missing").c_str()));
}

TEST_F(MenuTest, DeletingASlotShowsItsOutcome)
{
    OpenPauseMenu();
    mUser.WriteFile(SlotFile(0), test::WriteSaveFile(test::SaveFileFields()));
    ShowEntry(9, 1);
    // The file was written after SetUp's scan. Until the slots are scanned again slot 0 counts as
    // empty, and Enter would only give the error sound.
    ScanSaveSlots();
    Tap(KEY_RETURN);
    ASSERT_EQ(CFrontendMenu::GetScreen(), 12) << "the question first";
    // Entry 2 is the Yes of this question.
    ShowEntry(12, 2);
    Tap(KEY_RETURN);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 46) << "deleted";
    EXPECT_TRUE(mUser.ReadFile(SlotFile(0)).empty());
    // The slot's state must follow the delete without the test scanning again.
    EXPECT_EQ(GetSlotStatus(0), SLOT_EMPTY);

    // A slot whose file cannot be removed: a folder with something in it stands in its place.
    mUser.MakeFolder(SlotFile(1) + "/in the way");
    // The blocked slot must not count as empty, or it could not be chosen for deletion at all.
    ScanSaveSlots();
    ShowEntry(9, 2);
    Tap(KEY_RETURN);
    ShowEntry(12, 2);
    Tap(KEY_RETURN);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 17) << "the failed delete's own screen";
    // Screen 45 is the one that does the deleting, so the failure was reported from there.
    EXPECT_EQ(CFrontendMenu::GetPreviousScreen(), 45);
    Frames(3);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 17) << "and no second try";
}

TEST_F(MenuTest, LoadingChecksTheSlotFirst)
{
    test::SaveFileFields good;
    mUser.WriteFile(SlotFile(2), test::WriteSaveFile(good));
    std::string damaged = test::WriteSaveFile(good);
    // Flipping bits with a value other than 0 changes the byte whatever it held, so the damage
    // does not depend on what the file has at 300.
    damaged[300] ^= 0x55;
    mUser.WriteFile(SlotFile(3), damaged);

    OpenPauseMenu();
    ShowEntry(2, 1);
    Tap(KEY_RETURN);
    ASSERT_EQ(CFrontendMenu::GetScreen(), 8);
    // The test makes no scan of its own after writing the files, so the way to the load screen has
    // to renew the slots' state.
    EXPECT_EQ(GetSlotStatus(2), SLOT_VALID);
    EXPECT_EQ(GetSlotStatus(3), SLOT_DAMAGED);
    // Entry 0 is Cancel, so a slot is one less than its entry: entry 4 is slot 3, the damaged one.
    ShowEntry(8, 4);
    Tap(KEY_RETURN);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 8) << "a damaged slot cannot be chosen";

    ShowEntry(8, 3);
    Tap(KEY_RETURN);
    ASSERT_EQ(CFrontendMenu::GetScreen(), 11);
    EXPECT_EQ(CFrontendMenu::GetChosenSaveSlot(), 2);
    ShowEntry(11, 2);
    // Stepped frame by frame so that screen 14 can be seen: the first frame only moves to it, and
    // the second checks the slot and asks to leave the loop.
    Press(KEY_RETURN);
    Frame();
    ASSERT_EQ(CFrontendMenu::GetScreen(), 14);
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsLeavingLoop());
    EXPECT_TRUE(CFrontendMenu::IsLoadRequested());
    EXPECT_TRUE(CFrontendMenu::IsSavedGamePending());
    Release(KEY_RETURN);
    Frame();
    EXPECT_FALSE(CFrontendMenu::IsVisible());

    // The same slot after it was damaged on disc since the scan.
    mUser.WriteFile(SlotFile(2), damaged);
    // Both requests are still set from the good load. Cleared here, they let the last check show
    // that the damaged file raises none.
    CFrontendMenu::SetLoadRequested(false);
    CFrontendMenu::SetSavedGamePending(false);
    OpenPauseMenu();
    // Goes straight to the loading screen, with slot 2 still chosen from before.
    CFrontendMenu::GoToScreen(14);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetScreen(), 49);
    // Code 7 is the one that leads to screen 49, as in the table of save errors.
    EXPECT_EQ(SaveResult, 7);
    EXPECT_FALSE(CFrontendMenu::IsLoadRequested());
}

}  // namespace
