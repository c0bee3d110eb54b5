// CHelicopter: the helicopters of the police and the scripts.
#pragma once

class CVector;

class CHelicopter
{
public:
    // The scripts' switch: while it is on, a helicopter of model 125 is to be added once the model is
    // loaded and none is out (with the helicopters themselves). Off after InitHelis and ShutdownHelis.
    static bool specialHeliOn;

    // Clears the helicopter slots; level load and re-initialise.
    static void InitHelis();
    // Nothing to undo: no helicopters are kept yet.
    static void ShutdownHelis();
    // Spawns and updates the helicopters; per frame.
    static void UpdateHelis();
    // Registers every helicopter's search light and its light on the ground; per drawn frame.
    static void RegisterAllLights();
    // True when the segment passes through a flying helicopter, the point where it meets it in
    // `point`; no helicopter flies yet, so never.
    static bool TestLineAgainstHelis(const CVector& start, const CVector& end, CVector& point);
    // True when a helicopter flies within 8 of the point and starts crashing (a rocket there goes
    // off); no helicopter flies yet, so never.
    static bool TestExplosionAgainstHelis(const CVector& point);
};
