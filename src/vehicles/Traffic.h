// CTraffic: the random traffic around the player.
#pragma once

class CTraffic
{
public:
    // Resets random traffic; level load.
    static void Init();
    // Resets random traffic; re-initialise.
    static void ReInit();
};
