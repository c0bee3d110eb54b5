// What the sample city holds for the game's systems, loaded the way a player's start loads the
// city. The trains' carriage, the police helicopter and the two aircraft are vehicle models of
// their kinds with their handling lines and collision boxes, their models hold the component
// frames their kinds look for, and the trains and aircraft the level load sets running are made
// with their render objects, so that the world's renderer lists them. The traffic light's model
// has the six lamps the traffic lights light by their phase.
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
#include "world/Dummy.h"
#include "loading/2dEffect.h"
#include "sampledata/CityPlan.h"
#include "vehicles/TrafficLights.h"

namespace {

class SampleCityContent : public test::GameFixture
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

TEST_F(SampleCityContent, TheTrainsHelicopterAndAircraftAreVehicleModelsWithTheirComponentFrames)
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

TEST_F(SampleCityContent, TheLevelsTrainsAndAircraftRunWithTheirModelsDrawable)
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

TEST_F(SampleCityContent, TheTrafficLightsModelHasSixLampsThatTheLightsLight)
{
    CModelInfo* model = CModelInfoStore::GetModelInfo(sample::kTrafficLightId);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->num2dEffects, CTrafficLights::kLampEffects);
    int front = 0, back = 0;
    for (int32_t i = 0; i < model->num2dEffects; ++i) {
        const C2dEffect* lamp = model->Get2dEffect(i);
        ASSERT_EQ(lamp->type, EFFECT_LIGHT) << "effect " << i;
        EXPECT_EQ(lamp->light.flashMode, 12) << "lit only by the traffic lights";
        (lamp->position.y > 0.0f ? front : back)++;
    }
    EXPECT_EQ(front, 3);
    EXPECT_EQ(back, 3);

    // A light of the city's model draws its lamp: no trace of a model short of lamps.
    CModelStreamer::QueueModelLoad(sample::kTrafficLightId, 0x01);
    CModelStreamer::FlushModelRequests(false);
    CDummy* light = new CDummy();
    ASSERT_NE(light, nullptr);
    light->AssignModel(sample::kTrafficLightId);
    light->matrix.position = CVector(0.0f, 0.0f, 300.0f);
    TakeTraces();
    CTrafficLights::DisplayLight(light);
    for (const test::StagedTrace& trace : TakeTraces())
        EXPECT_EQ(trace.text.find("lamps of"), std::string::npos) << trace.text;
    delete light;
}
