// CBoat: the boat (vehicle kind 1), with the trail of wake points the water surface draws.
#pragma once

#include <cstdint>

#include "core/Vector2D.h"
#include "vehicles/Vehicle.h"

class CBoat : public CVehicle
{
public:
    static constexpr int kMaxWakePoints = 32;
    static constexpr int kWakeBoats = 4;  // boats whose wake is drawn at a time
    static constexpr float kWakePointLife = 400.0f;

    uint16_t m_nNumWakePoints = 0;                 // wake points in use, 0..32
    CVector2D m_avecWakePoints[kMaxWakePoints];    // newest first
    float m_afWakePointLife[kMaxWakePoints] = {};  // what is left of each point's 400
    // The boat keeps its place and heading while nobody drives it (its water step comes with the
    // boats; so far only scripts set and clear it).
    bool m_bAnchored = true;
    // The boat's smoothed controls, which become the vehicle's inputs (so far the AI's boat
    // controller sets them).
    float m_fBoatGas = 0.0f;    // 0..1, below 0 reversing
    float m_fBoatBrake = 0.0f;  // 0..1
    float m_fBoatSteer = 0.0f;  // -1..1

    // The boats whose wake is drawn this frame; the list ends at the first null entry.
    static CBoat* apFrameWakeGeneratingBoats[kWakeBoats];

    CBoat(int32_t modelIndex, uint8_t creationType);
    // Out of the world, level and facing north at the point, at rest, back into the world.
    void MoveTo(float x, float y, float z) override;

    // ---- the wake, for the water surface -------------------------------------------------------
    // Rebuilds the list from the vehicle pool, last slot first: every boat with a wake point while
    // there is room; then a boat with more points takes the place of the listed one with fewest.
    static void FillBoatList();
    // Whether a listed boat's wake reaches (x, y) within `radius` (each point's reach grows with
    // its age and place in the trail): the first boat found goes to boats[0], each later one to
    // boats[1]. False at once for an empty list.
    static bool IsVertexAffectedByWake(float x, float y, float radius, CBoat* boats[2]);
    // The wake's strength at (x, y): from the first point that reaches it, 1 at the point fading
    // with age and distance; 0 when none does.
    static float IsWakePoint(const CBoat* boat, float x, float y);
};
