// Sound files for tests and the sample data, made by our own writers: RIFF WAV files of signed
// 16-bit PCM, and MPEG-1 layer III files (32000 Hz, mono, 32 kbit/s) whose every granule holds one
// spectral line, so that each note is a plain tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A WAV file of the samples (channels interleaved).
std::string WavFile(const std::vector<int16_t>& samples, int rate, int channels = 1);

// One note of an MP3 file: `frames` frames of 1152 samples (36 ms each) of the spectral line
// `line` (0..575, about (line + 0.5) x 27.8 Hz; -1 is silence) at a loudness of `gain` (each
// step of 4 doubles it; 204 is about a third of full scale).
struct Mp3Note
{
    int line = 15;
    int frames = 1;
    int gain = 204;
};

constexpr int kMp3Rate = 32000;
constexpr int kMp3FrameSamples = 1152;

std::string Mp3File(const std::vector<Mp3Note>& notes);
// The length in ms a decoder reports for an MP3 file of that many frames.
uint32_t Mp3LengthMs(int frames);

// A sine tone of `ms` milliseconds, its amplitude rising and falling over the first and last 5 ms.
std::vector<int16_t> Tone(int rate, int ms, float hz, float amplitude = 8000.0f);

}  // namespace test
