// CCredits: the end credits.
#pragma once

class CCredits
{
public:
    // Credits not running; level load.
    static void Init();
    // Draws it; while they run.
    static void Render();
};
