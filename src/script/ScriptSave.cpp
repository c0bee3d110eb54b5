// The scripts' part of a saved game: the globals, the contact table, the building swaps and hidden
// entities, and the active threads byte for byte. The mission part of the script space is not
// saved, so no save is made while a mission is loaded.
#include <cstring>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "loading/ModelInfoStore.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "world/Building.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/Treadable.h"

namespace {

// Turns the running scripts' state into one flat block and back. SaveState sizes the block first,
// then writes the header, the globals, a run of fixed-size tables and the thread records in one
// fixed order. LoadState reads them in that same order, so a field added to one must be added to
// the other and to the offsets in CheckBlock. CheckBlock goes over the whole block before
// LoadState resets anything. Entities travel as a pool and a slot, never as pointers, so the pools
// must already hold the same entities in the same slots when a block is loaded.
constexpr uint8_t kTag[4] = {'S', 'C', 'R', 0};
constexpr uint32_t kFixedPartSize = 968;  // from the 968 word to the thread count
// Tag, length and globals size take 12 bytes, the 968 word 4, the fixed part 968 and the thread
// count 4, which makes 988.
constexpr uint32_t kBlockOverhead = 988;  // the block without V and the threads
constexpr int32_t kMaxReturnDepth = CScriptThread::kReturnStackSize;

// These numbers are stored in the block, so changing one changes what older blocks mean. Their
// order matters too: CheckBlock accepts a building swap by the range SAVED_NONE to SAVED_BUILDING.
enum SavedEntityKind : int32_t
{
    SAVED_NONE = 0,
    SAVED_TREADABLE = 1,
    SAVED_BUILDING = 2,
    SAVED_OBJECT = 3,
    SAVED_DUMMY = 4,
};

int32_t GlobalsSize()
{
    // The size is taken from the loaded script itself, four bytes starting at its byte 3, so it
    // means something only once a script is in the space.
    return CBoundedReader(CTheScripts::scriptSpace + 3, 4).I32();
}

// The kind and the pool slot + 1 of a swapped or hidden entity; a building of neither pool (one
// the tests make on their own) is saved as none.
void SavedEntity(const CEntity* entity, int32_t& kind, int32_t& index)
{
    kind = SAVED_NONE;
    index = 0;
    if (!entity)
        return;
    // Treadables and buildings share one entity type, so only the pool that holds the address
    // tells them apart.
    if (entity->type == ENTITY_TYPE_BUILDING) {
        const auto* treadable = reinterpret_cast<const CTreadable*>(entity);
        const auto* building = reinterpret_cast<const CBuilding*>(entity);
        if (CPools::GetTreadablePool()->Holds(treadable)) {
            kind = SAVED_TREADABLE;
            // One is added so that 0 stays free for no entity: slot 0 is saved as 1 and slot 41 as
            // 42, and EntityOf takes the one off again.
            index = CPools::GetTreadablePool()->GetIndex(treadable) + 1;
        } else if (CPools::GetBuildingPool()->Holds(building)) {
            kind = SAVED_BUILDING;
            index = CPools::GetBuildingPool()->GetIndex(building) + 1;
        }
    } else if (entity->type == ENTITY_TYPE_OBJECT) {
        const auto* object = static_cast<const CObject*>(entity);
        if (CPools::GetObjectPool()->Holds(object)) {
            kind = SAVED_OBJECT;
            index = CPools::GetObjectPool()->GetIndex(object) + 1;
        }
    } else if (entity->type == ENTITY_TYPE_DUMMY) {
        const auto* dummy = static_cast<const CDummy*>(entity);
        if (CPools::GetDummyPool()->Holds(dummy)) {
            kind = SAVED_DUMMY;
            index = CPools::GetDummyPool()->GetIndex(dummy) + 1;
        }
    }
}

// The entity a saved kind and slot + 1 name, while that slot is used; else none.
CEntity* EntityOf(int32_t kind, int32_t index)
{
    switch (kind) {
    case SAVED_TREADABLE:
        return CPools::GetTreadablePool()->GetSlot(index - 1);
    case SAVED_BUILDING:
        return CPools::GetBuildingPool()->GetSlot(index - 1);
    case SAVED_OBJECT:
        return CPools::GetObjectPool()->GetSlot(index - 1);
    case SAVED_DUMMY:
        return CPools::GetDummyPool()->GetSlot(index - 1);
    default:
        return nullptr;
    }
}

bool InSpace(int32_t offset)
{
    // The end is exclusive: an offset equal to kScriptSpaceSize is already outside.
    return offset >= 0 && offset < CTheScripts::kScriptSpaceSize;
}

// The result is false in every case, so a check can trace its reason and leave in one statement.
bool Refuse(const char* what)
{
    TraceMessage("The saved scripts are not loaded: %s\n", what);
    return false;
}

// Everything the load takes from the block, checked before anything changes.
bool CheckBlock(const uint8_t* buffer, uint32_t length)
{
    // The length test comes before the tag is compared, and it also keeps length - 8 below from
    // wrapping around.
    if (!buffer || length < 12 || std::memcmp(buffer, kTag, sizeof kTag) != 0)
        return Refuse("no SCR block");
    CBoundedReader in(buffer, length);
    in.Skip(4);
    const uint32_t declared = in.U32();
    const int32_t globals = in.I32();
    // The stored length leaves out the tag and itself. With 1000 bytes of globals and no threads
    // the block is 1988 bytes and this word is 1980.
    if (declared != length - 8)
        return Refuse("its length is not the block's");
    // IsScriptLoaded stands first so that GlobalsSize is not asked of an empty space. The sign is
    // tested here because the size is cast to unsigned types from here on.
    if (!CTheScripts::IsScriptLoaded() || globals != GlobalsSize() || globals < 0 ||
        globals > CTheScripts::kMainPartSize)
        return Refuse("another script saved it");
    const uint64_t fixed = static_cast<uint64_t>(globals) + kBlockOverhead;
    if (length < fixed)
        return Refuse("it is shorter than its fixed part");
    // With 1000 bytes of globals the 968 word is at 1012, the building swaps at 1408 and the
    // thread count at 1984.
    in.Seek(static_cast<size_t>(globals) + 12);
    if (in.U32() != kFixedPartSize)
        return Refuse("its fixed part is not 968 bytes");
    in.Seek(static_cast<size_t>(globals) + 408);
    for (int32_t slot = 0; slot < CTheScripts::kNumBuildingSwaps; ++slot) {
        const int32_t kind = in.I32();
        // The slot is read only to move on to the models; whether it is in use is settled by
        // EntityOf during the load.
        in.I32();
        const int32_t newModel = in.I32();
        const int32_t oldModel = in.I32();
        // Objects and dummies are refused here because LoadState casts a swap's entity to
        // CBuilding and calls SwapModel on it.
        if (kind < SAVED_NONE || kind > SAVED_BUILDING)
            return Refuse("a building swap names no pool");
        // An unused swap may hold any model numbers, since SwapModel is called only where there is
        // a building.
        if (kind != SAVED_NONE &&
            (!CModelInfoStore::GetModelInfo(newModel) || !CModelInfoStore::GetModelInfo(oldModel)))
            return Refuse("a swapped model has no record");
    }
    for (int32_t slot = 0; slot < CTheScripts::kNumHiddenEntities; ++slot) {
        const int32_t kind = in.I32();
        in.I32();
        if (kind < SAVED_NONE || kind > SAVED_DUMMY)
            return Refuse("a hidden entity names no pool");
    }
    in.Seek(static_cast<size_t>(globals) + 984);
    const int32_t threads = in.I32();
    // The length must match exactly, so bytes left over after the last thread are refused as well
    // as missing ones.
    if (threads < 0 || threads > CTheScripts::kNumThreads ||
        length != fixed + static_cast<uint64_t>(threads) * CScriptThread::kRecordSize)
        return Refuse("its thread count does not match its length");
    for (int32_t t = 0; t < threads; ++t) {
        // Each record is read into a local thread, which leaves the active threads as they are if
        // a later one is refused.
        CScriptThread thread;
        thread.ReadRecord(in);
        // The depth is limited before the loop below uses it as the bound for indexing
        // returnStack.
        if (!InSpace(thread.instructionOffset) || thread.returnDepth > kMaxReturnDepth)
            return Refuse("a thread lies outside the script");
        for (int32_t depth = 0; depth < thread.returnDepth; ++depth)
            if (!InSpace(thread.returnStack[depth]))
                return Refuse("a thread returns outside the script");
    }
    return !in.Failed();
}

}  // namespace

bool CTheScripts::SaveState(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Cleared first, so that every failed save reports a length of 0, even one that has already
    // written to the buffer.
    length = 0;
    if (missionLoaded) {
        TraceMessage("No save while a mission is loaded: its part of the script is not saved\n");
        return false;
    }
    const int32_t globals = GlobalsSize();
    if (globals < 0 || globals > kMainPartSize)
        return false;
    int32_t threads = 0;
    // The threads are counted ahead of writing, because the total size goes into the header and
    // must fit the capacity before the first byte is written.
    for (CScriptThread* thread = activeThreads; thread; thread = thread->next)
        threads++;
    const uint64_t size = static_cast<uint64_t>(globals) + kBlockOverhead +
                          static_cast<uint64_t>(threads) * CScriptThread::kRecordSize;
    if (!buffer || size > capacity)
        return false;

    // The writer is bounded by the computed size, not by the capacity, so a layout that outgrows
    // the constants fails instead of running on.
    CBoundedWriter out(buffer, static_cast<size_t>(size));
    out.Bytes(kTag, sizeof kTag);
    out.U32(static_cast<uint32_t>(size - 8));
    out.I32(globals);
    out.Bytes(scriptSpace, static_cast<size_t>(globals));
    out.U32(kFixedPartSize);
    out.I32(onMissionFlag);
    for (const CScriptContact& contact : contacts) {
        out.I32(contact.flagOffset);
        out.I32(contact.baseTextNumber);
    }
    for (const auto& record : reservedSaveRecords) {
        out.I32(record[0]);
        out.I32(record[1]);
    }
    out.I32(reservedSaveValue);
    for (const CBuildingSwap& swap : buildingSwaps) {
        int32_t kind = 0, index = 0;
        SavedEntity(swap.building, kind, index);
        out.I32(kind);
        out.I32(index);
        out.I32(swap.newModel);
        out.I32(swap.oldModel);
    }
    for (const CEntity* entity : hiddenEntities) {
        int32_t kind = 0, index = 0;
        SavedEntity(entity, kind, index);
        out.I32(kind);
        out.I32(index);
    }
    // From here to the second zero word are 16 bytes, which LoadState skips as one piece.
    out.U8(saveConstantByte);
    out.U8(0);
    out.I16(0);
    out.I32(mainScriptSize);
    out.I32(largestMissionSize);
    out.I16(static_cast<int16_t>(numMissions));
    out.I16(0);
    out.I32(threads);
    for (CScriptThread* thread = activeThreads; thread; thread = thread->next)
        thread->WriteRecord(out);
    // A position short of the size means that the fields written no longer add up to
    // kBlockOverhead and the record size.
    if (out.Failed() || out.Position() != size)
        return false;
    length = static_cast<uint32_t>(size);
    return true;
}

bool CTheScripts::LoadState(const uint8_t* buffer, uint32_t length)
{
    if (!CheckBlock(buffer, length))
        return false;
    // Reached only with a block that passed every check, so a refused one leaves the running
    // scripts untouched.
    Init();
    CBoundedReader in(buffer, length);
    in.Skip(8);
    const int32_t globals = in.I32();
    in.Bytes(scriptSpace, static_cast<size_t>(globals));
    in.Skip(4);
    onMissionFlag = in.I32();
    for (CScriptContact& contact : contacts) {
        contact.flagOffset = in.I32();
        contact.baseTextNumber = in.I32();
    }
    for (auto& record : reservedSaveRecords) {
        record[0] = in.I32();
        record[1] = in.I32();
    }
    reservedSaveValue = in.I32();
    for (CBuildingSwap& swap : buildingSwaps) {
        const int32_t kind = in.I32();
        const int32_t index = in.I32();
        // An empty slot gives a null building: the model numbers are still read, to keep the
        // position, but nothing is swapped.
        swap.building = static_cast<CBuilding*>(EntityOf(kind, index));
        swap.newModel = in.I32();
        swap.oldModel = in.I32();
        if (swap.building)
            swap.building->SwapModel(swap.newModel);
    }
    // The loop variable is a reference because the address of the table's own entry is handed to
    // WatchPointer below; a copy would have the wrong address watched.
    for (CEntity*& hidden : hiddenEntities) {
        const int32_t kind = in.I32();
        const int32_t index = in.I32();
        CEntity* entity = EntityOf(kind, index);
        if (!entity)
            continue;
        entity->flags.isVisible = false;
        hidden = entity;
        // Buildings are kept without a watch. Any other entity stays in the table only if its
        // entry could be watched.
        if (entity->type != ENTITY_TYPE_BUILDING && !entity->WatchPointer(&hidden))
            hidden = nullptr;
    }
    // The constant byte, the zeros, the sizes and the mission count: the script file's stand.
    in.Skip(16);
    const int32_t threads = in.I32();
    for (int32_t t = 0; t < threads; ++t) {
        // Offset 0 is only a placeholder to obtain a thread; ReadRecord then fills in the saved
        // state.
        CScriptThread* thread = StartScriptAt(0);
        if (!thread)
            break;
        thread->ReadRecord(in);
    }
    return true;
}
