// CCranes: the cranes among the world's objects.
#pragma once

class CVehicle;

class CCranes
{
public:
    // Finds the cranes; level load, map reload and re-initialise.
    static void InitCranes();
    // Nothing to undo: no cranes are set up yet.
    static void ShutdownCranes();
    // Per-frame update.
    static void Update();
    // True while a crane holds the vehicle up; no crane lifts anything yet.
    static bool IsCarBeingLifted(const CVehicle* vehicle);
};
