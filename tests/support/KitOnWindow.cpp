/*
 * Brings the kit up in a fixed order, environment variable, os, window, engine, and takes it down
 * in reverse. A failed step returns at once and undoes nothing, so what was started before it
 * stays up until StopKitOnWindow.
 */
#include "support/KitOnWindow.h"

#include <optional>

#include "platform/kit/Kit.h"
#include "support/EnvironmentScope.h"

namespace test {

namespace {

std::optional<EnvironmentScope> gDeviceChoice;  // KRV3_KIT_DEVICE while the kit is up

}  // namespace

bool StartKitOnWindow(const char* device, os::BackendKind backend, const char* title, int width, int height,
                      size_t arenaSize, os::Window*& window, bool (*attachPlugins)(), std::string* error)
{
    const auto fail = [error](const char* step) {
        if (error)
            *error = step;
        return false;
    };
    // Set before any call of the kit, which picks its device by this variable; emplace first ends
    // a choice still held from an earlier start.
    gDeviceChoice.emplace("KRV3_KIT_DEVICE", device);
    if (!os::StartupWith(backend))
        return fail("os::StartupWith");
    window = os::CreateWindow(title, width, height);
    if (!window)
        return fail("os::CreateWindow");
    if (!kit::EngineInit(arenaSize))
        return fail("kit::EngineInit");
    if (attachPlugins && !attachPlugins())
        return fail("attaching the plug-ins");
    if (!kit::EngineOpen(window))
        return fail("kit::EngineOpen");
    if (!kit::EngineStart())
        return fail("kit::EngineStart");
    return true;
}

void StopKitOnWindow(os::Window* window)
{
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    os::DestroyWindow(window);
    os::Shutdown();
    gDeviceChoice.reset();
}

}  // namespace test
