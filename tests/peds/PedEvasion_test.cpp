// Getting out of the way: a ped warned of a car puts its hands up or dives towards it, one seen
// behind reacts only now and then, a shot or a horn makes it dive across the path, the personality
// that always evades puts its hands up, a policeman dodging the player's car charges the player,
// and the evasion clips' ends put the ped down or back to what it did.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ClipIds.h"
#include "core/General.h"
#include "core/Random.h"
#include "gameplay/WantedLevel.h"
#include "peds/PedStats.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"

namespace {

constexpr int32_t kCarModel = 702;
constexpr float kPi = 3.14159265f;

class PedEvasionTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
    }
    // A car 10 north of the origin driving south, towards a ped at the origin.
    CCar* OncomingCar() { return Car(CVector(0.0f, 10.0f, 1.0f), CVector(0.0f, -0.6f, 0.0f), kCarModel); }
};

TEST_F(PedEvasionTest, ACarAheadMakesThePedPutItsHandsUpOrDiveTowardsIt)
{
    CCar* car = OncomingCar();
    int handsUp = 0, dives = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        CPed* ped = Civilian(CVector(), 0.3f);  // facing north, a little to the west
        SeedRandomNumber(seed);
        ped->EvadeEntity(car, 0);
        EXPECT_NEAR(ped->m_fHeading, 0.0f, 1e-5f) << "it turns to face the car";
        if (ped->m_nPedState == PED_EVADE_STEP) {
            handsUp++;
            ASSERT_NE(Clip(ped, CLIP_HANDSUP), nullptr);
            EXPECT_EQ(Clip(ped, CLIP_HANDSUP)->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
            EXPECT_EQ(ped->m_pLookEntity, car);
        } else {
            ASSERT_EQ(ped->m_nPedState, PED_DIVE);
            dives++;
            EXPECT_NE(Clip(ped, CLIP_EV_DIVE), nullptr);
        }
        EXPECT_EQ(ped->m_nStoredState, PED_IDLE);
    }
    EXPECT_GT(handsUp, 8);
    EXPECT_GT(dives, 8);
}

TEST_F(PedEvasionTest, ACarBehindIsEvadedOnlyOneTimeInEight)
{
    CCar* car = OncomingCar();
    int reacted = 0;
    for (uint32_t seed = 1; seed <= 400; seed++) {
        CPed* ped = Civilian(CVector(), kPi);  // facing south, the car behind it
        SeedRandomNumber(seed);
        ped->EvadeEntity(car, 0);
        if (ped->m_nPedState != PED_IDLE) {
            reacted++;
            EXPECT_EQ(ped->m_nPedState, PED_DIVE) << "the hands-up is only for what comes from in front";
            EXPECT_NEAR(ped->m_fHeading, 0.0f, 1e-5f);
        } else {
            EXPECT_NEAR(ped->m_fHeading, kPi, 1e-5f) << "nothing changes";
        }
        CWorld::RemoveEntity(ped);
        mMade.pop_back();
        delete ped;
    }
    EXPECT_GT(reacted, 30);
    EXPECT_LT(reacted, 75);
}

TEST_F(PedEvasionTest, AWarningOrAHornDivesAcrossThePathAndTheEvadingPersonalityPutsItsHandsUp)
{
    CCar* car = OncomingCar();  // along -y: heading pi
    struct Case
    {
        const char* what;
        int32_t mode;
        uint8_t horn;
        bool evades;  // the personality's always-evade bit
        ePedState state;
    } const cases[] = {
        {"a shot's warning", 1, 0, false, PED_DIVE},
        {"a horn", 0, 10, false, PED_DIVE},
        {"the evading personality warned", 1, 0, true, PED_EVADE_STEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPedStats::GetPedStats(3)->behaviourBits = c.evades ? CPedStats::kEvades : 0;
        car->m_nHornFrames = c.horn;
        for (uint32_t seed = 1; seed <= 8; seed++) {
            CPed* ped = Civilian(CVector(), 0.3f);
            SeedRandomNumber(seed);
            ped->EvadeEntity(car, c.mode);
            EXPECT_EQ(ped->m_nPedState, c.state);
            // Across the car's path: a quarter turn off its heading of pi, to one side or the other.
            const float off = std::fabs(WrapAngleRadians(ped->m_fHeading - kPi));
            EXPECT_NEAR(off, kPi / 2.0f, 1e-4f) << ped->m_fHeading;
        }
    }
}

TEST_F(PedEvasionTest, NothingForAPedOutOfControlOrThatDoesNotStepAside)
{
    CCar* car = OncomingCar();
    CPed* falling = Civilian(CVector(), 0.0f);
    falling->m_nPedState = PED_FALL;
    falling->EvadeEntity(car, 1);
    EXPECT_EQ(falling->m_nPedState, PED_FALL);

    CPed* steady = Civilian(CVector(3.0f, 0.0f, 0.0f), 0.0f);
    steady->ClearPedFlag(PEDFLAG_C1);
    steady->EvadeEntity(car, 1);
    EXPECT_EQ(steady->m_nPedState, PED_IDLE);
    EXPECT_EQ(steady->m_fHeading, 0.0f);
}

TEST_F(PedEvasionTest, APolicemanDodgingThePlayersCarChargesThePlayerTwice)
{
    CPlayerPed* player = Player(CVector(20.0f, 20.0f, 0.0f));
    CCar* car = OncomingCar();
    CPolicePed* cop = MakePed(new CPolicePed(0), CVector(1.0f, 0.0f, 0.0f));
    cop->EvadeEntity(car, 1);
    EXPECT_EQ(player->m_Wanted.crimeQueue[0].type, CRIME_NONE) << "no driver, no charge";

    CPed* bystander = Civilian(CVector(-1.0f, 0.0f, 0.0f));
    car->SetDriver(player);
    bystander->EvadeEntity(car, 1);
    EXPECT_EQ(player->m_Wanted.crimeQueue[0].type, CRIME_NONE) << "only a policeman charges";

    CPolicePed* second = MakePed(new CPolicePed(0), CVector(2.0f, 0.0f, 0.0f));
    second->EvadeEntity(car, 1);
    const CCrimeBeingQd* queue = player->m_Wanted.crimeQueue;
    EXPECT_EQ(queue[0].type, 8);
    EXPECT_EQ(queue[1].type, 9);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(queue[i].entity, CWantedLevel::CrimeEntityOf(second));
        EXPECT_EQ(queue[i].position.x, 2.0f);
        EXPECT_EQ(queue[i].reported, 1);
    }
    car->m_pDriver = nullptr;
}

TEST_F(PedEvasionTest, TheDivesEndLaysThePedDownAndTheHandsUpsEndGivesBackItsState)
{
    CCar* car = OncomingCar();
    CPedStats::GetPedStats(3)->behaviourBits = CPedStats::kEvades;
    CPed* hands = Civilian(CVector(), 0.0f);
    hands->EvadeEntity(car, 1);
    ASSERT_EQ(hands->m_nPedState, PED_EVADE_STEP);
    CClipInstance* up = Clip(hands, CLIP_HANDSUP);
    ASSERT_NE(up, nullptr);
    up->flags &= ~CClipInstance::kBlendOutWhenFinished;
    CPed::EvadeClipCB(up, hands);
    EXPECT_EQ(hands->m_nPedState, PED_IDLE);
    EXPECT_NE(up->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
    EXPECT_LT(up->blendDelta, 0.0f);

    CPedStats::GetPedStats(3)->behaviourBits = 0;
    CPed* diver = Civilian(CVector(4.0f, 0.0f, 0.0f), 0.0f);
    diver->EvadeEntity(car, 1);
    ASSERT_EQ(diver->m_nPedState, PED_DIVE);
    CClipInstance* dive = Clip(diver, CLIP_EV_DIVE);
    ASSERT_NE(dive, nullptr);
    CPed::EvadeClipCB(dive, diver);
    EXPECT_EQ(diver->m_nPedState, PED_FALL);
    EXPECT_EQ(diver->m_nGetUpTime, kNow + 1);
    EXPECT_TRUE(diver->TestPedFlag(PEDFLAG_C4));
    EXPECT_NE(dive->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
    EXPECT_EQ(dive->flags & CClipInstance::kBlendOutWhenFinished, 0u);
}

}  // namespace
