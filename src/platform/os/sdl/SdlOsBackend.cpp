// The SDL backend of the os stand-in. SDL events become window messages here, before anything
// else sees them; no SDL type leaves this file.
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/os/OsBackend.h"

namespace os {

namespace {

Window* FindWindow(std::vector<std::unique_ptr<Window>>& windows, uint32_t sdlId)
{
    for (auto& window : windows) {
        if (SDL_GetWindowID(static_cast<SDL_Window*>(window->native)) == sdlId)
            return window.get();
    }
    return windows.empty() ? nullptr : windows.front().get();
}

class SdlBackend final : public Backend
{
public:
    bool Start() override
    {
        // With no display the offscreen driver still gives an OpenGL context on Mesa.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
            return false;
        mStartCounter = SDL_GetPerformanceCounter();
        return true;
    }

    void Stop() override
    {
        for (auto& window : mWindows)
            SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
        mWindows.clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }

    Window* CreateWindow(const char* title, int width, int height) override
    {
        SDL_Window* sdlWindow = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                 width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!sdlWindow)
            return nullptr;
        auto window = std::make_unique<Window>();
        window->title = title ? title : "";
        window->width = width;
        window->height = height;
        window->native = sdlWindow;
        mWindows.push_back(std::move(window));
        return mWindows.back().get();
    }

    void DestroyWindow(Window* window) override
    {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
        std::erase_if(mWindows, [window](const std::unique_ptr<Window>& w) { return w.get() == window; });
    }

    void ShowWindow(Window* window, bool show) override
    {
        auto* sdlWindow = static_cast<SDL_Window*>(window->native);
        if (show)
            SDL_ShowWindow(sdlWindow);
        else
            SDL_HideWindow(sdlWindow);
        window->shown = show;
    }

    void GetClientSize(const Window* window, int& width, int& height) override
    {
        SDL_GetWindowSize(static_cast<SDL_Window*>(window->native), &width, &height);
    }

    void* NativeWindowHandle(Window* window) override { return window->native; }

    void PumpEvents() override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            Translate(event);
    }

    void WaitEvents(int timeoutMs) override
    {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs < 0 ? 100 : timeoutMs))
            Translate(event);
    }

    uint32_t GetMillisecondTime() override
    {
        return static_cast<uint32_t>((SDL_GetPerformanceCounter() - mStartCounter) * 1000 /
                                     SDL_GetPerformanceFrequency());
    }
    uint64_t GetPerformanceCounter() override { return SDL_GetPerformanceCounter(); }
    uint64_t GetPerformanceFrequency() override { return SDL_GetPerformanceFrequency(); }

private:
    void Translate(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            QueueMessage(Message{mWindows.empty() ? nullptr : mWindows.front().get(), WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT: {
            Window* window = FindWindow(mWindows, event.window.windowID);
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                QueueMessage(Message{window, WM_CLOSE, 0, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                QueueMessage(Message{window, WM_ACTIVATEAPP, 1, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                QueueMessage(Message{window, WM_ACTIVATEAPP, 0, 0});
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (window) {
                    window->width = event.window.data1;
                    window->height = event.window.data2;
                }
                QueueMessage(Message{window, WM_SIZE, 0,
                                     (int64_t(event.window.data2 & 0xFFFF) << 16) | (event.window.data1 & 0xFFFF)});
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }

    std::vector<std::unique_ptr<Window>> mWindows;
    uint64_t mStartCounter = 0;
};

}  // namespace

Backend* CreateSdlBackend()
{
    return new SdlBackend();
}

}  // namespace os
