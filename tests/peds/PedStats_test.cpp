// The personality records: reading "PEDSTATS.DAT" into the records in order (a long name, missing
// values, the 35 lines used), the look-up by name and the record of defaults outside the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "peds/PedStats.h"
#include "support/DataFolderFixture.h"
#include "support/PedStatsFileWriter.h"
#include "support/TraceCapture.h"

namespace {

// Checks the personality records end to end: a test describes the lines as entries, the fixture
// writes them into a temporary data folder and runs the loader, and the records are then read back
// through the table. The table is static and so shared by the tests, which is why the teardown
// shuts it down. A default-constructed entry serves throughout as the expected content of a record
// that no line filled.
class PedStatsTest : public test::DataFolderTest
{
protected:
    void TearDown() override
    {
        CPedStats::Shutdown();
        DataFolderTest::TearDown();
    }

    // The file has to be in place before the loader runs, since loading happens inside
    // CPedStats::Initialise.
    void Initialise(const test::PedStatsFile& file)
    {
        mFolder.WriteFile("DATA/PEDSTATS.DAT", test::WritePedStatsFile(file));
        CPedStats::Initialise();
    }

};

// Every field of a record against the values a file line gave it.
void ExpectRecord(const CPedStats& record, int32_t index, const test::PedStatsEntry& line, const std::string& name)
{
    // The index is passed apart from the line because a record left at its defaults holds 0
    // wherever it sits in the table.
    EXPECT_EQ(record.index, index);
    EXPECT_EQ(std::string(record.name), name);
    // The floats went through text, so they are compared within a few units in the last place, not
    // bit for bit.
    EXPECT_FLOAT_EQ(record.firstNumber, line.firstNumber) << name;
    EXPECT_FLOAT_EQ(record.headingChangeRate, line.headingChangeRate) << name;
    EXPECT_EQ(int(record.fear), line.fear) << name;
    EXPECT_EQ(int(record.temper), line.temper) << name;
    EXPECT_EQ(int(record.thirdByte), line.thirdByte) << name;
    EXPECT_EQ(int(record.attractiveness), line.attractiveness) << name;
    EXPECT_FLOAT_EQ(record.attackStrength, line.attackStrength) << name;
    EXPECT_FLOAT_EQ(record.defendStrength, line.defendStrength) << name;
    EXPECT_EQ(int(record.behaviourBits), line.behaviourBits) << name;
}

}  // namespace

TEST_F(PedStatsTest, TwoLinesFillTheFirstTwoRecordsAndTheRestKeepTheDefaults)
{
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 characters
    test::PedStatsFile file;
    file.records = {
        {"GRUMPY", 22.5f, 9.0f, 10, 80, 30, 20, 1.5f, 0.5f, 0x84, 9},
        {longName, 18.0f, 12.0f, 70, 20, 60, 90, 0.75f, 1.25f, 0x30, 9},
    };
    // Space, comma and tab together must count as one gap; taken as separate ones, they would
    // shift the values that follow.
    file.separator = " ,\t";
    test::TraceCapture traces;
    Initialise(file);

    ExpectRecord(*CPedStats::GetPedStats(0), 0, file.records[0], "GRUMPY");
    // The name is cut at 23 characters, and the values after it are still read.
    ExpectRecord(*CPedStats::GetPedStats(1), 1, file.records[1], longName.substr(0, 23));
    const test::PedStatsEntry defaults;
    for (int32_t i = 2; i < CPedStats::kNumPedStats; i++)
        ExpectRecord(*CPedStats::GetPedStats(i), 0, defaults, "");

    // The look-up needs the whole stored name in the same case. The 30-character name is therefore
    // not found, while its first 23 characters are.
    EXPECT_EQ(CPedStats::FindByName("GRUMPY"), 0);
    EXPECT_EQ(CPedStats::FindByName(longName.substr(0, 23).c_str()), 1);
    EXPECT_EQ(CPedStats::FindByName(longName.c_str()), CPedStats::kNoPedStats);
    EXPECT_EQ(CPedStats::FindByName("GRUMP"), CPedStats::kNoPedStats);
    EXPECT_EQ(CPedStats::FindByName("grumpy"), CPedStats::kNoPedStats);
    EXPECT_EQ(CPedStats::FindByName("COP"), CPedStats::kNoPedStats);

    // The whole list is compared, so an extra trace or a changed order fails too.
    EXPECT_EQ(traces.Traces(), (std::vector<std::string>{"Initialising CPedStats...", "Loading pedstats data...",
                                                         "CPedStats ready"}));
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir()) << "the folder is set back to the root";
}

TEST_F(PedStatsTest, ALineCutShortKeepsTheDefaultsOfWhatItLacks)
{
    test::PedStatsFile file;
    file.records.resize(3);
    // The last number of an entry is how many values its line gets: with 5, the line stops after
    // thirdByte, and attractiveness onwards must come from the defaults.
    file.records[0] = {"FIVE", 30.0f, 25.0f, 5, 6, 7, 8, 2.0f, 3.0f, 4, 5};
    // With 0 values the line is a bare name, yet it still takes a record and sets its index and
    // name.
    file.records[1] = {"NAMEONLY", 1.0f, 1.0f, 1, 1, 1, 1, 1.0f, 1.0f, 1, 0};
    // A full line after the short ones shows that they took no values from the line below.
    file.records[2] = {"LAST", 21.0f, 11.0f, 1, 2, 3, 4, 5.0f, 6.0f, 7, 9};
    Initialise(file);
    test::PedStatsEntry five = file.records[0];
    five.attractiveness = 50;
    five.attackStrength = 1.0f;
    five.defendStrength = 1.0f;
    five.behaviourBits = 0;
    ExpectRecord(*CPedStats::GetPedStats(0), 0, five, "FIVE");
    ExpectRecord(*CPedStats::GetPedStats(1), 1, test::PedStatsEntry(), "NAMEONLY");
    ExpectRecord(*CPedStats::GetPedStats(2), 2, file.records[2], "LAST");
}

TEST_F(PedStatsTest, OnlyTheFirstThirtyFiveLinesAreRead)
{
    test::PedStatsFile file;
    // 36 lines are numbered 0 to 35, so P34 fills the last record and P35 is the first one
    // dropped.
    for (int i = 0; i < 36; i++) {
        test::PedStatsEntry record;
        record.name = "P" + std::to_string(i);
        record.fear = i;
        file.records.push_back(record);
    }
    Initialise(file);
    EXPECT_EQ(CPedStats::FindByName("P34"), 34);
    EXPECT_EQ(CPedStats::GetPedStats(34)->fear, 34);
    EXPECT_EQ(CPedStats::FindByName("P35"), CPedStats::kNoPedStats);
}

TEST_F(PedStatsTest, AnIndexOutsideTheTableGivesARecordOfDefaults)
{
    test::PedStatsFile file;
    // Every record is filled with values unlike the defaults, so a default record returned below
    // cannot be an unused one of the table.
    for (int i = 0; i < CPedStats::kNumPedStats; i++)
        file.records.push_back({"S" + std::to_string(i), 1.0f, 2.0f, 3, 4, 5, 6, 7.0f, 8.0f, 9, 9});
    Initialise(file);
    for (int32_t index : {CPedStats::kNoPedStats, -1, 36, 100000}) {
        const CPedStats* record = CPedStats::GetPedStats(index);
        ASSERT_NE(record, nullptr) << index;
        ExpectRecord(*record, 0, test::PedStatsEntry(), "");
        // Comparing addresses shows that the record lies outside the table.
        for (int32_t i = 0; i < CPedStats::kNumPedStats; i++)
            EXPECT_NE(record, CPedStats::GetPedStats(i)) << index;
    }
}

TEST_F(PedStatsTest, AMissingFileKeepsTheDefaults)
{
    // Called directly, because the fixture's helper would write the file first.
    CPedStats::Initialise();
    for (int32_t i = 0; i < CPedStats::kNumPedStats; i++)
        ExpectRecord(*CPedStats::GetPedStats(i), 0, test::PedStatsEntry(), "");
    EXPECT_EQ(CPedStats::FindByName("PLAYER"), CPedStats::kNoPedStats);
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}
