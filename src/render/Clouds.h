// CClouds: everything above the horizon: the sky gradient the frame is cleared with, the horizon
// band, the moon, the stars, the low cloud layer, the big clouds with their sunlit edges and a
// faint rainbow after rain. It is all drawn as screen-facing sprites at fixed offsets from the
// camera, so the sky moves with it; the colours come from the time cycle, dimmed by the weather's
// cloud coverage and fog.
#pragma once

#include <cstdint>

#include "core/RGBA.h"

namespace kit {
struct Texture;
}

class CClouds
{
public:
    static constexpr int kNumBigClouds = 37;

    // "cloud1", "cloud2", "cloud3" (the low layer, one a pass), "cloudhilit" (sunlit edges),
    // "cloudmasked" (the big clouds), from the "particle" dictionary.
    static kit::Texture* cloudTextures[5];
    static float rotation;                       // radians: turns the big-cloud ring about the camera
    static uint16_t offset;                      // advances with the wind; turns each big cloud
    static float cameraRoll;                     // radians: the camera's roll about its view axis, from the background
    static uint8_t visibleMarks[kNumBigClouds];  // the big clouds on screen in this frame's first pass
    static uint8_t sunBehindCloud;               // a big cloud lies near the sun on the screen (the sun's corona fades)
    // The colours of the last gradient drawn (top, bottom); after the background both hold the
    // horizon colour, which the horizon band reuses.
    static CRGBA topColour;
    static CRGBA bottomColour;
    static float horizonScreenY;  // from the last background drawing

    // ---- lifetime ---------------------------------------------------------------------------------
    // Takes the five textures from "particle"; the ring stands unturned. Level load.
    static void Init();
    // Destroys the textures; game shutdown.
    static void Shutdown();

    // ---- the frame --------------------------------------------------------------------------------
    // The ring turns and the clouds roll with the wind.
    static void Update();
    // The sky background: the gradient from the top colour half a screen above the horizon down to
    // the bottom colour at it, the horizon line and the top colour above the gradient; a flat grey
    // screen while the sky is hidden (white and black on alternate frames with the flat sky, the
    // menu's setting, which the frame hands in). The frame's begin calls it with the time cycle's
    // sky colours.
    static void RenderBackground(int r1, int g1, int b1, int r2, int g2, int b2, int a, bool flatSky);
    // The moon, the stars, the low clouds, the big clouds, their sunlit edges and the rainbow;
    // first step of the scene pass.
    static void Render();
    // The band along the horizon, none while the sky is hidden; second step of the scene pass.
    static void RenderHorizon(bool flatSky);
    // True while the camera looks steeply down (its forward axis below -0.9 in z) or the flat
    // sky is set.
    static bool IsSkyHidden(bool flatSky);
};
