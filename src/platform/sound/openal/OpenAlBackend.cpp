// The OpenAL backend of the sound stand-in. No OpenAL type leaves this file.
//
// One device and context per driver. 3D samples are sources at listener-space positions (the
// listener stays at the origin facing -z); the reverb provider adds an EAX reverb effect slot that
// every 3D source sends to at its effects level. Streams are sources fed with buffers from their
// file decoder by the stand-in's own service thread.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/SoundBackend.h"

namespace snd {

namespace {

// Four buffers of 100 ms keep up to 400 ms decoded ahead. That is how long a stream survives
// without service, and also how late a pan change may be heard.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferMs = 100;
// Five visits fit into one 100 ms buffer, so a played buffer is refilled well before the other
// three run out.
constexpr auto kServicePeriod = std::chrono::milliseconds(20);

struct AlStream;

// Hangs on Driver::backendData from OpenDriver to CloseDriver. The service thread holds a plain
// pointer to it, so it may be deleted only after that thread is joined.
struct AlDriver
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool efx = false;
    bool loopPoints = false;
    bool pauseDevice = false;
    std::mutex mutex;  // guards every stream below and its source
    // Not owned: OpenStream adds an entry and CloseStream removes it before deleting the stream.
    std::vector<AlStream*> streams;
    // Atomic because the service loop reads it without taking the mutex.
    std::atomic<bool> running{false};
    std::thread service;
};

// Both ids stay 0 for a provider without reverb, and the code tests for 0 to know there is nothing
// to update, send to or delete.
struct AlProvider
{
    ALuint effect = 0;
    ALuint slot = 0;
};

struct AlSample
{
    ALuint source = 0;
    // A counted loop needs all three: the start up to the loop end, the loop block, and the rest.
    // Other samples use just the first.
    ALuint buffers[3] = {};
    // Made on the first effects level above zero; 0 until then.
    ALuint sendFilter = 0;
    // What the buffers hold, so that a sample started again with the same data and loop is not
    // uploaded again.
    const void* uploadedData = nullptr;
    uint32_t uploadedSize = 0;
    int uploadedRate = 0;
    // Upload clamps its start to 0 or more, so -1 can never match a real upload.
    int uploadedStart = -1;
    int uploadedEnd = -1;
    int uploadedCount = -1;
    int queued = 0;  // buffers the source plays through
    bool looping = false;
    bool started = false;
};

// Which file frames one queued buffer holds, so that a place in the source's queue can be turned
// back into a place in the file.
struct BufferSpan
{
    uint64_t startFrame = 0;
    uint64_t frames = 0;
};

// Each buffer is either in freeBuffers or on the source's queue. The driver's mutex guards all
// fields once the stream is in the driver's list.
struct AlStream
{
    AlDriver* driver = nullptr;
    // Borrowed from Stream::decoder, which must outlive this record because the service thread
    // reads through it.
    Decoder* decoder = nullptr;
    ALuint source = 0;
    ALuint buffers[kStreamBuffers] = {};
    std::vector<ALuint> freeBuffers;
    // Mirrors the source's own queue, oldest first; the two must gain and lose entries together or
    // StreamPosition goes wrong.
    std::deque<BufferSpan> queued;
    std::vector<int16_t> decoded;
    std::vector<int16_t> stereo;
    uint64_t nextFrame = 0;  // the file frame the next decode starts at
    // 0 repeats for ever; otherwise the total number of passes. loopsLeft counts the passes still
    // due, including the current one.
    int loopCount = 1;
    int loopsLeft = 1;
    int pan = 63;
    bool atEnd = false;     // the decoder has given its last frame
    bool wanted = false;    // started or resumed by the game
    bool paused = false;
    // Set by FillStream once the last buffer has been played out, which is later than atEnd.
    bool done = false;
};

AlDriver* Of(Driver& driver)
{
    return static_cast<AlDriver*>(driver.backendData);
}

AlSample* Of(Sample& sample)
{
    return static_cast<AlSample*>(sample.backendData);
}

AlProvider* Of(Provider& provider)
{
    return static_cast<AlProvider*>(provider.backendData);
}

AlStream* Of(Stream& stream)
{
    return static_cast<AlStream*>(stream.backendData);
}

// 100 millibels are 1 dB and 20 dB are a factor of ten in amplitude, hence the 2000: 0 gives 1.0,
// -2000 gives 0.1, and 1000 gives about 3.16. The bounds are the range the effect property
// accepts.
float MillibelsToGain(float millibels, float low, float high)
{
    return std::clamp(std::pow(10.0f, millibels / 2000.0f), low, high);
}

// ---- streams: decoding into the source's queue (driver mutex held) ----------------------------

void FillStream(AlStream& stream)
{
    ALint processed = 0;
    alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &processed);
    // A source releases its played buffers in queue order, so popping the oldest span for each one
    // keeps the mirror in step.
    while (processed-- > 0 && !stream.queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(stream.source, 1, &buffer);
        stream.freeBuffers.push_back(buffer);
        stream.queued.pop_front();
    }
    Decoder& decoder = *stream.decoder;
    const int channels = decoder.Channels();
    // At 22050 Hz this is 2205 frames. The floor of 1 matters for rates below 10, where a request
    // for 0 frames would look like the end of the file.
    const size_t chunk = size_t(std::max(decoder.Rate() * kStreamBufferMs / 1000, 1));
    while (!stream.freeBuffers.empty() && !stream.atEnd) {
        stream.decoded.resize(chunk * size_t(channels));
        const size_t got = decoder.Read(stream.decoded.data(), chunk);
        if (got == 0) {
            // With loopCount 3, loopsLeft goes 3, 2, 1: the file is rewound twice and heard three
            // times.
            const bool again = stream.loopCount == 0 || stream.loopsLeft > 1;
            // A file without frames would otherwise be rewound and read again for ever inside this
            // loop, with the mutex held.
            if (!again || decoder.Frames() == 0) {
                stream.atEnd = true;
                break;
            }
            if (stream.loopCount != 0)
                --stream.loopsLeft;
            decoder.Seek(0);
            stream.nextFrame = 0;
            // No buffer has been taken yet, so the same free buffer is filled from the start of
            // the file and the loop follows without a gap in the queue.
            continue;
        }
        // Every stream is played as stereo with the pan as a balance between the two sides.
        const float left = std::min(1.0f, float(127 - stream.pan) / 64.0f);
        // Turning to one side only lowers the other: pan 63 gives 1 and 1, pan 95 gives left 0.5
        // and right 1, pan 0 gives left 1 and right 0. The cap at 1 also keeps the products within
        // 16 bits.
        const float right = std::min(1.0f, float(stream.pan) / 63.0f);
        stream.stereo.resize(got * 2);
        for (size_t i = 0; i < got; ++i) {
            const int16_t l = stream.decoded[i * size_t(channels)];
            // A mono file feeds the same value to both sides.
            const int16_t r = channels > 1 ? stream.decoded[i * size_t(channels) + 1] : l;
            stream.stereo[i * 2] = int16_t(float(l) * left);
            stream.stereo[i * 2 + 1] = int16_t(float(r) * right);
        }
        const ALuint buffer = stream.freeBuffers.back();
        stream.freeBuffers.pop_back();
        // alBufferData copies the samples, so the stereo vector can be reused for the next buffer
        // at once.
        alBufferData(buffer, AL_FORMAT_STEREO16, stream.stereo.data(), ALsizei(got * 2 * sizeof(int16_t)),
                     decoder.Rate());
        alSourceQueueBuffers(stream.source, 1, &buffer);
        // The span takes the start frame before nextFrame moves on, and got may be short at the
        // end of the file.
        stream.queued.push_back(BufferSpan{stream.nextFrame, got});
        stream.nextFrame += got;
    }
    // A stream that is not started, or is paused, still gets its buffers filled above, so it can
    // begin without waiting for the decoder.
    if (!stream.wanted || stream.paused)
        return;
    ALint state = 0;
    alGetSourcei(stream.source, AL_SOURCE_STATE, &state);
    // Covers a fresh source, a paused one being resumed, and one that stopped because its queue
    // ran out. The stream counts as done only when the queue is empty too, so the last buffers are
    // heard to their end.
    if (state != AL_PLAYING) {
        if (!stream.queued.empty())
            alSourcePlay(stream.source);  // started, or ran dry and caught up again
        else if (stream.atEnd)
            stream.done = true;
    }
}

// Drops everything queued without touching the decoder. Stopping first lets the whole queue be
// detached in one step, after which all the buffers are free again. The caller holds the driver
// mutex.
void EmptyStream(AlStream& stream)
{
    alSourceStop(stream.source);
    alSourcei(stream.source, AL_BUFFER, 0);
    stream.queued.clear();
    stream.freeBuffers.assign(stream.buffers, stream.buffers + kStreamBuffers);
}

void ServiceLoop(AlDriver* driver)
{
    while (driver->running.load()) {
        {
            std::lock_guard<std::mutex> lock(driver->mutex);
            // Streams that are idle, paused or done are skipped, so the thread does not decode for
            // them.
            for (AlStream* stream : driver->streams)
                if (stream->wanted && !stream->paused && !stream->done)
                    FillStream(*stream);
        }
        // Sleeps outside the lock's scope, so that calls from the game can take the mutex between
        // rounds.
        std::this_thread::sleep_for(kServicePeriod);
    }
}

// ---- samples ----------------------------------------------------------------------------------

void ApplyPosition(AlSample& al, const SampleState& state)
{
    if (state.positioned) {
        // OpenAL has y up and -z ahead, so the sample's third coordinate becomes height and its
        // second becomes depth: (1, 2, 3) is sent as (1, 3, -2).
        alSource3f(al.source, AL_POSITION, state.position[0], state.position[2], -state.position[1]);
    } else {
        // The pan turns the sound round the listener: 0 hard left, 127 hard right.
        const float side = state.pan < 63 ? float(state.pan - 63) / 63.0f : float(state.pan - 63) / 64.0f;
        // Up to a quarter turn either way on a circle of radius 1: pan 0 lands at (-1, 0, 0), 63
        // at (0, 0, -1) straight ahead, and 127 at (1, 0, 0). The two divisors in side make both
        // ends exact.
        const float angle = side * 1.5707964f;
        alSource3f(al.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
    }
}

// Pitch is the ratio of the wanted rate to the data's own: 11025 over 22050 plays at 0.5. Without
// a data rate it is 1, and the clamp keeps it above zero, as OpenAL requires.
void ApplyPitch(AlSample& al, const SampleState& state)
{
    const float pitch = state.rate > 0 ? float(state.playbackRate) / float(state.rate) : 1.0f;
    alSourcef(al.source, AL_PITCH, std::clamp(pitch, 0.01f, 16.0f));
}

// Puts the sample's data into its buffers as its loop asks: once; for ever between the loop
// points; or up to the loop end, the loop block count - 1 more times, then the rest.
void Upload(AlDriver& driver, AlSample& al, const SampleState& state)
{
    // The data is 16-bit mono, so two bytes make a frame and an odd last byte is left out.
    const int frames = int(state.size / 2);
    // A negative loop end, or one past the data, means the end of the data.
    const int end = (state.loopEnd < 0 || state.loopEnd > frames) ? frames : state.loopEnd;
    // Keeps at least one frame between start and end when there is data, so the block is never
    // empty or reversed.
    const int start = std::clamp(state.loopStart, 0, std::max(end - 1, 0));
    const int count = state.loopCount;
    // OpenAL refuses new data for a buffer that a source still holds, so the source is stopped and
    // detached before any fill.
    alSourceStop(al.source);
    alSourcei(al.source, AL_BUFFER, 0);
    al.looping = false;
    al.queued = 0;
    const int16_t* pcm = static_cast<const int16_t*>(state.data);
    auto fill = [&](ALuint buffer, int from, int to) {
        alBufferData(buffer, AL_FORMAT_MONO16, pcm + from, ALsizei((to - from) * 2), state.rate);
    };
    // Compares the address, not the content, of the data. ApplySampleData clears uploadedData so
    // that new content at an old address is still uploaded.
    const bool same = al.uploadedData == state.data && al.uploadedSize == state.size && al.uploadedRate == state.rate &&
                      al.uploadedStart == start && al.uploadedEnd == end && al.uploadedCount == count;
    // Plays straight through once. A loop end of 0 or an empty sample also comes here, as there is
    // no block to repeat.
    if (count == 1 || end <= 0 || (count > 1 && end <= start)) {
        if (!same)
            fill(al.buffers[0], 0, frames);
        alSourcei(al.source, AL_BUFFER, ALint(al.buffers[0]));
        al.queued = 1;
    } else if (count == 0) {
        if (!same) {
            fill(al.buffers[0], 0, frames);
            // A loop over the whole sample needs no points. Where the extension is missing, the
            // whole sample repeats instead of the block.
            if (driver.loopPoints && (start > 0 || end < frames)) {
                const ALint points[2] = {start, end};
                alBufferiv(al.buffers[0], AL_LOOP_POINTS_SOFT, points);
            }
        }
        alSourcei(al.source, AL_BUFFER, ALint(al.buffers[0]));
        al.looping = true;
        al.queued = 1;
    } else {
        if (!same) {
            // With 1000 frames, start 200, end 600 and count 3, the buffers hold 0-600, 200-600
            // and 600-1000. The middle one is queued twice, so the block is heard three times
            // before the rest plays.
            fill(al.buffers[0], 0, end);
            fill(al.buffers[1], start, end);
            if (end < frames)
                fill(al.buffers[2], end, frames);
        }
        alSourceQueueBuffers(al.source, 1, &al.buffers[0]);
        // Starts at 1 because the first buffer already contains one pass of the block. One buffer
        // may stand in the queue many times, so the repeats need no extra upload.
        for (int i = 1; i < count; ++i)
            alSourceQueueBuffers(al.source, 1, &al.buffers[1]);
        if (end < frames)
            alSourceQueueBuffers(al.source, 1, &al.buffers[2]);
        al.queued = 1;
    }
    // Must be turned off for counted loops, as a looping source would repeat its entire queue. It
    // is set each time because the last start may have left it on.
    alSourcei(al.source, AL_LOOPING, al.looping ? AL_TRUE : AL_FALSE);
    al.uploadedData = state.data;
    al.uploadedSize = state.size;
    al.uploadedRate = state.rate;
    al.uploadedStart = start;
    al.uploadedEnd = end;
    al.uploadedCount = count;
}

class OpenAlBackend final : public Backend
{
public:
    // ---- driver -------------------------------------------------------------------------------

    bool OpenDriver(Driver& driver, std::string& error) override
    {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device) {
            error = "no sound device opens";
            return false;
        }
        auto al = std::make_unique<AlDriver>();
        al->device = device;
        al->efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
        al->pauseDevice = alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE;
        // Name and value pairs closed by a zero. The source counts are requests to the device:
        // mono ones for samples, stereo ones for streams.
        std::vector<ALCint> attributes = {ALC_FREQUENCY, driver.rate, ALC_MONO_SOURCES, driver.mixerVoices,
                                          ALC_STEREO_SOURCES, 4};
        if (al->efx) {
            attributes.push_back(ALC_MAX_AUXILIARY_SENDS);
            // One send per source is enough, since ApplySampleEffects uses send 0 only.
            attributes.push_back(1);
        }
        attributes.push_back(0);
        al->context = alcCreateContext(device, attributes.data());
        // The al calls further down act on the current context, so it is made current before any
        // of them. On failure the context goes before its device.
        if (!al->context || !alcMakeContextCurrent(al->context)) {
            if (al->context)
                alcDestroyContext(al->context);
            alcCloseDevice(device);
            error = "the sound device gives no context";
            return false;
        }
        al->loopPoints = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
        // Under this model a source at twice its reference distance plays at half gain (with
        // rolloff 1), and past the maximum distance it gets no quieter.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        driver.deviceName = name ? name : "";
        driver.offersReverb = al->efx;
        // Set before the thread starts, because the loop would otherwise find it false and end at
        // once.
        al->running = true;
        al->service = std::thread(ServiceLoop, al.get());
        // Ownership passes to the driver record; the heap address given to the thread does not
        // change.
        driver.backendData = al.release();
        return true;
    }

    void CloseDriver(Driver& driver) override
    {
        AlDriver* al = Of(driver);
        if (!al)
            return;
        // The thread must be gone before the context is, because it makes al calls and locks a
        // mutex that lives in al. Joining may wait out one sleep of 20 ms.
        al->running = false;
        if (al->service.joinable())
            al->service.join();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(al->context);
        alcCloseDevice(al->device);
        delete al;
        driver.backendData = nullptr;
    }

    // Pausing the device freezes all its sources in place. Without that extension the listener is
    // muted instead, and sounds keep running unheard. ReacquireDriver must undo the same choice,
    // so both test pauseDevice.
    void ReleaseDriver(Driver& driver) override
    {
        AlDriver* al = Of(driver);
        if (al->pauseDevice)
            alcDevicePauseSOFT(al->device);
        else
            alListenerf(AL_GAIN, 0.0f);
    }

    bool ReacquireDriver(Driver& driver) override
    {
        AlDriver* al = Of(driver);
        if (al->pauseDevice)
            alcDeviceResumeSOFT(al->device);
        else
            alListenerf(AL_GAIN, 1.0f);
        return true;
    }

    // ---- providers ----------------------------------------------------------------------------

    bool OpenProvider(Provider& provider, std::string& error) override
    {
        auto al = std::make_unique<AlProvider>();
        if (provider.reverb) {
            if (!Of(*provider.driver)->efx) {
                error = "the device has no effects";
                return false;
            }
            // OpenAL holds an error until it is read, so an old one is cleared first. The single
            // check below then covers all the calls in between.
            alGetError();
            alGenEffects(1, &al->effect);
            alEffecti(al->effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
            alGenAuxiliaryEffectSlots(1, &al->slot);
            alAuxiliaryEffectSloti(al->slot, AL_EFFECTSLOT_EFFECT, ALint(al->effect));
            if (alGetError() != AL_NO_ERROR) {
                // An id still at 0 was never made, so only what exists is deleted.
                if (al->slot)
                    alDeleteAuxiliaryEffectSlots(1, &al->slot);
                if (al->effect)
                    alDeleteEffects(1, &al->effect);
                error = "the device gives no reverb";
                return false;
            }
        }
        provider.backendData = al.release();
        return true;
    }

    // A slot that a source still sends to cannot be deleted, so the provider's samples have to be
    // destroyed or disconnected first.
    void CloseProvider(Provider& provider) override
    {
        AlProvider* al = Of(provider);
        if (!al)
            return;
        if (al->slot) {
            alAuxiliaryEffectSloti(al->slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            alDeleteAuxiliaryEffectSlots(1, &al->slot);
        }
        if (al->effect)
            alDeleteEffects(1, &al->effect);
        delete al;
        provider.backendData = nullptr;
    }

    // The room of the reverb provider is shaped only by its listener reverb.
    void ApplyRoomType(Provider&) override {}
    // The device mixes for the output it found; the layout is kept for the game only.
    void ApplySpeakerType(Provider&) override {}

    // Copies the whole listener reverb into the effect. Values are clamped to the ranges EFX
    // defines, because OpenAL rejects one outside its range and keeps the old setting.
    void ApplyListenerReverb(Provider& provider) override
    {
        AlProvider* al = Of(provider);
        if (!al || !al->effect)
            return;
        const ListenerReverb& r = provider.listenerReverb;
        const ALuint e = al->effect;
        const float size = std::clamp(r.environmentSize, 1.0f, 100.0f);
        // Density grows with the cube of the size: size 1 gives 0.0625, size 2 gives 0.5, and from
        // about 2.52 upwards it stays at 1.
        alEffectf(e, AL_EAXREVERB_DENSITY, std::clamp(size * size * size / 16.0f, 0.0f, 1.0f));
        alEffectf(e, AL_EAXREVERB_DIFFUSION, std::clamp(r.environmentDiffusion, 0.0f, 1.0f));
        alEffectf(e, AL_EAXREVERB_GAIN, MillibelsToGain(float(r.room), 0.0f, 1.0f));
        alEffectf(e, AL_EAXREVERB_GAINHF, MillibelsToGain(float(r.roomHf), 0.0f, 1.0f));
        alEffectf(e, AL_EAXREVERB_GAINLF, MillibelsToGain(float(r.roomLf), 0.0f, 1.0f));
        alEffectf(e, AL_EAXREVERB_DECAY_TIME, std::clamp(r.decayTime, 0.1f, 20.0f));
        alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, std::clamp(r.decayHfRatio, 0.1f, 2.0f));
        alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, std::clamp(r.decayLfRatio, 0.1f, 2.0f));
        // These gains may amplify: the cap of 3.16 is about +10 dB, and the 10.0 for the late
        // reverb is +20 dB.
        alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, MillibelsToGain(float(r.reflections), 0.0f, 3.16f));
        alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, std::clamp(r.reflectionsDelay, 0.0f, 0.3f));
        alEffectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, r.reflectionsPan);
        alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, MillibelsToGain(float(r.reverb), 0.0f, 10.0f));
        alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, std::clamp(r.reverbDelay, 0.0f, 0.1f));
        alEffectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, r.reverbPan);
        alEffectf(e, AL_EAXREVERB_ECHO_TIME, std::clamp(r.echoTime, 0.075f, 0.25f));
        alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, std::clamp(r.echoDepth, 0.0f, 1.0f));
        alEffectf(e, AL_EAXREVERB_MODULATION_TIME, std::clamp(r.modulationTime, 0.04f, 4.0f));
        alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, std::clamp(r.modulationDepth, 0.0f, 1.0f));
        // The range is narrow: -5 millibels gives about 0.994, and anything from about -100 down
        // is held at 0.892.
        alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, MillibelsToGain(r.airAbsorptionHf, 0.892f, 1.0f));
        alEffectf(e, AL_EAXREVERB_HFREFERENCE, std::clamp(r.hfReference, 1000.0f, 20000.0f));
        alEffectf(e, AL_EAXREVERB_LFREFERENCE, std::clamp(r.lfReference, 20.0f, 1000.0f));
        alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, std::clamp(r.roomRolloffFactor, 0.0f, 10.0f));
        // Bit 0x20 is the one bit of flags that is read here.
        alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, (r.flags & 0x20) ? AL_TRUE : AL_FALSE);
        // The slot takes the changed effect only when the effect is set on it again.
        alAuxiliaryEffectSloti(al->slot, AL_EFFECTSLOT_EFFECT, ALint(e));
    }

    // ---- samples ------------------------------------------------------------------------------

    bool CreateSample(Sample& sample) override
    {
        auto al = std::make_unique<AlSample>();
        // Clears any older error so that the checks below speak for this sample alone. On failure
        // backendData is left unset and what was made is deleted.
        alGetError();
        alGenSources(1, &al->source);
        if (alGetError() != AL_NO_ERROR)
            return false;
        alGenBuffers(3, al->buffers);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &al->source);
            return false;
        }
        if (sample.state.positioned) {
            alSourcei(al->source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(al->source, AL_ROLLOFF_FACTOR, 1.0f);
        } else {
            // A 2D sample moves with the listener and has no rolloff, so its place on the pan
            // circle changes direction and never loudness.
            alSourcei(al->source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(al->source, AL_ROLLOFF_FACTOR, 0.0f);
        }
        // Must come before the calls below, which find the source through backendData.
        sample.backendData = al.release();
        ApplySampleVolume(sample);
        ApplySampleDistances(sample);
        ApplySamplePosition(sample);
        return true;
    }

    void DestroySample(Sample& sample) override
    {
        AlSample* al = Of(sample);
        if (!al)
            return;
        alSourceStop(al->source);
        alSourcei(al->source, AL_BUFFER, 0);
        if (al->sendFilter)
            alDeleteFilters(1, &al->sendFilter);
        // A buffer still held by a source cannot be deleted, so the source is stopped, detached
        // and deleted first.
        alDeleteSources(1, &al->source);
        alDeleteBuffers(3, al->buffers);
        delete al;
        sample.backendData = nullptr;
    }

    // Sends the stored volume, position, distances and effects level again. Data, pitch and loops
    // are left to ApplySampleData and StartSample.
    void InitSample(Sample& sample) override
    {
        ApplySampleVolume(sample);
        ApplySamplePosition(sample);
        ApplySampleDistances(sample);
        ApplySampleEffects(sample);
    }

    // Only detaches and forgets the old data; the upload waits for StartSample, when the loop is
    // known too. The caller's memory therefore has to stay valid until the sample is started.
    void ApplySampleData(Sample& sample) override
    {
        AlSample* al = Of(sample);
        alSourceStop(al->source);
        alSourcei(al->source, AL_BUFFER, 0);
        al->uploadedData = nullptr;
        al->started = false;
        ApplyPitch(*al, sample.state);
    }

    void ApplySampleVolume(Sample& sample) override
    {
        // Maps 0-127 linearly to 0-1, so 127 is full gain and 64 is about 0.5.
        alSourcef(Of(sample)->source, AL_GAIN, float(sample.state.volume) / 127.0f);
    }

    void ApplySamplePan(Sample& sample) override { ApplyPosition(*Of(sample), sample.state); }
    void ApplySampleRate(Sample& sample) override { ApplyPitch(*Of(sample), sample.state); }
    // Loops take effect when the sample starts.
    void ApplySampleLoopBlock(Sample&) override {}
    void ApplySampleLoopCount(Sample&) override {}
    void ApplySamplePosition(Sample& sample) override { ApplyPosition(*Of(sample), sample.state); }

    void ApplySampleDistances(Sample& sample) override
    {
        if (!sample.state.positioned)
            return;
        AlSample* al = Of(sample);
        // The floor of 0.1 keeps a zero or negative distance out of the attenuation formula.
        alSourcef(al->source, AL_REFERENCE_DISTANCE, std::max(sample.state.minDistance, 0.1f));
        alSourcef(al->source, AL_MAX_DISTANCE, std::max(sample.state.maxDistance, 0.1f));
    }

    // Does nothing for a 2D sample, a closed provider or one without a reverb slot. Otherwise it
    // sets how much of the sample reaches the slot; the direct sound is not changed.
    void ApplySampleEffects(Sample& sample) override
    {
        if (!sample.state.positioned || !sample.provider || !sample.provider->open)
            return;
        AlProvider* provider = Of(*sample.provider);
        AlSample* al = Of(sample);
        if (!provider || !provider->slot)
            return;
        if (sample.state.effectsLevel <= 0.0f) {
            // At zero the send is cut altogether rather than fed with silence.
            alSource3i(al->source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
            return;
        }
        if (!al->sendFilter) {
            alGenFilters(1, &al->sendFilter);
            alFilteri(al->sendFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilterf(al->sendFilter, AL_LOWPASS_GAINHF, 1.0f);
        }
        alFilterf(al->sendFilter, AL_LOWPASS_GAIN, sample.state.effectsLevel);
        // A source takes a copy of the filter's settings when it is attached, so a changed gain is
        // heard only after attaching the filter again.
        alSource3i(al->source, AL_AUXILIARY_SEND_FILTER, ALint(provider->slot), 0, ALint(al->sendFilter));
    }

    void StartSample(Sample& sample) override
    {
        AlSample* al = Of(sample);
        // Also stops and detaches the source, so a sample that is already playing begins again
        // from its first frame.
        Upload(*Of(*sample.driver), *al, sample.state);
        ApplyPitch(*al, sample.state);
        alSourcePlay(al->source);
        al->started = true;
    }

    void StopSample(Sample& sample) override
    {
        AlSample* al = Of(sample);
        alSourceStop(al->source);
        al->started = false;
    }

    // Once a source has stopped, started tells the reasons apart: it is still true when the sound
    // ran out (Done), and StopSample clears it (Idle).
    SampleStatus PollSample(Sample& sample) override
    {
        AlSample* al = Of(sample);
        ALint state = 0;
        alGetSourcei(al->source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED)
            return SampleStatus::Playing;
        return al->started ? SampleStatus::Done : SampleStatus::Idle;
    }

    // ---- streams ------------------------------------------------------------------------------

    bool OpenStream(Stream& stream, std::string& error) override
    {
        AlDriver* driver = Of(*stream.driver);
        auto al = std::make_unique<AlStream>();
        al->driver = driver;
        // Only borrowed: stream.decoder has to stay alive until CloseStream has returned.
        al->decoder = stream.decoder.get();
        alGetError();
        alGenSources(1, &al->source);
        if (alGetError() != AL_NO_ERROR) {
            error = "no more streams can be made";
            return false;
        }
        alGenBuffers(kStreamBuffers, al->buffers);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &al->source);
            error = "no more streams can be made";
            return false;
        }
        alSourcei(al->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(al->source, AL_ROLLOFF_FACTOR, 0.0f);
        alSource3f(al->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        // All buffers begin free. Nothing is decoded here; the first fill comes from
        // ServiceStream, StartStream or SeekStream.
        al->freeBuffers.assign(al->buffers, al->buffers + kStreamBuffers);
        al->loopCount = al->loopsLeft = stream.loopCount;
        al->pan = stream.pan;
        // Until this point no other thread knows the stream, so only the entry into the shared
        // list needs the lock.
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->streams.push_back(al.get());
        stream.backendData = al.release();
        return true;
    }

    void CloseStream(Stream& stream) override
    {
        AlStream* al = Of(stream);
        if (!al)
            return;
        AlDriver* driver = al->driver;
        {
            std::lock_guard<std::mutex> lock(driver->mutex);
            // Once off the list, the service thread cannot reach the stream, so the deletions can
            // follow outside the lock.
            driver->streams.erase(std::remove(driver->streams.begin(), driver->streams.end(), al),
                                  driver->streams.end());
            EmptyStream(*al);
        }
        alDeleteSources(1, &al->source);
        alDeleteBuffers(kStreamBuffers, al->buffers);
        delete al;
        stream.backendData = nullptr;
    }

    void ApplyStreamLoopCount(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        // Begins the count afresh with the current pass included: setting 2 in the middle of a
        // pass gives the rest of it and one more.
        al->loopCount = al->loopsLeft = stream.loopCount;
    }

    void ServiceStream(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        FillStream(*al);
    }

    // Goes on from wherever the decoder stands and does not rewind; SeekStream does that. Filling
    // here lets the sound begin without waiting for the service thread.
    void StartStream(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        al->wanted = true;
        al->paused = false;
        al->done = false;
        FillStream(*al);
    }

    void PauseStream(Stream& stream, bool pause) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        if (pause) {
            // The flag is needed besides pausing the source: FillStream restarts any wanted source
            // that is not playing.
            al->paused = true;
            alSourcePause(al->source);
        } else {
            // Resuming also marks the stream as wanted, so a stream that was never started begins
            // to play.
            al->wanted = true;
            al->paused = false;
            FillStream(*al);
        }
    }

    void SeekStream(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        // Old audio is thrown away before the decoder moves, and with the queue empty all the
        // buffers can be filled from the new place.
        EmptyStream(*al);
        // 1500 ms at 44100 Hz is frame 66150. The product is taken in 64 bits, as it would soon
        // overflow 32.
        const uint64_t frame = uint64_t(stream.positionMs) * uint64_t(al->decoder->Rate()) / 1000;
        al->decoder->Seek(frame);
        al->nextFrame = std::min(frame, al->decoder->Frames());
        // The new place has data to give again and a full set of loops, so a finished stream can
        // play once more.
        al->atEnd = false;
        al->done = false;
        al->loopsLeft = al->loopCount;
        FillStream(*al);
    }

    // Finds the file position being heard, which lies behind nextFrame by whatever is still
    // queued.
    uint32_t StreamPosition(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        uint64_t frame = al->nextFrame;
        if (al->done)
            frame = al->decoder->Frames();
        else if (!al->queued.empty()) {
            ALint offset = 0;
            alGetSourcei(al->source, AL_SAMPLE_OFFSET, &offset);
            uint64_t left = uint64_t(std::max(offset, 0));
            // Used when the offset lies past all the spans: the end of the newest one.
            frame = al->queued.back().startFrame + al->queued.back().frames;
            // The offset counts from the oldest queued buffer, so whole spans are subtracted until
            // one contains it. With spans {88200, 1000} and {0, 4410} after a loop, offset 1500
            // leaves 500 in the second, which is frame 500 or 11 ms at 44100 Hz.
            for (const BufferSpan& span : al->queued) {
                if (left < span.frames) {
                    frame = span.startFrame + left;
                    break;
                }
                left -= span.frames;
            }
        }
        const int rate = std::max(al->decoder->Rate(), 1);
        return uint32_t(frame * 1000 / uint64_t(rate));
    }

    void ApplyStreamVolume(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        alSourcef(al->source, AL_GAIN, float(stream.volume) / 127.0f);
    }

    void ApplyStreamPan(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        al->pan = stream.pan;  // the buffers decoded from now on
    }

    StreamStatus PollStream(Stream& stream) override
    {
        AlStream* al = Of(stream);
        std::lock_guard<std::mutex> lock(al->driver->mutex);
        // Brings the queue up to date first, so that an end reached since the last service round
        // is noticed now. A paused stream is left alone and reported as Playing.
        if (!al->done && al->wanted && !al->paused)
            FillStream(*al);
        return al->done ? StreamStatus::Done : StreamStatus::Playing;
    }
};

}  // namespace

// Opens no device yet; that happens in OpenDriver. The receiver owns the object and has to delete
// it.
Backend* CreateOpenAlBackend()
{
    return new OpenAlBackend();
}

}  // namespace snd
