/*
 * Brings the kit engine and the world's stores up in order and takes them down in reverse. The two
 * store functions can be used alone by a caller that runs the kit itself; the scope object ties
 * both to its lifetime.
 */
#include "support/WorldScope.h"

#include "camera/Camera.h"
#include "core/GameLevel.h"
#include "core/Pools.h"
#include "frontend/LoadingScreen.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Kit.h"
#include "shell/EnginePlugins.h"
#include "world/CollisionTests.h"
#include "world/CullZoneSet.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace test {

void StartWorldStores()
{
    CGameLevel::SetCurrentLevel(0);
    CPools::Initialise();
    CCollisionTests::BuildBuiltInModels();
    CCollisionTests::Init();
    CTexDictionaryStore::Init();
    CModelInfoStore::Init();
    CEntityWatchPool::Init();
    CCullZoneSet::Init();
    CZoneSet::Init();
    CWorld::Init();
}

void StopWorldStores()
{
    // The world goes first, as the entities it still holds are deleted while the stores and pools
    // they rely on are up.
    CWorld::Shutdown();
    CZoneSet::Shutdown();
    CCullZoneSet::Shutdown();
    CEntityWatchPool::Shutdown();
    CModelInfoStore::Shutdown();
    // A level list read in the world shows the loading screen, whose splash keeps a slot of the store.
    ReleaseSplashTexture();
    CTexDictionaryStore::Shutdown();
    CCollisionTests::Shutdown();
    CPools::Shutdown();
    CGameLevel::SetCurrentLevel(0);
    TheCamera.Init();
}

WorldScope::WorldScope()
{
    // The plug-ins are attached only if the engine started. The stores are started either way, so
    // a test should check Started() first.
    mStarted = kit::EngineInit(0) && AttachEnginePlugins();
    StartWorldStores();
}

WorldScope::~WorldScope()
{
    StopWorldStores();
    kit::EngineTerm();
}

}  // namespace test
