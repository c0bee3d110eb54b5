// The helicopters: the wanted level's police helicopters sent at most every 15 s into free slots
// and sent away again, the pause after one is shot down, the spreading by number, the search light
// and the shots at a lit player, the weapons that bring them down, the bomber's bombs, the
// scripts' requests, and the lights and coronas each registers.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/Explosion.h"
#include "gameplay/Stats.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "render/Coronas.h"
#include "vehicles/AirWorld.h"
#include "world/Building.h"

namespace {

class HelicopterTest : public test::AirWorld
{
protected:
    void SetUp() override
    {
        AirWorld::SetUp();
        if (HasFatalFailure())
            return;
        CExplosion::Initialise();
        CStats::Init();
        mPlayer = Player(CVector(0.0f, 0.0f, 1.0f));
        MarkLoaded(CHelicopter::kPoliceModel);
        MarkLoaded(CHelicopter::kBomberModel);
    }
    void TearDown() override
    {
        CStats::Shutdown();
        CExplosion::Shutdown();
        AirWorld::TearDown();
    }
    static int HelisInSlots()
    {
        int n = 0;
        for (CHelicopter* heli : CHelicopter::apHelis)
            n += heli != nullptr;
        return n;
    }
    // A police helicopter of the kind at the point, in slot `slot`, hovering.
    static CHelicopter* HeliAt(const CVector& at, int32_t slot, uint8_t kind = CHelicopter::HELI_KIND_POLICE)
    {
        CHelicopter* heli = CHelicopter::CreateHelicopter(false);
        heli->m_nHeliKind = kind;
        heli->matrix.SetTranslate(at.x, at.y, at.z);
        CHelicopter::apHelis[slot] = heli;
        heli->WatchPointer(reinterpret_cast<CEntity**>(&CHelicopter::apHelis[slot]));
        if (slot < 2)
            CHelicopter::numPoliceHelis++;
        return heli;
    }
    static int LiveExplosions(int32_t type)
    {
        int n = 0;
        for (int32_t i = 0; i < CExplosion::kNumExplosions; i++)
            n += CExplosion::GetExplosion(i)->counter != 0 && CExplosion::GetExplosion(i)->type == type;
        return n;
    }

    CPlayerPed* mPlayer = nullptr;
};

TEST_F(HelicopterTest, TheWantedLevelSendsAHelicopterAtMostEvery15SecondsAndCallsThemOffAgain)
{
    mPlayer->m_Wanted.level = 3;
    SetTime(1000);
    CHelicopter::UpdateHelis();
    ASSERT_NE(CHelicopter::apHelis[0], nullptr);
    EXPECT_EQ(CHelicopter::numPoliceHelis, 1);
    CHelicopter* first = CHelicopter::apHelis[0];
    EXPECT_NEAR(first->matrix.position.z, 51.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(first->matrix.position.x, first->matrix.position.y), 250.0f, 0.01f);
    // Level 3 asks for one only; level 5 for a second, but not before 15 s have passed.
    mPlayer->m_Wanted.level = 5;
    SetTime(15999);
    CHelicopter::UpdateHelis();
    EXPECT_EQ(HelisInSlots(), 1);
    SetTime(16001);
    CHelicopter::UpdateHelis();
    ASSERT_NE(CHelicopter::apHelis[1], nullptr);
    EXPECT_NE(CHelicopter::apHelis[1]->m_nNumber, first->m_nNumber);

    // Back at level 2: both leave, climb, and are gone above 150.
    mPlayer->m_Wanted.level = 2;
    SetTime(17000);
    CHelicopter::UpdateHelis();
    for (CHelicopter* heli : {CHelicopter::apHelis[0], CHelicopter::apHelis[1]})
        EXPECT_EQ(heli->m_nHeliState, CHelicopter::HELI_LEAVING);
    for (int frame = 0; frame < 2000 && HelisInSlots() > 0; frame++) {
        SetTime(17000 + 20 * static_cast<uint32_t>(frame));
        for (CHelicopter* heli : CHelicopter::apHelis)
            if (heli) {
                EXPECT_LE(heli->matrix.position.z, 160.0f);
                heli->StepLogic();
            }
        CHelicopter::UpdateHelis();
    }
    EXPECT_EQ(HelisInSlots(), 0);
    EXPECT_EQ(CHelicopter::numPoliceHelis, 0);
    EXPECT_TRUE(VehiclesOf<CHelicopter>(VEHICLE_KIND_HELICOPTER).empty());
}

TEST_F(HelicopterTest, APoliceHelicopterIsMadeOnlyIntoAFreeSlotAndNotWhenThePoolIsFull)
{
    mPlayer->m_Wanted.level = 6;
    HeliAt(CVector(0, 0, 30), 0);
    HeliAt(CVector(0, 0, 40), 1);
    CHelicopter::numPoliceHelis = 0;  // as if the count had lost track of them
    SetTime(100000);
    CHelicopter::UpdateHelis();
    EXPECT_EQ(VehiclesOf<CHelicopter>(VEHICLE_KIND_HELICOPTER).size(), 2u);
    RemoveAllVehicles();
    EXPECT_EQ(HelisInSlots(), 0);

    // A full vehicle pool: nothing is made, and the request waits.
    CHelicopter::numPoliceHelis = 0;
    std::vector<CTrain*> filler;
    while (CTrain* train = new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_MISSION))
        filler.push_back(train);
    CHelicopter::ActivatePoliceScriptHeli(true);
    SetTime(200000);
    CHelicopter::UpdateHelis();
    EXPECT_EQ(HelisInSlots(), 0);
    for (CTrain* train : filler)
        delete train;
    SetTime(200020);
    CHelicopter::UpdateHelis();
    ASSERT_NE(CHelicopter::apHelis[CHelicopter::kScriptPoliceSlot], nullptr);
    EXPECT_EQ(CHelicopter::apHelis[CHelicopter::kScriptPoliceSlot]->m_nHeliKind, CHelicopter::HELI_KIND_SCRIPT_POLICE);
    // The request withdrawn: it leaves.
    CHelicopter::ActivatePoliceScriptHeli(false);
    CHelicopter::UpdateHelis();
    EXPECT_EQ(CHelicopter::apHelis[CHelicopter::kScriptPoliceSlot]->m_nHeliState, CHelicopter::HELI_LEAVING);
}

// A blast within 8 brings a helicopter down: it spins and explodes 10000 ms later, or at once when
// it touches something; the next one comes no earlier than 50 s after.
TEST_F(HelicopterTest, ARocketBringsAHelicopterDownAndTheNextComesNoEarlierThan50SecondsLater)
{
    mPlayer->m_Wanted.level = 4;
    SetTime(1000);
    CHelicopter* heli = HeliAt(CVector(0, 0, 30), 0);
    EXPECT_FALSE(CHelicopter::TestExplosionAgainstHelis(CVector(8.0f, 0, 30)));
    EXPECT_TRUE(CHelicopter::TestExplosionAgainstHelis(CVector(7.0f, 0, 30)));
    EXPECT_EQ(heli->m_nHeliState, CHelicopter::HELI_CRASHING);
    EXPECT_EQ(heli->m_nCrashTime, 11000u);
    EXPECT_FLOAT_EQ(std::fabs(heli->m_fYawSpeed), 0.05f);
    const int32_t money = gPlayers[0].money;
    SetTime(11000);
    CHelicopter::UpdateHelis();
    ASSERT_EQ(CHelicopter::apHelis[0], heli);
    SetTime(11001);
    CHelicopter::UpdateHelis();
    EXPECT_EQ(CHelicopter::apHelis[0], nullptr);
    EXPECT_EQ(LiveExplosions(EXPLOSION_HELI), 1);
    EXPECT_EQ(CStats::helicoptersDestroyed, 1);
    EXPECT_EQ(gPlayers[0].money, money + 250);
    EXPECT_EQ(CHelicopter::numPoliceHelis, 0);
    for (uint32_t t = 11001; t <= 62001; t += 1000) {
        SetTime(t);
        CHelicopter::UpdateHelis();
        EXPECT_EQ(CHelicopter::apHelis[0] != nullptr, t > 61001) << t;
    }

    // One that touches the ground while it crashes explodes at once.
    CHelicopter* low = HeliAt(CVector(20.0f, 0.0f, 0.05f), 1);
    low->flags.explosionProof = false;
    ASSERT_TRUE(CHelicopter::TestExplosionAgainstHelis(low->matrix.position));
    SetTime(62000);
    low->StepLogic();
    SetTime(62020);
    CHelicopter::UpdateHelis();
    EXPECT_EQ(CHelicopter::apHelis[1], nullptr);
}

TEST_F(HelicopterTest, AShotNearAHelicopterHitsItAndEnoughDamageBringsItDown)
{
    CHelicopter* police = HeliAt(CVector(0, 0, 30), 0);
    CHelicopter* bomber = CHelicopter::CreateHelicopter(true);
    CHelicopter::apHelis[CHelicopter::kBomberSlot] = bomber;
    bomber->WatchPointer(reinterpret_cast<CEntity**>(&CHelicopter::apHelis[CHelicopter::kBomberSlot]));
    const CVector bomberAt = bomber->matrix.position;
    CVector point;
    // Passing 5 to the side misses; 4.9 hits, the point 5 short of the helicopter along the line.
    EXPECT_FALSE(CHelicopter::TestLineAgainstHelis(CVector(-50, 5, 30), CVector(50, 5, 30), point, 700));
    EXPECT_TRUE(CHelicopter::TestLineAgainstHelis(CVector(-50, 4.9f, 30), CVector(50, 4.9f, 30), point, 700));
    EXPECT_NEAR(point.x, -50.0f + (std::hypot(50.0f, 4.9f) - 5.0f), 1e-3f);
    EXPECT_EQ(police->m_nHeliState, CHelicopter::HELI_HOVERING);  // 700 is not above 700
    EXPECT_TRUE(CHelicopter::TestLineAgainstHelis(CVector(-50, 0, 30), CVector(50, 0, 30), point, 1));
    EXPECT_EQ(police->m_nHeliState, CHelicopter::HELI_CRASHING);
    // A shot that starts at a helicopter puts the point 1 along the line.
    EXPECT_TRUE(CHelicopter::TestLineAgainstHelis(bomberAt, bomberAt + CVector(0, 100, 0), point, 401));
    EXPECT_NEAR((point - (bomberAt + CVector(0, 1, 0))).Magnitude(), 0.0f, 1e-3f);
    EXPECT_EQ(bomber->m_nHeliState, CHelicopter::HELI_CRASHING);
    // A bullet-proof one is not hit.
    CHelicopter* armoured = HeliAt(CVector(0, 100, 30), 1);
    armoured->flags.bulletProof = true;
    EXPECT_FALSE(CHelicopter::TestLineAgainstHelis(CVector(-50, 100, 30), CVector(50, 100, 30), point, 1000));
}

// Number 1 hovers 5 higher than number 0 and turns to follow from 30 away instead of 40.
TEST_F(HelicopterTest, TheSecondHelicopterHoversHigherAndFollowsSooner)
{
    CHelicopter* zero = HeliAt(CVector(35, 0, 9), 0);
    CHelicopter* one = HeliAt(CVector(0, 35, 9), 1);
    ASSERT_EQ(zero->m_nNumber, 0);
    ASSERT_EQ(one->m_nNumber, 1);
    SetTime(100);
    zero->StepLogic();
    one->StepLogic();
    EXPECT_EQ(zero->m_nHeliState, CHelicopter::HELI_HOVERING);
    EXPECT_EQ(one->m_nHeliState, CHelicopter::HELI_FLYING);
    EXPECT_FLOAT_EQ(one->m_fTargetHeight - zero->m_fTargetHeight, 5.0f);
}

// At wanted level 6 the player the light holds is shot at 2000 ms after the light settled on him,
// then whenever more than 200 ms have passed since the last shot.
TEST_F(HelicopterTest, AtLevelSixTheLitPlayerIsShotAtAfterTwoSecondsThenEvery200Ms)
{
    mPlayer->m_Wanted.level = 6;
    CHelicopter* heli = HeliAt(CVector(0, 0, 20), 0);
    heli->audioEntity = 9;
    SetTime(1000);
    heli->m_nLastUnseenTime = 1000;  // the light settles now
    std::vector<uint32_t> shots;
    for (uint32_t t = 1010; t <= 4000; t += 10) {
        SetTime(t);
        const size_t before = test::AirLinksSeen::Get().events.size();
        heli->StepLogic();
        for (size_t i = before; i < test::AirLinksSeen::Get().events.size(); i++)
            if (test::AirLinksSeen::Get().events[i].event == 47)
                shots.push_back(t);
    }
    ASSERT_GE(shots.size(), 4u);
    EXPECT_EQ(shots[0], 3010u);
    for (size_t i = 1; i < shots.size(); i++)
        EXPECT_EQ(shots[i] - shots[i - 1], 210u) << i;
    EXPECT_GE(test::AirLinksSeen::Get().Count(107), 1);
    EXPECT_FLOAT_EQ(heli->m_fLightIntensity, 1.0f);

    // Below level 3 it watches and never shoots.
    mPlayer->m_Wanted.level = 2;
    const int fired = test::AirLinksSeen::Get().Count(47);
    for (uint32_t t = 4010; t <= 6000; t += 10) {
        SetTime(t);
        heli->StepLogic();
    }
    EXPECT_EQ(test::AirLinksSeen::Get().Count(47), fired);
}

// The bomber bombs the point it passed 60 steps before, once per 512 ms, when the player is
// within 35 of it across the ground; over water (or ground no higher than the water) it splashes.
TEST_F(HelicopterTest, TheBomberBombsOnlyNearThePlayerAndSplashesOverWater)
{
    constexpr int32_t kRoofModel = 702;
    DeclareFloorModel(kRoofModel, 100.0f);
    Keep(Add(new CBuilding(), kRoofModel, CVector(500.0f, 0.0f, 5.0f)));
    CHelicopter::StartBomber();
    SetTime(1000);
    CHelicopter::UpdateHelis();
    CHelicopter* bomber = CHelicopter::GetBomber();
    ASSERT_NE(bomber, nullptr);
    EXPECT_EQ(bomber->m_nHeliKind, CHelicopter::HELI_KIND_BOMBER);
    bomber->m_nRouteState = CHelicopter::BOMBER_LOOP_A;
    const auto passOver = [&](const CVector& below, const CVector& player, uint32_t now, uint32_t before) {
        bomber->moveSpeed = CVector(0.1f, 0.0f, 0.0f);
        bomber->matrix.SetTranslate(below.x + 6.0f, below.y, 40.0f);  // 60 steps at 0.1 past the point
        mPlayer->matrix.SetTranslate(player.x, player.y, player.z);
        CTimer::previousTimeInMilliseconds = before;
        CTimer::timeInMilliseconds = now;
        bomber->StepLogic();
    };
    passOver(CVector(500, 0, 0), CVector(530, 0, 6), 2048, 2040);
    EXPECT_EQ(LiveExplosions(EXPLOSION_HELI_BOMB), 1);
    passOver(CVector(500, 0, 0), CVector(536, 0, 6), 2560, 2550);
    EXPECT_EQ(LiveExplosions(EXPLOSION_HELI_BOMB), 1);
    // Within the same 512 ms: no second bomb.
    passOver(CVector(500, 0, 0), CVector(500, 0, 6), 2570, 2560);
    EXPECT_EQ(LiveExplosions(EXPLOSION_HELI_BOMB), 1);
    // Over ground at the water's height: splashes, no bomb.
    passOver(CVector(0, 0, 0), CVector(0, 0, 1), 3072, 3060);
    EXPECT_EQ(LiveExplosions(EXPLOSION_HELI_BOMB), 1);

    // The scripts' orders: land, take off, away; removed at once, and not downed.
    CHelicopter::StartBomberAttack();
    EXPECT_EQ(bomber->m_nRouteState, CHelicopter::BOMBER_TAKING_OFF);
    CHelicopter::SendBomberAway();
    EXPECT_EQ(bomber->m_nRouteState, CHelicopter::BOMBER_AWAY);
    CHelicopter::RemoveBomber();
    EXPECT_EQ(CHelicopter::GetBomber(), nullptr);
    EXPECT_FALSE(CHelicopter::HasBomberBeenDestroyed());
    EXPECT_TRUE(VehiclesOf<CHelicopter>(VEHICLE_KIND_HELICOPTER).empty());
}

// The coronas each kind registers, by their ids (the owner's address plus a small number).
TEST_F(HelicopterTest, TheLightsOfHelicoptersAircraftAndTrainsRegisterTheirCoronas)
{
    CCoronas::Init();
    const auto registered = [](const void* owner, EffectId offset) {
        const EffectId id = reinterpret_cast<EffectId>(owner) + offset;
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            if (corona.id == id && corona.registered)
                return true;
        return false;
    };
    const auto clear = [] {
        for (CRegisteredCorona& corona : CCoronas::coronas)
            corona.registered = 0;
    };

    // A helicopter's tail light blinks with bit 8 of the clock; its search light only while lit.
    CHelicopter* heli = HeliAt(CVector(0, 10, 20), 0);
    heli->m_fLightIntensity = 1.0f;
    heli->m_fLightPointX = 0.0f;
    heli->m_fLightPointY = 0.0f;
    CTimer::timeInMilliseconds = 256;
    CHelicopter::RegisterAllLights();
    EXPECT_TRUE(registered(heli, 1));
    EXPECT_TRUE(registered(heli, 2));
    const CRegisteredCorona* tail = nullptr;
    for (const CRegisteredCorona& corona : CCoronas::coronas)
        if (corona.id == reinterpret_cast<EffectId>(heli) + 2)
            tail = &corona;
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->red, 255);
    clear();
    heli->m_fLightIntensity = 0.0f;
    CTimer::timeInMilliseconds = 512;
    CHelicopter::RegisterAllLights();
    EXPECT_FALSE(registered(heli, 1));
    EXPECT_EQ(tail->red, 0);

    // An aircraft's tail corona shows for 512 ms and is gone for 512; its nose lights only while
    // the nose faces the camera (at the origin).
    WritePath("flight2.dat", {{-100, 50, 20}, {100, 50, 20}});
    CPlane::InitPlanes();
    CPlane* plane = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE)[0];
    plane->matrix.SetTranslate(0, 50, 20);
    plane->matrix.forward = CVector(0, -1, 0);  // toward the camera
    clear();
    CTimer::timeInMilliseconds = 512;
    plane->PrepareDraw();
    EXPECT_TRUE(registered(plane, 10));
    EXPECT_TRUE(registered(plane, 11));
    EXPECT_TRUE(registered(plane, 12));
    clear();
    CTimer::timeInMilliseconds = 1024;
    plane->matrix.forward = CVector(0, 1, 0);
    plane->PrepareDraw();
    EXPECT_FALSE(registered(plane, 10));
    EXPECT_FALSE(registered(plane, 12));

    // A train's front carriage lights its front only toward the camera; a rear carriage always
    // shows its red lights.
    CTrain* train = new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_MISSION);
    train->m_bFrontCarriage = 1;
    train->m_bRearCarriage = 1;
    train->matrix.SetTranslate(0, 30, 1);
    train->matrix.forward = CVector(0, -1, 0);
    clear();
    train->PrepareDraw();
    EXPECT_TRUE(registered(train, 10));
    EXPECT_TRUE(registered(train, 11));
    EXPECT_TRUE(registered(train, 12));
    EXPECT_TRUE(registered(train, 13));
    clear();
    train->matrix.forward = CVector(0, 1, 0);
    train->PrepareDraw();
    EXPECT_FALSE(registered(train, 10));
    EXPECT_TRUE(registered(train, 12));
    delete train;
    CCoronas::Shutdown();
}

}  // namespace
