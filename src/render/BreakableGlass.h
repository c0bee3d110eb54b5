// CBreakableGlass: the pieces of breaking window glass.
#pragma once

class CBreakableGlass
{
public:
    // Resets it; level load and re-initialise.
    static void Init();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
