// The menu's list pages on the null device: the skin list built from a "skins" folder of the
// test's own (its names, order, dates and the skins left out), its scrolling by keys and mouse,
// the preview switching with the highlight and the skin set or given back; the controls page's
// rows and the key capture by scripted key sequences.
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioTypes.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "frontend/FrontendMenu.h"
#include "frontend/PlayerSkin.h"
#include "frontend/TextTable.h"
#include "peds/PlayerState.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "render/KitHelpers.h"
#include "support/BmpWriter.h"
#include "support/DrawBox.h"
#include "support/EnvironmentScope.h"
#include "support/LanguageFileWriter.h"
#include "support/MenuFixture.h"
#include "support/TraceCapture.h"

namespace {

constexpr const char* kBuiltIn = "$$\"\"";

class MenuListTest : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        StartMenu();
        CPlayerSkin::Initialise();
        gPlayers[0].Clear();
        Game().MakeFolder("skins");
        Game().MakeFolder("TEXT");
        Game().WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile({{"FET_DSN", u"the usual look"}}));
        CTextTable::Load();
        OpenPauseMenu();
    }

    void TearDown() override
    {
        gPlayers[0].DeleteSkin();
        gPlayers[0].Clear();
        CPlayerSkin::Shutdown();
        MenuFixture::TearDown();
    }

    const test::TempFolder& Game() const { return mAudio->Folder().Folder(); }

    void WriteSkin(const std::string& file) const
    {
        Game().WriteFile("skins/" + file, test::WriteBmp(test::SolidBmp(2, 2, 90, 90, 90)));
    }

    // The player-setup entry of the options, as the player chooses it.
    void OpenSkinPage()
    {
        ShowEntry(41, 4);
        Tap(KEY_RETURN);
        ASSERT_EQ(CFrontendMenu::GetScreen(), 54);
        ASSERT_EQ(CFrontendMenu::GetSkinCount(), CFrontendMenu::GetListLength());
    }

    // The key page of the controls.
    void OpenControlsPage(int method)
    {
        CFrontendMenu::SetControlMethod(method);
        ShowEntry(35, 1);
        Tap(KEY_RETURN);
        ASSERT_EQ(CFrontendMenu::GetScreen(), 55);
    }

    // The boxes of this frame's untextured drawings in the colour (packed 0xAARRGGBB).
    static std::vector<test::DrawBox> BoxesIn(uint32_t colour)
    {
        std::vector<test::DrawBox> boxes;
        for (const kit::NullDrawRecord& draw : kit::GetNullDeviceLog().draws)
            if (!draw.textured && !draw.colours.empty() && draw.colours[0] == colour)
                boxes.push_back(test::BoxOf(draw));
        return boxes;
    }

    // The scroll thumb's top and length in this frame, in the scroll bar's column.
    static std::pair<float, float> Thumb()
    {
        for (const test::DrawBox& box : BoxesIn(0xFFEBAA32))
            if (box.left == 640.0f - 34.0f && box.right == 640.0f - 18.0f)
                return {box.top, box.bottom - box.top};
        return {-1.0f, -1.0f};
    }

    std::vector<std::string> FileNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; const SkinListEntry* entry = CFrontendMenu::GetSkinListEntry(i); ++i)
            names.push_back(entry->fileName);
        return names;
    }
};

TEST_F(MenuListTest, SkinsAreListedByTheirNamesWithTheBuiltInOneFirst)
{
    test::EnvironmentScope locale("LC_ALL", "C");
    test::EnvironmentScope zone("TZ", "UTC");
    tzset();
    WriteSkin("mY_sKIN{2}.bmp");
    WriteSkin("\xC2\xA3" "5 jacket.bmp");  // a pound sign, as the system names files
    WriteSkin("ocean@deep.BMP");
    WriteSkin("$$\"\".bmp");                  // the built-in skin's own name: left out
    WriteSkin(std::string(32, 'x') + ".bmp");  // longer than the player keeps: left out
    WriteSkin("notes.txt");
    Game().MakeFolder("skins/folder.bmp");
    utimbuf when{1710417600, 1710417600};  // 14 March 2024, noon
    ASSERT_EQ(utime(Game().Path("skins/mY_sKIN{2}.bmp").c_str(), &when), 0);

    test::TraceCapture traces;
    OpenSkinPage();
    tzset();
    EXPECT_TRUE(traces.HasTrace("Enumerating skin filenames from skins..."));
    EXPECT_TRUE(traces.HasTrace("Finished enumerating skin files."));
    EXPECT_TRUE(traces.HasTrace("Skin \"" + std::string(32, 'x') + "\" left out: its name is longer than 31 characters"));

    const struct
    {
        const char* file;
        const char* display;
    } want[] = {
        {kBuiltIn, "The Usual Look"},
        {"mY_sKIN{2}", "My Skin(2)"},
        {"ocean@deep", "Ocean Deep"},
        {"\xC2\xA3" "5 jacket", "$5 Jacket"},
    };
    ASSERT_EQ(CFrontendMenu::GetSkinCount(), 4);
    // In byte order of the file names: "m" < "o" < the pound sign's bytes.
    for (int i = 0; i < 4; ++i) {
        const SkinListEntry* entry = CFrontendMenu::GetSkinListEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->index, i);
        EXPECT_STREQ(entry->fileName, want[i].file);
        EXPECT_STREQ(entry->displayName, want[i].display);
    }
    EXPECT_STREQ(CFrontendMenu::GetSkinListEntry(0)->date, "");
    EXPECT_STREQ(CFrontendMenu::GetSkinListEntry(1)->date, "03/14/24");
}

TEST_F(MenuListTest, AMissingSkinsFolderListsTheBuiltInSkinAlone)
{
    std::filesystem::remove(Game().Path("skins"));
    OpenSkinPage();
    EXPECT_EQ(FileNames(), std::vector<std::string>{kBuiltIn});
}

TEST_F(MenuListTest, ThirtyFiveSkinsScrollByRowsPagesAndTheEnds)
{
    for (int i = 0; i < 35; ++i)
        WriteSkin("skin" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp");
    OpenSkinPage();
    ASSERT_EQ(CFrontendMenu::GetListLength(), 36);
    ASSERT_EQ(CFrontendMenu::GetHighlightedRow(), 0) << "the list opens on the skin in use";

    const auto expect = [](int top, int row, const char* what) {
        EXPECT_EQ(CFrontendMenu::GetListTopRow(), top) << what;
        EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), row) << what;
        EXPECT_EQ(CFrontendMenu::GetScrollOffset(), int(263.0f / 36.0f * float(top))) << what;
    };
    for (int i = 0; i < 29; ++i)
        Tap(KEY_DOWN);
    expect(0, 29, "the 30th row is the last in view");
    Tap(KEY_DOWN);
    expect(1, 30, "the window follows one row");
    Tap(KEY_PAGEDOWN);
    expect(6, 30, "a page down stops at the end");
    Tap(KEY_PAGEDOWN);
    expect(6, 35, "at the end it goes to the last row");
    Tap(KEY_DOWN);
    expect(6, 35, "nothing below the last row");
    Tap(KEY_HOME);
    expect(0, 0, "home");
    Tap(KEY_END);
    expect(6, 35, "end");
    Tap(KEY_PAGEUP);
    expect(0, 29, "a page up pulls the highlight into the window");
    Tap(KEY_PAGEUP);
    expect(0, 0, "at the top it goes to the first row");
    Tap(KEY_UP);
    expect(0, 0, "nothing above the first row");
    Tap(KEY_END);
    Frames(15);  // faded in
    EXPECT_NEAR(Thumb().first, 44.0f + float(int(263.0f / 36.0f * 6.0f)), 0.01f) << "the thumb at the scroll offset";
    EXPECT_NEAR(Thumb().second, 263.0f / 36.0f, 0.01f) << "a row's share of the track";
    Tap(KEY_HOME);

    // A held key steps again every 200 ms.
    Press(KEY_DOWN);
    Frames(6, 50);  // steps at the first frame and at the first more than 200 ms after it
    Release(KEY_DOWN);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 2);

    // The thumb follows the mouse; the track pages.
    const float rowLength = 263.0f / 36.0f;
    MouseTo(620, int(44.0f + rowLength / 2.0f));
    Frame();
    ASSERT_EQ(CFrontendMenu::GetHover(), HOVER_SCROLL_THUMB);
    SetLeftButton(true);
    Frame();
    MouseTo(620, int(44.0f + rowLength * 4.0f + rowLength / 2.0f));
    Frame();
    SetLeftButton(false);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetListTopRow(), 4);
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 4) << "pulled into the window";
    MouseTo(620, 290);
    Frame();
    ASSERT_EQ(CFrontendMenu::GetHover(), HOVER_PAGE_DOWN);
    SetLeftButton(true);
    Frame();
    SetLeftButton(false);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetListTopRow(), 6);
}

TEST_F(MenuListTest, ThirtySkinsOrFewerDoNotPage)
{
    for (int i = 0; i < 3; ++i)
        WriteSkin("skin" + std::to_string(i) + ".bmp");
    OpenSkinPage();
    Tap(KEY_DOWN);
    Tap(KEY_PAGEDOWN);
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 1);
    EXPECT_EQ(CFrontendMenu::GetListTopRow(), 0);
    Tap(KEY_PAGEUP);
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 1);
    MouseTo(620, 200);  // the thumb fills the track
    Frame();
    EXPECT_EQ(CFrontendMenu::GetHover(), HOVER_SCROLL_THUMB);
    SetLeftButton(true);
    Frame();
    MouseTo(620, 280);
    Frame();
    SetLeftButton(false);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetListTopRow(), 0) << "the thumb is not dragged";
    Frames(15);
    EXPECT_EQ(Thumb(), std::make_pair(44.0f, 263.0f)) << "the thumb fills the track";
}

TEST_F(MenuListTest, TheHighlightIsWornAtOnceAndGivenBackUnlessSet)
{
    WriteSkin("alpha.bmp");
    WriteSkin("beta.bmp");
    OpenSkinPage();
    Tap(KEY_DOWN);
    EXPECT_STREQ(CFrontendMenu::GetHighlightedSkin(), "alpha");
    EXPECT_STREQ(gPlayers[0].skinName, "alpha") << "the preview wears it";
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), kBuiltIn) << "but it is not set";

    // Going back without setting gives the skin in use back.
    Tap(KEY_ESC);
    EXPECT_EQ(CFrontendMenu::GetScreen(), 41);
    EXPECT_STREQ(gPlayers[0].skinName, kBuiltIn);

    // Set with Return: the skin is the player's, the focus goes to the back button, the file has it.
    OpenSkinPage();
    Tap(KEY_DOWN);
    Tap(KEY_DOWN);
    Tap(KEY_RETURN);
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), "beta");
    EXPECT_STREQ(gPlayers[0].skinName, "beta");
    EXPECT_EQ(CFrontendMenu::GetListFocus(), HOVER_BACK_BUTTON);
    EXPECT_NE(mUser.ReadFile("krv3.set").find("beta"), std::string::npos);
    Tap(KEY_RETURN);  // the back button
    EXPECT_EQ(CFrontendMenu::GetScreen(), 41);
    EXPECT_STREQ(gPlayers[0].skinName, "beta");

    // Tab goes round the back button and the list, the set button only while a skin is unset.
    OpenSkinPage();
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 2) << "opens on the skin in use";
    Tap(KEY_TAB);
    EXPECT_EQ(CFrontendMenu::GetListFocus(), HOVER_BACK_BUTTON);
    Tap(KEY_UP);
    Tap(KEY_TAB);
    EXPECT_EQ(CFrontendMenu::GetListFocus(), HOVER_SET_BUTTON);
    Tap(KEY_RETURN);
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), "alpha");

    // A click on a row highlights it; a click on the highlighted row sets it.
    MouseTo(300, int(47.0f + 9.0f * 2.0f + 4.0f));
    Frame();
    ASSERT_EQ(CFrontendMenu::GetHover(), HOVER_LIST);
    SetLeftButton(true);
    Frame();
    SetLeftButton(false);
    Frame();
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 2);
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), "alpha");
    SetLeftButton(true);
    Frame();
    EXPECT_TRUE(Heard(EvMenuSelect));
    SetLeftButton(false);
    Frame();
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), "beta");
}

TEST_F(MenuListTest, ClosingTheMenuOnTheSkinPageLeavesItAsGoingBackDoes)
{
    WriteSkin("alpha.bmp");
    const float before = GetFieldOfView();
    OpenSkinPage();
    EXPECT_FLOAT_EQ(GetFieldOfView(), 30.0f);
    Tap(KEY_DOWN);
    ASSERT_STREQ(gPlayers[0].skinName, "alpha");
    SetPadButton(&CPadState::Start, true);
    Frame();
    SetPadButton(&CPadState::Start, false);
    Frame();
    ASSERT_FALSE(CFrontendMenu::IsVisible());
    EXPECT_FLOAT_EQ(GetFieldOfView(), before) << "the preview's field of view given back";
    EXPECT_STREQ(gPlayers[0].skinName, kBuiltIn) << "the unset skin given back";
    EXPECT_EQ(CPlayerSkin::GetPreviewClump(), nullptr);
}

// ---- the controls page -----------------------------------------------------------------------------

class RedefineTest : public MenuListTest
{
protected:
    void SetUp() override
    {
        MenuListTest::SetUp();
        CInputBindings::ClearAll();
    }

    // A key pressed while the page waits for one, over two frames.
    void Capture(int32_t key)
    {
        Tap(KEY_RETURN);
        ASSERT_TRUE(CFrontendMenu::IsCapturingKey());
        Tap(key);
        ASSERT_FALSE(CFrontendMenu::IsCapturingKey());
    }

    static int32_t Key(int action, int kind) { return CInputBindings::GetBinding(action, kind); }
};

TEST_F(RedefineTest, TheStandardControlsHaveTwentyFiveRowsAndTheClassicThirty)
{
    OpenControlsPage(0);
    EXPECT_EQ(CFrontendMenu::GetListLength(), 25);
    EXPECT_EQ(CFrontendMenu::GetListFocus(), HOVER_LIST);
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(23, 0), CFrontendMenu::kNoCell) << "no look left on foot";
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(24, 0), CFrontendMenu::kNoCell);
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(23, 14), VEHICLE_LOOKLEFT);
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(22, 14), CFrontendMenu::kCombinedCell);
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(25, 0), CFrontendMenu::kNoCell) << "past the standard rows";
    for (int i = 0; i < 30; ++i)
        Tap(KEY_DOWN);
    EXPECT_EQ(CFrontendMenu::GetHighlightedRow(), 24);
    Tap(KEY_ESC);

    OpenControlsPage(1);
    EXPECT_EQ(CFrontendMenu::GetListLength(), 30);
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(23, 0), PED_1RST_PERSON_LOOK_LEFT);
    EXPECT_EQ(CFrontendMenu::GetRedefineCell(29, 0), PED_CENTER_CAMERA_BEHIND_PLAYER);
}

TEST_F(RedefineTest, KeysAreTakenIntoTheFirstOrSecondSlotAndSomeAreRefused)
{
    OpenControlsPage(0);
    ASSERT_EQ(CFrontendMenu::GetHighlightedRow(), 0);  // "FEC_FIR", on foot
    Capture('A');
    EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_KEYBOARD), 'A');
    EXPECT_EQ(CFrontendMenu::GetControlBeingRedefined(), PED_FIREWEAPON);
    Capture('A');
    EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_KEYBOARD), 'A') << "the same key binds its own slot again";
    EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_KEYBOARD2), KEY_NONE);
    Capture('B');
    EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_KEYBOARD2), 'B') << "the second slot, the first holding another key";
    EXPECT_EQ(CInputBindings::GetBindingTextByOrder(PED_FIREWEAPON, 2) != nullptr, true);

    const struct
    {
        const char* what;
        int32_t key;
    } refused[] = {{"F1", KEY_F1}, {"F2", KEY_F1 + 1}, {"F9", KEY_F1 + 8}, {"right Alt", KEY_RALT},
                   {"a Windows key", KEY_LWIN}, {"Esc cancels", KEY_ESC}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        Capture(r.key);
        EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_KEYBOARD), 'A');
        EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_KEYBOARD2), 'B');
        EXPECT_EQ(CFrontendMenu::GetScreen(), 55) << "the page stays";
    }
    EXPECT_NE(mUser.ReadFile("krv3.set"), "") << "every capture writes the settings";

    // Backspace clears the cell's bindings of every kind.
    CInputBindings::SetBinding(PED_FIREWEAPON, MOUSE_LEFT, BINDING_MOUSE);
    Tap(KEY_BACKSPACE);
    EXPECT_FALSE(CFrontendMenu::IsCapturingKey());
    for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind)
        EXPECT_EQ(CInputBindings::GetBindingTextByOrder(PED_FIREWEAPON, kind + 1), nullptr);
}

TEST_F(RedefineTest, MouseAndJoystickButtonsGoToTheirOwnKinds)
{
    OpenControlsPage(1);
    Tap(KEY_RETURN);
    ASSERT_TRUE(CFrontendMenu::IsCapturingKey());
    // The right button is taken as it comes up.
    SetMouseButton(&CMouseState::Right, true);
    Frame();
    EXPECT_TRUE(CFrontendMenu::IsCapturingKey()) << "not as it goes down";
    SetMouseButton(&CMouseState::Right, false);
    Frame();
    EXPECT_FALSE(CFrontendMenu::IsCapturingKey());
    EXPECT_EQ(Key(PED_FIREWEAPON, BINDING_MOUSE), MOUSE_RIGHT);

    // Row 27 is cycling the target left (a combined action): its joystick capture is refused.
    for (int i = 0; i < 27; ++i)
        Tap(KEY_DOWN);
    ASSERT_EQ(CFrontendMenu::GetRedefineCell(27, 0), PED_CYCLE_TARGET_LEFT);
    Tap(KEY_RETURN);
    ASSERT_TRUE(CFrontendMenu::IsCapturingKey());
    CJoystickState pressed;
    pressed.buttons[3] = 0x80;
    CInputBindings::StoreJoystickState(CJoystickState());
    CInputBindings::StoreJoystickState(pressed);
    Frame();
    EXPECT_FALSE(CFrontendMenu::IsCapturingKey());
    EXPECT_EQ(Key(PED_CYCLE_TARGET_LEFT, BINDING_JOYSTICK), 0);
    // Another action takes the button.
    Tap(KEY_UP);
    Tap(KEY_RETURN);
    CInputBindings::StoreJoystickState(CJoystickState());
    CInputBindings::StoreJoystickState(pressed);
    Frame();
    EXPECT_EQ(Key(PED_1RST_PERSON_LOOK_DOWN, BINDING_JOYSTICK), 4);
    CInputBindings::StoreJoystickState(CJoystickState());
    CInputBindings::StoreJoystickState(CJoystickState());
}

TEST_F(RedefineTest, TheHighlightedCellHasABarOfItsKind)
{
    OpenControlsPage(0);
    Frames(15);  // faded in
    // An action's cell: (255, 217, 106) at alpha 120 over the on-foot column of the first row.
    std::vector<test::DrawBox> bars = BoxesIn(0x78FFD96A);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].left, 206.0f);
    EXPECT_FLOAT_EQ(bars[0].right, 406.0f);
    EXPECT_FLOAT_EQ(bars[0].top, 54.0f);
    EXPECT_FLOAT_EQ(bars[0].bottom, 54.0f + 10.7f);
    // A none cell, the in-car one of the second row: (235, 170, 50).
    Tap(KEY_DOWN);
    Tap(KEY_RIGHT);
    EXPECT_TRUE(BoxesIn(0x78FFD96A).empty());
    bars = BoxesIn(0x78EBAA32);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].left, 406.0f);
    EXPECT_FLOAT_EQ(bars[0].right, 640.0f - 18.0f - 4.0f);
    EXPECT_NEAR(bars[0].top, 54.0f + 10.7f, 0.001f);
}

TEST_F(RedefineTest, ACellThatTakesNoBindingRefusesItsCapture)
{
    OpenControlsPage(0);
    Tap(KEY_DOWN);  // "FEC_NWE": no in-car cell
    Tap(KEY_RIGHT);
    ASSERT_EQ(CFrontendMenu::GetRedefinitionColumn(), 14);
    // The capture begins and ends in the next frame, refused, before any key is taken.
    Tap(KEY_RETURN);
    EXPECT_TRUE(Heard(EvMenuError));
    EXPECT_FALSE(CFrontendMenu::IsCapturingKey());
    Tap('Q');
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action)
        EXPECT_EQ(CInputBindings::CountBindings(action), 0) << action;
}

}  // namespace
