// A car drawn by the OpenGL device through the game's own frame: the sample city's saloon stands
// high above the city, side on to the camera, with the sky behind it. Its body covers the pixel its
// centre projects to; with the wheels-only cheat that pixel shows the sky as it was before the car
// came, and the pixels of the wheels stay covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Cheats.h"
#include "loading/ModelStreamer.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "render/Weather.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "shell/EnginePlugins.h"
#include "support/ShownGameFixture.h"
#include "support/ShownFrame.h"
#include "vehicles/Car.h"
#include "world/World.h"

namespace {

const CVector kCarAt(0.0f, 0.0f, 300.0f);  // nothing of the city up here
// 25 away: the wheels show their far look (the near one's faces are not seen from outside).
const CVector kEye(0.0f, -25.0f, 300.5f);

int Difference(const kit::Rgba& a, const kit::Rgba& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Where the world point shows on the 640 x 448 frame, through the render camera's view.
bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    if (p.z <= 0.0f)
        return false;
    x = static_cast<int>(p.x / p.z * 640.0f);
    y = static_cast<int>(p.y / p.z * 448.0f);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

class CarDrawBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        CModelStreamer::QueueModelLoad(sample::kWheelId, 0x01);
        CModelStreamer::QueueModelLoad(sample::kSaloonId, 0x01);
        CModelStreamer::FlushModelRequests(false);
        ResetCheats();
    }

    void TearDown() override
    {
        ResetCheats();
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    // Noon on a clear day, the camera held looking north at the car's place; frames without
    // drawing for the time cycle to catch up, then two drawn ones (the first still carries the
    // camera's earlier far clip and fog).
    static void DrawNoonFrame()
    {
        TheCamera.SetFixedView(kEye, CVector());
        TheCamera.TakeControlAtPoint(kCarAt, 2, 1);
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
        for (int frame = 0; frame < 20; ++frame)
            RunGameFrame(false);
        RunGameFrame(true);
        RunGameFrame(true);
    }
};

TEST_F(CarDrawBackend, TheBodyCoversItsCentreAndUnderTheWheelsOnlyCheatOnlyTheWheelsShow)
{
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kSaloonId));

    // The sky where the car will stand.
    DrawNoonFrame();
    test::ShownFrame sky;
    ASSERT_TRUE(sky.Read());
    ASSERT_EQ(sky.Width(), 640);

    // The saloon side on (facing east), held where it is.
    auto* car = new CCar(sample::kSaloonId, VEHICLE_CREATION_MISSION);
    ASSERT_NE(car, nullptr);
    car->matrix.SetRotateZOnly(-1.5707964f);
    car->matrix.position = kCarAt;
    car->status = STATUS_ABANDONED;
    car->physicalFlags.isFixed = true;
    car->physicalFlags.affectedByGravity = false;
    CWorld::AddEntity(car);
    ASSERT_NE(car->m_apComponentFrames[CAR_WHEEL_LF], nullptr);

    DrawNoonFrame();
    test::ShownFrame withCar;
    ASSERT_TRUE(withCar.Read());
    int cx = 0, cy = 0;
    ASSERT_TRUE(ProjectToFrame(car->matrix.GetPosition(), cx, cy));
    EXPECT_GT(Difference(withCar.Pixel(cx, cy), sky.Pixel(cx, cy)), 20) << "the body at its centre";
    // The near wheels (the left side faces the camera: the car faces east, the camera looks north).
    int wheelPixels[2][2] = {};
    int n = 0;
    for (int32_t component : {CAR_WHEEL_RF, CAR_WHEEL_RB}) {
        const kit::V3d& at = kit::FrameGetWorldMatrix(car->m_apComponentFrames[component])->pos;
        ASSERT_TRUE(ProjectToFrame(CVector(at.x, at.y, at.z), wheelPixels[n][0], wheelPixels[n][1])) << component;
        EXPECT_GT(Difference(withCar.Pixel(wheelPixels[n][0], wheelPixels[n][1]),
                             sky.Pixel(wheelPixels[n][0], wheelPixels[n][1])),
                  20)
            << "wheel " << component;
        n++;
    }
    // Far from the car, the sky as it was.
    EXPECT_LE(Difference(withCar.Pixel(20, 20), sky.Pixel(20, 20)), 3);

    // The wheels only: the body's centre is the sky again, the wheels are still there.
    CheatToggleFlags.bodilessVehicles = 1;
    DrawNoonFrame();
    test::ShownFrame wheelsOnly;
    ASSERT_TRUE(wheelsOnly.Read());
    EXPECT_LE(Difference(wheelsOnly.Pixel(cx, cy), sky.Pixel(cx, cy)), 3) << "the body is not drawn";
    for (const auto& wheel : wheelPixels) {
        EXPECT_GT(Difference(wheelsOnly.Pixel(wheel[0], wheel[1]), sky.Pixel(wheel[0], wheel[1])), 20)
            << "a wheel at " << wheel[0] << ", " << wheel[1];
    }

    CWorld::RemoveEntity(car);
    delete car;
}

}  // namespace
