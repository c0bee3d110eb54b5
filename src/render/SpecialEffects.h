// CSpecialEffects: the special effects: bullet traces, world markers and the like.
#pragma once

class CSpecialEffects
{
public:
    // Resets it; level load and re-initialise.
    static void Init();
    // Releases what it holds; game shutdown and restart shutdown.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
