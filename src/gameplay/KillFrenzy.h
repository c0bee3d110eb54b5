// CKillFrenzy: the kill frenzies, timed challenges the mission script starts (often from a
// "killfrenzy" pickup): the player gets a weapon with plenty of ammunition and must kill peds of
// given models, or destroy vehicles, before the time runs out. It also counts the kill statistics
// every kill reports, and a kill counter for each model 0..199.
//
// The timer, the kills left and the texts are drawn by frontend/KillFrenzyDraw.cpp, which needs the
// font.
#pragma once

#include <cstdint>

class CPed;
class CVehicle;

// What the frenzies ask of the audio and the text table, which stand above them. The game sets
// them at start-up; unset, nothing is heard and no text is the standard "PAGE_00" text.
struct CKillFrenzyLinks
{
    void (*queueFrontEndEvent)(int32_t event, uint32_t parameter) = nullptr;
    // The text of a key in the language's table.
    const char16_t* (*getText)(const char* key) = nullptr;
};

class CKillFrenzy
{
public:
    // state: what became of the last frenzy.
    static constexpr int16_t kNone = 0;
    static constexpr int16_t kRunning = 1;
    static constexpr int16_t kPassed = 2;
    static constexpr int16_t kFailed = 3;

    static constexpr int32_t kNumModelCounters = 200;  // models 0..199
    static constexpr int32_t kNumTargetModels = 4;
    static constexpr int32_t kAnyPed = -1;      // as the first target model
    static constexpr int32_t kAnyVehicle = -2;
    static constexpr int32_t kNoTimeLimit = -1;
    static constexpr int32_t kDriveBy = 19;     // the weapon read as the Uzi
    static constexpr int32_t kFrenzyAmmo = 30000;
    static constexpr int32_t kBeepSeconds = 12;  // the countdown beeps below this many seconds

    // Front-end sounds.
    static constexpr int32_t kSoundStart = 88;
    static constexpr int32_t kSoundTime = 89;
    static constexpr int32_t kSoundPassed = 90;
    static constexpr int32_t kSoundFailed = 91;
    static constexpr int32_t kSoundPedKill = 92;
    static constexpr int32_t kSoundVehicleKill = 93;
    static constexpr int32_t kSoundBeep = 147;

    // ---- the frenzy ---------------------------------------------------------------------------
    static int16_t state;
    static int32_t weaponType;       // as the script gave it (19 stands for the Uzi, 3)
    static int32_t killsLeft;
    static int32_t timeLimit;        // ms; -1 none
    static uint32_t startTime;       // game ms of the start, then of the last change of state
    static int32_t lastSecond;       // the whole second last announced
    static int32_t targetModels[kNumTargetModels];  // the first may be -1 (any ped) or -2 (any vehicle)
    static const char16_t* introText;  // or null
    static bool pickupFrenzy;        // shows the intro and plays the start, pass and fail sounds
    static bool specialKillsOnly;    // only kills reported as special count
    static bool standardText;        // the intro is the "PAGE_00" text (not shown); a pass is counted
    static uint8_t previousWeaponSlot;  // the player's slot before the frenzy
    static int32_t previousAmmo;        // and the frenzy weapon's total ammunition before it
    // Kills per model (a destroyed vehicle counts for its model too).
    static int16_t modelKillCounts[kNumModelCounters];

    // ---- lifetime -----------------------------------------------------------------------------
    // No frenzy (state 0); level load and re-initialise. The per-model counters stay: a script
    // clears them (ClearModelKillCounts).
    static void Init();
    // As before Init: no frenzy, every counter 0.
    static void Shutdown();
    static void SetLinks(const CKillFrenzyLinks& links) { sLinks = links; }
    static const CKillFrenzyLinks& GetLinks() { return sLinks; }

    // ---- starting and ending ------------------------------------------------------------------
    // A frenzy with the weapon (19 read as 3), its time limit (ms, -1 none), the kills asked for
    // (taken as an unsigned 16-bit value), up to four target models (the first -1 for any ped, -2
    // for any vehicle), the intro text (null for none) and the two flags. A weapon 0..13 is given
    // with 30000 rounds and selected, the player's slot and the weapon's ammunition before it
    // remembered; any other weapon gives nothing. A pickup frenzy plays its start sound.
    static void StartKillFrenzy(int32_t weapon, int32_t limit, int32_t kills, int32_t model1, const char16_t* text,
                                int32_t model2, int32_t model3, int32_t model4, bool pickup, bool specialOnly);
    static int16_t GetState() { return state; }
    static bool IsRunning() { return state == kRunning; }
    // A running frenzy fails (the weapons given back); otherwise nothing changes.
    static void End();

    // ---- kills --------------------------------------------------------------------------------
    // The player killed the ped by the damage kind (eDamageKind), a special kill or not: it counts
    // for a running frenzy by its kind, model and specialness; always in the statistics (the
    // peds killed by the player, by the ped's type, the special kills, the pending kills) and in
    // the model's counter (models 0..199 only).
    static void PedKilledByPlayer(const CPed* ped, int32_t damageKind, bool special);
    // Someone else killed the ped: the peds-killed-by-others statistic.
    static void PedKilledByOther(const CPed* ped = nullptr, int32_t damageKind = 0);
    // The player destroyed the vehicle: it counts for a running frenzy of any vehicle or of its
    // model; always in its model's counter and the vehicles-destroyed statistic.
    static void VehicleDestroyedByPlayer(const CVehicle* vehicle);
    static void ClearModelKillCounts();
    // The model's kill count; 0 for a model outside 0..199.
    static int32_t GetModelKillCount(int32_t model);

    // ---- the frame ----------------------------------------------------------------------------
    // A running frenzy: its time and countdown beeps, failing when the time runs out, passing
    // once no kills are left.
    static void Update();
    // The intro, the time and the kills left while running, the pass text after a pickup frenzy;
    // 2D pass (frontend/KillFrenzyDraw.cpp).
    static void Draw();
    // The alpha of a text shown from `start` to `end` (ms): 0 outside, fading in over the first
    // 500 ms and out over the last 500, 255 between.
    static uint32_t FadeAlpha(uint32_t t, uint32_t start, uint32_t end);

    // The weapon the frenzy gives: 19 read as 3.
    static int32_t FrenzyWeapon() { return weaponType == kDriveBy ? 3 : weaponType; }

private:
    // The frenzy weapon's slot gets its old ammunition back, the player's old slot is chosen again.
    static void RestoreWeapons();
    // Failed or passed: the forced ped choice off, the new state from now.
    static void Finish(int16_t newState);
    static void PlaySound(int32_t event, uint32_t parameter = 0);

    static CKillFrenzyLinks sLinks;
};
