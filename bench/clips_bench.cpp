// The clips' frame: InterpolateClumpBones on 100 clumps of 32 bones, every bone moved by each
// looping clip playing on its clump (rotation keys on every bone, translations on the root).
//
// BM_InterpolateClumpBones runs frames of the 100 clumps with 3 instances each and counts the
// heap allocations of a frame with a counting allocator: `allocations_a_frame` must be 0.
//
// BM_CostPerBoneAndInstance times frames with no instance, with 1 and with 4 on every clump in
// turn, the order rotated every iteration so that all see the same machine. Every bone's matrix
// is built once a frame whatever plays on it (`ns_bone_matrix`, the frame with no instance); each
// instance adds its keys' interpolation to every bone. It reports the time a bone and instance
// with 4 over that with 1 as `per_bone_instance_4_over_1` (the bones' own matrices weigh less the
// more instances share them), and the same for the time an instance adds to a bone over the bare
// bones as `added_per_bone_instance_4_over_1`. What it watches is growth: an instance must cost no
// more with others playing beside it (`no_more_than_20_percent_dearer` says whether the added
// time an instance at 4 stayed within 1.2 times that at 1). Below 1 is no fault: what the
// instances of a bone share (its blend's weights and the walk over its instances) is spread
// over more of them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/ClipFile.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/FileAccess.h"
#include "loading/FrameNames.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "platform/os/Files.h"
#include "shell/EnginePlugins.h"
#include "support/ClipFileWriter.h"
#include "support/TempFolder.h"

#include "CountingAllocator.h"

namespace {

constexpr int kClumps = 100;
constexpr int kBones = 32;
constexpr int kClips = 4;
constexpr int kKeys = 10;
constexpr float kStep = 1.0f / 30.0f;

std::string BoneName(int bone)
{
    return "bone" + std::to_string(bone);
}

// Clip c turns every bone about an axis of its own through kKeys keys over a second; the root
// also moves.
test::ClipPackFixture Clips()
{
    test::ClipPackFixture pack{"bench", {}, {}};
    for (int c = 0; c < kClips; c++) {
        test::ClipFixture clip{"clip" + std::to_string(c), {}, {}};
        for (int bone = 0; bone < kBones; bone++) {
            test::ClipTrackFixture track;
            track.bone = BoneName(bone);
            track.keyTag = bone == 0 ? "KRT0" : "KR00";
            for (int k = 0; k < kKeys; k++) {
                const float angle = 0.3f * std::sin(float(k + bone + c));
                test::ClipKeyFixture key;
                key.rotation[c % 3] = std::sin(angle);
                key.rotation[3] = std::cos(angle);
                key.translation[1] = 0.1f * float(k);
                key.time = float(k) / float(kKeys - 1);
                track.keys.push_back(key);
            }
            clip.tracks.push_back(track);
        }
        pack.clips.push_back(clip);
    }
    return pack;
}

// A skeleton of kBones below the clump's frame: four limbs of eight bones from the first.
kit::Clump* Skeleton()
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::ClumpSetFrame(clump, kit::FrameCreate());
    std::vector<kit::Frame*> frames;
    for (int bone = 0; bone < kBones; bone++) {
        kit::Frame* frame = kit::FrameCreate();
        std::snprintf(CFrameNames::GetName(frame), 24, "%s", BoneName(bone).c_str());
        kit::FrameGetMatrix(frame)->pos = {0.0f, 0.0f, 0.1f};
        kit::Frame* parent = bone == 0 ? kit::ClumpGetFrame(clump) : bone % 8 == 1 ? frames[0] : frames.back();
        kit::FrameAddChild(parent, frame);
        frames.push_back(frame);
    }
    InitClumpClipData(clump);
    return clump;
}

class Scene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    bool Ready() const { return mReady; }

    // Every clump plays `instances` clips at an equal share of the weight, each started at its own
    // time.
    void Play(int instances)
    {
        for (int i = 0; i < kClumps; i++) {
            DeleteAllClips(mClumps[i]);
            for (int n = 0; n < instances; n++) {
                CClipInstance* instance = StartClip(mClumps[i], 0, n % kClips);
                SetClipTime(instance, 0.01f * float(i + n));
                instance->SetBlendLevels(1.0f / float(instances), 0.0f);
            }
        }
    }

    void Frame()
    {
        for (kit::Clump* clump : mClumps)
            InterpolateClumpBones(clump, kStep);
    }

private:
    Scene()
    {
        if (!kit::EngineInit(0) || !AttachEnginePlugins())
            return;
        mFolder.MakeFolder("anim");
        const std::vector<uint8_t> bytes = test::WriteClipPackFile(Clips());
        mFolder.WriteFile("anim/bench.ifp", std::string(bytes.begin(), bytes.end()));
        if (!os::SetCurrentFolder(mFolder.Path().c_str()))
            return;
        CFileAccess::Initialise();
        CClipStore::Init();
        LoadClipFile("ANIM\\bench.ifp");
        if (CClipStore::clipCount != kClips)
            return;
        for (int i = 0; i < kClumps; i++)
            mClumps.push_back(Skeleton());
        // Group 0 of the store holds the clips, bound to the first skeleton.
        CClipStore::groups = new CClipGroup[CClipStore::kNumClipGroups];
        std::vector<std::string> names;
        for (int c = 0; c < kClips; c++)
            names.push_back("clip" + std::to_string(c));
        std::vector<const char*> pointers;
        for (const std::string& name : names)
            pointers.push_back(name.c_str());
        CClipStore::groups[0].BuildFromBank("bench", mClumps[0], pointers.data(), kClips);
        for (int c = 0; c < kClips; c++)
            CClipStore::GetGroupTemplate(0, c)->flags |= CClipInstance::kLooping;
        mReady = true;
    }

    bool mReady = false;
    std::vector<kit::Clump*> mClumps;
    test::TempFolder mFolder;
};

void BM_InterpolateClumpBones(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no kit or clip set-up");
        return;
    }
    scene.Play(3);
    for (int warm = 0; warm < 10; warm++)
        scene.Frame();
    for (auto _ : state)
        scene.Frame();
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 10; frame++)
        scene.Frame();
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 10.0;
    state.counters["bone_instances_a_frame"] = double(kClumps * kBones * 3);
    if (gAllocations != 0)
        state.SkipWithError("a frame allocated");
}
BENCHMARK(BM_InterpolateClumpBones)->Unit(benchmark::kMicrosecond);

void BM_CostPerBoneAndInstance(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no kit or clip set-up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    // Seconds a bone for `frames` frames with `instances` on every clump.
    const auto time = [&scene](int instances, int frames) {
        scene.Play(instances);
        for (int warm = 0; warm < 3; warm++)
            scene.Frame();
        const auto start = Clock::now();
        for (int frame = 0; frame < frames; frame++)
            scene.Frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return seconds / double(frames * kClumps * kBones);
    };
    // A bone costs its matrix once a frame whatever plays on it (the bare bones: no instance)
    // and its share of every instance. The three are timed in turn, each first every third
    // iteration.
    double bare = 0.0, one = 0.0, four = 0.0;
    int turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; i++) {
            switch ((turn + i) % 3) {
            case 0: bare += time(0, 20); break;
            case 1: one += time(1, 20); break;
            default: four += time(4, 20); break;
            }
        }
        turn++;
    }
    const double perInstanceAt1 = one;
    const double perInstanceAt4 = four / 4.0;
    const double ratio = perInstanceAt4 / perInstanceAt1;
    const double addedAt1 = one - bare;
    const double addedAt4 = (four - bare) / 4.0;
    const double addedRatio = addedAt4 / addedAt1;
    const double iterations = double(state.iterations());
    state.counters["per_bone_instance_4_over_1"] = ratio;
    state.counters["added_per_bone_instance_4_over_1"] = addedRatio;
    state.counters["ns_bone_matrix"] = bare / iterations * 1e9;
    state.counters["ns_added_per_bone_instance_at_1"] = addedAt1 / iterations * 1e9;
    state.counters["no_more_than_20_percent_dearer"] = addedRatio <= 1.2 ? 1.0 : 0.0;
}
BENCHMARK(BM_CostPerBoneAndInstance)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
