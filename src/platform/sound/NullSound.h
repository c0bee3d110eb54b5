// What the null backend of the sound stand-in offers tests: the calls it was asked to make, and
// the ends of samples and streams, which it never reaches by itself (it plays nothing).
//
// The call log is a fixed ring that never allocates, so that a game frame run over the null
// backend allocates nothing either; it keeps the newest kCallLogSize calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sound/Sound.h"

namespace snd::null {

enum class Call : uint8_t
{
    OpenDriver,
    CloseDriver,
    ReleaseDriver,
    ReacquireDriver,
    OpenProvider,
    CloseProvider,
    SetRoomType,        // a = type
    SetSpeakerType,     // a = type
    SetListenerReverb,
    AllocateSample,     // object = the new sample
    ReleaseSample,
    InitSample,
    SetSampleData,      // a = size, b = rate
    SetSampleVolume,    // a = volume
    SetSamplePan,       // a = pan
    SetSampleRate,      // a = hz
    SetSampleLoopBlock, // a = start, b = end
    SetSampleLoopCount, // a = count
    SetSamplePosition,  // x, y, z
    SetSampleDistances, // x = maximum, y = minimum
    SetSampleEffects,   // x = level
    StartSample,
    StopSample,
    OpenStream,         // object = the new stream, a = length ms
    CloseStream,
    SetStreamLoopCount, // a = count
    ServiceStream,
    StartStream,
    PauseStream,        // a = 1 pause, 0 resume
    SetStreamPosition,  // a = ms
    SetStreamVolume,    // a = volume
    SetStreamPan,       // a = pan
};

struct CallRecord
{
    Call call = Call::OpenDriver;
    int32_t object = 0;  // the sample's or stream's id (see SampleId, StreamId), 0 for the rest
    int32_t a = 0;
    int32_t b = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline constexpr size_t kCallLogSize = 4096;

// Calls made since the last ClearCalls (the ring keeps the newest kCallLogSize).
size_t CallCount();
// Call `index` of those kept, 0 the oldest kept.
const CallRecord& CallAt(size_t index);
size_t KeptCallCount();
void ClearCalls();
// How many kept calls of the kind were made on the object (any object when object is -1).
size_t CountCalls(Call call, int32_t object = -1);
// The newest kept call of the kind on the object, or null.
const CallRecord* LastCall(Call call, int32_t object = -1);

// Ids given to samples and streams as they are made (1, 2, ... since the backend started).
int32_t SampleId(const Sample* sample);
int32_t StreamId(const Stream* stream);

// A playing sample or stream reaches its end now (status Done).
void EndSample(Sample* sample);
void EndStream(Stream* stream);

// The most 3D samples a null provider gives when it opens (28 unless told otherwise).
void SetProviderSampleLimit(int limit);

// Whether the null driver offers the reverb provider (it does unless told otherwise); read when a
// driver opens.
void SetReverbProviderOffered(bool offered);

}  // namespace snd::null
