#include "gameplay/RoadBlocks.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CRoadBlocks::Init()
{}

void CRoadBlocks::Shutdown()
{}

void CRoadBlocks::Update()
{}
