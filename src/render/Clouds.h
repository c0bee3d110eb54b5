// CClouds: the sky: the gradient the frame is cleared with, clouds, the moon and the stars.
#pragma once

#include <cstdint>

#include "core/RGBA.h"

class CClouds
{
public:
    // Roll of the camera about its view axis (radians), from the last background drawing.
    static float cameraRoll;
    // The colours of the last gradient drawn (top, bottom); after the background both hold the
    // horizon colour.
    static CRGBA topColour;
    static CRGBA bottomColour;
    // Screen y of the horizon from the last background drawing.
    static float horizonScreenY;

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
    // Draws the sky background: the gradient from the top colour half a screen above the horizon
    // down to the bottom colour at it, the horizon line and the top colour above the gradient; a
    // flat grey screen while the sky is hidden. The frame's begin calls it with the time cycle's
    // sky colours.
    static void RenderBackground(int r1, int g1, int b1, int r2, int g2, int b2, int a);
    // True while the camera looks steeply down (its forward axis below -0.9 in z).
    static bool IsSkyHidden();
};
