// The texture dictionary store: slots by name, reference counts, dictionaries read whole and in
// two steps from the kit's stream, damaged streams, and the current dictionary around a read.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "loading/TexDictionaryStore.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "support/ByteFields.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/TempFolder.h"

namespace {

// Offsets inside a fixture dictionary: chunk header, struct header, count, then the textures.
constexpr size_t kCountOffset = 24;
// The count is the struct chunk's whole payload, four bytes at 24, so the first texture's header
// follows at 28. These offsets hold for the layout that test::WriteTexDictionary produces and must
// change with it.
constexpr size_t kFirstTexture = 28;
// Counted from the start of the texture's own chunk, so a test adds TextureOffset() to it: 12 + 12
// + 72 puts the format 96 bytes in.
constexpr size_t kFormatInTexture = 12 + 12 + 72;  // native header, struct header, fields before it
// The size word in front of the first level's pixels, 112 bytes into the texture's chunk and 16
// past the format.
constexpr size_t kLevelSizeInTexture = 12 + 12 + 88;

uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t at)
{
    return test::ReadAt(bytes, at).U32();
}

void WriteWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    test::WriteAt(bytes, at).U32(value);
}

// Where native texture `index` of a fixture dictionary starts.
size_t TextureOffset(const std::vector<uint8_t>& bytes, int index)
{
    // Walks the chunks, since textures may differ in size: the payload size is the second word of
    // each 12-byte header. An index equal to the texture count gives the end of the last texture.
    // The sizes on the way must still be intact, so damage to a size has to come after the walk
    // across it.
    size_t at = kFirstTexture;
    for (int i = 0; i < index; ++i)
        at += 12 + ReadWord(bytes, at + 4);
    return at;
}

// A dictionary of textures named "tex0", "tex1", ...
std::vector<uint8_t> Dictionary(int count)
{
    std::vector<test::FixtureTexture> textures;
    // Each texture is 4 x 4 with 32-bit pixels and one level, so its level holds 64 bytes. The
    // numbered names let a test check order as well as count.
    for (int i = 0; i < count; ++i)
        textures.push_back({"tex" + std::to_string(i), "", 0x0500, 4, 4, 32, 1, 0});
    return test::WriteTexDictionary(textures);
}

std::vector<std::string> TextureNames(const kit::TexDictionary* dictionary)
{
    // A null dictionary gives the same empty list as a dictionary without textures. A test that
    // has to tell them apart checks the pointer first.
    std::vector<std::string> names;
    if (dictionary)
        for (const kit::Texture* texture : dictionary->textures)
            names.push_back(texture->name);
    return names;
}

// Gives each test a running kit and a fresh slot pool. The store is all static, so whatever a test
// leaves in it would otherwise be seen by the next one.
class TexDictionaryStoreTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        // The kit comes up before the store, whose slots hold kit dictionaries, and TearDown()
        // goes the other way round.
        test::KitTest::SetUp();
        CTexDictionaryStore::Init();
    }
    void TearDown() override
    {
        // The current dictionary is a setting of the kit and not of the slot pool, so it is
        // cleared by itself, while the dictionary it may point to still exists.
        kit::TexDictionarySetCurrent(nullptr);
        CTexDictionaryStore::Shutdown();
        test::KitTest::TearDown();
    }

    // Reads the bytes into the slot whole.
    static bool ReadWhole(int32_t slot, const std::vector<uint8_t>& bytes)
    {
        // A new stream starts at the first byte, so the same bytes can be read again by another
        // call. The result is the store's own, and callers rely on it for the refused reads too.
        test::ReadStream stream(bytes);
        return CTexDictionaryStore::ReadDictionary(slot, *stream);
    }
};

// ---- slots --------------------------------------------------------------------------------------

TEST_F(TexDictionaryStoreTest, FindsSlotsByNameWithoutRegardToCase)
{
    const int32_t generic = CTexDictionaryStore::AddSlot("generic");
    const int32_t particle = CTexDictionaryStore::AddSlot("Particle");
    ASSERT_GE(generic, 0);
    ASSERT_GE(particle, 0);
    EXPECT_NE(generic, particle);
    // Lookup ignores case, but the slot keeps the spelling it was added with, as the GetSlotName
    // check shows.
    EXPECT_EQ(CTexDictionaryStore::FindSlot("GENERIC"), generic);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("particle"), particle);
    // One letter short and one letter long: a comparison that stopped at the end of the shorter
    // name would take either for "generic".
    EXPECT_EQ(CTexDictionaryStore::FindSlot("generi"), -1);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("generics"), -1);
    EXPECT_STREQ(CTexDictionaryStore::GetSlotName(particle), "Particle");
    // A new slot is a name alone: it has no dictionary until one is read or created, and no
    // references.
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(generic), nullptr);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(generic), 0);
}

TEST_F(TexDictionaryStoreTest, CutsLongNamesToNineteenCharacters)
{
    // The 27 characters are cut after the nineteenth, "a_very_long_diction". Lookup has to cut the
    // name it is given in the same way, or the full name would not find the slot it was added
    // under.
    const int32_t slot = CTexDictionaryStore::AddSlot("a_very_long_dictionary_name");
    EXPECT_STREQ(CTexDictionaryStore::GetSlotName(slot), "a_very_long_diction");
    EXPECT_EQ(CTexDictionaryStore::FindSlot("a_very_long_dictionary_name"), slot);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("a_very_long_diction"), slot);
}

TEST_F(TexDictionaryStoreTest, RemovedSlotIsGoneAndItsDictionaryDestroyed)
{
    const int32_t slot = CTexDictionaryStore::AddSlot("menu");
    ASSERT_TRUE(ReadWhole(slot, Dictionary(2)));
    CTexDictionaryStore::RemoveSlot(slot);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("menu"), -1);
    EXPECT_EQ(CTexDictionaryStore::GetSlotName(slot), nullptr);
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr);
    // The slot can no longer lead to its dictionary, so the kit's count of live textures is what
    // shows that both were freed and not just let go.
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), 0);
}

// A name shared by several slots finds the lowest of them, as the slots change: removed, made
// again in a freed place, the pool shut down and made again.
TEST_F(TexDictionaryStoreTest, ANameFindsTheLowestSlotThatHasItAsTheSlotsChange)
{
    const int32_t first = CTexDictionaryStore::AddSlot("shop");
    const int32_t other = CTexDictionaryStore::AddSlot("kiosk");
    const int32_t second = CTexDictionaryStore::AddSlot("SHOP");
    const int32_t third = CTexDictionaryStore::AddSlot("Shop_but_with_a_long_tail");
    // The rest of the test needs `first` to be the lower of the two slots named "shop", as the
    // lookups are judged by slot number.
    ASSERT_LT(first, second);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("shop"), first);
    // The stored name is cut to "Shop_but_with_a_lon". This one is a character shorter and must
    // not match, while the next differs only after the nineteenth character and in case, and so
    // must.
    EXPECT_EQ(CTexDictionaryStore::FindSlot("shop_but_with_a_lo"), -1);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("SHOP_BUT_WITH_A_LONG_other_tail"), third);
    CTexDictionaryStore::RemoveSlot(first);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("Shop"), second);
    const int32_t again = CTexDictionaryStore::AddSlot("shop");  // wherever the pool puts it
    ASSERT_GE(again, 0);
    // The new slot may take the freed place below `second` or another one above it. Taking the
    // smaller number keeps the check true for either, without tying the test to how the pool hands
    // out places.
    EXPECT_EQ(CTexDictionaryStore::FindSlot("shop"), std::min(again, second));
    CTexDictionaryStore::RemoveSlot(other);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("kiosk"), -1);
    // "stall" may land in the place "kiosk" has just left. A lookup that remembers where names
    // were must have dropped the old name and must find the new one.
    const int32_t stall = CTexDictionaryStore::AddSlot("stall");
    ASSERT_GE(stall, 0);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("STALL"), stall);
    // Removing the lower of the two has to uncover the higher one, so a name with several slots
    // cannot be forgotten along with the first of them.
    CTexDictionaryStore::RemoveSlot(std::min(again, second));
    EXPECT_EQ(CTexDictionaryStore::FindSlot("shop"), std::max(again, second));
    CTexDictionaryStore::Shutdown();
    CTexDictionaryStore::Init();
    // Names must not outlive the pool: anything lookup remembers has to be emptied as well, or it
    // would return slots that the new pool has not given out.
    EXPECT_EQ(CTexDictionaryStore::FindSlot("shop"), -1);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("stall"), -1);
}

TEST_F(TexDictionaryStoreTest, FullPoolRefusesAnotherSlot)
{
    // The names all differ, and every add must succeed up to the last slot, so the refusal that
    // follows comes from the pool being full.
    for (int i = 0; i < CTexDictionaryStore::kNumSlots; ++i)
        ASSERT_GE(CTexDictionaryStore::AddSlot(("txd" + std::to_string(i)).c_str()), 0) << i;
    EXPECT_EQ(CTexDictionaryStore::AddSlot("one_more"), -1);
    // One freed place is enough for the name that was just refused.
    CTexDictionaryStore::RemoveSlot(CTexDictionaryStore::FindSlot("txd100"));
    EXPECT_GE(CTexDictionaryStore::AddSlot("one_more"), 0);
}

// A plain TEST without the fixture, so Init() is not called for it. When other tests of the
// program ran earlier, it also depends on their Shutdown() having put the store back into this
// state.
TEST(TexDictionaryStoreWithoutPool, RefusesEverything)
{
    EXPECT_EQ(CTexDictionaryStore::AddSlot("generic"), -1);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("generic"), -1);
    EXPECT_EQ(CTexDictionaryStore::GetSlotName(0), nullptr);
    // There is no slot to count on, so the call must do nothing, and the count then reads as 0.
    CTexDictionaryStore::AddRef(0);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(0), 0);
}

// ---- references ---------------------------------------------------------------------------------

TEST_F(TexDictionaryStoreTest, CountsReferences)
{
    const int32_t slot = CTexDictionaryStore::AddSlot("generic");
    CTexDictionaryStore::AddRef(slot);
    CTexDictionaryStore::AddRef(slot);
    CTexDictionaryStore::AddRef(slot);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(slot), 3);
    // Release() is used here while other references remain, 3 to 2, and the last two go through
    // ReleaseNoUnload(), so this test says nothing about Release() reaching zero.
    CTexDictionaryStore::Release(slot);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(slot), 2);
    CTexDictionaryStore::ReleaseNoUnload(slot);
    CTexDictionaryStore::ReleaseNoUnload(slot);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(slot), 0);
    // References of a slot that is not in use go nowhere.
    CTexDictionaryStore::AddRef(slot + 1);
    // One slot was added, so its neighbour is free. The count must stay 0, or a slot made there
    // later could start with a reference nobody holds.
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(slot + 1), 0);
}

TEST_F(TexDictionaryStoreTest, ReleaseNoUnloadKeepsTheDictionaryInMemory)
{
    const int32_t slot = CTexDictionaryStore::AddSlot("hud");
    ASSERT_TRUE(ReadWhole(slot, Dictionary(1)));
    CTexDictionaryStore::AddRef(slot);
    CTexDictionaryStore::ReleaseNoUnload(slot);
    // The count is back at zero and the dictionary is still there: reaching zero by this call does
    // not free it. RemoveUnreferenced() is what clears such slots.
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(slot), 0);
    EXPECT_NE(CTexDictionaryStore::GetDictionary(slot), nullptr);
}

TEST_F(TexDictionaryStoreTest, RemoveUnreferencedKeepsReferencedSlots)
{
    // Three states are set up: a slot with a reference, one that never had any, and one whose
    // count went up and came back to zero. The last has no dictionary either, and its slot must go
    // all the same.
    const int32_t kept = CTexDictionaryStore::AddSlot("generic");
    const int32_t loose = CTexDictionaryStore::AddSlot("loose");
    const int32_t released = CTexDictionaryStore::AddSlot("released");
    ASSERT_TRUE(ReadWhole(kept, Dictionary(1)));
    ASSERT_TRUE(ReadWhole(loose, Dictionary(2)));
    CTexDictionaryStore::AddRef(kept);
    CTexDictionaryStore::AddRef(released);
    CTexDictionaryStore::ReleaseNoUnload(released);

    CTexDictionaryStore::RemoveUnreferenced();
    EXPECT_EQ(CTexDictionaryStore::FindSlot("generic"), kept);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("loose"), -1);
    EXPECT_EQ(CTexDictionaryStore::FindSlot("released"), -1);
    EXPECT_EQ(TextureNames(CTexDictionaryStore::GetDictionary(kept)), std::vector<std::string>{"tex0"});
    // Three textures were read, one in `kept` and two in `loose`. The one left belongs to `kept`.
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), 1);
}

// ---- reading ------------------------------------------------------------------------------------

TEST_F(TexDictionaryStoreTest, ReadsEveryTextureInOrder)
{
    // Zero is a valid count: the read succeeds and leaves no textures. The slots are kept through
    // the loop, so each count has a name of its own.
    for (int count : {0, 1, 5}) {
        const int32_t slot = CTexDictionaryStore::AddSlot(("d" + std::to_string(count)).c_str());
        ASSERT_TRUE(ReadWhole(slot, Dictionary(count))) << count;
        const std::vector<std::string> names = TextureNames(CTexDictionaryStore::GetDictionary(slot));
        ASSERT_EQ(names.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(names[size_t(i)], "tex" + std::to_string(i));
    }
}

TEST_F(TexDictionaryStoreTest, StreamWithoutDictionaryPrintsAndFails)
{
    const int32_t slot = CTexDictionaryStore::AddSlot("none");
    test::ChunkBytes bytes;
    // A struct chunk with a number in it, like the one inside a dictionary, but without the
    // dictionary chunk around it.
    bytes.Header(kit::CHUNK_STRUCT, 4);
    bytes.U32(3);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadWhole(slot, bytes.Data()));
    // The whole output is compared, so the message must come once and with nothing else printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load TXD\n");
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr);
}

TEST_F(TexDictionaryStoreTest, ReadsInTwoStepsOverTheSameBytes)
{
    struct Case
    {
        int count;
        size_t firstStep;
    };
    // The first step reads half the textures, rounded up: (5 + 1) / 2 = 3, (4 + 1) / 2 = 2, and a
    // single texture at once. With one texture or none the second step has nothing left to read,
    // but must still succeed.
    for (const Case c : {Case{5, 3}, Case{4, 2}, Case{1, 1}, Case{0, 0}}) {
        const std::vector<uint8_t> bytes = Dictionary(c.count);
        const int32_t slot = CTexDictionaryStore::AddSlot(("split" + std::to_string(c.count)).c_str());
        {
            test::ReadStream first(bytes);
            ASSERT_TRUE(CTexDictionaryStore::StartReadDictionary(slot, *first)) << c.count;
        }
        EXPECT_EQ(TextureNames(CTexDictionaryStore::GetDictionary(slot)).size(), c.firstStep) << c.count;
        {
            // The second stream starts at the first byte again and not where the first one
            // stopped, so the second step itself has to get past the textures already read. If it
            // did not, the names below would repeat.
            test::ReadStream second(bytes);
            ASSERT_TRUE(CTexDictionaryStore::FinishReadDictionary(slot, *second)) << c.count;
        }
        const std::vector<std::string> names = TextureNames(CTexDictionaryStore::GetDictionary(slot));
        ASSERT_EQ(names.size(), size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(names[size_t(i)], "tex" + std::to_string(i));
    }
}

TEST_F(TexDictionaryStoreTest, SecondStepOnlyFollowsItsOwnFirstStep)
{
    const std::vector<uint8_t> bytes = Dictionary(4);
    const int32_t a = CTexDictionaryStore::AddSlot("a");
    const int32_t b = CTexDictionaryStore::AddSlot("b");
    {
        test::ReadStream never(bytes);
        // No first step has been made for this slot, so there is nothing to go on with.
        EXPECT_FALSE(CTexDictionaryStore::FinishReadDictionary(a, *never));
    }
    {
        test::ReadStream first(bytes);
        ASSERT_TRUE(CTexDictionaryStore::StartReadDictionary(a, *first));
    }
    {
        test::ReadStream other(bytes);
        // The first step is pending for `a`. The same bytes are no help to `b`: what counts is the
        // slot the step was made for.
        EXPECT_FALSE(CTexDictionaryStore::FinishReadDictionary(b, *other));
    }
    // The partial dictionary was unloaded between the steps: nothing is read into a new one.
    CTexDictionaryStore::DestroyDictionary(a);
    // The slot holds a dictionary again, so a second step that looked only for one being present
    // would go on and add the later textures without the earlier ones.
    CTexDictionaryStore::CreateEmptyDictionary(a);
    {
        test::ReadStream late(bytes);
        EXPECT_FALSE(CTexDictionaryStore::FinishReadDictionary(a, *late));
    }
    EXPECT_TRUE(TextureNames(CTexDictionaryStore::GetDictionary(a)).empty());
}

// A damaged dictionary is refused as a whole, read in one step or in two; no texture of it
// stays alive (the fixture checks) and nothing is read past its chunk.
TEST_F(TexDictionaryStoreTest, RefusesDamagedDictionaries)
{
    struct Case
    {
        const char* what;
        // Changes the bytes of a sound five-texture dictionary in place. A plain function pointer
        // will do, as the lambdas capture nothing.
        void (*damage)(std::vector<uint8_t>& bytes);
    };
    // Most of the damage sits in the last texture, index 4. The first of two steps reads three
    // textures and does not reach it, so the second step has to refuse and also drop what the
    // first one loaded. A chunk size of 40 ends the texture 52 bytes in, before its format at 96,
    // and a level size of 0x10000 stands against 64 bytes of pixels.
    const Case cases[] = {
        {"count above the textures there", [](std::vector<uint8_t>& b) { WriteWord(b, kCountOffset, 7); }},
        {"count of four thousand million", [](std::vector<uint8_t>& b) { WriteWord(b, kCountOffset, 0xFFFFFFFFu); }},
        {"unknown raster format in the last texture",
         [](std::vector<uint8_t>& b) { WriteWord(b, TextureOffset(b, 4) + kFormatInTexture, 0x0700); }},
        {"level size past the texture's chunk",
         [](std::vector<uint8_t>& b) { WriteWord(b, TextureOffset(b, 4) + kLevelSizeInTexture, 0x10000); }},
        {"texture chunk cut short inside its dictionary",
         [](std::vector<uint8_t>& b) { WriteWord(b, TextureOffset(b, 4) + 4, 40); }},
        {"stream cut in the last texture", [](std::vector<uint8_t>& b) { b.resize(TextureOffset(b, 4) + 60); }},
        {"struct chunk shorter than the count",
         [](std::vector<uint8_t>& b) {
             // The struct header starts at 12, so its size is at 16, and the dictionary's own size
             // is at 4. The struct shrinks from 4 bytes to 2, bytes 26 and 27 of the count are
             // taken out, and the outer size drops by the same 2. The chunks still fit together,
             // and only the count is too short.
             WriteWord(b, 16, 2);
             b.erase(b.begin() + 26, b.begin() + 28);
             WriteWord(b, 4, ReadWord(b, 4) - 2);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Dictionary(5);
        c.damage(bytes);
        const int32_t whole = CTexDictionaryStore::AddSlot("whole");
        const int32_t split = CTexDictionaryStore::AddSlot("split");
        // Keeps what the refused reads print out of the test's output. The capture has to end
        // before the next round, as Google Test allows one at a time.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadWhole(whole, bytes)) << c.what;
        bool read = false;
        {
            test::ReadStream first(bytes);
            read = CTexDictionaryStore::StartReadDictionary(split, *first);
        }
        // Either step may be the one that refuses, depending on where the damage lies. `read`
        // stays true only if both accept the bytes.
        if (read) {
            test::ReadStream second(bytes);
            read = CTexDictionaryStore::FinishReadDictionary(split, *second);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(CTexDictionaryStore::GetDictionary(whole), nullptr) << c.what;
        EXPECT_EQ(CTexDictionaryStore::GetDictionary(split), nullptr) << c.what;
        // Counted before the slots are removed: RemoveSlot() destroys a dictionary that is still
        // held, which would hide one left behind.
        EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), 0) << c.what;
        CTexDictionaryStore::RemoveSlot(whole);
        CTexDictionaryStore::RemoveSlot(split);
    }
}

TEST_F(TexDictionaryStoreTest, CountBelowTheTexturesThereReadsThatMany)
{
    std::vector<uint8_t> bytes = Dictionary(5);
    // The count decides how many textures are read, even with more in the chunk: two of the five
    // here, and the rest are passed over without an error.
    WriteWord(bytes, kCountOffset, 2);
    const int32_t slot = CTexDictionaryStore::AddSlot("short");
    ASSERT_TRUE(ReadWhole(slot, bytes));
    EXPECT_EQ(TextureNames(CTexDictionaryStore::GetDictionary(slot)), (std::vector<std::string>{"tex0", "tex1"}));
}

// A dictionary that claims a texture more than it holds, followed in the same buffer by a native
// texture chunk of something else: the dictionary must not take that texture.
TEST_F(TexDictionaryStoreTest, NeverReadsTexturesPastItsOwnChunk)
{
    std::vector<uint8_t> bytes = Dictionary(2);
    WriteWord(bytes, kCountOffset, 3);
    const std::vector<uint8_t> other = Dictionary(1);
    const size_t texture = TextureOffset(other, 0);
    // TextureOffset(other, 1) is the end of the only texture, so one complete chunk is appended.
    // The dictionary's own size is left as it was, which puts the new chunk outside it. A reader
    // that went by the count alone would find a perfectly good third texture there.
    bytes.insert(bytes.end(), other.begin() + long(texture), other.begin() + long(TextureOffset(other, 1)));
    const int32_t whole = CTexDictionaryStore::AddSlot("whole");
    const int32_t split = CTexDictionaryStore::AddSlot("split");
    EXPECT_FALSE(ReadWhole(whole, bytes));
    {
        test::ReadStream first(bytes);
        // Half of the claimed three, rounded up, is two, and both are really there. The first step
        // therefore succeeds, and the second meets the end of the chunk and has to destroy those
        // two as well.
        ASSERT_TRUE(CTexDictionaryStore::StartReadDictionary(split, *first));
    }
    {
        test::ReadStream second(bytes);
        EXPECT_FALSE(CTexDictionaryStore::FinishReadDictionary(split, *second));
    }
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), 0);
}

TEST_F(TexDictionaryStoreTest, LoadsFromAFileNamedInAnyCase)
{
    test::TempFolder folder;
    folder.MakeFolder("models");
    const std::vector<uint8_t> bytes = Dictionary(3);
    folder.WriteFile("models/particle.txd", std::string(bytes.begin(), bytes.end()));
    const int32_t slot = CTexDictionaryStore::AddSlot("particle");
    // The file is stored in lower case with forward slashes and asked for in upper case with
    // backslashes. The part from folder.Path() keeps its spelling.
    EXPECT_TRUE(CTexDictionaryStore::LoadFromFile(slot, (folder.Path() + "\\MODELS\\PARTICLE.TXD").c_str()));
    EXPECT_EQ(TextureNames(CTexDictionaryStore::GetDictionary(slot)).size(), 3u);
    EXPECT_FALSE(CTexDictionaryStore::LoadFromFile(slot, folder.Path("models/missing.txd").c_str()));
    // A folder opens on some systems, but it is no dictionary; the one read before stays.
    EXPECT_FALSE(CTexDictionaryStore::LoadFromFile(slot, folder.Path("MODELS").c_str()));
    EXPECT_EQ(TextureNames(CTexDictionaryStore::GetDictionary(slot)).size(), 3u);
}

TEST_F(TexDictionaryStoreTest, EmptyDictionaryTakesThePlaceOfTheOldOne)
{
    const int32_t slot = CTexDictionaryStore::AddSlot("generic");
    ASSERT_TRUE(ReadWhole(slot, Dictionary(2)));
    // Creating over an occupied slot destroys what it held, so the two textures are gone without a
    // DestroyDictionary() call before it.
    CTexDictionaryStore::CreateEmptyDictionary(slot);
    ASSERT_NE(CTexDictionaryStore::GetDictionary(slot), nullptr);
    EXPECT_TRUE(TextureNames(CTexDictionaryStore::GetDictionary(slot)).empty());
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), 0);
    CTexDictionaryStore::DestroyDictionary(slot);
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr);
    // Destroying the dictionary empties the slot but does not free it: the name still leads to the
    // same number, and only RemoveSlot() gives that up.
    EXPECT_EQ(CTexDictionaryStore::FindSlot("generic"), slot);
}

// ---- the current dictionary ---------------------------------------------------------------------

TEST_F(TexDictionaryStoreTest, PushAndPopFrameAReadFromANamedDictionary)
{
    const int32_t generic = CTexDictionaryStore::AddSlot("generic");
    const int32_t menu = CTexDictionaryStore::AddSlot("menu");
    CTexDictionaryStore::CreateEmptyDictionary(generic);
    ASSERT_TRUE(ReadWhole(menu, Dictionary(2)));
    CTexDictionaryStore::MakeCurrent(generic);

    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(menu);
    // Texture lookup goes through the current dictionary and ignores case, so "TEX1" finds the
    // "tex1" of `menu`.
    kit::Texture* texture = kit::TextureRead("TEX1", nullptr);
    CTexDictionaryStore::PopCurrent();

    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->name, "tex1");
    kit::TextureDestroy(texture);
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), CTexDictionaryStore::GetDictionary(generic));
    // `generic` is empty, so the name that was found a moment ago is not found now. The pop has
    // changed where lookups go.
    EXPECT_EQ(kit::TextureRead("tex1", nullptr), nullptr);

    // The remembered place is forgotten by the pop.
    CTexDictionaryStore::PopCurrent();
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
}

TEST_F(TexDictionaryStoreTest, PopWithoutPushMakesNoDictionaryCurrent)
{
    const int32_t slot = CTexDictionaryStore::AddSlot("generic");
    CTexDictionaryStore::CreateEmptyDictionary(slot);
    CTexDictionaryStore::MakeCurrent(slot);
    // With nothing remembered, the pop clears the current dictionary and does not leave the
    // present one in place.
    CTexDictionaryStore::PopCurrent();
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
}

TEST_F(TexDictionaryStoreTest, PopAfterTheRememberedDictionaryWasDestroyedMakesNoneCurrent)
{
    const int32_t splash = CTexDictionaryStore::AddSlot("splash");
    const int32_t menu = CTexDictionaryStore::AddSlot("menu");
    CTexDictionaryStore::CreateEmptyDictionary(splash);
    CTexDictionaryStore::CreateEmptyDictionary(menu);
    CTexDictionaryStore::MakeCurrent(splash);
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(menu);
    // The remembered dictionary goes away between push and pop. The pop must not bring back a
    // pointer to it, and it does not stay with `menu` either.
    CTexDictionaryStore::DestroyDictionary(splash);
    CTexDictionaryStore::PopCurrent();
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
}

TEST_F(TexDictionaryStoreTest, MakeCurrentOfASlotWithoutDictionaryMakesNoneCurrent)
{
    const int32_t full = CTexDictionaryStore::AddSlot("full");
    const int32_t empty = CTexDictionaryStore::AddSlot("empty");
    CTexDictionaryStore::CreateEmptyDictionary(full);
    CTexDictionaryStore::MakeCurrent(full);
    // The slot is valid but holds nothing. The switch still happens, so later lookups cannot go on
    // finding textures in `full`.
    CTexDictionaryStore::MakeCurrent(empty);
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
}

}  // namespace
