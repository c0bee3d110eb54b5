// The plug-ins the game attaches to the render kit's objects. Each plug-in's id lives beside it:
// the visibility data in render/RenderPlugins.h, the clip blending in anim/ClumpClipData.h, the
// frame names in loading/FrameNames.h.
#pragma once

// Attaches, in this order, the kit's world, skin and hierarchical-animation plug-ins, the frame
// names, the visibility plug-ins, the clip blending and the kit's material effects. At the first
// that the kit refuses its message goes to standard output and the answer is false.
bool AttachEnginePlugins();
