// The population's two files: the ped groups ("DATA\PEDGRP.DAT", rows of eight model names) and
// the density settings ("krv3.ini", the ped and car factors and the limits made of them).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/DensitySettings.h"
#include "peds/Population.h"
#include "support/DataFolderFixture.h"
#include "support/DensitySettingsWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/PedGroupFileWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/Traffic.h"

namespace {

constexpr int32_t kCop = 1;
constexpr int32_t kMan = 7;
constexpr int32_t kWoman = 8;
constexpr int32_t kCar = 90;  // a model that is no ped model

using Row = std::array<int32_t, CPopulation::kModelsPerGroup>;

class PopulationFiles : public test::DataFolderTest
{
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        test::StartModelStores();
        CModelInfoStore::AddPedModel(kCop)->SetName("cop");
        CModelInfoStore::AddPedModel(kMan)->SetName("civmale");
        CModelInfoStore::AddPedModel(kWoman)->SetName("civfemale");
        CModelInfoStore::AddHierarchyModel(kCar)->SetName("saloon");
    }
    void TearDown() override
    {
        CPopulation::Shutdown();
        CTraffic::Shutdown();
        test::StopModelStores();
        DataFolderTest::TearDown();
    }
    void WriteGroups(const test::PedGroupFile& file, test::LineEnd end = test::LineEnd::CrLf)
    {
        mFolder.WriteFile("DATA/PEDGRP.DAT", test::WritePedGroupFile(file, end));
    }
    static Row RowOf(int32_t group)
    {
        return CPopulation::pedGroups[static_cast<size_t>(group)];
    }
    static const Row kEmpty;
};

const Row PopulationFiles::kEmpty = {-1, -1, -1, -1, -1, -1, -1, -1};

// Two full rows, with a comment before the first, a short line between them and a comment at the
// end of a line; the second row names nine models, one unknown and one that is no ped model.
TEST_F(PopulationFiles, RowsOfEightNamesFillTheGroupsInOrder)
{
    test::PedGroupFile file;
    file.lines = {
        {{"civmale", "civfemale", "cop", "civmale", "civfemale", "cop", "civmale", "civfemale"}, "the first", ""},
        {{"civfemale", "cop"}, "", ""},
        {{}, "", "cop nosuch\tsaloon,CIVMALE, civfemale cop civmale civfemale civmale # a comment"},
        {{"civmale", "civmale", "civmale"}, "", ""},
        {{}, "", "civmale #civfemale civfemale civfemale civfemale civfemale civfemale civfemale"},
    };
    WriteGroups(file);
    test::TraceCapture traces;
    CPopulation::ReadPedGroups();

    EXPECT_EQ(RowOf(0), (Row{kMan, kWoman, kCop, kMan, kWoman, kCop, kMan, kWoman}));
    // The short line's ids were written over; the ninth name was not read.
    EXPECT_EQ(RowOf(1), (Row{kCop, -1, -1, kMan, kWoman, kCop, kMan, kWoman}));
    // The last two lines are short: row 2 keeps what they wrote and is not complete.
    EXPECT_EQ(RowOf(2), (Row{kMan, kMan, kMan, -1, -1, -1, -1, -1}));
    EXPECT_EQ(RowOf(3), kEmpty);
    int unknown = 0;
    for (const std::string& trace : traces.Traces())
        unknown += trace.find("names no ped model") != std::string::npos;
    EXPECT_EQ(unknown, 2);  // "nosuch" and "saloon"
}

// The 32nd and later full rows are ignored; a line longer than 1024 characters is cut there and
// its rest is not read as a line of its own; a missing file leaves the table as it was.
TEST_F(PopulationFiles, RowsPastTheTableLongLinesAndAMissingFile)
{
    const std::vector<std::string> man(8, "civmale"), woman(8, "civfemale");
    test::PedGroupFile file;
    file.lines.push_back({{}, "", "civmale" + std::string(1100, ' ') + "cop cop cop cop cop cop cop"});
    for (int32_t row = 0; row < CPopulation::kNumPedGroups; row++)
        file.lines.push_back({row % 2 ? woman : man, "", ""});
    file.lines.push_back({std::vector<std::string>(8, "cop"), "the 32nd", ""});
    WriteGroups(file, test::LineEnd::Lf);
    CPopulation::ReadPedGroups();
    for (int32_t row = 0; row < CPopulation::kNumPedGroups; row++) {
        SCOPED_TRACE(row);
        const int32_t id = row % 2 ? kWoman : kMan;
        EXPECT_EQ(RowOf(row), (Row{id, id, id, id, id, id, id, id}));
    }

    ASSERT_TRUE(CFileAccess::RemoveFile("DATA\\PEDGRP.DAT"));
    CPopulation::ReadPedGroups();
    EXPECT_EQ(RowOf(0), (Row{kMan, kMan, kMan, kMan, kMan, kMan, kMan, kMan}));
    EXPECT_EQ(RowOf(30), (Row{kMan, kMan, kMan, kMan, kMan, kMan, kMan, kMan}));
}

// A civilian model comes from the group's row; a group outside the table gives none.
TEST_F(PopulationFiles, ACivilianModelComesFromTheGroupsRow)
{
    test::PedGroupFile file;
    file.lines = {{{"civmale", "civfemale", "civmale", "civfemale", "civmale", "civfemale", "civmale", "civfemale"}, "", ""}};
    WriteGroups(file);
    CPopulation::ReadPedGroups();
    bool men = false, women = false;
    for (int i = 0; i < 200; i++) {
        const int32_t model = CPopulation::ChooseCivilianModel(0);
        ASSERT_TRUE(model == kMan || model == kWoman) << model;
        men |= model == kMan;
        women |= model == kWoman;
    }
    EXPECT_TRUE(men && women);
    EXPECT_EQ(CPopulation::ChooseCivilianModel(1), -1);  // a row no line filled
    for (int32_t group : {-1, 31, 65535})
        EXPECT_EQ(CPopulation::ChooseCivilianModel(group), -1) << group;
}

// The limits made of the factors, each held within 0.5..3.0; a line without a finite number
// leaves its factor, a missing line 2 reads line 1 again, a missing file keeps the factors.
TEST_F(PopulationFiles, DensitySettingsSetThePedAndCarLimits)
{
    struct Case
    {
        const char* name;
        std::optional<std::vector<std::string>> lines;  // none: no file
        int32_t peds, cars;
        float pedFactor, carFactor;
    };
    const Case cases[] = {
        {"held within the bounds", std::vector<std::string>{"0.2", "5"}, 12, 36, 0.5f, 3.0f},
        {"one line for both", std::vector<std::string>{"2"}, 50, 24, 2.0f, 2.0f},
        {"no file: the defaults", std::nullopt, 25, 12, 1.0f, 1.0f},
        {"not numbers", std::vector<std::string>{"peds", "inf"}, 25, 12, 1.0f, 1.0f},
        {"blanks before the numbers", std::vector<std::string>{"  1.5", "\t2.5 cars"}, 37, 30, 1.5f, 2.5f},
        {"an empty first line", std::vector<std::string>{"", "1.25"}, 25, 15, 1.0f, 1.25f},
        {"nan", std::vector<std::string>{"nan", "0.75"}, 25, 9, 1.0f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPopulation::Shutdown();
        CTraffic::Shutdown();
        CFileAccess::RemoveFile("krv3.ini");
        if (c.lines)
            mFolder.WriteFile("krv3.ini", test::WriteDensitySettingsLines(*c.lines));
        LoadDensitySettings();
        EXPECT_EQ(CPopulation::maximumPeds, c.peds);
        EXPECT_EQ(CTraffic::maximumCars, c.cars);
        EXPECT_FLOAT_EQ(CPopulation::densityFilePedFactor, c.pedFactor);
        EXPECT_FLOAT_EQ(CTraffic::carDensityFactor, c.carFactor);
    }

    // Without the file the factors read before stay, and the limits are made of them.
    mFolder.WriteFile("krv3.ini", test::WriteDensitySettingsFile(2.0f, 0.5f));
    LoadDensitySettings();
    ASSERT_TRUE(CFileAccess::RemoveFile("krv3.ini"));
    CPopulation::maximumPeds = 1;
    LoadDensitySettings();
    EXPECT_EQ(CPopulation::maximumPeds, 50);
    EXPECT_EQ(CTraffic::maximumCars, 6);
}

}  // namespace
