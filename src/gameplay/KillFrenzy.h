// CKillFrenzy: the kill frenzies.
#pragma once

#include <cstdint>

class CPed;
class CVehicle;

class CKillFrenzy
{
public:
    // state: what became of the last frenzy.
    static constexpr int16_t kNone = 0;
    static constexpr int16_t kRunning = 1;
    static constexpr int16_t kPassed = 2;
    static constexpr int16_t kFailed = 3;

    static int16_t state;

    // No frenzy running; level load and re-initialise.
    static void Init();
    // As before Init: no frenzy.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws the kill count and timer; 2D pass.
    static void Draw();
    // A running frenzy ends as failed; otherwise nothing changes.
    static void End();
    static bool IsRunning() { return state == kRunning; }
    // The player killed the ped by the damage kind: the kill counts in the statistics (the peds
    // killed by the player, by the ped's type, and the pending kills). Nothing starts a frenzy
    // yet, so no frenzy counts it.
    static void PedKilledByPlayer(const CPed* ped, int32_t damageKind, bool special);
    // Someone or something else killed the ped: the peds killed by others go up by one.
    static void PedKilledByOther(const CPed* ped, int32_t damageKind);
    // The player destroyed the vehicle: it counts in the statistics (the vehicles destroyed).
    // Nothing starts a frenzy yet, so no frenzy counts it.
    static void VehicleDestroyedByPlayer(const CVehicle* vehicle);
};
