#include "gameplay/Weapon.h"

uint8_t CWeapon::moonSizeFlag = 0;

// The weapon tables are not built yet; a new game starts with the moon at its usual size.
void CWeapon::InitialiseWeapons()
{
    moonSizeFlag = 0;
}

void CWeapon::ShutdownWeapons()
{}

void CWeapon::UpdateWeapons()
{}

void CWeapon::BlowUpExplosiveObject(CEntity*)
{}
