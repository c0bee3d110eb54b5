/*
 * Exercises the game's file layer against a real temporary folder: moving between folders, loading
 * whole files, seeking, and reading lines. Each test begins with the process inside the temporary
 * game folder, which Initialise takes as the root. Folder changes are checked twice, as the
 * backslashed text the game sees and as the folder the system is really in. Because the current
 * folder and the user folder are shared state, SetUp sets both again before every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "platform/os/Files.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

// A game folder whose names are in lower case on disc while the game asks for them in capitals.
class FileAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("game/data/coll");
        mTemp.MakeFolder("game/models");
        mTemp.MakeFolder("game/txd");
        mTemp.MakeFolder("user");
        mTemp.WriteFile("game/data/default.dat", "IDE DATA\\DEFAULT.IDE\r\n");
        mTemp.WriteFile("game/data/coll/city.col", "COLL");
        mTemp.WriteFile("game/models/txd.dir", "DIR");
        // Must come before Initialise, which takes the current folder as its root.
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path("game").c_str()));
        CFileAccess::Initialise();
        // Forgets a user folder that an earlier test may have set.
        CFileAccess::SetUserFilesFolder(nullptr);
    }

    // The file of n bytes whose byte i is i * 7 + 3, modulo 256.
    static std::string Pattern(size_t n)
    {
        // As 7 is odd, any 256 bytes in a row hold every value once, so a lost or shifted byte
        // shows up in a comparison.
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        return bytes;
    }

    test::TempFolder mTemp;
};

TEST_F(FileAccessTest, TheRootIsTheStartingFolder)
{
    EXPECT_EQ(CFileAccess::GetRootDir(), mTemp.Path("game") + "\\");
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

TEST_F(FileAccessTest, SetDirIsRelativeToTheRoot)
{
    const std::string root = CFileAccess::GetRootDir();
    struct Case
    {
        const char* path;
        std::string text;
        std::string folder;
    } cases[] = {
        {"DATA", root + "DATA\\", mTemp.Path("game/data")},
        {"TXD\\", root + "TXD\\", mTemp.Path("game/txd")},
        {"DATA\\COLL", root + "DATA\\COLL\\", mTemp.Path("game/data/coll")},
        {"", root, mTemp.Path("game")},
    };
    for (const Case& c : cases) {
        // Starts from another folder, so a path wrongly joined to the current one would give
        // MODELS\DATA. The text keeps the caller's capitals and ends in one backslash whether or
        // not the path had one.
        CFileAccess::SetDir("MODELS");
        CFileAccess::SetDir(c.path);
        EXPECT_EQ(CFileAccess::GetCurrentDir(), c.text) << '"' << c.path << '"';
        EXPECT_EQ(os::GetCurrentFolder(), c.folder) << '"' << c.path << '"';
    }
}

TEST_F(FileAccessTest, ChangeDirFromTheRootOrFromTheCurrentFolder)
{
    const std::string root = CFileAccess::GetRootDir();
    CFileAccess::SetDir("DATA");
    // A leading backslash starts again from the root, so this leaves DATA instead of looking for
    // MODELS inside it.
    CFileAccess::ChangeDir("\\MODELS");
    EXPECT_EQ(CFileAccess::GetCurrentDir(), root + "MODELS\\");
    EXPECT_EQ(os::GetCurrentFolder(), mTemp.Path("game/models"));

    CFileAccess::SetDir("DATA");
    // Without a leading backslash the path is added to the current folder, here DATA.
    CFileAccess::ChangeDir("COLL\\");
    EXPECT_EQ(CFileAccess::GetCurrentDir(), root + "DATA\\COLL\\");
    EXPECT_EQ(os::GetCurrentFolder(), mTemp.Path("game/data/coll"));
    // The bare name is found in the folder just entered. The temporary vector lives until the end
    // of the full expression, so its buffer outlasts the call.
    EXPECT_EQ(CFileAccess::LoadFile("CITY.COL", std::vector<char>(16).data(), 16, "rb"), 4);

    CFileAccess::ChangeDir("\\");
    EXPECT_EQ(CFileAccess::GetCurrentDir(), root);
    EXPECT_EQ(os::GetCurrentFolder(), mTemp.Path("game"));
}

TEST_F(FileAccessTest, TheUserFilesFolderOnceItIsKnown)
{
    CFileAccess::SetDir("DATA");
    CFileAccess::SetDirToUserFiles();  // not known yet: nothing moves
    EXPECT_EQ(os::GetCurrentFolder(), mTemp.Path("game/data"));

    CFileAccess::SetUserFilesFolder(mTemp.Path("user").c_str());
    CFileAccess::SetDirToUserFiles();
    EXPECT_EQ(os::GetCurrentFolder(), mTemp.Path("user"));
    os::File* file = CFileAccess::OpenFileForWriting("krv3.set");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CFileAccess::Write(file, "set", 3), 3u);
    EXPECT_EQ(CFileAccess::CloseFile(file), 0);
    EXPECT_EQ(mTemp.ReadFile("user/krv3.set"), "set");

    // An empty path leads back to the game root even from the user folder, which lies outside it.
    CFileAccess::SetDir("");
    EXPECT_EQ(os::GetCurrentFolder(), mTemp.Path("game"));
}

TEST_F(FileAccessTest, LoadFileReadsWholeFilesOfAnyLength)
{
    // Around the 16384-byte block: the exact multiples end on an empty read.
    for (size_t length : {size_t(0), size_t(1), size_t(16383), size_t(16384), size_t(16385), size_t(32768)}) {
        const std::string bytes = Pattern(length);
        mTemp.WriteFile("game/data/blob.bin", bytes);
        // Larger than the longest file plus its NUL, and filled with a marker so that stray writes
        // can be seen.
        std::vector<char> buffer(40000, '\x55');
        CFileAccess::SetDir("DATA");
        ASSERT_EQ(CFileAccess::LoadFile("BLOB.BIN", buffer.data(), int32_t(buffer.size()), "rb"), int32_t(length));
        EXPECT_EQ(std::string(buffer.data(), length), bytes) << length;
        // The returned length leaves out the terminating NUL, which is written straight after the
        // data; the byte beyond it stays untouched.
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_EQ(buffer[length + 1], '\x55');
    }
}

TEST_F(FileAccessTest, LoadFileNeverWritesPastItsBuffer)
{
    struct Case
    {
        size_t fileLength;
        // The size counts the NUL, so at most size - 1 bytes are loaded: 100 gives 99, and 1
        // leaves room for the NUL alone.
        int32_t size;
        int32_t expected;
        bool cut;
    } cases[] = {
        {16384, 16385, 16384, false},  // exactly fits with its NUL
        {16384, 16384, 16383, true},   // one byte short of the NUL
        {20000, 16385, 16384, true},  {20000, 100, 99, true}, {5, 1, 0, true},
    };
    for (const Case& c : cases) {
        const std::string bytes = Pattern(c.fileLength);
        mTemp.WriteFile("game/data/blob.bin", bytes);
        // The 64 extra bytes are a guard zone past the size that LoadFile is told.
        std::vector<char> buffer(c.size + 64, '\x55');
        test::TraceCapture capture;
        CFileAccess::SetDir("DATA");
        ASSERT_EQ(CFileAccess::LoadFile("blob.bin", buffer.data(), c.size, "rb"), c.expected) << c.fileLength;
        EXPECT_EQ(std::string(buffer.data(), c.expected), bytes.substr(0, c.expected));
        EXPECT_EQ(buffer[c.expected], '\0');
        for (size_t i = c.size; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '\x55') << "written at " << i << " of a buffer of " << c.size;
        // A cut file leaves exactly one trace, and a file that fits leaves none.
        EXPECT_EQ(capture.Traces().size(), c.cut ? 1u : 0u) << c.fileLength << " into " << c.size;
    }

    // With size 0 there is no room even for the NUL, so the call fails with -1 and writes nothing.
    char none[1] = {'\x55'};
    EXPECT_EQ(CFileAccess::LoadFile("blob.bin", none, 0, "rb"), -1);
    EXPECT_EQ(none[0], '\x55');
}

TEST_F(FileAccessTest, LoadFileFindsNamesIgnoringCaseAndReadsTextAsText)
{
    char buffer[64];
    EXPECT_EQ(CFileAccess::LoadFile("DATA\\DEFAULT.DAT", buffer, sizeof(buffer), "rb"), 22);
    // Text mode turns the CR LF into a single LF, hence 21 characters instead of 22.
    EXPECT_EQ(CFileAccess::LoadFile("DATA\\DEFAULT.DAT", buffer, sizeof(buffer), "r"), 21);
    EXPECT_STREQ(buffer, "IDE DATA\\DEFAULT.IDE\n");
    EXPECT_EQ(CFileAccess::LoadFile("Models\\TXD.DIR", buffer, sizeof(buffer), "rb"), 3);

    // A missing file gives -1, which keeps it apart from an empty one, whose length is 0.
    EXPECT_EQ(CFileAccess::LoadFile("DATA\\MISSING.DAT", buffer, sizeof(buffer), "rb"), -1);
    EXPECT_EQ(CFileAccess::LoadFile("NOFOLDER\\DEFAULT.DAT", buffer, sizeof(buffer), "rb"), -1);
    EXPECT_EQ(CFileAccess::OpenFile("DATA\\MISSING.DAT", "rb"), nullptr);
    // Opening for writing doesn't create the folder that is missing from the path.
    EXPECT_EQ(CFileAccess::OpenFileForWriting("NOFOLDER\\NEW.DAT"), nullptr);
}

TEST_F(FileAccessTest, SeekAnswersTrueWhenItFails)
{
    os::File* file = CFileAccess::OpenFile("DATA\\COLL\\CITY.COL", "rb");
    ASSERT_NE(file, nullptr);
    char c = 0;
    // The origins are 0 for the start, 1 for the current position and 2 for the end. Offset 2 in
    // "COLL" is the first L.
    EXPECT_FALSE(CFileAccess::Seek(file, 2, 0));
    EXPECT_EQ(CFileAccess::Read(file, &c, 1), 1u);
    EXPECT_EQ(c, 'L');
    EXPECT_FALSE(CFileAccess::Seek(file, -4, 2));
    EXPECT_EQ(CFileAccess::Read(file, &c, 1), 1u);
    EXPECT_EQ(c, 'C');
    // The read of C left the position at 1, so one step further reaches the L at 2.
    EXPECT_FALSE(CFileAccess::Seek(file, 1, 1));
    EXPECT_EQ(CFileAccess::Read(file, &c, 1), 1u);
    EXPECT_EQ(c, 'L');

    // A position before the start, an unknown origin and a null file each answer true. None of
    // them marks the open file as being in error.
    EXPECT_TRUE(CFileAccess::Seek(file, -1, 0));
    EXPECT_TRUE(CFileAccess::Seek(file, 0, 3));
    EXPECT_TRUE(CFileAccess::Seek(nullptr, 0, 0));
    EXPECT_FALSE(CFileAccess::GetFileError(file));
    EXPECT_EQ(CFileAccess::CloseFile(file), 0);
}

TEST_F(FileAccessTest, ReadLineKeepsTheLineEndAndStopsAtTheEnd)
{
    mTemp.WriteFile("game/data/lines.txt", "first\r\nsecond\nlast");
    for (const char* mode : {"r", "rb"}) {
        os::File* file = CFileAccess::OpenFile("DATA\\LINES.TXT", mode);
        ASSERT_NE(file, nullptr);
        char line[32];
        std::vector<std::string> lines;
        // The last line has no line end but is still returned; only the call after it ends the
        // loop.
        while (CFileAccess::ReadLine(file, line, sizeof(line)))
            lines.emplace_back(line);
        // Only text mode drops the CR. The second line ends in a bare LF and reads the same in
        // both modes.
        const std::string first = std::string(mode) == "r" ? "first\n" : "first\r\n";
        EXPECT_EQ(lines, (std::vector<std::string>{first, "second\n", "last"})) << mode;
        EXPECT_FALSE(CFileAccess::GetFileError(file));
        CFileAccess::CloseFile(file);
    }
    EXPECT_EQ(CFileAccess::CloseFile(nullptr), 0);
}

}  // namespace
