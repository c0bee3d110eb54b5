// The window procedure and the translation of keys into the game's key codes.
#include <cmath>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "core/SystemFacts.h"
#include "frontend/FrontendMenu.h"
#include "platform/os/Movie.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"

namespace {

// The key codes of the keys that have one of their own; 0 for a key that goes through the
// character translation.
int32_t TableCode(uint64_t virtualKey, bool extended)
{
    // The extended bit separates keys that share a virtual key. VK_HOME with the bit is the Home
    // key, and without it the 7 of the numeric pad with Num Lock off.
    switch (virtualKey) {
    case os::VK_BACK:
        return KEY_BACKSPACE;
    case os::VK_TAB:
        return KEY_TAB;
    case os::VK_RETURN:
        return extended ? KEY_NUM_ENTER : KEY_RETURN;
    case os::VK_SHIFT:
        // KEY_NONE is not 0, so TranslateKey stops here with no code and does not try the
        // character translation. HandleKey then reports the left and right Shift keys separately.
        return gOsKind == OS_WIN98 ? KEY_SHIFT : KEY_NONE;
    case os::VK_CONTROL:
        return extended ? KEY_RCTRL : KEY_LCTRL;
    case os::VK_MENU:
        return extended ? KEY_RALT : KEY_LALT;
    case os::VK_PAUSE:
        return KEY_PAUSE;
    case os::VK_CAPITAL:
        return KEY_CAPSLOCK;
    case os::VK_ESCAPE:
        return KEY_ESC;
    case os::VK_PRIOR:
        return extended ? KEY_PAGEUP : KEY_NUM_9;
    case os::VK_NEXT:
        return extended ? KEY_PAGEDOWN : KEY_NUM_3;
    case os::VK_END:
        return extended ? KEY_END : KEY_NUM_1;
    case os::VK_HOME:
        return extended ? KEY_HOME : KEY_NUM_7;
    case os::VK_LEFT:
        return extended ? KEY_LEFT : KEY_NUM_4;
    case os::VK_UP:
        return extended ? KEY_UP : KEY_NUM_8;
    case os::VK_RIGHT:
        return extended ? KEY_RIGHT : KEY_NUM_6;
    case os::VK_DOWN:
        return extended ? KEY_DOWN : KEY_NUM_2;
    case os::VK_INSERT:
        return extended ? KEY_INSERT : KEY_NUM_0;
    case os::VK_DELETE:
        return extended ? KEY_DELETE : KEY_NUM_POINT;
    case os::VK_LWIN:
        return KEY_LWIN;
    case os::VK_RWIN:
        return KEY_RWIN;
    case os::VK_APPS:
        return KEY_APPS;
    case os::VK_MULTIPLY:
        return KEY_NUM_MULTIPLY;
    case os::VK_ADD:
        return KEY_NUM_PLUS;
    case os::VK_SUBTRACT:
        return KEY_NUM_MINUS;
    case os::VK_DECIMAL:
        // The same code as VK_DELETE without the extended bit, so this pad key keeps its code
        // whether Num Lock is on or off.
        return KEY_NUM_POINT;
    case os::VK_DIVIDE:
        return KEY_NUM_DIVIDE;
    case os::VK_NUMLOCK:
        return KEY_NUMLOCK;
    case os::VK_SCROLL:
        return KEY_SCROLLLOCK;
    default:
        break;
    }
    if (virtualKey == os::VK_NUMPAD0)
        return KEY_NUM_0;
    // Relies on the codes KEY_NUM_1 to KEY_NUM_5 following one another, and the next range on
    // KEY_NUM_6 to KEY_NUM_9 doing so. VK_NUMPAD0 + 8 gives KEY_NUM_6 + 2.
    if (virtualKey >= os::VK_NUMPAD0 + 1 && virtualKey <= os::VK_NUMPAD0 + 5)
        return KEY_NUM_1 + int32_t(virtualKey - (os::VK_NUMPAD0 + 1));
    if (virtualKey >= os::VK_NUMPAD0 + 6 && virtualKey <= os::VK_NUMPAD0 + 9)
        return KEY_NUM_6 + int32_t(virtualKey - (os::VK_NUMPAD0 + 6));
    if (virtualKey >= os::VK_F1 && virtualKey <= os::VK_F12)
        return KEY_F1 + int32_t(virtualKey - os::VK_F1);
    return 0;
}

void SendKey(bool down, int32_t code)
{
    // The event gets the address of this parameter, which is valid only until the call returns.
    SendKeyboardEvent(down ? AppEventKeyDown : AppEventKeyUp, &code);
}

// Both Shift keys are reported on every Shift message, each as it stands now.
void SendShiftStates()
{
    // A VK_SHIFT message does not name the side, so the state of each key is read from the system.
    SendKey(os::IsKeyDown(os::VK_LSHIFT), KEY_LSHIFT);
    SendKey(os::IsKeyDown(os::VK_RSHIFT), KEY_RSHIFT);
}

// Returns 0 for system keys too, so the default procedure does not see them and its own handling
// of Alt combinations does not run.
int64_t HandleKey(uint64_t wParam, int64_t lParam, bool down)
{
    int32_t code = KEY_NONE;
    if (TranslateKey(wParam, lParam, code))
        SendKey(down, code);
    if (wParam == os::VK_SHIFT && gOsKind != OS_WIN98)
        SendShiftStates();
    return 0;
}

// A movie state change takes a moment on a real player; it is waited for, within a bound.
void WaitForMovieState(os::Movie* movie, os::MovieState wanted)
{
    // Gives up quietly after 100 queries; the callers go on whatever state the movie is in.
    for (int attempt = 0; attempt < 100 && os::GetMovieState(movie, 10) != wanted; ++attempt) {
    }
}

}  // namespace

bool TranslateKey(uint64_t virtualKey, int64_t lParam, int32_t& code)
{
    code = KEY_NONE;
    const bool extended = (lParam & os::KEY_EXTENDED) != 0;
    // The bounds 8 and 145 are VK_BACK and VK_SCROLL, the lowest and highest keys in the table.
    const int32_t tableCode = (virtualKey >= 8 && virtualKey <= 145) ? TableCode(virtualKey, extended) : 0;
    if (tableCode != 0) {
        code = tableCode;
    } else {
        const uint32_t character = os::MapVirtualKeyToChar(static_cast<uint32_t>(virtualKey));
        // The A key gives character 65 and so code 65. A result of 0, or of 255 and more, leaves
        // KEY_NONE and the function returns false.
        if (character > 0 && character < 255)
            code = static_cast<int32_t>(character);
    }
    return code != KEY_NONE;
}

int64_t MainWndProc(os::Window* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    // WM_CLOSE is not passed to the default procedure, so the window stays until EndProgram
    // destroys it. The posted quit message is what ends the message loop.
    case os::WM_DESTROY:
    case os::WM_CLOSE:
        os::ReleaseCursorClip();
        ReleaseDirectInput();
        os::PostQuitMessage(0);
        return 0;

    case os::WM_SIZE: {
        // The width is in the low word and the height in the high word: 0x01E00280 is 640 x 480.
        const int32_t width = static_cast<int32_t>(lParam & 0xFFFF);
        const int32_t height = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
        // A minimised window reports a size of 0 x 0, which must not reach the resize event.
        if (gShell.engineReady && width >= 1 && height >= 1) {
            AppRect rect{0, 0, width, height};
            DispatchAppEvent(AppEventResize, &rect);
            // The event takes rect by address, so it is compared with the requested size
            // afterwards; this part runs only when both width and height differ.
            if (rect.w != width && rect.h != height) {
                os::ReleaseCapture();
                if (os::GetWindowShowCommand(window) == os::SW_SHOWMAXIMIZED)
                    os::SendMessage(window, os::WM_WINDOWPOSCHANGED, 0, 0);
            }
        }
        return 0;
    }

    case os::WM_SIZING: {
        // While the user drags the border the system runs its own message loop, so a running game
        // draws its frames from here.
        if (gShell.engineReady && gShell.startupState == 9) {
            int32_t draw = 1;
            DispatchAppEvent(AppEventIdle, &draw);
        }
        // lParam points to the proposed window rectangle; its edges are positions, so the size is
        // taken from their differences.
        if (const auto* proposed = reinterpret_cast<const os::WindowRect*>(lParam))
            os::SetWindowPos(window, 0, 0, proposed->right - proposed->left, proposed->bottom - proposed->top,
                             os::SWP_NOMOVE | os::SWP_NOZORDER);
        return 0;
    }

    case os::WM_ACTIVATEAPP: {
        const bool active = wParam != 0;
        if (gShell.startupState == 0) {
            // Losing the focus in full screen before the first movie starts drops the start-up
            // movies.
            if (!active && gPlatform.fullScreen)
                gShell.skipMovies = 1;
        } else if ((gShell.startupState == 2 || gShell.startupState == 4) && gStartupMovie) {
            const os::MovieState state = os::GetMovieState(gStartupMovie, 10);
            if (active) {
                os::FitMovieToClient(gStartupMovie);
                // A movie that kept running needs no new start, wait or focus.
                if (state != os::MovieState::Running) {
                    if (!os::RunMovie(gStartupMovie))
                        DebugOutput("Failed to run the MPEG");
                    WaitForMovieState(gStartupMovie, os::MovieState::Running);
                    os::SetFocus(window);
                }
            } else if (state == os::MovieState::Running) {
                if (!os::PauseMovie(gStartupMovie))
                    DebugOutput("Failed to pause the MPEG");
                WaitForMovieState(gStartupMovie, os::MovieState::Paused);
            }
        }
        // Done on gaining and on losing the focus: the release of a key held during the switch
        // goes to another program, and the key would otherwise stay down here.
        CPad::ForIndex(0)->Clear(false);
        CPad::ForIndex(1)->Clear(false);
        return 0;
    }

    case os::WM_SETCURSOR:
        os::ShowCursor(false);
        return os::DefWindowProc(window, message, wParam, lParam);

    case os::WM_KEYDOWN:
    case os::WM_SYSKEYDOWN:
        return HandleKey(wParam, lParam, true);

    case os::WM_KEYUP:
    case os::WM_SYSKEYUP:
        return HandleKey(wParam, lParam, false);

    case os::WM_MOUSEMOVE:
        // The cast to 16 bits keeps the sign. With the mouse captured, a position left of or above
        // the client area is negative: 0xFFFF becomes -1.
        gMouseMoveX = static_cast<int16_t>(lParam & 0xFFFF);
        gMouseMoveY = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        CFrontendMenu::SetNewMousePosition(gMouseMoveX, gMouseMoveY);
        return 0;

    case os::WM_LBUTTONDOWN:
    case os::WM_RBUTTONDOWN:
    case os::WM_MBUTTONDOWN:
        // Capture keeps the mouse messages coming when the pointer leaves the window with a button
        // held, so the release is seen too.
        os::SetCapture(window);
        return 0;

    case os::WM_LBUTTONUP:
    case os::WM_RBUTTONUP:
    case os::WM_MBUTTONUP:
        os::ReleaseCapture();
        return 0;

    case os::WM_MOUSEWHEEL:
    case os::WM_TIMER:
        return 0;

    case WM_MOVIE_EVENT:
        // Movie events count only in the two states that wait for a movie; the message goes on to
        // the default procedure in any case.
        if (gShell.startupState == 2 || gShell.startupState == 4)
            HandleMovieEvents();
        return os::DefWindowProc(window, message, wParam, lParam);

    default:
        return os::DefWindowProc(window, message, wParam, lParam);
    }
}
