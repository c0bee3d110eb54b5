/*
 * Passes numbered application events through two tables, the game's and then the platform's, and
 * answers each with failed, handled or not handled. Starting the render engine is itself an event,
 * and its steps send further events through the same dispatcher, so the calls nest. Keyboard and
 * pad events take another path, through the handler slots in gAppGlobals. Those slots are filled
 * while the engine starts; before that, a key or button event comes back as not handled. The pad
 * handlers receive only a pad index and read the buttons from the joystick state that
 * CInputBindings holds.
 */
#include "shell/AppEvents.h"

#include <cmath>
#include <cstdio>

#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/InputBindings.h"
#include "core/Rect.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Texture.h"
#include "render/KitHelpers.h"
#include "shell/EnginePlugins.h"
#include "shell/ShellPlatform.h"

namespace {

// Null reads as 0, so an idle event without a parameter runs the frame with a false flag, and an
// activate event without one releases the sound device.
int32_t IntParameter(void* parameter)
{
    return parameter ? *static_cast<int32_t*>(parameter) : 0;
}

// Resizes the render camera's rasters to the rectangle; the 2D layout follows the camera (or,
// without one, the rectangle).
int32_t ResizeRenderCamera(const AppRect* rect)
{
    // A missing rectangle, or one without area, fails before the camera or the stored screen size
    // is touched.
    if (!rect || rect->w <= 0 || rect->h <= 0)
        return AppEventFailed;
    if (CGame::renderCamera) {
        // The rectangle holds a size but the area is given by its edges: x 10 with w 640 passes 10
        // and 650.
        const CRect area(float(rect->x), float(rect->y), float(rect->x + rect->w), float(rect->y + rect->h));
        // The field of view is in degrees. It is halved and turned into radians, so 70 degrees
        // gives the tangent of 35, about 0.70.
        ResizeCameraRasters(CGame::renderCamera, &area, std::tan(GetFieldOfView() * 0.5f * 3.1415927f / 180.0f),
                            4.0f / 3.0f);
        StoreScreenSizeOfCamera(CGame::renderCamera);
        return AppEventHandled;
    }
    gAppGlobals.screenWidth = rect->w;
    gAppGlobals.screenHeight = rect->h;
    return AppEventHandled;
}

// What the platform layer does with the events the game leaves alone.
int32_t PlatformEventHandler(int32_t event, void* parameter)
{
    switch (event) {
    // This goes back through the full dispatcher, so the game's table sees the plain argument
    // event first. Neither table has a case for that event, so the nesting ends there with not
    // handled.
    case AppEventArgumentAfterStart:
        return DispatchAppEvent(AppEventArgument, parameter);
    case AppEventEngineInitialised:
    case AppEventEngineStarted:
        return AppEventHandled;
    case AppEventSelectVideoMode:
        return SelectVideoMode() ? AppEventHandled : AppEventFailed;
    case AppEventArgumentBeforeStart:
        // No argument changes anything.
        return AppEventHandled;
    default:
        return AppEventNotHandled;
    }
}

}  // namespace

int32_t AppEventHandler(int32_t event, void* parameter)
{
    switch (event) {
    case AppEventResize:
        return ResizeRenderCamera(static_cast<const AppRect*>(parameter));
    case AppEventRegisterInputHandlers:
        RegisterInputHandler(InputDeviceKeyboard, KeyboardHandler);
        RegisterInputHandler(InputDevicePad, PadHandler);
        return AppEventHandled;
    case AppEventAttachPlugins:
        return AttachEnginePlugins() ? AppEventHandled : AppEventFailed;
    case AppEventStartEngine:
        // The game's render side is set up only once the kit has started; a failed start skips it.
        return StartRenderEngine(static_cast<os::Window*>(parameter)) && CGame::InitialiseRenderSide() ? AppEventHandled
                                                                                                       : AppEventFailed;
    case AppEventStopEngine:
        // The reverse of the start: the game's render side shuts down while the kit is still
        // running.
        CGame::ShutdownRenderSide();
        StopRenderEngine();
        return AppEventHandled;
    case AppEventInitialise:
        CGame::InitialiseBeforeEngine();
        return InitialiseAppDefaults() ? AppEventHandled : AppEventFailed;
    case AppEventTerminate:
        CGame::ShutdownCore();
        return AppEventHandled;
    case AppEventIdle:
        RunGameFrame(IntParameter(parameter) != 0);
        return AppEventHandled;
    case AppEventFrontEndIdle:
        RunMenuFrame();
        return AppEventHandled;
    case AppEventActivate:
        if (IntParameter(parameter))
            CGameAudio::ReacquireSoundDevice();
        else
            CGameAudio::ReleaseSoundDevice();
        return AppEventHandled;
    default:
        return AppEventNotHandled;
    }
}

int32_t DispatchAppEvent(int32_t event, void* parameter)
{
    int32_t result = AppEventHandler(event, parameter);
    // The flag is set whatever the handlers answer. Quit has no case in either table, so its
    // result is not handled even though the request has been recorded.
    if (event == AppEventQuit)
        gAppGlobals.quit = 1;
    if (result == AppEventNotHandled)
        result = PlatformEventHandler(event, parameter);
    return result;
}

// ---- input handlers ---------------------------------------------------------------------------

bool RegisterInputHandler(int32_t device, InputHandler handler, intptr_t value)
{
    // A later registration for the same device replaces the earlier one. The keyboard and the pad
    // ignore the value, and the mouse ignores the handler.
    switch (device) {
    case InputDeviceKeyboard:
        gAppGlobals.keyboardHandler = InputHandlerSlot{handler, true};
        return true;
    case InputDeviceMouse:
        gAppGlobals.mouseValue = value;
        gAppGlobals.mouseRegistered = true;
        return true;
    case InputDevicePad:
        gAppGlobals.padHandler = InputHandlerSlot{handler, true};
        return true;
    default:
        return false;
    }
}

int32_t SendKeyboardEvent(int32_t event, void* parameter)
{
    const InputHandlerSlot& slot = gAppGlobals.keyboardHandler;
    // Both the flag and the pointer are tested, because registering a null handler still sets the
    // flag.
    return slot.registered && slot.handler ? slot.handler(event, parameter) : AppEventNotHandled;
}

int32_t SendPadEvent(int32_t event, void* parameter)
{
    const InputHandlerSlot& slot = gAppGlobals.padHandler;
    return slot.registered && slot.handler ? slot.handler(event, parameter) : AppEventNotHandled;
}

int32_t KeyboardHandler(int32_t event, void* parameter)
{
    switch (event) {
    case AppEventKeyDown:
        KeyDown(IntParameter(parameter));
        return AppEventHandled;
    case AppEventKeyUp:
        KeyUp(IntParameter(parameter));
        return AppEventHandled;
    default:
        return AppEventNotHandled;
    }
}

int32_t PadHandler(int32_t event, void* parameter)
{
    switch (event) {
    case AppEventPadButtonDown:
        PadButtonDown(IntParameter(parameter));
        return AppEventHandled;
    case AppEventPadButtonUp:
        PadButtonUp(IntParameter(parameter));
        return AppEventHandled;
    default:
        return AppEventNotHandled;
    }
}

// Each button down in the newest poll goes to the bindings (0 for a button that is not), the
// front end's fixed layout while the menu shows or for the second pad, the player's bindings
// otherwise.
void PadButtonDown(int32_t pad)
{
    // Decided once before the loop, so a button that opens or closes the menu does not switch the
    // layout for the buttons after it.
    const bool frontEnd = CFrontendMenu::IsVisible() || pad == 1;
    for (int button = 1; button <= CInputBindings::NUM_JOYSTICK_BUTTONS; ++button) {
        // Bit 0x80 marks a button as down. Buttons count from 1 and the array from 0, so a set bit
        // in buttons[2] sends 3.
        const int input = (CInputBindings::joystickNew.buttons[button - 1] & 0x80) ? button : 0;
        if (frontEnd)
            CInputBindings::PressFixedJoystickButton(input, pad);
        else
            CInputBindings::ApplyInput(input, 3);
    }
}

// Each button up in the newest poll, from button 2; the front-end layout also while the camera
// is in one of its two menu-like views.
void PadButtonUp(int32_t pad)
{
    const int16_t cameraMode = TheCamera.GetActiveView().mode;
    const bool frontEnd = CFrontendMenu::IsVisible() || pad == 1 || cameraMode == 15 || cameraMode == 17;
    for (int button = 2; button <= CInputBindings::NUM_JOYSTICK_BUTTONS; ++button) {
        // The opposite test to PadButtonDown: button 5 sends 5 while it is up and 0 while it is
        // held.
        const int input = (CInputBindings::joystickNew.buttons[button - 1] & 0x80) ? 0 : button;
        if (frontEnd)
            CInputBindings::ReleaseFixedJoystickButton(input, pad);
        else
            CInputBindings::ReleaseInput(input, 3);
    }
}

// ---- the render kit ---------------------------------------------------------------------------

bool StartRenderEngine(os::Window* window)
{
    // Each failure below undoes just the stages already reached: after EngineInit only EngineTerm,
    // after EngineOpen also EngineClose, in reverse order. A new stage needs its own undo in every
    // later failure branch.
    if (!kit::EngineInit(0x100000))
        return false;
    DispatchAppEvent(AppEventEngineInitialised, nullptr);
    // Both steps run between EngineInit and EngineOpen. If the plug-ins fail to attach, the input
    // handlers are not registered.
    if (DispatchAppEvent(AppEventAttachPlugins, nullptr) != AppEventHandled ||
        DispatchAppEvent(AppEventRegisterInputHandlers, nullptr) != AppEventHandled) {
        kit::EngineTerm();
        return false;
    }
    if (!kit::EngineOpen(window)) {
        kit::EngineTerm();
        return false;
    }
    // The video mode is chosen on an open but not yet started engine. When the choice fails
    // EngineStart is not called, so this branch needs no EngineStop.
    if (DispatchAppEvent(AppEventSelectVideoMode, nullptr) != AppEventHandled || !kit::EngineStart()) {
        kit::EngineClose();
        kit::EngineTerm();
        return false;
    }
    DispatchAppEvent(AppEventEngineStarted, nullptr);
    kit::SetTextureMipmapping(false);
    kit::SetTextureAutoMipmapping(false);
    return true;
}

void StopRenderEngine()
{
    // Stop, close and terminate mirror the order of start, open and initialise in
    // StartRenderEngine.
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
}

bool BeginCameraUpdate(kit::Camera* camera)
{
    if (kit::CameraBeginUpdate(camera))
        return true;
    // The flag makes IsAppActive answer false, which also halts the mouse reads for the pads. The
    // event with 0 then releases the sound device, as an ordinary deactivation does.
    gShell.appActive = 0;
    int32_t active = 0;
    DispatchAppEvent(AppEventActivate, &active);
    return false;
}

void ShowCameraRaster(kit::Camera* camera)
{
    // The setting is read at each show, so a change in the menu applies from the next picture on.
    kit::CameraShowRaster(camera, CFrontendMenu::GetVerticalSync() != 0);
}
