// CWorldMarkers: the three-dimensional markers (a bobbing arrow, a pulsing ground cylinder) that
// the radar and the scripts place every frame.
//
// So far no marker is kept or drawn: placing one does nothing.
#pragma once

#include <cstdint>

#include "render/EffectId.h"

class CVector;
namespace kit {
struct Texture;
}

class CWorldMarkers
{
public:
    // Three markers of one id for this frame: the size with rotate rate 1, 0.93 of it with rate 2
    // and 0.86 of it with rate -1.
    static void PlaceMarkerSet(EffectId id, uint16_t type, const CVector& position, float size, uint8_t red,
                               uint8_t green, uint8_t blue, uint8_t alpha, uint16_t pulsePeriod, float pulseFraction);
    // The marker of a script's locate area: a set of type 4 as large as the larger of frontX and
    // -sideY, light blue and half see-through, pulsing every 2048 ms. The type, the texture,
    // frontY and sideX are not read; the arguments are those of a static shadow.
    static void PlaceAreaMarker(EffectId id, uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                float frontY, float sideX, float sideY);
};
