#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/os/Files.h"
#include "support/TempFolder.h"

namespace {

TEST(OsPaths, NormalFormReadsBackslashAsSlashAndDropsRepeats)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"DATA\\DEFAULT.DAT", "DATA/DEFAULT.DAT"},
        {"models/txd.img", "models/txd.img"},
        {"\\MODELS\\", "/MODELS/"},
        {"DATA\\\\COLL//\\x.col", "DATA/COLL/x.col"},
        {"a\\./..\\B", "a/./../B"},
        {"/abs\\Mixed/Case", "/abs/Mixed/Case"},
        {"\\\\", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::NormalisePath(c.in), c.out) << '"' << c.in << '"';
}

class OsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.Path().empty());
        temp.MakeFolder("data/coll");
        temp.MakeFolder("Models");
        temp.MakeFolder("dup");
        temp.WriteFile("data/default.dat", "level\n");
        temp.WriteFile("Models/TXD.img", "img");
        temp.WriteFile("dup/Readme", "mixed");
        temp.WriteFile("dup/README", "upper");
    }

    test::TempFolder temp;
};

TEST_F(OsFiles, ResolutionMatchesEachMissingComponentIgnoringCase)
{
    const std::string root = temp.Path();
    struct Case
    {
        const char* in;
        std::string out;
    } cases[] = {
        {"\\DATA\\DEFAULT.DAT", root + "/data/default.dat"},
        {"/data/default.dat", root + "/data/default.dat"},
        {"\\models\\txd.IMG", root + "/Models/TXD.img"},
        {"\\Data\\COLL\\", root + "/data/coll/"},
        {"\\DATA\\..\\MODELS\\txd.img", root + "/data/../Models/TXD.img"},
        // An exact name wins; otherwise the smallest of several matches is taken.
        {"\\dup\\Readme", root + "/dup/Readme"},
        {"\\dup\\readme", root + "/dup/README"},
        // What does not exist keeps the caller's spelling, below a missing folder too.
        {"\\DATA\\NEW.DAT", root + "/data/NEW.DAT"},
        {"\\NOPE\\Deeper\\File.Txt", root + "/NOPE/Deeper/File.Txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::ResolvePath(root + c.in), c.out) << c.in;

    // Relative paths resolve against the current folder.
    ASSERT_TRUE(os::SetCurrentFolder(root.c_str()));
    EXPECT_EQ(os::ResolvePath("DATA\\DEFAULT.DAT"), "data/default.dat");
    EXPECT_EQ(os::ResolvePath(".\\Data\\Default.Dat"), "./data/default.dat");
}

// The folders read for matching without regard to case are kept while they stay as they were;
// whatever changes a folder afterwards, through this layer or beside it, is seen at once, and a
// folder is never taken for another of the same relative path or spelling.
TEST_F(OsFiles, ResolutionFollowsEveryChangeToTheFoldersItRead)
{
    const std::string root = temp.Path();
    temp.MakeFolder("settled");
    temp.MakeFolder("other/Sub");
    temp.MakeFolder("again/SUB");
    temp.WriteFile("settled/Alpha.txt", "a");
    temp.WriteFile("other/Sub/One.dat", "1");
    temp.WriteFile("again/SUB/ONE.DAT", "2");
    // Folders last changed a while ago are the ones whose names are kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(os::ResolvePath(root + "/SETTLED/alpha.TXT"), root + "/settled/Alpha.txt");

    // Changes made beside this layer: a new name, a name changed in case only, a removal.
    temp.WriteFile("settled/Beta.txt", "b");
    EXPECT_EQ(os::ResolvePath(root + "/settled/BETA.txt"), root + "/settled/Beta.txt");
    ASSERT_EQ(std::rename((root + "/settled/Alpha.txt").c_str(), (root + "/settled/ALPHA.TXT").c_str()), 0);
    EXPECT_EQ(os::ResolvePath(root + "/settled/alpha.txt"), root + "/settled/ALPHA.TXT");
    ASSERT_EQ(std::remove((root + "/settled/Beta.txt").c_str()), 0);
    EXPECT_EQ(os::ResolvePath(root + "/settled/beta.TXT"), root + "/settled/beta.TXT");
    // And through it.
    os::CloseFile(os::OpenFile((root + "/settled/gamma.txt").c_str(), "wb"));
    EXPECT_EQ(os::ResolvePath(root + "/SETTLED/GAMMA.TXT"), root + "/settled/gamma.txt");
    ASSERT_TRUE(os::RenameFile((root + "/settled/gamma.txt").c_str(), (root + "/settled/Delta.txt").c_str()));
    EXPECT_EQ(os::ResolvePath(root + "/settled/DELTA.txt"), root + "/settled/Delta.txt");

    // A folder put in the place of another is read for itself.
    ASSERT_EQ(std::rename((root + "/settled").c_str(), (root + "/gone").c_str()), 0);
    temp.MakeFolder("Settled");
    temp.WriteFile("Settled/Alpha.Txt", "new");
    EXPECT_EQ(os::ResolvePath(root + "/SETTLED/ALPHA.TXT"), root + "/Settled/Alpha.Txt");

    // The same relative path from two current folders names two folders.
    ASSERT_TRUE(os::SetCurrentFolder((root + "/other").c_str()));
    EXPECT_EQ(os::ResolvePath("SUB\\one.dat"), "Sub/One.dat");
    ASSERT_TRUE(os::SetCurrentFolder((root + "/again").c_str()));
    EXPECT_EQ(os::ResolvePath("SUB\\one.dat"), "SUB/ONE.DAT");
    ASSERT_TRUE(os::SetCurrentFolder((root + "/other").c_str()));
    os::File* file = os::OpenFile("sub\\ONE.DAT", "rb");
    ASSERT_NE(file, nullptr);
    char byte = 0;
    EXPECT_EQ(os::ReadFile(file, &byte, 1), 1u);
    EXPECT_EQ(byte, '1');
    os::CloseFile(file);
}

TEST_F(OsFiles, OpensThroughTheResolvedPath)
{
    os::File* file = os::OpenFile(temp.Path("DATA\\DEFAULT.DAT").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char text[16] = {};
    EXPECT_EQ(os::ReadFile(file, text, sizeof(text)), 6u);
    EXPECT_STREQ(text, "level\n");
    EXPECT_EQ(os::CloseFile(file), 0);

    EXPECT_EQ(os::OpenFile(temp.Path("DATA\\MISSING.DAT").c_str(), "rb"), nullptr);
    EXPECT_EQ(os::OpenFile(temp.Path("NOFOLDER\\X.DAT").c_str(), "wb"), nullptr);
}

TEST_F(OsFiles, TextModeReadsCrLfAsLfAndBinaryModeReadsBytes)
{
    const std::string bytes = "one\r\ntwo\rthree\r\n\r\nend\r";
    temp.WriteFile("text.txt", bytes);
    const std::string path = temp.Path("TEXT.TXT");
    const std::string asText = "one\ntwo\rthree\n\nend\r";

    struct Case
    {
        const char* mode;
        const std::string& expected;
    } cases[] = {{"r", asText}, {"rt", asText}, {"rb", bytes}};
    for (const Case& c : cases) {
        // Whole, and one byte at a time so that every CR falls at the end of a read.
        for (size_t chunk : {size_t(64), size_t(1)}) {
            os::File* file = os::OpenFile(path.c_str(), c.mode);
            ASSERT_NE(file, nullptr);
            std::string got;
            char buffer[64];
            while (size_t n = os::ReadFile(file, buffer, chunk))
                got.append(buffer, n);
            EXPECT_EQ(got, c.expected) << c.mode << " in reads of " << chunk;
            os::CloseFile(file);
        }
    }

    os::File* file = os::OpenFile(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    std::string lines;
    while (os::ReadFileLine(file, line, sizeof(line)))
        lines += std::string("[") + line + "]";
    EXPECT_EQ(lines, "[one\n][two\rthree\n][\n][end\r]");
    os::CloseFile(file);

    // In binary mode the lines keep their bytes; at the end nothing is left in the buffer.
    file = os::OpenFile(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    lines.clear();
    while (os::ReadFileLine(file, line, sizeof(line)))
        lines += std::string("[") + line + "]";
    EXPECT_EQ(lines, "[one\r\n][two\rthree\r\n][\r\n][end\r]");
    EXPECT_STREQ(line, "");
    os::CloseFile(file);
}

TEST_F(OsFiles, ALineLongerThanTheBufferComesInPieces)
{
    temp.WriteFile("long.txt", "abcdefgh\n");
    os::File* file = os::OpenFile(temp.Path("long.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[4];
    std::string pieces;
    while (os::ReadFileLine(file, line, sizeof(line)))
        pieces += std::string("[") + line + "]";
    EXPECT_EQ(pieces, "[abc][def][gh\n]");
    EXPECT_FALSE(os::ReadFileLine(file, line, 1));
    os::CloseFile(file);
}

TEST_F(OsFiles, WriteSeekTellAndSize)
{
    const std::string path = temp.Path("out.bin");
    os::File* file = os::OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(os::WriteFile(file, "0123456789", 10), 10u);
    EXPECT_EQ(os::GetFileSize(file), 10);
    EXPECT_EQ(os::TellFile(file), 10);
    EXPECT_FALSE(os::GetFileError(file));
    // Reading a file opened only for writing fails and sets its error flag.
    char c;
    EXPECT_EQ(os::ReadFile(file, &c, 1), 0u);
    EXPECT_TRUE(os::GetFileError(file));
    EXPECT_EQ(os::CloseFile(file), 0);
    EXPECT_EQ(temp.ReadFile("out.bin"), "0123456789");

    file = os::OpenFile(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    struct Case
    {
        int64_t offset;
        int origin;
        bool moved;
        int64_t position;
    } cases[] = {{4, 0, true, 4}, {2, 1, true, 6}, {-3, 2, true, 7}, {-1, 0, false, 7}, {0, 3, false, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(os::SeekFile(file, c.offset, c.origin), c.moved) << c.offset << " from " << c.origin;
        EXPECT_EQ(os::TellFile(file), c.position);
    }
    EXPECT_EQ(os::ReadFile(file, &c, 1), 1u);
    EXPECT_EQ(c, '7');
    os::CloseFile(file);
}

TEST(OsFilesNull, ANullFileIsRefusedEverywhere)
{
    char buffer[4];
    EXPECT_EQ(os::ReadFile(nullptr, buffer, 4), 0u);
    EXPECT_EQ(os::WriteFile(nullptr, buffer, 4), 0u);
    EXPECT_FALSE(os::ReadFileLine(nullptr, buffer, 4));
    EXPECT_FALSE(os::SeekFile(nullptr, 0, 0));
    EXPECT_EQ(os::TellFile(nullptr), -1);
    EXPECT_EQ(os::GetFileSize(nullptr), -1);
    EXPECT_FALSE(os::GetFileError(nullptr));
    EXPECT_EQ(os::CloseFile(nullptr), 0);
}

TEST_F(OsFiles, FoldersAreFoundIgnoringCaseAndCreated)
{
    EXPECT_TRUE(os::FolderExists(temp.Path("DATA\\COLL").c_str()));
    EXPECT_FALSE(os::FolderExists(temp.Path("DATA\\DEFAULT.DAT").c_str()));
    EXPECT_FALSE(os::FolderExists(temp.Path("USER").c_str()));

    EXPECT_TRUE(os::CreateFolder(temp.Path("USER").c_str()));
    EXPECT_TRUE(os::CreateFolder(temp.Path("user").c_str()));  // already there under another case
    EXPECT_TRUE(os::FolderExists(temp.Path("User").c_str()));
    EXPECT_FALSE(os::CreateFolder(temp.Path("NOPE\\DEEPER").c_str()));

    ASSERT_TRUE(os::SetCurrentFolder(temp.Path("Data\\Coll").c_str()));
    EXPECT_EQ(os::GetCurrentFolder(), temp.Path("data/coll"));
    EXPECT_FALSE(os::SetCurrentFolder(temp.Path("NOPE").c_str()));
    EXPECT_EQ(os::GetCurrentFolder(), temp.Path("data/coll"));
}

}  // namespace
