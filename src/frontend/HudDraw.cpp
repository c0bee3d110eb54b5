// The HUD's two passes and the machines that fade, slide and flash its elements. Every element
// sets the whole print state it prints with; positions and sizes are in design units of the
// 640 x 448 screen unless marked as pixels.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Hud.h"
#include "frontend/Messages.h"
#include "frontend/Radar.h"
#include "frontend/ScreenCountdown.h"
#include "frontend/TextTable.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"
#include "render/KitHelpers.h"
#include "save/Replay.h"
#include "script/TheScripts.h"

namespace {

// DrawPlayerInfo shows a tenth of the ammunition count for this weapon type.
constexpr int32_t kFlamethrower = 9;
constexpr int32_t kM16 = 6;
constexpr uint32_t kLossBlinkMs = 2000;
constexpr int32_t kSightFadeFrames = 30;
constexpr float kBillboardDepth = 1.0f;  // camera-space depth of the rocket sight

const CRGBA kBlack(0, 0, 0, 255);
const CRGBA kWhite(255, 255, 255, 255);

float Width()
{
    return static_cast<float>(GetScreenWidth());
}

float Height()
{
    return static_cast<float>(GetScreenHeight());
}

// Sx and Sy turn design units into pixels separately for each axis: a 1280 x 896 screen gives 2
// for both, while a wider one stretches x alone.
float Sx()
{
    return Width() / 640.0f;
}

float Sy()
{
    return Height() / 448.0f;
}

// Keeps an element at a scaled distance from the right edge: 110 units on a 1280 pixel wide screen
// give 1280 - 220 = 1060.
float FromRight(float units)
{
    return Width() - units * Sx();
}

float FromBottom(float units)
{
    return Height() - units * Sy();
}

bool Paused()
{
    return CTimer::userPause || CTimer::discErrorPause;
}

// With a single-bit mask this blinks evenly: mask 8 is false for 8 frames and then true for 8,
// mask 1 alternates frame by frame. The rate follows the frame count and not the clock.
bool FrameBit(uint32_t mask)
{
    return (CTimer::frameCounter & mask) != 0;
}

// Whether a sign that blinks after a loss shows this frame: steady without a loss time and 2000 ms
// after it.
bool LossSignShows(uint32_t lossTime, uint32_t bit)
{
    // The subtraction is unsigned, so the age of the loss stays right when the millisecond clock
    // wraps around.
    if (lossTime == 0 || CTimer::timeInMilliseconds - lossTime >= kLossBlinkMs)
        return true;
    return FrameBit(bit);
}

// Clamps before the cast, since converting a float outside the byte's range is undefined in C++.
// The fraction is dropped, so 127.5 becomes 127.
uint8_t ToByte(float value)
{
    return value <= 0.0f ? 0 : (value >= 255.0f ? 255 : static_cast<uint8_t>(value));
}

// The print state every element starts from: the style, the proportional widths and the scale in
// design units; left-aligned, no background, shadow or fade, wraps at the screen's width.
void BeginText(int16_t style, bool proportional, float scaleX, float scaleY)
{
    // The font's settings are global and stay set between prints, so each one an element may
    // change is put back here. Callers make their own changes after this call; made before it they
    // would be lost.
    CFont::SetFade(255.0f);
    CFont::SetFontStyle(style);
    if (proportional)
        CFont::SetProportionalOn();
    else
        CFont::SetProportionalOff();
    CFont::SetTextScale(scaleX * Sx(), scaleY * Sy());
    CFont::SetJustifyOff();
    CFont::SetCentreOff();
    CFont::SetRightJustifyOff();
    CFont::SetRightAlignLimit(0.0f);
    CFont::SetBackgroundOff();
    CFont::SetBoxFitsTextOff();
    CFont::SetWrapX(Width());
    CFont::SetCentreLineWidth(Width());
    CFont::SetShadowOffset(0);
}

void Print(float x, float y, const CRGBA& colour, const char16_t* text)
{
    CFont::SetTextColour(colour);
    CFont::DrawText(x, y, text);
}

// A text of ours (digits and signs) in 16-bit units.
struct WideBuffer
{
    // Holds 47 characters and the terminator, so the text passed in must not be longer. The
    // callers here format into buffers of at most 48 bytes.
    char16_t units[48] = {};

    explicit WideBuffer(const char* ascii) { AsciiToWide(ascii, units); }
};

// Health or armour: "%03d" of the value right-justified from `fromRight`, in black 2 px down and
// right and then in its colour, with its sign to the left (`shadowGap`, `gap` design units) while
// the sign shows.
void DrawValueWithSign(int32_t value, float fromRight, float shadowGap, float gap, const CRGBA& colour,
                       const char16_t* sign, bool signShows)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", value);
    const WideBuffer digits(text);
    BeginText(2, false, 0.8f, 1.35f);
    CFont::SetRightJustifyOn();
    const float y = 65.0f * Sy();
    // The shadow is printed first so that the coloured text covers it. Its offset is 2 real pixels
    // at every resolution, while the sign gaps scale. For health on a 640 pixel wide screen the
    // sign's shadow lands 52 pixels left of the anchor and the sign itself 56.
    const float shadowX = FromRight(fromRight) + 2.0f;
    Print(shadowX, y + 2.0f, kBlack, digits.units);
    if (signShows)
        Print(shadowX - std::round(shadowGap * Sx()), y + 2.0f, kBlack, sign);
    const float x = FromRight(fromRight);
    Print(x, y, colour, digits.units);
    if (signShows)
        Print(x - std::round(gap * Sx()), y, colour, sign);
}

// ---- the machines ----------------------------------------------------------------------------------------

void StepNameMachine(CHudNameMachine& m, const char16_t* name, bool isPlaceName, int32_t ms)
{
    // A change is noticed by pointer. With nothing on the screen the new name fades in at once;
    // otherwise the old name stays in current and fades out from its present level, and last holds
    // the new one until then. A null name passes through the same states, and the caller prints
    // nothing for it.
    if (name != m.last) {
        if (m.state == CHud::NAME_NONE) {
            m.current = name;
            m.state = CHud::NAME_FADING_IN;
            m.fade = 0;
            m.shownMs = 0;
        } else {
            m.state = CHud::NAME_FADING_TO_CHANGE;
            // The caller adds the frame time to shownMs in each state, so the 10 seconds tested
            // below run from the change and include the fades.
            m.shownMs = isPlaceName ? 5 : 0;
        }
        m.last = name;
    }
    switch (m.state) {
    case CHud::NAME_SHOWN:
        m.alpha = 255;
        m.fade = 1000;
        if (m.shownMs > 10000)
            m.state = CHud::NAME_FADING_OUT;
        break;
    case CHud::NAME_FADING_IN:
        m.fade += ms;
        if (m.fade > 1000) {
            m.fade = 1000;
            m.state = CHud::NAME_SHOWN;
        }
        break;
    case CHud::NAME_FADING_OUT:
        m.fade -= ms;
        if (m.fade < 0) {
            m.fade = 0;
            m.state = CHud::NAME_NONE;
        }
        break;
    // The names swap only when the old one has faded out completely, so the text does not jump
    // while visible. If another name arrives meanwhile, it just replaces last and is the one taken
    // here.
    case CHud::NAME_FADING_TO_CHANGE:
        m.fade -= ms;
        if (m.fade < 0) {
            m.fade = 0;
            m.current = m.last;
            m.state = CHud::NAME_FADING_IN;
        }
        break;
    default:
        break;
    }
    // Turns the 0..1000 fade into an opacity: 500 gives 127. NAME_SHOWN sets its own 255 above,
    // and in NAME_NONE the old value stays because nothing is printed.
    if (m.state >= CHud::NAME_FADING_IN && m.state <= CHud::NAME_FADING_TO_CHANGE)
        m.alpha = ToByte(static_cast<float>(m.fade) * 0.001f * 255.0f);
}

// Styles 0 and 1: false while nothing is to be drawn.
bool StepBigMessageFade(CHudBigMessageFade& f, char16_t* text, int32_t ms)
{
    // An empty text rewinds the machine, so the next message starts from the beginning. A text
    // replaced while it is showing, with no empty frame between, carries on from where the old one
    // was.
    if (text[0] == 0) {
        f.timer = 0.0f;
        return false;
    }
    // A timer of 0 means not started. The first frame only sets the start values, and drawing
    // begins with the next one.
    if (f.timer == 0.0f) {
        f.alpha = 0.0f;
        f.slide = -60.0f;
        f.timer = 1.0f;
        return false;
    }
    // The slide is not used for the position when printing; it measures how long the first phase
    // lasts. On a 640 pixel wide screen it goes from -60 to 620 at 0.3 a millisecond, about 2.3 s,
    // and a wider screen takes longer. The opacity grows at the same rate and is full after 850
    // ms.
    if (f.slide < Width() - 20.0f) {
        f.slide += static_cast<float>(ms) * 0.3f;
        f.alpha += static_cast<float>(ms) * 0.3f;
        if (f.alpha > 255.0f)
            f.alpha = 255.0f;
        return true;
    }
    // The second phase counts in time steps of 20 ms: from 1 to 120 is about 2.4 s. Pinning the
    // timer at 120 keeps this branch taken on the following frames while the opacity falls to 0 in
    // about 850 ms.
    f.timer += CTimer::timeStep;
    if (f.timer >= 120.0f) {
        f.timer = 120.0f;
        f.alpha -= static_cast<float>(ms) * 0.3f;
        if (f.alpha <= 0.0f) {
            // Ends the message by emptying the caller's own buffer. Code that tests bigMessages
            // for an empty text then sees the place as free, and the next call rewinds the timer.
            text[0] = 0;
            f.alpha = 0.0f;
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Draw -------------------------------------------------------------------------------------------------

void CHud::Draw()
{
    // Toggles on the frame the button goes down, so holding it does not flicker the HUD. This
    // stands before the replay test and therefore works during playback too.
    const CPad* secondPad = CPad::ForIndex(1);
    if (secondPad && secondPad->NewState.Start && !secondPad->OldState.Start)
        sHudOn = !sHudOn;
    if (CReplay::Mode == CReplay::MODE_PLAYBACK)
        return;
    // A time step of 1 is a fiftieth of a second, so it gives 20 ms. The rounded value drives the
    // fades of this pass; the pager and the blinking go by frames instead.
    const int32_t ms = static_cast<int32_t>(std::lround(CTimer::timeStep * 0.02f * 1000.0f));

    if (sHudOn && !TheCamera.letterboxOn) {
        DrawSights();
        DrawPlayerInfo();
        DrawNames(ms);
        DrawCountdown();
        DrawPager();
        // The order builds the radar in layers: the map, then the black disc over it, then the
        // markers on top. While a script makes the radar flash, all three are left out for 8
        // frames in 16.
        if (itemToFlash != ITEM_RADAR || FrameBit(8)) {
            CRadar::DrawMap();
            // Mixes scaled units with fixed pixel margins. At 640 x 448 the disc spans x 36 to 138
            // and y 321 to 405.
            const CRect disc(36.0f, FromBottom(123.0f) - 4.0f, 94.0f * Sx() + 44.0f, FromBottom(47.0f) + 4.0f);
            sprites[HUD_SPRITE_RADARDISC].DrawRectFourColours(disc, kBlack, kBlack, kBlack, kBlack);
            CRadar::DrawMarkers();
        }
    }
    // Does not depend on sHudOn, so these markers appear with the HUD turned off too. They give
    // way to big messages of styles 0 and 2.
    if (!TheCamera.letterboxOn && bigMessages[0][0] == 0 && bigMessages[2][0] == 0)
        CRadar::DrawBlipMarkers();
    // During a pause the script items, the brief and the early big messages are not drawn and
    // their timers stand still. What comes above is still drawn.
    if (Paused())
        return;
    DrawScriptItems(true);
    DrawBriefAndBigMessages(ms);
}

void CHud::DrawSights()
{
    const CCameraView& view = TheCamera.GetActiveView();
    const int16_t mode = view.mode;
    // These camera modes show a sight whatever the player holds. The other cases are decided below
    // from the target lock, the player's state and the weapon.
    bool sight = mode == SniperAim || mode == HeadAim || mode == HeadAimB || mode == HeadAimC ||
                 mode == FirstPersonWeapon1 || mode == FirstPersonWeapon2 || mode == FirstPersonWeapon4;
    bool lockedAim = false;
    const CPlayerPed* player = GetPlayerPed();
    int32_t weapon = 0;
    // The slot is checked before it indexes the weapon array. Without a valid slot the weapon
    // stays 0, which is not among the aimed types below.
    if (player && player->m_nCurrentWeaponSlot >= 0 && player->m_nCurrentWeaponSlot < CPed::kWeaponSlots)
        weapon = player->m_aWeapons[player->m_nCurrentWeaponSlot].type;
    if (!sight && player) {
        const CPad* pad = CPad::ForIndex(0);
        const bool lookingBehind = pad && pad->GetLookBehindForPed();
        // Looking behind suppresses the locked sight unless the garage view is on.
        // FirstPersonWeapon3 counts as aiming without a lock, but still needs the right state and
        // weapon.
        const bool aiming = (view.IsTargetLocked() && (!lookingBehind || TheCamera.garageViewOn)) ||
                            mode == FirstPersonWeapon3;
        const bool aimingState = player->m_nPedState != PED_JACK_VEHICLE && player->m_nPedState != PED_ENTER_VEHICLE;
        const bool aimedWeapon = weapon == 2 || weapon == 3 || weapon == 4 || weapon == 5 || weapon == 6 || weapon == 9;
        lockedAim = aiming && aimingState && aimedWeapon;
        sight = lockedAim;
    }
    if (!sight) {
        // Losing the sight resets the ramp, so the next one brightens from the start again.
        sightFade = 0;
        return;
    }
    if (sightFade < kSightFadeFrames)
        ++sightFade;
    // Brightness of the rocket sight: a 30 frame ramp times a pulse between 0.5 and 1 that repeats
    // every 1024 ms. With sightFade at 15 and the sine at 0 it is 0.5 * 0.75 = 0.375.
    const float f = static_cast<float>(sightFade) / static_cast<float>(kSightFadeFrames) *
                    (0.75f + 0.25f * std::sin(static_cast<float>(CTimer::timeInMilliseconds % 1024) * 0.006132813f));

    const float sx = Sx();
    const float sy = Sy();
    const float cx = Width() / 2.0f;
    const float cy = Height() / 2.0f;
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    const CScreenSprite& m16 = sprites[HUD_SPRITE_SITEM16];
    // Draws the shared cross sprite around a point given in pixels, with its half size in design
    // units. The texture coordinates run top left, top right, bottom left, bottom right.
    const auto centred = [&](float x, float y, float half) {
        m16.DrawRectWithUVs(CRect(x - half * sx, y - half * sy, x + half * sx, y + half * sy), kWhite, 0.0f, 0.0f,
                            1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    };
    // The camera mode is tested before lockedAim, so FirstPersonWeapon3 gets a centred sight
    // although it also sets lockedAim.
    if (mode == HeadAimB || mode == FirstPersonWeapon4 || mode == HeadAimC) {
        centred(cx, cy, 32.0f);
    } else if (mode == FirstPersonWeapon3) {
        centred(cx, cy, 32.0f * 0.7f);
    } else if (mode == HeadAim || mode == FirstPersonWeapon2) {
        if (siteRocketTexture) {
            // The sight lies over the scene, so it neither tests nor writes depth. Blending one to
            // one adds its colour to the picture, which is why the fade scales the colour and
            // leaves alpha at 255: at f = 0.375 the green is 75.
            kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
            kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
            kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
            kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
            kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
            kit::RenderStateSetRaster(siteRocketTexture->raster);
            CBillboards::DrawSpriteNow(cx, cy, kBillboardDepth, 40.0f * sx, 40.0f * sy, ToByte(std::round(100.0f * f)),
                                       ToByte(std::round(200.0f * f)), ToByte(std::round(100.0f * f)), 255,
                                       1.0f / kBillboardDepth, 255);
        }
    } else if (mode == SniperAim || mode == FirstPersonWeapon1) {
        // The texture holds a quarter of the scope. It is drawn four times with its coordinates
        // mirrored so that the corner (b, b) meets the screen's centre in each. The limits 0.01
        // and 0.99 keep linear filtering away from the texture's border.
        const CScreenSprite& scope = sprites[HUD_SPRITE_SITESNIPER];
        const float w = 210.0f * sx;
        const float h = 210.0f * sy;
        constexpr float a = 0.01f;
        constexpr float b = 0.99f;
        scope.DrawRectWithUVs(CRect(cx - w, cy - h, cx, cy), kWhite, a, a, b, a, a, b, b, b);
        scope.DrawRectWithUVs(CRect(cx, cy - h, cx + w, cy), kWhite, b, a, a, a, b, b, a, b);
        scope.DrawRectWithUVs(CRect(cx - w, cy, cx, cy + h), kWhite, a, b, b, b, a, a, b, a);
        scope.DrawRectWithUVs(CRect(cx, cy, cx + w, cy + h), kWhite, b, b, a, b, b, a, a, a);
    } else if (lockedAim) {
        // The camera gives the crosshair as fractions of the screen, so it need not be in the
        // middle. The half size is 19.2 units for the M16 and 12.8 for the other weapons.
        const float half = 32.0f * (weapon == kM16 ? 0.6f : 0.4f);
        centred(TheCamera.crosshairX * Width(), TheCamera.crosshairY * Height(), half);
    }
    // Puts ordinary alpha blending back, since the additive mode of the rocket sight would
    // otherwise carry over to what is drawn next.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}

void CHud::DrawPlayerInfo()
{
    const float sx = Sx();
    const float sy = Sy();
    char text[48];

    // Money.
    std::snprintf(text, sizeof text, "$%08d", gPlayers[FocusPlayerIndex].shownMoney);
    // The amount is padded with zeros to eight digits, so 1250 reads $00001250. With right
    // justification and fixed widths the digits keep their places as the amount changes.
    BeginText(2, false, 0.8f, 1.35f);
    CFont::SetRightJustifyOn();
    Print(FromRight(110.0f) + 2.0f, 43.0f * sy + 2.0f, kBlack, WideBuffer(text).units);
    Print(FromRight(110.0f), 43.0f * sy, CRGBA(89, 115, 150, 255), WideBuffer(text).units);

    const CPlayerPed* player = GetPlayerPed();
    // The money comes from the player's record and is shown without a ped; everything below needs
    // one.
    if (!player)
        return;

    // The weapon's icon and rounds.
    const int32_t slot = player->m_nCurrentWeaponSlot;
    if (slot >= 0 && slot < CPed::kWeaponSlots) {
        const CWeapon& weapon = player->m_aWeapons[slot];
        // Only types 0 to 12 have an icon, and the type is used directly as the sprite index.
        if (weapon.type >= 0 && weapon.type < HUD_NUM_WEAPON_ICONS)
            sprites[weapon.type].DrawRectWithUVs(CRect(FromRight(99.0f), 27.0f * sy, FromRight(35.0f), 91.0f * sy),
                                                 kWhite, 0.015f, 0.015f, 1.0f, 0.0f, 0.015f, 1.0f, 1.0f, 1.0f);
        const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(weapon.type);
        const int32_t divisor = weapon.type == kFlamethrower ? 10 : 1;
        // Clips smaller than 2 or of 1000 and more say nothing useful about reloading, so the
        // total stands alone. Otherwise the rounds outside the clip come first: 130 in total with
        // 30 in the clip gives 100-30.
        if (info->clipSize < 2 || info->clipSize >= 1000) {
            std::snprintf(text, sizeof text, "%d", weapon.ammoTotal / divisor);
        } else {
            int32_t outside = weapon.ammoTotal - weapon.ammoInClip;
            // The limit is applied before the division, so with a divisor of 10 the first number
            // stops at 999.
            if (outside > 9999)
                outside = 9999;
            std::snprintf(text, sizeof text, "%d-%d", outside / divisor, weapon.ammoInClip / divisor);
        }
        // Weapon types 0 and 1 have no rounds to show, and during a kill frenzy the count is left
        // out while the icon stays.
        if (!CKillFrenzy::IsRunning() && weapon.type != 0 && weapon.type != 1) {
            BeginText(0, true, 0.4f, 0.6f);
            CFont::SetCentreOn();
            CFont::SetCentreLineWidth(640.0f * sx);
            Print(FromRight(66.0f), 73.0f * sy, kBlack, WideBuffer(text).units);
        }
    }

    const CPlayerState& state = gPlayers[FocusPlayerIndex];

    // Health, with the heart.
    const int32_t health = static_cast<int32_t>(std::lround(player->m_fHealth));
    // The rounded value decides: 9.6 counts as 10 and stays steady. This blinks number and sign
    // together; after a loss LossSignShows blinks the sign alone.
    const bool healthBlinks = itemToFlash == ITEM_HEALTH || health < 10;
    if (!healthBlinks || FrameBit(8))
        DrawValueWithSign(health, 110.0f, 54.0f, 56.0f, CRGBA(186, 101, 50, 255), u"{",
                          LossSignShows(state.lastHealthLossTime, 4));

    // Armour, with its sign.
    if ((itemToFlash != ITEM_ARMOUR || FrameBit(8)) && player->m_fArmour > 1.0f)
        DrawValueWithSign(static_cast<int32_t>(std::lround(player->m_fArmour)), 182.0f, 52.0f, 52.0f,
                          CRGBA(124, 140, 95, 255), u"[", LossSignShows(state.lastArmourLossTime, 1));

    // The wanted stars: six black ones, those below the level coloured over them.
    BeginText(2, true, 0.8f, 1.35f);
    const CWantedLevel& wanted = player->m_Wanted;
    // For two seconds after the level changes the coloured stars blink, and the black ones under
    // them stay visible throughout.
    const bool starsSteady = CTimer::timeInMilliseconds - wanted.levelChangeTime >= kLossBlinkMs;
    for (int32_t star = 0; star < 6; ++star) {
        // Star 0 is the rightmost and each next one stands 23 units further left, so a level of 2
        // colours the two on the right.
        const float x = FromRight(60.0f) - static_cast<float>(star) * 23.0f * sx;
        Print(x + 2.0f, 87.0f * sy + 2.0f, kBlack, u"]");
        if (star < wanted.level && (starsSteady || FrameBit(4)))
            Print(x, 87.0f * sy, CRGBA(193, 164, 120, 255), u"]");
    }
}

void CHud::DrawNames(int32_t ms)
{
    // A brief hides both names and also stops their machines, so a name caught in the middle of
    // its fade goes on from there once the brief is gone. The clock below is not affected.
    if (brief[0] == 0) {
        StepNameMachine(zoneNameMachine, zoneName, true, ms);
        zoneNameMachine.shownMs += ms;
        if (zoneNameMachine.state != NAME_NONE && zoneNameMachine.current) {
            const uint8_t a = zoneNameMachine.alpha;
            // For language 4 the letters are narrowed to 0.96 of a unit scale to fit longer names.
            BeginText(0, true, CFrontendMenu::GetLanguage() == 4 ? 1.2f * 0.8f : 1.2f, 1.2f);
            CFont::SetRightJustifyOn();
            Print(FromRight(32.0f) + 1.0f, FromBottom(30.0f) + 1.0f, CRGBA(0, 0, 0, a), zoneNameMachine.current);
            Print(FromRight(32.0f), FromBottom(30.0f), CRGBA(152, 154, 82, a), zoneNameMachine.current);
        }
        if (!vehicleName) {
            // Without a vehicle name the machine is reset at once, so the name vanishes without
            // fading out, unlike a place name. Getting back into the same vehicle then fades its
            // name in anew.
            vehicleNameMachine = CHudNameMachine();
        } else {
            StepNameMachine(vehicleNameMachine, vehicleName, false, ms);
            vehicleNameMachine.shownMs += ms;
            if (vehicleNameMachine.state != NAME_NONE && vehicleNameMachine.current) {
                const uint8_t a = vehicleNameMachine.alpha;
                const int32_t language = CFrontendMenu::GetLanguage();
                BeginText(0, true, language == 3 || language == 4 ? 1.2f * 0.85f : 1.2f, 1.2f);
                CFont::SetRightJustifyOn();
                Print(FromRight(32.0f) + 1.0f, FromBottom(55.0f) + 1.0f, CRGBA(0, 0, 0, a), vehicleNameMachine.current);
                Print(FromRight(32.0f), FromBottom(55.0f), CRGBA(194, 165, 120, a), vehicleNameMachine.current);
            }
        }
    }

    // The clock.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", CClock::gameHours, CClock::gameMinutes);
    BeginText(2, false, 0.8f, 1.35f);
    CFont::SetRightJustifyOn();
    Print(FromRight(111.0f) + 2.0f, 22.0f * Sy() + 2.0f, kBlack, WideBuffer(text).units);
    Print(FromRight(111.0f), 22.0f * Sy(), CRGBA(194, 165, 120, 255), WideBuffer(text).units);
}

void CHud::DrawCountdown()
{
    const float sx = Sx();
    const float sy = Sy();
    // An entry that has just appeared blinks for its first 50 frames.
    const auto flashing = [](uint8_t visible, uint8_t& wasVisible, int16_t& flash) {
        // Going out of sight clears the memory, so an entry that returns blinks again.
        if (!visible) {
            wasVisible = 0;
            return false;
        }
        // flash is 1 on the first visible frame and counts up to 50; on the 51st it drops to 0,
        // which means steady from then on.
        if (!wasVisible)
            flash = 1;
        else if (flash != 0 && ++flash > 50)
            flash = 0;
        wasVisible = 1;
        // The result is true when the entry is to be hidden this frame, so during the blinking it
        // is away for 4 frames and visible for 4.
        return flash != 0 && !FrameBit(4);
    };

    const bool timerHidden = flashing(CScreenCountdown::timerVisible, timerWasVisible, timerFlash);
    if (CScreenCountdown::timerVisible && !timerHidden) {
        const CRGBA colour(186, 101, 50, 255);
        BeginText(2, false, 0.8f, 1.35f);
        CFont::SetRightJustifyOn();
        CFont::SetBoxFitsTextOn();
        const WideBuffer text(CScreenCountdown::timerText);
        Print(FromRight(27.0f) + 2.0f, 110.0f * sy + 2.0f, kBlack, text.units);
        Print(FromRight(27.0f), 110.0f * sy, colour, text.units);
        if (CScreenCountdown::timerKey[0]) {
            const char16_t* label = CTextTable::Get(CScreenCountdown::timerKey);
            // The label keeps the right justification and box setting made for the digits and
            // changes just the widths and the scale. It ends 80 units left of where the digits
            // end.
            CFont::SetProportionalOn();
            CFont::SetTextScale(0.64f * sx, 1.35f * sy);
            Print(FromRight(27.0f + 78.0f), 110.0f * sy + 2.0f, kBlack, label);
            Print(FromRight(27.0f + 80.0f), 110.0f * sy, colour, label);
        }
    }

    const bool counterHidden = flashing(CScreenCountdown::counterVisible, counterWasVisible, counterFlash);
    if (CScreenCountdown::counterVisible && !counterHidden) {
        const CRGBA colour(0, 106, 164, 255);
        if (CScreenCountdown::counterKind == CScreenCountdown::COUNTER_BAR) {
            // The faint background is 50 units wide and the bar takes half a unit for each point
            // of the value: 40 gives 20 units and 100 fills it.
            const float left = FromRight(27.0f + 50.0f) + 4.0f;
            const int32_t value = CScreenCountdown::GetCounterBarValue();
            CScreenSprite::DrawUntexturedRect(CRect(left, 140.0f * sy, FromRight(27.0f) + 4.0f, 151.0f * sy),
                                              CRGBA(0, 106, 164, 80));
            CScreenSprite::DrawUntexturedRect(
                CRect(left, 140.0f * sy, left + static_cast<float>(value) / 2.0f * sx, 151.0f * sy), colour);
        } else {
            BeginText(2, false, 0.8f, 1.35f);
            CFont::SetRightJustifyOn();
            CFont::SetWrapX(640.0f * sx);
            CFont::SetBoxFitsTextOn();
            const WideBuffer text(CScreenCountdown::counterText);
            Print(FromRight(27.0f) + 2.0f, 132.0f * sy + 2.0f, kBlack, text.units);
            Print(FromRight(27.0f), 132.0f * sy, colour, text.units);
        }
        if (CScreenCountdown::counterKey[0]) {
            const char16_t* label = CTextTable::Get(CScreenCountdown::counterKey);
            // The whole print state is set again because the bar branch above sets none.
            BeginText(2, true, 0.8f, 1.35f);
            CFont::SetRightJustifyOn();
            Print(FromRight(27.0f + 59.0f), 132.0f * sy + 2.0f, kBlack, label);
            Print(FromRight(27.0f + 61.0f), 132.0f * sy, colour, label);
        }
    }
}

void CHud::DrawPager()
{
    // An emptied text sends the pager away, and clearing pagerBeeped lets the next message beep.
    if (pagerText[0] == 0 && pagerState == 1) {
        pagerState = 2;
        pagerBeeped = 0;
    }
    // An empty pager is still drawn while it is leaving, so that it slides out instead of
    // vanishing.
    if (pagerText[0] == 0 && pagerState != 2)
        return;
    switch (pagerState) {
    // A text that arrives while the pager is leaving waits: the pager goes all the way out,
    // returns to state 0 and comes in again from there.
    case 0:
        pagerState = 1;
        pagerOffset = kPagerOut;
        break;
    case 1:
        if (pagerOffset > 0.0f) {
            if (!pagerBeeped) {
                CGameAudio::QueueFrontEndEvent(EvPagerBeep, 0);
                pagerBeeped = 1;
            }
            // Moves by a tenth of what is left, at most 10 pixels a frame: 150, 140 and so on to
            // 100, then 90, 81, slowing as it nears its place. The beep above sounds once for each
            // time the pager comes in.
            pagerOffset -= std::fmin(pagerOffset / 10.0f, 10.0f);
        }
        break;
    case 2:
        // Speeds up on the way out. The minimum of 2 pixels is what gets it moving when the offset
        // is near 0, where a tenth would be next to nothing.
        pagerOffset += std::fmax(pagerOffset / 10.0f, 2.0f);
        if (pagerOffset > kPagerOut) {
            pagerOffset = kPagerOut;
            pagerState = 0;
        }
        break;
    default:
        break;
    }
    const float sx = Sx();
    const float sy = Sy();
    sprites[HUD_SPRITE_PAGER].DrawRectWithUVs(CRect(26.0f * sx - pagerOffset, 27.0f * sy, 186.0f * sx - pagerOffset,
                                                    107.0f * sy),
                                              kWhite, 0.015f, 0.0f, 1.0f, 0.0f, 0.015f, 0.995f, 1.0f, 0.995f);
    BeginText(1, false, 0.84f, 1.0f);
    CFont::SetWrapX(640.0f * sx);
    Print(52.0f * sx - pagerOffset, 54.0f * sy, CRGBA(32, 162, 66, 205), pagerText);
}

void CHud::DrawScriptItems(bool beforeFade)
{
    const float sx = Sx();
    const float sy = Sy();
    for (const CScriptText& t : CTheScripts::scriptTexts) {
        // Both passes walk the same list, and each takes just the entries whose flag matches it,
        // so a text is printed once per frame.
        if ((t.drawBeforeFade != 0) != beforeFade || t.text[0] == 0)
            continue;
        // BeginText clears what the previous entry set, after which this entry's own font,
        // alignment, wrap and background are laid over it. The height scale is halved before use.
        BeginText(0, t.proportional != 0, t.scaleX, t.scaleY * 0.5f);
        CFont::SetFontStyle(static_cast<int16_t>(t.font));
        if (t.justify)
            CFont::SetJustifyOn();
        if (t.rightJustify)
            CFont::SetRightJustifyOn();
        if (t.centre)
            CFont::SetCentreOn();
        CFont::SetWrapX(t.wrapX * sx);
        CFont::SetCentreLineWidth(t.centreSize * sx);
        if (t.background)
            CFont::SetBackgroundOn();
        CFont::SetBackgroundColour(t.backgroundColour);
        if (t.backgroundOnlyText)
            CFont::SetBoxFitsTextOn();
        Print(t.x * sx, t.y * sy, t.colour, t.text);
    }
    for (const CScriptRect& r : CTheScripts::scriptRects) {
        if (!r.inUse || (r.drawBeforeFade != 0) != beforeFade)
            continue;
        const CRect rect(r.rect.left * sx, r.rect.top * sy, r.rect.right * sx, r.rect.bottom * sy);
        // An index outside the sprite array, such as a negative one, means a plain rectangle in
        // the entry's colour.
        if (r.sprite >= 0 && r.sprite < CTheScripts::kNumScriptSprites) {
            kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
            CTheScripts::scriptSprites[r.sprite].DrawRect(rect, r.colour);
        } else {
            CScreenSprite::DrawUntexturedRect(rect, r.colour);
        }
    }
}

void CHud::DrawBriefAndBigMessages(int32_t ms)
{
    const float sx = Sx();
    const float sy = Sy();
    const float w = Width();
    const float h = Height();

    // A style 2 message takes the brief's place for as long as it has text; the brief itself is
    // kept and comes back afterwards.
    if (brief[0] != 0 && bigMessages[2][0] == 0) {
        BeginText(0, true, 0.48f, 1.12f);
        CFont::SetCentreOn();
        // The brief is centred in a column that starts 48 units from the left and is 106 units
        // narrower than the screen. At 640 pixels that is 534 wide with its middle at 315, less 1
        // pixel.
        CFont::SetCentreLineWidth(w - 106.0f * sx);
        CFont::SetShadowOffset(1);
        CFont::SetShadowColour(kBlack);
        Print(48.0f * sx + (w - 106.0f * sx) / 2.0f - 1.0f, FromBottom(64.0f) - 1.0f, CRGBA(235, 235, 235, 255), brief);
        // Code that prints without BeginText, such as CGarages::PrintMessages, does not set the
        // shadow itself and would inherit this one.
        CFont::SetShadowOffset(0);
    }

    // The machine must step before the text is printed, because it may empty the text on this very
    // frame.
    if (StepBigMessageFade(bigMessageFades[0], bigMessages[0], ms)) {
        const uint8_t a = ToByte(bigMessageFades[0].alpha);
        BeginText(2, true, 1.8f, 1.8f);
        CFont::SetCentreOn();
        CFont::SetCentreLineWidth(615.0f * sx);
        Print(w / 2.0f + 2.0f, h / 2.0f - 20.0f * sy + 2.0f, CRGBA(0, 0, 0, a), bigMessages[0]);
        Print(w / 2.0f, h / 2.0f - 18.0f * sy, CRGBA(85, 119, 133, a), bigMessages[0]);
    }

    // Here the timer is just a started flag, 0 or 1. The opacity rises by 0.4 a millisecond and is
    // full after about 640 ms; nothing in this code fades it out again, so the message stays until
    // its text is emptied.
    if (bigMessages[2][0] == 0) {
        style2Timer = 0.0f;
    } else if (style2Timer == 0.0f) {
        style2Alpha = 0.0f;
        style2Timer = 1.0f;
    } else {
        style2Alpha += static_cast<float>(ms) * 0.4f;
        if (style2Alpha > 255.0f)
            style2Alpha = 255.0f;
    }
    if (bigMessages[2][0] != 0) {
        const float scale = frenchGame || germanGame ? 1.4f : 2.0f;
        BeginText(2, true, scale, scale);
        CFont::SetRightJustifyOn();
        // The shadow has three quarters of the text's opacity, at most 191, so both come in
        // together.
        Print(FromRight(20.0f) + 4.0f, FromBottom(78.0f), CRGBA(0, 0, 0, ToByte(0.75f * style2Alpha)), bigMessages[2]);
        Print(FromRight(20.0f), FromBottom(82.0f), CRGBA(170, 123, 87, ToByte(style2Alpha)), bigMessages[2]);
    }
}

// ---- DrawAfterFade ----------------------------------------------------------------------------------------

void CHud::DrawAfterFade()
{
    // A pause or a replay stops this pass entirely, and the help box and big message timers with
    // it.
    if (Paused() || CReplay::Mode == CReplay::MODE_PLAYBACK)
        return;
    const int32_t ms = static_cast<int32_t>(std::lround(CTimer::timeStep * 0.02f * 1000.0f));
    DrawHelpBox(ms);
    DrawScriptItems(false);
    DrawLateBigMessages(ms);
}

void CHud::DrawHelpBox(int32_t ms)
{
    // Compares the full fields, which works because the setters zero what follows the text.
    // lastHelpText is brought up to date below, so each change is handled once.
    if (std::memcmp(helpText, lastHelpText, sizeof helpText) != 0) {
        if (helpState == NAME_NONE) {
            helpFade = 0;
            helpState = NAME_FADING_IN;
            helpShownMs = 0;
            std::memcpy(helpDisplay, helpText, sizeof helpDisplay);
            // Longer texts stay longer: 3 s plus 50 ms a unit, so 40 units give 5 s. helpDisplay
            // must be filled first, since its length is measured.
            helpDuration = 3.0f + 0.05f * static_cast<float>(CMessages::WideLength(helpDisplay));
            if (!TheCamera.IsScreenFading())
                CGameAudio::QueueFrontEndEvent(EvHudAfterFade, 0);
        } else {
            // Reached when helpText changes without ShowHelp, which sets NAME_NONE beforehand. The
            // text on the screen fades out before the new one replaces it.
            helpShownMs = 5;
            helpState = NAME_FADING_TO_CHANGE;
        }
        std::memcpy(lastHelpText, helpText, sizeof lastHelpText);
    }
    switch (helpState) {
    case NAME_SHOWN:
        helpAlpha = 225;
        helpFade = 600;
        // helpShownMs has counted since the box opened, not since it reached full opacity. A quick
        // box leaves after 1.5 s however long its text is.
        if (static_cast<float>(helpShownMs) >= helpDuration * 1000.0f || (helpQuick && helpShownMs > 1500)) {
            helpFade = 600;
            helpState = NAME_FADING_OUT;
        }
        break;
    case NAME_FADING_IN:
        helpFade += 2 * ms;
        // helpFade starts at 0, so the first step of positive length ends this state, and
        // NAME_SHOWN sets the full opacity of 225 on the following frame.
        if (helpFade > 0) {
            helpState = NAME_SHOWN;
            helpFade = 0;
        }
        break;
    case NAME_FADING_OUT:
        // Falls by 2 a millisecond from 600, so leaving takes about 300 ms. The opacity goes from
        // 225 straight to about 135 when the fade begins and sinks to 0 from there.
        helpFade -= 2 * ms;
        if (helpFade < 0) {
            helpState = NAME_NONE;
            helpFade = 0;
        }
        break;
    case NAME_FADING_TO_CHANGE:
        helpFade -= 2 * ms;
        if (helpFade < 0) {
            helpState = NAME_FADING_IN;
            helpFade = 0;
            std::memcpy(helpDisplay, lastHelpText, sizeof helpDisplay);
        }
        break;
    default:
        break;
    }
    if (helpState >= NAME_FADING_IN && helpState <= NAME_FADING_TO_CHANGE)
        helpAlpha = ToByte(static_cast<float>(helpFade) * 0.001f * 225.0f);
    if (helpState == NAME_NONE)
        return;
    // Counts in all states but NAME_NONE, also on frames where the empty text below keeps the box
    // from being drawn.
    helpShownMs += ms;
    if (helpDisplay[0] == 0)
        return;

    const float sx = Sx();
    const float sy = Sy();
    const float scale = germanGame ? 0.85f : 1.0f;
    BeginText(0, true, 0.52f * scale, 1.1f * scale);
    // The text colour stays opaque and the fade carries the box's opacity. The background has an
    // alpha of its own, nine tenths of that: 202 at the full 225.
    CFont::SetFade(static_cast<float>(helpAlpha));
    CFont::SetTextColour(CRGBA(175, 175, 175, 255));
    CFont::SetWrapX(226.0f * sx - 4.0f);
    CFont::SetBackgroundOn();
    CFont::SetBackgroundColour(CRGBA(0, 0, 0, ToByte(0.9f * static_cast<float>(helpAlpha))));
    // The box makes room for the pager. With the pager away the offset is 150 and the box stands
    // at 28 units; with it fully in the box moves down to 28 + 90 = 118, below the pager's lower
    // edge at 107.
    CFont::DrawText(26.0f * sx, (28.0f + (kPagerOut - pagerOffset) * 0.6f) * sy, helpDisplay);
    // Other printing need not set the fade, so the box must not leave its own behind.
    CFont::SetFade(255.0f);
    CFont::SetBackgroundOff();
}

void CHud::DrawLateBigMessages(int32_t ms)
{
    const float sx = Sx();
    const float sy = Sy();
    const float w = Width();
    const float h = Height();
    // Whole-number arithmetic, as in CGarages::PrintMessages, so both place their lines alike: a
    // height of 1080 gives 202 and a middle of 338.
    const float middleY = h / 2.0f - static_cast<float>((GetScreenHeight() * 84) / 448);

    // Style 3 has no timing here; it is printed for as long as its text is not empty.
    if (bigMessages[3][0] != 0) {
        BeginText(0, true, 1.2f, 1.5f);
        CFont::SetCentreOn();
        CFont::SetCentreLineWidth(600.0f * sx);
        Print(w / 2.0f + 2.0f, middleY + 2.0f, kBlack, bigMessages[3]);
        Print(w / 2.0f, middleY, CRGBA(89, 115, 150, 255), bigMessages[3]);
    }
    // Styles 4 and 5 give way to style 1. That message is stepped at the end of the method, so on
    // the frame it empties itself they are still held back and they return on the next.
    if (bigMessages[4][0] != 0 && bigMessages[1][0] == 0) {
        BeginText(0, true, 1.2f, 1.5f);
        CFont::SetCentreOn();
        CFont::SetCentreLineWidth(620.0f * sx);
        Print(w / 2.0f - 2.0f, middleY - 2.0f, kBlack, bigMessages[4]);
        Print(w / 2.0f, middleY, CRGBA(89, 115, 150, 255), bigMessages[4]);
    }

    // Style 5 shows in cycles: it slides in, holds about 1.5 s, slides out, then hides for 5 s.
    if (style5Pause > 0.0f)
        style5Pause -= static_cast<float>(ms);
    // During the pause the states stand still, so the new cycle begins when the 5 s have run out.
    if (bigMessages[5][0] != 0 && style5Pause <= 0.0f) {
        switch (style5State) {
        case 0:
            style5State = 1;
            style5Slide = 380.0f;
            break;
        case 1:
            // The slide is not used when printing and serves to time this phase. It shrinks by a
            // sixth, at most 40 a frame: 380, 340 and so on to 240, then more slowly until it is
            // no more than 2.
            if (style5Slide > 2.0f) {
                style5Slide -= std::fmin(style5Slide / 6.0f, 40.0f);
            } else {
                // The holding time is reset on entry to state 2, which is why ShowBigMessage need
                // only set the state back to 0 for a new text.
                style5ShownMs = 0;
                style5State = 2;
            }
            break;
        case 2:
            // Stops at the first total of 1501 or more, 76 frames at 20 ms, so the 16-bit count
            // stays small.
            style5ShownMs = static_cast<int16_t>(style5ShownMs + ms);
            if (style5ShownMs >= 1501)
                style5State = 3;
            break;
        case 3:
            // The slide starts at 2 or less here, so the larger value is the 30 and it falls
            // evenly, passing -380 on the 13th frame.
            style5Slide -= std::fmax(style5Slide * 0.2f, 30.0f);
            if (style5Slide < -380.0f) {
                style5Pause = 5000.0f;
                style5State = 0;
            }
            break;
        default:
            break;
        }
        // The states above advance even while a style 1 message covers this one, so the text may
        // come back in the middle of its cycle.
        if (style5State >= 1 && style5State <= 3 && style5Pause <= 0.0f && bigMessages[1][0] == 0) {
            BeginText(0, true, 1.0f, 1.2f);
            CFont::SetCentreOn();
            CFont::SetCentreLineWidth(w - 20.0f * sx);
            Print(w / 2.0f + 2.0f * sx, h / 2.0f - 18.0f * sy, kBlack, bigMessages[5]);
            Print(w / 2.0f, h / 2.0f - 20.0f * sy, CRGBA(156, 91, 40, 255), bigMessages[5]);
        }
    }

    if (StepBigMessageFade(bigMessageFades[1], bigMessages[1], ms)) {
        const uint8_t a = ToByte(bigMessageFades[1].alpha);
        // The French game and language 4 get letters reduced to 85 percent in both directions,
        // 0.884 for 1.04 and 1.36 for 1.6, so that longer words fit.
        const float scaleX = frenchGame || CFrontendMenu::GetLanguage() == 4 ? 0.884f : 1.04f;
        const float scaleY = frenchGame || CFrontendMenu::GetLanguage() == 4 ? 1.36f : 1.6f;
        BeginText(2, true, scaleX, scaleY);
        CFont::SetRightJustifyOn();
        CFont::SetRightAlignLimit(-500.0f * sx);
        Print(FromRight(20.0f) + 2.0f, FromBottom(120.0f) + 2.0f * sy, CRGBA(40, 40, 40, a), bigMessages[1]);
        Print(FromRight(20.0f), FromBottom(120.0f), CRGBA(220, 172, 2, a), bigMessages[1]);
    }
}
