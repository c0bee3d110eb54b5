#include "render/Litter.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CLitter::Init()
{}

void CLitter::Shutdown()
{}

void CLitter::Update()
{}

void CLitter::Render()
{}
