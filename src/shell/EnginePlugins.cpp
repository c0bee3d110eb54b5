/*
 * Walks a fixed table of attach functions and stops at the first that answers false; plug-ins
 * attached before it are not detached here, and StartRenderEngine then terminates the engine.
 */
#include "shell/EnginePlugins.h"

#include <cstdio>

#include "anim/ClumpClipData.h"
#include "loading/FrameNames.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Skin.h"
#include "platform/kit/World.h"
#include "render/RenderPlugins.h"

namespace {

struct PluginAttachment
{
    bool (*attach)();
    const char* failureMessage;
};

// The order of the rows is the order of attachment, so a new plug-in's place in the table matters.
constexpr PluginAttachment kPlugins[] = {
    {kit::AttachWorldPlugin, "Couldn't attach world plugin\n"},
    {kit::AttachSkinPlugin, "Couldn't attach RpSkin plugin\n"},
    {kit::AttachHierarchyPlugin, "Couldn't attach RpHAnim plugin\n"},
    {CFrameNames::AttachPlugin, "Couldn't attach node name plugin\n"},
    {CRenderPlugins::Register, "Couldn't attach visibility plugins\n"},
    {AttachAnimBlendPlugin, "Couldn't attach RpAnimBlend plugin\n"},
    {kit::AttachMaterialEffectsPlugin, "Couldn't attach RpMatFX plugin\n"},
};

}  // namespace

bool AttachEnginePlugins()
{
    for (const PluginAttachment& plugin : kPlugins) {
        if (!plugin.attach()) {
            std::fputs(plugin.failureMessage, stdout);
            // Flushed at once, so the message is out before the failed start-up unwinds.
            std::fflush(stdout);
            return false;
        }
    }
    return true;
}
