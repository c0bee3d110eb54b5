// CWantedLevel: the player's standing with the police. Crimes raise its chaos value, which falls
// slowly while no police are near; the chaos gives the wanted level 0..6 and the numbers of cops,
// police cars and road blocks the police and the traffic may send. Crimes wait in a short queue
// and count once the police see them: at once when police are near, else after half a second.
// The player's ped owns one record; the two caps on it are global.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;
class CPolicePed;

// eCrimeType, with the chaos weights of CWantedLevel::RegisterCrime.
enum eCrimeType : int32_t
{
    CRIME_NONE = 0,
    CRIME_FIRE_WEAPON = 1,          // a gunshot (event 4); weighs nothing
    CRIME_HIT_PED = 2,              // a melee hit on a ped (event 1)
    CRIME_HIT_COP = 3,              // a melee hit on a cop (event 3)
    CRIME_SHOOT_PED = 4,            // a ped shot or hurt by a blast (event 11)
    CRIME_SHOOT_COP = 5,            // a cop shot (event 12)
    CRIME_STEAL_CAR = 6,            // a ped takes a vehicle (event 8)
    CRIME_7 = 7,                    // from event 2, which nothing registers
    CRIME_DRIVE_AT_COP = 8,         // a cop dives away from the player's vehicle: 8, then 9
    CRIME_DRIVE_AT_COP_AGAIN = 9,
    CRIME_RUN_OVER_PED = 10,        // event 9
    CRIME_RUN_OVER_COP = 11,        // event 10
    CRIME_DESTROY_HELI = 12,        // the police helicopter brought down
    CRIME_SET_PED_ON_FIRE = 13,     // event 14
    CRIME_SET_COP_ON_FIRE = 14,     // event 15
    CRIME_SET_CAR_ON_FIRE = 15,     // event 16
    CRIME_DESTROY_PLANE = 16,       // the player's rocket strikes a plane
};

// A crime waiting to be seen by the police.
struct CCrimeBeingQd
{
    int32_t type = CRIME_NONE;  // eCrimeType; 0 = free
    // The victim or vehicle involved, as CWantedLevel::CrimeEntityOf keys it, or a number of the
    // reporting code's own below 0x2000000 (a helicopter's or a plane's); 0 for none.
    uint32_t entity = 0;
    uint32_t time = 0;  // game ms at which it was queued
    CVector position;
    uint8_t reported = 0;      // counted already
    uint8_t policeIgnore = 0;  // the victim is one the police care little about
};

// What the wanted record calls in the rooms above it. src/game sets it at start-up; unset, a
// counted crime is told to nobody.
struct CWantedLevelLinks
{
    void (*reportCrime)(int32_t crimeType, const CVector& position) = [](int32_t, const CVector&) {};
};

class CWantedLevel
{
public:
    // Bits of flags.
    static constexpr uint8_t kPoliceIgnoreByScript = 0x01;  // set by scripts and garages
    static constexpr uint8_t kPoliceIgnoreSafeMode = 0x02;  // set by the player's safe mode
    static constexpr uint8_t kForceLevel4Units = 0x04;      // set by scripts
    static constexpr uint8_t kForceLevel5Units = 0x08;
    static constexpr uint8_t kForceLevel6Units = 0x10;

    static constexpr int32_t kMaxLevel = 6;
    static constexpr int32_t kCrimeQueueSize = 16;
    static constexpr int32_t kPursuers = 10;

    static int32_t maximumWantedLevel;  // 6 at start
    static int32_t maximumChaos;        // 6400 at start

    int32_t chaos = 0;             // the crime score
    uint32_t lastUpdateTime = 0;   // game ms of the last once-a-second step
    uint32_t levelChangeTime = 0;  // game ms at which the level last changed
    float multiplier = 1.0f;       // crime weight factor
    uint8_t pursuitCount = 0;      // cops in the pursuit list
    uint8_t maxCops = 0;           // cops on foot allowed: 0, 1, 3, 4, 6, 8, 10 by level
    uint8_t maxCopCars = 0;        // police cars allowed
    uint8_t spareByte = 0;         // cleared by Initialise, read by nobody
    int16_t roadBlockDensity = 0;  // the chance of a road block, out of 128
    uint8_t flags = 0;             // the bits above
    int32_t level = 0;             // wanted level 0..6
    CCrimeBeingQd crimeQueue[kCrimeQueueSize];
    // The cops chasing the player, packed at the front. Each is a watched pointer: a cop that is
    // deleted leaves null, which Update packs away.
    CPolicePed* pursuers[kPursuers] = {};

    CWantedLevel() = default;
    // A copy holds everything the original does; its pursuers are watched from the copy's own
    // list (a cop the watch pool has no room for is left out), so that a snapshot kept apart
    // from the ped never points at a cop deleted in the meantime.
    CWantedLevel(const CWantedLevel& other);
    CWantedLevel& operator=(const CWantedLevel& other);
    // The watch nodes that point into the record forget it.
    ~CWantedLevel();

    // ---- the caps and the seam --------------------------------------------------------------
    // Levels 0..6 cap the wanted level and the chaos at (0, 0), (1, 120), (2, 300), (3, 600),
    // (4, 1200), (5, 2400), (6, 4800); other values change nothing.
    static void SetMaximumWantedLevel(int32_t level);
    // The caps back at their start (6 and 6400), so that a new game does not keep a cap the last
    // one's script set; level load and re-initialise (a saved game then reads its own).
    static void ResetCaps();
    static void SetLinks(const CWantedLevelLinks& links);

    // ---- the record ---------------------------------------------------------------------------
    // No chaos, times, counts, flags or level; multiplier 1.0; empty pursuit list and crime queue.
    void Initialise();
    // ReleasePursuitList, then Initialise; after death and arrest and in the respray garage.
    void Reset();
    // The player's per-frame step: once a second (every frame while police are near at level 0
    // or 1) the chaos falls by 1 below level 2 when no police are within 18.0, the crime queue
    // is seen to and the pursuit list is checked: a wrong count is put right and holes are packed,
    // each with its message on standard output.
    void Update();
    // Chaos capped at the maximum chaos; the level and its units from the chaos; the time of a
    // change noted.
    void UpdateWantedLevel();
    // The level taken into 0..6 and capped; the crime queue emptied; the level's chaos (0, 60,
    // 220, 420, 820, 1620, 3220) and what follows from it.
    void SetWantedLevel(int32_t level);
    // SetWantedLevel only when the current level is lower.
    void SetWantedLevelNoDrop(int32_t level);

    // True at exactly that wanted level, or while its units are forced.
    bool NeedsLevel4Units() const;
    bool NeedsLevel5Units() const;
    bool NeedsLevel6Units() const;
    // The police helicopters the wanted level asks for: 1 at levels 3 and 4, 2 at 5 and 6, else 0;
    // none while the police ignore the player.
    int32_t GetHelicopterCount() const;

    // ---- the pursuit list ---------------------------------------------------------------------
    // Every cop in the list leaves the pursuit and, unless dying or dead, wanders off in one of
    // the eight directions at random; the list is emptied and its count 0.
    void ReleasePursuitList();
    // Puts the cop (or none) into the pursuit list's slot 0..9, watched from there. False, with
    // the slot left empty, when the watch pool has no room for it.
    bool SetPursuer(int32_t slot, CPolicePed* cop);

    // Police peds (models 1..4) and police vehicles (a law officer aboard, or models 116, 117,
    // 120, 125; not the player's vehicle, not abandoned or wrecked) strictly within the radius.
    static int32_t CountPoliceNear(float x, float y, float z, float radius);

    // ---- crimes -------------------------------------------------------------------------------
    // The key of an entity in the crime queue: its entity type over its pool handle; 0 for none.
    static uint32_t CrimeEntityOf(const CEntity* entity);
    void ClearCrimeQueue();
    // A crime of the type about the entity: an entry already queued for both is marked reported
    // when reportNow is set, and true comes back when it was reported before; otherwise the first
    // free entry takes the crime (a full queue drops it). False.
    bool AddCrimeToQueue(int32_t type, uint32_t entity, const CVector& position, bool reportNow, bool policeIgnore);
    // Queued to be seen later.
    void QueueCrime(int32_t type, const CVector& position, uint32_t entity, bool policeIgnore);
    // Queued as seen, and counted unless it was counted before.
    void QueueCrimeAndReport(int32_t type, const CVector& position, uint32_t entity, bool policeIgnore);
    // Counts a crime: its weight times the multiplier (0.3 times during a kill frenzy), less the
    // share of the cull-zone value at the player (at most 100 %), a third for police-ignore
    // victims; told to the police radio. An undefined type goes to the error hook and counts
    // nothing.
    void RegisterCrime(int32_t type, const CVector& position, bool policeIgnore);
    // Each queued crime is counted once more than 500 ms have passed unseen, and freed once more
    // than 10000 ms have passed.
    void UpdateCrimeQueue();

private:
    // Copies every field of the other record, its pursuers through SetPursuer.
    void CopyFrom(const CWantedLevel& other);
    // Moves the cop in slot `from` into the empty slot `to`; false, with nothing moved, when the
    // watch pool has no room for the new place.
    bool MovePursuer(int32_t from, int32_t to);

    static CWantedLevelLinks sLinks;
};
