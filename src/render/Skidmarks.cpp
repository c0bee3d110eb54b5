#include "render/Skidmarks.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CSkidmarks::Init()
{}

void CSkidmarks::Shutdown()
{}

void CSkidmarks::Update()
{}

void CSkidmarks::Render()
{}
