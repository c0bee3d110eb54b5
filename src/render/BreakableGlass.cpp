#include "render/BreakableGlass.h"

CObject* CBreakableGlass::windowsToDraw[kMaxWindowsToDraw + 1] = {};
int32_t CBreakableGlass::windowsToDrawCount = 0;

// Only the list of windows to draw is built so far.
void CBreakableGlass::Init()
{
    windowsToDrawCount = 0;
}

void CBreakableGlass::Update()
{}

// The panes are not drawn yet; the list is for this frame only.
void CBreakableGlass::Render()
{
    windowsToDrawCount = 0;
}

void CBreakableGlass::AddWindowToDraw(CObject* window)
{
    if (windowsToDrawCount < kMaxWindowsToDraw)
        windowsToDraw[windowsToDrawCount++] = window;
}
