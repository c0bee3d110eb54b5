// The MPEG audio decoder of the movie player: takes the audio stream's bytes packet by packet
// and gives out signed 16-bit samples, channels interleaved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct mpg123_handle_struct;  // the decoder library's own state, declared where the library declares it

namespace os::movie {

class AudioDecoder
{
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // False when the decoder could not be made, or the stream turned out to be no MPEG audio the
    // decoder can follow (a format change in the middle counts as that).
    bool IsValid() const { return mDecoder != nullptr && !mFailed; }

    // Decodes what `data` completes and appends the samples to `out`.
    void Decode(const uint8_t* data, size_t size, std::vector<int16_t>& out);

    // The format, once the first frame was decoded (0 before).
    int SampleRate() const { return mRate; }
    int Channels() const { return mChannels; }

private:
    ::mpg123_handle_struct* mDecoder = nullptr;
    int mRate = 0;
    int mChannels = 0;
    bool mFailed = false;
};

}  // namespace os::movie
