#include "script/CutsceneDirector.h"

uint8_t CCutsceneDirector::running = 0;
uint8_t CCutsceneDirector::loaded = 0;

// No cutscene archive is read yet.
void CCutsceneDirector::Init()
{}

// Nothing is loaded or playing afterwards.
void CCutsceneDirector::Shutdown()
{
    running = 0;
    loaded = 0;
}

void CCutsceneDirector::Update()
{}

// A cutscene has no objects yet: unloading it ends it.
void CCutsceneDirector::DeleteLoadedCutscene()
{
    if (!loaded)
        return;
    loaded = 0;
    running = 0;
}
