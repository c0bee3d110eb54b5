// The bodies' list and the rescue workers: which bodies are listed, the nearest body a medic is
// sent to, the medic's walk, kneel, massage and revival, a second medic waiting, the ambulance
// left beside a body or driven off, the medic's answer to a player, a body deleted under a
// medic's hands, and the fireman at a fire that goes out. The peds lie and stand on the ped
// fixture's floor at z 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "anim/ClipIds.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Fires.h"
#include "gameplay/WeaponInfo.h"
#include "peds/InjuredPeds.h"
#include "peds/PedCarWorld.h"
#include "peds/PedType.h"
#include "peds/RescuePed.h"
#include "vehicles/Traffic.h"
#include "world/World.h"

namespace {

constexpr int32_t kDeckModel = 940;  // a bridge deck's floor, 5.0 each way

class RescueTest : public test::PedCarWorld
{
protected:
    void SetUp() override
    {
        PedCarWorld::SetUp();
        if (HasFatalFailure())
            return;
        CInjuredPeds::Init();
        CFires::Init();
        for (int32_t type = 0; type <= PEDTYPE_FIREMAN; type++)
            CPedType::GetPedTypeToChange(type)->flag = 1u << type;
    }
    void TearDown() override
    {
        CFires::Shutdown();
        CInjuredPeds::Shutdown();
        PedCarWorld::TearDown();
    }

    // A dead civilian lying at the point, in the world.
    CPed* Body(const CVector& at)
    {
        CPed* body = Civilian(at);
        body->m_fHealth = 0.0f;
        body->m_nPedState = PED_DEAD;
        body->flags.usesCollision = false;
        CWorld::AddEntity(body);
        return body;
    }
    // A rescue worker of the type at the point facing +y, in the world.
    CRescuePed* Worker(int32_t type, const CVector& at)
    {
        CRescuePed* worker = MakePed(new CRescuePed(type), at);
        CWorld::AddEntity(worker);
        return worker;
    }
    CRescuePed* Medic(const CVector& at) { return Worker(PEDTYPE_EMERGENCY, at); }
    // The ped goes out of the world and is deleted, as the population deletes it.
    void Delete(CPed* ped)
    {
        CWorld::RemoveEntity(ped);
        std::erase(mMade, static_cast<CEntity*>(ped));
        delete ped;
    }
    // The body's entry, or null when it is not listed.
    static CInjuredPedEntry* EntryOf(const CPed* body)
    {
        for (CInjuredPedEntry& entry : CInjuredPeds::entries) {
            if (body && entry.m_pPed == body)
                return &entry;
        }
        return nullptr;
    }
    // The body listed, its entry.
    static CInjuredPedEntry* Listed(CPed* body)
    {
        CInjuredPeds::AddPed(body);
        return EntryOf(body);
    }
    // A frame of the death events' list and the bodies' list, as the game frame runs them.
    static void EventFrame()
    {
        CEventList::Update();
        CInjuredPeds::Update();
    }
    // A frame of the worker's logic at a frame counter that makes its nearby list only drop what
    // is gone.
    static void Step(CRescuePed* worker)
    {
        CTimer::frameCounter = (16u - (worker->randomSeed & 15u)) + 1u;
        worker->StepLogic();
    }
};

// ---- the list ------------------------------------------------------------------------------------

// Only a body lying on the ground is listed, once; each refusal leaves the list empty.
TEST_F(RescueTest, OnlyABodyOnTheGroundIsListed)
{
    DeclareFloorModel(kDeckModel, 5.0f);
    Keep(Add(new CBuilding(), kDeckModel, CVector(20.0f, 0.0f, 10.0f)));
    CCar* car = MakeCar(CVector(-20.0f, 0.0f, 1.0f));
    struct Case
    {
        const char* what;
        CVector at;
        void (*spoil)(CPed* body, CCar* car);
        bool listed;
    };
    const Case cases[] = {
        {"on the ground", {0.0f, 0.0f, 1.0f}, [](CPed*, CCar*) {}, true},
        {"a player", {0.0f, 0.0f, 1.0f}, [](CPed* body, CCar*) { body->m_nPedType = PEDTYPE_PLAYER1; }, false},
        {"a mission ped", {0.0f, 0.0f, 1.0f}, [](CPed* body, CCar*) { body->m_nCreator = PED_CREATOR_MISSION; },
         false},
        {"burnt", {0.0f, 0.0f, 1.0f}, [](CPed* body, CCar*) { body->flags.isBurnt = true; }, false},
        {"limbless", {0.0f, 0.0f, 1.0f}, [](CPed* body, CCar*) { body->SetPedFlag(PEDFLAG_C5); }, false},
        {"never to be attended", {0.0f, 0.0f, 1.0f}, [](CPed* body, CCar*) { body->ClearPedFlag(PEDFLAG_G1); },
         false},
        {"in water", {0.0f, 0.0f, 1.0f}, [](CPed* body, CCar*) { body->physicalFlags.isInWater = true; }, false},
        {"on a car", {-20.0f, 0.0f, 2.5f}, [](CPed* body, CCar* under) { body->m_pStandingOn = under; }, false},
        {"on a bridge", {20.0f, 0.0f, 11.0f}, [](CPed*, CCar*) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInjuredPeds::Init();
        CPed* body = Body(c.at);
        c.spoil(body, car);
        CInjuredPeds::AddPed(body);
        CInjuredPeds::AddPed(body);
        EXPECT_EQ(CInjuredPeds::Count(), c.listed ? 1 : 0);
        EXPECT_EQ(EntryOf(body) != nullptr, c.listed);
        if (CInjuredPedEntry* entry = EntryOf(body)) {
            EXPECT_EQ(entry->m_nMedicsAssigned, 0);
            EXPECT_EQ(entry->m_nMedicsArrived, 0);
            EXPECT_TRUE(CInjuredPeds::IsAnyUnassigned());
        }
        body->m_pStandingOn = nullptr;
    }
}

// Bodies come in through their death events, one a frame: twenty are listed and the twenty-first
// is not; a deleted body's entry is free again. A death event whose ped is gone is cleared and
// holds up no later death.
TEST_F(RescueTest, DeathEventsListTwentyBodies)
{
    std::vector<CPed*> bodies;
    for (int i = 0; i < CInjuredPeds::kEntries + 1; i++) {
        bodies.push_back(Body(CVector(static_cast<float>(i) - 10.0f, 5.0f, 1.0f)));
        CEventList::RegisterEvent(EVENT_DEAD_PED, EVENT_ENTITY_PED, bodies.back(), nullptr, 250);
    }
    for (int frame = 0; frame < 60; frame++)
        EventFrame();
    EXPECT_EQ(CInjuredPeds::Count(), CInjuredPeds::kEntries);
    for (int i = 0; i < CInjuredPeds::kEntries; i++)
        EXPECT_NE(EntryOf(bodies[i]), nullptr) << i;
    EXPECT_EQ(EntryOf(bodies.back()), nullptr) << "the 21st death is ignored";

    CPed* gone = bodies[3];
    Delete(gone);
    EXPECT_EQ(CInjuredPeds::Count(), CInjuredPeds::kEntries - 1) << "the deleted body's entry is free";

    // A ped that dies and is gone before its event is read, then one that is listed.
    CPed* vanished = Body(CVector(0.0f, -5.0f, 1.0f));
    CEventList::RegisterEvent(EVENT_DEAD_PED, EVENT_ENTITY_PED, vanished, nullptr, 250);
    Delete(vanished);
    CPed* later = Body(CVector(2.0f, -5.0f, 1.0f));
    CEventList::RegisterEvent(EVENT_DEAD_PED, EVENT_ENTITY_PED, later, nullptr, 250);
    for (int frame = 0; frame < 3; frame++)
        EventFrame();
    EXPECT_NE(EntryOf(later), nullptr);
    EXPECT_EQ(CInjuredPeds::Count(), CInjuredPeds::kEntries);
}

// The nearest body a medic can be sent to: one no medic reached before a nearer one a medic is
// at, none lying higher above the point than half its distance across, no living or mission ped.
TEST_F(RescueTest, TheNearestBodyNoMedicReachedIsFound)
{
    struct Lying
    {
        CVector at;
        int32_t arrived;
        float health;
        ePedCreator creator;
    };
    struct Case
    {
        const char* what;
        std::vector<Lying> bodies;
        int found;  // index of the body found, -1 none
        float distance;
    };
    const Case cases[] = {
        {"the nearer", {{{3, 0, 1}, 0, 0, PED_CREATOR_RANDOM}, {{8, 0, 1}, 0, 0, PED_CREATOR_RANDOM}}, 0, 3.0f},
        {"unreached before treated",
         {{{3, 0, 1}, 1, 0, PED_CREATOR_RANDOM}, {{8, 0, 1}, 0, 0, PED_CREATOR_RANDOM}},
         1,
         8.0f},
        {"treated when all are", {{{3, 0, 1}, 1, 0, PED_CREATOR_RANDOM}}, 0, 3.0f},
        {"two medics there already", {{{3, 0, 1}, 2, 0, PED_CREATOR_RANDOM}}, -1, CInjuredPeds::kNoBody},
        {"too high above", {{{4, 0, 3.1f}, 0, 0, PED_CREATOR_RANDOM}, {{9, 0, 1}, 0, 0, PED_CREATOR_RANDOM}}, 1, 9.0f},
        {"alive", {{{3, 0, 1}, 0, 100.0f, PED_CREATOR_RANDOM}}, -1, CInjuredPeds::kNoBody},
        {"a mission ped", {{{3, 0, 1}, 0, 0, PED_CREATOR_MISSION}}, -1, CInjuredPeds::kNoBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInjuredPeds::Init();
        std::vector<CPed*> made;
        for (size_t i = 0; i < c.bodies.size(); i++) {
            CPed* body = Civilian(c.bodies[i].at);
            body->m_fHealth = c.bodies[i].health;
            body->m_nCreator = c.bodies[i].creator;
            body->Watch(CInjuredPeds::entries[i].m_pPed, body);
            CInjuredPeds::entries[i].m_nMedicsArrived = c.bodies[i].arrived;
            made.push_back(body);
        }
        float distance = 0.0f;
        const CInjuredPedEntry* entry = CInjuredPeds::FindNearest(0.0f, 0.0f, 1.0f, distance);
        EXPECT_EQ(entry ? entry->m_pPed : nullptr, c.found < 0 ? nullptr : made[c.found]);
        EXPECT_FLOAT_EQ(distance, c.distance);
    }
}

// ---- the medic -----------------------------------------------------------------------------------

// A medic beside a body goes to it in a hurry, kneels with "CPR", faces it and, once its look has
// held, brings it back: the body gets up with 100 health to wander on, and the medic, done,
// frees the entry and wanders off.
TEST_F(RescueTest, AMedicRevivesTheBody)
{
    CPed* body = Body(CVector(0.6f, 0.0f, 1.0f));
    CInjuredPedEntry* entry = Listed(body);
    ASSERT_NE(entry, nullptr);
    CRescuePed* medic = Medic(CVector(0.0f, 0.0f, 1.0f));
    medic->m_fHeading = medic->m_fWantedHeading = 3.0f;  // turned away from the body

    Step(medic);
    EXPECT_EQ(medic->m_nRescueState, RESCUE_APPROACH);
    EXPECT_EQ(medic->m_pVictim, body);
    EXPECT_EQ(medic->m_pInjuredEntry, entry);
    EXPECT_EQ(medic->m_nPedState, PED_SEEK_POS);
    EXPECT_TRUE(medic->TestPedFlag(PEDFLAG_B5));
    EXPECT_EQ(entry->m_nMedicsAssigned, 1);
    EXPECT_FALSE(CInjuredPeds::IsAnyUnassigned());

    Step(medic);
    EXPECT_EQ(medic->m_nRescueState, RESCUE_ARRIVED);
    EXPECT_FALSE(medic->TestPedFlag(PEDFLAG_B5));
    Step(medic);
    EXPECT_EQ(medic->m_nRescueState, RESCUE_KNEEL);
    EXPECT_EQ(medic->m_nPedState, PED_TREAT_VICTIM);
    EXPECT_EQ(entry->m_nMedicsArrived, 1);
    ASSERT_NE(medic->m_pActionClip, nullptr);
    EXPECT_EQ(medic->m_pActionClip->animId, CLIP_CPR);
    EXPECT_EQ(body->m_nBloodyFootprints, CTimer::timeInMilliseconds) << "the time of death starts again";

    for (int frame = 0; frame < 20 && medic->m_nRescueState == RESCUE_KNEEL; frame++)
        Step(medic);
    ASSERT_EQ(medic->m_nRescueState, RESCUE_TREAT) << "the medic turned to face the body";
    Step(medic);
    EXPECT_EQ(medic->m_nRescueState, RESCUE_TREAT) << "the massage lasts while the look holds";
    EXPECT_EQ(body->m_fHealth, 0.0f);

    // 50 ms frames until the look has held; at least its first 500 ms.
    const uint32_t start = CTimer::timeInMilliseconds;
    for (int frame = 0; frame < 200 && medic->m_nRescueState == RESCUE_TREAT; frame++) {
        CTimer::timeInMilliseconds += 50;
        Step(medic);
    }
    ASSERT_EQ(medic->m_nRescueState, RESCUE_REVIVED);
    EXPECT_GT(CTimer::timeInMilliseconds - start, 500u);
    EXPECT_EQ(body->m_fHealth, 100.0f);
    EXPECT_EQ(body->m_nPedState, PED_GET_UP);
    EXPECT_EQ(body->m_nStoredState, PED_WANDER_PATH);
    EXPECT_TRUE(body->flags.usesCollision);
    EXPECT_EQ(medic->m_pActionClip, nullptr);

    Step(medic);
    EXPECT_EQ(medic->m_nRescueState, RESCUE_DONE);
    Step(medic);
    EXPECT_EQ(medic->m_nRescueState, RESCUE_SEARCH);
    EXPECT_EQ(medic->m_pVictim, nullptr);
    EXPECT_EQ(medic->m_pInjuredEntry, nullptr);
    EXPECT_EQ(EntryOf(body), nullptr);
    EXPECT_EQ(CInjuredPeds::Count(), 0);
    EXPECT_EQ(entry->m_nMedicsAssigned, 0);
}

// A second medic finds the body under treatment, stops 4.5 off instead of 1.0 and waits; when
// the first is done with it, the second goes back to the search and finds nothing left.
TEST_F(RescueTest, ASecondMedicWaitsThenSearchesAgain)
{
    CPed* body = Body(CVector(0.0f, 0.0f, 1.0f));
    CInjuredPedEntry* entry = Listed(body);
    ASSERT_NE(entry, nullptr);
    CRescuePed* first = Medic(CVector(0.5f, 0.0f, 1.0f));
    for (int frame = 0; frame < 30 && first->m_nRescueState != RESCUE_TREAT; frame++)
        first->StepMedic();
    ASSERT_EQ(first->m_nRescueState, RESCUE_TREAT);

    CRescuePed* second = Medic(CVector(0.0f, -4.2f, 1.0f));
    second->StepMedic();
    EXPECT_EQ(second->m_pInjuredEntry, entry);
    EXPECT_EQ(entry->m_nMedicsAssigned, 2);
    second->StepMedic();
    EXPECT_EQ(second->m_nRescueState, RESCUE_ARRIVED) << "4.2 off is near enough with a medic there";
    second->StepMedic();
    EXPECT_EQ(second->m_nRescueState, RESCUE_WAIT);
    EXPECT_EQ(second->m_nPedState, PED_IDLE);
    EXPECT_EQ(entry->m_nMedicsArrived, 2);
    second->StepMedic();
    EXPECT_EQ(second->m_nRescueState, RESCUE_WAIT) << "it waits while the first treats";

    CTimer::timeInMilliseconds = first->m_nLookTimer + 1;
    for (int frame = 0; frame < 3; frame++)
        first->StepMedic();
    ASSERT_EQ(first->m_nRescueState, RESCUE_SEARCH);
    EXPECT_EQ(body->m_fHealth, 100.0f);
    EXPECT_EQ(CInjuredPeds::Count(), 0);

    second->StepMedic();
    EXPECT_EQ(second->m_nRescueState, RESCUE_APPROACH);
    second->StepMedic();
    EXPECT_EQ(second->m_nRescueState, RESCUE_DONE) << "no body is left";
    second->StepMedic();
    EXPECT_EQ(second->m_nRescueState, RESCUE_SEARCH);
    EXPECT_EQ(second->m_pVictim, nullptr);
}

// A medic switching to another body gives up on it when its ambulance lies 30.0 or more from
// that body; without a vehicle, or with one near enough, it goes.
TEST_F(RescueTest, AMedicGivesUpABodyTooFarFromItsAmbulance)
{
    struct Case
    {
        const char* what;
        float carX;  // the ambulance's x; the body lies at the origin; NAN none
        bool goes;
    };
    const Case cases[] = {
        {"no ambulance", NAN, true},
        {"29 from the body", 29.0f, true},
        {"31 from the body", 31.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInjuredPeds::Init();
        CPed* body = Body(CVector(0.0f, 0.0f, 1.0f));
        CInjuredPeds::AddPed(body);
        CRescuePed* medic = Medic(CVector(10.0f, 0.0f, 1.0f));
        if (!std::isnan(c.carX))
            medic->Watch(medic->m_pVehicle, static_cast<CVehicle*>(MakeCar(CVector(c.carX, 0.0f, 1.0f))));
        medic->m_nRescueState = RESCUE_APPROACH;
        medic->StepMedic();
        EXPECT_EQ(medic->m_nRescueState, c.goes ? RESCUE_APPROACH : RESCUE_DONE);
        EXPECT_EQ(medic->m_nPedState, c.goes ? PED_SEEK_POS : PED_IDLE);
        EXPECT_EQ(EntryOf(body)->m_nMedicsAssigned, c.goes ? 1 : 0);
    }
}

// A medic that meets the player: a gun drives it away for six seconds, empty hands or a bat make
// it attack.
TEST_F(RescueTest, AMedicFleesAnArmedPlayerAndAttacksAnUnarmedOne)
{
    struct Case
    {
        const char* what;
        int32_t weapon;
        bool flees;
    };
    const Case cases[] = {
        {"a pistol", WEAPONTYPE_COLT45, true},
        {"no weapon", WEAPONTYPE_UNARMED, false},
        {"a bat", WEAPONTYPE_BASEBALLBAT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerPed* player = Player(CVector(0.0f, 5.0f, 1.0f));
        CWorld::AddEntity(player);
        if (c.weapon != WEAPONTYPE_UNARMED) {
            player->GiveWeapon(c.weapon, 30);
            player->SetCurrentWeapon(c.weapon);
        }
        CRescuePed* medic = Medic(CVector(0.0f, 0.0f, 1.0f));
        medic->m_nThreatMask = CPedType::GetPedType(PEDTYPE_PLAYER1).flag;
        medic->m_apNearbyPeds[0] = player;
        medic->m_nNearbyPedCount = 1;
        medic->StepMedic();
        if (c.flees) {
            EXPECT_EQ(medic->m_nPedState, PED_FLEE_ENTITY);
            EXPECT_EQ(medic->m_pFleeEntity, player);
            EXPECT_EQ(medic->m_nFleeEndTime, CTimer::timeInMilliseconds + 6000);
        } else {
            EXPECT_EQ(medic->m_nObjective, OBJ_KILL_PED_ON_FOOT);
            EXPECT_EQ(medic->m_pObjectiveEntity, player);
        }
        EXPECT_EQ(medic->m_nRescueState, RESCUE_SEARCH) << "it does nothing else that frame";
        CWorld::RemoveEntity(medic);
        CWorld::RemoveEntity(player);
    }
}

// The medic at the ambulance's wheel: a body within 25.0 of the stopped ambulance sends it out;
// with none, now and then it drives off cruising at 12, off duty, the duty count not below 0;
// never while a fellow medic still gets in.
TEST_F(RescueTest, TheAmbulanceIsLeftBesideABodyOrDrivenOff)
{
    {
        SCOPED_TRACE("a body 20 off");
        CCar* ambulance = MakeCar(CVector(0.0f, 0.0f, 1.0f));
        CRescuePed* medic = SeatAtWheel(Medic(CVector(0.0f, 0.0f, 1.0f)), ambulance);
        ambulance->m_autoDriver.m_nMission = MISSION_GOTO_DIRECT;
        CInjuredPeds::AddPed(Body(CVector(20.0f, 0.0f, 1.0f)));
        medic->StepMedic();
        EXPECT_EQ(medic->m_nObjective, OBJ_LEAVE_VEHICLE);
        EXPECT_EQ(ambulance->m_autoDriver.m_nMission, MISSION_NONE);
    }
    struct Case
    {
        const char* what;
        int32_t onDuty;       // the count before
        bool fellowGetsIn;    // a medic near by is getting into the same car
        float bodyX;          // a body at this x; NAN none
        bool drives;
        int32_t onDutyAfter;
    };
    const Case cases[] = {
        {"no body", 1, false, NAN, true, 0},
        {"a body 26 off", 1, false, 26.0f, true, 0},
        {"the count at 0 already", 0, false, NAN, true, 0},
        {"a fellow getting in", 1, true, NAN, false, 1},
    };
    SeedRandomNumber(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInjuredPeds::Init();
        CTraffic::ambulancesOnDuty = c.onDuty;
        CCar* ambulance = MakeCar(CVector(0.0f, 0.0f, 1.0f));
        ambulance->m_bAmbulanceOnDuty = true;
        ambulance->m_bSirenOrAlarm = 1;
        CRescuePed* medic = SeatAtWheel(Medic(CVector(0.0f, 0.0f, 1.0f)), ambulance);
        if (!std::isnan(c.bodyX))
            CInjuredPeds::AddPed(Body(CVector(c.bodyX, 0.0f, 1.0f)));
        CRescuePed* fellow = Medic(CVector(2.0f, 0.0f, 1.0f));
        fellow->Watch(fellow->m_pVehicle, static_cast<CVehicle*>(ambulance));
        fellow->m_nPedState = c.fellowGetsIn ? PED_ENTER_VEHICLE : PED_IDLE;
        medic->m_apNearbyPeds[0] = fellow;
        medic->m_nNearbyPedCount = 1;
        for (int frame = 0; frame < 400 && ambulance->m_autoDriver.m_nMission == MISSION_NONE; frame++)
            medic->StepMedic();
        EXPECT_NE(medic->m_nObjective, OBJ_LEAVE_VEHICLE);
        EXPECT_EQ(ambulance->m_autoDriver.m_nMission == MISSION_CRUISE, c.drives);
        if (c.drives) {
            EXPECT_EQ(ambulance->m_autoDriver.m_nCruiseSpeed, 12);
            EXPECT_EQ(ambulance->m_autoDriver.m_nDriveStyle, DRIVESTYLE_SLOW_FOR_TRAFFIC);
            EXPECT_EQ(ambulance->m_bSirenOrAlarm, 0);
            EXPECT_FALSE(ambulance->m_bAmbulanceOnDuty);
        }
        EXPECT_EQ(CTraffic::ambulancesOnDuty, c.onDutyAfter);
    }
    CTraffic::ambulancesOnDuty = 0;
}

// A body deleted while its medic works on it frees its entry, which a new body takes; the medic,
// done, leaves the new body's entry and its medic alone.
TEST_F(RescueTest, AMedicLeavesAReusedEntryAlone)
{
    CPed* first = Body(CVector(3.0f, 0.0f, 1.0f));
    CInjuredPeds::AddPed(first);
    CRescuePed* medic = Medic(CVector(0.0f, 0.0f, 1.0f));
    medic->StepMedic();
    CInjuredPedEntry* entry = medic->m_pInjuredEntry;
    ASSERT_EQ(entry, EntryOf(first));

    Delete(first);
    EXPECT_EQ(medic->m_pVictim, nullptr);
    EXPECT_EQ(entry->m_pPed, nullptr);

    CPed* second = Body(CVector(-8.0f, 0.0f, 1.0f));
    CInjuredPeds::AddPed(second);
    ASSERT_EQ(EntryOf(second), entry) << "the new body takes the free entry";
    CRescuePed* other = Medic(CVector(-9.0f, 0.0f, 1.0f));
    other->StepMedic();
    ASSERT_EQ(entry->m_nMedicsAssigned, 1);

    medic->m_nRescueState = RESCUE_DONE;
    medic->StepMedic();
    EXPECT_EQ(medic->m_nRescueState, RESCUE_SEARCH);
    EXPECT_EQ(medic->m_pInjuredEntry, nullptr);
    EXPECT_EQ(EntryOf(second), entry) << "the new body stays listed";
    EXPECT_EQ(entry->m_nMedicsAssigned, 1);
}

// ---- the fireman ---------------------------------------------------------------------------------

// The fireman runs to the nearest fire, stands by it within 5.0 and, once it is out, wanders off;
// done without a fire it changes no fire record.
TEST_F(RescueTest, AFiremanStandsByAFireUntilItGoesOut)
{
    CFires::StartFire(0.0f, 12.0f, 0.0f, 0.8f, 1);
    CFire* fire = &CFires::fires[0];
    ASSERT_TRUE(fire->burning);
    CRescuePed* fireman = Worker(PEDTYPE_FIREMAN, CVector(0.0f, 0.0f, 1.0f));

    Step(fireman);
    EXPECT_EQ(fireman->m_nRescueState, RESCUE_APPROACH);
    EXPECT_EQ(fireman->m_pTargetFire, fire);
    EXPECT_EQ(fireman->m_nPedState, PED_SEEK_POS);
    EXPECT_EQ(fireman->m_nGait, GAIT_RUN);
    Step(fireman);
    EXPECT_EQ(fireman->m_nRescueState, RESCUE_APPROACH) << "12.0 off it runs on";

    fireman->matrix.SetTranslate(0.0f, 8.0f, 1.0f);
    Step(fireman);
    EXPECT_EQ(fireman->m_nRescueState, RESCUE_WAIT);
    EXPECT_EQ(fireman->m_nPedState, PED_IDLE);

    const int32_t tending = fire->firemenCount;
    fire->Extinguish();
    Step(fireman);
    EXPECT_EQ(fireman->m_nRescueState, RESCUE_DONE);
    Step(fireman);
    EXPECT_EQ(fireman->m_nRescueState, RESCUE_SEARCH);
    EXPECT_EQ(fireman->m_pTargetFire, nullptr);
    EXPECT_EQ(fire->firemenCount, tending - 1);

    CFires::StartFire(30.0f, 30.0f, 0.0f, 0.8f, 1);
    CFire counts[CFires::kNumFires];
    std::copy(std::begin(CFires::fires), std::end(CFires::fires), counts);
    fireman->m_nRescueState = RESCUE_DONE;
    fireman->StepFireman();
    EXPECT_EQ(fireman->m_nRescueState, RESCUE_SEARCH);
    for (int i = 0; i < CFires::kNumFires; i++)
        EXPECT_EQ(CFires::fires[i].firemenCount, counts[i].firemenCount) << i;
}

}  // namespace
