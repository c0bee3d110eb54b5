// CTexDictionaryStore: the game's named texture dictionaries, one per slot of a pool of 850, with
// the references that tell the streamer when a dictionary may leave memory, and the switching of
// the kit's current dictionary, in which the kit looks up texture names while models are read.
//
// A slot's number is also its streaming id minus 5500. Slots are made by name and stay for the
// life of the pool; only their dictionaries come and go.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {
class Stream;
struct TexDictionary;
struct Texture;
}  // namespace kit

struct TexDictionarySlot
{
    static constexpr int32_t kNameSize = 20;  // at most 19 characters and a terminator

    kit::TexDictionary* dictionary = nullptr;  // null while not in memory
    int32_t refCount = 0;                      // models in memory, temporary holds during reads
    char name[kNameSize] = {};
};

class CTexDictionaryStore
{
public:
    static constexpr int32_t kNumSlots = 850;
    static constexpr int32_t kFirstStreamingId = 5500;  // streaming id of slot 0

    // ---- lifecycle ----
    // Creates the pool unless it exists.
    static void Init();
    // Destroys the pool and every slot (with any dictionary still held).
    static void Shutdown();
    // Removes every used slot without references; at game shutdown.
    static void RemoveUnreferenced();

    // ---- slots ----
    // A new slot with no dictionary, no references and the name (cut to 19 characters); -1 when
    // the pool is full or not created.
    static int32_t AddSlot(const char* name);
    // Destroys the slot's dictionary when it has one and frees the slot.
    static void RemoveSlot(int32_t slot);
    // The used slot whose name equals `name` without regard to case, searching from slot 0; -1
    // when there is none.
    static int32_t FindSlot(const char* name);
    // Null for a slot that is not in use.
    static const char* GetSlotName(int32_t slot);
    // The slot's dictionary; null while it is not in memory or the slot is not in use.
    static kit::TexDictionary* GetDictionary(int32_t slot);

    // ---- reading dictionaries ----
    // Reads the dictionary stream in the file into the slot. False when the file cannot be
    // opened or its dictionary cannot be read.
    static bool LoadFromFile(int32_t slot, const char* path);
    // Reads the dictionary chunk found in the stream into the slot; true when it was read. Prints
    // "Failed to load TXD" when the stream holds no dictionary chunk.
    static bool ReadDictionary(int32_t slot, kit::Stream& stream);
    // The same in two steps, for a dictionary read over two frames: the first reads the first
    // n - n/2 of its n textures into a partial dictionary, which the slot holds, and remembers
    // where it stopped; the second, given a stream over the same bytes on a later frame, reads
    // the other n/2. A failed second step leaves the slot without a dictionary.
    static bool StartReadDictionary(int32_t slot, kit::Stream& stream);
    static bool FinishReadDictionary(int32_t slot, kit::Stream& stream);
    // The next native texture chunk of the stream as a texture; null when there is none or it
    // cannot be read.
    static kit::Texture* ReadNativeTexture(kit::Stream& stream);

    // ---- dictionaries of the slots ----
    // Gives the slot a new empty dictionary (in place of one it had).
    static void CreateEmptyDictionary(int32_t slot);
    // Destroys the slot's dictionary when it has one; the slot stays.
    static void DestroyDictionary(int32_t slot);

    // ---- the current dictionary ----
    // Makes the slot's dictionary (null when it has none) the kit's current dictionary.
    static void MakeCurrent(int32_t slot);
    // Remembers the kit's current dictionary in one place (not a stack) until PopCurrent.
    static void PushCurrent();
    // Makes the remembered dictionary current again (none when nothing was remembered).
    static void PopCurrent();

    // ---- references (nothing for a slot that is not in use) ----
    static void AddRef(int32_t slot);
    // One reference less; at 0 or below the streamer unloads the dictionary.
    static void Release(int32_t slot);
    // One reference less, the dictionary staying in memory.
    static void ReleaseNoUnload(int32_t slot);
    // 0 for a slot that is not in use.
    static int32_t GetRefCount(int32_t slot);
};
