// The cutscene archive ("ANIM\CUTS.DIR" beside "ANIM\CUTS.IMG"): the input is the directory's
// length (4 bytes, little-endian), the directory, then the archive. The director loads the
// cutscene "FUZZ" and the cutscenes the directory's first entries name, as the script would: two
// actors of the models named like the clips it knows, their clips, a head with its animation, the
// start and a few frames of the actors and the camera path, then the delete.
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ImageDirectory.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Stream.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "support/KitStreamWriter.h"

namespace {

test::FixtureFrame Frame(const char* name, int parent, float z)
{
    return test::NamedFrame(name, parent, 0.0f, 0.0f, z);
}

void AddModel(int32_t id, const char* name, bool skinned)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    if (skinned) {
        test::FixtureFrame jaw = Frame("jaw", 0, 0.1f);
        jaw.boneId = 0;
        jaw.hierarchyBones = 1;
        clump.frames = {Frame(name, -1, 0.0f), jaw};
        test::FixtureGeometry geometry;
        geometry.skinBones = 1;
        clump.geometries = {geometry};
        clump.atomics = {test::FixtureAtomic{1, 0, 0x05, false}};
    } else {
        clump.frames = {Frame(name, -1, 0.0f), Frame("Smid", 0, 0.0f), Frame("Shead", 1, 0.8f)};
        clump.geometries = {test::FixtureGeometry{}};
        clump.atomics = {test::FixtureAtomic{2, 0, 0x05, false}};
    }
    test::LoadClumpModel(id, name, clump);
}

void Play(const std::string& name)
{
    CCutsceneDirector::LoadCutscene(name.c_str());
    CCutsceneActor* guard = CCutsceneDirector::CreateActor(100);
    CCutsceneActor* crate = CCutsceneDirector::CreateActor(186);
    CCutsceneDirector::SetActorClip("guard", guard);
    CCutsceneDirector::SetActorClip("crate", crate);
    CCutsceneHeadActor* head = CCutsceneDirector::CreateHeadActor(102, guard);
    CCutsceneDirector::SetHeadAnim("FACE", head);
    CCutsceneDirector::origin = CVector(5.0f, -5.0f, 1.0f);
    CCutsceneDirector::startState = 1;
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = CutscenePath;
    for (float step : {1.0f, 2.5f, 0.005f, 40.0f}) {
        CTimer::timeStep = step;
        CTimer::timeStepNonClipped = step;
        CCutsceneDirector::Update();
        for (int32_t i = 0; i < CCutsceneDirector::actorCount; i++) {
            CCutsceneActor* actor = CCutsceneDirector::actors[i];
            auto* clump = static_cast<kit::Clump*>(actor->renderObject);
            if (clump && GetFirstClipInstance(clump))
                InterpolateClumpBones(clump, 0.02f * step);
            actor->StepLogic();
            actor->Draw();
        }
        view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
    }
    CCutsceneDirector::GetTimeMs();
    CCutsceneDirector::DeleteLoadedCutscene();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t directorySize = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const size_t rest = size - 4;
    const size_t split = directorySize < rest ? directorySize : rest;
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("ANIM/CUTS.DIR", data + 4, split);
    folder.Write("ANIM/CUTS.IMG", data + 4 + split, rest - split);

    fuzz::LoaderWorld world(fuzz::Stores::World);
    CClipStore::Init();
    TheCamera.Init();
    AddModel(100, "guard", false);
    AddModel(186, "crate", false);
    AddModel(102, "guardface", true);
    CCutsceneDirector::Init();

    // The names of the first entries, each up to its extension.
    std::vector<std::string> names = {"FUZZ"};
    for (int32_t i = 0; i < CCutsceneDirector::directory->GetCount() && names.size() < 4; i++) {
        std::string name(CCutsceneDirector::directory->GetEntry(i)->GetName());
        name = name.substr(0, name.find('.'));
        if (!name.empty())
            names.push_back(name);
    }
    for (const std::string& name : names)
        Play(name);

    CCutsceneDirector::Shutdown();
    CClipStore::Shutdown();
    TheCamera.Init();
    return 0;
}
