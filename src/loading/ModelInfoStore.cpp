#include "loading/ModelInfoStore.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CompositeInstance.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Texture.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

void ReportFullModelStore(int32_t capacity)
{
    std::printf("Size of this thing:%d needs increasing", static_cast<int>(capacity));
}

namespace {

CModelInfo* gModels[CModelInfoStore::kNumModels];

CModelStore<CAtomicModelInfo, CModelInfoStore::kNumAtomicModels> gAtomicModels;
CModelStore<CCompositeModelInfo, CModelInfoStore::kNumCompositeModels> gCompositeModels;
CModelStore<CTimedModelInfo, CModelInfoStore::kNumTimedModels> gTimedModels;
CModelStore<CHierarchyModelInfo, CModelInfoStore::kNumHierarchyModels> gHierarchyModels;
CModelStore<CVehicleModelInfo, CModelInfoStore::kNumVehicleModels> gVehicleModels;
CModelStore<CPedModelInfo, CModelInfoStore::kNumPedModels> gPedModels;
// Nothing takes records from it; it is shut down with the others.
CModelStore<CNullClumpModelInfo, CModelInfoStore::kNumNullClumpModels> gNullClumpModels;
// The id each handed-out timed record was entered at, by its place in its store: the timed
// models are found among the few timed records rather than among all the ids.
int32_t gTimedIds[CModelInfoStore::kNumTimedModels];
CModelInfoStore::InstanceStore gInstances;
CModelInfoStore::EffectStore g2dEffects;

constexpr float kGenericDrawDistance = 80.0f;

// The names' index: ids in open addressing by the hash of their name without regard to case,
// one id (the lowest) for each name. It is built again at the first look-up after any name or
// record changed, so it always answers as a scan of the ids in order would.
constexpr int32_t kNameSlots = 8192;  // a power of two above kNumModels
static_assert(kNameSlots > CModelInfoStore::kNumModels);
int32_t gNameSlots[kNameSlots];
uint64_t gNamesChanged = 1;
uint64_t gNamesIndexed = 0;

uint32_t NameHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c)
        hash = (hash ^ static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(*c)))) * 16777619u;
    return hash;
}

// The slot holding the id whose record is named `name`, or the empty slot where it would go.
int32_t& NameSlot(const char* name)
{
    for (uint32_t at = NameHash(name);; ++at) {
        int32_t& slot = gNameSlots[at & (kNameSlots - 1)];
        if (slot < 0 || ::strcasecmp(gModels[slot]->name, name) == 0)
            return slot;
    }
}

void IndexNames()
{
    for (int32_t& slot : gNameSlots)
        slot = -1;
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
        if (!gModels[id])
            continue;
        int32_t& slot = NameSlot(gModels[id]->name);
        if (slot < 0)
            slot = id;
    }
    gNamesIndexed = gNamesChanged;
}

bool IsModelId(int32_t id)
{
    return id >= 0 && id < CModelInfoStore::kNumModels;
}

// A record handed out again starts as a new record of its kind, not from what the game before
// left in it: a count of users that never came back to 0 would keep the model from ever being
// unloaded, and a collision model of the last game is not this model's (one it made goes first).
template <typename Record> void Renew(Record& record)
{
    record.DeleteCollisionModel();
    record.~Record();
    new (&record) Record();
}

// The next record of a store for a valid id, made new and entered in the table.
template <typename Store> auto* Enter(Store& store, int32_t id)
{
    decltype(store.Take()) record = nullptr;
    if (!IsModelId(id))
        return record;
    record = store.Take();
    if (record) {
        Renew(*record);
        gModels[id] = record;
        CModelInfoStore::NoteNameChanged();
    }
    return record;
}

template <typename Store> void ShutdownRecords(Store& store)
{
    for (int32_t i = 0; i < store.count; i++)
        store.records[i].Shutdown();
}

// Every store empty again; the records themselves are made new as they are taken.
void ClearStores()
{
    gAtomicModels.Clear();
    gCompositeModels.Clear();
    gTimedModels.Clear();
    gHierarchyModels.Clear();
    gVehicleModels.Clear();
    gPedModels.Clear();
    gNullClumpModels.Clear();
    gInstances.Clear();
    g2dEffects.Clear();
}

}  // namespace

CModelInfo* const* const CModelInfoStore::sTable = gModels;

void CModelInfoStore::Init()
{
    for (CModelInfo*& model : gModels)
        model = nullptr;
    NoteNameChanged();
    ClearStores();

    for (int32_t i = 0; i < CCollisionTests::kNumGenericModels; i++) {
        const int32_t id = CCollisionTests::kFirstGenericModelId + i;
        CAtomicModelInfo* model = AddAtomicModel(id);
        if (!model)
            continue;
        model->SetName("");
        model->SetColModel(CCollisionTests::GetGenericModel(id), false);
        model->SetTexDictionary("generic");
        model->numAtomics = 1;
        model->drawDistances[0] = kGenericDrawDistance;
    }
}

void CModelInfoStore::Shutdown()
{
    ShutdownRecords(gAtomicModels);
    ShutdownRecords(gCompositeModels);
    ShutdownRecords(gTimedModels);
    ShutdownRecords(gHierarchyModels);
    ShutdownRecords(gVehicleModels);
    ShutdownRecords(gPedModels);
    ShutdownRecords(gNullClumpModels);
    for (int32_t i = 0; i < gInstances.count; i++)
        gInstances.records[i].matrix.Detach();
    for (int32_t i = 0; i < g2dEffects.count; i++) {
        C2dEffect& effect = g2dEffects.records[i];
        if (effect.type != EFFECT_LIGHT)
            continue;
        if (effect.light.corona)
            kit::TextureDestroy(effect.light.corona);
        if (effect.light.shadow)
            kit::TextureDestroy(effect.light.shadow);
        effect.light.corona = nullptr;
        effect.light.shadow = nullptr;
    }

    ClearStores();
    // No model id has a record until the next Init.
    for (CModelInfo*& model : gModels)
        model = nullptr;
    NoteNameChanged();
}

CAtomicModelInfo* CModelInfoStore::AddAtomicModel(int32_t id)
{
    return Enter(gAtomicModels, id);
}

CCompositeModelInfo* CModelInfoStore::AddCompositeModel(int32_t id)
{
    return Enter(gCompositeModels, id);
}

CTimedModelInfo* CModelInfoStore::AddTimedModel(int32_t id)
{
    CTimedModelInfo* model = Enter(gTimedModels, id);
    if (model)
        gTimedIds[model - gTimedModels.records] = id;
    return model;
}

CHierarchyModelInfo* CModelInfoStore::AddHierarchyModel(int32_t id)
{
    return Enter(gHierarchyModels, id);
}

CVehicleModelInfo* CModelInfoStore::AddVehicleModel(int32_t id)
{
    return Enter(gVehicleModels, id);
}

CPedModelInfo* CModelInfoStore::AddPedModel(int32_t id)
{
    return Enter(gPedModels, id);
}

CModelInfo* CModelInfoStore::FindByName(const char* name, int32_t* idOut)
{
    if (!name)
        return nullptr;
    if (gNamesIndexed != gNamesChanged)
        IndexNames();
    const int32_t id = NameSlot(name);
    if (id < 0)
        return nullptr;
    if (idOut)
        *idOut = id;
    return gModels[id];
}

CTimedModelInfo* CModelInfoStore::FindTimedModel(const char* name, int32_t* idOut)
{
    if (!name)
        return nullptr;
    int32_t found = -1;
    for (int32_t i = 0; i < gTimedModels.count; i++) {
        const int32_t id = gTimedIds[i];
        const CModelInfo* model = gModels[id];
        // A record whose id was given to another record since is no longer in the table.
        if (model != &gTimedModels.records[i] || (found >= 0 && id > found))
            continue;
        if (model->kind == MODEL_KIND_TIMED && std::strncmp(model->name, name, CModelInfo::kNameSize) == 0)
            found = id;
    }
    if (found < 0)
        return nullptr;
    if (idOut)
        *idOut = found;
    return static_cast<CTimedModelInfo*>(gModels[found]);
}

void CModelInfoStore::NoteNameChanged()
{
    ++gNamesChanged;
}

uint64_t CModelInfoStore::GetNameGeneration()
{
    return gNamesChanged;
}

bool CModelInfoStore::IsBoatModel(int32_t id)
{
    const CModelInfo* model = GetModelInfo(id);
    return model && model->kind == MODEL_KIND_VEHICLE &&
           static_cast<const CVehicleModelInfo*>(model)->vehicleKind == VEHICLE_KIND_BOAT;
}

CModelInfoStore::InstanceStore& CModelInfoStore::GetInstanceStore()
{
    return gInstances;
}

CModelInfoStore::EffectStore& CModelInfoStore::Get2dEffectStore()
{
    return g2dEffects;
}

void CModelInfoStore::ClearAll2dEffects()
{
    g2dEffects.Clear();
    for (CModelInfo* model : gModels) {
        if (model)
            model->Clear2dEffects();
    }
}

void CModelInfoStore::ForEachCompositeModel()
{
    for (int32_t i = 0; i < gCompositeModels.count; i++)
        gCompositeModels.records[i].BuildClumpFromInstances();
}

void CModelInfoStore::FreeOtherLevelsCollision(int32_t level)
{
    for (CModelInfo* model : gModels) {
        if (!model || !model->colModel)
            continue;
        const int32_t modelLevel = model->colModel->level;
        if (modelLevel != 0 && modelLevel != level)
            model->colModel->FreeVolumes();
    }
}
