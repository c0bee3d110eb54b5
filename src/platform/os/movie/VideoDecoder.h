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
    int Width() const { return mSequence.width; }
    int Height() const { return mSequence.height; }
    // The time between two pictures in 27 MHz ticks.
    uint32_t FramePeriod() const { return mFramePeriod; }
    // The last picture given out: PictureWidth() x PictureHeight() pixels (the size of the
    // sequence it was decoded in), 4 bytes each, top row first.
    const std::vector<uint8_t>& Rgba() const { return mRgba; }
    int PictureWidth() const { return mPicture.width; }
    int PictureHeight() const { return mPicture.height; }

private:
    // How a sequence lays out its pictures' planes.
    struct Layout
    {
        int width = 0;   // the picture's size, 0 for a sequence that makes no sense
        int height = 0;
        int stride = 0;  // bytes per luma row
        int chromaStride = 0;
        int chromaShiftX = 1;
        int chromaShiftY = 1;
    };
    // A frame buffer of the decoder that a picture of the present sequence was decoded into.
    struct DecodedBuffer
    {
        const uint8_t* planes[3] = {};
        Layout layout;
        bool fresh = false;  // holds a picture that has not been given out yet
    };
    static constexpr int kMaxBuffers = 4;

    void NoteCurrentBuffer();
    // The picture to give out now, or null when the display buffer holds none of this sequence's.
    DecodedBuffer* DisplayBuffer();
    void ConvertPicture(const DecodedBuffer& buffer);

    ::mpeg2dec_s* mDecoder = nullptr;
    std::vector<uint8_t> mChunk;
    Layout mSequence;
    Layout mPicture;
    uint32_t mFramePeriod = 0;
    DecodedBuffer mBuffers[kMaxBuffers];
    int mBufferCount = 0;
    int mNextReplaced = 0;
    std::vector<uint8_t> mRgba;
};

}  // namespace os::movie
