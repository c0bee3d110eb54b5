#include "peds/Population.h"

#include "core/Pools.h"
#include "peds/Ped.h"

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
}

void CPopulation::Update()
{}

// No ped groups are read yet: there is no population to change over between levels.
void CPopulation::SelectLevelTransition(int32_t, int32_t, int32_t)
{}

void CPopulation::RemovePed(CPed* ped)
{
    CWorld::RemoveEntity(ped);
    delete ped;
}
