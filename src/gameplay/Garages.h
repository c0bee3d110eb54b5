// CGarages: the garages and their doors.
#pragma once

#include <cstdint>

class CVector;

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
    // The point lies near a garage; none is near while the city has no garages.
    static bool IsPointNearGarage(const CVector& point);
    // The camera stands in a garage.
    static bool IsCameraInGarage();
    // True for the models of garage doors (the crusher's two parts among them).
    static bool IsGarageDoorModel(int32_t model);
};
