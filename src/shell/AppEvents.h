// The numbered application events through which the shell and the game talk, the input handler
// slots, and the render kit's start and stop.
#pragma once

#include <cstdint>

#include "shell/AppGlobals.h"

namespace kit {
struct Camera;
}

enum eAppEvent : int32_t
{
    AppEventResize = 0,              // AppRect*
    AppEventArgumentAfterStart = 1,  // const char*
    AppEventArgument = 2,            // const char*
    AppEventEngineInitialised = 3,
    AppEventRegisterInputHandlers = 4,
    AppEventAttachPlugins = 9,
    AppEventEngineStarted = 10,
    AppEventStartEngine = 21,  // os::Window*
    AppEventStopEngine = 22,
    AppEventSelectVideoMode = 23,
    AppEventInitialise = 24,
    AppEventTerminate = 25,
    AppEventIdle = 26,  // int32_t* draw flag
    AppEventFrontEndIdle = 27,
    AppEventKeyDown = 28,  // int32_t* key code
    AppEventKeyUp = 29,    // int32_t* key code
    AppEventQuit = 30,
    AppEventPadButtonDown = 31,        // int32_t* pad index
    AppEventPadButtonUp = 32,          // int32_t* pad index
    AppEventArgumentBeforeStart = 37,  // const char*
    AppEventActivate = 38,             // int32_t* 1 activated, 0 deactivated
};

// What a handler answers.
enum : int32_t
{
    AppEventFailed = 0,
    AppEventHandled = 1,
    AppEventNotHandled = 2,
};

enum : int32_t
{
    InputDeviceKeyboard = 0,
    InputDeviceMouse = 1,
    InputDevicePad = 2,
};

// The game's handler first; the platform's table only when the game answers not handled.
int32_t DispatchAppEvent(int32_t event, void* parameter);
int32_t AppEventHandler(int32_t event, void* parameter);

// Devices 0 and 2 take a handler; device 1 takes `value`. True.
bool RegisterInputHandler(int32_t device, InputHandler handler, intptr_t value = 0);
// The registered handler's answer; AppEventNotHandled when none is registered.
int32_t SendKeyboardEvent(int32_t event, void* parameter);
int32_t SendPadEvent(int32_t event, void* parameter);

int32_t KeyboardHandler(int32_t event, void* parameter);
int32_t PadHandler(int32_t event, void* parameter);
void PadButtonDown(int32_t pad);
void PadButtonUp(int32_t pad);

bool StartRenderEngine(os::Window* window);
void StopRenderEngine();

// False (and the application made inactive) when the camera cannot begin an update.
bool BeginCameraUpdate(kit::Camera* camera);
void ShowCameraRaster(kit::Camera* camera);
