// A car's paint and lamps drawn by the OpenGL device through the game's own frame: the sample
// city's saloon stands high above the city with the sky behind it. At noon, side on, the pixel its
// centre projects to shows the body colour the car was given (brick red, then harbour blue). At
// night, facing the camera with its lights on, the pixels both head lamps project to are brighter
// than with both lamps broken; with the left lamp broken only the right one is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Cheats.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "render/Weather.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "vehicles/Car.h"
#include "world/World.h"

namespace {

const CVector kCarAt(0.0f, 0.0f, 300.0f);  // nothing of the city up here
const CVector kEye(0.0f, -25.0f, 300.5f);
constexpr float kPi = 3.1415927f;
constexpr uint8_t kBrick = 4;         // (120, 32, 34) in the sample city's colour table
constexpr uint8_t kHarbourBlue = 5;   // (46, 64, 112)

int Brightness(const kit::Rgba& pixel)
{
    return pixel.red + pixel.green + pixel.blue;
}

// The pixel is the colour under some light: each channel the colour's times one factor (within
// 6), and not black.
void ExpectShadeOf(const kit::Rgba& pixel, const CRGBA& colour)
{
    SCOPED_TRACE(testing::Message() << "pixel " << int(pixel.red) << ", " << int(pixel.green) << ", "
                                    << int(pixel.blue) << " of colour " << int(colour.r) << ", " << int(colour.g)
                                    << ", " << int(colour.b));
    const float factor = float(Brightness(pixel)) / float(colour.r + colour.g + colour.b);
    EXPECT_GT(factor, 0.2f);
    EXPECT_NEAR(pixel.red, factor * colour.r, 6.0f);
    EXPECT_NEAR(pixel.green, factor * colour.g, 6.0f);
    EXPECT_NEAR(pixel.blue, factor * colour.b, 6.0f);
}

// Where the world point shows on the 640 x 448 frame of the render camera; false off the frame.
bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    test::ProjectToFrame(CGame::renderCamera, point, 640, 448, x, y);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

class CarLightsBackend : public test::ShownGameFixture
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
        if (mCar) {
            CWorld::RemoveEntity(mCar);
            delete mCar;
        }
        ResetCheats();
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    // The saloon held in the air at its place, turned to the heading, driven by no one: its
    // lights follow the clock (an abandoned car would keep them as they were).
    void PlaceCar(float heading)
    {
        mCar = new CCar(sample::kSaloonId, VEHICLE_CREATION_MISSION);
        ASSERT_NE(mCar, nullptr);
        mCar->matrix.SetRotateZOnly(heading);
        mCar->matrix.position = kCarAt;
        mCar->status = STATUS_PHYSICS;
        mCar->physicalFlags.isFixed = true;
        mCar->physicalFlags.affectedByGravity = false;
        CWorld::AddEntity(mCar);
    }

    // The hour on a clear day, the camera held looking north at the car's place; frames without
    // drawing for the time cycle (and the coronas' fading) to catch up, then two drawn ones.
    static void DrawFrameAt(uint8_t hour, test::ShownFrame& shown)
    {
        TheCamera.SetFixedView(kEye, CVector());
        TheCamera.TakeControlAtPoint(kCarAt, 2, 1);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
        for (int frame = 0; frame < 30; ++frame) {
            CClock::SetGameClock(hour, 0);
            RunGameFrame(false);
        }
        CClock::SetGameClock(hour, 0);
        RunGameFrame(true);
        RunGameFrame(true);
        ASSERT_TRUE(shown.Read());
        ASSERT_EQ(shown.Width(), 640);
    }

    // The car's point in its own frame, in the world.
    CVector World(const CVector& local) const { return mCar->matrix.position + Multiply3x3(mCar->matrix, local); }

    CCar* mCar = nullptr;
};

TEST_F(CarLightsBackend, TheBodyShowsItsColourAndEachIntactHeadLampBrightensItsPointAtNight)
{
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kSaloonId));

    // Noon, side on (facing east): the colour at the body's centre.
    PlaceCar(-kPi / 2.0f);
    mCar->m_nPrimaryColour = kBrick;
    test::ShownFrame brick;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(12, brick));
    int cx = 0, cy = 0;
    ASSERT_TRUE(ProjectToFrame(kCarAt, cx, cy));
    ExpectShadeOf(brick.Pixel(cx, cy), CVehicleModelInfo::colourTable[kBrick]);
    mCar->m_nPrimaryColour = kHarbourBlue;
    test::ShownFrame blue;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(12, blue));
    ExpectShadeOf(blue.Pixel(cx, cy), CVehicleModelInfo::colourTable[kHarbourBlue]);

    // Night, facing the camera (south) with its lights on.
    mCar->matrix.SetRotateZOnly(kPi);
    mCar->matrix.position = kCarAt;
    const CVector lamp = static_cast<const CVehicleModelInfo*>(mCar->GetModelInfo())->dummyPositions[0];
    ASSERT_GT(lamp.x, 0.0f);
    int lx = 0, ly = 0, rx = 0, ry = 0;
    ASSERT_TRUE(ProjectToFrame(World(CVector(-lamp.x, lamp.y, lamp.z)), lx, ly));
    ASSERT_TRUE(ProjectToFrame(World(lamp), rx, ry));
    ASSERT_GT(std::abs(lx - rx), 20) << "the two lamps lie apart on the screen";
    test::ShownFrame lit;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(22, lit));
    ASSERT_TRUE(mCar->m_bLightsOn);
    mCar->m_damageState.SetLightStatus(0, 1);  // the front left lamp broken
    test::ShownFrame oneLamp;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(22, oneLamp));
    mCar->m_damageState.SetLightStatus(1, 1);  // and the front right
    test::ShownFrame noLamps;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(22, noLamps));

    EXPECT_GT(Brightness(lit.Pixel(lx, ly)), Brightness(noLamps.Pixel(lx, ly)) + 60) << "the left lamp";
    EXPECT_GT(Brightness(lit.Pixel(rx, ry)), Brightness(noLamps.Pixel(rx, ry)) + 60) << "the right lamp";
    // The right lamp's glow reaches over the left one's point, but far less than its own lamp did.
    EXPECT_LT(2 * Brightness(oneLamp.Pixel(lx, ly)), Brightness(lit.Pixel(lx, ly))) << "the broken left lamp";
    EXPECT_GT(Brightness(oneLamp.Pixel(rx, ry)), 2 * Brightness(oneLamp.Pixel(lx, ly)));
    EXPECT_GT(Brightness(oneLamp.Pixel(rx, ry)), Brightness(noLamps.Pixel(rx, ry)) + 60) << "the intact right lamp";
}

}  // namespace
