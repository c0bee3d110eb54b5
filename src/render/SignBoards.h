// CSignBoards: the sign boards and clocks that show texts in the world.
#pragma once

class CSignBoards
{
public:
    // Resets it; level load and re-initialise.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
