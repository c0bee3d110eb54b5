// What the helicopters, aircraft and trains put on the screen of the OpenGL device, seen by the
// camera at the origin looking along +y: a police helicopter's light pool on the ground below its
// light point, an aircraft's blinking tail light, and the front lights of a train facing the
// camera.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Timer.h"
#include "platform/kit/Raster.h"
#include "render/Billboards.h"
#include "render/Coronas.h"
#include "render/EffectsWorldFixture.h"
#include "render/Shadows.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"

namespace {

const CVector kFloorAt(0.0f, 20.0f, -3.0f);

class AirAndRailBackend : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld("gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        PlaceBuilding(kFloorModel, kFloorAt);
        CCoronas::Init();
        mCoronasStarted = true;
        // The glow and the light pool all white, so that what they add shows plainly.
        for (kit::Texture* texture : {CCoronas::textures[1], CShadows::headlightTexture}) {
            uint8_t* pixels = kit::RasterLock(texture->raster, 0, kit::RASTER_LOCK_WRITE);
            ASSERT_NE(pixels, nullptr);
            std::fill(pixels, pixels + 2 * 2 * 4, uint8_t(255));
            kit::RasterUnlock(texture->raster);
        }
        CTimer::timeStep = 1.0f;
        CTimeCycle::lightBrightness = 1.0f;
    }
    void TearDown() override
    {
        for (CVehicle* vehicle : mVehicles)
            delete vehicle;
        if (mCoronasStarted)
            CCoronas::Shutdown();
        EffectsWorldFixture::TearDown();
    }
    template <class T> T* Made(T* vehicle)
    {
        mVehicles.push_back(vehicle);
        return vehicle;
    }
    // The coronas' frame: updated by 20 ms of game time and drawn, then captured.
    void CoronaFrame()
    {
        CTimer::timeInMilliseconds += 20;
        CCoronas::Update();
        CCoronas::Render();
        Capture();
    }
    std::pair<int, int> ScreenOf(const CVector& at)
    {
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        EXPECT_TRUE(CBillboards::ProjectToScreen(at, screen, wf, hf, true));
        return {int(screen.x), int(screen.y)};
    }
    static int Brightness(const kit::Rgba& p) { return p.red + p.green + p.blue; }

    std::vector<CVehicle*> mVehicles;
    bool mCoronasStarted = false;
};

TEST_F(AirAndRailBackend, APoliceHelicoptersLightPoolBrightensTheGroundAtItsLightPoint)
{
    CHelicopter* heli = Made(new CHelicopter(CHelicopter::kPoliceModel, VEHICLE_CREATION_SYSTEM));
    ASSERT_NE(heli, nullptr);
    heli->matrix.SetTranslate(20.0f, 60.0f, 10.0f);  // off the screen's middle, the pool below its spot
    heli->m_fLightIntensity = 1.0f;
    heli->m_fLightPointX = 3.0f;
    heli->m_fLightPointY = 20.0f;
    CTimer::timeInMilliseconds = 1000;  // the tail light dark
    DrawFloor();
    heli->RegisterLights();
    CShadows::RenderStaticShadows();
    Capture();
    const auto grey = [](const kit::Rgba& p) { return (int(p.red) + p.green + p.blue) / 3; };
    const auto [poolX, poolY] = FloorPixelOf(3.0f, 20.0f);
    const auto [floorX, floorY] = FloorPixelOf(-8.0f, 20.0f);
    const int floorLevel = grey(Pixel(floorX, floorY));
    EXPECT_NEAR(floorLevel, 128, 6);
    EXPECT_GT(grey(Pixel(poolX, poolY)), floorLevel + 20);
    // Out of its 6-unit reach the ground stays as it was.
    const auto [besideX, besideY] = FloorPixelOf(-4.0f, 20.0f);
    EXPECT_NEAR(grey(Pixel(besideX, besideY)), floorLevel, 6);
}

TEST_F(AirAndRailBackend, AnAircraftsTailLightShowsFor512MsAndIsDarkFor512)
{
    CPlane* plane = Made(new CPlane(CPlane::kLightAircraftModel, VEHICLE_CREATION_SYSTEM));
    ASSERT_NE(plane, nullptr);
    plane->matrix.SetTranslate(0.0f, 20.0f, 0.0f);  // flying away from the camera: no nose lights
    const auto [x, y] = ScreenOf(plane->matrix.position);
    CTimer::timeInMilliseconds = 512 * 9;  // bit 9 of the clock set
    // The light on: it brightens to full within its 512 ms.
    for (int frame = 0; frame < 25; frame++) {
        plane->PrepareDraw();
        CoronaFrame();
    }
    EXPECT_GT(Pixel(x, y).red, 150);
    EXPECT_LT(Pixel(x, y).green, Pixel(x, y).red / 2);
    // The light off for the next 512 ms: it has faded by their end.
    while (CTimer::timeInMilliseconds & 512) {
        plane->PrepareDraw();
        CoronaFrame();
    }
    for (int frame = 0; frame < 25; frame++) {
        ASSERT_EQ(CTimer::timeInMilliseconds & 512, 0u);
        plane->PrepareDraw();
        CoronaFrame();
    }
    EXPECT_EQ(Brightness(Pixel(x, y)), 0);
}

TEST_F(AirAndRailBackend, ATrainFacingTheCameraShowsItsFrontLightsAndNoneWhenFacingAway)
{
    CTrain* train = Made(new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_SYSTEM));
    ASSERT_NE(train, nullptr);
    train->m_bFrontCarriage = 1;
    train->matrix.SetTranslate(0.0f, 20.0f, 0.0f);
    train->matrix.forward = CVector(0.0f, -1.0f, 0.0f);
    train->matrix.right = CVector(-1.0f, 0.0f, 0.0f);
    const auto [x, y] = ScreenOf(train->matrix.position);
    CTimer::timeInMilliseconds = 100000;
    for (int frame = 0; frame < 20; frame++) {
        train->PrepareDraw();
        CoronaFrame();
    }
    const kit::Rgba lit = Pixel(x, y);
    EXPECT_GT(Brightness(lit), 3 * 100);
    EXPECT_NEAR(lit.red, lit.blue, 10);  // white
    train->matrix.forward = CVector(0.0f, 1.0f, 0.0f);
    train->matrix.right = CVector(1.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 20; frame++) {
        train->PrepareDraw();
        CoronaFrame();
    }
    EXPECT_EQ(Brightness(Pixel(x, y)), 0);
}

}  // namespace
