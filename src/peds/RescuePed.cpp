#include "peds/RescuePed.h"

#include "core/Pools.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"

// The ped pool's slots are as large as its largest class, which holds a rescue worker.
static_assert(sizeof(CRescuePed) <= CPools::CPedPool::kSlotSize);

CRescuePed::CRescuePed(int32_t pedType) : CPed(pedType)
{
    if (pedType == PEDTYPE_EMERGENCY)
        AssignModel(kMedicModel);
    else if (pedType == PEDTYPE_FIREMAN)
        AssignModel(kFiremanModel);
}
