// The event list: registering, refreshing and ageing events, finding them, and the crimes the
// player's events put on the wanted record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/PoliceScene.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"

namespace {

using test::PoliceScene;

// A fresh list fills from record 0 in the order of registering, which the index checks in these
// tests rely on. The list and the clock are static, so the helpers need no object of their own.
class EventListTest : public PoliceScene
{
protected:
    static int32_t UsedRecords()
    {
        int32_t used = 0;
        for (const CEvent& event : CEventList::events)
            used += event.type != EVENT_NULL;
        return used;
    }
    // The next frame: the game time moves on by 33 ms and the list is updated.
    static void NextFrame()
    {
        // The clock moves first, so that Update judges expiry by the new time.
        CTimer::timeInMilliseconds += 33;
        CEventList::Update();
    }
    CWantedLevel& Wanted() { return player->m_Wanted; }
};

}  // namespace

// ---- registering and ageing ------------------------------------------------------------------------

TEST_F(EventListTest, AGunshotRegisteredAgainIsRefreshedAndGoneTwoUpdatesAfterItBegan)
{
    CPed* shooter = Ped(CVector(30, 0, 0), 30);
    CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, shooter, shooter, 5000);
    ASSERT_EQ(UsedRecords(), 1);
    const CEvent& event = CEventList::events[0];
    EXPECT_EQ(event.entityKind, EVENT_ENTITY_PED);
    EXPECT_EQ(event.entityHandle, static_cast<int32_t>(CPools::GetPedHandle(shooter)));
    EXPECT_EQ(event.position.x, 30.0f);
    EXPECT_EQ(event.criminal, shooter);
    EXPECT_EQ(event.state, EVENT_STATE_FRESH);

    NextFrame();
    // The same type and entity find the record already there: its expiry moves to now + 5000 and
    // no second record is taken.
    CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, shooter, shooter, 5000);
    EXPECT_EQ(UsedRecords(), 1);
    EXPECT_EQ(static_cast<uint32_t>(event.expiryTime), CTimer::timeInMilliseconds + 5000);
    // The gunshot goes at this update although its refreshed expiry is still 5000 - 33 = 4967 ms
    // away. The number of updates decides, not the time, and a refresh does not start that count
    // again.
    NextFrame();
    EXPECT_EQ(UsedRecords(), 0);

    // Any other event lasts its lifetime: one whose expiry equals now survives that update.
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, shooter, nullptr, 1000);
    // Now equals the expiry here. The event goes only once the time is past it, which the extra 1
    // ms below brings about.
    CTimer::timeInMilliseconds += 1000;
    CEventList::Update();
    EXPECT_EQ(UsedRecords(), 1);
    CTimer::timeInMilliseconds += 1;
    CEventList::Update();
    EXPECT_EQ(UsedRecords(), 0);
}

// The records come out in the order of the calls: 0 and 1 the hit peds, 2 the dead ped, 3 the
// taken car, 4 and 5 the fires. Type and entity together tell events apart, or type and exact
// point where there is no entity, so a difference of 0.5 in z is enough for a record of its own.
TEST_F(EventListTest, EventsAreKeptApartByTypeEntityAndPointAndAFullTableKeepsNoMore)
{
    CPed* a = Ped(CVector(1, 0, 0), 30);
    CPed* b = Ped(CVector(2, 0, 0), 30);
    CCar* car = Car(CVector(3, 0, 0), 90);
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, a, b, 2000);
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, b, a, 2000);
    CEventList::RegisterEvent(EVENT_DEAD_PED, EVENT_ENTITY_PED, a, nullptr, 250);
    CEventList::RegisterEvent(EVENT_TAKE_VEHICLE, EVENT_ENTITY_VEHICLE, car, a, 1500);
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 5, 6, 7, 1000);
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 5, 6, 7.5f, 1000);
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 5, 6, 7, 3000);  // refreshes the first fire
    EXPECT_EQ(UsedRecords(), 6);
    EXPECT_EQ(CEventList::events[3].entityHandle, static_cast<int32_t>(CPools::GetVehicleHandle(car)));
    EXPECT_EQ(CEventList::events[4].expiryTime, static_cast<int32_t>(kStart + 3000));
    EXPECT_EQ(CEventList::events[4].entityKind, EVENT_ENTITY_NONE);
    EXPECT_EQ(CEventList::events[4].criminal, nullptr);
    EXPECT_EQ(CEventList::events[5].position.z, 7.5f);

    // Each pass uses another x, so it takes a new record instead of refreshing one, and the loop
    // ends when the table is full.
    for (int i = 0; UsedRecords() < CEventList::kNumEvents; i++)
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, float(i), 100, 0, 1000);
    // No other record has x = -1 or pairs a hit ped with a vehicle, so the loop below would find
    // either event had it been stored.
    CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, -1, 100, 0, 1000);
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_VEHICLE, car, nullptr, 1000);
    for (const CEvent& event : CEventList::events) {
        EXPECT_NE(event.position.x, -1.0f);
        EXPECT_FALSE(event.type == EVENT_HIT_PED && event.entityKind == EVENT_ENTITY_VEHICLE);
    }
    // The next update starts the search from the first record again.
    CTimer::timeInMilliseconds += 251;
    CEventList::Update();
    CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, -1, 100, 0, 1000);
    // 251 ms is past the 250 of the dead ped but short of the 1000 and more of the others, so
    // record 2 alone is free and the explosion lands there.
    EXPECT_EQ(CEventList::events[2].position.x, -1.0f);
}

TEST_F(EventListTest, AnEventWithoutItsEntityIsRefusedAndAnUnknownKindKeepsHandle0)
{
    CPed* ped = Ped(CVector(8, 9, 0), 30);
    test::TraceCapture capture;
    // The player is the criminal, so a crime would show in the queue if reporting came before the
    // check of the entity.
    for (int32_t kind : {EVENT_ENTITY_PED, EVENT_ENTITY_VEHICLE, EVENT_ENTITY_OBJECT})
        CEventList::RegisterEvent(EVENT_HIT_PED, kind, nullptr, player, 2000);
    EXPECT_EQ(UsedRecords(), 0);
    EXPECT_EQ(Wanted().crimeQueue[0].type, CRIME_NONE);  // nor reported

    // Kind 7 is unknown, yet the event is kept: its handle stays 0 while the position still comes
    // from the entity passed. With no entity at all the position is zero. Both log the error,
    // which makes 3 + 2 = 5 with the refused ones.
    CEventList::RegisterEvent(EVENT_HIT_PED, 7, ped, nullptr, 2000);
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_NONE, nullptr, nullptr, 2000);
    ASSERT_EQ(UsedRecords(), 2);
    EXPECT_EQ(CEventList::events[0].entityHandle, 0);
    EXPECT_EQ(CEventList::events[0].position.y, 9.0f);
    EXPECT_EQ(CEventList::events[1].position.y, 0.0f);
    ASSERT_EQ(capture.Errors().size(), 5u);
    for (const std::string& error : capture.Errors())
        EXPECT_EQ(error, "Undefined entity type, RegisterEvent, EventList");
}

TEST_F(EventListTest, TheCriminalIsWatchedAndWithoutAWatchNodeNotKept)
{
    CPed* victim = Ped(CVector(), 30);
    CPed* criminal = Ped(CVector(), 30);
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, victim, criminal, 2000);
    // The event outlives its criminal. The watch on the pointer sets it to null when the ped is
    // deleted; otherwise the record would point at freed memory.
    Delete(criminal);
    EXPECT_EQ(CEventList::events[0].criminal, nullptr);
    EXPECT_EQ(CEventList::events[0].type, EVENT_HIT_PED);

    CPed* other = Ped(CVector(), 30);
    // Empties the pool after the first event has had its node. The next event is then stored
    // without its criminal, because nothing would reset that pointer later.
    while (CEntityWatchPool::TakeNode()) {
    }
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, other, other, 2000);
    EXPECT_EQ(CEventList::events[1].type, EVENT_HIT_PED);
    EXPECT_EQ(CEventList::events[1].criminal, nullptr);
}

// ---- finding and clearing ----------------------------------------------------------------------------

TEST_F(EventListTest, TheClosestEventIsFoundOnlyWithin60AndTheFirstOfEqualsWins)
{
    struct Case
    {
        const char* what;
        std::vector<CVector> fires;  // registered in this order, at these points
        int32_t found;               // -1 none
    } cases[] = {
        {"at 59", {CVector(0, 59, 0)}, 0},
        {"at 60", {CVector(0, 60, 0)}, -1},
        {"the nearer", {CVector(50, 0, 0), CVector(0, 0, 30), CVector(0, 59, 0)}, 1},
        {"the first of two as near", {CVector(0, 0, 20), CVector(20, 0, 0)}, 0},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        CEventList::Initialise();
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, 0, 0, 1, 1000);  // another type, nearest
        for (const CVector& at : c.fires)
            CEventList::RegisterEventAtPoint(EVENT_FIRE, at.x, at.y, at.z, 1000);
        int32_t index = -1;
        const bool found = CEventList::FindClosestEvent(EVENT_FIRE, 0, 0, 0, index);
        EXPECT_EQ(found, c.found >= 0) << c.what;
        if (c.found >= 0) {
            // One more than the place in fires, because the explosion holds record 0 after each
            // Initialise: the nearer fire, found 1, is record 2.
            EXPECT_EQ(index, c.found + 1) << c.what;
        }
    }

    // The first of a type, however far.
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 900, 0, 0, 1000);
    // Nearer to the origin but registered later, so it is record 2. The search by type goes in
    // record order with no limit of distance, and returns the fire at 900 in record 1.
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 0, 0, 0, 1000);
    int32_t index = -1;
    EXPECT_TRUE(CEventList::FindEventOfType(EVENT_FIRE, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(CEventList::FindEventOfType(EVENT_GUNSHOT, index));
}

TEST_F(EventListTest, AClearedEventIsFreedWithinTwoUpdates)
{
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 0, 0, 0, 60000);
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 1, 0, 0, 60000);
    CEventList::ClearEvent(0);
    NextFrame();
    // After one update the record is still in use, marked cancelled; the second frees it. With a
    // lifetime of 60000 ms it cannot have expired in these two frames.
    EXPECT_EQ(CEventList::events[0].state, EVENT_STATE_CANCELLED);
    CEventList::ClearEvent(0);  // already cancelled: it stays so, and goes at the next update
    CEventList::ClearEvent(-1);
    CEventList::ClearEvent(CEventList::kNumEvents);
    NextFrame();
    EXPECT_EQ(CEventList::events[0].type, EVENT_NULL);
    EXPECT_EQ(CEventList::events[1].type, EVENT_FIRE);
    EXPECT_EQ(CEventList::events[1].state, EVENT_STATE_NORMAL);
}

// ---- the player's crimes --------------------------------------------------------------------------------

TEST_F(EventListTest, ThePlayersEventsBecomeCrimesAndCopsHitOrShotRaiseTheLevel)
{
    // CRIME_NONE in queued has two meanings: with level 0 the event is no crime, with level 1 or 2
    // the crime raised the level at once and the queue was emptied.
    struct Case
    {
        int32_t event;
        int32_t queued;  // the crime waiting in the queue afterwards
        int32_t level;
    } cases[] = {
        {EVENT_HIT_PED, CRIME_HIT_PED, 0},
        {EVENT_2, CRIME_7, 0},
        {EVENT_HIT_COP, CRIME_NONE, 1},  // raising the level empties the queue
        {EVENT_GUNSHOT, CRIME_FIRE_WEAPON, 0},
        {EVENT_DEAD_PED, CRIME_NONE, 0},
        {EVENT_DEAD_PED_LONG, CRIME_NONE, 0},
        {EVENT_FIRE, CRIME_NONE, 0},
        {EVENT_TAKE_VEHICLE, CRIME_STEAL_CAR, 0},
        {EVENT_RUN_OVER_PED, CRIME_RUN_OVER_PED, 0},
        {EVENT_RUN_OVER_COP, CRIME_RUN_OVER_COP, 0},
        {EVENT_SHOOT_PED, CRIME_SHOOT_PED, 0},
        {EVENT_SHOOT_COP, CRIME_NONE, 2},
        {EVENT_EXPLOSION, CRIME_NONE, 0},
        {EVENT_PED_SET_ON_FIRE, CRIME_SET_PED_ON_FIRE, 0},
        {EVENT_COP_SET_ON_FIRE, CRIME_SET_COP_ON_FIRE, 0},
        {EVENT_CAR_SET_ON_FIRE, CRIME_SET_CAR_ON_FIRE, 0},
    };
    player->matrix.position = CVector(3, 4, 5);
    CPed* victim = Ped(CVector(40, 0, 0), 30);
    for (const Case& c : cases) {
        CEventList::Initialise();
        // Level and queue carry over from case to case unless reset, and crimeQueue[0] is sure to
        // be this case's crime only in an empty queue.
        Wanted().Initialise();
        CEventList::RegisterEvent(c.event, EVENT_ENTITY_PED, victim, player, 1000);
        const CCrimeBeingQd& crime = Wanted().crimeQueue[0];
        EXPECT_EQ(crime.type, c.queued) << c.event;
        EXPECT_EQ(Wanted().level, c.level) << c.event;
        if (c.queued != CRIME_NONE) {
            EXPECT_EQ(crime.entity, CWantedLevel::CrimeEntityOf(victim)) << c.event;
            EXPECT_EQ(crime.position.y, 4.0f) << c.event;  // where the player stands
            EXPECT_EQ(crime.reported, 0) << c.event;
        }
    }
    EXPECT_TRUE(Reported().empty());

    // Someone else's events are no crimes of the player's.
    Wanted().Initialise();
    CEventList::Initialise();
    CEventList::RegisterEvent(EVENT_SHOOT_COP, EVENT_ENTITY_PED, victim, victim, 1000);
    EXPECT_EQ(Wanted().level, 0);
    EXPECT_EQ(Wanted().crimeQueue[0].type, CRIME_NONE);

    // An event only refreshed is not reported again.
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, victim, nullptr, 1000);
    // This call names the player but matches the record made by the one before, so it only
    // refreshes it, and a refresh reports nothing whoever the criminal is.
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, victim, player, 1000);
    EXPECT_EQ(Wanted().crimeQueue[0].type, CRIME_NONE);
}

TEST_F(EventListTest, PoliceWithin14OfThePlayersCarSeeTheCrimeAtOnce)
{
    CCar* car = Car(CVector(50, 0, 0), 90);
    player->m_pVehicle = car;
    // In a vehicle the distance to the police is measured from the car, at x = 50, while the
    // crime's position stays the ped's own. Measured from the ped, the cop would be far beyond 14.
    player->m_bInVehicle = 1;
    CPed* victim = Ped(CVector(60, 0, 0), 30);
    CPolicePed* cop = Cop(CVector(63, 0, 0));  // 13 from the car, 63 from the ped

    CEventList::RegisterEvent(EVENT_RUN_OVER_COP, EVENT_ENTITY_PED, victim, player, 1000);
    EXPECT_EQ(Wanted().chaos, 80);
    EXPECT_EQ(Wanted().level, 1);
    EXPECT_EQ(Wanted().crimeQueue[0].reported, 1);
    ASSERT_EQ(Reported().size(), 1u);
    EXPECT_EQ(Reported()[0].type, CRIME_RUN_OVER_COP);
    EXPECT_EQ(Reported()[0].position.x, 0.0f);  // the ped's own position

    // A light crime seen at once still gives level 1.
    Wanted().Initialise();
    CEventList::Initialise();
    CEventList::RegisterEvent(EVENT_HIT_PED, EVENT_ENTITY_PED, victim, player, 1000);
    EXPECT_EQ(Wanted().level, 1);
    EXPECT_EQ(Wanted().chaos, 60);

    // 14 away they do not see it.
    Wanted().Initialise();
    CEventList::Initialise();
    // 64 - 50 = 14, and the distance must be below 14. The crime then adds no chaos yet and waits
    // in the queue unreported.
    cop->matrix.position = CVector(64, 0, 0);
    CEventList::RegisterEvent(EVENT_RUN_OVER_COP, EVENT_ENTITY_PED, victim, player, 1000);
    EXPECT_EQ(Wanted().chaos, 0);
    EXPECT_EQ(Wanted().crimeQueue[0].reported, 0);
    player->m_pVehicle = nullptr;
    player->m_bInVehicle = 0;
}

TEST_F(EventListTest, AFullTableStillReportsTheCrimeAndIgnoredVictimsCountAThird)
{
    for (int i = 0; i < CEventList::kNumEvents; i++)
        CEventList::RegisterEventAtPoint(EVENT_FIRE, float(i), 0, 0, 60000);
    CPed* victim = Ped(CVector(), 12);  // a model the police care little about
    CEventList::RegisterEvent(EVENT_SHOOT_PED, EVENT_ENTITY_PED, victim, player, 10000);
    // The shooting gets no record and still reaches the queue, so reporting does not depend on
    // storing.
    EXPECT_EQ(UsedRecords(), CEventList::kNumEvents);
    const CCrimeBeingQd& crime = Wanted().crimeQueue[0];
    EXPECT_EQ(crime.type, CRIME_SHOOT_PED);
    EXPECT_EQ(crime.policeIgnore, 1);
    // No police saw the crime, so it adds chaos only when the queue is updated after a wait, here
    // 501 ms. The product 9.99 is cut to 9, not rounded to 10.
    CTimer::timeInMilliseconds += 501;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().chaos, 9);  // 30 x 0.333

    // Models 10 and 25 are ignored too; 9 and 26 are not.
    for (int16_t model : {9, 10, 25, 26}) {
        // The four models lie on both sides of each end of the ignored range. The table is still
        // full, so each shooting counts as a new event and not as a refresh.
        Wanted().Initialise();
        CPed* ped = Ped(CVector(), model);
        CEventList::RegisterEvent(EVENT_SHOOT_PED, EVENT_ENTITY_PED, ped, player, 10000);
        EXPECT_EQ(Wanted().crimeQueue[0].policeIgnore != 0, model == 10 || model == 25) << model;
    }
}
