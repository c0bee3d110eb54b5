/*
 * Tests the directory of an image archive, which maps a file name to a start sector and a length
 * in sectors, and the packing of archive number and sector into one 32-bit position. The fixture
 * writes a small archive and its directory into a temporary folder. The tests read that directory
 * back, or raw entries made by hand, and then look entries up, add to them and write them out
 * again. Lengths and names at their limits get special attention.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/FileAccess.h"
#include "loading/ImageDirectory.h"
#include "loading/ImagePosition.h"
#include "platform/os/Files.h"
#include "support/ArchiveWriter.h"
#include "support/TempFolder.h"

namespace {

using test::ArchiveWriter;

class ImageDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("models");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path().c_str()));
        CFileAccess::Initialise();
        // With sectors of 2048 bytes, 3000 bytes take two sectors, 100 take one and 4096 exactly
        // two, so the three files start at sectors 0, 2 and 3.
        mArchive.Add("bank.dff", ArchiveWriter::Pattern(3000, 1));
        mArchive.Add("bank.txd", ArchiveWriter::Pattern(100, 2));
        mArchive.Add("lamppost.dff", ArchiveWriter::Pattern(4096, 3));
        ASSERT_TRUE(mArchive.Write(mTemp.Path("models/krv3.img"), mTemp.Path("models/krv3.dir")));
    }

    test::TempFolder mTemp;
    ArchiveWriter mArchive;
};

TEST_F(ImageDirectoryTest, ReadsEveryEntryOfTheFileInOrder)
{
    CImageDirectory directory(16);
    // The fixture wrote this file in small letters with a forward slash; capitals and a backslash
    // must still open it.
    ASSERT_TRUE(directory.ReadFile("MODELS\\KRV3.DIR"));
    ASSERT_EQ(directory.GetCount(), 3);
    const struct
    {
        const char* name;
        uint32_t sector;
        uint32_t sectors;
    } expected[] = {{"bank.dff", 0, 2}, {"bank.txd", 2, 1}, {"lamppost.dff", 3, 2}};
    for (int i = 0; i < 3; ++i) {
        const CDirectoryEntry* entry = directory.GetEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetName(), expected[i].name);
        EXPECT_EQ(entry->sector, expected[i].sector);
        EXPECT_EQ(entry->sizeInSectors, expected[i].sectors);
    }
    EXPECT_EQ(directory.GetEntry(3), nullptr);
    EXPECT_EQ(directory.GetEntry(-1), nullptr);
}

TEST_F(ImageDirectoryTest, FieldsAreLittleEndianAtTheirOffsets)
{
    // Each byte of the two numbers has a value of its own, so a swapped byte order or swapped
    // fields would show: the sector is stored as 01 02 03 04.
    const std::string bytes = ArchiveWriter::RawEntry(0x04030201u, 0x0A090807u, std::string("abc\0", 4));
    mTemp.WriteFile("models/one.dir", bytes);
    CImageDirectory directory(1);
    ASSERT_TRUE(directory.ReadFile("models/one.dir"));
    ASSERT_EQ(directory.GetCount(), 1);
    EXPECT_EQ(directory.GetEntry(0)->sector, 0x04030201u);
    EXPECT_EQ(directory.GetEntry(0)->sizeInSectors, 0x0A090807u);
    EXPECT_EQ(directory.GetEntry(0)->GetName(), "abc");
}

TEST_F(ImageDirectoryTest, FindEntryIgnoresLetterCaseAndLeavesOutputsOnAMiss)
{
    CImageDirectory directory(16);
    ASSERT_TRUE(directory.ReadFile("models/krv3.dir"));
    // The last three names are misses: a bare prefix, a trailing blank and an empty name. For
    // these the outputs must keep their starting values, 77 and 88.
    struct Case
    {
        const char* name;
        bool found;
        uint32_t sector;
        uint32_t sectors;
    } cases[] = {
        {"LAMPPOST.DFF", true, 3, 2}, {"Bank.Txd", true, 2, 1},     {"bank.dff", true, 0, 2},
        {"bank", false, 77, 88},      {"bank.dff ", false, 77, 88}, {"", false, 77, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t sector = 77;
        uint32_t sectors = 88;
        EXPECT_EQ(directory.FindEntry(c.name, sector, sectors), c.found);
        EXPECT_EQ(sector, c.sector);
        EXPECT_EQ(sectors, c.sectors);
    }
}

// Bad directories: a name that fills its field with no terminator, and a file whose length is
// not a whole number of entries. Neither is read past its 24 or 32 bytes.
TEST_F(ImageDirectoryTest, AnUnterminatedNameStaysWithinItsFieldAndAPartialEntryIsIgnored)
{
    // An entry has 32 bytes: two 4-byte numbers and a 24-byte name. This name leaves no room for a
    // terminator, so reading has to stop at the field's end.
    const std::string full(24, 'N');
    std::string bytes = ArchiveWriter::RawEntry(5, 1, full);
    bytes += ArchiveWriter::RawEntry(6, 2, std::string("next.dff\0", 9));
    bytes += std::string(20, 'Z');  // the start of an entry that never ends
    mTemp.WriteFile("models/bad.dir", bytes);

    CImageDirectory directory(8);
    ASSERT_TRUE(directory.ReadFile("models/bad.dir"));
    ASSERT_EQ(directory.GetCount(), 2);
    EXPECT_EQ(directory.GetEntry(0)->GetName(), full);
    EXPECT_EQ(directory.GetEntry(1)->GetName(), "next.dff");
    uint32_t sector = 0;
    uint32_t sectors = 0;
    EXPECT_TRUE(directory.FindEntry(std::string(24, 'n').c_str(), sector, sectors));
    EXPECT_EQ(sector, 5u);
    // A search that compared just the first 24 characters would take this 32-character name for
    // the first entry.
    EXPECT_FALSE(directory.FindEntry((full + "next.dff").c_str(), sector, sectors));
    EXPECT_EQ(sector, 5u);
}

TEST_F(ImageDirectoryTest, AFullDirectoryRefusesFurtherEntries)
{
    CImageDirectory directory(2);
    // The file has three entries and the directory room for two. The read still succeeds and keeps
    // the first two; the third, lamppost.dff, is dropped.
    ASSERT_TRUE(directory.ReadFile("models/krv3.dir"));
    EXPECT_EQ(directory.GetCount(), 2);
    CDirectoryEntry extra;
    extra.SetName("extra.dff");
    EXPECT_FALSE(directory.AddEntry(extra));
    EXPECT_EQ(directory.GetCount(), 2);
    uint32_t sector = 0;
    uint32_t sectors = 0;
    EXPECT_FALSE(directory.FindEntry("lamppost.dff", sector, sectors));
    EXPECT_FALSE(directory.FindEntry("extra.dff", sector, sectors));
}

TEST_F(ImageDirectoryTest, AMissingFileGivesNoEntries)
{
    CImageDirectory directory(4);
    EXPECT_FALSE(directory.ReadFile("models/none.dir"));
    EXPECT_EQ(directory.GetCount(), 0);
}

TEST_F(ImageDirectoryTest, WriteFileWritesTheEntriesAsTheyAreRead)
{
    CImageDirectory directory(4);
    for (const ArchiveWriter::Entry& source : mArchive.Entries()) {
        CDirectoryEntry entry;
        entry.sector = source.sector;
        entry.sizeInSectors = source.sizeInSectors;
        entry.SetName(source.name);
        ASSERT_TRUE(directory.AddEntry(entry));
    }
    ASSERT_TRUE(directory.WriteFile("models/txd.dir"));
    // The files are compared byte for byte, so the unused end of each name field has to match too.
    EXPECT_EQ(mTemp.ReadFile("models/txd.dir"), mArchive.DirectoryBytes());

    // An empty directory writes an empty file; a folder that does not exist cannot be written.
    CImageDirectory empty(4);
    ASSERT_TRUE(empty.WriteFile("models/empty.dir"));
    EXPECT_EQ(mTemp.ReadFile("models/empty.dir"), "");
    EXPECT_FALSE(directory.WriteFile("nowhere/txd.dir"));
}

TEST_F(ImageDirectoryTest, SetNameCutsAtTheField)
{
    CDirectoryEntry entry;
    entry.SetName("a_name_that_is_much_longer_than_the_field.dff");
    EXPECT_EQ(entry.GetName(), "a_name_that_is_much_long");
    // The second name is shorter than the first, and nothing of the longer one may show behind it.
    entry.SetName("short");
    EXPECT_EQ(entry.GetName(), "short");
}

TEST(ImagePosition, PacksTheArchiveAboveA24BitSector)
{
    uint32_t position = 0;
    ASSERT_TRUE(MakeImagePosition(1, 5, position));
    EXPECT_EQ(position, (1u << 24) | 5u);
    EXPECT_EQ(GetImageOfPosition(position), 1u);
    EXPECT_EQ(GetSectorOfPosition(position), 5u);
    // The largest values that fit: archive 7 and sector 2^24 - 1. One more of either is among the
    // refused cases below.
    ASSERT_TRUE(MakeImagePosition(7, 0xFFFFFF, position));
    EXPECT_EQ(position, 0x07FFFFFFu);

    // A sector of 2^24 or more would spill into the archive number; it is refused.
    struct Case
    {
        int32_t image;
        uint32_t sector;
    } refused[] = {{0, 1u << 24}, {2, 0xFFFFFFFFu}, {8, 0}, {-1, 0}};
    for (const Case& c : refused) {
        uint32_t untouched = 123;
        EXPECT_FALSE(MakeImagePosition(c.image, c.sector, untouched)) << c.image << " " << c.sector;
        EXPECT_EQ(untouched, 123u);
    }
}

}  // namespace
