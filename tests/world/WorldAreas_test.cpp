// The world's area operations: an explosion's push and damage by distance on the objects, peds
// and cars of the sectors it reaches; clearing an area of people, cars and debris; the flags of
// every vehicle and the car bombs of a ped; forgetting a deleted entity; and standing street
// furniture on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "peds/PlayerState.h"
#include "render/ParticleEmitter.h"
#include "render/WaterLevels.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/PhysicsFixture.h"
#include "world/World.h"

namespace {

constexpr int32_t kFloor = 340;
constexpr int32_t kThing = 341;    // a sphere of radius 0.5
constexpr int32_t kHydrant = 342;
constexpr int32_t kPane = 343;
constexpr int32_t kBin = 344;      // a box from z -0.5 to 1.0
constexpr int32_t kBuoy = 345;     // a box from z -1 to 1

class WorldAreasTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        DeclareFloorModel(kFloor, 200.0f);
        DeclareSphereModel(kThing, 0.5f);
        DeclareSphereModel(kHydrant, 0.5f);
        DeclareSphereModel(kPane, 0.5f);
        DeclareBoxModel(kBin, CVector(-0.3f, -0.3f, -0.5f), CVector(0.3f, 0.3f, 1.0f));
        CWellKnownModels::MatchName("fire_hydrant", kHydrant);
        CWellKnownModels::MatchName("glassfx1", kPane);
        CWellKnownModels::MatchName("bin1", kBin);
        DeclareBoxModel(kBuoy, CVector(-1, -1, -1), CVector(1, 1, 1));
        CWellKnownModels::MatchName("bouy", kBuoy);
        CParticleEmitter::Init();
    }

    void TearDown() override
    {
        CParticleEmitter::Shutdown();
        CWaterLevels::Shutdown();
        gPlayers[FocusPlayerIndex].Clear();
        PhysicsWorld::TearDown();
    }

    static CObject* StaticObject(int32_t model, const CVector& at, float uprootLimit)
    {
        CObject* object = Place(new CObject(), model, at);
        object->mass = object->turnMass = 10.0f;
        object->uprootLimit = uprootLimit;
        object->damageEffect = 1;  // marked damaged by a damaging impulse
        object->damageMultiplier = 1.0f;
        object->flags.isStatic = true;
        object->flags.usesCollision = true;
        CWorld::AddEntity(object);
        return object;
    }

    template <class T> static T* Moving(T* entity, int32_t model, const CVector& at, float mass = 10.0f)
    {
        Place(entity, model, at);
        entity->mass = entity->turnMass = mass;
        CWorld::AddEntity(entity);
        return entity;
    }

    // The used records of a pool.
    template <class Pool> static auto Live(Pool* pool)
    {
        std::vector<decltype(pool->GetSlot(0))> records;
        for (int32_t i = 0; i < pool->GetSize(); i++) {
            if (auto* record = pool->GetSlot(i))
                records.push_back(record);
        }
        return records;
    }
    static std::vector<CPed*> LivePeds() { return Live(CPools::GetPedPool()); }
    static std::vector<CVehicle*> LiveVehicles() { return Live(CPools::GetVehiclePool()); }

    template <class T> static bool Holds(const std::vector<T*>& list, const void* entity)
    {
        return std::find(list.begin(), list.end(), entity) != list.end();
    }
};

// ---- explosions --------------------------------------------------------------------------------------

TEST_F(WorldAreasTest, ABlastPushesByPowerAndShareOfTheRadiusAndKnocksLooseWhatItsPowerUproots)
{
    const CVector centre(0, 0, 0);
    // Along x, so that each push's x speed is power / 1400 x the share, the share being
    // 2 (r - d) / r at most 1: 1.0 at 5 of radius 10, 0.4 at 8.
    CObject* nearLoose = StaticObject(kThing, CVector(5, 0, 0), 500.0f);
    CObject* farLoose = StaticObject(kThing, CVector(-8, 0, 0), 500.0f);
    CObject* stout = StaticObject(kThing, CVector(0, 6, 0), 5000.0f);  // stands, takes 300 x 0.8 damage
    CObject* stoutFar = StaticObject(kThing, CVector(0, -9, 0), 5000.0f);  // 300 x 0.2: no damage
    CObject* hydrant = StaticObject(kHydrant, CVector(0, 4, 0), 500.0f);
    CObject* pane = StaticObject(kPane, CVector(3, 3, 0), 500.0f);
    CObject* outside = StaticObject(kThing, CVector(10.5f, 0, 0), 500.0f);
    CObject* proof = StaticObject(kThing, CVector(2, 0, 0), 500.0f);
    proof->flags.explosionProof = true;

    CWorld::BlastEntities(centre, 10.0f, 1400.0f, nullptr, false);

    EXPECT_FALSE(nearLoose->flags.isStatic);
    EXPECT_NE(nearLoose->movingNode, nullptr);
    EXPECT_TRUE(nearLoose->objectFlags & CObject::kKnockedLoose);
    EXPECT_NEAR(nearLoose->moveSpeed.x, 1.0f, 1e-5f);
    EXPECT_NEAR(farLoose->moveSpeed.x, -0.4f, 1e-5f);
    EXPECT_EQ(farLoose->moveSpeed.z, 0.0f);
    EXPECT_TRUE(nearLoose->flags.isDamaged);  // 300 x 1.0 as it flies

    EXPECT_TRUE(stout->flags.isStatic);
    EXPECT_EQ(stout->moveSpeed, CVector());
    EXPECT_TRUE(stout->flags.isDamaged);
    EXPECT_TRUE(stoutFar->flags.isStatic);
    EXPECT_FALSE(stoutFar->flags.isDamaged);

    EXPECT_FALSE(hydrant->flags.isStatic);
    EXPECT_TRUE(hydrant->objectFlags & CObject::kKnockedLoose);
    // The hydrant bursts: its spray starts half a unit below it.
    ASSERT_NE(CParticleEmitter::activeList, nullptr);
    EXPECT_EQ(CParticleEmitter::activeList->kind, 5);
    EXPECT_EQ(CParticleEmitter::activeList->matrix.position, CVector(0, 4, -0.5f));
    EXPECT_EQ(CParticleEmitter::activeList->next, nullptr);
    // A pane within 10 of the blast shatters, and stays where it was placed, static.
    EXPECT_TRUE(pane->objectFlags & CObject::kGlassBroken);
    EXPECT_TRUE(pane->flags.isStatic);

    EXPECT_TRUE(outside->flags.isStatic);
    EXPECT_EQ(outside->moveSpeed, CVector());
    EXPECT_TRUE(proof->flags.isStatic);
    EXPECT_EQ(proof->moveSpeed, CVector());
}

TEST_F(WorldAreasTest, ABlastThrowsPedsUpNeverDownAndWakesSimpleTraffic)
{
    CPed* civilian = Moving(new CPed(4), kThing, CVector(4, 0, 0), 50.0f);
    civilian->m_aPedFlags[0] |= 0x01;  // standing
    CPed* cop = Moving(new CPed(PEDTYPE_COP), kThing, CVector(-4, 0, 0), 50.0f);
    CPlayerPed* player = Moving(new CPlayerPed(), kThing, CVector(0, 2, -9), 1.0f);
    gPlayers[FocusPlayerIndex].ped = player;
    CPed* seated = Moving(new CPed(4), kThing, CVector(0, -2, 0), 50.0f);
    seated->m_bInVehicle = 1;
    CCar* car = Moving(new CCar(kThing, VEHICLE_CREATION_TRAFFIC), kThing, CVector(0, 5, 0), 1000.0f);
    car->status = 2;
    car->m_nBlowUpTimer = 3000;
    car->m_fHealth = 2000.0f;  // lives through the blast's 1100
    // Enough health to live through the blast: a ped it kills does not fall, it dies.
    civilian->m_fHealth = cop->m_fHealth = 1000.0f;

    // The centre stands 2 above the peds' feet.
    CWorld::BlastEntities(CVector(0, 0, 2), 10.0f, 1400.0f, civilian, true);

    for (CPed* ped : {civilian, cop}) {
        // Thrown along the ground away from the centre, and up only by the ped's own hop of 2.0.
        EXPECT_GT(std::abs(ped->moveSpeed.x), 0.1f);
        EXPECT_NEAR(ped->moveSpeed.z, 2.0f / 50.0f, 1e-5f);
        EXPECT_EQ(ped->m_nPedState, PED_FALL);
        EXPECT_LT(ped->m_fHealth, 1000.0f);
    }
    EXPECT_FALSE(civilian->IsStanding());
    // The player far below the centre would fly up 11 / 1 a step: the blast gives it 1.0 at most.
    EXPECT_LE(player->moveSpeed.z, 1.0f + 2.0f + 1e-5f);
    EXPECT_EQ(seated->moveSpeed, CVector());
    EXPECT_EQ(seated->m_nPedState, PED_IDLE);

    EXPECT_EQ(car->status, 3);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_CRUISE);
    EXPECT_GT(car->moveSpeed.y, 0.0f);
    EXPECT_EQ(car->m_nBlowUpTimer, 300);
}

// ---- clearing -------------------------------------------------------------------------------------------

TEST_F(WorldAreasTest, ClearingAnAreaLeavesThePlayerAndWhatMissionsOwn)
{
    CPlayerPed* player = Moving(new CPlayerPed(), kThing, CVector(1, 0, 0));
    gPlayers[FocusPlayerIndex].ped = player;
    CPed* random = Moving(new CPed(4), kThing, CVector(2, 2, 0));
    CPed* missionPed = Moving(new CPed(4), kThing, CVector(-2, 0, 0));
    missionPed->m_nCreator = PED_CREATOR_MISSION;
    CPed* far = Moving(new CPed(4), kThing, CVector(30, 0, 0));
    CCar* traffic = Moving(new CCar(kThing, VEHICLE_CREATION_TRAFFIC), kThing, CVector(0, 5, 0));
    CPed* driver = Moving(new CPed(4), kThing, CVector(0, 5, 0));
    driver->m_bInVehicle = 1;
    driver->m_nPedState = PED_DRIVING;
    traffic->m_pDriver = driver;
    CPed* passenger = Moving(new CPed(4), kThing, CVector(0, 5, 0));
    passenger->m_bInVehicle = 1;
    passenger->m_nPedState = PED_DRIVING;
    traffic->m_apPassengers[7] = passenger;
    traffic->m_nPassengerCount = 1;
    traffic->m_nMaxPassengers = 40;  // more seats than a vehicle holds: only its eight are looked at
    CCar* missionCar = Moving(new CCar(kThing, VEHICLE_CREATION_MISSION), kThing, CVector(0, -5, 0));
    CCar* exempt = Moving(new CCar(kThing, VEHICLE_CREATION_TRAFFIC), kThing, CVector(5, 0, 0));
    exempt->m_bRemovalExempt = true;
    CObject* debris = Moving(new CObject(), kThing, CVector(3, 0, 0));
    debris->creationKind = OBJECT_KIND_TEMPORARY;

    CWorld::ClearArea(CVector(), 10.0f, true);

    const std::vector<CPed*> peds = LivePeds();
    EXPECT_TRUE(Holds(peds, player));
    EXPECT_FALSE(Holds(peds, random));
    EXPECT_TRUE(Holds(peds, missionPed));
    EXPECT_TRUE(Holds(peds, far));
    EXPECT_FALSE(Holds(peds, driver));
    EXPECT_FALSE(Holds(peds, passenger));
    const std::vector<CVehicle*> vehicles = LiveVehicles();
    EXPECT_FALSE(Holds(vehicles, traffic));
    EXPECT_TRUE(Holds(vehicles, missionCar));
    EXPECT_TRUE(Holds(vehicles, exempt));
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(WorldAreasTest, BoxesClearWhatStandsInThemBoundsIncluded)
{
    CPed* onEdge = Moving(new CPed(4), kThing, CVector(10, 0, 0));
    CPed* beyond = Moving(new CPed(4), kThing, CVector(10.1f, 0, 0));
    CCar* inside = Moving(new CCar(kThing, VEHICLE_CREATION_PARKED), kThing, CVector(0, 0, 0));
    CWorld::ClearPedsFromBox(-10, -10, -10, 10, 10, 10);
    CWorld::ClearVehiclesFromBox(-10, -10, 1, 10, 10, 10);  // the car stands below the box
    EXPECT_FALSE(Holds(LivePeds(), onEdge));
    EXPECT_TRUE(Holds(LivePeds(), beyond));
    EXPECT_TRUE(Holds(LiveVehicles(), inside));
    CWorld::ClearVehiclesFromBox(-10, -10, 0, 10, 10, 10);
    EXPECT_FALSE(Holds(LiveVehicles(), inside));
}

// ---- every vehicle, and forgetting -----------------------------------------------------------------------

// ---- a moving obstacle -------------------------------------------------------------------------------

// A garage door moves in the rectangle (0, 0)-(4, 4): police cars chasing the player within 10 of
// it wait, and the one already touching it cannot drive on towards its middle; peds hunting the
// player (or on their way into the player's car) give up.
TEST_F(WorldAreasTest, AMovingObstacleStopsThePoliceCarsAndHuntersCloseToIt)
{
    CTimer::timeInMilliseconds = 40000;
    CPlayerPed* player = Moving(new CPlayerPed(), kThing, CVector(30, 30, 0));
    gPlayers[FocusPlayerIndex].ped = player;
    CCar* playerCar = Moving(new CCar(kThing, VEHICLE_CREATION_MISSION), kThing, CVector(2, -6, 0));
    player->Watch(player->m_pVehicle, static_cast<CVehicle*>(playerCar));
    player->m_bInVehicle = 1;

    const auto policeCar = [&](const CVector& at, int8_t mission, const CVector& speed) {
        CCar* car = Moving(new CCar(kThing, VEHICLE_CREATION_TRAFFIC), kThing, at);
        car->m_bLawOfficerAboard = true;
        car->m_autoDriver.m_nMission = mission;
        car->moveSpeed = speed;
        return car;
    };
    CCar* chaser = policeCar(CVector(2, -3, 0), MISSION_PLAYER_SIDESWIPE_ROUTE, CVector(0.1f, 0.1f, 0));
    CCar* touchingLow = policeCar(CVector(-0.3f, 3, 0), MISSION_PLAYER_INTERCEPT_DIRECT, CVector(0.2f, -0.3f, 0));
    CCar* touchingHigh = policeCar(CVector(4.2f, 1, 0), MISSION_PLAYER_SIDESWIPE_DIRECT, CVector(0.3f, -0.1f, 0));
    CCar* nearEdge = policeCar(CVector(13.9f, 0, 0), MISSION_PLAYER_INTERCEPT_ROUTE, CVector());
    CCar* onEdge = policeCar(CVector(14, 0, 0), MISSION_PLAYER_INTERCEPT_ROUTE, CVector());  // not inside
    CCar* cruiser = policeCar(CVector(1, 1, 0), MISSION_CRUISE, CVector(0.1f, 0.1f, 0));
    CCar* civilian = Moving(new CCar(kThing, VEHICLE_CREATION_TRAFFIC), kThing, CVector(1, 5, 0));
    civilian->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_ROUTE;
    playerCar->m_bLawOfficerAboard = true;
    playerCar->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_ROUTE;

    const auto hunter = [&](CPed* ped, const CVector& at, int32_t objective, CEntity* target) {
        Moving(ped, kThing, at);
        ped->m_nPedState = PED_ATTACK;
        ped->m_nGait = GAIT_RUN;
        ped->m_nObjective = objective;
        ped->m_pObjectiveEntity = target;
        return ped;
    };
    CPed* onFoot = hunter(new CPed(4), CVector(-5, 2, 0), OBJ_KILL_PED_ON_FOOT, player);
    CPed* carJacker = hunter(new CPed(4), CVector(6, 6, 0), OBJ_ENTER_VEHICLE_AS_DRIVER, playerCar);
    CPed* knockedDown = hunter(new CPed(4), CVector(0, 8, 0), OBJ_KILL_PED_ANY_MEANS, player);
    knockedDown->m_nPedState = PED_FALL;
    knockedDown->m_nPendingObjective = OBJ_GUARD_SPOT;
    CPed* dying = hunter(new CPed(4), CVector(1, 2, 0), OBJ_KILL_PED_ON_FOOT, player);
    dying->m_nPedState = PED_DYING;
    CPed* follower = hunter(new CPed(4), CVector(1, 3, 0), OBJ_KILL_PED_ON_FOOT, player);
    follower->m_pLeader = player;
    CPed* otherTarget = hunter(new CPed(4), CVector(2, 2, 0), OBJ_KILL_PED_ON_FOOT, onFoot);
    CPed* otherObjective = hunter(new CPed(4), CVector(3, 2, 0), 11, player);
    CPed* farAway = hunter(new CPed(4), CVector(20, 2, 0), OBJ_KILL_PED_ON_FOOT, player);
    auto* cop = static_cast<CPolicePed*>(hunter(new CPolicePed(0), CVector(2, 12, 0), OBJ_KILL_PED_ON_FOOT, player));
    cop->m_bInPursuit = 1;
    player->m_Wanted.pursuitCount = 1;
    player->m_Wanted.maxCops = 1;
    player->m_Wanted.pursuers[0] = cop;

    CWorld::WarnTrafficOfObstacle(0, 0, 4, 4);

    for (CCar* car : {chaser, touchingLow, touchingHigh, nearEdge}) {
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, TEMPACT_WAIT);
        EXPECT_EQ(car->m_autoDriver.m_nTempActionEnd, 42000u);
    }
    for (CCar* car : {onEdge, cruiser, civilian, playerCar})
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, TEMPACT_NONE);
    EXPECT_EQ(chaser->moveSpeed, CVector(0.1f, 0.1f, 0));  // clear of the rectangle: free to move
    EXPECT_EQ(touchingLow->moveSpeed, CVector(0, 0, 0));     // on its low x side, above its middle
    EXPECT_EQ(touchingHigh->moveSpeed, CVector(0.3f, -0.1f, 0));  // already moving away on both axes
    EXPECT_EQ(cruiser->moveSpeed, CVector(0.1f, 0.1f, 0));

    for (CPed* ped : {onFoot, carJacker}) {
        EXPECT_EQ(ped->m_nObjective, OBJ_NONE);
        EXPECT_EQ(ped->m_nPedState, PED_IDLE);
        EXPECT_EQ(ped->m_nGait, GAIT_STILL);
    }
    EXPECT_EQ(knockedDown->m_nObjective, OBJ_KILL_PED_ANY_MEANS);  // not in control: only what follows goes
    EXPECT_EQ(knockedDown->m_nPendingObjective, OBJ_NONE);
    EXPECT_EQ(knockedDown->m_nStoredState, PED_IDLE);
    EXPECT_EQ(knockedDown->m_nPedState, PED_FALL);
    for (CPed* ped : {dying, follower, otherTarget, farAway})
        EXPECT_EQ(ped->m_nObjective, OBJ_KILL_PED_ON_FOOT);
    EXPECT_EQ(otherObjective->m_nObjective, 11);
    EXPECT_EQ(cop->m_nObjective, OBJ_NONE);
    EXPECT_EQ(cop->m_bInPursuit, 0);
    EXPECT_EQ(player->m_Wanted.pursuitCount, 0);
    EXPECT_EQ(player->m_Wanted.pursuers[0], nullptr);
    EXPECT_EQ(cop->m_nPedState, PED_FLEE_POS);  // a policeman leaves the pursuit and walks off instead of going idle
}

TEST_F(WorldAreasTest, TheVehicleFlagsAndTheOwnersCarBombs)
{
    CPed* bomber = Moving(new CPed(4), kThing, CVector(50, 0, 0));
    CCar* armed = Moving(new CCar(kThing, VEHICLE_CREATION_PARKED), kThing, CVector(0, 0, 0));
    armed->m_nBombType = 3;
    armed->m_pBombOwner = bomber;
    CCar* otherOwner = Moving(new CCar(kThing, VEHICLE_CREATION_PARKED), kThing, CVector(10, 0, 0));
    otherOwner->m_nBombType = 3;
    CCar* police = Moving(new CCar(kThing, VEHICLE_CREATION_PARKED), kThing, CVector(20, 0, 0));
    police->m_bLawOfficerAboard = true;
    police->moveSpeed = CVector(1, 1, 0);
    armed->moveSpeed = CVector(1, 1, 0);

    DetonateArmedCars(bomber);
    EXPECT_EQ(armed->m_nBombType, 0);
    EXPECT_EQ(armed->m_nBlowUpTimer, 500);
    EXPECT_EQ(armed->m_pBlowUpCulprit, bomber);
    EXPECT_EQ(otherOwner->m_nBombType, 3);
    EXPECT_EQ(otherOwner->m_nBlowUpTimer, 0);

    CWorld::HaltFlaggedVehicles();
    EXPECT_EQ(police->moveSpeed, CVector());
    EXPECT_EQ(armed->moveSpeed, CVector(1, 1, 0));

    CWorld::SetFlagOnAllVehicles(false);
    for (CVehicle* vehicle : LiveVehicles())
        EXPECT_FALSE(vehicle->m_bCanBeDamaged);

    // The culprit is watched: when the bomber goes, the car no longer points at it.
    CWorld::RemoveEntity(bomber);
    delete bomber;
    EXPECT_EQ(armed->m_pBlowUpCulprit, nullptr);
}

TEST_F(WorldAreasTest, ADeletedEntityIsForgottenByEveryoneWhoTouchedOrStoodOnIt)
{
    CObject* crate = Moving(new CObject(), kThing, CVector(0, 0, 0));
    CPed* ped = Moving(new CPed(4), kThing, CVector(0, 0, 1));
    CCar* car = Moving(new CCar(kThing, VEHICLE_CREATION_PARKED), kThing, CVector(2, 0, 0));
    CObject* other = Moving(new CObject(), kThing, CVector(-2, 0, 0));
    ped->m_pStandingOn = crate;
    for (CPhysicalEntity* toucher : std::initializer_list<CPhysicalEntity*>{ped, car, other, crate}) {
        toucher->contacts[0] = toucher == crate ? static_cast<CEntity*>(ped) : crate;
        toucher->contactCount = 1;
    }
    CWorld::ForgetEntityEverywhere(crate);
    EXPECT_EQ(ped->m_pStandingOn, nullptr);
    for (CPhysicalEntity* toucher : std::initializer_list<CPhysicalEntity*>{ped, car, other})
        EXPECT_FALSE(toucher->TouchedEntity(crate));
}

// ---- the ground ---------------------------------------------------------------------------------------------

TEST_F(WorldAreasTest, StreetFurnitureStandsOnTheGroundAndWithoutGroundStaysPut)
{
    Add(new CBuilding(), kFloor, CVector(0, 0, 3.0f));
    CDormantObject* bin = new CDormantObject();
    Place(bin, kBin, CVector(5, 5, 4.0f));
    CWorld::AddEntity(bin);
    CDormantObject* overNothing = new CDormantObject();
    Place(overNothing, kBin, CVector(500, 500, 4.0f));
    CWorld::AddEntity(overNothing);
    CDormantObject* notFurniture = new CDormantObject();
    Place(notFurniture, kThing, CVector(-5, 5, 4.0f));
    CWorld::AddEntity(notFurniture);

    CWorld::GroundListedDummies();
    EXPECT_NEAR(bin->matrix.position.z, 3.5f, 1e-5f);  // its box's bottom, 0.5 below it, on the floor
    EXPECT_EQ(overNothing->matrix.position.z, 4.0f);
    EXPECT_EQ(notFurniture->matrix.position.z, 4.0f);
}

TEST_F(WorldAreasTest, ABuoyFloatsWith30PercentOfItsHeightUnderWaterWhereTheWaterLiesAboveTheGround)
{
    // Water at 2.0 over the square -100..100; a floor at 0 under part of it, one at 5 elsewhere.
    test::WaterLevelsWriter water;
    water.numHeights = 1;
    water.heights[0] = 2.0f;
    water.Fill(-100.0f, -100.0f, 100.0f, 100.0f, 0);
    mFolder.WriteFile("DATA/waterpro.dat", water.Bytes());
    CWaterLevels::Initialise();
    Add(new CBuilding(), kFloor, CVector(0, 0, 0));
    Add(new CBuilding(), kFloor, CVector(0, 500, 5.0f));
    struct
    {
        CVector at;
        float z;
    } const cases[] = {
        {{10, 10, 1.0f}, 2.0f - 0.3f * 2.0f},  // over the sea floor
        {{10, 500, 6.0f}, 6.0f},               // over ground, no water: left where it was
        {{1000, 1000, 1.0f}, 1.0f},            // nothing at all below
    };
    for (const auto& c : cases) {
        CDormantObject* buoy = new CDormantObject();
        Place(buoy, kBuoy, c.at);
        CWorld::GroundOneEntity(buoy);
        EXPECT_NEAR(buoy->matrix.position.z, c.z, 1e-5f) << c.at.x << "," << c.at.y;
        delete buoy;
    }
}

}  // namespace
