/*
 * Runs the same reset at both ends of the object's life. The constructor first sets up the game
 * folder, the device variable and the null backend, then resets and installs the pad hooks; the
 * destructor resets while that backend is still up, and only then shuts it down.
 */
#include "support/ShellReset.h"

#include <cstdlib>

#include "camera/Camera.h"
#include "core/Game.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "frontend/FrontendMenu.h"
#include "platform/kit/Kit.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "support/VersionStamp.h"

namespace test {

namespace {

void Reset()
{
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    // The render side is shut down only if a camera shows that it was brought up.
    if (CGame::renderCamera)
        CGame::ShutdownRenderSide();
    kit::OverrideDisplayFacts(nullptr);
    ResetVideoModeSearch();
    ReleaseDirectInput();
    // Assigning fresh objects returns every field to its default, including fields added later.
    gAppGlobals = AppGlobals{};
    gPlatform = PlatformData{};
    gShell = ::ShellState{};
    gOsKind = OS_WINXP_OR_LATER;
    gSystemLanguage = 9;
    frenchGame = germanGame = gRegionalRestriction = false;
    gGoreEnabled = true;
    CFrontendMenu::Reset();
    CPad::ForIndex(0)->Clear(true);
    CPad::ForIndex(1)->Clear(true);
    CInputBindings::joystickOld = CJoystickState{};
    CInputBindings::joystickNew = CJoystickState{};
    TheCamera.Init();
}

}  // namespace

ShellReset::ShellReset()
{
    WriteVersionStamp(mGameFolder, "");
    os::SetCurrentFolder(mGameFolder.Path().c_str());
    setenv("KRV3_KIT_DEVICE", "null", 1);
    os::StartupWith(os::BackendKind::Null);
    Reset();
    InstallPadDeviceHooks();
}

ShellReset::~ShellReset()
{
    // The game folder is a member, so it is removed only after this body has finished.
    Reset();
    os::Shutdown();
    unsetenv("KRV3_KIT_DEVICE");
}

}  // namespace test
