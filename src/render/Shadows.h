// CShadows: the shadows drawn on the ground under peds, vehicles and objects.
#pragma once

class CShadows
{
public:
    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
};
