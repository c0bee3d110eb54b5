/*
 * Checks how clip groups are made: each row of kClipGroupTable becomes a group of templates, a
 * template ties a clip to the bones of a model's skeleton, and callers get copies of their own.
 * The reference ped and PED.IFP have to be in place before CClipStore::LoadClipGroups runs; the
 * tests supply them or hold one back, then look at the templates and the traces. The last test
 * builds a separate CClipGroup from a cutscene bank, pairing clips and models by name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "anim/ClipFixture.h"
#include "anim/ClipGroupTable.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "support/TraceCapture.h"

namespace {

using test::ClipFixture;
using test::ClipPackFixture;
using test::Key;
using test::Track;

class ClipGroups : public test::ClipTest
{
protected:
    // The model is added before its clump is read, because the loader gets only the stream and the
    // id and has to find the model by that id.
    CPedModelInfo* LoadPed(int32_t id, const char* name)
    {
        CPedModelInfo* model = CModelInfoStore::AddPedModel(id);
        model->SetName(name);
        const std::vector<uint8_t> bytes = test::WriteClump(test::MakePedFixtureClump());
        test::ReadStream stream(bytes);
        EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, id));
        return model;
    }

    bool Traced(const test::TraceCapture& capture, const std::string& text)
    {
        for (const std::string& trace : capture.Traces()) {
            if (trace.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(ClipGroups, EveryTableClipIsBoundToTheSkeletonOfModel1WithItsIdAndFlags)
{
    LoadPed(1, "cop");
    Place(test::WriteClipPackFile(test::MakePedClipPack()), "PED.IFP");
    test::TraceCapture capture;
    CClipStore::LoadClipGroups();
    // The [0] is evaluated only when the check fails, and then there is at least one trace.
    EXPECT_TRUE(capture.Traces().empty()) << capture.Traces()[0];

    for (int32_t g = 0; g < CClipStore::kNumClipGroups; g++) {
        const CClipGroupRow& row = kClipGroupTable[g];
        EXPECT_STREQ(CClipStore::GetGroupName(g), row.name);
        ASSERT_EQ(CClipStore::groups[g].count, row.clipCount) << row.name;
        for (int32_t j = 0; j < row.clipCount; j++) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(j));
            const CClipInstance* made = CClipStore::GetGroupTemplate(g, j);
            ASSERT_NE(made, nullptr);
            ASSERT_NE(made->clip, nullptr);
            EXPECT_EQ(strcasecmp(made->clip->name, row.clips[j].clipName), 0);
            // The id is the template's place in its group, so the order of the table's clips sets
            // the ids.
            EXPECT_EQ(made->animId, j);
            EXPECT_EQ(made->flags, row.clips[j].flags);
            // The ped's nine bones; the mid bone (the root) and the head have tracks.
            ASSERT_EQ(made->boneCount, test::kPedFrameCount - 1);
            int bound = 0;
            for (int32_t b = 0; b < made->boneCount; b++)
                bound += made->boneStates[b].track != nullptr;
            EXPECT_EQ(bound, 2);
            EXPECT_STREQ(made->boneStates[0].track->name, "Smid");
        }
    }
    // The sideways groups carry sideways root motion; four ids of "man" share one clip.
    EXPECT_EQ(CClipStore::GetGroupTemplate(20, 0)->flags & CClipInstance::kSidewaysRootMotion,
              CClipInstance::kSidewaysRootMotion);
    for (int32_t id = 13; id <= 16; id++)
        EXPECT_EQ(CClipStore::GetGroupTemplate(0, id)->clip, CClipStore::GetGroupTemplate(0, 13)->clip);
    // Four ids share this clip; the search by name ignores case and gives the first of them, 13.
    EXPECT_EQ(CClipStore::GetGroupTemplateByName(0, "ko_SHOT_front"), CClipStore::GetGroupTemplate(0, 13));
    // "walk_player" is a clip of group 1, so a search in group 0 must not find it.
    EXPECT_EQ(CClipStore::GetGroupTemplateByName(0, "walk_player"), nullptr);
}

TEST_F(ClipGroups, TemplatesOutsideTheGroupsAreNone)
{
    EXPECT_EQ(CClipStore::GetGroupTemplate(0, 0), nullptr);  // not built yet
    EXPECT_EQ(CClipStore::CreateInstance(0, 0), nullptr);
    LoadPed(1, "cop");
    Place(test::WriteClipPackFile(test::MakePedClipPack()), "PED.IFP");
    CClipStore::LoadClipGroups();
    const struct
    {
        // Group and id are each tried below zero and past the end; how far the ids run differs
        // from group to group.
        int32_t group, id;
    } outside[] = {{-1, 0}, {25, 0}, {0, -1}, {0, 173}, {1, 5}, {6, 4}};
    for (const auto& o : outside) {
        EXPECT_EQ(CClipStore::GetGroupTemplate(o.group, o.id), nullptr) << o.group << " " << o.id;
        EXPECT_EQ(CClipStore::CreateInstance(o.group, o.id), nullptr) << o.group << " " << o.id;
        // The id plays no part here: "walk_civi" is found in the two rows for group 0, and the
        // other groups are either out of range or do not have that clip.
        EXPECT_EQ(CClipStore::GetGroupTemplateByName(o.group, "walk_civi"), o.group == 0 ? CClipStore::GetGroupTemplate(0, 0) : nullptr);
    }
    EXPECT_EQ(CClipStore::GetGroupName(25), nullptr);

    // A copy takes the template's clip, id, flags and bone states, as its own.
    CClipInstance* copy = CClipStore::CreateInstance(12, 1);
    ASSERT_NE(copy, nullptr);
    const CClipInstance* made = CClipStore::GetGroupTemplate(12, 1);
    EXPECT_EQ(copy->clip, made->clip);
    EXPECT_EQ(copy->animId, 1);
    EXPECT_EQ(copy->flags, made->flags);
    EXPECT_EQ(copy->blendAmount, 1.0f);
    ASSERT_EQ(copy->boneCount, made->boneCount);
    // The bone states must be a separate array; if they were shared, playing one copy would change
    // the template and every other copy.
    EXPECT_NE(copy->boneStates, made->boneStates);
    // The array starts on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->boneStates) % 64, 0u);
    for (int32_t b = 0; b < copy->boneCount; b++) {
        // Each state points back to its own instance, so copying the template's states unchanged
        // would leave the wrong owner.
        EXPECT_EQ(copy->boneStates[b].owner, copy);
        EXPECT_EQ(copy->boneStates[b].track, made->boneStates[b].track);
    }
    EXPECT_EQ(copy->clip->packed, 0);  // copying uses the clip
    // The caller owns the copy and deletes it; the template stays with its group.
    delete copy;
}

TEST_F(ClipGroups, WhatCannotBeBoundIsLeftUnboundAndTraced)
{
    {
        LoadPed(1, "cop");
        Place(test::WriteClipPackFile(test::MakePedClipPack("walk_player")), "PED.IFP");
        test::TraceCapture capture;
        CClipStore::LoadClipGroups();
        EXPECT_TRUE(Traced(capture, "Clip walk_player is not in bank ped"));
        // The template is still there with its id but with a null clip, so the ids after it do not
        // move. Code that uses a template has to check the clip as well.
        const CClipInstance* unbound = CClipStore::GetGroupTemplate(1, 0);
        ASSERT_NE(unbound, nullptr);
        EXPECT_EQ(unbound->clip, nullptr);
        EXPECT_EQ(unbound->animId, 0);
        EXPECT_EQ(CClipStore::CreateInstance(1, 0), nullptr);
        // One clip that cannot be found does not stop the rest of its group from being bound.
        EXPECT_NE(CClipStore::GetGroupTemplate(1, 1)->clip, nullptr);
    }
    {
        // The reference model's clump is not in memory.
        CClipStore::Shutdown();
        CModelInfoStore::Shutdown();
        CModelInfoStore::Init();
        // Only the name is set and no clump is read, so the model exists but has no skeleton to
        // bind to.
        CModelInfoStore::AddPedModel(1)->SetName("cop");
        CClipStore::Init();
        Place(test::WriteClipPackFile(test::MakePedClipPack()), "PED.IFP");
        test::TraceCapture capture;
        CClipStore::LoadClipGroups();
        // Exactly one trace for all the groups, not one for each clip.
        EXPECT_EQ(capture.Traces(), std::vector<std::string>{"Model 1 has no clump in memory; the clip groups on its skeleton are left unbound"});
        EXPECT_EQ(CClipStore::GetGroupTemplate(0, 0)->clip, nullptr);
        EXPECT_EQ(CClipStore::CreateInstance(24, 4), nullptr);
    }
    {
        // No clip file at all.
        CClipStore::Shutdown();
        CClipStore::Init();
        // Model 1 still has no clump here, yet the traces expected below speak only of the file
        // and the bank: without a bank the skeleton is not reported.
        ASSERT_TRUE(os::RemoveFile(mTemp.Path("game/anim/PED.IFP").c_str()));
        test::TraceCapture capture;
        CClipStore::LoadClipGroups();
        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        EXPECT_EQ(capture.Traces(), (std::vector<std::string>{
                                        "Failed to load ANIM\\PED.IFP; it cannot be opened",
                                        "Clip bank ped is not loaded; the clip groups of its clips are left unbound"}));
        EXPECT_EQ(CClipStore::bankCount, 0);
        EXPECT_EQ(CClipStore::GetGroupTemplate(3, 2)->clip, nullptr);
    }
}

TEST_F(ClipGroups, CutsceneClipsAreBoundToTheModelsOfTheirNames)
{
    LoadPed(3, "CSPLAYER");
    LoadPed(4, "cs_cop1");
    CModelInfoStore::AddPedModel(5)->SetName("csnobody");  // no clump: never matched
    // The names differ in case from the models', and "CS_COP2" is meant for "cs_cop1", so a pair
    // need not agree in its last character.
    Read(test::WriteClipPackFile(ClipPackFixture{
        "cuts", {test::MakePedClip("csplayer"), test::MakePedClip("CS_COP2"), test::MakePedClip("csnobody")}, {}}));
    CClipGroup cutscene;
    test::TraceCapture capture;
    // The pairings are printed to standard output, not traced, so they need a capture of their own
    // around the build.
    testing::internal::CaptureStdout();
    cutscene.BuildFromBankWithModels("CUTS");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Associated anim csplayer with model CSPLAYER\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Associated anim CS_COP2 with model cs_cop1\n"), std::string::npos) << printed;
    ASSERT_EQ(cutscene.count, 3);
    for (int32_t j = 0; j < 3; j++)
        EXPECT_EQ(cutscene.templates[j].animId, j);
    EXPECT_EQ(cutscene.templates[0].clip, &CClipStore::clips[0]);
    EXPECT_EQ(cutscene.templates[0].boneCount, test::kPedFrameCount - 1);
    EXPECT_EQ(cutscene.templates[1].clip, &CClipStore::clips[1]);
    EXPECT_EQ(cutscene.templates[2].clip, nullptr);
    EXPECT_TRUE(Traced(capture, "Clip csnobody has no model of its name"));
    // An unbound template gives no copy, whether it is asked for by id or by name.
    EXPECT_EQ(cutscene.CopyInstance(2), nullptr);
    EXPECT_EQ(cutscene.CopyInstanceByName("csnobody"), nullptr);
    CClipInstance* copy = cutscene.CopyInstanceByName("CS_cop2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->animId, 1);
    delete copy;
    // The templates point into the store's clip array, so they go before the bank whose clips they
    // use.
    cutscene.DestroyTemplates();
    CClipStore::DropLastBank();
    EXPECT_EQ(CClipStore::clipCount, 0);
}
