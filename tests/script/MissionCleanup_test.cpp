// The mission cleanup list and the car watches: the mission's end puts the settings back and hands
// what the mission made to the random world, stale handles only cleared; a full list or watch
// refuses with a trace; a car on its roof counts as flipped after a second at rest; the stuck-car
// watch looks once an interval; the stopped tests.
#include <gtest/gtest.h>

#include <string>

#include "anim/ClipIds.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/ScreenCountdown.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/MissionCleanup.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// Exercises what happens when a mission ends, together with the watches for flipped and stuck cars
// and the tests for a stopped ped, player or car. The tests make peds, cars and objects directly,
// hand their pool handles to the static lists, set the clock and speeds by hand, and read the
// lists' entries back. The lists, the player records, the clock and the camera are shared static
// state, so SetUp starts the lists afresh and the tests put back or delete what they made. An
// entity has to be out of the player record, and out of the world if it was added there, before it
// is deleted.
class MissionCleanup : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        // A failed assertion here leaves SetUp at once and the test body is not run, but TearDown
        // still is, so its Shutdown calls can meet lists that were not initialised by this SetUp.
        ASSERT_TRUE(mWorld.Started());
        CMissionCleanupList::Init();
        CFlippedCarWatch::Init();
        CStuckCarWatch::Init();
    }
    void TearDown() override
    {
        // No record may carry a ped pointer into the next test. The tests that fill gPlayers[0]
        // also clear it themselves, before they delete the ped.
        for (CPlayerState& record : gPlayers)
            record.Clear();
        CMissionCleanupList::Shutdown();
        CFlippedCarWatch::Shutdown();
        CStuckCarWatch::Shutdown();
        test::ScriptFixture::TearDown();
    }

    // The lists keep handles as int32_t, with -1 for a free watch entry, so the pool's handle type
    // is cast here once for the tests.
    static int32_t HandleOf(const CVehicle* vehicle) { return static_cast<int32_t>(CPools::GetVehicleHandle(vehicle)); }
    static int32_t HandleOf(const CPed* ped) { return static_cast<int32_t>(CPools::GetPedHandle(ped)); }

    // As a member it is built before SetUp and destroyed after TearDown, so the pools are still
    // there while the lists shut down.
    test::WorldScope mWorld;
};

// Each value is first moved away from what the end of the mission should leave, so a check cannot
// pass merely because nothing was touched.
TEST_F(MissionCleanup, TheMissionsEndPutsTheSettingsBackAndEmptiesTheWatches)
{
    CPlayerPed* player = new CPlayerPed();
    gPlayers[0].ped = player;
    player->m_Wanted.multiplier = 3.0f;
    // Three bits go in and one must come out: the two ignore bits belong to the mission, while
    // kForceLevel4Units has to survive. An implementation that zeroed the whole word would fail
    // here.
    player->m_Wanted.flags = CWantedLevel::kPoliceIgnoreByScript | CWantedLevel::kPoliceIgnoreSafeMode |
                             CWantedLevel::kForceLevel4Units;
    TheCamera.EnableLetterbox();
    CModelStreamer::streamingOff = true;
    CHud::itemToFlash = 3;
    CScreenCountdown::timerFrozen = 1;
    CTheScripts::storedCarHandle = 12;
    CTheScripts::releaseReplacedMissionCar = 0;
    // The car goes into both watches but not into the cleanup list, which shows that the watches
    // are emptied whether or not the list names their cars.
    CCar* car = new CCar(0, VEHICLE_CREATION_MISSION);
    CFlippedCarWatch::Add(HandleOf(car));
    CStuckCarWatch::Add(HandleOf(car), 1.0f, 1000);
    // Only this bit is set and later tested, so other reasons for disabling the pad do not affect
    // the result.
    CPad::ForIndex(0)->DisabledFlags |= CPad::DISABLED_SAFE_MODE;

    CMissionCleanupList::Process();
    EXPECT_EQ(player->m_Wanted.multiplier, 1.0f);
    EXPECT_EQ(player->m_Wanted.flags, CWantedLevel::kForceLevel4Units);
    EXPECT_EQ(TheCamera.letterboxOffRequested, 1);
    EXPECT_EQ(TheCamera.followsPlayer, 1);
    EXPECT_FALSE(CModelStreamer::streamingOff);
    EXPECT_EQ(CHud::itemToFlash, -1);
    EXPECT_EQ(CScreenCountdown::timerFrozen, 0);
    EXPECT_EQ(CTheScripts::storedCarHandle, -1);
    EXPECT_EQ(CTheScripts::releaseReplacedMissionCar, 1);
    EXPECT_EQ(CFlippedCarWatch::entries[0].handle, -1);
    EXPECT_EQ(CStuckCarWatch::entries[0].handle, -1);
    EXPECT_EQ(CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_SAFE_MODE, 0);

    // The record lets go of the ped before the delete, so that gPlayers[0] does not point at freed
    // memory.
    gPlayers[0].Clear();
    delete player;
    delete car;
    // The camera is a global that this fixture's own SetUp and TearDown do not reset; without this
    // the letterbox request would carry over into later tests.
    TheCamera.Init();
}

// The mission's ped, car and object become the random world's; an entry whose handle no longer
// names its entity (the slot taken again by another) is cleared without touching the new one.
TEST_F(MissionCleanup, TheMissionsEntitiesGoBackToTheRandomWorldAndStaleHandlesAreOnlyCleared)
{
    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    ped->m_nCreator = PED_CREATOR_MISSION;
    ped->m_nObjective = OBJ_GO_IDLE;
    CCar* car = new CCar(0, VEHICLE_CREATION_MISSION);
    car->m_bRemovalExempt = true;
    CObject* object = new CObject();
    object->creationKind = OBJECT_KIND_MISSION;
    CPed* gone = new CPed(PEDTYPE_CIVMALE);
    gone->m_nCreator = PED_CREATOR_MISSION;
    const int32_t goneHandle = HandleOf(gone);
    delete gone;
    CPed* successor = new CPed(PEDTYPE_CIVMALE);
    successor->m_nCreator = PED_CREATOR_MISSION;
    // A precondition of the stale case: if the new ped had the same handle as the deleted one, the
    // old entry would name it properly and the test would prove nothing.
    ASSERT_NE(HandleOf(successor), goneHandle);

    CMissionCleanupList::AddToCleanupList(HandleOf(ped), CLEANUP_PED);
    CMissionCleanupList::AddToCleanupList(HandleOf(car), CLEANUP_VEHICLE);
    CMissionCleanupList::AddToCleanupList(static_cast<int32_t>(CPools::GetObjectHandle(object)), CLEANUP_OBJECT);
    CMissionCleanupList::AddToCleanupList(goneHandle, CLEANUP_PED);
    ASSERT_EQ(CMissionCleanupList::count, 4);
    // The counters are static and may not start at zero, so the checks after Process compare with
    // these values taken just before it.
    const int32_t missionCars = CTraffic::missionCount;
    const int32_t trafficCars = CTraffic::trafficCount;
    const int16_t temporaries = CObject::numTemporaries;
    // The clock is fixed before Process because the object's removal time is reckoned from it.
    CTimer::timeInMilliseconds = 4000;

    CMissionCleanupList::Process();
    EXPECT_EQ(CMissionCleanupList::count, 0);
    for (const CMissionCleanupEntry& entry : CMissionCleanupList::entries)
        EXPECT_EQ(entry.kind, CLEANUP_FREE);
    EXPECT_EQ(ped->m_nCreator, PED_CREATOR_RANDOM);
    EXPECT_EQ(ped->m_nObjective, OBJ_NONE);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_C1));
    EXPECT_EQ(car->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_FALSE(car->m_bRemovalExempt);
    // The car moves from one counter to the other, one down and one up, so their sum is unchanged.
    // A changed creation type without both steps would leave the traffic counts wrong.
    EXPECT_EQ(CTraffic::missionCount, missionCars - 1);
    EXPECT_EQ(CTraffic::trafficCount, trafficCars + 1);
    EXPECT_EQ(object->creationKind, OBJECT_KIND_TEMPORARY);
    // The clock stood at 4000, so 24000 means the object is due to go 20000 ms after the mission
    // let go of it.
    EXPECT_EQ(object->removalTime, 24000u);
    EXPECT_EQ(CObject::numTemporaries, temporaries + 1);
    EXPECT_EQ(successor->m_nCreator, PED_CREATOR_MISSION);

    // A mission that lets go twice changes nothing more.
    CTheScripts::MarkVehicleNoLongerNeeded(car);
    EXPECT_EQ(CTraffic::trafficCount, trafficCars + 1);

    // Process raised the count of temporaries by one. The kind and the count are both put back by
    // hand before the delete, so the static count does not carry over into another test.
    object->creationKind = OBJECT_KIND_NONE;
    CObject::numTemporaries = temporaries;
    delete object;
    delete car;
    delete ped;
    delete successor;
}

TEST_F(MissionCleanup, AFullListOrWatchRefusesWithATrace)
{
    test::TraceCapture traces;
    // The numbers from 100 up are not taken from any pool: adding does not demand that a handle
    // names something, and exactly kNumEntries of them fit without a trace.
    for (int i = 0; i < CMissionCleanupList::kNumEntries; i++)
        CMissionCleanupList::AddToCleanupList(100 + i, CLEANUP_PED);
    EXPECT_TRUE(traces.Traces().empty());
    CMissionCleanupList::AddToCleanupList(999, CLEANUP_PED);
    // The refused entry must not raise the count, or a later pass over the list would run beyond
    // the array.
    EXPECT_EQ(CMissionCleanupList::count, CMissionCleanupList::kNumEntries);
    EXPECT_TRUE(traces.HasTrace("The mission cleanup list is full: handle 999 of kind 2 is not kept\n"));

    // This watch is filled with bare numbers as well, up to its limit, and the next one is
    // refused.
    for (int i = 0; i < CFlippedCarWatch::kNumEntries; i++)
        CFlippedCarWatch::Add(200 + i);
    CFlippedCarWatch::Add(299);
    EXPECT_TRUE(traces.HasTrace("The flipped-car watch is full: vehicle 299 is not watched\n"));

    // One car more than the watch holds, so the last Add is the one refused. Unlike the two lists
    // above, this watch is given real cars.
    CCar* cars[CStuckCarWatch::kNumEntries + 1];
    for (CCar*& car : cars)
        car = new CCar(0, VEHICLE_CREATION_MISSION);
    for (CCar* car : cars)
        CStuckCarWatch::Add(HandleOf(car), 1.0f, 1000);
    // Index 6 is the last car of the array, which ties the check to a watch of six entries; a
    // change of kNumEntries needs a change here too.
    EXPECT_TRUE(traces.HasTrace("The stuck-car watch is full: vehicle " + std::to_string(HandleOf(cars[6])) +
                                " is not watched\n"));
    for (CCar* car : cars)
        delete car;
}

// On its roof and at rest: 0.9 s is not yet flipped, 1.1 s is; rocking or turning starts again.
TEST_F(MissionCleanup, ACarOnItsRoofIsFlippedAfterASecondAtRest)
{
    CCar* car = new CCar(0, VEHICLE_CREATION_MISSION);
    // Half a turn about the X axis points the car's up direction at the ground.
    car->matrix.SetRotateX(3.14159265f);
    const int32_t handle = HandleOf(car);
    CFlippedCarWatch::Add(handle);
    // Process is given the length of the frame, so the clock plays no part: 45 frames of 20 ms
    // make 900 ms, and the 10 frames further down bring it to 1100 ms.
    for (int frame = 0; frame < 45; frame++)
        CFlippedCarWatch::Process(20);
    EXPECT_FALSE(CFlippedCarWatch::IsFlipped(handle));
    EXPECT_FALSE(CFlippedCarWatch::AnyFlipped());
    for (int frame = 0; frame < 10; frame++)
        CFlippedCarWatch::Process(20);
    EXPECT_TRUE(CFlippedCarWatch::IsFlipped(handle));
    EXPECT_TRUE(CFlippedCarWatch::AnyFlipped());

    // The car is still on its roof, but a turn speed of 0.03 sets the gathered time back to 0
    // instead of merely pausing it.
    car->turnSpeed = CVector(0.0f, 0.03f, 0.0f);
    CFlippedCarWatch::Process(20);
    EXPECT_EQ(CFlippedCarWatch::entries[0].flippedMs, 0);
    // The turning is stopped first, so that the move speed of 0.02 is the sole reason for the next
    // reset. Had it been ignored, this frame would have left 20 ms in the entry.
    car->turnSpeed = CVector();
    car->moveSpeed = CVector(0.02f, 0.0f, 0.0f);
    CFlippedCarWatch::Process(20);
    EXPECT_EQ(CFlippedCarWatch::entries[0].flippedMs, 0);

    // Gone: the entry is freed.
    delete car;
    // The handle no longer names a car, and the next Process finds that out by itself; nobody has
    // to take a deleted car off the watch.
    CFlippedCarWatch::Process(20);
    EXPECT_EQ(CFlippedCarWatch::entries[0].handle, -1);
}

// An interval of 2000 ms: the car is looked at once in each 2 s, stuck when it moved less than
// the distance since the last look.
TEST_F(MissionCleanup, TheStuckCarWatchLooksOnceAnInterval)
{
    CCar* car = new CCar(0, VEHICLE_CREATION_MISSION);
    car->matrix.SetTranslate(0.0f, 0.0f, 0.0f);
    const int32_t handle = HandleOf(car);
    // The clock is set before Add because the entry's first lastCheck is the time of adding, 1000
    // here, as the first two steps show.
    CTimer::timeInMilliseconds = 1000;
    CStuckCarWatch::Add(handle, 2.0f, 2000);
    struct Step
    {
        uint32_t time;
        float x;
        int32_t lastCheck;
        bool stuck;
    };
    // The comparison with the interval is strict: at 3000 exactly 2000 ms have passed and nothing
    // is done, at 3020 it is 2020 and the car is looked at. A look stores both time and place, so
    // at 5040 the distance is 5.0 - 0.5 = 4.5, above the 2.0 asked for, and at 7060 it is 0.5
    // again.
    const Step steps[] = {
        {2000, 0.5f, 1000, false},  // too early
        {3000, 0.5f, 1000, false},  // 2000 after: not yet past it
        {3020, 0.5f, 3020, true},   // moved 0.5 in the interval
        {4000, 5.0f, 3020, true},   // moved, but not looked at yet
        {5040, 5.0f, 5040, false},  // moved 4.5
        {7060, 5.5f, 7060, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        CTimer::timeInMilliseconds = step.time;
        car->matrix.position.x = step.x;
        CStuckCarWatch::Process();
        // The time of the last look tells a fresh answer from one kept since an earlier look; the
        // stuck flag alone could not show the difference at 4000.
        EXPECT_EQ(CStuckCarWatch::entries[0].lastCheck, step.lastCheck);
        EXPECT_EQ(CStuckCarWatch::IsStuck(handle), step.stuck);
    }
    delete car;
    // The last look was at 7060, so 2040 ms have passed and the entry is due when its car is found
    // gone.
    CTimer::timeInMilliseconds = 9100;
    CStuckCarWatch::Process();
    EXPECT_EQ(CStuckCarWatch::entries[0].handle, -1);
    // A freed entry has its stored place put back to -5000 along with the handle, so the old car's
    // place is not left for the next one.
    EXPECT_EQ(CStuckCarWatch::entries[0].x, -5000.0f);
}

TEST_F(MissionCleanup, TheStoppedTestsReadTheSpeedAndTheGait)
{
    CCar* car = new CCar(0, VEHICLE_CREATION_MISSION);
    CTimer::timeStep = 1.0f;
    // A speed of 0.01 still counts as stopped and 0.011 does not, at a time step of 1.
    car->moveSpeed = CVector(0.01f, 0.0f, 0.0f);
    EXPECT_TRUE(CTheScripts::IsVehicleStopped(car));
    car->moveSpeed = CVector(0.011f, 0.0f, 0.0f);
    EXPECT_FALSE(CTheScripts::IsVehicleStopped(car));
    // With the step doubled the same 0.011 passes, so the limit grows with the time step and is
    // not a fixed speed.
    CTimer::timeStep = 2.0f;
    EXPECT_TRUE(CTheScripts::IsVehicleStopped(car));
    // Back to 1, because the check of the ped in the vehicle below needs 0.011 to count as moving
    // again.
    CTimer::timeStep = 1.0f;

    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    // The expected value relies on the order of the enum: GAIT_NONE and GAIT_STILL have to come
    // before the walking and running gaits.
    for (eGait gait : {GAIT_NONE, GAIT_STILL, GAIT_WALK, GAIT_RUN}) {
        ped->m_nGait = gait;
        EXPECT_EQ(CTheScripts::IsPedStopped(ped), gait <= GAIT_STILL) << gait;
    }
    // In a vehicle it is the vehicle that counts.
    ped->m_bInVehicle = 1;
    // The loop left the ped at GAIT_RUN, so the later true answer, once the car's speed is zero,
    // can come only from the car and not from the gait.
    ped->m_pVehicle = car;
    EXPECT_FALSE(CTheScripts::IsPedStopped(ped));
    car->moveSpeed = CVector();
    EXPECT_TRUE(CTheScripts::IsPedStopped(ped));
    // Ped and car are parted before either is deleted, so that neither is destroyed while the ped
    // still refers to the car.
    ped->m_bInVehicle = 0;
    ped->m_pVehicle = nullptr;

    CPlayerPed* player = new CPlayerPed();
    gPlayers[0].ped = player;
    player->m_nGait = GAIT_STILL;
    EXPECT_TRUE(CTheScripts::IsPlayerStopped(gPlayers[0]));
    player->m_nGait = GAIT_SPRINT;
    EXPECT_FALSE(CTheScripts::IsPlayerStopped(gPlayers[0]));
    gPlayers[0].Clear();
    delete player;
    delete ped;
    delete car;
}

// Where a mission ped is put: the random ped and car its model touches there go, traced; a
// mission ped, a mission car, the player and what lies beyond its reach stay.
TEST_F(MissionCleanup, ThePlaceOfAMissionEntityIsClearedOfRandomPedsAndCars)
{
    // A model of a sphere of radius 1 round a box of 1 across.
    constexpr int32_t kModel = 5400;
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kModel);
    ASSERT_NE(model, nullptr);
    model->SetName("clearbox");
    auto* col = new CColModel();
    col->boundingBox.Set(CVector(-1.0f, -1.0f, -1.0f), CVector(1.0f, 1.0f, 1.0f), 0, 0);
    col->boundingSphere.Set(1.0f, CVector(), 0, 0);
    col->spheres = new CCollisionSphere[1];
    col->spheres[0].Set(1.0f, CVector(), 0, 0);
    col->numSpheres = 1;
    col->boxes = new CCollisionBox[1];
    col->boxes[0].Set(CVector(-0.5f, -0.5f, -0.5f), CVector(0.5f, 0.5f, 0.5f), 0, 0);
    col->numBoxes = 1;
    model->SetColModel(col, true);

    // The entity gets its model and its place before AddEntity, so that it enters the world where
    // the test wants it and with something to collide with.
    const auto place = [](CPhysicalEntity* entity, float x, float y) {
        entity->AssignModelOnly(kModel);
        entity->matrix.SetTranslate(x, y, 0.0f);
        CWorld::AddEntity(entity);
        return entity;
    };
    // This ped is never added to the world; it lends its model for the collision test. That is why
    // it is missing from the RemoveEntity loop at the end.
    CPed* mission = new CPed(PEDTYPE_CIVMALE);
    mission->m_nCreator = PED_CREATOR_MISSION;
    mission->AssignModelOnly(kModel);
    mission->matrix.SetTranslate(200.0f, 200.0f, 0.0f);  // where it stands before it is put
    CPed* random = new CPed(PEDTYPE_CIVMALE);
    CPed* kept = new CPed(PEDTYPE_CIVMALE);
    kept->m_nCreator = PED_CREATOR_MISSION;
    CPed* far = new CPed(PEDTYPE_CIVMALE);
    CPlayerPed* player = new CPlayerPed();
    CCar* traffic = new CCar(0, VEHICLE_CREATION_TRAFFIC);
    CCar* missionCar = new CCar(0, VEHICLE_CREATION_MISSION);
    // Two spheres of radius 1 touch when their centres are less than 2 apart. The five near ones
    // stand 0.8 to about 0.85 from the origin and touch the model there; the far one, at 6, does
    // not.
    place(random, 0.8f, 0.0f);
    place(kept, -0.8f, 0.0f);
    place(far, 6.0f, 0.0f);
    place(player, 0.0f, -0.8f);
    place(traffic, 0.0f, 0.8f);
    place(missionCar, 0.6f, 0.6f);
    // The handles are taken beforehand, since the two pointers must not be used once the clearing
    // has deleted their entities.
    const int32_t randomHandle = HandleOf(random);
    const int32_t trafficHandle = HandleOf(traffic);

    test::TraceCapture traces;
    CTheScripts::ClearSpaceForMissionEntity(CVector(0.0f, 0.0f, 0.0f), mission);
    EXPECT_EQ(CPools::GetPed(static_cast<PoolHandle>(randomHandle)), nullptr);
    EXPECT_EQ(CPools::GetVehicle(static_cast<PoolHandle>(trafficHandle)), nullptr);
    EXPECT_EQ(CPools::GetPed(CPools::GetPedHandle(kept)), kept);
    EXPECT_EQ(CPools::GetPed(CPools::GetPedHandle(far)), far);
    EXPECT_EQ(CPools::GetPed(CPools::GetPedHandle(player)), player);
    EXPECT_EQ(CPools::GetVehicle(CPools::GetVehicleHandle(missionCar)), missionCar);
    // Clearing the space does not move the ped itself; it still stands at 200 and the caller has
    // to put it in place.
    EXPECT_EQ(mission->matrix.GetPosition().x, 200.0f);
    int vehicleTraces = 0, pedTraces = 0;
    for (const std::string& trace : traces.Traces()) {
        // The comparison yields 0 or 1, so adding it counts the exact matches and leaves other
        // traces out.
        vehicleTraces += trace == "Will try to delete a vehicle where a mission entity should be\n";
        pedTraces += trace == "Deleted a ped where a mission entity should be\n";
    }
    EXPECT_EQ(vehicleTraces, 2);  // the traffic car and the mission car, which stays
    EXPECT_EQ(pedTraces, 1);

    // The survivors leave the world's lists before they are deleted. The random ped and the
    // traffic car are not named, as they are already gone.
    for (CEntity* entity : std::initializer_list<CEntity*>{kept, far, player, missionCar})
        CWorld::RemoveEntity(entity);
    delete missionCar;
    delete player;
    delete far;
    delete kept;
    delete mission;
}

}  // namespace
