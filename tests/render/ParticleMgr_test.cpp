// The particle types' file: every column in its field, the end marker, comments, the capped and
// squared columns, names, short and long lines, the empty-line rule, CR LF, too many lines and a
// missing or oversized file.
#include <gtest/gtest.h>

#include <string>

#include "core/FileAccess.h"
#include "platform/os/Files.h"
#include "render/ParticleMgr.h"
#include "support/ParticleConfigWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using test::ParticleConfigWriter;
using test::ParticleTypeColumns;

// Some trace holds the fragment.
bool Traced(const test::TraceCapture& capture, const std::string& fragment)
{
    // The fragment may stand anywhere in a trace, so a test names only the part of the message it
    // depends on.
    for (const std::string& trace : capture.Traces())
        if (trace.find(fragment) != std::string::npos)
            return true;
    return false;
}

// The table is a member of the fixture, not gParticleMgr. GoogleTest builds a new fixture for each
// test, so what an earlier test read can't leak in, and the particle system itself needn't be
// started.
class ParticleMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.MakeFolder("DATA");
        // The relative path "DATA/PARTICLE.CFG" is meant to be found in the temporary folder. If
        // the change fails, the fatal assertion ends SetUp and GoogleTest skips the test body.
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
    }

    // Writes the file and reads it into the table.
    void Load(const std::string& text)
    {
        // A second call replaces the file but reads into the same table. The tests of refused and
        // short lines rely on this to see what the first read left behind.
        mFolder.WriteFile("DATA/PARTICLE.CFG", text);
        mTable.LoadConfig();
    }

    test::TempFolder mFolder;
    CParticleMgr mTable;
};

TEST_F(ParticleMgrTest, EveryColumnOfADataLineFillsItsField)
{
    ParticleTypeColumns c;
    c.name = "everything";
    // The values climb from field to field, so one that lands in a neighbouring field shows up as
    // a wrong number. The fractions would be lost in an integer read, and the negative steps and
    // spin speed need signed fields.
    c.startRed = 1, c.startGreen = 2, c.startBlue = 3, c.colourVariation = 4;
    c.endRed = 5, c.endGreen = 6, c.endBlue = 7, c.colourFadeTime = 8;
    c.defaultSize = 9.5f, c.sizeChange = 10.25f;
    c.intensityStart = 11, c.intensityDelay = 12, c.intensityStep = -13;
    c.alphaStart = 14, c.alphaDelay = 15, c.alphaStep = 16;
    c.swirlAngleStart = 17, c.swirlAngleDelay = 18, c.swirlAngleStep = -19;
    c.swirlRadiusStart = 20.5f, c.swirlRadiusDelay = 21, c.swirlRadiusStep = 22.5f;
    c.frameDelay = 23, c.firstFrame = 24, c.lastFrame = 25, c.spinSpeed = -26;
    c.gravity = 27.5f, c.frictionCode = 28, c.lifeSpan = 29;
    c.positionJitter = 30.5f, c.velocityJitter = 31.5f, c.sizeChangeJitter = 32.5f;
    c.spinJitter = 33, c.lifeJitter = 34, c.stretch = 35.5f, c.createRange = 3.0f, c.flags = 0x2437;
    ParticleConfigWriter file;
    file.Comment(" one line of every column");
    file.Type(c);
    file.End();
    Load(file.Text());

    // The comment line takes no record, so the first data line is type 0.
    const CParticleTypeInfo& t = mTable.types[0];
    EXPECT_EQ(t.id, 0);
    EXPECT_STREQ(t.name, "everything");
    // The file has only red, green and blue columns for a colour; the fourth component is expected
    // to be 0.
    EXPECT_EQ(t.startColour, CRGBA(1, 2, 3, 0));
    EXPECT_EQ(t.colourVariation, 4);
    EXPECT_EQ(t.endColour, CRGBA(5, 6, 7, 0));
    EXPECT_EQ(t.colourFadeTime, 8);
    EXPECT_FLOAT_EQ(t.defaultSize, 9.5f);
    EXPECT_FLOAT_EQ(t.sizeChange, 10.25f);
    EXPECT_EQ(t.intensityStart, 11);
    EXPECT_EQ(t.intensityDelay, 12);
    EXPECT_EQ(t.intensityStep, -13);
    EXPECT_EQ(t.alphaStart, 14);
    EXPECT_EQ(t.alphaDelay, 15);
    EXPECT_EQ(t.alphaStep, 16);
    EXPECT_EQ(t.swirlAngleStart, 17);
    EXPECT_EQ(t.swirlAngleDelay, 18);
    EXPECT_EQ(t.swirlAngleStep, -19);
    EXPECT_FLOAT_EQ(t.swirlRadiusStart, 20.5f);
    EXPECT_EQ(t.swirlRadiusDelay, 21);
    EXPECT_FLOAT_EQ(t.swirlRadiusStep, 22.5f);
    EXPECT_EQ(t.frameDelay, 23);
    EXPECT_EQ(t.firstFrame, 24);
    EXPECT_EQ(t.lastFrame, 25);
    EXPECT_EQ(t.spinSpeed, -26);
    EXPECT_FLOAT_EQ(t.gravity, 27.5f);
    EXPECT_EQ(t.frictionCode, 28);
    EXPECT_EQ(t.lifeSpan, 29);
    EXPECT_FLOAT_EQ(t.positionJitter, 30.5f);
    EXPECT_FLOAT_EQ(t.velocityJitter, 31.5f);
    EXPECT_FLOAT_EQ(t.sizeChangeJitter, 32.5f);
    EXPECT_EQ(t.spinJitter, 33);
    EXPECT_EQ(t.lifeJitter, 34);
    EXPECT_FLOAT_EQ(t.stretch, 35.5f);
    // The range is kept squared: the 3.0 written above becomes 9.0.
    EXPECT_FLOAT_EQ(t.createRangeSquared, 9.0f);
    EXPECT_EQ(t.flags, 0x2437u);
}

TEST_F(ParticleMgrTest, TheEndMarkerStopsTheReadingButNotWithABlankAfterIt)
{
    ParticleConfigWriter file;
    file.PlainTypes(2, "before");
    file.Raw(";the end ");  // a comment: the reading goes on
    file.PlainTypes(1, "after");
    file.End();
    file.PlainTypes(1, "unread");
    Load(file.Text());
    // PlainTypes numbers its names from 0 on each call, while the records go on counting: "after0"
    // is the third data line and so has id 2.
    EXPECT_STREQ(mTable.types[0].name, "before0");
    EXPECT_STREQ(mTable.types[1].name, "before1");
    EXPECT_STREQ(mTable.types[2].name, "after0");
    EXPECT_EQ(mTable.types[2].id, 2);
    // The line after the end marker would have landed here; the empty name shows the record was
    // not filled.
    EXPECT_STREQ(mTable.types[3].name, "");
}

TEST_F(ParticleMgrTest, CappedSquaredAndNamedColumns)
{
    // The variation is held within 0..100, so 150 gives 100 and -7 gives 0, while 99 and 100 pass
    // unchanged. The range is squared, 2.5 giving 6.25. A name keeps at most 19 characters, so the
    // one of 25 loses its last six.
    struct
    {
        int variation;
        float range;
        const char* name;
        int storedVariation;
        float storedRange;
        const char* storedName;
    } const cases[] = {
        {150, 30.0f, "nineteen_characters", 100, 900.0f, "nineteen_characters"},
        {100, 0.0f, "x", 100, 0.0f, "x"},  // a range of 0: created anywhere
        {99, 2.5f, "twenty_five_characters_xx", 99, 6.25f, "twenty_five_charact"},
        {-7, 1.0f, "negative", 0, 1.0f, "negative"},
    };
    ParticleConfigWriter file;
    for (const auto& c : cases) {
        ParticleTypeColumns columns;
        columns.colourVariation = c.variation;
        columns.createRange = c.range;
        columns.name = c.name;
        file.Type(columns);
    }
    file.End();
    Load(file.Text());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(mTable.types[i].colourVariation, cases[i].storedVariation);
        EXPECT_FLOAT_EQ(mTable.types[i].createRangeSquared, cases[i].storedRange);
        EXPECT_STREQ(mTable.types[i].name, cases[i].storedName);
    }
}

// A number outside the range of the field that keeps it is refused (traced, the field keeps
// what an earlier read gave it); a token that is no number gives 0, as it always did.
TEST_F(ParticleMgrTest, ANumberOutsideItsFieldsRangeIsRefusedAndTraced)
{
    // These values differ from what the second file gives in the same columns, so a kept field can
    // be told from an overwritten one. The flags are not 0 for the same reason: the 0 expected
    // later must come from the token "abc".
    ParticleTypeColumns earlier;
    earlier.name = "earlier";
    earlier.startRed = 9;
    earlier.colourFadeTime = 500;
    earlier.alphaStart = 200;
    earlier.gravity = 0.5f;
    earlier.spinJitter = 20;
    earlier.flags = 0x40;
    ParticleConfigWriter first;
    first.Type(earlier);
    first.End();
    Load(first.Text());

    ParticleConfigWriter second;
    second.Comment(" a line out of range");
    // The refused tokens are 300, -5, -1, 1e39 and 6666666600. 1e39 is beyond the largest float,
    // about 3.4e38, and 6666666600 doesn't fit in 32 bits, so a narrower read could wrap it into a
    // plausible number.
    second.Raw("bad 300 2 3 4 5 6 7 -5 1.0 0.1 11 12 13 -1 15 16 17 18 19 20.5 21 22.5 23 0 0 26 1e39 96 777 0.1 0.2 "
               "0.3 6666666600 34 0.5 30 abc");
    second.End();
    test::TraceCapture capture;
    Load(second.Text());
    const CParticleTypeInfo& t = mTable.types[0];
    EXPECT_STREQ(t.name, "bad");
    // Each channel is judged by itself: red keeps the earlier 9 while green and blue take the new
    // 2 and 3.
    EXPECT_EQ(t.startColour, CRGBA(9, 2, 3, 0));
    EXPECT_EQ(t.colourFadeTime, 500);
    EXPECT_EQ(t.alphaStart, 200);
    EXPECT_EQ(t.gravity, 0.5f);
    EXPECT_EQ(t.spinJitter, 20);
    EXPECT_EQ(t.flags, 0u) << "no number: 0";
    EXPECT_EQ(t.lifeSpan, 777) << "the columns between are read";
    EXPECT_EQ(t.lifeJitter, 34);
    EXPECT_FLOAT_EQ(t.createRangeSquared, 900.0f);
    for (const char* trace : {"PARTICLE.CFG line 2: start red 300 is outside 0..255; refused",
                              "PARTICLE.CFG line 2: colour fade time -5 is outside 0..2147483647; refused",
                              "PARTICLE.CFG line 2: alpha start -1 is outside 0..255; refused",
                              "PARTICLE.CFG line 2: gravity 1e39 is not a finite number; refused",
                              "PARTICLE.CFG line 2: spin jitter 6666666600 is outside -32768..32767; refused"})
        EXPECT_TRUE(Traced(capture, trace)) << trace;
}

TEST_F(ParticleMgrTest, AShortLineLeavesTheRestOfItsRecordAsItWas)
{
    ParticleTypeColumns full;
    full.name = "full";
    full.lifeSpan = 777;
    full.flags = 0x40;
    ParticleConfigWriter first;
    first.Type(full);
    first.End();
    Load(first.Text());

    ParticleConfigWriter second;
    // Only the name and the three start colour columns are given. Reading the file doesn't clear a
    // record first, so the other 34 columns keep the values of the first file.
    second.Raw("short 10 20 30");
    second.End();
    Load(second.Text());
    const CParticleTypeInfo& t = mTable.types[0];
    EXPECT_STREQ(t.name, "short");
    EXPECT_EQ(t.startColour, CRGBA(10, 20, 30, 0));
    EXPECT_EQ(t.lifeSpan, 777);
    EXPECT_EQ(t.flags, 0x40u);
}

// The end of a line is looked for from its second character on: an empty line is read together
// with the next one, so a comment after an empty line is a data line and takes a type.
TEST_F(ParticleMgrTest, AnEmptyLineJoinsTheLineAfterIt)
{
    ParticleConfigWriter file;
    file.PlainTypes(1, "first");
    file.Raw("");
    file.Comment(" a comment after an empty line");
    file.PlainTypes(1, "third");
    file.End();
    Load(file.Text());
    EXPECT_STREQ(mTable.types[0].name, "first0");
    // The joined line begins with the line feed, so its semicolon is the second character and
    // doesn't mark a comment. The name runs up to the first blank, which makes it the line feed
    // and the semicolon.
    EXPECT_STREQ(mTable.types[1].name, "\n;");
    EXPECT_STREQ(mTable.types[2].name, "third0");
}

TEST_F(ParticleMgrTest, CrLfLinesReadAsLf)
{
    ParticleConfigWriter file;
    file.Comment(" windows line ends");
    file.PlainTypes(2, "dos");
    file.End();
    file.PlainTypes(1, "unread");
    mFolder.WriteFile("DATA/PARTICLE.CFG", file.Text(true));
    mTable.LoadConfig();
    EXPECT_STREQ(mTable.types[1].name, "dos1");
    EXPECT_EQ(mTable.types[1].flags, 0u);  // the last column ends before the line end
    // The end marker has to be recognised with a carriage return behind it; otherwise "unread0"
    // would be here.
    EXPECT_STREQ(mTable.types[2].name, "");
}

TEST_F(ParticleMgrTest, AMissingFileKeepsTheTable)
{
    ParticleConfigWriter file;
    file.PlainTypes(1, "kept");
    file.End();
    Load(file.Text());
    // This must succeed, or the second read would find the same file and the test would pass
    // without a missing one.
    ASSERT_TRUE(os::RemoveFile(mFolder.Path("DATA/PARTICLE.CFG").c_str()));
    mTable.LoadConfig();
    EXPECT_STREQ(mTable.types[0].name, "kept0");
}

TEST_F(ParticleMgrTest, DataLinesPastTheSixtyEighthAndColumnsPastTheLastAreLeftOut)
{
    ParticleConfigWriter file;
    ParticleTypeColumns wide;
    wide.name = "wide";
    file.Raw(test::ParticleTypeLine(wide) + " extra1 extra2");
    // With the wide line this makes 69 data lines for 68 records: "t0" to "t66" fill types 1 to
    // 67, and "t67" has no place. No end marker is written, so it can't be what stops the reading.
    file.PlainTypes(CParticleMgr::kNumTypes, "t");
    test::TraceCapture capture;
    Load(file.Text());
    EXPECT_STREQ(mTable.types[0].name, "wide");
    // The extra tokens start no record: the next line is still the next type.
    EXPECT_STREQ(mTable.types[1].name, "t0");
    EXPECT_STREQ(mTable.types[CParticleMgr::kNumTypes - 1].name, "t66");
    EXPECT_TRUE(Traced(capture, "more than 38 columns"));
}

TEST_F(ParticleMgrTest, LongLinesAndLongFilesAreCut)
{
    // A line of 600 characters is parsed as its first 500: its last columns are not read.
    ParticleTypeColumns columns;
    // The name takes 480 of the 500 characters, leaving 20 for the blanks and 37 more columns, so
    // the flags at the end can't be reached. The stored name is cut separately, to 19 characters.
    columns.name = std::string(480, 'n');
    columns.flags = 0x4;
    ParticleConfigWriter file;
    file.Type(columns);
    file.PlainTypes(1, "next");
    file.End();
    Load(file.Text());
    EXPECT_EQ(std::string(mTable.types[0].name), std::string(19, 'n'));
    EXPECT_EQ(mTable.types[0].flags, 0u);
    // The cut-off rest of the long line must not be taken for a line of its own, or "next0" would
    // land in a later record.
    EXPECT_STREQ(mTable.types[1].name, "next0");

    // A file as large as the buffer is cut by the whole-file read, which says so.
    ParticleConfigWriter big;
    // The type stands first and only comments follow, so the cut costs no data. Each filler line
    // is 100 characters with its line feed, and they are added until the text exceeds the buffer
    // by at least 100.
    big.PlainTypes(1, "big");
    std::string text = big.Text();
    while (text.size() < CParticleMgr::kFileBufferSize + 100)
        text += ";" + std::string(98, 'c') + "\n";
    test::TraceCapture capture;
    Load(text);
    EXPECT_STREQ(mTable.types[0].name, "big0");
    EXPECT_TRUE(Traced(capture, "longer than its buffer"));
}

}  // namespace
