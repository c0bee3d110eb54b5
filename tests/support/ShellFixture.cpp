#include "support/ShellFixture.h"

#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "platform/kit/Kit.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "support/GameShutdown.h"
#include "support/PadFixture.h"
#include "support/VersionStamp.h"

namespace test {

namespace {

// What a test may have left running ends, then every owner is back at its start.
void EndRun()
{
    StopGame();
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    kit::OverrideDisplayFacts(nullptr);
    ResetShell();
    ResetPadsAndWhatTheyRead();
}

}  // namespace

ShellFixture::ShellFixture()
{
    WriteVersionStamp(mGameFolder, "");
    os::SetCurrentFolder(mGameFolder.Path().c_str());
    mEnvironment.Set("KRV3_KIT_DEVICE", "null");
    os::StartupWith(os::BackendKind::Null);
    EndRun();
    CGame::ConnectLinks();
}

ShellFixture::~ShellFixture()
{
    EndRun();
    // The front end a run opened is put back too, with the pause it holds while it shows.
    CFrontendMenu::Reset();
    os::Shutdown();
}

}  // namespace test
