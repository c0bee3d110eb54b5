#include "gameplay/Fires.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CFires::Update()
{}

void CFires::StartFireOnEntity(CEntity*, CEntity*, float, bool)
{}

void CFires::ExtinguishPoint(const CVector&, float)
{}
