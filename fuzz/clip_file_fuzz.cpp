// A clip file: read as the level load reads "ANIM\PED.IFP" (clips packed until used) and as the
// cutscene loader reads an open one (lengths at once), then every clip read is bound to a small
// skeleton of ped bones and played for a few frames, looping and not, with the root's movement
// handed out, so that what the keys hold (any times and rotations) goes through the playback too.
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "anim/ClipFile.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/FileAccess.h"
#include "loading/FrameNames.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "shell/EnginePlugins.h"

namespace {

kit::Frame* Bone(const char* name, kit::Frame* parent)
{
    kit::Frame* frame = kit::FrameCreate();
    std::snprintf(CFrameNames::GetName(frame), 24, "%s", name);
    kit::FrameGetMatrix(frame)->pos = {0.0f, 0.0f, 0.2f};
    kit::FrameAddChild(parent, frame);
    return frame;
}

// The ped's hips (the root), torso and head, and an arm, with clip data.
kit::Clump* Skeleton()
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::ClumpSetFrame(clump, kit::FrameCreate());
    kit::Frame* mid = Bone("Smid", kit::ClumpGetFrame(clump));
    Bone("Shead", Bone("Storso", mid));
    Bone("Supperarml", mid);
    InitClumpClipData(clump);
    return clump;
}

void Play(kit::Clump* clump, CClipBank* bank)
{
    if (!bank || bank->clipCount <= 0)
        return;
    const int32_t count = bank->clipCount < 8 ? bank->clipCount : 8;
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; i++)
        names.push_back(CClipStore::clips[bank->firstClip + i].name);
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    CClipStore::groups[0].BuildFromBank(bank->name, clump, pointers.data(), count);
    for (int32_t i = 0; i < count; i++) {
        if (CClipInstance* made = CClipStore::GetGroupTemplate(0, i))
            made->flags |= i % 2 ? CClipInstance::kLooping | CClipInstance::kMovement | CClipInstance::kRootMotion
                                 : CClipInstance::kBlendOutWhenFinished | CClipInstance::kPartial;
    }
    for (int32_t i = 0; i < count; i++)
        BlendInClip(clump, 0, i, 4.0f);
    for (int frame = 0; frame < 6; frame++)
        InterpolateClumpBones(clump, frame == 3 ? 2.5f : 1.0f / 30.0f);
    for (CClipInstance* instance = GetFirstClipInstance(clump); instance; instance = GetNextClipInstance(instance))
        SetClipTime(instance, 0.75f);
    InterpolateClumpBones(clump, 1.0f / 30.0f);
    DeleteAllClips(clump);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool engine = kit::EngineInit(0) && AttachEnginePlugins();
    (void)engine;
    fuzz::GameFolder::Get().Write("ANIM/FUZZ.IFP", data, size);

    CClipStore::Init();
    CClipStore::groups = new CClipGroup[CClipStore::kNumClipGroups];
    kit::Clump* clump = Skeleton();
    LoadClipFile("ANIM\\FUZZ.IFP");
    Play(clump, CClipStore::bankCount > 0 ? &CClipStore::banks[CClipStore::bankCount - 1] : nullptr);
    if (os::File* file = CFileAccess::OpenFile("ANIM\\FUZZ.IFP", "rb")) {
        ReadClipFile(file, false);
        CFileAccess::CloseFile(file);
    }
    Play(clump, CClipStore::bankCount > 0 ? &CClipStore::banks[CClipStore::bankCount - 1] : nullptr);
    CClipStore::DropLastBank();
    kit::ClumpDestroy(clump);
    CClipStore::Shutdown();
    return 0;
}
