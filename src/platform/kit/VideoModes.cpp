/*
 * Answers display queries from one set of facts, either built-in defaults or an override, and
 * keeps the chosen subsystem, video mode and refresh rate beside it. Queries go through Facts(),
 * so an override takes effect at once, and installing or removing one resets the choices.
 */
#include "platform/kit/VideoModes.h"

#include <cstdio>
#include <optional>

#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Kit.h"

namespace kit {

namespace {

// Holds a copy, so the caller's facts may go away after the override; empty means the defaults
// apply.
std::optional<DisplayFacts> gOverride;
int gSubsystem = 0;
int gVideoMode = 0;
int gRefreshRate = 0;

const DisplayFacts& Facts()
{
    // Built once, on first use. The reference returned may point into the override, so it must not
    // be kept across OverrideDisplayFacts.
    static const DisplayFacts defaults = DefaultDisplayFacts();
    return gOverride ? *gOverride : defaults;
}

}  // namespace

DisplayFacts DefaultDisplayFacts()
{
    DisplayFacts facts;
    // Pushed first because index 0 is the windowed mode and the initial choice. The loop adds 5
    // sizes at 2 depths, so there are 11 modes, with 1024x768 at 32 bits at index 6, and 20
    // adapter modes at two rates each.
    facts.modes.push_back(VideoMode{640, 448, 32, 0});
    static constexpr int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
    for (const auto& size : kSizes) {
        for (int depth : {16, 32}) {
            facts.modes.push_back(VideoMode{size[0], size[1], depth, VIDEO_MODE_EXCLUSIVE});
            const PixelFormat format = depth == 16 ? PixelFormat::R5G6B5 : PixelFormat::X8R8G8B8;
            for (int rate : {60, 75})
                facts.adapterModes.push_back(AdapterMode{size[0], size[1], format, rate});
        }
    }
    // No query of the device's memory is portable, so the stand-in reports a card of 256 MB.
    facts.memory.total = 256u << 20;
    facts.memory.available = 240u << 20;
    facts.textures = {kMaxTextureSize, kMaxTextureSize};
    return facts;
}

void OverrideDisplayFacts(const DisplayFacts* facts)
{
    if (facts)
        gOverride = *facts;
    else
        gOverride.reset();
    // An index chosen from the old list could lie outside the new one, while 0 is the starting
    // choice.
    gSubsystem = 0;
    gVideoMode = 0;
    gRefreshRate = 0;
}

int GetNumSubsystems()
{
    return 1;
}

bool GetSubsystemInfo(int index, SubsystemInfo& info)
{
    if (index != 0)
        return false;
    info = SubsystemInfo{};
    std::snprintf(info.name, sizeof(info.name), "%s", "Display adapter");
    return true;
}

int GetCurrentSubsystem()
{
    return gSubsystem;
}

bool SetSubsystem(int index)
{
    if (index < 0 || index >= GetNumSubsystems())
        return false;
    gSubsystem = index;
    return true;
}

int GetNumVideoModes()
{
    return static_cast<int>(Facts().modes.size());
}

bool GetVideoModeInfo(int index, VideoMode& mode)
{
    // On a bad index the caller's mode is left untouched.
    if (index < 0 || index >= GetNumVideoModes())
        return false;
    mode = Facts().modes[index];
    return true;
}

int GetCurrentVideoMode()
{
    return gVideoMode;
}

bool SetVideoMode(int index)
{
    if (EngineStarted() || index < 0 || index >= GetNumVideoModes())
        return false;
    gVideoMode = index;
    return true;
}

void SetRefreshRate(int hertz)
{
    gRefreshRate = hertz < 0 ? 0 : hertz;
}

int GetRefreshRate()
{
    return gRefreshRate;
}

int GetNumAdapterModes()
{
    return static_cast<int>(Facts().adapterModes.size());
}

bool GetAdapterModeInfo(int index, AdapterMode& mode)
{
    if (index < 0 || index >= GetNumAdapterModes())
        return false;
    mode = Facts().adapterModes[index];
    return true;
}

VideoMemory GetVideoMemory()
{
    // The device's textures take their bytes from what is available.
    VideoMemory memory = Facts().memory;
    const uint64_t used = DeviceTextureBytes();
    // The values are unsigned, so the comparison guards the subtraction: 250 MB used of 240 MB
    // available gives 0, not a huge number. Only the local copy changes.
    memory.available = memory.available > used ? memory.available - used : 0;
    return memory;
}

TextureLimits GetTextureLimits()
{
    return Facts().textures;
}

DisplayInterfaces ProbeDisplayInterfaces()
{
    return Facts().interfaces;
}

}  // namespace kit
