#include "support/GameShutdown.h"

#include "core/Game.h"
#include "core/GameFrame.h"
#include "core/Pools.h"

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
