// What each backend of the os stand-in provides. Private to src/platform/os.
#pragma once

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
    void* native = nullptr;
};

class Backend
{
public:
    virtual ~Backend() = default;

    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual Window* CreateWindow(const char* title, int width, int height) = 0;
    virtual void DestroyWindow(Window* window) = 0;
    virtual void ShowWindow(Window* window, bool show) = 0;
    virtual void GetClientSize(const Window* window, int& width, int& height) = 0;
    virtual void* NativeWindowHandle(Window* window) = 0;

    // Turns whatever the backend's source of events holds into messages on the queue.
    virtual void PumpEvents() = 0;
    // Blocks for at most timeoutMs (negative: for ever) until an event may be waiting.
    virtual void WaitEvents(int timeoutMs) = 0;

    virtual uint32_t GetMillisecondTime() = 0;
    virtual uint64_t GetPerformanceCounter() = 0;
    virtual uint64_t GetPerformanceFrequency() = 0;
    virtual void AdvanceTime(uint32_t) {}
};

Backend* CreateSdlBackend();
Backend* CreateNullBackend();

// The queue both backends post into.
void QueueMessage(const Message& message);

}  // namespace os
