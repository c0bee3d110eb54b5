// CHud: the heads-up display, drawn in the 2D pass of every frame: the weapon sights, the money, the
// weapon icon and its rounds, health, armour, the wanted stars, the place and vehicle names, the
// clock, the script's timer and counter, the pager, the radar, the script's texts and rectangles,
// the brief and the big messages; a second pass after the screen fades draws the help box and the
// other big messages. It keeps its own bounded copies of the texts others hand it and its own
// machines for fading and sliding them in and out. Everything is laid out on a 640 x 448 design
// screen and scaled to the screen (sx = W / 640, sy = H / 448).
#pragma once

#include <cstdint>

#include "render/ScreenSprite.h"

namespace kit {
struct Texture;
}

// A place or vehicle name fading in and out (states NAME_...; fade 0..1000).
struct CHudNameMachine
{
    const char16_t* last = nullptr;     // the name handed over last frame
    int32_t state = 0;
    int32_t fade = 0;
    int32_t shownMs = 0;
    const char16_t* current = nullptr;  // the name on the screen
    uint8_t alpha = 0;
};

// A big message of style 0 or 1 sliding and fading in, holding and fading out.
struct CHudBigMessageFade
{
    float timer = 0.0f;
    float alpha = 0.0f;
    float slide = 0.0f;
};

class CHud
{
public:
    static constexpr int kBriefLength = 256;       // units of the brief, its terminator included
    static constexpr int kHelpLength = 256;        // of each help text
    static constexpr int kBigMessageLength = 128;  // of each big message
    static constexpr int kPagerTextLength = 256;   // of the pager window
    static constexpr int kNumBigMessageStyles = 6;
    static constexpr int kNumSprites = 23;
    static constexpr float kPagerOut = 150.0f;  // the pager's offset, in pixels, when it is away

    // The sprites by index: weapon icons 0..12 by weapon type, then the rest.
    enum : int32_t
    {
        HUD_SPRITE_RADARDISC = 15,
        HUD_SPRITE_PAGER = 16,
        HUD_SPRITE_BLEEDER = 19,
        HUD_SPRITE_SITESNIPER = 20,
        HUD_SPRITE_SITEM16 = 21,
        HUD_SPRITE_SITEROCKET = 22,
        HUD_NUM_WEAPON_ICONS = 13,
    };

    // The items a script may make flash.
    enum : int16_t
    {
        ITEM_NONE = -1,
        ITEM_ARMOUR = 3,
        ITEM_HEALTH = 4,
        ITEM_RADAR = 8,
    };

    // The states of the name machines and the help box.
    enum : int32_t
    {
        NAME_NONE = 0,
        NAME_SHOWN = 1,
        NAME_FADING_IN = 2,
        NAME_FADING_OUT = 3,
        NAME_FADING_TO_CHANGE = 4,
    };

    static CScreenSprite sprites[kNumSprites];  // from the dictionary slot "hud"
    static kit::Texture* siteSniperTexture;     // the loose sight textures, owned
    static kit::Texture* siteRocketTexture;

    static int16_t itemToFlash;  // ITEM_...; set by the scripts

    static char16_t helpText[kHelpLength];      // handed over
    static char16_t lastHelpText[kHelpLength];  // compared with it every frame
    static char16_t helpDisplay[kHelpLength];   // on the screen
    static uint8_t helpQuick;                   // the box leaves after 1.5 s
    static int32_t helpState;                   // NAME_... states
    static int32_t helpFade;
    static int32_t helpShownMs;
    static float helpDuration;  // seconds
    static uint8_t helpAlpha;

    static char16_t brief[kBriefLength];
    static char16_t bigMessages[kNumBigMessageStyles][kBigMessageLength];
    static char16_t style5PreviousText[kNumBigMessageStyles][kBigMessageLength];  // only style 5's row
    static char16_t pagerText[kPagerTextLength];
    static int16_t pagerState;  // 0 away, 1 in (sliding in), 2 leaving
    static float pagerOffset;   // pixels to the left of its place
    static int16_t pagerBeeped;

    static const char16_t* zoneName;  // handed over each frame; null for none
    static const char16_t* vehicleName;
    static CHudNameMachine zoneNameMachine;
    static CHudNameMachine vehicleNameMachine;

    static CHudBigMessageFade bigMessageFades[2];  // styles 0 and 1
    static float style2Timer;
    static float style2Alpha;
    static int16_t style5State;
    static int16_t style5ShownMs;
    static float style5Slide;
    static float style5Pause;  // ms

    static int16_t timerFlash;  // frames since the timer appeared, 0 once past 50
    static int16_t counterFlash;
    static uint8_t timerWasVisible;
    static uint8_t counterWasVisible;
    static int16_t sightFade;  // 0..30, frames since a sight appeared

    // ---- life ---------------------------------------------------------------------------------------
    // Reads "MODELS/HUD.TXD" into the new slot "hud" (with a reference), takes the 23 sprites and
    // the loose sight textures from it, the HUD on, everything cleared; the render side's start.
    static void Initialise();
    // Releases the sprites and the loose textures and removes the slot; the render side's end.
    static void Shutdown();
    // Every text, timer and state cleared, no item flashing; re-initialise.
    static void ReInitialise();
    // The help, brief, big message and pager texts and the names with their machines; before the
    // text table is read again.
    static void ClearTexts();

    // ---- texts handed over (copies, cut to their buffers; a null text is an empty one) ---------------
    // Ignored while a replay plays back; the key markers are expanded and the box starts again
    // even for the text it shows.
    static void ShowHelp(const char16_t* text, bool quick = false);
    static void ShowBrief(const char16_t* text);
    static void ShowPagerText(const char16_t* text);
    // Styles 0..5; others are ignored. A changed style 5 text starts its cycle again.
    static void ShowBigMessage(const char16_t* text, int32_t style);
    // The names are kept by pointer; null for none.
    static void ShowZoneName(const char16_t* text);
    static void ShowVehicleName(const char16_t* text);
    // The copies; empty when none is shown.
    static const char16_t* GetBrief();
    static const char16_t* GetPagerText();
    static const char16_t* GetBigMessage(int32_t style);
    // Whether the HUD is shown (the second pad's start button turns it off and on).
    static bool IsOn();

    // ---- drawing --------------------------------------------------------------------------------------
    // The 2D pass.
    static void Draw();
    // After the screen fades: the help box, the late script texts and the big messages 1, 3, 4, 5.
    static void DrawAfterFade();

private:
    static void ClearStates();
    static void DrawSights();
    static void DrawPlayerInfo();
    static void DrawNames(int32_t ms);
    static void DrawCountdown();
    static void DrawPager();
    static void DrawScriptItems(bool beforeFade);
    static void DrawBriefAndBigMessages(int32_t ms);
    static void DrawHelpBox(int32_t ms);
    static void DrawLateBigMessages(int32_t ms);

    static bool sHudOn;
};
