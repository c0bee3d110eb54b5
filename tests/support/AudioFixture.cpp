/*
 * Writes the bank and a small sound file for each streamed track, and runs the game audio on top
 * of that folder. The track's name decides between MP3 and WAV, both when writing and when
 * predicting its length. ScopedAudio's folder member is built before its constructor body, so the
 * files and the current folder are ready for Initialise, and it is destroyed only after Terminate.
 */
#include "support/AudioFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "platform/os/Files.h"
#include "support/AudioFiles.h"

namespace test {

namespace {

constexpr int kTrackRate = 8000;

// The length in ms of a WAV track of the folder.
int WavMs(int track, const AudioFolderShape& shape)
{
    int length = shape.wavMs;
    for (const auto& [t, ms] : shape.trackMs)
        if (t == track)
            length = ms;  // the last one given
    return length;
}

bool IsMp3(const std::string& name)
{
    // The length check keeps size() - 4 from wrapping; only upper case matches.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".MP3") == 0;
}

// The game spells its tracks with "\"; on disc they are "/".
std::string DiscName(const char* name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

bool WriteAudioFolder(const std::string& folder, const AudioFolderShape& shape)
{
    if (!os::CreateFolder((folder + "/AUDIO").c_str()))
        return false;
    if (shape.withBank && !shape.bank.Write(folder))
        return false;
    for (int track = 0; track < kStreamedFileCount; ++track) {
        if (std::find(shape.missingTracks.begin(), shape.missingTracks.end(), track) != shape.missingTracks.end())
            continue;
        const std::string name = DiscName(kStreamedFileNames[track]);
        // The pitch follows the track number so that neighbouring tracks differ; MP3 lines run
        // from 15 to 54 and then repeat.
        std::string bytes;
        if (IsMp3(name))
            bytes = Mp3File({Mp3Note{15 + track % 40, shape.mp3Frames}});
        else
            bytes = WavFile(Tone(kTrackRate, WavMs(track, shape), 300.0f + float(track)), kTrackRate);
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    return true;
}

uint32_t AudioFolderTrackLength(int track, const AudioFolderShape& shape)
{
    if (IsMp3(kStreamedFileNames[track]))
        return Mp3LengthMs(shape.mp3Frames);
    // Rounds down to whole samples first, as Tone does: 40 ms is 320 samples, which gives 40 ms
    // again.
    return uint32_t(kTrackRate * WavMs(track, shape) / 1000) * 1000u / kTrackRate;
}

AudioFolder::AudioFolder(const AudioFolderShape& shape)
{
    WriteAudioFolder(mFolder.Path(), shape);
    os::SetCurrentFolder(mFolder.Path().c_str());
}

ScopedAudio::ScopedAudio(const AudioFolderShape& shape) : mFolder(shape)
{
    CGameAudio::Initialise();
}

ScopedAudio::~ScopedAudio()
{
    CGameAudio::Terminate();
}

}  // namespace test
