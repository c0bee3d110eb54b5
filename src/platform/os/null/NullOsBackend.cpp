// The null backend of the os stand-in: windows are records, nothing is shown, and time moves
// only when a test moves it, so runs repeat exactly.
#include <memory>
#include <string>
#include <vector>

#include "platform/os/OsBackend.h"

namespace os {

namespace {

class NullBackend final : public Backend
{
public:
    bool Start() override { return true; }
    void Stop() override { mWindows.clear(); }

    Window* CreateWindow(const char* title, int width, int height) override
    {
        auto window = std::make_unique<Window>();
        window->title = title ? title : "";
        window->width = width;
        window->height = height;
        mWindows.push_back(std::move(window));
        return mWindows.back().get();
    }

    void DestroyWindow(Window* window) override
    {
        std::erase_if(mWindows, [window](const std::unique_ptr<Window>& w) { return w.get() == window; });
    }

    void ShowWindow(Window* window, bool show) override { window->shown = show; }

    void GetClientSize(const Window* window, int& width, int& height) override
    {
        width = window->width;
        height = window->height;
    }

    void* NativeWindowHandle(Window*) override { return nullptr; }

    void PumpEvents() override {}
    void WaitEvents(int) override {}

    uint32_t GetMillisecondTime() override { return static_cast<uint32_t>(mMicroseconds / 1000); }
    uint64_t GetPerformanceCounter() override { return mMicroseconds; }
    uint64_t GetPerformanceFrequency() override { return 1000000; }
    void AdvanceTime(uint32_t milliseconds) override { mMicroseconds += uint64_t(milliseconds) * 1000; }

private:
    std::vector<std::unique_ptr<Window>> mWindows;
    uint64_t mMicroseconds = 0;
};

}  // namespace

Backend* CreateNullBackend()
{
    return new NullBackend();
}

}  // namespace os
