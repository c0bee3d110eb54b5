// The plug-ins the game attaches to the render kit, in the order they must attach.
#include <cstdio>

#include "shell/AppEvents.h"

namespace {

struct PluginAttachment
{
    bool (*attach)();
    const char* failureMessage;
};

bool AttachNothing()
{
    return true;
}

constexpr PluginAttachment kPlugins[] = {
    {AttachNothing, "Couldn't attach world plugin\n"},       {AttachNothing, "Couldn't attach RpSkin plugin\n"},
    {AttachNothing, "Couldn't attach RpHAnim plugin\n"},     {AttachNothing, "Couldn't attach node name plugin\n"},
    {AttachNothing, "Couldn't attach visibility plugins\n"}, {AttachNothing, "Couldn't attach RpAnimBlend plugin\n"},
    {AttachNothing, "Couldn't attach RpMatFX plugin\n"},
};

}  // namespace

bool AttachEnginePlugins()
{
    for (const PluginAttachment& plugin : kPlugins) {
        if (!plugin.attach()) {
            std::fputs(plugin.failureMessage, stdout);
            return false;
        }
    }
    return true;
}
