#include "anim/ClumpClips.h"

CClipInstance* GetFirstClipInstance(const kit::Clump*)
{
    return nullptr;
}

void InterpolateClumpBones(kit::Clump*, float)
{}
