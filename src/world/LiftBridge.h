// CLiftBridge: the lifting bridge and its cycle.
#pragma once

#include <cstdint>

class CLiftBridge
{
public:
    // 0 held up, 1 up, 2 lowering, 3 down and open, 4 down and closing, 5 rising.
    static int32_t state;

    // True unless the bridge is down and open (state 3); the light effects of the map read it.
    static bool IsNotInState3() { return state != 3; }

    // Finds the bridge's pieces among the world's entities; level load.
    static void Init();
    // Per-frame update.
    static void Update();
};
