// The camera with a kit camera of its own: the null os backend, the kit initialised, a kit camera on
// a frame (whose matrix and clip planes the tests read back) bound to TheCamera, the timer at its
// start and a player ped and a car for the tests that need them.
#pragma once

#include <gtest/gtest.h>

#include "camera/Camera.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "platform/os/Os.h"
#include "render/KitHelpers.h"
#include "support/PadFixture.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"

namespace test {

class CameraWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        CTimer::Initialise();
        ASSERT_TRUE(kit::EngineInit(0));
        CEntityWatchPool::Init();
        kitCamera = kit::CameraCreate();
        kitFrame = kit::FrameCreate();
        kit::CameraSetFrame(kitCamera, kitFrame);
        kit::CameraSetFarClipPlane(kitCamera, 2000.0f);
        ResetPadsAndWhatTheyRead();
        SeedRandomNumber(1);
        TheCamera.SetRenderCamera(kitCamera);
        SetFieldOfView(70.0f);
    }

    void TearDown() override
    {
        ResetPadsAndWhatTheyRead();
        SetFieldOfView(45.0f);
        TheCamera.SetRenderCamera(nullptr);  // unbinding closes what the camera opened with it
        kit::CameraDestroy(kitCamera);
        kit::FrameDestroy(kitFrame);
        kit::EngineTerm();
        CTimer::Initialise();
        os::Shutdown();
    }

    // One camera frame at the game time.
    static void FrameAt(uint32_t ms)
    {
        CTimer::timeInMilliseconds = ms;
        TheCamera.Process();
        ++CTimer::frameCounter;
    }

    // Puts the active view at `source`, looking at `lookAt` with the field of view.
    static void PlaceView(const CVector& source, const CVector& lookAt, float fov = 70.0f)
    {
        CCameraView& view = TheCamera.GetActiveView();
        view.source = source;
        view.lookAt = lookAt;
        view.front = lookAt - source;
        view.ResetUpVector();
        view.fov = fov;
    }

    // The player on foot at the point, facing +y.
    void PlayerOnFootAt(const CVector& position)
    {
        player.matrix.SetIdentity();
        player.matrix.GetPosition() = position;
        player.m_nPedState = PED_IDLE;
        player.m_bInVehicle = 0;
        player.m_pVehicle = nullptr;
        gPlayers[0].ped = &player;
    }

    // The player seated in the car.
    void PlayerDriving()
    {
        player.m_nPedState = PED_DRIVING;
        player.m_bInVehicle = 1;
        player.m_pVehicle = &car;
        gPlayers[0].ped = &player;
    }

    const kit::Matrix& KitMatrix() const { return *kit::FrameGetMatrix(kitFrame); }

    kit::Camera* kitCamera = nullptr;
    kit::Frame* kitFrame = nullptr;
    // The car outlives the player, who may sit in it when the test ends.
    CVehicle car{VEHICLE_CREATION_MISSION};
    CPlayerPed player;
};

inline void ExpectNear(const CVector& actual, const CVector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace test
