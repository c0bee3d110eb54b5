// CCarGenerator: the generators that park cars at fixed places.
#pragma once

class CCarGenerator
{
public:
    // Clears every generator record and the counters; level load and re-initialise.
    static void InitAll();
    // Runs a quarter of the generator records; per frame.
    static void ProcessAll();
};
