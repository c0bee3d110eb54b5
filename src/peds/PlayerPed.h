// CPlayerPed: the ped the player steers (ped type 0, model 0).
#pragma once

#include <cstdint>

#include "gameplay/WantedLevel.h"
#include "peds/Ped.h"

class CPolicePed;

class CPlayerPed : public CPed
{
public:
    static constexpr int kTargetObjects = 4;

    CWantedLevel m_Wanted;  // the player's wanted record
    // The policeman who started arresting this ped (watched), or null.
    CPolicePed* m_pArrestingCop = nullptr;
    float m_fMoveMagnitude = 0.0f;  // 0 .. 2 from the walk stick: 1 walk, 2 full run
    float m_fCurrentStamina = 150.0f;  // sprinting uses it, resting restores it; down to -150
    float m_fMaxStamina = 150.0f;   // grows with sprint training, up to 1000
    // Objects that the script registered as lock-on targets (object pool handles, -1 none).
    int32_t m_aTargetObjects[kTargetObjects] = {-1, -1, -1, -1};
    uint8_t m_bTimeScaleActive = 0;    // 1 while the slowed-time effect runs
    uint32_t m_nTimeScaleEndTime = 0;  // game ms at which it ends; 0 none
    uint8_t m_bCanBeHurt = 1;          // 0: immune to damage and dying (safe mode, being arrested)
    // The aiming angles: the walk stick's direction against the ped's facing, and the vertical
    // aim (radians).
    float m_fStrafeAngle = 0.0f;
    float m_fAimPitch = 0.0f;
    // How long the fire button has been held in an attack after a release, in time-step units:
    // the throw charge of a Molotov or a grenade.
    float m_fFireHeldTime = 0.0f;
    // Game ms before which a bullet does not start the player's shot reaction again.
    uint32_t m_nHitReactionTime = 0;

    CPlayerPed();

    // Raises the temper of the ped's personality record, or with `high` lets it fall back once
    // it is high; the player's own temper comes with its control, so nothing changes yet.
    void StepPersonalityByte(bool high);
    // A running slowed-time effect with an end time ends: no end time, the game's time scale 1.0.
    void CancelTimeScaleEffect();

    // In the first-person aiming state the camera drops its aiming request.
    void LeaveAimCameraState();

    // The wanted level set, or only raised, on the ped's wanted record.
    void SetWantedLevel(int32_t level) { m_Wanted.SetWantedLevel(level); }
    void SetWantedLevelNoDrop(int32_t level) { m_Wanted.SetWantedLevelNoDrop(level); }
};
