// CCranes: the cranes among the world's objects.
#pragma once

class CCranes
{
public:
    // Finds the cranes; level load, map reload and re-initialise.
    static void InitCranes();
    // Nothing to undo: no cranes are set up yet.
    static void ShutdownCranes();
    // Per-frame update.
    static void Update();
};
