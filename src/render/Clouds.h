// CClouds: the sky: clouds, the moon and the stars.
#pragma once

class CClouds
{
public:
    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
};
