// CPedRoutes: the routes that scripts give peds to walk; and the placement checks of code that
// puts a ped somewhere.
#pragma once

class CVector;
class CVehicle;

class CPedRoutes
{
public:
    // Marks every route free; level load.
    static void Initialise();
    // Nothing to undo: no routes are read yet.
    static void Shutdown();
};

// The first vehicle whose collision model touches a sphere of 0.25 about the point, or null.
CVehicle* FindVehicleAtPoint(const CVector& point);
