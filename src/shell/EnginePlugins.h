// The plug-ins the game attaches to the render kit's objects, and their ids.
#pragma once

#include <cstdint>

// The game's own plug-in ids: the visibility plug-ins on atomics, clumps and frames take the
// first three, the clip-blending plug-in on clumps the base + 0xFD, the frame names the base + 0xFE.
constexpr uint32_t kGamePluginIdBase = 0x00F2E000;
constexpr uint32_t kVisibilityAtomicPluginId = kGamePluginIdBase;
constexpr uint32_t kVisibilityClumpPluginId = kGamePluginIdBase + 1;
constexpr uint32_t kVisibilityFramePluginId = kGamePluginIdBase + 2;
constexpr uint32_t kAnimBlendPluginId = kGamePluginIdBase + 0xFD;
constexpr uint32_t kFrameNamesPluginId = kGamePluginIdBase + 0xFE;

// Attaches, in this order, the kit's world, skin and hierarchical-animation plug-ins, the frame
// names, the visibility plug-ins, the clip blending and the kit's material effects. At the first
// that the kit refuses its message goes to standard output and the answer is false.
bool AttachEnginePlugins();
