// The civilians' own logic: the spontaneous decisions only on screen, the walk to a pay phone and
// the call, a gang group drawing in its wandering members, the paid service in the player's car
// and the reactions to gunfire, blasts, bodies and threatening peds by fear, temper and the third
// byte. The peds stand on the ped fixture's floor; the camera at the origin looks along +y.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "camera/Camera.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/PayPhones.h"
#include "gameplay/WeaponInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/CivilPed.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "peds/PedWorld.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "render/KitHelpers.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "world/World.h"

namespace {

constexpr int32_t kPhoneModel = 930;
constexpr int32_t kCarModel = 931;
constexpr int32_t kKerbModel = 932;  // a slab of surface 2 that the service's car stands on

class CivilPedTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareBoxModel(kPhoneModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 2.3f));
        CModelInfoStore::GetModelInfo(kPhoneModel)->SetName("phonebooth1");
        CWellKnownModels::MatchName("phonebooth1", kPhoneModel);
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, 0.0f), CVector(1.0f, 2.0f, 1.5f));
        DeclareFloorModel(kKerbModel, 4.0f, 2);
        TheCamera.Init();
        mOldFieldOfView = GetFieldOfView();
        SetFieldOfView(70.0f);
        TheCamera.matrix.SetScale(1.0f);  // at the origin, looking along +y
        TheCamera.CalculateViewFrustum();
        for (int32_t type = 0; type <= PEDTYPE_EMERGENCY; type++)
            CPedType::GetPedTypeToChange(type)->flag = 1u << type;
    }
    void TearDown() override
    {
        CPayPhones::Shutdown();
        SetFieldOfView(mOldFieldOfView);
        TheCamera.Init();
        TheCamera.CalculateViewFrustum();
        PedWorld::TearDown();
    }

    // A civilian of the fixture's model at the point, facing +y (its constructor assigns the
    // model, so it is placed without assigning it again); `inWorld` false leaves it out.
    CCivilPed* Civil(const CVector& at, int32_t type, bool inWorld)
    {
        CCivilPed* ped = Keep(new CCivilPed(type, kPedModel));
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        ped->m_fHeading = ped->m_fWantedHeading = 0.0f;
        if (inWorld)
            CWorld::AddEntity(ped);
        return ped;
    }
    CCivilPed* Townsman(const CVector& at, int32_t type = PEDTYPE_CIVMALE) { return Civil(at, type, true); }
    CBuilding* Booth(const CVector& at) { return Keep(Add(new CBuilding(), kPhoneModel, at)); }
    // The ped's personality: fear, temper and the third byte.
    CPedStats& Personality(CPed* ped, int fear, int temper, int third)
    {
        mStats.push_back(CPedStats());
        CPedStats& stats = mStats.back();
        stats.fear = static_cast<uint8_t>(fear);
        stats.temper = static_cast<uint8_t>(temper);
        stats.thirdByte = static_cast<uint8_t>(third);
        ped->m_pStats = &stats;
        return stats;
    }
    // A frame of the civilian's logic at the frame counter that makes its nearby list only drop
    // what is gone.
    static void Step(CCivilPed* ped)
    {
        CTimer::frameCounter = (16u - (ped->randomSeed & 15u)) + 1u;
        ped->StepLogic();
    }
    static void Shot(CPed* shooter)
    {
        CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, shooter, shooter, 1000);
    }

    std::deque<CPedStats> mStats;
    float mOldFieldOfView = 0.0f;
};

// A wandering ped on screen takes its decisions (here: its chat partner is too far, so it waits
// before looking for another); one off screen takes none.
TEST_F(CivilPedTest, OffScreenACivilianTakesNoDecisions)
{
    for (bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen);
        const float y = onScreen ? 10.0f : -10.0f;
        CCivilPed* ped = Townsman(CVector(0.0f, y, 1.0f));
        CCivilPed* partner = Townsman(CVector(0.0f, y + (onScreen ? 8.0f : -8.0f), 1.0f));
        // Both walk on to a node far ahead of them.
        CPathNode ahead;
        ahead.position = CVector(0.0f, y + (onScreen ? 25.0f : -25.0f), 0.0f);
        for (CCivilPed* p : {ped, partner}) {
            p->m_nPedState = PED_WANDER_PATH;
            p->m_nChatTime = 0;
            p->m_pNextPathNode = &ahead;
            p->m_nGait = GAIT_WALK;
        }
        ped->m_apNearbyPeds[0] = partner;
        ped->m_nNearbyPedCount = 1;
        ASSERT_EQ(ped->InViewIfDrawn(), onScreen);
        Step(ped);
        ASSERT_EQ(ped->m_nPedState, PED_WANDER_PATH);
        EXPECT_EQ(ped->m_nChatTime > kNow, onScreen);
        ped->m_pNextPathNode = partner->m_pNextPathNode = nullptr;
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(partner);
    }
}

// The phone is taken only when the ped gets there: a phone another ped took meanwhile sends it
// back to what it did, forgetting the phone; a free one is taken, faced and used for 10 s, then
// given back, and the ped wanders off.
TEST_F(CivilPedTest, APhoneIsTakenOnArrivalAndGivenBackAfterTheCall)
{
    Booth(CVector(4.0f, 10.0f, 0.0f));
    CPayPhones::Initialise();
    ASSERT_EQ(CPayPhones::numPhones, 1);

    CCivilPed* late = Townsman(CVector(0.0f, 10.0f, 1.0f));
    ASSERT_TRUE(late->RunToPhone(1.0f));
    EXPECT_EQ(late->m_nPedState, PED_SEEK_POS);
    EXPECT_EQ(late->m_nAttractorKind, 1);
    EXPECT_EQ(late->m_nAttractorIndex, 0);
    EXPECT_EQ(late->m_nGait, GAIT_RUN);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_FREE) << "taken only on arrival";
    EXPECT_FALSE(late->RunToPhone(1.0f));  // seeking already
    CPayPhones::phones[0].state = PHONE_IN_USE;  // another ped got there first
    late->matrix.SetTranslate(4.0f, 10.0f, 1.0f);
    Step(late);
    EXPECT_EQ(late->m_nAttractorIndex, -1);
    EXPECT_NE(late->m_nPedState, PED_FACE_PHONE);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_IN_USE);
    EXPECT_FALSE(Townsman(CVector(0.0f, 12.0f, 1.0f))->RunToPhone(1.0f)) << "no free phone";

    CPayPhones::phones[0].state = PHONE_FREE;
    CCivilPed* caller = Townsman(CVector(0.0f, 10.0f, 1.0f));
    ASSERT_TRUE(caller->RunToPhone(2.0f));
    EXPECT_FLOAT_EQ(caller->m_fAttractorValue, 2.0f);
    caller->matrix.SetTranslate(3.9f, 10.0f, 1.0f);
    Step(caller);
    EXPECT_EQ(caller->m_nPedState, PED_FACE_PHONE);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_IN_USE);
    for (int i = 0; i < 100 && caller->m_nPedState == PED_FACE_PHONE; i++)
        Step(caller);
    ASSERT_EQ(caller->m_nPedState, PED_USE_PHONE);
    CTimer::timeInMilliseconds += 9000;
    Step(caller);
    EXPECT_EQ(caller->m_nPedState, PED_USE_PHONE);
    CTimer::timeInMilliseconds += 2000;
    Step(caller);
    EXPECT_NE(caller->m_nPedState, PED_USE_PHONE);
    EXPECT_EQ(caller->m_nAttractorIndex, -1);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_FREE);
}

// A gang group standing in state 33 draws in the wandering members of its type among its nearby
// peds while fewer than 5 of them stand in it; other types and other states are left alone.
TEST_F(CivilPedTest, AGangGroupDrawsInWanderersUntilItHasFive)
{
    struct Case
    {
        int standing;
        bool joins;
    };
    for (const Case& c : {Case{3, true}, Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.standing);
        CCivilPed* leader = Townsman(CVector(0.0f, -5.0f, 1.0f), PEDTYPE_GANG1);
        leader->m_nPedState = PED_GANG_GROUP;
        std::vector<CCivilPed*> listed;
        for (int i = 0; i < c.standing; i++)
            listed.push_back(Townsman(CVector(1.0f + i, -5.0f, 1.0f), PEDTYPE_GANG1));
        for (CCivilPed* p : listed)
            p->m_nPedState = PED_GANG_GROUP;
        CCivilPed* wanderer = Townsman(CVector(0.0f, -8.0f, 1.0f), PEDTYPE_GANG1);
        CCivilPed* rival = Townsman(CVector(0.0f, -9.0f, 1.0f), PEDTYPE_GANG2);
        CCivilPed* idler = Townsman(CVector(0.0f, -10.0f, 1.0f), PEDTYPE_GANG1);
        wanderer->m_nPedState = rival->m_nPedState = PED_WANDER_PATH;
        idler->m_nPedState = PED_IDLE;
        listed.insert(listed.end(), {wanderer, rival, idler});
        for (size_t i = 0; i < listed.size(); i++)
            leader->m_apNearbyPeds[i] = listed[i];
        leader->m_nNearbyPedCount = static_cast<uint16_t>(listed.size());
        Step(leader);
        EXPECT_EQ(wanderer->m_nPedState, c.joins ? PED_GANG_GROUP : PED_WANDER_PATH);
        EXPECT_EQ(rival->m_nPedState, PED_WANDER_PATH);
        EXPECT_EQ(idler->m_nPedState, PED_IDLE);
        for (CCivilPed* p : listed)
            CWorld::RemoveEntity(p);
        CWorld::RemoveEntity(leader);
    }
}

// ---- the paid service ----------------------------------------------------------------------

class CivilServiceTest : public CivilPedTest
{
protected:
    void SetUp() override
    {
        CivilPedTest::SetUp();
        if (HasFatalFailure())
            return;
        Keep(Add(new CBuilding(), kKerbModel, CVector(20.0f, 20.0f, 0.5f)));
        mCar = Car(CVector(20.0f, 20.0f, 1.5f), CVector(), kCarModel);
        mHandling.m_nModelFlags = 0;
        mCar->m_pHandling = &mHandling;
        mCar->mass = 1500.0f;
        mCar->turnMass = 3000.0f;
        mPlayer = Player(CVector(20.0f, 20.0f, 1.5f));
        mPlayer->m_nPedState = PED_DRIVING;
        mPlayer->m_bInVehicle = 1;
        mCar->SetDriver(mPlayer);
        mPlayer->m_fHealth = 100.0f;
        mHer = Civil(CVector(21.0f, 20.0f, 1.5f), PEDTYPE_PROSTITUTE, false);
        mHer->m_nPedState = PED_DRIVING;
        mHer->m_bInVehicle = 1;
        mHer->Watch(mHer->m_pVehicle, static_cast<CVehicle*>(mCar));
        CPlayerState& record = gPlayers[FocusPlayerIndex];
        record.servicePed = mHer;
        record.money = 10;
        record.nextServiceTime = kNow - 1;
        record.nextChargeTime = kNow + 5000;
    }
    CPlayerState& Record() { return gPlayers[FocusPlayerIndex]; }
    void ServiceStep() { mHer->StepLogic(); }

    CHandlingEntry mHandling;
    CCar* mCar = nullptr;
    CPlayerPed* mPlayer = nullptr;
    CCivilPed* mHer = nullptr;
};

// With the car moving (or over no ground) the service pauses for 3 s: an interval strictly
// between 250 and 1000 becomes 250, any other 1200.
TEST_F(CivilServiceTest, TheServicePausesWhileTheCarMoves)
{
    struct Case
    {
        const char* name;
        CVector speed;
        bool overNothing;
        uint32_t interval, after;
    };
    const Case cases[] = {
        {"600 moving", {0.01f, 0.0f, 0.0f}, false, 600, 250},
        {"1000 moving", {0.0f, 0.0f, 0.01f}, false, 1000, 1200},
        {"250 moving", {0.01f, 0.0f, 0.0f}, false, 250, 1200},
        {"251 moving", {0.01f, 0.0f, 0.0f}, false, 251, 250},
        {"400 over nothing", {0.0f, 0.0f, 0.0f}, true, 400, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mCar->moveSpeed = c.speed;
        if (c.overNothing)
            mCar->matrix.SetTranslate(200.0f, 200.0f, 1.5f);
        Record().serviceInterval = c.interval;
        Record().nextServiceTime = kNow - 1;
        ServiceStep();
        EXPECT_EQ(Record().serviceInterval, c.after);
        EXPECT_EQ(Record().nextServiceTime, kNow + 3000);
        EXPECT_EQ(Record().servicePed, mHer);
        EXPECT_FLOAT_EQ(mPlayer->m_fHealth, 100.0f);
        mCar->matrix.SetTranslate(20.0f, 20.0f, 1.5f);
    }
}

// Standing on the kerb: each step rocks the car, is heard, raises the driver's health by 1 (at
// most 125) and shortens the interval (by 30, by 10 below 350, never below 250); at 250 the next
// step waits 3 s, and the step after that ends the service.
TEST_F(CivilServiceTest, EachStepShortensTheIntervalAndHealsTheDriver)
{
    mCar->moveSpeed = CVector();
    Record().serviceInterval = 400;
    ServiceStep();
    EXPECT_EQ(Record().serviceInterval, 370u);
    EXPECT_EQ(Record().nextServiceTime, kNow + 400);
    EXPECT_FLOAT_EQ(mPlayer->m_fHealth, 101.0f);
    EXPECT_NE(mCar->turnSpeed, CVector());
    EXPECT_EQ(test::PedLinksSeen::Get().Count(21), 1);

    mPlayer->m_fHealth = 124.5f;
    Record().serviceInterval = 340;
    Record().nextServiceTime = kNow - 1;
    ServiceStep();
    EXPECT_EQ(Record().serviceInterval, 330u);
    EXPECT_FLOAT_EQ(mPlayer->m_fHealth, 125.0f);

    Record().serviceInterval = 260;
    Record().nextServiceTime = kNow - 1;
    ServiceStep();
    EXPECT_EQ(Record().serviceInterval, 250u);
    EXPECT_EQ(Record().nextServiceTime, kNow + 3000);
    Record().nextServiceTime = kNow - 1;
    ServiceStep();
    EXPECT_EQ(Record().servicePed, nullptr);
    EXPECT_TRUE(mHer->TestPedFlag(PEDFLAG_F0));
}

// The service ends without the player at the wheel, in a car without a roof (the driver's health
// then 125) and with less than 10 money; the charge takes 1 a second while 2 or more are left.
TEST_F(CivilServiceTest, TheServiceEndsAndTheChargeRuns)
{
    struct Case
    {
        const char* name;
        bool openTop, playerOut;
        int32_t money;
        float health;
    };
    const Case cases[] = {
        {"no roof", true, false, 10, 125.0f},
        {"the player left the seat", false, true, 10, 100.0f},
        {"out of money", false, false, 9, 101.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mHandling.m_nModelFlags = c.openTop ? 0x2000u : 0u;
        mPlayer->m_nPedState = c.playerOut ? PED_IDLE : PED_DRIVING;
        mPlayer->m_fHealth = 100.0f;
        mHer->ClearPedFlag(PEDFLAG_F0);
        Record().servicePed = mHer;
        Record().money = c.money;
        Record().serviceInterval = 400;
        Record().nextServiceTime = kNow - 1;
        ServiceStep();
        EXPECT_EQ(Record().servicePed, nullptr);
        EXPECT_TRUE(mHer->TestPedFlag(PEDFLAG_F0));
        EXPECT_EQ(mHer->m_nObjective == OBJ_LEAVE_VEHICLE || mHer->m_nPendingObjective == OBJ_LEAVE_VEHICLE, true);
        mHer->m_nObjective = OBJ_NONE;
        mHer->m_nPendingObjective = OBJ_NONE;
    }

    mHandling.m_nModelFlags = 0;
    mPlayer->m_nPedState = PED_DRIVING;
    Record().servicePed = mHer;
    Record().money = 2;
    Record().serviceInterval = 600;
    Record().nextServiceTime = kNow + 100000;
    Record().nextChargeTime = kNow - 1;
    ServiceStep();
    EXPECT_EQ(Record().money, 1);
    EXPECT_EQ(Record().nextChargeTime, kNow + 1000);
    Record().nextChargeTime = kNow - 1;
    ServiceStep();
    EXPECT_EQ(Record().money, 1);
    EXPECT_EQ(Record().serviceInterval, 250u);
}

// ---- threats -------------------------------------------------------------------------------

// Gunfire by a player 8 (or 25) units away, by fear, temper and the third byte: the fearful run,
// the hot-tempered with a gun fight back unless the player is pursued, the others run to a free
// phone, or walk off or run when there is none.
TEST_F(CivilPedTest, GunfireByFearTemperAndTheThirdByte)
{
    enum Answer
    {
        kFlee,
        kFleePoint,
        kPhone,
        kFight,
    };
    struct Case
    {
        const char* name;
        int fear, temper, third;
        float distance;
        bool gun, pursued, phone;
        Answer answer;
        eGait gait;
        uint32_t fleeMs;
    };
    const Case cases[] = {
        {"fearful, near", 60, 40, 50, 8.0f, false, false, true, kFlee, GAIT_SPRINT, 10000},
        {"fearful, far", 60, 40, 50, 25.0f, false, false, true, kFlee, GAIT_RUN, 5000},
        {"hot-tempered, unarmed, near", 30, 70, 50, 8.0f, false, false, true, kFlee, GAIT_RUN, 5000},
        {"hot-tempered, unarmed, far", 30, 70, 50, 25.0f, false, false, true, kFlee, GAIT_WALK, 5000},
        {"hot-tempered with a gun", 30, 70, 50, 8.0f, true, false, true, kFight, GAIT_NONE, 0},
        {"hot-tempered with a gun, the player pursued", 30, 70, 50, 8.0f, true, true, true, kFlee, GAIT_RUN, 5000},
        {"calm: to the phone", 60, 40, 70, 8.0f, false, false, true, kPhone, GAIT_RUN, 0},
        {"calm, no phone, near", 60, 40, 70, 8.0f, false, false, false, kFlee, GAIT_NONE, 10000},
        {"calm, no phone, far", 60, 40, 70, 25.0f, false, false, false, kFleePoint, GAIT_WALK, 5000},
        {"signed bytes: fear 200 is -56", 200, 40, 70, 8.0f, true, false, false, kFight, GAIT_NONE, 0},
    };
    CPlayerPed* player = Player(CVector(0.0f, 0.0f, 1.0f));
    CWorld::AddEntity(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEventList::Initialise();
        CPayPhones::Shutdown();
        std::vector<CBuilding*> booths;
        if (c.phone) {
            booths.push_back(Booth(CVector(3.0f, c.distance + 5.0f, 0.0f)));
            CPayPhones::Initialise();
        }
        CCivilPed* ped = Townsman(CVector(0.0f, c.distance, 1.0f));
        ped->m_nThreatMask = CPedType::kFlagGun;
        ped->m_nGait = GAIT_STILL;
        Personality(ped, c.fear, c.temper, c.third);
        if (c.gun) {
            ped->GiveWeapon(WEAPONTYPE_COLT45, 10);
            ped->SetCurrentWeapon(WEAPONTYPE_COLT45);
        }
        player->m_Wanted.pursuitCount = c.pursued ? 1 : 0;
        Shot(player);
        ped->ReactToThreats();
        switch (c.answer) {
        case kFlee:
            EXPECT_EQ(ped->m_nPedState, PED_FLEE_ENTITY);
            EXPECT_EQ(ped->m_pFleeEntity, player);
            EXPECT_EQ(ped->m_nFleeEndTime, kNow + c.fleeMs);
            EXPECT_EQ(ped->m_nGait, c.gait == GAIT_NONE ? GAIT_RUN : c.gait);  // else the flee's own run
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D5));
            break;
        case kFleePoint:
            EXPECT_EQ(ped->m_nPedState, PED_FLEE_POS);
            EXPECT_EQ(ped->m_nFleeEndTime, kNow + c.fleeMs);
            EXPECT_EQ(ped->m_nGait, c.gait);
            break;
        case kPhone:
            EXPECT_EQ(ped->m_nPedState, PED_SEEK_POS);
            EXPECT_EQ(ped->m_nAttractorKind, 1);
            EXPECT_EQ(ped->m_nAttractorIndex, 0);
            EXPECT_EQ(ped->m_nGait, GAIT_RUN);
            break;
        case kFight:
            EXPECT_EQ(ped->m_nObjective, OBJ_KILL_PED_ON_FOOT);
            EXPECT_EQ(ped->m_pObjectiveEntity, player);
            break;
        }
        EXPECT_EQ(ped->m_pLookEntity, player);
        CWorld::RemoveEntity(ped);
        for (CBuilding* booth : booths)
            CWorld::RemoveEntity(booth);
    }
    player->m_Wanted.pursuitCount = 0;
}

// A threatening ped: the fearful (100 - its temper below their fear) walk off, also from any
// policeman; two peds with only fists or bats leave each other alone; a ped holding a gun makes
// the civilian attack it.
TEST_F(CivilPedTest, AThreateningPedIsFledFoughtOrLeftAlone)
{
    struct Case
    {
        const char* name;
        int fear, threatTemper;
        bool threatCop, threatGun, ownGun;
        bool flees, fights;
    };
    const Case cases[] = {
        {"fearful", 60, 50, false, false, false, true, false},
        {"a policeman", 10, 0, true, false, false, true, false},
        {"fists against fists", 10, 50, false, false, false, false, false},
        {"a gun against fists", 10, 50, false, true, false, false, true},
        {"fists against a gun", 10, 50, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCivilPed* ped = Townsman(CVector(0.0f, 10.0f, 1.0f));
        CPed* threat = c.threatCop ? MakePed<CPed>(new CPolicePed(0), CVector(0.0f, 15.0f, 1.0f))
                                   : Civil(CVector(0.0f, 15.0f, 1.0f), PEDTYPE_GANG1, false);
        threat->m_fHeading = 3.14159265f;
        CWorld::AddEntity(threat);
        Personality(ped, c.fear, 50, 50);
        Personality(threat, 50, c.threatTemper, 50);
        if (c.threatGun) {
            threat->GiveWeapon(WEAPONTYPE_UZI, 10);
            threat->SetCurrentWeapon(WEAPONTYPE_UZI);
        }
        if (c.ownGun) {
            ped->GiveWeapon(WEAPONTYPE_COLT45, 10);
            ped->SetCurrentWeapon(WEAPONTYPE_COLT45);
        }
        ped->m_nThreatMask = CPedType::GetPedType(threat->m_nPedType).flag;
        ped->m_fHeading = 0.0f;
        ped->m_apNearbyPeds[0] = threat;
        ped->m_nNearbyPedCount = 1;
        ped->ReactToThreats();
        EXPECT_EQ(ped->m_nPedState == PED_FLEE_ENTITY, c.flees);
        if (c.flees) {
            EXPECT_EQ(ped->m_nFleeEndTime, kNow + 10000);
            EXPECT_EQ(ped->m_nGait, GAIT_WALK);
        }
        EXPECT_EQ(ped->m_nObjective == OBJ_KILL_PED_ON_FOOT, c.fights);
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(threat);
    }
}

// A blast within 20 is run from for 2 s with a scream and a look; one within 40 sends the ped
// along the footpaths the way that faces it most nearly.
TEST_F(CivilPedTest, AnExplosionNearByIsRunFrom)
{
    CCivilPed* ped = Townsman(CVector(0.0f, 10.0f, 1.0f));
    ped->m_nThreatMask = CPedType::kFlagExplosion;
    CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, 0.0f, 25.0f, 1.0f, 1000);
    ped->ReactToThreats();
    EXPECT_EQ(ped->m_nPedState, PED_FLEE_POS);
    EXPECT_EQ(ped->m_nFleeEndTime, kNow + 2000);
    EXPECT_EQ(ped->m_vecFleePoint.x, 0.0f);
    EXPECT_EQ(ped->m_vecFleePoint.y, 25.0f);
}

// A body: a civilian within 5 runs from it for 5 s; a gang member runs only from one of its own
// within 5; farther away a body whose killer stands over it is left alone, any other is looked at
// (an event reaction at the body).
TEST_F(CivilPedTest, ABodyIsRunFromOrLookedAt)
{
    struct Case
    {
        const char* name;
        int32_t type, bodyType;
        float distance;
        bool killerNear;
        ePedState state;
        uint32_t fleeMs;
    };
    const Case cases[] = {
        {"a civilian, near", PEDTYPE_CIVMALE, PEDTYPE_CIVFEMALE, 4.0f, false, PED_FLEE_ENTITY, 5000},
        {"a civilian, 8 away", PEDTYPE_CIVMALE, PEDTYPE_CIVFEMALE, 8.0f, false, PED_REACT_TO_EVENT, 0},
        {"a civilian, the killer over it", PEDTYPE_CIVMALE, PEDTYPE_CIVFEMALE, 8.0f, true, PED_IDLE, 0},
        {"one of the gang's own, near", PEDTYPE_GANG1, PEDTYPE_GANG1, 4.0f, false, PED_FLEE_ENTITY, 2000},
        {"one of the gang's own, 8 away", PEDTYPE_GANG1, PEDTYPE_GANG1, 8.0f, false, PED_IDLE, 0},
        {"a gang member, a stranger near", PEDTYPE_GANG1, PEDTYPE_CIVFEMALE, 4.0f, false, PED_REACT_TO_EVENT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEventList::Initialise();
        CCivilPed* ped = Townsman(CVector(0.0f, 10.0f, 1.0f), c.type);
        ped->m_nThreatMask = CPedType::kFlagDeadPeds;
        CCivilPed* body = Townsman(CVector(0.0f, 10.0f + c.distance, 1.0f), c.bodyType);
        body->m_nPedState = PED_DEAD;
        CCivilPed* killer = Townsman(CVector(1.0f, 10.0f + c.distance, 1.0f), PEDTYPE_CRIMINAL);
        if (c.killerNear)
            body->Watch(body->m_pThreatEntity, static_cast<CPed*>(killer));
        CEventList::RegisterEvent(EVENT_DEAD_PED_LONG, EVENT_ENTITY_PED, body, nullptr, 1000);
        ped->ReactToThreats();
        EXPECT_EQ(ped->m_nPedState, c.state);
        if (c.state == PED_FLEE_ENTITY) {
            EXPECT_EQ(ped->m_pFleeEntity, body);
            EXPECT_EQ(ped->m_nFleeEndTime, kNow + c.fleeMs);
            EXPECT_EQ(ped->m_nGait, GAIT_RUN);
        }
        if (c.state == PED_REACT_TO_EVENT) {
            EXPECT_EQ(ped->m_nEventKind, 6);
            EXPECT_EQ(ped->m_vecEventPoint.y, 10.0f + c.distance);
        }
        for (CPed* p : {static_cast<CPed*>(ped), static_cast<CPed*>(body), static_cast<CPed*>(killer)})
            CWorld::RemoveEntity(p);
    }
}

}  // namespace
