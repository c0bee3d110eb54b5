// The render kit's display side: its subsystems (one a display adapter), their video modes, the
// adapter's own mode list with refresh rates, the video memory, and which display interfaces the
// system offers. The stand-in answers as one adapter with a fixed list of modes; tests replace the
// facts to see how the game treats other displays.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct SubsystemInfo
{
    char name[80] = {};
};

// Subsystems are counted from 0; the current one is 0 until another is set.
int GetNumSubsystems();
bool GetSubsystemInfo(int index, SubsystemInfo& info);
int GetCurrentSubsystem();
bool SetSubsystem(int index);

enum : uint32_t
{
    VIDEO_MODE_EXCLUSIVE = 0x1,  // full screen: the mode's size is the window's size
};

struct VideoMode
{
    int width = 0;
    int height = 0;
    int depth = 0;
    uint32_t flags = 0;
};

// Mode 0 is the windowed mode on the desktop; the others are full-screen modes.
int GetNumVideoModes();
bool GetVideoModeInfo(int index, VideoMode& mode);
int GetCurrentVideoMode();
// Refused while the engine is started, and for an index out of range.
bool SetVideoMode(int index);
// The refresh rate the next full-screen start asks for, in hertz; 0 leaves the display's own.
void SetRefreshRate(int hertz);
int GetRefreshRate();

enum class PixelFormat : uint8_t
{
    R5G6B5,
    R8G8B8,
    X8R8G8B8,
};

// The adapter's modes as its driver lists them: one entry per size, format and refresh rate
// (a rate of 0 is the adapter's default).
struct AdapterMode
{
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;
    int refreshRate = 0;
};

int GetNumAdapterModes();
bool GetAdapterModeInfo(int index, AdapterMode& mode);

struct VideoMemory
{
    uint64_t total = 0;
    uint64_t available = 0;
};

// The card's memory; what the device's textures hold is not available.
VideoMemory GetVideoMemory();

// Which of the display interfaces the system offers: the display library, its creation entry,
// a display object made through it, the 3D library and the network helper library.
struct DisplayInterfaces
{
    bool displayLibrary = true;
    bool createEntry = true;
    bool displayObject = true;
    bool library3d = true;
    bool networkHelper = true;
};

DisplayInterfaces ProbeDisplayInterfaces();

// ---- tests ------------------------------------------------------------------------------------

// The largest texture the device takes.
struct TextureLimits
{
    int maxWidth = 4096;  // the device's kMaxTextureSize
    int maxHeight = 4096;
};

// The largest texture width and height of the device.
TextureLimits GetTextureLimits();

struct DisplayFacts
{
    std::vector<VideoMode> modes;
    std::vector<AdapterMode> adapterModes;
    VideoMemory memory;
    DisplayInterfaces interfaces;
    TextureLimits textures;
};

// The facts the stand-in answers with.
DisplayFacts DefaultDisplayFacts();
// Answers with other facts from now on (null: the stand-in's own again). The current mode and
// subsystem return to 0 and the refresh rate to 0.
void OverrideDisplayFacts(const DisplayFacts* facts);

}  // namespace kit
