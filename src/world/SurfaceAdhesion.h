// CSurfaceAdhesion: the adhesion (friction) limits of pairs of surface types, through five
// adhesion groups and a symmetric 5 x 5 table read from "DATA\SURFACE.DAT", and the grip that a
// wet surface keeps.
#pragma once

#include <cstdint>

struct CCollisionPoint;

class CSurfaceAdhesion
{
public:
    static constexpr int32_t kNumGroups = 5;

    // Reads the table from the file (relative to the game folder), a lower triangle of five rows:
    // a row's name, then its values against groups 0 up to its own, each also stored at the
    // mirrored place; "-" stands for 0. Whatever the file does not give is 0 (a missing or short
    // file is traced); reading never passes the loaded bytes. Core set-up.
    static void Load(const char* path);

    // The adhesion group 0..4 of a surface type; types above 32 count as group 2.
    static int32_t GroupOf(uint8_t surface);
    // The table's entry for the groups of the point's two surfaces.
    static float AdhesionAt(const CCollisionPoint& point);
    // The share of its grip a surface keeps under the weather's wet roads w (0..1): 1 - 0.25 w,
    // 1 - 0.4 w or 1 by the surface type.
    static float WetFactor(uint8_t surface);

private:
    static float sTable[kNumGroups][kNumGroups];
};
