/*
 * Checks the bone table that InitClumpClipData builds from a clump's frames, and the ways of
 * finding a bone in it by name or by frame id. The fixture makes a tree of four named frames but
 * leaves the clip data to each test, since some change frames or ids first. Look-up results are
 * compared with frames or with places in the table, so the depth-first order of the bones matters
 * throughout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "anim/ClumpClipData.h"
#include "core/NameIndex.h"
#include "loading/FrameNames.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "shell/EnginePlugins.h"
#include "support/KitFixture.h"

namespace {

// Below the clump's own frame hang a, with child a1, and b, with child b1. The two named "twin"
// show which bone wins when names repeat.
class ClumpClipData : public test::KitTest
{
protected:
    void SetUp() override
    {
        test::KitTest::SetUp();
        // Comes before the first clump and frame are made, because Named writes straight into the
        // name buffer of a new frame.
        ASSERT_TRUE(AttachEnginePlugins());
        clump = kit::ClumpCreate();
        kit::ClumpSetFrame(clump, Named("clump", nullptr, 0.0f));
        a = Named("SHEAD", kit::ClumpGetFrame(clump), 1.0f);
        a1 = Named("Sheadx", a, 2.0f);
        b = Named("twin", kit::ClumpGetFrame(clump), 3.0f);
        b1 = Named("twin", b, 4.0f);
    }
    void TearDown() override
    {
        // The clump goes while the kit is still up; the base class is torn down last.
        kit::ClumpDestroy(clump);
        test::KitTest::TearDown();
    }

    // A frame named `name` at (x, 0, 0) below `parent`.
    static kit::Frame* Named(const char* name, kit::Frame* parent, float x)
    {
        kit::Frame* frame = kit::FrameCreate();
        // Copied without a length check, so `name` has to fit the frame's name buffer.
        std::strcpy(CFrameNames::GetName(frame), name);
        // Each frame gets its own x, which lets a test tell the bones apart by their rest offsets.
        kit::FrameGetMatrix(frame)->pos = {x, 0.0f, 0.5f};
        if (parent)
            kit::FrameAddChild(parent, frame);
        return frame;
    }

    kit::Clump* clump = nullptr;
    kit::Frame *a = nullptr, *a1 = nullptr, *b = nullptr, *b1 = nullptr;
};

}  // namespace

TEST_F(ClumpClipData, BonesFollowTheHierarchyDepthFirstWithTheRootFirst)
{
    EXPECT_FALSE(ClumpHasClipData(clump));
    ASSERT_TRUE(InitClumpClipData(clump));
    ASSERT_TRUE(ClumpHasClipData(clump));
    const CClumpClipData* data = GetClumpClipData(clump);
    ASSERT_EQ(data->boneCount, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data->bones) % 64, 0u);
    const kit::Frame* order[] = {a, a1, b, b1};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(data->bones[i].frame, order[i]) << i;
        // b hangs directly below the clump's frame just as a does, yet the root flag goes to the
        // first bone alone.
        EXPECT_EQ(data->bones[i].flags, i == 0 ? CClumpBone::kRoot : 0) << i;
        // The offset is relative to the parent and not summed down the tree: a1 below a reads 2,
        // not 1 + 2.
        EXPECT_EQ(data->bones[i].restOffset.x, float(i + 1)) << i;
        EXPECT_EQ(data->bones[i].restOffset.z, 0.5f) << i;
    }
    EXPECT_EQ(data->first.next, nullptr);
    EXPECT_EQ(data->rootDisplacement, nullptr);

    // Set up again, the table is built anew.
    kit::FrameDestroy(b1);
    b1 = nullptr;
    ASSERT_TRUE(InitClumpClipData(clump));
    EXPECT_EQ(GetClumpClipData(clump)->boneCount, 3);
}

TEST_F(ClumpClipData, BonesAreFoundByTheWholeNameWithoutRegardToCaseTheLastOneWinning)
{
    ASSERT_TRUE(InitClumpClipData(clump));
    CClumpBone* head = GetClumpBoneByName(clump, "Shead");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->frame, a);
    CClumpBone* twin = GetClumpBoneByName(clump, "TWIN");
    ASSERT_NE(twin, nullptr);
    // Both b and b1 match; the later in depth-first order, b1, is returned.
    EXPECT_EQ(twin->frame, b1);
    // The start of a name is not enough, though two bones begin with these letters.
    EXPECT_EQ(GetClumpBoneByName(clump, "Shea"), nullptr);
    EXPECT_EQ(GetClumpBoneByName(clump, "clump"), nullptr);  // the clump's own frame is no bone

    // The index made for many look-ups gives the same bones.
    const CNameIndex byName = IndexClumpBonesByName(clump);
    const CClumpClipData* data = GetClumpClipData(clump);
    for (const char* name : {"Shead", "SHEADX", "twin", "Twin", "Shea", "clump", ""}) {
        const CClumpBone* scanned = GetClumpBoneByName(clump, name);
        // The scan gives a pointer and the index a place in the table, so the pointer is turned
        // into a place, with -1 for no match.
        EXPECT_EQ(byName.Find(name), scanned ? int32_t(scanned - data->bones) : -1) << name;
    }
    // Without a clump the index is simply empty and can still be searched.
    EXPECT_EQ(IndexClumpBonesByName(nullptr).Find("twin"), -1);
}

TEST_F(ClumpClipData, ACloneStartsWithoutClipData)
{
    ASSERT_TRUE(InitClumpClipData(clump));
    kit::Clump* clone = kit::ClumpClone(clump);
    EXPECT_EQ(GetClumpClipData(clone), nullptr);
    EXPECT_FALSE(ClumpHasClipData(clone));
    kit::ClumpDestroy(clone);
    // Destroying the clone must leave the bone table of the original alone.
    EXPECT_TRUE(ClumpHasClipData(clump));
}

TEST_F(ClumpClipData, AClumpWithoutFramesBelowItsOwnHasDataButNoBones)
{
    kit::Clump* bare = kit::ClumpCreate();
    kit::ClumpSetFrame(bare, kit::FrameCreate());
    ASSERT_TRUE(InitClumpClipData(bare));
    // Data and bones are separate questions: the set-up succeeds and attaches data, but
    // ClumpHasClipData asks for at least one bone.
    EXPECT_NE(GetClumpClipData(bare), nullptr);
    EXPECT_FALSE(ClumpHasClipData(bare));
    kit::ClumpDestroy(bare);
}

TEST_F(ClumpClipData, BonesAreIndexedByTheirFrameIds)
{
    CRenderPlugins::SetFrameModelInfo(a, 2);
    CRenderPlugins::SetFrameModelInfo(a1, 7);  // past the table
    CRenderPlugins::SetFrameModelInfo(b, 1);
    CRenderPlugins::SetFrameModelInfo(b1, 1);
    ASSERT_TRUE(InitClumpClipData(clump));
    // Starts out all null, so a slot that no frame id names can be recognised afterwards.
    CClumpBone* table[4] = {};
    IndexClumpBonesByFrameId(clump, table, 4);
    const CClumpClipData* data = GetClumpClipData(clump);
    EXPECT_EQ(table[2], &data->bones[0]);
    // b and b1 both have id 1, and the later bone, b1 at place 3, takes the slot. Id 7 lies beyond
    // the four slots, so a1 is left out.
    EXPECT_EQ(table[1], &data->bones[3]);
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(table[3], nullptr);
}
