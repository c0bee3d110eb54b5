// The kill frenzy: starting it (the weapon given and selected, the player's ammunition kept),
// the kills that count by damage kind, model and specialness, passing and failing with the
// weapons given back, the countdown and its beeps, the statistics and per-model counters every kill
// reports, and the fade of its texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gameplay/GarageWorld.h"
#include "gameplay/KillFrenzy.h"
#include "peds/Population.h"

namespace {

// One front-end event as the queue link received it, kept so a test can check which events came,
// how often and with what parameter.
struct Sound
{
    int32_t event;
    uint32_t parameter;
};
// Events are appended in the order they are queued. The list outlives a single test, so SetUp
// empties it; otherwise counts such as size() == 1 would include the events of an earlier test.
std::vector<Sound> gSounds;
// The text link returns this for whatever key it is asked. A frenzy started with this same text
// counts as one with the standard text.
const char16_t kPageText[] = u"THE STANDARD INTRO";

class KillFrenzyTest : public test::GarageWorld
{
protected:
    // The links go in before Init, and the base fixture's fatal failure stops the rest, since
    // nothing here is usable without its world.
    void SetUp() override
    {
        GarageWorld::SetUp();
        if (HasFatalFailure())
            return;
        gSounds.clear();
        CKillFrenzyLinks links;
        links.queueFrontEndEvent = [](int32_t event, uint32_t parameter) { gSounds.push_back({event, parameter}); };
        links.getText = [](const char*) { return kPageText; };
        CKillFrenzy::SetLinks(links);
        CKillFrenzy::Init();
    }
    void TearDown() override
    {
        // Default links replace the recording ones first, so nothing done during the shutdown or
        // the world's teardown is added to gSounds.
        CKillFrenzy::SetLinks(CKillFrenzyLinks{});
        CKillFrenzy::Shutdown();
        GarageWorld::TearDown();
    }

    // Moves the clock by hand and runs one Update per step, so time passes only here. With the
    // default 20 ms, Frames(1000 / 20) is 50 updates, or one second of game time.
    static void Frames(int count, uint32_t ms = 20)
    {
        for (int i = 0; i < count; i++) {
            CTimer::timeInMilliseconds += ms;
            CTimer::frameCounter++;
            CKillFrenzy::Update();
        }
    }
    // The parameters of one event in the order they were queued. The size tells how often it was
    // queued, and back() gives the latest value.
    static std::vector<uint32_t> Parameters(int32_t event)
    {
        std::vector<uint32_t> found;
        for (const Sound& sound : gSounds)
            if (sound.event == event)
                found.push_back(sound.parameter);
        return found;
    }
    // Passes no text, so a frenzy started here never counts as a standard one. The third and
    // fourth models are always 0.
    static void Start(int32_t weapon, int32_t limit, int32_t kills, int32_t model1 = CKillFrenzy::kAnyPed,
                      bool pickup = false, bool specialOnly = false, int32_t model2 = 0)
    {
        CKillFrenzy::StartKillFrenzy(weapon, limit, kills, model1, nullptr, model2, 0, 0, pickup, specialOnly);
    }
    // A ped of the model and type that the player kills.
    CPed* Victim(int32_t model = kPedModel, int32_t type = PEDTYPE_CIVMALE)
    {
        // The ped is only labelled with the model and type and is never really killed. The tests
        // report its death themselves, so one victim can be reported several times.
        CPed* ped = Ped(CVector(5.0f, 0.0f, 1.0f));
        ped->modelIndex = static_cast<int16_t>(model);
        ped->m_nPedType = type;
        return ped;
    }
};

TEST_F(KillFrenzyTest, AFrenzyWithoutATimeLimitNeverFailsAndPassesOnTheLastKill)
{
    mPlayer->SetWantedLevel(3);
    Start(WEAPONTYPE_UZI, CKillFrenzy::kNoTimeLimit, 2, CKillFrenzy::kAnyPed, true);
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundStart).size(), 1u);
    // 2500 updates, 50 seconds of game time.
    Frames(50000 / 20);
    EXPECT_TRUE(CKillFrenzy::IsRunning());
    EXPECT_TRUE(Parameters(CKillFrenzy::kSoundTime).empty()) << "no countdown without a limit";
    EXPECT_TRUE(Parameters(CKillFrenzy::kSoundBeep).empty());
    CPed* victim = Victim();
    CKillFrenzy::PedKilledByPlayer(victim, WEAPONTYPE_UZI, false);
    // The same ped reported again takes a second kill off, because reports are counted and not
    // distinct peds.
    CKillFrenzy::PedKilledByPlayer(victim, WEAPONTYPE_UZI, false);
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundPedKill).size(), 2u);
    Frames(1);
    EXPECT_EQ(CKillFrenzy::GetState(), CKillFrenzy::kPassed);
    EXPECT_EQ(mPlayer->m_Wanted.level, 0);
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundPassed).size(), 1u);
    // Passing stamps startTime anew: it now holds the moment of the pass, 50 seconds after the
    // real start.
    EXPECT_EQ(CKillFrenzy::startTime, CTimer::timeInMilliseconds);
    EXPECT_EQ(CStats::frenziesPassed, 0) << "only a frenzy with the standard text counts";
}

TEST_F(KillFrenzyTest, KillsCountByTheirKindModelAndSpecialness)
{
    struct Case
    {
        // weapon and specialOnly are the frenzy's terms, while damageKind and special describe the
        // reported kill. counts says whether that kill should bring killsLeft down.
        int32_t weapon;
        int32_t damageKind;
        int32_t model1;
        bool specialOnly;
        bool special;
        bool counts;
    };
    const int32_t other = kPedModel + 1;
    // Matching is not always symmetric. A molotov frenzy takes flamethrower kills but not the
    // reverse, whereas 16 and 17 accept each other.
    const Case cases[] = {
        {WEAPONTYPE_MOLOTOV, WEAPONTYPE_FLAMETHROWER, CKillFrenzy::kAnyPed, false, false, true},
        {WEAPONTYPE_FLAMETHROWER, WEAPONTYPE_MOLOTOV, CKillFrenzy::kAnyPed, false, false, false},
        {WEAPONTYPE_COLT45, 18, CKillFrenzy::kAnyPed, false, false, true},  // an explosion counts for any
        {WEAPONTYPE_UZI, 19, CKillFrenzy::kAnyPed, false, false, true},     // a drive-by with the Uzi
        {CKillFrenzy::kDriveBy, 19, CKillFrenzy::kAnyPed, false, false, true},
        {WEAPONTYPE_COLT45, 19, CKillFrenzy::kAnyPed, false, false, false},
        {16, 17, CKillFrenzy::kAnyPed, false, false, true},
        {17, 16, CKillFrenzy::kAnyPed, false, false, true},
        {WEAPONTYPE_UZI, WEAPONTYPE_COLT45, CKillFrenzy::kAnyPed, false, false, false},
        {WEAPONTYPE_UZI, WEAPONTYPE_UZI, other, false, false, false},  // another model
        {WEAPONTYPE_UZI, WEAPONTYPE_UZI, kPedModel, false, false, true},
        {WEAPONTYPE_UZI, WEAPONTYPE_UZI, CKillFrenzy::kAnyVehicle, false, false, false},
        {WEAPONTYPE_UZI, WEAPONTYPE_UZI, CKillFrenzy::kAnyPed, true, false, false},
        {WEAPONTYPE_UZI, WEAPONTYPE_UZI, CKillFrenzy::kAnyPed, true, true, true},
    };
    CPed* victim = Victim();
    for (const Case& c : cases) {
        // Each case starts with 5 kills to go, so one report leaves 4 if it counted and 5 if it
        // was refused.
        Start(c.weapon, 60000, 5, c.model1, false, c.specialOnly);
        CKillFrenzy::PedKilledByPlayer(victim, c.damageKind, c.special);
        EXPECT_EQ(CKillFrenzy::killsLeft, c.counts ? 4 : 5)
            << "weapon " << c.weapon << ", kind " << c.damageKind << ", model " << c.model1;
        CKillFrenzy::End();
    }
    // Not running: nothing counts for a frenzy.
    const int32_t left = CKillFrenzy::killsLeft;
    // Kind 18 counted for a Colt frenzy in the table above, so here only the stopped state can
    // refuse it.
    CKillFrenzy::PedKilledByPlayer(victim, 18, false);
    EXPECT_EQ(CKillFrenzy::killsLeft, left);
}

TEST_F(KillFrenzyTest, EveryKillIsCountedInTheStatisticsAndTheModelsCounter)
{
    CPed* gang = Victim(20, PEDTYPE_GANG2);
    CPed* farModel = Victim(250, PEDTYPE_CIVMALE);
    // No frenzy is running yet, and the statistics still move.
    CKillFrenzy::PedKilledByPlayer(gang, WEAPONTYPE_COLT45, true);
    CKillFrenzy::PedKilledByPlayer(farModel, WEAPONTYPE_COLT45, false);
    // Another's kill goes to pedsKilledByOthers alone: the gang type and model 20 both stay at the
    // 1 from the player's kill.
    CKillFrenzy::PedKilledByOther(gang, WEAPONTYPE_COLT45);
    EXPECT_EQ(CStats::pedsKilledByPlayer, 2);
    EXPECT_EQ(CStats::pedsKilledByOthers, 1);
    EXPECT_EQ(CStats::pedsKilledByType[PEDTYPE_GANG2], 1);
    EXPECT_EQ(CStats::pedsKilledByType[PEDTYPE_CIVMALE], 1);
    EXPECT_EQ(CStats::specialKills, 1);
    EXPECT_EQ(CStats::pendingKills, 2);
    // Model 250 was reported killed above and still reads 0, as do the negative numbers.
    for (const auto& [model, count] : {std::pair{20, 1}, std::pair{250, 0}, std::pair{199, 0}, std::pair{-1, 0},
                                       std::pair{200, 0}, std::pair{-32768, 0}})
        EXPECT_EQ(CKillFrenzy::GetModelKillCount(model), count) << model;

    // Vehicles: counted for a frenzy of any vehicle or of their model, always in their counter.
    CCar* car = Car(CVector(10.0f, 0.0f, 1.0f));
    Start(WEAPONTYPE_ROCKETLAUNCHER, 60000, 3, CKillFrenzy::kAnyVehicle);
    CKillFrenzy::VehicleDestroyedByPlayer(car);
    EXPECT_EQ(CKillFrenzy::killsLeft, 2);
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundVehicleKill).size(), 1u);
    // Started over the running frenzy without End, which sets killsLeft to 3 again. The car's
    // model is given as model2, so a match on the second model has to count.
    Start(WEAPONTYPE_ROCKETLAUNCHER, 60000, 3, 100, false, false, kCarModel);
    CKillFrenzy::VehicleDestroyedByPlayer(car);
    EXPECT_EQ(CKillFrenzy::killsLeft, 2);
    Start(WEAPONTYPE_ROCKETLAUNCHER, 60000, 3, CKillFrenzy::kAnyPed);
    CKillFrenzy::VehicleDestroyedByPlayer(car);
    EXPECT_EQ(CKillFrenzy::killsLeft, 3);
    // All three reports are in the totals, including the last one, which the any-ped frenzy
    // ignored.
    EXPECT_EQ(CStats::vehiclesDestroyed, 3);
    EXPECT_EQ(CKillFrenzy::GetModelKillCount(kCarModel), 3);
    CKillFrenzy::ClearModelKillCounts();
    EXPECT_EQ(CKillFrenzy::GetModelKillCount(kCarModel), 0);
    EXPECT_EQ(CKillFrenzy::GetModelKillCount(20), 0);
}

TEST_F(KillFrenzyTest, EndingAFrenzyGivesBackTheAmmunitionFromBeforeIt)
{
    mPlayer->GiveWeapon(WEAPONTYPE_COLT45, 17);
    mPlayer->GiveWeapon(WEAPONTYPE_UZI, 40);
    mPlayer->SetCurrentWeapon(WEAPONTYPE_COLT45);
    CPopulation::forcedPedType = PEDTYPE_GANG1;
    Start(WEAPONTYPE_UZI, 60000, 10);
    // The 30000 rounds are added to the 40 already held, not put in their place. End must bring
    // the total back to exactly 40.
    EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_UZI].ammoTotal, 30040);
    EXPECT_EQ(mPlayer->m_nWantedWeaponSlot, WEAPONTYPE_UZI);
    EXPECT_EQ(mPlayer->m_nCurrentWeaponSlot, WEAPONTYPE_UZI);
    EXPECT_EQ(CKillFrenzy::previousWeaponSlot, WEAPONTYPE_COLT45);
    CKillFrenzy::End();
    // Ending a running frenzy early counts as failing it.
    EXPECT_EQ(CKillFrenzy::GetState(), CKillFrenzy::kFailed);
    EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_UZI].ammoTotal, 40);
    // The clip must not hold more than the restored total.
    EXPECT_LE(mPlayer->m_aWeapons[WEAPONTYPE_UZI].ammoInClip, 40);
    EXPECT_EQ(mPlayer->m_nWantedWeaponSlot, WEAPONTYPE_COLT45);
    EXPECT_EQ(CPopulation::forcedPedType, -1);
    EXPECT_TRUE(Parameters(CKillFrenzy::kSoundFailed).empty()) << "only a pickup frenzy is heard";
    CKillFrenzy::End();  // not running: nothing
    EXPECT_EQ(CKillFrenzy::GetState(), CKillFrenzy::kFailed);

    // A weapon the player did not have goes back to none at all; a frenzy passed with the standard
    // text counts in the statistics.
    CKillFrenzy::StartKillFrenzy(WEAPONTYPE_SHOTGUN, 60000, 1, CKillFrenzy::kAnyPed, kPageText, 0, 0, 0, false, false);
    EXPECT_TRUE(CKillFrenzy::standardText);
    EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_SHOTGUN].ammoTotal, 30000);
    CKillFrenzy::PedKilledByPlayer(Victim(), WEAPONTYPE_SHOTGUN, false);
    Frames(1);
    EXPECT_EQ(CKillFrenzy::GetState(), CKillFrenzy::kPassed);
    EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_SHOTGUN].ammoTotal, 0);
    EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_SHOTGUN].ammoInClip, 0);
    EXPECT_EQ(CStats::frenziesPassed, 1);
}

TEST_F(KillFrenzyTest, OnlyWeaponsWithASlotAreGiven)
{
    struct Case
    {
        int32_t weapon;
        int32_t given;  // the slot that gets 30000 rounds, -1 none
    };
    // The drive-by value is no slot of its own and gives the Uzi. -3 and 1000 must be turned away
    // before they are used as a slot index.
    for (const Case& c : {Case{CKillFrenzy::kDriveBy, WEAPONTYPE_UZI}, Case{WEAPONTYPE_GRENADE, WEAPONTYPE_GRENADE},
                          Case{WEAPONTYPE_HELICANNON, -1}, Case{14, -1}, Case{-3, -1}, Case{1000, -1}}) {
        // Starts every case from empty slots, so each total seen below comes from this frenzy.
        mPlayer->ClearWeapons();
        Start(c.weapon, 60000, 3);
        // A weapon that cannot be given does not stop the frenzy from starting.
        EXPECT_TRUE(CKillFrenzy::IsRunning());
        for (int32_t slot = 0; slot < CPed::kWeaponSlots; slot++)
            EXPECT_EQ(mPlayer->m_aWeapons[slot].ammoTotal, slot == c.given ? 30000 : 0)
                << "weapon " << c.weapon << " slot " << slot;
        CKillFrenzy::End();
        for (int32_t slot = 0; slot < CPed::kWeaponSlots; slot++)
            EXPECT_EQ(mPlayer->m_aWeapons[slot].ammoTotal, 0) << "weapon " << c.weapon << " slot " << slot;
    }
}

TEST_F(KillFrenzyTest, InAVehicleTheWeaponIsHeldAtOnceWithAClipOfItsSize)
{
    CWeaponInfo* uzi = CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UZI);
    // The weapon info is shared beyond this test, so the old clip size is kept and put back at the
    // end. The EXPECT checks in between do not return on failure, so the restoring line is still
    // reached.
    const int32_t oldClip = uzi->clipSize;
    uzi->clipSize = 25;
    // The player must be seated before Start, as the weapon is given differently in a vehicle.
    Seat(Car(CVector(0.0f, 0.0f, 1.0f)));
    CCar* target = Car(CVector(20.0f, 0.0f, 1.0f));
    mPlayer->m_pAimTarget = target;
    Start(CKillFrenzy::kDriveBy, 60000, 3);
    EXPECT_EQ(mPlayer->m_nCurrentWeaponSlot, WEAPONTYPE_UZI);
    EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_UZI].ammoInClip, 25);
    EXPECT_EQ(mPlayer->m_pAimTarget, nullptr);
    CKillFrenzy::End();
    EXPECT_EQ(mPlayer->m_nCurrentWeaponSlot, WEAPONTYPE_UNARMED);
    uzi->clipSize = oldClip;
}

TEST_F(KillFrenzyTest, TheCountdownBeepsOnceASecondInItsLastSecondsThenTheFrenzyFails)
{
    Start(WEAPONTYPE_UZI, 20000, 5, CKillFrenzy::kAnyPed, true);
    Frames(19000 / 20);
    EXPECT_TRUE(CKillFrenzy::IsRunning());
    // The parameter is the time left in milliseconds: 20000 - 19000 = 1000.
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundTime).back(), 1000u);
    Frames(1000 / 20);
    EXPECT_EQ(CKillFrenzy::GetState(), CKillFrenzy::kFailed);
    // Eleven beeps, from 10 down to 0, each heard once although 50 updates run in every second.
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundBeep), (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Parameters(CKillFrenzy::kSoundFailed).size(), 1u);
    EXPECT_TRUE(Parameters(CKillFrenzy::kSoundPassed).empty());
    // Kills after the end change nothing, and a new frame does not pass it.
    CKillFrenzy::killsLeft = 0;
    Frames(1);
    EXPECT_EQ(CKillFrenzy::GetState(), CKillFrenzy::kFailed);
}

TEST(KillFrenzyFade, TextsFadeInAndOutOverHalfASecond)
{
    struct Case
    {
        uint32_t t, start, end, alpha;
    };
    // The alpha is 255 x elapsed / 500 rounded down: 250 ms gives 127 and 3100 - 3000 = 100 ms
    // gives 51. The fade out mirrors it, so 7750 with 250 ms left is 127 too. The times are
    // unsigned, so 2999 - 3000 would wrap to a huge value; a time before the start must give 0.
    for (const Case& c : {Case{0, 0, 8000, 0}, Case{250, 0, 8000, 127}, Case{499, 0, 8000, 254}, Case{500, 0, 8000, 255},
                          Case{7500, 0, 8000, 255}, Case{7750, 0, 8000, 127}, Case{8000, 0, 8000, 0},
                          Case{8001, 0, 8000, 0}, Case{2999, 3000, 11000, 0}, Case{3100, 3000, 11000, 51}})
        EXPECT_EQ(CKillFrenzy::FadeAlpha(c.t, c.start, c.end), c.alpha) << c.t << " in " << c.start << ".." << c.end;
}

}  // namespace
