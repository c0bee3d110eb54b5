// CScreenSprite: a sprite drawn in screen space, and the shared 2D drawing state. Rectangles are in
// screen pixels, top-left at (left, top).
#pragma once

#include "core/RGBA.h"
#include "core/Rect.h"

class CScreenSprite
{
public:
    static float recipNearClip;  // 1 / the render camera's near clip distance

    // Refreshes recipNearClip from the render camera; start of every frame and loading screen.
    static void UpdateRecipNearClip();
    // Empties every sprite batch; start of every frame and of the 2D passes.
    static void ResetBatches();

    // ---- the sprite's texture ----------------------------------------------------------------------
    // Takes the texture of that name from the current texture dictionary (none for no name).
    void SetTexture(const char* name);
    void ReleaseTexture();
    // Makes the held texture (or none) the texture of the next drawings.
    void SetRenderState() const;

    // ---- drawing -----------------------------------------------------------------------------------
    // The rectangle with the held texture, one colour.
    void DrawRect(const CRect& rect, const CRGBA& colour) const;
    // The rectangle with the held texture; c0 bottom-left, c1 bottom-right, c2 top-left, c3 top-right.
    void DrawRectFourColours(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                             const CRGBA& c3) const;
    // An untextured flat rectangle with depth off; blended exactly when the alpha is below 255.
    static void DrawUntexturedRect(const CRect& rect, const CRGBA& colour);
    // An untextured opaque gradient with depth off; corners as in DrawRectFourColours.
    static void DrawOpaqueGradientRect(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                       const CRGBA& c3);
};
