/*
 * Checks how window messages turn into key events, mouse state, pad state and a quit message, and
 * how a command line is split. The fixture creates a window, and its Key helper injects a key and
 * pumps the queue so that the window procedure handles it. Key events then reach RecordKey, which
 * collects them in gKeyEvents for comparison with an expected sequence; one test registers
 * KeyboardHandler instead and looks at the pad's record. The close, mouse and activation tests
 * call MainWndProc directly, and the translation and command line tests need no window.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Pad.h"
#include "core/PadState.h"
#include "core/SystemFacts.h"
#include "platform/os/Input.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/ShellPlatform.h"
#include "support/ShellFixture.h"

namespace {

// Pairs of event and key code in order of arrival. SetUp empties the list so that no events carry
// over from an earlier test.
std::vector<std::pair<int32_t, int32_t>> gKeyEvents;

// The parameter points at the key code as an int32_t; the code is copied at once, so the pointer
// need not outlive the call.
int32_t RecordKey(int32_t event, void* parameter)
{
    gKeyEvents.emplace_back(event, *static_cast<int32_t*>(parameter));
    return AppEventHandled;
}

class WindowProcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gKeyEvents.clear();
        RegisterInputHandler(InputDeviceKeyboard, RecordKey);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use window
        // without checking it.
        ASSERT_NE(RegisterWindowClass(nullptr), 0);
        window = CreateGameWindow(nullptr);
        ASSERT_NE(window, nullptr);
    }

    // Presses or releases a key through the os stand-in and hands its message to the window, each
    // key in a frame of its own (a release in the frame of its press would wait for the next).
    void Key(uint32_t virtualKey, bool down, bool extended = false)
    {
        os::NoteFrameShown();
        os::InjectKey(window, virtualKey, down, extended);
        os::Message message;
        // Runs until the queue is empty, so the key's events are already in gKeyEvents when Key
        // returns.
        while (os::PeekMessage(message, true))
            os::DispatchMessage(message);
    }

    // As a member it is constructed before SetUp runs, so its setup is in place before the handler
    // and the window class are registered.
    test::ShellFixture shell;
    os::Window* window = nullptr;
};

// Drops the success result, as the table compares codes alone; code starts at 0 so that it has a
// defined value whatever the translation does.
int32_t Translate(uint64_t virtualKey, bool extended)
{
    int32_t code = 0;
    TranslateKey(virtualKey, extended ? int64_t(os::KEY_EXTENDED) : int64_t(0), code);
    return code;
}

}  // namespace

TEST(KeyTranslation, TableOfVirtualKeys)
{
    struct Case
    {
        uint64_t virtualKey;
        bool extended;
        int32_t code;
    };
    // Both Num Lock states must end in the same code for a pad key: VK_INSERT without the extended
    // flag and VK_NUMPAD0 both give KEY_NUM_0, and VK_DELETE without it and VK_DECIMAL both give
    // KEY_NUM_POINT.
    const Case cases[] = {
        // The cursor block (extended) against the numeric pad with Num Lock off (not extended).
        {os::VK_HOME, true, KEY_HOME},
        {os::VK_HOME, false, KEY_NUM_7},
        {os::VK_PRIOR, true, KEY_PAGEUP},
        {os::VK_PRIOR, false, KEY_NUM_9},
        {os::VK_NEXT, true, KEY_PAGEDOWN},
        {os::VK_NEXT, false, KEY_NUM_3},
        {os::VK_END, true, KEY_END},
        {os::VK_END, false, KEY_NUM_1},
        {os::VK_LEFT, true, KEY_LEFT},
        {os::VK_LEFT, false, KEY_NUM_4},
        {os::VK_UP, true, KEY_UP},
        {os::VK_UP, false, KEY_NUM_8},
        {os::VK_RIGHT, true, KEY_RIGHT},
        {os::VK_RIGHT, false, KEY_NUM_6},
        {os::VK_DOWN, true, KEY_DOWN},
        {os::VK_DOWN, false, KEY_NUM_2},
        {os::VK_INSERT, true, KEY_INSERT},
        {os::VK_INSERT, false, KEY_NUM_0},
        {os::VK_DELETE, true, KEY_DELETE},
        {os::VK_DELETE, false, KEY_NUM_POINT},
        // The two Enters, Ctrls and Alts.
        {os::VK_RETURN, false, KEY_RETURN},
        {os::VK_RETURN, true, KEY_NUM_ENTER},
        {os::VK_CONTROL, false, KEY_LCTRL},
        {os::VK_CONTROL, true, KEY_RCTRL},
        {os::VK_MENU, false, KEY_LALT},
        {os::VK_MENU, true, KEY_RALT},
        // The numeric pad with Num Lock on.
        {os::VK_NUMPAD0, false, KEY_NUM_0},
        {os::VK_NUMPAD0 + 1, false, KEY_NUM_1},
        {os::VK_NUMPAD0 + 5, false, KEY_NUM_5},
        {os::VK_NUMPAD0 + 6, false, KEY_NUM_6},
        {os::VK_NUMPAD0 + 9, false, KEY_NUM_9},
        {os::VK_MULTIPLY, false, KEY_NUM_MULTIPLY},
        {os::VK_ADD, false, KEY_NUM_PLUS},
        {os::VK_SUBTRACT, false, KEY_NUM_MINUS},
        {os::VK_DECIMAL, false, KEY_NUM_POINT},
        {os::VK_DIVIDE, true, KEY_NUM_DIVIDE},
        // The rest of the table.
        {os::VK_BACK, false, KEY_BACKSPACE},
        {os::VK_TAB, false, KEY_TAB},
        {os::VK_PAUSE, false, KEY_PAUSE},
        {os::VK_CAPITAL, false, KEY_CAPSLOCK},
        {os::VK_ESCAPE, false, KEY_ESC},
        {os::VK_LWIN, true, KEY_LWIN},
        {os::VK_RWIN, true, KEY_RWIN},
        {os::VK_APPS, true, KEY_APPS},
        {os::VK_F1, false, KEY_F1},
        {os::VK_F12, false, KEY_F12},
        {os::VK_NUMLOCK, true, KEY_NUMLOCK},
        {os::VK_SCROLL, false, KEY_SCROLLLOCK},
        // Everything else through the character translation.
        {'A', false, 'A'},
        {'7', false, '7'},
        {os::VK_SPACE, false, ' '},
        {os::VK_OEM_4, false, '['},
        {os::VK_OEM_COMMA, false, ','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.virtualKey, c.extended), c.code) << "virtual key " << c.virtualKey;
}

// VK_SHIFT has no code here although Shift does reach the game, as the window tests below show. A
// failed translation must also leave KEY_NONE in code.
TEST(KeyTranslation, KeysWithoutACodeFail)
{
    test::ShellFixture shell;
    int32_t code = 0;
    EXPECT_FALSE(TranslateKey(os::VK_SHIFT, 0, code));
    EXPECT_EQ(code, KEY_NONE);
    EXPECT_FALSE(TranslateKey(os::VK_SNAPSHOT, os::KEY_EXTENDED, code));
    EXPECT_FALSE(TranslateKey(0xE5, 0, code));
}

// One Shift message yields an event for each side, giving that side's present state. Pressing the
// left key therefore also sends an up for the right one, which was never down, and a receiver has
// to accept such repeats.
TEST_F(WindowProcTest, ShiftSendsBothSidesOnEveryShiftMessage)
{
    Key(os::VK_LSHIFT, true);
    const std::vector<std::pair<int32_t, int32_t>> afterLeftDown = {{AppEventKeyDown, KEY_LSHIFT},
                                                                    {AppEventKeyUp, KEY_RSHIFT}};
    EXPECT_EQ(gKeyEvents, afterLeftDown);

    // The left Shift is still held here, so pressing the right one reports both down; releasing
    // the left then gives left up and right down again.
    gKeyEvents.clear();
    Key(os::VK_RSHIFT, true);
    Key(os::VK_LSHIFT, false);
    const std::vector<std::pair<int32_t, int32_t>> later = {{AppEventKeyDown, KEY_LSHIFT},
                                                            {AppEventKeyDown, KEY_RSHIFT},
                                                            {AppEventKeyUp, KEY_LSHIFT},
                                                            {AppEventKeyDown, KEY_RSHIFT}};
    EXPECT_EQ(gKeyEvents, later);
}

TEST_F(WindowProcTest, ShiftOnTheConsumerSystemArrivesAsOneCode)
{
    // With this system kind the side is lost: the right Shift gives a single KEY_SHIFT event for
    // each message instead of a left and right pair.
    gOsKind = OS_WIN98;
    Key(os::VK_RSHIFT, true);
    Key(os::VK_RSHIFT, false);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{AppEventKeyDown, KEY_SHIFT},
                                                               {AppEventKeyUp, KEY_SHIFT}};
    EXPECT_EQ(gKeyEvents, expected);
}

// Windows sends keys pressed while Alt is held as system key messages, so 'X' arrives as an
// ordinary key code only if the window procedure treats both kinds alike. The extended flag is not
// passed here; the right side comes from VK_RMENU itself.
TEST_F(WindowProcTest, AltCombinationsReachTheGameAsKeyCodes)
{
    Key(os::VK_RMENU, true);
    Key('X', true);
    Key('X', false);
    Key(os::VK_RMENU, false);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {AppEventKeyDown, KEY_RALT}, {AppEventKeyDown, 'X'}, {AppEventKeyUp, 'X'}, {AppEventKeyUp, KEY_RALT}};
    EXPECT_EQ(gKeyEvents, expected);
    // The window is still there: nothing went to the default handling (which would close it on
    // a close request, or act on Alt itself).
    int width = 0, height = 0;
    os::GetClientSize(window, width, height);
    EXPECT_EQ(width, 640);
}

TEST_F(WindowProcTest, KeyboardHandlerWritesThePadsKeyboardRecord)
{
    // From here key events change keyboardTemp, where 255 is a held key and 0 a released one. Home
    // without the extended flag must set KEY_NUM_7 and leave KEY_HOME alone.
    RegisterInputHandler(InputDeviceKeyboard, KeyboardHandler);
    Key(os::VK_HOME, true);  // numeric 7 with Num Lock off
    Key(os::VK_UP, true, true);
    EXPECT_EQ(CPad::keyboardTemp.Get(KEY_NUM_7), 255);
    EXPECT_EQ(CPad::keyboardTemp.Get(KEY_UP), 255);
    EXPECT_EQ(CPad::keyboardTemp.Get(KEY_HOME), 0);
    Key(os::VK_HOME, false);
    EXPECT_EQ(CPad::keyboardTemp.Get(KEY_NUM_7), 0);
    // Codes with no entry are ignored.
    KeyDown(KEY_NONE);
    KeyDown(255);
    KeyDown(-3);
    for (int16_t entry : CPad::keyboardTemp.entries)
        EXPECT_TRUE(entry == 0 || entry == 255);
}

TEST_F(WindowProcTest, CloseReleasesInputAndPostsQuit)
{
    // Input has to exist before the close, or the checks that it is gone would prove nothing.
    ASSERT_TRUE(CreateDirectInput());
    ASSERT_TRUE(CreateMouseDevice());
    EXPECT_EQ(MainWndProc(window, os::WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(gPlatform.directInput);
    EXPECT_FALSE(os::InputSystemExists());
    os::Message message;
    ASSERT_TRUE(os::PeekMessage(message, true));
    EXPECT_EQ(message.message, os::WM_QUIT);
}

TEST_F(WindowProcTest, MouseMessagesStorePositionAndCapture)
{
    // The position is packed with y in the upper 16 bits and x in the lower. -5 becomes 0xFFFB
    // there, so the window procedure must extend the sign to get -5 back and not 65531.
    MainWndProc(window, os::WM_MOUSEMOVE, 0, (int64_t(uint16_t(-5)) << 16) | 300);
    EXPECT_EQ(gMouseMoveX, 300);
    EXPECT_EQ(gMouseMoveY, -5);
    // Holding the capture while the button is down lets the release arrive even when the pointer
    // has left the window.
    MainWndProc(window, os::WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(os::GetCapture(), window);
    MainWndProc(window, os::WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(os::GetCapture(), nullptr);
}

TEST_F(WindowProcTest, ActivationClearsThePads)
{
    // Both records are filled first so that the zeros below show a real clearing. A key held while
    // the focus changes may be released in another window, and without clearing it would stay
    // down.
    CPad::keyboardNew.Set(KEY_RETURN, 255);
    CPad::ForIndex(0)->NewState.Start = 255;
    gShell.startupState = 7;
    MainWndProc(window, os::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(CPad::keyboardNew.Get(KEY_RETURN), 0);
    EXPECT_EQ(CPad::ForIndex(0)->NewState.Start, 0);
}

// A quote at the start of an argument is removed with its partner, while quotes inside one are
// kept and still hold blanks together. An empty pair gives an empty argument, a missing end quote
// runs to the end of the line, and a blank line gives a count of 0 with a valid array.
TEST(CommandLine, SplitsOnBlanksAndKeepsQuotedBlanks)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"krv3", {"krv3"}},
        {"", {}},
        {"   ", {}},
        {"krv3 -a  b\tc", {"krv3", "-a", "b", "c"}},
        {"\"C:\\Games\\Kerovane 3\\krv3.exe\" -x", {"C:\\Games\\Kerovane 3\\krv3.exe", "-x"}},
        {"krv3 \"two words\" end", {"krv3", "two words", "end"}},
        {"krv3 a\"b c\"d", {"krv3", "a\"b c\"d"}},
        {"krv3 \"\"", {"krv3", ""}},
        {"krv3 \"open ended", {"krv3", "open ended"}},
    };
    for (const Case& c : cases) {
        int32_t count = -1;
        char** arguments = SplitCommandLine(c.line, count);
        ASSERT_NE(arguments, nullptr);
        // Must stop the test on a mismatch, because the loop indexes both lists up to count.
        ASSERT_EQ(count, static_cast<int32_t>(c.arguments.size())) << c.line;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(arguments[i], c.arguments[i]) << c.line;
        // The array holds one pointer more than count, a null at the end as in argv.
        EXPECT_EQ(arguments[count], nullptr);
        // The caller owns the array and gives it back here, once the strings have been compared.
        FreeArguments(arguments);
    }
}

TEST_F(WindowProcTest, MousePositionIsKeptInWholePixels)
{
    gPlatform.window = window;
    // Fractions are cut off, not rounded: 320.7 becomes 320, where rounding would give 321.
    SetMousePosition(320.7f, 224.2f);
    EXPECT_EQ(gPlatform.mouseX, 320.0f);
    EXPECT_EQ(gPlatform.mouseY, 224.0f);
}
