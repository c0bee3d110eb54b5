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
    // The axes a shadow is cast along for a light from direction (x, y, z) with L = |(x, y)|:
    // front -(x, y) (1 + L) / L / 2, side (-y / L, x / L) / 2, offset -(x, y) / 2.
    static void CalcShadowAxes(float x, float y, float z, float& frontX, float& frontY, float& sideX, float& sideY,
                               float& offsetX, float& offsetY);
};
