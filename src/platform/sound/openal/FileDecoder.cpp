// The stand-in's file decoders: RIFF WAV files through libsndfile, MPEG audio files through
// libmpg123. Both read through the os file layer, so a game path ("AUDIO\HEAD.WAV") finds its
// file whatever the case of its letters.
#include <mpg123.h>
#include <sndfile.h>

#include <cstring>

#include "platform/os/Files.h"
#include "platform/sound/Decoder.h"

namespace snd {

namespace {

// ---- the os file as the libraries' input ------------------------------------------------------

sf_count_t FileLength(void* user)
{
    return os::GetFileSize(static_cast<os::File*>(user));
}

// Moves by a C run-time origin; the new position, or -1.
int64_t SeekFile(void* user, int64_t offset, int whence)
{
    os::File* file = static_cast<os::File*>(user);
    // The os layer takes 0, 1 and 2 for start, current position and end; any whence other than
    // SEEK_SET or SEEK_CUR is taken as the end.
    const int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
    if (!os::SeekFile(file, offset, origin))
        return -1;
    // Both libraries expect the resulting absolute position, not just success, so it is asked for
    // after the move.
    return os::TellFile(file);
}

// Same work as SeekFile with the arguments in the order libsndfile passes them.
sf_count_t FileSeek(sf_count_t offset, int whence, void* user)
{
    return SeekFile(user, offset, whence);
}

sf_count_t FileRead(void* out, sf_count_t count, void* user)
{
    return sf_count_t(os::ReadFile(static_cast<os::File*>(user), out, size_t(count)));
}

// Fills the write slot of libsndfile's callback table. Files are opened with SFM_READ, so
// reporting 0 bytes written is enough.
sf_count_t FileWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t FileTell(void* user)
{
    return os::TellFile(static_cast<os::File*>(user));
}

mpg123_ssize_t Mpg123Read(void* user, void* out, size_t count)
{
    return mpg123_ssize_t(os::ReadFile(static_cast<os::File*>(user), out, count));
}

off_t Mpg123Seek(void* user, off_t offset, int whence)
{
    return off_t(SeekFile(user, offset, whence));
}

// ---- WAV --------------------------------------------------------------------------------------

constexpr int kMaxWavRate = 384000;

// Takes over the os file at construction and closes it in the destructor, also when Open fails.
// Read and SeekTo need a successful Open first.
class WavDecoder final : public Decoder
{
public:
    explicit WavDecoder(os::File* file) : mFile(file) {}
    ~WavDecoder() override
    {
        // The sound handle reads through the os file, so it is closed before the file is.
        if (mSound)
            sf_close(mSound);
        os::CloseFile(mFile);
    }

    bool Open(std::string& error)
    {
        SF_VIRTUAL_IO io{FileLength, FileSeek, FileRead, FileWrite, FileTell};
        SF_INFO info{};
        mSound = sf_open_virtual(&io, SFM_READ, &info, mFile);
        if (!mSound) {
            // With a null handle sf_strerror describes the last failed open, which is the only
            // source of the reason here.
            error = std::string("not a sound file: ") + sf_strerror(nullptr);
            return false;
        }
        // A rate past any that sound is recorded at is a damaged header: streaming it would size
        // its buffers by that rate.
        const int type = info.format & SF_FORMAT_TYPEMASK;
        if ((type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) || info.channels < 1 || info.channels > 2 ||
            info.samplerate <= 0 || info.samplerate > kMaxWavRate || info.frames < 0) {
            error = "not a WAV file of one or two channels at up to 384000 Hz";
            return false;
        }
        mRate = info.samplerate;
        mChannels = info.channels;
        mFrames = uint64_t(info.frames);
        return true;
    }

    size_t Read(int16_t* out, size_t frames) override
    {
        // Counts in frames, not samples: for a stereo file, 100 frames write 200 values to out.
        const sf_count_t got = sf_readf_short(mSound, out, sf_count_t(frames));
        return got > 0 ? size_t(got) : 0;
    }

    bool SeekTo(uint64_t frame) override
    {
        return sf_seek(mSound, sf_count_t(frame), SEEK_SET) >= 0;
    }

private:
    os::File* mFile = nullptr;
    SNDFILE* mSound = nullptr;
};

// ---- MP3 --------------------------------------------------------------------------------------

bool Mpg123Ready()
{
    // The function-local static runs mpg123_init once per process, even with several threads, and
    // remembers the result, so a failure is not tried again.
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

// Owns the os file like WavDecoder, and likewise closes it when Open fails. mpg123 gets no cleanup
// callback, so its own close leaves the file to the destructor.
class Mp3Decoder final : public Decoder
{
public:
    explicit Mp3Decoder(os::File* file) : mFile(file) {}
    ~Mp3Decoder() override
    {
        if (mDecoder) {
            mpg123_close(mDecoder);
            mpg123_delete(mDecoder);
        }
        os::CloseFile(mFile);
    }

    bool Open(std::string& error)
    {
        // Set up front so that each early return below already carries a message; cleared again on
        // success.
        error = "not an MPEG audio file";
        if (!Mpg123Ready())
            return false;
        int result = 0;
        mDecoder = mpg123_new(nullptr, &result);
        if (!mDecoder)
            return false;
        // 16-bit samples at the file's own rate and channel count, no messages for damaged data,
        // and no guessing through a file that is not MPEG audio at all.
        mpg123_param(mDecoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_param(mDecoder, MPG123_RESYNC_LIMIT, 2048, 0.0);
        // Clears the accepted output formats, then the loop allows 16-bit mono and stereo at each
        // rate mpg123 supports. This keeps other encodings out of Read, which assumes int16_t.
        mpg123_format_none(mDecoder);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(mDecoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The callbacks must be in place before the handle is opened, because opening already
        // reads through them.
        if (mpg123_replace_reader_handle(mDecoder, Mpg123Read, Mpg123Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mDecoder, mFile) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        // Fixes rate and channel count before any decoding; Read sizes its frames by mChannels.
        if (mpg123_getformat(mDecoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 ||
            channels > 2)
            return false;
        // The whole file is scanned once so that the length is exact.
        mpg123_scan(mDecoder);
        const off_t length = mpg123_length(mDecoder);
        // A negative length is mpg123's error value and would turn into a huge frame count in the
        // unsigned mFrames.
        if (length < 0)
            return false;
        mRate = int(rate);
        mChannels = channels;
        mFrames = uint64_t(length);
        error.clear();
        return true;
    }

    // Keeps calling mpg123_read until the request is filled, as one call may deliver less. A short
    // or zero result means the data ended or decoding failed.
    size_t Read(int16_t* out, size_t frames) override
    {
        size_t total = 0;
        const size_t frameBytes = size_t(mChannels) * sizeof(int16_t);
        while (total < frames) {
            size_t done = 0;
            // mpg123 counts bytes while the caller counts frames: a stereo frame is 4 bytes, so
            // 100 missing frames ask for 400 bytes, written after the total * mChannels values
            // already there.
            const int result = mpg123_read(mDecoder, reinterpret_cast<unsigned char*>(out + total * mChannels),
                                           (frames - total) * frameBytes, &done);
            total += done / frameBytes;
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT) || done == 0)
                break;
        }
        return total;
    }

    bool SeekTo(uint64_t frame) override
    {
        return mpg123_seek(mDecoder, off_t(frame), SEEK_SET) >= 0;
    }

private:
    os::File* mFile = nullptr;
    mpg123_handle* mDecoder = nullptr;
};

}  // namespace

// Picks the decoder by the file's first four bytes, not by its extension. Returns null with error
// set on failure, and a null path is reported as such.
std::unique_ptr<Decoder> OpenDecoder(const char* path, std::string& error)
{
    os::File* file = path ? os::OpenFile(path, "rb") : nullptr;
    if (!file) {
        error = std::string("cannot open ") + (path ? path : "(null)");
        return nullptr;
    }
    char magic[4] = {};
    const size_t got = os::ReadFile(file, magic, sizeof magic);
    // Puts the file back to the start, since the decoders must see the header bytes just consumed.
    os::SeekFile(file, 0, 0);
    // RIFX is the big-endian form of RIFF. Files shorter than four bytes fall through to the MPEG
    // decoder, which decides whether to reject them.
    if (got == 4 && (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RIFX", 4) == 0)) {
        // From here the decoder owns the file, so returning null below closes it through the
        // destructor.
        auto wav = std::make_unique<WavDecoder>(file);
        if (!wav->Open(error))
            return nullptr;
        return wav;
    }
    auto mp3 = std::make_unique<Mp3Decoder>(file);
    if (!mp3->Open(error))
        return nullptr;
    return mp3;
}

}  // namespace snd
