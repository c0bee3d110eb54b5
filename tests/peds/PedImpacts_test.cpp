// Peds struck by vehicles, peds running into peds and a ped climbing out of the water: the light
// and heavy hits of impulses 5, 8 and 20 from the front and the side, model 124, a reversing car,
// a car at rest, the player's light hits and the driving player's pad shake; the six rules of a
// bump as one table; a climb onto a quay. The cars are the ped car world's, 2.0 long each way of
// their centre, 1.0 wide each way and 1.0 high.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Pad.h"
#include "core/Random.h"
#include "gameplay/EventList.h"
#include "peds/PedCarWorld.h"
#include "peds/PedStats.h"
#include "render/WaterLevels.h"
#include "support/WaterLevelsWriter.h"

namespace {

using test::carworld::gLinks;
using test::carworld::kPi;
using test::carworld::kVehicleModel;

// SetUp gives this model the handling and collision shape of kVehicleModel, so only its number
// sets the two apart: at impulse 8 from the front the ordinary model knocks a ped over, while this
// one sweeps it away.
constexpr int32_t kHeavyModel = 124;
constexpr int32_t kQuayModel = 740;

// The generator seeded so that its next number has the low two bits given.
void NextRandomLowBits(int bits)
{
    // Seeds are tried from 1 upwards. The trial draw uses up the matching number, so the generator
    // is seeded again with the same seed before returning; otherwise the code under test would get
    // the number after it. The bits must be 0 to 3, as no other value can match and the loop would
    // not end. Call this right before the hit, because a draw in between would take the number.
    for (uint32_t seed = 1;; seed++) {
        SeedRandomNumber(seed);
        if ((GetRandomNumber() & 3) == bits) {
            SeedRandomNumber(seed);
            return;
        }
    }
}

// Adds the second vehicle model to the ped car world, along with helpers that put peds and cars
// into the world where the tests want them.
class PedImpactsTest : public test::PedCarWorld
{
protected:
    void SetUp() override
    {
        PedCarWorld::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a world that is only partly built.
        if (HasFatalFailure())
            return;
        CVehicleModelInfo* heavy = CModelInfoStore::AddVehicleModel(kHeavyModel);
        heavy->handlingId = test::carworld::kHandlingIndex;
        heavy->SetColModel(CModelInfoStore::GetModelInfo(kVehicleModel)->colModel, false);
    }
    void TearDown() override
    {
        // The pad is shared by the whole program, so a shake left by one test would still be there
        // when the next one looks.
        CPad::ForIndex(0)->ShakeDuration = 0;
        CPad::ForIndex(0)->ShakeFrequency = 0;
        CWaterLevels::Shutdown();
        PedCarWorld::TearDown();
    }

    CPed* Walker(const CVector& at, float heading = 0.0f)
    {
        CPed* ped = Civilian(at, heading);
        CWorld::AddEntity(ped);
        ped->matrix.UpdateRwMatrix();
        return ped;
    }
    // The position is set before AddEntity, so the car enters the world where it stands. No
    // heading is given: its front points along +y, and a speed with negative y makes it reverse.
    CCar* Moving(const CVector& at, const CVector& speed, int32_t model = kVehicleModel)
    {
        CCar* car = Keep(new CCar(model, VEHICLE_CREATION_TRAFFIC));
        car->matrix.GetPosition() = at;
        car->matrix.UpdateRwMatrix();
        car->moveSpeed = speed;
        // A fixed mass keeps the expected numbers independent of the handling data: the recoil
        // limit is 60 / 1500 = 0.04 and the pad strength comes to 120.
        car->mass = 1500.0f;
        CWorld::AddEntity(car);
        return car;
    }
};

// ---- vehicles -----------------------------------------------------------------------------------

TEST_F(PedImpactsTest, LightAndHeavyHitsByImpulseSideModelAndTheCarsWay)
{
    // The check on the heavy branch counts everything but the first two values as a heavy hit, so
    // a new light outcome has to be added to that condition as well.
    enum Outcome
    {
        Untouched,
        KnockedOver,  // the light branch: 30 damage, a fall, 0.75 of the car's speed
        Swept,        // 1000 damage, 0.9 of the car's speed across the ground
        Thrown,       // 1000 damage, up onto the car
        Rammed,       // 1000 damage, no speed given
        AtRest,       // 1000 damage and meant for the bonnet, but no speed to launch with
    };
    struct
    {
        const char* what;
        CVector pedAt;
        // With the car at y -2.5 and 2.0 long forward of its centre, its nose is 0.5 short of a
        // ped at the origin. For a side hit the ped is at x 1.5, which is 0.5 beyond the flank. At
        // y +2.5 with speed -0.3 the tail comes first.
        CVector carAt, carSpeed;
        int32_t model;
        float impulse;
        // From the front at impulse 20, 1 sweeps the ped and 0 throws it. The side hit and model
        // 124 also run with 0 and still sweep, so there the number does not lead to a throw.
        int lowBits;  // of the heavy branch's random number
        Outcome outcome;
    } const cases[] = {
        {"impulse 5 from the front", {0, 0, 1}, {0, -2.5f, 1}, {0, 0.3f, 0}, kVehicleModel, 5.0f, 0, Untouched},
        {"impulse 8 from the front", {0, 0, 1}, {0, -2.5f, 1}, {0, 0.3f, 0}, kVehicleModel, 8.0f, 0, KnockedOver},
        {"impulse 8 from the side", {1.5f, -2.5f, 1}, {0, -2.5f, 1}, {0.3f, 0, 0}, kVehicleModel, 8.0f, 0,
         KnockedOver},
        {"impulse 20 from the front, swept", {0, 0, 1}, {0, -2.5f, 1}, {0, 0.3f, 0}, kVehicleModel, 20.0f, 1, Swept},
        {"impulse 20 from the front, thrown", {0, 0, 1}, {0, -2.5f, 1}, {0, 0.3f, 0}, kVehicleModel, 20.0f, 0,
         Thrown},
        {"impulse 20 from the side, swept", {1.5f, -2.5f, 1}, {0, -2.5f, 1}, {0, 0.3f, 0}, kVehicleModel, 20.0f, 0,
         Swept},
        {"model 124 at impulse 8", {0, 0, 1}, {0, -2.5f, 1}, {0, 0.3f, 0}, kHeavyModel, 8.0f, 0, Swept},
        {"a reversing car", {0, 0, 1}, {0, 2.5f, 1}, {0, -0.3f, 0}, kVehicleModel, 20.0f, 0, Rammed},
        {"a car at rest throws nothing", {0, 0, 1}, {0, -2.5f, 1}, {0, 0, 0}, kVehicleModel, 20.0f, 0, AtRest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a run-over event left by an earlier heavy hit cannot
        // satisfy the search further down.
        CEventList::Initialise();
        CPed* ped = Walker(c.pedAt);
        ped->SetPedFlag(PEDFLAG_A0);
        CCar* car = Moving(c.carAt, c.carSpeed, c.model);
        // The driver stands well away from the hit and is no player. He is there because the heavy
        // cases expect an event for a ped run over by a driver.
        CPed* driver = Walker(CVector(20, 20, 1));
        car->SetDriver(driver);
        // Copied before the hit, because the hit may change the car's own speed while the ped's
        // expected speed is a share of the speed the car came with.
        const CVector carSpeed = car->moveSpeed;
        // Done after the ped, the car and the driver are made, so nothing drawn while making them
        // can use up the chosen number.
        NextRandomLowBits(c.lowBits);
        ped->HitByVehicle(car, c.impulse);

        const bool heavy = c.outcome != Untouched && c.outcome != KnockedOver;
        switch (c.outcome) {
        case Untouched:
            EXPECT_EQ(ped->m_fHealth, 100.0f);
            EXPECT_NE(ped->m_nPedState, PED_FALL);
            EXPECT_EQ(car->moveSpeed.y, carSpeed.y) << "the car is not pushed";
            break;
        case KnockedOver:
            EXPECT_EQ(ped->m_fHealth, 70.0f);
            EXPECT_EQ(ped->m_nPedState, PED_FALL);
            EXPECT_NEAR(ped->moveSpeed.x, 0.75f * carSpeed.x, 1e-5f);
            EXPECT_NEAR(ped->moveSpeed.y, 0.75f * carSpeed.y, 1e-5f);
            EXPECT_EQ(ped->moveSpeed.z, 0.0f);
            EXPECT_EQ(ped->m_pCollapseEntity, car);
            // The recoil is only bounded, not computed: at most 60 / 1500 = 0.04 against a speed
            // of 0.3, and more than nothing.
            EXPECT_LT((car->moveSpeed - carSpeed).Magnitude(), 60.0f / car->mass + 1e-5f);
            EXPECT_GT((car->moveSpeed - carSpeed).Magnitude(), 0.0f) << "the car is pushed back";
            break;
        case Swept:
            // Both axes follow the car's way, even for the ped hit at the flank: it gets 0.9 x 0.3
            // = 0.27 along y and nothing sideways.
            EXPECT_NEAR(ped->moveSpeed.x, 0.9f * carSpeed.x, 1e-5f);
            EXPECT_NEAR(ped->moveSpeed.y, 0.9f * carSpeed.y, 1e-5f);
            EXPECT_EQ(ped->moveSpeed.z, 0.0f);
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_H0));
            break;
        case Thrown: {
            // Onto a roof 1.0 above the ped over a bonnet 2.0 long at 0.3 a step.
            const float least = 1.5f * 1.0f / (2.0f / 0.3f);
            // Crossing the bonnet takes 2.0 / 0.3 = 6.67 steps. The least upward speed is 1.5 /
            // 6.67 = 0.225 and the most is (0.51 + 1.5) / 6.67, about 0.30, so the speed is
            // checked against a range.
            EXPECT_GE(ped->moveSpeed.z, least - 1e-5f);
            EXPECT_LE(ped->moveSpeed.z, (255 * 0.002f + 1.5f) / (2.0f / 0.3f) + 1e-5f);
            // The forward speed follows from the upward one and not from the car: 0.2 x 0.225 =
            // 0.045 at the least. That is far below the car's 0.3, so the car runs on under the
            // ped.
            EXPECT_NEAR(ped->moveSpeed.y, 0.2f * ped->moveSpeed.z, 1e-5f);
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_H0));
            break;
        }
        case Rammed:
        case AtRest:
            // Both outcomes leave the ped without speed, so the flag alone tells them apart: it is
            // set when the front hits and stays clear when the tail does.
            EXPECT_EQ(ped->moveSpeed.x, 0.0f);
            EXPECT_EQ(ped->moveSpeed.y, 0.0f);
            EXPECT_EQ(ped->moveSpeed.z, 0.0f);
            EXPECT_EQ(ped->TestPedFlag(PEDFLAG_H0), c.outcome == AtRest) << "thrown from the front or not";
            break;
        }
        if (heavy) {
            // 1000 damage against 100 health must end at exactly 0, not below it.
            EXPECT_EQ(ped->m_fHealth, 0.0f);
            EXPECT_EQ(ped->m_nPedState, PED_DYING);
            EXPECT_FALSE(ped->IsStanding());
            int32_t event = -1;
            EXPECT_TRUE(CEventList::FindEventOfType(EVENT_RUN_OVER_PED, event)) << "the driver ran the ped over";
            // For a car at rest the crossing time would be 2.0 / 0, and an infinite or NaN speed
            // from such a division fails here.
            EXPECT_TRUE(std::isfinite(ped->moveSpeed.Magnitude()));
        }
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(car);
        CWorld::RemoveEntity(driver);
    }
}

TEST_F(PedImpactsTest, TheDyingRememberTheCarAndThePlayerOnlyTakesLightHits)
{
    CCar* car = Moving(CVector(0, -2.5f, 1), CVector(0, 0.3f, 0));
    CPed* dying = Walker(CVector(0, 0, 1));
    dying->SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    // Read after SetDying, so that only a change made by the hit itself counts. The impulse of 50
    // is far above what kills a healthy ped.
    const float health = dying->m_fHealth;
    dying->HitByVehicle(car, 50.0f);
    EXPECT_EQ(dying->m_fHealth, health) << "not hurt again";
    EXPECT_EQ(dying->m_pCollapseEntity, car);
    // The player is placed on the same spot next, so the dying ped has to leave the world first.
    CWorld::RemoveEntity(dying);

    CPlayerPed* player = Player(CVector(0, 0, 1));
    CWorld::AddEntity(player);
    // A civilian already falls at impulse 8, so 9.0 shows that the player has a higher limit of
    // its own.
    player->HitByVehicle(car, 9.0f);
    EXPECT_EQ(player->m_fHealth, 100.0f) << "the player stands up to 10.0";
    // Low bits of 0 would throw a civilian hit from the front, which makes this the draw that
    // could show a player being thrown by mistake.
    NextRandomLowBits(0);
    player->HitByVehicle(car, 40.0f);
    EXPECT_EQ(player->m_nPedState, PED_FALL) << "knocked over, never thrown";
    // The light branch's 30 damage is scaled by 0.33 for the player: 30 x 0.33 = 9.9, which leaves
    // 90.1.
    EXPECT_NEAR(player->m_fHealth, 100.0f - 30.0f * 0.33f, 1e-3f);
    EXPECT_FALSE(player->TestPedFlag(PEDFLAG_H0));
    EXPECT_EQ(player->m_pCollapseEntity, nullptr) << "the player remembers only a car that pins it";
    EXPECT_EQ(player->moveSpeed.z, 0.0f);
}

TEST_F(PedImpactsTest, TheDrivingPlayersPadShakesByTheCarsSpeedAndMass)
{
    struct
    {
        float mass;
        int16_t duration;
        // For mass 1500 the sum is 30 x 1.333 + 80 = 120. For mass 100 it is 30 x 20 + 80 = 680,
        // which would not fit a uint8_t, so the limit of 250 has to apply before the value is
        // stored.
        uint8_t strength;
    } const cases[] = {
        {1500.0f, 333, 120},  // 100 x 0.3 x 2000 / 1500 + 80
        {100.0f, 160, 250},   // held to 250
        {0.0f, 0, 0},         // no mass, no shake
    };
    CPadLinks links = CPad::GetLinks();
    // The links are shared by all tests, so the whole set is kept and put back at the end.
    const CPadLinks before = links;
    links.mayVibrate = [] { return true; };
    CPad::SetLinks(links);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mass);
        // The case without mass expects the pad to be left alone, so the 160 and 250 of the case
        // before it must not linger.
        CPad::ForIndex(0)->ShakeDuration = 0;
        CPad::ForIndex(0)->ShakeFrequency = 0;
        CCar* car = Moving(CVector(0, -2.5f, 1), CVector(0, 0.3f, 0));
        car->mass = c.mass;
        CPlayerPed* player = SeatAtWheel(Player(CVector(0, -2.5f, 1)), car);
        // The shake is for the player's own car, so the case is pointless unless the seating has
        // worked.
        ASSERT_EQ(GetPlayerVehicle(), car);
        CPed* ped = Walker(CVector(0, 0, 1));
        ped->HitByVehicle(car, 20.0f);
        EXPECT_EQ(CPad::ForIndex(0)->ShakeDuration, c.duration);
        EXPECT_EQ(CPad::ForIndex(0)->ShakeFrequency, c.strength);
        // The recoil is divided by the mass, and with a mass of 0 it must not turn the car's speed
        // infinite or NaN.
        EXPECT_TRUE(std::isfinite(car->moveSpeed.Magnitude()));
        // The seat is undone from both ends, so that neither the car nor the player still points
        // at the other when the next case makes a new pair.
        car->SetDriver(nullptr);
        player->m_bInVehicle = 0;
        player->m_pVehicle = nullptr;
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(car);
    }
    CPad::SetLinks(before);
}

// ---- peds ---------------------------------------------------------------------------------------

TEST_F(PedImpactsTest, TheSixRulesOfABump)
{
    enum Bumper
    {
        StandingCop,    // still, the other of its own type (no civilian) walking at it
        Runner,         // running, no objective
        GoingToOther,   // walking with objective 11 on the other
        GoingElsewhere, // walking with objective 11 on a third ped
        Walker_,        // walking, no objective
        MissionSeeker,  // a mission ped seeking a point
    };
    enum Result
    {
        Flees,
        StepsAside,
        OtherFalls,
        OtherJostled,
        Punches,
        OtherTurns,
        Attacks,
        WalksAround,
        OtherWaits,
        Nothing,
    };
    struct
    {
        const char* what;
        Bumper bumper;
        bool otherIsPlayerPhoning;
        bool otherFacing;
        bool otherMoving;
        // A higher number means a weaker ped here: the runner knocks the other over at 2.0 and
        // only jostles it at 1.0.
        float otherDefend;  // defend strength of the other's personality
        // The other's pair stays at 50 throughout and the bumper's moves around it. With a target
        // elsewhere, a temper of 60 punches the other and 40 turns it aside.
        uint8_t bumperFear, bumperTemper, otherFear, otherTemper;
        Result result;
    } const cases[] = {
        {"the player on the phone is fled", Walker_, true, true, false, 1.0f, 50, 50, 50, 50, Flees},
        {"a still cop steps aside for a cop walking at it", StandingCop, false, true, true, 1.0f, 50, 50, 50, 50,
         StepsAside},
        {"a still cop lets a cop walking away pass", StandingCop, false, false, true, 1.0f, 50, 50, 50, 50, Nothing},
        {"a runner knocks a frail ped over", Runner, false, true, false, 2.0f, 50, 50, 50, 50, OtherFalls},
        {"a runner jostles a sturdy ped", Runner, false, true, false, 1.0f, 50, 50, 50, 50, OtherJostled},
        {"its own target facing it: a step aside", GoingToOther, false, true, false, 1.0f, 50, 50, 50, 50,
         StepsAside},
        {"a fearful ped in the way is punched", GoingElsewhere, false, true, false, 1.0f, 50, 60, 50, 50, Punches},
        {"a bold ped in the way is turned aside", GoingElsewhere, false, true, false, 1.0f, 50, 40, 50, 50,
         OtherTurns},
        {"a hot-tempered walker attacks a still ped", Walker_, false, true, false, 1.0f, 40, 60, 50, 50, Attacks},
        {"a calm walker walks round a still ped", Walker_, false, true, false, 1.0f, 60, 40, 50, 50, WalksAround},
        {"a fearful walker steps aside for a walker", Walker_, false, true, true, 1.0f, 70, 40, 50, 50, StepsAside},
        {"a mission seeker nearer its point makes the other wait", MissionSeeker, false, true, true, 1.0f, 50, 50, 50,
         50, OtherWaits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The peds only point at these two, which end with each pass, so the pointers are set back
        // to the shared table before the pass is over.
        CPedStats bumperStats, otherStats;
        bumperStats.fear = c.bumperFear;
        bumperStats.temper = c.bumperTemper;
        otherStats.fear = c.otherFear;
        otherStats.temper = c.otherTemper;
        otherStats.defendStrength = c.otherDefend;

        CPed* ped = Walker(CVector(0, 0, 1));
        ped->m_pStats = &bumperStats;
        CPed* other = nullptr;
        if (c.otherIsPlayerPhoning) {
            other = Player(CVector(-0.3f, 0.8f, 1), kPi);
            CWorld::AddEntity(other);
            other->m_nPedState = PED_USE_PHONE;
        } else {
            // The bumper at the origin faces +y, so a heading of kPi looks back at it and 0 looks
            // away. The 0.3 off the line gives the bump a definite side, on which the expected
            // clips depend.
            other = Walker(CVector(-0.3f, 0.8f, 1), c.otherFacing ? kPi : 0.0f);
            other->m_pStats = &otherStats;
            other->m_nPedType = PEDTYPE_GANG1;  // no fight starts between two of one type
        }
        other->m_nGait = c.otherMoving ? GAIT_WALK : GAIT_STILL;
        // Holds for the bumpers that walk; StandingCop and Runner replace it below.
        ped->m_nGait = GAIT_WALK;
        CPed* third = nullptr;
        switch (c.bumper) {
        case StandingCop:
            ped->m_nPedType = other->m_nPedType = PEDTYPE_GANG2;
            ped->m_nGait = GAIT_STILL;
            break;
        case Runner:
            ped->m_nGait = GAIT_RUN;
            break;
        case GoingToOther:
            ped->m_nObjective = OBJ_GO_TO_PED;
            ped->Watch(ped->m_pObjectiveEntity, static_cast<CEntity*>(other));
            break;
        case GoingElsewhere:
            // At y 5 the third ped is beyond the other at y 0.8, which makes the other an obstacle
            // and not the goal.
            third = Walker(CVector(0, 5, 1));
            ped->m_nObjective = OBJ_GO_TO_PED;
            ped->Watch(ped->m_pObjectiveEntity, static_cast<CEntity*>(third));
            break;
        case Walker_:
            break;
        case MissionSeeker:
            ped->m_nCreator = other->m_nCreator = PED_CREATOR_MISSION;
            // The bumper is 3.0 from the point and the other about 3.8, so the bumper is the one
            // to go first.
            ped->SetSeekPosition(CVector(0, -3, 1), 0.5f);  // nearer to it than to the other
            ASSERT_EQ(ped->m_nPedState, PED_SEEK_POS);
            break;
        }
        const float otherHeading = other->m_fHeading;
        // Only the bumper's side is run and the world takes no step, so whatever changes on the
        // other ped comes from this one call.
        ped->ReactToPedCollision(other);

        switch (c.result) {
        case Flees:
            EXPECT_EQ(ped->m_nPedState, PED_FLEE_ENTITY);
            EXPECT_EQ(ped->m_pFleeEntity, other);
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D5));
            EXPECT_EQ(ped->m_nGait, GAIT_WALK);
            break;
        case StepsAside:
            EXPECT_EQ(ped->m_nPedState, PED_EVADE_STEP);
            break;
        case OtherFalls:
            EXPECT_EQ(other->m_nPedState, PED_FALL);
            EXPECT_NE(Clip(other, CLIP_KO_SPIN_R), nullptr) << "facing, on its right side";
            EXPECT_GT(ped->moveSpeed.z, 0.0f) << "the runner is pushed";
            break;
        case OtherJostled:
            EXPECT_NE(other->m_nPedState, PED_FALL);
            EXPECT_NE(Clip(other, CLIP_HIT_L), nullptr);
            EXPECT_EQ(other->m_nStateTimer, CTimer::timeInMilliseconds + 1000);
            // The clock does not advance between the call and the check, so the time can be
            // compared exactly.
            break;
        case Punches:
            EXPECT_NE(Clip(ped, CLIP_FIGHTPPUNCH), nullptr);
            EXPECT_EQ(other->m_nPedState, PED_FIST_FIGHT) << "the other takes the blow";
            break;
        case OtherTurns:
            EXPECT_NE(other->m_fHeading, otherHeading);
            EXPECT_EQ(Clip(ped, CLIP_FIGHTPPUNCH), nullptr);
            break;
        case Attacks:
            EXPECT_TRUE(ped->m_nPedState == PED_ATTACK || ped->m_nPedState == PED_FIST_FIGHT) << ped->m_nPedState;
            break;
        case WalksAround:
            EXPECT_NE(ped->m_nPedState, PED_FIST_FIGHT);
            // The wait varies from 250 up to just under 450 milliseconds, so a range is tested.
            EXPECT_GE(ped->m_nStateTimer, CTimer::timeInMilliseconds + 250);
            EXPECT_LT(ped->m_nStateTimer, CTimer::timeInMilliseconds + 450);
            break;
        case OtherWaits:
            EXPECT_EQ(other->m_nAmbientAction, 3);
            EXPECT_EQ(other->m_nStateTimer, CTimer::timeInMilliseconds + 1000);
            EXPECT_EQ(ped->m_nAmbientAction, 0);
            break;
        case Nothing:
            EXPECT_EQ(ped->m_nPedState, PED_IDLE);
            break;
        }
        // Both peds outlive this pass only with a pointer to stats that last; the local ones are
        // about to go.
        ped->m_pStats = CPedStats::GetPedStats(0);
        other->m_pStats = CPedStats::GetPedStats(0);
        // Cleared in every pass, so that the player of the phone case is not taken for the current
        // player in later ones.
        gPlayers[FocusPlayerIndex].ped = nullptr;
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(other);
        if (third)
            CWorld::RemoveEntity(third);
    }
}

TEST_F(PedImpactsTest, ThePlayerLooksAtThePedItRanInto)
{
    CPlayerPed* player = Player(CVector(0, 0, 1));
    CWorld::AddEntity(player);
    player->m_nGait = GAIT_WALK;
    CPed* other = Walker(CVector(0, 0.8f, 1), kPi);
    other->m_nGait = GAIT_WALK;
    // The same call as for a civilian bumper, but here only the look is checked, with both walking
    // towards each other 0.8 apart.
    player->ReactToPedCollision(other);
    EXPECT_EQ(player->m_pLookEntity, other);
}

// ---- water --------------------------------------------------------------------------------------

TEST_F(PedImpactsTest, APedInTheWaterClimbsOntoAQuayWithinReach)
{
    // Water at 10.0 west of x 0; a quay east of it whose top stands at `top`.
    test::WaterLevelsWriter water;
    water.numHeights = 1;
    water.heights[0] = 10.0f;
    water.Fill(-2048.0f, -2048.0f, 0.0f, 2048.0f, 0);
    // The file has to be written before Initialise, which loads the levels from it. Its single
    // height, entry 0, is the one the Fill above refers to.
    mFolder.WriteFile("DATA/waterpro.dat", water.Bytes());
    CWaterLevels::Initialise();
    CColModel* col = DeclareBoxModel(kQuayModel, CVector(0, -10, 0), CVector(20, 10, 11));
    col->boxes = new CCollisionBox[1];
    // The box repeats the bounds, giving the quay a solid body whose top is at 11, which is 1.0
    // above the water. The array is left to the collision model, and the test does not free it.
    col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
    col->numBoxes = 1;
    CBuilding* quay = Keep(Add(new CBuilding(), kQuayModel, CVector()));

    // 2.0 west of the quay's edge and 0.5 below the surface.
    CPed* near = Walker(CVector(-2, 0, 9.5f));
    EXPECT_TRUE(near->ClimbOutOfWater());
    EXPECT_GT(near->matrix.GetPosition().x, 0.0f) << "on the quay";
    EXPECT_LE(near->matrix.GetPosition().x, 1.0f);
    // The top of the quay at 11.0 plus 0.8 for the height of the ped's position above the ground
    // it stands on.
    EXPECT_NEAR(near->matrix.GetPosition().z, 11.8f, 1e-3f);
    EXPECT_TRUE(near->TestPedFlag(PEDFLAG_A0));
    EXPECT_TRUE(near->TestPedFlag(PEDFLAG_A1));

    // At 20 from the edge the quay is out of reach, and a climb that fails must leave the ped
    // where it was.
    CPed* far = Walker(CVector(-20, 0, 9.5f));
    EXPECT_FALSE(far->ClimbOutOfWater());
    EXPECT_EQ(far->matrix.GetPosition().x, -20.0f);
    CWorld::RemoveEntity(quay);
}

}  // namespace
