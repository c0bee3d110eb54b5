#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "core/TextFields.h"
#include "support/TraceCapture.h"

namespace {

// Every line of numbers within their ranges reads as the formatted scan reads it: the same
// values, down to the float's bits, and the same count of fields.
TEST(TextFields, ReadWhatTheScanReads)
{
    const char* lines[] = {
        "12 name 1.5 -2",
        "  -7\tx 1e3 .5",
        "+3 w 1. 2E-2 and more",
        "0 a 0.1 0.2",
        "999999999 w -0.0 123456.789",
        "12abc w 1 2",        // a number running into letters: the word begins at them
        "1 w 1,5 2",          // a comma stops the float, and the scan at it
        "1 w",                // fewer fields
        "- w 1 2",            // a sign alone is no number
        "1 w . 2",
        "1 w 0x1p4 -0X2",     // hexadecimal floats
        "1 w 1e-50 2",        // too small for a float: 0
        "2147483647 w 3.4028234e38 -1e-3",
        "-2147483648 longerthanfifteenchars 1 2",  // a long word leaves its rest to the next field
        "",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        int32_t id = -1, scannedId = -1;
        char word[16] = {}, scannedWord[16] = {};
        float a = -1, b = -1, scannedA = -1, scannedB = -1;
        CTextFields fields(line, "TEST");
        fields.Int(id, "id");
        fields.Word(word, sizeof(word));
        fields.Float(a, "a");
        fields.Float(b, "b");
        const int scanned = std::sscanf(line, "%d %15s %f %f", &scannedId, scannedWord, &scannedA, &scannedB);
        EXPECT_EQ(fields.Count(), scanned < 0 ? 0 : scanned);
        EXPECT_EQ(id, scannedId);
        EXPECT_STREQ(word, scannedWord);
        EXPECT_EQ(std::memcmp(&a, &scannedA, sizeof(a)), 0) << a << " " << scannedA;
        EXPECT_EQ(std::memcmp(&b, &scannedB, sizeof(b)), 0) << b << " " << scannedB;
    }
}

// Every byte between the fields is white space to both readings or to neither.
TEST(TextFields, WhiteSpaceIsWhatTheScanTakesForIt)
{
    for (int byte = 1; byte < 256; byte++) {
        char line[32];
        std::snprintf(line, sizeof(line), "7%cw%c1.5", byte, byte);
        int32_t id = -1, scannedId = -1;
        char word[16] = {}, scannedWord[16] = {};
        float a = -1, scannedA = -1;
        CTextFields fields(line, "TEST");
        fields.Int(id, "id");
        fields.Word(word, sizeof(word));
        fields.Float(a, "a");
        const int scanned = std::sscanf(line, "%d %15s %f", &scannedId, scannedWord, &scannedA);
        EXPECT_EQ(fields.Count(), scanned) << byte;
        EXPECT_EQ(id, scannedId) << byte;
        EXPECT_STREQ(word, scannedWord) << byte;
        EXPECT_EQ(a, scannedA) << byte;
    }
}

bool Traced(const test::TraceCapture& traces, const std::string& text)
{
    for (const std::string& trace : traces.Traces()) {
        if (trace.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A number outside its range is refused: its field keeps its value, the trace names the table,
// the line, the field and the value, and the fields behind it are read.
TEST(TextFields, ANumberOutsideItsRangeIsRefusedTracedAndTheScanGoesOn)
{
    // Each read starts from the value 7 and gives back the value it leaves.
    using Read = std::function<double(CTextFields&, TextField&)>;
    const auto asInt = [](int32_t lowest, int32_t highest) {
        return Read([=](CTextFields& f, TextField& r) { int32_t v = 7; r = f.Int(v, lowest, highest, "value"); return double(v); });
    };
    const auto asFloat = [](float lowest, float highest) {
        return Read([=](CTextFields& f, TextField& r) { float v = 7; r = f.Float(v, lowest, highest, "value"); return double(v); });
    };
    const Read asFiniteFloat = [](CTextFields& f, TextField& r) { float v = 7; r = f.Float(v, "value"); return double(v); };
    const Read asByte = [](CTextFields& f, TextField& r) { uint8_t v = 7; r = f.Int<uint8_t>(v, "value"); return double(v); };
    const Read asWhole = [](CTextFields& f, TextField& r) { int32_t v = 7; r = f.Int<int32_t>(v, "value"); return double(v); };
    const Read asHex = [](CTextFields& f, TextField& r) { uint32_t v = 7; r = f.Hex(v, "value"); return double(v); };
    const struct
    {
        const char* what;
        const char* line;
        Read read;
        const char* traced;
    } cases[] = {
        {"a colour above 255", "300 9", asInt(0, 255), "TIMECYC.DAT line 4: value 300 is outside 0..255"},
        {"past the int32 range", "6666666600 9", asWhole, "value 6666666600 is outside -2147483648..2147483647"},
        {"far past every range", "-123456789012345678901234 9", asInt(-5, 5),
         "value -123456789012345678901234 is outside -5..5"},
        {"below a byte", "-1 9", asByte, "value -1 is outside 0..255"},
        {"beyond the float range", "1e39 9", asFiniteFloat, "value 1e39 is not a finite number"},
        {"an infinity", "-inf 9", asFiniteFloat, "value -inf is not a finite number"},
        {"not a number", "nan 9", asFiniteFloat, "value nan is not a finite number"},
        {"a float outside its bounds", "255.5 9", asFloat(0.0f, 255.0f), "value 255.5 is not a finite number within 0..255"},
        {"a hexadecimal beyond 32 bits", "0x100000000 9", asHex, "value 0x100000000 is outside 0..4294967295"},
        {"a negative hexadecimal", "-1 9", asHex, "value -1 is outside 0..4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTextFields fields(c.line, "TIMECYC.DAT");
        fields.SetLine(4);
        test::TraceCapture traces;
        TextField result = TextField::Taken;
        EXPECT_EQ(c.read(fields, result), 7.0) << "the field keeps its value";
        EXPECT_EQ(result, TextField::Refused);
        EXPECT_TRUE(Traced(traces, c.traced)) << (traces.Traces().empty() ? "" : traces.Traces()[0]);
        int32_t next = 0;
        EXPECT_EQ(fields.Int(next, 0, 255, "next"), TextField::Taken);
        EXPECT_EQ(next, 9);
        EXPECT_EQ(fields.Count(), 2);
        EXPECT_FALSE(fields.Stopped());
    }
}

// The ends of each range are within it; a field that is not a number stops the scan for good.
TEST(TextFields, RangesHoldTheirEndsAndWhatIsNoNumberStopsTheScan)
{
    CTextFields fields("0 255 -32768 65535 ff 0XFFFFFFFF x 5", "T");
    int32_t low = -1, high = -1;
    int16_t narrow = 0;
    uint16_t wide = 0;
    uint32_t hex1 = 0, hex2 = 0;
    EXPECT_EQ(fields.Int(low, 0, 255, "low"), TextField::Taken);
    EXPECT_EQ(fields.Int(high, 0, 255, "high"), TextField::Taken);
    EXPECT_EQ(fields.Int<int16_t>(narrow, "narrow"), TextField::Taken);
    EXPECT_EQ(fields.Int<uint16_t>(wide, "wide"), TextField::Taken);
    EXPECT_EQ(fields.Hex(hex1, "hex"), TextField::Taken);
    EXPECT_EQ(fields.Hex(hex2, "hex"), TextField::Taken);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(narrow, -32768);
    EXPECT_EQ(wide, 65535);
    EXPECT_EQ(hex1, 0xFFu);
    EXPECT_EQ(hex2, 0xFFFFFFFFu);
    int32_t value = 3;
    EXPECT_EQ(fields.Int(value, 0, 9, "x"), TextField::Missing);
    EXPECT_TRUE(fields.Stopped());
    EXPECT_EQ(fields.Int(value, 0, 9, "five"), TextField::Missing) << "the scan stays stopped";
    EXPECT_EQ(value, 3);
    EXPECT_EQ(fields.Count(), 6);
}

// A word takes what its buffer holds; a skipped word is not counted; the end is white space.
TEST(TextFields, WordsFitTheirBufferSkipsAreNotCountedAndTheEndIsWhiteSpace)
{
    char word[4] = {};
    CTextFields fits("abc  \t", "T");
    EXPECT_TRUE(fits.Word(word, sizeof(word)));
    EXPECT_STREQ(word, "abc");
    EXPECT_TRUE(fits.AtEnd());
    EXPECT_FALSE(fits.Word(word, sizeof(word)));
    EXPECT_TRUE(fits.Stopped());

    CTextFields longer("abcdef", "T");
    EXPECT_TRUE(longer.Word(word, sizeof(word)));
    EXPECT_STREQ(word, "abc");
    EXPECT_TRUE(longer.Word(word, sizeof(word)));
    EXPECT_STREQ(word, "def") << "the rest of a long word is the next field";

    CTextFields skipped("one 2", "T");
    int32_t value = 0;
    EXPECT_TRUE(skipped.Skip());
    EXPECT_EQ(skipped.Int(value, 0, 9, "value"), TextField::Taken);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(skipped.Count(), 1);
    EXPECT_FALSE(skipped.Skip());
}

}  // namespace
