#include "render/D3DTexturePool.h"

// No textures are pooled yet, so there is nothing to create or release.
void CD3DTexturePool::Initialise()
{}

void CD3DTexturePool::Shutdown()
{}
