#include "render/RenderPlugins.h"

// The see-through lists are not kept yet, so there is nothing to create or free.
void CRenderPlugins::InitLists()
{}

void CRenderPlugins::ShutdownLists()
{}

void CRenderPlugins::SetRenderCamera(kit::Camera*)
{}
