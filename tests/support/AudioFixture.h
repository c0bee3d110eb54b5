// The audio subsystem's test fixture: a game folder with the audio files the sample manager needs
// (the effects bank and all 196 streamed tracks, tiny), made the current folder while it lives,
// and the audio started on the null sound backend through CGameAudio (and terminated at the end).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/SfxBankWriter.h"
#include "support/TempFolder.h"

namespace test {

struct AudioFolderShape
{
    SfxBankWriter bank = SfxBankWriter::Filled();
    int wavMs = 40;                 // the length of every WAV track
    int mp3Frames = 2;              // of every MP3 track
    std::vector<int> missingTracks; // tracks left out
    std::vector<std::pair<int, int>> trackMs;  // WAV tracks of their own length: {track, ms}, the last for a track counting
    bool withBank = true;
};

// Writes AUDIO/ with the bank and the tracks below the folder.
bool WriteAudioFolder(const std::string& folder, const AudioFolderShape& shape);
// The length in ms the game measures for track `track` of such a folder.
uint32_t AudioFolderTrackLength(int track, const AudioFolderShape& shape);

// A temporary game folder with the audio files, the current folder while it lives.
class AudioFolder
{
public:
    explicit AudioFolder(const AudioFolderShape& shape = AudioFolderShape());
    const TempFolder& Folder() const { return mFolder; }
    std::string Path(const std::string& relative) const { return mFolder.Path(relative); }

private:
    TempFolder mFolder;
};

// The folder above with audio started (CGameAudio::Initialise) on the null sound backend, and
// terminated when the object goes.
class ScopedAudio
{
public:
    explicit ScopedAudio(const AudioFolderShape& shape = AudioFolderShape());
    ~ScopedAudio();
    ScopedAudio(const ScopedAudio&) = delete;
    ScopedAudio& operator=(const ScopedAudio&) = delete;

    const AudioFolder& Folder() const { return mFolder; }

private:
    AudioFolder mFolder;
};

}  // namespace test
