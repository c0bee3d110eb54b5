// CKillFrenzy: the kill frenzies.
#pragma once

class CKillFrenzy
{
public:
    // No frenzy running; level load and re-initialise.
    static void Init();
    // Per-frame update.
    static void Update();
    // Draws the kill count and timer; 2D pass.
    static void Draw();
};
