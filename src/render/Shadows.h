// CShadows: the shadows drawn on the ground under peds, vehicles and objects.
#pragma once

class CShadows
{
public:
    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Per-frame ageing of the static shadows.
    static void UpdateStaticShadows();
    // Per-frame ageing of the permanent shadows.
    static void UpdatePermanentShadows();
    // Draws the static shadows; effects pass.
    static void RenderStaticShadows();
    // Draws the frame's shadows; effects pass.
    static void RenderFrameShadows();
};
