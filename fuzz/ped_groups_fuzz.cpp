// The ped group file "DATA\PEDGRP.DAT", read as the population's set-up reads it with the city's
// three ped models and one model of another kind in the store, then a civilian chosen from every
// group and the table put back.
#include "FuzzFolder.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Population.h"
#include "support/ModelStoresFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/PEDGRP.DAT", data, size);
    test::StartModelStores();
    CModelInfoStore::AddPedModel(1)->SetName("cop");
    CModelInfoStore::AddPedModel(7)->SetName("civmale");
    CModelInfoStore::AddPedModel(8)->SetName("civfemale");
    CModelInfoStore::AddHierarchyModel(90)->SetName("saloon");
    CPopulation::ReadPedGroups();
    volatile int32_t chosen = 0;
    for (int32_t group = -1; group <= CPopulation::kNumPedGroups; group++)
        chosen = chosen + CPopulation::ChooseCivilianModel(group);
    CPopulation::Shutdown();
    test::StopModelStores();
    return 0;
}
