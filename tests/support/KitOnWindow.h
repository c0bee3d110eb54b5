// The kit started on a window of its own, for tests that draw: the device chosen through
// KRV3_KIT_DEVICE, the os stand-in on the given backend, then the engine opened on the window.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/Os.h"

namespace test {

// Chooses the kit device, starts the os stand-in and makes the window (stored in `window` as soon
// as it exists, so that StopKitOnWindow can destroy it), initialises the kit with an arena of
// `arenaSize` bytes, runs `attachPlugins` when there is one, then opens and starts the engine.
// False, with the step that failed in `error`, when a step fails.
bool StartKitOnWindow(const char* device, os::BackendKind backend, const char* title, int width, int height,
                      size_t arenaSize, os::Window*& window, bool (*attachPlugins)() = nullptr,
                      std::string* error = nullptr);

// Stops, closes and ends the kit, destroys the window, shuts the os stand-in down and drops the
// device choice.
void StopKitOnWindow(os::Window* window);

}  // namespace test
