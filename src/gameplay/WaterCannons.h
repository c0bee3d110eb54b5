// CWaterCannons: the water jets of the fire engines.
#pragma once

class CWaterCannons
{
public:
    // Clears the jets; level load and re-initialise.
    static void Init();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
