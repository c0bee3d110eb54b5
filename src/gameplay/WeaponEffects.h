// CWeaponEffects: the crosshair marker of the aimed weapons.
#pragma once

class CWeaponEffects
{
public:
    // Loads the marker sprite; level load.
    static void Init();
    // Releases the marker sprite; game shutdown.
    static void Shutdown();
    // Draws it; the crosshair marker; effects pass.
    static void Render();
};
