// CBoat: the boat (vehicle kind 1). It floats on the water's lift, is driven by a propeller whose
// thrust turns with the rudder, planes on its hull at speed, throws spray, leaves a trail of wake
// points that the water surface draws, burns and explodes when damaged, and lies anchored while
// nobody drives it.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector2D.h"
#include "vehicles/Vehicle.h"

namespace kit {
struct Frame;
}

class CBoat : public CVehicle
{
public:
    static constexpr int kMaxWakePoints = 32;
    static constexpr int kWakeBoats = 4;  // boats whose wake is drawn at a time
    static constexpr float kWakePointLife = 400.0f;
    static constexpr int kModelFrames = 4;         // the model's frames by component id 0..3
    static constexpr int kMovingPart = 1;          // the radar or propeller guard that turns
    static constexpr float kNoAnchorHeading = -9999.99f;
    static constexpr float kNewSubmerged = 7.0f;
    static constexpr uint8_t kFlagInWater = 0x1;         // m_nBoatFlags
    static constexpr uint8_t kFlagPropellerInWater = 0x2;
    static constexpr int32_t kArmedModel = 120;  // fires its guns from the player's pad

    float m_fPropellerDepth = 0.25f;  // a share of the handling height below the centre
    float m_fPropellerBack = 0.35f;   // and of the handling length behind it
    // Damping of the move speed along the boat's right, forward and up axes.
    CVector m_vecWaterResistance{0.7f, 0.998f, 0.999f};
    // Damping of the turn speed about the boat's axes.
    CVector m_vecTurnResistance{0.85f, 0.96f, 0.96f};
    float m_fMovingPartAngle = 0.0f;  // about z; grows by 0.05 each time the boat is drawn
    kit::Frame* m_apModelFrames[kModelFrames] = {};
    uint8_t m_nBoatFlags = kFlagInWater | kFlagPropellerInWater;
    // The boat keeps its place and heading while nobody drives it; a driver taking it releases it.
    bool m_bAnchored = true;
    float m_fAnchorHeading = kNoAnchorHeading;  // taken the first anchored step
    float m_fBurnTime = 0.0f;                   // ms of burning below 150 health
    // Blamed for the explosion once the boat has burnt long enough: the other entity of the
    // collision that took the last health. Watched, for it may be deleted while the boat burns.
    CEntity* m_pExplosionCulprit = nullptr;
    // The boat's smoothed controls, which become the vehicle's inputs.
    float m_fBoatGas = 0.0f;    // 0..1, below 0 reversing
    float m_fBoatBrake = 0.0f;  // 0..1
    float m_fBoatSteer = 0.0f;  // -1..1
    uint8_t m_nPadIndex = 0;    // the pad that drives the boat, 0 or 1
    float m_fSubmerged = kNewSubmerged;  // the floatation's submerged amount of this frame
    CVector m_vecLiftPoint;              // where the lift acted, from the position in world axes
    float m_fPrevSubmerged = kNewSubmerged;
    // How hard the hull met the water this frame: the growth of the submerged amount x 10000,
    // held within 16 bits.
    int16_t m_nWaterImpact = 0;
    uint16_t m_nNumWakePoints = 0;                 // wake points in use, 0..32
    CVector2D m_avecWakePoints[kMaxWakePoints];    // newest first
    float m_afWakePointLife[kMaxWakePoints] = {};  // what is left of each point's 400

    // The boats whose wake is drawn this frame; the list ends at the first null entry.
    static CBoat* apFrameWakeGeneratingBoats[kWakeBoats];

    // The model's handling, colours and physical values; anchored, in water, no wake.
    CBoat(int32_t modelIndex, uint8_t creationType);
    // Off the wake list before it goes.
    ~CBoat() override;

    // ---- entity operations ----------------------------------------------------------------------
    // The vehicle's model, then the four component frames.
    void AssignModel(int32_t model) override;
    // The boat's frame: see Boat.cpp.
    void StepLogic() override;
    // Out of the world, level and facing north at the point, at rest, back into the world.
    void MoveTo(float x, float y, float z) override;
    void PrepareDraw() override {}
    // The moving part turned, the colours, the body, then the hull's mask over the water.
    void Draw() override;

    // ---- vehicle operations ---------------------------------------------------------------------
    // The pad's pedals and stick smoothed into the boat's controls and the vehicle's inputs.
    void ApplyDriverInputs(int32_t pad) override;
    // Where the frame of the component (0..3) stands in the world; unchanged without one.
    void GetComponentWorldPosition(int32_t component, CVector& position) override;
    bool HasPart(int32_t) override { return true; }
    // Wrecked at once: the driver dies, the moving part flies off and the boat explodes.
    void BlowUp(CEntity* culprit) override;

    // ---- the boat's own -------------------------------------------------------------------------
    // A new newest point at (x, y), once the boat has moved more than a unit from the last one.
    void AddWakePoint(float x, float y);
    // The water's drag on the move speed along the boat's axes, harder the deeper it sits.
    void ApplyWaterResistance();
    // Writes only the depth inside the hull, so that water drawn after it stays out of the boat.
    void DrawHullMask() const;
    // The hull mask's four corners in the boat's frame, by model.
    static void GetHullCorners(int32_t model, CVector corners[4]);
    // The water's two colours for the spray: of the light of the hour, with a little random alpha.
    static void MakeSplashColours(CRGBA& first, CRGBA& second);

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

private:
    // The steps of StepLogic.
    void AgeWake();
    void TakeCollisionDamage();
    void ShowDamage();
    void Float(bool collidedHard);
    void Propel(bool collidedHard, const CRGBA& first, const CRGBA& second);
    void DampTurn();
    void MeetWater(bool collidedHard);
    void HoldAnchor();
    // The moving part off the boat as a loose part that falls into the water.
    void ThrowMovingPart();
    void SetExplosionCulprit(CEntity* culprit);
};
