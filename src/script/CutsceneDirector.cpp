#include "script/CutsceneDirector.h"

uint8_t CCutsceneDirector::running = 0;
uint8_t CCutsceneDirector::loaded = 0;

// No cutscene archive is read yet.
void CCutsceneDirector::Init()
{}

void CCutsceneDirector::Shutdown()
{}

void CCutsceneDirector::Update()
{}
