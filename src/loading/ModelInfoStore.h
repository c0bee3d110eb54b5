// CModelInfoStore: every model information record. Records come from fixed stores per kind, built
// once before the game starts, and are handed out as the object-type files declare models; the
// model table maps each model id 0..5499 to its record.
#pragma once

#include <cstdint>

struct C2dEffect;
class CCompositeInstance;
class CModelInfo;
class CAtomicModelInfo;
class CCompositeModelInfo;
class CTimedModelInfo;
class CHierarchyModelInfo;
class CVehicleModelInfo;
class CPedModelInfo;

// Prints "Size of this thing:%d needs increasing" with a full store's capacity.
void ReportFullModelStore(int32_t capacity);

// A fixed array of records and how many of them are handed out.
template <typename T, int32_t Capacity> struct CModelStore
{
    static constexpr int32_t kCapacity = Capacity;

    T records[Capacity];
    int32_t count = 0;

    // The next record, or null after "Size of this thing:%d needs increasing" on the standard
    // output (as the other loading reports) when all are handed out.
    T* Take();
    void Clear() { count = 0; }
};

template <typename T, int32_t Capacity> T* CModelStore<T, Capacity>::Take()
{
    if (count >= Capacity) {
        ReportFullModelStore(Capacity);
        return nullptr;
    }
    return &records[count++];
}

class CModelInfoStore
{
public:
    static constexpr int32_t kNumModels = 5500;
    // Capacities of the stores; the generic models take eight of the atomic records.
    static constexpr int32_t kNumAtomicModels = 5000;
    static constexpr int32_t kNumCompositeModels = 1;
    static constexpr int32_t kNumTimedModels = 30;
    static constexpr int32_t kNumHierarchyModels = 5;
    static constexpr int32_t kNumVehicleModels = 120;
    static constexpr int32_t kNumPedModels = 90;
    static constexpr int32_t kNumNullClumpModels = 2;
    static constexpr int32_t kNumCompositeInstances = 1;
    static constexpr int32_t kNum2dEffects = 2000;

    using InstanceStore = CModelStore<CCompositeInstance, kNumCompositeInstances>;
    using EffectStore = CModelStore<C2dEffect, kNum2dEffects>;

    // ---- life ----------------------------------------------------------------------------------
    // Empties the table and every store, then makes the generic models 190..197.
    static void Init();
    // Shuts every handed-out record down (kind by kind), empties the stores and the table.
    static void Shutdown();

    // ---- handing out records -------------------------------------------------------------------
    // The next record of the kind, as a new record of its kind, entered in the table at `id`
    // (replacing any record there). Null, and the table untouched, when the store is full or `id` lies outside 0..5499.
    static CAtomicModelInfo* AddAtomicModel(int32_t id);
    static CCompositeModelInfo* AddCompositeModel(int32_t id);
    static CTimedModelInfo* AddTimedModel(int32_t id);
    static CHierarchyModelInfo* AddHierarchyModel(int32_t id);
    static CVehicleModelInfo* AddVehicleModel(int32_t id);
    static CPedModelInfo* AddPedModel(int32_t id);

    // ---- look-ups ------------------------------------------------------------------------------
    // The record of a model id; null where there is none, also for ids outside 0..5499. Inline:
    // the loaders and the streamer ask for every id in turn.
    static CModelInfo* GetModelInfo(int32_t id) { return id >= 0 && id < kNumModels ? sTable[id] : nullptr; }
    // The first record (ids in order) whose name equals `name` without regard to case, its id
    // written to `idOut` when given; null when none has it.
    static CModelInfo* FindByName(const char* name, int32_t* idOut = nullptr);
    // The timed model of the lowest id whose name equals `name` exactly (letter case counts, as
    // far as a record keeps its name), its id written to `idOut` when given; null when none has it.
    static CTimedModelInfo* FindTimedModel(const char* name, int32_t* idOut = nullptr);
    // Told of every change to a record's name or to the records the ids have, so that FindByName
    // looks again.
    static void NoteNameChanged();
    // Changes with every such change: an index of the records by their names made at one count
    // still answers while the count is the same.
    static uint64_t GetNameGeneration();
    // True for a vehicle model of the boat kind.
    static bool IsBoatModel(int32_t id);

    // ---- the composite instances and 2D effects ------------------------------------------------
    static InstanceStore& GetInstanceStore();
    static EffectStore& Get2dEffectStore();
    // Empties the 2D effect store and takes every model's effects away.
    static void ClearAll2dEffects();
    // Builds the clump of every composite model from its instances.
    static void ForEachCompositeModel();

    // ---- levels --------------------------------------------------------------------------------
    // Frees the collision volumes of every model of a level other than 0 and `level`; their
    // bounds stay.
    static void FreeOtherLevelsCollision(int32_t level);

private:
    // The model table: the record of each id, or null.
    static CModelInfo* const* const sTable;
};
