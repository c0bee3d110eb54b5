// The player drives in the city: the sample city's game started as the program starts it, its
// saloon on a flat road of its own high above the city with the player's ped at the wheel, and
// whole game frames run with pad 0's throttle, brake and stick scripted. The car settles on its
// four wheels; three seconds of throttle take it up to speed and through the gears; braking
// brings it below 0.01 without reversing, and it stays there; steering left at speed turns it
// left, upright.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Pad.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Os.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr int32_t kRoadModel = 5410;
constexpr float kRoadZ = 300.0f;  // high above the city, so that nothing of it stands on the road
constexpr float kRoadHalf = 600.0f;
constexpr uint32_t kFrameMs = 33;
constexpr int kFramesPerSecond = 30;
constexpr uint8_t kTarmac = 1;  // the surface of the city's roads

// What pad 0's joystick holds while the test says so: the throttle (-1 brake .. 1) and the stick.
float gThrottle = 0.0f;
int16_t gStick = 0;
void (*gPollJoystick)(int) = nullptr;

void PollWithScript(int index)
{
    if (gPollJoystick)
        gPollJoystick(index);
    if (index != 0)
        return;
    CPad& pad = *CPad::ForIndex(0);
    pad.JoystickSource.FaceButton3 = gThrottle > 0.0f ? int16_t(255.0f * gThrottle) : 0;
    pad.JoystickSource.FaceButton1 = gThrottle < 0.0f ? int16_t(-255.0f * gThrottle) : 0;
    pad.JoystickSource.LeftStickX = gStick;
}

// A level road of two triangles whose top is at z 0 of its frame.
void AddRoadModel()
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kRoadModel);
    ASSERT_NE(model, nullptr);
    model->SetName("driveroad");
    auto* col = new CColModel();
    const float h = kRoadHalf;
    col->boundingBox.Set(CVector(-h, -h, -1.0f), CVector(h, h, 0.0f), 0, 0);
    col->boundingSphere.Set(h * 1.5f, CVector(), 0, 0);
    col->vertices = new CVector[4]{{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    col->triangles = new CCollisionTriangle[2];
    col->triangles[0].Set(col->vertices, 0, 2, 1, kTarmac, 0);
    col->triangles[1].Set(col->vertices, 0, 3, 2, kTarmac, 0);
    col->numTriangles = 2;
    model->SetColModel(col, true);
}

float Heading(const CCar& car)
{
    const CVector& forward = car.matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}

float ForwardSpeed(const CCar& car)
{
    return DotProduct(car.moveSpeed, car.matrix.GetForward());
}

class PlayerDriveTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());

        CPadLinks pads = CPad::GetLinks();
        gPollJoystick = pads.pollJoystick;
        pads.pollJoystick = PollWithScript;
        CPad::SetLinks(pads);
        gThrottle = 0.0f;
        gStick = 0;
    }
    void TearDown() override
    {
        gThrottle = 0.0f;
        gStick = 0;
        CTextTable::Unload();
        GameFixture::TearDown();
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; i++) {
            os::AdvanceNullTime(kFrameMs);
            RunGameFrame(false);
        }
    }
};

TEST_F(PlayerDriveTest, ThePlayerDrivesOffBrakesToAStopAndTurnsLeftOnTheRoad)
{
    // The player's model and the saloon in memory, as a mission asks for them.
    CModelStreamer::QueueModelLoad(sample::kPlayerPedId, 0x01);
    CModelStreamer::QueueModelLoad(sample::kSaloonId, 0x01);
    CModelStreamer::FlushModelRequests(false);
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kPlayerPedId));
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kSaloonId));

    AddRoadModel();
    if (HasFatalFailure())
        return;
    auto* road = new CBuilding();
    road->matrix.SetTranslate(0.0f, 0.0f, kRoadZ);
    road->AssignModel(kRoadModel);
    CWorld::AddEntity(road);

    // The saloon facing north just above the road, the player at its wheel. Its tyres grip twice
    // as well as the city's saloons' do (traction 1.5 for 0.75), so that three seconds take it
    // past first gear where the spinning wheels of the city's saloon take five.
    CHandlingTable::GetEntryForModel(sample::kSaloonId)->m_fTractionMultiplier = 1.5f;
    auto* car = new CCar(sample::kSaloonId, VEHICLE_CREATION_MISSION);
    ASSERT_NE(car, nullptr);
    car->matrix.SetTranslate(0.0f, -300.0f, kRoadZ + car->GetRideHeight() + 0.2f);
    CWorld::AddEntity(car);
    CPlayerPed* player = CPlayerPed::CreatePlayerPed(0);
    ASSERT_NE(player, nullptr);
    // Beside the driver's door, where a ped getting in stands.
    player->MoveTo(-1.5f, -300.0f, kRoadZ + 1.0f);
    player->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    player->WarpIntoVehicle(car);
    ASSERT_EQ(car->m_pDriver, player);
    ASSERT_EQ(car->status, STATUS_PLAYER);
    ASSERT_EQ(GetPlayerVehicle(), car);

    // It settles on its four wheels and stands.
    Frames(2 * kFramesPerSecond);
    EXPECT_EQ(car->m_nWheelsOnGround, 4);
    EXPECT_LT(car->moveSpeed.Magnitude(), 0.01f);
    EXPECT_NEAR(car->matrix.GetPosition().z - kRoadZ, car->GetRideHeight(), 0.3f);
    EXPECT_GT(car->matrix.GetUp().z, 0.99f);
    EXPECT_EQ(car->m_nCurrentGear, 1);
    const CVector start = car->matrix.GetPosition();

    // Three seconds of throttle: up to speed, through the gears, straight ahead.
    gThrottle = 1.0f;
    float lastSpeed = 0.0f;
    for (int second = 0; second < 3; second++) {
        Frames(kFramesPerSecond);
        const float speed = ForwardSpeed(*car);
        EXPECT_GT(speed, lastSpeed) << "second " << second;
        lastSpeed = speed;
    }
    EXPECT_GT(lastSpeed, 0.2f);
    EXPECT_GT(car->m_nCurrentGear, 1);
    EXPECT_EQ(car->m_fGasPedal, 1.0f);
    EXPECT_GT(car->matrix.GetPosition().y - start.y, 20.0f);
    EXPECT_NEAR(car->matrix.GetPosition().x, start.x, 1.0f);
    EXPECT_EQ(car->m_nWheelsOnGround, 4);

    // The brake: it slows below 0.01 and never rolls backwards; let go, it stays.
    gThrottle = -1.0f;
    int frames = 0;
    for (; frames < 10 * kFramesPerSecond && ForwardSpeed(*car) >= 0.01f; frames++) {
        Frames(1);
        EXPECT_GE(ForwardSpeed(*car), -0.01f) << "frame " << frames;
        if (ForwardSpeed(*car) >= 0.01f) {
            EXPECT_EQ(car->m_fGasPedal, 0.0f);
            EXPECT_EQ(car->m_fBrakePedal, 1.0f);
        }
    }
    EXPECT_LT(ForwardSpeed(*car), 0.01f);
    gThrottle = 0.0f;
    const CVector stopped = car->matrix.GetPosition();
    Frames(2 * kFramesPerSecond);
    EXPECT_LT(std::fabs(ForwardSpeed(*car)), 0.01f);
    EXPECT_LT((car->matrix.GetPosition() - stopped).Magnitude(), 0.5f);

    // Off again, then the stick to the left at speed: it turns left, on its wheels.
    gThrottle = 1.0f;
    Frames(2 * kFramesPerSecond);
    ASSERT_GT(ForwardSpeed(*car), 0.1f);
    const float heading = Heading(*car);
    const CVector before = car->matrix.GetPosition();
    gStick = -128;
    Frames(kFramesPerSecond);
    EXPECT_GT(car->m_fSteerAngle, 0.0f);
    float turned = Heading(*car) - heading;
    while (turned > 3.1415927f)
        turned -= 6.2831853f;
    while (turned < -3.1415927f)
        turned += 6.2831853f;
    EXPECT_GT(turned, 0.3f);
    EXPECT_LT(car->matrix.GetPosition().x, before.x);  // facing +y, left is -x
    EXPECT_GT(car->matrix.GetUp().z, 0.9f);
    EXPECT_GE(car->m_nWheelsOnGround, 2);
}

}  // namespace
