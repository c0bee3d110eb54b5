// CD3DTexturePool: the pool of device textures that are kept for reuse instead of being released.
#pragma once

class CD3DTexturePool
{
public:
    // Creates the id recycler; start of the render side.
    static void Initialise();
    // Releases every held texture and the id recycler; end of the render side.
    static void Shutdown();
};
