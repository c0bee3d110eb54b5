// Writes tiny MPEG-1 program streams for movie tests with the system's MPEG tools (mpeg2enc and
// mplex from mjpegtools, twolame for an MPEG audio layer II track). Every picture is one flat
// colour or a smooth pattern given by a formula, so a test knows what each decoded picture must
// look like.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct YuvColour
{
    uint8_t y = 128;
    uint8_t u = 128;
    uint8_t v = 128;
};

struct MpegFixtureShape
{
    int width = 64;
    int height = 48;
    int frames = 12;
    int frameRate = 25;  // pictures a second
    bool audio = false;  // a stereo 440 Hz tone as MPEG audio layer II
    int audioRate = 44100;
    int audioMs = 480;
    bool oneColour = false;  // every picture `colour`; otherwise grey levels PictureColour(n)
    YuvColour colour;
    bool pattern = false;  // every picture PatternColour over the picture (before oneColour)
};

// The elementary streams the program stream was made of, for tests of the demultiplexer.
struct MpegFixtureStreams
{
    std::string video;  // the MPEG-1 video stream
    std::string audio;  // the MPEG audio stream (empty without sound)
};

// The grey of picture n in a fixture without one colour: each picture lighter than the last.
YuvColour PictureColour(int n);

// The colour of the pattern at (x, y) of a picture of width x height, in pixels from the top left
// corner: luma waves across and down over a slope from top to bottom, and slow colour waves. It
// varies everywhere but smoothly enough to survive the encoder and scaling, so a picture that is
// shifted, cropped, stretched or flipped no longer matches it. Pixel (i, j) shows it at (i, j).
YuvColour PatternColour(double x, double y, int width, int height);

// Writes the movie to `path` (its folder must exist). False, with what failed in `error`, when a
// tool is missing or failed.
bool WriteMpegMovie(const std::string& path, const MpegFixtureShape& shape, std::string* error = nullptr,
                    MpegFixtureStreams* streams = nullptr);
// A sequence of the given size with its headers and no picture (see WriteMpegMovieOfSequences).
MpegFixtureShape HeadersOnlyShape(int width, int height);

// A movie without sound whose video stream is one sequence per shape, one after the other (each
// with its own sequence header, size and pictures; one sequence end code at the very end). A
// shape of no frames gives its headers without a picture, as a damaged or cut movie may hold.
bool WriteMpegMovieOfSequences(const std::string& path, const std::vector<MpegFixtureShape>& sequences,
                               std::string* error = nullptr);

}  // namespace test
