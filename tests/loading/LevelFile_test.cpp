/*
 * Tests the level file, a text list whose lines each start with a keyword and make the loader read
 * another file or change a setting. The fixture writes small definition, collision and texture
 * files; each test then writes a list, loads it and looks at the stores, the current level, the
 * current texture dictionary and the captured traces. Because collision is tied to a model by
 * name, the lists declare models before they name collision files. The last tests take the helpers
 * by themselves: reading a dictionary file, splitting a path and reading a line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/DataFileFixture.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/ImagePath.h"
#include "platform/kit/Texture.h"
#include "support/ColFileWriter.h"
#include "support/KitStreamWriter.h"
#include "support/TraceCapture.h"
#include "world/ColModel.h"

namespace {

using test::LineEnd;
using test::TextLines;

class LevelFileTest : public test::DataFileTest
{
protected:
    // The base set-up has to run first: it makes the folders these files go into.
    void SetUp() override
    {
        DataFileTest::SetUp();
        Write("data/maps/a.ide", TextLines({"objs", "10 crate props 1 50 0", "12 barrel props 1 50 0", "end"}));
        Write("data/maps/b.ide", TextLines({"objs", "11 bench props 1 50 0", "end"}));
        WriteCol("models/coll/a.col", "crate");
        WriteCol("models/coll/b.col", "barrel");
        WriteTexDictionary("models/generic.txd", {"wall", "roof"});
    }
    // The level file's name is held by the game level and not by the fixture, so it is cleared
    // here for the next test.
    void TearDown() override
    {
        CGameLevel::SetFileName("");
        DataFileTest::TearDown();
    }

    // Writes a collision file of one model with a radius of 1. The model name ties it to a
    // definition: "crate" goes to model 10 and "barrel" to model 12, both declared in a.ide.
    void WriteCol(const std::string& relative, const std::string& modelName)
    {
        test::ColFileWriter file;
        test::ColFileWriter::Model model;
        model.name = modelName;
        model.radius = 1.0f;
        file.Add(model);
        Write(relative, file.Bytes());
    }
    void WriteTexDictionary(const std::string& relative, const std::vector<std::string>& names)
    {
        std::vector<test::FixtureTexture> textures;
        for (const std::string& name : names) {
            test::FixtureTexture texture;
            texture.name = name;
            textures.push_back(texture);
        }
        const std::vector<uint8_t> bytes = test::WriteTexDictionary(textures);
        Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    // The list is written under a small-letter path and loaded by the form the game's data uses,
    // capitals and backslashes. Both must reach the same file.
    void LoadList(const std::string& text)
    {
        Write("data/test.dat", text);
        CDataFileLoader::LoadLevelFile("DATA\\TEST.DAT");
    }

    static bool Declared(int32_t id) { return CModelInfoStore::GetModelInfo(id) != nullptr; }
    static std::vector<std::string> TextureNames(const kit::TexDictionary* dictionary)
    {
        std::vector<std::string> names;
        for (const kit::Texture* texture : dictionary->textures)
            names.push_back(texture->name);
        return names;
    }
    // Counts the traces that equal the whole text, so a trailing blank in a trace has to be in the
    // text as well.
    static int32_t Count(const test::TraceCapture& traces, const std::string& text)
    {
        const std::vector<std::string>& all = traces.Traces();
        return static_cast<int32_t>(std::count(all.begin(), all.end(), text));
    }
};

// Runs its test once for each line ending, since a carriage return left at a line's end could
// otherwise become part of a file name.
class LevelFileEveryKeywordTest : public LevelFileTest, public ::testing::WithParamInterface<LineEnd>
{};

TEST_P(LevelFileEveryKeywordTest, EveryKeywordHasItsEffect)
{
    Write("models/extra.img", std::string(2048, '\0'));
    ASSERT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
    // Level 1 differs both from the level 0 of the set-up and from the 2 on the COLFILE line, so
    // the check below can tell a restored level from an untouched or a reset one.
    CGameLevel::SetCurrentLevel(1);
    test::TraceCapture traces;
    // The model, placement and zone files named here are not written by the test. Their lines must
    // let the loader carry on, as the CDIMAGE line after them shows.
    LoadList(TextLines(
        {
            "# the shared data",
            "IMAGEPATH models\\images;txd",
            "TEXDICTION MODELS\\GENERIC.TXD",
            "IDE DATA\\MAPS\\A.IDE",
            "COLFILE 2 MODELS\\COLL\\A.COL",
            "MODELFILE MODELS\\ATOMICS.DFF",
            "HIERFILE MODELS\\CLUMPS.DFF",
            "IPL DATA\\MAPS\\A.IPL",
            "IPL DATA\\MAPS\\B.IPL",
            "MAPZONE DATA\\MAP.ZON",
            "SPLASH",
            "CDIMAGE MODELS\\EXTRA.IMG",
            "EXIT",
            "IDE DATA\\MAPS\\B.IDE",
        },
        GetParam()));

    EXPECT_STREQ(kit::ImageGetPath(), "models\\images;txd");
    // With no current dictionary at the start, a new one holds the textures and stays current.
    ASSERT_NE(kit::TexDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(TextureNames(kit::TexDictionaryGetCurrent()), (std::vector<std::string>{"wall", "roof"}));
    ASSERT_TRUE(Declared(10));
    ASSERT_NE(CModelInfoStore::GetModelInfo(10)->colModel, nullptr);
    // The level comes from the number on the COLFILE line, not from the level that was current.
    EXPECT_EQ(CModelInfoStore::GetModelInfo(10)->colModel->level, 2);
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1) << "the level before the COLFILE line comes back";
    EXPECT_EQ(CdStream::GetImageCount(), 1);
    EXPECT_FALSE(Declared(11)) << "nothing after EXIT is read";
    EXPECT_TRUE(traces.HasTrace("Loading texture dictionary file MODELS\\GENERIC.TXD"));
    EXPECT_TRUE(traces.HasTrace("Loading object types from DATA\\MAPS\\A.IDE..."));
    EXPECT_TRUE(traces.HasTrace("Loading collision file MODELS\\COLL\\A.COL"));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LevelFileEveryKeywordTest, ::testing::Values(LineEnd::Lf, LineEnd::CrLf),
                         [](const ::testing::TestParamInfo<LineEnd>& info) {
                             return info.param == LineEnd::Lf ? "Lf" : "CrLf";
                         });

// A dictionary that is current before the load is added to and stays current. The missing file in
// the middle must neither replace it nor stop the third line.
TEST_F(LevelFileTest, TexturesJoinTheDictionaryFoundCurrent)
{
    WriteTexDictionary("models/more.txd", {"door"});
    kit::TexDictionary* found = kit::TexDictionaryCreate();
    kit::Texture* old = kit::TextureCreate(nullptr);
    kit::TextureSetName(old, "old");
    kit::TexDictionaryAddTexture(found, old);
    kit::TexDictionarySetCurrent(found);

    LoadList(
        TextLines({"TEXDICTION MODELS\\GENERIC.TXD", "TEXDICTION MODELS\\MISSING.TXD", "TEXDICTION MODELS\\MORE.TXD"}));

    EXPECT_EQ(kit::TexDictionaryGetCurrent(), found);
    EXPECT_EQ(TextureNames(found), (std::vector<std::string>{"old", "wall", "roof", "door"}));
    // Moving a texture must also change its link to the dictionary that owns it; the dictionary it
    // was read into no longer exists.
    for (const kit::Texture* texture : found->textures)
        EXPECT_EQ(texture->dictionary, found);
    // The test's teardown destroys the current dictionary; the read ones are gone already (the
    // kit object counts there prove it).
}

TEST_F(LevelFileTest, KeywordsMatchTheirOwnCharactersAfterTheLineRules)
{
    Write("data/maps/c.ide", TextLines({"objs", "13 sign props 1 50 0", "end"}));
    Write("data/maps/d.ide", TextLines({"objs", "14 post props 1 50 0", "end"}));
    Write("data/maps/e.ide", TextLines({"objs", "15 tree props 1 50 0", "end"}));
    test::TraceCapture traces;
    // Models 13, 14 and 15 each stand in a file of their own, so each declared model proves that
    // one particular line was obeyed.
    LoadList(TextLines({
        "#IDE DATA\\MAPS\\A.IDE",  // a comment
        "IDEXDATA\\MAPS\\C.IDE",   // "IDE" with its argument from column 4
        "IDE,DATA\\MAPS\\D.IDE",   // a comma is a blank
        "\t  IDE DATA\\MAPS\\E.IDE  ",
        "",
        "WATER DATA\\WATER.DAT",
    }));
    EXPECT_FALSE(Declared(10));
    EXPECT_TRUE(Declared(13));
    EXPECT_TRUE(Declared(14));
    EXPECT_TRUE(Declared(15));
    // The trace names the first word of the line, without its argument.
    EXPECT_TRUE(traces.HasTrace("Unknown level list keyword: WATER"));
}

// A keyword line shorter than its argument column has no argument. The bytes beyond its end are
// left over from the longer line before it ("MODELS\COLL\A.COL" at column 10) and load nothing.
TEST_F(LevelFileTest, ShortKeywordLinesAndBadLevelsAreSkipped)
{
    Write("data/maps/a.ide", TextLines({"objs", "10 crate props 1 50 0", "end"}));
    test::TraceCapture traces;
    // Only the first two lines load anything. Of the others, "COLFILE" and "COLFILE 2" lack a file
    // name, and so do both IDE lines, as blanks do not count as an argument. The remaining COLFILE
    // lines have a level that is not a number from 0 to 3.
    LoadList(TextLines({
        "IDE DATA\\MAPS\\A.IDE",
        "COLFILE 1 MODELS\\COLL\\A.COL",
        "COLFILE",
        "COLFILE 2",
        "COLFILE 7 MODELS\\COLL\\A.COL",
        "COLFILE x MODELS\\COLL\\A.COL",
        "COLFILE -1 MODELS\\COLL\\A.COL",
        "COLFILE 99999999999 MODELS\\COLL\\A.COL",
        "IDE",
        "IDE        ",
        "IMAGEPATH",
    }));
    EXPECT_EQ(Count(traces, "Loading collision file MODELS\\COLL\\A.COL"), 1);
    EXPECT_EQ(Count(traces, "Loading object types from DATA\\MAPS\\A.IDE..."), 1);
    EXPECT_EQ(Count(traces, "COLFILE line without a file name; skipped"), 2);
    EXPECT_EQ(Count(traces, "IDE line without a file name; skipped"), 2);
    EXPECT_EQ(Count(traces, "IMAGEPATH line without a file name; skipped"), 1);
    // The blank at the end of the expected text is the line end, which ReadLine turns into a
    // blank.
    EXPECT_EQ(Count(traces, "COLFILE line without a level 0..3: COLFILE 7 MODELS\\COLL\\A.COL "), 1);
    // This number does not fit 32 bits. It is reported as written, not as the value it would wrap
    // to.
    EXPECT_EQ(Count(traces, "the level file's COLFILE line: level 99999999999 is outside 0..3; refused"), 1);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(10)->colModel->level, 1);
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 0);
    EXPECT_STREQ(kit::ImageGetPath(), "");
}

TEST_F(LevelFileTest, ALineLongerThanTheBufferComesBackInTwoParts)
{
    // The first 255 bytes are a comment; the rest is a line of its own.
    LoadList(TextLines({"#" + std::string(254, '-') + "IDE DATA\\MAPS\\A.IDE", "IDE DATA\\MAPS\\B.IDE"}));
    // The buffer holds 255 characters and a terminator. The "#" and 254 dashes fill it, so the
    // next read starts at "IDE" and model 10 is declared although its text stood on a comment
    // line.
    EXPECT_TRUE(Declared(10));
    EXPECT_TRUE(Declared(11));
}

TEST_F(LevelFileTest, LevelCollisionReadsOnlyThatLevelsFilesIntoTheCurrentLevel)
{
    Write("data/krv3.dat", TextLines({"IDE DATA\\MAPS\\A.IDE", "COLFILE 1 MODELS\\COLL\\A.COL",
                                      "COLFILE 2 MODELS\\COLL\\B.COL", "COLFILE", "#COLFILE 2 MODELS\\COLL\\A.COL"},
                                     LineEnd::CrLf));
    CDataFileLoader::LoadLevelFile("DATA\\KRV3.DAT");
    ASSERT_EQ(CModelInfoStore::GetModelInfo(10)->colModel->level, 1);
    ASSERT_EQ(CModelInfoStore::GetModelInfo(12)->colModel->level, 2);

    // LoadLevelCollision takes just a level number and finds the list through this name, so the
    // name must be set before the call.
    CGameLevel::SetFileName("DATA\\KRV3.DAT");
    CGameLevel::SetCurrentLevel(2);
    test::TraceCapture traces;
    CDataFileLoader::LoadLevelCollision(2);
    // The whole trace list is compared: the IDE line, level 1's file, the short line and the
    // commented line must leave no trace at all.
    EXPECT_EQ(traces.Traces(), std::vector<std::string>{"Loading collision file MODELS\\COLL\\B.COL"});
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 2);
}

TEST_F(LevelFileTest, AMissingListReadsNothing)
{
    CDataFileLoader::LoadLevelFile("DATA\\NONE.DAT");
    EXPECT_FALSE(Declared(10));
    EXPECT_EQ(CdStream::GetImageCount(), 0);
}

TEST_F(LevelFileTest, AnUnreadableDictionaryFileGivesAnEmptyDictionary)
{
    test::FixtureTexture texture;
    texture.name = "t";
    const std::vector<uint8_t> good = test::WriteTexDictionary({texture});
    Write("models/garbage.txd", "not a dictionary at all");
    Write("models/cut.txd", std::string(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    for (const char* path : {"MODELS\\NONE.TXD", "MODELS\\GARBAGE.TXD", "MODELS\\CUT.TXD"}) {
        // A failed read gives an empty dictionary and not null, and the caller still has to
        // destroy it. The cut file holds the first half of a good one, and no part of its texture
        // is kept.
        kit::TexDictionary* dictionary = CDataFileLoader::LoadTexDictionaryFile(path);
        ASSERT_NE(dictionary, nullptr) << path;
        EXPECT_TRUE(dictionary->textures.empty()) << path;
        kit::TexDictionaryDestroy(dictionary);
    }
}

TEST_F(LevelFileTest, FileNamePartIsWhatFollowsTheLastBackslash)
{
    EXPECT_STREQ(CDataFileLoader::FileNamePart("MODELS\\COLL\\A.COL"), "A.COL");
    EXPECT_STREQ(CDataFileLoader::FileNamePart("plain.txd"), "plain.txd");
    EXPECT_STREQ(CDataFileLoader::FileNamePart("MODELS\\"), "");
}

TEST_F(LevelFileTest, ReadLineBlanksControlBytesAndCommasAndSkipsLeadingBlanks)
{
    struct Case
    {
        const char* mode;
        std::vector<std::string> lines;
    };
    // The literal is split after \x1f because the letter b is a hexadecimal digit and would be
    // taken into the escape.
    Write("data/lines.txt", std::string("\t\x01 IDE,a\x1f"
                                        "b\n\n   \n,x\r\nend\r\n"));
    // Text mode here turns a carriage return and line feed into one line end, hence one blank: "x
    // ". Binary mode keeps both bytes and each becomes a blank: "x  ". A line of nothing but
    // blanks comes back empty.
    for (const Case& c :
         {Case{"r", {"IDE a b ", "", "", "x ", "end "}}, Case{"rb", {"IDE a b ", "", "", "x  ", "end  "}}}) {
        os::File* file = CFileAccess::OpenFile("DATA\\LINES.TXT", c.mode);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        // An empty line gives an empty string, so null can mean the end of the file.
        while (const char* line = CDataFileLoader::ReadLine(file))
            lines.push_back(line);
        CFileAccess::CloseFile(file);
        EXPECT_EQ(lines, c.lines) << "mode " << c.mode;
    }
}

}  // namespace
