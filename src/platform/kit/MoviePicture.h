// Shows the pictures of a movie in the window the engine opened on, each stretched over the
// whole client area. The texture and the camera the pictures go through are kept from one
// picture to the next (made again when a size changes) until ReleaseMoviePicture.
#pragma once

#include <cstdint>

namespace kit {

// Draws the picture (width x height pixels of R, G, B, A bytes, top row first) over a camera of
// clientWidth x clientHeight and shows it. The render states are as before afterwards. False,
// showing nothing, for a size outside 1..kMaxTextureSize (or a client area under 1 x 1), when the
// engine is not started or when the device cannot draw now.
bool ShowMoviePicture(const uint8_t* rgba, int width, int height, int clientWidth, int clientHeight);
// Frees the kept texture and camera.
void ReleaseMoviePicture();

}  // namespace kit
