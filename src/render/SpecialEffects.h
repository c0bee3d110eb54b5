// CSpecialEffects: the small effects other code feeds every frame and the effects pass draws with
// the immediate-mode 3D drawing: bullet traces, streaks, registered lights and quads, and the
// script's smoke and bursts around an object. The world markers (render/WorldMarkers.h) start,
// draw and stop with them.
//
// A streak is the short ribbon behind a swung weapon or a spinning pickup: its owner adds the
// newest segment every frame, the update ages the segments, and a streak whose owner stopped
// adding goes two updates later.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CMatrix;

// The glowing line a shot leaves; it shrinks toward its fixed end and fades.
struct CBulletTrace
{
    CVector start;  // moves toward end as the trace shrinks
    CVector end;
    uint8_t inUse = 0;
    uint8_t framesAlive = 0;  // updates seen, from 0
    uint8_t lifetime = 0;     // frames left, also its brightness
};

struct CStreak
{
    static constexpr int32_t kSegments = 3;

    uintptr_t owner = 0;  // the owner's address; 0 = record free
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    CVector pointA[kSegments];  // newest first
    CVector pointB[kSegments];
    uint8_t valid[kSegments] = {};
};

// A small coloured lamp of this frame: a hexagon (types 1..3, and 12 facing the camera) or a box
// (types 4..11, vehicle lamps) about its position.
struct CRegisteredLight
{
    CVector position;
    CVector axisA;
    CVector axisB;
    CVector axisC;
    float distance = 0.0f;  // to the camera
    uint8_t type = 0;       // 1..12
    uint8_t red = 0;        // type 12's colour
    uint8_t green = 0;
    uint8_t blue = 0;
};

// A flat quad of this frame, textured with "walk_dont" (type 1) or not (type 2), drawn additively.
struct CRegisteredQuad
{
    CVector corners[4];
    float u[4] = {};
    float v[4] = {};
    float distance = 0.0f;  // from the camera to corner 0
    uint8_t type = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

class CSpecialEffects
{
public:
    static constexpr int32_t kMaxBulletTraces = 16;
    static constexpr int32_t kMaxStreaks = 4;
    static constexpr int32_t kMaxLights = 32;
    static constexpr int32_t kMaxQuads = 32;
    static constexpr float kLightRange = 60.0f;
    // The lights draw what waits before a light once more than this many indices or vertices
    // wait; the quads the same before a quad.
    static constexpr int32_t kLightFlushIndices = 984;
    static constexpr int32_t kLightFlushVertices = 216;
    static constexpr int32_t kQuadFlushIndices = 960;
    static constexpr int32_t kQuadFlushVertices = 192;

    static CBulletTrace bulletTraces[kMaxBulletTraces];
    static CStreak streaks[kMaxStreaks];
    static CRegisteredLight lights[kMaxLights];
    static int32_t numLights;
    static CRegisteredQuad quads[kMaxQuads];
    static int32_t numQuads;
    // The script's burst: its step (0 idle, 1..15), point in the object's frame and velocity.
    static int32_t burstStep;
    static CVector burstPoint;
    static CVector burstVelocity;

    // ---- lifetime -------------------------------------------------------------------------------
    // Traces, streaks, lights, quads and the burst cleared, then the world markers; level load
    // and the re-initialisation before a saved game is read.
    static void Init();
    // The world markers; game shutdown and restart shutdown.
    static void Shutdown();
    // Per frame: the streaks age, then the traces, then a swung bat adds its streak.
    static void Update();
    // Effects pass: streaks, traces, lights, quads, then the world markers.
    static void Render();

    // ---- what others add --------------------------------------------------------------------------
    // A trace in the first free record, with 25..56 frames to live; nothing when all are in use.
    static void AddBulletTrace(const CVector& start, const CVector& end);
    static void ClearBulletTraces();
    // The newest segment, from a to b, of the owner's streak; nothing when all four are taken.
    static void AddStreak(uintptr_t owner, uint8_t red, uint8_t green, uint8_t blue, const CVector& a,
                          const CVector& b);
    // One light for this frame, kept only within 60 of the camera and while fewer than 32 wait.
    // A type outside 1..12 is not a light and is not kept (traced: vehicles add their handling
    // record's light kinds to theirs).
    static void RegisterLight(const CVector& position, const CVector& axisA, const CVector& axisB,
                              const CVector& axisC, int32_t type, uint8_t red, uint8_t green, uint8_t blue);
    // One quad for this frame, kept only while its corner 0 lies within the fade distance of the
    // camera (and fewer than 32 wait); beyond half of it the colour fades.
    static void RegisterQuad(const CVector* corners, const float* u, const float* v, uint8_t type, uint8_t red,
                             uint8_t green, uint8_t blue, float fadeDistance);
    // Each frame of a script's smoking object: two puffs in a shell around it, on the side facing
    // the camera, and a burst starting every 1024 ms of game time.
    static void EmitScriptObjectSmoke(const CMatrix& matrix);

    static constexpr int32_t kBatModel = 172;      // the model a swung bat streaks from
    static constexpr int32_t kWeaponBat = 1;       // eWeaponType
    static constexpr int32_t kWeaponFiring = 1;    // eWeaponState

private:
    static void UpdateBulletTrace(CBulletTrace& trace);
    static void AddWeaponStreaks();
    static void RenderStreaks();
    static void RenderBulletTraces();
    static void RenderLights();
    static void RenderQuads();
};
