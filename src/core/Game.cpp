/*
 * Starts and stops the game's systems in stages and runs its frames. InitialiseRenderSide has to
 * succeed before anything is drawn, because every frame begins and ends on renderCamera.
 * InitialiseCore loads the texts and passes the sound settings held by CFrontendMenu to the audio.
 * A frame first advances the timer, the pads and the menu, then draws between a successful camera
 * begin and EndRenderFrame, which shows the picture.
 */
#include "core/Game.h"

#include <cstring>

#include "audio/GameAudio.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "platform/kit/Kit.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"

kit::Camera* CGame::renderCamera = nullptr;
int32_t CGame::currentLevel = 0;
char CGame::levelFileName[64] = {};

namespace {

// The provider the game prefers when no valid one was saved.
constexpr char kPreferredProvider[] = "MILES FAST 2D POSITIONAL AUDIO";

// Changes the text in place and touches only a to z, so the result does not depend on the locale.
void UpperCase(char* text)
{
    for (; *text; ++text) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
    }
}

// Settles provider3d before InitialiseCore selects it. With no providers it becomes -1, and a
// value other than -99 and -2 is kept. For those two the names are searched in upper case: a match
// at index 2 stores 2, and without a match the value stays.
void ChooseAudioProvider()
{
    if (CGameAudio::GetProviderCount() == 0)
        CFrontendMenu::provider3d = -1;
    if (CFrontendMenu::provider3d != -99 && CFrontendMenu::provider3d != -2)
        return;
    CFrontendMenu::speakerSetting = 0;
    for (int index = 0; index < CGameAudio::GetProviderCount(); ++index) {
        // The zeroed buffer and the limit of 127 characters keep even a longer name terminated,
        // and the copy keeps UpperCase away from the audio's own text.
        char name[128] = {};
        std::strncpy(name, CGameAudio::GetProviderName(index), sizeof(name) - 1);
        UpperCase(name);
        if (std::strcmp(name, kPreferredProvider) == 0) {
            CFrontendMenu::provider3d = static_cast<int8_t>(index);
            break;
        }
    }
}

}  // namespace

bool CGame::InitialiseBeforeEngine()
{
    CFileAccess::Initialise();
    return true;
}

bool CGame::InitialiseRenderSide()
{
    renderCamera = kit::CameraCreate(gAppGlobals.screenWidth, gAppGlobals.screenHeight, true);
    return renderCamera != nullptr;
}

void CGame::ShutdownRenderSide()
{
    kit::CameraDestroy(renderCamera);
    renderCamera = nullptr;
}

bool CGame::InitialiseCore()
{
    CTextTable::Load();
    CGameAudio::Initialise();
    CTimer::Initialise();
    // Has to run before the next two calls, as it may change both values they pass on.
    ChooseAudioProvider();
    CGameAudio::SelectProvider(CFrontendMenu::provider3d);
    CGameAudio::SetSpeakerType(CFrontendMenu::speakerSetting);
    CGameAudio::SetReverbEnabled(CFrontendMenu::reverbOn != 0);
    CGameAudio::SetMusicMasterVolume(CFrontendMenu::musicVolume);
    CGameAudio::SetEffectsMasterVolume(CFrontendMenu::effectsVolume);
    CGameAudio::SetEffectsFadeVolume(127);
    CGameAudio::SetMusicFadeVolume(127);
    return true;
}

void CGame::ShutdownCore()
{}

bool CGame::LoadLevel(const char* levelFile)
{
    // At most 63 characters are copied and the last byte keeps its initial zero, so the name stays
    // terminated. Null stores an empty name.
    std::strncpy(levelFileName, levelFile ? levelFile : "", sizeof(levelFileName) - 1);
    currentLevel = 1;
    CPad::ForIndex(0)->Clear(true);
    CPad::ForIndex(1)->Clear(true);
    return true;
}

bool CGame::Shutdown()
{
    return true;
}

void CGame::ShutdownForRestart()
{}

void CGame::LoadSavedGame()
{
    CTimer::Initialise();
    // RunGameFrame draws nothing while this flag is set.
    CFrontendMenu::savedGamePending = false;
    CTimer::Update();
    CGameAudio::SetMusicMode(1);
}

void CGame::Process()
{
    CPad::UpdatePads();
    CFrontendMenu::Process();
}

bool StartGame()
{
    ShowLoadingScreen(nullptr, nullptr, "loadsc0");
    return CGame::LoadLevel("DATA\\KRV3.DAT");
}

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

void RunGameFrame(bool draw)
{
    CTimer::Update();
    CGame::Process();
    CGameAudio::RunFrame();
    // Tested after the updates, so a flag they raise stops this same frame's drawing; timer, pads
    // and sound advance even when draw is false.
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

// Only the first colour is used. True means a camera update is open and EndRenderFrame must
// follow; after false it must not be called.
bool BeginRenderFrame(int r1, int g1, int b1, int, int, int, int a)
{
    if (!BeginCameraUpdate(CGame::renderCamera))
        return false;
    // The depth is cleared in either case; an a of 0 leaves the image as it was.
    uint32_t flags = kit::CAMERA_CLEAR_Z;
    if (a != 0)
        flags |= kit::CAMERA_CLEAR_IMAGE;
    kit::CameraClear(CGame::renderCamera,
                     kit::Rgba{static_cast<uint8_t>(r1), static_cast<uint8_t>(g1), static_cast<uint8_t>(b1),
                               static_cast<uint8_t>(a)},
                     flags);
    return true;
}

void EndRenderFrame()
{
    kit::CameraEndUpdate(CGame::renderCamera);
    ShowCameraRaster(CGame::renderCamera);
}

void ShowLoadingScreen(const char*, const char*, const char*)
{
    if (gAppGlobals.quit)
        return;
    if (!BeginRenderFrame(0, 0, 0, 0, 0, 0, 255))
        return;
    EndRenderFrame();
}

const char* GetLevelSplashName(int level)
{
    static const char* const kNames[] = {nullptr, "splash1", "splash2", "splash3"};
    return (level >= 0 && level <= 3) ? kNames[level] : nullptr;
}

void LoadSplashTexture(const char*)
{}
