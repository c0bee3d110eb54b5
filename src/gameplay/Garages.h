// CGarages: the garages and their doors.
#pragma once

#include <cstdint>

class CGarages
{
public:
    // Sets up the garages; level load, map reload and re-initialise.
    static void Init();
    // Drops the garages' audio entity; game shutdown.
    static void Shutdown();
    // Puts every garage door back at its stored height; restart shutdown.
    static void RestoreDoorPositions();
    // Per-frame update.
    static void Update();
    // Draws the garage messages; 2D pass.
    static void PrintMessages();
    // True for the models of garage doors (the crusher's two parts among them).
    static bool IsGarageDoorModel(int32_t model);
};
