/*
 * Owns the shell's three global records, keeps the stored screen size in step with the camera, and
 * puts everything back to its starting state.
 */
#include "shell/AppGlobals.h"

#include "platform/kit/Camera.h"
#include "platform/kit/Raster.h"
#include "shell/ShellPlatform.h"

AppGlobals gAppGlobals;
PlatformData gPlatform;
ShellState gShell;

void StoreScreenSizeOfCamera(const kit::Camera* camera)
{
    const kit::Raster* frameBuffer = camera ? kit::CameraGetRaster(camera) : nullptr;
    if (!frameBuffer || frameBuffer->width <= 0 || frameBuffer->height <= 0)
        return;
    gAppGlobals.screenWidth = frameBuffer->width;
    gAppGlobals.screenHeight = frameBuffer->height;
}

void ResetShell()
{
    ReleaseMovie();
    ReleaseDirectInput();
    ResetVideoModeSearch();
    ResetSystemProbe();
    // The platform pointer becomes null here and stays so until InitialiseAppDefaults sets it
    // again.
    gAppGlobals = AppGlobals{};
    gPlatform = PlatformData{};
    gShell = ShellState{};
}
