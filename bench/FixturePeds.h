// The peds of the ped benchmarks: a ped model of the tests' ped fixture clump that collides as
// every ped model does, and civilians of it standing at a point.
#pragma once

#include <cstdint>
#include <vector>

#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "world/CollisionTests.h"

namespace bench {

// The model of the fixture clump under the name; false when its clump did not load.
inline bool LoadFixturePedModel(int32_t id, const char* name)
{
    const test::FixtureClump clump = test::MakePedFixtureClump();
    CPedModelInfo* model = CModelInfoStore::AddPedModel(id);
    model->SetName(name);
    const std::vector<uint8_t> bytes = test::WriteClump(clump);
    test::ReadStream stream(bytes);
    if (!CDataFileLoader::LoadStreamedClumpModel(*stream, id))
        return false;
    model->SetColModel(&CCollisionTests::pedModel, false);
    return true;
}

// A civilian of the model at (x, y, 1.0), not in the world; null when the ped pool is full.
inline CPed* NewFixturePed(int32_t model, float x, float y)
{
    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    if (!ped)
        return nullptr;
    ped->AssignModel(model);
    ped->matrix.SetTranslate(x, y, 1.0f);
    return ped;
}

}  // namespace bench
