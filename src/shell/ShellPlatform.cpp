/*
 * Prepares the application before the render engine starts, then serves the message loop with key,
 * cursor, time and quit helpers. InitialiseAppDefaults is the main path: it resets the shared
 * records, sets up files, language and settings, then checks the system and refuses with a message
 * box if a check fails. The text table stays loaded through those checks because the refusals take
 * their wording from it. Keys go into the temporary keyboard state of CPad, and both ways of
 * quitting end in the quit flag of gAppGlobals.
 */
#include "shell/ShellPlatform.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "core/SystemFacts.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "gameplay/Cheats.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Input.h"
#include "platform/os/Os.h"
#include "save/SaveGame.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"

int32_t gDirectXLevel = 0x801;
JoystickConfig gJoystickConfig[2];
int16_t gMouseMoveX = 0;
int16_t gMouseMoveY = 0;

namespace {

constexpr uint64_t kMinimumVideoMemory = 0xC00000;  // 12 MB

std::string gUserFilesFolder;
bool gUserFilesFolderBuilt = false;

// The traces print the figures as ints; larger figures show as the largest int.
int TraceFigure(uint64_t value)
{
    // A 4 GB figure, 4294967296, would not fit an int and is traced as 2147483647.
    return value > uint64_t(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// A refusal at start-up: a message box with the caption text "WIN_TTL" and the body text of the
// key, both from the text table.
void ShowRefusal(const char* bodyKey)
{
    // The text table must be loaded at this point, which is why InitialiseAppDefaults unloads it
    // only after its last check.
    const std::u16string caption = CTextTable::Get("WIN_TTL");
    const std::u16string body = CTextTable::Get(bodyKey);
    os::MessageBoxWide(gPlatform.window, body.c_str(), caption.c_str(), os::MB_OK | os::MB_ICONERROR);
}

const char* OsKindTrace(int32_t kind)
{
    switch (kind) {
    case OS_WIN95:
        return "Operating System is Win95\n";
    case OS_WIN98:
        return "Operating System is Win98\n";
    case OS_WINNT:
        return "Operating System is WinNT\n";
    case OS_WIN2000:
        return "Operating System is Win2000\n";
    default:
        return "Operating System is WinXP or greater\n";
    }
}

// The text language of a primary language: 0 English, 1 French, 2 German, 3 Italian, 4 Spanish.
int32_t TextLanguage(uint16_t primary)
{
    // The cases are Windows primary language ids, the low ten bits of a language id. German, 7,
    // gives 2; a language without a case falls back to English.
    switch (primary) {
    case 7:
        return 2;
    case 12:
        return 1;
    case 10:
        return 4;
    case 16:
        return 3;
    default:
        return 0;
    }
}

}  // namespace

// ---- start-up ---------------------------------------------------------------------------------

int32_t OsKindFromVersion(uint32_t platformId, uint32_t majorVersion, uint32_t minorVersion)
{
    // On this platform the minor version decides within major version 4: 4.0 is Win95 and 4.10 is
    // Win98.
    if (platformId == os::PLATFORM_WIN32_WINDOWS)
        return (majorVersion > 4 || (majorVersion == 4 && minorVersion > 0)) ? OS_WIN98 : OS_WIN95;
    if (majorVersion <= 4)
        return OS_WINNT;
    if (majorVersion == 5)
        return OS_WIN2000;
    return OS_WINXP_OR_LATER;
}

// Each test relies on the one before it, and the first missing piece fixes the level.
// InitialiseAppDefaults accepts nothing below 0x801, so a missing network helper, at 0x800, is
// already enough for a refusal.
int32_t GetDirectXLevel()
{
    const kit::DisplayInterfaces interfaces = kit::ProbeDisplayInterfaces();
    if (!interfaces.displayLibrary) {
        DebugOutput("Couldn't LoadLibrary DDraw\r\n");
        return 0;
    }
    if (!interfaces.createEntry) {
        DebugOutput("Couldn't GetProcAddress DirectDrawCreateEx\r\n");
        return 0;
    }
    if (!interfaces.displayObject) {
        DebugOutput("Couldn't DirectDrawCreateEx\r\n");
        return 0;
    }
    if (!interfaces.library3d) {
        DebugOutput("Couldn't LoadLibrary D3D8.DLL\r\n");
        return 0x700;
    }
    if (!interfaces.networkHelper) {
        DebugOutput("Couldn't LoadLibrary dpnhpast.dll\r\n");
        return 0x800;
    }
    return 0x801;
}

void InitialiseLanguage()
{
    const uint16_t ids[3] = {os::GetSystemDefaultLangId(), os::GetUserDefaultLangId(), os::GetKeyboardLayoutLangId()};
    // Cleared first because the loop only ever switches restrictions on. One matching id out of
    // the three is enough: a German keyboard layout on an otherwise English system turns gore off,
    // while the text stays English.
    frenchGame = germanGame = gRegionalRestriction = false;
    gGoreEnabled = true;
    for (uint16_t id : ids) {
        // A language id holds the primary language in its low ten bits and the sublanguage above
        // them: 0x0C09 splits into 9 and 3.
        const uint16_t primary = id & 0x3FF;
        if (primary == 7) {
            gGoreEnabled = false;
            germanGame = true;
        }
        if (primary == 12) {
            gGoreEnabled = false;
            frenchGame = true;
        }
        if ((id >> 10) == 3)
            gRegionalRestriction = true;
    }
    // The text follows the user's default language alone, while gSystemLanguage below takes the
    // system's. The table is unloaded and loaded again once the new language is set.
    CFrontendMenu::SetLanguage(TextLanguage(ids[1] & 0x3FF));
    gSystemLanguage = ids[0] & 0x3FF;
    CTextTable::Unload();
    CTextTable::Load();
}

const char* GetUserFilesFolder()
{
    // The path is built once and then reused. The returned pointer refers to gUserFilesFolder, so
    // it must not be kept across ResetSystemProbe or a rebuild.
    if (!gUserFilesFolderBuilt) {
        std::string documents;
        if (os::GetDocumentsFolder(documents)) {
            gUserFilesFolder = documents + "/KRV3 User Files";
            if (!CFileAccess::FolderExists(gUserFilesFolder.c_str()))
                CFileAccess::CreateFolder(gUserFilesFolder.c_str());
        } else {
            // No documents folder: the folder "data" of the game folder.
            gUserFilesFolder = CFileAccess::GetRootDir() + "data";
        }
        gUserFilesFolderBuilt = true;
        CFileAccess::SetUserFilesFolder(gUserFilesFolder.c_str());
    }
    return gUserFilesFolder.c_str();
}

void ResetSystemProbe()
{
    gOsKind = OS_WINXP_OR_LATER;
    gDirectXLevel = 0x801;
    gMemoryFigures = MemoryFigures{};
    frenchGame = false;
    germanGame = false;
    gRegionalRestriction = false;
    gGoreEnabled = true;
    gSystemLanguage = 9;
    gJoystickConfig[0] = JoystickConfig{};
    gJoystickConfig[1] = JoystickConfig{};
    gMouseMoveX = 0;
    gMouseMoveY = 0;
    gUserFilesFolder.clear();
    // Clearing the flag along with the path makes the next GetUserFilesFolder call build the
    // folder afresh instead of returning an empty string.
    gUserFilesFolderBuilt = false;
}

bool InitialiseAppDefaults()
{
    gAppGlobals.appName = "KRV3";
    gAppGlobals.windowWidth = gAppGlobals.screenWidth = 640;
    gAppGlobals.windowHeight = gAppGlobals.screenHeight = 448;
    gAppGlobals.maxFps = 30;
    gAppGlobals.quit = 0;
    // The slots are emptied here and filled again by StartRenderEngine, so this has to run before
    // the engine start.
    gAppGlobals.keyboardHandler = InputHandlerSlot{};
    gAppGlobals.padHandler = InputHandlerSlot{};
    gAppGlobals.mouseValue = 0;
    gAppGlobals.mouseRegistered = false;

    // This drops the window, the device flags and the joystick pointers, so it must come before
    // any of them is created.
    gPlatform = PlatformData{};
    gAppGlobals.platform = &gPlatform;
    CFileAccess::Initialise();
    // Forces the path to be built again now that file access is initialised, since the fallback
    // folder depends on its root directory.
    gUserFilesFolderBuilt = false;
    SetSaveFolderPrefix(GetUserFilesFolder());
    // Besides choosing the language, this loads the texts that the refusals below display.
    InitialiseLanguage();
    CFrontendMenu::LoadSettings();
    gShell.startupState = 0;

    const os::VersionInfo version = os::GetVersion();
    gOsKind = OsKindFromVersion(version.platformId, version.majorVersion, version.minorVersion);
    TraceMessage("%s", OsKindTrace(gOsKind));
    gDirectXLevel = GetDirectXLevel();
    TraceMessage("DirectX version 0x%x\n", gDirectXLevel);
    if (gOsKind == OS_WIN95) {
        ShowRefusal("WIN_95");
        return false;
    }
    // The level is compared as a number, so 0, 0x700 and 0x800 are all refused.
    if (gDirectXLevel < 0x801) {
        ShowRefusal("WIN_DX");
        return false;
    }

    const os::MemoryStatus memory = os::GetMemoryStatus();
    const kit::VideoMemory video = kit::GetVideoMemory();
    // Recorded before the video memory check, so the figures are stored even when that check
    // refuses.
    gMemoryFigures =
        MemoryFigures{memory.totalPhysical, memory.availablePhysical, memory.totalVirtual, memory.availableVirtual,
                      video.total,          video.available};
    TraceMessage("Physical memory size %d\n", TraceFigure(memory.totalPhysical));
    TraceMessage("Available physical memory %d\n", TraceFigure(memory.availablePhysical));
    TraceMessage("Video memory size %d\n", TraceFigure(video.total));
    TraceMessage("Available video memory %d\n", TraceFigure(video.available));
    // The memory still available counts, not the total, and exactly 12 MB is enough.
    if (video.available < kMinimumVideoMemory) {
        ShowRefusal("WIN_VDM");
        return false;
    }
    CTextTable::Unload();
    return true;
}

// ---- the window -------------------------------------------------------------------------------

uint16_t RegisterWindowClass(void*)
{
    os::WindowClass windowClass;
    // CreateGameWindow finds the class by this name, so the two strings must stay the same.
    windowClass.name = "Kerovane 3";
    windowClass.style = os::CS_BYTEALIGNWINDOW;
    windowClass.procedure = MainWndProc;
    windowClass.arrowCursor = true;
    windowClass.background = false;
    windowClass.menu = false;
    return os::RegisterClass(windowClass);
}

os::Window* CreateGameWindow(void*)
{
    // The class must be registered first. The size comes from gAppGlobals, which
    // InitialiseAppDefaults sets to 640 by 448.
    return os::CreateWindowOfClass("Kerovane 3", gAppGlobals.appName, os::WS_OVERLAPPEDWINDOW, gAppGlobals.windowWidth,
                                   gAppGlobals.windowHeight);
}

void KeyDown(int32_t code)
{
    CPad::keyboardTemp.Set(code, 255);
    // The cheat check takes a byte, so codes outside 0 to 254 are kept from it; a code of 256
    // would otherwise be cut down to 0. The keyboard state receives every code.
    if (code >= 0 && code < 255)
        CheatKeyTyped(static_cast<uint8_t>(code));
}

void KeyUp(int32_t code)
{
    CPad::keyboardTemp.Set(code, 0);
}

// Works in two passes with the same splitting rules: the first counts the arguments so that one
// block can be sized, the second cuts a copy of the text into them. The line -a "b c" gives two
// arguments, -a and b c without its quotes. The caller owns the block and frees it with
// FreeArguments.
char** SplitCommandLine(const char* commandLine, int32_t& count)
{
    const char* text = commandLine ? commandLine : "";
    const size_t length = std::strlen(text);

    count = 0;
    bool quoted = false;
    bool inArgument = false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Spaces, tabs and other control characters separate arguments unless they are inside
        // quotes. The character is unsigned so that bytes above 127 do not turn negative and count
        // as separators.
        if (!quoted && c < '!') {
            if (inArgument)
                ++count;
            inArgument = false;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        inArgument = true;
    }
    // The last argument usually has no separator after it, so the loop has not counted it yet.
    if (inArgument)
        ++count;

    // The pointers (and a terminating null) first, then a copy of the text they point into.
    const size_t arraySize = sizeof(char*) * (size_t(count) + 1);
    // The pointers come first because malloc's alignment suits them, while the characters can
    // start anywhere.
    char** arguments = static_cast<char**>(std::malloc(arraySize + length + 1));
    if (!arguments) {
        count = 0;
        return nullptr;
    }
    char* copy = reinterpret_cast<char*>(arguments) + arraySize;
    std::memcpy(copy, text, length + 1);

    int32_t index = 0;
    quoted = false;
    size_t start = 0;
    inArgument = false;
    // Runs one step past the text so that the terminator closes the last argument, even when a
    // quote is left open.
    for (size_t i = 0; i <= length; ++i) {
        const unsigned char c = static_cast<unsigned char>(copy[i]);
        const bool ends = i == length || (!quoted && c < '!');
        if (ends) {
            if (inArgument) {
                // A closing quote is not part of the argument.
                if (i > start && copy[i - 1] == '"')
                    copy[i - 1] = '\0';
                copy[i] = '\0';
                arguments[index++] = copy + start;
            }
            inArgument = false;
            continue;
        }
        if (!inArgument) {
            inArgument = true;
            // An argument that opens with a quote starts just after it.
            start = (c == '"') ? i + 1 : i;
        }
        if (c == '"')
            quoted = !quoted;
    }
    arguments[index] = nullptr;
    return arguments;
}

void FreeArguments(char** arguments)
{
    // One free is enough, because the pointers and their text share a block.
    std::free(arguments);
}

void SetMousePosition(float x, float y)
{
    const int pixelX = static_cast<int>(x);
    const int pixelY = static_cast<int>(y);
    os::SetCursorPos(gPlatform.window, pixelX, pixelY);
    // The truncated position is stored, not the one asked for, so the record agrees with the
    // cursor: 320.9 is kept as 320.
    gPlatform.mouseX = static_cast<float>(pixelX);
    gPlatform.mouseY = static_cast<float>(pixelY);
}

void CentreMenuCursor()
{
    int width = 0;
    int height = 0;
    os::GetClientSize(gPlatform.window, width, height);
    SetMousePosition(static_cast<float>(width / 2), static_cast<float>(height / 2));
    // The shell's mouse position and the menu's are set along with the cursor, so all three agree:
    // 320 and 224 for a client area of 640 by 448.
    gMouseMoveX = static_cast<int16_t>(width / 2);
    gMouseMoveY = static_cast<int16_t>(height / 2);
    CFrontendMenu::SetNewMousePosition(width / 2, height / 2);
}

void RequestQuitFromMenu()
{
    DispatchAppEvent(AppEventQuit, nullptr);
}

int32_t MenuJoystickButtonCount()
{
    return gPlatform.joystick1 ? os::GetJoystickButtonCount(gPlatform.joystick1) : 0;
}

uint32_t GetMillisecondTime()
{
    // The finer timer period is held only around the reading, and each begin needs an end with the
    // same value.
    os::TimeBeginPeriod(1);
    const uint32_t time = os::GetMillisecondTime();
    os::TimeEndPeriod(1);
    return time;
}

bool IsAppActive()
{
    return gShell.appActive != 0;
}

void ProcessPendingMessages()
{
    os::Message message;
    // Empties the queue without waiting for new messages. A quit message sets the flag and is not
    // dispatched, but the messages behind it are still handled.
    while (os::PeekMessage(message, true)) {
        if (message.message == os::WM_QUIT) {
            gAppGlobals.quit = 1;
            continue;
        }
        os::TranslateMessage(message);
        os::DispatchMessage(message);
    }
}
