// CSurfaceAdhesion: the adhesion limits of pairs of surface types.
#pragma once

class CSurfaceAdhesion
{
public:
    // Reads the adhesion table from the file; core set-up.
    static void Load(const char* path);
};
