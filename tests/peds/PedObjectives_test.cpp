// Ped objectives and their step: what the giving operations store, queue and remember, the bus's
// staggered leaving, the route stepping, the leader, and what the objective step makes of the
// guard, kill, fight, go-to-point and punch-and-flee objectives on a flat floor with two peds, a
// parked car and a pistol of range 30.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "anim/ClipIds.h"
#include "anim/Clip.h"
#include "vehicles/HandlingTable.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedRoutes.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "support/TraceCapture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/World.h"

namespace {

// The z given to the peds and to most of the points they are sent to, so that a distance in a test
// is the plain one along x or y: a ped at y = 7.7 is 0.3 from the point at y = 8.
constexpr float kStanding = 1.04f;
constexpr int32_t kCarModel = 702;
// SetUp writes this into the weapon table and the approach test divides it by 3 (30 / 3 = 10.0),
// so both sides of that check follow a change made here.
constexpr float kPistolRange = 30.0f;

// The fixture of all the tests: the base's world plus the pad, route and weapon state the
// objectives read. Its helpers write positions, seats and states straight into the objects, so a
// test reaches its starting point without running an entry, a walk or a fight first.
class PedObjectivesTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        // The base comes first, and a fatal failure in it has to be asked for: an ASSERT leaves
        // only the function it stands in, so without the check the lines below would run on a
        // world that is half set up.
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CPad::ResetAll();
        CPedRoutes::Initialise();
        CWeaponInfo::Initialise();
        // The fields are written after Initialise, so that the tests rest on these values whatever
        // the table starts with. The fire types decide how the attack goes: the pistol needs a
        // clear line to the target, bare hands do not shoot.
        CWeaponInfo::GetWeaponInfo(WEAPONTYPE_COLT45)->range = kPistolRange;
        CWeaponInfo::GetWeaponInfo(WEAPONTYPE_COLT45)->fireType = WEAPON_FIRE_INSTANT_HIT;
        CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UNARMED)->fireType = WEAPON_FIRE_MELEE;
        DeclareSphereModel(kCarModel, 1.5f);  // a car body that stops a line of fire
    }
    void TearDown() override
    {
        // The base goes down before the weapon and route tables, so that they still exist while it
        // clears up. googletest calls this even when SetUp stopped early.
        CPad::ResetAll();
        PedWorld::TearDown();
        CWeaponInfo::Shutdown();
        CPedRoutes::Shutdown();
    }

    // A ped standing on the floor at (x, y), in the world.
    template <class T = CPed> T* Standing(T* ped, float x, float y, float heading = 0.0f)
    {
        // The ped comes in ready made and goes out as the same type, so a policeman passed in is
        // still a CPolicePed* to the caller. It is placed first and enters the world last, at its
        // final position.
        MakePed(ped, CVector(x, y, kStanding), heading);
        ped->matrix.UpdateRwMatrix();  // its bones stand where it does
        ped->SyncFrame();
        CWorld::AddEntity(ped);
        return ped;
    }
    CPed* Walker(float x, float y, float heading = 0.0f) { return Standing(new CPed(PEDTYPE_CIVMALE), x, y, heading); }
    static void Arm(CPed* ped)
    {
        // The pistol has to be among the ped's weapons before it can be made the current one. A
        // test that leaves this call out has an unarmed ped.
        ped->GiveWeapon(WEAPONTYPE_COLT45, 100);
        ped->SetCurrentWeapon(WEAPONTYPE_COLT45);
    }
    // A car standing still at (x, y), in the world.
    CCar* ParkedCar(float x, float y)
    {
        CCar* car = Car(CVector(x, y, 1.0f), CVector(), kCarModel);
        CWorld::AddEntity(car);
        return car;
    }
    // A ped seated in the car: the driver, or the passenger of the seat.
    static void Seat(CPed* ped, CCar* car, int32_t seat)
    {
        // Both ends of the link are set here, the seat in the car and the vehicle in the ped, with
        // the flag and the state that go with sitting. A seat below 0 means the driver, from 0 up
        // it is the index of the passenger seat.
        if (seat < 0)
            car->m_pDriver = ped;
        else
            car->m_apPassengers[seat] = ped;
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_bInVehicle = 1;
        ped->m_nPedState = PED_DRIVING;
    }
    // Points of a route at x = 0, 10, 20, ... along y = 0.
    static void AddRoute(int16_t routeId, int points)
    {
        // Four points, for example, lie at x = 0, 10, 20 and 30. The coordinates tell the tests
        // which point a ped is heading for.
        for (int i = 0; i < points; i++)
            CPedRoutes::AddRoutePoint(routeId, 10.0f * static_cast<float>(i), 0.0f, 0.0f);
    }
    // Only the hailing test moves the clock on. Elsewhere it stands still, which is why end times
    // can be compared exactly, as in Now() + 3000.
    static uint32_t Now() { return CTimer::timeInMilliseconds; }
};

// ---- giving ---------------------------------------------------------------------------------------

TEST_F(PedObjectivesTest, GoingToAPointStoresItAndPlacesTheObjectiveUnlessThePedIsThere)
{
    struct Case
    {
        // The 0.3 row lies inside the 0.5 seek radius, so the guard objective set beforehand has
        // to survive although the point is stored all the same. The two rows at 3.0 replace it.
        const char* what;
        int32_t objective;
        float x;
        int32_t wantObjective;
        bool hurry;
    } cases[] = {
        {"0.3 from the point", OBJ_GO_TO_POINT_ON_FOOT, 0.3f, OBJ_GUARD_SPOT, false},
        {"3.0 from it", OBJ_GO_TO_POINT_ON_FOOT, 3.0f, OBJ_GO_TO_POINT_ON_FOOT, false},
        {"running there", OBJ_RUN_TO_POINT, 3.0f, OBJ_RUN_TO_POINT, true},
    };
    for (const Case& c : cases) {
        CPed* ped = Walker(0.0f, 0.0f);
        // An objective that none of the rows gives, so that "left alone" can be told from
        // "cleared".
        ped->m_nObjective = OBJ_GUARD_SPOT;
        // The flag starts as the opposite of what is expected, so the call has to clear it for a
        // walk and set it for a run; a call that left it alone would fail in every row.
        ped->SetPedFlag(PEDFLAG_B5, !c.hurry);
        ped->GiveObjectiveToPoint(c.objective, c.x, 0.0f, kStanding);
        EXPECT_EQ(ped->m_nObjective, c.wantObjective) << c.what;
        EXPECT_EQ(ped->m_vecObjectivePoint, CVector(c.x, 0.0f, kStanding)) << c.what;
        EXPECT_EQ(ped->m_vecSeekPoint, ped->m_vecObjectivePoint) << c.what;
        EXPECT_FLOAT_EQ(ped->m_fSeekRadius, 0.5f) << c.what;
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D5)) << c.what;
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_B5), c.hurry) << c.what;
    }

    CPed* guard = Walker(0.0f, 0.0f);
    // A guard's spot goes into its own field together with a radius, 5.0 when none is given. The
    // second call repeats the same objective and its radius of 8.0 still takes effect, unlike a
    // repeated kill order.
    guard->GiveObjectiveToPoint(OBJ_GUARD_SPOT, 4.0f, 5.0f, 1.0f);
    EXPECT_EQ(guard->m_nObjective, OBJ_GUARD_SPOT);
    EXPECT_EQ(guard->m_vecObjectiveTarget.point, CVector(4.0f, 5.0f, 1.0f));
    EXPECT_FLOAT_EQ(guard->m_vecObjectiveTarget.radius, 5.0f);
    guard->GiveObjectiveToPointWithRadius(OBJ_GUARD_SPOT, 4.0f, 5.0f, 1.0f, 8.0f);
    EXPECT_FLOAT_EQ(guard->m_vecObjectiveTarget.radius, 8.0f);
}

TEST_F(PedObjectivesTest, AKillOrderGivenTwiceIsRefusedAndOnAnotherTargetReplacesOnlyTheTarget)
{
    CPed* hunter = Walker(0.0f, 0.0f);
    CPed* first = Walker(5.0f, 0.0f);
    CPed* second = Walker(-5.0f, 0.0f);
    // Something to fall back on: the kill order moves it to the pending slot instead of losing it.
    hunter->m_nObjective = OBJ_GUARD_SPOT;
    hunter->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, first);
    EXPECT_EQ(hunter->m_nObjective, OBJ_KILL_PED_ON_FOOT);
    EXPECT_EQ(hunter->m_nPendingObjective, OBJ_GUARD_SPOT);
    EXPECT_EQ(hunter->m_pObjectiveEntity, first);
    EXPECT_EQ(hunter->m_pLookEntity, first);

    // The timer and the flag show how far the repeated order gets. It clears the timer, then stops
    // at the repeat test with the flag still set; the order on the second ped passes that test and
    // clears the flag.
    hunter->m_nObjectiveTimer = Now() + 5000;
    hunter->SetPedFlag(PEDFLAG_D6);
    hunter->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, first);  // refused before it touches anything
    EXPECT_EQ(hunter->m_nObjectiveTimer, 0u);  // the timer is cleared before the repeat test
    EXPECT_TRUE(hunter->TestPedFlag(PEDFLAG_D6));

    // A value the first order did not put there. Had the order on the second ped queued the
    // running objective again, this would have been overwritten with the kill.
    hunter->m_nPendingObjective = OBJ_WAIT_IN_VEHICLE;
    hunter->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, second);
    EXPECT_EQ(hunter->m_pObjectiveEntity, second);
    EXPECT_EQ(hunter->m_nPendingObjective, OBJ_WAIT_IN_VEHICLE);
    EXPECT_FALSE(hunter->TestPedFlag(PEDFLAG_D6));
}

TEST_F(PedObjectivesTest, AnObjectiveGivenDuringAnEntryIsQueuedAndTakenUpWhenTheEntryEnds)
{
    CCar* car = ParkedCar(5.0f, 0.0f);
    CPed* ped = Walker(0.0f, 0.0f);
    CPed* friendPed = Walker(0.0f, 3.0f);
    // An entry is not broken off by a new order, which waits in the pending slot instead. The
    // objective entity is overwritten at once, though: while the entry still runs, that field
    // already holds the friend and no longer the car.
    ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
    ped->GiveObjectiveOnEntity(OBJ_GO_TO_PED, friendPed);
    EXPECT_EQ(ped->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_EQ(ped->m_nPendingObjective, OBJ_GO_TO_PED);
    EXPECT_EQ(ped->m_pObjectiveEntity, friendPed);
    // Restoring moves the pending objective into place and empties the slot. The entity is already
    // the right one, because the order stored it when it was queued.
    ped->RestorePreviousObjective();
    EXPECT_EQ(ped->m_nObjective, OBJ_GO_TO_PED);
    EXPECT_EQ(ped->m_nPendingObjective, OBJ_NONE);
}

TEST_F(PedObjectivesTest, BadArgumentsAreRefused)
{
    // Made before the calls, so that it is listening when their errors are traced.
    test::TraceCapture trace;
    CPed* ped = Walker(0.0f, 0.0f);
    // The refused calls all have to leave this in place. The pending slot is checked as well,
    // since a bad order that was queued would show up only there.
    ped->m_nObjective = OBJ_GUARD_SPOT;
    ped->GiveObjective(35);
    ped->GiveObjective(-1);
    ped->GiveObjectiveOnEntity(99, ped);
    ped->GiveObjectiveToPoint(40, 1.0f, 2.0f, 3.0f);
    // The cast gives the null pointer an entity type, which matters because the function is
    // overloaded: the timer test passes it a time instead.
    ped->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, static_cast<CEntity*>(nullptr));  // a removed ped's handle
    ped->GiveObjectiveOnEntity(OBJ_GO_TO_PED, ParkedCar(9.0f, 9.0f));                 // not a ped
    ped->GiveObjectiveFollowRoute(OBJ_FOLLOW_ROUTE, 7, 1);                           // no such route
    EXPECT_EQ(ped->m_nObjective, OBJ_GUARD_SPOT);
    EXPECT_EQ(ped->m_nPendingObjective, OBJ_NONE);
    // The errors are joined into one text, so their order does not matter and a failed search
    // prints everything that was traced. Three of the messages are looked for; the other calls are
    // checked by their effect alone.
    std::string errors;
    for (const std::string& line : trace.Errors())
        errors += line + "\n";
    EXPECT_NE(errors.find("Unknown objective 35, GiveObjective"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Unknown objective 40, GiveObjectiveToPoint"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Route without points"), std::string::npos) << errors;
}

TEST_F(PedObjectivesTest, TheObjectiveTimerIsNeitherShortenedNorExtended)
{
    CPed* ped = Walker(0.0f, 0.0f);
    // A running timer ignores a new duration: 9000 after 3000 still ends at Now() + 3000. Passing
    // 0 is the way to stop it, and 0 in the field means that no timer runs.
    ped->SetObjectiveTimer(3000);
    EXPECT_EQ(ped->m_nObjectiveTimer, Now() + 3000);
    ped->SetObjectiveTimer(9000);
    EXPECT_EQ(ped->m_nObjectiveTimer, Now() + 3000);
    ped->SetObjectiveTimer(0);
    EXPECT_EQ(ped->m_nObjectiveTimer, 0u);
    // The unsigned argument is a duration in milliseconds here, not an entity, and it becomes the
    // end time of the objective.
    ped->GiveObjectiveOnEntity(OBJ_WAIT_IN_VEHICLE_THEN_LEAVE, 2500u);
    EXPECT_EQ(ped->m_nObjective, OBJ_WAIT_IN_VEHICLE_THEN_LEAVE);
    EXPECT_EQ(ped->m_nObjectiveTimer, Now() + 2500);
}

TEST_F(PedObjectivesTest, ABusLetsItsPassengersOffOneEvery1200Ms)
{
    CCar* bus = ParkedCar(0.0f, 0.0f);
    // The staggered leaving depends on this flag of the vehicle, not on its model; the car used
    // here is the same one as in the other tests.
    bus->m_bPassengersAnySeat = true;
    struct Case
    {
        // The wait is the seat times 1200 ms: seat 3 gives 3 x 1200 = 3600 and seat 1 gives 1200.
        // Seat 2 would give 2400, but keeps the 50 ms it already had.
        int32_t seat;  // -1 the driver
        uint32_t heldWait;
        uint32_t wantWait;
    } cases[] = {
        {3, 0, Now() + 3600},
        {1, 0, Now() + 1200},
        {2, Now() + 50, Now() + 50},  // a wait it already holds stays
        {-1, 0, 0},                   // the driver gets off at once
    };
    for (const Case& c : cases) {
        CPed* ped = Walker(0.0f, 0.0f);
        // The ped has to be seated before the order is given, because the order works out the wait
        // from the seat it finds the ped in.
        Seat(ped, bus, c.seat);
        ped->m_nWaitTime = c.heldWait;
        ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, bus);
        EXPECT_EQ(ped->m_nObjective, OBJ_LEAVE_VEHICLE) << c.seat;
        EXPECT_EQ(ped->m_nWaitTime, c.wantWait) << c.seat;
    }
}

// ---- routes -------------------------------------------------------------------------------------

TEST_F(PedObjectivesTest, RoutesAreWalkedOnceBackAndForthOrInALoop)
{
    AddRoute(5, 10);  // another route first, so that route 9 starts at record 10
    AddRoute(9, 4);
    struct Case
    {
        int16_t mode;
        // The ped starts on the point at 0, so the first goal is the one at 10. With x = 0 to 30,
        // mode 2 turns round at 30 and again at 0, while mode 3 goes from 30 straight to 0.
        std::vector<float> wantX;  // the points walked to, -1 for the route's end
    } cases[] = {
        {1, {10, 20, 30, -1}},
        {2, {10, 20, 30, 20, 10, 0, 10}},
        {3, {10, 20, 30, 0, 10}},
        {7, {10, 20, 30, -1}},  // a mode that is no mode ends where the route does
    };
    for (const Case& c : cases) {
        CPed* ped = Walker(0.0f, 0.0f);
        ped->GiveObjectiveFollowRoute(OBJ_FOLLOW_ROUTE, 9, c.mode);
        ASSERT_EQ(ped->m_nObjective, OBJ_FOLLOW_ROUTE);
        std::vector<float> walked;
        // The expected length bounds the loop, since modes 2 and 3 have no end. In mode 1 the step
        // at x = 30 drops the objective, so the fourth pass finds it gone, records -1 and stops.
        for (size_t i = 0; i < c.wantX.size(); i++) {
            if (ped->m_nObjective != OBJ_FOLLOW_ROUTE) {
                walked.push_back(-1.0f);
                break;
            }
            // The goal is noted before the ped is put on it, because the step that follows
            // replaces it with the next one.
            walked.push_back(ped->m_vecObjectivePoint.x);
            // At the point: the step moves on to the next.
            ped->matrix.SetTranslate(ped->m_vecObjectivePoint.x, 0.0f, kStanding);
            ped->PursueObjective();
        }
        EXPECT_EQ(walked, c.wantX) << "mode " << c.mode;
    }

    // A mode-3 route of records 10, 11, 12 (the first, then the next two).
    CPedRoutes::Initialise();
    // The reset emptied the routes, so both are added again: route 5 takes records 0 to 9 and
    // route 9 takes 10 to 12. The offset matters, as a loop that went back to record 0 would be
    // walking route 5.
    AddRoute(5, 10);
    AddRoute(9, 3);
    CPed* looper = Walker(0.0f, 0.0f);
    looper->SetFollowRoute(9, 3);
    std::vector<int16_t> next;
    for (int i = 0; i < 4; i++) {
        const int16_t point = looper->GetNextRoutePoint();
        next.push_back(point);
        // The ped does not move here. Its goal is put under its feet instead, so the reach test
        // succeeds and the next call yields the following record: 11, 12, then back to 10, then
        // 11.
        looper->m_vecObjectivePoint = looper->matrix.GetPosition();
        ASSERT_TRUE(looper->HasReachedRoutePoint(1.0f));
    }
    EXPECT_EQ(next, (std::vector<int16_t>{11, 12, 10, 11}));
}

// ---- the leader ---------------------------------------------------------------------------------

TEST_F(PedObjectivesTest, AFollowerStaysWithinReachOfItsLeaderAndFleesWhenItDies)
{
    struct Case
    {
        // The two distances sit on either side of the limit. Inside it the follower goes to the
        // leader, outside it the step drops the leader and gives no objective.
        float distance;
        bool keepsLeader;
        int32_t wantObjective;
    } cases[] = {
        {29.0f, true, OBJ_GO_TO_PED},
        {31.0f, false, OBJ_NONE},
    };
    for (const Case& c : cases) {
        CPed* leader = Walker(0.0f, 0.0f);
        CPed* follower = Walker(0.0f, c.distance);
        follower->SetLeader(leader);
        follower->PursueObjective();
        EXPECT_EQ(follower->m_pLeader == leader, c.keepsLeader) << c.distance;
        EXPECT_EQ(follower->m_nObjective, c.wantObjective) << c.distance;
    }

    CPed* leader = Walker(0.0f, 0.0f);
    CPed* follower = Walker(0.0f, 5.0f);
    follower->SetLeader(leader);
    // The state alone counts as death here, the health is not touched. At 5.0 the follower is well
    // within reach, so it is the death and not the distance that makes it let go and flee.
    leader->m_nPedState = PED_DEAD;
    follower->PursueObjective();
    EXPECT_EQ(follower->m_pLeader, nullptr);
    EXPECT_EQ(follower->m_nObjective, OBJ_FLEE_ON_FOOT);
}

TEST_F(PedObjectivesTest, AFollowerTakesUpItsLeadersObjective)
{
    CPed* leader = Walker(0.0f, 0.0f);
    CPed* enemy = Walker(10.0f, 0.0f);
    CPed* follower = Walker(0.0f, 5.0f);
    follower->SetLeader(leader);
    leader->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, enemy);
    // Set after the order, since giving an objective clears the timer. The follower takes over the
    // end time itself, not a new duration, so both give up at the same moment.
    leader->m_nObjectiveTimer = Now() + 7000;
    // Called directly rather than through the objective step, so that nothing but the taking over
    // from the leader is seen.
    follower->FollowLeader();
    EXPECT_EQ(follower->m_nObjective, OBJ_KILL_PED_ON_FOOT);
    EXPECT_EQ(follower->m_pObjectiveEntity, enemy);
    EXPECT_EQ(follower->m_nObjectiveTimer, Now() + 7000);

    // A leader that hails a taxi is left to it.
    CPed* hailer = Walker(0.0f, 0.0f);
    CPed* other = Walker(0.0f, 3.0f);
    other->SetLeader(hailer);
    hailer->m_nObjective = OBJ_HAIL_TAXI;
    other->FollowLeader();
    EXPECT_EQ(other->m_pLeader, nullptr);
    EXPECT_EQ(other->m_nObjective, OBJ_NONE);
    // The dropped leader no longer holds the follower's field: another leader set in it stays
    // when the first is deleted.
    CPed* next = Walker(0.0f, 6.0f);
    other->SetLeader(next);
    // The ped leaves the world first, then the fixture's list, and only then is it deleted. If it
    // stayed in the list, the fixture would still hold a pointer to a deleted ped when it clears
    // up.
    CWorld::RemoveEntity(hailer);
    mMade.erase(std::find(mMade.begin(), mMade.end(), hailer));
    delete hailer;
    EXPECT_EQ(other->m_pLeader, next);
}

TEST_F(PedObjectivesTest, DroppingTheLeaderStopsTheObjectiveOrLeavesItForLater)
{
    struct Case
    {
        const char* what;
        // A ped in control is stopped on the spot: no objective, and idle. A ped that is falling
        // cannot be, so its state and objective stay and the flag records that the clearing is
        // still to be done.
        ePedCreator creator;
        ePedState state;
        int32_t wantObjective;
        ePedState wantState;
        bool wantClearLater;
    } cases[] = {
        {"a mission ped in control", PED_CREATOR_MISSION, PED_SEEK_ENTITY, OBJ_NONE, PED_IDLE, false},
        {"a ped knocked down", PED_CREATOR_RANDOM, PED_FALL, OBJ_GO_TO_PED, PED_FALL, true},
    };
    for (const Case& c : cases) {
        CPed* leader = Walker(0.0f, 5.0f);
        CPed* follower = Walker(0.0f, 0.0f);
        follower->m_nCreator = c.creator;
        follower->SetLeader(leader);
        follower->GiveObjectiveOnEntity(OBJ_GO_TO_PED, leader);
        // Written after the objective is given, so that ClearLeader meets exactly this state and
        // not one the order may have left.
        follower->m_nPedState = c.state;
        follower->ClearLeader();
        EXPECT_EQ(follower->m_pLeader, nullptr) << c.what;
        EXPECT_EQ(follower->m_nObjective, c.wantObjective) << c.what;
        EXPECT_EQ(follower->m_nPedState, c.wantState) << c.what;
        EXPECT_EQ(follower->TestPedFlag(PEDFLAG_H3), c.wantClearLater) << c.what;
        if (c.wantClearLater) {
            // Back on its feet, the objective step clears what was left for later.
            follower->m_nPedState = PED_IDLE;
            follower->PursueObjective();
            EXPECT_EQ(follower->m_nObjective, OBJ_NONE) << c.what;
            EXPECT_FALSE(follower->TestPedFlag(PEDFLAG_H3)) << c.what;
        }
    }
}

// ---- the objective step -------------------------------------------------------------------------

TEST_F(PedObjectivesTest, AGuardWalksBackOnlyWhenFarFromItsSpot)
{
    struct Case
    {
        // At 7.0 the guard is already outside the default radius of 5.0 and still stays where it
        // is. The walk back starts only beyond some farther distance, which 10.5 exceeds.
        float distance;
        bool walksBack;
    } cases[] = {{7.0f, false}, {10.5f, true}};
    for (const Case& c : cases) {
        CPed* guard = Walker(c.distance, 0.0f);
        guard->GiveObjectiveToPoint(OBJ_GUARD_SPOT, 0.0f, 0.0f, kStanding);
        guard->PursueObjective();
        EXPECT_EQ(guard->m_nPedState == PED_SEEK_POS, c.walksBack) << c.distance;
        // Walking back is only a state of the ped. The guard objective stays, so the guard takes
        // up its post again on arrival.
        EXPECT_EQ(guard->m_nObjective, OBJ_GUARD_SPOT) << c.distance;
    }
}

TEST_F(PedObjectivesTest, AKillerApproachesByItsWeapon)
{
    struct Case
    {
        const char* what;
        bool armed;
        ePedState state;
        bool targetDown;
        // The weapon is looked at first: with a pistol it is a third of the range, 10.0, whether
        // the target stands or lies. Unarmed, the approach is 1.3, but 2.0 in a fist fight and 2.5
        // when the target is down.
        float wantApproach;
    } cases[] = {
        {"pistol", true, PED_IDLE, false, kPistolRange / 3.0f},
        {"unarmed", false, PED_IDLE, false, 1.3f},
        {"fist fight", false, PED_FIST_FIGHT, false, 2.0f},
        {"target down", false, PED_IDLE, true, 2.5f},
        {"pistol, target down", true, PED_IDLE, true, kPistolRange / 3.0f},
    };
    for (const Case& c : cases) {
        // The killer faces away from a target 20.0 off, so that it is not in position.
        CPed* killer = Walker(0.0f, 0.0f, 3.14159265f);
        CPed* target = Walker(0.0f, 20.0f);
        if (c.armed)
            Arm(killer);
        killer->m_nPedState = c.state;
        // A get-up time that is still to come is what marks a ped as lying down; its state stays
        // as it was.
        if (c.targetDown)
            target->m_nGetUpTime = Now() + 5000;
        killer->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, target);
        killer->PursueObjective();
        EXPECT_EQ(killer->m_nPedState, PED_SEEK_ENTITY) << c.what;
        EXPECT_EQ(killer->m_pSeekEntity, target) << c.what;
        EXPECT_FLOAT_EQ(killer->m_fSeekRadius, c.wantApproach) << c.what;
    }
}

TEST_F(PedObjectivesTest, AGunmanBlockedByAParkedCarWaitsAndAPolicemanClosesInTo4)
{
    // The car stands halfway along the line from the gunman at y = 0 to the target at y = 20. The
    // target is within the pistol's range of 30, so the car is all that prevents the shot.
    CCar* car = ParkedCar(0.0f, 10.0f);
    CPed* target = Walker(0.0f, 20.0f);
    for (bool policeman : {false, true}) {
        CPed* gunman = policeman ? Standing(new CPolicePed(0), 0.0f, 0.0f) : Walker(0.0f, 0.0f);
        Arm(gunman);
        gunman->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, target);
        gunman->ClearPedFlag(PEDFLAG_E2);  // no cover taken
        gunman->PursueObjective();
        // The numbers are unsigned, so a timer left in the past would wrap to a huge wait and fail
        // the upper bound. The wait varies between runs of the code, hence a span from 400 to 599
        // instead of one value.
        const uint32_t wait = gunman->m_nAttackTimer - Now();
        EXPECT_GE(wait, 400u) << policeman;
        EXPECT_LE(wait, 599u) << policeman;
        // The blocking car is remembered in the flee entity, although the gunman does not flee,
        // and the flag marks the line of fire as blocked.
        EXPECT_EQ(gunman->m_pFleeEntity, static_cast<CEntity*>(car)) << policeman;
        EXPECT_TRUE(gunman->TestPedFlag(PEDFLAG_F6)) << policeman;
        // Before the next try: the policeman comes to 4.0, anyone else to 2.0.
        gunman->m_nPedState = PED_IDLE;
        // The clock has not moved, so the wait set by the first step is still running. The gunman
        // uses it to come closer instead of trying the same shot again.
        gunman->PursueObjective();
        EXPECT_EQ(gunman->m_nPedState, PED_SEEK_ENTITY) << policeman;
        EXPECT_FLOAT_EQ(gunman->m_fSeekRadius, policeman ? 4.0f : 2.0f) << policeman;
    }
}

TEST_F(PedObjectivesTest, AKillerOfAPlayerInACarHeDoesNotSteerGoesIdle)
{
    CPlayerPed* player = Player(CVector(0.0f, 10.0f, kStanding));
    CCar* car = ParkedCar(0.0f, 10.0f);
    Seat(player, car, -1);
    // Set after seating: the player is the driver, but the status says that he is not in control
    // of the car.
    car->status = STATUS_PLAYER_DISABLED;
    CPed* killer = Walker(0.0f, 0.0f);
    Arm(killer);
    // A state other than idle, so that going idle is a visible change. The objective is kept, so
    // the killer is only paused and can go on once the player steers again.
    killer->m_nPedState = PED_SEEK_ENTITY;
    killer->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, player);
    killer->PursueObjective();
    EXPECT_EQ(killer->m_nPedState, PED_IDLE);
    EXPECT_EQ(killer->m_nObjective, OBJ_KILL_PED_ON_FOOT);
}

TEST_F(PedObjectivesTest, AKillEndsWithTheTarget)
{
    CPed* killer = Walker(0.0f, 0.0f);
    CPed* target = Walker(0.0f, 3.0f);
    killer->m_nObjective = OBJ_GUARD_SPOT;
    killer->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, target);
    // No health is enough to end the kill, even though the target's state has not been set to
    // dead.
    target->m_fHealth = 0.0f;
    killer->PursueObjective();
    EXPECT_TRUE(killer->TestPedFlag(PEDFLAG_D7));
    EXPECT_EQ(killer->m_nObjective, OBJ_GUARD_SPOT);  // back to guarding
    // One millisecond in the past rather than 0: the timer counts as set and already run out,
    // while 0 would mean that there is none.
    EXPECT_EQ(killer->m_nObjectiveTimer, Now() - 1);
}

TEST_F(PedObjectivesTest, AFightWithAPedTooFarOffEndsAtOnce)
{
    CPed* fighter = Walker(0.0f, 0.0f);
    CPed* near = Walker(0.0f, 1.5f);
    CPed* far = Walker(0.0f, 25.0f);
    // A marker to return to: at 25.0 the fight ends in its first step and the earlier objective
    // comes back, so the order leaves no trace.
    fighter->m_nObjective = OBJ_WAIT_IN_VEHICLE;
    fighter->GiveObjectiveOnEntity(OBJ_FIGHT_PED, far);
    fighter->PursueObjective();
    EXPECT_EQ(fighter->m_nObjective, OBJ_WAIT_IN_VEHICLE);

    fighter->GiveObjectiveOnEntity(OBJ_FIGHT_PED, near);
    fighter->PursueObjective();
    EXPECT_EQ(fighter->m_nObjective, OBJ_FIGHT_PED);
    EXPECT_EQ(fighter->m_nPedState, PED_FIST_FIGHT);  // the unarmed attack is a fist fight
    // The timer is tied to the time of the blow and not to Now(), so the next attack is due one
    // second after the blow itself.
    EXPECT_EQ(fighter->m_nAttackTimer, fighter->m_nShootTimer + 1000);  // a second after the blow
}

TEST_F(PedObjectivesTest, AWalkToAPointEndsOnArrival)
{
    CPed* walker = Walker(0.0f, 0.0f);
    walker->GiveObjectiveToPoint(OBJ_GO_TO_POINT_ON_FOOT, 0.0f, 8.0f, kStanding);
    walker->PursueObjective();
    EXPECT_EQ(walker->m_nPedState, PED_SEEK_POS);
    EXPECT_EQ(walker->m_vecSeekPoint, CVector(0.0f, 8.0f, kStanding));
    // 7.7 is 0.3 short of the point at 8.0 and so inside the 0.5 radius. Nothing was pending, so
    // the objective that follows is none.
    walker->matrix.SetTranslate(0.0f, 7.7f, kStanding);
    walker->PursueObjective();
    EXPECT_TRUE(walker->TestPedFlag(PEDFLAG_D7));
    EXPECT_EQ(walker->m_nObjective, OBJ_NONE);
}

TEST_F(PedObjectivesTest, PunchAndFleeGivesUpOrRunsByWhatTheTargetDoes)
{
    struct Case
    {
        const char* what;
        // The distance is not what decides the first row: at 1.0 the mugger could strike, but it
        // gives up on a target that runs. At 5.0 it closes in and at 11.0 it gives up. The fleeing
        // row is still idle because this step only changes the objective; the running starts with
        // the next.
        float distance;
        int32_t targetObjective;
        eGait targetGait;
        int32_t wantObjective;
        ePedState wantState;
    } cases[] = {
        {"a running target", 1.0f, OBJ_NONE, GAIT_RUN, OBJ_NONE, PED_IDLE},
        {"a target out to kill it", 5.0f, OBJ_KILL_PED_ON_FOOT, GAIT_WALK, OBJ_FLEE_PED, PED_IDLE},
        {"a target too far off", 11.0f, OBJ_NONE, GAIT_WALK, OBJ_NONE, PED_IDLE},
        {"a target some way off", 5.0f, OBJ_NONE, GAIT_WALK, OBJ_PUNCH_AND_FLEE, PED_SEEK_ENTITY},
    };
    for (const Case& c : cases) {
        CPed* mugger = Walker(0.0f, 0.0f);
        CPed* target = Walker(0.0f, c.distance);
        target->m_nGait = c.targetGait;
        // The target's order names this very mugger as its victim. It has to stand before the
        // mugger's step, which reads it.
        if (c.targetObjective == OBJ_KILL_PED_ON_FOOT)
            target->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, mugger);
        mugger->GiveObjectiveOnEntity(OBJ_PUNCH_AND_FLEE, target);
        mugger->PursueObjective();
        EXPECT_EQ(mugger->m_nObjective, c.wantObjective) << c.what;
        EXPECT_EQ(mugger->m_nPedState, c.wantState) << c.what;
    }
}

TEST_F(PedObjectivesTest, APolicemanArrestsAPlayerLyingDownNearHim)
{
    CPlayerPed* player = Player(CVector(0.0f, 1.2f, kStanding));
    CWorld::AddEntity(player);
    // The player is lying down for another 3 seconds and is 1.2 away, which turns the policeman's
    // kill into an arrest.
    player->m_nGetUpTime = Now() + 3000;
    auto* cop = Standing(new CPolicePed(0), 0.0f, 0.0f);
    Arm(cop);
    cop->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, player);
    cop->ClearPedFlag(PEDFLAG_E2);
    cop->PursueObjective();
    // One step changes both peds: the policeman starts the arrest, the player is being arrested,
    // and the kill objective is dropped so that it cannot go on during the arrest.
    EXPECT_EQ(cop->m_nPedState, PED_ARREST_PED);
    EXPECT_EQ(player->m_nPedState, PED_BEING_ARRESTED);
    EXPECT_EQ(cop->m_nObjective, OBJ_NONE);
}

TEST_F(PedObjectivesTest, TurningTowardsTheLookTargetGoesAFifthOfTheWay)
{
    CPed* ped = Walker(0.0f, 0.0f, 0.0f);
    CPed* aside = Walker(-10.0f, 0.0f);  // at a heading of pi/2
    ped->Watch(ped->m_pLookEntity, static_cast<CEntity*>(aside));
    // Each call turns the ped by a fifth of the remaining angle: from 0 towards pi/2 that is 0.2 x
    // 1.5708 = 0.314. The wanted heading holds the full angle.
    EXPECT_FALSE(ped->TurnTowardsLookTarget());
    EXPECT_NEAR(ped->m_fHeading, 0.2f * 1.5707963f, 1e-4f);
    EXPECT_NEAR(ped->m_fWantedHeading, 1.5707963f, 1e-4f);
    // Only about 0.02 is left to pi/2 from here, close enough for the call to report that the ped
    // faces its target.
    ped->m_fHeading = 1.55f;
    EXPECT_TRUE(ped->TurnTowardsLookTarget());
}

TEST_F(PedObjectivesTest, AKillerByAnyMeansTakesTheNearestCarHeMayEnter)
{
    struct Case
    {
        const char* what;
        float carY;
        int32_t lock;
        bool targetsCar;
        bool taken;
    } cases[] = {
        {"within 25.0", 24.0f, CARLOCK_UNLOCKED, false, true},
        {"beyond 25.0", 26.0f, CARLOCK_UNLOCKED, false, false},
        {"locked", 5.0f, CARLOCK_LOCKED, false, false},
        {"the target's own", 5.0f, CARLOCK_UNLOCKED, true, false},
    };
    for (const Case& c : cases) {
        // The index comes from the address of c, so the loop variable has to stay a reference. The
        // cases stand at x = -300, -100, 100 and 300, and 200 apart no killer can find the car of
        // another case within 25.0.
        const float x = 200.0f * static_cast<float>(&c - cases) - 300.0f;  // each case on its own
        CPed* killer = Walker(x, 0.0f);
        CPed* target = Walker(x, -40.0f);
        CCar* car = ParkedCar(x, c.carY);
        car->m_nDoorLock = c.lock;
        // A speed other than 0, so that the check at the end shows that taking the car stopped it.
        car->m_autoDriver.m_nCruiseSpeed = 20;
        if (c.targetsCar)
            target->Watch(target->m_pVehicle, static_cast<CVehicle*>(car));  // on its way to it
        killer->GiveObjectiveOnEntity(OBJ_KILL_PED_ANY_MEANS, target);
        killer->PursueObjective();
        EXPECT_EQ(killer->m_pVehicle == car, c.taken) << c.what;
        // The entry becomes the current objective and the kill waits behind it, to be taken up
        // when the entry ends. A car that is refused leaves the kill in place.
        EXPECT_EQ(killer->m_nObjective, c.taken ? OBJ_ENTER_VEHICLE_AS_DRIVER : OBJ_KILL_PED_ANY_MEANS) << c.what;
        if (c.taken) {
            EXPECT_EQ(killer->m_nPendingObjective, OBJ_KILL_PED_ANY_MEANS) << c.what;
            EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 0) << c.what;
        }
    }
}

TEST_F(PedObjectivesTest, AKillerByAnyMeansMakesNoCarWithoutARoadNear)
{
    CPed* killer = Walker(0.0f, 0.0f);
    CPed* target = Walker(0.0f, 40.0f);
    // Counted before the order, so a car made by the step would show up as one more even if the
    // killer did not take it.
    const int32_t vehicles = CPools::GetVehiclePool()->GetNoOfUsedSpaces();
    killer->GiveObjectiveOnEntity(OBJ_KILL_PED_ANY_MEANS, target);
    killer->PursueObjective();
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), vehicles);
    EXPECT_EQ(killer->m_pVehicle, nullptr);
    EXPECT_EQ(killer->m_nObjective, OBJ_KILL_PED_ANY_MEANS);
}

TEST_F(PedObjectivesTest, AKillerByAnyMeansChasesByCarOrGetsOutNearTheTarget)
{
    CHandlingEntry handling;
    // 60 x 3.0 x 0.8 = 144, so the cruise speed has to be held at 127. A plain conversion to a
    // signed byte would turn it into a negative speed.
    handling.m_transmission.m_fTopSpeed = 3.0f;  // 60 x 3.0 x 0.8 is more than the byte holds
    struct Case
    {
        const char* what;
        float targetY;
        bool chases;
    } cases[] = {
        {"far", 60.0f, true},
        {"near, standing", 15.0f, false},
    };
    for (const Case& c : cases) {
        const float x = c.chases ? -100.0f : 100.0f;
        CPed* killer = Walker(x, 0.0f);
        CPed* target = Walker(x, c.targetY);
        CCar* car = ParkedCar(x, 0.0f);
        CHandlingEntry* own = car->m_pHandling;
        // The car borrows the local entry, which makes its top speed known. Its own pointer is
        // kept, to be put back at the end of the case.
        car->m_pHandling = &handling;
        Seat(killer, car, -1);
        killer->GiveObjectiveOnEntity(OBJ_KILL_PED_ANY_MEANS, target);
        killer->PursueObjective();
        if (c.chases) {
            EXPECT_EQ(car->status, STATUS_PHYSICS) << c.what;
            EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_PLAYER_SIDESWIPE_ROUTE) << c.what;
            EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 127) << c.what;
            EXPECT_EQ(car->m_autoDriver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC) << c.what;
        } else {
            // At 15.0 the killer does the rest on foot. The car is left without speed or mission,
            // so it does not drive on after he gets out.
            EXPECT_EQ(killer->m_nObjective, OBJ_LEAVE_VEHICLE) << c.what;
            EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 0) << c.what;
            EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_NONE) << c.what;
        }
        // The borrowed entry ends with the test body, while the car lives on until the fixture
        // clears up. The checks above are EXPECTs for this reason too: an ASSERT would return
        // before this line.
        car->m_pHandling = own;
    }
}

TEST_F(PedObjectivesTest, AKillerKeepsOutOfTheWayOfThePoliceAfterThePlayer)
{
    CPlayerPed* player = Player(CVector(0.0f, 10.0f, kStanding));
    CWorld::AddEntity(player);
    // The count alone stands for the police being after the player; no policeman is made. It goes
    // back to 0 at the end, so the player is not cleared up with a pursuer that never existed.
    player->m_Wanted.pursuitCount = 1;
    CPed* civilian = Walker(0.0f, 0.0f);
    civilian->GiveObjectiveOnEntity(OBJ_KILL_PED_ANY_MEANS, player);
    civilian->PursueObjective();
    EXPECT_EQ(civilian->m_nObjective, OBJ_FLEE_ON_FOOT);
    CPed* hired = Walker(2.0f, 0.0f);
    // The same order from the same kind of ped, but one made by a mission is not put off by the
    // police and keeps its objective.
    hired->m_nCreator = PED_CREATOR_MISSION;
    hired->GiveObjectiveOnEntity(OBJ_KILL_PED_ANY_MEANS, player);
    hired->PursueObjective();
    EXPECT_EQ(hired->m_nObjective, OBJ_KILL_PED_ANY_MEANS);
    player->m_Wanted.pursuitCount = 0;
}

TEST_F(PedObjectivesTest, FleeingAndGoingToAPedTurnIntoTheirStates)
{
    CPed* other = Walker(0.0f, 4.0f);
    struct Case
    {
        const char* what;
        int32_t objective;
        ePedState wantState;
        // The time at which the fleeing ends: 6 seconds from a ped, 10 on foot, and 0 for a flight
        // without an end. The 0 in the last row is not compared, since that ped seeks and its
        // radius is checked instead.
        uint32_t wantFleeEnd;
        eGait wantGait;
    } cases[] = {
        {"flee a ped", OBJ_FLEE_PED, PED_FLEE_ENTITY, Now() + 6000, GAIT_RUN},
        {"flee a ped always", OBJ_FLEE_PED_ALWAYS, PED_FLEE_ENTITY, 0, GAIT_RUN},
        {"flee on foot", OBJ_FLEE_ON_FOOT, PED_FLEE_POS, Now() + 10000, GAIT_RUN},
        {"go to a ped 4.0 off", OBJ_GO_TO_PED, PED_SEEK_ENTITY, 0, GAIT_RUN},
    };
    for (const Case& c : cases) {
        CPed* ped = Walker(0.0f, 0.0f);
        // Fleeing on foot takes no entity, so it is given through the plain call; the others need
        // the ped they flee from or go to.
        if (c.objective == OBJ_FLEE_ON_FOOT)
            ped->GiveObjective(c.objective);
        else
            ped->GiveObjectiveOnEntity(c.objective, other);
        ped->PursueObjective();
        EXPECT_EQ(ped->m_nPedState, c.wantState) << c.what;
        EXPECT_EQ(ped->m_nGait, c.wantGait) << c.what;
        EXPECT_TRUE(c.objective == OBJ_GO_TO_PED || ped->TestPedFlag(PEDFLAG_D5)) << c.what;
        if (c.wantState != PED_SEEK_ENTITY)
            EXPECT_EQ(ped->m_nFleeEndTime, c.wantFleeEnd) << c.what;
        else
            EXPECT_FLOAT_EQ(ped->m_fSeekRadius, 2.0f) << c.what;
    }

    // Within reach of the ped it went to: there, and idle.
    CPed* near = Walker(0.0f, 2.5f);
    // From y = 2.5 to 4.0 is 1.5, inside the seek radius of 2.0, while the peds above started 4.0
    // away and had to run.
    near->GiveObjectiveOnEntity(OBJ_GO_TO_PED, other);
    near->PursueObjective();
    EXPECT_TRUE(near->TestPedFlag(PEDFLAG_D7));
    EXPECT_EQ(near->m_nPedState, PED_IDLE);
    EXPECT_EQ(near->m_pLookEntity, other);
}

TEST_F(PedObjectivesTest, AFollowerInFormationKeepsItsPlaceBehindTheLeader)
{
    CPed* leader = Walker(0.0f, 10.0f);
    leader->m_nGait = GAIT_WALK;
    CPed* follower = Walker(0.0f, 0.0f);
    follower->GiveObjectiveOnEntity(OBJ_FOLLOW_IN_FORMATION, leader);
    EXPECT_EQ(follower->m_nFormationType, 1);
    follower->PursueObjective();
    EXPECT_EQ(follower->m_nPedState, PED_SEEK_POS);
    // The leader stands at y = 10 facing along +y, so the place 1.5 behind it is y = 8.5.
    EXPECT_EQ(follower->m_vecSeekPoint, CVector(0.0f, 8.5f, kStanding));
    EXPECT_EQ(follower->m_nGait, GAIT_RUN);
    // Now 1.5 from its place instead of 8.5, the follower stops running and falls in with the
    // leader.
    follower->matrix.SetTranslate(0.0f, 7.0f, kStanding);
    follower->PursueObjective();
    EXPECT_EQ(follower->m_nGait, GAIT_WALK);  // close: the leader's gait
}

TEST_F(PedObjectivesTest, AVehicleIsShotAtUntilWrecked)
{
    CCar* car = ParkedCar(0.0f, 15.0f);
    CPed* gunman = Walker(0.0f, 0.0f);
    Arm(gunman);
    gunman->GiveObjectiveOnEntity(OBJ_DESTROY_VEHICLE, car);
    gunman->PursueObjective();
    // At 15.0 the car is within the pistol's range of 30, so the gunman aims from where he stands.
    // The unarmed ped below has to run up to it.
    EXPECT_EQ(gunman->m_pAimTarget, car);
    EXPECT_GE(gunman->m_nAttackTimer, gunman->m_nShootTimer + 2000);  // farther than 10.0: a pause
    EXPECT_FALSE(gunman->TestPedFlag(PEDFLAG_D7));

    CPed* unarmed = Walker(3.0f, 0.0f);
    unarmed->GiveObjectiveOnEntity(OBJ_DESTROY_VEHICLE, car);
    unarmed->PursueObjective();
    EXPECT_EQ(unarmed->m_nPedState, PED_SEEK_ENTITY);
    EXPECT_EQ(unarmed->m_nGait, GAIT_RUN);

    // No health counts as wrecked. The step sets the done flag but restores nothing, so whoever
    // gave the order has to look at the flag and not wait for the objective to change.
    car->m_fHealth = 0.0f;
    gunman->PursueObjective();
    EXPECT_TRUE(gunman->TestPedFlag(PEDFLAG_D7));
    EXPECT_EQ(gunman->m_nObjective, OBJ_DESTROY_VEHICLE);  // until something else is given
}

TEST_F(PedObjectivesTest, APunchAndFleeGrabsStrikesAndRunsOff)
{
    CPed* mugger = Walker(0.0f, 0.0f);
    CPed* target = Walker(0.0f, 1.0f);
    target->m_nGait = GAIT_WALK;
    mugger->GiveObjectiveOnEntity(OBJ_PUNCH_AND_FLEE, target);
    mugger->PursueObjective();
    // The attack takes two steps: the first only starts the grab, and the punch waits until that
    // clip is through. Clip gives null for a clip the ped is not playing, which is how the missing
    // punch is checked.
    CClipInstance* grab = Clip(mugger, CLIP_WEAPON_AK_RLOAD);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(Clip(mugger, CLIP_FIGHTPPUNCH), nullptr);
    // The clip is put at its end by hand, because no animation runs between the two steps.
    grab->currentTime = grab->clip->length;  // the grab is through
    mugger->PursueObjective();
    EXPECT_NE(Clip(mugger, CLIP_FIGHTPPUNCH), nullptr);
    EXPECT_TRUE(mugger->TestPedFlag(PEDFLAG_H6));
    EXPECT_EQ(mugger->m_nObjective, OBJ_NONE);
    // Striking ends the objective and the same step starts the flight, away from the target for 15
    // seconds.
    EXPECT_EQ(mugger->m_nPedState, PED_FLEE_ENTITY);
    EXPECT_EQ(mugger->m_pFleeEntity, target);
    EXPECT_EQ(mugger->m_nFleeEndTime, Now() + 15000);
    EXPECT_EQ(mugger->m_nGait, GAIT_WALK);
    // The stored state is what the ped is to go back to, so after the flight it wanders on instead
    // of turning to the target again.
    EXPECT_EQ(mugger->m_nStoredState, PED_WANDER_PATH);
}

TEST_F(PedObjectivesTest, AHailingPedWavesEveryTwoSeconds)
{
    CPed* hailer = Walker(0.0f, 0.0f);
    hailer->GiveObjective(OBJ_HAIL_TAXI);
    hailer->PursueObjective();
    EXPECT_EQ(Clip(hailer, CLIP_IDLE_TAXI), nullptr);  // the idle's first wait comes first
    // This carries the clock past the first wait. Now() in the check below is read after the
    // change, so the next wave is due 2000 ms from the new time.
    CTimer::timeInMilliseconds += 4001;
    hailer->PursueObjective();
    EXPECT_NE(Clip(hailer, CLIP_IDLE_TAXI), nullptr);
    EXPECT_EQ(hailer->m_nAmbientActionTime, Now() + 2000);
    EXPECT_EQ(hailer->m_nObjective, OBJ_HAIL_TAXI);
}

}  // namespace
