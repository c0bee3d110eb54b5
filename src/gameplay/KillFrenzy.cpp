#include "gameplay/KillFrenzy.h"

int16_t CKillFrenzy::state = CKillFrenzy::kNone;

// Only the state is kept so far: nothing starts a frenzy yet, so the update and the drawing have
// nothing to do.
void CKillFrenzy::Init()
{
    state = kNone;
}

void CKillFrenzy::Shutdown()
{
    state = kNone;
}

void CKillFrenzy::Update()
{}

void CKillFrenzy::Draw()
{}

void CKillFrenzy::End()
{
    if (state == kRunning)
        state = kFailed;
}
