// What each backend of the sound stand-in provides, and the stand-in's own records, which keep
// every value the game gave. Private to src/platform/sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/Decoder.h"
#include "platform/sound/Sound.h"

namespace snd {

struct Sample
{
    Driver* driver = nullptr;
    Provider* provider = nullptr;  // null for a 2D sample
    int32_t id = 0;
    SampleState state;
    void* backendData = nullptr;
};

struct Provider
{
    Driver* driver = nullptr;
    std::string name;
    bool reverb = false;  // the reverb provider
    bool open = false;
    int maxSamples = kMaxProviderSamples;  // the preference
    int roomType = -1;
    int speakerType = 0;
    bool hasListenerReverb = false;
    ListenerReverb listenerReverb;
    std::vector<std::unique_ptr<Sample>> samples;
    void* backendData = nullptr;
};

struct Stream
{
    Driver* driver = nullptr;
    int32_t id = 0;
    std::unique_ptr<Decoder> decoder;
    uint32_t lengthMs = 0;
    int loopCount = 1;
    int volume = 127;
    int pan = 63;
    StreamStatus status = StreamStatus::Stopped;
    uint32_t positionMs = 0;  // where it was put; the backend tells where it has got to
    void* backendData = nullptr;
};

struct Driver
{
    int rate = 0;
    int bits = 0;
    int channels = 0;
    int mixerVoices = 32;
    std::string deviceName;
    bool released = false;
    bool offersReverb = false;  // set by the backend when it opens the driver
    std::vector<std::unique_ptr<Provider>> providers;
    std::vector<std::unique_ptr<Sample>> samples2D;
    std::vector<std::unique_ptr<Stream>> streams;
    void* backendData = nullptr;  // the backend's own device and context
};

class Backend
{
public:
    virtual ~Backend() = default;

    // ---- driver -------------------------------------------------------------------------------
    // Opens the device; sets deviceName and offersReverb. False with `error` set on failure.
    virtual bool OpenDriver(Driver& driver, std::string& error) = 0;
    virtual void CloseDriver(Driver& driver) = 0;
    virtual void ReleaseDriver(Driver& driver) = 0;
    virtual bool ReacquireDriver(Driver& driver) = 0;

    // ---- providers ----------------------------------------------------------------------------
    virtual bool OpenProvider(Provider& provider, std::string& error) = 0;
    virtual void CloseProvider(Provider& provider) = 0;
    virtual void ApplyRoomType(Provider& provider) = 0;
    virtual void ApplySpeakerType(Provider& provider) = 0;
    virtual void ApplyListenerReverb(Provider& provider) = 0;

    // ---- samples ------------------------------------------------------------------------------
    virtual bool CreateSample(Sample& sample) = 0;
    virtual void DestroySample(Sample& sample) = 0;
    virtual void InitSample(Sample& sample) = 0;
    // The data, its format or its own rate changed (the sample is stopped first).
    virtual void ApplySampleData(Sample& sample) = 0;
    virtual void ApplySampleVolume(Sample& sample) = 0;
    virtual void ApplySamplePan(Sample& sample) = 0;
    virtual void ApplySampleRate(Sample& sample) = 0;
    virtual void ApplySampleLoopBlock(Sample& sample) = 0;
    virtual void ApplySampleLoopCount(Sample& sample) = 0;
    virtual void ApplySamplePosition(Sample& sample) = 0;
    virtual void ApplySampleDistances(Sample& sample) = 0;
    virtual void ApplySampleEffects(Sample& sample) = 0;
    virtual void StartSample(Sample& sample) = 0;
    virtual void StopSample(Sample& sample) = 0;
    // The status of a sample the stand-in believes playing.
    virtual SampleStatus PollSample(Sample& sample) = 0;

    // ---- streams ------------------------------------------------------------------------------
    virtual bool OpenStream(Stream& stream, std::string& error) = 0;
    virtual void CloseStream(Stream& stream) = 0;
    virtual void ApplyStreamLoopCount(Stream& stream) = 0;
    virtual void ServiceStream(Stream& stream) = 0;
    virtual void StartStream(Stream& stream) = 0;
    virtual void PauseStream(Stream& stream, bool pause) = 0;
    virtual void SeekStream(Stream& stream) = 0;  // to stream.positionMs
    virtual uint32_t StreamPosition(Stream& stream) = 0;
    virtual void ApplyStreamVolume(Stream& stream) = 0;
    virtual void ApplyStreamPan(Stream& stream) = 0;
    // The status of a stream the stand-in believes playing.
    virtual StreamStatus PollStream(Stream& stream) = 0;
};

Backend* CreateOpenAlBackend();
Backend* CreateNullBackend();

}  // namespace snd
