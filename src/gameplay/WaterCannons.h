// CWaterCannons: the water jets of the fire engines.
#pragma once

class CVehicle;

class CWaterCannons
{
public:
    // Clears the jets; level load and re-initialise.
    static void Init();
    // Nothing to undo: no water cannons are kept yet.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
    // The fire engine's cannon aimed and fired from the car's cannon heading and pitch; nothing
    // yet, as no jets are kept.
    static void AimFromVehicle(CVehicle* vehicle);
};
