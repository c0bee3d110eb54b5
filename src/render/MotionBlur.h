// The full-screen blur and the coloured 3D line. The blur draws a copy of the previous frame,
// kept in a texture raster a little larger than the screen, tinted over the new frame and then
// copies the new frame into the raster for the next; without the raster (the menu's setting off,
// or the device unable to hold it) the same call draws a plain tinted rectangle.
#pragma once

#include <cstdint>

namespace kit {
struct Camera;
struct Raster;
}  // namespace kit

// Makes the blur raster for the camera when the menu's blur setting is on and the device can
// hold it (switching the setting off when it cannot), and prepares the overlay's corners; true
// when it ran with the setting on.
bool MBlurOpen(kit::Camera* camera);
// Destroys the blur raster; true when there was one.
bool MBlurClose();
// The blur raster, or null.
kit::Raster* MBlurGetRaster();
// The per-frame overlay: the last frame tinted by the colour (or the blur type's own colour) and
// the copy of this frame, or without a blur raster the tint alone.
void MBlurRender(kit::Camera* camera, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t type,
                 int32_t extraAlpha);
// A line whose colour goes from colour1 at (x1, y1, z1) to colour2 at (x2, y2, z2), in up to 10
// segments; the colours carry red in the top byte, then green, blue and alpha.
void RenderLine3DColourGradient(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1,
                                uint32_t colour2);
