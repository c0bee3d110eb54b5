/*
 * Works out a clip's length from the time gaps between its keys and releases its tracks, whose
 * destructors free their own keys.
 */
#include "anim/Clip.h"

CBoneTrack::~CBoneTrack()
{
    FreeKeys();
}

void CBoneTrack::FreeKeys()
{
    delete[] keys;
    keys = nullptr;
    keyCount = 0;
}

void CClip::ComputeLength()
{
    float longest = 0.0f;
    for (int32_t t = 0; t < trackCount; t++) {
        const CBoneTrack& track = tracks[t];
        if (track.keyCount < 2)
            continue;
        // Key times 0, 0.5 and 0.25 add up to 0.75.
        float sum = 0.0f;
        for (int32_t k = 0; k < track.keyCount; k++)
            sum += track.keys[k].time;
        if (sum > longest)
            longest = sum;
    }
    length = longest;
}

void CClip::Unpack()
{
    // A nonzero length is kept, even if the keys have changed since.
    if (length == 0.0f)
        ComputeLength();
    packed = 0;
}

void CClip::FreeTracks()
{
    delete[] tracks;
    tracks = nullptr;
    trackCount = 0;
}

void CClip::Shutdown()
{
    FreeTracks();
    packed = 0;
    lruNode = nullptr;
}
