// CRopes: the ropes that hang from helicopters and cranes.
#pragma once

class CRopes
{
public:
    // Resets it; level load and re-initialise.
    static void Init();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
