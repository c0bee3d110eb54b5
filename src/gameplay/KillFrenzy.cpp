#include "gameplay/KillFrenzy.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CKillFrenzy::Init()
{}

void CKillFrenzy::Update()
{}

void CKillFrenzy::Draw()
{}
