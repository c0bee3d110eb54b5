/*
 * Checks three text helpers without loading a language file: numbers put into message markers, the
 * text given for a missing key, and character codes remapped for the font. The marker tests go
 * through Insert, which supplies the output buffer and returns its contents as a string.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/Font.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"

namespace {

// The -1 defaults only fill unused arguments. They do not mean "no number": a marker that reaches
// a -1 prints it, as in "3 of -1".
std::u16string Insert(const char16_t* text, int32_t n1, int32_t n2 = -1, int32_t n3 = -1, int32_t n4 = -1,
                      int32_t n5 = -1, int32_t n6 = -1)
{
    char16_t out[CMessages::kInsertBufferLength];
    CMessages::InsertNumbers(text, n1, n2, n3, n4, n5, n6, out);
    return out;
}

TEST(InsertNumbers, PutsEachNumberInTheNextMarker)
{
    EXPECT_EQ(Insert(u"F~1~", 12), u"F12");
    EXPECT_EQ(Insert(u"~1~ of ~1~", 3, -1), u"3 of -1");
    EXPECT_EQ(Insert(u"no marker", 5), u"no marker");
    EXPECT_EQ(Insert(u"~1~~1~~1~~1~~1~~1~~1~~1~", 1, 2, 3, 4, 5, 6), u"12345666") << "later markers repeat the sixth";
    EXPECT_EQ(Insert(u"~1 and ~1", 7), u"~1 and ~1") << "an unclosed marker is plain text";
    EXPECT_EQ(Insert(nullptr, 1), u"");
}

TEST(InsertNumbers, NeverWritesPastItsBuffer)
{
    std::u16string longText(400, u'x');
    longText += u"~1~";
    const std::u16string out = Insert(longText.c_str(), 123456);
    // The last unit of the buffer is kept for the terminator.
    EXPECT_EQ(out.size(), size_t(CMessages::kInsertBufferLength - 1));
}

TEST(TextTable, MissingKeysGiveTheKeyAndMissing)
{
    EXPECT_EQ(std::u16string(CTextTable::Get("FEC_ORR")), u"FEC_ORR missing");
    EXPECT_EQ(std::u16string(CTextTable::Get(nullptr)), u" missing");
}

TEST(FontRemap, MapsLatinLettersAndRefusesTheRest)
{
    // An expected 0 means the font refuses the code.
    struct
    {
        uint16_t code;
        uint16_t expected;
    } const cases[] = {
        {'A', 'A'},   {0x7F, 0x7F}, {0xA1, 0xB0}, {0xBA, 0x5F}, {0xC0, 0x80},  {0xC2, 0x82},
        {0xC3, 0},    {0xCF, 0x8D}, {0xD1, 0xAD}, {0xDC, 0x95}, {0xDF, 0x96},  {0xE9, 0x9E},
        {0xFC, 0xAC}, {0xFD, 0},    {0xA4, 0},    {0x80, 0},    {0x1E9, 0x9E},  // only the low 8 bits count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFont::RemapCharacter(c.code), c.expected) << std::hex << c.code;
    }
}

}  // namespace
