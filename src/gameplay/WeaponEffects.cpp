#include "gameplay/WeaponEffects.h"

// No sprite is loaded yet.
void CWeaponEffects::Init()
{}

void CWeaponEffects::Shutdown()
{}

void CWeaponEffects::Render()
{}
