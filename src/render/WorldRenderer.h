// CWorldRenderer: the render lists built each frame from the sectors the camera sees.
#pragma once

class CWorldRenderer
{
public:
    // Creates the boat list and sorts the big buildings first; level load.
    static void Init();
    // Frees the boat list; game shutdown.
    static void Shutdown();
    // Builds the render lists from the camera; also after the map was read again.
    static void BuildRenderLists();
};
