// CScreenSprite: a textured 2D sprite drawn in screen space, and the shared 2D drawing state.
#pragma once

class CScreenSprite
{
public:
    static float recipNearClip;  // 1 / the render camera's near clip distance

    // Refreshes recipNearClip from the render camera; start of every frame and loading screen.
    static void UpdateRecipNearClip();
};
