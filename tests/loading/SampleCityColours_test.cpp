// The game loading its level from the sample data folder reads the folder's car colours: every
// colour of the table, and the pairs of each of the city's cars.
#include <gtest/gtest.h>

#include <string>

#include "game/Game.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "sampledata/CarColours.h"
#include "sampledata/SampleData.h"
#include "support/GameFixture.h"

namespace {

// Writes the sample data folder and brings the game up to the point where StartGame can load the
// level.
class SampleCityColoursTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        std::string error;
        // The folder has to be complete before the game is initialised; a failed assertion here
        // keeps the test body from running.
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::InitialiseCore());
    }
};

}  // namespace

TEST_F(SampleCityColoursTest, TheLevelLoadReadsTheColoursAndThePairsOfEveryCar)
{
    ASSERT_TRUE(StartGame());
    const test::CarColoursFile& file = sample::SampleCarColours();
    // Strictly fewer colours than the table holds, because the slot just past the last one is read
    // below to see that it has no texture.
    ASSERT_LT(file.colours.size(), size_t(CVehicleModelInfo::kNumColours));
    for (size_t i = 0; i < file.colours.size(); i++) {
        const CRGBA& colour = CVehicleModelInfo::colourTable[i];
        // The file gives three components for a colour; alpha is expected to be filled in as 255.
        EXPECT_EQ(colour,
                  CRGBA(uint8_t(file.colours[i][0]), uint8_t(file.colours[i][1]), uint8_t(file.colours[i][2]), 255))
            << i;
        EXPECT_NE(CVehicleModelInfo::colourTextures[i], nullptr) << i;
    }
    EXPECT_EQ(CVehicleModelInfo::colourTextures[file.colours.size()], nullptr);

    for (const test::CarColourModel& car : file.models) {
        const CModelInfo* model = CModelInfoStore::FindByName(car.name.c_str());
        ASSERT_NE(model, nullptr) << car.name;
        ASSERT_EQ(model->kind, MODEL_KIND_VEHICLE) << car.name;
        const auto* vehicle = static_cast<const CVehicleModelInfo*>(model);
        // The counts must agree before the loop, which indexes the model's colour arrays by the
        // file's number of pairs.
        ASSERT_EQ(vehicle->numColourPairs, car.pairs.size()) << car.name;
        for (size_t i = 0; i < car.pairs.size(); i++) {
            EXPECT_EQ(vehicle->primaryColours[i], car.pairs[i][0]) << car.name << " " << i;
            EXPECT_EQ(vehicle->secondaryColours[i], car.pairs[i][1]) << car.name << " " << i;
        }
    }
}
