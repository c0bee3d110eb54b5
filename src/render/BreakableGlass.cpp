#include "render/BreakableGlass.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CBreakableGlass::Init()
{}

void CBreakableGlass::Update()
{}

void CBreakableGlass::Render()
{}
