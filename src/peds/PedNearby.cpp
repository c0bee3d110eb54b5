// Nearby peds, threats and spontaneous decisions: the short list of the peds nearest each ped,
// kept cheaply (a full scan of the sectors every 16th frame, only removals in between), the threat
// scan that tells a ped what to react to, and the decisions of peds left to themselves: criminals
// stealing cars and punching passers-by, chats, soliciting and waiting at a vehicle.
#include "peds/Ped.h"

#include <cmath>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/World.h"

namespace {

constexpr float kNearbyRange = 30.0f;      // the list keeps peds this close across the ground
constexpr float kScanHalfSize = 20.0f;     // the full scan visits the sectors of this square
constexpr float kThreatRange = 60.0f;      // the nearest visible threat is sought this far
constexpr float kDriverRange = 20.0f;      // drivers of vehicles this close count as threats
constexpr float kDeadPedRange = 20.0f;     // a ped that died this close is a danger
constexpr int16_t kGatheredVehicles = 6;   // vehicles looked at by the scan and the decisions
constexpr float kTheftRange = 10.0f;
constexpr float kTheftSpeed = 0.1f;        // a car moving faster is not taken
constexpr uint32_t kTheftValue = 2000;     // a car worth no more is not taken
constexpr float kPunchRange = 7.0f;
constexpr float kChatRange = 1.8f;
constexpr float kChatFacing = 1.0471976f;  // 60 degrees
constexpr float kVehicleLookRange = 15.0f;
constexpr float kCarApproachRange = 5.0f;
constexpr uint32_t kDecisionPause = 5000;
constexpr uint32_t kChatPause = 30000;
constexpr int32_t kWaitAtVehicleModel = 113;
constexpr int16_t kSolicitComment = 128;
constexpr uint8_t kSurfaceNoPairing = 1;
constexpr int32_t kDriverDoor = 15;  // the car component of the front left door
constexpr int32_t kUnnamedPedType = 19;

// The candidates of the full scan: the whole ped pool and the end mark. The scan of one ped ends
// before the next one starts, so one list serves them all.
CPed* gNearbyCandidates[CPools::kPeds + 1];

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

float HorizontalDistanceSquared(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The column or row of the sector holding the coordinate, inside the grid.
int32_t SectorIndex(float coordinate)
{
    return CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(coordinate));
}

// Up to six vehicles near the point, in the order the sectors give them; how many.
int16_t GatherVehicles(const CVector& at, float range, CEntity* (&vehicles)[kGatheredVehicles])
{
    int16_t count = 0;
    CWorld::GatherNear(at, range, false, count, kGatheredVehicles, vehicles, false, true, false, false, false);
    return count;
}

// The ped an event is about, when it is a ped that still exists.
CPed* EventPed(const CEvent& event)
{
    return event.entityKind == EVENT_ENTITY_PED ? CPools::GetPed(event.entityHandle) : nullptr;
}

}  // namespace

// ---- the nearby list -----------------------------------------------------------------------------

void CPed::RemoveNearbyAt(int32_t i)
{
    for (int32_t j = i; j + 1 < m_nNearbyPedCount && j + 1 < kNearbyPeds; j++)
        m_apNearbyPeds[j] = m_apNearbyPeds[j + 1];
    m_nNearbyPedCount--;
    m_apNearbyPeds[m_nNearbyPedCount] = nullptr;
}

void CPed::ForgetNearbyPed(const CPed* ped)
{
    int32_t i = 0;
    while (i < m_nNearbyPedCount && i < kNearbyPeds) {
        if (m_apNearbyPeds[i] == ped)
            RemoveNearbyAt(i);
        else
            i++;
    }
}

void CPed::UpdateNearbyPeds()
{
    const CVector& at = matrix.GetPosition();
    if (((randomSeed + CTimer::frameCounter) & 15) != 0) {
        // Between full scans only removals: the entry moved into a removed one's place is tested
        // again.
        int32_t i = 0;
        while (i < m_nNearbyPedCount && i < kNearbyPeds) {
            CPed* ped = m_apNearbyPeds[i];
            if (CPed::IsPointerValid(ped) &&
                HorizontalDistanceSquared(ped->matrix.GetPosition(), at) <= kNearbyRange * kNearbyRange) {
                i++;
                continue;
            }
            RemoveNearbyAt(i);
        }
        return;
    }

    CVector centre;
    GetSphereCentre(centre);
    const int32_t x0 = SectorIndex(centre.x - kScanHalfSize), x1 = SectorIndex(centre.x + kScanHalfSize);
    const int32_t y0 = SectorIndex(centre.y - kScanHalfSize), y1 = SectorIndex(centre.y + kScanHalfSize);
    int32_t count = 0;
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            const CPtrNodeList& list = CWorld::GetSector(x, y)->lists[SECTOR_LIST_PEDS];
            for (const CPtrNode* node = list.first; node && count < CPools::kPeds; node = node->next) {
                CPed* ped = static_cast<CPed*>(node->entity);
                if (ped == this || ped->m_bInVehicle ||
                    HorizontalDistanceSquared(ped->matrix.GetPosition(), at) >= kNearbyRange * kNearbyRange)
                    continue;
                gNearbyCandidates[count++] = ped;
            }
        }
    }
    gNearbyCandidates[count] = nullptr;
    if (count > 1)
        SortPedsByDistance(gNearbyCandidates, 0, count - 1);

    const int32_t kept = count < kNearbyPeds ? count : kNearbyPeds;
    for (int32_t i = 0; i < kNearbyPeds; i++)
        m_apNearbyPeds[i] = i < kept ? gNearbyCandidates[i] : nullptr;
    m_nNearbyPedCount = static_cast<uint16_t>(kept);
}

void CPed::SortPedsByDistance(CPed** list, int32_t first, int32_t last) const
{
    if (first >= last)
        return;
    const CVector& at = matrix.GetPosition();
    const auto distance = [&at](const CPed* ped) { return (ped->matrix.GetPosition() - at).MagnitudeSqr(); };
    const float pivot = distance(list[(first + last) / 2]);
    int32_t i = first, j = last;
    while (i <= j) {
        while (distance(list[i]) < pivot)
            i++;
        while (distance(list[j]) > pivot)
            j--;
        if (i <= j) {
            CPed* swap = list[i];
            list[i] = list[j];
            list[j] = swap;
            i++;
            j--;
        }
    }
    SortPedsByDistance(list, first, j);
    SortPedsByDistance(list, i, last);
}

bool CPed::CanSeePed(const CPed* other) const
{
    if (!other)
        return false;
    const CVector& at = matrix.GetPosition();
    const CVector offset = other->matrix.GetPosition() - at;
    if (DotProduct(offset, matrix.GetForward()) < 0.0f || offset.x * offset.x + offset.y * offset.y > 40.0f * 40.0f)
        return false;
    const CVector eye(at.x, at.y, at.z + 1.0f);
    return CWorld::IsLineClear(eye, other->matrix.GetPosition(), true, false, false, false, false, false, false);
}

// ---- threats -------------------------------------------------------------------------------------

uint32_t CPed::ScanForThreats()
{
    const CVector& at = matrix.GetPosition();
    int32_t index = 0;

    // 1. An explosion near by.
    if ((m_nThreatMask & CPedType::kFlagExplosion) &&
        CEventList::FindClosestEvent(EVENT_EXPLOSION, at.x, at.y, at.z, index)) {
        const CVector& point = CEventList::events[index].position;
        m_vecEventPoint = CVector2D(point.x, point.y);
        return CPedType::kFlagExplosion;
    }

    // 2. Gunfire by a ped of another type (any ped's, for a civilian). A shooter that is gone
    // counts as none.
    if ((m_nThreatMask & CPedType::kFlagGun) &&
        CEventList::FindClosestEventAbout(EVENT_GUNSHOT, EVENT_ENTITY_PED, at.x, at.y, at.z, index)) {
        CPed* shooter = EventPed(CEventList::events[index]);
        const bool civilian = m_nPedType == PEDTYPE_CIVMALE || m_nPedType == PEDTYPE_CIVFEMALE;
        if (shooter && shooter != this && (shooter->m_nPedType != m_nPedType || civilian)) {
            if (!IsGangMember()) {
                Watch(m_pThreatEntity, shooter);
                return CPedType::kFlagGun;
            }
            const uint32_t shooterBit = CPedType::GetPedType(shooter->m_nPedType).flag;
            if (m_nThreatMask & shooterBit) {
                Watch(m_pThreatEntity, shooter);
                return shooterBit;
            }
        }
    }

    // 3. A ped that died close by.
    if (m_nCreator != PED_CREATOR_MISSION && (m_nThreatMask & CPedType::kFlagDeadPeds) &&
        CEventList::FindClosestEventAbout(EVENT_DEAD_PED_LONG, EVENT_ENTITY_PED, at.x, at.y, at.z, index)) {
        const CEvent& event = CEventList::events[index];
        CPed* dead = EventPed(event);
        if (dead && (event.position - at).MagnitudeSqr() < kDeadPedRange * kDeadPedRange) {
            Watch(m_pDangerEntity, static_cast<CEntity*>(dead));
            return CPedType::kFlagDeadPeds;
        }
    }

    // 4. The nearest threatening ped in sight: the nearby peds, then the drivers close by.
    uint32_t lastBit = 0;
    CPed* best = nullptr;
    float bestDistance = kThreatRange * kThreatRange;
    const auto consider = [&](CPed* candidate) {
        const uint32_t bit = CPedType::GetPedType(candidate->m_nPedType).flag;
        if (!(m_nThreatMask & bit))
            return;
        lastBit = bit;
        const float distance = HorizontalDistanceSquared(candidate->matrix.GetPosition(), at);
        if (candidate->m_fHealth > 0.0f && distance < bestDistance && CanSeePed(candidate)) {
            best = candidate;
            bestDistance = distance;
        }
    };
    const bool random = m_nCreator == PED_CREATOR_RANDOM;
    for (int32_t i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        CPed* candidate = m_apNearbyPeds[i];
        if (!candidate || (random && candidate->m_nCreator == PED_CREATOR_MISSION && !candidate->IsPlayer()))
            continue;
        consider(candidate);
    }
    CEntity* vehicles[kGatheredVehicles];
    const int16_t vehicleCount = GatherVehicles(at, kDriverRange, vehicles);
    for (int16_t i = 0; i < vehicleCount; i++) {
        // A vehicle without a driver holds no threat.
        CPed* driver = static_cast<CVehicle*>(vehicles[i])->m_pDriver;
        if (driver && driver != this)
            consider(driver);
    }
    Watch(m_pThreatEntity, best);
    return lastBit;
}

// ---- decisions -----------------------------------------------------------------------------------

namespace {

// The most valuable car within reach that a criminal can take: standing all but still, a plain
// car with only its driver, not a mission car; null when none is worth more than kTheftValue.
CVehicle* FindCarToSteal(const CPed& ped)
{
    CEntity* vehicles[kGatheredVehicles];
    const int16_t count = GatherVehicles(ped.matrix.GetPosition(), kTheftRange, vehicles);
    CVehicle* best = nullptr;
    uint32_t bestValue = kTheftValue;
    for (int16_t i = 0; i < count; i++) {
        CVehicle* vehicle = static_cast<CVehicle*>(vehicles[i]);
        if (vehicle->m_nCreationType == VEHICLE_CREATION_MISSION || vehicle->moveSpeed.Magnitude() > kTheftSpeed ||
            !vehicle->IsPlainCarWithDriverOnly() || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR ||
            !vehicle->m_pHandling)
            continue;
        if (vehicle->m_pHandling->m_nMonetaryValue > bestValue) {
            best = vehicle;
            bestValue = vehicle->m_pHandling->m_nMonetaryValue;
        }
    }
    return best;
}

bool IsPunchable(const CPed& target)
{
    switch (target.m_nPedType) {
    case PEDTYPE_CIVMALE:
    case PEDTYPE_CIVFEMALE:
    case PEDTYPE_CRIMINAL:
    case kUnnamedPedType:
    case PEDTYPE_PROSTITUTE:
        return target.IsOnFootState() && target.m_nCreator != PED_CREATOR_MISSION &&
               target.m_nObjective != OBJ_PUNCH_AND_FLEE;
    default:
        return false;
    }
}

}  // namespace

void CPed::DecideCivilianAction()
{
    if (!IsInControl() || m_nObjective != OBJ_NONE || m_nCreator == PED_CREATOR_MISSION)
        return;
    LookAtNearbyFemale();
    LookAtValuableVehicle();
    if (LookForAttractions())
        return;

    const uint32_t now = CTimer::timeInMilliseconds;
    const CVector& at = matrix.GetPosition();

    // 1. A criminal takes a car worth it, or punches a passer-by.
    if (m_nPedType == PEDTYPE_CRIMINAL && HasPassed(m_nDecisionTime)) {
        if (GetRandomNumber() * 100 / 32768 < 10) {
            if (CVehicle* car = FindCarToSteal(*this))
                GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
            m_nDecisionTime = now + kDecisionPause;
        } else if ((GetRandomNumber() & 7) == 0 && m_nObjective != OBJ_PUNCH_AND_FLEE) {
            for (int32_t i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
                CPed* target = m_apNearbyPeds[i];
                if (!target || (target->matrix.GetPosition() - at).MagnitudeSqr() > kPunchRange * kPunchRange)
                    break;
                if (IsPunchable(*target)) {
                    GiveObjectiveOnEntity(OBJ_PUNCH_AND_FLEE, target);
                    break;
                }
            }
            m_nDecisionTime = now + kDecisionPause;
        }
    }

    // 2. A wandering ped chats with a wandering partner it faces, close by.
    if (m_nPedState == PED_WANDER_PATH && HasPassed(m_nChatTime)) {
        for (int32_t i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i += 2) {
            CPed* partner = m_apNearbyPeds[i];
            if (!partner || partner->m_nPedState != PED_WANDER_PATH || !IsSameGroupAs(partner))
                continue;
            if ((partner->matrix.GetPosition() - at).Magnitude() >= kChatRange) {
                m_nChatTime = now + kChatPause;
                continue;
            }
            if (!IsFacingPoint(partner, kChatFacing))
                continue;
            const uint32_t ms = 10000 + static_cast<uint32_t>(GetRandomNumber() % 4000);
            SetChat(partner, ms);
            partner->SetChat(this, ms);
            return;
        }
    }

    // 3. A prostitute approaches a car with only its driver, unless the locale forbids it.
    if (m_nPedType == PEDTYPE_PROSTITUTE && m_nCreator != PED_CREATOR_MISSION && HasPassed(m_nObjectiveTimer) &&
        !sLinks.IsPlayerOnMission() && !gRegionalRestriction) {
        CEntity* vehicles[kGatheredVehicles];
        const int16_t count = GatherVehicles(at, kVehicleLookRange, vehicles);
        for (int16_t i = 0; i < count; i++) {
            CVehicle* vehicle = static_cast<CVehicle*>(vehicles[i]);
            if (vehicle->IsPlainCarWithDriverOnly() && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR &&
                (vehicle->matrix.GetPosition() - at).Magnitude() < kCarApproachRange &&
                vehicle->IsDoorExitClear(kDriverDoor, nullptr)) {
                GiveObjectiveOnEntity(OBJ_SOLICIT, vehicle);
                SpeakComment(kSolicitComment);
                break;
            }
        }
    }

    // 4. A civilian waits at a model 113 vehicle that is neither abandoned nor wrecked.
    if (m_nPedType == PEDTYPE_CIVMALE || m_nPedType == PEDTYPE_CIVFEMALE) {
        CEntity* vehicles[kGatheredVehicles];
        const int16_t count = GatherVehicles(at, kVehicleLookRange, vehicles);
        for (int16_t i = 0; i < count; i++) {
            CVehicle* vehicle = static_cast<CVehicle*>(vehicles[i]);
            if (vehicle->modelIndex == kWaitAtVehicleModel && vehicle->status != STATUS_ABANDONED &&
                vehicle->status != STATUS_WRECKED &&
                (vehicle->matrix.GetPosition() - at).Magnitude() < kCarApproachRange) {
                GiveObjectiveOnEntity(OBJ_WAIT_AT_VEHICLE, vehicle);
                break;
            }
        }
    }
}

bool CPed::IsSameGroupAs(const CPed* other) const
{
    if (!other)
        return false;
    if (m_pPreviousPathNode && m_pNextPathNode && CPathGraph::TestLinkBit0(m_pPreviousPathNode, m_pNextPathNode))
        return false;
    if (lastContactSurface == kSurfaceNoPairing)
        return false;
    if (m_nPedType == other->m_nPedType)
        return true;
    if (m_nPedType == PEDTYPE_CRIMINAL || other->m_nPedType == PEDTYPE_CRIMINAL)
        return false;
    if (!IsGangMember() && !other->IsGangMember())
        return true;
    return false;
}
