// CBreakableGlass: the window panes and the pieces of breaking window glass.
#pragma once

#include <cstdint>

class CObject;

class CBreakableGlass
{
public:
    static constexpr int32_t kMaxWindowsToDraw = 31;

    static CObject* windowsToDraw[kMaxWindowsToDraw + 1];  // this frame's windows
    static int32_t windowsToDrawCount;

    // Resets it; level load and re-initialise.
    static void Init();
    // Per-frame update.
    static void Update();
    // Draws it and empties this frame's list of windows; effects pass.
    static void Render();
    // Lists a window object to be drawn this frame; the 32nd and later are not.
    static void AddWindowToDraw(CObject* window);
};
