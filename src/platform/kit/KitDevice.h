// What each device of the render kit provides. Private to src/platform/kit.
#pragma once

#include <vector>

#include "platform/kit/Kit.h"

namespace kit {

class Device
{
public:
    virtual ~Device() = default;

    virtual bool Open(os::Window* window) = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual bool BeginUpdate(int width, int height) = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear(const Rgba& colour, uint32_t clearFlags) = 0;
    // Shows the frame; with `keepFrame` a copy of it is kept for ReadFrame first.
    virtual void Present(bool waitForVerticalRetrace, bool keepFrame) = 0;
    virtual bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

Device* CreateGlDevice();
Device* CreateNullDevice();

}  // namespace kit
