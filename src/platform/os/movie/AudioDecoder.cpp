/*
 * Turns MPEG audio that arrives in pieces into 16-bit samples, using mpg123 in feed mode, where
 * the caller supplies the bytes. The constructor prepares the handle and limits the output format.
 * Each Decode call feeds one piece and then reads until the library asks for more, so an
 * incomplete frame waits inside the handle for the next call. A failure while decoding is
 * permanent: it sets mFailed, and later calls return without touching the output.
 */
#include "platform/os/movie/AudioDecoder.h"

#include <mpg123.h>

#include <cstring>

namespace os::movie {

namespace {

// The static local runs mpg123_init once, on first use, and keeps its result for every later
// decoder.
bool LibraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

}  // namespace

AudioDecoder::AudioDecoder()
{
    if (!LibraryReady())
        return;
    int error = 0;
    mDecoder = mpg123_new(nullptr, &error);
    if (!mDecoder)
        return;
    // Always 16-bit samples at the stream's own rate and channel count; no messages on stderr for
    // damaged data.
    mpg123_param(mDecoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats first, so that only the 16-bit ones added below remain.
    mpg123_format_none(mDecoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mDecoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // Resetting the pointer makes IsValid false and keeps the destructor from deleting the handle
    // a second time.
    if (mpg123_open_feed(mDecoder) != MPG123_OK) {
        mpg123_delete(mDecoder);
        mDecoder = nullptr;
    }
}

AudioDecoder::~AudioDecoder()
{
    if (mDecoder)
        mpg123_delete(mDecoder);
}

void AudioDecoder::Decode(const uint8_t* data, size_t size, std::vector<int16_t>& out)
{
    if (!IsValid() || size == 0)
        return;
    if (mpg123_feed(mDecoder, data, size) != MPG123_OK) {
        mFailed = true;
        return;
    }
    unsigned char samples[8192];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mDecoder, samples, sizeof samples, &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mDecoder, &rate, &channels, &encoding);
            // The first format is taken while mRate is still 0. A later announcement passes only
            // if it repeats the same rate and channel count, since `out` carries no mark where a
            // format changes.
            if ((mRate != 0 && (rate != mRate || channels != mChannels)) || encoding != MPG123_ENC_SIGNED_16 ||
                channels < 1 || channels > 2) {
                mFailed = true;
                return;
            }
            mRate = static_cast<int>(rate);
            mChannels = channels;
        }
        if (done > 0 && mRate != 0) {
            // `done` is in bytes, and the count covers both channels: a full buffer of 8192 bytes
            // is 4096 samples, or 2048 stereo pairs.
            const size_t count = done / sizeof(int16_t);
            const size_t old = out.size();
            out.resize(old + count);
            std::memcpy(out.data() + old, samples, count * sizeof(int16_t));
        }
        // Checked after the copy, because a read that runs out of input can still have delivered
        // samples.
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            mFailed = true;
            return;
        }
    }
}

}  // namespace os::movie
