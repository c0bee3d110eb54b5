// The weapon table "DATA\WEAPON.DAT", read into the weapon records as each level start reads it.
#include "FuzzFolder.h"
#include "gameplay/WeaponInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/WEAPON.DAT", data, size);
    CWeaponInfo::Initialise();
    CWeaponInfo::Shutdown();
    return 0;
}
