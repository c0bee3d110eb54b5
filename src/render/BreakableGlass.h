// CBreakableGlass: the window panes and the pieces of breaking window glass.
#pragma once

#include <cstdint>

class CObject;
class CVector;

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

    // A window hit in a collision with the impulse: cracked when the impulse exceeds 50.
    static void WindowHitByCollision(CObject* window, float impulse);
    // A window near a blast: shattered within 10 of its centre, cracked within 30.
    static void WindowHitByExplosion(CObject* window, const CVector& centre);
    // Shatters the window: cracked and broken, and put out of sight below the map. The falling
    // panes (from the force, the velocity and the hit centre) are not made yet.
    static void BreakWindow(CObject* window, float force, const CVector& velocity, const CVector& centre, bool small);
};
