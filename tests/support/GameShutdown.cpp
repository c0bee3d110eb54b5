#include "support/GameShutdown.h"

#include "core/Game.h"
#include "core/Pools.h"

namespace test {

void StopGame()
{
    if (CPools::GetPedPool())
        CGame::Shutdown();
    if (CGame::renderCamera)
        CGame::ShutdownRenderSide();
    CGame::ShutdownCore();
}

}  // namespace test
