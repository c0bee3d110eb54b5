/*
 * Checks a fixed-size slot pool through its public calls: which slot a request gets, when a handle
 * stops resolving, and how used slots are walked. A request searches forward from the slot after
 * the last index and wraps round, so a fresh ten-slot pool gives 1 to 9 and then 0. A handle holds
 * the slot number above its low eight bits and the slot's flag byte in them; bit 7 of that byte
 * marks a free slot and the other seven bits are the generation. Each test builds its own pools,
 * so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Pool.h"

namespace {

struct Record
{
    int value;
};

using TenPool = CPool<Record>;

// Folds a request into one comparable number: the slot index, or -1 when the pool refuses.
int NewSlot(TenPool& pool)
{
    Record* r = pool.New();
    return r ? pool.GetIndex(r) : -1;
}

// Takes slots 1..9 of a fresh ten-slot pool.
void TakeOneToNine(TenPool& pool)
{
    // ASSERT_EQ returns from this helper alone, so after a failure here the calling test still
    // runs on.
    for (int expected = 1; expected <= 9; expected++)
        ASSERT_EQ(NewSlot(pool), expected);
}

}  // namespace

TEST(Pool, SlotZeroComesOnlyAfterTheIndexWrapsAndAFullPoolRefuses)
{
    TenPool pool(10);
    EXPECT_EQ(pool.GetNoOfUsedSpaces(), 0);
    TakeOneToNine(pool);
    EXPECT_EQ(NewSlot(pool), 0);
    EXPECT_EQ(pool.GetNoOfUsedSpaces(), 10);
    EXPECT_EQ(pool.New(), nullptr);
    // Asking again keeps refusing and keeps the search inside the table.
    EXPECT_EQ(pool.New(), nullptr);
    EXPECT_GE(pool.GetLastIndex(), 0);
    EXPECT_LT(pool.GetLastIndex(), 10);
    // A slot freed after the refusals is found again.
    pool.Delete(pool.GetSlot(7));
    EXPECT_EQ(NewSlot(pool), 7);
}

TEST(Pool, SearchAfterDeleteStartsAtTheSlotAfterTheFreedOne)
{
    {
        // Slot 5 freed after slot 9 was taken: the search starts at 6, wraps, finds slot 0 first.
        TenPool pool(10);
        TakeOneToNine(pool);
        pool.Delete(pool.GetSlot(5));
        // Slots 6 to 9 are used, so the search wraps to 0. The next one passes 1 to 4, also used,
        // and reaches 5.
        EXPECT_EQ(NewSlot(pool), 0);
        EXPECT_EQ(NewSlot(pool), 5);
        EXPECT_EQ(pool.New(), nullptr);
    }
    {
        // With slots 5 and 9 free, the search from 6 finds 9 before 5.
        TenPool pool(10);
        TakeOneToNine(pool);
        pool.Delete(pool.GetSlot(9));
        pool.Delete(pool.GetSlot(5));
        // The last index is the freed slot itself and the search begins one past it: 6, 7 and 8
        // are used, 9 is free, then 0 after the wrap, then 5.
        EXPECT_EQ(pool.GetLastIndex(), 5);
        EXPECT_EQ(NewSlot(pool), 9);
        EXPECT_EQ(NewSlot(pool), 0);
        EXPECT_EQ(NewSlot(pool), 5);
    }
}

// The generation has seven bits and grows by one with each reuse. The kept handle has generation
// 1, and reuse n gives (1 + n) mod 128, which is 1 again at n = 128 and n = 256. A match therefore
// means the same slot and generation, not that the record was never replaced.
TEST(Pool, HandlesCarryTheGenerationAndMatchAgainAfter128Reuses)
{
    CPool<Record> pool(1);
    Record* first = pool.New();
    ASSERT_NE(first, nullptr);
    const PoolHandle kept = pool.GetHandle(first);
    EXPECT_EQ(kept, 0x01u);  // slot 0, generation 1
    EXPECT_EQ(pool.GetAt(kept), first);

    std::vector<int> matches;
    // 260 rounds cover two full cycles of 128 and end before the third match at 384.
    for (int reuse = 1; reuse <= 260; reuse++) {
        pool.Delete(pool.GetSlot(0));
        EXPECT_EQ(pool.GetAt(kept), nullptr);  // freed
        Record* again = pool.New();
        ASSERT_EQ(again, first);
        EXPECT_EQ(pool.GetHandle(again) & 0x80u, 0u);
        if (pool.GetAt(kept))
            matches.push_back(reuse);
    }
    EXPECT_EQ(matches, (std::vector<int>{128, 256}));
}

TEST(Pool, HandleLookUpRefusesWhatIsNotTheLiveRecordOfTheHandle)
{
    TenPool pool(10);
    TakeOneToNine(pool);
    Record* three = pool.GetSlot(3);
    const PoolHandle live = pool.GetHandle(three);
    EXPECT_EQ(live, 3u << 8 | 1u);
    EXPECT_EQ(pool.GetAt(live), three);
    pool.Delete(pool.GetSlot(4));  // slot 4 is now free with flag byte 0x81

    // Each handle breaks one condition of the look-up: the slot must lie in the pool, be in use,
    // and have exactly the flag byte of the handle. Comparing bytes alone would let 4 << 8 | 0x81
    // reach the freed slot 4.
    struct Case
    {
        const char* what;
        PoolHandle handle;
    };
    const Case cases[] = {
        {"bit 7 set on a used slot", live | 0x80u},
        {"freed slot whose flag byte equals the handle", 4u << 8 | 0x81u},
        {"freed slot, its old handle", 4u << 8 | 0x01u},
        {"other generation", 3u << 8 | 2u},
        {"slot past the end", 10u << 8 | 1u},
        {"negative slot", 0xFFFFFF01u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool.GetAt(c.handle), nullptr) << c.what;
}

TEST(Pool, NewAtTakesTheSlotOfTheHandleAndRefusesOneOutsideThePool)
{
    TenPool pool(10);
    Record* r = pool.NewAt(4u << 8 | 0x25u);
    ASSERT_EQ(r, pool.GetSlot(4));
    EXPECT_EQ(pool.GetFlag(4), 0x25);
    EXPECT_EQ(pool.GetAt(4u << 8 | 0x25u), r);
    EXPECT_EQ(pool.GetLastIndex(), 0);  // the lowest free slot
    // Slot 0 is still free, but the search starts one past the last index, so slot 1 comes first.
    EXPECT_EQ(NewSlot(pool), 1);

    // Bit 7 of the handle does not leave the slot free.
    pool.NewAt(0u << 8 | 0x83u);
    // 0x83 without bit 7 is 0x03. Slots 0, 1 and 4 are now used, which makes 2 the lowest free
    // slot.
    EXPECT_EQ(pool.GetFlag(0), 0x03);
    EXPECT_EQ(pool.GetLastIndex(), 2);

    // These handles name slot 10, slot 0x7FFFFF and, with the number read as signed, slot -1. A
    // refusal must leave the count and the search index as they were.
    for (PoolHandle outside : {10u << 8 | 1u, 0x7FFFFF01u, 0xFFFFFF01u}) {
        EXPECT_EQ(pool.NewAt(outside), nullptr);
        EXPECT_EQ(pool.GetNoOfUsedSpaces(), 3);
        EXPECT_EQ(pool.GetLastIndex(), 2);
    }

    // Taking the last free slots leaves the search index at the last slot.
    for (int slot = 2; slot < 10; slot++)
        pool.NewAt(static_cast<PoolHandle>(slot) << 8 | 1u);
    // The loop also asked for slot 4, which was already in use; the pool still ends up full.
    EXPECT_EQ(pool.GetLastIndex(), 9);
    EXPECT_EQ(pool.New(), nullptr);
}

TEST(Pool, SlotsAreLaidOutAtTheRecordSize)
{
    struct Small
    {
        char c;
    };
    // Large is 100 bytes and Small is 1, so records handed out as Small pointers must still lie a
    // whole slot apart. Stepping by sizeof(Small) would make them overlap and give wrong indices.
    struct Large : Small
    {
        char more[99];
    };
    using SmallPool = CPool<Small, Large>;
    SmallPool pool(3);
    static_assert(SmallPool::kSlotSize % alignof(std::max_align_t) == 0);
    Small* one = pool.New();
    Small* two = pool.New();
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(two) - reinterpret_cast<char*>(one),
              static_cast<std::ptrdiff_t>(SmallPool::kSlotSize));
    EXPECT_GE(SmallPool::kSlotSize, 100u);
    EXPECT_EQ(pool.GetIndex(two), 2);
    EXPECT_EQ(pool.GetHandle(two), 2u << 8 | 1u);
}

TEST(Pool, AWalkOverTheUsedSlotsPassesFreeRunsOfAnyLengthAndTheTail)
{
    struct Case
    {
        const char* what;
        int32_t size;
        std::vector<int> used;
    } cases[] = {
        {"none", 21, {}},
        {"every slot", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"the first and the last", 21, {0, 20}},
        {"after a free run of eight", 21, {8, 9, 17}},
        {"in the tail after the last eight", 19, {18}},
        {"single free slots between", 12, {1, 3, 5, 11}},
        {"a pool smaller than eight", 5, {4}},
    };
    for (const Case& c : cases) {
        CPool<Record> pool(c.size);
        std::vector<Record*> records;
        // Requests until refusal hand out every slot once; those not listed are then deleted,
        // leaving exactly the wanted pattern.
        while (Record* r = pool.New())
            records.push_back(r);
        for (Record* r : records) {
            if (std::find(c.used.begin(), c.used.end(), pool.GetIndex(r)) == c.used.end())
                pool.Delete(r);
        }
        std::vector<int> walked;
        // NextUsedSlot gives the first used slot at or after its argument, or the pool size when
        // there is none, so the walk must resume at i + 1 or it would stay on the same slot.
        for (int32_t i = pool.NextUsedSlot(0); i < pool.GetSize(); i = pool.NextUsedSlot(i + 1))
            walked.push_back(i);
        EXPECT_EQ(walked, c.used) << c.what;
        EXPECT_EQ(pool.NextUsedSlot(c.size), c.size) << c.what;
        // A negative start counts as a start at slot 0.
        EXPECT_EQ(pool.NextUsedSlot(-3), c.used.empty() ? c.size : c.used.front()) << c.what;
    }
}

// Records set aside by trading storage keep their slots and handles, and a record deleted while
// set aside frees its slot among them, not the slot of whatever now lives there.
TEST(Pool, RecordsSetAsideKeepTheirSlotsAndHandlesUntilTradedBack)
{
    TenPool pool(10);
    TenPool spare(10);
    TakeOneToNine(pool);
    Record* three = pool.GetSlot(3);
    Record* five = pool.GetSlot(5);
    const PoolHandle threeHandle = pool.GetHandle(three);
    const PoolHandle fiveHandle = pool.GetHandle(five);

    // From here the nine records live in storage held by spare, yet pool still answers for their
    // indices and handles. GetAt looks only in the pool's own storage, where slot 3 is free.
    pool.SwapStorage(spare);
    EXPECT_EQ(pool.GetNoOfUsedSpaces(), 0);
    Record* fresh = pool.New();  // slot 1 of the fresh storage
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pool.GetIndex(fresh), 1);
    EXPECT_EQ(pool.GetIndex(three), 3);
    EXPECT_EQ(pool.GetHandle(three), threeHandle);
    EXPECT_EQ(pool.GetHandle(five), fiveHandle);
    EXPECT_FALSE(pool.Holds(three)) << "the pool's own storage is the fresh one";
    EXPECT_EQ(pool.GetAt(threeHandle), nullptr);
    pool.Delete(three);
    EXPECT_EQ(pool.GetSlot(1), fresh) << "the fresh record is untouched";
    EXPECT_EQ(pool.GetNoOfUsedSpaces(), 1);

    pool.SwapStorage(spare);
    EXPECT_EQ(pool.GetSlot(3), nullptr) << "deleted while set aside";
    EXPECT_EQ(pool.GetAt(fiveHandle), five);
    // Nine records were set aside and one was deleted meanwhile, which leaves eight.
    EXPECT_EQ(pool.GetNoOfUsedSpaces(), 8);
    EXPECT_EQ(spare.GetIndex(fresh), 1) << "the trade is over: no pool answers for the other's records";
}
