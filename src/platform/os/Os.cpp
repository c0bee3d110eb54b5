#include "platform/os/Os.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/os/OsBackend.h"

namespace os {

namespace {

std::unique_ptr<Backend> gBackend;
BackendKind gKind = BackendKind::Null;
std::deque<Message> gQueue;

Backend& Current()
{
    // A call before Startup gets the null backend, so nothing here ever dereferences null.
    if (!gBackend)
        StartupWith(BackendKind::Null);
    return *gBackend;
}

}  // namespace

void QueueMessage(const Message& message)
{
    gQueue.push_back(message);
}

bool Startup()
{
    const char* choice = GetSetting("KRV3_OS_BACKEND");
    if (choice && std::strcmp(choice, "null") == 0)
        return StartupWith(BackendKind::Null);
    return StartupWith(BackendKind::Sdl);
}

bool StartupWith(BackendKind kind)
{
    Shutdown();
    std::unique_ptr<Backend> backend(kind == BackendKind::Sdl ? CreateSdlBackend() : CreateNullBackend());
    if (!backend->Start())
        return false;
    gBackend = std::move(backend);
    gKind = kind;
    return true;
}

void Shutdown()
{
    if (gBackend) {
        gBackend->Stop();
        gBackend.reset();
    }
    gQueue.clear();
}

BackendKind CurrentBackend()
{
    return gKind;
}

Window* CreateWindow(const char* title, int width, int height)
{
    return Current().CreateWindow(title, width, height);
}

void DestroyWindow(Window* window)
{
    if (window)
        Current().DestroyWindow(window);
}

void ShowWindow(Window* window, bool show)
{
    if (window)
        Current().ShowWindow(window, show);
}

void GetClientSize(const Window* window, int& width, int& height)
{
    width = height = 0;
    if (window)
        Current().GetClientSize(window, width, height);
}

void* NativeWindowHandle(Window* window)
{
    return window ? Current().NativeWindowHandle(window) : nullptr;
}

bool PeekMessage(Message& out, bool remove)
{
    Current().PumpEvents();
    if (gQueue.empty())
        return false;
    out = gQueue.front();
    if (remove)
        gQueue.pop_front();
    return true;
}

void WaitMessage(int timeoutMs)
{
    Current().PumpEvents();
    if (!gQueue.empty())
        return;
    Current().WaitEvents(timeoutMs);
    Current().PumpEvents();
}

void PostMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    QueueMessage(Message{window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode)
{
    QueueMessage(Message{nullptr, WM_QUIT, static_cast<uint64_t>(exitCode), 0});
}

uint32_t GetMillisecondTime()
{
    return Current().GetMillisecondTime();
}

uint64_t GetPerformanceCounter()
{
    return Current().GetPerformanceCounter();
}

uint64_t GetPerformanceFrequency()
{
    return Current().GetPerformanceFrequency();
}

void AdvanceNullTime(uint32_t milliseconds)
{
    Current().AdvanceTime(milliseconds);
}

const char* GetSetting(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

}  // namespace os
