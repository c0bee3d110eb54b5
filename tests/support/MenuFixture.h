// The front-end menu's test fixture: the menu on a window of its own (the null device, or OpenGL
// for the Backend suites) with a render camera of the window's size, audio started on the null
// sound backend (so that the menu's sounds can be read off the audio's front-end entity), a
// folder of user files, and a fake clock that moves only when a frame runs. Each frame reads the
// pads, runs the menu's frame and draws it as the game's menu frame does. Before and after, the
// menu and everything the pads read are back as the program starts with them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PadState.h"
#include "platform/os/Os.h"
#include "support/AudioFixture.h"
#include "support/TempFolder.h"

namespace kit {
struct Camera;
}

namespace test {

class MenuFixture : public ::testing::Test
{
protected:
    // Starts everything; in game (start-up mode off) unless the test turns it on.
    void StartMenu(const char* device = "null", os::BackendKind backend = os::BackendKind::Null, int width = 640,
                   int height = 448);
    void TearDown() override;

    // ---- frames --------------------------------------------------------------------------------
    // One frame `ms` milliseconds after the last: the pads, the menu's frame, its drawing. The
    // front-end events the frame queued are in `events` afterwards (the frame's audio then runs,
    // as a game frame's does). A frame of the start-up menu services the audio itself, so its
    // events are not seen.
    void Frame(uint32_t ms = 20);
    void Frames(int count, uint32_t ms = 20);
    // The same without the drawing, for what the frame's input alone did.
    void FrameWithoutDrawing(uint32_t ms = 20);
    // The menu opened as Esc opens it in play, on its pause screen.
    void OpenPauseMenu();
    // Goes to the screen and moves the highlight down to the entry with the Down key.
    void ShowEntry(int32_t screen, int32_t entry);

    // ---- input ---------------------------------------------------------------------------------
    // The keyboard handler's side: the key goes down or up before the next frame.
    static void Press(int32_t code);
    static void Release(int32_t code);
    // Down for one frame, up for the next; `events` holds what both frames queued.
    void Tap(int32_t code);
    // Where the window puts the cursor, in pixels.
    static void MouseTo(int32_t x, int32_t y);
    // The left button as the next frames see it; a wheel turn lasts one frame.
    void SetLeftButton(bool down) { mMouse.Left = down ? 1 : 0; }
    void SetMouseButton(uint8_t CMouseState::*button, bool down) { mMouse.*button = down ? 1 : 0; }
    void TurnWheel(int direction);
    void SetPadButton(int16_t CPadState::*button, bool down);

    bool Heard(int32_t event) const;

    std::vector<int32_t> events;  // of the last frame
    TempFolder mUser;             // the user files folder
    std::unique_ptr<ScopedAudio> mAudio;
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    bool mStarted = false;

private:
    CMouseState mMouse;
    CPadState mPadButtons;
};

}  // namespace test
