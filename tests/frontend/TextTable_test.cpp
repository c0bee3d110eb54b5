// The text table: language files of chunks in any order read whole, keys looked up by binary
// search, the missing-key text, files that do not fit themselves refused with the table before
// kept, the language's file, upper-casing by language letter and the 16-bit string helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/BoundedBytes.h"
#include "core/FileAccess.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"
#include "platform/os/Files.h"
#include "support/LanguageFileWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using test::LanguageChunk;
using test::LanguageChunkWithSize;
using test::LanguageEntry;

// Sorted, ALPHA comes first and ZULU last. The tests look up both, since the two ends are where a
// binary search most easily goes wrong.
const std::vector<LanguageEntry> kThreeKeys = {
    {"MIDDLE", u"Second"},
    {"ZULU", u"Third"},
    {"ALPHA", u"First"},
};

// The payload of a whole chunk.
std::string Payload(const std::string& chunk)
{
    // Skips the chunk's 8-byte header, its four-letter name and its size, so that a test can alter
    // the contents and wrap them again.
    return chunk.substr(8);
}

class TextTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.MakeFolder("TEXT");
        // The temporary folder becomes the current one before file access starts, so that the
        // table is read from the files written here.
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CFrontendMenu::SetLanguage(0);
    }

    void TearDown() override
    {
        CTextTable::Unload();
        CFrontendMenu::Reset();
    }

    void WriteTable(const std::string& bytes, const char* name = "ENGLISH.LNG") const
    {
        mFolder.WriteFile(std::string("TEXT/") + name, bytes);
    }

    // Loads the three keys, then the bytes; true when the three keys were kept.
    bool RefusedAfterGoodTable(const std::string& bytes)
    {
        WriteTable(test::WriteLanguageFile(kThreeKeys));
        CTextTable::Load();
        EXPECT_EQ(Text("ALPHA"), u"First");
        WriteTable(bytes);
        // Capturing begins only after the good table has loaded, so the single trace expected
        // below must come from the refused file.
        test::TraceCapture traces;
        CTextTable::Load();
        const bool kept = Text("ALPHA") == u"First" && Text("ZULU") == u"Third";
        EXPECT_EQ(traces.Traces().size(), 1u);
        // The size check above does not end the function when it fails, so an empty list must be
        // kept from being indexed.
        if (!traces.Traces().empty()) {
            EXPECT_NE(traces.Traces()[0].find("ENGLISH.LNG refused"), std::string::npos) << traces.Traces()[0];
        }
        return kept;
    }

    // Returning a string compares the characters and not the pointers, and keeps the text valid
    // after a later Load or Unload.
    static std::u16string Text(const char* key) { return CTextTable::Get(key); }

    test::TempFolder mFolder;
};

TEST_F(TextTableTest, KeysAreFoundWhateverTheOrderOfTheChunksAndOtherChunksBetween)
{
    const test::LanguageChunks chunks = test::MakeLanguageChunks(kThreeKeys);
    const std::string unknown = LanguageChunk("JUNK", "0123456789");
    // A TDAT chunk of no bytes must not be taken for the texts when the real ones come after it.
    const std::string empty = LanguageChunk("TDAT", "");
    struct
    {
        const char* what;
        std::string bytes;
    } const files[] = {
        {"keys then texts", chunks.keys + chunks.texts},
        {"texts then keys", chunks.texts + chunks.keys},
        {"an unknown chunk and an empty one between", chunks.keys + unknown + empty + chunks.texts},
        {"an empty chunk first", LanguageChunk("TKEY", "") + chunks.texts + chunks.keys},
    };
    for (const auto& file : files) {
        WriteTable(file.bytes);
        CTextTable::Load();
        EXPECT_EQ(CTextTable::GetKeyCount(), 3) << file.what;
        EXPECT_EQ(Text("ALPHA"), u"First") << file.what;  // the first of the sorted keys
        EXPECT_EQ(Text("MIDDLE"), u"Second") << file.what;
        EXPECT_EQ(Text("ZULU"), u"Third") << file.what;  // the last
        // BRAVO would sort between two keys, ZULU2 after the last one, whose name it begins with,
        // and the empty key before the first. Each makes the search end at a different place.
        EXPECT_EQ(Text("BRAVO"), u"BRAVO missing") << file.what;
        EXPECT_EQ(Text("ZULU2"), u"ZULU2 missing") << file.what;
        EXPECT_EQ(Text(""), u" missing") << file.what;
    }
}

TEST_F(TextTableTest, KeysOfAllEightCharactersAndManyKeysAreFound)
{
    // Eight characters are the longest key, so a lookup must compare the length too: neither the
    // nine-letter key that begins the same way nor its first seven letters may match.
    std::vector<LanguageEntry> entries = {{"ABCDEFGH", u"eight"}};
    for (int i = 0; i < 300; ++i)
        entries.push_back({"K" + std::to_string(i), u"n" + std::u16string(1, char16_t(u'a' + i % 26))});
    WriteTable(test::WriteLanguageFile(entries));
    CTextTable::Load();
    EXPECT_EQ(Text("ABCDEFGH"), u"eight");
    EXPECT_EQ(Text("ABCDEFGHI"), u"ABCDEFGHI missing") << "a longer key is another key";
    EXPECT_EQ(Text("ABCDEFG"), u"ABCDEFG missing");
    // Samples nine keys from K0 to K296. K37, for example, has 37 % 26 = 11, so its text is "nl".
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(Text(("K" + std::to_string(i)).c_str()), u"n" + std::u16string(1, char16_t(u'a' + i % 26))) << i;
}

TEST_F(TextTableTest, AnEmptyOrMissingTableAnswersEveryKeyAsMissing)
{
    WriteTable(test::WriteLanguageFile({}));
    CTextTable::Load();
    EXPECT_EQ(CTextTable::GetKeyCount(), 0);
    EXPECT_EQ(Text("ALPHA"), u"ALPHA missing");

    WriteTable(test::WriteLanguageFile(kThreeKeys));
    CTextTable::Load();
    ASSERT_EQ(Text("ALPHA"), u"First");
    // A file that is gone empties the table, unlike a refused file, which leaves the earlier table
    // in place.
    std::filesystem::remove(mFolder.Path("TEXT/ENGLISH.LNG"));
    CTextTable::Load();
    EXPECT_EQ(Text("ALPHA"), u"ALPHA missing") << "a file that cannot be opened leaves the table empty";
    // The failed load must still return to the root folder, or later relative paths would start in
    // the wrong place.
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

TEST_F(TextTableTest, AMissingKeyOfAnyLengthIsCutToTheMissingTextsBuffer)
{
    const std::u16string text = Text("A_VERY_LONG_KEY_NAME_INDEED_OF_MANY_WORDS");
    // These 24 characters and the terminator fill the buffer, so nothing of " missing" fits after
    // a key this long.
    EXPECT_EQ(text, u"A_VERY_LONG_KEY_NAME_IND");
    EXPECT_EQ(text.size(), size_t(CTextTable::kMissingTextSize - 1));
    EXPECT_EQ(Text(nullptr), u" missing");
}

TEST_F(TextTableTest, AFileOfAnySizeIsReadWhole)
{
    const std::u16string big(200000, u'w');  // 400,000 bytes of text
    WriteTable(test::WriteLanguageFile({{"BIG", big}, {"SMALL", u"s"}}));
    CTextTable::Load();
    EXPECT_EQ(Text("BIG"), big);
    EXPECT_EQ(Text("SMALL"), u"s");
}

TEST_F(TextTableTest, FilesThatDoNotFitThemselvesAreRefusedAndTheTableBeforeStays)
{
    const test::LanguageChunks chunks = test::MakeLanguageChunks({{"ONE", u"1"}, {"TWO", u"22"}});
    const std::string keys = Payload(chunks.keys);
    const std::string texts = Payload(chunks.texts);
    // A key record begins with the offset of its text, counted in bytes. Writing over the first
    // four bytes of a copy redirects the key ONE and leaves the shared payload intact for the
    // other cases.
    const auto withOffset = [&](uint32_t offset) {
        std::string changed = keys;
        CBoundedWriter out(changed.data(), changed.size());
        out.U32(offset);  // the first key's
        return LanguageChunk("TKEY", changed) + chunks.texts;
    };
    // The negative size equals the header's length: a reader that simply added -8 after the 8-byte
    // header would come back to the same chunk without end.
    struct
    {
        const char* what;
        std::string bytes;
    } const files[] = {
        {"keys not a whole number of records", LanguageChunk("TKEY", keys + "x") + chunks.texts},
        {"texts of an odd size", chunks.keys + LanguageChunk("TDAT", texts + "x")},
        {"a chunk running past the end", chunks.keys + LanguageChunkWithSize("TDAT", 1000, texts)},
        {"a negative chunk size", LanguageChunkWithSize("JUNK", -8, "") + chunks.keys + chunks.texts},
        {"a key's text beyond the texts", withOffset(4000)},
        {"a key's text in the middle of a unit", withOffset(1)},
        {"keys without texts", chunks.keys},
        {"a last text without its end", chunks.keys + LanguageChunk("TDAT", texts.substr(0, texts.size() - 2))},
        {"a header cut short", chunks.keys + chunks.texts + std::string("TDA", 3)},
    };
    // The good table is loaded anew for each file, so one case cannot affect the next.
    for (const auto& file : files)
        EXPECT_TRUE(RefusedAfterGoodTable(file.bytes)) << file.what;
}

TEST_F(TextTableTest, TheLanguageChoosesTheFileAndAnUnknownOneReadsEnglish)
{
    WriteTable(test::WriteLanguageFile({{"HELLO", u"Hello"}}), "ENGLISH.LNG");
    WriteTable(test::WriteLanguageFile({{"HELLO", u"Bonjour"}}), "FRENCH.LNG");
    WriteTable(test::WriteLanguageFile({{"HELLO", u"Hola"}}), "SPANISH.LNG");
    struct
    {
        int32_t language;
        const char16_t* hello;
    } const cases[] = {{0, u"Hello"}, {1, u"Bonjour"}, {4, u"Hola"}, {5, u"Hello"}, {-1, u"Hello"}, {77, u"Hello"}};
    // The same key has a different text in each file, which shows the file that was read. 5, -1
    // and 77 fall back to English.
    for (const auto& c : cases) {
        CFrontendMenu::SetLanguage(c.language);
        CTextTable::Load();
        EXPECT_EQ(Text("HELLO"), c.hello) << c.language;
    }
    // Language 2 has a file name of its own, so its missing file empties the table and does not
    // fall back to English.
    CFrontendMenu::SetLanguage(2);
    CTextTable::Load();
    EXPECT_EQ(Text("HELLO"), u"HELLO missing") << "no German file";
}

TEST_F(TextTableTest, UnloadingEmptiesTheTable)
{
    WriteTable(test::WriteLanguageFile(kThreeKeys));
    CTextTable::Load();
    // Makes sure there was something to unload; otherwise the checks below would pass on a table
    // that never loaded.
    ASSERT_EQ(CTextTable::GetKeyCount(), 3);
    CTextTable::Unload();
    EXPECT_EQ(CTextTable::GetKeyCount(), 0);
    EXPECT_EQ(Text("ALPHA"), u"ALPHA missing");
}

// ---- upper case -------------------------------------------------------------------------------------

TEST(TextUpperCase, EachLanguageLetterFoldsByItsRule)
{
    // Letter e folds only a to z. For g, i and s the accented codes tested drop by 0x17, as 0x97
    // to 0x80, while f turns many of them into plain letters. An unknown letter such as x folds
    // nothing. The codes 0x96, 0xFF, 0x100 and the brace after z must come back unchanged.
    struct
    {
        char letter;
        char16_t from;
        char16_t to;
    } const cases[] = {
        {'e', u'a', u'A'}, {'e', u'z', u'Z'}, {'e', u'A', u'A'}, {'e', 0x97, 0x97}, {'e', 0xAE, 0xAE},
        {'f', u'q', u'Q'}, {'f', 0x97, u'A'}, {'f', 0x9A, u'A'}, {'f', 0x9B, 0x84}, {'f', 0x9C, 0x85},
        {'f', 0x9D, u'E'}, {'f', 0xA4, u'I'}, {'f', 0xA8, u'O'}, {'f', 0xAC, u'U'}, {'f', 0xAE, 0xAD},
        {'f', 0x80, 0x80}, {'g', 0x97, 0x80}, {'g', 0x9C, 0x85}, {'i', 0xA0, 0x89}, {'s', 0xAC, 0x95},
        {'s', 0xAE, 0xAD}, {'g', 0x96, 0x96}, {'g', 0xAD, 0xAD}, {'g', 0xFF, 0xFF}, {'g', 0x100, 0x100},
        {'x', u'a', u'a'}, {'x', 0x97, 0x97}, {'s', u'{', u'{'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTextTable::UpperCaseCharFor(c.letter, c.from), c.to) << c.letter << " " << std::hex << int(c.from);

    // No fixture sets the language here, so this relies on the default one being in force.
    EXPECT_EQ(CTextTable::GetLanguageLetter(), 'e');
    char16_t text[] = u"Kerova\u00E9 e\u0097";
    EXPECT_EQ(std::u16string(CTextTable::UpperCase(text)), u"KEROVA\u00E9 E\u0097");
}

// ---- 16-bit string helpers -------------------------------------------------------------------------

TEST(WideStrings, NarrowingKeepsWhatEachCodePageHasAndMarksTheRest)
{
    EXPECT_STREQ(WideToAscii(u"A\u00A0B\u0080c"), "A#B#c");
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // \xA0 escape.
    EXPECT_STREQ(WideToLatin(u"A\u00A0B\u0100c"), "A\xA0"
                                                  "B#c");
    EXPECT_STREQ(WideToAscii(nullptr), "");
    EXPECT_STREQ(WideToLatin(nullptr), "");
    const std::u16string longText(400, u'q');
    // Longer text is cut to 255 characters.
    EXPECT_EQ(std::string(WideToAscii(longText.c_str())).size(), 255u);

    char16_t wide[8];
    // Where char is signed, 0xE9 is negative; it has to be widened as an unsigned byte, or it
    // would become 0xFFE9.
    AsciiToWide("\xE9t\xE9", wide);
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
    char16_t copy[8];
    EXPECT_EQ(WideStringCopyRet(copy, u"copy"), copy);
    EXPECT_EQ(std::u16string(copy), u"copy");
    EXPECT_EQ(WideStringLength(u"four"), 4);
    EXPECT_EQ(CMessages::WideLength(u""), 0);
}

TEST(WideStrings, LimitedCopiesAndPrefixComparisons)
{
    char16_t out[8];
    // The filler shows which units a copy has touched.
    for (char16_t& c : out)
        c = u'#';
    // The limit counts the terminator, so 4 leaves room for three letters, and the return value is
    // the number of letters.
    EXPECT_EQ(CMessages::WideCopyLimited(out, u"hello", 4), 3);
    EXPECT_EQ(std::u16string(out), u"hel");
    EXPECT_EQ(CMessages::WideCopyLimited(out, u"hi", 8), 2);
    EXPECT_EQ(std::u16string(out), u"hi");
    // Filled again because the copy of "hel" left a zero in out[3], which would hide whether the
    // null copy writes there.
    for (char16_t& c : out)
        c = u'#';
    // A null source still returns limit - 1, here 3, with zeros at both ends of the limit and
    // nothing written beyond it.
    EXPECT_EQ(CMessages::WideCopyLimited(out, nullptr, 4), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], u'#');
    // A limit of 1 has room for the terminator alone.
    EXPECT_EQ(CMessages::WideCopyLimited(out, u"x", 1), 0);
    EXPECT_EQ(out[0], 0);

    EXPECT_TRUE(CMessages::WideEqualPrefix(u"abc", u"abd", 2));
    EXPECT_FALSE(CMessages::WideEqualPrefix(u"abc", u"abd", 3));
    // When n runs past an end, the lengths must agree as well; equal strings therefore still match
    // with n = 100.
    EXPECT_FALSE(CMessages::WideEqualPrefix(u"ab", u"abc", 5)) << "lengths 2 and 3 with n = 5";
    EXPECT_TRUE(CMessages::WideEqualPrefix(u"abcd", u"abce", 3)) << "both at least n long";
    EXPECT_TRUE(CMessages::WideEqualPrefix(u"same", u"same", 100));
}

}  // namespace
