#include "render/MotionBlur.h"

// No blur raster is ever opened yet.
void MBlurClose()
{}
