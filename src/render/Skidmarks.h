// CSkidmarks: the skid marks that wheels leave on the ground.
#pragma once

class CSkidmarks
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
