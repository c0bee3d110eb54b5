// CDataFileLoader's model readers: loose model files named by the level lists and the streamer's
// read buffers, both in the kit's stream format.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Debug.h"
#include "core/TextFields.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ClumpReader.h"
#include "loading/DataFileLoader.h"
#include "loading/FrameNames.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Stream.h"
#include "render/RenderPlugins.h"

namespace {

// Opens a model file of the game folder; null after the trace when it cannot be opened.
kit::Stream* OpenModelFile(const char* path)
{
    TraceMessage("Loading model file %s", path);
    return kit::Stream::OpenFile(path, kit::StreamAccess::Read);
}

// The next clump of the stream; null when there is none or it cannot be read.
kit::Clump* ReadNextClump(kit::Stream& stream, bool* found = nullptr)
{
    kit::ChunkHeader header;
    const bool present = stream.FindChunk(kit::CHUNK_CLUMP, &header);
    if (found)
        *found = present;
    return present ? kit::ClumpStreamRead(stream, header) : nullptr;
}

const char* FrameNameOf(kit::Atomic* atomic)
{
    const char* name = CFrameNames::GetName(kit::AtomicGetFrame(atomic));
    return name ? name : "";
}

bool IsAtomicKind(const CModelInfo* model)
{
    return model && (model->kind == MODEL_KIND_ATOMIC || model->kind == MODEL_KIND_TIMED);
}

bool IsClumpKind(const CModelInfo* model)
{
    return model &&
           (model->kind == MODEL_KIND_HIERARCHY || model->kind == MODEL_KIND_COMPOSITE ||
            model->kind == MODEL_KIND_VEHICLE || model->kind == MODEL_KIND_PED || model->kind == MODEL_KIND_NULL_CLUMP);
}

// The model takes the atomic at level of detail `index`, on a frame of its own, and draws it the
// default way (or one-sided, as the model says). A level the model does not have, or one it
// already holds, leaves the atomic in its clump.
void GiveAtomicToModel(CAtomicModelInfo& model, kit::Atomic* atomic, int32_t index)
{
    if (index < 0 || index >= model.numAtomics || index >= CAtomicModelInfo::kMaxAtomics || model.atomics[index])
        return;
    kit::Frame* frame = kit::FrameCreate();
    if (!frame)
        return;
    model.SetAtomic(index, atomic);
    kit::ClumpRemoveAtomic(atomic->clump, atomic);
    kit::AtomicSetFrame(atomic, frame);
    // The default drawing first: linking the model may choose the one-sided drawing instead.
    CRenderPlugins::SetAtomicRenderCallback(atomic, nullptr);
    CRenderPlugins::SetAtomicModelInfo(atomic, &model);
}

bool GiveFileAtomic(kit::Atomic* atomic, void*)
{
    const char* frameName = FrameNameOf(atomic);
    char base[CModelInfo::kNameSize];
    int32_t index = 0;
    CDataFileLoader::SplitLodSuffix(frameName, base, &index);
    CModelInfo* model = CModelInfoStore::FindByName(base);
    if (!IsAtomicKind(model)) {
        TraceMessage("Can't find Atomic %s", frameName);
        return true;
    }
    GiveAtomicToModel(static_cast<CAtomicModelInfo&>(*model), atomic, index);
    return true;
}

bool GiveStreamedAtomic(kit::Atomic* atomic, void* data)
{
    char base[CModelInfo::kNameSize];
    int32_t index = 0;
    CDataFileLoader::SplitLodSuffix(FrameNameOf(atomic), base, &index);
    GiveAtomicToModel(*static_cast<CAtomicModelInfo*>(data), atomic, index);
    return true;
}

// The model takes the clump; a model that already holds one, or a kind that keeps none, leaves it
// to be destroyed here. True when the model took it.
bool GiveClumpToModel(CHierarchyModelInfo& model, kit::Clump* clump)
{
    if (!model.clump)
        model.SetClump(clump);
    if (model.clump == clump)
        return true;
    kit::ClumpDestroy(clump);
    return false;
}

CHierarchyModelInfo* AsClumpModel(CModelInfo* model)
{
    return IsClumpKind(model) ? static_cast<CHierarchyModelInfo*>(model) : nullptr;
}

CHierarchyModelInfo* ClumpModel(int32_t id)
{
    return AsClumpModel(CModelInfoStore::GetModelInfo(id));
}

}  // namespace

void CDataFileLoader::SplitLodSuffix(const char* name, char* baseOut, int32_t* indexOut)
{
    const char* suffix = nullptr;
    for (const char* at = name; at[0] && at[1]; at++)
        if (at[0] == '_' && (at[1] == 'L' || at[1] == 'l'))
            suffix = at;
    const size_t baseLength = suffix ? size_t(suffix - name) : std::strlen(name);
    const size_t kept = baseLength < size_t(CModelInfo::kNameSize - 1) ? baseLength : size_t(CModelInfo::kNameSize - 1);
    std::memcpy(baseOut, name, kept);
    baseOut[kept] = '\0';
    // The digits after the suffix (0 when there are none); a number beyond them is no level any
    // model has.
    int32_t index = 0;
    if (suffix) {
        CTextFields digits(suffix + 2, "a model's frame name");
        if (digits.Int(index, "level of detail") == TextField::Refused)
            index = -1;
    }
    *indexOut = index;
}

void CDataFileLoader::LoadAtomicFile(const char* path)
{
    kit::Stream* stream = OpenModelFile(path);
    if (!stream)
        return;
    if (kit::Clump* clump = ReadNextClump(*stream)) {
        kit::ClumpForAllAtomics(clump, GiveFileAtomic, nullptr);
        kit::ClumpDestroy(clump);
    }
    kit::Stream::Close(stream);
}

void CDataFileLoader::LoadClumpFile(const char* path)
{
    kit::Stream* stream = OpenModelFile(path);
    if (!stream)
        return;
    bool found = true;
    while (found) {
        kit::Clump* clump = ReadNextClump(*stream, &found);
        if (!clump)
            continue;
        char base[CModelInfo::kNameSize];
        int32_t index = 0;
        const char* rootName = CFrameNames::GetName(kit::ClumpGetFrame(clump));
        SplitLodSuffix(rootName ? rootName : "", base, &index);
        if (CHierarchyModelInfo* model = AsClumpModel(CModelInfoStore::FindByName(base)))
            GiveClumpToModel(*model, clump);
        else
            kit::ClumpDestroy(clump);
    }
    kit::Stream::Close(stream);
}

kit::Clump* CDataFileLoader::ReadClumpFromFile(const char* path)
{
    kit::Stream* stream = OpenModelFile(path);
    if (!stream)
        return nullptr;
    kit::Clump* clump = ReadNextClump(*stream);
    kit::Stream::Close(stream);
    return clump;
}

bool CDataFileLoader::LoadStreamedAtomicModel(kit::Stream& stream, int32_t id)
{
    CModelInfo* model = CModelInfoStore::GetModelInfo(id);
    if (!IsAtomicKind(model))
        return false;
    kit::Clump* clump = ReadNextClump(stream);
    if (!clump)
        return false;
    kit::ClumpForAllAtomics(clump, GiveStreamedAtomic, model);
    kit::ClumpDestroy(clump);
    return true;
}

bool CDataFileLoader::LoadStreamedClumpModel(kit::Stream& stream, int32_t id)
{
    CHierarchyModelInfo* model = ClumpModel(id);
    if (!model)
        return false;
    kit::Clump* clump = ReadNextClump(stream);
    if (!clump)
        return false;
    if (GiveClumpToModel(*model, clump) && model->kind == MODEL_KIND_PED && id != 0) {
        if (kit::Clump* lowClump = ReadNextClump(stream)) {
            static_cast<CPedModelInfo*>(model)->SetLowDetailClump(lowClump);
            kit::ClumpDestroy(lowClump);
        }
    }
    return true;
}

bool CDataFileLoader::StartBigClump(kit::Stream& stream, int32_t id)
{
    kit::ChunkHeader header;
    if (!stream.FindChunk(kit::CHUNK_CLUMP, &header)) {
        std::fputs("FAILED", stdout);
        std::fflush(stdout);
        return false;
    }
    const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
    std::printf("Start loading %s", model ? model->GetName() : "");
    std::fflush(stdout);
    return CClumpReader::StartRead(stream, header);
}

bool CDataFileLoader::FinishBigClump(kit::Stream& stream, int32_t id)
{
    CHierarchyModelInfo* model = ClumpModel(id);
    std::printf("Finish loading %s", model ? model->GetName() : "");
    kit::Clump* clump = CClumpReader::FinishRead(stream);
    if (!clump || !model) {
        kit::ClumpDestroy(clump);
        std::fputs("FAILED", stdout);
        std::fflush(stdout);
        return false;
    }
    std::fflush(stdout);
    GiveClumpToModel(*model, clump);
    return true;
}
