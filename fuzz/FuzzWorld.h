// The stores the data-file readers fill, started around each input as the level load finds them
// and emptied after it, so that every input starts from the same game: the kit engine with the
// game's plug-ins (once), then as much as the reader needs of
//   Models:    the model and dictionary stores with the built-in collision models and the
//              well-known model ids;
//   DataFiles: those, the traffic classes and the path tables (the object-type files' kinds);
//   World:     those, the pools, the zones, the cull zones and the world (placed entities).
#pragma once

#include <initializer_list>

#include "core/GameLevel.h"
#include "frontend/LoadingScreen.h"
#include "loading/CdStream.h"
#include "loading/DataFileLoader.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Texture.h"
#include "shell/EnginePlugins.h"
#include "support/ModelStoresFixture.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "world/World.h"

namespace fuzz {

enum class Stores
{
    Models,
    DataFiles,
    World,
};

class LoaderWorld
{
public:
    explicit LoaderWorld(Stores stores) : mStores(stores)
    {
        static const bool engine = kit::EngineInit(0) && AttachEnginePlugins();
        (void)engine;
        CGameLevel::SetCurrentLevel(0);
        if (mStores == Stores::World)
            test::StartWorldStores();
        else
            test::StartModelStores();
        CWellKnownModels::Init();
        if (mStores != Stores::Models) {
            CTraffic::Init();
            CPathGraph::AllocateModelPathTables(CDataFileLoader::kNumPathModels);
            CPathGraph::Init();
        }
    }
    ~LoaderWorld()
    {
        ReleaseSplashTexture();  // a level list's loading screen keeps its splash in the store
        CdStream::Shutdown();    // and its image lines open archives
        if (mStores != Stores::Models)
            CPathGraph::Shutdown();
        if (mStores == Stores::World) {
            // A ped block's player ped goes before the pools, as the game's shutdown takes it.
            if (CPlayerPed* ped = gPlayers[0].ped) {
                CWorld::RemoveEntity(ped);
                delete ped;
            }
            gPlayers[0].Clear();
            test::StopWorldStores();
        } else
            test::StopModelStores();
        // A dictionary file read last stays the kit's current dictionary.
        kit::TexDictionaryDestroy(kit::TexDictionaryGetCurrent());
        kit::TexDictionarySetCurrent(nullptr);
        CGameLevel::SetCurrentLevel(0);
    }
    LoaderWorld(const LoaderWorld&) = delete;
    LoaderWorld& operator=(const LoaderWorld&) = delete;

private:
    Stores mStores;
};

// Models made by `add` (CModelInfoStore::AddAtomicModel or another kind's), one a name from id
// `first` on, as an object-type file would declare them; each made model goes to `made`.
template <class Add, class Made>
void DeclareModels(Add add, int32_t first, std::initializer_list<const char*> names, Made&& made)
{
    int32_t id = first;
    for (const char* name : names) {
        auto* model = add(id++);
        model->SetName(name);
        made(*model);
    }
}
template <class Add> void DeclareModels(Add add, int32_t first, std::initializer_list<const char*> names)
{
    DeclareModels(add, first, names, [](auto&) {});
}

}  // namespace fuzz
