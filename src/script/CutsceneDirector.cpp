#include "script/CutsceneDirector.h"

#include "script/CutsceneActor.h"
#include "world/World.h"

uint8_t CCutsceneDirector::running = 0;
uint8_t CCutsceneDirector::loaded = 0;
CCutsceneActor* CCutsceneDirector::actors[kMaxActors] = {};
int32_t CCutsceneDirector::actorCount = 0;

// No cutscene archive is read yet.
void CCutsceneDirector::Init()
{}

// Nothing is loaded or playing afterwards.
void CCutsceneDirector::Shutdown()
{
    running = 0;
    loaded = 0;
    for (CCutsceneActor*& actor : actors)
        actor = nullptr;
    actorCount = 0;
}

void CCutsceneDirector::Update()
{}

// Unloading a cutscene takes its objects out of the world and deletes them.
void CCutsceneDirector::DeleteLoadedCutscene()
{
    if (!loaded)
        return;
    for (int32_t i = 0; i < actorCount && i < kMaxActors; i++) {
        if (CCutsceneActor* actor = actors[i]) {
            CWorld::RemoveEntity(actor);
            delete actor;
            actors[i] = nullptr;
        }
    }
    actorCount = 0;
    loaded = 0;
    running = 0;
}
