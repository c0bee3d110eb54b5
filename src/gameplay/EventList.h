// CEventList: a short table of what just happened in the world (gunshots, fights, fires,
// explosions, peds hurt or killed, vehicles taken) that peds and police may notice. Combat code
// registers events with a lifetime; the peds look them up by type and distance. An event the
// player caused becomes a crime on the player's wanted record, at once when police are near.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;
class CPed;

// eEventType: what happened, with who registers it.
enum eEventType : int32_t
{
    EVENT_NULL = 0,
    EVENT_HIT_PED = 1,            // melee (about the victim, 2000 ms)
    EVENT_2 = 2,                  // nothing registers it
    EVENT_HIT_COP = 3,            // melee (about the victim, 2000 ms)
    EVENT_GUNSHOT = 4,            // guns (about the shooter, 1000 ms; a drive-by also about the vehicle)
    EVENT_DEAD_PED = 5,           // the ped code, for 250 ms
    EVENT_DEAD_PED_LONG = 6,      // the ped code, for 1000 ms
    EVENT_FIRE = 7,               // new fires (a point, 1000 ms)
    EVENT_TAKE_VEHICLE = 8,       // the ped code (about the vehicle, 1500 ms)
    EVENT_RUN_OVER_PED = 9,       // "fight": the ped code, for a ped a driver runs over (1000 ms)
    EVENT_RUN_OVER_COP = 10,      // the same for a cop
    EVENT_SHOOT_PED = 11,         // guns and bullets; explosion blasts (about the victim)
    EVENT_SHOOT_COP = 12,         // guns and bullets (about the victim)
    EVENT_EXPLOSION = 13,         // explosions (a vehicle 1000 ms, a point 250 or 1000 ms)
    EVENT_PED_SET_ON_FIRE = 14,   // fires (about the ped, 10000 ms)
    EVENT_COP_SET_ON_FIRE = 15,
    EVENT_CAR_SET_ON_FIRE = 16,   // fires (about the vehicle, 10000 ms)
};

// What an event is about.
enum : int32_t
{
    EVENT_ENTITY_NONE = 0,  // a point
    EVENT_ENTITY_PED = 1,
    EVENT_ENTITY_VEHICLE = 2,
    EVENT_ENTITY_OBJECT = 3,
};

// state of an event.
enum : int32_t
{
    EVENT_STATE_NORMAL = 0,
    EVENT_STATE_CANCELLED = 1,  // freed at the next update
    EVENT_STATE_FRESH = 2,      // a gunshot just registered, or cleared: cancelled at the next update
};

struct CEvent
{
    int32_t type = EVENT_NULL;  // eEventType; 0 = free
    int32_t entityKind = EVENT_ENTITY_NONE;
    int32_t entityHandle = 0;  // pool handle of the entity; 0 for a point
    CPed* criminal = nullptr;  // who caused it (watched); null for a point
    CVector position;          // the entity's position at registration, or the point
    int32_t expiryTime = 0;    // game ms; the event ends when the game time passes it
    int32_t state = EVENT_STATE_NORMAL;
};

class CEventList
{
public:
    static constexpr int32_t kNumEvents = 64;
    static constexpr float kFindRange = 60.0f;  // FindClosestEvent looks no further

    static CEvent events[kNumEvents];

    // All records free, the search from the first; level load and re-initialise.
    static void Initialise();
    // As before Initialise: every record free.
    static void Shutdown();
    // Per frame: the search starts from the first record again; events past their time or
    // cancelled are freed, and fresh ones are cancelled.
    static void Update();

    // An event of the type about a ped, vehicle or object, caused by the criminal, for the
    // lifetime in ms. An event of the same type about the same entity only lives longer;
    // otherwise the first free record takes it (a full table keeps nothing). When the player is
    // the criminal, the crime is reported all the same, unless the event was only refreshed. A
    // ped of model 10..25 is one the police care little about. An entity kind other than ped,
    // vehicle and object goes to the error hook and keeps handle 0; a ped, vehicle or object
    // event without its entity goes to the error hook and is refused.
    static void RegisterEvent(int32_t type, int32_t entityKind, CEntity* entity, CPed* criminal, uint32_t lifetime);
    // An event of the type at a point: one at exactly that point only lives longer.
    static void RegisterEventAtPoint(int32_t type, float x, float y, float z, uint32_t lifetime);

    // The first event of the type.
    static bool FindEventOfType(int32_t type, int32_t& index);
    // The event of the type nearest the point, less than kFindRange from it; the first of equals.
    static bool FindClosestEvent(int32_t type, float x, float y, float z, int32_t& index);
    // The same among the events about one kind of entity (EVENT_ENTITY_PED ...; -1 any kind).
    static bool FindClosestEventAbout(int32_t type, int32_t entityKind, float x, float y, float z, int32_t& index);
    // The event is freed within two updates (a cancelled one stays as it is); nothing for an index
    // outside the table.
    static void ClearEvent(int32_t index);

    // The player caused the event: its crime goes on the player's wanted record, queued, or
    // queued as seen with at least wanted level 1 when police are within 14.0 of the player. A cop
    // hit gives at least level 1, a cop shot at least 2.
    static void ReportCrimeForEvent(int32_t type, CEntity* entity, bool policeIgnore);

private:
    // The first free record from the search hint on (the hint moves to it), made an event of the
    // type ending at the expiry, about a point; null when none is free.
    static CEvent* TakeFreeRecord(int32_t type, int32_t expiry);

    static int32_t sSearchHint;  // where the next free-record search starts
};
