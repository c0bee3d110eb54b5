/*
 * Tracks one record per streamed model or texture dictionary and drives the requests, releases and
 * buffer that bring it in and out of memory. QueueModelLoad puts an id on the requested list
 * together with its dictionary, and UnloadModel is the way back from a request, a read, a
 * half-finished conversion or a finished load. The loaded list holds entries that nothing keeps,
 * most recently used at its head; releasing the last keep of an entry puts it there. The counters
 * for requests, priority requests and bytes in use change along with the records' states, so a
 * state must not be changed without them. Init sets all this up and sizes the one read buffer,
 * which the two channels share by halves.
 */
#include "loading/ModelStreamer.h"

#include <cstring>
#include <new>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/ImageDirectory.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamerInternal.h"
#include "loading/TexDictionaryStore.h"

CStreamingRecord CModelStreamer::records[kNumRecords];
StreamChannel CModelStreamer::channels[kNumChannels];
int32_t CModelStreamer::requestedCount = 0;
int32_t CModelStreamer::priorityCount = 0;
uint32_t CModelStreamer::memoryInUse = 0;
int32_t CModelStreamer::largestEntrySectors = 0;
int32_t CModelStreamer::firstImageSectors = 0;
int32_t CModelStreamer::bufferSectors = 0;
int32_t CModelStreamer::halfBufferSectors = 0;
int32_t CModelStreamer::failedChannel = -1;
bool CModelStreamer::bigReadPending = false;
int32_t CModelStreamer::pumpChannel = 0;
CImageDirectory* CModelStreamer::sideDirectory = nullptr;
bool CModelStreamer::streamingOff = false;
bool CModelStreamer::visibleModelMissing = false;
uint8_t CModelStreamer::missionModelsPending = 0;

namespace streaming {

// Linked empty from the start, so requests made before Init are kept too.
CStreamingRecord gRequestedHead{.next = &gRequestedTail};
// Head and tail are fixed end markers, not streamed entries: a list is empty when its head points
// straight at its tail. Because a linked record thus has a neighbour on both sides, InsertAfter
// and Unlink need no case for an empty list.
CStreamingRecord gRequestedTail{.prev = &gRequestedHead};
CStreamingRecord gLoadedHead{.next = &gLoadedTail};
CStreamingRecord gLoadedTail{.prev = &gLoadedHead};
uint8_t* gBuffer = nullptr;
CModelStreamerLinks gLoaders;

bool IsValidId(int32_t id)
{
    return id >= 0 && id < CModelStreamer::kNumRecords;
}

bool IsModelId(int32_t id)
{
    return id >= 0 && id < CModelStreamer::kNumModelIds;
}

bool IsDictionaryId(int32_t id)
{
    return id >= CModelStreamer::kFirstDictionaryId && id < CModelStreamer::kNumRecords;
}

// The id is the record's index in the array, found by pointer subtraction. It must not be asked
// for a list head or tail, which lie outside the array; loops over a list stop at the tail first.
int32_t IdOf(const CStreamingRecord* record)
{
    return static_cast<int32_t>(record - CModelStreamer::records);
}

CModelInfo* ModelOf(int32_t id)
{
    return IsModelId(id) ? CModelInfoStore::GetModelInfo(id) : nullptr;
}

// Dictionary ids and model ids without a record both give 0, so callers can compare kinds without
// checking the id first.
int32_t KindOf(int32_t id)
{
    const CModelInfo* model = ModelOf(id);
    return model ? model->kind : 0;
}

bool IsAtomicKind(int32_t id)
{
    int32_t kind = KindOf(id);
    return kind == MODEL_KIND_ATOMIC || kind == MODEL_KIND_TIMED;
}

// The cast is valid only because IsAtomicKind has looked the model up and found an atomic or timed
// kind; for other ids nothing happens.
void SetAlpha(int32_t id, uint8_t alpha)
{
    if (IsAtomicKind(id))
        static_cast<CAtomicModelInfo*>(ModelOf(id))->alpha = alpha;
}

// A model with dictionary slot 12 gives 5500 + 12 = 5512. A missing model, an unset slot or a slot
// from 850 on gives -1, which callers must test before using it as an index.
int32_t DictionaryIdOf(int32_t modelId)
{
    const CModelInfo* model = ModelOf(modelId);
    if (!model || model->texDictionary < 0 || model->texDictionary >= CModelStreamer::kNumDictionaryIds)
        return -1;
    return CModelStreamer::kFirstDictionaryId + model->texDictionary;
}

// A missing dictionary name or model record becomes an empty string, so the result can go straight
// into a message.
const char* NameOf(int32_t id)
{
    if (IsDictionaryId(id)) {
        const char* name = CTexDictionaryStore::GetSlotName(id - CModelStreamer::kFirstDictionaryId);
        return name ? name : "";
    }
    const CModelInfo* model = ModelOf(id);
    return model ? model->GetName() : "";
}

// The record must be off both lists, since its old links are overwritten without telling its old
// neighbours. The head's own link is changed last because the lines before still need the old
// first record.
void InsertAfter(CStreamingRecord& head, CStreamingRecord& record)
{
    record.next = head.next;
    record.prev = &head;
    head.next->prev = &record;
    head.next = &record;
}

// Clearing both links marks the record as being on no list, so a second call does nothing.
void Unlink(CStreamingRecord& record)
{
    if (!record.IsOnList())
        return;
    record.next->prev = record.prev;
    record.prev->next = record.next;
    record.next = nullptr;
    record.prev = nullptr;
}

// Only for a record that is on the requested list: the count drops without a check. The priority
// flag goes together with its count, while the keep flags stay on the record.
void TakeOffRequestedList(CStreamingRecord& record)
{
    Unlink(record);
    CModelStreamer::requestedCount--;
    if (record.flags & STREAMFLAGS_PRIORITY) {
        record.flags &= ~STREAMFLAGS_PRIORITY;
        CModelStreamer::priorityCount--;
    }
}

}  // namespace streaming

namespace {

using namespace streaming;

void ResetLists()
{
    gRequestedHead = {};
    gRequestedTail = {};
    gLoadedHead = {};
    gLoadedTail = {};
    gRequestedHead.next = &gRequestedTail;
    gRequestedTail.prev = &gRequestedHead;
    gLoadedHead.next = &gLoadedTail;
    gLoadedTail.prev = &gLoadedHead;
}

// The alignment given here must match the one used for the allocation in Init. Deleting a null
// buffer is harmless, so this may run before any buffer exists.
void FreeBuffer()
{
    ::operator delete[](gBuffer, std::align_val_t(kImageSectorSize));
    gBuffer = nullptr;
}

void ResetChannel(StreamChannel& channel)
{
    channel = StreamChannel{};
}

}  // namespace

using namespace streaming;

// ---- lifetime ----------------------------------------------------------------------------------

void CModelStreamer::Init()
{
    for (CStreamingRecord& record : records)
        record = CStreamingRecord{};
    largestEntrySectors = 0;
    streamingOff = false;
    visibleModelMissing = false;

    // The records lost their links above, so the end markers must be joined to each other again,
    // or they would still point at cleared records.
    ResetLists();
    requestedCount = 0;
    priorityCount = 0;
    memoryInUse = 0;
    bigReadPending = false;
    for (StreamChannel& channel : channels)
        ResetChannel(channel);
    failedChannel = -1;
    pumpChannel = 0;

    // Whatever was built before streaming started stays, kept for the game.
    for (int32_t id = 0; id < kNumModelIds; id++) {
        CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        // These models are marked loaded but put on neither list, as for any kept entry.
        if (model && model->GetRenderObject()) {
            records[id].loadState = STREAMSTATE_LOADED;
            records[id].flags = STREAMFLAGS_GAME_KEEP;
            SetAlpha(id, 255);
        }
    }
    for (int32_t slot = 0; slot < kNumDictionaryIds; slot++) {
        if (CTexDictionaryStore::GetDictionary(slot))
            records[kFirstDictionaryId + slot].loadState = STREAMSTATE_LOADED;
    }

    ResetCarModelRing();
    ResetAreaBookkeeping();
    delete sideDirectory;
    sideDirectory = new CImageDirectory(kSideDirectoryCapacity);
    otherLevelsRemoved = true;

    // Must come before the buffer is sized: largestEntrySectors was set to 0 above and the size
    // below is taken from it. The side directory has to exist by now as well.
    ReadImageDirectories();

    // Rounds up to an even count so that the buffer splits into two equal halves: 301 sectors
    // become 302 with halves of 151, and 300 stay 300 with halves of 150. The largest entry
    // therefore fits the whole buffer but not necessarily one half.
    bufferSectors = (largestEntrySectors + 1) & ~1;
    halfBufferSectors = bufferSectors / 2;
    FreeBuffer();
    if (bufferSectors > 0) {
        // The nothrow form returns null on failure instead of throwing, which the test below
        // relies on. The buffer starts on a sector boundary.
        gBuffer = new (std::align_val_t(kImageSectorSize), std::nothrow)
            uint8_t[static_cast<size_t>(bufferSectors) * kImageSectorSize];
        if (!gBuffer) {
            // Reads need the buffer; without it nothing is read and requests stay waiting.
            TraceMessage("Streaming buffer of %d sectors cannot be allocated\n", bufferSectors);
            bufferSectors = 0;
            halfBufferSectors = 0;
        }
    }
    TraceMessage("Streaming buffer size is %d sectors", halfBufferSectors);

    ComputeMemoryBudget();
    FindIslandLods();
}

void CModelStreamer::Shutdown()
{
    // A channel's read still under way lands in the streaming buffer: it ends before the buffer
    // goes.
    for (int32_t channel = 0; channel < kNumChannels; ++channel)
        CdStream::WaitRead(channel);
    // With the buffer null and its sizes 0, GetChannelBuffer returns null until Init allocates
    // again.
    FreeBuffer();
    bufferSectors = 0;
    halfBufferSectors = 0;
    largestEntrySectors = 0;
    delete sideDirectory;
    sideDirectory = nullptr;
}

// Channel 0 starts at the buffer's first byte and channel 1 one half later: with halves of 151
// sectors of 2048 bytes that is byte 309248. The size_t cast makes the whole product that wide.
uint8_t* CModelStreamer::GetChannelBuffer(int32_t channel)
{
    if (!gBuffer || channel < 0 || channel >= kNumChannels)
        return nullptr;
    return gBuffer + static_cast<size_t>(channel) * halfBufferSectors * kImageSectorSize;
}

// ---- requests and releases ---------------------------------------------------------------------

void CModelStreamer::QueueModelLoad(int32_t id, int32_t flags)
{
    if (!IsValidId(id))
        return;
    CStreamingRecord& record = records[id];
    if (record.loadState == STREAMSTATE_REQUESTED) {
        // An id already waiting can be raised to priority but not lowered. Testing the old flag
        // keeps one record from being counted twice in priorityCount.
        if ((flags & STREAMFLAGS_PRIORITY) && !(record.flags & STREAMFLAGS_PRIORITY)) {
            priorityCount++;
            record.flags |= STREAMFLAGS_PRIORITY;
        }
    } else if (record.loadState != STREAMSTATE_NOT_LOADED) {
        // Priority matters only while an entry waits. An entry being read or already loaded must
        // not gain the flag, since priorityCount would not include it.
        flags &= ~STREAMFLAGS_PRIORITY;
    }
    // Flags add up, so a later request without a keep flag does not take away a keep that an
    // earlier one set.
    record.flags |= static_cast<uint8_t>(flags);

    switch (record.loadState) {
    case STREAMSTATE_LOADED:
        if ((record.flags & STREAMFLAGS_NO_FADE) && IsAtomicKind(id))
            SetAlpha(id, 255);
        // A loaded record on no list stays off it here; only ReleaseKeep puts it back.
        if (record.IsOnList()) {
            // Most recently used first, unless something now keeps it.
            Unlink(record);
            if (!(record.flags & STREAMFLAGS_KEPT))
                InsertAfter(gLoadedHead, record);
        }
        return;
    case STREAMSTATE_REQUESTED:
    case STREAMSTATE_READING:
    case STREAMSTATE_FIRST_PART:
        return;
    default:
        break;
    }

    // The dictionary gets the same flags as the model, keeps and priority included. The recursion
    // goes one level deep, because a dictionary id is not a model id.
    if (IsModelId(id)) {
        int32_t dictionaryId = DictionaryIdOf(id);
        if (dictionaryId >= 0)
            QueueModelLoad(dictionaryId, flags);
    }
    InsertAfter(gRequestedHead, record);
    requestedCount++;
    // Only an entry that was not loaded gets this far, so its priority flag has been neither
    // stripped nor counted above.
    if (flags & STREAMFLAGS_PRIORITY)
        priorityCount++;
    record.loadState = STREAMSTATE_REQUESTED;
    // Replaces the flags rather than adding to them: UnloadModel leaves old flags on the record,
    // and a keep from an earlier load must not carry over into this request.
    record.flags = static_cast<uint8_t>(flags);
}

// Works by the state the record is in: a loaded entry gives up its data and its bytes, a waiting
// one its place in the list and counts, one being read its place in the channel, a half-converted
// one its partial result. The state itself changes last because each step tests it.
void CModelStreamer::UnloadModel(int32_t id)
{
    if (!IsValidId(id))
        return;
    CStreamingRecord& record = records[id];
    if (record.loadState == STREAMSTATE_NOT_LOADED)
        return;

    if (record.loadState == STREAMSTATE_LOADED) {
        if (IsDictionaryId(id))
            CTexDictionaryStore::DestroyDictionary(id - kFirstDictionaryId);
        else if (CModelInfo* model = ModelOf(id))
            model->DeleteRenderObject();
        // A loaded entry of 10 sectors gives back 20480 bytes. The record's size must still be the
        // one it was loaded with, so a new size may be set only after unloading.
        memoryInUse -= static_cast<uint32_t>(record.sizeInSectors) * kImageSectorSize;
        // A vehicle model leaving memory by any path leaves its place in the car-model ring.
        if (KindOf(id) == MODEL_KIND_VEHICLE)
            RemoveFromCarModelRing(id);
    }

    // Both lists use the same links, so the state tells which one the record is on. Only the
    // requested list has counts to correct.
    if (record.IsOnList()) {
        if (record.loadState == STREAMSTATE_REQUESTED)
            TakeOffRequestedList(record);
        else
            Unlink(record);
    } else if (record.loadState == STREAMSTATE_READING) {
        // The read itself is not stopped; setting the id's place to -1 makes the channel forget
        // whom those bytes were for.
        for (StreamChannel& channel : channels)
            for (int32_t& placeId : channel.ids)
                if (placeId == id)
                    placeId = -1;
    }

    // Between the two steps of a big entry the partial result belongs to the dictionary slot or to
    // the clump loader. The loader's link may be unset, hence the test.
    if (record.loadState == STREAMSTATE_FIRST_PART) {
        if (IsDictionaryId(id))
            CTexDictionaryStore::DestroyDictionary(id - kFirstDictionaryId);
        else if (gLoaders.cancelBigClump)
            gLoaders.cancelBigClump();
    }
    record.loadState = STREAMSTATE_NOT_LOADED;
}

namespace {

// Shared by the two keep releases: `released` is cleared, `other` still keeps.
void ReleaseKeep(int32_t id, uint8_t released, uint8_t other)
{
    if (!IsValidId(id))
        return;
    CStreamingRecord& record = CModelStreamer::records[id];
    // Clears just the one keep. An entry kept by both the game and a mission stays in memory after
    // the first release and becomes removable after the second.
    record.flags &= ~released;
    // Vehicle models are not put on the loaded list; the car-model ring decides when they go.
    if (KindOf(id) == MODEL_KIND_VEHICLE || (record.flags & other))
        return;
    // A loaded entry stays usable and merely becomes a candidate for removal, as the most recently
    // used. One still waiting or being read is cancelled, since nobody wants it any more.
    if (record.loadState == STREAMSTATE_LOADED) {
        if (!record.IsOnList())
            InsertAfter(gLoadedHead, record);
    } else {
        CModelStreamer::UnloadModel(id);
    }
}

}  // namespace

void CModelStreamer::ReleaseModelKeep(int32_t id)
{
    ReleaseKeep(id, STREAMFLAGS_GAME_KEEP, STREAMFLAGS_MISSION_KEEP);
}

void CModelStreamer::ReleaseMissionModelKeep(int32_t id)
{
    ReleaseKeep(id, STREAMFLAGS_MISSION_KEEP, STREAMFLAGS_GAME_KEEP);
}

// Releasing a model's keep leaves its dictionary's keep alone, although QueueModelLoad gave the
// dictionary the same flags. This lets go of the dictionary separately, and only of the game's
// keep.
void CModelStreamer::ReleaseModelDictionaryKeep(int32_t modelId)
{
    int32_t dictionaryId = DictionaryIdOf(modelId);
    if (dictionaryId >= 0)
        ReleaseModelKeep(dictionaryId);
}

bool CModelStreamer::HasImagePosition(int32_t id)
{
    return IsValidId(id) && records[id].HasEntry();
}

bool CModelStreamer::GetImagePosition(int32_t id, int32_t& outPosition, int32_t& outSize)
{
    if (!HasImagePosition(id))
        return false;
    outPosition = records[id].position;
    outSize = records[id].sizeInSectors;
    return true;
}

void CModelStreamer::SetImagePosition(int32_t id, int32_t position, int32_t size)
{
    if (!IsValidId(id))
        return;
    records[id].position = position;
    records[id].sizeInSectors = size;
}

int32_t CModelStreamer::GetSizeInSectors(int32_t id)
{
    return IsValidId(id) ? records[id].sizeInSectors : 0;
}

bool CModelStreamer::IsLoaded(int32_t id)
{
    return IsValidId(id) && records[id].loadState == STREAMSTATE_LOADED;
}

int32_t CModelStreamer::GetLoadState(int32_t id)
{
    return IsValidId(id) ? records[id].loadState : int32_t{STREAMSTATE_NOT_LOADED};
}

// Looks for models still on their way in, since they will need the dictionary when converted.
// Models being read are found through the channels' ids, not the requested list. Models already
// loaded do not count here.
bool CModelStreamer::IsDictionaryNeeded(int32_t slot)
{
    int32_t dictionaryId = kFirstDictionaryId + slot;
    for (CStreamingRecord* record = gRequestedHead.next; record != &gRequestedTail; record = record->next) {
        int32_t id = IdOf(record);
        if (IsModelId(id) && DictionaryIdOf(id) == dictionaryId)
            return true;
    }
    for (const StreamChannel& channel : channels)
        for (int32_t id : channel.ids)
            if (id >= 0 && IsModelId(id) && DictionaryIdOf(id) == dictionaryId)
                return true;
    return false;
}

void CModelStreamer::CancelAllRequests()
{
    // Each UnloadModel takes the first record off the list, so the loop always restarts from the
    // head and ends when only the markers are left. Reads already started are not on this list and
    // are dealt with afterwards.
    while (gRequestedHead.next != &gRequestedTail)
        UnloadModel(IdOf(gRequestedHead.next));
    FinishChannelReads();
}

// ---- special model slots -----------------------------------------------------------------------

void CModelStreamer::ReplaceModelByName(int32_t id, const char* name, int32_t flags)
{
    CModelInfo* model = ModelOf(id);
    if (!model || !name)
        return;
    // The model's name field holds 23 characters and a terminator; longer names are cut to it.
    char newName[CModelInfo::kNameSize] = {};
    // At most 23 bytes are copied into a zero-filled array, so the result always ends in a
    // terminator. The comparison below therefore uses the cut name, as the model would hold it.
    std::memcpy(newName, name, strnlen(name, CModelInfo::kNameSize - 1));
    // The same name means the same entry, so the model is not unloaded and just gets a normal
    // request.
    if (std::strcmp(model->GetName(), newName) == 0) {
        QueueModelLoad(id, flags);
        return;
    }

    char oldName[CModelInfo::kNameSize] = {};
    // The old name is copied before SetName replaces it, because the dictionary search below needs
    // it.
    std::memcpy(oldName, model->GetName(), CModelInfo::kNameSize - 1);
    model->SetName(newName);

    // The dictionary named like the old model stays in memory while the model goes.
    int32_t heldSlot = CTexDictionaryStore::FindSlot(oldName);
    // The dictionary is held only if it is in memory and a record still answers to the old name.
    // As this model was renamed above, that is another model, unless the two names differ only in
    // letter case.
    if (heldSlot >= 0 && (!CTexDictionaryStore::GetDictionary(heldSlot) || !CModelInfoStore::FindByName(oldName)))
        heldSlot = -1;
    if (heldSlot >= 0)
        CTexDictionaryStore::AddRef(heldSlot);
    // Runs while the record still has its old size, so memoryInUse drops by the right amount. It
    // also leaves the state not loaded, so the request at the end starts a new load instead of
    // finding the old model.
    UnloadModel(id);
    if (heldSlot >= 0)
        CTexDictionaryStore::ReleaseNoUnload(heldSlot);

    uint32_t sector = 0;
    uint32_t sectors = 0;
    bool found = sideDirectory && sideDirectory->FindEntry(newName, sector, sectors);
    model->ClearTexDictionary();
    // Set before the request below, which finds the dictionary to load through the model. A name
    // without a dictionary slot of its own uses "generic".
    model->SetTexDictionary(CTexDictionaryStore::FindSlot(newName) >= 0 ? newName : "generic");
    // A name the side directory does not hold leaves the model without an entry: its request
    // is then served with nothing read.
    records[id].position = found ? static_cast<int32_t>(sector) : 0;
    records[id].sizeInSectors = found ? static_cast<int32_t>(sectors) : 0;
    QueueModelLoad(id, flags);
}

void CModelStreamer::RequestSpecialCharacter(int32_t slot, const char* name, int32_t flags)
{
    // Slots 0 to 3 map to models 26 to 29, so slot 2 is model 28.
    ReplaceModelByName(kFirstSpecialCharacter + slot, name, flags);
}

bool CModelStreamer::IsSpecialCharacterLoaded(int32_t slot)
{
    return IsLoaded(kFirstSpecialCharacter + slot);
}

void CModelStreamer::ReleaseSpecialCharacter(int32_t slot)
{
    // Lets go of the mission's keep only; a character the game keeps too stays in memory.
    ReleaseMissionModelKeep(kFirstSpecialCharacter + slot);
}

// ---- saves -------------------------------------------------------------------------------------

void CModelStreamer::SaveModelFlags(uint8_t* out, uint32_t& outSize)
{
    outSize = 0;
    if (!out)
        return;
    CBoundedWriter block(out, kSavedModelFlags);
    // 255 marks an id that is not loaded, so every id takes exactly one byte and the byte's place
    // in the block is the id.
    for (int32_t id = 0; id < kSavedModelFlags; id++)
        block.U8(records[id].loadState == STREAMSTATE_LOADED ? records[id].flags : 255);
    outSize = static_cast<uint32_t>(block.Position());
}

void CModelStreamer::LoadModelFlags(const uint8_t* in, uint32_t size)
{
    if (!in)
        return;
    // The block holds the flags of the first 200 model ids; bytes past them are not read.
    CBoundedReader block(in, size < static_cast<uint32_t>(kSavedModelFlags) ? size : kSavedModelFlags);
    for (int32_t id = 0; block.Remaining() > 0; id++) {
        // The byte is read before the test, even for ids that are skipped, so that bytes and ids
        // stay in step.
        const uint8_t flags = block.U8();
        if (records[id].loadState == STREAMSTATE_LOADED && flags != 255)
            records[id].flags = flags;
    }
}
