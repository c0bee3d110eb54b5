// CMusicManager: the music and radio stations.
#pragma once

class CMusicManager
{
public:
    // Draws the player's radio station name; 2D pass.
    static void DrawStationName();
};
