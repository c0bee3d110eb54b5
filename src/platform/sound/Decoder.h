// The stand-in's file decoders: a WAV or MP3 file read as signed 16-bit frames, channels
// interleaved. Both backends open streams through them (the null one to learn lengths and to
// refuse what is no sound). Private to src/platform/sound; the decoding libraries stay behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace snd {

class Decoder
{
public:
    virtual ~Decoder() = default;

    int Rate() const { return mRate; }
    int Channels() const { return mChannels; }
    // The number of frames in the file.
    uint64_t Frames() const { return mFrames; }
    uint32_t LengthMs() const { return mRate > 0 ? uint32_t(mFrames * 1000 / uint64_t(mRate)) : 0; }

    // Reads up to `frames` frames into `out` (frames x Channels() values); 0 at the end.
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // Moves to frame `frame` (at most Frames()); false when the file cannot.
    bool Seek(uint64_t frame) { return SeekTo(frame < mFrames ? frame : mFrames); }

protected:
    virtual bool SeekTo(uint64_t frame) = 0;

    int mRate = 0;
    int mChannels = 0;
    uint64_t mFrames = 0;
};

// Opens the file through the os file layer: a RIFF WAV file, else an MPEG audio file. Null, with
// `error` set, when it is neither.
std::unique_ptr<Decoder> OpenDecoder(const char* path, std::string& error);

}  // namespace snd
