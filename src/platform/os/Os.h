// The operating-system stand-in: window, message queue, time and the environment.
//
// Game code talks to the system only through this header. The backend behind it is chosen once,
// by os::Startup, from the environment variable KRV3_OS_BACKEND ("sdl", the default, or "null").
// The SDL backend opens a real window (SDL's offscreen driver when there is no display); the null
// backend opens nothing and carries a message queue that tests fill.
#pragma once

#include <cstdint>

namespace os {

enum class BackendKind : uint8_t
{
    Sdl,
    Null,
};

// Window messages keep the numbers the game's window procedure was written against.
enum : uint32_t
{
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
};

struct Window;  // opaque; owned by the backend

struct Message
{
    Window* window = nullptr;
    uint32_t message = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// ---- lifetime ---------------------------------------------------------------------------------

// Chooses the backend from KRV3_OS_BACKEND and starts it. False when the backend cannot start.
bool Startup();
// Chooses the backend explicitly (tests). Any running backend is shut down first.
bool StartupWith(BackendKind kind);
void Shutdown();
BackendKind CurrentBackend();

// ---- windows ----------------------------------------------------------------------------------

// Creates a window whose client area is width x height pixels, hidden until ShowWindow.
// Null on failure.
Window* CreateWindow(const char* title, int width, int height);
void DestroyWindow(Window* window);
void ShowWindow(Window* window, bool show);
void GetClientSize(const Window* window, int& width, int& height);
// The backend's own handle of the window, for the other stand-ins' backends only
// (the render kit's OpenGL device needs it to make its context). Null for the null backend.
void* NativeWindowHandle(Window* window);

// ---- the message queue ------------------------------------------------------------------------

// Takes the next waiting message (removing it when `remove`); false when none waits.
// The SDL backend first turns pending SDL events into messages.
bool PeekMessage(Message& out, bool remove);
// Blocks until a message waits (or the timeout in milliseconds passes; negative waits for ever).
void WaitMessage(int timeoutMs = -1);
void PostMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
void PostQuitMessage(int exitCode);

// ---- time -------------------------------------------------------------------------------------

// Milliseconds since the stand-in started, wrapping at 2^32.
uint32_t GetMillisecondTime();
// The high-resolution counter and its frequency in counts per second.
uint64_t GetPerformanceCounter();
uint64_t GetPerformanceFrequency();
// The null backend's time moves only when a test moves it.
void AdvanceNullTime(uint32_t milliseconds);

// ---- environment ------------------------------------------------------------------------------

// The value of a stand-in setting (KRV3_...), or null when unset or empty.
const char* GetSetting(const char* name);

}  // namespace os
