/*
 * Builds raw pictures and a sine tone in memory, writes them to scratch files named after the
 * target path, and runs command-line encoders on them through the shell. WriteMpegMovie encodes
 * the video, then the sound if wanted, and multiplexes them. WriteMpegMovieOfSequences encodes
 * each shape by itself, trims the encoded bytes, joins them and multiplexes the result without
 * sound. In both, a failed step skips the later ones through `ok`, while the removal of scratch
 * files is still attempted.
 */
#include "support/MpegFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/BoundedBytes.h"

namespace test {

namespace {

// A file that cannot be opened leaves the stream failed, so a missing folder gives false here too.
bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Clamps before narrowing: 255.6 rounds to 256 and becomes 255, where a bare cast would wrap to 0.
uint8_t Level(double value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// One picture of the pattern as planes: luma, then each colour plane at half the size, a colour
// sample taken at the centre of the four luma pixels it covers.
std::string PatternPicture(int width, int height)
{
    std::string luma, blue, red;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            luma.push_back(static_cast<char>(PatternColour(x, y, width, height).y));
    }
    // Halves are rounded up so that an odd last row or column still gets a colour sample: a width
    // of 5 has 3. Pictures sizes its flat colour planes the same way.
    for (int y = 0; y < (height + 1) / 2; ++y) {
        for (int x = 0; x < (width + 1) / 2; ++x) {
            const YuvColour colour = PatternColour(2 * x + 0.5, 2 * y + 0.5, width, height);
            blue.push_back(static_cast<char>(colour.u));
            red.push_back(static_cast<char>(colour.v));
        }
    }
    return luma + blue + red;
}

// Uncompressed pictures in the YUV4MPEG2 form the encoder reads.
std::string Pictures(const MpegFixtureShape& shape)
{
    // "Ip" is progressive, "A1:1" square pixels, and "C420jpeg" puts colour samples at the centre
    // of each 2 x 2 block, which is where PatternPicture takes them.
    std::string out = "YUV4MPEG2 W" + std::to_string(shape.width) + " H" + std::to_string(shape.height) + " F" +
                      std::to_string(shape.frameRate) + ":1 Ip A1:1 C420jpeg\n";
    // A FRAME carries no length of its own, so the planes must have exactly the sizes the header
    // implies: 64 x 48 needs 3072 bytes of luma and 768 for each colour plane.
    const size_t luma = size_t(shape.width) * size_t(shape.height);
    const size_t chroma = size_t((shape.width + 1) / 2) * size_t((shape.height + 1) / 2);
    // The pattern does not depend on the picture number, so it is worked out once and repeated.
    const std::string patterned = shape.pattern ? PatternPicture(shape.width, shape.height) : std::string();
    for (int n = 0; n < shape.frames; ++n) {
        out += "FRAME\n";
        if (shape.pattern) {
            out += patterned;
            continue;
        }
        const YuvColour colour = shape.oneColour ? shape.colour : PictureColour(n);
        out.append(luma, static_cast<char>(colour.y));
        out.append(chroma, static_cast<char>(colour.u));
        out.append(chroma, static_cast<char>(colour.v));
    }
    return out;
}

std::string Tone(const MpegFixtureShape& shape)
{
    // Multiplied in 64 bits, since at 44100 Hz an int would overflow after about 48 seconds. The
    // default 480 ms gives 21168 sample frames, at 4 bytes each (two 16-bit channels).
    const uint32_t frames = uint32_t(int64_t(shape.audioRate) * shape.audioMs / 1000);
    const uint32_t dataBytes = frames * 4;
    std::string bytes;
    CBoundedWriter out(bytes);
    out.Bytes("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header, then the samples.
    out.U32(36 + dataBytes);
    out.Bytes("WAVEfmt ", 8);
    out.U32(16);
    out.U16(1);  // PCM
    out.U16(2);  // stereo
    out.U32(uint32_t(shape.audioRate));
    out.U32(uint32_t(shape.audioRate) * 4);
    out.U16(4);
    out.U16(16);
    out.Bytes("data", 4);
    out.U32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * 3.14159265358979 * 440.0 * i / shape.audioRate;
        const auto sample = static_cast<int16_t>(8000 * std::sin(phase));
        out.I16(sample);
        out.I16(sample);
    }
    return bytes;
}

// The shell returns a non-zero status both for a tool it cannot find and for one that fails, so
// both end up in `error`.
bool Run(const std::string& command, const char* what, std::string* error)
{
    if (std::system(command.c_str()) == 0)
        return true;
    if (error)
        *error = std::string(what) + " failed: " + command;
    return false;
}

}  // namespace

// Runs from 32 to 208 in steps of 16 and starts again at picture 12, so the default 12 pictures
// all differ.
YuvColour PictureColour(int n)
{
    return YuvColour{static_cast<uint8_t>(32 + (n * 16) % 192), 128, 128};
}

YuvColour PatternColour(double x, double y, int width, int height)
{
    // Kept inside the levels that turn into RGB without clipping.
    constexpr double kTurn = 2.0 * 3.14159265358979;
    // A picture one pixel wide or high would divide by zero here, so its slope is taken as flat.
    const double across = width > 1 ? 2.0 * x / (width - 1) - 1.0 : 0.0;  // -1 left .. 1 right
    const double down = height > 1 ? 2.0 * y / (height - 1) - 1.0 : 0.0;  // -1 top .. 1 bottom
    // Within the picture the wave adds at most 40 and the slope at most 20 either way, so luma
    // stays between 65 and 185.
    const double luma = 125.0 + 40.0 * std::sin(kTurn * x / 70.0 + 0.5) * std::cos(kTurn * y / 52.0 + 0.3) + 20.0 * down;
    const double blue = 128.0 + 15.0 * std::sin(kTurn * (x + y) / 150.0) + 10.0 * across;
    const double red = 128.0 + 30.0 * std::cos(kTurn * (x - 2.0 * y) / 170.0);
    return YuvColour{Level(luma), Level(blue), Level(red)};
}

namespace {

// The shape's pictures as an MPEG-1 video stream in `video`.
bool EncodeVideo(const std::string& video, const MpegFixtureShape& shape, std::string* error)
{
    const std::string pictures = video + ".y4m";
    bool ok = WriteBytes(pictures, Pictures(shape));
    if (!ok && error)
        *error = "cannot write " + pictures;
    // -f 0: a plain MPEG-1 video stream, at the pictures' own size and rate.
    ok = ok && Run("mpeg2enc -v 0 -f 0 -o '" + video + "' < '" + pictures + "'", "mpeg2enc", error);
    std::error_code ignored;
    std::filesystem::remove(pictures, ignored);
    return ok;
}

// An empty `sound` leaves the argument out altogether; a quoted empty one would reach mplex as a
// file name.
bool Multiplex(const std::string& path, const std::string& video, const std::string& sound, std::string* error)
{
    return Run("mplex -v 0 -f 0 -o '" + path + "' '" + video + "'" + (sound.empty() ? "" : " '" + sound + "'"),
               "mplex", error);
}

}  // namespace

bool WriteMpegMovie(const std::string& path, const MpegFixtureShape& shape, std::string* error,
                    MpegFixtureStreams* streams)
{
    const std::string video = path + ".m1v";
    const std::string tone = path + ".wav";
    const std::string sound = path + ".mp2";
    bool ok = EncodeVideo(video, shape, error);
    if (ok && shape.audio) {
        ok = WriteBytes(tone, Tone(shape));
        ok = ok && Run("twolame --quiet -b 128 '" + tone + "' '" + sound + "'", "twolame", error);
    }
    ok = ok && Multiplex(path, video, shape.audio ? sound : std::string(), error);
    // The elementary streams must be read before the scratch files are removed below.
    if (ok && streams) {
        streams->video = ReadBytes(video);
        streams->audio = shape.audio ? ReadBytes(sound) : std::string();
    }
    std::error_code ignored;
    for (const std::string& scratch : {video, tone, sound})
        std::filesystem::remove(scratch, ignored);
    return ok;
}

// Zero frames is the mark by which WriteMpegMovieOfSequences keeps only the headers.
MpegFixtureShape HeadersOnlyShape(int width, int height)
{
    MpegFixtureShape shape;
    shape.width = width;
    shape.height = height;
    shape.frames = 0;
    return shape;
}

bool WriteMpegMovieOfSequences(const std::string& path, const std::vector<MpegFixtureShape>& sequences,
                               std::string* error)
{
    // The length is given because the code begins with zero bytes, at which a plain C string would
    // end.
    static const std::string kSequenceEnd("\x00\x00\x01\xB7", 4);
    const std::string part = path + ".part.m1v";
    const std::string video = path + ".m1v";
    std::string joined;
    bool ok = true;
    for (const MpegFixtureShape& shape : sequences) {
        MpegFixtureShape encoded = shape;
        // A headers-only shape is still encoded with one picture, so that the encoder has
        // something to write headers for; the picture is cut off again below.
        encoded.frames = std::max(shape.frames, 1);
        ok = ok && EncodeVideo(part, encoded, error);
        if (!ok)
            break;
        std::string bytes = ReadBytes(part);
        if (shape.frames <= 0) {
            // The headers before the first picture's start code.
            const size_t picture = bytes.find(std::string("\x00\x00\x01\x00", 4));
            // Cutting at the picture also drops the end code behind it. Without a picture start
            // code the bytes stay whole.
            bytes.resize(picture == std::string::npos ? bytes.size() : picture);
        } else if (bytes.size() >= 4 && bytes.compare(bytes.size() - 4, 4, kSequenceEnd) == 0) {
            // The encoder's own end code goes, since one in the middle would mark the end of the
            // stream before the next shape's sequence.
            bytes.resize(bytes.size() - 4);
        }
        joined += bytes;
    }
    joined += kSequenceEnd;
    ok = ok && WriteBytes(video, joined) && Multiplex(path, video, std::string(), error);
    std::error_code ignored;
    for (const std::string& scratch : {part, video})
        std::filesystem::remove(scratch, ignored);
    return ok;
}

}  // namespace test
