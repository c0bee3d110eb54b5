// The sample folder's sound: an effects bank of synthesised sounds ("AUDIO\SFX.SDT" and
// "AUDIO\SFX.RAW") and every one of the 196 streamed tracks: short tunes for the radio stations,
// noise beds for the ambience, tones for the cutscene tracks and babble for the mission speech.
// The police radio's samples of the bank are its own: the dispatcher's phrases (189..211 and
// 215..279) babble through a narrow radio band, the bursts of static (212..214) and the tuning
// noise (188) hiss.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/SampleManager.h"
#include "sampledata/SampleData.h"
#include "support/AudioFiles.h"
#include "support/SfxBankWriter.h"

namespace {

using test::Mp3File;
using test::Mp3Note;
using test::SfxBankWriter;
using test::SfxRecord;
using test::WavFile;

constexpr float kTwoPi = 6.2831853f;
constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 16000;
constexpr int kSpeechRate = 8000;

// A small generator of our own so that the files are the same on every run.
class Noise
{
public:
    explicit Noise(uint32_t seed) : mState(seed) {}
    float Next()  // -1..1
    {
        mState = mState * 1664525u + 1013904223u;
        return float(int32_t(mState >> 8) - (1 << 23)) / float(1 << 23);
    }
    uint32_t Below(uint32_t n)
    {
        mState = mState * 1664525u + 1013904223u;
        return (mState >> 16) % n;
    }

private:
    uint32_t mState;
};

int16_t Clip(float value)
{
    return int16_t(std::clamp(value, -32000.0f, 32000.0f));
}

// The effects: tones, sweeps, bursts of noise and buzzing loops, each with its own shape.
std::vector<int16_t> Effect(int kind, uint32_t seed)
{
    Noise noise(seed);
    const int family = kind % 6;
    const int ms = 80 + (kind * 37) % 420;
    const int count = kEffectRate * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(count));
    const float base = 110.0f * float(1 + kind % 9);
    float low = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float t = float(i) / kEffectRate;
        const float life = float(i) / float(count);
        float value = 0.0f;
        switch (family) {
        case 0:  // a struck tone
            value = std::sin(kTwoPi * base * t) * std::exp(-5.0f * life);
            break;
        case 1:  // a falling sweep
            value = std::sin(kTwoPi * base * (2.0f - life) * t) * (1.0f - life);
            break;
        case 2:  // a thump of low noise
            low += (noise.Next() - low) * 0.08f;
            value = low * 3.0f * std::exp(-6.0f * life);
            break;
        case 3:  // a hiss
            value = noise.Next() * 0.5f * (1.0f - life);
            break;
        case 4:  // a buzzing loop (engines, sirens): whole periods of a rough saw
            value = 0.6f * (2.0f * std::fmod(base * 0.5f * t, 1.0f) - 1.0f) + 0.2f * std::sin(kTwoPi * base * t);
            break;
        default:  // two tones together (horns, bells)
            value = 0.5f * (std::sin(kTwoPi * base * t) + std::sin(kTwoPi * base * 1.26f * t)) *
                    std::min(1.0f, (1.0f - life) * 8.0f);
            break;
        }
        out[size_t(i)] = Clip(value * 12000.0f);
    }
    return out;
}

// A voice-like babble: a buzz whose pitch wanders, shaped by two moving vowel bands.
std::vector<int16_t> Babble(int ms, uint32_t seed, int rate)
{
    Noise noise(seed);
    const int count = rate * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(count));
    const float pitch = 100.0f + float(noise.Below(120));
    float phase = 0.0f;
    const int syllable = rate / 6;
    float f1 = 500.0f, f2 = 1500.0f;
    for (int i = 0; i < count; ++i) {
        if (i % syllable == 0) {
            f1 = 300.0f + float(noise.Below(500));
            f2 = 900.0f + float(noise.Below(1500));
        }
        const float t = float(i) / float(rate);
        phase += (pitch * (1.0f + 0.1f * std::sin(kTwoPi * 3.0f * t))) / float(rate);
        float value = 0.0f;
        for (int harmonic = 1; harmonic < 12; ++harmonic) {
            const float f = pitch * float(harmonic);
            const float weight = std::exp(-std::pow((f - f1) / 200.0f, 2.0f)) +
                                 0.6f * std::exp(-std::pow((f - f2) / 300.0f, 2.0f)) + 0.05f;
            value += weight * std::sin(kTwoPi * phase * float(harmonic));
        }
        const float envelope = std::sin(3.14159265f * float(i % syllable) / float(syllable));
        out[size_t(i)] = Clip(value * envelope * 5000.0f);
    }
    return out;
}

// A tune: notes of a five-note scale in the station's key, with a bass under it.
std::vector<int16_t> Tune(int seconds, uint32_t seed)
{
    static const float kScale[] = {1.0f, 1.125f, 1.25f, 1.5f, 1.6875f, 2.0f};
    Noise noise(seed);
    const float key = 196.0f * (1.0f + float(noise.Below(8)) / 8.0f);
    const int beat = kMusicRate / (3 + int(noise.Below(4)));
    const int count = kMusicRate * seconds;
    std::vector<int16_t> out(static_cast<size_t>(count));
    float note = key, bass = key / 2;
    for (int i = 0; i < count; ++i) {
        if (i % beat == 0) {
            note = key * kScale[noise.Below(6)];
            if ((i / beat) % 4 == 0)
                bass = key / 2 * kScale[noise.Below(4)];
        }
        const float t = float(i) / kMusicRate;
        const float inBeat = float(i % beat) / float(beat);
        const float value = 0.5f * std::sin(kTwoPi * note * t) * std::exp(-3.0f * inBeat) +
                            0.3f * std::sin(kTwoPi * bass * t);
        out[size_t(i)] = Clip(value * 9000.0f);
    }
    return out;
}

// Ambience: noise smoothed to a rumble (the city) or swelling like waves (the water).
std::vector<int16_t> Ambience(int seconds, uint32_t seed, bool waves)
{
    Noise noise(seed);
    const int count = kMusicRate * seconds;
    std::vector<int16_t> out(static_cast<size_t>(count));
    float low = 0.0f;
    for (int i = 0; i < count; ++i) {
        low += (noise.Next() - low) * (waves ? 0.2f : 0.05f);
        const float swell = waves ? 0.6f + 0.4f * std::sin(kTwoPi * 0.25f * float(i) / kMusicRate) : 1.0f;
        out[size_t(i)] = Clip(low * swell * 9000.0f);
    }
    return out;
}

// A cutscene track as MP3: a slow line of tones.
std::string CutsceneMp3(int track, int seconds)
{
    Noise noise(uint32_t(track) * 7919u);
    std::vector<Mp3Note> notes;
    const int frames = seconds * test::kMp3Rate / test::kMp3FrameSamples;
    for (int done = 0; done < frames; done += 6)
        notes.push_back(Mp3Note{10 + int(noise.Below(24)), std::min(6, frames - done), 200});
    return Mp3File(notes);
}

// The police radio's voice: babble through the narrow band of a radio, a little hiss under it.
std::vector<int16_t> RadioPhrase(int ms, uint32_t seed)
{
    std::vector<int16_t> voice = Babble(ms, seed, kSpeechRate * 2);
    Noise noise(seed ^ 0x5a5a5a5au);
    float low = 0.0f, high = 0.0f;
    for (int16_t& sample : voice) {
        low += (float(sample) - low) * 0.45f;  // the top cut
        high += (low - high) * 0.08f;          // the bottom cut
        sample = Clip((low - high) * 1.6f + noise.Next() * 600.0f);
    }
    return voice;
}

// A burst of static: loud hiss that crackles and dies away.
std::vector<int16_t> StaticBurst(int ms, uint32_t seed)
{
    Noise noise(seed);
    const int count = kEffectRate * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float life = float(i) / float(count);
        const float crackle = noise.Below(40) == 0 ? 2.0f : 1.0f;
        out[size_t(i)] = Clip(noise.Next() * 14000.0f * crackle * (1.0f - 0.7f * life));
    }
    return out;
}

std::string DiscName(const char* name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string Track(int track)
{
    const uint32_t seed = uint32_t(track) * 104729u + 17u;
    if (track <= 8 || track == kUserMP3Station)
        return WavFile(Tune(6, uint32_t(track == kUserMP3Station ? 0 : track) * 104729u + 17u), kMusicRate);
    switch (track) {
    case 10:
        return WavFile(Babble(3000, seed, kSpeechRate), kSpeechRate);
    case 11:
        return WavFile(Ambience(4, seed, false), kMusicRate);
    case 12:
        return WavFile(Ambience(4, seed, true), kMusicRate);
    case 13:
    case 14:
    case 93:
        return WavFile(Tune(2, seed), kMusicRate);
    case 94:
        return CutsceneMp3(track, 8);
    default:
        break;
    }
    if (track >= 95)
        return WavFile(Babble(600, seed, kSpeechRate), kSpeechRate);
    const std::string name = kStreamedFileNames[track];
    if (name.compare(name.size() - 4, 4, ".MP3") == 0)
        return CutsceneMp3(track, 3);
    return WavFile(Tune(1, seed), kMusicRate);
}

void WriteSound(sample::SampleFolder& folder)
{
    // The main bank: 48 effects shared by the 459 main samples in turn; the speech bank: 24
    // babbles shared by the speech samples.
    constexpr int kEffects = 48;
    constexpr int kBabbles = 24;
    SfxBankWriter bank;
    SfxRecord effects[kEffects];
    for (int kind = 0; kind < kEffects; ++kind) {
        const std::vector<int16_t> samples = Effect(kind, uint32_t(kind) * 2654435761u);
        effects[kind].offset = bank.AddData(samples);
        effects[kind].size = uint32_t(samples.size() * 2);
        effects[kind].rate = kEffectRate;
    }
    // The police radio's, in the main bank's data too: the tuning noise, the dispatcher's
    // phrases and the bursts of static.
    constexpr int kTuningNoise = 188, kFirstPhrase = 189, kLastPhrase = 279, kFirstBurst = 212;
    SfxRecord police[kLastPhrase - kTuningNoise + 1];
    for (int id = kTuningNoise; id <= kLastPhrase; ++id) {
        std::vector<int16_t> samples;
        uint32_t rate = kEffectRate;
        if (id == kTuningNoise || (id >= kFirstBurst && id < kFirstBurst + 3)) {
            samples = StaticBurst(id == kTuningNoise ? 400 : 180 + 40 * (id - kFirstBurst), uint32_t(id) * 7717u);
        } else if (id >= kFirstPhrase) {
            samples = RadioPhrase(260 + (id * 53) % 340, uint32_t(id) * 92821u);
            rate = kSpeechRate * 2;
        }
        SfxRecord& record = police[id - kTuningNoise];
        record.offset = bank.AddData(samples);
        record.size = uint32_t(samples.size() * 2);
        record.rate = rate;
    }
    SfxRecord babbles[kBabbles];
    for (int kind = 0; kind < kBabbles; ++kind) {
        const std::vector<int16_t> samples = Babble(250 + kind * 20, uint32_t(kind) * 40503u + 3u, kSpeechRate * 2);
        babbles[kind].offset = bank.AddData(samples);
        babbles[kind].size = uint32_t(samples.size() * 2);
        babbles[kind].rate = kSpeechRate * 2;
    }
    for (int id = 0; id < SfxBankWriter::kSamples; ++id) {
        SfxRecord record = id < SfxBankWriter::kFirstSpeech ? effects[id % kEffects] : babbles[id % kBabbles];
        // Samples sharing a sound differ a little in pitch; the first of each bank keeps its
        // sound's own rate and data, where its bank begins.
        if (id != 0 && id != SfxBankWriter::kFirstSpeech)
            record.rate += uint32_t((id * 131) % 2000);
        if (id == SfxBankWriter::kFirstSpeech)
            record = babbles[0];
        if (id >= kTuningNoise && id <= kLastPhrase)
            record = police[id - kTuningNoise];
        bank.SetRecord(id, record);
    }
    folder.Write("AUDIO/SFX.SDT", bank.DirectoryBytes());
    folder.Write("AUDIO/SFX.RAW", bank.DataBytes());
    for (int track = 0; track < kStreamedFileCount; ++track)
        folder.Write(DiscName(kStreamedFileNames[track]), Track(track));
}

const sample::SampleFamily gSound("sound", 100, WriteSound);

}  // namespace
