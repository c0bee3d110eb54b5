// A hierarchical animation (stream chunk 27, the head animations of the cutscene archive): found
// in the input as the head actor finds it in its archive entry, read, and played on a skeleton of
// three bones for a few steps of varied length, so that whatever its keys hold goes through the
// blending too.
#include <memory>

#include "platform/kit/Frame.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool engine = kit::EngineInit(0);
    (void)engine;
    kit::Stream* stream = kit::Stream::OpenMemoryRead(data, size);
    kit::ChunkHeader header;
    std::shared_ptr<const kit::HierarchyAnimation> animation;
    if (stream->FindChunk(kit::CHUNK_HIERARCHY_ANIMATION, &header))
        animation = kit::HierarchyAnimationStreamRead(*stream, header);
    kit::Stream::Close(stream);
    if (!animation)
        return 0;

    kit::Frame* root = kit::FrameCreate();
    kit::Hierarchy hierarchy;
    kit::Frame* parent = root;
    for (int32_t bone = 0; bone < 3; bone++) {
        kit::Frame* frame = kit::FrameCreate();
        kit::FrameAddChild(parent, frame);
        hierarchy.bones.push_back(kit::HierarchyBone{bone, bone, 0, frame});
        parent = frame;
    }
    kit::HierarchySetCurrentAnimation(&hierarchy, animation);
    for (float step : {0.0f, 0.02f, 0.5f, 7.25f, 1e9f}) {
        kit::HierarchyAddAnimationTime(&hierarchy, step);
        kit::HierarchyUpdateMatrices(&hierarchy);
        kit::FrameGetWorldMatrix(parent);
    }
    kit::FrameDestroyHierarchy(root);
    return 0;
}
