// CPlane: the planes that fly their paths over the city.
#pragma once

class CVector;

class CPlane
{
public:
    // Reads the flight path files and creates the planes; level load, re-initialise, after a saved game was read.
    static void InitPlanes();
    // Frees the flight path data; game shutdown.
    static void FreeFlightPaths();
    // Moves the planes along their paths; per frame.
    static void UpdatePathDistances();
    // True when a rocket at the point strikes a plane (which is destroyed); no plane flies yet, so
    // never.
    static bool TestProjectileAgainstPlanes(const CVector& point);
};
