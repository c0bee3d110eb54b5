// The shell's one global record, the platform record and the start-up state of the message loop.
#pragma once

#include <cstdint>

namespace kit {
struct Camera;
}
namespace os {
struct Window;
struct Joystick;
}  // namespace os

struct AppRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

using InputHandler = int32_t (*)(int32_t event, void* parameter);

struct InputHandlerSlot
{
    InputHandler handler = nullptr;
    bool registered = false;
};

struct PlatformData
{
    os::Window* window = nullptr;
    void* instance = nullptr;
    int32_t fullScreen = 0;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    bool directInput = false;
    bool mouseDevice = false;
    os::Joystick* joystick1 = nullptr;
    os::Joystick* joystick2 = nullptr;
};

struct AppGlobals
{
    const char* appName = "KRV3";
    int32_t windowWidth = 640;
    int32_t windowHeight = 448;
    int32_t screenWidth = 640;
    int32_t screenHeight = 448;
    int32_t maxFps = 30;
    int32_t quit = 0;
    PlatformData* platform = nullptr;
    InputHandlerSlot keyboardHandler;  // device 0
    intptr_t mouseValue = 0;           // device 1: a plain value, never registered by the game
    bool mouseRegistered = false;
    InputHandlerSlot padHandler;  // device 2
};

// The state of the message loop and its start-up state machine.
struct ShellState
{
    int32_t startupState = 0;     // 0..9
    int32_t appActive = 1;        // 1 while the application is active
    int32_t engineReady = 0;      // 1 while the loop runs with a started render kit
    int32_t skipMovies = 0;       // the movie states play nothing
    uint8_t leaveLoop = 0;        // the menu leaves the loop for a new game or a load
    uint8_t startedFromMenu = 0;  // from state 6 until the level load of state 8 starts
};

extern AppGlobals gAppGlobals;
extern PlatformData gPlatform;
extern ShellState gShell;

// After the render camera's rasters were resized (ResizeCameraRasters): the screen size becomes
// the camera's frame-buffer raster's size. A camera without one, or none, leaves it as it was.
void StoreScreenSizeOfCamera(const kit::Camera* camera);

// Every record of the shell back as the program starts with it: the start-up movie and the input
// devices released, the video mode list freed and its search started afresh, what the system
// probe found forgotten, and the application, platform and message loop records at their
// defaults. The window, the kit and the game are their owners' to end first.
void ResetShell();
