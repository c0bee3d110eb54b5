#include "gameplay/Garages.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CGarages::Init()
{}

void CGarages::Shutdown()
{}

void CGarages::RestoreDoorPositions()
{}

void CGarages::Update()
{}

void CGarages::PrintMessages()
{}
