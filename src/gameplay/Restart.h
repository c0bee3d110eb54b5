// CRestart: the hospital and police restart points.
#pragma once

class CRestart
{
public:
    // Clears the restart points and the override; level load and re-initialise.
    static void Initialise();
    // Nothing to undo: no restart points are kept yet.
    static void Shutdown();
};
