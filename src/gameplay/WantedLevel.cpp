/*
 * Turns crimes into a chaos score, and the score into a wanted level with its police limits.
 * Crimes enter through QueueCrime or QueueCrimeAndReport, pass the duplicate check in
 * AddCrimeToQueue and reach the score in RegisterCrime, either at once or later from
 * UpdateCrimeQueue. Outside Initialise and copying, a change of chaos is followed by
 * UpdateWantedLevel, because the level and the limits are derived from it. The pursuer slots are
 * watched by their address, so copying, moving and destroying a record must deal with the watch
 * pool as well as the pointers.
 */
#include "gameplay/WantedLevel.h"

#include <algorithm>
#include <cstdio>

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/KillFrenzy.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/CullZoneSet.h"
#include "world/EntityWatchPool.h"
#include "world/Object.h"

namespace {
constexpr int32_t kStartMaximumChaos = 6400;
}

int32_t CWantedLevel::maximumWantedLevel = CWantedLevel::kMaxLevel;
int32_t CWantedLevel::maximumChaos = kStartMaximumChaos;
CWantedLevelLinks CWantedLevel::sLinks;

namespace {

// The chaos each crime adds at a multiplier of 1, by eCrimeType.
constexpr int32_t kCrimeWeights[] = {0, 0, 5, 45, 30, 80, 15, 10, 5, 5, 18, 80, 400, 20, 80, 20, 500};
// RegisterCrime checks a type against CRIME_DESTROY_PLANE and then indexes this table, so a new
// crime type needs its weight here and a new upper bound there.
static_assert(sizeof(kCrimeWeights) / sizeof(kCrimeWeights[0]) == CRIME_DESTROY_PLANE + 1);

// What each wanted level lets the police send, and the chaos at which it begins.
struct CLevelUnits
{
    int32_t fromChaos;
    uint8_t copCars;
    uint8_t cops;
    int16_t roadBlockDensity;
};
// The thresholds must rise from row to row, since UpdateWantedLevel stops climbing at the first
// one the chaos does not reach.
constexpr CLevelUnits kLevels[CWantedLevel::kMaxLevel + 1] = {
    {0, 0, 0, 0},      {40, 1, 1, 0},     {200, 2, 3, 0},     {400, 2, 4, 4},
    {800, 2, 6, 8},    {1600, 3, 8, 10},  {3200, 3, 10, 12},
};

// The chaos SetWantedLevel gives each level, a little above where the level begins.
constexpr int32_t kChaosOfLevel[CWantedLevel::kMaxLevel + 1] = {0, 60, 220, 420, 820, 1620, 3220};
// The maximum chaos of each maximum wanted level.
constexpr int32_t kChaosCaps[CWantedLevel::kMaxLevel + 1] = {0, 120, 300, 600, 1200, 2400, 4800};

constexpr uint32_t kStepInterval = 1000;    // ms between the once-a-second steps
constexpr float kPoliceNearToCalmDown = 18.0f;  // police within it stop the chaos falling
constexpr uint32_t kUnseenCrimeDelay = 500;  // ms after which a queued crime counts anyway
constexpr uint32_t kCrimeMemory = 10000;     // ms a queued crime is kept
constexpr float kKillFrenzyFactor = 0.3f;
constexpr float kPoliceIgnoreFactor = 0.333f;
constexpr int16_t kMaxZoneValue = 100;

// Police peds and vehicles by their model ids.
constexpr int16_t kFirstPoliceModel = 1;  // cop, swat, fbi, army
constexpr int16_t kLastPoliceModel = 4;
constexpr int16_t kPoliceVehicleModels[] = {116, 117, 120, 125};
constexpr uint8_t kStatusAbandoned = 4;
constexpr uint8_t kStatusWrecked = 5;

bool IsPoliceVehicle(const CVehicle& vehicle)
{
    // A law officer aboard makes any model a police vehicle; without one, only the listed models
    // count.
    if (vehicle.m_bLawOfficerAboard)
        return true;
    return std::find(std::begin(kPoliceVehicleModels), std::end(kPoliceVehicleModels), vehicle.modelIndex) !=
           std::end(kPoliceVehicleModels);
}

}  // namespace

// ---- copies -------------------------------------------------------------------------------------------

CWantedLevel::CWantedLevel(const CWantedLevel& other)
{
    CopyFrom(other);
}

CWantedLevel& CWantedLevel::operator=(const CWantedLevel& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CWantedLevel::~CWantedLevel()
{
    // The watch pool holds addresses of slots inside this record. Left there, a cop deleted later
    // would have null written into memory that no longer belongs to the record.
    CEntityWatchPool::ForgetVariablesIn(this, sizeof(*this));
}

// The plain fields are copied directly, but each pursuer needs a watch on the new record's own
// slot. If the pool refuses one, the copied pursuitCount is too high and a gap may remain; the
// next step of Update mends both.
void CWantedLevel::CopyFrom(const CWantedLevel& other)
{
    chaos = other.chaos;
    lastUpdateTime = other.lastUpdateTime;
    levelChangeTime = other.levelChangeTime;
    multiplier = other.multiplier;
    pursuitCount = other.pursuitCount;
    maxCops = other.maxCops;
    maxCopCars = other.maxCopCars;
    spareByte = other.spareByte;
    roadBlockDensity = other.roadBlockDensity;
    flags = other.flags;
    level = other.level;
    std::copy(std::begin(other.crimeQueue), std::end(other.crimeQueue), std::begin(crimeQueue));
    for (int32_t i = 0; i < kPursuers; i++)
        SetPursuer(i, other.pursuers[i]);
}

// ---- the caps and the seam ------------------------------------------------------------------------

void CWantedLevel::SetMaximumWantedLevel(int32_t level)
{
    if (level < 0 || level > kMaxLevel)
        return;
    // The present level is left alone. The lower chaos cap takes hold at the next
    // UpdateWantedLevel, and since each cap lies below the next level's threshold (600 for level
    // 3, with level 4 at 800), capping the chaos also caps the level.
    maximumWantedLevel = level;
    maximumChaos = kChaosCaps[level];
}

void CWantedLevel::ResetCaps()
{
    maximumWantedLevel = kMaxLevel;
    // This is higher than the 4800 that SetMaximumWantedLevel(6) gives, so the two calls are not
    // interchangeable.
    maximumChaos = kStartMaximumChaos;
}

void CWantedLevel::SetLinks(const CWantedLevelLinks& links)
{
    // RegisterCrime calls reportCrime without testing it, so the pointer given here must be
    // callable.
    sLinks = links;
}

// ---- the record ---------------------------------------------------------------------------------------


void CWantedLevel::Initialise()
{
    chaos = 0;
    lastUpdateTime = 0;
    levelChangeTime = 0;
    multiplier = 1.0f;
    pursuitCount = 0;
    maxCops = 0;
    maxCopCars = 0;
    spareByte = 0;
    roadBlockDensity = 0;
    flags = 0;
    level = 0;
    for (CPolicePed*& pursuer : pursuers)
        pursuer = nullptr;
    ClearCrimeQueue();
}

void CWantedLevel::Reset()
{
    // The release has to come first: Initialise only nulls the slots, and the cops would stay
    // marked as in pursuit with nothing left pointing to them.
    ReleasePursuitList();
    Initialise();
}

void CWantedLevel::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // Unsigned subtraction keeps the interval right when the millisecond clock wraps round.
    if (now - lastUpdateTime <= kStepInterval)
        return;

    // From level 2 up the chaos never falls by itself here; only the timer moves on.
    if (level >= 2) {
        lastUpdateTime = now;
    } else {
        // While police are near the chaos stays, and the step runs again next frame.
        CVector player;
        GetPlayerCoords(player);
        if (CountPoliceNear(player.x, player.y, player.z, kPoliceNearToCalmDown) == 0) {
            lastUpdateTime = now;
            // One point can cost a level: chaos 40 is level 1, and 39 is level 0 again.
            chaos = std::max(chaos - 1, 0);
            UpdateWantedLevel();
        }
    }

    // The queue is seen to only when a step gets this far, so a crime that nobody reported may
    // wait up to about a second beyond its 500 ms. With police near at level 0 or 1 the step
    // repeats each frame, and the wait is hardly longer than the 500 ms.
    UpdateCrimeQueue();

    int32_t listed = 0;
    bool hole = false;
    for (int32_t i = 0; i < kPursuers; i++) {
        if (pursuers[i]) {
            listed++;
            // With slot 0 empty and a cop in slot 1, listed is 1 and i is 1, which shows the gap.
            // In a packed list, listed is always i + 1 here.
            hole = hole || listed <= i;  // an empty slot lies before this one
        }
    }
    if (listed != pursuitCount) {
        std::fputs("CopPursuit total messed up: re-setting\n", stdout);
        pursuitCount = static_cast<uint8_t>(listed);
    }
    if (hole) {
        std::fputs("CopPursuit pointer list messed up: re-sorting\n", stdout);
        // Each empty slot takes the next cop after it, so the order is kept: cops in slots 0, 2
        // and 5 end in 0, 1 and 2. If the watch pool is full the loop stops, and the next step
        // finds the hole and tries again.
        for (int32_t i = 0; i < kPursuers; i++) {
            if (pursuers[i])
                continue;
            int32_t next = i + 1;
            while (next < kPursuers && !pursuers[next])
                next++;
            if (next == kPursuers || !MovePursuer(next, i))
                break;
        }
    }
}

void CWantedLevel::UpdateWantedLevel()
{
    chaos = std::min(chaos, maximumChaos);
    int32_t newLevel = 0;
    // Chaos 450 passes 40, 200 and 400 but not 800, so the level is 3.
    while (newLevel < kMaxLevel && chaos >= kLevels[newLevel + 1].fromChaos)
        newLevel++;
    const CLevelUnits& units = kLevels[newLevel];
    maxCopCars = units.copCars;
    maxCops = units.cops;
    roadBlockDensity = units.roadBlockDensity;
    // The comparison needs the old level, so it must come before the assignment below.
    if (newLevel != level)
        levelChangeTime = CTimer::timeInMilliseconds;
    level = newLevel;
}

void CWantedLevel::SetWantedLevel(int32_t newLevel)
{
    // A script's level outside 0..6 (or a cap read from a damaged save) would index the chaos
    // table outside itself.
    newLevel = std::clamp(std::min(newLevel, maximumWantedLevel), 0, kMaxLevel);
    // Crimes still waiting would otherwise add their chaos on top of the level set here.
    ClearCrimeQueue();
    // The margin above the threshold keeps the level from dropping at once: level 1 starts at 60
    // and lasts 21 falling steps, until the chaos is 39.
    chaos = kChaosOfLevel[newLevel];
    UpdateWantedLevel();
}

void CWantedLevel::SetWantedLevelNoDrop(int32_t newLevel)
{
    if (level < newLevel)
        SetWantedLevel(newLevel);
}

bool CWantedLevel::NeedsLevel4Units() const
{
    return level == 4 || (flags & kForceLevel4Units) != 0;
}

bool CWantedLevel::NeedsLevel5Units() const
{
    return level == 5 || (flags & kForceLevel5Units) != 0;
}

bool CWantedLevel::NeedsLevel6Units() const
{
    return level == 6 || (flags & kForceLevel6Units) != 0;
}

int32_t CWantedLevel::GetHelicopterCount() const
{
    // Either ignore bit grounds the helicopters. The bits that force units are not looked at, so
    // they add none.
    if (flags & (kPoliceIgnoreByScript | kPoliceIgnoreSafeMode))
        return 0;
    if (level == 3 || level == 4)
        return 1;
    if (level == 5 || level == 6)
        return 2;
    return 0;
}

// ---- the pursuit list -----------------------------------------------------------------------------

void CWantedLevel::ReleasePursuitList()
{
    for (CPolicePed*& cop : pursuers) {
        if (!cop)
            continue;
        cop->m_bInPursuit = 0;
        // A dying or dead cop keeps its state; a wander path would replace it. The random number
        // is scaled to a direction, so 20000 gives 20000 * 8 / 32768 = 4.
        if (cop->m_nPedState != PED_DYING && cop->m_nPedState != PED_DEAD)
            cop->StartWanderPath(GetRandomNumber() * 8 / 32768);
        cop = nullptr;
    }
    pursuitCount = 0;
}

bool CWantedLevel::SetPursuer(int32_t slot, CPolicePed* cop)
{
    // The watch is tied to this slot's address, so the pointer must be stored in the slot itself
    // and not in a local. The slot number is not checked, and pursuitCount is left to the caller.
    CPolicePed*& place = pursuers[slot];
    place = cop;
    if (cop && !cop->WatchPointer(reinterpret_cast<CEntity**>(&place))) {
        place = nullptr;
        return false;
    }
    return true;
}

bool CWantedLevel::MovePursuer(int32_t from, int32_t to)
{
    // The new slot is filled before the old one is cleared, so a full watch pool leaves the cop
    // where it was.
    if (!SetPursuer(to, pursuers[from]))
        return false;
    pursuers[from] = nullptr;
    return true;
}

int32_t CWantedLevel::CountPoliceNear(float x, float y, float z, float radius)
{
    const CVector point(x, y, z);
    // Comparing squared distances spares a square root for each ped and vehicle.
    const float limit = radius * radius;
    int32_t count = 0;
    if (const CPools::CPedPool* peds = CPools::GetPedPool()) {
        for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
            const CPed* ped = peds->GetSlot(i);
            if (ped->modelIndex >= kFirstPoliceModel && ped->modelIndex <= kLastPoliceModel &&
                (ped->matrix.position - point).MagnitudeSqr() < limit)
                count++;
        }
    }
    if (const CPools::CVehiclePool* vehicles = CPools::GetVehiclePool()) {
        const CVehicle* playerVehicle = GetPlayerVehicle();
        for (int32_t i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1)) {
            const CVehicle* vehicle = vehicles->GetSlot(i);
            // The player's own vehicle is passed over, so driving a police car does not by itself
            // hold the chaos up.
            if (vehicle != playerVehicle && vehicle->status != kStatusAbandoned &&
                vehicle->status != kStatusWrecked && IsPoliceVehicle(*vehicle) &&
                (vehicle->matrix.position - point).MagnitudeSqr() < limit)
                count++;
        }
    }
    return count;
}

// ---- crimes ---------------------------------------------------------------------------------------------

uint32_t CWantedLevel::CrimeEntityOf(const CEntity* entity)
{
    if (!entity)
        return 0;
    PoolHandle handle = 0;
    switch (entity->type) {
    case ENTITY_TYPE_PED:
        handle = CPools::GetPedHandle(static_cast<const CPed*>(entity));
        break;
    case ENTITY_TYPE_VEHICLE:
        handle = CPools::GetVehicleHandle(static_cast<const CVehicle*>(entity));
        break;
    case ENTITY_TYPE_OBJECT:
        handle = CPools::GetObjectHandle(static_cast<const CObject*>(entity));
        break;
    // Other entity types keep handle 0, so all entities of such a type share one key and count as
    // the same victim.
    default:
        break;
    }
    // A handle takes 21 bits at most, so the type keeps keys apart from the reporters' numbers.
    return static_cast<uint32_t>(entity->type) << 25 | (handle & 0x1FFFFFF);
}

void CWantedLevel::ClearCrimeQueue()
{
    for (CCrimeBeingQd& crime : crimeQueue)
        crime = CCrimeBeingQd();
}

bool CWantedLevel::AddCrimeToQueue(int32_t type, uint32_t entity, const CVector& position, bool reportNow,
                                   bool policeIgnore)
{
    for (CCrimeBeingQd& crime : crimeQueue) {
        // A repeat neither takes a new entry nor renews the time, so one crime against one entity
        // counts once until its entry expires. Crimes of one type with entity 0 share an entry
        // too.
        if (crime.type == type && crime.entity == entity) {
            if (crime.reported)
                return true;
            if (reportNow)
                crime.reported = 1;
            return false;
        }
    }
    for (CCrimeBeingQd& crime : crimeQueue) {
        if (crime.type != CRIME_NONE)
            continue;
        crime.type = type;
        crime.entity = entity;
        crime.position = position;
        crime.time = CTimer::timeInMilliseconds;
        crime.reported = reportNow;
        crime.policeIgnore = policeIgnore;
        break;
    }
    // False also comes back when the queue was full. A reported crime is then still counted by
    // QueueCrimeAndReport, while one that was only queued is lost.
    return false;
}

void CWantedLevel::QueueCrime(int32_t type, const CVector& position, uint32_t entity, bool policeIgnore)
{
    AddCrimeToQueue(type, entity, position, false, policeIgnore);
}

void CWantedLevel::QueueCrimeAndReport(int32_t type, const CVector& position, uint32_t entity, bool policeIgnore)
{
    // A crime queued unseen and reported 300 ms later is counted here; its entry is now marked, so
    // UpdateCrimeQueue does not count it again.
    if (!AddCrimeToQueue(type, entity, position, true, policeIgnore))
        RegisterCrime(type, position, policeIgnore);
}

void CWantedLevel::RegisterCrime(int32_t type, const CVector& position, bool policeIgnore)
{
    if (type <= CRIME_NONE || type > CRIME_DESTROY_PLANE) {
        // Not told to the police radio either: it keeps its times by crime type.
        ReportError("Undefined crime type, RegisterCrime, Crime");
        return;
    }
    float factor = multiplier;
    if (CKillFrenzy::IsRunning())
        factor *= kKillFrenzyFactor;
    // Without the limit a zone value of 120 would make the factor -0.2, and a crime would lower
    // the chaos.
    const int16_t zoneValue = std::min(CCullZoneSet::ValueAtPlayer(), kMaxZoneValue);
    factor *= 1.0f - 0.01f * static_cast<float>(zoneValue);
    if (policeIgnore)
        factor *= kPoliceIgnoreFactor;
    // The cast drops the fraction: a weight of 5 gives 1 during a kill frenzy (1.5), and nothing
    // if the victim is also a police-ignore one (about 0.5).
    chaos += static_cast<int32_t>(static_cast<float>(kCrimeWeights[type]) * factor);
    // The hook runs before the level is worked out, so it sees the new chaos but still the old
    // level.
    sLinks.reportCrime(type, position);
    UpdateWantedLevel();
}

void CWantedLevel::UpdateCrimeQueue()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    for (CCrimeBeingQd& crime : crimeQueue) {
        if (crime.type == CRIME_NONE)
            continue;
        if (now - crime.time > kUnseenCrimeDelay && !crime.reported) {
            RegisterCrime(crime.type, crime.position, crime.policeIgnore != 0);
            crime.reported = 1;
        }
        // A counted entry stays until this time so that repeats are still recognised. The test
        // comes after the counting, so an entry found late is counted before it is freed.
        if (now - crime.time > kCrimeMemory)
            crime = CCrimeBeingQd();
    }
}
