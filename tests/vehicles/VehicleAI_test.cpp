// The driving AI's mission update on a hand-laid junction: law cars answering a wanted player,
// chases closing in, given up and re-routed, a law crew getting out once the player has stopped,
// the coordinate and emergency missions, blocked cars backing out and the 30-second rule, cars
// letting the player past, the police's speed tables, sirens making traffic give way, and the
// operations that start missions.
#include <gtest/gtest.h>

#include <set>

#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "gameplay/WantedLevel.h"
#include "peds/InjuredPeds.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"

namespace {

// The crew rule treats this model apart: its crew stays in unless the car's seed is above 10000.
constexpr int32_t kBarracksModel = 122;
constexpr int32_t kAmbulanceModel = 106;
// Used where a siren has to come on with the chase, and for the car that clears the traffic ahead.
constexpr int32_t kSirenModel = 116;

// Sets up the junction together with the two tables that the emergency missions search, the
// injured peds and the fires. Most tests put a car and a player in place, call UpdateMission for a
// single frame and read the result from the car's driver record. The helpers build consistent
// pairs of ped and vehicle, because the mission code looks at both sides.
class VehicleAITest : public test::RoadWorld
{
protected:
    void SetUp() override
    {
        RoadWorld::SetUp();
        // An assertion that fails in the base's SetUp does not stop this function by itself, so it
        // is checked before the tables and roads are built.
        if (HasFatalFailure())
            return;
        // These tables are static and outlive a test. Setting them up here and shutting them down
        // in the reverse order keeps bodies and fires from one test out of the next.
        CInjuredPeds::Init();
        CFires::Init();
        const Cross k = LayCross(2);
        w2 = k.w2;
        w = k.w;
        j = k.j;
        e = k.e;
        n = k.n;
        s = k.s;
        h = k.h;
    }
    void TearDown() override
    {
        CFires::Shutdown();
        CInjuredPeds::Shutdown();
        RoadWorld::TearDown();
    }

    // The player on foot at the point, wanted at the level with the wanted record's flags.
    CPlayerPed* WantedPlayer(const CVector& at, int32_t level, uint8_t flags = 0)
    {
        CPlayerPed* player = Player(at);
        // The level is written straight into the record, so no crimes have to be committed and the
        // level cannot move on by that road.
        player->m_Wanted.level = level;
        player->m_Wanted.flags = flags;
        return player;
    }
    // The player seated in a car of its own at its position.
    CCar* SeatPlayer(CPlayerPed* player, const CVector& speed = CVector())
    {
        CCar* car = MakeCar(player->matrix.position, 0.0f, STATUS_PLAYER);
        // The speed matters to several rules: a car that stands lets the crew's stopped time build
        // up, and a moving one sets it back.
        car->moveSpeed = speed;
        player->m_pVehicle = car;
        // The car is given the address of the ped's field, so it is the field itself that is
        // watched and not a copy of the pointer. The cast is needed because the parameter is a
        // CEntity** and the field points to a vehicle.
        car->WatchPointer(reinterpret_cast<CEntity**>(&player->m_pVehicle));
        player->m_bInVehicle = 1;
        return car;
    }
    // A car with a driver (a civilian seated in it) on the mission.
    CCar* DrivenCar(const CVector& at, int8_t mission, bool law = false, int32_t model = kCarModel,
                    uint8_t creation = VEHICLE_CREATION_MISSION)
    {
        CCar* car = MakeCar(at, 0.0f, STATUS_PHYSICS, model, creation);
        CPed* driver = Civilian(at);
        // The car knows its driver and the driver knows the car, and the flag says that he is
        // inside. CrewTold reads the order from the car's side, so a missing link would look like
        // a crew that was not told.
        car->SetDriver(driver);
        driver->m_pVehicle = car;
        car->WatchPointer(reinterpret_cast<CEntity**>(&driver->m_pVehicle));
        driver->m_bInVehicle = 1;
        car->m_autoDriver.m_nMission = mission;
        // The law flag is left off by default, since law cars follow other limits for giving up a
        // chase and react to a wanted player by themselves.
        if (law)
            car->SetLawOfficerAboard(true);
        return car;
    }
    // Looks at the driver alone and is false for a car without one, so a car that has lost its
    // driver does not count as told.
    static bool CrewTold(const CCar* car) { return car->m_pDriver && car->m_pDriver->m_nObjective == OBJ_LEAVE_VEHICLE; }

    int w2 = 0, w = 0, j = 0, e = 0, n = 0, s = 0, h = 0;
};

// A cruising law car reacts in one of two ways: it joins the chase, or it stops at once and lets
// its crew out if it is already beside the player. The nearness is judged for x and y separately.
// The car at (-9, 9) is 12.7 away in a straight line and still stops, while the one at (-11, 0) is
// nearer and chases.
TEST_F(VehicleAITest, ALawCarAnswersAWantedPlayerByChasingOrStoppingBesideThem)
{
    struct Case
    {
        const char* what;
        int32_t level;
        CVector car;
        int8_t mission;
        int8_t expectedMission;
        uint8_t expectedStatus;
        bool crewOut;
    };
    // The player is on foot, so in the near case the crew does not have to wait for a vehicle to
    // stand for a while.
    const CVector player(0.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"far at level 1: the intercept", 1, CVector(-40.0f, 0.0f, 0.5f), MISSION_CRUISE, MISSION_PLAYER_INTERCEPT_ROUTE,
         STATUS_PHYSICS, false},
        {"within 10 in x and y: stops", 1, CVector(-9.0f, 9.0f, 0.5f), MISSION_CRUISE, MISSION_NONE, STATUS_PHYSICS, true},
        {"within 10 on another mission: left alone", 1, CVector(-9.0f, 9.0f, 0.5f), MISSION_NONE, MISSION_NONE,
         STATUS_SIMPLE, false},
        {"11 away in x only: chases", 1, CVector(-11.0f, 0.0f, 0.5f), MISSION_CRUISE, MISSION_PLAYER_INTERCEPT_ROUTE,
         STATUS_PHYSICS, false},
        {"not wanted", 0, CVector(-40.0f, 0.0f, 0.5f), MISSION_CRUISE, MISSION_CRUISE, STATUS_SIMPLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WantedPlayer(player, c.level);
        CCar* car = DrivenCar(c.car, c.mission, true);
        // The car starts in the simple state so that the change to physics, which a chase needs,
        // can be seen. A car that is left alone must still be simple afterwards.
        car->status = STATUS_SIMPLE;
        // A value that no reaction produces, so that both 25 for the chase and 0 for the stop are
        // changes.
        car->m_autoDriver.m_nCruiseSpeed = 10;
        car->m_bSirenOrAlarm = 1;
        CVehicleAI::UpdateMission(car);
        const CAutoDriver& driver = car->m_autoDriver;
        EXPECT_EQ(driver.m_nMission, c.expectedMission);
        EXPECT_EQ(car->status, c.expectedStatus);
        EXPECT_EQ(CrewTold(car), c.crewOut);
        if (c.expectedMission == MISSION_PLAYER_INTERCEPT_ROUTE) {
            // This is the law speed for level 1, the same 25 that the speed table test expects.
            EXPECT_EQ(driver.m_nCruiseSpeed, 25);
            EXPECT_EQ(driver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
        }
        if (c.crewOut) {
            EXPECT_EQ(driver.m_nCruiseSpeed, 0);
            EXPECT_EQ(car->m_bSirenOrAlarm, 0) << "below level 2 the siren goes off";
        }
    }
}

// There are three separate reasons for giving up. One bit of the record calls off every chaser,
// the other only law cars, and a level of 0 ends the chase for law cars but not for other cars,
// which may be after the player for reasons of their own.
TEST_F(VehicleAITest, AChaseIsGivenUpByTheWantedRecordsBitsAndByALawCarWhenThePlayerIsNotWanted)
{
    struct Case
    {
        bool law;
        int32_t level;
        uint8_t flags;
        bool givesUp;
    };
    const Case cases[] = {
        {false, 3, CWantedLevel::kPoliceIgnoreSafeMode, true},   // bit 1: every car
        {true, 3, CWantedLevel::kPoliceIgnoreSafeMode, true},
        {false, 3, CWantedLevel::kPoliceIgnoreByScript, false},  // bit 0: law cars only
        {true, 3, CWantedLevel::kPoliceIgnoreByScript, true},
        {true, 0, 0, true},
        {false, 0, 0, false},
        {true, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "law " << c.law << " level " << c.level << " flags " << int(c.flags));
        // The player is 40 away in both x and y, 56.6 in a straight line. A chase that goes on
        // therefore stays in its route form and does not close in, which would change the mission
        // as well.
        WantedPlayer(CVector(0.0f, 40.0f, 0.0f), c.level, c.flags);
        CCar* car = DrivenCar(CVector(-40.0f, 0.0f, 0.5f), MISSION_PLAYER_SIDESWIPE_ROUTE, c.law);
        car->matrix.SetRotateZ(-1.5708f);
        // The position is written again after the rotation, so the test does not depend on what
        // SetRotateZ leaves in it.
        car->matrix.position = CVector(-40.0f, 0.0f, 0.5f);
        car->m_bSirenOrAlarm = 1;
        CVehicleAI::UpdateMission(car);
        const CAutoDriver& driver = car->m_autoDriver;
        EXPECT_EQ(driver.m_nMission, c.givesUp ? MISSION_CRUISE : MISSION_PLAYER_SIDESWIPE_ROUTE);
        if (c.givesUp) {
            // A car that goes back to cruising has to fit into the road graph again. Facing east
            // at x = -40 it must pick the link to W with J ahead, and not the same road in the
            // opposite direction.
            EXPECT_EQ(car->m_bSirenOrAlarm, 0);
            EXPECT_EQ(driver.m_nAtNode, w) << "back on the road it stands on, the way it faces";
            EXPECT_EQ(driver.m_nAheadNode, j);
        }
    }
}

// Both changes between the close and the far form are tested. The close form is left beyond 50 by
// law cars and beyond 35 by others, so at 40 only the second kind falls back. If no route can be
// found the car keeps heading straight for the player, as a route mission without a route would
// leave it with nothing to follow.
TEST_F(VehicleAITest, ACloseChaseFallsBackToTheRouteOnlyWhenARouteIsFound)
{
    struct Case
    {
        const char* what;
        CVector player;
        bool law;
        int8_t mission, expected;
    };
    const Case cases[] = {
        {"beyond 50: routed", CVector(0.0f, 45.0f, 0.0f), true, MISSION_PLAYER_SIDESWIPE_DIRECT,
         MISSION_PLAYER_SIDESWIPE_ROUTE},
        {"beyond 50, no route there", CVector(300.0f, 290.0f, 0.0f), true, MISSION_PLAYER_SIDESWIPE_DIRECT,
         MISSION_PLAYER_SIDESWIPE_DIRECT},
        {"40 away: a law car keeps on", CVector(-5.0f, 0.0f, 0.0f), true, MISSION_PLAYER_SIDESWIPE_DIRECT,
         MISSION_PLAYER_SIDESWIPE_DIRECT},
        {"40 away: another car gives up at 35", CVector(-5.0f, 0.0f, 0.0f), false, MISSION_PLAYER_SIDESWIPE_DIRECT,
         MISSION_PLAYER_SIDESWIPE_ROUTE},
        {"the intercept routed", CVector(0.0f, 45.0f, 0.0f), true, MISSION_PLAYER_INTERCEPT_DIRECT,
         MISSION_PLAYER_INTERCEPT_ROUTE},
        {"the far sideswipe closes in", CVector(-20.0f, 0.0f, 0.0f), false, MISSION_PLAYER_SIDESWIPE_ROUTE,
         MISSION_PLAYER_SIDESWIPE_DIRECT},
        {"the far intercept closes in", CVector(-20.0f, 0.0f, 0.0f), false, MISSION_PLAYER_INTERCEPT_ROUTE,
         MISSION_PLAYER_INTERCEPT_DIRECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerPed* player = WantedPlayer(c.player, 3);
        // The player's car is moving, so no stopped time builds up that could send a law crew out.
        SeatPlayer(player, CVector(0.0f, 0.2f, 0.0f));
        // From x = -45 the player at -20 is 25 away, near enough to close in. The one at (0, 45)
        // is 63.6 away, and the one at -5 is 40 away.
        CCar* car = DrivenCar(CVector(-45.0f, 0.0f, 0.5f), c.mission, c.law, kSirenModel);
        // The route search begins at the road piece the car last drove on, so it is set here as if
        // the car had just crossed W2.
        car->lastCarTreadable = mPieces[size_t(w2)];
        // The siren starts out opposite to what is expected: off where closing in must switch it
        // on, on where falling back must switch it off.
        car->m_bSirenOrAlarm = c.mission == MISSION_PLAYER_SIDESWIPE_ROUTE ? 0 : 1;
        // An arbitrary count, there to show that the horn is silenced together with the siren.
        car->m_nHornFrames = 9;
        CVehicleAI::UpdateMission(car);
        EXPECT_EQ(car->m_autoDriver.m_nMission, c.expected);
        // True only for a change from the close form to the route. The two closing-in rows also
        // change their mission, but must not lose siren and horn by it.
        const bool routed = c.mission != c.expected && c.mission != MISSION_PLAYER_SIDESWIPE_ROUTE &&
                            c.mission != MISSION_PLAYER_INTERCEPT_ROUTE;
        if (routed) {
            EXPECT_EQ(car->m_bSirenOrAlarm, 0);
            EXPECT_EQ(car->m_nHornFrames, 0);
        }
        if (c.expected == MISSION_PLAYER_SIDESWIPE_DIRECT && c.mission == MISSION_PLAYER_SIDESWIPE_ROUTE) {
            EXPECT_EQ(car->m_bSirenOrAlarm, 1) << "the siren model's siren comes on";
        }
    }
}

// While a law car is near a player whose vehicle stands, each frame adds its time to a counter,
// and past 2500 ms the crew is told to get out. At 16 ms a frame, 156 frames make 2496, which is
// not enough, and the 157th makes 2512. A player on foot or in an overturned vehicle is dealt with
// at once.
TEST_F(VehicleAITest, ALawCrewGetsOutOnceThePlayersVehicleHasStoodForLongEnough)
{
    CPlayerPed* player = WantedPlayer(CVector(0.0f, 0.0f, 0.0f), 3);
    CCar* playerCar = SeatPlayer(player);
    // At 8.0 the car is within the 10 at which a crew may get out. The later row at 11 shows the
    // other side.
    CCar* car = DrivenCar(CVector(-8.0f, 0.0f, 0.5f), MISSION_PLAYER_SIDESWIPE_DIRECT, true);
    int frames = 0;
    // The cap lets a rule that does not fire end in a failed check instead of an endless loop.
    while (!CrewTold(car) && frames < 400) {
        frames++;
        CVehicleAI::UpdateMission(car);
    }
    // 16 ms a frame at a time step of 1: past 2500 after 157 frames.
    EXPECT_EQ(frames, 157);
    // Mission and cruise speed are dropped with the order, so the empty car does not continue the
    // chase.
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_NONE);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 0);

    // The stopped time stops at its largest value rather than wrapping round.
    car->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_DIRECT;
    // One more frame would make 65530 + 16 = 65546, beyond the 16 bits of the counter. Wrapped it
    // would be 10, and a player who had stood for a minute would seem to have just stopped.
    car->m_nPlayerStoppedTime = 65530;
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_nPlayerStoppedTime, 65535);
    // A moving player sets it back.
    playerCar->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
    // The frame before ended with the crew getting out and the mission gone, so the chase has to
    // be set again for the counter to be looked at.
    car->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_DIRECT;
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_nPlayerStoppedTime, 0);

    // These rows run a single frame with new cars, whose stopped time has had no chance to build
    // up. A crew that gets out does so because of the player's state alone.
    struct Case
    {
        const char* what;
        bool onFoot, upsideDown;
        int32_t model;
        uint16_t seed;
        float distance;
        bool crewOut;
    };
    const Case cases[] = {
        {"on foot", true, false, kCarModel, 5, 8.0f, true},
        {"overturned", false, true, kCarModel, 5, 8.0f, true},
        {"driving", false, false, kCarModel, 5, 8.0f, false},
        {"on foot but 11 away", true, false, kCarModel, 5, 11.0f, false},
        {"a barracks keeps its crew", true, false, kBarracksModel, 10000, 8.0f, false},
        {"unless its seed is above 10000", true, false, kBarracksModel, 10001, 8.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerPed* ped = WantedPlayer(CVector(0.0f, 0.0f, 0.0f), 3);
        if (!c.onFoot) {
            // The speed of 0.3 rules out a stopped vehicle, so in the overturned row it is the
            // attitude that sends the crew out.
            CCar* driven = SeatPlayer(ped, CVector(0.0f, 0.3f, 0.0f));
            if (c.upsideDown)
                driven->matrix.SetRotateY(3.1416f);
        }
        CCar* law = DrivenCar(CVector(-c.distance, 0.0f, 0.5f), MISSION_PLAYER_SIDESWIPE_DIRECT, true, c.model);
        // Only the barracks rows depend on the seed. 10000 keeps the crew in and 10001 lets it
        // out, so the limit itself still counts as staying.
        law->randomSeed = c.seed;
        CVehicleAI::UpdateMission(law);
        EXPECT_EQ(CrewTold(law), c.crewOut);
    }
}

// A trip goes through up to two forms. The route form leads to the neighbourhood, and between 21
// and 19 from the goal it hands over to the direct form. The plain direct form is done at 4.0,
// while the precise one is not at 2.0 but is at 0.9. An ambulance within 10 begins its arrival
// instead of driving on to the very point.
TEST_F(VehicleAITest, TheCoordinateAndEmergencyMissionsEndAtTheirPlaces)
{
    // The player is not wanted and stands 40 above the roads, so none of the rules about chases or
    // the player's nearness come into play.
    WantedPlayer(CVector(0.0f, 0.0f, 40.0f), 0);
    struct Case
    {
        const char* what;
        int8_t mission;
        float distance;
        bool ambulance;
        int8_t expected;
    };
    const Case cases[] = {
        {"the route ends near", MISSION_GOTO_ROUTE, 19.0f, false, MISSION_GOTO_DIRECT},
        {"not yet", MISSION_GOTO_ROUTE, 21.0f, false, MISSION_GOTO_ROUTE},
        {"there", MISSION_GOTO_DIRECT, 4.0f, false, MISSION_NONE},
        {"an ambulance there", MISSION_GOTO_DIRECT, 4.0f, true, MISSION_NONE},
        {"an ambulance arriving", MISSION_GOTO_DIRECT, 10.0f, true, MISSION_EMERGENCY_ARRIVING},
        {"precise: not at 2", MISSION_GOTO_PRECISE_DIRECT, 2.0f, false, MISSION_GOTO_PRECISE_DIRECT},
        {"precise: at 0.9", MISSION_GOTO_PRECISE_DIRECT, 0.9f, false, MISSION_NONE},
        {"precise route ends near", MISSION_GOTO_PRECISE_ROUTE, 19.0f, false, MISSION_GOTO_PRECISE_DIRECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = DrivenCar(CVector(-20.0f, 0.0f, 0.5f), c.mission);
        car->m_autoDriver.m_vecDestination = CVector(-20.0f + c.distance, 0.0f, 0.0f);
        // An action is planted so that the end of the trip can be seen to cancel it. Left running,
        // it would back the car away from the place it has just reached.
        car->m_autoDriver.m_nTempAction = TEMPACT_REVERSE;
        car->m_bAmbulanceOnDuty = c.ambulance;
        // The count is raised together with the flag, so that a car which goes off duty takes back
        // something that was added. The bool adds 1 or 0.
        CTraffic::ambulancesOnDuty += c.ambulance;
        CVehicleAI::UpdateMission(car);
        EXPECT_EQ(car->m_autoDriver.m_nMission, c.expected);
        if (c.expected == MISSION_NONE) {
            EXPECT_EQ(car->m_autoDriver.m_nTempAction, TEMPACT_NONE);
        }
    }

    // Far from its destination a direct car plans a route again every eighth frame.
    CCar* car = DrivenCar(CVector(-45.0f, 0.0f, 0.5f), MISSION_GOTO_DIRECT);
    // The route starts from this piece, which is why the car is at W2 once the plan has succeeded.
    car->lastCarTreadable = mPieces[size_t(w2)];
    car->m_autoDriver.m_vecDestination = CVector(40.0f, 0.0f, 0.0f);
    // Frame 9 is not a multiple of 8, so no search is made and the car keeps to its direct way.
    // Frame 16 is one. Planning on a share of the frames keeps a costly search from running all
    // the time.
    CTimer::frameCounter = 9;
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_GOTO_DIRECT);
    CTimer::frameCounter = 16;
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_GOTO_ROUTE);
    EXPECT_EQ(car->m_autoDriver.m_nAtNode, w2);
    car->m_autoDriver.m_nMission = MISSION_GOTO_DIRECT;
    car->m_autoDriver.m_vecDestination = CVector(300.0f, 300.0f, 0.0f);  // H: no road
    // The counter still stands at 16, so the search does run. It finds no road to H and the direct
    // mission stays.
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_GOTO_DIRECT);
}

// Once it stands at its call the vehicle looks for work: an injured ped for an ambulance, a fire
// for a fire engine. If it finds some the crew gets out, and if not the vehicle gives up its duty
// and cruises on. A speed of 0.02 still counts as rolling, and then the search is not made.
TEST_F(VehicleAITest, AnEmergencyVehicleAtItsCallFindsItsWorkOrGoesBackToTraffic)
{
    WantedPlayer(CVector(0.0f, 0.0f, 40.0f), 0);
    CPed* body = Civilian(CVector(-10.0f, 5.0f, 0.0f));
    body->m_fHealth = 0.0f;
    struct Case
    {
        const char* what;
        bool ambulance, body, fire;
        CVector speed;
        int8_t expected;
    };
    const Case cases[] = {
        {"an ambulance by a body", true, true, false, CVector(), MISSION_EMERGENCY_ON_SCENE},
        {"an ambulance with no body near", true, false, false, CVector(), MISSION_CRUISE},
        {"a fire engine by a fire", false, false, true, CVector(), MISSION_EMERGENCY_ON_SCENE},
        {"a fire engine by no fire", false, false, false, CVector(), MISSION_CRUISE},
        {"still rolling", true, true, false, CVector(0.02f, 0.0f, 0.0f), MISSION_EMERGENCY_ARRIVING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied for each row. A body or fire from the row before would otherwise
        // give work to a vehicle that should find none.
        CInjuredPeds::Init();
        CFires::Shutdown();
        CFires::Init();
        if (c.body)
            CInjuredPeds::entries[3].m_pPed = body;
        if (c.fire)
            CFires::StartFire(-5.0f, 10.0f, 0.0f, 0.8f, 1);
        // The ambulance model is used for the fire engine as well: what the vehicle looks for
        // follows from its duty flag and not from its model.
        CCar* car = DrivenCar(CVector(-20.0f, 0.0f, 0.5f), MISSION_EMERGENCY_ARRIVING, false, kAmbulanceModel);
        car->moveSpeed = c.speed;
        car->m_bAmbulanceOnDuty = c.ambulance;
        car->m_bFireTruckOnDuty = !c.ambulance;
        // Both counts start at 1 although one vehicle is on duty. Going back to traffic must lower
        // exactly one of them, which leaves a sum of 1.
        CTraffic::ambulancesOnDuty = 1;
        CTraffic::fireEnginesOnDuty = 1;
        CVehicleAI::UpdateMission(car);
        const CAutoDriver& driver = car->m_autoDriver;
        EXPECT_EQ(driver.m_nMission, c.expected);
        EXPECT_EQ(CrewTold(car), c.expected == MISSION_EMERGENCY_ON_SCENE);
        if (c.expected == MISSION_CRUISE) {
            EXPECT_EQ(driver.m_nCruiseSpeed, 17);
            EXPECT_FALSE(car->m_bAmbulanceOnDuty || car->m_bFireTruckOnDuty);
            EXPECT_EQ(CTraffic::ambulancesOnDuty + CTraffic::fireEnginesOnDuty, 1);
            // The vehicle left the road graph while it drove to its call, so its nodes have to
            // describe an existing link again before it can follow the road.
            EXPECT_TRUE(CTraffic::FitsRoadGraph(driver));
        }
        // The entry points to the body, so it is dropped before the next row and before the test's
        // peds are taken down.
        CInjuredPeds::Init();
    }
}

// Two remedies for cars that are stuck. The first needs a recent collision and a time without
// progress, and it depends on who made the car and how it drives: cruising traffic and careful
// drivers just wait. The second takes care of traffic that has stood for 30 seconds, without
// asking for a collision, and frees only some of the cars so that a jam does not start to reverse
// as a whole.
TEST_F(VehicleAITest, BlockedCarsBackOutButCruisingTrafficWaitsForTheThirtySecondRule)
{
    WantedPlayer(CVector(0.0f, 0.0f, 40.0f), 0);
    const uint32_t now = kNow;
    struct Case
    {
        const char* what;
        uint8_t creation;
        int8_t mission, style;
        // The style after the frame is part of the result. Traffic that had to back out goes on
        // avoiding obstacles, since slowing down behind the same one would get it stuck again, but
        // a mission car keeps the style it was given.
        int8_t expectedAction;
        uint32_t expectedEnd;
        int8_t expectedStyle;
    };
    const Case cases[] = {
        {"cruising traffic never backs out", VEHICLE_CREATION_TRAFFIC, MISSION_CRUISE, DRIVESTYLE_AVOID_TRAFFIC,
         TEMPACT_NONE, 0, DRIVESTYLE_AVOID_TRAFFIC},
        {"a parked car's cruise: 700 ms", VEHICLE_CREATION_PARKED, MISSION_CRUISE, DRIVESTYLE_SLOW_FOR_TRAFFIC,
         TEMPACT_REVERSE, now + 700, DRIVESTYLE_SLOW_FOR_TRAFFIC},
        {"a mission car: 1500 ms", VEHICLE_CREATION_MISSION, MISSION_CRUISE, DRIVESTYLE_SLOW_FOR_TRAFFIC,
         TEMPACT_REVERSE, now + 1500, DRIVESTYLE_SLOW_FOR_TRAFFIC},
        {"traffic on another mission avoids traffic after", VEHICLE_CREATION_TRAFFIC, MISSION_GOTO_DIRECT,
         DRIVESTYLE_SLOW_FOR_TRAFFIC, TEMPACT_REVERSE, now + 1500, DRIVESTYLE_AVOID_TRAFFIC},
        {"and keeps ploughing through", VEHICLE_CREATION_TRAFFIC, MISSION_GOTO_DIRECT, DRIVESTYLE_PLOUGH_THROUGH,
         TEMPACT_REVERSE, now + 1500, DRIVESTYLE_PLOUGH_THROUGH},
        {"a careful driver waits", VEHICLE_CREATION_MISSION, MISSION_GOTO_DIRECT, DRIVESTYLE_STOP_FOR_TRAFFIC,
         TEMPACT_NONE, 0, DRIVESTYLE_STOP_FOR_TRAFFIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = DrivenCar(CVector(-20.0f, 0.0f, 0.5f), c.mission, false, kCarModel, c.creation);
        CAutoDriver& driver = car->m_autoDriver;
        // The goal is 30 to the north, too far for the direct mission to end in this frame and
        // hide the action.
        driver.m_vecDestination = CVector(-20.0f, 30.0f, 0.0f);
        driver.m_nDriveStyle = c.style;
        driver.m_nCruiseSpeed = 10;
        driver.m_nBlockedSince = now - 2001;
        // Five seconds without moving is far below 30, and the seed of 1 is no multiple of 8, so
        // the second rule stays out of these rows.
        driver.m_nLastMovedTime = now - 5000;
        car->randomSeed = 1;
        car->lastContactTime = now - 100;  // still pushing against something
        CVehicleAI::UpdateMission(car);
        EXPECT_EQ(driver.m_nTempAction, c.expectedAction);
        if (c.expectedAction != TEMPACT_NONE) {
            EXPECT_EQ(driver.m_nTempActionEnd, c.expectedEnd);
            // The blocked time starts again with the action, so the car is given time to get free
            // before the next attempt.
            EXPECT_EQ(driver.m_nBlockedSince, now);
        }
        EXPECT_EQ(driver.m_nDriveStyle, c.expectedStyle);
    }

    // Without a collision in the last 500 ms a car does not count as blocked.
    CCar* unblocked = DrivenCar(CVector(-20.0f, 0.0f, 0.5f), MISSION_GOTO_DIRECT);
    unblocked->m_autoDriver.m_vecDestination = CVector(-20.0f, 30.0f, 0.0f);
    unblocked->m_autoDriver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
    unblocked->m_autoDriver.m_nBlockedSince = now - 2001;
    // One millisecond outside the 500. The car has been slow for as long as the others but has
    // nothing to push against, so its blocked time is moved to the present.
    unblocked->lastContactTime = now - 501;
    CVehicleAI::UpdateMission(unblocked);
    EXPECT_EQ(unblocked->m_autoDriver.m_nTempAction, TEMPACT_NONE);
    EXPECT_EQ(unblocked->m_autoDriver.m_nBlockedSince, now);

    // The 30-second rule frees one stopped cruising car in eight, in the frame it passes 30 s.
    struct Stop
    {
        uint16_t seed;
        uint32_t stoodFor, previousFrame;
        bool frees;
    };
    // The rule fires in the one frame that crosses the limit. With 30001 ms now and a frame of 20
    // ms, the car had stood 29981 ms a frame ago, so the limit lies between. At 30025 it had
    // already stood 30005 ms, and the moment has passed.
    const Stop stops[] = {
        {16, 30001, 20, true},
        {17, 30001, 20, false},   // not a multiple of 8
        {16, 30000, 20, false},   // not yet
        {16, 30025, 20, false},   // passed it a frame before
    };
    for (const Stop& c : stops) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " stood " << c.stoodFor);
        CCar* car = DrivenCar(CVector(-20.0f, 0.0f, 0.5f), MISSION_CRUISE, false, kCarModel, VEHICLE_CREATION_TRAFFIC);
        car->status = STATUS_SIMPLE;
        car->randomSeed = c.seed;
        // The length of the frame is the difference to this time, so it decides whether the limit
        // was crossed just now.
        CTimer::previousTimeInMilliseconds = now - c.previousFrame;
        car->m_autoDriver.m_nLastMovedTime = now - c.stoodFor;
        CVehicleAI::UpdateMission(car);
        // A simple car cannot carry out a reverse on its own wheels, so the freed car also changes
        // to physics.
        EXPECT_EQ(car->status == STATUS_PHYSICS, c.frees);
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, c.frees ? TEMPACT_REVERSE : TEMPACT_NONE);
        if (c.frees) {
            EXPECT_EQ(car->m_autoDriver.m_nTempActionEnd, now + 400);
            EXPECT_EQ(car->m_autoDriver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
            // Renewing this time gives the car a new 30 seconds before the rule can apply to it
            // again.
            EXPECT_EQ(car->m_autoDriver.m_nLastMovedTime, now);
        }
    }
}

// A chaser that is in front of a faster player would be rammed from behind, so it holds still for
// half a second. The first row meets the whole condition, and each of the others breaks one part
// of it: the distance, the side, the speed or the direction.
TEST_F(VehicleAITest, OverturnedCarsWaitAndChasersLetAFasterPlayerPast)
{
    CPlayerPed* player = WantedPlayer(CVector(0.0f, 0.0f, 0.0f), 3);
    // The player drives north at 0.5, so "ahead" means a greater y, and the speeds 0.2 and 0.6 are
    // slower and faster than the player.
    SeatPlayer(player, CVector(0.0f, 0.5f, 0.0f));
    struct Case
    {
        const char* what;
        CVector at, speed;
        int8_t expected;
    };
    const Case cases[] = {
        {"ahead, slower, same way", CVector(1.0f, 20.0f, 0.5f), CVector(0.0f, 0.2f, 0.0f), TEMPACT_WAIT},
        {"only 10 ahead", CVector(0.0f, 10.0f, 0.5f), CVector(0.0f, 0.2f, 0.0f), TEMPACT_NONE},
        {"behind", CVector(0.0f, -20.0f, 0.5f), CVector(0.0f, 0.2f, 0.0f), TEMPACT_NONE},
        {"faster", CVector(0.0f, 20.0f, 0.5f), CVector(0.0f, 0.6f, 0.0f), TEMPACT_NONE},
        {"off to the side", CVector(20.0f, 5.0f, 0.5f), CVector(0.0f, 0.2f, 0.0f), TEMPACT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = DrivenCar(c.at, MISSION_PLAYER_INTERCEPT_DIRECT, true);
        car->moveSpeed = c.speed;
        CVehicleAI::UpdateMission(car);
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, c.expected);
        if (c.expected == TEMPACT_WAIT) {
            EXPECT_EQ(car->m_autoDriver.m_nTempActionEnd, kNow + 500);
        }
    }
    CCar* car = DrivenCar(CVector(0.0f, -20.0f, 0.5f), MISSION_CRUISE);
    // The second rule is tried on a cruising car, behind the player, so the pause for a passing
    // player cannot be what makes it wait. Its end time of 1000 ms also differs from the other's
    // 500.
    car->matrix.SetRotateY(3.1416f);
    car->matrix.position = CVector(0.0f, -20.0f, 0.5f);
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_autoDriver.m_nTempAction, TEMPACT_WAIT);
    EXPECT_EQ(car->m_autoDriver.m_nTempActionEnd, kNow + 1000);
}

// The level indexes fixed tables for the kind of chase and for the speed. Values outside the
// tables, here 7 and -1, have to be caught and give no sideswipes and a speed of 0 instead of
// reading past the end.
TEST_F(VehicleAITest, ThePolicesChaseAndSpeedTables)
{
    CPlayerPed* player = WantedPlayer(CVector(0.0f, 0.0f, 0.0f), 0);
    // The share of sideswipes among 400 chases, by level.
    const struct
    {
        int32_t level;
        int sideswipes;  // of 400, expected
    } chases[] = {{0, 0}, {1, 0}, {2, 100}, {3, 200}, {4, 300}, {6, 300}, {7, 0}};
    for (const auto& c : chases) {
        SCOPED_TRACE(c.level);
        player->m_Wanted.level = c.level;
        int sideswipes = 0;
        for (int i = 0; i < 400; i++) {
            const int8_t mission = CVehicleAI::ChooseChaseMission();
            // A third kind of mission would be missing from the count without being noticed, so it
            // stops the test.
            ASSERT_TRUE(mission == MISSION_PLAYER_SIDESWIPE_ROUTE || mission == MISSION_PLAYER_INTERCEPT_ROUTE);
            sideswipes += mission == MISSION_PLAYER_SIDESWIPE_ROUTE;
        }
        // For 400 independent draws the spread is at most √(400 x 0.5 x 0.5) = 10. A tolerance of
        // 40 is four times that and still keeps the neighbouring shares, 100 apart, from being
        // confused.
        EXPECT_NEAR(sideswipes, c.sideswipes, 40);
    }

    CCar* car = MakeCar(CVector(-30.0f, 0.0f, 0.5f));
    // Levels 3..6: 60 x the top speed x the level's factor, truncated as the game works it out.
    const auto fast = [](float factor) { return int32_t(60.0f * kTopSpeed * factor); };
    const struct
    {
        int32_t level;
        int32_t speed;
    } speeds[] = {{1, 25}, {2, 34}, {3, fast(0.9f)}, {4, fast(1.2f)}, {5, fast(1.25f)}, {6, fast(1.3f)}, {7, 0}, {-1, 0}};
    for (const auto& c : speeds) {
        player->m_Wanted.level = c.level;
        EXPECT_EQ(CVehicleAI::GetLawCruiseSpeed(car), c.speed) << c.level;
    }
    player->m_Wanted.level = 0;
    std::set<int32_t> calm;
    // At level 0 the speed is drawn at random from four values. With 200 draws it is practically
    // certain that each of them turns up, so the set can be compared as a whole.
    for (int i = 0; i < 200; i++)
        calm.insert(CVehicleAI::GetLawCruiseSpeed(car));
    EXPECT_EQ(calm, (std::set<int32_t>{12, 13, 14, 15}));
    // A fast model's speed is held inside the cruise speed's byte.
    car->m_pHandling->m_transmission.m_fTopSpeed = 2.0f;
    // 60 x 2.0 x 1.3 = 156 does not fit a signed byte, and stored as it is it would become -100, a
    // car that wants to go backwards. The expected 127 is the largest value the field can hold.
    player->m_Wanted.level = 6;
    car->m_bLawOfficerAboard = true;
    car->m_autoDriver.m_nMission = MISSION_PLAYER_INTERCEPT_ROUTE;
    CVehicleAI::UpdateMission(car);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 127);
    car->m_bLawOfficerAboard = false;
    // The handling is reached through a pointer and may serve other cars, so its top speed is put
    // back before the rows below.
    car->m_pHandling->m_transmission.m_fTopSpeed = kTopSpeed;

    // Slowing by the 3D distance to the player at levels 1 and 2.
    CCar* playerCar = MakeCar(CVector(0.0f, 0.0f, 0.0f), 0.0f, STATUS_PLAYER);
    // The distances lie around the limits of 10, 20 and 40. At 39.9 a car after a player on foot
    // is slowed at level 1, while at exactly 40.0 it keeps the full 25. A player in a vehicle
    // slows the police less, as they would otherwise lose the chase.
    const struct
    {
        int32_t level;
        bool inVehicle;
        float distance;
        int8_t speed;
    } near[] = {
        {1, false, 9.9f, 5},  {1, false, 19.9f, 5},  {1, false, 39.9f, 13}, {1, false, 40.0f, 25},
        {1, true, 9.9f, 15},  {1, true, 19.9f, 22},  {1, true, 39.9f, 25},  {2, false, 30.0f, 18},
        {2, false, 50.0f, 34}, {2, true, 5.0f, 27},  {2, true, 15.0f, 30},  {2, true, 30.0f, 34},
        {3, true, 5.0f, 10}, // other levels leave the speed
    };
    for (const auto& c : near) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.inVehicle << " " << c.distance);
        player->m_Wanted.level = c.level;
        player->m_bInVehicle = c.inVehicle;
        player->m_pVehicle = c.inVehicle ? playerCar : nullptr;
        // The car hangs straight above the player by the row's distance. Measured flat the
        // distance would be 0 in each row, so the height has to count for the rows to differ.
        CCar* law = MakeCar(CVector(0.0f, 0.0f, c.distance));
        // A starting value of 10 shows in the last row that level 3 leaves the speed alone.
        law->m_autoDriver.m_nCruiseSpeed = 10;
        CVehicleAI::SetLawCruiseSpeedByDistance(law);
        EXPECT_EQ(law->m_autoDriver.m_nCruiseSpeed, c.speed);
    }
    // This pointer was set without WatchPointer, so it is taken back by hand before the cars go.
    player->m_bInVehicle = 0;
    player->m_pVehicle = nullptr;
}

// Cars that drive the same way swerve to the side they are already on, which opens the middle for
// the siren car. Cars that come towards it stop instead, because their swerve could take them into
// its path. A swerve needs the physics state, while a waiting car can stay simple.
TEST_F(VehicleAITest, ASirenMakesTheTrafficAheadGiveWay)
{
    WantedPlayer(CVector(0.0f, 0.0f, 40.0f), 0);
    CCar* siren = MakeCar(CVector(0.0f, -30.0f, 0.5f), 0.0f, STATUS_PHYSICS, kSirenModel);
    // From y = -30 a reach of 42.5 ends at 12.5, so the car at y = 13 is just out of it.
    siren->moveSpeed = CVector(0.0f, 0.5f, 0.0f);  // along +y: it reaches 42.5 ahead
    struct Case
    {
        const char* what;
        CVector at;
        float heading;
        CVector speed;
        bool law;
        int8_t expected;
        uint8_t status;
    };
    const Case cases[] = {
        {"ahead, same way, to the left", CVector(-1.0f, -10.0f, 0.5f), 0.0f, CVector(0.0f, 0.2f, 0.0f), false,
         TEMPACT_SWERVE_POS, STATUS_PHYSICS},
        {"ahead, same way, to the right", CVector(1.0f, 0.0f, 0.5f), 0.0f, CVector(0.0f, 0.2f, 0.0f), false,
         TEMPACT_SWERVE_NEG, STATUS_PHYSICS},
        {"coming the other way", CVector(-6.0f, 0.0f, 0.5f), 3.1416f, CVector(0.0f, -0.2f, 0.0f), false, TEMPACT_WAIT,
         STATUS_SIMPLE},
        {"behind", CVector(0.0f, -40.0f, 0.5f), 0.0f, CVector(0.0f, 0.2f, 0.0f), false, TEMPACT_NONE, STATUS_SIMPLE},
        {"beyond its reach", CVector(0.0f, 13.0f, 0.5f), 0.0f, CVector(0.0f, 0.2f, 0.0f), false, TEMPACT_NONE,
         STATUS_SIMPLE},
        {"a law car", CVector(1.0f, -5.0f, 0.5f), 0.0f, CVector(0.0f, 0.2f, 0.0f), true, TEMPACT_NONE, STATUS_SIMPLE},
        {"standing", CVector(1.0f, -5.0f, 0.5f), 0.0f, CVector(0.0f, 0.04f, 0.0f), false, TEMPACT_NONE, STATUS_SIMPLE},
    };
    // The cars of all rows are on the road at once, and one call has to sort them out. The index
    // links each car to its row afterwards.
    std::vector<CCar*> cars;
    for (const Case& c : cases) {
        CCar* car = MakeCar(c.at, c.heading, STATUS_SIMPLE, kCarModel, VEHICLE_CREATION_TRAFFIC);
        car->moveSpeed = c.speed;
        car->m_bLawOfficerAboard = c.law;
        cars.push_back(car);
    }
    CVehicleAI::MakeTrafficGiveWay(siren);
    for (size_t i = 0; i < cars.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(cars[i]->m_autoDriver.m_nTempAction, cases[i].expected);
        EXPECT_EQ(cars[i]->status, cases[i].status);
        if (cases[i].expected != TEMPACT_NONE) {
            EXPECT_EQ(cars[i]->m_autoDriver.m_nTempActionEnd, kNow + 2000);
        }
        // What the first call changed is undone, so that an action found after the second call
        // must come from it. With the law flag cleared, that car too would now be asked to give
        // way.
        cars[i]->m_bLawOfficerAboard = false;
        cars[i]->m_autoDriver.m_nTempAction = TEMPACT_NONE;
        cars[i]->status = STATUS_SIMPLE;
    }
    // A siren car slower than 0.1 clears nothing.
    siren->moveSpeed = CVector(0.0f, 0.09f, 0.0f);
    // The other cars are where they were and still moving, so the siren car's low speed is the one
    // reason for their being left alone.
    CVehicleAI::MakeTrafficGiveWay(siren);
    for (CCar* car : cars)
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, TEMPACT_NONE);
}

// The operations have to prepare everything the next frames rely on: the state, the speed, the
// style and the place in the road graph. They may be called again and again for a car that is
// already on its way, so a repeated call must not disturb a route that still serves.
TEST_F(VehicleAITest, MissionsStartedByScriptsAndPeds)
{
    WantedPlayer(CVector(0.0f, 0.0f, 40.0f), 0);
    CCar* car = MakeCar(CVector(-45.0f, 0.0f, 0.5f), -1.5708f, STATUS_SIMPLE);
    // Planning starts from the last road piece, so the node checked below is W2.
    car->lastCarTreadable = mPieces[size_t(w2)];
    car->m_autoDriver.m_nMission = MISSION_CRUISE;
    // An action left over from before would hold up the new mission, so starting one has to clear
    // it.
    car->m_autoDriver.m_nTempAction = TEMPACT_WAIT;
    const CVector east(40.0f, 0.0f, 0.0f);
    // The call returns the distance to the goal, here from x = -45 to 40. A caller can use it to
    // tell how far the car still has to go.
    EXPECT_NEAR(CVehicleAI::GoToCoordinates(car, east), 85.0f, 0.01f);
    // A reference, so the checks further down read the car's state after each later call and not a
    // copy from this point.
    const CAutoDriver& driver = car->m_autoDriver;
    EXPECT_EQ(driver.m_nMission, MISSION_GOTO_ROUTE);
    EXPECT_EQ(car->status, STATUS_PHYSICS);
    EXPECT_EQ(driver.m_nCruiseSpeed, 20);
    EXPECT_EQ(driver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
    EXPECT_EQ(driver.m_nTempAction, TEMPACT_NONE);
    EXPECT_EQ(driver.m_nAtNode, w2);
    // Already on its way: only a point moved by more than 2.0 in x or y is taken, and no new route.
    const int16_t route = driver.m_nRouteLength;
    // The point has moved 1.9 in x and in y, 2.7 in a straight line, and is still ignored: each
    // axis is compared with 2.0 by itself.
    CVehicleAI::GoToCoordinates(car, CVector(41.9f, 1.9f, 0.0f));
    EXPECT_EQ(driver.m_vecDestination, east);
    // A move of 2.1 in y alone is enough to be taken, but the planned route stays as it is.
    CVehicleAI::GoToCoordinates(car, CVector(40.0f, 2.1f, 0.0f));
    EXPECT_EQ(driver.m_vecDestination, CVector(40.0f, 2.1f, 0.0f));
    EXPECT_EQ(driver.m_nRouteLength, route);
    // Where no road leads, straight there.
    car->m_autoDriver.m_nMission = MISSION_CRUISE;
    CVehicleAI::GoToCoordinates(car, CVector(300.0f, 300.0f, 0.0f));
    EXPECT_EQ(driver.m_nMission, MISSION_GOTO_DIRECT);
    // A car that heads straight for its goal is on no link, and its node is set to 0.
    EXPECT_EQ(driver.m_nAtNode, 0);

    // The target missions: the target watched, the engine on, the cruise speed at least 6.
    CCar* target = MakeCar(CVector(0.0f, 20.0f, 0.5f));
    struct Case
    {
        bool b;
        // The expected mission is the route form. The check after UpdateMission counts on the
        // close form having the next higher number, so the order of the mission values matters
        // here.
        int8_t cruise, expectedCruise, mission;
    };
    for (const Case& c : {Case{false, 3, 6, MISSION_TARGET_RAM_ROUTE}, Case{true, 7, 7, MISSION_TARGET_INTERCEPT_ROUTE}}) {
        CCar* chaser = MakeCar(CVector(-20.0f, 0.0f, 0.5f), 0.0f, STATUS_PHYSICS);
        // The engine is off, as in a parked car that somebody has just got into, so that its being
        // switched on can be seen.
        chaser->m_bEngineOn = false;
        chaser->m_autoDriver.m_nCruiseSpeed = c.cruise;
        if (c.b)
            CVehicleAI::StartTargetMissionB(chaser, target);
        else
            CVehicleAI::StartTargetMissionA(chaser, target);
        EXPECT_EQ(chaser->m_autoDriver.m_nMission, c.mission);
        EXPECT_EQ(chaser->m_autoDriver.m_pTarget, target);
        EXPECT_TRUE(chaser->m_bEngineOn);
        // A speed of 3 is raised to 6, and 7 is kept: the 6 is a lower limit and not a fixed
        // value.
        EXPECT_EQ(chaser->m_autoDriver.m_nCruiseSpeed, c.expectedCruise);
        // Within 30 the close form; the target gone, no mission.
        CVehicleAI::UpdateMission(chaser);
        EXPECT_EQ(chaser->m_autoDriver.m_nMission, c.mission + 1);
        // The pointer is emptied by hand to stand for a target that has been removed. The chaser
        // must then end its mission before it uses the pointer.
        chaser->m_autoDriver.m_pTarget = nullptr;
        CVehicleAI::UpdateMission(chaser);
        EXPECT_EQ(chaser->m_autoDriver.m_nMission, MISSION_NONE);
    }
}

}  // namespace
