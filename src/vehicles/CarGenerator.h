// CCarGenerator: the generators that park cars at fixed places.
#pragma once

class CCarGenerator
{
public:
    // Clears every generator record and the counters; level load and re-initialise.
    static void InitAll();
    // Nothing to undo: no car generators are kept yet.
    static void ShutdownAll();
    // Runs a quarter of the generator records; per frame.
    static void ProcessAll();
};
