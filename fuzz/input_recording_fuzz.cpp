// "playback.dat" as the level load finds it in the game folder, played back frame by frame into
// the pads and the timer, with the sync checksum of the pools, to a frame past its end.
#include "FuzzFolder.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "save/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool poolsStarted = (CPools::Initialise(), true);
    (void)poolsStarted;
    fuzz::GameFolder::Get().Write("playback.dat", data, size);
    CInputRecording::Init();
    // No record is shorter than its 12-byte head.
    const size_t frames = size / CInputRecording::kHeadSize + 2;
    for (size_t frame = 0; frame < frames; ++frame) {
        CPad::UpdatePads();
        CInputRecording::Update();
    }
    CInputRecording::Shutdown();
    return 0;
}
