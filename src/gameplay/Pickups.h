// CPickups: the pickups and collectables.
#pragma once

class CPickups
{
public:
    // Clears every pickup record; level load and re-initialise.
    static void Init();
    // Per-frame update.
    static void Update();
    // Draws the pickup texts; 2D pass.
    static void DrawPickupTexts();
};
