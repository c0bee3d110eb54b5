#include "support/GameShutdown.h"

#include "core/Pools.h"
#include "frontend/LoadingScreen.h"
#include "game/Game.h"

namespace test {

void StopGame()
{
    if (CPools::GetPedPool())
        CGame::Shutdown();
    if (CGame::renderCamera)
        CGame::ShutdownRenderSide();
    else
        ReleaseSplashTexture();  // a loading screen shown without the render side still took it
    CGame::ShutdownCore();
}

}  // namespace test
