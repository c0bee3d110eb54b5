// What each backend of the os stand-in provides. Private to src/platform/os.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/Os.h"

namespace os {

// One window of either backend. `native` is the backend's own handle (null for the null backend).
struct Window
{
    std::string title;
    int width = 0;
    int height = 0;
    bool shown = false;
    int placement = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    void* native = nullptr;
};

// A joystick's raw input as the backend reads it: axes -32768..32767 in the order X, Y, Z,
// rotation X, rotation Y, rotation Z (absent ones flagged off), buttons, and hats as HAT_ bits.
struct RawJoystick
{
    bool hasAxis[6] = {};
    int16_t axes[6] = {};
    int buttonCount = 0;
    bool buttons[32] = {};
    int hatCount = 0;
    uint8_t hats[4] = {};
    uint16_t vendor = 0;
    uint16_t product = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;

    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual Window* CreateWindow(const char* title, int width, int height) = 0;
    virtual void DestroyWindow(Window* window) = 0;
    // Shows or hides the window, minimises, maximises or restores it; keeps `shown` and `placement`.
    virtual void ShowWindow(Window* window, int showCommand) = 0;
    virtual void SetBorderless(Window* window, bool borderless) = 0;
    virtual void SetClientSize(Window* window, int width, int height) = 0;
    virtual void GetClientSize(const Window* window, int& width, int& height) = 0;
    virtual void Focus(Window* window) = 0;
    virtual void* NativeWindowHandle(Window* window) = 0;

    virtual void WarpCursor(Window* window, int x, int y) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void SetMouseCapture(bool captured) = 0;

    // Shows a message box; false when the backend cannot (the caller then writes standard error).
    virtual bool ShowMessageBox(Window* window, const char* caption, const char* text, bool error) = 0;

    // Turns whatever the backend's source of events holds into messages on the queue.
    virtual void PumpEvents() = 0;
    // Blocks for at most timeoutMs (negative: for ever) until an event may be waiting.
    virtual void WaitEvents(int timeoutMs) = 0;

    virtual uint32_t GetMillisecondTime() = 0;
    virtual uint64_t GetPerformanceCounter() = 0;
    virtual uint64_t GetPerformanceFrequency() = 0;
    virtual void AdvanceTime(uint32_t) {}

    virtual VersionInfo GetVersion() { return VersionInfo{}; }

    // Joysticks, by index among those attached now. `handle` is the backend's own.
    virtual int CountJoysticks() = 0;
    virtual void* OpenJoystick(int index) = 0;
    virtual void CloseJoystick(void* handle) = 0;
    virtual bool ReadJoystick(void* handle, RawJoystick& raw) = 0;
    virtual int AttachVirtualJoystick(int axes, int buttons, int hats, uint16_t vendor, uint16_t product) = 0;
    virtual void DetachVirtualJoystick(int index) = 0;
    virtual void SetVirtualJoystickAxis(int index, int axis, int16_t value) = 0;
    virtual void SetVirtualJoystickButton(int index, int button, bool down) = 0;
    virtual void SetVirtualJoystickHat(int index, int hat, uint8_t direction) = 0;
};

Backend* CreateSdlBackend();
Backend* CreateNullBackend();

// The running backend (the null one when none was started).
Backend& CurrentBackendObject();

// The queue both backends post into.
void QueueMessage(const Message& message);

// Resets the state kept outside the backend (input devices, movies) when the backend stops.
void ResetInputState();
void ResetMovieState();
// Lets every playing movie show what is due and report its end; run whenever the queue is read.
// True while a movie of the player runs and has not ended.
bool ServiceMovies();

}  // namespace os
