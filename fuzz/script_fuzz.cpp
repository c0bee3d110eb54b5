// The mission script "data\main.scm": read by CTheScripts::Init and run for three frames of a
// second each, the missions it starts loaded from the same file.
#include "FuzzFolder.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/TheScripts.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game's pools and its watched references stand whenever scripts run: commands look their
    // peds and vehicles up in the pools, and whoever keeps one (the camera's target, a blip, a
    // ped's objective) is told when it goes.
    static const bool poolsMade = (CPools::Initialise(), CEntityWatchPool::Init(), true);
    (void)poolsMade;
    fuzz::GameFolder::Get().Write("data/main.scm", data, size);
    CTimer::timeInMilliseconds = 1000;
    CTimer::timeStep = 1.0f;
    CTheScripts::Init();
    CTheScripts::StartMainScript();
    for (int frame = 0; frame < 3; frame++) {
        CTheScripts::Process();
        CTimer::timeInMilliseconds += 1000;
    }
    CTheScripts::Shutdown();
    // The player a script made goes with it, so that every input starts without one.
    for (CPlayerState& player : gPlayers) {
        if (CPlayerPed* ped = player.ped) {
            CWorld::RemoveEntity(ped);
            player.ped = nullptr;
            delete ped;
        }
        player.Clear();
    }
    return 0;
}
