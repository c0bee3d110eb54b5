// CRenderPlugins: the game's own plug-ins on the kit's atomics, clumps and frames, and the see-through
// lists they fill while the scene is drawn.
#pragma once

namespace kit {
struct Camera;
}

class CRenderPlugins
{
public:
    // Creates the see-through lists; start of the render side.
    static void InitLists();
    // Frees the see-through lists; end of the render side.
    static void ShutdownLists();
    // Remembers the camera of the frame and computes the distance limits from it.
    static void SetRenderCamera(kit::Camera* camera);
};
