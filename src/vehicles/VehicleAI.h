// CVehicleAI: the driving AI of vehicles. So far handing a vehicle back to traffic and the
// choice of a law car's chase; the steps the car's frame calls are there and do nothing yet (their
// work comes with the driving AI).
#pragma once

#include <cstdint>

class CVehicle;

class CVehicleAI
{
public:
    // Ordinary traffic again: the cruise mission, no temporary action, blocked-check and
    // last-moved times now.
    static void SetCruiseMission(CVehicle* vehicle);

    // ---- the car's frame calls these; each does nothing yet --------------------------------------
    // The mission's step of the frame.
    static void UpdateMission(CVehicle* vehicle);
    // Steering, gas, brake and handbrake of an AI car with full physics (status 3).
    static void ControlPhysicsCar(CVehicle* vehicle);
    // A simple car (status 2) moved along its road curve.
    static void DriveSimpleCar(CVehicle* vehicle);
    // The traffic ahead of a vehicle with its siren on yields.
    static void MakeTrafficGiveWay(CVehicle* vehicle);
    // The peds in the car's way are warned (the avoidance scan of a car its AI did not scan for).
    static void WarnPedsAhead(CVehicle* vehicle);

    // The chase mission (CarMission) a law car starts at the player's wanted level: the sideswipe
    // (2) more often the higher the level, else the intercept (4).
    static int8_t ChooseChaseMission();
};
