// The MPEG video decoder of the movie player: takes the video stream's bytes packet by packet and
// hands out each picture in display order as 8-bit RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct mpeg2dec_s;  // the decoder library's own state, declared where the library declares it

namespace os::movie {

class VideoDecoder
{
public:
    enum class Event : uint8_t
    {
        NeedData,  // everything fed so far is used up: feed more, or FeedEnd
        Sequence,  // a sequence header gave the picture size and frame period
        Picture,   // a picture is ready in Rgba()
    };

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False when the decoder could not be made.
    bool IsValid() const { return mDecoder != nullptr; }

    // Takes the next piece of the stream (copied). Only after NeedData.
    void Feed(const uint8_t* data, size_t size);
    // Feeds the sequence end code, which makes the decoder give out the pictures it still holds.
    void FeedEnd();
    // Decodes until something happens.
    Event Decode();

    // The sequence seen so far (0 before the first sequence header).
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The time between two pictures in 27 MHz ticks.
    uint32_t FramePeriod() const { return mFramePeriod; }
    // The last picture given out: Width() x Height() pixels, 4 bytes each, top row first.
    const std::vector<uint8_t>& Rgba() const { return mRgba; }

private:
    void ConvertPicture(const uint8_t* const planes[3]);

    ::mpeg2dec_s* mDecoder = nullptr;
    std::vector<uint8_t> mChunk;
    int mWidth = 0;
    int mHeight = 0;
    int mStride = 0;
    int mChromaStride = 0;
    int mChromaShiftX = 1;
    int mChromaShiftY = 1;
    uint32_t mFramePeriod = 0;
    std::vector<uint8_t> mRgba;
};

}  // namespace os::movie
