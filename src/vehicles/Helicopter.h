// CHelicopter: the helicopters. Nobody flies them but themselves: the manager sends police
// helicopters (model 125) over the player while the wanted level asks for them, the scripts may
// ask for one police helicopter of their own and for the bomber (model 147), which flies a fixed
// route and drops bombs near the player. A police helicopter follows and circles the player,
// lights him with its search light and shoots once the light has held him long enough; weapons
// that hit it hard enough bring it down, and it explodes when it crashes.
//
// At most four exist, one per slot: 0 and 1 the wanted level's, 2 the scripts' police
// helicopter, 3 the bomber. A helicopter is made only into a free slot.
#pragma once

#include <cstdint>

#include "vehicles/Vehicle.h"

namespace kit {
struct Frame;
}

class CHelicopter : public CVehicle
{
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kScriptPoliceSlot = 2;
    static constexpr int32_t kBomberSlot = 3;
    static constexpr int32_t kPoliceModel = 125;
    static constexpr int32_t kBomberModel = 147;
    static constexpr int32_t kComponents = 8;  // by component id: 2 main rotor, 3 tail rotor
    static constexpr int32_t kTrackSamples = 6;
    static constexpr int32_t kDustGroups = 8;

    // The helicopter's state.
    enum : uint8_t
    {
        HELI_HOVERING = 0,  // over the player, watching
        HELI_FLYING = 1,    // to the player
        HELI_LEAVING = 2,
        HELI_CRASHING = 3,
        HELI_SEARCHING = 4,  // circling where the light lost the player
    };

    // Its kind.
    enum : uint8_t
    {
        HELI_KIND_POLICE = 0,         // the wanted level's
        HELI_KIND_SCRIPT_POLICE = 1,  // the scripts'
        HELI_KIND_BOMBER = 2,
    };

    // The bomber's route states.
    enum : uint8_t
    {
        BOMBER_APPROACH_LAST = 6,  // 0..6 the approach; 6 comes down to land
        BOMBER_LANDED = 7,
        BOMBER_TAKING_OFF = 8,     // the scripts' attack order
        BOMBER_LOOP_A = 9,         // 9 and 10 the bombing loops
        BOMBER_LOOP_B = 10,
        BOMBER_AWAY = 12,          // the scripts send it away
    };

    // ---- the helicopter ---------------------------------------------------------------------
    kit::Frame* m_apComponents[kComponents] = {};  // 2, 3, 4, 6 and 7 can break off
    uint8_t m_nHeliState = HELI_HOVERING;
    float m_fLightPointX = 0.0f;  // the search light's spot
    float m_fLightPointY = 0.0f;
    uint32_t m_nCrashTime = 0;  // game ms at which a crashing helicopter explodes
    float m_fHeading = 0.0f;    // radians about the vertical; the nose faces (cos, sin)
    float m_fYawSpeed = 0.0f;   // radians a step
    float m_fTargetHeight = 0.0f;
    float m_fLightIntensity = 0.0f;  // 0..1
    uint8_t m_nNumber = 0;           // the lowest not used by another; spreads them apart
    uint8_t m_nHeliKind = HELI_KIND_POLICE;
    uint8_t m_nRouteState = 0;  // the bomber's, 0..12
    float m_afTrackX[kTrackSamples] = {};  // the player's predicted positions, newest first
    float m_afTrackY[kTrackSamples] = {};
    uint32_t m_nLastSampleTime = 0;
    uint32_t m_nLastUnseenTime = 0;  // game ms at which the light last failed to hold the player
    uint32_t m_nLastShotTime = 0;
    uint32_t m_nDamageTaken = 0;  // weapon damage summed
    float m_fRotorAngle = 0.0f;   // 0 .. 6.28
    float m_afDustHeights[kDustGroups] = {};  // the ground under the rotor wash by direction group
    uint8_t m_anDustSurfaces[kDustGroups] = {};  // the surface each of those heights was found on
    uint32_t m_nNextSoundTime = 0;  // the spotted sound waits until then
    float m_fCircleOffset = 0.0f;   // height offset while circling or crashing, at most 30
    uint8_t m_nCircleSide = 1;      // 0 circles one way, 1 the other

    // ---- the manager ----------------------------------------------------------------------------
    static CHelicopter* apHelis[kSlots];  // watched
    static int32_t numPoliceHelis;        // alive in slots 0 and 1
    static uint32_t nextHeliTime;         // no wanted-level helicopter comes before it
    static bool scriptPoliceRequested;
    static bool bomberRequested;
    static bool bomberDestroyed;
    static int32_t bomberRouteIndex;
    static uint8_t debrisCounter;

    // Kind 3, status 8, the model's handling, no mass to speak of for the world to push.
    CHelicopter(int32_t modelIndex, uint8_t creationType);

    // ---- entity operations ----------------------------------------------------------------------
    // The vehicle's model, then the eight component frames.
    void AssignModel(int32_t model) override;
    void StepLogic() override;
    // The dust the rotor wash raises from the ground below.
    void PrepareDraw() override;
    // The rotors turned, then the body drawn.
    void Draw() override;

    // A component's visible part flies off as a temporary object, and is hidden on the helicopter.
    void BreakOffComponent(int32_t index);
    // The ground glow of the search light, the search light's and the blinking tail corona.
    void RegisterLights();

    // ---- the manager ----------------------------------------------------------------------------
    // Empty slots, counters, flags and timers 0; the streaming records of models 125 and 147 reset.
    // Level load and re-initialise.
    static void InitHelis();
    // Every helicopter out of the world and deleted, the slots empty; game shutdown.
    static void ShutdownHelis();
    // Sends, withdraws, removes and blows up helicopters; per frame.
    static void UpdateHelis();
    // A new helicopter in the world (not yet in a slot): the bomber at the start of its route, or a
    // police helicopter 250 from the player and 50 up; null when the vehicle pool is full.
    static CHelicopter* CreateHelicopter(bool bomber);
    // Every helicopter's RegisterLights; per drawn frame.
    static void RegisterAllLights();
    // A blast at the point within 8 of a helicopter that is not explosion-proof brings it down;
    // true when one was.
    static bool TestExplosionAgainstHelis(const CVector& point);
    // A shot along the segment that passes within 5 of a helicopter that is not bullet-proof
    // hits it: `point` is where, and the damage counts (above 400 for the bomber, 700 for the
    // others it comes down); true when one was hit.
    static bool TestLineAgainstHelis(const CVector& start, const CVector& end, CVector& point, uint32_t damage);

    // ---- the scripts ----------------------------------------------------------------------------
    // Asks for the scripts' police helicopter, or sends it away.
    static void ActivatePoliceScriptHeli(bool on);
    // Asks for the bomber (which flies in and lands), and forgets that an earlier one was downed.
    static void StartBomber();
    // The landed bomber takes off and bombs.
    static void StartBomberAttack();
    // The bomber climbs away.
    static void SendBomberAway();
    // No bomber any more: the one in the world goes at once.
    static void RemoveBomber();
    static bool HasBomberBeenDestroyed() { return bomberDestroyed; }
    static CHelicopter* GetBomber() { return apHelis[kBomberSlot]; }

private:
    // The parts of StepLogic.
    CVector FindTarget(float& targetHeight);
    void UpdateSearchLight();
    void SpotAndShoot();
    void DropBombs();
    // Starts the crash: spinning one way or the other, exploding 10000 ms from now.
    void StartCrashing();
    // The explosion at the end of a crash, and the helicopter gone from slot `slot`.
    void Explode(int32_t slot);
    // Into the slot (watched).
    static void PutInSlot(CHelicopter* heli, int32_t slot);
    // Out of the world and deleted.
    static void Remove(CHelicopter* heli);
};
