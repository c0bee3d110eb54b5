// CLitter: the wind-blown litter around the camera.
#pragma once

class CLitter
{
public:
    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
