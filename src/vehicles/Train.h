// CTrain: the trains and their tracks.
#pragma once

class CTrain
{
public:
    // Reads the track files and creates the trains; level load, re-initialise, after a saved game was read.
    static void InitTrains();
    // Frees the track data; game shutdown.
    static void FreeTracks();
    // Moves the trains along their tracks; per frame.
    static void UpdateTrackDistances();
};
