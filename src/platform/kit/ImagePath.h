// The kit's image search path: the folders, separated by ";", in which image files named by
// textures are looked for.
#pragma once

namespace kit {

// Keeps a copy of the path; null empties it.
void ImageSetPath(const char* path);
// The path last set; empty at first.
const char* ImageGetPath();

}  // namespace kit
