// Drawing the menu: the background picture of the screen with its fade-in, the logo of the two
// root screens, the title, the entries with their values and sliders, the radio station icons,
// the status line and the mouse cursor. Drawing also finds what the cursor is over (the hover
// code and the entry under the cursor), which the next frame's input reads.
//
// Everything is laid out in design units of a 640 x 448 screen and scaled to the window.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Pad.h"
#include "core/Rect.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/FrontendMenuShared.h"
#include "frontend/Messages.h"
#include "frontend/PlayerSkin.h"
#include "frontend/TextTable.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"
#include "save/SaveGame.h"

using namespace menu;

namespace {

// ---- colours --------------------------------------------------------------------------------------------------

constexpr CRGBA kUnlitBarColour(185, 120, 0, 255);
constexpr CRGBA kInGameVideoModeColour(155, 117, 6, 255);

}  // namespace

// ---- layout groups --------------------------------------------------------------------------------------------

LayoutGroup menu::GroupOf(int32_t screen)
{
    switch (screen) {
    case 1:
    case 3:
        return {0.75f, 0.9f, 2, 240.0f, 24.0f, true, 320.0f};
    case 5:
    case 6:
    case 32:
    case 34:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 56:
        return {0.55f, 0.8f, 2, 0.0f, 20.0f, false, 50.0f};
    case 8:
    case 9:
    case 26:
        return {0.45f, 0.7f, 0, 38.0f, 20.0f, false, 120.0f};
    case 10:
    case 11:
    case 12:
    case 27:
    case 42:
        return {0.75f, 0.9f, 2, 60.0f, 24.0f, true, 320.0f};
    case 51:
        return {0.75f, 0.9f, 2, 140.0f, 24.0f, true, 320.0f};
    case 52:
        return {0.75f, 0.9f, 2, 117.0f, 24.0f, true, 320.0f};
    default:
        return {0.75f, 0.9f, 2, 40.0f, 24.0f, true, 320.0f};
    }
}

namespace {

// The menu sprite behind each screen.
int32_t BackgroundOf(int32_t screen)
{
    switch (screen) {
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 42:
        return 5;
    case 21:
        return 6;
    case 28:
    case 30:
    case 54:
    case 55:
    case 56:
        return 1;
    case 29:
    case 31:
        return 0;
    case 32:
        return 2;
    case 34:
    case 41:
        return 4;
    default:
        return 3;
    }
}

// The key of an entry as a string (its field need not end in a NUL).
void KeyOf(const char (&field)[8], char (&key)[9])
{
    std::memcpy(key, field, 8);
    key[8] = 0;
}

void DrawSprite(const CScreenSprite& sprite, const CRect& rect, const CRGBA& colour)
{
    // A sprite its dictionary did not have stays empty and draws nothing.
    if (sprite.texture)
        sprite.DrawRect(rect, colour);
}

}  // namespace

// ---- scaling and the cursor -----------------------------------------------------------------------------------

float CFrontendMenu::ScaleX(float x)
{
    const int32_t width = GetScreenWidth();
    return width == 640 ? x : x / 640.0f * static_cast<float>(width);
}

float CFrontendMenu::ScaleY(float y)
{
    const int32_t height = GetScreenHeight();
    return height == 448 ? y : y / 448.0f * static_cast<float>(height);
}

int32_t CFrontendMenu::LimitAlphaByFade(int32_t alpha)
{
    const int32_t screen = sMenu.mScreen;
    if (screen == 14 || screen == 43 || screen == 45)
        return alpha;
    return alpha < sMenu.mFadeInAlpha ? alpha : sMenu.mFadeInAlpha;
}

bool CFrontendMenu::IsCursorInRect(float left, float right, float top, float bottom)
{
    const float x = static_cast<float>(sMenu.mMouseX);
    const float y = static_cast<float>(sMenu.mMouseY);
    return x > left && x < right && y > top && y < bottom;
}

void CFrontendMenu::CentreCursor()
{
    const int32_t x = GetScreenWidth() / 2;
    const int32_t y = GetScreenHeight() / 2;
    if (x == 0 || y == 0)
        return;
    if (sLinks.centreCursor)
        sLinks.centreCursor();
    // Where the cursor was put is no move of the mouse: the highlight stays where it is.
    CFrontendMenu& m = sMenu;
    m.mNewMouseX = m.mMouseX = m.mLastMouseX = x;
    m.mNewMouseY = m.mMouseY = m.mLastMouseY = y;
}

// ---- colour tokens --------------------------------------------------------------------------------------------

void CFrontendMenu::StripColourTokens(const char16_t* text, char16_t* out, int32_t capacity, CRGBA& colour)
{
    if (!out || capacity <= 0)
        return;
    int32_t at = 0;
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p == u'~' && p[1] != 0 && p[2] == u'~') {
            static constexpr struct
            {
                char16_t letter;
                CRGBA colour;
            } kTokens[] = {{u'b', CRGBA(40, 40, 255, 255)},  {u'g', CRGBA(40, 235, 40, 255)},
                           {u'l', CRGBA(0, 0, 0, 255)},      {u'p', CRGBA(255, 0, 255, 255)},
                           {u'r', CRGBA(255, 0, 0, 255)},    {u'w', CRGBA(255, 255, 255, 255)},
                           {u'y', CRGBA(255, 255, 0, 255)}};
            for (const auto& token : kTokens)
                if (token.letter == p[1])
                    colour = token.colour;
            p += 2;
            continue;
        }
        if (at + 1 >= capacity)
            break;
        out[at++] = *p;
    }
    out[at] = 0;
}

// ---- the frame's drawing ----------------------------------------------------------------------------------------

void CFrontendMenu::Render()
{
    CFrontendMenu& m = sMenu;
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    if (m.mScreen == 0)
        m.mScreen = m.mStartupMode ? 51 : 52;
    if (m.mEntry == 0 && CurrentScreen().entries[0].action == MENUACTION_TEXT)
        m.mEntry = 1;
    DrawBackground();
}

void CFrontendMenu::DrawScreenBackground(int32_t screen, const CRGBA& colour)
{
    const float width = ScaleX(640.0f);
    const float height = ScaleY(448.0f);
    DrawSprite(sMenu.mMenuSprites[BackgroundOf(screen)], CRect(0.0f, 0.0f, width, height), colour);
}

void CFrontendMenu::DrawBackground()
{
    CFrontendMenu& m = sMenu;
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    kit::RenderStateSetRaster(nullptr);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    const CRect screen(0.0f, 0.0f, ScaleX(640.0f), ScaleY(448.0f));

    if (m.mFadeInAlpha < 255) {
        const int32_t old = 255 - m.mFadeInAlpha;
        if (m.mPreviousScreen == m.mScreen)
            CScreenSprite::DrawUntexturedRect(screen, CRGBA(0, 0, 0, static_cast<uint8_t>(old)));
        else
            DrawScreenBackground(m.mPreviousScreen, CRGBA(255, 255, 255, static_cast<uint8_t>(old)));
    }

    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    if (m.mFadeInAlpha >= 255) {
        DrawScreenBackground(m.mScreen, CRGBA(255, 255, 255, 255));
        if (m.mCursorState == 4)
            m.mCursorState = m.mHover >= 3 && m.mHover <= 7 ? 2 : 1;
    } else {
        if (Now() - m.mFadeStepTime > 10) {
            m.mFadeStepTime = Now();
            m.mFadeInAlpha += 20;
        }
        const int32_t alpha = m.mFadeInAlpha >= 256 ? 255 : m.mFadeInAlpha;
        DrawScreenBackground(m.mScreen, CRGBA(255, 255, 255, static_cast<uint8_t>(alpha)));
    }

    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    if (m.mScreen == 51 || m.mScreen == 52) {
        const CRGBA white(255, 255, 255, static_cast<uint8_t>(LimitAlphaByFade(255)));
        if (frenchGame || germanGame || !gGoreEnabled)
            DrawSprite(m.mMenuSprites[18], CRect(ScaleX(70.0f), ScaleY(205.0f), ScaleX(180.0f), ScaleY(435.0f)), white);
        else
            DrawSprite(m.mMenuSprites[8], CRect(ScaleX(40.0f), ScaleY(225.0f), ScaleX(210.0f), ScaleY(415.0f)), white);
    }

    if (m.mScreen == 54)
        DrawSkinPage();
    else if (m.mScreen == 55)
        DrawRedefinePage();
    else
        DrawScreen();
    CFont::FlushBatches();

    if (m.mMouseActive) {
        const CScreenSprite& cursor = m.mMenuSprites[m.mCursorState == 4 ? 12 : 11];
        const float x = static_cast<float>(m.mMouseX);
        const float y = static_cast<float>(m.mMouseY);
        const float size = ScaleX(75.0f);
        const float sizeY = ScaleY(75.0f);
        const float shadowX = x + ScaleX(10.0f);
        const float shadowY = y + ScaleY(3.0f);
        DrawSprite(cursor, CRect(shadowX, shadowY, shadowX + size, shadowY + sizeY), CRGBA(100, 100, 100, 50));
        DrawSprite(cursor, CRect(x, y, x + size, y + sizeY), CRGBA(255, 255, 255, 255));
    }
}

// Prints a text twice: a black shadow first, then one design unit right and down in its colour.
static void PrintWithShadow(float x, float y, const char16_t* text, const CRGBA& colour)
{
    CFont::SetTextColour(CRGBA(0, 0, 0, static_cast<uint8_t>(CFrontendMenu::LimitAlphaByFade(90))));
    CFont::DrawText(x, y, text);
    CFont::SetTextColour(WithAlpha(colour, CFrontendMenu::LimitAlphaByFade(colour.a)));
    CFont::DrawText(x + CFrontendMenu::ScaleX(1.0f), y + CFrontendMenu::ScaleY(1.0f), text);
}

void CFrontendMenu::DrawTitle(const char* key)
{
    CFont::SetTextColour(CRGBA(0, 0, 0, static_cast<uint8_t>(LimitAlphaByFade(255))));
    CFont::SetRightJustifyOn();
    CFont::SetFontStyle(2);
    CFont::SetTextScale(ScaleX(0.84f), ScaleY(1.6f));
    CFont::DrawText(ScaleX(640.0f) - ScaleX(35.0f), ScaleY(448.0f) - ScaleY(93.0f), Text(key));
    CFont::SetRightJustifyOff();
}

void CFrontendMenu::DrawScreen()
{
    CFrontendMenu& m = sMenu;
    const MenuScreen& screen = CurrentScreen();
    const float width = ScaleX(640.0f);

    CFont::SetBackgroundOff();
    CFont::SetProportionalOn();
    CFont::SetCentreOff();
    CFont::SetJustifyOn();
    CFont::SetBoxFitsTextOn();
    CFont::SetWrapX(width - 40.0f);
    CFont::SetRightAlignLimit(38.0f);
    if (m.mScreen == 1)
        DrawStatsHeader();
    if (m.mScreen == 3)
        DrawPreviousBriefs();
    if (m.mScreen == 4)
        DrawControlsLegend();

    float titleShift = 0.0f;
    if (screen.titleKey[0] != 0) {
        char key[9];
        KeyOf(screen.titleKey, key);
        DrawTitle(key);
        titleShift = 34.0f;
    }

    const LayoutGroup group = GroupOf(m.mScreen);
    if (screen.entries[0].action == MENUACTION_TEXT) {
        char key[9];
        KeyOf(screen.entries[0].key, key);
        if (m.mScreen == 11)
            std::strcpy(key, m.mStartupMode ? "FES_LCG" : "FESZ_QL");
        else if (m.mScreen == 27)
            std::strcpy(key, GetSlotStatus(m.mChosenSaveSlot) == SLOT_EMPTY ? "FESZ_QZ" : "FESZ_QO");
        else if (m.mScreen == 42)
            std::strcpy(key, m.mStartupMode ? "FEQ_SRW" : "FEQ_SRE");
        CFont::SetFontStyle(0);
        CFont::SetTextScale(ScaleX(group.scaleX * 0.9f), ScaleY(group.scaleY * 0.9f));
        CFont::SetTextColour(WithAlpha(kEntryColour, LimitAlphaByFade(255)));
        CFont::DrawText(ScaleX(40.0f), ScaleY(60.0f), Text(key));
    }

    // The console controller pages list their actions' bindings beside the entries.
    if (m.mScreen >= 36 && m.mScreen <= 40)
        DrawRedefineList(ScaleX(350.0f), ScaleY(group.firstRow + titleShift), ScaleY(group.rowHeight), -1);

    CFont::SetFontStyle(group.style);
    CFont::SetTextScale(ScaleX(group.scaleX), ScaleY(group.scaleY));
    if (group.centred)
        CFont::SetCentreOn();
    else
        CFont::SetCentreOff();

    const bool mouseMoved = m.mMouseX != m.mLastMouseX || m.mMouseY != m.mLastMouseY;
    const bool sameScreen = m.mScreen == m.mLastDrawnScreen;
    m.mLastDrawnScreen = m.mScreen;
    m.mHover = HOVER_NOTHING;
    float rowTop = group.firstRow + titleShift;  // design units
    for (int32_t i = 0; i < MenuScreen::kMaxEntries; ++i) {
        const MenuEntry& entry = screen.entries[i];
        if (entry.action == MENUACTION_NONE)
            break;
        const float top = rowTop;
        rowTop += group.rowHeight;
        if (entry.action == MENUACTION_TEXT || entry.key[0] == 0)
            continue;

        // What the cursor is over.
        const float mouseY = static_cast<float>(m.mMouseY);
        if (mouseY > ScaleY(top - 2.0f) && mouseY < ScaleY(top + group.rowHeight + 2.0f)) {
            m.mHover = HOVER_ENTRY;
            m.mEntryUnderCursor = i;
            if (mouseMoved && m.mEntry != i) {
                m.mEntry = i;
                if (sameScreen)
                    CGameAudio::QueueFrontEndEvent(EvMenuMove, 0);
            }
        }

        // The entry's text: the key's, or a save slot's name and date.
        char key[9];
        KeyOf(entry.key, key);
        const char16_t* text = Text(key);
        const char16_t* value = ValueText(entry);
        static char16_t slotText[256];
        const int32_t slot = entry.saveSlot >= 2 && entry.saveSlot <= 9 ? entry.saveSlot - 2 : -1;
        if (slot >= 0) {
            const char16_t* name = GetSlotName(slot);
            if (name && name[0]) {
                text = name;
            } else {
                char slotKey[16];
                std::snprintf(slotKey, sizeof slotKey, "FEM_SL%d", i);
                WideStringCopy(slotText, Text(slotKey));
                text = slotText;
            }
            if (GetSlotStatus(slot) != SLOT_EMPTY)
                value = GetSlotDateText(slot);
        }

        const bool highlighted = i == m.mEntry;
        if (highlighted) {
            const CRect bar(ScaleX(10.0f), ScaleY(top - 2.0f), width - ScaleX(11.0f),
                            ScaleY(top + 0.9f * group.rowHeight));
            CScreenSprite::DrawUntexturedRect(bar, CRGBA(100, 200, 50, static_cast<uint8_t>(LimitAlphaByFade(50))));
        }
        const CRGBA colour = highlighted ? kHighlightColour : kEntryColour;
        const float x = ScaleX(group.x);
        PrintWithShadow(x, ScaleY(top), text, colour);
        if (value && value[0]) {
            CFont::SetCentreOff();
            CFont::SetRightJustifyOn();
            const CRGBA valueColour =
                entry.action == MENUACTION_VIDEO_MODE && !m.mStartupMode ? kInGameVideoModeColour : colour;
            PrintWithShadow(width - ScaleX(group.x), ScaleY(top), value, valueColour);
            CFont::SetRightJustifyOff();
            if (group.centred)
                CFont::SetCentreOn();
        }

        // Sliders.
        float fraction = -1.0f;
        switch (entry.action) {
        case MENUACTION_BRIGHTNESS:
            fraction = static_cast<float>(m.mBrightness) / 512.0f;
            break;
        case MENUACTION_DRAW_DISTANCE:
            fraction = (m.mDrawDistance - 0.8f) * 1.0000001f;
            break;
        case MENUACTION_MUSIC_VOLUME:
            fraction = static_cast<float>(m.mMusicVolume) / 128.0f;
            break;
        case MENUACTION_EFFECTS_VOLUME:
            fraction = static_cast<float>(m.mEffectsVolume) / 128.0f;
            break;
        case MENUACTION_MOUSE_SENSITIVITY:
            fraction = TheCamera.mouseLookScaleX * 200.0f;
            break;
        default:
            break;
        }
        if (fraction >= 0.0f) {
            const float sliderX = width - ScaleX(group.x) - ScaleX(256.0f);
            const int32_t lastLit = DrawSlider(sliderX, ScaleY(top - 2.0f), ScaleY(0.1f * group.rowHeight),
                                               ScaleY(0.9f * group.rowHeight), ScaleX(256.0f), fraction);
            if (highlighted) {
                int32_t raise = HOVER_NOTHING;
                int32_t lower = HOVER_NOTHING;
                switch (entry.action) {
                case MENUACTION_BRIGHTNESS:
                    raise = HOVER_BRIGHTNESS_UP;
                    lower = HOVER_BRIGHTNESS_DOWN;
                    break;
                case MENUACTION_DRAW_DISTANCE:
                    raise = HOVER_DRAW_DISTANCE_UP;
                    lower = HOVER_DRAW_DISTANCE_DOWN;
                    break;
                case MENUACTION_MUSIC_VOLUME:
                    raise = HOVER_MUSIC_UP;
                    lower = HOVER_MUSIC_DOWN;
                    break;
                case MENUACTION_EFFECTS_VOLUME:
                    raise = HOVER_EFFECTS_UP;
                    lower = HOVER_EFFECTS_DOWN;
                    break;
                default:
                    raise = HOVER_MOUSE_UP;
                    lower = HOVER_MOUSE_DOWN;
                    break;
                }
                const float rowTopPx = ScaleY(top);
                const float rowBottomPx = ScaleY(top + 28.0f);
                const float lowerStart = ScaleX(entry.action == MENUACTION_MOUSE_SENSITIVITY ? 200.0f : 170.0f);
                const float lit = static_cast<float>(lastLit);
                if (IsCursorInRect(lowerStart, lit - ScaleX(10.0f), rowTopPx, rowBottomPx))
                    m.mHover = lower;
                else if (IsCursorInRect(lit + ScaleX(10.0f), width, rowTopPx, rowBottomPx))
                    m.mHover = static_cast<float>(m.mMouseX) < sliderX ? HOVER_NOTHING : raise;
            }
        }

        // The radio stations, on a line of their own under the entry.
        if (entry.action == MENUACTION_RADIO_STATION) {
            static constexpr struct
            {
                int32_t sprite;  // of the frontend sprites; -1 the user-music logo
                float x;
            } kIcons[10] = {{19, 30.0f},  {20, 90.0f},  {23, 150.0f}, {25, 210.0f}, {26, 270.0f},
                            {21, 320.0f}, {22, 360.0f}, {24, 420.0f}, {27, 480.0f}, {-1, 540.0f}};
            static constexpr float kHoverLeft[11] = {30.0f,  90.0f,  150.0f, 210.0f, 270.0f, 320.0f,
                                                     370.0f, 420.0f, 480.0f, 540.0f, 590.0f};
            const bool userMusic = CGameAudio::HasUserMP3s();
            const int32_t icons = userMusic ? 10 : 9;
            for (int32_t k = 0; k < icons; ++k) {
                const CScreenSprite& sprite = kIcons[k].sprite < 0 ? m.mMenuSprites[13] : m.mFrontendSprites[kIcons[k].sprite];
                const CRGBA tint = k == m.mRadioStation ? CRGBA(255, 255, 255, static_cast<uint8_t>(LimitAlphaByFade(255)))
                                                        : CRGBA(255, 0, 0, static_cast<uint8_t>(LimitAlphaByFade(180)));
                DrawSprite(sprite, CRect(ScaleX(kIcons[k].x), ScaleY(190.0f), ScaleX(kIcons[k].x + 60.0f), ScaleY(250.0f)),
                           tint);
                if (IsCursorInRect(ScaleX(kHoverLeft[k]), ScaleX(kHoverLeft[k + 1]), ScaleY(190.0f), ScaleY(260.0f)))
                    m.mHover = HOVER_RADIO_0 + k;
            }
            rowTop = 260.0f;  // the entries after the icons come below them
        }
    }
    CFont::SetCentreOff();

    if (m.mScreen == 5 || m.mScreen == 6 || m.mScreen == 35 || m.mScreen == 56)
        DrawMessage();
}

int32_t CFrontendMenu::DrawSlider(float x, float y, float lowest, float highest, float width, float fraction)
{
    int32_t lastLit = 0;
    const float barWidth = ScaleX(10.0f);
    const float bottom = y + highest;
    for (int32_t i = 0; i < 16; ++i) {
        const float left = x + static_cast<float>(i) * width / 16.0f;
        const float barHeight = (static_cast<float>(i) * highest + static_cast<float>(16 - i) * lowest) / 16.0f;
        const bool lit = static_cast<float>(i) / 16.0f + 1.0f / 32.0f < fraction;
        const CRect shadow(left + ScaleX(2.0f), bottom - barHeight + ScaleY(2.0f), left + barWidth + ScaleX(2.0f),
                           bottom + ScaleY(2.0f));
        CScreenSprite::DrawUntexturedRect(shadow, CRGBA(0, 0, 0, static_cast<uint8_t>(LimitAlphaByFade(200))));
        const CRGBA colour = lit ? kHighlightColour : kUnlitBarColour;
        CScreenSprite::DrawUntexturedRect(CRect(left, bottom - barHeight, left + barWidth, bottom),
                                          WithAlpha(colour, LimitAlphaByFade(255)));
        if (lit)
            lastLit = static_cast<int32_t>(std::lround(left));
    }
    return lastLit;
}

void CFrontendMenu::DrawMessage()
{
    CFrontendMenu& m = sMenu;
    const char* key = nullptr;
    int32_t alpha = 255;
    switch (m.mMessageCode) {
    case 0: {
        const int32_t action = HighlightedAction();
        if (action != MENUACTION_CHANGE_SCREEN && action != MENUACTION_REDEFINE_KEYS &&
            action != MENUACTION_RESTORE_DEFAULTS)
            key = "FET_MIG";
        break;
    }
    case 1:
        key = "FET_APP";
        break;
    case 2:
    case 3:
    case 4:
        key = m.mMessageCode == 2 ? "FET_HRD" : (m.mMessageCode == 3 ? "FET_RSO" : "FET_RSC");
        alpha = m.mMessageTimer < 255 ? m.mMessageTimer : 255;
        break;
    default:
        break;
    }
    if (!key)
        return;
    CFont::SetCentreOn();
    CFont::SetFontStyle(2);
    CFont::SetTextScale(ScaleX(0.4f), ScaleY(0.6f));
    CFont::SetTextColour(CRGBA(255, 255, 255, static_cast<uint8_t>(LimitAlphaByFade(alpha))));
    CFont::DrawText(ScaleX(320.0f), ScaleY(448.0f) - ScaleY(120.0f), Text(key));
    CFont::SetCentreOff();
}

const char16_t* CFrontendMenu::ValueText(const MenuEntry& entry)
{
    const CFrontendMenu& m = sMenu;
    static char16_t buffer[256];
    auto onOff = [](bool on) { return Text(on ? "FEM_ON" : "FEM_OFF"); };
    switch (entry.action) {
    case MENUACTION_VIBRATION:
        return onOff(m.mVibrationOn);
    case MENUACTION_VSYNC:
        return onOff(m.mPendingVerticalSync);
    case MENUACTION_FRAME_LIMITER:
        return onOff(m.mFrameLimiter);
    case MENUACTION_TRAILS:
        return onOff(m.mTrails);
    case MENUACTION_SUBTITLES:
        return onOff(m.mSubtitles);
    case MENUACTION_WIDESCREEN:
        return onOff(m.mWideScreen);
    case MENUACTION_DEBUG_ZONES:
        return onOff(m.mDebugFlags[5]);
    case MENUACTION_FIRST_PERSON_AIM:
        return onOff(TheCamera.cameraOption);
    case MENUACTION_REVERB:
        return onOff(m.mReverbOn);
    case MENUACTION_INVERT_MOUSE:
        return onOff(m.mInvertMouse == 0);
    case MENUACTION_MOUSE_STEERING:
        return onOff(m.mMouseSteering == 0);
    case MENUACTION_PAD_CONFIG: {
        char key[8];
        std::snprintf(key, sizeof key, "FEC_CF%d", (CPad::pads[0].Mode & 3) + 1);
        return Text(key);
    }
    case MENUACTION_PAD_DISPLAY:
        return Text(m.mPadDisplayOnFoot ? "FEC_ONF" : "FEC_INC");
    case MENUACTION_RADIO_STATION: {
        char key[8];
        std::snprintf(key, sizeof key, "FEA_FM%d", m.mRadioStation >= 0 && m.mRadioStation <= 9 ? m.mRadioStation : 0);
        return Text(key);
    }
    case MENUACTION_VIDEO_MODE: {
        char** list = sLinks.getVideoModeList ? sLinks.getVideoModeList() : nullptr;
        const int32_t count = sLinks.getVideoModeCount ? sLinks.getVideoModeCount() : 0;
        if (list && m.mPendingVideoMode >= 0 && m.mPendingVideoMode < count && list[m.mPendingVideoMode])
            return Widened(list[m.mPendingVideoMode], buffer);
        return nullptr;
    }
    case MENUACTION_PROVIDER: {
        if (m.mProvider3d == -1)
            return Text("FEA_NAH");
        const char* name = CGameAudio::GetProviderName(m.mProvider3d);
        return name ? Widened(name, buffer) : nullptr;
    }
    case MENUACTION_SPEAKERS:
        if (m.mProvider3d == -1)
            return Text("FEA_NAH");
        return Text(m.mSpeakerSetting == 1 ? "FEA_EAR" : (m.mSpeakerSetting == 2 ? "FEA_4SP" : "FEA_2SP"));
    case MENUACTION_CONTROL_METHOD:
        return Text(m.mControlMethod == 1 ? "FET_CCN" : "FET_SCN");
    case MENUACTION_CHANGE_SCREEN: {
        char key[8];
        if (entry.targetScreen == 28) {
            std::snprintf(key, sizeof key, "FEM_MA%d", m.mNetworkMap & 7);
            return Text(key);
        }
        if (entry.targetScreen == 31) {
            std::snprintf(key, sizeof key, "FEN_TY%d", m.mNetworkGameType & 7);
            return Text(key);
        }
        return nullptr;
    }
    default:
        if (entry.action >= MENUACTION_DEBUG_FLAG_1 && entry.action <= MENUACTION_DEBUG_FLAG_5)
            return onOff(m.mDebugFlags[entry.action - MENUACTION_DEBUG_FLAG_1]);
        return nullptr;
    }
}

// ---- the message box -----------------------------------------------------------------------------------------

void CFrontendMenu::DrawMessageBox(const char* key)
{
    kit::Camera* camera = TheCamera.renderCamera;
    if (!camera || !kit::CameraBeginUpdate(camera))
        return;
    kit::CameraClear(camera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    const float width = ScaleX(640.0f);
    CScreenSprite::DrawUntexturedRect(CRect(ScaleX(120.0f), ScaleY(170.0f), width - ScaleX(120.0f), ScaleY(278.0f)),
                                      CRGBA(50, 50, 50, 210));
    CFont::SetCentreOn();
    CFont::SetCentreLineWidth(width - ScaleX(260.0f));
    CFont::SetFontStyle(0);
    CFont::SetProportionalOn();
    CFont::SetBackgroundOff();
    CFont::SetTextScale(ScaleX(0.6f), ScaleY(0.9f));
    CFont::SetTextColour(kHighlightColour);
    CFont::DrawText(width / 2.0f, ScaleY(210.0f), Text(key));
    CFont::SetCentreOff();
    CFont::FlushBatches();
    kit::CameraEndUpdate(camera);
    kit::CameraShowRaster(camera, sMenu.mVerticalSync != 0);
}

// ---- the pages with lists and the pages with content --------------------------------------------------------

