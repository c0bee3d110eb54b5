#include "support/AudioFiles.h"

#include <algorithm>
#include <cmath>

#include "core/BoundedBytes.h"

namespace test {

namespace {

constexpr int kMp3FrameBytes = 144;  // 144 x 32000 bit/s / 32000 Hz, no padding
constexpr int kGranuleLines = 576;

// Bits written most significant first.
class BitWriter
{
public:
    void Put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (mBits % 8 == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() = char(uint8_t(mBytes.back()) | (0x80 >> (mBits % 8)));
            ++mBits;
        }
    }
    int Bits() const { return mBits; }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
    int mBits = 0;
};

// One granule's spectrum in the count1 region with the fixed four-bit code table: each group of
// four lines is a code whose bits are the inverted "line is 1" flags, then a sign bit per 1.
int WriteGranule(BitWriter& bits, int line)
{
    const int start = bits.Bits();
    if (line < 0 || line >= kGranuleLines)
        return 0;
    for (int group = 0; group <= line / 4; ++group) {
        int flags = 0;
        for (int j = 0; j < 4; ++j)
            if (group * 4 + j == line)
                flags |= 8 >> j;
        bits.Put(uint32_t(~flags & 15), 4);
        if (flags)
            bits.Put(0, 1);  // positive
    }
    return bits.Bits() - start;
}

std::string Mp3Frame(const Mp3Note& note)
{
    BitWriter main;
    const int lengths[2] = {WriteGranule(main, note.line), WriteGranule(main, note.line)};
    BitWriter frame;
    frame.Put(0xFFF, 12);  // sync
    frame.Put(1, 1);       // MPEG-1
    frame.Put(1, 2);       // layer III
    frame.Put(1, 1);       // no CRC
    frame.Put(1, 4);       // 32 kbit/s
    frame.Put(2, 2);       // 32000 Hz
    frame.Put(0, 1);       // no padding
    frame.Put(0, 1);       // private
    frame.Put(3, 2);       // one channel
    frame.Put(0, 2);       // mode extension
    frame.Put(0, 4);       // copyright, original, emphasis
    frame.Put(0, 9);       // main data begins in this frame
    frame.Put(0, 5);       // private bits
    frame.Put(0, 4);       // scale factor selection
    for (int granule = 0; granule < 2; ++granule) {
        frame.Put(uint32_t(lengths[granule]), 12);
        frame.Put(0, 9);  // no big values
        frame.Put(uint32_t(std::clamp(note.gain, 0, 255)), 8);
        frame.Put(0, 4);   // no scale factor bits
        frame.Put(0, 1);   // long blocks
        frame.Put(0, 15);  // table selection
        frame.Put(0, 4);   // region counts
        frame.Put(0, 3);
        frame.Put(0, 1);  // no pre-emphasis
        frame.Put(0, 1);  // scale factor scale
        frame.Put(1, 1);  // the fixed four-bit table
    }
    std::string bytes = frame.Bytes() + main.Bytes();
    bytes.resize(kMp3FrameBytes, '\0');
    return bytes;
}

}  // namespace

std::string WavFile(const std::vector<int16_t>& samples, int rate, int channels)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    out.Bytes("RIFF", 4);
    out.U32(36 + dataSize);
    out.Bytes("WAVE", 4);
    out.Bytes("fmt ", 4);
    out.U32(16);
    out.U16(1);  // PCM
    out.U16(uint16_t(channels));
    out.U32(uint32_t(rate));
    out.U32(uint32_t(rate * channels * 2));
    out.U16(uint16_t(channels * 2));
    out.U16(16);
    out.Bytes("data", 4);
    out.U32(dataSize);
    for (int16_t sample : samples)
        out.I16(sample);
    return bytes;
}

std::string Mp3File(const std::vector<Mp3Note>& notes)
{
    std::string bytes;
    for (const Mp3Note& note : notes)
        for (int i = 0; i < note.frames; ++i)
            bytes += Mp3Frame(note);
    return bytes;
}

uint32_t Mp3LengthMs(int frames)
{
    return uint32_t(uint64_t(frames) * kMp3FrameSamples * 1000 / kMp3Rate);
}

std::vector<int16_t> Tone(int rate, int ms, float hz, float amplitude)
{
    const int count = rate * ms / 1000;
    const int ramp = std::max(rate / 200, 1);
    std::vector<int16_t> samples(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const float envelope = std::min({1.0f, float(i) / float(ramp), float(count - 1 - i) / float(ramp)});
        samples[size_t(i)] = int16_t(amplitude * envelope * std::sin(6.2831853f * hz * float(i) / float(rate)));
    }
    return samples;
}

}  // namespace test
