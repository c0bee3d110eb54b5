#include "render/Ropes.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CRopes::Init()
{}

void CRopes::Update()
{}

void CRopes::Render()
{}
