// CSkidmarks: the tyre marks that skidding wheels leave on the road: up to 32 marks of up to 16
// points each, drawn as ribbons a little above the ground in a plain, a blood or a mud texture.
// A wheel registers a point every frame it skids; its mark grows by a point at most every 100 ms
// and fades out once the wheel stops registering, sooner for short marks.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "platform/kit/Immediate.h"

namespace kit {
struct Texture;
}

// Skid mark states.
enum : uint8_t
{
    SKIDMARK_FREE = 0,
    SKIDMARK_GROWING = 1,
    SKIDMARK_FADING = 2,
};

struct CSkidmark
{
    static constexpr int32_t kNumPoints = 16;

    uint8_t state = SKIDMARK_FREE;
    uint8_t refreshed = 0;  // its wheel registered since the last update
    uint8_t bloody = 0;
    uint8_t muddy = 0;
    uintptr_t id = 0;          // the registering wheel's id (made from its vehicle's address)
    int16_t lastIndex = 0;     // the newest point, 0..15
    uint32_t lastPointTime = 0;  // game time (ms) of the newest point
    uint32_t fadeStart = 0;
    uint32_t fadeEnd = 0;
    CVector points[kNumPoints];  // the centre line
    CVector sides[kNumPoints];   // half-width vectors (z 0)
};

class CSkidmarks
{
public:
    static constexpr int32_t kNumMarks = 32;
    static constexpr int32_t kNumVertices = 2 * CSkidmark::kNumPoints;
    static constexpr int32_t kNumIndices = 6 * CSkidmark::kNumPoints;

    static CSkidmark marks[kNumMarks];
    static kit::Texture* plainTexture;  // "particleskid"
    static kit::Texture* bloodTexture;  // "particleskidblood"
    static kit::Texture* mudTexture;    // "particleskidmud"
    // The ribbons' vertex pairs (texture coordinates set once) and their triangles.
    static kit::Im3DVertex vertices[kNumVertices];
    static uint16_t indices[kNumIndices];

    // Reads the three textures from the "particle" dictionary, frees every mark and builds the
    // draw data; level load.
    static void Init();
    // Destroys the three textures; game shutdown.
    static void Shutdown();
    // Frees every mark; a replay starting to play back.
    static void Clear();
    // Marks whose wheels stopped registering start fading (by their length), faded ones are
    // freed; per frame.
    static void Update();
    // Draws every mark of more than one point; effects pass.
    static void Render();
    // Adds the wheel's point at the position (the wheel heading along the direction) to its mark,
    // or starts a mark; nothing while a replay plays back. A change of the bloody state ends the
    // mark; the caller's bloody flag is cleared once a bloody trail passes its ninth point or when
    // no mark is free.
    static void RegisterOne(uintptr_t id, float x, float y, float z, float directionX, float directionY, bool* muddy,
                            bool* bloody);
};
