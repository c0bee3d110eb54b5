// CPlayerPed: the ped the player steers (ped type 0, model 0). It owns the player's wanted record
// and adds stamina and sprint training, the move magnitude read from the walk stick, weapon
// switching, lock-on targeting, the first-person aiming views, the jump or the dive, and the
// slowed-time effect. Its StepLogic runs the common ped step, then reads pad 0.
#pragma once

#include <cstdint>

#include "gameplay/WantedLevel.h"
#include "peds/Ped.h"

class CPlayerState;
class CPolicePed;

// The clip groups the player switches between.
enum : int32_t
{
    PLAYER_CLIPS = 1,         // "player"
    PLAYER_CLIPS_ROCKET = 2,  // "playerrocket"
    PLAYER_CLIPS_ARMED1 = 3,  // "player1armed": the Colt45 and the Uzi
    PLAYER_CLIPS_ARMED2 = 4,  // "player2armed": the two-handed weapons
    PLAYER_CLIPS_BAT = 5,     // "playerBBBat"
    PLAYER_CLIPS_BACK = 19,   // "playerback", "playerleft", "playerright": strafing
    PLAYER_CLIPS_LEFT = 20,
    PLAYER_CLIPS_RIGHT = 21,
    PLAYER_CLIPS_ROCKET_BACK = 22,  // "rocketback", "rocketleft", "rocketright"
    PLAYER_CLIPS_ROCKET_LEFT = 23,
    PLAYER_CLIPS_ROCKET_RIGHT = 24,
};

class CPlayerPed : public CPed
{
public:
    static constexpr int kTargetObjects = 4;
    static constexpr float kFullStamina = 150.0f;
    static constexpr float kLeastStamina = -150.0f;
    static constexpr float kMostStamina = 1000.0f;

    // ---- the record, in order -------------------------------------------------------------------
    // The player's wanted record, made with the ped (a member: it lives and goes with the ped).
    CWantedLevel m_Wanted;
    // The policeman who started arresting this ped (watched), or null.
    CPolicePed* m_pArrestingCop = nullptr;
    float m_fMoveMagnitude = 0.0f;  // 0 .. 2 from the walk stick: 1 walk, 2 full run
    float m_fCurrentStamina = kFullStamina;  // sprinting uses it, resting restores it; down to -150
    float m_fMaxStamina = kFullStamina;  // grows by 10 for every 500 units of sprint time, up to 1000
    float m_fSprintTime = 0.0f;      // sprint time in time-step units since the last growth
    int8_t m_nWantedWeaponSlot = 0;  // where the weapon switch goes; the current slot when settled
    uint8_t m_bStandingStill = 0;    // 1 once the ped has stood (below 0.1) for 500 ms
    uint8_t m_nDiveWindow = 0;       // frames (5 at most) in which the jump button dives away
    uint32_t m_nStillSinceTime = 0;  // game ms at which the standing-still wait ends; 0 moving
    int32_t m_nSpareWord = 0;
    // How long the fire button has been held in an attack after a release, in time-step units:
    // the throw charge of a Molotov or a grenade.
    float m_fFireHeldTime = 0.0f;
    uint8_t m_bFireReleased = 0;         // the fire button went up during the current attack
    CVehicle* m_pDiveVehicle = nullptr;  // the vehicle about to hit the player (watched)
    // Objects that the script registered as lock-on targets (object pool handles, -1 none).
    int32_t m_aTargetObjects[kTargetObjects] = {-1, -1, -1, -1};
    uint8_t m_bTimeScaleActive = 0;    // 1 while the slowed-time effect runs
    uint8_t m_bHadTarget = 0;          // a lock-on target existed in the last frame
    uint32_t m_nTimeScaleEndTime = 0;  // game ms at which the slowed-time effect ends; 0 none
    uint8_t m_bCanBeHurt = 1;          // 0: immune to damage and dying (safe mode, being arrested)
    uint8_t m_nSpareByte = 0;
    CVector m_avecSpare[6];
    int32_t m_anSpare[6] = {};
    // The walk stick's direction against the ped's facing, and the vertical aim (radians).
    float m_fStrafeAngle = 0.0f;
    float m_fAimPitch = 0.0f;
    // Beyond the record: game ms before which a bullet does not start the player's shot reaction
    // again.
    uint32_t m_nHitReactionTime = 0;

    // ---- construction ---------------------------------------------------------------------------
    // A ped of type 0 and model 0, reset (see Reset), with a cleared wanted record, idle.
    CPlayerPed();
    ~CPlayerPed() override = default;

    // The player ped of player record `index`: made in the ped pool, stored in the record, upright
    // where it stands, in the world, with a weapon accuracy of 100. Nothing (traced) for a record
    // outside the player array or with the ped pool full; null then.
    static CPlayerPed* CreatePlayerPed(int32_t index);
    // Player record `index`'s ped into or out of the world; nothing without one.
    static void AddPlayerPedToWorld(int32_t index);
    static void RemovePlayerPedFromWorld(int32_t index);

    // Back to the state of a new player: no slowed time, no seek, flee or objective, no aim or
    // look, no fire, no clips but the movement ones, idle with the "player" clips, full control of
    // its weapons, can be hurt, temper 50. Also the respawn.
    void Reset();
    // The player record whose ped this is, or null.
    CPlayerState* GetPlayerInfo() const;
    // The wanted level set, or only raised, on the ped's wanted record.
    void SetWantedLevel(int32_t level) { m_Wanted.SetWantedLevel(level); }
    void SetWantedLevelNoDrop(int32_t level) { m_Wanted.SetWantedLevelNoDrop(level); }
    // In the first-person aiming state the camera drops its aiming request.
    void LeaveAimCameraState();
    // The temper of the ped's personality record rises by 1 while below 52 (below 55 with `high`);
    // with `high` at 55 it falls back to 46. The record is the one every ped of the personality
    // shares.
    void StepPersonalityByte(bool high);
    // A running slowed-time effect with an end time ends: no end time, the game's time scale 1.0.
    void CancelTimeScaleEffect();
    // Stores the object handle in the first target slot whose handle names no live object;
    // nothing when all four are live.
    void AddTargetableObject(int32_t handle);
    // Switches to the weapon of the slot (out of the first-person view first).
    void SelectWeapon(int32_t slot);
    // No aim target, no aiming request and no marker; then the weapon is no longer aimed.
    void ClearAimTarget();
    // Gets the way round the player's car clear: the random peds near by go (unseen) or leave,
    // and the cars near by wait, back off or move on. While pad 0 is disabled at the wheel.
    void ClearWayAround();
    // The movement clips of the clip group in place of those of another group.
    void ReapplyMoveAnimGroup();

    // ---- the step -------------------------------------------------------------------------------
    void StepLogic() override;
    // The player picks its movement clips itself (UpdateMoveClips).
    void SetMoveAnim() override {}

    // ---- control --------------------------------------------------------------------------------
    void ControlOnFoot();
    void ControlWithMouseLook();
    void ControlInFistFight();
    void ControlFirstPersonAim();
    void ControlFirstPersonAimAuto();
    void ControlWeapon();

    // ---- lock-on --------------------------------------------------------------------------------
    void FindLockOnTarget();
    // The candidate's score against the direction `reference` (a heading); kNoScore when it is out
    // of range or reach.
    float ScoreLockOnTarget(const CEntity* candidate, float reference) const;
    // The point is out of the current weapon's reach: too far, or for the shotgun and the AK47
    // too far off the ped's forward axis.
    bool IsTargetBlocked(const CVector& point, int32_t weapon) const;
    void CycleLockOnTarget(CEntity* current, bool left);

    // ---- weapons and movement -------------------------------------------------------------------
    void ProcessWeaponSwitch();
    void UpdateClipGroup();
    void UpdateMoveClips();
    void UseSprintStamina();
    void RecoverStamina(float rate);
    void CancelLandingClip();
    // The aim sway of the first-person views: 0.1 at full stamina up to 1.0 at -150.
    float GetAimSway() const;
    // Seated in a car whose driver door swings open, with no accelerate, steering or brake: once
    // (the car's garage flag) the roll clip pulls the door shut, the door following the clip.
    void RollDriverDoorShut();

    static constexpr float kNoScore = -10000.0f;

private:
    // The shared body of the two on-foot controls; `mouseLook` faces the camera's heading.
    void ControlOnFootWith(bool mouseLook);
    // The jump, or the dive from a car about to hit the player (step 8 of the on-foot control).
    void ControlJump();
    // The body of the two first-person aim controls.
    void ControlFirstPersonAimWith(bool automatic);
    // The candidates of a lock-on: peds not dying, seated or following the player, seen by the
    // player, then the live registered objects, each visited with `visit`.
    template <class Visit> void ForEachLockOnCandidate(Visit visit) const;
    void UpdateStandingStill();
    void FollowCameraWithHead();
};
