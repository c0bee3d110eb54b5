// CCoronas: the coronas: glows around lights, the sun and its reflections on wet roads.
#pragma once

class CCoronas
{
public:
    // 0.6..1.0: dims the scene lights while the sun glares into the camera (1.0: no glare).
    static float sunGlare;

    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Registers the sun's corona; per frame.
    static void RegisterSun();
    // Per-frame update.
    static void Update();
    // Draws the corona reflections on wet roads; scene pass.
    static void RenderReflections();
    // Draws it; effects pass.
    static void Render();
};
