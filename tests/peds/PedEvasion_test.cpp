// Getting out of the way: a ped warned of a car puts its hands up or dives towards it, one seen
// behind reacts only now and then, a shot or a horn makes it dive across the path, the personality
// that always evades puts its hands up, a policeman dodging the player's car charges the player,
// and the evasion clips' ends put the ped down or back to what it did. The step aside, the wave and
// the cower; the chat; the turn to a pay phone and the call; the looks at a passer-by, a dear car
// and the marked places of the scenery; the threat scan's event lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "anim/ClipIds.h"
#include "core/General.h"
#include "core/Random.h"
#include "gameplay/EventList.h"
#include "gameplay/PayPhones.h"
#include "gameplay/WantedLevel.h"
#include "loading/2dEffect.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "vehicles/HandlingTable.h"
#include "peds/PedStats.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"

namespace {

// The two car models differ in size as well as number: SetUp gives this one a box 2 wide and 4
// long, and the toy car one of 0.6 by 0.8 that is only 0.3 high.
constexpr int32_t kCarModel = 702;
constexpr int32_t kToyCarModel = 131;
constexpr int32_t kPhoneModel = 703;
constexpr int32_t kKioskModel = 704;  // a building with two marked places
// Headings are radians with 0 along +y (north) and grow to the left, so pi / 2 faces west, pi
// faces south and -pi / 2 faces east.
constexpr float kPi = 3.14159265f;

// Each test makes its own peds and cars, calls a reaction by hand and reads back the ped's state,
// clips and timers. The clock, the frame counter and the random sequence stand where the test puts
// them, so an expected time can be written as an exact sum.
class PedEvasionTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // An ASSERT that fails inside the base SetUp returns from that function alone, so the
        // failure has to be asked for here before anything is built on a world that did not come
        // up.
        if (HasFatalFailure())
            return;
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        DeclareBoxModel(kToyCarModel, CVector(-0.3f, -0.4f, 0.0f), CVector(0.3f, 0.4f, 0.3f));
    }
    void TearDown() override
    {
        // Runs after every test of the fixture, also those that never called Initialise. The phone
        // list goes first, while the base fixture's world still stands.
        CPayPhones::Shutdown();
        PedWorld::TearDown();
    }
    // Sets the clock outright instead of moving it on, so times are given as kNow plus an offset
    // and two calls do not add up.
    static void At(uint32_t time) { CTimer::timeInMilliseconds = time; }
    // A car of the value standing at the point, in the world.
    CCar* ValuedCar(const CVector& at, uint32_t value)
    {
        CCar* car = Car(at, CVector(), kCarModel);
        // LookAtValuableVehicle takes no argument and has to find the cars itself, so this car
        // goes into the world. OncomingCar leaves its car out, because the evasions are handed
        // theirs.
        CWorld::AddEntity(car);
        mHandlings.push_back(CHandlingEntry());
        mHandlings.back().m_nMonetaryValue = value;
        car->m_pHandling = &mHandlings.back();
        return car;
    }
    // Cars and peds keep plain pointers to the elements of these two lists. A deque leaves its
    // elements where they are when another is pushed at the end; a vector could move them and
    // leave the earlier pointers dangling.
    std::deque<CHandlingEntry> mHandlings;
    std::deque<CPedStats> mStats;
    // A car 10 north of the origin driving south, towards a ped at the origin.
    CCar* OncomingCar() { return Car(CVector(0.0f, 10.0f, 1.0f), CVector(0.0f, -0.6f, 0.0f), kCarModel); }
};

TEST_F(PedEvasionTest, ACarAheadMakesThePedPutItsHandsUpOrDiveTowardsIt)
{
    CCar* car = OncomingCar();
    int handsUp = 0, dives = 0;
    // Fixed seeds make the random choice repeatable from run to run. Every seed must end in one of
    // the two states, so the two counts add up to 40.
    for (uint32_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        CPed* ped = Civilian(CVector(), 0.3f);  // facing north, a little to the west
        // Seeded after the ped is made, so that the draws inside EvadeEntity start at the same
        // point of the sequence whatever making the ped used up.
        SeedRandomNumber(seed);
        ped->EvadeEntity(car, 0);
        EXPECT_NEAR(ped->m_fHeading, 0.0f, 1e-5f) << "it turns to face the car";
        if (ped->m_nPedState == PED_EVADE_STEP) {
            handsUp++;
            ASSERT_NE(Clip(ped, CLIP_HANDSUP), nullptr);
            // The clip must not delete itself while the evasion runs. EvadeClipCB sets this flag
            // when the clip ends, as the test of the clips' ends checks.
            EXPECT_EQ(Clip(ped, CLIP_HANDSUP)->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
            EXPECT_EQ(ped->m_pLookEntity, car);
        } else {
            ASSERT_EQ(ped->m_nPedState, PED_DIVE);
            dives++;
            EXPECT_NE(Clip(ped, CLIP_EV_DIVE), nullptr);
        }
        // The state kept here is what the hands-up gives back when its clip ends, so it has to be
        // the one from before the evasion.
        EXPECT_EQ(ped->m_nStoredState, PED_IDLE);
    }
    // With 40 seeds the two bounds together allow 9 to 31 of either reaction: they prove that both
    // happen and roughly balance, not an exact share.
    EXPECT_GT(handsUp, 8);
    EXPECT_GT(dives, 8);
}

TEST_F(PedEvasionTest, ACarBehindIsEvadedOnlyOneTimeInEight)
{
    CCar* car = OncomingCar();
    int reacted = 0;
    // One in eight of 400 is 50, with a spread of about 6.6 for independent draws. The bounds
    // below accept 31 to 74, wide enough for the spread but too narrow for one in four (100) or
    // one in sixteen (25).
    for (uint32_t seed = 1; seed <= 400; seed++) {
        CPed* ped = Civilian(CVector(), kPi);  // facing south, the car behind it
        SeedRandomNumber(seed);
        ped->EvadeEntity(car, 0);
        if (ped->m_nPedState != PED_IDLE) {
            reacted++;
            EXPECT_EQ(ped->m_nPedState, PED_DIVE) << "the hands-up is only for what comes from in front";
            // A ped that does react turns half round, from pi to 0, and so dives towards the car
            // that was behind it.
            EXPECT_NEAR(ped->m_fHeading, 0.0f, 1e-5f);
        } else {
            EXPECT_NEAR(ped->m_fHeading, kPi, 1e-5f) << "nothing changes";
        }
        // The ped leaves the world, then the fixture's list, then memory; left in the list it
        // would be deleted a second time at the end. Taking the last entry works because the ped
        // is the last thing made in each round, the car having been made before the loop.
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
        // Mode 0 is merely seeing the car and mode 1 a warning. SetEvasiveStep is also called with
        // 2, for a bump.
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
        // The bits are written into the shared record 3, which the civilians made below react by.
        // Each case writes the whole field, so the bit does not carry over from one case to the
        // next.
        CPedStats::GetPedStats(3)->behaviourBits = c.evades ? CPedStats::kEvades : 0;
        car->m_nHornFrames = c.horn;
        // Here the seed may only choose the side. The state is fixed by the case, unlike a car
        // merely seen ahead, where it is drawn as well.
        for (uint32_t seed = 1; seed <= 8; seed++) {
            CPed* ped = Civilian(CVector(), 0.3f);
            SeedRandomNumber(seed);
            ped->EvadeEntity(car, c.mode);
            EXPECT_EQ(ped->m_nPedState, c.state);
            // Across the car's path: a quarter turn off its heading of pi, to one side or the other.
            const float off = std::fabs(WrapAngleRadians(ped->m_fHeading - kPi));
            // Taking the difference and wrapping it makes both sides compare equal: a heading of
            // pi / 2 gives -pi / 2, and one of -pi / 2 gives -3 pi / 2, which wraps to pi / 2. The
            // hands-up ends across the path too, where for a car merely seen it faces the car.
            EXPECT_NEAR(off, kPi / 2.0f, 1e-4f) << ped->m_fHeading;
        }
    }
}

TEST_F(PedEvasionTest, NothingForAPedOutOfControlOrThatDoesNotStepAside)
{
    CCar* car = OncomingCar();
    CPed* falling = Civilian(CVector(), 0.0f);
    // Mode 1 is used because it makes an ordinary ped react with every seed, so an unchanged state
    // can only come from the fall or, further down, from the missing flag.
    falling->m_nPedState = PED_FALL;
    falling->EvadeEntity(car, 1);
    EXPECT_EQ(falling->m_nPedState, PED_FALL);

    CPed* steady = Civilian(CVector(3.0f, 0.0f, 0.0f), 0.0f);
    steady->ClearPedFlag(PEDFLAG_C1);
    steady->EvadeEntity(car, 1);
    EXPECT_EQ(steady->m_nPedState, PED_IDLE);
    // An exact comparison holds because the heading must not be written at all, not even with a
    // value close to the old one.
    EXPECT_EQ(steady->m_fHeading, 0.0f);
}

TEST_F(PedEvasionTest, APolicemanDodgingThePlayersCarChargesThePlayerTwice)
{
    CPlayerPed* player = Player(CVector(20.0f, 20.0f, 0.0f));
    CCar* car = OncomingCar();
    CPolicePed* cop = MakePed(new CPolicePed(0), CVector(1.0f, 0.0f, 0.0f));
    cop->EvadeEntity(car, 1);
    // Looking at the first slot is enough, since the charges further down fill the queue from slot
    // 0.
    EXPECT_EQ(player->m_Wanted.crimeQueue[0].type, CRIME_NONE) << "no driver, no charge";

    CPed* bystander = Civilian(CVector(-1.0f, 0.0f, 0.0f));
    car->SetDriver(player);
    bystander->EvadeEntity(car, 1);
    EXPECT_EQ(player->m_Wanted.crimeQueue[0].type, CRIME_NONE) << "only a policeman charges";

    // A fresh policeman, because the first one has already been sent into its evasion by the
    // driverless car.
    CPolicePed* second = MakePed(new CPolicePed(0), CVector(2.0f, 0.0f, 0.0f));
    second->EvadeEntity(car, 1);
    const CCrimeBeingQd* queue = player->m_Wanted.crimeQueue;
    // One dodge leaves two entries, type 8 before type 9, which share the entity, the place and
    // the reported mark.
    EXPECT_EQ(queue[0].type, 8);
    EXPECT_EQ(queue[1].type, 9);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(queue[i].entity, CWantedLevel::CrimeEntityOf(second));
        // The x of 2.0 tells whose place is recorded: the policeman stands there, while the player
        // is at 20 and the car at 0.
        EXPECT_EQ(queue[i].position.x, 2.0f);
        EXPECT_EQ(queue[i].reported, 1);
    }
    // The car lets go of its driver before the fixture takes both down, so that neither is left
    // pointing at the other.
    car->m_pDriver = nullptr;
}

TEST_F(PedEvasionTest, TheDivesEndLaysThePedDownAndTheHandsUpsEndGivesBackItsState)
{
    CCar* car = OncomingCar();
    // With this bit a warned ped puts its hands up whatever the random draw, so this half of the
    // test needs no seed. Clearing it below makes the second ped dive just as surely.
    CPedStats::GetPedStats(3)->behaviourBits = CPedStats::kEvades;
    CPed* hands = Civilian(CVector(), 0.0f);
    hands->EvadeEntity(car, 1);
    ASSERT_EQ(hands->m_nPedState, PED_EVADE_STEP);
    CClipInstance* up = Clip(hands, CLIP_HANDSUP);
    ASSERT_NE(up, nullptr);
    // With the flag off nothing else would fade the clip, so the negative blendDelta checked below
    // has to be the work of EvadeClipCB.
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
    // The flag marks a turn still owed: the first StepLogic after the ped is up again uses it for
    // a quarter turn and clears it.
    EXPECT_TRUE(diver->TestPedFlag(PEDFLAG_C4));
    EXPECT_NE(dive->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
    // The dive's clip must not fade by itself at its end, or the ped would lose its lying pose. It
    // stays until something else blends it out, and is then deleted.
    EXPECT_EQ(dive->flags & CClipInstance::kBlendOutWhenFinished, 0u);
}

// ---- the step aside -------------------------------------------------------------------------------

TEST_F(PedEvasionTest, ACarFromBehindIsLeftAloneUnlessItSoundsItsHornAndTheToyCarAlwaysMakesAStep)
{
    // A ped facing away ignores a car unless it is warned by the horn or the car is the toy one.
    // This is stricter than EvadeEntity, which lets a ped react to a silent car behind it one time
    // in eight.
    struct Case
    {
        const char* what;
        int32_t model;
        uint8_t horn;
        bool stepsAside;
    } const cases[] = {
        {"a silent car behind", kCarModel, 0, false},
        {"a car behind sounding its horn", kCarModel, 10, true},
        {"the toy car behind", kToyCarModel, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither outcome may hang on the draw here, so all six seeds have to agree.
        for (uint32_t seed = 1; seed <= 6; seed++) {
            // The car comes from the north; the ped faces south.
            CCar* car = Car(CVector(0.0f, 10.0f, 1.0f), CVector(0.0f, -0.6f, 0.0f), c.model);
            car->m_nHornFrames = c.horn;
            CPed* ped = Civilian(CVector(), kPi);
            SeedRandomNumber(seed);
            ped->SetEvasiveStep(car, 0);
            if (!c.stepsAside) {
                EXPECT_EQ(ped->m_nPedState, PED_IDLE);
                EXPECT_EQ(ped->m_pLookEntity, nullptr);
                continue;
            }
            ASSERT_EQ(ped->m_nPedState, PED_EVADE_STEP);
            CClipInstance* step = Clip(ped, CLIP_EV_STEP);
            ASSERT_NE(step, nullptr);
            // The step shares its end callback with the hands-up and the dive. The callback goes
            // by the ped's state, and PED_EVADE_STEP gives back the stored one.
            EXPECT_EQ(step->callback, &CPed::EvadeClipCB);
            EXPECT_EQ(step->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
            // The absolute value folds pi and -pi together, which are the same heading, south.
            EXPECT_NEAR(std::fabs(ped->m_fHeading), kPi, 1e-4f) << "along the car's way";
            EXPECT_EQ(ped->m_pLookEntity, car);
            EXPECT_EQ(ped->m_nStoredState, PED_IDLE);
            // Only a ped that merely saw the car remarks on it; the horn is a warning.
            EXPECT_EQ(ped->m_nQueuedComment, c.horn ? CPed::kNoComment : 125);
        }
    }
}

TEST_F(PedEvasionTest, ACarAheadMakesAStepOrAWaveAndAPedBumpedCowers)
{
    CCar* car = OncomingCar();
    int steps = 0, waves = 0;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        CPed* ped = Civilian(CVector(), 0.4f);
        SeedRandomNumber(seed);
        ped->SetEvasiveStep(car, 0);
        ASSERT_EQ(ped->m_nPedState, PED_EVADE_STEP);
        // Both reactions leave the ped in PED_EVADE_STEP, so the clip is what tells a wave from a
        // step.
        if (Clip(ped, CLIP_IDLE_TAXI)) {
            waves++;
            EXPECT_NEAR(ped->m_fHeading, 0.0f, 1e-4f) << "the wave faces the car";
        } else {
            steps++;
            ASSERT_NE(Clip(ped, CLIP_EV_STEP), nullptr);
            EXPECT_NEAR(std::fabs(ped->m_fHeading), kPi, 1e-4f);
        }
    }
    // At least 6 of each out of 30, so both must turn up and neither may crowd the other out.
    EXPECT_GT(steps, 5);
    EXPECT_GT(waves, 5);

    CPed* bumped = Civilian(CVector(3.0f, 0.0f, 0.0f));
    bumped->SetEvasiveStep(car, 2);
    EXPECT_NE(Clip(bumped, CLIP_HANDSCOWER), nullptr);
    EXPECT_EQ(bumped->m_nQueuedComment, CPed::kNoComment);

    // Nothing: already stepping aside, out of control, a null entity, the player or a ped without
    // flag C1 merely seeing it.
    const float heading = bumped->m_fHeading;
    // The bumped ped is already in PED_EVADE_STEP. A second warning must not start over, which
    // would show as a new heading.
    bumped->SetEvasiveStep(car, 1);
    EXPECT_EQ(bumped->m_fHeading, heading);
    CPed* falling = Civilian(CVector(6.0f, 0.0f, 0.0f));
    falling->m_nPedState = PED_FALL;
    falling->SetEvasiveStep(car, 1);
    EXPECT_EQ(falling->m_nPedState, PED_FALL);
    CPed* idle = Civilian(CVector(9.0f, 0.0f, 0.0f));
    idle->SetEvasiveStep(nullptr, 1);
    idle->EvadeEntity(nullptr, 1);
    EXPECT_EQ(idle->m_nPedState, PED_IDLE);
    // The player below gets mode 0 as well: for both of them it is merely seeing the car that has
    // no effect.
    idle->ClearPedFlag(PEDFLAG_C1);
    idle->SetEvasiveStep(car, 0);
    EXPECT_EQ(idle->m_nPedState, PED_IDLE);
    CPlayerPed* player = Player(CVector(12.0f, 0.0f, 0.0f));
    player->SetEvasiveStep(car, 0);
    EXPECT_EQ(player->m_nPedState, PED_IDLE);
}

TEST_F(PedEvasionTest, ThePlayerIsOnlyWarnedAndADiveEndsAQuarterTurnOnAfterTheGetUp)
{
    CCar* car = OncomingCar();
    CPlayerPed* player = Player(CVector(), 0.0f);
    player->EvadeEntity(car, 0);
    EXPECT_EQ(player->m_nPedState, PED_IDLE) << "its own control decides";
    // For the player EvadeEntity leaves only a note, the vehicle and a window of 5, and changes
    // neither state nor clips; its own control acts on it.
    EXPECT_EQ(player->m_nDiveWindow, 5);
    EXPECT_EQ(player->m_pDiveVehicle, car);

    CPed* diver = Civilian(CVector(4.0f, 0.0f, 0.0f), 0.0f);
    diver->EvadeEntity(car, 1);
    ASSERT_EQ(diver->m_nPedState, PED_DIVE);
    // Kept before the callback runs, since the turn at the end is measured from the heading of the
    // dive.
    const float diveHeading = diver->m_fHeading;
    CPed::EvadeClipCB(Clip(diver, CLIP_EV_DIVE), diver);
    ASSERT_EQ(diver->m_nPedState, PED_FALL);
    EXPECT_EQ(diver->m_nGetUpTime, kNow + 1) << "up at the next fall step";
    // Up again, the quarter turn to the right comes with its next step.
    diver->m_nPedState = PED_IDLE;
    // With the wanted heading equal to the present one, StepLogic has no turning of its own to do,
    // and the whole change of -pi / 2 comes from the flag.
    diver->m_fWantedHeading = diveHeading;
    diver->StepLogic();
    EXPECT_FALSE(diver->TestPedFlag(PEDFLAG_C4));
    EXPECT_NEAR(WrapAngleRadians(diver->m_fHeading - diveHeading), -kPi / 2.0f, 1e-3f);
}

// ---- chatting ---------------------------------------------------------------------------------------

TEST_F(PedEvasionTest, TwoPedsChatInTurnAndTheChatEndsForBothWhenOneIsKnockedDown)
{
    // The two stand face to face, 1.5 apart. SetChat puts only its own ped into the chat, so it
    // has to be called once from each side.
    CPed* a = Civilian(CVector(0.0f, 0.0f, 0.0f), 0.0f);
    CPed* b = Civilian(CVector(0.0f, 1.5f, 0.0f), kPi);
    a->m_nLookTimer = kNow + 5000;  // a look pause does not keep the partner out of sight
    a->SetChat(b, 10000);
    b->SetChat(a, 10000);
    ASSERT_EQ(a->m_nPedState, PED_CHAT);
    EXPECT_EQ(a->m_pLookEntity, b);
    EXPECT_EQ(a->m_nStoredState, PED_IDLE);
    EXPECT_EQ(a->m_nChatTime, kNow + 10000);
    EXPECT_EQ(a->m_nGait, GAIT_STILL);

    // The first one to step talks; the other listens while it does.
    a->StepChat();
    b->StepChat();
    // The flag marks the one who is talking. Since a steps first and takes it, b finds its partner
    // talking and stays the listener.
    EXPECT_TRUE(a->TestPedFlag(PEDFLAG_B2));
    EXPECT_FALSE(b->TestPedFlag(PEDFLAG_B2));
    EXPECT_NE(Clip(a, CLIP_IDLE_CHAT), nullptr);
    EXPECT_EQ(a->m_nQueuedComment, 133);

    // b is knocked down: both are out of the chat within the frame.
    b->StartFall(1000, CLIP_KO_SKID_FRONT, false);
    ASSERT_NE(b->m_nPedState, PED_CHAT);
    // Nobody tells a that the chat is over: its own step sees that the partner is no longer in
    // PED_CHAT, gives back the stored state, drops the talking flag and fades the clip.
    a->StepChat();
    EXPECT_EQ(a->m_nPedState, PED_IDLE);
    EXPECT_FALSE(a->TestPedFlag(PEDFLAG_B2));
    EXPECT_EQ(Clip(a, CLIP_IDLE_CHAT)->blendDelta, -8.0f);

    // A chat whose time is up ends and holds off the next for 30 s; a chat without a partner does
    // not start.
    CPed* c = Civilian(CVector(5.0f, 0.0f, 0.0f));
    CPed* d = Civilian(CVector(5.0f, 1.5f, 0.0f), kPi);
    c->SetChat(d, 1000);
    d->SetChat(c, 1000);
    // One millisecond past the end, which SetChat put at kNow + 1000.
    At(kNow + 1001);
    c->StepChat();
    EXPECT_EQ(c->m_nPedState, PED_IDLE);
    // The field has two uses: during a chat it is the time the chat ends, afterwards the time
    // before which no new one starts. LookForAttractions respects the same pause.
    EXPECT_EQ(c->m_nChatTime, kNow + 1001 + 30000);
    CPed* e = Civilian(CVector(9.0f, 0.0f, 0.0f));
    e->SetChat(nullptr, 1000);
    EXPECT_EQ(e->m_nPedState, PED_IDLE);
}

TEST_F(PedEvasionTest, APartnerTurningOnSomebodyMakesTheOtherReactToThatOne)
{
    CPed* attacker = Civilian(CVector(0.0f, 8.0f, 0.0f));
    CPed* a = Civilian(CVector(), 0.0f);
    mStats.push_back(CPedStats());
    mStats.back().fear = 90;
    a->m_pStats = &mStats.back();
    a->ClearPedFlag(PEDFLAG_E0);
    a->ClearPedFlag(PEDFLAG_E2);
    a->ClearPedFlag(PEDFLAG_E3);
    CPed* b = Civilian(CVector(0.0f, 1.5f, 0.0f), kPi);
    a->SetChat(b, 10000);
    b->SetChat(a, 10000);
    // The partner's flight is set up by hand, state and objective both. The other ped has not been
    // told of the attacker and can only learn of him through its partner's objective.
    b->m_nPedState = PED_FLEE_ENTITY;
    b->GiveObjectiveOnEntity(OBJ_FLEE_PED, attacker);
    a->StepChat();
    EXPECT_NE(a->m_nPedState, PED_CHAT);
    EXPECT_EQ(a->m_nObjective, OBJ_FLEE_PED) << "the fearful ped flees him too";
    EXPECT_EQ(a->m_pObjectiveEntity, attacker);
}

// ---- pay phones ---------------------------------------------------------------------------------------

TEST_F(PedEvasionTest, APedTurnsToThePhoneByFifthsAndEndsTheCallAfterTenSeconds)
{
    DeclareBoxModel(kPhoneModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 2.3f));
    // The order matters: the model gets its name, the name is matched to its number, the building
    // is placed, and only then does Initialise count the phones it finds.
    CModelInfoStore::GetModelInfo(kPhoneModel)->SetName("phonebooth1");
    CWellKnownModels::MatchName("phonebooth1", kPhoneModel);
    Keep(Add(new CBuilding(), kPhoneModel, CVector(-2.0f, 0.0f, 0.0f)));
    CPayPhones::Initialise();
    ASSERT_EQ(CPayPhones::numPhones, 1);

    // The phone lies 90 degrees to the left of the ped's heading.
    CPed* ped = Civilian(CVector(), 0.0f);
    ped->m_nAttractorIndex = 0;
    CPayPhones::phones[0].state = PHONE_IN_USE;
    float remaining = 90.0f;
    int frames = 0;
    // Each call turns by a fifth of what is left, so the rest runs 90, 72, 57.6 and so on. After
    // 21 turns it is about 0.83 degrees and after 22 about 0.66, and the next call reports that
    // the ped faces the phone.
    while (!ped->StepFacePhone()) {
        const float now = 90.0f - ped->m_fHeading * 180.0f / kPi;
        ASSERT_NEAR(now, remaining * 0.8f, 1e-3f) << "a fifth of the rest each frame";
        remaining = now;
        // Keeps a turn that never settles from hanging the test.
        ASSERT_LT(++frames, 60);
    }
    EXPECT_LT(remaining, 0.75f / 0.8f);
    EXPECT_EQ(frames, 22);
    EXPECT_EQ(ped->m_nAttractorTime, kNow + 10000);

    EXPECT_FALSE(ped->StepUsePhone());
    At(kNow + 10001);
    EXPECT_TRUE(ped->StepUsePhone());
    // Ending the call must release both sides, the phone for the next ped and the ped's index, or
    // the booth would stay taken.
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_FREE);
    EXPECT_EQ(ped->m_nAttractorIndex, -1);

    // An index outside the list does nothing.
    for (int16_t bad : {int16_t(-1), int16_t(1), int16_t(50), int16_t(32000)}) {
        // The indices are the mark for none (-1), the first one past the single phone (1), and two
        // far beyond it.
        CPed* lost = Civilian(CVector(4.0f, 0.0f, 0.0f), 0.3f);
        lost->m_nAttractorIndex = bad;
        EXPECT_FALSE(lost->StepFacePhone());
        EXPECT_EQ(lost->m_fHeading, 0.3f);
        // A time already past makes the call end at once, and that end must not free a phone the
        // ped does not hold.
        lost->m_nAttractorTime = 0;
        EXPECT_TRUE(lost->StepUsePhone());
        EXPECT_EQ(CPayPhones::phones[0].state, PHONE_FREE);
    }
}

// ---- watching ----------------------------------------------------------------------------------------

TEST_F(PedEvasionTest, ThePedLooksAtTheFirstOfTheDearestCarsOnlyWhenOneIsWorthMoreThan40000)
{
    struct Case
    {
        const char* what;
        // The limit of 40000 is itself not enough, and of two equal values the first car stays
        // chosen.
        std::vector<uint32_t> values;  // cars 3.0 apart along x, 5.0 ahead
        int looked;                    // the car looked at, -1 none
    } const cases[] = {
        {"50000 and 50000", {50000, 50000}, 0},
        {"40000 alone", {40000}, -1},
        {"30000 and 45000", {30000, 45000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(kNow);
        CPed* ped = Civilian(CVector(-3.0f, 0.0f, 0.0f));
        std::vector<CCar*> cars;
        for (size_t i = 0; i < c.values.size(); i++)
            cars.push_back(ValuedCar(CVector(3.0f * static_cast<float>(i), 5.0f, 0.0f), c.values[i]));
        ped->LookAtValuableVehicle();
        EXPECT_EQ(ped->m_pLookEntity, c.looked < 0 ? nullptr : cars[static_cast<size_t>(c.looked)]);
        // The timer is set for 10000 ms whether or not a car was found, so a fruitless search is
        // not repeated every frame.
        EXPECT_EQ(ped->m_nLookTimer, kNow + 10000);
        // The cars are taken out so that the next case finds only its own.
        for (CCar* car : cars)
            CWorld::RemoveEntity(car);
    }
    // Its own car is no sight; the look timer holds it off.
    CCar* own = ValuedCar(CVector(0.0f, 5.0f, 0.0f), 90000);
    CPed* driver = Civilian();
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(own));
    driver->LookAtValuableVehicle();
    EXPECT_EQ(driver->m_pLookEntity, nullptr);
    CPed* waiting = Civilian();
    // A timer still running stops the search before anything is written, so it keeps its value
    // instead of being set anew.
    waiting->m_nLookTimer = kNow + 1;
    waiting->LookAtValuableVehicle();
    EXPECT_EQ(waiting->m_pLookEntity, nullptr);
    EXPECT_EQ(waiting->m_nLookTimer, kNow + 1);
    CWorld::RemoveEntity(own);
    driver->m_pVehicle = nullptr;
}

TEST_F(PedEvasionTest, AManLooksAtAMoreAttractiveWomanInFrontOfHimWithinTen)
{
    struct Case
    {
        const char* what;
        CVector at;
        int32_t type;
        uint8_t attractiveness;  // his is 50
        bool looks;
    } const cases[] = {
        {"in front, more attractive", CVector(0.0f, 5.0f, 0.0f), PEDTYPE_CIVFEMALE, 60, true},
        {"as attractive", CVector(0.0f, 5.0f, 0.0f), PEDTYPE_CIVFEMALE, 50, false},
        {"a man", CVector(0.0f, 5.0f, 0.0f), PEDTYPE_CIVMALE, 60, false},
        {"too far", CVector(0.0f, 10.5f, 0.0f), PEDTYPE_CIVFEMALE, 60, false},
        {"behind him", CVector(0.0f, -5.0f, 0.0f), PEDTYPE_CIVFEMALE, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(kNow);
        mStats.push_back(CPedStats());
        mStats.back().attractiveness = c.attractiveness;
        CPed* her = MakePed(new CPed(c.type), c.at);
        her->m_pStats = &mStats.back();
        CPed* him = Civilian(CVector(), 0.0f);
        mStats.push_back(CPedStats());
        him->m_pStats = &mStats.back();
        // The nearby list is filled by hand because no scan runs in this test; LookAtNearbyFemale
        // looks only at peds listed there.
        him->m_apNearbyPeds[0] = her;
        him->m_nNearbyPedCount = 1;
        him->LookAtNearbyFemale();
        EXPECT_EQ(him->m_pLookEntity, c.looks ? her : nullptr);
        // A look holds off the next one for 4000 ms, an empty search for 10000.
        EXPECT_EQ(him->m_nLookTimer, kNow + (c.looks ? 4000 : 10000));
        EXPECT_EQ(him->m_nQueuedComment, c.looks ? 131 : CPed::kNoComment);
        him->m_apNearbyPeds[0] = nullptr;
        him->m_nNearbyPedCount = 0;
    }
}

TEST_F(PedEvasionTest, AMarkedPlaceIsLookedAtOrWalkedToByItsType)
{
    // The kiosk's two marked places: type 0 a yard west of it and type 1 a yard east, both
    // pointing north (in the kiosk's own space; the kiosk is turned a quarter to the left).
    DeclareBoxModel(kKioskModel, CVector(-1.0f, -1.0f, 0.0f), CVector(1.0f, 1.0f, 2.0f));
    CModelInfoStore::EffectStore& effects = CModelInfoStore::Get2dEffectStore();
    for (uint8_t type : {uint8_t(0), uint8_t(1)}) {
        C2dEffect* effect = effects.Take();
        ASSERT_NE(effect, nullptr);
        effect->type = EFFECT_ATTRACTOR;
        effect->position = CVector(type == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
        effect->attractor.direction = CVector(0.0f, 1.0f, 0.0f);
        effect->attractor.attractorType = type;
        effect->attractor.probability = 255;
        CModelInfoStore::GetModelInfo(kKioskModel)->Add2dEffect(effect);
    }
    CBuilding* building = Keep(Place(new CBuilding(), kKioskModel, CVector(0.0f, 0.0f, 0.0f)));
    // A quarter turn to the left takes (x, y) to (-y, x). Type 0 goes from (-1, 0) to (0, -1) and,
    // with the building at y = 6, to (0, 5); type 1 ends at (0, 7); the direction (0, 1) becomes
    // (-1, 0), a heading of pi / 2.
    building->matrix.SetRotateZ(kPi / 2.0f);
    building->matrix.position = CVector(0.0f, 6.0f, 0.0f);
    // Added only after the matrix is final, so that the world takes the building in at its real
    // place and not at the origin.
    CWorld::AddEntity(building);
    // Type 0 now stands at (0, 5), pointing west; type 1 at (0, 7).

    // Only one frame in eight, and not inside a chat's pause.
    CPed* ped = Civilian(CVector(0.0f, 0.0f, 0.0f));
    // The frame that counts is the one where the counter plus the ped's own number is a multiple
    // of 8, which spreads the work of many peds over the frames. The subtraction wraps as unsigned
    // and the later sum wraps back, here to 1 and below to 0.
    CTimer::frameCounter = 1u - ped->randomSeed;
    EXPECT_FALSE(ped->LookForAttractions());
    CTimer::frameCounter = 0u - ped->randomSeed;
    ped->m_nChatTime = kNow + 1;
    EXPECT_FALSE(ped->LookForAttractions());
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    ped->m_nChatTime = 0;

    // The ped's own random number decides between a look and a walk to the place; the nearer
    // place within 8.0 (type 0 first in the kiosk's list) is taken.
    int looks = 0, walks = 0;
    for (uint32_t seed = 1; seed <= 40 && (looks == 0 || walks == 0); seed++) {
        At(kNow);
        CPed* watcher = Civilian(CVector(0.0f, 0.0f, 0.0f));
        // With 255 a ped only looks and with 0 it can walk, as shown further down. A number in the
        // middle lets both outcomes turn up within the 40 seeds.
        watcher->randomSeed = 128;
        CTimer::frameCounter = 0u - watcher->randomSeed;
        SeedRandomNumber(seed);
        if (watcher->LookForAttractions()) {
            walks++;
            EXPECT_EQ(watcher->m_nPedState, PED_REACT_TO_EVENT);
            EXPECT_EQ(watcher->m_nEventKind, 18);
            EXPECT_NEAR(watcher->m_vecEventPoint.x, 0.0f, 1e-4f);
            EXPECT_NEAR(watcher->m_vecEventPoint.y, 5.0f, 1e-4f);
            EXPECT_NEAR(watcher->m_fEventValue, kPi / 2.0f, 1e-4f) << "facing along the place's direction";
            EXPECT_EQ(watcher->m_nChatTime, kNow + 15000);
        } else {
            looks++;
            EXPECT_EQ(watcher->m_nPedState, PED_IDLE);
            // A false result covers a look as well as nothing found, so the look is recognised by
            // its pause of 2000 ms, the flag and the look heading.
            EXPECT_EQ(watcher->m_nChatTime, kNow + 2000);
            EXPECT_TRUE(watcher->TestPedFlag(PEDFLAG_A4));
            EXPECT_NEAR(watcher->m_fLookHeading, kPi / 2.0f, 1e-4f);
        }
    }
    EXPECT_GT(looks, 0);
    EXPECT_GT(walks, 0);

    // Type 1, once type 0 is out of reach: a reaction of kind 20 for 8000 and up to 3050 ms more.
    CPed* far = Civilian(CVector(0.0f, 14.0f, 0.0f));
    // From y = 14 the type 0 place at y = 5 is 9 away, beyond the reach of 8, while type 1 at y =
    // 7 is 7 away.
    far->randomSeed = 255;
    CTimer::frameCounter = 0u - far->randomSeed;
    bool walked = false;
    for (uint32_t seed = 1; seed <= 40 && !walked; seed++) {
        // Every look starts a pause, which would turn the next attempt away before it drew a
        // number.
        far->m_nChatTime = 0;
        SeedRandomNumber(seed);
        walked = far->LookForAttractions();
    }
    ASSERT_FALSE(walked) << "a ped whose own number is 255 always only looks";
    far->randomSeed = 0;
    CTimer::frameCounter = 0;
    for (uint32_t seed = 1; seed <= 40 && !walked; seed++) {
        far->m_nChatTime = 0;
        SeedRandomNumber(seed);
        walked = far->LookForAttractions();
    }
    ASSERT_TRUE(walked);
    EXPECT_EQ(far->m_nEventKind, 20);
    EXPECT_NEAR(far->m_vecEventPoint.y, 7.0f, 1e-4f);
    EXPECT_GE(far->m_nChatTime, kNow + 8000);
    EXPECT_LE(far->m_nChatTime, kNow + 8000 + 3050);
    CWorld::RemoveEntity(building);
    // The frame counter is global, so it is put back to 0 for whatever runs next.
    CTimer::frameCounter = 0;
}

TEST_F(PedEvasionTest, TheEventLookupsFindExplosionsFiresShootersAndTheDead)
{
    CPed* ped = Civilian(CVector(), 0.0f);
    CVector2D point;
    EXPECT_FALSE(ped->FindExplosionOrFireEvent(point));
    EXPECT_EQ(ped->FindShooterEvent(), nullptr);
    EXPECT_EQ(ped->FindDeadPedEvent(), nullptr);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D1));

    // The fire is 5 away and the explosion below 10, so the explosion is found first by its kind
    // and not by its distance.
    CEventList::RegisterEventAtPoint(EVENT_FIRE, 3.0f, 4.0f, 0.0f, 1000);
    CCar* car = OncomingCar();
    CWorld::AddEntity(car);
    CEventList::RegisterEvent(EVENT_EXPLOSION, EVENT_ENTITY_VEHICLE, car, nullptr, 1000);
    ASSERT_TRUE(ped->FindExplosionOrFireEvent(point));
    EXPECT_EQ(point.y, 10.0f) << "the explosion first";
    EXPECT_EQ(ped->m_pDangerEntity, car);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D1));
    // The clock stands still, so it is the two updates that drop the explosion from the list while
    // the fire stays.
    CEventList::Update();
    CEventList::Update();
    ASSERT_TRUE(ped->FindExplosionOrFireEvent(point)) << "then the fire";
    EXPECT_EQ(point.x, 3.0f);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D1));
    CWorld::RemoveEntity(car);

    CPed* shooter = Civilian(CVector(5.0f, 0.0f, 0.0f));
    CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, shooter, shooter, 1000);
    // The flag is set by hand so that its clearing can be seen. An explosion and a dead ped set
    // it, a fire and a shooter clear it.
    ped->SetPedFlag(PEDFLAG_D1);
    EXPECT_EQ(ped->FindShooterEvent(), shooter);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D1));
    EXPECT_EQ(ped->FindShooterEvent(), shooter) << "the gunshot stays";
    // The shooter is alive and stands in as the body: the lookup goes by the event and does not
    // ask for the ped's state.
    CEventList::RegisterEvent(EVENT_DEAD_PED_LONG, EVENT_ENTITY_PED, shooter, nullptr, 1000);
    EXPECT_EQ(ped->FindDeadPedEvent(), shooter);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D1));
}

}  // namespace
