#include "platform/os/movie/VideoDecoder.h"

#include <algorithm>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace os::movie {

namespace {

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

VideoDecoder::Event VideoDecoder::Decode()
{
    if (!mDecoder)
        return Event::NeedData;
    const mpeg2_info_t* info = mpeg2_info(mDecoder);
    for (;;) {
        switch (mpeg2_parse(mDecoder)) {
        case STATE_BUFFER:
            return Event::NeedData;
        case STATE_SEQUENCE:
        case STATE_SEQUENCE_MODIFIED: {
            const mpeg2_sequence_t* sequence = info->sequence;
            if (!sequence || sequence->picture_width == 0 || sequence->picture_height == 0 ||
                sequence->picture_width > sequence->width || sequence->picture_height > sequence->height ||
                sequence->chroma_width == 0 || sequence->chroma_height == 0) {
                mWidth = mHeight = 0;  // no pictures until a sequence that makes sense
                break;
            }
            mWidth = static_cast<int>(sequence->picture_width);
            mHeight = static_cast<int>(sequence->picture_height);
            mStride = static_cast<int>(sequence->width);
            mChromaStride = static_cast<int>(sequence->chroma_width);
            mChromaShiftX = sequence->chroma_width < sequence->width ? 1 : 0;
            mChromaShiftY = sequence->chroma_height < sequence->height ? 1 : 0;
            mFramePeriod = sequence->frame_period;
            return Event::Sequence;
        }
        case STATE_SLICE:
        case STATE_END:
        case STATE_INVALID_END:
            if (info->display_fbuf && mWidth > 0) {
                ConvertPicture(info->display_fbuf->buf);
                return Event::Picture;
            }
            break;
        default:
            break;
        }
    }
}

// The planes are Y at full size and U, V at the sequence's chroma size (half width, and half
// height for 4:2:0), each row `stride` bytes long. Studio-range colours as MPEG video codes them.
void VideoDecoder::ConvertPicture(const uint8_t* const planes[3])
{
    mRgba.resize(size_t(mWidth) * size_t(mHeight) * 4);
    uint8_t* out = mRgba.data();
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* luma = planes[0] + size_t(y) * size_t(mStride);
        const size_t chromaRow = size_t(y >> mChromaShiftY) * size_t(mChromaStride);
        const uint8_t* blue = planes[1] + chromaRow;
        const uint8_t* red = planes[2] + chromaRow;
        for (int x = 0; x < mWidth; ++x) {
            const int c = (luma[x] - 16) * 76309;  // 1.164 in 16.16
            const int d = blue[x >> mChromaShiftX] - 128;
            const int e = red[x >> mChromaShiftX] - 128;
            *out++ = Clamp((c + 104597 * e + 32768) >> 16);
            *out++ = Clamp((c - 25675 * d - 53279 * e + 32768) >> 16);
            *out++ = Clamp((c + 132201 * d + 32768) >> 16);
            *out++ = 255;
        }
    }
}

}  // namespace os::movie
