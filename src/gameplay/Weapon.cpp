#include "gameplay/Weapon.h"

// The weapon tables are not built yet, so there is nothing to set up or shut down.
void CWeapon::InitialiseWeapons()
{}

void CWeapon::ShutdownWeapons()
{}

void CWeapon::UpdateWeapons()
{}
