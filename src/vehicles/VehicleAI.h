// CVehicleAI: the driving AI of vehicles. So far only handing a vehicle back to traffic.
#pragma once

class CVehicle;

class CVehicleAI
{
public:
    // Ordinary traffic again: the cruise mission, no temporary action, blocked-check and
    // last-moved times now.
    static void SetCruiseMission(CVehicle* vehicle);
};
