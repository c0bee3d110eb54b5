// The null backend of the os stand-in: windows are records, nothing is shown, time moves only
// when a test moves it, and joysticks are the virtual ones a test attaches, so runs repeat exactly.
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Input.h"
#include "platform/os/OsBackend.h"

namespace os {

namespace {

// A detached joystick keeps its record with attached cleared, so a handle from OpenJoystick still
// points at live memory until Stop clears the list.
struct NullJoystick
{
    bool attached = true;
    // The bound for the axis numbers a test may set; raw only flags which slots exist.
    int axisCount = 0;
    RawJoystick raw;
};

// Virtual axes are given in the order X, Y, Z, rotation Z, rotation X, rotation Y.
constexpr int kAxisSlot[6] = {0, 1, 2, 5, 3, 4};

class NullBackend final : public Backend
{
public:
    bool Start() override { return true; }
    void Stop() override
    {
        // This frees the records, so window pointers and joystick handles given out earlier dangle
        // from here on. The clock keeps its value.
        mWindows.clear();
        mJoysticks.clear();
    }

    Window* CreateWindow(const char* title, int width, int height) override
    {
        auto window = std::make_unique<Window>();
        window->title = title ? title : "";
        window->width = width;
        window->height = height;
        mWindows.push_back(std::move(window));
        // The vector holds pointers, so the address returned stays good when later windows make it
        // grow.
        return mWindows.back().get();
    }

    void DestroyWindow(Window* window) override
    {
        std::erase_if(mWindows, [window](const std::unique_ptr<Window>& w) { return w.get() == window; });
    }

    void ShowWindow(Window* window, int showCommand) override
    {
        // Hiding leaves placement alone: a maximized window that gets SW_HIDE has shown false but
        // still SW_SHOWMAXIMIZED as its placement.
        window->shown = showCommand != SW_HIDE;
        if (showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE)
            window->placement = SW_SHOWMINIMIZED;
        else if (showCommand == SW_SHOWMAXIMIZED)
            window->placement = SW_SHOWMAXIMIZED;
        else if (showCommand != SW_HIDE)
            window->placement = SW_SHOWNORMAL;
    }

    void SetBorderless(Window*, bool) override {}

    void SetClientSize(Window* window, int width, int height) override
    {
        window->width = width;
        window->height = height;
    }

    void GetClientSize(const Window* window, int& width, int& height) override
    {
        width = window->width;
        height = window->height;
    }

    void Focus(Window*) override {}
    void* NativeWindowHandle(Window*) override { return nullptr; }

    void WarpCursor(Window*, int, int) override {}
    void SetCursorVisible(bool) override {}
    void SetMouseCapture(bool) override {}

    bool ShowMessageBox(Window*, const char*, const char*, bool) override { return false; }

    void PumpEvents() override {}
    // No event ever comes: a wait with a time-out lasts the time-out on the null clock.
    void WaitEvents(int timeoutMs) override
    {
        // A zero or negative time-out returns with the clock unmoved; cast to unsigned, -1 would
        // jump it ahead by about 49 days.
        if (timeoutMs > 0)
            AdvanceTime(static_cast<uint32_t>(timeoutMs));
    }

    // The cast wraps after 2^32 milliseconds, while the performance counter runs on from the same
    // clock.
    uint32_t GetMillisecondTime() override { return static_cast<uint32_t>(mMicroseconds / 1000); }
    uint64_t GetPerformanceCounter() override { return mMicroseconds; }
    uint64_t GetPerformanceFrequency() override { return 1000000; }
    // Widened before multiplying, since 5,000,000 ms is 5,000,000,000 microseconds, more than 32
    // bits hold.
    void AdvanceTime(uint32_t milliseconds) override { mMicroseconds += uint64_t(milliseconds) * 1000; }

    int CountJoysticks() override
    {
        int count = 0;
        for (const auto& joystick : mJoysticks)
            count += joystick->attached ? 1 : 0;
        return count;
    }

    void* OpenJoystick(int index) override { return Find(index); }
    void CloseJoystick(void*) override {}

    bool ReadJoystick(void* handle, RawJoystick& raw) override
    {
        // The handle is the record itself, so a joystick detached after it was opened fails here
        // instead of giving its last state.
        auto* joystick = static_cast<NullJoystick*>(handle);
        if (!joystick || !joystick->attached)
            return false;
        raw = joystick->raw;
        return true;
    }

    int AttachVirtualJoystick(int axes, int buttons, int hats, uint16_t vendor, uint16_t product) override
    {
        auto joystick = std::make_unique<NullJoystick>();
        joystick->axisCount = axes;
        // Four axes, for example, flag slots 0, 1, 2 and 5, leaving 3 and 4 absent.
        for (int axis = 0; axis < axes; ++axis)
            joystick->raw.hasAxis[kAxisSlot[axis]] = true;
        joystick->raw.buttonCount = buttons;
        joystick->raw.hatCount = hats;
        joystick->raw.vendor = vendor;
        joystick->raw.product = product;
        mJoysticks.push_back(std::move(joystick));
        // The new joystick is last in the list and attached, so its index is the attached count
        // less one.
        return CountJoysticks() - 1;
    }

    void DetachVirtualJoystick(int index) override
    {
        // Joysticks after this one move down an index, while handles already open keep their
        // joystick.
        if (NullJoystick* joystick = Find(index))
            joystick->attached = false;
    }

    void SetVirtualJoystickAxis(int index, int axis, int16_t value) override
    {
        NullJoystick* joystick = Find(index);
        if (joystick && axis >= 0 && axis < joystick->axisCount)
            joystick->raw.axes[kAxisSlot[axis]] = value;
    }

    void SetVirtualJoystickButton(int index, int button, bool down) override
    {
        NullJoystick* joystick = Find(index);
        if (joystick && button >= 0 && button < joystick->raw.buttonCount)
            joystick->raw.buttons[button] = down;
    }

    void SetVirtualJoystickHat(int index, int hat, uint8_t direction) override
    {
        NullJoystick* joystick = Find(index);
        if (joystick && hat >= 0 && hat < joystick->raw.hatCount)
            joystick->raw.hats[hat] = direction;
    }

private:
    // Indices count attached joysticks only. With the second of three detached, Find(1) passes the
    // first (1 becomes 0), skips the second without counting it and returns the third. A negative
    // index or one past the end gives null.
    NullJoystick* Find(int index)
    {
        for (const auto& joystick : mJoysticks) {
            if (joystick->attached && index-- == 0)
                return joystick.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<Window>> mWindows;
    std::vector<std::unique_ptr<NullJoystick>> mJoysticks;
    uint64_t mMicroseconds = 0;
};

}  // namespace

// Each call makes a separate backend with its own lists and a clock at zero; no pointer to it is
// kept here.
Backend* CreateNullBackend()
{
    return new NullBackend();
}

}  // namespace os
