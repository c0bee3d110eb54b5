#include "render/MotionBlur.h"

// No blur raster is ever made yet: opening it fails and closing it has nothing to close.
bool MBlurOpen(kit::Camera*)
{
    return false;
}

void MBlurClose()
{}
