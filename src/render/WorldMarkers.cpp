#include "render/WorldMarkers.h"

#include <algorithm>

#include "core/Vector.h"

// No marker is kept or drawn yet.
void CWorldMarkers::PlaceMarkerSet(EffectId, uint16_t, const CVector&, float, uint8_t, uint8_t, uint8_t, uint8_t,
                                   uint16_t, float)
{}

void CWorldMarkers::PlaceAreaMarker(EffectId id, uint8_t, kit::Texture*, const CVector& position, float frontX, float,
                                    float, float sideY)
{
    PlaceMarkerSet(id, 4, position, std::max(frontX, -sideY), 0, 128, 255, 128, 2048, 0.2f);
}
