// The streamer's reads: picking requests, the two read channels, the flush and the conversion
// of read bytes into models and dictionaries.
#include <climits>
#include <cstdint>
#include <vector>

#include "core/Debug.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/ClumpReader.h"
#include "loading/DataFileLoader.h"
#include "loading/ImagePosition.h"
#include "loading/ModelInfo.h"
#include "loading/ModelStreamer.h"
#include "loading/ModelStreamerInternal.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Stream.h"

using namespace streaming;

namespace {

// Callers only subtract two of these values to time a conversion, so the starting point of the
// counter does not matter.
uint32_t NowMs()
{
    return CTimer::GetCurrentTimeInCycles() / CTimer::GetCyclesPerMillisecond();
}

// An entry being read counts as present, so a model can go into the same batch right behind its
// dictionary. An entry that has only had its first part converted does not count. The id must be
// valid, since it indexes the records directly.
bool IsReadingOrLoaded(int32_t id)
{
    uint8_t state = CModelStreamer::records[id].loadState;
    return state == STREAMSTATE_LOADED || state == STREAMSTATE_READING;
}

// A model waits for its dictionary: true when it has one that is neither loaded nor being read.
bool WaitsForDictionary(int32_t modelId)
{
    int32_t dictionaryId = DictionaryIdOf(modelId);
    return dictionaryId >= 0 && !IsReadingOrLoaded(dictionaryId);
}

// Uses the same threshold as the conversion, which splits dictionaries above it into two steps. A
// dictionary of exactly kLargeDictionarySectors is not large.
bool IsLargeDictionary(int32_t id)
{
    return IsDictionaryId(id) && CModelStreamer::records[id].sizeInSectors > CModelStreamer::kLargeDictionarySectors;
}

// A stream over an entry's bytes in the buffer, closed when it goes.
class EntryStream
{
public:
    EntryStream(const uint8_t* bytes, int32_t sectors)
        : mStream(kit::Stream::OpenMemoryRead(bytes, static_cast<size_t>(sectors) * kImageSectorSize))
    {}
    ~EntryStream() { kit::Stream::Close(mStream); }
    // Copying is ruled out because two owners would both close the one stream.
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;
    kit::Stream& Get() { return *mStream; }

private:
    kit::Stream* mStream;
};

// A loader that was not set counts as a failed load, so the caller drops the model and requests it
// again.
bool CallLoader(bool (*loader)(kit::Stream&, int32_t), kit::Stream& stream, int32_t id)
{
    return loader && loader(stream, id);
}

// The flush stops trying an id: it leaves memory and its request is dropped. Requested models
// that wait for a dropped dictionary are dropped with it, since they cannot load without it.
void GiveUp(int32_t id)
{
    TraceMessage("%s could not be loaded after %d tries\n", NameOf(id), CModelStreamer::kMaxReadTries);
    CModelStreamer::UnloadModel(id);
    if (!IsDictionaryId(id))
        return;
    // The ids are gathered before any unload, because unloading takes records off the list that
    // this loop is walking.
    std::vector<int32_t> waiting;
    for (CStreamingRecord* record = gRequestedHead.next; record != &gRequestedTail; record = record->next) {
        int32_t other = IdOf(record);
        if (IsModelId(other) && DictionaryIdOf(other) == id)
            waiting.push_back(other);
    }
    for (int32_t other : waiting) {
        TraceMessage("%s could not be loaded after %d tries\n", NameOf(other), CModelStreamer::kMaxReadTries);
        CModelStreamer::UnloadModel(other);
    }
}

}  // namespace

// No disc error callback is set here. HandleReadFailure tests for one before it calls.
CModelStreamerLinks CModelStreamer::GetGameLoaders()
{
    CModelStreamerLinks game;
    game.loadAtomicModel = &CDataFileLoader::LoadStreamedAtomicModel;
    game.loadClumpModel = &CDataFileLoader::LoadStreamedClumpModel;
    game.startBigClump = &CDataFileLoader::StartBigClump;
    game.finishBigClump = &CDataFileLoader::FinishBigClump;
    game.cancelBigClump = &CClumpReader::Cancel;
    return game;
}

void CModelStreamer::SetLinks(const CModelStreamerLinks& links)
{
    gLoaders = links;
}

// ---- picking -----------------------------------------------------------------------------------

int32_t CModelStreamer::PickNextRequest(int32_t headPosition, bool priorityOnly)
{
    // The pick sweeps the image in one direction: the nearest entry at or after the head, or the
    // lowest one when none lies ahead. With requests at 100, 500 and 900, a head at 600 gives 900
    // and a head at 1000 gives 100. A negative head turns into a huge unsigned value and so also
    // gives the lowest.
    uint32_t head = static_cast<uint32_t>(headPosition);
    int32_t lowest = -1;
    uint32_t lowestPosition = UINT32_MAX;
    int32_t nearest = -1;
    uint32_t nearestPosition = UINT32_MAX;
    for (CStreamingRecord* record = gRequestedHead.next; record != &gRequestedTail;) {
        // Taken before the record is handled, because serving an entry without data unlinks it
        // from this list.
        CStreamingRecord* next = record->next;
        int32_t id = IdOf(record);
        // The filter works only while priority requests are outstanding. Once the count is 0, a
        // caller asking for priority only gets any request.
        if (priorityOnly && priorityCount > 0 && !(record->flags & STREAMFLAGS_PRIORITY)) {
            record = next;
            continue;
        }
        if (IsModelId(id) && WaitsForDictionary(id)) {
            // The dictionary inherits the model's flags, so a priority model gets a priority
            // dictionary. The model stays on the list and is passed over in this walk, which can
            // therefore end with no answer although work was just requested.
            QueueModelLoad(DictionaryIdOf(id), record->flags);
            record = next;
            continue;
        }
        if (!record->HasEntry()) {
            // Nothing to read: served at once.
            TakeOffRequestedList(*record);
            record->loadState = STREAMSTATE_LOADED;
            record = next;
            continue;
        }
        uint32_t position = static_cast<uint32_t>(record->position);
        if (position < lowestPosition) {
            lowest = id;
            lowestPosition = position;
        }
        if (position >= head && position < nearestPosition) {
            nearest = id;
            nearestPosition = position;
        }
        record = next;
    }
    int32_t answer = nearest >= 0 ? nearest : lowest;
    if (answer < 0 && priorityCount > 0) {
        // No priority request can be read now: the rest may go, and the waiting ones lose their
        // priority with the count, so that count and flags keep agreeing.
        for (CStreamingRecord* record = gRequestedHead.next; record != &gRequestedTail; record = record->next)
            record->flags &= ~STREAMFLAGS_PRIORITY;
        priorityCount = 0;
        // With the count at 0 the walk no longer filters by priority, and the dictionaries it
        // requests for waiting models take flags without the priority bit.
        return PickNextRequest(headPosition, false);
    }
    return answer;
}

// ---- the channels ------------------------------------------------------------------------------

void CModelStreamer::StartChannelRead(int32_t channel)
{
    StreamChannel& ch = channels[channel];
    uint8_t* destination = GetChannelBuffer(channel);
    if (!destination)
        return;
    // The search starts where the last read ended, to keep the reads moving forward over the
    // image.
    int32_t id = PickNextRequest(static_cast<int32_t>(CdStream::GetLastReadEnd()), true);
    // A dictionary that nothing keeps and no model needs any more is dropped before it costs a
    // read. The search goes on from just past its entry, a position worked out before the unload.
    while (id >= 0 && IsDictionaryId(id) && !(records[id].flags & (STREAMFLAGS_KEPT | STREAMFLAGS_KEEP_REQUEST)) &&
           !IsDictionaryNeeded(id - kFirstDictionaryId)) {
        int32_t pastEntry = records[id].position + records[id].sizeInSectors;
        UnloadModel(id);
        id = PickNextRequest(pastEntry, true);
    }
    if (id < 0)
        return;
    // An entry larger than half the buffer runs over into the other channel's half. It may
    // therefore start only on channel 0, and only while channel 1 is idle.
    if (records[id].sizeInSectors > halfBufferSectors) {
        if (channel == 1 || channels[1].state != StreamChannel::kIdle)
            return;
        bigReadPending = true;
    }

    int32_t firstPosition = records[id].position;
    int32_t total = 0;
    int32_t n = 0;
    bool hasPed = false;
    bool hasBig = false;  // a vehicle model or a large dictionary
    // The batch follows the entries in image order, so that one continuous read covers them all.
    // It ends at the first neighbour that is not requested, since a gap would break the run.
    while (n < StreamChannel::kMaxEntries && id >= 0 && records[id].loadState == STREAMSTATE_REQUESTED) {
        CStreamingRecord& record = records[id];
        if (priorityCount > 0 && !(record.flags & STREAMFLAGS_PRIORITY))
            break;
        int32_t kind = KindOf(id);
        if (IsModelId(id)) {
            // A batch holds at most one ped model, and at most one entry that is either a vehicle
            // or a large dictionary. Such big entries are converted in two steps, and a channel
            // has just one place, slot 0, for an entry awaiting its second step.
            if ((kind == MODEL_KIND_PED && hasPed) || (kind == MODEL_KIND_VEHICLE && hasBig))
                break;
            // A dictionary earlier in this batch is already marked as being read, so its models
            // pass this test. Entries are converted in batch order, which puts the dictionary
            // first.
            if (WaitsForDictionary(id))
                break;
        } else if (IsLargeDictionary(id) && hasBig) {
            break;
        }
        if (total + record.sizeInSectors > halfBufferSectors && n > 0)
            break;  // only the first entry may exceed the half buffer
        // Offsets count sectors from the start of the channel's buffer. With a half buffer of 100
        // sectors and neighbours of 40, 30 and 50, the first two get offsets 0 and 40, and the
        // third is left out because 70 + 50 exceeds 100.
        ch.ids[n] = id;
        ch.offsets[n] = total;
        total += record.sizeInSectors;
        hasPed = hasPed || kind == MODEL_KIND_PED;
        hasBig = hasBig || kind == MODEL_KIND_VEHICLE || IsLargeDictionary(id);
        record.loadState = STREAMSTATE_READING;
        TakeOffRequestedList(record);
        id = record.nextOnImage;
        n++;
    }
    // ProcessChannel goes through every slot and skips negative ids, so ids left from an earlier
    // batch would be converted again from the wrong bytes.
    for (int32_t i = n; i < StreamChannel::kMaxEntries; i++)
        ch.ids[i] = -1;
    // The flag may have been set above for an entry that then did not qualify. Left standing, it
    // would hold the pump on channel 0.
    if (n == 0) {
        bigReadPending = false;
        return;
    }
    // Position and size are stored because HandleReadFailure repeats the whole read from them,
    // while the ids and offsets stay as they are.
    ch.position = firstPosition;
    ch.sizeInSectors = total;
    ch.retries = 0;
    ch.state = StreamChannel::kReading;
    // A read the reader refuses counts as a failed read, retried by the read-failure handling.
    if (!CdStream::QueueRead(channel, destination, static_cast<uint32_t>(firstPosition),
                             static_cast<uint32_t>(total))) {
        // While a failed channel is recorded, PumpChannels starts no new read on either channel.
        failedChannel = channel;
        ch.state = StreamChannel::kReadError;
        ch.lastStatus = CdStream::kStatusError;
    }
}

bool CModelStreamer::ProcessChannel(int32_t channel)
{
    StreamChannel& ch = channels[channel];
    uint8_t* source = GetChannelBuffer(channel);
    // The result is true only when the read has completed and its entries were handled. A read
    // still under way and a failed read both give false, and a failure leaves the batch in the
    // channel for the retry.
    int32_t status = CdStream::ReadStatus(channel);
    if (status == CdStream::kStatusQueued || status == CdStream::kStatusBusy)
        return false;
    if (status != CdStream::kStatusOk) {
        failedChannel = channel;
        ch.state = StreamChannel::kReadError;
        ch.lastStatus = status;
        return false;
    }

    // Second step of a big entry. Its bytes are still in the buffer, because a channel in this
    // state starts no new read.
    if (ch.state == StreamChannel::kBigEntryWaiting) {
        ch.state = StreamChannel::kIdle;
        if (ch.ids[0] >= 0 && source)
            FinishBigEntry(source + static_cast<size_t>(ch.offsets[0]) * kImageSectorSize, ch.ids[0]);
        ch.ids[0] = -1;
    } else {
        // Set before the loop, since converting a big entry below moves the channel on to waiting
        // for the second step.
        ch.state = StreamChannel::kIdle;
        for (int32_t i = 0; i < StreamChannel::kMaxEntries; i++) {
            int32_t id = ch.ids[i];
            if (id < 0 || !source)
                continue;
            CStreamingRecord& record = records[id];
            // At the limit, a kept vehicle may still come in while the ring has places, and any
            // other needs an older model to leave. With a limit of 12 and 12 models in the ring, a
            // kept vehicle becomes the 13th, while one that is not kept is refused unless
            // RemoveOldestRingCarModel frees a place.
            if (KindOf(id) == MODEL_KIND_VEHICLE && ringCount >= carModelLimit) {
                bool kept = (record.flags & STREAMFLAGS_KEPT) != 0;
                bool refused = !((kept && ringCount < kCarModelRingPlaces) || RemoveOldestRingCarModel());
                if (refused) {
                    // Saved before the unload, so that a kept vehicle is requested again with the
                    // flags it had. A vehicle that is not kept is dropped for good, together with
                    // its dictionary if nothing refers to that.
                    uint8_t flags = record.flags;
                    UnloadModel(id);
                    if (kept) {
                        QueueModelLoad(id, flags);
                    } else {
                        int32_t dictionaryId = DictionaryIdOf(id);
                        if (dictionaryId >= 0 &&
                            CTexDictionaryStore::GetRefCount(dictionaryId - kFirstDictionaryId) == 0)
                            UnloadModel(dictionaryId);
                    }
                    ch.ids[i] = -1;
                    continue;
                }
            }
            // Room is made before the conversion, which adds the entry's size to the memory in
            // use.
            MakeRoomFor(static_cast<uint32_t>(record.sizeInSectors) * kImageSectorSize);
            ConvertReadBuffer(source + static_cast<size_t>(ch.offsets[i]) * kImageSectorSize, id);
            if (record.loadState == STREAMSTATE_FIRST_PART) {
                ch.state = StreamChannel::kBigEntryWaiting;
                // Slot 0 can be overwritten, as the loop has already dealt with it or is dealing
                // with it now. An entry from slot 2 at offset 70 moves to slot 0 and keeps offset
                // 70, where its bytes still lie.
                ch.ids[0] = id;
                ch.offsets[0] = ch.offsets[i];
                if (i != 0)
                    ch.ids[i] = -1;
            } else {
                ch.ids[i] = -1;
            }
        }
    }

    // A big entry waiting for its second step still needs the whole buffer, so channel 1 is
    // released only after that step.
    if (bigReadPending && ch.state != StreamChannel::kBigEntryWaiting) {
        bigReadPending = false;
        for (int32_t& id : channels[1].ids)
            id = -1;
        channels[1].state = StreamChannel::kIdle;
    }
    return true;
}

void CModelStreamer::PumpChannels()
{
    // A big read runs on channel 0 and takes up both halves, so the alternation is suspended until
    // it is finished.
    if (bigReadPending)
        pumpChannel = 0;
    StreamChannel& ch = channels[pumpChannel];
    if (ch.state == StreamChannel::kReading || ch.state == StreamChannel::kBigEntryWaiting)
        ProcessChannel(pumpChannel);
    // Nothing new starts until HandleReadFailure has brought the failed channel through.
    if (failedChannel != -1)
        return;
    // The state is tested afresh, so a channel whose batch was just converted starts its next read
    // in the same call.
    if (ch.state == StreamChannel::kIdle)
        StartChannelRead(pumpChannel);
    // A channel waiting for a second step keeps its turn, so the next call finishes that entry.
    // Otherwise the channels alternate between 0 and 1.
    if (ch.state != StreamChannel::kBigEntryWaiting)
        pumpChannel = 1 - pumpChannel;
}

void CModelStreamer::FinishChannelReads()
{
    // ProcessChannel may leave a channel waiting for a second step, so each waited read is
    // followed by another check. When all reads succeed, both channels end up idle.
    if (channels[1].state == StreamChannel::kBigEntryWaiting)
        ProcessChannel(1);
    if (channels[0].state == StreamChannel::kReading) {
        CdStream::WaitRead(0);
        ProcessChannel(0);
    }
    if (channels[0].state == StreamChannel::kBigEntryWaiting)
        ProcessChannel(0);
    if (channels[1].state == StreamChannel::kReading) {
        CdStream::WaitRead(1);
        ProcessChannel(1);
    }
    if (channels[1].state == StreamChannel::kBigEntryWaiting)
        ProcessChannel(1);
}

void CModelStreamer::FlushModelRequests(bool priorityOnly)
{
    // A flush reached from inside a running flush returns at once, since both would use the same
    // buffer and walk the same list.
    static bool flushing = false;
    if (flushing)
        return;
    flushing = true;
    // The reads under way come first, because the flush reads into channel 0's buffer and would
    // overwrite their bytes.
    FinishChannelReads();

    // Tries of each id in this flush: an id that cannot be read or converted is requested again
    // by the conversion, so without a limit a bad entry would keep the flush going for ever.
    std::vector<uint8_t> tries(kNumRecords, 0);
    // Without a buffer each try counts as a failed read, so the ids are given up one after another
    // and the loop still ends.
    uint8_t* destination = GetChannelBuffer(0);
    while (requestedCount > 0) {
        int32_t id = PickNextRequest(0, priorityOnly);
        // The first pick may only have requested dictionaries that waiting models need.
        if (id < 0)
            id = PickNextRequest(0, priorityOnly);
        if (id < 0)
            break;
        // The count goes up before the test, so an id gets exactly kMaxReadTries attempts and is
        // given up at the pick after them.
        if (++tries[id] > kMaxReadTries) {
            GiveUp(id);
            continue;
        }
        CStreamingRecord& record = records[id];
        TakeOffRequestedList(record);
        if (!record.HasEntry()) {
            record.loadState = STREAMSTATE_LOADED;
            continue;
        }
        // The flush waits for each read as it hands it in, so the read is done here rather than
        // handed to the reader thread and waited for.
        bool read = destination && CdStream::ReadNow(0, destination, static_cast<uint32_t>(record.position),
                                                     static_cast<uint32_t>(record.sizeInSectors)) ==
                                       CdStream::kStatusOk;
        if (!read) {
            CdStream::ReadStatus(0);  // takes the failure, so the next read starts clean
            // The record is off the list but still marked as requested, so its state is put back
            // before the new request.
            record.loadState = STREAMSTATE_NOT_LOADED;
            QueueModelLoad(id, record.flags);
            continue;
        }
        CdStream::ReadStatus(0);
        record.loadState = STREAMSTATE_READING;
        MakeRoomFor(static_cast<uint32_t>(record.sizeInSectors) * kImageSectorSize);
        ConvertReadBuffer(destination, id);
        // The second step follows at once, as the next read goes into the same buffer and would
        // overwrite the entry's bytes.
        if (record.loadState == STREAMSTATE_FIRST_PART)
            FinishBigEntry(destination, id);
        SetAlpha(id, 255);  // no fade-in after a flush
    }

    bigReadPending = false;
    for (int32_t& id : channels[1].ids)
        id = -1;
    channels[1].state = StreamChannel::kIdle;
    flushing = false;
}

// ---- conversion --------------------------------------------------------------------------------

bool CModelStreamer::ConvertReadBuffer(uint8_t* bytes, int32_t id)
{
    if (!IsValidId(id))
        return false;
    CStreamingRecord& record = records[id];
    uint32_t start = NowMs();
    EntryStream stream(bytes, record.sizeInSectors);
    // Kept aside because the failure paths unload the entry first and then request it again with
    // the flags it came with.
    uint8_t flags = record.flags;

    if (IsModelId(id)) {
        CModelInfo* model = ModelOf(id);
        if (!model) {
            UnloadModel(id);  // an id no model was declared for has nothing to load into
            return false;
        }
        int32_t slot = model->texDictionary;
        if (slot < 0 || !CTexDictionaryStore::GetSlotName(slot) || !CTexDictionaryStore::GetDictionary(slot)) {
            const char* slotName = slot >= 0 ? CTexDictionaryStore::GetSlotName(slot) : nullptr;
            TraceMessage("failed to load %s because TXD %s is not in memory\n", model->GetName(),
                         slotName ? slotName : "");
            // Model and dictionary are both dropped, and only the model is requested again. The
            // next pick finds that it waits for its dictionary and requests that first.
            UnloadModel(id);
            if (slot >= 0)
                UnloadModel(kFirstDictionaryId + slot);
            QueueModelLoad(id, flags);
            return false;
        }
        // The reference keeps the dictionary from being removed as unused while the model loads.
        // It is given back below, or by FinishBigEntry when the model needs a second step.
        CTexDictionaryStore::AddRef(slot);
        CTexDictionaryStore::MakeCurrent(slot);
        bool ok = false;
        switch (model->kind) {
        case MODEL_KIND_ATOMIC:
        case MODEL_KIND_TIMED:
            ok = CallLoader(gLoaders.loadAtomicModel, stream.Get(), id);
            break;
        case MODEL_KIND_VEHICLE:
            // Held across both steps, so that the model does not count as unused in between.
            // FinishBigEntry gives it back, and the failure path below does so when the first step
            // fails.
            model->AddRef();
            ok = CallLoader(gLoaders.startBigClump, stream.Get(), id);
            if (ok)
                record.loadState = STREAMSTATE_FIRST_PART;
            break;
        default:
            ok = CallLoader(gLoaders.loadClumpModel, stream.Get(), id);
            break;
        }
        if (record.loadState != STREAMSTATE_FIRST_PART)
            CTexDictionaryStore::ReleaseNoUnload(slot);
        if (!ok) {
            TraceMessage("Failed to load %s\n", model->GetName());
            UnloadModel(id);
            QueueModelLoad(id, flags);
            if (model->kind == MODEL_KIND_VEHICLE)
                model->Release();
            return false;
        }
    } else {
        int32_t slot = id - kFirstDictionaryId;
        // The need is tested again, since the models that wanted the dictionary may have been
        // dropped while it was being read.
        if (!(flags & (STREAMFLAGS_KEPT | STREAMFLAGS_KEEP_REQUEST)) && !IsDictionaryNeeded(slot)) {
            UnloadModel(id);
            return false;
        }
        bool ok = false;
        // A dictionary read as an oversized entry also goes in two steps, whatever the
        // large-dictionary threshold says.
        if (bigReadPending || record.sizeInSectors > kLargeDictionarySectors) {
            ok = CTexDictionaryStore::StartReadDictionary(slot, stream.Get());
            if (ok)
                record.loadState = STREAMSTATE_FIRST_PART;
        } else {
            ok = CTexDictionaryStore::ReadDictionary(slot, stream.Get());
        }
        if (!ok) {
            TraceMessage("Failed to load %s.txd\n", NameOf(id));
            UnloadModel(id);
            QueueModelLoad(id, flags);
            return false;
        }
    }

    int32_t kind = KindOf(id);
    // Atomic models other than big buildings start fully transparent and fade in, unless the
    // request asked for no fade.
    if (IsAtomicKind(id) && !(static_cast<CAtomicModelInfo*>(ModelOf(id))->flags & CAtomicModelInfo::kBigBuilding))
        SetAlpha(id, (record.flags & STREAMFLAGS_NO_FADE) ? 255 : 0);
    // Vehicles, peds and kept entries stay off the loaded list, so the least-recently-used removal
    // does not meet them there. Vehicles are managed through the ring instead.
    if (kind != MODEL_KIND_VEHICLE && kind != MODEL_KIND_PED && !(record.flags & STREAMFLAGS_KEPT) &&
        !record.IsOnList())
        InsertAfter(gLoadedHead, record);
    // An entry with only its first part converted is neither marked loaded nor counted here.
    // FinishBigEntry does both, so its size is added once.
    if (record.loadState != STREAMSTATE_FIRST_PART) {
        record.loadState = STREAMSTATE_LOADED;
        memoryInUse += static_cast<uint32_t>(record.sizeInSectors) * kImageSectorSize;
    }
    int32_t elapsed = static_cast<int32_t>(NowMs() - start);
    if (elapsed > kSlowConversionMs)
        TraceMessage(IsModelId(id) ? "model %s took %d ms\n" : "txd %s took %d ms\n", NameOf(id), elapsed);
    // True also when only the first step is done, so callers look at the load state to see whether
    // a second step is due.
    return true;
}

bool CModelStreamer::FinishBigEntry(uint8_t* bytes, int32_t id)
{
    if (!IsValidId(id))
        return false;
    CStreamingRecord& record = records[id];
    if (record.loadState != STREAMSTATE_FIRST_PART) {
        // Dropped between the steps: give back the reference its first step took.
        if (CModelInfo* model = ModelOf(id))
            model->Release();
        return false;
    }
    uint32_t start = NowMs();
    bool ok = false;
    {
        // The inner block closes the stream before a failure unloads the entry and queues it
        // again.
        EntryStream stream(bytes, record.sizeInSectors);
        if (CModelInfo* model = ModelOf(id)) {
            int32_t slot = model->texDictionary;
            // Made current again, because other conversions may have selected another dictionary
            // since the first step.
            CTexDictionaryStore::MakeCurrent(slot);
            // A model that loads but finds no place in the ring counts as failed, and is unloaded
            // and requested again below.
            ok = CallLoader(gLoaders.finishBigClump, stream.Get(), id) && AddToCarModelRing(id);
            // Both references come from the first step and are given back whether or not this step
            // worked.
            model->Release();
            CTexDictionaryStore::ReleaseNoUnload(slot);
        } else if (IsDictionaryId(id)) {
            int32_t slot = id - kFirstDictionaryId;
            // For a dictionary the first step took no reference, so one is held just for the
            // length of this step.
            CTexDictionaryStore::AddRef(slot);
            ok = CTexDictionaryStore::FinishReadDictionary(slot, stream.Get());
            CTexDictionaryStore::ReleaseNoUnload(slot);
        }
    }
    // State and memory count are set before the result is tested, so that on failure UnloadModel
    // meets a record that is both loaded and counted.
    record.loadState = STREAMSTATE_LOADED;
    memoryInUse += static_cast<uint32_t>(record.sizeInSectors) * kImageSectorSize;
    if (!ok) {
        uint8_t flags = record.flags;
        UnloadModel(id);
        QueueModelLoad(id, flags);
        return false;
    }
    int32_t elapsed = static_cast<int32_t>(NowMs() - start);
    if (elapsed > kSlowConversionMs)
        TraceMessage(IsModelId(id) ? "finish model %s took %d ms\n" : "finish txd %s took %d ms\n", NameOf(id),
                     elapsed);
    return true;
}

// ---- read failures -----------------------------------------------------------------------------

void CModelStreamer::HandleReadFailure(int32_t channel)
{
    StreamChannel& ch = channels[channel];
    // Running out of tries does not end the retries. It reports the error by the last status and
    // sets the pause, and the code below goes on trying.
    if (ch.retries >= kMaxReadTries) {
        const char* key = "CDERROR";
        if (ch.lastStatus == CdStream::kStatusNoDisc)
            key = "NOCD";
        else if (ch.lastStatus == CdStream::kStatusDiscOpened)
            key = "OPENCD";
        else if (ch.lastStatus == CdStream::kStatusWrongDisc)
            key = "WRONGCD";
        if (gLoaders.showDiscError)
            gLoaders.showDiscError(key);
        CTimer::discErrorPause = 1;
    }

    // Repeats the stored read unchanged, so the channel's ids and offsets still fit the bytes. A
    // refused read puts the channel back into the error state, to be tried again at a later call.
    auto queueAgain = [&] {
        if (CdStream::QueueRead(channel, GetChannelBuffer(channel), static_cast<uint32_t>(ch.position),
                                static_cast<uint32_t>(ch.sizeInSectors))) {
            ch.state = StreamChannel::kReading;
        } else {
            ch.state = StreamChannel::kReadError;
            ch.lastStatus = CdStream::kStatusError;
        }
    };
    // Each call takes the channel one step further: queue the read again, or look at how the
    // repeated read came out.
    switch (ch.state) {
    case StreamChannel::kIdle:
        queueAgain();
        break;
    case StreamChannel::kReading:
        // Success frees the pump and lifts the pause. If the repeated read failed, ProcessChannel
        // has set the error state again and the next call retries.
        if (ProcessChannel(channel)) {
            failedChannel = -1;
            CTimer::discErrorPause = 0;
        }
        break;
    case StreamChannel::kReadError: {
        // Counted at each call in the error state, even when the read is still busy and cannot be
        // queued again yet.
        ch.retries++;
        // A read still queued or under way is waited for on the next frame.
        int32_t status = CdStream::ReadStatus(channel);
        if (status != CdStream::kStatusQueued && status != CdStream::kStatusBusy)
            queueAgain();
        break;
    }
    default:
        break;
    }
}
