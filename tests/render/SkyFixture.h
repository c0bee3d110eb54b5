// The coronas and the sky started over the small world of EffectsWorldFixture: the clock at 12:00
// (1000 ms a game minute), the lifting bridge held up, the moon at its usual size, the coronas'
// and the clouds' textures taken from the "particle" dictionary, a time step of 1 and the game
// time at 100 s. Everything is put back after the test, the front end's settings included.
#pragma once

#include <cmath>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/Weapon.h"
#include "platform/kit/Camera.h"
#include "render/Clouds.h"
#include "render/Coronas.h"
#include "render/EffectsWorldFixture.h"
#include "world/LiftBridge.h"

namespace test {

class SkyFixture : public EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld();
        if (HasFatalFailure())
            return;
        StartSky();
        CTimer::timeStep = 1.0f;
        CTimer::timeInMilliseconds = 100000;
    }

    void TearDown() override
    {
        if (mWorldStarted) {
            CClouds::Shutdown();
            CCoronas::Shutdown();
            ResetGameState();
            CFrontendMenu::Reset();
        }
        EffectsWorldFixture::TearDown();
    }

    // The game camera at `source` looking along `front`, turned about it by `roll` radians, with
    // its view's look flags clear; the view matrix brought up to date as a frame's camera update
    // does.
    static void Aim(const CVector& source, const CVector& front, float roll = 0.0f)
    {
        CCameraView& view = TheCamera.GetActiveView();
        view.source = source;
        view.front = front;
        view.ResetUpVector();
        if (roll != 0.0f) {
            const CVector right = CrossProduct(view.front, view.up);
            view.up = std::cos(roll) * view.up - std::sin(roll) * right;
        }
        TheCamera.Process();
        kit::CameraUpdateViewMatrix(TheCamera.renderCamera);
        TheCamera.viewMatrix.UpdateFromRwMatrix();
        view.lookingBehind = view.lookingLeft = view.lookingRight = false;
    }

private:
    void StartSky()
    {
        ResetGameState();
        CCoronas::Init();
        CClouds::Init();
    }

    // The clock, the bridge and the moon's size as a new game has them.
    static void ResetGameState()
    {
        CClock::Initialise(1000);
        CLiftBridge::Init();
        CWeapon::InitialiseWeapons();
    }
};

}  // namespace test
