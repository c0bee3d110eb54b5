/*
 * Keeps a fixed table of recent happenings, each with a type, a place and an expiry time, which
 * other code searches by type or by nearness. Registering something already in the table only
 * extends its time; otherwise a free record is taken, and when the player is the culprit the
 * matching crime goes to the wanted level. Records are freed by Update, which also rewinds the
 * shared search hint, so it has to run regularly for new events to find room.
 */
#include "gameplay/EventList.h"

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"

CEvent CEventList::events[kNumEvents];
int32_t CEventList::sSearchHint = 0;

namespace {

constexpr float kPoliceSeeCrimeRange = 14.0f;  // police this near see the player's crime at once
// Peds of these models are ones the police care little about.
constexpr int16_t kFirstPoliceIgnoredModel = 10;
constexpr int16_t kLastPoliceIgnoredModel = 25;

// The crime each event is for the player who caused it; none for the dead, fires and explosions.
constexpr int32_t kCrimeOfEvent[] = {
    CRIME_NONE,           CRIME_HIT_PED,         CRIME_7,
    CRIME_HIT_COP,        CRIME_FIRE_WEAPON,     CRIME_NONE,
    CRIME_NONE,           CRIME_NONE,            CRIME_STEAL_CAR,
    CRIME_RUN_OVER_PED,   CRIME_RUN_OVER_COP,    CRIME_SHOOT_PED,
    CRIME_SHOOT_COP,      CRIME_NONE,            CRIME_SET_PED_ON_FIRE,
    CRIME_SET_COP_ON_FIRE, CRIME_SET_CAR_ON_FIRE,
};
// The table is indexed by event number, so a new event type needs its entry at the same place.
static_assert(sizeof(kCrimeOfEvent) / sizeof(kCrimeOfEvent[0]) == EVENT_CAR_SET_ON_FIRE + 1);

constexpr const char* kUndefinedEntity = "Undefined entity type, RegisterEvent, EventList";

void ClearAll()
{
    for (CEvent& event : CEventList::events)
        event = CEvent();
}

}  // namespace

CEvent* CEventList::TakeFreeRecord(int32_t type, int32_t expiry)
{
    // The hint only moves forward between updates, which is enough because no single record is
    // freed outside Update. Once it reaches the end, further calls return null at once until
    // Update rewinds it.
    for (; sSearchHint < kNumEvents; sSearchHint++) {
        CEvent& event = events[sSearchHint];
        if (event.type != EVENT_NULL)
            continue;
        event = CEvent();
        event.type = type;
        event.expiryTime = expiry;
        // A gunshot is gone within two updates whatever its lifetime.
        event.state = type == EVENT_GUNSHOT ? EVENT_STATE_FRESH : EVENT_STATE_NORMAL;
        return &event;
    }
    return nullptr;
}

void CEventList::Initialise()
{
    ClearAll();
    sSearchHint = 0;
}

void CEventList::Shutdown()
{
    ClearAll();
    sSearchHint = 0;
}

void CEventList::Update()
{
    sSearchHint = 0;
    const uint32_t now = CTimer::timeInMilliseconds;
    for (CEvent& event : events) {
        if (event.type == EVENT_NULL)
            continue;
        // An event lives through the millisecond of its expiry: one registered at 10000 for 1000
        // ms goes at the first update from 11001 on. A cancelled one goes whatever its time.
        if (static_cast<uint32_t>(event.expiryTime) < now || event.state == EVENT_STATE_CANCELLED) {
            event = CEvent();
            continue;
        }
        // A fresh event is marked in one update and removed in the next, so searches can still
        // find it in between.
        if (event.state == EVENT_STATE_FRESH)
            event.state = EVENT_STATE_CANCELLED;
    }
}

// The entity is stored as a pool handle, which also serves to recognise a repeat; the only pointer
// kept is the criminal's.
void CEventList::RegisterEvent(int32_t type, int32_t entityKind, CEntity* entity, CPed* criminal, uint32_t lifetime)
{
    int32_t handle = 0;
    bool policeIgnore = false;
    switch (entityKind) {
    case EVENT_ENTITY_PED:
    case EVENT_ENTITY_VEHICLE:
    case EVENT_ENTITY_OBJECT:
        if (!entity) {
            ReportError(kUndefinedEntity);
            return;
        }
        if (entityKind == EVENT_ENTITY_PED) {
            handle = static_cast<int32_t>(CPools::GetPedHandle(static_cast<CPed*>(entity)));
            policeIgnore = entity->modelIndex >= kFirstPoliceIgnoredModel && entity->modelIndex <= kLastPoliceIgnoredModel;
        } else if (entityKind == EVENT_ENTITY_VEHICLE) {
            handle = static_cast<int32_t>(CPools::GetVehicleHandle(static_cast<CVehicle*>(entity)));
        } else {
            handle = static_cast<int32_t>(CPools::GetObjectHandle(static_cast<CObject*>(entity)));
        }
        break;
    default:
        ReportError(kUndefinedEntity);
        break;
    }

    const int32_t expiry = static_cast<int32_t>(CTimer::timeInMilliseconds + lifetime);
    for (CEvent& event : events) {
        if (event.type == type && event.entityKind == entityKind && event.entityHandle == handle) {
            // Only the time is renewed: position, criminal and state stay as first registered.
            // Returning here also skips the crime report, so the player is not charged again while
            // the record lives.
            event.expiryTime = expiry;
            return;
        }
    }

    if (CEvent* event = TakeFreeRecord(type, expiry)) {
        event->entityKind = entityKind;
        event->entityHandle = handle;
        // The place is copied once and does not follow an entity that moves on.
        event->position = entity ? entity->matrix.position : CVector();
        // With the watch pool used up the event names no criminal rather than one that may go.
        event->criminal = criminal;
        if (criminal && !criminal->WatchPointer(reinterpret_cast<CEntity**>(&event->criminal)))
            event->criminal = nullptr;
    }

    // Outside the test for a free record, so the player's crime counts even when the table is
    // full.
    if (criminal && criminal == GetPlayerPed())
        ReportCrimeForEvent(type, entity, policeIgnore);
}

void CEventList::RegisterEventAtPoint(int32_t type, float x, float y, float z, uint32_t lifetime)
{
    const CVector point(x, y, z);
    const int32_t expiry = static_cast<int32_t>(CTimer::timeInMilliseconds + lifetime);
    for (CEvent& event : events) {
        // Coordinates must match exactly for a repeat; a point slightly off takes a record of its
        // own. No criminal is involved here, so no crime is reported.
        if (event.type == type && event.entityKind == EVENT_ENTITY_NONE && event.position.x == point.x &&
            event.position.y == point.y && event.position.z == point.z) {
            event.expiryTime = expiry;
            return;
        }
    }
    if (CEvent* event = TakeFreeRecord(type, expiry))
        event->position = point;
}

// Gives the first match in table order, neither the nearest nor the newest. The index is left
// untouched when there is none.
bool CEventList::FindEventOfType(int32_t type, int32_t& index)
{
    for (int32_t i = 0; i < kNumEvents; i++) {
        if (events[i].type == type) {
            index = i;
            return true;
        }
    }
    return false;
}

bool CEventList::FindClosestEvent(int32_t type, float x, float y, float z, int32_t& index)
{
    // An entity kind of -1 accepts events about anything.
    return FindClosestEventAbout(type, -1, x, y, z, index);
}

bool CEventList::FindClosestEventAbout(int32_t type, int32_t entityKind, float x, float y, float z, int32_t& index)
{
    const CVector point(x, y, z);
    float closest = kFindRange;
    bool found = false;
    for (int32_t i = 0; i < kNumEvents; i++) {
        if (events[i].type != type || (entityKind >= 0 && events[i].entityKind != entityKind))
            continue;
        const float distance = (events[i].position - point).Magnitude();
        // Starting from kFindRange makes that the limit: an event exactly that far away is not
        // found. Of two equally near, the lower index wins.
        if (distance < closest) {
            closest = distance;
            index = i;
            found = true;
        }
    }
    return found;
}

void CEventList::ClearEvent(int32_t index)
{
    if (index < 0 || index >= kNumEvents)
        return;
    // The record is not emptied at once: as a fresh event it is cancelled by the next update and
    // removed by the one after. One already cancelled must not be made fresh again, or it would
    // stay longer.
    if (events[index].state != EVENT_STATE_CANCELLED)
        events[index].state = EVENT_STATE_FRESH;
}

void CEventList::ReportCrimeForEvent(int32_t type, CEntity* entity, bool policeIgnore)
{
    CPlayerPed* player = GetPlayerPed();
    // The range test guards the table lookup below.
    if (!player || type < 0 || type > EVENT_CAR_SET_ON_FIRE)
        return;
    const int32_t crime = kCrimeOfEvent[type];
    if (crime == CRIME_NONE)
        return;

    const CVector position = player->matrix.position;
    CVector centre;
    GetPlayerCoords(centre);
    CWantedLevel& wanted = player->m_Wanted;
    const uint32_t key = CWantedLevel::CrimeEntityOf(entity);
    // With police within 14 units the crime is queued and reported together and wanted level 1 is
    // requested; otherwise it is only queued.
    if (CWantedLevel::CountPoliceNear(centre.x, centre.y, centre.z, kPoliceSeeCrimeRange) > 0) {
        wanted.QueueCrimeAndReport(crime, position, key, policeIgnore);
        player->SetWantedLevelNoDrop(1);
    } else {
        wanted.QueueCrime(crime, position, key, policeIgnore);
    }

    // These two apply even with no police near: hitting a cop requests level 1, shooting one level
    // 2.
    if (type == EVENT_HIT_COP)
        player->SetWantedLevelNoDrop(1);
    if (type == EVENT_SHOOT_COP)
        player->SetWantedLevelNoDrop(2);
}
