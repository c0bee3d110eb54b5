// The sample city's transport beyond its cars, loaded the way a player's start loads the city: the
// trains' carriage, the police helicopter and the two aircraft are vehicle models of their kinds
// with their handling lines and collision boxes, their models hold the component frames their
// kinds look for, and the trains and aircraft the level load sets running are made with their
// render objects, so that the world's renderer lists them.
#include <gtest/gtest.h>

#include <string>

#include "loading/CdStream.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "sampledata/Transports.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"

namespace {

class SampleCityTransports : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
    }
};

struct Transport
{
    int id;
    int kind;
    const char* handling;
    int components;               // the capacity of the component frames by id
    std::vector<int> componentIds;  // the ids the kind's table gives the model's frames
};

const Transport kTransports[] = {
    {sample::kTrainCarriageId, VEHICLE_KIND_TRAIN, "TRAIN", 3, {1, 2}},
    {sample::kPoliceHeliId, VEHICLE_KIND_HELICOPTER, "HELI", CHelicopter::kComponents, {1, 2, 3, 4, 5, 6, 7}},
    {sample::kAirlinerId, VEHICLE_KIND_PLANE, "AIRTRAIN", 4, {2, 3}},
    {sample::kLightAircraftId, VEHICLE_KIND_PLANE, "DODO", 4, {2, 3}},
};

}  // namespace

TEST_F(SampleCityTransports, TheTrainsHelicopterAndAircraftAreVehicleModelsWithTheirComponentFrames)
{
    EXPECT_EQ(sample::kTrainCarriageId, CTrain::kTrainModel);
    EXPECT_EQ(sample::kPoliceHeliId, CHelicopter::kPoliceModel);
    EXPECT_EQ(sample::kAirlinerId, CPlane::kAirlinerModel);
    EXPECT_EQ(sample::kLightAircraftId, CPlane::kLightAircraftModel);
    for (const Transport& transport : kTransports) {
        SCOPED_TRACE(testing::Message() << "model " << transport.id);
        CModelInfo* info = CModelInfoStore::GetModelInfo(transport.id);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->kind, MODEL_KIND_VEHICLE);
        auto* vehicle = static_cast<CVehicleModelInfo*>(info);
        EXPECT_EQ(vehicle->vehicleKind, transport.kind);
        EXPECT_EQ(vehicle->handlingId, CHandlingTable::FindHandlingIndex(transport.handling));
        EXPECT_LT(vehicle->handlingId, CHandlingTable::kNumHandlingEntries);
        ASSERT_NE(vehicle->colModel, nullptr);
        EXPECT_EQ(vehicle->colModel->numBoxes, 1);

        CModelStreamer::QueueModelLoad(transport.id, 0x01);
        CModelStreamer::FlushModelRequests(false);
        ASSERT_TRUE(CModelStreamer::IsLoaded(transport.id));
        ASSERT_NE(vehicle->clump, nullptr);
        std::vector<kit::Frame*> frames(static_cast<size_t>(transport.components), nullptr);
        vehicle->CollectComponentFrames(frames.data(), transport.components);
        for (const int id : transport.componentIds)
            EXPECT_NE(frames[static_cast<size_t>(id)], nullptr) << "component " << id;
    }
}

TEST_F(SampleCityTransports, TheLevelsTrainsAndAircraftRunWithTheirModelsDrawable)
{
    int trains = 0, aircraft = 0;
    auto* pool = CPools::GetVehiclePool();
    for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1)) {
        CVehicle* vehicle = pool->GetSlot(i);
        if (vehicle->modelIndex == CTrain::kTrainModel) {
            ++trains;
            EXPECT_NE(vehicle->renderObject, nullptr) << "train in slot " << i;
            const auto* train = static_cast<CTrain*>(vehicle);
            EXPECT_NE(train->m_apDoorFrames[1], nullptr);
            EXPECT_NE(train->m_apDoorFrames[2], nullptr);
        } else if (vehicle->modelIndex == CPlane::kAirlinerModel || vehicle->modelIndex == CPlane::kLightAircraftModel) {
            ++aircraft;
            EXPECT_NE(vehicle->renderObject, nullptr) << "aircraft in slot " << i;
        }
    }
    EXPECT_GT(trains, 0);
    EXPECT_GT(aircraft, 0);
}
