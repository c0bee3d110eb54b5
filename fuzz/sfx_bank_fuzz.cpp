// The sound-effect bank's directory "AUDIO\SFX.SDT" (beside its sample data "AUDIO\SFX.RAW"):
// read as the sample manager starts, then its first bank and a few speech samples loaded.
#include <cstdlib>

#include "FuzzFolder.h"
#include "audio/SampleManager.h"
#include "support/AudioFixture.h"

namespace {

void WriteAudioFiles()
{
    static const bool written = [] {
        setenv("KRV3_SOUND_BACKEND", "null", 1);
        return test::WriteAudioFolder(fuzz::GameFolder::Get().Path(""), test::AudioFolderShape());
    }();
    (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteAudioFiles();
    fuzz::GameFolder::Get().Write("AUDIO/SFX.SDT", data, size);
    if (gSampleManager.Initialise()) {
        gSampleManager.LoadBank(0);
        for (uint32_t sample : {459u, 460u, 1000u, 3031u})
            gSampleManager.LoadComment(sample);
    }
    gSampleManager.Terminate();
    return 0;
}
