// CWorldMarkers: the three-dimensional markers (a bobbing arrow, a pulsing ground cylinder) that
// the radar and the scripts place every frame; a marker not placed in a frame goes at that frame's
// drawing. Each marker draws a clone of the first atomic of its type's clump, read at start-up
// from "models/generic/arrow.dff" (type 1) and "models/generic/zonecylb.dff" (type 4); a type
// whose clump did not load places markers without an atomic, never drawn.
#pragma once

#include <cstdint>

#include "core/Matrix.h"
#include "render/EffectId.h"

class CVector;
namespace kit {
struct Atomic;
struct Clump;
struct Material;
struct Texture;
}  // namespace kit

struct CWorldMarker
{
    CMatrix matrix;                   // attached to the marker's kit frame
    kit::Atomic* atomic = nullptr;    // the clone drawn for this marker
    kit::Material* material = nullptr;  // the clone's first material
    uint16_t type = 257;              // 1 arrow, 4 cylinder; 257 free
    uint8_t placedThisFrame = 0;
    EffectId id = 0;
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
    uint16_t pulsePeriod = 1024;  // ms
    int16_t rotateRate = 5;       // degrees per step unit; 0 none
    uint32_t startTime = 0;       // game ms at creation
    float pulseFraction = 0.25f;  // depth of the size pulse
    float size = 1.0f;            // after the distance rule
    float currentSize = 1.0f;     // pulsing: the scale of the drawn atomic
    float lightBlend = 1.0f;
    float distance = 0.0f;  // across the ground from the player's streaming centre
};

class CWorldMarkers
{
public:
    static constexpr int32_t kNumMarkers = 32;
    static constexpr int32_t kNumTypes = 5;
    static constexpr uint16_t kArrow = 1;
    static constexpr uint16_t kCylinder = 4;
    static constexpr uint16_t kFree = 257;
    static constexpr float kDrawDistance = 120.0f;

    static CWorldMarker markers[kNumMarkers];
    static kit::Clump* clumps[kNumTypes];  // by type
    static int32_t numDrawn;               // placed markers counted by the last drawing

    // Every record free, then the two clumps read with "particle" as the current dictionary.
    static void Init();
    // Releases every marker's atomic and destroys the clumps.
    static void Shutdown();
    // Draws the markers placed this frame within 120 (the directional light on), clears their
    // placement, and releases the markers that were not placed.
    static void Render();

    // Places or refreshes the owner's marker of the type for this frame: its size by the distance
    // rule, its pulse and turn; an arrow bobs, raising `position` (the caller's) by its pulse, and a
    // new cylinder stands on the ground. Null for a type other than 1 and 4, or without a record.
    static CWorldMarker* PlaceMarker(EffectId id, uint16_t type, CVector& position, float size, uint8_t red,
                                     uint8_t green, uint8_t blue, uint8_t alpha, uint16_t pulsePeriod,
                                     float pulseFraction, int16_t rotateRate);
    // Three markers of one id for this frame: the size with rotate rate 1, 0.93 of it with rate 2
    // and 0.86 of it with rate -1, all at the same position (an arrow's raises add up).
    static void PlaceMarkerSet(EffectId id, uint16_t type, const CVector& position, float size, uint8_t red,
                               uint8_t green, uint8_t blue, uint8_t alpha, uint16_t pulsePeriod, float pulseFraction);
    // The marker of a script's locate area: a set of type 4 as large as the larger of frontX and
    // -sideY, light blue and half see-through, pulsing every 2048 ms. The type, the texture,
    // frontY and sideX are not read; the arguments are those of a static shadow.
    static void PlaceAreaMarker(EffectId id, uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                float frontY, float sideX, float sideY);

private:
    static void Release(CWorldMarker& marker);
    static void Create(CWorldMarker& marker, EffectId id, uint16_t type, float size, uint8_t red, uint8_t green,
                       uint8_t blue, uint8_t alpha, uint16_t pulsePeriod, float pulseFraction, int16_t rotateRate);
    static void Draw(CWorldMarker& marker);
};
