// The distance-sorted list: ascending keys, the newest first among equal keys, a full list refuses.
#include <gtest/gtest.h>

#include <vector>

#include "render/SortedEntityList.h"

namespace {

// Only the addresses count: the list stores pointers to these, and nothing reads the values.
int gItems[8];

// Walks from First through After and turns each stored pointer back into its index in gItems by
// pointer subtraction, so an order can be written as plain numbers.
std::vector<int> ItemsNearToFar(const CSortedEntityList& list)
{
    std::vector<int> order;
    for (const CSortedEntityList::Node* node = list.First(); node; node = list.After(node))
        order.push_back(int(static_cast<int*>(node->item) - gItems));
    return order;
}

// The same walk over the backward links, which an insertion has to keep in step with the forward
// ones.
std::vector<int> ItemsFarToNear(const CSortedEntityList& list)
{
    std::vector<int> order;
    for (const CSortedEntityList::Node* node = list.Last(); node; node = list.Before(node))
        order.push_back(int(static_cast<int*>(node->item) - gItems));
    return order;
}

}  // namespace

TEST(SortedEntityList, KeepsKeysAscendingWithTheNewestFirstAmongEqualKeys)
{
    CSortedEntityList list;
    list.Init(8);
    // The two 1s are items 1 and 4, the two 5s items 0 and 2; the later of each pair must come out
    // nearer, hence 4, 1, 3, 2, 0, 5.
    const float keys[] = {5.0f, 1.0f, 5.0f, 3.0f, 1.0f, 9.0f};
    for (int i = 0; i < 6; i++)
        ASSERT_TRUE(list.Insert(&gItems[i], keys[i]));
    EXPECT_EQ(ItemsNearToFar(list), (std::vector<int>{4, 1, 3, 2, 0, 5}));
    EXPECT_EQ(ItemsFarToNear(list), (std::vector<int>{5, 0, 2, 3, 1, 4}));
    EXPECT_FLOAT_EQ(list.First()->key, 1.0f);
    EXPECT_FLOAT_EQ(list.Last()->key, 9.0f);
}

TEST(SortedEntityList, AFullListRefusesUntilItIsCleared)
{
    CSortedEntityList list;
    list.Init(3);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(list.Insert(&gItems[i], float(i)));
    // The key -1 would sort in front of everything, yet a full list refuses it and does not push
    // out its farthest entry.
    EXPECT_FALSE(list.Insert(&gItems[3], -1.0f));
    EXPECT_EQ(ItemsNearToFar(list), (std::vector<int>{0, 1, 2}));

    list.Clear();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    // The keys fall (-3, -4, -5), so each new entry goes to the front; all three nodes are usable
    // again after Clear.
    for (int i = 3; i < 6; i++)
        EXPECT_TRUE(list.Insert(&gItems[i], float(-i)));
    EXPECT_FALSE(list.Insert(&gItems[6], 0.0f));
    EXPECT_EQ(ItemsNearToFar(list), (std::vector<int>{5, 4, 3}));
}

TEST(SortedEntityList, WithoutNodesEveryEntryIsRefused)
{
    // Init is not called here, so the list has no nodes to hand out.
    CSortedEntityList never;
    EXPECT_FALSE(never.Insert(&gItems[0], 1.0f));

    CSortedEntityList list;
    list.Init(2);
    ASSERT_TRUE(list.Insert(&gItems[0], 1.0f));
    list.Shutdown();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_FALSE(list.Insert(&gItems[1], 1.0f));
    list.Init(1);
    EXPECT_TRUE(list.Insert(&gItems[1], 1.0f));
    EXPECT_EQ(ItemsNearToFar(list), (std::vector<int>{1}));
}
