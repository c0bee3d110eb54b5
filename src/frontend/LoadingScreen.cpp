#include "frontend/LoadingScreen.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/FileAccess.h"
#include "core/RGBA.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "core/SystemFacts.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"
#include "render/ScreenSprite.h"

namespace {

CScreenSprite gSplashSprite;
int32_t gSplashSlot = -1;     // the "splash" texture dictionary slot, once used
char gSplashTextureName[32];  // the texture the splash slot was last loaded for

float gLoadingBarProgress = 0.0f;  // steps drawn since the last reset
// The loading bar is full after this many steps: a level load and the data files it reads.
constexpr float kLoadingBarSteps = 73.0f;

// The splash numbers the picker cycles through: one row per pick, a random column of the row.
constexpr uint8_t kSplashTable[6][4] = {
    {25, 22, 4, 13}, {1, 21, 14, 16}, {10, 12, 5, 9}, {11, 18, 3, 2}, {19, 23, 7, 17}, {15, 6, 8, 20},
};
int gSplashRow = 0;
char gPickedSplashName[16] = "";

// ---- the game frame, through the front end's links -------------------------------------------------

const CFrontendMenuLinks& Links()
{
    return CFrontendMenu::GetLinks();
}

bool BeginBlackFrame()
{
    return Links().beginRenderFrame && Links().beginRenderFrame(0, 0, 0, 0, 0, 0, 255);
}

void EndFrame()
{
    if (Links().endRenderFrame)
        Links().endRenderFrame();
}

bool IsQuitting()
{
    return Links().isQuitting && Links().isQuitting();
}

// The screen the window layer keeps, which the loading and welcome screens are laid out on.
float ScreenWidth()
{
    return static_cast<float>(Links().getScreenWidth ? Links().getScreenWidth() : 640);
}

float ScreenHeight()
{
    return static_cast<float>(Links().getScreenHeight ? Links().getScreenHeight() : 448);
}

// The 2D layout is designed for 640 x 448 and scaled to the screen.
float ScaleX()
{
    return ScreenWidth() / 640.0f;
}

float ScaleY()
{
    return ScreenHeight() / 448.0f;
}

CRect FullScreen()
{
    return CRect(0.0f, 0.0f, ScreenWidth(), ScreenHeight());
}

// The conversion screen is laid out on the render camera's screen.
float RasterScaleX()
{
    return static_cast<float>(GetScreenWidth()) / 640.0f;
}

float RasterScaleY()
{
    return static_cast<float>(GetScreenHeight()) / 448.0f;
}

CRect RasterScaled(float left, float top, float right, float bottom)
{
    return CRect(left * RasterScaleX(), top * RasterScaleY(), right * RasterScaleX(), bottom * RasterScaleY());
}

}  // namespace

void ResetLoadingBar()
{
    gLoadingBarProgress = 0.0f;
}

float GetLoadingBarProgress()
{
    return gLoadingBarProgress;
}

const char* PickLoadingSplashName()
{
    const int column = static_cast<int>(static_cast<float>(GetRandomNumber() & 0xFFFF) / 32768.0f * 3.0f);
    const int number = kSplashTable[gSplashRow][column];
    gSplashRow = (gSplashRow + 1) % 6;
    std::snprintf(gPickedSplashName, sizeof(gPickedSplashName), "loadsc%d", number);
    return gPickedSplashName;
}

const char* GetLevelSplashName(int level)
{
    switch (level) {
    case 1:
        return "splash1";
    case 2:
        return "splash2";
    case 3:
        return "splash3";
    default:
        return nullptr;
    }
}

void ShowLoadingScreen(const char* label, const char*, const char*)
{
    LoadSplashTexture(frenchGame || germanGame || !gGoreEnabled ? "mainsc2" : "mainsc1");
    if (IsQuitting())
        return;
    if (!BeginLoadingSplashFrame())
        return;

    if (label) {
        gLoadingBarProgress += 1.0f;
        // The bar is not held at its end: more steps than planned draw past the back bar.
        const float fraction = gLoadingBarProgress / kLoadingBarSteps;
        const float kx = ScaleX();
        const float ky = ScaleY();
        const float width = ScreenWidth();
        const float height = ScreenHeight();
        const float top = height - 13.0f * ky;
        const float bottom = height - 6.0f * ky;
        CScreenSprite::DrawUntexturedRect(CRect(40.0f * kx, top, width - 60.0f * kx, bottom), CRGBA(40, 53, 68, 255));
        CScreenSprite::DrawUntexturedRect(CRect(40.0f * kx, top, 40.0f * kx + (width - 100.0f * kx) * fraction, bottom),
                                          CRGBA(81, 106, 137, 255));
    }
    CFont::FlushBatches();
    EndFrame();
}

void LoadSplashTexture(const char* name)
{
    if (!name)
        return;
    if (gSplashSlot < 0) {
        gSplashSlot = CTexDictionaryStore::AddSlot("splash");
        gSplashTextureName[0] = '\0';
        if (gSplashSlot < 0)
            return;  // no dictionary slot to read the splash into
    }
    // The slot already holds the dictionary of this splash.
    if (std::strcmp(gSplashTextureName, name) == 0)
        return;

    CFileAccess::SetDir("TXD\\");
    gSplashSprite.ReleaseTexture();
    CTexDictionaryStore::DestroyDictionary(gSplashSlot);
    char fileName[48];
    std::snprintf(fileName, sizeof(fileName), "%s.txd", name);
    CTexDictionaryStore::LoadFromFile(gSplashSlot, fileName);
    CTexDictionaryStore::AddRef(gSplashSlot);
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(gSplashSlot);
    gSplashSprite.SetTexture(name);
    CTexDictionaryStore::PopCurrent();
    CFileAccess::SetDir("");
    std::snprintf(gSplashTextureName, sizeof(gSplashTextureName), "%s", name);
}

CScreenSprite& GetSplashSprite()
{
    return gSplashSprite;
}

bool BeginLoadingSplashFrame()
{
    if (!BeginBlackFrame())
        return false;
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    SetDefaultRenderStates();
    kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP);
    gSplashSprite.DrawRect(FullScreen(), CRGBA(255, 255, 255, 255));
    return true;
}

void ShowWelcomeScreen(const char* levelNameKey)
{
    // The text table hands out one buffer, so the name is kept before "WELCOME" is looked up.
    char16_t levelName[128] = {};
    const char16_t* text = CTextTable::Get(levelNameKey);
    for (size_t i = 0; text && text[i] != u'\0' && i < std::size(levelName) - 1; ++i)
        levelName[i] = text[i];

    if (!BeginBlackFrame())
        return;
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    SetDefaultRenderStates();
    gSplashSprite.DrawRect(FullScreen(), CRGBA(255, 255, 255, 255));

    const float width = ScreenWidth();
    const float height = ScreenHeight();
    CFont::SetBackgroundOff();
    CFont::SetProportionalOn();
    CFont::SetRightJustifyOn();
    CFont::SetRightAlignLimit(150.0f);
    CFont::SetFontStyle(2);
    CFont::SetShadowColour(CRGBA(0, 0, 0, 255));
    CFont::SetShadowOffset(3);
    CFont::SetTextColour(CRGBA(243, 237, 71, 255));
    CFont::SetTextScale(1.2f * ScaleX(), 1.2f * ScaleY());
    CFont::DrawText(width - 20.0f, height - 110.0f * ScaleY(), CTextTable::Get("WELCOME"));
    CFont::DrawText(width - 20.0f, height - 80.0f * ScaleY(), CTextTable::UpperCase(levelName));
    CFont::FlushBatches();
    EndFrame();
}

void ReleaseSplashTexture()
{
    gSplashSprite.ReleaseTexture();
    if (gSplashSlot >= 0) {
        CTexDictionaryStore::RemoveSlot(gSplashSlot);
        gSplashSlot = -1;
    }
    gSplashTextureName[0] = '\0';
}

void ShowConversionScreen(int32_t done, int32_t total, const char* textKey)
{
    if (!BeginLoadingSplashFrame())
        return;

    const float fraction = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    CScreenSprite::DrawUntexturedRect(RasterScaled(200.0f, 240.0f, 440.0f, 248.0f), CRGBA(64, 64, 64, 255));
    CScreenSprite::DrawUntexturedRect(RasterScaled(200.0f, 240.0f, 200.0f + 240.0f * fraction, 248.0f),
                                      CRGBA(255, 217, 106, 255));
    CScreenSprite::DrawUntexturedRect(RasterScaled(120.0f, 150.0f, 640.0f - 120.0f, 448.0f - 220.0f),
                                      CRGBA(50, 50, 50, 210));

    CFont::SetBackgroundOff();
    CFont::SetProportionalOn();
    CFont::SetTextScale(0.45f * RasterScaleX(), 0.7f * RasterScaleY());
    CFont::SetCentreOff();
    CFont::SetWrapX((640.0f - 170.0f) * RasterScaleX());
    CFont::SetJustifyOff();
    CFont::SetTextColour(CRGBA(255, 217, 106, 255));
    CFont::SetBoxFitsTextOff();
    CFont::SetFontStyle(0);
    CFont::DrawText(170.0f * RasterScaleX(), 160.0f * RasterScaleY(), CTextTable::Get(textKey));
    CFont::FlushBatches();
    EndFrame();
}
