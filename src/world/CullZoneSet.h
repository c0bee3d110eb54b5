// CCullZoneSet: the cull zones and attribute zones of the map ("cullzone.dat").
#pragma once

class CCullZoneSet
{
public:
    // Clears the zones; level load and map reload.
    static void Init();
    // Reads the cull zone file; level load, re-initialise and map reload.
    static void Load();
    // Per-frame update; the zone the camera is in.
    static void Update();
    // True when the camera stands where the cull zones keep rain out.
    static bool RainBlockedAtCamera();
    // True when the attributes of the zone at the player have bit 0x02 set.
    static bool PlayerFlag02();
};
