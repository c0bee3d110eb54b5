// CCredits: the end credits.
#pragma once

class CCredits
{
public:
    // Credits not running; level load.
    static void Init();
    // Nothing to undo: no credits run before Init either.
    static void Shutdown();
    // Draws it; while they run.
    static void Render();
};
