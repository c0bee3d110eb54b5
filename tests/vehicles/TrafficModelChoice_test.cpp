// The traffic's choice of a car model by a zone's densities: a model in memory is given, and when
// none of the models it could give is in memory the choice gives up instead of choosing for ever.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "loading/ModelStreamer.h"
#include "vehicles/Traffic.h"
#include "world/ZoneSet.h"

namespace {

class TrafficModelChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTraffic::Init();
        mRandomState = GetRandomState();
        // The police share's car without a wanted player is 116: out of memory too.
        for (int32_t i = 0; i < 2; i++) {
            mLoadStates[i] = CModelStreamer::records[kModels[i]].loadState;
            CModelStreamer::records[kModels[i]].loadState = STREAMSTATE_NOT_LOADED;
        }
    }
    void TearDown() override
    {
        SeedRandomNumber(mRandomState);  // the sequence goes on as it would have
        for (int32_t i = 0; i < 2; i++)
            CModelStreamer::records[kModels[i]].loadState = mLoadStates[i];
        CTraffic::Shutdown();
    }
    static constexpr int32_t kModel = 90;
    static constexpr int32_t kModels[2] = {kModel, 116};
    uint32_t mRandomState = 0;
    decltype(CModelStreamer::records[0].loadState) mLoadStates[2]{};
};

TEST_F(TrafficModelChoiceTest, AZoneWhoseModelsAreNotLoadedGivesNoModelAndALoadedOneIsGiven)
{
    for (int32_t vehicleClass = 0; vehicleClass < CTraffic::kNumClasses; vehicleClass++)
        CTraffic::AddModelToClass(kModel, vehicleClass);  // not in memory
    CZoneDensity densities;
    densities.SetDefaults();
    for (uint32_t seed : {1u, 77u, 4242u}) {
        SeedRandomNumber(seed);
        int32_t classCode = -1;
        EXPECT_EQ(CTraffic::ChooseModelByZone(densities, classCode), -1) << seed;
        // The last choice's class is one the shares give: a car class, the police or class 6.
        EXPECT_TRUE((classCode >= 0 && classCode <= 6) || classCode == 17) << classCode;
    }
    CModelStreamer::records[kModel].loadState = STREAMSTATE_LOADED;
    int32_t classCode = -1;
    EXPECT_EQ(CTraffic::ChooseModelByZone(densities, classCode), kModel);
}

}  // namespace
