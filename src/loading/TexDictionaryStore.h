// CTexDictionaryStore: the game's named texture dictionaries, one per slot of a pool of 850, with
// the references that tell the streamer when a dictionary may leave memory.
//
// So far the store keeps the slots' names, reference counts and dictionaries made empty; reading
// them from files and remembering the current one come with the dictionary loader.
#pragma once

#include <cstdint>

namespace kit {
struct TexDictionary;
}

struct TexDictionarySlot
{
    static constexpr int32_t kNameSize = 20;  // at most 19 characters and a terminator

    kit::TexDictionary* dictionary = nullptr;  // null while not in memory
    int32_t refCount = 0;
    char name[kNameSize] = {};
};

class CTexDictionaryStore
{
public:
    static constexpr int32_t kNumSlots = 850;

    // Creates the pool unless it exists.
    static void Init();
    // Destroys the pool and every slot with its dictionary.
    static void Shutdown();

    // A new slot with no dictionary, no references and the name (cut to 19 characters); -1 when
    // the pool is full or not created.
    static int32_t AddSlot(const char* name);
    // The used slot whose name equals `name` without regard to case, searching from slot 0; -1
    // when there is none.
    static int32_t FindSlot(const char* name);
    // Null for a slot that is not in use.
    static const char* GetSlotName(int32_t slot);

    // One reference more or less; nothing for a slot that is not in use.
    static void AddRef(int32_t slot);
    static void Release(int32_t slot);
    // 0 for a slot that is not in use.
    static int32_t GetRefCount(int32_t slot);

    // ---- the dictionaries ------------------------------------------------------------------------
    // Gives the slot a new empty dictionary (destroying one it had); nothing for a slot not in use.
    static void CreateEmptyDictionary(int32_t slot);
    // Reads the dictionary file into the slot; false when it cannot be read.
    static bool LoadFromFile(int32_t slot, const char* path);
    // Destroys the slot's dictionary when it has one; the slot stays.
    static void DestroyDictionary(int32_t slot);
    // Destroys the slot's dictionary and frees the slot.
    static void RemoveSlot(int32_t slot);
    // Removes every used slot that nothing references; game shutdown.
    static void RemoveUnreferenced();
    // Makes the slot's dictionary the kit's current one; none for a slot not in use or without one.
    static void MakeCurrent(int32_t slot);
    // Remembers the current dictionary (one place, not a stack), and makes it current again.
    static void PushCurrent();
    static void PopCurrent();
};
