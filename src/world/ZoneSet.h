// CZoneSet: the named map zones and their densities.
#pragma once

#include <cstdint>

class CVector;

class CZoneSet
{
public:
    // Clears the zones; level load.
    static void Init();
    // Builds the zone tree from the zones read with the map; level load.
    static void BuildTree();
    // Per-frame update; the zone the player is in.
    static void Update();
    // The level of the map zone that holds the point; 0 (every level) where none does.
    static int32_t LevelAt(const CVector& point);
};
