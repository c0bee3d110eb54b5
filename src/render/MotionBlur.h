// The full-screen motion blur and its raster.
#pragma once

#include <cstdint>

namespace kit {
struct Camera;
}

// Opens the blur raster for the camera; false when it cannot be made.
bool MBlurOpen(kit::Camera* camera);
// Closes the blur raster; nothing when it is not open.
void MBlurClose();
// The full-screen overlay of the frame: the colour (or the blur type's own colour) over the screen.
void MBlurRender(kit::Camera* camera, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t type,
                 int32_t extraAlpha);
