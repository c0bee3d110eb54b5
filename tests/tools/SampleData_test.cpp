// The sample data builder itself: the same bytes on every run, within its size, and folders that
// the game finds without regard to case kept to one spelling.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "sampledata/SampleData.h"
#include "support/TempFolder.h"

namespace {

// Every file below the folder by its path relative to it, with its bytes.
std::map<std::string, std::string> Contents(const test::TempFolder& folder, const std::string& root)
{
    // Keyed by relative path with forward slashes, so two folders with different roots can be
    // compared entry by entry.
    std::map<std::string, std::string> files;
    const std::filesystem::path base(folder.Path(root));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
        if (entry.is_regular_file()) {
            const std::string relative = std::filesystem::relative(entry.path(), base).generic_string();
            files[relative] = folder.ReadFile(root + "/" + relative);
        }
    return files;
}

// Builds the sample twice in separate folders and compares them file by file. Equal counts
// together with every path of the first found in the second mean that both hold the same set of
// files.
TEST(SampleData, TwoBuildsWriteTheSameBytesWithinTwentyMegabytes)
{
    test::TempFolder folder;
    std::string error;
    ASSERT_TRUE(sample::BuildSampleFolder(folder.Path("first"), &error)) << error;
    ASSERT_TRUE(sample::BuildSampleFolder(folder.Path("second"), &error)) << error;
    const auto first = Contents(folder, "first");
    const auto second = Contents(folder, "second");
    // Without this, two empty folders would pass as equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    size_t total = 0;
    for (const auto& [path, bytes] : first) {
        const auto twin = second.find(path);
        ASSERT_NE(twin, second.end()) << path;
        // Compared inside EXPECT_TRUE so that a failure prints the path and not the files' bytes.
        EXPECT_TRUE(twin->second == bytes) << path;
        total += bytes.size();
    }
    // The limit is 20 * 1048576 = 20971520 bytes, for one build and not for both.
    EXPECT_LT(total, size_t(20) << 20);
}

// The first write fixes the spelling "models/coll"; later paths that differ only in case must land
// in the same folders. A part not seen before, such as "GENERIC", keeps the spelling it arrives
// with.
TEST(SampleData, FolderNamesKeepTheSpellingTheyWereFirstGiven)
{
    test::TempFolder folder;
    sample::SampleFolder out(folder.Path("game"));
    out.Write("models/coll/a.col", "a");
    out.Write("MODELS/COLL/B.COL", "b");
    out.Write("Models/GENERIC/c.dff", "c");
    EXPECT_FALSE(out.Failed()) << out.Failure();
    EXPECT_EQ(out.Resolve("MODELS/Coll/x"), "models/coll/x");
    // Only the folders take the earlier spelling: the file name "B.COL" stays in capitals.
    EXPECT_EQ(folder.ReadFile("game/models/coll/B.COL"), "b");
    EXPECT_EQ(folder.ReadFile("game/models/GENERIC/c.dff"), "c");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("game/MODELS")));
    // Three writes of one byte each.
    EXPECT_EQ(out.BytesWritten(), 3u);
}

// "plain" is a regular file, so no folder can be made below it. The build must return false and
// also give a reason in the error text.
TEST(SampleData, AFolderThatCannotBeMadeFailsTheBuild)
{
    test::TempFolder folder;
    folder.WriteFile("plain", "a file where the folder should go");
    std::string error;
    EXPECT_FALSE(sample::BuildSampleFolder(folder.Path("plain/game"), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
