// The video modes the game offers and the choice of one when the render kit starts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"

namespace {

// Size of gSubsystems. SelectVideoMode cuts the kit's count down to it, so filling the array
// cannot run past its end.
constexpr int kMaxSubsystems = 16;
constexpr int64_t kVideoMemoryLeftOver = 0xC00000;  // what a mode other than 640 x 480 must leave free

// Indexed by the kit's own mode number, with null entries holding the places of modes not offered.
// The texts come from malloc and belong to this list.
std::vector<char*> gVideoModes;
// Kept apart from the list's size, so that a kit reporting no modes at all still counts as built
// and is not asked again.
bool gVideoModesBuilt = false;
int32_t gChosenMode = 0;
// On only during ChangeVideoMode. SelectVideoMode then skips the subsystem set-up and the search
// and takes gChosenMode as it stands.
bool gModeChangeInProgress = false;
bool gFirstModeSearch = true;
kit::SubsystemInfo gSubsystems[kMaxSubsystems];
int gSubsystemCount = 0;

bool IsOffered(const kit::VideoMode& mode, uint64_t totalVideoMemory)
{
    if (!(mode.flags & kit::VIDEO_MODE_EXCLUSIVE) || mode.width < 640 || mode.height < 480)
        return false;
    // This size is offered at any depth without a look at the video memory.
    if (mode.width == 640 && mode.height == 480)
        return true;
    // For 1024 x 768 x 32 a frame takes 3145728 bytes. With 16777216 bytes in total, 13631488 are
    // left, more than the 12582912 required, so it is offered; 1280 x 1024 x 32 leaves 11534336
    // and is not. The subtraction is signed, so a frame larger than the memory gives a negative
    // number and not a huge one.
    const int64_t frame = int64_t(mode.width) * mode.height * mode.depth / 8;
    return int64_t(totalVideoMemory) - frame > kVideoMemoryLeftOver;
}

bool IsFirstStartMode(const kit::VideoMode& mode)
{
    return mode.width == 640 && mode.height == 480 && mode.depth == 16 && (mode.flags & kit::VIDEO_MODE_EXCLUSIVE);
}

}  // namespace

// The array stays the property of this file, and its pointers are good only until
// FreeVideoModeList.
char** GetVideoModeList()
{
    if (!gVideoModesBuilt) {
        const uint64_t totalVideoMemory = kit::GetVideoMemory().total;
        const int count = kit::GetNumVideoModes();
        for (int index = 0; index < count; ++index) {
            kit::VideoMode mode;
            char* text = nullptr;
            if (kit::GetVideoModeInfo(index, mode) && IsOffered(mode, totalVideoMemory)) {
                text = static_cast<char*>(std::malloc(100));
                if (text)
                    std::snprintf(text, 100, "%lu X %lu X %lu", static_cast<unsigned long>(mode.width),
                                  static_cast<unsigned long>(mode.height), static_cast<unsigned long>(mode.depth));
            }
            // Pushed even when null: the position must equal the kit's mode number, because
            // SelectVideoMode uses one index for both the list and the kit.
            gVideoModes.push_back(text);
        }
        gVideoModesBuilt = true;
    }
    return gVideoModes.data();
}

// Clearing the built flag makes the next GetVideoModeList ask the kit again.
void FreeVideoModeList()
{
    for (char* text : gVideoModes)
        std::free(text);
    gVideoModes.clear();
    gVideoModesBuilt = false;
}

// Builds the list when needed. The count includes the null entries, so a caller walking the list
// must test each one.
int32_t GetVideoModeCount()
{
    GetVideoModeList();
    return static_cast<int32_t>(gVideoModes.size());
}

int32_t GetChosenVideoMode()
{
    return gChosenMode;
}

void ResetVideoModeSearch()
{
    FreeVideoModeList();
    gChosenMode = 0;
    gModeChangeInProgress = false;
    gFirstModeSearch = true;
}

void ClearFirstModeSearch()
{
    gFirstModeSearch = false;
}

// Any depth other than 32 or 24 is matched as R5G6B5. With matching rates of 85, 50, 60 and 75 the
// result is 60.
int32_t ChooseRefreshRate(int32_t width, int32_t height, int32_t depth)
{
    const kit::PixelFormat format = depth == 32   ? kit::PixelFormat::X8R8G8B8
                                    : depth == 24 ? kit::PixelFormat::R8G8B8
                                                  : kit::PixelFormat::R5G6B5;
    int32_t lowest = -1;
    const int count = kit::GetNumAdapterModes();
    for (int index = 0; index < count; ++index) {
        kit::AdapterMode mode;
        if (!kit::GetAdapterModeInfo(index, mode) || mode.width != width || mode.height != height ||
            mode.format != format)
            continue;
        // A rate of 0 ends the search at once, even when a real rate was found before it.
        if (mode.refreshRate == 0)
            return 0;
        if (mode.refreshRate >= 60 && (lowest < 0 || mode.refreshRate < lowest))
            lowest = mode.refreshRate;
    }
    return lowest;
}

bool SelectVideoMode()
{
    if (!gModeChangeInProgress) {
        gSubsystemCount = std::min(kit::GetNumSubsystems(), kMaxSubsystems);
        for (int index = 0; index < gSubsystemCount; ++index)
            kit::GetSubsystemInfo(index, gSubsystems[index]);
        if (!kit::SetSubsystem(kit::GetCurrentSubsystem()))
            return false;

        char** list = GetVideoModeList();
        const int32_t count = GetVideoModeCount();
        const int32_t saved = CFrontendMenu::GetPendingVideoMode();
        // Index 0 does not count as a saved choice and leads to the search, as does an index past
        // the end or one whose list entry is null.
        if (saved > 0 && saved < count && list[saved]) {
            gChosenMode = saved;
            CFrontendMenu::SetCurrentVideoMode(saved);
        } else {
            int32_t found = -1;
            // The search begins at the last chosen mode. While the first search flag is on, only
            // 640 x 480 x 16 exclusive is accepted; afterwards the first readable mode is, so a
            // chosen mode 5 is normally found again as 5.
            for (int32_t index = std::max(gChosenMode, 0); index < count && found < 0; ++index) {
                kit::VideoMode mode;
                if (!kit::GetVideoModeInfo(index, mode))
                    continue;
                if (!gFirstModeSearch || IsFirstStartMode(mode))
                    found = index;
            }
            if (found < 0) {
                os::MessageBox(gPlatform.window, "Cannot find 640x480 video mode", "KRV3", os::MB_OK);
                return false;
            }
            gChosenMode = found;
        }
    }

    kit::VideoMode mode;
    if (!kit::GetVideoModeInfo(gChosenMode, mode) || !kit::SetVideoMode(gChosenMode))
        return false;
    // For a mode without the exclusive flag the window sizes and the full-screen flag stay as they
    // were.
    if (mode.flags & kit::VIDEO_MODE_EXCLUSIVE) {
        TraceMessage("%dx%dx%d", mode.width, mode.height, mode.depth);
        const int32_t refresh = ChooseRefreshRate(mode.width, mode.height, mode.depth);
        // Only -1 means no match; 0 is passed on as the adapter's default.
        if (refresh != -1) {
            TraceMessage("refresh %d", refresh);
            kit::SetRefreshRate(refresh);
        }
        gAppGlobals.windowWidth = gAppGlobals.screenWidth = mode.width;
        gAppGlobals.windowHeight = gAppGlobals.screenHeight = mode.height;
        gPlatform.fullScreen = 1;
        // This system's full-screen modes are a pop-up window of the mode's size.
        os::SetWindowPos(gPlatform.window, 0, 0, mode.width, mode.height, os::SWP_NOMOVE | os::SWP_NOZORDER);
    }
    return true;
}

// Stops the engine and starts it again in the given mode. engineReady is 0 throughout, so
// IsGameFrameDue reports no frame, and it returns to 1 only after a successful start and resize.
void ChangeVideoMode(int32_t modeIndex)
{
    CFrontendMenu::UnloadTextures();
    gShell.engineReady = 0;
    DispatchAppEvent(AppEventStopEngine, nullptr);
    // The flag and the index must be set before the start event, or SelectVideoMode would search
    // for a mode by itself.
    gModeChangeInProgress = true;
    gChosenMode = modeIndex;
    const bool started = DispatchAppEvent(AppEventStartEngine, gPlatform.window) == AppEventHandled;
    if (started) {
        AppRect rect{0, 0, gAppGlobals.windowWidth, gAppGlobals.windowHeight};
        DispatchAppEvent(AppEventResize, &rect);
        gShell.engineReady = 1;
    }
    // Cleared on success and failure alike, so that a later SelectVideoMode searches again.
    gModeChangeInProgress = false;
    if (started) {
        CFrontendMenu::LoadTextures();
        return;
    }
    // With the engine gone the program cannot go on: RunProgramPass sees this flag and leaves the
    // loop. The window is hidden first so that it does not stand behind the message.
    gAppGlobals.quit = 1;
    os::ShowWindow(gPlatform.window, os::SW_HIDE);
    const std::u16string caption = CTextTable::Get("WIN_TTL");
    const std::u16string body = CTextTable::Get("WIN_RSZ");
    os::MessageBoxWide(gPlatform.window, body.c_str(), caption.c_str(), os::MB_OK | os::MB_ICONERROR);
}

bool GetFirstModeSearch()
{
    return gFirstModeSearch;
}
