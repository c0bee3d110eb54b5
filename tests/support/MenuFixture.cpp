/*
 * Runs the frontend menu inside a test, on a kit started on a window and with time moved on by
 * hand. StartMenu must come first and TearDown undoes it. Key, pad and wheel input is only stored
 * when set; the next frame hands it to the pads, lets the menu process it, and in the drawing
 * variant renders the menu and gathers the front end's sound events. Tests then look at those
 * events or at the menu's own state.
 */
#include "support/MenuFixture.h"

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Kit.h"
#include "platform/kit/null/NullDevice.h"
#include "render/KitHelpers.h"
#include "render/ScreenSprite.h"
#include "shell/ShellPlatform.h"
#include "support/KitOnWindow.h"
#include "support/PadFixture.h"

namespace test {

void MenuFixture::StartMenu(const char* device, os::BackendKind backend, int width, int height)
{
    ResetPadsAndWhatTheyRead();
    CGame::ConnectLinks();  // the pads and their bindings read the menu through the game's links
    mAudio = std::make_unique<ScopedAudio>();  // its folder is the game folder from here on
    CFileAccess::Initialise();
    CFileAccess::SetUserFilesFolder(mUser.Path().c_str());
    std::string error;
    ASSERT_TRUE(StartKitOnWindow(device, backend, "menu", width, height, 0x100000, mWindow, nullptr, &error)) << error;
    // A failed ASSERT returns from this function at once, so the flag still unset tells TearDown
    // that the menu, font and store have nothing to shut down.
    mStarted = true;
    mCamera = CreateCameraWithRasters(width, height, true);
    ASSERT_NE(mCamera, nullptr);
    TheCamera.Init();
    TheCamera.SetRenderCamera(mCamera);
    CTexDictionaryStore::Init();
    CFont::Initialise();
    CTimer::Initialise();
    CFrontendMenu::SetStartupMode(false);
}

void MenuFixture::TearDown()
{
    if (mStarted) {
        // The menu's sprites go back to their dictionaries while the store is there.
        CFrontendMenu::Reset();
        CFont::Shutdown();
        CTexDictionaryStore::Shutdown();
        CTextTable::Unload();
        // The global camera lets go of the kit camera before that is destroyed, so it never keeps
        // a dangling pointer.
        TheCamera.SetRenderCamera(nullptr);
        TheCamera.Init();
        DestroyCamera(mCamera);
        mCamera = nullptr;
    }
    // The menu's display screen asked the shell for the modes of this window's kit; they go
    // with the kit, as the program's end frees them.
    FreeVideoModeList();
    StopKitOnWindow(mWindow);
    mAudio.reset();
    CFileAccess::SetUserFilesFolder(nullptr);
    CTimer::Initialise();
    CGame::DisconnectLinks();
    ResetPadsAndWhatTheyRead();
}

void MenuFixture::FrameWithoutDrawing(uint32_t ms)
{
    os::AdvanceNullTime(ms);
    CTimer::Update();
    // The last state moves to mouseOld before the new one replaces it, so a change shows as a
    // difference between the two for one frame.
    CPad::mouseOld = CPad::mouseNew;
    CPad::mouseNew = mMouse;
    // A wheel turn lasts a single frame, while the rest of mMouse stays as set.
    mMouse.WheelUp = mMouse.WheelDown = 0;
    CPad::pads[0].JoystickSource = mPadButtons;
    CScreenSprite::UpdateRecipNearClip();
    CPad::UpdatePads();
    CFrontendMenu::Process();
}

void MenuFixture::Frame(uint32_t ms)
{
    FrameWithoutDrawing(ms);
    // Done even when the menu is hidden, so the recorded draws never include those of an earlier
    // frame.
    kit::ClearNullDeviceDraws();
    if (CFrontendMenu::IsVisible() && kit::CameraBeginUpdate(mCamera)) {
        kit::CameraClear(mCamera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        SetDefaultRenderStates();
        CFrontendMenu::Render();
        kit::CameraEndUpdate(mCamera);
    }
    // The events are copied before the audio frame runs, as that may use up the entity's queue. A
    // negative index means there is no front-end entity, and the list stays empty.
    events.clear();
    const int32_t frontEnd = gAudioManager.frontEndEntity;
    if (frontEnd >= 0) {
        const AudioEntity& entity = gAudioManager.entities[frontEnd];
        for (int i = 0; i < entity.eventCount; ++i)
            events.push_back(entity.events[i]);
    }
    CGameAudio::RunFrame();
}

// Afterwards the events are those of the last frame alone.
void MenuFixture::Frames(int count, uint32_t ms)
{
    for (int i = 0; i < count; ++i)
        Frame(ms);
}

void MenuFixture::OpenPauseMenu()
{
    Tap(KEY_ESC);
    ASSERT_TRUE(CFrontendMenu::IsVisible());
    ASSERT_EQ(CFrontendMenu::GetScreen(), 52);
}

void MenuFixture::ShowEntry(int32_t screen, int32_t entry)
{
    CFrontendMenu::GoToScreen(screen);
    Frame();
    // The limit of 18 taps ends the search when the entry can't be reached, and the checks below
    // then fail instead of the test hanging.
    for (int i = 0; i < 18 && CFrontendMenu::GetEntry() != entry; ++i)
        Tap(KEY_DOWN);
    ASSERT_EQ(CFrontendMenu::GetScreen(), screen);
    ASSERT_EQ(CFrontendMenu::GetEntry(), entry);
}

void MenuFixture::Press(int32_t code)
{
    CPad::keyboardTemp.Set(code, 255);
}

void MenuFixture::Release(int32_t code)
{
    CPad::keyboardTemp.Set(code, 0);
}

void MenuFixture::Tap(int32_t code)
{
    Press(code);
    Frame();
    // The release frame clears the list, so the events of the press are kept and put back in
    // front: {a} on press and {b} on release give {a, b}.
    const std::vector<int32_t> down = events;
    Release(code);
    Frame();
    events.insert(events.begin(), down.begin(), down.end());
}

void MenuFixture::MouseTo(int32_t x, int32_t y)
{
    CFrontendMenu::SetNewMousePosition(x, y);
}

void MenuFixture::TurnWheel(int direction)
{
    // A direction of 0 takes back a turn not yet used by a frame.
    mMouse.WheelUp = direction > 0 ? 1 : 0;
    mMouse.WheelDown = direction < 0 ? 1 : 0;
}

void MenuFixture::SetPadButton(int16_t CPadState::*button, bool down)
{
    // The button stays down over all following frames until it is set to false.
    mPadButtons.*button = down ? 255 : 0;
}

bool MenuFixture::Heard(int32_t event) const
{
    for (int32_t heard : events)
        if (heard == event)
            return true;
    return false;
}

}  // namespace test
