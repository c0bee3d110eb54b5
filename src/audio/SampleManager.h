// CSampleManager: the one user of the sound stand-in. It owns the digital driver, the 3D
// providers with their 28 positioned channels and the plain 2D channel 28, the sound-effects bank
// ("AUDIO\SFX.SDT" directory, "AUDIO\SFX.RAW" data), the ring of on-demand speech samples, the two
// streams for long files with the table of the 196 streamed files, and the user's MP3 playlist. It
// applies the master and fade volumes to everything it plays. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace os {
struct File;
}
namespace snd {
struct Driver;
struct Provider;
struct Sample;
struct Stream;
}  // namespace snd

// One record of the bank directory.
struct SfxSampleEntry
{
    uint32_t offset = 0;       // of the sample's data in "AUDIO\SFX.RAW", bytes
    uint32_t size = 0;         // bytes of 16-bit mono data
    uint32_t rate = 22050;     // Hz
    uint32_t loopStart = 0;    // samples
    int32_t loopEnd = -1;      // samples, -1 = the end of the sample
};

// One file of the user's MP3 folder (a singly linked list).
struct UserMP3Entry
{
    char name[260] = {};
    uint32_t length = 0;             // ms
    uint32_t start = 0;              // ms within the playlist
    UserMP3Entry* next = nullptr;
    char* shortcutTarget = nullptr;  // 520 characters; null for a plain file
};

struct SampleProviderEntry
{
    snd::Provider* handle = nullptr;
    char name[80] = {};
};

constexpr int32_t kSfxSampleCount = 3032;        // sample ids 0..3031
constexpr uint32_t kNoSample = 3033;
constexpr int32_t kFirstCommentSample = 459;     // samples from here on are speech, read on demand
constexpr int32_t kSfxBankCount = 2;
constexpr int32_t kMaxSampleChannels = 28;       // 3D channels 0..27
constexpr int32_t kChannel2D = 28;               // the plain 2D channel
constexpr int32_t kCommentSlots = 7;
constexpr uint32_t kCommentSlotSize = 79000;
constexpr int32_t kPresentComments = 3;          // only the newest slots count as present
constexpr int32_t kStreamedFileCount = 196;
constexpr int32_t kStreamSlots = 2;
constexpr int32_t kMaxProviders = 64;
constexpr int32_t kUserMP3Station = 9;           // the track that plays the user's playlist

// The streamed files, by track id.
extern const char* const kStreamedFileNames[kStreamedFileCount];

class CSampleManager
{
public:
    CSampleManager();
    ~CSampleManager();
    CSampleManager(const CSampleManager&) = delete;
    CSampleManager& operator=(const CSampleManager&) = delete;

    // ---- lifetime -----------------------------------------------------------------------------
    // Starts the sound system, the driver, the bank and the default provider; true at once when
    // already initialised. False (everything undone) when any of them cannot be had.
    bool Initialise();
    void Terminate();
    bool IsInitialised() const { return initialised; }

    // ---- providers ----------------------------------------------------------------------------
    void ListProviders();
    bool OpenProvider(int32_t index);
    void CloseProvider();
    // The provider in use afterwards (the old one when the new one fails), -1 for none.
    int32_t SelectProvider(int32_t index);
    int32_t GetCurrentProvider() const { return currentProvider; }
    int32_t GetProviderCount() const { return providerCount; }
    // Null when index is not below the count.
    const char* GetProviderName(int32_t index) const;
    // How many 3D channels the open provider gives (at most 28).
    int32_t GetChannelCount() const { return channelCount; }
    // 0, 1 or 2.
    void SetSpeakerType(int32_t setting);
    void ReleaseSoundDevice();
    void ReacquireSoundDevice();

    // ---- volumes ------------------------------------------------------------------------------
    void SetEffectsMasterVolume(uint8_t volume);
    void SetMusicMasterVolume(uint8_t volume);
    void SetEffectsFadeVolume(uint8_t volume);
    void SetMusicFadeVolume(uint8_t volume);

    // ---- the bank and the speech ring ---------------------------------------------------------
    bool LoadBank(int32_t bank);
    void UnloadBank(int32_t bank);
    bool IsBankLoaded(int32_t bank) const;
    // Reads a speech sample into the next slot of the ring.
    bool LoadComment(uint32_t sample);
    // The sample is in one of the 3 newest slots.
    bool IsRecentComment(uint32_t sample) const;
    uint32_t GetSampleRate(uint32_t sample) const;
    uint32_t GetLoopStart(uint32_t sample) const;
    int32_t GetLoopEnd(uint32_t sample) const;
    // In samples (size / 2).
    uint32_t GetSampleLength(uint32_t sample) const;

    // ---- channels (0..27 3D, 28 the 2D channel; a channel without a handle is ignored) ---------
    bool BindChannel(int32_t channel, uint32_t sample, uint8_t bank);
    void SetChannelVolume3D(int32_t channel, uint32_t volume);
    void SetChannelVolume2D(int32_t channel, uint32_t volume);
    void SetChannelPan(int32_t channel, uint32_t pan);
    void SetChannelPosition(int32_t channel, float x, float y, float z);
    void SetChannelRange(int32_t channel, float maximum, float minimum);
    void SetChannelRate(int32_t channel, uint32_t hz);
    void SetChannelLoop(int32_t channel, uint32_t start, int32_t end);
    void SetChannelRepeats(int32_t channel, uint32_t count);
    void SetChannelReverb(int32_t channel, bool on);
    bool IsChannelPlaying(int32_t channel);
    void StartChannel(int32_t channel);
    void StopChannel(int32_t channel);
    // Re-evaluates the room reverb from the surroundings probe; true when a new level was set.
    bool SetListenerReverb();

    // ---- streams (slots 0 and 1; nothing, and false, without the audio files) ------------------
    void OpenTrackPaused(uint32_t track, uint8_t slot);
    void PauseStream(uint8_t pause, uint8_t slot);
    void StartOpenedTrack(uint8_t slot);
    bool PlayTrack(uint32_t track, uint32_t position, uint8_t slot);
    void StopTrack(uint8_t slot);
    uint32_t GetTrackPosition(uint8_t slot);
    void SetTrackVolumePan(uint32_t volume, uint8_t pan, uint8_t useEffectsVolumes, uint8_t slot);
    uint32_t GetTrackLength(uint32_t track) const;
    bool IsTrackPlaying(uint8_t slot);

    // ---- the user's MP3 folder ----------------------------------------------------------------
    void FindUserMP3s();
    void FreeUserMP3s();
    bool HasUserMP3s() const { return mp3Count > 0; }
    // Entry i; an index at or past the count gives the first.
    UserMP3Entry* GetUserMP3(uint32_t index) const;

    // ---- state (read by the audio manager and by tests) ----------------------------------------
    bool initialised = false;
    uint8_t effectsMasterVolume = 127;
    uint8_t musicMasterVolume = 127;
    uint8_t effectsFadeVolume = 127;
    uint8_t musicFadeVolume = 127;
    uint8_t channelVolumes[kMaxSampleChannels + 1] = {};  // the last volume each channel was given

    snd::Driver* driver = nullptr;
    SampleProviderEntry providers[kMaxProviders];
    int32_t providerCount = 0;
    int32_t currentProvider = -1;
    int32_t rememberedProvider = -1;  // kept across a device release
    int32_t channelCount = 0;
    bool roomSupport = false;
    bool eax3Mode = false;            // the reverb provider: rooms are listener records
    bool fast2DMode = false;          // the default provider with rooms
    float channelEffectsLevel = 0.0f;
    float lastRoomLevel = 0.0f;
    int32_t speakerSetting = 0;
    snd::Sample* channels[kMaxSampleChannels] = {};
    snd::Sample* channel2D = nullptr;

    SfxSampleEntry bankDirectory[kSfxSampleCount];
    bool sampleRefused[kSfxSampleCount] = {};  // lies outside its bank: never bound or read
    os::File* rawFile = nullptr;
    uint32_t rawFileSize = 0;
    int32_t bankFirstSample[kSfxBankCount] = {0, kFirstCommentSample};
    uint32_t bankOffset[kSfxBankCount] = {};
    uint32_t bankSize[kSfxBankCount] = {};
    bool bankUsable[kSfxBankCount] = {};
    bool bankLoaded[kSfxBankCount] = {};
    uint8_t* bankMemory[kSfxBankCount] = {};

    uint8_t* commentBlock = nullptr;
    uint32_t commentSample[kCommentSlots] = {};
    uint8_t* commentAddress[kCommentSlots] = {};
    uint32_t commentSize[kCommentSlots] = {};
    int32_t commentIndex = 0;

    char audioRoot[8] = {};
    bool audioFilesFound = false;
    uint32_t streamLengths[kStreamedFileCount] = {};
    snd::Stream* streams[kStreamSlots] = {};
    uint8_t streamVolumes[kStreamSlots] = {};
    uint8_t streamPans[kStreamSlots] = {};

    std::string mp3Folder;  // the game folder + "\\MP3\\"
    UserMP3Entry* mp3List = nullptr;
    int32_t mp3Count = 0;
    uint32_t mp3TotalLength = 0;
    int32_t mp3Current = 0;
    uint32_t mp3Offset = 0;
    bool playingMP3Playlist = false;

private:
    void ResetState();
    bool LoadBankDirectory();
    bool FindAudioRoot();
    void ChooseMP3Start();
    bool PlayMP3Playlist(uint32_t position, uint8_t slot);
    bool OpenMP3Entry(UserMP3Entry* entry, uint32_t offset, uint8_t slot);
    void CloseStreamSlot(uint8_t slot);
    void ApplyChannelVolume(int32_t channel);
    // Re-applies the volumes of the playing channels after a master or fade change.
    void ApplyChannelVolumes();
    void SetChannelVolume(int32_t channel, snd::Sample* sample, uint32_t volume);
    bool IsValidChannel(int32_t channel) const;
    bool IsBankSample(uint32_t sample) const;
};

extern CSampleManager gSampleManager;
