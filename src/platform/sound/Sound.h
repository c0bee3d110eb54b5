// The sound-library stand-in: the digital driver, the 3D providers with their positioned sample
// handles, a plain 2D sample handle, the room reverb, and streams of WAV and MP3 files.
//
// The backend is chosen by snd::Startup from KRV3_SOUND_BACKEND ("openal", the default, or
// "null": plays nothing and records what it was asked to do, see NullSound.h). The stand-in keeps
// every value it is given; a backend only carries them to the device.
//
// Coordinates of a 3D sample are in listener space: +x to the listener's right, +y ahead, +z up.
// Volumes are 0..127, pans 0 (left) .. 127 (right) with 63 the centre.
#pragma once

#include <cstdint>

namespace snd {

enum class BackendKind : uint8_t
{
    OpenAl,
    Null,
};

struct Driver;
struct Provider;
struct Sample;
struct Stream;

// ---- system -----------------------------------------------------------------------------------

// Startup reads KRV3_SOUND_BACKEND; both replace a backend started before (closing nothing the
// caller still holds: close drivers first).
bool Startup();
bool StartupWith(BackendKind kind);
void Shutdown();
BackendKind CurrentBackend();
bool IsStarted();

// The text of the last failure of any operation ("" when none has failed).
const char* LastError();

enum class Preference : uint8_t
{
    MixerVoices,  // how many samples the driver mixes at once (default 32); read when a driver opens
};
void SetPreference(Preference preference, int value);
int GetPreference(Preference preference);

// ---- the digital driver -----------------------------------------------------------------------

// Opens the digital output at the given rate, sample width and channel count. Null when no
// device can be opened (LastError says why); the game then runs silent.
Driver* OpenDigitalDriver(int rate, int bits, int channels);
// Closes the driver with every provider, sample and stream made on it.
void CloseDigitalDriver(Driver* driver);
// The name of the device behind an open driver ("" for none).
const char* DriverDeviceName(const Driver* driver);
// Gives the device up while the game is in the background (nothing is heard, samples and streams
// keep their state) and takes it back. False when the device cannot be taken back.
void ReleaseDigitalDriver(Driver* driver);
bool ReacquireDigitalDriver(Driver* driver);
bool IsDigitalDriverReleased(const Driver* driver);

// ---- 3D providers -----------------------------------------------------------------------------

// The two providers this stand-in offers: 3D rendering without and with the reverb of a room.
// The reverb provider exists only where the device has the effects extension.
inline constexpr const char* kDefaultProviderName = "OpenAL Soft 3D";
inline constexpr const char* kReverbProviderName = "OpenAL Soft 3D + EFX Reverb";
// The most 3D samples a provider gives.
inline constexpr int kMaxProviderSamples = 28;

// Fills `out` with at most `capacity` providers of the driver, in no particular order; returns
// how many there are (at most capacity).
int ListProviders(Driver* driver, Provider** out, int capacity);
const char* ProviderName(const Provider* provider);
// False (LastError says why) when the provider cannot be opened. Opening an open one succeeds.
bool OpenProvider(Provider* provider);
// Releases every 3D sample of the provider.
void CloseProvider(Provider* provider);
bool IsProviderOpen(const Provider* provider);
// The "maximum supported samples" preference (asked for before opening, 1..28) and attribute
// (what the open provider gives).
void SetProviderMaxSamples(Provider* provider, int count);
int GetProviderMaxSamples(const Provider* provider);
// The room type of the open provider: -1 when it has no rooms; the reverb provider starts at 0.
int GetRoomType(const Provider* provider);
void SetRoomType(Provider* provider, int type);
// Speaker layout: 0 two speakers, 1 headphones, 3 four speakers.
void SetSpeakerType(Provider* provider, int type);
int GetSpeakerType(const Provider* provider);

// The listener reverb of the reverb provider: the properties of the room the listener is in.
// Gains in millibels, times in seconds, frequencies in Hz.
struct ListenerReverb
{
    uint32_t environment = 0;
    float environmentSize = 7.5f;
    float environmentDiffusion = 1.0f;
    int32_t room = -1000;
    int32_t roomHf = -100;
    int32_t roomLf = 0;
    float decayTime = 1.49f;
    float decayHfRatio = 0.83f;
    float decayLfRatio = 1.0f;
    int32_t reflections = -2602;
    float reflectionsDelay = 0.007f;
    float reflectionsPan[3] = {};
    int32_t reverb = 200;
    float reverbDelay = 0.011f;
    float reverbPan[3] = {};
    float echoTime = 0.25f;
    float echoDepth = 0.0f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float airAbsorptionHf = -5.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float roomRolloffFactor = 0.0f;
    uint32_t flags = 0x3F;  // 0x20: the high frequencies decay no longer than the air allows
};
// False when the provider is not the open reverb provider.
bool SetListenerReverb(Provider* provider, const ListenerReverb& reverb);
// The last record set (null when none was).
const ListenerReverb* GetListenerReverb(const Provider* provider);

// ---- samples ----------------------------------------------------------------------------------

enum class SampleStatus : uint8_t
{
    Idle,     // never started, or stopped
    Playing,  // started and not yet at its end
    Done,     // played to its end
};

// What a sample was given, for the game's tests and the backends.
struct SampleState
{
    bool positioned = false;         // a 3D sample of a provider; else the driver's 2D sample
    const void* data = nullptr;      // signed 16-bit mono PCM (the caller keeps it alive)
    uint32_t size = 0;               // bytes
    int rate = 22050;                // the data's own rate, Hz
    int bits = 16;
    int channels = 1;
    int playbackRate = 22050;        // Hz
    int volume = 127;
    int pan = 63;                    // 2D only
    float position[3] = {};          // 3D only, listener space
    float maxDistance = 200.0f;      // 3D only
    float minDistance = 1.0f;
    int loopStart = 0;               // samples
    int loopEnd = -1;                // samples; -1 = the end of the data
    int loopCount = 1;               // 1 once, 0 for ever, n times
    float effectsLevel = 0.0f;       // 3D only: how much of it the room's reverb takes
    SampleStatus status = SampleStatus::Idle;
};

// A 3D sample of the open provider; null when it has given all it has (or is not open).
Sample* Allocate3DSample(Provider* provider);
void Release3DSample(Sample* sample);
// The driver's 2D samples (not positioned, panned).
Sample* Allocate2DSample(Driver* driver);
void Release2DSample(Sample* sample);
// Back to the defaults above (data, loop and volumes), stopped.
void InitSample(Sample* sample);
// Sets the data's format; only 16-bit mono is played.
bool SetSampleType(Sample* sample, int bits, int channels);
// Points the sample at its data (signed 16-bit mono PCM, the caller keeps it); stops it first.
void SetSampleAddress(Sample* sample, const void* data, uint32_t size);
// Format, data and own rate at once (a 3D sample's info). False for a format that is not 16-bit
// mono PCM, a rate of 0 or no data; the sample then keeps what it had.
bool SetSampleInfo(Sample* sample, const void* data, uint32_t size, int rate, int bits, int channels);
void SetSampleVolume(Sample* sample, int volume);
void SetSamplePan(Sample* sample, int pan);
void SetSamplePlaybackRate(Sample* sample, int hz);
void SetSampleLoopBlock(Sample* sample, int start, int end);
void SetSampleLoopCount(Sample* sample, int count);
void SetSamplePosition(Sample* sample, float x, float y, float z);
void SetSampleDistances(Sample* sample, float maximum, float minimum);
void SetSampleEffectsLevel(Sample* sample, float level);
void StartSample(Sample* sample);
void StopSample(Sample* sample);
SampleStatus GetSampleStatus(Sample* sample);
const SampleState* GetSampleState(const Sample* sample);

// ---- streams ----------------------------------------------------------------------------------

enum class StreamStatus : uint8_t
{
    Stopped,  // opened, not yet started
    Playing,
    Paused,
    Done,     // played to its end
};

// Opens a WAV or MP3 file (the path as the game spells it) as a stream of the driver, stopped at
// its start. Null when the file does not open or is no sound this stand-in plays.
Stream* OpenStream(Driver* driver, const char* path);
void CloseStream(Stream* stream);
// 1 once (the default), 0 for ever, n times.
void SetStreamLoopCount(Stream* stream, int count);
// Fills what the stream needs to start at once.
void ServiceStream(Stream* stream);
void StartStream(Stream* stream);
void PauseStream(Stream* stream, bool pause);
// Positions in milliseconds from the start; a position past the end moves to the end.
void SetStreamPosition(Stream* stream, uint32_t ms);
uint32_t GetStreamPosition(Stream* stream);
uint32_t GetStreamLength(const Stream* stream);
void SetStreamVolume(Stream* stream, int volume);
void SetStreamPan(Stream* stream, int pan);
int GetStreamVolume(const Stream* stream);
int GetStreamPan(const Stream* stream);
int GetStreamLoopCount(const Stream* stream);
StreamStatus GetStreamStatus(Stream* stream);

}  // namespace snd
