// The pads' test fixture: the pads, the input bindings and the neighbours they read (the menu's
// settings, the camera, the player, cutscenes, the scene editor and the replay) back at their
// start-up state before and after each test, and the few steps the tests repeat.
#pragma once

#include <gtest/gtest.h>

#include "camera/Camera.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "save/Replay.h"
#include "script/CutsceneDirector.h"
#include "script/MovieEditor.h"
#include "vehicles/Vehicle.h"

namespace test {

// Every owner the pads read puts its state back as the program starts with it.
inline void ResetPadsAndWhatTheyRead()
{
    CPad::ResetAll();
    CInputBindings::Reset();
    CFrontendMenu::Reset();
    CCutsceneDirector::Shutdown();
    CMovieEditor::Shutdown();
    CReplay::Shutdown();
    TheCamera.Init();
    gPlayers[0].Clear();
}

// The pads among the game: what they read of the rest of the game comes through the game's links.
class PadWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPadsAndWhatTheyRead();
        CGame::ConnectLinks();
    }
    void TearDown() override
    {
        CGame::DisconnectLinks();
        ResetPadsAndWhatTheyRead();
    }

    // The keyboard handler's side: a key goes down or comes up between frames.
    static void Press(int32_t code) { CPad::keyboardTemp.Set(code, 255); }
    static void Release(int32_t code) { CPad::keyboardTemp.Set(code, 0); }
    // One frame of the pads. Key presses reach keyboardNew in one update and the pad state
    // through the bindings in the next, so Frames(2) after a press makes it visible.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            CPad::UpdatePads();
        }
    }
    static CPad& Pad0() { return CPad::pads[0]; }

    // Puts the player into a vehicle of the model, seated as its driver.
    void Drive(int16_t model = 90)
    {
        vehicle.modelIndex = model;
        player.m_bInVehicle = 1;
        player.m_pVehicle = &vehicle;
        player.m_nPedState = PED_DRIVING;
        gPlayers[0].ped = &player;
    }
    void OnFoot()
    {
        player.m_nPedState = PED_IDLE;
        player.m_bInVehicle = 0;
        player.m_pVehicle = nullptr;
        gPlayers[0].ped = &player;
    }

    // The vehicle outlives the player, who may sit in it when the test ends.
    CVehicle vehicle{VEHICLE_CREATION_MISSION};
    CPlayerPed player;
};

}  // namespace test
