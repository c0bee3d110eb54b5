// The ped type records: reading "PED.DAT" (type lines, the Threat and Avoid lists, and what a bad
// file holds), the names and flag bits, the record of zeros outside the table, and the "PTP" block.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "peds/PedType.h"
#include "support/DataFolderFixture.h"
#include "support/PedTypeFileWriter.h"
#include "support/TraceCapture.h"

namespace {

using Names = std::vector<std::string>;

constexpr uint32_t Bit(int n)
{
    return 1u << n;
}

class PedTypeTest : public test::DataFolderTest
{
protected:
    void TearDown() override
    {
        CPedType::Shutdown();
        DataFolderTest::TearDown();
    }

    void Initialise(const std::string& text)
    {
        mFolder.WriteFile("DATA/PED.DAT", text);
        CPedType::Initialise();
    }

    // Lists before any type, a comma in a list, a list that clears a mask, the numbers of a type
    // line and a short one, FIREMAN's bit, an unknown type with lists under it, an indented type.
    static test::PedTypeFile Fixture()
    {
        test::PedTypeFile file;
        file.fieldSeparator = "\t";
        file.listIndent = "  ";
        file.commentBeforeEachType = true;
        file.types = {
            {"", {}, Names{"PLAYER1", "COP"}, Names{"CIVFEMALE"}},
            {"PLAYER1", {1.0f, 1.0f, 1.0f, 0.0f, 0.0f}, std::nullopt, std::nullopt},
            {"CIVMALE", {}, Names{"PLAYER1", "COP_CAR,GANG2"}, Names{"CIVFEMALE", "GUN"}},
            {"", {}, std::nullopt, Names{}},  // a second Avoid under CIVMALE, with no names
            {"COP", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, Names{"FIREMAN", "PROSTITUTE"}, Names{"DEADPEDS", "NOSUCH"}},
            {"GANG1", {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}, Names{"EXPLOSION"}, Names{"GANG1"}},
            {"Gang2", {}, Names{"PLAYER1"}, Names{"PLAYER2"}},  // no type: case counts
            {"EMERGENCY", {7.0f, 8.0f}, Names{}, std::nullopt},
            {" FIREMAN", {}, Names{"FAST_CAR"}, std::nullopt},
            {"CRIMINAL", {}, std::nullopt, std::nullopt},
        };
        return file;
    }

};

struct TypeCase
{
    int32_t type;
    uint32_t flag;
    uint32_t threatMask;
    uint32_t avoidMask;
    std::array<float, 3> scaled;
    std::array<float, 2> numbers;
};

}  // namespace

TEST_F(PedTypeTest, TheFileGivesEachTypeItsFlagNumbersAndLists)
{
    test::TraceCapture traces;
    Initialise(test::WritePedTypeFile(Fixture()));

    const TypeCase cases[] = {
        // The lists before the first type reached no record.
        {0, Bit(0), 0, 0, {0.02f, 0.02f, 0.02f}, {0.0f, 0.0f}},
        // "COP_CAR,GANG2": two names; the second, empty Avoid cleared the mask.
        {4, Bit(4), Bit(0) | Bit(8) | Bit(21), 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        // FIREMAN is bit 24 and PROSTITUTE 17; a name that is no flag adds nothing.
        {6, Bit(6), Bit(24) | Bit(17), Bit(25), {0.02f, 0.04f, 0.06f}, {4.0f, 5.0f}},
        // The unknown type "Gang2" left no current type: its lists did not reach GANG1.
        {7, Bit(7), Bit(23), Bit(7), {0.2f, 0.4f, 0.6f}, {40.0f, 50.0f}},
        {8, 1, 0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        // Numbers missing from the line are 0; "Threat" alone gives no bits.
        {16, Bit(16), 0, 0, {0.14f, 0.16f, 0.0f}, {0.0f, 0.0f}},
        {17, Bit(24), Bit(22), 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        {18, Bit(18), 0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        // Types the file has no line for, the two without a name among them, keep the defaults.
        {19, 1, 0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        {20, 1, 0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        {22, 1, 0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const TypeCase& c : cases) {
        const CPedType& record = CPedType::GetPedType(c.type);
        EXPECT_EQ(record.flag, c.flag) << c.type;
        EXPECT_EQ(record.threatMask, c.threatMask) << c.type;
        EXPECT_EQ(record.avoidMask, c.avoidMask) << c.type;
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(record.scaledNumbers[i], c.scaled[i]) << c.type << " " << i;
        for (int i = 0; i < 2; i++)
            EXPECT_FLOAT_EQ(record.numbers[i], c.numbers[i]) << c.type << " " << i;
    }
    EXPECT_EQ(CPedType::GetThreatMask(6), Bit(24) | Bit(17));

    EXPECT_EQ(traces.Errors(), std::vector<std::string>{"Unknown ped type, Pedtype"});
    EXPECT_EQ(traces.Traces().front(), "Initialising CPedType...");
    EXPECT_EQ(traces.Traces().back(), "CPedType ready");
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir()) << "the folder is set back to the root";
}

TEST_F(PedTypeTest, NamesAndFlagBits)
{
    struct NameCase
    {
        const char* name;
        int32_t type;
        uint32_t flag;
    };
    const NameCase cases[] = {
        {"PLAYER1", 0, Bit(0)},     {"PLAYER4", 3, Bit(3)},
        {"CIVMALE", 4, Bit(4)},     {"CIVFEMALE", 5, Bit(5)},
        {"COP", 6, Bit(6)},         {"GANG1", 7, Bit(7)},
        {"GANG9", 15, Bit(15)},     {"EMERGENCY", 16, Bit(16)},
        {"FIREMAN", 17, Bit(24)},   {"CRIMINAL", 18, Bit(18)},
        {"PROSTITUTE", 20, Bit(17)}, {"SPECIAL", 21, Bit(19)},
        // Flag names that are no type.
        {"GUN", 23, Bit(20)},       {"COP_CAR", 23, Bit(21)},
        {"FAST_CAR", 23, Bit(22)},  {"EXPLOSION", 23, Bit(23)},
        {"DEADPEDS", 23, Bit(25)},
        // Neither.
        {"cop", 23, 0},             {"GANG10", 23, 0},
        {"COP ", 23, 0},            {"", 23, 0},
    };
    for (const NameCase& c : cases) {
        test::TraceCapture traces;
        EXPECT_EQ(CPedType::FindPedType(c.name), c.type) << c.name;
        EXPECT_EQ(CPedType::FindPedFlag(c.name), c.flag) << c.name;
        const std::vector<std::string> expected =
            c.type == CPedType::kUnknownPedType ? std::vector<std::string>{"Unknown ped type, Pedtype"}
                                                : std::vector<std::string>{};
        EXPECT_EQ(traces.Errors(), expected) << c.name;
    }
}

TEST_F(PedTypeTest, ATypeOutsideTheTableReadsARecordOfZeros)
{
    test::PedTypeFile file;
    for (const char* name : {"PLAYER1", "CIVMALE", "COP", "SPECIAL"})
        file.types.push_back({name, {}, Names{"GUN", "PLAYER1"}, Names{"COP"}});
    Initialise(test::WritePedTypeFile(file));
    ASSERT_EQ(CPedType::GetThreatMask(21), Bit(20) | Bit(0));

    for (int32_t type : {CPedType::kUnknownPedType, -1, 24, 1000}) {
        const CPedType& record = CPedType::GetPedType(type);
        EXPECT_EQ(record.flag, 0u) << type;
        EXPECT_EQ(record.threatMask, 0u) << type;
        EXPECT_EQ(record.avoidMask, 0u) << type;
        EXPECT_EQ(CPedType::GetThreatMask(type), 0u) << type;
        EXPECT_EQ(CPedType::GetPedTypeToChange(type), nullptr) << type;
    }
    EXPECT_EQ(CPedType::GetPedTypeToChange(22), &CPedType::GetPedType(22));
}

TEST_F(PedTypeTest, BadFilesAreReadWithinTheirLinesAndWords)
{
    // A word longer than the reader's field is cut and its rest stepped over, never read as a
    // name of its own; so is a type name.
    const std::string longWord = std::string(31, 'X') + "COP";
    const std::string longName = "COP" + std::string(40, 'P');
    test::PedTypeFile file;
    file.types = {
        {"CIVMALE", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, Names{longWord, "GANG3"}, Names{}},
        {longName, {9.0f, 9.0f, 9.0f, 9.0f, 9.0f}, Names{"GUN"}, std::nullopt},
    };
    std::string text = test::WritePedTypeFile(file, test::LineEnd::Lf);
    // Lists whose keyword ends the line, each followed by a type line, and one that ends the
    // file: nothing is read past the keyword.
    text += "COP 5 5 5 5 5\nAvoid\nGANG1 1 2 3 4 5\nThreat\n GANG2 1 1 1 1 1\nCIVFEMALE\nThreat";
    test::TraceCapture traces;
    Initialise(text);
    EXPECT_EQ(CPedType::GetPedType(4).threatMask, Bit(9)) << "only GANG3 of the two words";
    EXPECT_FLOAT_EQ(CPedType::GetPedType(6).scaledNumbers[0], 0.1f) << "COP is read after the long name";
    EXPECT_EQ(CPedType::GetPedType(6).threatMask, 0u) << "the long name was no current type";
    EXPECT_EQ(CPedType::GetPedType(6).avoidMask, 0u);
    EXPECT_EQ(CPedType::GetPedType(7).threatMask, 0u);
    EXPECT_FLOAT_EQ(CPedType::GetPedType(7).numbers[1], 5.0f);
    EXPECT_EQ(CPedType::GetPedType(8).flag, Bit(8));
    EXPECT_FLOAT_EQ(CPedType::GetPedType(8).scaledNumbers[2], 0.02f);
    EXPECT_EQ(CPedType::GetPedType(5).threatMask, 0u);
    EXPECT_EQ(traces.Errors(), std::vector<std::string>{"Unknown ped type, Pedtype"}) << "the long name";
}

TEST_F(PedTypeTest, AFileOverSixteenKilobytesIsReadToThatSize)
{
    std::string text = "CIVMALE 1 1 1 1 1\n";
    const std::string filler = "# a comment line to fill the file ....\n";
    while (text.size() + filler.size() + 14 <= 16384)
        text += filler;
    text += "COP 5 5 5 5 5\n";  // ends within the first 16384 bytes
    ASSERT_LE(text.size(), 16384u);
    text += std::string(16384 - text.size(), '\n');
    text += "GANG1 5 5 5 5 5\n";  // begins after them
    test::TraceCapture traces;
    Initialise(text);
    EXPECT_FLOAT_EQ(CPedType::GetPedType(4).scaledNumbers[0], 0.02f);
    EXPECT_FLOAT_EQ(CPedType::GetPedType(6).scaledNumbers[0], 0.1f);
    EXPECT_FLOAT_EQ(CPedType::GetPedType(7).scaledNumbers[0], 0.0f);
    bool traced = false;
    for (const std::string& trace : traces.Traces())
        traced = traced || trace.find("PED.DAT is longer than") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(PedTypeTest, AMissingFileKeepsTheRecordsAsTheyAre)
{
    CPedType::Initialise();
    for (int32_t type = 0; type < CPedType::kNumPedTypes; type++) {
        EXPECT_EQ(CPedType::GetPedType(type).flag, 1u) << type;
        EXPECT_EQ(CPedType::GetPedType(type).threatMask, 0u) << type;
    }
    Initialise(test::WritePedTypeFile(Fixture()));
    ASSERT_EQ(std::remove(mFolder.Path("DATA/PED.DAT").c_str()), 0);
    CPedType::LoadPedData();
    EXPECT_EQ(CPedType::GetPedType(6).threatMask, Bit(24) | Bit(17));
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

TEST_F(PedTypeTest, TheBlockRestoresMasksChangedInPlay)
{
    Initialise(test::WritePedTypeFile(Fixture()));
    // As the cheat that sets every civilian against everyone does.
    for (int32_t type = 4; type <= 20; type++)
        CPedType::GetPedTypeToChange(type)->threatMask = 0xFFFFF;
    CPedType::GetPedTypeToChange(22)->avoidMask = Bit(25);

    std::vector<uint8_t> block(CPedType::kSaveBlockSize + 16, 0xEE);
    uint32_t length = 0;
    ASSERT_TRUE(CPedType::Save(block.data(), uint32_t(block.size()), length));
    ASSERT_EQ(length, 744u);
    EXPECT_EQ(std::memcmp(block.data(), "PTP\0", 4), 0);
    EXPECT_EQ(block[4] | block[5] << 8 | block[6] << 16 | block[7] << 24, 736);
    // COP's record: its flag, 0.02 and 5.0 among its numbers, its changed threat mask.
    const uint8_t* cop = block.data() + 8 + 6 * 32;
    uint32_t words[8];
    std::memcpy(words, cop, sizeof words);  // the machine is little-endian, as the block is
    EXPECT_EQ(words[0], Bit(6));
    float first, fifth;
    std::memcpy(&first, &words[1], 4);
    std::memcpy(&fifth, &words[5], 4);
    EXPECT_FLOAT_EQ(first, 0.02f);
    EXPECT_FLOAT_EQ(fifth, 5.0f);
    EXPECT_EQ(words[6], 0xFFFFFu);
    EXPECT_EQ(words[7], Bit(25));
    EXPECT_EQ(block[744], 0xEE) << "nothing past the block";

    std::vector<CPedType> saved;
    for (int32_t type = 0; type < CPedType::kNumPedTypes; type++)
        saved.push_back(CPedType::GetPedType(type));
    CPedType::Shutdown();
    Initialise(test::WritePedTypeFile(Fixture()));
    ASSERT_EQ(CPedType::GetThreatMask(5), 0u);

    // The tag and the length word are not checked.
    block[0] = 'X';
    block[3] = 1;
    block[4] = 0;
    ASSERT_TRUE(CPedType::Load(block.data(), length));
    for (int32_t type = 0; type < CPedType::kNumPedTypes; type++) {
        const CPedType& record = CPedType::GetPedType(type);
        EXPECT_EQ(record.flag, saved[type].flag) << type;
        EXPECT_EQ(record.threatMask, saved[type].threatMask) << type;
        EXPECT_EQ(record.avoidMask, saved[type].avoidMask) << type;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(record.scaledNumbers[i], saved[type].scaledNumbers[i]) << type;
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(record.numbers[i], saved[type].numbers[i]) << type;
    }
}

TEST_F(PedTypeTest, AShortBlockIsRefusedAndTheRecordsKept)
{
    Initialise(test::WritePedTypeFile(Fixture()));
    std::vector<uint8_t> block(CPedType::kSaveBlockSize);
    uint32_t length = 0;
    EXPECT_FALSE(CPedType::Save(block.data(), CPedType::kSaveBlockSize - 1, length));
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(CPedType::Save(block.data(), uint32_t(block.size()), length));
    std::fill(block.begin() + 8, block.end(), 0);

    test::TraceCapture traces;
    EXPECT_FALSE(CPedType::Load(block.data(), CPedType::kSaveBlockSize - 1));
    EXPECT_FALSE(CPedType::Load(nullptr, CPedType::kSaveBlockSize));
    EXPECT_EQ(CPedType::GetPedType(6).flag, Bit(6));
    EXPECT_EQ(CPedType::GetThreatMask(6), Bit(24) | Bit(17));
    EXPECT_EQ(traces.Traces().size(), 2u);
}
