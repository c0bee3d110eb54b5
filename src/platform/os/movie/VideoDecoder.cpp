#include "platform/os/movie/VideoDecoder.h"

#include <algorithm>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace os::movie {

namespace {

// The largest picture played: a start-up movie is shown over the screen, and a sequence header
// claiming more (the stream's fields allow 4095 x 4095) is damage that would make every picture
// cost tens of megabytes to convert.
constexpr unsigned kMaxPictureWidth = 1920;
constexpr unsigned kMaxPictureHeight = 1088;

uint8_t Clamp(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

VideoDecoder::VideoDecoder() : mDecoder(mpeg2_init())
{}

VideoDecoder::~VideoDecoder()
{
    if (mDecoder)
        mpeg2_close(mDecoder);
}

void VideoDecoder::Feed(const uint8_t* data, size_t size)
{
    if (!mDecoder)
        return;
    mChunk.assign(data, data + size);
    mpeg2_buffer(mDecoder, mChunk.data(), mChunk.data() + mChunk.size());
}

void VideoDecoder::FeedEnd()
{
    static constexpr uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};
    Feed(kSequenceEnd, sizeof kSequenceEnd);
}

// The decoder frees its frame buffers when a sequence of another size begins (the state that
// reports the new sequence follows at once), yet it may still offer one of the old ones as the
// picture to display afterwards, and a damaged stream can have it offer a buffer without planes.
// So only the buffers that pictures of the present sequence were decoded into are read, each at
// the layout it was decoded with, and each picture once.
VideoDecoder::Event VideoDecoder::Decode()
{
    if (!mDecoder)
        return Event::NeedData;
    const mpeg2_info_t* info = mpeg2_info(mDecoder);
    for (;;) {
        const mpeg2_state_t state = mpeg2_parse(mDecoder);
        switch (state) {
        case STATE_BUFFER:
            return Event::NeedData;
        case STATE_SEQUENCE:
        case STATE_SEQUENCE_MODIFIED: {
            // A new sequence comes with new buffers; a repeated header of the same size (modified
            // in other fields) keeps them, and the pictures in them.
            if (state == STATE_SEQUENCE)
                mBufferCount = 0;
            const mpeg2_sequence_t* sequence = info->sequence;
            mSequence = Layout{};
            if (!sequence || sequence->picture_width == 0 || sequence->picture_height == 0 ||
                sequence->picture_width > sequence->width || sequence->picture_height > sequence->height ||
                sequence->chroma_width == 0 || sequence->chroma_height == 0 ||
                sequence->picture_width > kMaxPictureWidth || sequence->picture_height > kMaxPictureHeight)
                break;  // no pictures until a sequence that makes sense
            mSequence.width = static_cast<int>(sequence->picture_width);
            mSequence.height = static_cast<int>(sequence->picture_height);
            mSequence.stride = static_cast<int>(sequence->width);
            mSequence.chromaStride = static_cast<int>(sequence->chroma_width);
            mSequence.chromaShiftX = sequence->chroma_width < sequence->width ? 1 : 0;
            mSequence.chromaShiftY = sequence->chroma_height < sequence->height ? 1 : 0;
            mFramePeriod = sequence->frame_period;
            return Event::Sequence;
        }
        case STATE_PICTURE:
            NoteCurrentBuffer();
            break;
        case STATE_SLICE:
        case STATE_END:
        case STATE_INVALID_END:
            if (DecodedBuffer* buffer = DisplayBuffer()) {
                ConvertPicture(*buffer);
                buffer->fresh = false;
                return Event::Picture;
            }
            break;
        default:
            break;
        }
    }
}

// The buffer the new picture is decoded into, noted with the present sequence's layout.
void VideoDecoder::NoteCurrentBuffer()
{
    const mpeg2_fbuf_t* current = mpeg2_info(mDecoder)->current_fbuf;
    if (!current || !current->buf[0] || !current->buf[1] || !current->buf[2] || mSequence.width <= 0)
        return;
    DecodedBuffer* noted = nullptr;
    for (int i = 0; i < mBufferCount && !noted; ++i) {
        if (mBuffers[i].planes[0] == current->buf[0])
            noted = &mBuffers[i];
    }
    if (!noted) {
        // The decoder keeps three buffers; more means it took new ones, and the oldest note goes.
        if (mBufferCount < kMaxBuffers) {
            noted = &mBuffers[mBufferCount++];
        } else {
            noted = &mBuffers[mNextReplaced];
            mNextReplaced = (mNextReplaced + 1) % kMaxBuffers;
        }
    }
    for (int plane = 0; plane < 3; ++plane)
        noted->planes[plane] = current->buf[plane];
    noted->layout = mSequence;
    noted->fresh = true;
}

VideoDecoder::DecodedBuffer* VideoDecoder::DisplayBuffer()
{
    const mpeg2_fbuf_t* display = mpeg2_info(mDecoder)->display_fbuf;
    if (!display || !display->buf[0])
        return nullptr;
    for (int i = 0; i < mBufferCount; ++i) {
        DecodedBuffer& buffer = mBuffers[i];
        if (buffer.fresh && buffer.planes[0] == display->buf[0] && buffer.planes[1] == display->buf[1] &&
            buffer.planes[2] == display->buf[2])
            return &buffer;
    }
    return nullptr;
}

// The planes are Y at full size and U, V at the sequence's chroma size (half width, and half
// height for 4:2:0), each row `stride` bytes long. Studio-range colours as MPEG video codes them.
void VideoDecoder::ConvertPicture(const DecodedBuffer& buffer)
{
    const Layout& layout = buffer.layout;
    mPicture = layout;
    mRgba.resize(size_t(layout.width) * size_t(layout.height) * 4);
    uint8_t* out = mRgba.data();
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* luma = buffer.planes[0] + size_t(y) * size_t(layout.stride);
        const size_t chromaRow = size_t(y >> layout.chromaShiftY) * size_t(layout.chromaStride);
        const uint8_t* blue = buffer.planes[1] + chromaRow;
        const uint8_t* red = buffer.planes[2] + chromaRow;
        for (int x = 0; x < layout.width; ++x) {
            const int c = (luma[x] - 16) * 76309;  // 1.164 in 16.16
            const int d = blue[x >> layout.chromaShiftX] - 128;
            const int e = red[x >> layout.chromaShiftX] - 128;
            *out++ = Clamp((c + 104597 * e + 32768) >> 16);
            *out++ = Clamp((c - 25675 * d - 53279 * e + 32768) >> 16);
            *out++ = Clamp((c + 132201 * d + 32768) >> 16);
            *out++ = 255;
        }
    }
}

}  // namespace os::movie
