// CClouds: the sky: clouds, the moon and the stars.
#pragma once

class CClouds
{
public:
    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws the sky, the moon, the stars and the clouds; scene pass.
    static void Render();
    // Draws the horizon band; scene pass.
    static void RenderHorizon();
    // Draws the sky background from the top colour to the bottom colour.
    static void RenderBackground(int r1, int g1, int b1, int r2, int g2, int b2, int a);
};
