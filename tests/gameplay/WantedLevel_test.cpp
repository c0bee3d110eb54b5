// The wanted record: chaos to level, the caps, what a crime counts for, the police who keep the
// chaos from falling, the crime queue, and the pursuit list with its watched cops.
#include <gtest/gtest.h>

#include <string>

#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/PoliceScene.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"

namespace {

using test::PoliceScene;

class WantedLevelTest : public PoliceScene
{
protected:
    CWantedLevel& Wanted() { return player->m_Wanted; }
    // Runs the once-a-second step: more than a second after the last one.
    void StepASecondLater()
    {
        CTimer::timeInMilliseconds = Wanted().lastUpdateTime + 1001;
        Wanted().Update();
    }
};

}  // namespace

// ---- chaos to level ------------------------------------------------------------------------------------

TEST_F(WantedLevelTest, ChaosGivesTheLevelAndWhatThePoliceMaySend)
{
    struct Case
    {
        int32_t chaos;
        int32_t level, copCars, cops, roadBlocks;
    } cases[] = {
        {0, 0, 0, 0, 0},      {39, 0, 0, 0, 0},      {40, 1, 1, 1, 0},      {199, 1, 1, 1, 0},
        {200, 2, 2, 3, 0},    {399, 2, 2, 3, 0},     {400, 3, 2, 4, 4},     {799, 3, 2, 4, 4},
        {800, 4, 2, 6, 8},    {1599, 4, 2, 6, 8},    {1600, 5, 3, 8, 10},   {3199, 5, 3, 8, 10},
        {3200, 6, 3, 10, 12}, {6400, 6, 3, 10, 12},  {9000, 6, 3, 10, 12},  {-5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CWantedLevel wanted;
        wanted.level = 3;  // so that every row but level 3's notes a change
        CTimer::timeInMilliseconds = kStart + 7;
        wanted.chaos = c.chaos;
        wanted.UpdateWantedLevel();
        EXPECT_EQ(wanted.level, c.level) << c.chaos;
        EXPECT_EQ(wanted.maxCopCars, c.copCars) << c.chaos;
        EXPECT_EQ(wanted.maxCops, c.cops) << c.chaos;
        EXPECT_EQ(wanted.roadBlockDensity, c.roadBlocks) << c.chaos;
        EXPECT_EQ(wanted.levelChangeTime, c.level == 3 ? 0u : kStart + 7) << c.chaos;
        EXPECT_EQ(wanted.chaos, std::min(c.chaos, 6400)) << c.chaos;  // the maximum chaos at start
    }
}

TEST_F(WantedLevelTest, SetLevelsTakeTheLevelIntoRangeUnderTheCapAndEmptyTheQueue)
{
    struct Case
    {
        int32_t maximum;  // SetMaximumWantedLevel's argument; -1 leaves the start caps
        int32_t set;
        int32_t level, chaos;
    } cases[] = {
        {-1, 0, 0, 0},   {-1, 1, 1, 60},   {-1, 2, 2, 220},  {-1, 3, 3, 420}, {-1, 4, 4, 820},
        {-1, 5, 5, 1620}, {-1, 6, 6, 3220}, {-1, 9, 6, 3220}, {-1, -3, 0, 0},  // outside 0..6
        {2, 5, 2, 220},  {0, 4, 0, 0},     {6, 6, 6, 3220},  // SetMaximumWantedLevel(6) caps chaos at 4800
    };
    for (const Case& c : cases) {
        CWantedLevel::ResetCaps();
        if (c.maximum >= 0)
            CWantedLevel::SetMaximumWantedLevel(c.maximum);
        CWantedLevel wanted;
        wanted.QueueCrime(CRIME_SHOOT_PED, CVector(), 5, false);
        wanted.SetWantedLevel(c.set);
        EXPECT_EQ(wanted.level, c.level) << c.maximum << " " << c.set;
        EXPECT_EQ(wanted.chaos, c.chaos) << c.maximum << " " << c.set;
        EXPECT_EQ(wanted.crimeQueue[0].type, CRIME_NONE) << c.maximum << " " << c.set;
    }

    // The cap at 2 also caps the chaos that later crimes bring: 300.
    CWantedLevel::ResetCaps();
    CWantedLevel::SetMaximumWantedLevel(2);
    EXPECT_EQ(CWantedLevel::maximumChaos, 300);
    player->SetWantedLevel(5);
    EXPECT_EQ(Wanted().chaos, 220);
    for (int i = 0; i < 3; i++)
        Wanted().RegisterCrime(CRIME_SHOOT_COP, CVector(), false);
    EXPECT_EQ(Wanted().chaos, 300);
    EXPECT_EQ(Wanted().level, 2);

    // A value outside 0..6 leaves the caps alone.
    for (int32_t odd : {-1, 7}) {
        CWantedLevel::SetMaximumWantedLevel(odd);
        EXPECT_EQ(CWantedLevel::maximumWantedLevel, 2);
        EXPECT_EQ(CWantedLevel::maximumChaos, 300);
    }

    // No drop: only a lower level is raised.
    player->SetWantedLevelNoDrop(1);
    EXPECT_EQ(Wanted().chaos, 300);
    CWantedLevel::ResetCaps();
    player->SetWantedLevelNoDrop(4);
    EXPECT_EQ(Wanted().level, 4);
    EXPECT_EQ(Wanted().chaos, 820);
}

TEST_F(WantedLevelTest, ForcedUnitsAndHelicoptersFollowTheLevelAndTheFlags)
{
    struct Case
    {
        int32_t level;
        uint8_t flags;
        bool units4, units5, units6;
        int32_t helicopters;
    } cases[] = {
        {0, 0, false, false, false, 0},
        {2, 0, false, false, false, 0},
        {3, 0, false, false, false, 1},
        {4, 0, true, false, false, 1},
        {5, 0, false, true, false, 2},
        {6, 0, false, false, true, 2},
        {1, CWantedLevel::kForceLevel4Units | CWantedLevel::kForceLevel6Units, true, false, true, 0},
        {6, CWantedLevel::kPoliceIgnoreByScript, false, false, true, 0},
        {4, CWantedLevel::kPoliceIgnoreSafeMode, true, false, false, 0},
    };
    for (const Case& c : cases) {
        CWantedLevel wanted;
        wanted.level = c.level;
        wanted.flags = c.flags;
        EXPECT_EQ(wanted.NeedsLevel4Units(), c.units4) << c.level << " " << int(c.flags);
        EXPECT_EQ(wanted.NeedsLevel5Units(), c.units5) << c.level << " " << int(c.flags);
        EXPECT_EQ(wanted.NeedsLevel6Units(), c.units6) << c.level << " " << int(c.flags);
        EXPECT_EQ(wanted.GetHelicopterCount(), c.helicopters) << c.level << " " << int(c.flags);
    }
}

// ---- what a crime counts for -------------------------------------------------------------------------

TEST_F(WantedLevelTest, ACrimeCountsItsWeightByTheMultiplierTheFrenzyTheZoneAndTheVictim)
{
    struct Case
    {
        const char* what;
        int32_t crime;
        float multiplier;
        bool frenzy;
        int16_t zone;
        bool policeIgnore;
        int32_t added;
    } cases[] = {
        {"a cop shot", CRIME_SHOOT_COP, 1.0f, false, 0, false, 80},
        {"a cop shot in a zone of 50", CRIME_SHOOT_COP, 1.0f, false, 50, false, 40},
        {"the same during a kill frenzy", CRIME_SHOOT_COP, 1.0f, true, 50, false, 12},
        {"a ped of model 12 shot", CRIME_SHOOT_PED, 1.0f, false, 0, true, 9},
        {"the multiplier", CRIME_HIT_COP, 2.0f, false, 0, false, 90},
        {"a zone above 100 counts as 100", CRIME_DESTROY_PLANE, 1.0f, false, 150, false, 0},
        {"a gunshot weighs nothing", CRIME_FIRE_WEAPON, 1.0f, false, 0, false, 0},
        {"the helicopter", CRIME_DESTROY_HELI, 1.0f, false, 0, false, 400},
    };
    for (const Case& c : cases) {
        Wanted().Initialise();
        Wanted().multiplier = c.multiplier;
        CKillFrenzy::state = c.frenzy ? CKillFrenzy::kRunning : CKillFrenzy::kNone;
        SetZoneValueAtPlayer(c.zone);
        Reported().clear();
        Wanted().RegisterCrime(c.crime, CVector(1, 2, 3), c.policeIgnore);
        EXPECT_EQ(Wanted().chaos, c.added) << c.what;
        ASSERT_EQ(Reported().size(), 1u) << c.what;
        EXPECT_EQ(Reported()[0].type, c.crime) << c.what;
        EXPECT_EQ(Reported()[0].position.y, 2.0f) << c.what;
    }
    CKillFrenzy::state = CKillFrenzy::kNone;

    // A crime outside 1..16 goes to the error hook, counts nothing and is told to nobody.
    for (int32_t undefined : {0, 17, -4}) {
        test::TraceCapture capture;
        Wanted().Initialise();
        Reported().clear();
        Wanted().RegisterCrime(undefined, CVector(), false);
        EXPECT_EQ(Wanted().chaos, 0) << undefined;
        EXPECT_TRUE(Reported().empty()) << undefined;
        ASSERT_EQ(capture.Errors().size(), 1u) << undefined;
        EXPECT_EQ(capture.Errors()[0], "Undefined crime type, RegisterCrime, Crime") << undefined;
    }
}

// ---- the chaos falling ---------------------------------------------------------------------------------

TEST_F(WantedLevelTest, ChaosFallsOnceASecondOnlyWithNoPoliceWithin18)
{
    CPolicePed* cop = Cop(CVector(17, 0, 0));
    Wanted().SetWantedLevel(1);  // chaos 60
    Wanted().lastUpdateTime = kStart;

    // Within a second of the last step nothing happens, police or not.
    cop->matrix.position = CVector(100, 0, 0);
    CTimer::timeInMilliseconds = kStart + 1000;
    Wanted().Update();
    EXPECT_EQ(Wanted().chaos, 60);

    // Police 17 away: the chaos stays and the step is tried again every frame.
    cop->matrix.position = CVector(17, 0, 0);
    CTimer::timeInMilliseconds = kStart + 1001;
    Wanted().Update();
    CTimer::timeInMilliseconds = kStart + 1040;
    Wanted().Update();
    EXPECT_EQ(Wanted().chaos, 60);
    EXPECT_EQ(Wanted().lastUpdateTime, kStart);

    // 19 away: it falls by 1, then by 1 each second.
    cop->matrix.position = CVector(0, 19, 0);
    CTimer::timeInMilliseconds = kStart + 1080;
    Wanted().Update();
    EXPECT_EQ(Wanted().chaos, 59);
    EXPECT_EQ(Wanted().lastUpdateTime, kStart + 1080);
    CTimer::timeInMilliseconds = kStart + 2000;
    Wanted().Update();
    EXPECT_EQ(Wanted().chaos, 59);
    for (int i = 0; i < 19; i++)
        StepASecondLater();
    EXPECT_EQ(Wanted().chaos, 40);
    EXPECT_EQ(Wanted().level, 1);
    StepASecondLater();
    EXPECT_EQ(Wanted().level, 0);

    // At level 2 the chaos never falls by time, police or not.
    cop->matrix.position = CVector(500, 0, 0);
    Wanted().SetWantedLevel(2);
    for (int i = 0; i < 5; i++)
        StepASecondLater();
    EXPECT_EQ(Wanted().chaos, 220);

    // It does not fall below 0.
    Wanted().Initialise();
    StepASecondLater();
    EXPECT_EQ(Wanted().chaos, 0);
}

TEST_F(WantedLevelTest, PoliceNearArePolicePedsAndPoliceVehiclesStrictlyWithinTheRadius)
{
    struct Case
    {
        const char* what;
        bool vehicle;
        int32_t model;
        CVector at;
        bool lawOfficer;
        uint8_t status;
        bool players;
        int32_t counted;
    } cases[] = {
        {"a cop", false, 1, CVector(3, 4, 0), false, 0, false, 1},
        {"the army", false, 4, CVector(0, 0, 9.9f), false, 0, false, 1},
        {"the player's model", false, 0, CVector(1, 0, 0), false, 0, false, 0},
        {"a civilian", false, 5, CVector(1, 0, 0), false, 0, false, 0},
        {"a cop on the radius", false, 2, CVector(6, 8, 0), false, 0, false, 0},
        {"a cop beyond it in height", false, 3, CVector(0, 0, 10.5f), false, 0, false, 0},
        {"a police car", true, 116, CVector(5, 5, 0), false, 2, false, 1},
        {"the police boat", true, 120, CVector(5, 5, 0), false, 3, false, 1},
        {"the police helicopter", true, 125, CVector(5, 5, 0), false, 8, false, 1},
        {"a car with an officer aboard", true, 90, CVector(5, 5, 0), true, 2, false, 1},
        {"a car", true, 90, CVector(5, 5, 0), false, 2, false, 0},
        {"an abandoned police car", true, 117, CVector(5, 5, 0), false, 4, false, 0},
        {"a wrecked police car", true, 116, CVector(5, 5, 0), false, 5, false, 0},
        {"the player's police car", true, 116, CVector(5, 5, 0), false, 0, true, 0},
    };
    for (const Case& c : cases) {
        if (c.vehicle) {
            CCar* car = Car(c.at, c.model);
            car->m_bLawOfficerAboard = c.lawOfficer;
            car->status = c.status;
            if (c.players) {
                player->m_pVehicle = car;
                player->m_bInVehicle = 1;
            }
        } else {
            Ped(c.at, static_cast<int16_t>(c.model));
        }
        EXPECT_EQ(CWantedLevel::CountPoliceNear(0, 0, 0, 10.0f), c.counted) << c.what;
        player->m_pVehicle = nullptr;
        player->m_bInVehicle = 0;
        if (c.vehicle) {
            delete mVehicles.back();
            mVehicles.pop_back();
        } else {
            Delete(mPeds.back());
        }
    }

    // They add up.
    Cop(CVector(1, 0, 0));
    Cop(CVector(0, 1, 0), 2);
    Car(CVector(2, 2, 0), 116);
    Car(CVector(40, 0, 0), 116);
    EXPECT_EQ(CWantedLevel::CountPoliceNear(0, 0, 0, 10.0f), 3);
    EXPECT_EQ(CWantedLevel::CountPoliceNear(40, 0, 0, 10.0f), 1);
}

// ---- the crime queue ----------------------------------------------------------------------------------

TEST_F(WantedLevelTest, AQueuedCrimeCountsOnceAfterHalfASecondAndIsForgottenAfterTen)
{
    CPed* victim = Ped(CVector(2, 0, 0), 30);
    const uint32_t key = CWantedLevel::CrimeEntityOf(victim);
    Wanted().QueueCrime(CRIME_SHOOT_PED, CVector(2, 0, 0), key, false);
    EXPECT_EQ(Wanted().crimeQueue[0].time, kStart);

    CTimer::timeInMilliseconds = kStart + 500;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().chaos, 0);
    CTimer::timeInMilliseconds = kStart + 501;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().chaos, 30);
    EXPECT_EQ(Reported().size(), 1u);

    // Seen again, the same crime against the same victim is not counted again while it is kept.
    CTimer::timeInMilliseconds = kStart + 900;
    Wanted().UpdateCrimeQueue();
    Wanted().QueueCrimeAndReport(CRIME_SHOOT_PED, CVector(), key, false);
    Wanted().QueueCrime(CRIME_SHOOT_PED, CVector(), key, false);
    CTimer::timeInMilliseconds = kStart + 10000;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().chaos, 30);
    EXPECT_EQ(Wanted().crimeQueue[0].type, CRIME_SHOOT_PED);
    EXPECT_EQ(Wanted().crimeQueue[1].type, CRIME_NONE);

    // After ten seconds it is freed; then the same crime counts anew.
    CTimer::timeInMilliseconds = kStart + 10001;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().crimeQueue[0].type, CRIME_NONE);
    Wanted().QueueCrimeAndReport(CRIME_SHOOT_PED, CVector(), key, false);
    EXPECT_EQ(Wanted().chaos, 60);

    // Seen at once, a crime counts at once and not again after half a second; another victim,
    // or another crime against the same one, is a crime of its own.
    CPed* other = Ped(CVector(3, 0, 0), 30);
    Wanted().QueueCrimeAndReport(CRIME_SHOOT_PED, CVector(), CWantedLevel::CrimeEntityOf(other), false);
    Wanted().QueueCrimeAndReport(CRIME_HIT_PED, CVector(), key, false);
    EXPECT_EQ(Wanted().chaos, 95);
    CTimer::timeInMilliseconds = kStart + 11000;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().chaos, 95);

    // A queued crime that the police then see counts then, and not again later.
    Wanted().ClearCrimeQueue();
    Wanted().QueueCrime(CRIME_STEAL_CAR, CVector(), 77, false);
    Wanted().QueueCrimeAndReport(CRIME_STEAL_CAR, CVector(), 77, false);
    EXPECT_EQ(Wanted().chaos, 110);
    CTimer::timeInMilliseconds = kStart + 12000;
    Wanted().UpdateCrimeQueue();
    EXPECT_EQ(Wanted().chaos, 110);
}

TEST_F(WantedLevelTest, AFullQueueDropsNewCrimes)
{
    for (int32_t i = 0; i < CWantedLevel::kCrimeQueueSize; i++)
        Wanted().QueueCrime(CRIME_HIT_PED, CVector(), static_cast<uint32_t>(100 + i), false);
    // The seventeenth is dropped: seen at once it still counts, but it is not kept, so seeing it
    // again counts it again.
    EXPECT_FALSE(Wanted().AddCrimeToQueue(CRIME_HIT_PED, 200, CVector(), true, false));
    for (const CCrimeBeingQd& crime : Wanted().crimeQueue)
        EXPECT_NE(crime.entity, 200u);
    Wanted().QueueCrimeAndReport(CRIME_HIT_PED, CVector(), 200, false);
    Wanted().QueueCrimeAndReport(CRIME_HIT_PED, CVector(), 200, false);
    EXPECT_EQ(Wanted().chaos, 10);
}

TEST_F(WantedLevelTest, CrimeKeysTellEntitiesApartFromEachOtherAndFromReportersNumbers)
{
    CPed* ped = Ped(CVector(), 30);
    CCar* car = Car(CVector(), 90);
    const uint32_t pedKey = CWantedLevel::CrimeEntityOf(ped);
    const uint32_t carKey = CWantedLevel::CrimeEntityOf(car);
    EXPECT_EQ(CWantedLevel::CrimeEntityOf(nullptr), 0u);
    EXPECT_NE(pedKey, carKey);
    EXPECT_GE(pedKey, 0x2000000u);
    EXPECT_GE(carKey, 0x2000000u);
    // A ped deleted and another made in its slot later is another victim.
    const void* slot = ped;
    Delete(ped);
    CPed* next = nullptr;
    for (int i = 0; i < CPools::kPeds && static_cast<const void*>(next) != slot; i++)
        next = Ped(CVector(), 30);
    ASSERT_EQ(static_cast<const void*>(next), slot);
    EXPECT_NE(CWantedLevel::CrimeEntityOf(next), pedKey);
}

// ---- the pursuit list -----------------------------------------------------------------------------------

TEST_F(WantedLevelTest, ThePursuitCheckPutsTheCountRightAndPacksHolesAndDeletedCops)
{
    CPolicePed* a = Cop(CVector(500, 0, 0));
    CPolicePed* b = Cop(CVector(500, 0, 0));
    CPolicePed* c = Cop(CVector(500, 0, 0));
    ASSERT_TRUE(Wanted().SetPursuer(0, a));
    ASSERT_TRUE(Wanted().SetPursuer(3, b));
    Wanted().pursuitCount = 2;

    testing::internal::CaptureStdout();
    StepASecondLater();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CopPursuit pointer list messed up: re-sorting\n");
    EXPECT_EQ(Wanted().pursuers[0], a);
    EXPECT_EQ(Wanted().pursuers[1], b);
    for (int i = 2; i < CWantedLevel::kPursuers; i++)
        EXPECT_EQ(Wanted().pursuers[i], nullptr) << i;
    EXPECT_EQ(Wanted().pursuitCount, 2);

    // A packed list with its count says nothing.
    testing::internal::CaptureStdout();
    StepASecondLater();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A deleted cop leaves null: the count is put right and the list packed. The cop moved from
    // slot 3 is still watched from slot 1.
    ASSERT_TRUE(Wanted().SetPursuer(2, c));
    Wanted().pursuitCount = 3;
    Delete(a);
    EXPECT_EQ(Wanted().pursuers[0], nullptr);
    testing::internal::CaptureStdout();
    StepASecondLater();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CopPursuit total messed up: re-setting\nCopPursuit pointer list messed up: re-sorting\n");
    EXPECT_EQ(Wanted().pursuitCount, 2);
    EXPECT_EQ(Wanted().pursuers[0], b);
    EXPECT_EQ(Wanted().pursuers[1], c);
    EXPECT_EQ(Wanted().pursuers[2], nullptr);
    Delete(b);
    EXPECT_EQ(Wanted().pursuers[0], nullptr);
    EXPECT_EQ(Wanted().pursuers[1], c);
}

TEST_F(WantedLevelTest, ACopyWatchesItsOwnPursuersAndAGoneCopyIsNeverWrittenTo)
{
    CPolicePed* a = Cop(CVector());
    CPolicePed* b = Cop(CVector());
    Wanted().SetWantedLevel(3);
    Wanted().QueueCrime(CRIME_HIT_COP, CVector(4, 5, 6), 9, true);
    Wanted().SetPursuer(0, a);
    Wanted().SetPursuer(1, b);
    Wanted().pursuitCount = 2;

    auto* snapshot = new CWantedLevel(Wanted());
    EXPECT_EQ(snapshot->chaos, 420);
    EXPECT_EQ(snapshot->level, 3);
    EXPECT_EQ(snapshot->maxCops, 4);
    EXPECT_EQ(snapshot->crimeQueue[0].entity, 9u);
    EXPECT_EQ(snapshot->crimeQueue[0].position.z, 6.0f);
    EXPECT_EQ(snapshot->pursuitCount, 2);
    EXPECT_EQ(snapshot->pursuers[1], b);

    // Deleting a cop clears it in both.
    Delete(a);
    EXPECT_EQ(Wanted().pursuers[0], nullptr);
    EXPECT_EQ(snapshot->pursuers[0], nullptr);
    EXPECT_EQ(snapshot->pursuers[1], b);

    // Copied back over the ped's record, and the snapshot gone: the cop's deletion writes only
    // where the record lives now (the sanitizers catch a write into the freed snapshot).
    CWantedLevel other;
    other = *snapshot;
    delete snapshot;
    Wanted() = other;
    Delete(b);
    EXPECT_EQ(Wanted().pursuers[1], nullptr);
    EXPECT_EQ(other.pursuers[1], nullptr);
}

TEST_F(WantedLevelTest, WithTheWatchPoolUsedUpACopIsNotListedUnwatched)
{
    CPolicePed* a = Cop(CVector(500, 0, 0));
    CPolicePed* b = Cop(CVector(500, 0, 0));
    ASSERT_TRUE(Wanted().SetPursuer(2, a));
    Wanted().pursuitCount = 1;
    while (CEntityWatchPool::TakeNode()) {
    }
    // Another slot needs a node of its own: the cop is not listed there.
    EXPECT_FALSE(Wanted().SetPursuer(1, b));
    EXPECT_EQ(Wanted().pursuers[1], nullptr);

    // The hole before slot 2 cannot be filled without a node: the cop stays where it is watched.
    testing::internal::CaptureStdout();
    StepASecondLater();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CopPursuit pointer list messed up: re-sorting\n");
    EXPECT_EQ(Wanted().pursuers[0], nullptr);
    EXPECT_EQ(Wanted().pursuers[2], a);
    Delete(a);
    EXPECT_EQ(Wanted().pursuers[2], nullptr);
}

TEST_F(WantedLevelTest, ReleasingThePursuitSendsEveryCopOffDutyAndResetKeepsTheCaps)
{
    CPolicePed* cops[3] = {Cop(CVector()), Cop(CVector()), Cop(CVector())};
    for (int i = 0; i < 3; i++) {
        cops[i]->m_bInPursuit = 1;
        Wanted().SetPursuer(i, cops[i]);
    }
    Wanted().pursuitCount = 3;
    CWantedLevel::SetMaximumWantedLevel(4);
    Wanted().SetWantedLevel(4);
    Wanted().multiplier = 3.0f;
    Wanted().flags = CWantedLevel::kPoliceIgnoreByScript;
    Wanted().QueueCrime(CRIME_HIT_PED, CVector(), 1, false);

    Wanted().Reset();
    for (CPolicePed* cop : cops)
        EXPECT_EQ(cop->m_bInPursuit, 0);
    for (CPolicePed* pursuer : Wanted().pursuers)
        EXPECT_EQ(pursuer, nullptr);
    EXPECT_EQ(Wanted().pursuitCount, 0);
    EXPECT_EQ(Wanted().level, 0);
    EXPECT_EQ(Wanted().chaos, 0);
    EXPECT_EQ(Wanted().maxCops, 0);
    EXPECT_EQ(Wanted().multiplier, 1.0f);
    EXPECT_EQ(Wanted().flags, 0);
    EXPECT_EQ(Wanted().crimeQueue[0].type, CRIME_NONE);
    EXPECT_EQ(CWantedLevel::maximumWantedLevel, 4);
    EXPECT_EQ(CWantedLevel::maximumChaos, 1200);
}
