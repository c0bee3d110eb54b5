// CPedRoutes: the routes that scripts give peds to walk.
#pragma once

class CPedRoutes
{
public:
    // Marks every route free; level load.
    static void Initialise();
    // Nothing to undo: no routes are read yet.
    static void Shutdown();
};
