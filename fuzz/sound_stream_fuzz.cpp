// A streamed sound file (the radio's and the cutscenes' tracks under "AUDIO\", the user's "MP3"
// folder): a WAV file or, by its first bytes, an MPEG audio file, opened as a stream of the sound
// stand-in over OpenAL Soft's silent device, played, moved about and played to its end.
#include <cstdlib>

#include "FuzzFolder.h"
#include "platform/sound/Sound.h"

namespace {

snd::Driver* Driver()
{
    static snd::Driver* driver = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        return snd::StartupWith(snd::BackendKind::OpenAl) ? snd::OpenDigitalDriver(22050, 16, 2) : nullptr;
    }();
    return driver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("AUDIO/FUZZ.WAV", data, size);
    snd::Driver* driver = Driver();
    if (!driver)
        return 0;
    snd::Stream* stream = snd::OpenStream(driver, fuzz::GameFolder::Get().Path("AUDIO/FUZZ.WAV").c_str());
    if (!stream)
        return 0;
    snd::SetStreamLoopCount(stream, 2);
    snd::StartStream(stream);
    for (int step = 0; step < 8; step++)
        snd::ServiceStream(stream);
    snd::SetStreamPosition(stream, snd::GetStreamLength(stream) / 2);
    snd::GetStreamPosition(stream);
    snd::SetStreamPosition(stream, 0xFFFFFFFFu);
    snd::ServiceStream(stream);
    snd::CloseStream(stream);
    return 0;
}
