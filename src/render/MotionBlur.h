// The full-screen motion blur and its raster.
#pragma once

// Closes the blur raster; nothing when it is not open.
void MBlurClose();
