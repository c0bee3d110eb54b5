#include "gameplay/WeaponEffects.h"

CWeaponEffects::CMarker CWeaponEffects::marker;

// No sprite is loaded yet.
void CWeaponEffects::Init()
{
    marker = CMarker();
}

void CWeaponEffects::Shutdown()
{
    marker = CMarker();
}

void CWeaponEffects::Render()
{
    marker.shown = false;
}

void CWeaponEffects::MarkTarget(const CVector& position, uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth,
                                float size)
{
    marker.shown = true;
    marker.position = position;
    marker.red = red;
    marker.green = green;
    marker.blue = blue;
    marker.fourth = fourth;
    marker.size = size;
}
