/*
 * Exercises the os layer through its public functions, mostly on the Null backend, with SDL
 * brought in where a joystick or a clock has to behave there too. Fixture tests start the Null
 * backend directly and share one window. Input goes in through the Inject functions, becomes
 * queued messages that PeekMessage hands out, and reaches a window's procedure only through
 * DispatchMessage. The headless tests put their settings in the environment before calling
 * Startup, and shut the layer down themselves. Frames are announced with NoteFrameShown, which key
 * releases, scripted keys, the frame limit and the fixed clock all depend on.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/os/Input.h"
#include "platform/os/Movie.h"
#include "platform/os/Os.h"
#include "support/EnvironmentScope.h"
#include "support/MpegFixture.h"
#include "support/TempFolder.h"

namespace {

// Global because a window procedure is a plain function with no way to reach the running test
// object. It outlives each test, so SetUp has to empty it.
std::vector<os::Message> gReceived;

// The odd result 42 lets a test see that DispatchMessage passes back what the procedure returned
// and not a default 0.
int64_t Record(os::Window* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    gReceived.push_back(os::Message{window, message, wParam, lParam});
    return 42;
}

// Gives each test a newly started Null backend with one 320 by 200 window whose procedure is
// Record. A fatal failure in SetUp makes gtest skip the test body, so tests may use the window
// without checking it; TearDown still runs.
class OsNullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        // Cleared before the window is created, so a message dispatched during creation would show
        // up in the tests' counts.
        gReceived.clear();
        os::WindowClass windowClass;
        windowClass.name = "test class";
        windowClass.procedure = Record;
        ASSERT_NE(os::RegisterClass(windowClass), 0);
        window = os::CreateWindowOfClass("test class", "test", os::WS_OVERLAPPEDWINDOW, 320, 200);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { os::Shutdown(); }

    // Takes the queued messages out in order without dispatching them, so Record does not run and
    // gReceived stays as it was.
    std::vector<os::Message> Drain()
    {
        std::vector<os::Message> messages;
        os::Message message;
        // Passing true removes the message found; if it stayed in the queue, this loop would not
        // end.
        while (os::PeekMessage(message, true))
            messages.push_back(message);
        return messages;
    }

    os::Window* window = nullptr;
};

}  // namespace

TEST_F(OsNullTest, ClassesAndDispatch)
{
    // The name was already registered in SetUp, so a second registration gives 0, the value SetUp
    // treats as failure.
    os::WindowClass duplicate;
    duplicate.name = "test class";
    EXPECT_EQ(os::RegisterClass(duplicate), 0);
    EXPECT_EQ(os::CreateWindowOfClass("no such class", "x", 0, 10, 10), nullptr);

    // Posting only queues the message; Record sees it when it is dispatched below, which is why
    // exactly one call is expected.
    os::PostMessage(window, os::WM_TIMER, 1, 2);
    os::Message message;
    ASSERT_TRUE(os::PeekMessage(message, true));
    EXPECT_EQ(os::DispatchMessage(message), 42);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].message, os::WM_TIMER);
    EXPECT_EQ(gReceived[0].lParam, 2);

    // A window of no class gets the default handling: a close request destroys it, and messages
    // still queued for a destroyed window are dropped.
    os::Window* plain = os::CreateWindow("plain", 10, 10);
    // The timer message is posted first and then overtaken by the close, because SendMessage is
    // handled at once. Posting it after the close would not test that queued messages go away with
    // their window.
    os::PostMessage(plain, os::WM_TIMER, 0, 0);
    os::SendMessage(plain, os::WM_CLOSE, 0, 0);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(OsNullTest, KeysCarryGenericCodesTheExtendedBitAndSystemMessages)
{
    // A frame is shown before each release: a release in its press's frame waits for the next.
    os::InjectKey(window, os::VK_RCONTROL, true, false);
    os::NoteFrameShown();
    os::InjectKey(window, os::VK_RCONTROL, false, false);
    os::InjectKey(window, os::VK_LMENU, true, false);
    // Alt is still held here, so both presses of F arrive as system messages with the Alt context
    // bit. F is not released in between, so the second one counts as a repeat.
    os::InjectKey(window, 'F', true, false);
    os::InjectKey(window, 'F', true, false);
    os::NoteFrameShown();
    os::InjectKey(window, os::VK_LMENU, false, false);
    os::InjectKey(window, os::VK_F10, true, false);
    const std::vector<os::Message> messages = Drain();
    // Seven injections give seven messages: Control down and up, Alt down, F twice, Alt up and F10
    // down. A repeat is a message of its own and is not merged with the first press.
    ASSERT_EQ(messages.size(), 7u);
    EXPECT_EQ(messages[0].message, os::WM_KEYDOWN);
    // The message carries the generic code for either side; the extended bit is what marks the
    // right Control. The left Alt below arrives as VK_MENU without that bit.
    EXPECT_EQ(messages[0].wParam, os::VK_CONTROL);
    EXPECT_TRUE(messages[0].lParam & os::KEY_EXTENDED);
    EXPECT_FALSE(messages[0].lParam & os::KEY_RELEASED);
    EXPECT_EQ(messages[1].message, os::WM_KEYUP);
    EXPECT_TRUE(messages[1].lParam & os::KEY_RELEASED);
    EXPECT_EQ(messages[2].message, os::WM_SYSKEYDOWN);
    EXPECT_EQ(messages[2].wParam, os::VK_MENU);
    EXPECT_FALSE(messages[2].lParam & os::KEY_EXTENDED);
    EXPECT_EQ(messages[3].message, os::WM_SYSKEYDOWN);
    EXPECT_TRUE(messages[3].lParam & os::KEY_ALT_CONTEXT);
    EXPECT_FALSE(messages[3].lParam & os::KEY_WAS_DOWN);
    EXPECT_TRUE(messages[4].lParam & os::KEY_WAS_DOWN);  // auto-repeat
    EXPECT_EQ(messages[5].message, os::WM_SYSKEYUP);
    // Alt was released just before, so F10 is a system key on its own account and not because of a
    // held Alt.
    EXPECT_EQ(messages[6].message, os::WM_SYSKEYDOWN);  // F10 alone
}

TEST_F(OsNullTest, KeyStateAnswersForBothSidesAndTheGenericKey)
{
    os::InjectKey(window, os::VK_RSHIFT, true, false);
    EXPECT_TRUE(os::IsKeyDown(os::VK_RSHIFT));
    EXPECT_FALSE(os::IsKeyDown(os::VK_LSHIFT));
    EXPECT_TRUE(os::IsKeyDown(os::VK_SHIFT));
    os::InjectKey(window, os::VK_LSHIFT, true, false);
    // Both Shift keys went down in the current frame. Without a shown frame here their releases
    // would be held back, and the generic key would still read as down at the end.
    os::NoteFrameShown();
    os::InjectKey(window, os::VK_RSHIFT, false, false);
    // The left Shift is still held, so releasing the right one must not clear the generic key.
    EXPECT_TRUE(os::IsKeyDown(os::VK_SHIFT));
    os::InjectKey(window, os::VK_LSHIFT, false, false);
    EXPECT_FALSE(os::IsKeyDown(os::VK_SHIFT));
    // A code beyond the range of virtual keys is accepted and reads as up.
    EXPECT_FALSE(os::IsKeyDown(999));
}

TEST_F(OsNullTest, TranslateQueuesCharacters)
{
    os::InjectKey(window, 'Q', true, false);
    os::Message message;
    ASSERT_TRUE(os::PeekMessage(message, true));
    // Translation does not change the queue's order: the character is queued as a separate
    // WM_CHAR, which the next PeekMessage returns. With no Shift held, the key 'Q' gives a
    // lower-case 'q'.
    EXPECT_TRUE(os::TranslateMessage(message));
    ASSERT_TRUE(os::PeekMessage(message, true));
    EXPECT_EQ(message.message, os::WM_CHAR);
    EXPECT_EQ(message.wParam, uint64_t('q'));
    os::InjectKey(window, os::VK_F1, true, false);
    ASSERT_TRUE(os::PeekMessage(message, true));
    // F1 produces no character, so translation reports false.
    EXPECT_FALSE(os::TranslateMessage(message));
}

TEST_F(OsNullTest, ShowCommandsAndStyles)
{
    // A window that has not been shown yet already reports the normal command.
    EXPECT_EQ(os::GetWindowShowCommand(window), os::SW_SHOWNORMAL);
    os::ShowWindow(window, os::SW_SHOWMINIMIZED);
    EXPECT_EQ(os::GetWindowShowCommand(window), os::SW_SHOWMINIMIZED);
    os::ShowWindow(window, os::SW_SHOWMAXIMIZED);
    EXPECT_EQ(os::GetWindowShowCommand(window), os::SW_SHOWMAXIMIZED);
    // A single restore leads from maximized to normal, and not back to the minimized state that
    // came before it.
    os::ShowWindow(window, os::SW_RESTORE);
    EXPECT_EQ(os::GetWindowShowCommand(window), os::SW_SHOWNORMAL);

    EXPECT_EQ(os::GetWindowStyle(window), os::WS_OVERLAPPEDWINDOW);
    os::SetWindowStyle(window, os::WS_POPUP);
    // SWP_NOSIZE and SWP_NOMOVE make the four zeros meaningless. If the size were taken from them,
    // the width read next would be 0 and not 320.
    EXPECT_TRUE(os::SetWindowPos(window, 0, 0, 0, 0, os::SWP_NOSIZE | os::SWP_NOMOVE | os::SWP_FRAMECHANGED));
    int width = 0, height = 0;
    os::GetClientSize(window, width, height);
    EXPECT_EQ(width, 320);
    // Only the move is suppressed this time, so 640 by 480 takes effect.
    EXPECT_TRUE(os::SetWindowPos(window, 0, 0, 640, 480, os::SWP_NOMOVE));
    os::GetClientSize(window, width, height);
    EXPECT_EQ(height, 480);
}

TEST_F(OsNullTest, SystemSettingsAreRecordedAndGivenBack)
{
    EXPECT_EQ(os::GetSystemParameter(os::SystemParameter::ScreenSaverActive), 1u);
    EXPECT_TRUE(os::SetSystemParameter(os::SystemParameter::ScreenSaverActive, 0, true));
    EXPECT_EQ(os::GetSystemParameter(os::SystemParameter::ScreenSaverActive), 0u);

    // A default StickyKeys already holds a size the calls accept. The size is checked in both
    // directions, so a structure that claims 12 bytes is neither read from nor filled in.
    os::StickyKeys keys;
    ASSERT_TRUE(os::GetStickyKeys(keys));
    os::StickyKeys wrongSize;
    wrongSize.size = 12;
    EXPECT_FALSE(os::SetStickyKeys(wrongSize));
    EXPECT_FALSE(os::GetStickyKeys(wrongSize));
    os::StickyKeys off;
    off.flags = os::SKF_TWOKEYSOFF;
    EXPECT_TRUE(os::SetStickyKeys(off));
    os::StickyKeys now;
    ASSERT_TRUE(os::GetStickyKeys(now));
    EXPECT_EQ(now.flags, uint32_t(os::SKF_TWOKEYSOFF));

    // SetErrorMode returns the mode it replaces: 0 at first, then the flag that this line has just
    // set.
    EXPECT_EQ(os::SetErrorMode(os::SEM_FAILCRITICALERRORS), 0u);
    EXPECT_EQ(os::SetErrorMode(0), uint32_t(os::SEM_FAILCRITICALERRORS));

    // Requests are kept side by side and the smallest one counts: with 5 and 1 open the period is
    // 1, ending 1 brings back 5, and ending 5 leaves 0 for no request. Each end must name the
    // period of its begin.
    os::TimeBeginPeriod(5);
    os::TimeBeginPeriod(1);
    EXPECT_EQ(os::CurrentTimerPeriod(), 1u);
    os::TimeEndPeriod(1);
    EXPECT_EQ(os::CurrentTimerPeriod(), 5u);
    os::TimeEndPeriod(5);
    EXPECT_EQ(os::CurrentTimerPeriod(), 0u);
}

TEST(OsLocale, LanguageIdentifiersOfLocaleNames)
{
    // An identifier holds the primary language in its low ten bits and the sublanguage above them:
    // 0x0C07 is language 7, German, with sublanguage 3, Austria. The encoding after a dot and the
    // modifier after an at sign have no effect, a language without a country gets its first
    // sublanguage, and an unknown name gives language 0, hence 0x0400.
    struct Case
    {
        const char* name;
        uint16_t id;
    };
    const Case cases[] = {
        {"C", 0x0409},           {"POSIX", 0x0409},       {"", 0x0409},
        {"C.UTF-8", 0x0409},     {"en_US.UTF-8", 0x0409}, {"en_GB.UTF-8", 0x0809},
        {"de_DE.UTF-8", 0x0407}, {"de_AT@euro", 0x0C07},  {"fr_FR", 0x040C},
        {"fr_CA.UTF-8", 0x0C0C}, {"es_ES.UTF-8", 0x0C0A}, {"it_IT", 0x0410},
        {"de", 0x0407},          {"xx_YY", 0x0400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::LangIdFromLocaleName(c.name), c.id) << c.name;
}

TEST_F(OsNullTest, MouseDeviceSumsMovementUntilRead)
{
    os::MouseState state;
    // The order matters: the device can be created only after the input system, and until then
    // reading reports NoDevice.
    EXPECT_FALSE(os::CreateMouseDevice(window));  // no input system yet
    EXPECT_EQ(os::ReadMouse(state), os::InputResult::NoDevice);
    ASSERT_TRUE(os::CreateInputSystem());
    ASSERT_TRUE(os::CreateMouseDevice(window));
    // The first pair is the position in the window and the second the movement. The device adds up
    // only the movement: 3 + 2 gives 5 and -2 - 1 gives -3.
    os::InjectMouseMove(window, 10, 10, 3, -2);
    os::InjectMouseMove(window, 12, 9, 2, -1);
    os::InjectMouseWheel(window, 120);
    os::InjectMouseButton(window, 2, true, 12, 9);
    ASSERT_EQ(os::ReadMouse(state), os::InputResult::Ok);
    EXPECT_EQ(state.x, 5);
    EXPECT_EQ(state.y, -3);
    EXPECT_EQ(state.z, 120);
    EXPECT_EQ(state.buttons[2], 0x80);
    // Reading resets the summed movement but not the buttons, so a held button is reported by each
    // read while movement is reported once.
    ASSERT_EQ(os::ReadMouse(state), os::InputResult::Ok);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.buttons[2], 0x80);  // still held

    // After the loss, reads fail and acquiring fails too until the focus has come back; then the
    // mouse is acquired again before it is read.
    os::LoseInputDevices();
    EXPECT_EQ(os::ReadMouse(state), os::InputResult::InputLost);
    EXPECT_FALSE(os::AcquireMouse());
    os::RegainInputFocus();
    EXPECT_TRUE(os::AcquireMouse());
    EXPECT_EQ(os::ReadMouse(state), os::InputResult::Ok);

    // The window saw the cursor request, the moves, the wheel and the middle button.
    std::vector<uint32_t> kinds;
    for (const os::Message& message : Drain())
        kinds.push_back(message.message);
    // Each move is preceded by a cursor request, while the wheel and the button bring none, which
    // makes six messages. Reading the device took nothing from the window's queue, so both routes
    // see the same input.
    const std::vector<uint32_t> expected = {os::WM_SETCURSOR, os::WM_MOUSEMOVE,  os::WM_SETCURSOR,
                                            os::WM_MOUSEMOVE, os::WM_MOUSEWHEEL, os::WM_MBUTTONDOWN};
    EXPECT_EQ(kinds, expected);
}

TEST_F(OsNullTest, VirtualJoystickScalesToTheRangeSet)
{
    ASSERT_TRUE(os::CreateInputSystem());
    // Three axes, four buttons and one hat, followed by the vendor and product numbers.
    const int index = os::AttachVirtualJoystick(3, 4, 1, 0x3427, 0x1190);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(os::CountJoysticks(), 1);
    os::Joystick* joystick = os::OpenJoystick(index);
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(os::SetJoystickAxisRange(joystick, os::JoystickAxis::X, -2000, 2000));
    EXPECT_TRUE(os::SetJoystickAxisRange(joystick, os::JoystickAxis::Z, -2000, 2000));
    // With three axes there is no RotationZ, so its range cannot be set. The SDL test below
    // attaches four axes, and there the same call succeeds.
    EXPECT_FALSE(os::SetJoystickAxisRange(joystick, os::JoystickAxis::RotationZ, -2000, 2000));
    uint16_t vendor = 0, product = 0;
    os::GetJoystickIds(joystick, vendor, product);
    EXPECT_EQ(vendor, 0x3427);
    EXPECT_EQ(product, 0x1190);
    EXPECT_EQ(os::GetJoystickButtonCount(joystick), 4);

    os::SetVirtualJoystickAxis(index, 0, 32767);
    // Axis 2 of the virtual stick is Z. The raw range is lopsided, -32768 to 32767, yet both ends
    // must land exactly on -2000 and 2000.
    os::SetVirtualJoystickAxis(index, 2, -32768);
    os::SetVirtualJoystickButton(index, 3, true);
    os::SetVirtualJoystickHat(index, 0, os::HAT_LEFT);
    // The state is polled first and then fetched, so the values set above are taken in before they
    // are compared.
    ASSERT_EQ(os::PollJoystick(joystick), os::InputResult::Ok);
    os::JoystickState state;
    ASSERT_EQ(os::GetJoystickState(joystick, state), os::InputResult::Ok);
    EXPECT_EQ(state.x, 2000);
    EXPECT_EQ(state.z, -2000);
    EXPECT_EQ(state.buttons[3], 0x80);
    EXPECT_EQ(state.buttons[0], 0);
    // The hat is given in hundredths of a degree clockwise from up, so left, at 270 degrees, is
    // 27000. The stick has one hat, and the missing second one reads as all bits set, like a
    // centred one.
    EXPECT_EQ(state.pointOfView[0], 27000u);
    EXPECT_EQ(state.pointOfView[1], 0xFFFFFFFFu);

    os::DetachVirtualJoystick(index);
    EXPECT_EQ(os::CountJoysticks(), 0);
    // The joystick opened earlier can still be asked after its device is gone and answers Failed.
    EXPECT_EQ(os::PollJoystick(joystick), os::InputResult::Failed);
}

TEST_F(OsNullTest, MoviesOpenOnlyWhenTheNullBackendIsToldTo)
{
    os::CoInitialize();
    // Opening fails by default here, but the path is recorded even so, with its backslashes
    // unchanged.
    EXPECT_EQ(os::OpenMovie("movies\\Logo.mpg"), nullptr);
    EXPECT_STREQ(os::LastMoviePath(), "movies\\Logo.mpg");
    os::SetNullMoviesOpen(true);
    os::Movie* movie = os::OpenMovie("movies\\Logo.mpg");
    ASSERT_NE(movie, nullptr);
    // The window is told about the movie through message 1037, a number chosen by the caller. That
    // message only announces an event; the event itself is fetched with GetMovieEvent.
    os::SetMovieNotifyWindow(movie, window, 1037);
    EXPECT_TRUE(os::RunMovie(movie));
    EXPECT_EQ(os::GetMovieState(movie, 10), os::MovieState::Running);
    os::EndNullMovie(movie);
    const std::vector<os::Message> messages = Drain();
    // Starting the movie posts nothing, so the single message comes from its end.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, 1037u);
    int32_t code = 0;
    int64_t first = 0, second = 0;
    ASSERT_TRUE(os::GetMovieEvent(movie, code, first, second));
    EXPECT_EQ(code, os::EC_COMPLETE);
    // Fetching an event removes it, so a second call finds none.
    EXPECT_FALSE(os::GetMovieEvent(movie, code, first, second));
    os::ReleaseMovie(movie);
    EXPECT_FALSE(os::RunMovie(movie));
    os::CoUninitialize();
}

TEST_F(OsNullTest, MessageBoxesAreLogged)
{
    // On this backend a message box goes into a log that the test can read back, and the call
    // returns with nobody there to answer it.
    os::MessageBox(nullptr, "text", "caption", os::MB_OK);
    const char16_t wide[] = u"Stra\u00dfe";
    os::MessageBoxWide(window, wide, u"KRV3", os::MB_ICONERROR);
    ASSERT_EQ(os::MessageBoxLog().size(), 2u);
    EXPECT_EQ(os::MessageBoxLog()[0].caption, "caption");
    // The wide text is logged as UTF-8, where U+00DF becomes the bytes c3 9f. The literal is split
    // because a hex escape takes in every hex digit that follows, and the letter e would be read
    // as part of it.
    EXPECT_EQ(os::MessageBoxLog()[1].text, "Stra\xc3\x9f"
                                           "e");
    EXPECT_EQ(os::MessageBoxLog()[1].caption, "KRV3");
}

TEST(OsSdlBackend, VirtualJoystickReadsThroughSdl)
{
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Sdl));
    ASSERT_TRUE(os::CreateInputSystem());
    const int index = os::AttachVirtualJoystick(4, 6, 1, 0x1234, 0x4321);
    // Unlike on the Null backend, the index need not be 0, since SDL may list joysticks that are
    // attached to the machine.
    ASSERT_GE(index, 0);
    os::Joystick* joystick = os::OpenJoystick(index);
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(os::SetJoystickAxisRange(joystick, os::JoystickAxis::Y, -2000, 2000));
    EXPECT_TRUE(os::SetJoystickAxisRange(joystick, os::JoystickAxis::RotationZ, -2000, 2000));
    uint16_t vendor = 0, product = 0;
    os::GetJoystickIds(joystick, vendor, product);
    EXPECT_EQ(vendor, 0x1234);
    EXPECT_EQ(product, 0x4321);
    os::SetVirtualJoystickAxis(index, 1, -32768);
    // Axis 3 is read back as RotationZ, and axis 1 above as Y.
    os::SetVirtualJoystickAxis(index, 3, 32767);
    os::SetVirtualJoystickButton(index, 5, true);
    // Two directions together make a diagonal: up and right is 45 degrees, reported as 4500.
    os::SetVirtualJoystickHat(index, 0, os::HAT_UP | os::HAT_RIGHT);
    ASSERT_EQ(os::PollJoystick(joystick), os::InputResult::Ok);
    os::JoystickState state;
    ASSERT_EQ(os::GetJoystickState(joystick, state), os::InputResult::Ok);
    EXPECT_EQ(state.y, -2000);
    EXPECT_EQ(state.rotationZ, 2000);
    EXPECT_EQ(state.buttons[5], 0x80);
    EXPECT_EQ(state.pointOfView[0], 4500u);
    os::CloseJoystick(joystick);
    os::DetachVirtualJoystick(index);
    os::Shutdown();
}

// A headless run of KRV3_FRAMES frames: passes of the loop that show nothing do not count; once
// that many frames were shown, the next pass with no message waiting asks the first window to
// close, once.
TEST(OsHeadlessRun, TheFrameCountAsksTheFirstWindowToCloseOnce)
{
    // The settings have to be in place before Startup, which takes no backend argument and goes by
    // the environment.
    test::EnvironmentScope settings;
    settings.Set("KRV3_OS_BACKEND", "null");
    settings.Set("KRV3_FRAMES", "3");
    ASSERT_TRUE(os::Startup());
    os::Window* first = os::CreateWindow("first", 10, 10);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(os::CreateWindow("second", 10, 10), nullptr);
    os::Message message;
    for (int shown = 0; shown < 3; ++shown) {
        // Five empty passes for each frame make fifteen peeks in all. If passes were counted in
        // place of frames, the close request would come during the first frame.
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_FALSE(os::PeekMessage(message, true)) << shown << " frames shown";
        os::NoteFrameShown();
    }
    ASSERT_TRUE(os::PeekMessage(message, true));
    EXPECT_EQ(message.message, uint32_t(os::WM_CLOSE));
    EXPECT_EQ(message.window, first);
    // One more frame goes past the limit, to show that the request is not repeated for later
    // frames.
    os::NoteFrameShown();
    EXPECT_FALSE(os::PeekMessage(message, true)) << "asked once";
    os::Shutdown();
}

// A key pressed and released before the next frame is shown stays down for that frame: the
// press goes out at once, the release (and the key's state going up) once the frame was shown.
// A second press of the key before then releases the first.
TEST_F(OsNullTest, APressReleasedBeforeTheNextFrameIsKeptForThatFrame)
{
    os::InjectKey(window, os::VK_PAUSE, true, false);
    os::InjectKey(window, os::VK_PAUSE, false, false);
    // Both injections are done, yet only the press is in the queue; the release is being held
    // back.
    std::vector<os::Message> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, os::WM_KEYDOWN);
    EXPECT_TRUE(os::IsKeyDown(os::VK_PAUSE)) << "the frame sees the key down";

    os::NoteFrameShown();
    EXPECT_FALSE(os::IsKeyDown(os::VK_PAUSE));
    messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, os::WM_KEYUP);
    EXPECT_EQ(messages[0].wParam, os::VK_PAUSE);
    EXPECT_TRUE(messages[0].lParam & os::KEY_RELEASED);

    // Released a frame after its press: at once.
    os::InjectKey(window, 'A', true, false);
    os::NoteFrameShown();
    os::InjectKey(window, 'A', false, false);
    EXPECT_FALSE(os::IsKeyDown('A'));
    // Both messages are there without a further frame, because the press already had its frame.
    EXPECT_EQ(Drain().size(), 2u);

    // Tapped twice in one frame: down, up, down; the second release waits for the frame.
    os::InjectKey(window, 'B', true, false);
    os::InjectKey(window, 'B', false, false);
    // The release held back so far must be queued ahead of this press. Otherwise the program would
    // see two presses in a row, which looks like a repeat of a held key and not a second tap.
    os::InjectKey(window, 'B', true, false);
    os::InjectKey(window, 'B', false, false);
    messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, os::WM_KEYDOWN);
    EXPECT_EQ(messages[1].message, os::WM_KEYUP);
    EXPECT_EQ(messages[2].message, os::WM_KEYDOWN);
    EXPECT_TRUE(os::IsKeyDown('B'));
    os::NoteFrameShown();
    EXPECT_FALSE(os::IsKeyDown('B'));
    EXPECT_EQ(Drain().size(), 1u);
}

// KRV3_KEYS presses each key into the first window once that many frames were shown and releases
// it after the next, or after the frames it is held for; entries that do not read as a frame, a key
// and a hold of at least one frame are left out.
TEST(OsHeadlessRun, ScriptedKeysArePressedAtTheirFramesAndReleasedAfterTheNextOrTheirHold)
{
    test::EnvironmentScope settings;
    settings.Set("KRV3_OS_BACKEND", "null");
    // Five of the twelve entries are usable: Return, up, f12, W and rshift. A leading space and
    // lower-case names are accepted. Dropped are a frame that is no number or is negative, an
    // unknown key, an entry without a key, and holds that are 0, empty or followed by other text.
    // A bad entry does not stop the ones after it.
    settings.Set("KRV3_KEYS", "2:Return, 2:up,x:Return,4:NoSuchKey,-1:A,4:f12,5,6:W:3,6:C:0,6:D:,6:E:2x,7:rshift:1");
    ASSERT_TRUE(os::Startup());
    os::Window* first = os::CreateWindow("first", 10, 10);
    ASSERT_NE(first, nullptr);
    struct Seen
    {
        long frame;
        uint32_t message;
        uint64_t key;
        bool extended;
    };
    std::vector<Seen> seen;
    // The queue is emptied before each frame is announced, so shown is the number of frames
    // already shown when a message arrives. Twelve rounds reach past the last release at 9, so a
    // stray later message would be noticed.
    for (long shown = 0; shown < 12; ++shown) {
        os::Message message;
        while (os::PeekMessage(message, true)) {
            EXPECT_EQ(message.window, first);
            if (message.wParam == 'W') {
                // The key's state has to match the message being handled: down from the press at 6
                // until the release at 9.
                EXPECT_EQ(os::IsKeyDown('W'), message.message == os::WM_KEYDOWN);
            }
            seen.push_back({shown, message.message, message.wParam, (message.lParam & os::KEY_EXTENDED) != 0});
        }
        os::NoteFrameShown();
    }
    // Five keys give ten messages. Without a hold a release comes one frame later, as with 4 and
    // 5; W, pressed at 6 and held for 3, goes up at 9, after the Shift that was pressed later.
    const std::vector<std::pair<long, uint32_t>> expected = {{2, os::WM_KEYDOWN}, {2, os::WM_KEYDOWN},
                                                             {3, os::WM_KEYUP},   {3, os::WM_KEYUP},
                                                             {4, os::WM_KEYDOWN}, {5, os::WM_KEYUP},
                                                             {6, os::WM_KEYDOWN}, {7, os::WM_KEYDOWN},
                                                             {8, os::WM_KEYUP},   {9, os::WM_KEYUP}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, expected[i].first) << i;
        EXPECT_EQ(seen[i].message, expected[i].second) << i;
    }
    EXPECT_EQ(seen[0].key, os::VK_RETURN);
    EXPECT_EQ(seen[1].key, os::VK_UP);
    EXPECT_TRUE(seen[1].extended) << "the cursor block's keys are extended";
    EXPECT_EQ(seen[4].key, os::VK_F12);
    EXPECT_EQ(seen[6].key, uint64_t('W'));  // held for three frames
    EXPECT_EQ(seen[7].key, os::VK_SHIFT);  // the right Shift, as its message names it
    EXPECT_EQ(seen[8].key, os::VK_SHIFT);
    EXPECT_EQ(seen[9].key, uint64_t('W'));
    os::Shutdown();
}

// KRV3_CLOCK_STEP_MS: every clock is one that starts at 0 and moves only by the step for each frame
// shown and by what each timed wait asks for, on either backend; a wait for ever still waits for a
// message. A step that is not 1 to 1000 ms leaves the system's clock running, and says so.
TEST(OsHeadlessRun, TheFixedClockMovesByItsStepEachFrameShownAndByEachTimedWait)
{
    for (const char* backend : {"null", "sdl"}) {
        SCOPED_TRACE(backend);
        test::EnvironmentScope settings;
        // The offscreen driver lets the SDL backend start on a machine with no display.
        settings.Set("SDL_VIDEODRIVER", "offscreen");
        settings.Set("KRV3_OS_BACKEND", backend);
        settings.Set("KRV3_CLOCK_STEP_MS", "33");
        ASSERT_TRUE(os::Startup());
        EXPECT_EQ(os::GetMillisecondTime(), 0u);
        EXPECT_EQ(os::GetPerformanceCounter(), 0u);
        // The counter runs in microseconds, so 73 ms reads as 73000 further down.
        EXPECT_EQ(os::GetPerformanceFrequency(), 1000000u);
        os::NoteFrameShown();
        os::NoteFrameShown();
        // Two frames of 33 ms make 66, and the wait for 7 ms below brings the clock to 73.
        EXPECT_EQ(os::GetMillisecondTime(), 66u);
        os::WaitMessage(7);  // nothing waits: the time passes at once
        EXPECT_EQ(os::GetMillisecondTime(), 73u);
        EXPECT_EQ(os::GetPerformanceCounter(), 73000u);
        // A message posted to no window still counts as waiting, so the 500 ms wait ends at once
        // and adds nothing.
        os::PostMessage(nullptr, os::WM_USER, 0, 0);
        os::WaitMessage(500);  // a message waits: no time passes
        EXPECT_EQ(os::GetMillisecondTime(), 73u);
        // Each round shuts down, so the next Startup has to begin at 0 again.
        os::Shutdown();
    }

    // The system's local time starts on the fixed clock's date, whatever the time zone, and moves
    // with the clock: 30 frames of 34 ms are 1.020 s.
    {
        test::EnvironmentScope settings;
        settings.Set("SDL_VIDEODRIVER", "offscreen");
        settings.Set("KRV3_OS_BACKEND", "sdl");
        settings.Set("KRV3_CLOCK_STEP_MS", "34");
        // Declared outside the inner block so that both times can be compared after the time zone
        // setting has gone out of scope.
        os::LocalTime start;
        os::LocalTime later;
        {
            test::EnvironmentScope zone("TZ", "Pacific/Auckland");
            // The C library keeps the zone it has read, so a changed TZ takes effect reliably only
            // after tzset. A zone this far from UTC would visibly shift the hour if it leaked into
            // the result.
            tzset();
            ASSERT_TRUE(os::Startup());
            EXPECT_TRUE(os::GetLocalTime(start));
            for (int frame = 0; frame < 30; ++frame)
                os::NoteFrameShown();
            EXPECT_TRUE(os::GetLocalTime(later));
            os::Shutdown();
        }
        // Reads TZ once more after the inner scope has ended, so that later tests do not go on
        // with the zone used above.
        tzset();
        // Puts the eight fields in a vector so that one comparison covers them all and a mismatch
        // prints every value.
        const auto fields = [](const os::LocalTime& t) {
            return std::vector<int>{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
        };
        EXPECT_EQ(fields(start), (std::vector<int>{2001, 6, 6, 2, 14, 25, 36, 0}));
        // 30 times 34 ms is 1020 ms, which takes 36 seconds and 0 ms to 37 seconds and 20 ms.
        EXPECT_EQ(fields(later), (std::vector<int>{2001, 6, 6, 2, 14, 25, 37, 20}));
    }

    // 0 and 1001 lie just outside the accepted range, 33ms has text after its number, and -5 is
    // negative.
    for (const char* step : {"0", "1001", "33ms", "-5"}) {
        SCOPED_TRACE(step);
        test::EnvironmentScope settings;
        settings.Set("KRV3_OS_BACKEND", "null");
        settings.Set("KRV3_CLOCK_STEP_MS", step);
        // Capturing starts before Startup because the complaint about the setting is written while
        // it runs.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(os::Startup());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("KRV3_CLOCK_STEP_MS"), std::string::npos) << said;
        // Only this call moves the time. The shown frame after it must add nothing, so the result
        // is 40 for each of the rejected steps.
        os::AdvanceNullTime(40);
        os::NoteFrameShown();
        EXPECT_EQ(os::GetMillisecondTime(), 40u) << "the backend's own clock";
        os::Shutdown();
    }
}

// KRV3_DEBUG_OUTPUT: what the program tells its debugger reaches standard error; without it the
// text goes nowhere.
TEST(OsHeadlessRun, TheDebuggersChannelWritesToStandardErrorOnlyWhenAskedTo)
{
    // The cast gives both elements the type const char*; with a bare nullptr the element type of
    // the list could not be deduced.
    for (const char* setting : {"1", static_cast<const char*>(nullptr)}) {
        test::EnvironmentScope settings;
        settings.Set("KRV3_OS_BACKEND", "null");
        settings.Set("KRV3_DEBUG_OUTPUT", setting);
        ASSERT_TRUE(os::Startup());
        // Capturing starts after Startup, so only the debug text is compared. It has to match
        // exactly, with no prefix and no second line end.
        testing::internal::CaptureStderr();
        os::OutputDebugString("Playback out of sync\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), setting ? "Playback out of sync\n" : "");
        os::Shutdown();
    }
}

// A movie shows none of the game's frames and its callers wait for its end without waiting, so on
// the fixed clock each look at the queue while it plays takes a step after the movie is served: a
// movie of 12 pictures at 25 a second (480 ms) is served at 0, 33, ..., 495 ms and ends at its 16th
// look, the first past 480 ms; the clock stands still again after it.
TEST(OsHeadlessRun, AMovieOnTheFixedClockPlaysOneStepForEachLookAtTheQueue)
{
    test::TempFolder folder;
    // The shape's defaults supply the 12 pictures at 25 a second, so changing them would change
    // the number of looks expected below.
    test::MpegFixtureShape shape;
    std::string error;
    ASSERT_TRUE(test::WriteMpegMovie(folder.Path("logo.mpg"), shape, &error)) << error;
    test::EnvironmentScope settings;
    settings.Set("KRV3_OS_BACKEND", "null");
    settings.Set("KRV3_CLOCK_STEP_MS", "33");
    ASSERT_TRUE(os::Startup());
    os::CoInitialize();
    os::Window* window = os::CreateWindow("movie", 64, 48);
    // This movie file really exists, and it opens on the Null backend without a call to
    // SetNullMoviesOpen.
    os::Movie* movie = os::OpenMovie(folder.Path("logo.mpg").c_str());
    ASSERT_NE(movie, nullptr);
    os::SetMovieNotifyWindow(movie, window, 1037);
    ASSERT_TRUE(os::RunMovie(movie));
    int looks = 0;
    bool ended = false;
    // The limit of 1000 turns a movie that does not end into a failed test and not an endless
    // loop.
    while (!ended && looks < 1000) {
        os::Message message;
        ++looks;
        while (os::PeekMessage(message, true))
            ended = ended || message.message == 1037u;
    }
    EXPECT_TRUE(ended);
    // Look n is served at (n - 1) times 33 ms: the 15th at 462, still before the end at 480, and
    // the 16th at 495.
    EXPECT_EQ(looks, 16);
    const uint32_t end = os::GetMillisecondTime();
    os::Message message;
    // An empty look after the end must leave the clock alone, even though the movie has not been
    // released yet.
    os::PeekMessage(message, true);
    EXPECT_EQ(os::GetMillisecondTime(), end);
    os::ReleaseMovie(movie);
    os::CoUninitialize();
    os::Shutdown();
}
