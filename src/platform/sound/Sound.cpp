/*
 * Checks and clamps what callers pass, stores the result in the driver, provider, sample or stream
 * object, then hands that object to the one active backend, which reads the stored values. A
 * backend must be started before a driver can open. Drivers own their providers, 2D samples and
 * streams, and providers own their 3D samples, so callers hold raw pointers that die with a
 * release or close. Playing status is kept here and refreshed by polling the backend when someone
 * asks for it. Most calls quietly do nothing on a null handle or without a backend.
 */
#include "platform/sound/Sound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/sound/SoundBackend.h"

namespace snd {

namespace {

// Null means not started, which nearly every function below tests before doing work.
std::unique_ptr<Backend> gBackend;
BackendKind gKind = BackendKind::Null;
std::string gLastError;
int gMixerVoices = 32;
int32_t gNextSampleId = 1;
int32_t gNextStreamId = 1;

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// Keeps only the newest text. A later success does not clear it, so it means something only right
// after a call that reported failure; StartupWith empties it.
void Fail(const std::string& text)
{
    gLastError = text;
}

bool Usable(const Sample* sample)
{
    return sample && gBackend;
}

bool Usable(const Stream* stream)
{
    return stream && gBackend;
}

// Erasing the unique_ptr frees the object, so `item` dangles afterwards. Only pointer values are
// compared, and an item that is not in the list leaves it unchanged.
template <typename T>
void EraseOwned(std::vector<std::unique_ptr<T>>& list, const T* item)
{
    list.erase(std::remove_if(list.begin(), list.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; }),
               list.end());
}

void AddProvider(Driver& driver, const char* name, bool reverb)
{
    auto provider = std::make_unique<Provider>();
    // The back pointer lets Allocate3DSample reach the driver from a provider alone.
    provider->driver = &driver;
    provider->name = name;
    provider->reverb = reverb;
    driver.providers.push_back(std::move(provider));
}

// A null provider makes a 2D sample owned by the driver; otherwise the provider owns it. The id
// and the positioned flag are set before the backend sees the sample, and a sample the backend
// refuses is freed here without entering any list.
Sample* MakeSample(Driver* driver, Provider* provider)
{
    auto sample = std::make_unique<Sample>();
    sample->driver = driver;
    sample->provider = provider;
    sample->id = gNextSampleId++;
    sample->state.positioned = provider != nullptr;
    if (!gBackend->CreateSample(*sample)) {
        Fail("no more samples can be made");
        return nullptr;
    }
    // The raw pointer is taken first because the move into the owning list leaves `sample` null.
    Sample* made = sample.get();
    if (provider)
        provider->samples.push_back(std::move(sample));
    else
        driver->samples2D.push_back(std::move(sample));
    return made;
}

// Ends only the backend's side. The object itself stays allocated until the caller erases it from,
// or clears, the list that owns it.
void DestroySample(Sample* sample)
{
    gBackend->StopSample(*sample);
    gBackend->DestroySample(*sample);
}

}  // namespace

// ---- system -----------------------------------------------------------------------------------

bool Startup()
{
    // Only the exact lower-case word "null" picks the null backend; an unset variable or any other
    // text gives OpenAL.
    const char* choice = std::getenv("KRV3_SOUND_BACKEND");
    if (choice && std::strcmp(choice, "null") == 0)
        return StartupWith(BackendKind::Null);
    return StartupWith(BackendKind::OpenAl);
}

bool StartupWith(BackendKind kind)
{
    // The old backend is destroyed before the new one is created, so two never exist together.
    // This also puts the mixer voices back to 32, so a preference has to be set after startup and
    // before a driver opens.
    Shutdown();
    gBackend.reset(kind == BackendKind::OpenAl ? CreateOpenAlBackend() : CreateNullBackend());
    gKind = kind;
    gLastError.clear();
    gNextSampleId = 1;
    gNextStreamId = 1;
    return true;
}

void Shutdown()
{
    gBackend.reset();
    gMixerVoices = 32;
}

// Still gives the last kind chosen after Shutdown, and Null before any startup; IsStarted tells
// whether a backend is there.
BackendKind CurrentBackend()
{
    return gKind;
}

bool IsStarted()
{
    return gBackend != nullptr;
}

const char* LastError()
{
    // The pointer goes into the stored string, so copy the text if it must outlive the next
    // failure or startup.
    return gLastError.c_str();
}

void SetPreference(Preference preference, int value)
{
    // Clamped to 1..256, so 0 becomes 1 and 1000 becomes 256. An open driver keeps the count it
    // copied when it opened.
    if (preference == Preference::MixerVoices)
        gMixerVoices = Clamp(value, 1, 256);
}

int GetPreference(Preference preference)
{
    return preference == Preference::MixerVoices ? gMixerVoices : 0;
}

// ---- the digital driver -----------------------------------------------------------------------

Driver* OpenDigitalDriver(int rate, int bits, int channels)
{
    if (!gBackend) {
        Fail("the sound system is not started");
        return nullptr;
    }
    if (rate <= 0 || (bits != 8 && bits != 16) || channels < 1 || channels > 2) {
        Fail("the driver's format is not one that plays");
        return nullptr;
    }
    auto driver = std::make_unique<Driver>();
    driver->rate = rate;
    driver->bits = bits;
    driver->channels = channels;
    driver->mixerVoices = gMixerVoices;
    std::string error;
    // The format and voice count are filled in before this call so the backend can read them. The
    // providers are added after it, because offersReverb is looked at only once the device is
    // open.
    if (!gBackend->OpenDriver(*driver, error)) {
        Fail(error.empty() ? "no sound device opens" : error);
        return nullptr;
    }
    AddProvider(*driver, kDefaultProviderName, false);
    if (driver->offersReverb)
        AddProvider(*driver, kReverbProviderName, true);
    // Ownership passes to the caller as a raw pointer; CloseDigitalDriver is what deletes it.
    return driver.release();
}

void CloseDigitalDriver(Driver* driver)
{
    if (!driver)
        return;
    // Everything made on the driver is taken down before the driver's own backend part: streams,
    // then 2D samples, then providers with their 3D samples. Without a backend only the memory is
    // freed.
    if (gBackend) {
        for (auto& stream : driver->streams)
            gBackend->CloseStream(*stream);
        driver->streams.clear();
        for (auto& sample : driver->samples2D)
            DestroySample(sample.get());
        driver->samples2D.clear();
        for (auto& provider : driver->providers)
            CloseProvider(provider.get());
        gBackend->CloseDriver(*driver);
    }
    delete driver;
}

const char* DriverDeviceName(const Driver* driver)
{
    return driver ? driver->deviceName.c_str() : "";
}

void ReleaseDigitalDriver(Driver* driver)
{
    if (!driver || !gBackend || driver->released)
        return;
    gBackend->ReleaseDriver(*driver);
    driver->released = true;
}

bool ReacquireDigitalDriver(Driver* driver)
{
    if (!driver || !gBackend)
        return false;
    // A driver that was never released counts as success, so callers may ask without checking
    // first.
    if (!driver->released)
        return true;
    // On failure the driver stays marked released, so a later call tries the device again.
    if (!gBackend->ReacquireDriver(*driver)) {
        Fail("the sound device cannot be taken back");
        return false;
    }
    driver->released = false;
    return true;
}

bool IsDigitalDriverReleased(const Driver* driver)
{
    return driver && driver->released;
}

// ---- 3D providers -----------------------------------------------------------------------------

int ListProviders(Driver* driver, Provider** out, int capacity)
{
    if (!driver || !out || capacity <= 0)
        return 0;
    int count = 0;
    for (auto& provider : driver->providers) {
        if (count == capacity)
            break;
        out[count++] = provider.get();
    }
    return count;
}

const char* ProviderName(const Provider* provider)
{
    return provider ? provider->name.c_str() : "";
}

bool OpenProvider(Provider* provider)
{
    if (!provider || !gBackend) {
        Fail("no provider");
        return false;
    }
    if (provider->open)
        return true;
    std::string error;
    if (!gBackend->OpenProvider(*provider, error)) {
        Fail(error.empty() ? "the provider does not open" : error);
        return false;
    }
    provider->open = true;
    // Each opening starts afresh: room 0 with reverb, -1 without. The -1 is also what makes
    // SetRoomType refuse a provider that has no rooms.
    provider->roomType = provider->reverb ? 0 : -1;
    provider->hasListenerReverb = false;
    return true;
}

void CloseProvider(Provider* provider)
{
    // Closing a provider that is not open does nothing, so CloseDigitalDriver can call this on
    // each one without checking.
    if (!provider || !gBackend || !provider->open)
        return;
    for (auto& sample : provider->samples)
        DestroySample(sample.get());
    provider->samples.clear();
    gBackend->CloseProvider(*provider);
    provider->open = false;
}

bool IsProviderOpen(const Provider* provider)
{
    return provider && provider->open;
}

// Works on a closed provider too, and clamps to 1..28: 0 becomes 1 and 64 becomes 28. Lowering it
// below the number of live samples frees none; it only stops new ones.
void SetProviderMaxSamples(Provider* provider, int count)
{
    if (provider)
        provider->maxSamples = Clamp(count, 1, kMaxProviderSamples);
}

int GetProviderMaxSamples(const Provider* provider)
{
    if (!provider || !provider->open)
        return 0;
    return provider->maxSamples;
}

int GetRoomType(const Provider* provider)
{
    if (!provider || !provider->open)
        return -1;
    return provider->roomType;
}

void SetRoomType(Provider* provider, int type)
{
    if (!provider || !gBackend || !provider->open || provider->roomType < 0)
        return;
    // Negative types become 0, which keeps -1 free to mean that there are no rooms.
    provider->roomType = std::max(type, 0);
    gBackend->ApplyRoomType(*provider);
}

void SetSpeakerType(Provider* provider, int type)
{
    if (!provider || !gBackend)
        return;
    // Any type other than 1 or 3 falls back to two speakers, so 2 is stored as 0. The provider
    // need not be open.
    provider->speakerType = (type == 1 || type == 3) ? type : 0;
    gBackend->ApplySpeakerType(*provider);
}

int GetSpeakerType(const Provider* provider)
{
    return provider ? provider->speakerType : 0;
}

bool SetListenerReverb(Provider* provider, const ListenerReverb& reverb)
{
    if (!provider || !gBackend || !provider->open || !provider->reverb)
        return false;
    provider->listenerReverb = reverb;
    provider->hasListenerReverb = true;
    gBackend->ApplyListenerReverb(*provider);
    return true;
}

const ListenerReverb* GetListenerReverb(const Provider* provider)
{
    // Points at the provider's own copy, so a later SetListenerReverb changes what the caller
    // sees, and reopening the provider makes this null again.
    return provider && provider->hasListenerReverb ? &provider->listenerReverb : nullptr;
}

// ---- samples ----------------------------------------------------------------------------------

Sample* Allocate3DSample(Provider* provider)
{
    if (!provider || !gBackend || !provider->open) {
        Fail("the provider is not open");
        return nullptr;
    }
    // Counts live samples, so with a limit of 28 the 29th request fails until one is released.
    if (int(provider->samples.size()) >= provider->maxSamples) {
        Fail("the provider has no more samples");
        return nullptr;
    }
    return MakeSample(provider->driver, provider);
}

void Release3DSample(Sample* sample)
{
    // A 2D sample is ignored here, just as Release2DSample ignores a 3D one, since each kind lives
    // in a different owner's list.
    if (!Usable(sample) || !sample->provider)
        return;
    DestroySample(sample);
    EraseOwned(sample->provider->samples, sample);
}

Sample* Allocate2DSample(Driver* driver)
{
    if (!driver || !gBackend) {
        Fail("no driver");
        return nullptr;
    }
    return MakeSample(driver, nullptr);
}

void Release2DSample(Sample* sample)
{
    if (!Usable(sample) || sample->provider)
        return;
    // Read before the erase below, which frees the sample.
    Driver* driver = sample->driver;
    DestroySample(sample);
    EraseOwned(driver->samples2D, sample);
}

void InitSample(Sample* sample)
{
    if (!Usable(sample))
        return;
    gBackend->StopSample(*sample);
    // Whether a sample is 3D is fixed when it is made, so it must survive the reset; the pan,
    // position, distance and effects setters decide by it.
    const bool positioned = sample->state.positioned;
    sample->state = SampleState();
    sample->state.positioned = positioned;
    gBackend->InitSample(*sample);
}

bool SetSampleType(Sample* sample, int bits, int channels)
{
    if (!Usable(sample))
        return false;
    if (bits != 16 || channels != 1) {
        Fail("only 16-bit mono samples play");
        return false;
    }
    sample->state.bits = bits;
    sample->state.channels = channels;
    return true;
}

void SetSampleAddress(Sample* sample, const void* data, uint32_t size)
{
    if (!Usable(sample))
        return;
    gBackend->StopSample(*sample);
    sample->state.status = SampleStatus::Idle;
    sample->state.data = data;
    // Null data forces the size to 0, whatever was passed, and StartSample then refuses the
    // sample.
    sample->state.size = data ? size : 0;
    gBackend->ApplySampleData(*sample);
}

bool SetSampleInfo(Sample* sample, const void* data, uint32_t size, int rate, int bits, int channels)
{
    if (!Usable(sample))
        return false;
    // Checked before anything is stopped or stored, so a refused call leaves a playing sample
    // playing.
    if (bits != 16 || channels != 1 || rate <= 0 || !data) {
        Fail("the sample info is not 16-bit mono data at a rate");
        return false;
    }
    gBackend->StopSample(*sample);
    SampleState& state = sample->state;
    state.status = SampleStatus::Idle;
    state.data = data;
    state.size = size;
    state.rate = rate;
    // Playback returns to the data's own rate: 44100 Hz data plays at 44100 even if another rate
    // was set before. Call SetSamplePlaybackRate after this to change the pitch.
    state.playbackRate = rate;
    state.bits = bits;
    state.channels = channels;
    gBackend->ApplySampleData(*sample);
    return true;
}

void SetSampleVolume(Sample* sample, int volume)
{
    if (!Usable(sample))
        return;
    sample->state.volume = Clamp(volume, 0, 127);
    gBackend->ApplySampleVolume(*sample);
}

void SetSamplePan(Sample* sample, int pan)
{
    if (!Usable(sample) || sample->state.positioned)
        return;
    sample->state.pan = Clamp(pan, 0, 127);
    gBackend->ApplySamplePan(*sample);
}

void SetSamplePlaybackRate(Sample* sample, int hz)
{
    if (!Usable(sample) || hz <= 0)
        return;
    sample->state.playbackRate = hz;
    gBackend->ApplySampleRate(*sample);
}

void SetSampleLoopBlock(Sample* sample, int start, int end)
{
    if (!Usable(sample))
        return;
    sample->state.loopStart = std::max(start, 0);
    // Any negative end is stored as -1, the end of the data. The start is not compared with the
    // end here.
    sample->state.loopEnd = end < 0 ? -1 : end;
    gBackend->ApplySampleLoopBlock(*sample);
}

void SetSampleLoopCount(Sample* sample, int count)
{
    if (!Usable(sample))
        return;
    // A negative count becomes 0, which means looping for ever, not silence.
    sample->state.loopCount = std::max(count, 0);
    gBackend->ApplySampleLoopCount(*sample);
}

void SetSamplePosition(Sample* sample, float x, float y, float z)
{
    if (!Usable(sample) || !sample->state.positioned)
        return;
    sample->state.position[0] = x;
    sample->state.position[1] = y;
    sample->state.position[2] = z;
    gBackend->ApplySamplePosition(*sample);
}

void SetSampleDistances(Sample* sample, float maximum, float minimum)
{
    if (!Usable(sample) || !sample->state.positioned)
        return;
    // The maximum is settled first because it is the upper bound for the minimum, and std::clamp
    // needs that bound to be no less than 0. A maximum of 50 with a minimum of 80 stores 50 for
    // both.
    sample->state.maxDistance = std::max(maximum, 0.0f);
    sample->state.minDistance = std::clamp(minimum, 0.0f, sample->state.maxDistance);
    gBackend->ApplySampleDistances(*sample);
}

void SetSampleEffectsLevel(Sample* sample, float level)
{
    if (!Usable(sample) || !sample->state.positioned)
        return;
    sample->state.effectsLevel = std::clamp(level, 0.0f, 1.0f);
    gBackend->ApplySampleEffects(*sample);
}

void StartSample(Sample* sample)
{
    if (!Usable(sample))
        return;
    // One 16-bit mono frame takes two bytes, so a smaller size holds nothing to play. The status
    // is left as it was.
    if (!sample->state.data || sample->state.size < 2) {
        Fail("the sample has no data");
        return;
    }
    gBackend->StartSample(*sample);
    sample->state.status = SampleStatus::Playing;
}

void StopSample(Sample* sample)
{
    if (!Usable(sample))
        return;
    gBackend->StopSample(*sample);
    // A sample already known to be Done stays Done, so stopping it does not hide that it reached
    // its end.
    if (sample->state.status == SampleStatus::Playing)
        sample->state.status = SampleStatus::Idle;
}

SampleStatus GetSampleStatus(Sample* sample)
{
    if (!Usable(sample))
        return SampleStatus::Idle;
    // The backend is asked only while the stored status is Playing, and its answer is stored. Once
    // Done or Idle is seen, it holds until another call changes it.
    if (sample->state.status == SampleStatus::Playing)
        sample->state.status = gBackend->PollSample(*sample);
    return sample->state.status;
}

const SampleState* GetSampleState(const Sample* sample)
{
    return sample ? &sample->state : nullptr;
}

// ---- streams ----------------------------------------------------------------------------------

Stream* OpenStream(Driver* driver, const char* path)
{
    if (!driver || !gBackend || !path) {
        Fail("no driver");
        return nullptr;
    }
    std::string error;
    // The file is decoded first, so an unreadable one fails before the backend is involved or an
    // id is used.
    std::unique_ptr<Decoder> decoder = OpenDecoder(path, error);
    if (!decoder) {
        Fail(error);
        return nullptr;
    }
    auto stream = std::make_unique<Stream>();
    stream->driver = driver;
    stream->id = gNextStreamId++;
    stream->lengthMs = decoder->LengthMs();
    // The stream takes over the decoder, hence the length is read just above. If the backend then
    // refuses, leaving the function frees both.
    stream->decoder = std::move(decoder);
    if (!gBackend->OpenStream(*stream, error)) {
        Fail(error.empty() ? "the stream does not open" : error);
        return nullptr;
    }
    Stream* made = stream.get();
    driver->streams.push_back(std::move(stream));
    return made;
}

void CloseStream(Stream* stream)
{
    if (!Usable(stream))
        return;
    // Saved because the stream is gone once its list entry is erased.
    Driver* driver = stream->driver;
    gBackend->CloseStream(*stream);
    EraseOwned(driver->streams, stream);
}

void SetStreamLoopCount(Stream* stream, int count)
{
    if (!Usable(stream))
        return;
    stream->loopCount = std::max(count, 0);
    gBackend->ApplyStreamLoopCount(*stream);
}

void ServiceStream(Stream* stream)
{
    if (Usable(stream))
        gBackend->ServiceStream(*stream);
}

void StartStream(Stream* stream)
{
    if (!Usable(stream))
        return;
    // A finished stream is rewound before it starts again. The new position is stored first, since
    // SeekStream is handed only the stream.
    if (stream->status == StreamStatus::Done) {
        stream->positionMs = 0;
        gBackend->SeekStream(*stream);
    }
    gBackend->StartStream(*stream);
    stream->status = StreamStatus::Playing;
}

void PauseStream(Stream* stream, bool pause)
{
    if (!Usable(stream))
        return;
    if (pause) {
        // A stream not yet started can be paused, and resuming it from Stopped sets it playing. A
        // Done stream ignores both; only StartStream or a new position brings it back.
        if (stream->status == StreamStatus::Playing || stream->status == StreamStatus::Stopped) {
            gBackend->PauseStream(*stream, true);
            stream->status = StreamStatus::Paused;
        }
    } else if (stream->status == StreamStatus::Paused || stream->status == StreamStatus::Stopped) {
        gBackend->PauseStream(*stream, false);
        stream->status = StreamStatus::Playing;
    }
}

void SetStreamPosition(Stream* stream, uint32_t ms)
{
    if (!Usable(stream))
        return;
    // Past the end means the end: 200000 ms in a 180000 ms stream stores 180000.
    stream->positionMs = std::min(ms, stream->lengthMs);
    // Leaving Done matters because StartStream would otherwise rewind to 0 and lose the position
    // just set.
    if (stream->status == StreamStatus::Done)
        stream->status = StreamStatus::Stopped;
    gBackend->SeekStream(*stream);
}

uint32_t GetStreamPosition(Stream* stream)
{
    if (!Usable(stream))
        return 0;
    // Asks the backend rather than returning positionMs, which here records only the last position
    // asked for.
    return gBackend->StreamPosition(*stream);
}

uint32_t GetStreamLength(const Stream* stream)
{
    return stream ? stream->lengthMs : 0;
}

void SetStreamVolume(Stream* stream, int volume)
{
    if (!Usable(stream))
        return;
    stream->volume = Clamp(volume, 0, 127);
    gBackend->ApplyStreamVolume(*stream);
}

void SetStreamPan(Stream* stream, int pan)
{
    if (!Usable(stream))
        return;
    stream->pan = Clamp(pan, 0, 127);
    gBackend->ApplyStreamPan(*stream);
}

int GetStreamVolume(const Stream* stream)
{
    return stream ? stream->volume : 0;
}

int GetStreamPan(const Stream* stream)
{
    // A null stream reports 63, the centre, because 0 would mean fully left.
    return stream ? stream->pan : 63;
}

int GetStreamLoopCount(const Stream* stream)
{
    return stream ? stream->loopCount : 0;
}

StreamStatus GetStreamStatus(Stream* stream)
{
    if (!Usable(stream))
        return StreamStatus::Stopped;
    // Polled only while Playing, as for samples, so Paused and Stopped are never overwritten by
    // the backend's answer.
    if (stream->status == StreamStatus::Playing)
        stream->status = gBackend->PollStream(*stream);
    return stream->status;
}

}  // namespace snd
