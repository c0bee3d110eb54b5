// CHud: the heads-up display, and the copies it keeps of the texts others hand it.
#pragma once

#include <cstdint>

class CHud
{
public:
    static constexpr int kBriefLength = 256;       // units of the brief, its terminator included
    static constexpr int kBigMessageLength = 128;  // of each big message
    static constexpr int kPagerTextLength = 256;   // of the pager window
    static constexpr int kNumBigMessageStyles = 6;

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

    // ---- texts (copies, cut to their buffers; a null text clears) --------------------------------
    static void ShowBrief(const char16_t* text);
    static void ShowPagerText(const char16_t* text);
    // Styles 0..5; others are ignored.
    static void ShowBigMessage(const char16_t* text, int32_t style);
    // Clears the brief, big message and pager texts; before the text table is read again.
    static void ClearTexts();
    // The copies; empty when none is shown.
    static const char16_t* GetBrief();
    static const char16_t* GetPagerText();
    static const char16_t* GetBigMessage(int32_t style);
    // Whether the HUD is shown (the second pad's start button turns it off and on).
    static bool IsOn();
};
