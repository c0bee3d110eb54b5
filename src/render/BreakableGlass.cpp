#include "render/BreakableGlass.h"

#include "world/Object.h"

CObject* CBreakableGlass::windowsToDraw[kMaxWindowsToDraw + 1] = {};
int32_t CBreakableGlass::windowsToDrawCount = 0;

namespace {

// A collision impulse above this cracks a window.
constexpr float kCrackingImpulse = 50.0f;
// Where a broken window goes, out of sight.
constexpr float kBrokenWindowZ = -100.0f;

}  // namespace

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

// The crack's sound waits for the audio's one-shot sounds at a position.
void CBreakableGlass::WindowHitByCollision(CObject* window, float impulse)
{
    if (impulse > kCrackingImpulse && !(window->objectFlags & CObject::kGlassCracked))
        window->objectFlags |= CObject::kGlassCracked;
}

void CBreakableGlass::BreakWindow(CObject* window, float, const CVector&, const CVector&, bool)
{
    if (window->objectFlags & CObject::kGlassBroken)
        return;
    window->objectFlags |= CObject::kGlassCracked | CObject::kGlassBroken;
    window->matrix.position.z = kBrokenWindowZ;
}

void CBreakableGlass::WindowHitByExplosion(CObject* window, const CVector& centre)
{
    const CVector& at = window->matrix.position;
    const float distance = (at - centre).Magnitude();
    if (distance < 10.0f)
        BreakWindow(window, 10000.0f, distance > 0.0f ? (at - centre) * (0.3f / distance) : CVector(), at, true);
    else if (distance < 30.0f)
        window->objectFlags |= CObject::kGlassCracked;
}
