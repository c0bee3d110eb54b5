/*
 * Draws the loading screens and the game and menu frames, and keeps the state behind the loading
 * screens: the steps counted so far, the splash row to use next and a texture slot. Each picture
 * goes from BeginCameraUpdate through a clear to EndRenderFrame, and a failed begin skips the
 * rest, the end call included. Game frames also run the sound and heed the shell's leave flag,
 * while menu frames stop before drawing only for the quit flag or a failed begin.
 */
#include "core/GameFrame.h"

#include <cstdio>

#include "audio/GameAudio.h"
#include "core/Game.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Kit.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"

namespace {

// ---- loading screen ---------------------------------------------------------------------------------

float gLoadingBarProgress = 0.0f;  // steps drawn since the last reset

// The splash numbers the picker cycles through: one row per pick, a random column of the row.
constexpr uint8_t kSplashTable[6][4] = {
    {25, 22, 4, 13}, {1, 21, 14, 16}, {10, 12, 5, 9}, {11, 18, 3, 2}, {19, 23, 7, 17}, {15, 6, 8, 20},
};
// The row of the next pick, going from 0 to 5 and back to 0. No number stands in two rows, so six
// picks in succession give six different ones.
int gSplashRow = 0;
char gSplashName[16] = "";

int32_t gSplashSlot = -1;  // the "splash" texture dictionary slot, once used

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
    // The text stays valid until the next pick overwrites the shared buffer; number 25 gives
    // "loadsc25".
    std::snprintf(gSplashName, sizeof(gSplashName), "loadsc%d", number);
    return gSplashName;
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
    if (gAppGlobals.quit)
        return;
    if (!BeginRenderFrame(0, 0, 0, 0, 0, 0, 255))
        return;
    // Only a call with a label counts as a step, and only once the camera has begun, so calls made
    // while quitting leave the progress alone.
    if (label)
        gLoadingBarProgress += 1.0f;
    EndRenderFrame();
}

void LoadSplashTexture(const char*)
{}

void ReleaseSplashTexture()
{
    if (gSplashSlot >= 0) {
        CTexDictionaryStore::RemoveSlot(gSplashSlot);
        // Marks the slot as given back, so a second call does not remove it again.
        gSplashSlot = -1;
    }
}

// ---- frames -------------------------------------------------------------------------------------------

namespace {

// Begins the camera's update with the depth buffer cleared, as every menu-only frame does.
bool PrepareCamera()
{
    if (!BeginCameraUpdate(CGame::renderCamera))
        return false;
    kit::CameraClear(CGame::renderCamera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    return true;
}

void RenderMenus()
{
    if (CFrontendMenu::visible)
        CFrontendMenu::Render();
}

}  // namespace

void CGame::Process()
{
    CPad::UpdatePads();
    CFrontendMenu::Process();
}

void RunGameFrame(bool draw)
{
    CTimer::Update();
    CGame::Process();
    CGameAudio::RunFrame();
    // The timer, pads and sound have moved on by now; only the drawing is left out.
    if (gShell.leaveLoop || CFrontendMenu::savedGamePending || !draw)
        return;
    if (!PrepareCamera())
        return;
    RenderMenus();
    EndRenderFrame();
}

void RunMenuFrame()
{
    CTimer::Update();
    CPad::UpdatePads();
    CFrontendMenu::Process();
    if (gAppGlobals.quit)
        return;
    if (!PrepareCamera())
        return;
    RenderMenus();
    EndRenderFrame();
}

bool BeginRenderFrame(int r1, int g1, int b1, int, int, int, int a)
{
    if (!BeginCameraUpdate(CGame::renderCamera))
        return false;
    const kit::Rgba top{static_cast<uint8_t>(r1), static_cast<uint8_t>(g1), static_cast<uint8_t>(b1),
                        static_cast<uint8_t>(a)};
    // With an a of 0 the old image stays and just the depth is cleared.
    kit::CameraClear(CGame::renderCamera, top, a ? kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z : kit::CAMERA_CLEAR_Z);
    return true;
}

void EndRenderFrame()
{
    // The camera's update is closed before its raster is shown, so this may only follow a
    // successful begin.
    kit::CameraEndUpdate(CGame::renderCamera);
    ShowCameraRaster(CGame::renderCamera);
}
