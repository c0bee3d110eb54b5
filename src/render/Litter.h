// CLitter: 64 flat sheets of litter (leaves and newspapers) lying on the ground in a ring around
// the camera. Sheets are scattered at the edge of the drawn ring as records come free, hop and
// drift when the wind picks one up, are thrown up behind a passing car, and are recycled once the
// camera has left them behind. All of them are drawn in the effects pass as level textured quads,
// one draw a texture. Nothing of it is saved.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CVehicle;

namespace kit {
struct Texture;
}

struct CLitterSheet
{
    // States.
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kLying = 1;
    static constexpr uint8_t kFlying = 2;

    CVector position;         // where it lies (the start of a flight)
    CVector currentPosition;  // where it is drawn while flying
    float landingZ = 0.0f;    // ground height at the end of the flight
    uint8_t state = kFree;
    uint8_t pathType = 0;     // 1 or 2: the flight path table
    uint32_t startTime = 0;   // game time (ms) the flight began
    uint32_t duration = 0;    // length of the flight in ms
    float flightHeight = 0.0f;
    float displacementX = 0.0f;  // horizontal distance the flight covers
    float displacementY = 0.0f;
    float angle = 0.0f;           // about the vertical, radians
    uint8_t visible = 0;          // 1 unless it lies in a no-rain zone (a covered place)
    uint8_t landingVisible = 0;   // the same for the landing point of the flight
    CLitterSheet* next = nullptr;
    CLitterSheet* prev = nullptr;

    // Out of whichever list holds it.
    void Remove();
    // Directly behind the head of a list.
    void AddAfter(CLitterSheet* head);
};

class CLitter
{
public:
    static constexpr int32_t kNumSheets = 64;
    static constexpr int32_t kSheetsPerTexture = 16;
    static constexpr int32_t kNumTextures = 4;
    static constexpr int32_t kPathSteps = 17;

    static CLitterSheet sheets[kNumSheets];
    // Each list lies between a head and a tail record that are never sheets.
    static CLitterSheet freeHead, freeTail;
    static CLitterSheet lyingHead, lyingTail;
    static CLitterSheet flyingHead, flyingTail;
    // "gameleaf01_64", "gameleaf02_64", "newspaper01_64", "newspaper02_64": sheets 16g..16g+15.
    static kit::Texture* textures[kNumTextures];
    static int32_t globalAlpha;  // 0..255
    static bool hidden;
    // The flight paths by type (type 0 all zero and never chosen): the share of the displacement
    // covered and the multiple of the flight height at sixteenths of the flight.
    static const float pathHorizontal[3][kPathSteps];
    static const float pathVertical[3][kPathSteps];

    // ---- lifetime -------------------------------------------------------------------------------
    // Every sheet free, the other lists empty, alpha 255 and shown; the textures from the
    // "particle" dictionary. Level load.
    static void Init();
    // The textures destroyed.
    static void Shutdown();
    // Per frame: the global alpha, one sheet scattered, the flights, the wind, the recycling.
    static void Update();
    // Effects pass.
    static void Render();

    // ---- what others ask ------------------------------------------------------------------------
    // A car's own per-frame step: lying sheets behind it fly up, on one frame in four near the
    // camera.
    static void StirUp(CVehicle* vehicle);
    // The script's switch: the litter fades out (false) or back in (true) over 51 frames.
    static void SetVisible(bool visible);
};
