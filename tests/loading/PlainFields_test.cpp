#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "loading/PlainFields.h"

namespace {

// Every line the plain reading takes reads as the formatted scan reads it; every other line is
// refused (and goes to the scan), so the loaders read each line as before.
TEST(PlainFields, ReadWhatTheScanReadsAndRefuseTheRest)
{
    struct Case
    {
        const char* line;
        bool plain;
    };
    const Case cases[] = {
        {"12 name 1.5 -2", true},
        {"  -7\tx 1e3 .5", true},
        {"+3 w 1. 2E-2 and more", true},
        {"0 a 0.1 0.2", true},
        {"999999999 w -0.0 123456.789", true},
        {"12abc w 1 2", false},       // a number running into letters
        {"0x1F w 1 2", false},        // hexadecimal
        {"1 w inf 2", false},         // infinite
        {"1 w nan 2", false},         // not a number
        {"1 w 1.5e 2", false},        // an exponent without digits
        {"1 w 1,5 2", false},         // a comma inside a number
        {"1 w", false},               // fewer fields
        {"1234567890 w 1 2", false},  // more digits than a whole number here holds
        {"- w 1 2", false},
        {"1 w . 2", false},
        {"", false},
    };
    for (const Case& c : cases) {
        int32_t id = -1, scannedId = -1;
        char word[16] = {}, scannedWord[16] = {};
        float a = -1, b = -1, scannedA = -1, scannedB = -1;
        CPlainFields fields(c.line);
        const bool plain = fields.Int(id) && fields.Word(word, sizeof(word)) && fields.Float(a) && fields.Float(b);
        EXPECT_EQ(plain, c.plain) << c.line;
        const int scanned = std::sscanf(c.line, "%d %15s %f %f", &scannedId, scannedWord, &scannedA, &scannedB);
        if (!plain)
            continue;
        EXPECT_EQ(scanned, 4) << c.line;
        EXPECT_EQ(id, scannedId) << c.line;
        EXPECT_STREQ(word, scannedWord) << c.line;
        EXPECT_EQ(std::memcmp(&a, &scannedA, sizeof(a)), 0) << c.line;
        EXPECT_EQ(std::memcmp(&b, &scannedB, sizeof(b)), 0) << c.line;
    }
}

// Every byte between the fields is white space to both readings or to neither.
TEST(PlainFields, WhiteSpaceIsWhatTheScanTakesForIt)
{
    for (int byte = 1; byte < 256; byte++) {
        char line[32];
        std::snprintf(line, sizeof(line), "7%cw%c1.5", byte, byte);
        int32_t id = -1, scannedId = -1;
        char word[16] = {}, scannedWord[16] = {};
        float a = -1, scannedA = -1;
        CPlainFields fields(line);
        const bool plain = fields.Int(id) && fields.Word(word, sizeof(word)) && fields.Float(a);
        const bool scanned = std::sscanf(line, "%d %15s %f", &scannedId, scannedWord, &scannedA) == 3;
        EXPECT_EQ(plain, scanned) << byte;
        if (plain && scanned) {
            EXPECT_EQ(id, scannedId) << byte;
            EXPECT_STREQ(word, scannedWord) << byte;
            EXPECT_EQ(a, scannedA) << byte;
        }
    }
}

// A word must fit its buffer with its terminator; the end is where only white space is left.
TEST(PlainFields, WordsFitTheirBufferAndTheEndIsWhiteSpace)
{
    char word[4] = {};
    CPlainFields fits("abc  \t");
    EXPECT_TRUE(fits.Word(word, sizeof(word)));
    EXPECT_STREQ(word, "abc");
    EXPECT_TRUE(fits.AtEnd());
    CPlainFields tooLong("abcd");
    EXPECT_FALSE(tooLong.Word(word, sizeof(word)));
    EXPECT_FALSE(tooLong.AtEnd());
    CPlainFields skipped("one 2");
    int32_t value = 0;
    EXPECT_TRUE(skipped.Skip());
    EXPECT_TRUE(skipped.Int(value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(skipped.Skip());
}

}  // namespace
