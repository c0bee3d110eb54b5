// The stores that model records live in, started and stopped around a test: the built-in
// collision models, the texture dictionary store and the model information store.
#pragma once

#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "world/CollisionTests.h"

namespace test {

inline void StartModelStores()
{
    CCollisionTests::BuildBuiltInModels();
    CTexDictionaryStore::Init();
    CModelInfoStore::Init();
}

inline void StopModelStores()
{
    CModelInfoStore::Shutdown();
    CTexDictionaryStore::Shutdown();
}

}  // namespace test
