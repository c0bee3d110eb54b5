// How peds answer guns, blows and events: the range of being aimed at, cowering, the police
// raising the level and ducking, hands up with the money dropped, fleeing or fighting back by
// fear and temper, followers joining their leader's fight, friends warned on foot and in their
// cars, and the event-watching state walked to and run to its end for each kind of event.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "anim/ClipIds.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "gameplay/Pickups.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/HandlingTable.h"

namespace {

// The two model indices are registered in SetUp, and the tests make their cars and look for money
// through them. They need only be distinct from each other and from the models the base fixture
// declares.
constexpr int32_t kCarModel = 702;
constexpr int32_t kMoneyModel = 915;

// The random sequence arranged so that, after `skip` numbers, the next one is `value`: the state
// is wound back through the inverse of the sequence's step.
void ArrangeRandom(int skip, int value)
{
    // Multiplier and increment must match those of the game's own generator, because the state is
    // run backwards by hand here and forwards by the generator afterwards.
    constexpr uint32_t kMul = 214013u;
    constexpr uint32_t kAdd = 2531011u;
    uint32_t inverse = kMul;
    // Newton's iteration for the inverse modulo 2^32. An odd number is its own inverse in the
    // lowest 3 bits, and each round doubles the correct bits: 3, 6, 12, 24, then all 32, so five
    // rounds are enough. Unsigned wraparound does the modulo.
    for (int i = 0; i < 5; i++)
        inverse *= 2u - kMul * inverse;
    // The generator hands out the bits from 16 upwards, so a state with the value placed there
    // yields exactly that value; the low 16 bits do not matter and stay zero.
    uint32_t state = static_cast<uint32_t>(value) << 16;
    // One step back is needed even for a skip of 0, because the generator steps before it hands
    // out a number. With a skip of 1 the state goes back twice: the first draw is then some other
    // number and the second is the wanted value.
    for (int i = 0; i <= skip; i++)
        state = (state - kAdd) * inverse;
    SeedRandomNumber(state);
}

// Adds to the ped world a car model, a money model, an empty pickup table and personalities owned
// by the fixture. Tests that never call Frame leave the clock at kNow, which is why they can
// compare timers with kNow plus an exact span.
class PedReactionsTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // looked for here before anything is built on a world that is not there.
        if (HasFatalFailure())
            return;
        // Several tests seed the sequence themselves; the state is kept so that TearDown can hand
        // the next test the one it would otherwise have had.
        mOldRandom = GetRandomState();
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        DeclareSphereModel(kMoneyModel, 0.3f);
        // The same name goes to the model info and to the well-known table, so that game code
        // looking for the money model by name finds this sphere.
        CModelInfoStore::GetModelInfo(kMoneyModel)->SetName("Money");
        CWellKnownModels::MatchName("Money", kMoneyModel);
        CPickups::Init();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: pickups go while the world still exists, and the
        // world goes last.
        CPickups::Shutdown();
        SeedRandomNumber(mOldRandom);
        PedWorld::TearDown();
    }

    // A ped of the type standing in the world at the point, with its own personality.
    CPed* Standing(int32_t type, const CVector& at, uint8_t fear = 50, uint8_t temper = 50)
    {
        CPed* ped = MakePed(new CPed(type), at);
        // The personality is a fresh record even when the numbers equal another ped's. This
        // matters because peds sharing one record do not answer each other's attacks, so two peds
        // of 50 and 50 must still point to different ones.
        ped->m_pStats = Stats(fear, temper);
        CWorld::AddEntity(ped);
        return ped;
    }
    CPedStats* Stats(uint8_t fear, uint8_t temper, uint16_t bits = 0)
    {
        // The address handed out must stay good while later calls add more records, which a deque
        // guarantees when growing at its end.
        CPedStats& stats = mStats.emplace_back();
        stats.fear = fear;
        stats.temper = temper;
        stats.behaviourBits = bits;
        return &stats;
    }
    CPlayerPed* PlayerAt(const CVector& at)
    {
        CPlayerPed* player = Player(at);
        CWorld::AddEntity(player);
        return player;
    }
    // Counts the money in the whole pickup table. Quantities are appended to the given vector
    // without clearing it, so the caller passes an empty one.
    static int MoneyPickups(std::vector<uint16_t>* quantities = nullptr)
    {
        int n = 0;
        for (const CPickup& pickup : CPickups::pickups) {
            if (pickup.kind != PICKUP_MONEY)
                continue;
            n++;
            if (quantities)
                quantities->push_back(pickup.quantity);
        }
        return n;
    }
    // One logic frame of the ped `ms` after the last.
    static void Frame(CPed* ped, uint32_t ms = 100)
    {
        // Clock and frame counter move before the step, so the ped sees the new time during its
        // logic and timers it sets are relative to that time.
        CTimer::timeInMilliseconds += ms;
        CTimer::frameCounter++;
        ped->StepLogic();
    }
    static bool Playing(CPed* ped, int32_t id)
    {
        // A clip that is fading out is still attached to the ped, with a negative blend delta; it
        // does not count as playing.
        const CClipInstance* clip = Clip(ped, id);
        return clip && clip->blendDelta >= 0.0f;
    }

    // The ped's squared distance from the event point at the origin, across the ground.
    static float SquaredDistance(const CPed* ped)
    {
        const CVector& at = ped->matrix.GetPosition();
        return at.x * at.x + at.y * at.y;
    }

    // Peds hold bare pointers into this container. It must remain a deque, since a vector would
    // move its records when it grows, and as a member of the fixture it lives on until after
    // TearDown has run.
    std::deque<CPedStats> mStats;
    uint32_t mOldRandom = 0;
};

// ---- being aimed at ------------------------------------------------------------------------------------

TEST_F(PedReactionsTest, AGunAimedFromWithinFifteenPutsHandsUpAndNotFromFifteen)
{
    CPlayerPed* player = PlayerAt(CVector());
    // The limit itself is outside the range: 14.9 brings the reaction and exactly 15.0 does not.
    for (const float distance : {14.9f, 15.0f}) {
        SCOPED_TRACE(distance);
        CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(distance, 0.0f, 1.0f));
        // A gait is set beforehand so that the test can tell a ped that was stopped from one that
        // was left alone.
        ped->m_nGait = GAIT_WALK;
        ped->ReactToBeingAimedAt(player);
        if (distance < 15.0f) {
            EXPECT_EQ(ped->m_nAmbientAction, 17);
            // The time is random, from 3000 up to but not including 6000 ms after now, so a range
            // is checked and not a value.
            EXPECT_GE(ped->m_nAmbientActionTime, kNow + 3000);
            EXPECT_LT(ped->m_nAmbientActionTime, kNow + 6000);
            EXPECT_EQ(ped->m_pLookEntity, player);
            EXPECT_EQ(ped->m_nGait, GAIT_NONE);
        } else {
            EXPECT_EQ(ped->m_nAmbientAction, 0);
            EXPECT_EQ(ped->m_nGait, GAIT_WALK);
        }
    }
}

TEST_F(PedReactionsTest, ThoseWhoMustNotReactToAGunDoNot)
{
    CPlayerPed* player = PlayerAt(CVector());
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each changes a single
        // thing on a ped that would otherwise put its hands up at this distance, so a failure
        // points to one condition.
        void (*prepare)(CPed* ped, CPed* player);
    };
    const Case cases[] = {
        {"a mission ped", [](CPed* ped, CPed*) { ped->m_nCreator = PED_CREATOR_MISSION; }},
        {"not in control", [](CPed* ped, CPed*) { ped->m_nPedState = PED_FALL; }},
        {"led by the player", [](CPed* ped, CPed* player) { ped->SetLeader(player); }},
        {"cowering already", [](CPed* ped, CPed*) { ped->m_nAmbientAction = 18; }},
        {"aiming itself", [](CPed* ped, CPed*) { ped->m_nPedState = PED_AIM_GUN; }},
        {"of the aimer's type", [](CPed* ped, CPed*) { ped->m_nPedType = PEDTYPE_PLAYER1; }},
        {"out to kill", [](CPed* ped, CPed*) { ped->m_nObjective = OBJ_KILL_PED_ON_FOOT; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(5.0f, 0.0f, 1.0f));
        c.prepare(ped, player);
        // Compared with the action before the call and not with 0, because the cowering ped starts
        // at 18 and has to stay there.
        const int32_t before = ped->m_nAmbientAction;
        ped->ReactToBeingAimedAt(player);
        EXPECT_EQ(ped->m_nAmbientAction, before);
    }
    // The player itself, and no aimer at all.
    CPed* other = Standing(PEDTYPE_CIVMALE, CVector(3.0f, 0.0f, 1.0f));
    player->ReactToBeingAimedAt(other);
    EXPECT_EQ(player->m_nAmbientAction, 0);
    other->ReactToBeingAimedAt(nullptr);
    EXPECT_EQ(other->m_nAmbientAction, 0);

    // Another leader is dropped, and the ped reacts.
    CPed* leader = Standing(PEDTYPE_CIVMALE, CVector(4.0f, 4.0f, 1.0f));
    // Led by someone other than the aimer, unlike the table's case of a ped led by the player. The
    // leader must be gone after the call, as well as the hands being up.
    CPed* follower = Standing(PEDTYPE_CIVMALE, CVector(5.0f, 1.0f, 1.0f));
    follower->SetLeader(leader);
    follower->ReactToBeingAimedAt(player);
    EXPECT_EQ(follower->m_pLeader, nullptr);
    EXPECT_EQ(follower->m_nAmbientAction, 17);
}

TEST_F(PedReactionsTest, TheTimidCowerAndAPolicemanRaisesTheLevelAndDucks)
{
    CPlayerPed* player = PlayerAt(CVector());
    CPed* timid = Standing(PEDTYPE_CIVFEMALE, CVector(3.0f, 0.0f, 1.0f));
    // This behaviour bit alone turns the answer from hands up (17) into cowering (18); fear and
    // temper are the same 50 and 50 that Standing gives.
    timid->m_pStats = Stats(50, 50, CPedStats::kReactsToAim);
    timid->ReactToBeingAimedAt(player);
    EXPECT_EQ(timid->m_nAmbientAction, 18);
    EXPECT_EQ(timid->m_pLookEntity, player);
    EXPECT_EQ(timid->m_nGait, GAIT_NONE);

    // A fleeing timid ped does not stop to cower; it puts its hands up, fleeing from the player.
    CPed* runner = Standing(PEDTYPE_CIVFEMALE, CVector(-3.0f, 0.0f, 1.0f));
    runner->m_pStats = Stats(50, 50, CPedStats::kReactsToAim);
    CPed* other = Standing(PEDTYPE_CIVMALE, CVector(-9.0f, 0.0f, 1.0f));
    // It flees from another ped first, so that the check below on the flee entity shows the player
    // taking that ped's place.
    runner->SetFleeFromEntity(other, 0);
    ASSERT_EQ(runner->m_nPedState, PED_FLEE_ENTITY);
    runner->ReactToBeingAimedAt(player);
    EXPECT_EQ(runner->m_nAmbientAction, 17);
    EXPECT_EQ(runner->m_pFleeEntity, player);

    CPolicePed* cop = MakePed(new CPolicePed(0), CVector(0.0f, 6.0f, 1.0f));
    CWorld::AddEntity(cop);
    // E0 is what lets this officer duck. The second officer further down is left without it, to
    // separate ducking from raising the level.
    cop->SetPedFlag(PEDFLAG_E0);
    cop->ReactToBeingAimedAt(player);
    // The level starts at 0 and goes straight to 2. The second officer shows that 2 is a minimum:
    // a level of 4 stays 4.
    EXPECT_EQ(player->m_Wanted.level, 2);
    EXPECT_TRUE(cop->TestPedFlag(PEDFLAG_E4)) << "it ducks";
    EXPECT_GE(cop->m_nDuckTime, kNow + 1000);
    EXPECT_LT(cop->m_nDuckTime, kNow + 3000);
    EXPECT_EQ(cop->m_nAmbientAction, 0) << "an officer never puts its hands up";

    // A higher level is not lowered; aimed at by another ped the level stays.
    player->m_Wanted.SetWantedLevel(4);
    CPolicePed* second = MakePed(new CPolicePed(0), CVector(0.0f, -6.0f, 1.0f));
    CWorld::AddEntity(second);
    second->ReactToBeingAimedAt(player);
    EXPECT_EQ(player->m_Wanted.level, 4);
    EXPECT_FALSE(second->TestPedFlag(PEDFLAG_E4)) << "without E0 or E3 it does not duck";
    // Back to 0, so that any rise caused by being aimed at by an ordinary ped would show.
    player->m_Wanted.SetWantedLevel(0);
    second->ReactToBeingAimedAt(other);
    EXPECT_EQ(player->m_Wanted.level, 0);
}

TEST_F(PedReactionsTest, AMoneyCarrierDropsItsMoneyOnceInThreeToEightPickups)
{
    CPlayerPed* player = PlayerAt(CVector());
    struct Case
    {
        int totalRandom;  // the random number that gives the total
        int total;
        int pickups;
    };
    // The lowest and highest numbers the sequence can give, 0 and 32767, reach both ends of the
    // total: 100 in 3 pickups and 299 in 8.
    const Case cases[] = {{0, 100, 3}, {32767, 299, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // Empties the table, so that the money of the case before is not counted again.
        CPickups::Init();
        CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(4.0f, 0.0f, 1.0f));
        ped->SetPedFlag(PEDFLAG_H6);
        // The reaction draws its first number for how long the hands stay up and its second for
        // the total, hence a skip of 1. A new draw placed before the total in the game code would
        // shift this and break the case.
        ArrangeRandom(1, c.totalRandom);  // after the hands-up time
        ped->ReactToBeingAimedAt(player);
        std::vector<uint16_t> quantities;
        ASSERT_EQ(MoneyPickups(&quantities), c.pickups);
        for (uint16_t quantity : quantities) {
            // Each pickup holds an equal share, rounded down, plus up to 7 more. For 100 in 3 that
            // is 33 to 40; for 299 in 8 it is 37 to 44.
            EXPECT_GE(quantity, c.total / c.pickups);
            EXPECT_LE(quantity, c.total / c.pickups + 7);
        }
        for (const CPickup& pickup : CPickups::pickups) {
            if (pickup.kind != PICKUP_MONEY)
                continue;
            // The distance is measured across the ground only, since the ped stands at height 1
            // while the money lies on the floor at 0.
            const CVector off = pickup.position - ped->matrix.GetPosition();
            EXPECT_NEAR(std::sqrt(off.x * off.x + off.y * off.y), 1.5f, 1e-3f);
            EXPECT_NEAR(pickup.position.z, 0.0f, 1e-3f) << "on the floor";
        }
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_H6));

        // Aimed at again once its hands are down: no more money.
        ped->m_nAmbientAction = 0;
        ped->ReactToBeingAimedAt(player);
        EXPECT_EQ(MoneyPickups(), c.pickups);
    }
}

TEST_F(PedReactionsTest, MoneyFallsOnlyWhereThereIsGroundAndOnlyForThePlayer)
{
    CPlayerPed* player = PlayerAt(CVector());
    // At the floor's edge (50 out) half the circle 1.5 round the ped has no ground below it.
    CPed* edge = Standing(PEDTYPE_CIVMALE, CVector(50.0f, 0.0f, 1.0f));
    // The player is brought to 10 from the ped, inside the range of 15; from the origin the ped at
    // 50 would not react at all.
    player->matrix.SetTranslate(40.0f, 0.0f, 1.0f);
    edge->SetPedFlag(PEDFLAG_H6);
    int dropped = 0;
    // Eight seeds give different directions round the ped, so that some of the money falls over
    // the floor and some past its edge.
    for (uint32_t seed = 1; seed <= 8; seed++) {
        SeedRandomNumber(seed);
        CPickups::Init();
        // The drop clears H6 and leaves the hands up, so both are set back before each round;
        // otherwise only the first seed would be tested.
        edge->m_nAmbientAction = 0;
        edge->SetPedFlag(PEDFLAG_H6);
        edge->ReactToBeingAimedAt(player);
        for (const CPickup& pickup : CPickups::pickups) {
            if (pickup.kind == PICKUP_MONEY) {
                dropped++;
                EXPECT_LE(pickup.position.x, 50.0f) << "over the floor";
            }
        }
    }
    EXPECT_GT(dropped, 0);
    // A drop makes at least 3 pickups, the number for the smallest total. Eight complete drops
    // would therefore leave 24 or more, and a count below that proves some were left out.
    EXPECT_LT(dropped, 8 * 3) << "some fell beyond the edge and were not made";

    // Another gunman gets hands up but no money.
    CPickups::Init();
    CPed* gunman = Standing(PEDTYPE_GANG1, CVector(45.0f, 0.0f, 1.0f));
    CPed* carrier = Standing(PEDTYPE_CIVMALE, CVector(43.0f, 0.0f, 1.0f));
    carrier->SetPedFlag(PEDFLAG_H6);
    carrier->ReactToBeingAimedAt(gunman);
    EXPECT_EQ(carrier->m_nAmbientAction, 17);
    EXPECT_EQ(MoneyPickups(), 0);
    // The flag stays set, so the ped still has its money to drop when the player aims at it later.
    EXPECT_TRUE(carrier->TestPedFlag(PEDFLAG_H6));
}

// ---- being attacked -----------------------------------------------------------------------------------

TEST_F(PedReactionsTest, AnAttackedPedFleesOrFightsBackByFearTemperAndWeapons)
{
    struct Case
    {
        const char* what;
        uint8_t fear, attackerTemper;
        bool attackerArmed, victimArmed;
        int32_t objective;
    };
    // The first two rows sit on either side of the fear limit: with an attacker's temper of 40 it
    // is 100 - 40 = 60, so 61 flees, even with a gun, and 60 fights. The rest use a fear of 20,
    // well below the limit, so that the weapons decide.
    const Case cases[] = {
        {"fear above 100 - temper flees", 61, 40, false, true, OBJ_FLEE_PED},
        {"fear at 100 - temper fights back", 60, 40, false, false, OBJ_KILL_PED_ON_FOOT},
        {"a fist against a gun flees", 20, 40, true, false, OBJ_FLEE_PED},
        {"a gun against a gun fights", 20, 40, true, true, OBJ_KILL_PED_ON_FOOT},
        {"a gun against a fist fights", 20, 40, false, true, OBJ_KILL_PED_ON_FOOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* attacker = Standing(PEDTYPE_CIVMALE, CVector(0.0f, 0.0f, 1.0f), 50, c.attackerTemper);
        CPed* victim = Standing(PEDTYPE_CIVMALE, CVector(3.0f, 0.0f, 1.0f), c.fear, 50);
        if (c.attackerArmed) {
            attacker->GiveWeapon(WEAPONTYPE_COLT45, 20);
            // Giving the weapon is not enough; it has to be the current one for the ped to count
            // as armed.
            attacker->SetCurrentWeapon(WEAPONTYPE_COLT45);
        }
        if (c.victimArmed) {
            victim->GiveWeapon(WEAPONTYPE_COLT45, 20);
            victim->SetCurrentWeapon(WEAPONTYPE_COLT45);
        }
        victim->ReactToAttackingPed(attacker);
        EXPECT_EQ(victim->m_nObjective, c.objective);
        EXPECT_EQ(victim->m_pObjectiveEntity, attacker);
        if (c.objective == OBJ_FLEE_PED)
            EXPECT_EQ(victim->m_nGait, GAIT_RUN);
        else
            EXPECT_EQ(victim->m_nObjectiveTimer, kNow + 20000);
    }
}

TEST_F(PedReactionsTest, CoverDuckingTheSamePersonalityAndMissionPedsChangeTheAnswer)
{
    // This ped and the next differ in the gun they hold. Their equal numbers lie in separate
    // records, so the rule about a shared personality does not come into play until the twin
    // below.
    CPed* armed = Standing(PEDTYPE_CIVMALE, CVector(), 50, 50);
    armed->GiveWeapon(WEAPONTYPE_COLT45, 20);
    armed->SetCurrentWeapon(WEAPONTYPE_COLT45);
    CPed* fists = Standing(PEDTYPE_CIVMALE, CVector(0.0f, 2.0f, 1.0f), 50, 50);

    // Behind cover a gun sends the ped out of it at once; a fist does not.
    CPed* covered = Standing(PEDTYPE_CIVMALE, CVector(3.0f, 0.0f, 1.0f), 10, 50);
    covered->SetPedFlag(PEDFLAG_E2);
    // A cover time still 5 s ahead is pulled back to now by the gun, and no objective is given in
    // that same call.
    covered->m_nCoverTime = kNow + 5000;
    covered->ReactToAttackingPed(armed);
    EXPECT_EQ(covered->m_nCoverTime, kNow);
    EXPECT_EQ(covered->m_nObjective, OBJ_NONE);
    covered->ReactToAttackingPed(fists);
    EXPECT_EQ(covered->m_nObjective, OBJ_KILL_PED_ON_FOOT);

    // E0 (or E3) ducks and does nothing else.
    CPed* ducker = Standing(PEDTYPE_CIVMALE, CVector(-3.0f, 0.0f, 1.0f), 90, 50);
    ducker->SetPedFlag(PEDFLAG_E3);
    ducker->ReactToAttackingPed(fists);
    EXPECT_TRUE(ducker->TestPedFlag(PEDFLAG_E4));
    EXPECT_EQ(ducker->m_nObjective, OBJ_NONE);

    // A ped sharing the attacker's personality lets it be.
    CPed* twin = Standing(PEDTYPE_CIVMALE, CVector(5.0f, 0.0f, 1.0f));
    // The very same record is shared, not a copy with equal numbers.
    twin->m_pStats = fists->m_pStats;
    twin->ReactToAttackingPed(fists);
    EXPECT_EQ(twin->m_nObjective, OBJ_NONE);

    // A mission ped answers only with C1; a ped led by the attacker never; a vehicle is no
    // attacker; null changes nothing.
    CPed* mission = Standing(PEDTYPE_CIVMALE, CVector(6.0f, 0.0f, 1.0f), 10, 50);
    mission->m_nCreator = PED_CREATOR_MISSION;
    mission->ClearPedFlag(PEDFLAG_C1);  // as the scripts make their characters
    mission->ReactToAttackingPed(fists);
    EXPECT_EQ(mission->m_nObjective, OBJ_NONE);
    // The same ped with the same attacker, so that C1 is the only difference between silence and
    // fighting back.
    mission->SetPedFlag(PEDFLAG_C1);
    mission->ReactToAttackingPed(fists);
    EXPECT_EQ(mission->m_nObjective, OBJ_KILL_PED_ON_FOOT);
    CPed* led = Standing(PEDTYPE_CIVMALE, CVector(7.0f, 0.0f, 1.0f), 10, 50);
    led->SetLeader(fists);
    led->ReactToAttackingPed(fists);
    EXPECT_EQ(led->m_nObjective, OBJ_NONE);
    CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(9.0f, 0.0f, 1.0f)));
    // A fear of 10 makes this ped one that would fight back against a ped, so the empty objective
    // comes from the kind of attacker.
    CPed* bystander = Standing(PEDTYPE_CIVMALE, CVector(8.0f, 0.0f, 1.0f), 10, 50);
    bystander->ReactToAttackingPed(car);
    bystander->ReactToAttackingPed(nullptr);
    EXPECT_EQ(bystander->m_nObjective, OBJ_NONE);
}

TEST_F(PedReactionsTest, TheAttackedPlayersFollowersJoinInWhenTheirTemperBeatsTheirFear)
{
    CPlayerPed* player = PlayerAt(CVector());
    struct Case
    {
        uint8_t fear, temper;
        bool joins;
    };
    // Temper must be strictly above fear: 60 against 30 joins, while 60 against 60 stays out.
    const Case cases[] = {{30, 60, true}, {60, 60, false}, {70, 20, false}};
    std::vector<CPed*> followers;
    for (size_t i = 0; i < std::size(cases); i++) {
        CPed* follower = Standing(PEDTYPE_CIVMALE, CVector(2.0f + i, 1.0f, 1.0f), cases[i].fear, cases[i].temper);
        follower->SetLeader(player);
        // Followers are found through the player's list of nearby peds. No frame runs here to fill
        // it, so the test writes it by hand.
        player->m_apNearbyPeds[i] = follower;
        followers.push_back(follower);
    }
    // Fear 10 and temper 90 would be more than enough to join in; having no leader is what keeps
    // it out.
    CPed* stranger = Standing(PEDTYPE_CIVMALE, CVector(0.0f, 5.0f, 1.0f), 10, 90);
    player->m_apNearbyPeds[3] = stranger;
    CPed* attacker = Standing(PEDTYPE_GANG1, CVector(-3.0f, 0.0f, 1.0f));

    player->ReactToAttackingPed(attacker);
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(i);
        if (cases[i].joins) {
            EXPECT_EQ(followers[i]->m_nObjective, OBJ_KILL_PED_ON_FOOT);
            EXPECT_EQ(followers[i]->m_pObjectiveEntity, attacker);
            // A follower fights for 30 s, longer than the 20 s of a ped that was attacked itself.
            EXPECT_EQ(followers[i]->m_nObjectiveTimer, kNow + 30000);
        } else {
            EXPECT_EQ(followers[i]->m_nObjective, OBJ_NONE);
        }
    }
    EXPECT_EQ(stranger->m_nObjective, OBJ_NONE) << "only the player's own followers";
    EXPECT_EQ(player->m_pLookEntity, attacker);
    EXPECT_EQ(player->m_nLookTimer, kNow + 700);

    // A policeman is never set upon.
    followers[0]->GiveObjective(OBJ_NONE);
    CPolicePed* cop = MakePed(new CPolicePed(0), CVector(-4.0f, 0.0f, 1.0f));
    CWorld::AddEntity(cop);
    player->SetFollowersAttack(cop);
    EXPECT_EQ(followers[0]->m_nObjective, OBJ_NONE);
}

// ---- friends ---------------------------------------------------------------------------------------------

TEST_F(PedReactionsTest, AGangMemberWarnsItsOwnKindOfThePlayerAndOfRivals)
{
    // A warning passes on the enemy type's flag, so each type used as an enemy gets its own bit,
    // and the masks checked below can be read as a set of types.
    CPedType::GetPedTypeToChange(PEDTYPE_PLAYER1)->flag = 1u << PEDTYPE_PLAYER1;
    CPedType::GetPedTypeToChange(PEDTYPE_GANG2)->flag = 1u << PEDTYPE_GANG2;
    CPlayerPed* player = PlayerAt(CVector(-10.0f, 0.0f, 1.0f));
    CPed* member = Standing(PEDTYPE_GANG1, CVector());
    CPed* brother = Standing(PEDTYPE_GANG1, CVector(2.0f, 0.0f, 1.0f));
    CPed* civilian = Standing(PEDTYPE_CIVMALE, CVector(0.0f, 2.0f, 1.0f));
    member->m_apNearbyPeds[0] = brother;
    member->m_apNearbyPeds[1] = civilian;
    // The member is put in its own list on purpose, to show that it skips itself although its type
    // matches.
    member->m_apNearbyPeds[2] = member;

    member->WarnFriends(player);
    EXPECT_EQ(brother->m_nThreatMask, 1u << PEDTYPE_PLAYER1);
    EXPECT_EQ(civilian->m_nThreatMask, 0u);
    EXPECT_EQ(member->m_nThreatMask, 0u) << "not itself";

    CPed* rival = Standing(PEDTYPE_GANG2, CVector(5.0f, 5.0f, 1.0f));
    member->WarnFriends(rival);
    // The new bit is added to the mask and the one for the player is kept, so warnings pile up.
    EXPECT_EQ(brother->m_nThreatMask, (1u << PEDTYPE_PLAYER1) | (1u << PEDTYPE_GANG2));

    // A civilian enemy warns no one, nor does a member already out to kill.
    brother->m_nThreatMask = 0;
    member->WarnFriends(civilian);
    EXPECT_EQ(brother->m_nThreatMask, 0u);
    member->m_nObjective = OBJ_KILL_PED_ANY_MEANS;
    member->WarnFriends(player);
    EXPECT_EQ(brother->m_nThreatMask, 0u);
}

TEST_F(PedReactionsTest, FriendsInTheirCarsChaseThePlayerInAVehicle)
{
    CPlayerPed* player = PlayerAt(CVector(0.0f, -5.0f, 1.0f));
    CCar* playerCar = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(0.0f, -5.0f, 1.0f)));
    // Pointer and flag are set by hand in place of entering the car, and both are taken back at
    // the end of the test.
    player->m_pVehicle = playerCar;
    player->m_bInVehicle = 1;
    CPed* member = Standing(PEDTYPE_GANG1, CVector());

    // The cruise speed follows the car's top speed: 0.5 gives 24, and at the same rate 4.0 would
    // give 192. That does not fit the signed byte, whose largest value is 127, so the speed is
    // held there.
    CHandlingEntry slow;
    slow.m_transmission.m_fTopSpeed = 0.5f;
    CHandlingEntry fast;
    fast.m_transmission.m_fTopSpeed = 4.0f;
    struct Case
    {
        const char* what;
        int32_t driverType;
        uint8_t creation;
        bool passenger;
        float distance;
        CHandlingEntry* handling;
        bool chases;
        int8_t cruise;
    };
    const Case cases[] = {
        {"a friend's car", PEDTYPE_GANG1, VEHICLE_CREATION_TRAFFIC, false, 10.0f, &slow, true, 24},
        {"a fast friend's car, held to a byte", PEDTYPE_GANG1, VEHICLE_CREATION_TRAFFIC, false, 20.0f, &fast, true, 127},
        {"a mission car", PEDTYPE_GANG1, VEHICLE_CREATION_MISSION, false, 12.0f, &slow, false, 0},
        {"a stranger's car", PEDTYPE_GANG2, VEHICLE_CREATION_TRAFFIC, false, 14.0f, &slow, false, 0},
        {"a car with a passenger", PEDTYPE_GANG1, VEHICLE_CREATION_TRAFFIC, true, 16.0f, &slow, false, 0},
        {"a friend's car beyond 30", PEDTYPE_GANG1, VEHICLE_CREATION_TRAFFIC, false, 31.0f, &slow, false, 0},
    };
    std::vector<CCar*> cars;
    for (const Case& c : cases) {
        CCar* car = Keep(Add(new CCar(kCarModel, c.creation), kCarModel, CVector(c.distance, 8.0f, 1.0f)));
        // Moves the car onto the line (0.8, 0.6) from the member at the origin. As 0.8² + 0.6² =
        // 1, its distance across the ground is exactly the one in the table, so 31 lies just
        // beyond the limit of 30.
        car->matrix.SetTranslate(c.distance * 0.8f, c.distance * 0.6f, 1.0f);
        car->m_pHandling = c.handling;
        // Status, cruise speed and temporary action start at values that a chase changes, so the
        // cars left alone can be told by their keeping them.
        car->status = STATUS_SIMPLE;
        car->m_autoDriver.m_nCruiseSpeed = 0;
        car->m_autoDriver.m_nTempAction = TEMPACT_WAIT;
        CPed* driver = Keep(new CPed(c.driverType));
        car->SetDriver(driver);
        if (c.passenger)
            car->AddPassenger(Keep(new CPed(PEDTYPE_GANG1)));
        cars.push_back(car);
    }

    member->WarnFriends(player);
    for (size_t i = 0; i < cars.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        const CAutoDriver& ai = cars[i]->m_autoDriver;
        if (cases[i].chases) {
            EXPECT_EQ(ai.m_nMission, MISSION_PLAYER_SIDESWIPE_ROUTE);
            EXPECT_EQ(ai.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
            EXPECT_EQ(ai.m_nTempAction, TEMPACT_NONE);
            EXPECT_EQ(ai.m_nCruiseSpeed, cases[i].cruise);
            EXPECT_EQ(cars[i]->status, STATUS_PHYSICS);
        } else {
            EXPECT_NE(ai.m_nMission, MISSION_PLAYER_SIDESWIPE_ROUTE);
            EXPECT_EQ(ai.m_nCruiseSpeed, 0);
            EXPECT_EQ(cars[i]->status, STATUS_SIMPLE);
        }
    }

    // On foot the player is not chased by car.
    cars[0]->m_autoDriver.m_nMission = MISSION_NONE;
    player->m_bInVehicle = 0;
    player->m_pVehicle = nullptr;
    member->WarnFriends(player);
    EXPECT_EQ(cars[0]->m_autoDriver.m_nMission, MISSION_NONE);
    // Drivers and passengers are kept by the fixture apart from the cars. The seats are emptied
    // before teardown, so that no car still points to a ped when the two are freed, in whatever
    // order.
    for (CCar* car : cars) {
        car->SetDriver(nullptr);
        for (CPed*& seat : car->m_apPassengers)
            seat = nullptr;
        car->m_nPassengerCount = 0;
    }
}

// ---- watching events ------------------------------------------------------------------------------------

TEST_F(PedReactionsTest, TheEndOfAReactionFadesItsClipAndSetsAStandingPedWalking)
{
    CPed* danger = Standing(PEDTYPE_CIVMALE, CVector(3.0f, 3.0f, 1.0f));
    // The two kinds on either side of the limit: 14 must set the chat time to 15 s from now and 13
    // must not.
    for (const int32_t kind : {13, 14}) {
        SCOPED_TRACE(kind);
        CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(0.5f, 0.0f, 1.0f));
        ped->SetEventReaction(kind, 0.0f, 0.0f, 2.0f, 6000, 0.0f);
        Play(ped, CLIP_IDLE_HBHB);
        Play(ped, CLIP_IDLE_CHAT);
        // A danger entity is registered on the ped through Watch, so that the end of the reaction
        // has something to let go of.
        ped->Watch(ped->m_pDangerEntity, static_cast<CEntity*>(danger));
        ped->SetPedFlag(PEDFLAG_D1);
        ped->m_nGait = GAIT_STILL;
        ped->EndEventReaction();
        EXPECT_EQ(ped->m_nPedState, PED_IDLE);
        EXPECT_EQ(ped->m_nGait, GAIT_WALK);
        EXPECT_EQ(ped->m_pDangerEntity, nullptr);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D1));
        EXPECT_LT(Clip(ped, CLIP_IDLE_HBHB)->blendDelta, 0.0f) << "the first of its clips fades";
        EXPECT_GE(Clip(ped, CLIP_IDLE_CHAT)->blendDelta, 0.0f) << "only the first";
        EXPECT_EQ(ped->m_nChatTime == kNow + 15000, kind > 13) << "kinds above 13 hold off the next reaction";
    }
}

TEST_F(PedReactionsTest, APedWalksOrRunsToTheEventAndStopsWhereSomeoneStands)
{
    struct Case
    {
        int32_t kind;
        float distance;
        eGait gait;
    };
    // For kind 6 the gait depends on the distance: a run from 10 and a walk from 5.5. Kind 18
    // walks even from 10.
    const Case cases[] = {{6, 10.0f, GAIT_RUN}, {6, 5.5f, GAIT_WALK}, {18, 10.0f, GAIT_WALK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.distance);
        CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(0.0f, -c.distance, 1.0f));
        ped->SetEventReaction(c.kind, 0.0f, 0.0f, 1.0f, 8000, 0.0f);
        ASSERT_EQ(ped->m_nPedState, PED_REACT_TO_EVENT);
        // Calls the event step directly and not through Frame, so the ped has not moved and the
        // clock stands still when the gait is read.
        ped->StepEventReaction();
        EXPECT_EQ(ped->m_vecSeekPoint.x, 0.0f);
        EXPECT_EQ(ped->m_vecSeekPoint.y, 0.0f);
        EXPECT_EQ(ped->m_vecSeekPoint.z, 1.0f) << "at the ped's height";
        EXPECT_EQ(ped->m_nGait, c.gait);
        EXPECT_EQ(ped->m_nPedState, PED_REACT_TO_EVENT);
    }

    // Kind 15 within 1.2 stops when another ped stands within 0.4 of the point.
    CPed* onSpot = Standing(PEDTYPE_CIVMALE, CVector(0.3f, 0.0f, 1.0f));
    for (const bool somebody : {false, true}) {
        SCOPED_TRACE(somebody);
        CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(0.0f, -1.1f, 1.0f));
        // The other ped is at 0.3 from the point, inside the 0.4, but it is noticed through the
        // nearby list. It stands there in both rounds, and only the list entry changes.
        ped->m_apNearbyPeds[0] = somebody ? onSpot : nullptr;
        ped->SetEventReaction(15, 0.0f, 0.0f, 0.5f, 8000, 0.0f);
        ped->m_nGait = GAIT_WALK;
        ped->StepEventReaction();
        EXPECT_EQ(ped->m_nGait, somebody ? GAIT_STILL : GAIT_WALK);
    }
}

TEST_F(PedReactionsTest, EachKindOfEventIsWatchedAndTheReactionEnds)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        bool d0;
        std::vector<int32_t> clips;  // clips of which at least one is seen playing over the seeds
        bool endsFor15s;              // no new reaction for 15 s after it
    };
    const Case cases[] = {
        {"6: look about", 6, false, {CLIP_ROADCROSS}, false},
        {"7 with D0: the camera", 7, true, {CLIP_IDLE_CAM}, false},
        {"7: idle clips", 7, false, {CLIP_IDLE_HBHB, CLIP_XPRESSSCRATCH}, false},
        {"13: idle clips", 13, false, {CLIP_IDLE_HBHB, CLIP_XPRESSSCRATCH}, false},
        {"18: a chat", 18, false, {CLIP_ROADCROSS, CLIP_IDLE_CHAT}, true},
        {"20: a scratch", 20, false, {CLIP_ROADCROSS, CLIP_XPRESSSCRATCH}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<int32_t> seen;
        // Which clip is played is left to chance, so the clips seen are gathered over four seeds
        // and judged together after the loop.
        for (uint32_t seed = 1; seed <= 4; seed++) {
            SeedRandomNumber(seed);
            CPed* ped = Standing(PEDTYPE_CIVMALE, CVector(0.5f, 0.0f, 1.0f));
            ped->SetPedFlag(PEDFLAG_D0, c.d0);
            ped->m_nGait = GAIT_STILL;
            // The ped starts at 0.5 from the point, inside the 2.0 given here, so it watches from
            // the start. The 6000 is the time in ms and the last argument the heading checked
            // below.
            ped->SetEventReaction(c.kind, 0.0f, 0.0f, 2.0f, 6000, 1.0f);
            ASSERT_EQ(ped->m_nPedState, PED_REACT_TO_EVENT);
            ASSERT_EQ(ped->m_nStoredState, PED_IDLE);
            uint32_t elapsed = 0;
            // The cap of 20 s turns a reaction that does not end into a failure of the check after
            // the loop, instead of a test that hangs.
            while (ped->m_nPedState == PED_REACT_TO_EVENT && elapsed < 20000) {
                Frame(ped);
                elapsed += 100;
                for (int32_t id : c.clips) {
                    if (Playing(ped, id))
                        seen.insert(id);
                }
                // The gait is checked while the ped is still reacting, has no ambient action such
                // as a look about, and is within the watching distance: 4.0 is the square of 2.0.
                if (ped->m_nPedState == PED_REACT_TO_EVENT && ped->m_nAmbientAction == 0 &&
                    SquaredDistance(ped) <= 4.0f) {
                    EXPECT_EQ(ped->m_nGait, GAIT_STILL) << "it stands to watch";
                    if (c.kind >= 18) {
                        EXPECT_EQ(ped->m_fWantedHeading, 1.0f) << "facing the heading it was given";
                    }
                }
            }
            ASSERT_NE(ped->m_nPedState, PED_REACT_TO_EVENT) << "seed " << seed;
            // The bound is 6000 + 5000 + 300 = 11300 ms, well under the loop's cap, so a reaction
            // that ends late is caught as well as one that does not end.
            EXPECT_LE(elapsed, 6000u + 5000u + 300u) << "the time, a turn about, and a step";
            EXPECT_EQ(ped->m_nPedState, PED_IDLE) << "back to what it did";
            EXPECT_EQ(ped->m_pDangerEntity, nullptr);
            // Compared with the clock and not with kNow, because the frames have moved time on.
            // The loop stops on the very frame the reaction ends, so the 15 s can be checked
            // exactly.
            if (c.endsFor15s)
                EXPECT_EQ(ped->m_nChatTime, CTimer::timeInMilliseconds + 15000);
            else
                EXPECT_NE(ped->m_nChatTime, CTimer::timeInMilliseconds + 15000);
        }
        EXPECT_FALSE(seen.empty());
        if (c.kind >= 18) {
            // The set holds nothing but ids from the case's list, which has two for these kinds,
            // so a size of 2 means that both were seen.
            EXPECT_EQ(seen.size(), 2u) << "the look about, then the follow-on clip";
        }
    }
}

}  // namespace
