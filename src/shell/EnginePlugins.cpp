#include "shell/EnginePlugins.h"

#include <cstdio>

#include "platform/kit/Hierarchy.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Skin.h"
#include "platform/kit/World.h"

namespace {

// The game's own plug-ins hold nothing yet: their owners register the data they hang on the
// kit's objects when they are built; until then each is an empty registration under its id.
bool AttachEmptyPlugin(kit::ObjectType type, uint32_t id)
{
    return kit::RegisterPlugin(type, 0, id, nullptr, nullptr, nullptr) >= 0;
}

bool AttachFrameNames()
{
    return AttachEmptyPlugin(kit::ObjectType::Frame, kFrameNamesPluginId);
}

bool AttachVisibilityPlugins()
{
    return AttachEmptyPlugin(kit::ObjectType::Atomic, kVisibilityAtomicPluginId) &&
           AttachEmptyPlugin(kit::ObjectType::Clump, kVisibilityClumpPluginId) &&
           AttachEmptyPlugin(kit::ObjectType::Frame, kVisibilityFramePluginId);
}

bool AttachAnimBlend()
{
    return AttachEmptyPlugin(kit::ObjectType::Clump, kAnimBlendPluginId);
}

struct PluginAttachment
{
    bool (*attach)();
    const char* failureMessage;
};

constexpr PluginAttachment kPlugins[] = {
    {kit::AttachWorldPlugin, "Couldn't attach world plugin\n"},
    {kit::AttachSkinPlugin, "Couldn't attach RpSkin plugin\n"},
    {kit::AttachHierarchyPlugin, "Couldn't attach RpHAnim plugin\n"},
    {AttachFrameNames, "Couldn't attach node name plugin\n"},
    {AttachVisibilityPlugins, "Couldn't attach visibility plugins\n"},
    {AttachAnimBlend, "Couldn't attach RpAnimBlend plugin\n"},
    {kit::AttachMaterialEffectsPlugin, "Couldn't attach RpMatFX plugin\n"},
};

}  // namespace

bool AttachEnginePlugins()
{
    for (const PluginAttachment& plugin : kPlugins) {
        if (!plugin.attach()) {
            std::fputs(plugin.failureMessage, stdout);
            std::fflush(stdout);
            return false;
        }
    }
    return true;
}
