// The full-screen motion blur and its raster.
#pragma once

namespace kit {
struct Camera;
}

// Opens the blur raster for the camera; false when it cannot be made.
bool MBlurOpen(kit::Camera* camera);
// Closes the blur raster; nothing when it is not open.
void MBlurClose();
