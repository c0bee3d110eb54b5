// CFrameNames: the name every kit frame carries, read from and written to model files as a frame
// extension chunk under the frame-name plug-in id. Names tie atomics and frames to models, model
// components and bones.
//
// The name field holds at most kMaxNameLength characters and a terminator; a longer name in a
// model file, or a longer source when a frame is copied, is cut to the field.
#pragma once

#include <cstdint>

#include "render/RenderPlugins.h"

namespace kit {
struct Frame;
}

// The frame names' plug-in id (and the id of their chunk in model files), in the game's own range.
constexpr uint32_t kFrameNamesPluginId = kGamePluginIdBase + 0xFE;

class CFrameNames
{
public:
    static constexpr int32_t kNameSize = 24;
    static constexpr int32_t kMaxNameLength = kNameSize - 1;

    // Registers the name on frames with its stream callbacks (the chunk holds the name's
    // characters without a terminator). False when the kit refuses.
    static bool AttachPlugin();
    // The frame's name (kNameSize bytes, terminated, writable), or null when the plug-in is not
    // registered or there is no frame.
    static char* GetName(kit::Frame* frame);
    static const char* GetName(const kit::Frame* frame);
};
