// CHud: the heads-up display.
#pragma once

class CHud
{
public:
    // Loads the HUD sprites; start of the render side.
    static void Initialise();
    // Releases the HUD sprites; end of the render side.
    static void Shutdown();
    // Clears every HUD text and timer; re-initialise.
    static void ReInitialise();
    // Draws the HUD; 2D pass.
    static void Draw();
    // Draws the HUD texts that go over the fades.
    static void DrawAfterFade();

    // ---- texts ---------------------------------------------------------------------------------
    // Shows the text as the current brief (kept as a copy, cut to the brief's length).
    static void ShowBrief(const char16_t* text);
    // The current brief; empty when none is shown.
    static const char16_t* GetBrief();
};
