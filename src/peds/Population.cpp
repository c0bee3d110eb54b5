#include "peds/Population.h"

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"

#include "vehicles/Vehicle.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

using PedGroupTable = std::array<std::array<int32_t, CPopulation::kModelsPerGroup>, CPopulation::kNumPedGroups>;

constexpr PedGroupTable EmptyPedGroups()
{
    PedGroupTable table{};
    for (auto& row : table)
        row.fill(-1);
    return table;
}

}  // namespace

PedGroupTable CPopulation::pedGroups = EmptyPedGroups();
int32_t CPopulation::civMaleCount = 0;
int32_t CPopulation::civFemaleCount = 0;
int32_t CPopulation::copCount = 0;
std::array<int32_t, CPopulation::kNumGangs> CPopulation::gangCounts = {};
int32_t CPopulation::emergencyCount = 0;
int32_t CPopulation::type22Count = 0;
int32_t CPopulation::missionPedCount = 0;
float CPopulation::pedDensityMultiplier = 1.0f;
int32_t CPopulation::forcedPedType = -1;

CObject* CPopulation::ConvertDummyToObject(CDummy* dummy)
{
    static constexpr eWellKnownModel kGlass[] = {WKM_GLASSFX1,  WKM_GLASSFX2,    WKM_GLASSFX3,    WKM_GLASSFX4,
                                                 WKM_GLASSFX55, WKM_GLASSFXSUB1, WKM_GLASSFXSUB2, WKM_GLASSFX_COMPOSH};
    if (!CPools::GetObjectPool())
        return nullptr;
    CObject* object = new CObject(*dummy);
    if (!object)
        return nullptr;
    CWorld::RemoveEntity(dummy);
    delete dummy;
    for (eWellKnownModel glass : kGlass) {
        if (object->modelIndex == CWellKnownModels::Get(glass))
            object->flags.isVisible = false;
    }
    const bool bouy = object->modelIndex == CWellKnownModels::Get(WKM_BOUY);
    if (bouy) {
        object->flags.isStatic = false;
        object->moveSpeed = CVector(0.0f, 0.0f, -0.001f);
    }
    CWorld::AddEntity(object);
    if (bouy)
        object->JoinMovingList();
    return object;
}

void CPopulation::ConvertObjectToDummy(CObject* object)
{
    CDormantObject* dormant = new CDormantObject(*object);
    if (dormant) {
        dormant->matrix.Assign(object->placementMatrix);
        dormant->matrix.UpdateRwMatrix();
    }
    CWorld::RemoveEntity(object);
    delete object;
    if (dormant)
        CWorld::AddEntity(dormant);
}

void CPopulation::ConvertAllObjectsToDummies()
{
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CObject* object = pool->GetSlot(i);
        if (object && object->IsDeletable())
            ConvertObjectToDummy(object);
    }
}

// No ped groups are read yet, so the population creates no peds.
// No ped group file is read yet: every group is left without models.
void CPopulation::Initialise()
{
    pedGroups = EmptyPedGroups();
    missionPedCount = 0;
    pedDensityMultiplier = 1.0f;
    forcedPedType = -1;
}

void CPopulation::Shutdown()
{
    pedGroups = EmptyPedGroups();
    civMaleCount = 0;
    civFemaleCount = 0;
    copCount = 0;
    gangCounts.fill(0);
    emergencyCount = 0;
    type22Count = 0;
    missionPedCount = 0;
    pedDensityMultiplier = 1.0f;
    forcedPedType = -1;
}

void CPopulation::Update()
{}

// No ped groups are read yet: there is no population to change over between levels.
void CPopulation::SelectLevelTransition(int32_t, int32_t, int32_t)
{}

int32_t CPopulation::ChooseCivilianModel(int32_t pedGroup)
{
    if (pedGroup < 0 || pedGroup >= kNumPedGroups)
        return -1;
    const int32_t place = static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * kModelsPerGroup);
    return pedGroups[pedGroup][place];
}

void CPopulation::RemovePed(CPed* ped)
{
    CWorld::RemoveEntity(ped);
    delete ped;
}

CPed* CPopulation::AddPedInCar(CVehicle* vehicle)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(kCarPedFallbackModel);
    if (!info || info->kind != MODEL_KIND_PED) {
        TraceMessage("Model %d is no ped model; no ped is made for the car\n", kCarPedFallbackModel);
        return nullptr;
    }
    CPed* ped = new CPed(static_cast<const CPedModelInfo*>(info)->pedType);
    if (!ped)
        return nullptr;  // the ped pool is full
    ped->AssignModel(kCarPedFallbackModel);
    const CVector& at = vehicle->matrix.position;
    ped->matrix.SetTranslate(at.x, at.y, at.z);
    ped->flags.usesCollision = false;
    CWorld::AddEntity(ped);
    return ped;
}

void CPopulation::UpdatePedCount(int32_t pedType, bool remove)
{
    int32_t* counter = nullptr;
    switch (pedType) {
    case PEDTYPE_CIVMALE:
    case PEDTYPE_CRIMINAL:
        counter = &civMaleCount;
        break;
    case PEDTYPE_CIVFEMALE:
    case PEDTYPE_PROSTITUTE:
        counter = &civFemaleCount;
        break;
    case PEDTYPE_COP:
        counter = &copCount;
        break;
    case PEDTYPE_EMERGENCY:
    case PEDTYPE_FIREMAN:
        counter = &emergencyCount;
        break;
    case 22:
        counter = &type22Count;
        break;
    default:
        if (pedType >= PEDTYPE_GANG1 && pedType <= PEDTYPE_GANG9)
            counter = &gangCounts[pedType - PEDTYPE_GANG1];
        break;
    }
    if (counter)
        *counter += remove ? -1 : 1;
}
