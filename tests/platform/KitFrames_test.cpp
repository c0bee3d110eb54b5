/*
 * Checks how frames form a tree, how their world matrices come from their parents, and how walks
 * over the tree behave when the callback stops them or destroys what it is given. Frames are
 * linked through child and next, and some tests read those links directly to check the order of
 * siblings. World matrices are worked out from local ones, so a local matrix written by hand has
 * to be announced before it counts. Objects are attached to frames but not owned by them. The last
 * test covers the matrix arithmetic underneath and needs no kit running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "support/KitFixture.h"

namespace {

class KitFrames : public test::KitTest
{};

// Allows a small absolute error, since a turn of 90 degrees in floats leaves values close to 0 and
// 1 but not exact.
void ExpectNear(const kit::V3d& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(KitFrames, WorldMatricesFollowParentsOnceMarkedUpdated)
{
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* child = kit::FrameCreate();
    ASSERT_TRUE(kit::FrameAddChild(root, child));
    kit::FrameTranslate(root, {10, 0, 0}, kit::Combine::Replace);
    kit::FrameRotate(child, {0, 0, 1}, 90.0f, kit::Combine::Replace);
    // Post-combined, so the move comes after the turn and stays (0, 2, 0). Pre-combined, it would
    // be turned as well and end at (-2, 0, 0).
    kit::FrameTranslate(child, {0, 2, 0}, kit::Combine::Postcombine);
    ExpectNear(kit::FrameGetWorldMatrix(child)->pos, 10, 2, 0);
    ExpectNear(kit::FrameGetWorldMatrix(child)->right, 0, 1, 0);

    // A local matrix written from outside counts only once the frame is marked updated.
    kit::FrameGetMatrix(root)->pos = {0, 0, 5};
    // Still the old result, because the kit has not been told that the root changed.
    ExpectNear(kit::FrameGetWorldMatrix(child)->pos, 10, 2, 0);
    kit::FrameUpdateObjects(root);
    ExpectNear(kit::FrameGetWorldMatrix(child)->pos, 0, 2, 5);

    // A frame taken out of the hierarchy is placed by its own matrix alone.
    kit::FrameRemoveChild(child);
    EXPECT_EQ(kit::FrameGetParent(child), nullptr);
    ExpectNear(kit::FrameGetWorldMatrix(child)->pos, 0, 2, 0);
    kit::FrameDestroy(child);
    kit::FrameDestroy(root);
}

TEST_F(KitFrames, HierarchyRefusesLoopsAndMovesChildrenBetweenParents)
{
    kit::Frame* a = kit::FrameCreate();
    kit::Frame* b = kit::FrameCreate();
    kit::Frame* c = kit::FrameCreate();
    ASSERT_TRUE(kit::FrameAddChild(a, b));
    ASSERT_TRUE(kit::FrameAddChild(b, c));
    EXPECT_FALSE(kit::FrameAddChild(c, a));  // a lies above c
    // A frame cannot be its own child either, the shortest possible loop.
    EXPECT_FALSE(kit::FrameAddChild(b, b));
    EXPECT_EQ(kit::FrameGetRoot(c), a);
    // Counts b and c but not a itself.
    EXPECT_EQ(kit::FrameCountDescendants(a), 2);

    ASSERT_TRUE(kit::FrameAddChild(a, c));  // taken from b
    EXPECT_EQ(b->child, nullptr);
    EXPECT_EQ(kit::FrameCountDescendants(a), 2);
    // New children go to the end of the list, so b stays first and c follows it.
    EXPECT_EQ(a->child, b);
    EXPECT_EQ(b->next, c);
    kit::FrameDestroyHierarchy(a);
}

struct Visit
{
    std::vector<kit::Frame*> seen;
    kit::Frame* stopAt = nullptr;
    bool removeSeen = false;
};

// Returning false stops the walk. After a destroy the pointer is merely compared, and not
// followed.
bool Record(kit::Frame* frame, void* data)
{
    auto* visit = static_cast<Visit*>(data);
    visit->seen.push_back(frame);
    if (visit->removeSeen)
        kit::FrameDestroy(frame);
    return frame != visit->stopAt;
}

TEST_F(KitFrames, WalksVisitInOrderStopAndSurviveRemovingTheCurrentFrame)
{
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* a = kit::FrameCreate();
    kit::Frame* a1 = kit::FrameCreate();
    kit::Frame* b = kit::FrameCreate();
    kit::FrameAddChild(root, a);
    kit::FrameAddChild(a, a1);
    kit::FrameAddChild(root, b);

    Visit all;
    kit::FrameForAllInHierarchy(root, Record, &all);
    // Depth first: a parent comes before its children, and a's whole branch before its sibling b.
    EXPECT_EQ(all.seen, (std::vector<kit::Frame*>{root, a, a1, b}));

    Visit children;
    children.stopAt = a;
    kit::FrameForAllChildren(root, Record, &children);
    // This walk covers direct children and leaves out the root. Stopping at a keeps b from being
    // seen.
    EXPECT_EQ(children.seen, (std::vector<kit::Frame*>{a}));

    // Detached before the walk destroys a, so a1 is freed on its own at the end.
    kit::FrameRemoveChild(a1);
    Visit destroying;
    destroying.removeSeen = true;
    // The callback frees the frame it is given, so the walk must have the next sibling in hand
    // before each call.
    kit::FrameForAllChildren(root, Record, &destroying);
    EXPECT_EQ(destroying.seen, (std::vector<kit::Frame*>{a, b}));
    EXPECT_EQ(root->child, nullptr);
    kit::FrameDestroy(a1);
    kit::FrameDestroy(root);
}

// Casts each object to an Atomic without checking, so it suits only frames that carry nothing but
// atomics.
bool CountObject(kit::FrameObject* object, void* data)
{
    ++*static_cast<int*>(data);
    kit::AtomicDestroy(static_cast<kit::Atomic*>(object));
    return true;
}

TEST_F(KitFrames, ObjectsHangOnFramesAndLoseThemWhenTheFrameGoes)
{
    kit::Frame* frame = kit::FrameCreate();
    kit::Atomic* kept = kit::AtomicCreate();
    kit::AtomicSetFrame(kept, frame);
    EXPECT_EQ(kit::AtomicGetFrame(kept), frame);
    // Destroying the frame detaches the atomic but leaves it alive, ready for another frame.
    kit::FrameDestroy(frame);
    EXPECT_EQ(kit::AtomicGetFrame(kept), nullptr);

    frame = kit::FrameCreate();
    kit::AtomicSetFrame(kept, frame);
    kit::Atomic* other = kit::AtomicCreate();
    kit::AtomicSetFrame(other, frame);
    int count = 0;
    kit::FrameForAllObjects(frame, CountObject, &count);  // destroys each object it is given
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(frame->objects.empty());
    kit::FrameDestroy(frame);
}

TEST_F(KitFrames, ClonedHierarchyHasTheSameShapeAndMatrices)
{
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* child = kit::FrameCreate();
    kit::FrameAddChild(root, child);
    kit::FrameTranslate(child, {1, 2, 3}, kit::Combine::Replace);
    kit::Frame* copy = kit::FrameCloneHierarchy(root);
    ASSERT_NE(copy->child, nullptr);
    // The copy has to have a child of its own; sharing the original's would free it twice below.
    EXPECT_NE(copy->child, child);
    ExpectNear(kit::FrameGetWorldMatrix(copy->child)->pos, 1, 2, 3);
    kit::FrameDestroyHierarchy(copy);
    kit::FrameDestroyHierarchy(root);
}

TEST(KitMatrix, RotationsTranslationsAndInverses)
{
    kit::Matrix m;
    kit::MatrixSetIdentity(m);
    // The axis has length 2 on purpose: its length must not affect the rotation.
    kit::MatrixRotate(m, {0, 0, 2}, 90.0f, kit::Combine::Replace);
    ExpectNear(kit::TransformPoint(m, {1, 0, 0}), 0, 1, 0);

    // Pre-combined translation happens before the rotation, post-combined after it.
    kit::Matrix pre = m, post = m;
    kit::MatrixTranslate(pre, {1, 0, 0}, kit::Combine::Precombine);
    kit::MatrixTranslate(post, {1, 0, 0}, kit::Combine::Postcombine);
    // The move along x is turned with everything else, so (1, 0, 0) becomes (0, 1, 0).
    ExpectNear(pre.pos, 0, 1, 0);
    ExpectNear(post.pos, 1, 0, 0);

    // Combines a rotation, a translation and an uneven scale, so a plain transpose would not do as
    // the inverse.
    kit::Matrix scaled = post;
    kit::MatrixScale(scaled, {2, 3, 4}, kit::Combine::Precombine);
    kit::Matrix inverse, product;
    ASSERT_TRUE(kit::MatrixInvert(inverse, scaled));
    kit::MatrixMultiply(product, scaled, inverse);
    ExpectNear(product.right, 1, 0, 0);
    ExpectNear(product.up, 0, 1, 0);
    ExpectNear(product.at, 0, 0, 1);
    ExpectNear(product.pos, 0, 0, 0);

    kit::Matrix flat = m;
    // Scaling y to zero flattens the matrix. Its determinant is 0, so there is no inverse and the
    // call has to say so.
    kit::MatrixScale(flat, {1, 0, 1}, kit::Combine::Postcombine);
    EXPECT_FALSE(kit::MatrixInvert(inverse, flat));
}

}  // namespace
