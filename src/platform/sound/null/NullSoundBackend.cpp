// The null backend of the sound stand-in: a driver always opens, nothing is heard, and every call
// is recorded in a fixed ring (NullSound.h). Samples and streams play until a test ends them.
#include <algorithm>
#include <array>

#include "platform/sound/NullSound.h"
#include "platform/sound/SoundBackend.h"

namespace snd {

namespace {

// Ring storage. Call number n sits in slot n % kCallLogSize, so once the log is full each new call
// overwrites the oldest record.
std::array<null::CallRecord, null::kCallLogSize> gCalls;
size_t gCallCount = 0;  // calls made since the last clear
// Read only when a driver opens; a later change leaves an open driver's offersReverb as it was.
bool gOffersReverb = true;
// Upper bound that OpenProvider puts on a provider's own maxSamples.
int gSampleLimit = kMaxProviderSamples;

// The meaning of a, b, x, y and z depends on the call. Driver and provider calls pass object 0,
// because those records carry no id.
void Record(null::Call call, int32_t object = 0, int32_t a = 0, int32_t b = 0, float x = 0.0f, float y = 0.0f,
            float z = 0.0f)
{
    null::CallRecord& record = gCalls[gCallCount % null::kCallLogSize];
    record = null::CallRecord{call, object, a, b, x, y, z};
    // Counts on past the ring size. KeptCallCount and CallAt work out from this total alone which
    // slots hold live records.
    ++gCallCount;
}

class NullBackend final : public Backend
{
public:
    // A new backend starts with an empty log, but gOffersReverb and gSampleLimit are left alone,
    // so values set before it was created still hold.
    NullBackend() { gCallCount = 0; }

    bool OpenDriver(Driver& driver, std::string&) override
    {
        driver.deviceName = "null";
        driver.offersReverb = gOffersReverb;
        Record(null::Call::OpenDriver, 0, driver.rate, driver.channels);
        return true;
    }
    void CloseDriver(Driver&) override { Record(null::Call::CloseDriver); }
    void ReleaseDriver(Driver&) override { Record(null::Call::ReleaseDriver); }
    bool ReacquireDriver(Driver&) override
    {
        Record(null::Call::ReacquireDriver);
        return true;
    }

    bool OpenProvider(Provider& provider, std::string&) override
    {
        // The lower value is written back into the provider: a preference of 16 under a limit of 4
        // becomes 4, and raising the limit later does not bring the 16 back.
        provider.maxSamples = std::min(provider.maxSamples, gSampleLimit);
        Record(null::Call::OpenProvider, 0, provider.reverb ? 1 : 0);
        return true;
    }
    void CloseProvider(Provider& provider) override { Record(null::Call::CloseProvider, 0, provider.reverb ? 1 : 0); }
    void ApplyRoomType(Provider& provider) override { Record(null::Call::SetRoomType, 0, provider.roomType); }
    void ApplySpeakerType(Provider& provider) override { Record(null::Call::SetSpeakerType, 0, provider.speakerType); }
    void ApplyListenerReverb(Provider& provider) override
    {
        // Of the whole listener reverb only room (as a) and decayTime (as x) are logged; changes
        // to other fields cannot be told apart in the log.
        Record(null::Call::SetListenerReverb, 0, provider.listenerReverb.room, 0,
               provider.listenerReverb.decayTime);
    }

    bool CreateSample(Sample& sample) override
    {
        Record(null::Call::AllocateSample, sample.id, sample.state.positioned ? 1 : 0);
        return true;
    }
    void DestroySample(Sample& sample) override { Record(null::Call::ReleaseSample, sample.id); }
    void InitSample(Sample& sample) override { Record(null::Call::InitSample, sample.id); }
    void ApplySampleData(Sample& sample) override
    {
        // Logs the size in bytes as a and the data's own rate as b. The playback rate is logged
        // separately by ApplySampleRate.
        Record(null::Call::SetSampleData, sample.id, int32_t(sample.state.size), sample.state.rate);
    }
    void ApplySampleVolume(Sample& sample) override { Record(null::Call::SetSampleVolume, sample.id, sample.state.volume); }
    void ApplySamplePan(Sample& sample) override { Record(null::Call::SetSamplePan, sample.id, sample.state.pan); }
    void ApplySampleRate(Sample& sample) override
    {
        Record(null::Call::SetSampleRate, sample.id, sample.state.playbackRate);
    }
    void ApplySampleLoopBlock(Sample& sample) override
    {
        Record(null::Call::SetSampleLoopBlock, sample.id, sample.state.loopStart, sample.state.loopEnd);
    }
    void ApplySampleLoopCount(Sample& sample) override
    {
        Record(null::Call::SetSampleLoopCount, sample.id, sample.state.loopCount);
    }
    void ApplySamplePosition(Sample& sample) override
    {
        const float* p = sample.state.position;
        Record(null::Call::SetSamplePosition, sample.id, 0, 0, p[0], p[1], p[2]);
    }
    void ApplySampleDistances(Sample& sample) override
    {
        // The larger bound comes first: x is maxDistance and y is minDistance.
        Record(null::Call::SetSampleDistances, sample.id, 0, 0, sample.state.maxDistance, sample.state.minDistance);
    }
    void ApplySampleEffects(Sample& sample) override
    {
        Record(null::Call::SetSampleEffects, sample.id, 0, 0, sample.state.effectsLevel);
    }
    void StartSample(Sample& sample) override { Record(null::Call::StartSample, sample.id); }
    void StopSample(Sample& sample) override
    {
        // Stopping a sample that is not playing leaves no record, so a caller that changes the
        // status before calling here would lose the entry.
        if (sample.state.status == SampleStatus::Playing)
            Record(null::Call::StopSample, sample.id);
    }
    // No time passes in this backend: the stored status is handed back unchanged, and EndSample is
    // what turns Playing into Done.
    SampleStatus PollSample(Sample& sample) override { return sample.state.status; }

    bool OpenStream(Stream& stream, std::string&) override
    {
        Record(null::Call::OpenStream, stream.id, int32_t(stream.lengthMs));
        return true;
    }
    void CloseStream(Stream& stream) override { Record(null::Call::CloseStream, stream.id); }
    void ApplyStreamLoopCount(Stream& stream) override
    {
        Record(null::Call::SetStreamLoopCount, stream.id, stream.loopCount);
    }
    void ServiceStream(Stream& stream) override { Record(null::Call::ServiceStream, stream.id); }
    void StartStream(Stream& stream) override { Record(null::Call::StartStream, stream.id); }
    void PauseStream(Stream& stream, bool pause) override { Record(null::Call::PauseStream, stream.id, pause ? 1 : 0); }
    void SeekStream(Stream& stream) override
    {
        Record(null::Call::SetStreamPosition, stream.id, int32_t(stream.positionMs));
    }
    // Gives back the position last stored in the record, since playing does not advance it;
    // EndStream moves it to the end.
    uint32_t StreamPosition(Stream& stream) override { return stream.positionMs; }
    void ApplyStreamVolume(Stream& stream) override { Record(null::Call::SetStreamVolume, stream.id, stream.volume); }
    void ApplyStreamPan(Stream& stream) override { Record(null::Call::SetStreamPan, stream.id, stream.pan); }
    StreamStatus PollStream(Stream& stream) override { return stream.status; }
};

}  // namespace

// Nothing here keeps the pointer, so whoever receives the object has to delete it.
Backend* CreateNullBackend()
{
    return new NullBackend();
}

namespace null {

// Counts every call since the last clear, including those whose records have been overwritten.
size_t CallCount()
{
    return gCallCount;
}

size_t KeptCallCount()
{
    return gCallCount < kCallLogSize ? gCallCount : kCallLogSize;
}

// Index 0 is the oldest kept record, and index must be below KeptCallCount(). With a ring of 4 and
// 6 calls made, first is 2, so index 0 reads slot 2 and index 3 reads slot 1. The reference shows
// another call once its slot is reused.
const CallRecord& CallAt(size_t index)
{
    const size_t first = gCallCount - KeptCallCount();
    return gCalls[(first + index) % kCallLogSize];
}

void ClearCalls()
{
    // The old records stay in the array, but with a count of 0 no valid index reaches them.
    gCallCount = 0;
}

// A negative object matches any object. Overwritten records are not counted, so the result can
// fall short after more than kCallLogSize calls.
size_t CountCalls(Call call, int32_t object)
{
    size_t count = 0;
    for (size_t i = 0; i < KeptCallCount(); ++i) {
        const CallRecord& record = CallAt(i);
        if (record.call == call && (object < 0 || record.object == object))
            ++count;
    }
    return count;
}

const CallRecord* LastCall(Call call, int32_t object)
{
    // Walks from newest to oldest. The index is unsigned, so i runs one above the record it reads
    // and the loop ends cleanly at 0, also for an empty log.
    for (size_t i = KeptCallCount(); i > 0; --i) {
        const CallRecord& record = CallAt(i - 1);
        if (record.call == call && (object < 0 || record.object == object))
            return &record;
    }
    return nullptr;
}

int32_t SampleId(const Sample* sample)
{
    // Null gives 0, the same object number that driver and provider calls are logged with.
    return sample ? sample->id : 0;
}

int32_t StreamId(const Stream* stream)
{
    return stream ? stream->id : 0;
}

// Plays the part of the sound running out. Null, idle or finished samples are left alone, and
// nothing is logged.
void EndSample(Sample* sample)
{
    if (sample && sample->state.status == SampleStatus::Playing)
        sample->state.status = SampleStatus::Done;
}

void EndStream(Stream* stream)
{
    // A paused stream can be ended too. The position jumps to the full length, so StreamPosition
    // agrees with the Done status.
    if (stream && (stream->status == StreamStatus::Playing || stream->status == StreamStatus::Paused)) {
        stream->status = StreamStatus::Done;
        stream->positionMs = stream->lengthMs;
    }
}

void SetProviderSampleLimit(int limit)
{
    // Clamped so that OpenProvider can never store a negative count or exceed kMaxProviderSamples.
    gSampleLimit = std::clamp(limit, 0, kMaxProviderSamples);
}

void SetReverbProviderOffered(bool offered)
{
    gOffersReverb = offered;
}

}  // namespace null

}  // namespace snd
