#include "render/RenderPlugins.h"

#include <cstring>

#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Plugin.h"

namespace {

void ZeroWord(void*, void* data, int32_t size)
{
    std::memset(data, 0, size_t(size));
}

void OpaqueAlpha(void*, void* data, int32_t)
{
    const int32_t alpha = CRenderPlugins::kOpaqueAlpha;
    std::memcpy(data, &alpha, sizeof(alpha));
}

void CopyData(void*, void* destinationData, const void*, const void* sourceData, int32_t size)
{
    std::memcpy(destinationData, sourceData, size_t(size));
}

template <class T> CRenderPlugins::Word ReadWord(const T* object, uint32_t id, kit::ObjectType type)
{
    const void* data = kit::PluginData(object, kit::PluginOffset(type, id));
    CRenderPlugins::Word word = 0;
    if (data)
        std::memcpy(&word, data, sizeof(word));
    return word;
}

template <class T> void WriteWord(T* object, uint32_t id, kit::ObjectType type, CRenderPlugins::Word word)
{
    if (void* data = kit::PluginData(object, kit::PluginOffset(type, id)))
        std::memcpy(data, &word, sizeof(word));
}

}  // namespace

bool CRenderPlugins::Register()
{
    constexpr int32_t kWordSize = sizeof(Word);
    return kit::RegisterPlugin(kit::ObjectType::Atomic, kWordSize, kVisibilityAtomicPluginId, ZeroWord, nullptr,
                               CopyData) >= 0 &&
           kit::RegisterPlugin(kit::ObjectType::Clump, sizeof(int32_t), kVisibilityClumpPluginId, OpaqueAlpha, nullptr,
                               CopyData) >= 0 &&
           kit::RegisterPlugin(kit::ObjectType::Frame, kWordSize, kVisibilityFramePluginId, ZeroWord, nullptr,
                               CopyData) >= 0;
}

void CRenderPlugins::SetAtomicModelInfo(kit::Atomic* atomic, CModelInfo* model)
{
    WriteWord(atomic, kVisibilityAtomicPluginId, kit::ObjectType::Atomic, reinterpret_cast<Word>(model));
}

CRenderPlugins::Word CRenderPlugins::GetAtomicModelInfo(const kit::Atomic* atomic)
{
    return ReadWord(atomic, kVisibilityAtomicPluginId, kit::ObjectType::Atomic);
}

void CRenderPlugins::SetAtomicRenderCallback(kit::Atomic* atomic, kit::Atomic* (*callback)(kit::Atomic*))
{
    kit::AtomicSetRenderCallback(atomic, callback);
}

void CRenderPlugins::SetFrameModelInfo(kit::Frame* frame, Word word)
{
    WriteWord(frame, kVisibilityFramePluginId, kit::ObjectType::Frame, word);
}

CRenderPlugins::Word CRenderPlugins::GetFrameModelInfo(const kit::Frame* frame)
{
    return ReadWord(frame, kVisibilityFramePluginId, kit::ObjectType::Frame);
}

void CRenderPlugins::SetClumpModelInfo(kit::Clump* clump, CModelInfo* model)
{
    SetFrameModelInfo(kit::ClumpGetFrame(clump), reinterpret_cast<Word>(model));
}

void CRenderPlugins::SetClumpAlpha(kit::Clump* clump, int32_t alpha)
{
    if (void* data = kit::PluginData(clump, kit::PluginOffset(kit::ObjectType::Clump, kVisibilityClumpPluginId)))
        std::memcpy(data, &alpha, sizeof(alpha));
}

int32_t CRenderPlugins::GetClumpAlpha(const kit::Clump* clump)
{
    const void* data = kit::PluginData(clump, kit::PluginOffset(kit::ObjectType::Clump, kVisibilityClumpPluginId));
    int32_t alpha = kOpaqueAlpha;
    if (data)
        std::memcpy(&alpha, data, sizeof(alpha));
    return alpha;
}

kit::Atomic* CRenderPlugins::RenderPedHiDetail(kit::Atomic* atomic)
{
    return kit::AtomicDefaultRender(atomic);
}

kit::Atomic* CRenderPlugins::RenderPedLoDetail(kit::Atomic* atomic)
{
    return atomic;
}

kit::Atomic* CRenderPlugins::RenderWithPlayerSkin(kit::Atomic* atomic)
{
    return kit::AtomicDefaultRender(atomic);
}

// The see-through lists are not kept yet, so there is nothing to create or free.
void CRenderPlugins::InitLists()
{}

void CRenderPlugins::ShutdownLists()
{}

void CRenderPlugins::SetRenderCamera(kit::Camera*)
{}
