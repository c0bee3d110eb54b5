/*
 * Checks the game's set of global pools: their sizes, the report at shutdown, allocation through
 * new and delete, handles, and the freeing of one object slot on demand. The pools are static
 * state of CPools, so the fixture creates them before each test and removes them afterwards.
 * Pooled classes draw their storage from these pools, which means no such object can be made
 * before Initialise or used after Shutdown. Since every test starts with fresh pools, the first
 * record of a kind lands in slot 1, and several expected values rest on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioScriptObject.h"
#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "support/TraceCapture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/DormantObject.h"
#include "world/EntryInfoNode.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

class PoolsTest : public ::testing::Test
{
protected:
    void SetUp() override { CPools::Initialise(); }
    void TearDown() override
    {
        CWorld::Shutdown();  // what a test added to the world goes before its pools
        // The first test shuts the pools down itself, so the ped pool pointer tells whether there
        // is still anything to remove.
        if (CPools::GetPedPool())
            CPools::Shutdown();
    }
};

}  // namespace

// CheckPoolsEmpty returns 0 while buildings, a treadable, a list node and an audio object are
// still there, and 1 once a ped exists. Records left over do not stop Shutdown; it reports them
// pool by pool and clears the pool pointers.
TEST_F(PoolsTest, InitialiseCreatesTheNinePoolsAndShutdownReportsWhatIsLeft)
{
    EXPECT_EQ(CPools::GetPtrNodePool()->GetSize(), 30000);
    EXPECT_EQ(CPools::GetEntryInfoNodePool()->GetSize(), 5400);
    EXPECT_EQ(CPools::GetPedPool()->GetSize(), 140);
    EXPECT_EQ(CPools::GetVehiclePool()->GetSize(), 110);
    EXPECT_EQ(CPools::GetBuildingPool()->GetSize(), 5500);
    EXPECT_EQ(CPools::GetTreadablePool()->GetSize(), 1214);
    EXPECT_EQ(CPools::GetObjectPool()->GetSize(), 450);
    EXPECT_EQ(CPools::GetDummyPool()->GetSize(), 2802);
    EXPECT_EQ(CPools::GetAudioScriptObjectPool()->GetSize(), 256);

    new CBuilding();
    new CBuilding();
    new CTreadable();
    new CPtrNode();
    new CAudioScriptObject();
    // The capture begins after the first five records are made, and the whole list is compared, so
    // the text, the order and the number of traces all matter.
    test::TraceCapture capture;
    EXPECT_EQ(CPools::CheckPoolsEmpty(), 0);
    new CPlayerPed();
    EXPECT_EQ(CPools::CheckPoolsEmpty(), 1);
    CPools::Shutdown();
    const std::vector<std::string> expected = {
        "pools have beem cleared \n",
        "pools have beem cleared \n",
        "PtrNodes left 1\n",
        "EntryInfoNodes left 0\n",
        "Peds left 1\n",
        "Vehicles left 0\n",
        "Buildings left 2\n",
        "Treadables left 1\n",
        "Objects left 0\n",
        "Dummys left 0\n",
        "AudioScriptObjects left 1\n",
        "Shutdown pool started\n",
        "Shutdown pool done\n",
    };
    EXPECT_EQ(capture.Traces(), expected);
    EXPECT_EQ(CPools::GetVehiclePool(), nullptr);
    EXPECT_EQ(CPools::GetAudioScriptObjectPool(), nullptr);
}

TEST_F(PoolsTest, PooledClassesTakeTheirRecordsFromTheirOwnPoolAndAFullPoolGivesNone)
{
    CBuilding* building = new CBuilding();
    CTreadable* treadable = new CTreadable();
    // Held and deleted through the base pointer, the record must still go back to the dummy pool.
    CDummy* dummy = new CDormantObject();
    EXPECT_EQ(CPools::GetBuildingPool()->GetSlot(1), building);
    EXPECT_EQ(CPools::GetTreadablePool()->GetSlot(1), treadable);
    EXPECT_EQ(CPools::GetDummyPool()->GetSlot(1), dummy);
    EXPECT_EQ(building->type, ENTITY_TYPE_BUILDING);
    EXPECT_TRUE(treadable->HasPathNodes());
    EXPECT_FALSE(building->HasPathNodes());
    delete treadable;  // the deleting destructor returns the record to its own pool
    EXPECT_EQ(CPools::GetTreadablePool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), 1);
    delete dummy;
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 0);

    std::vector<CObject*> objects;
    for (int i = 0; i < CPools::kObjects; i++)
        objects.push_back(new CObject());
    // With all the object slots taken, the new expression itself yields null, so callers have to
    // test its result.
    EXPECT_EQ(new CObject(), nullptr);
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), CPools::kObjects);
    delete objects[17];
    CObject* again = new CObject();
    // The deleted object's slot is the only free one, so the next object gets the same address.
    EXPECT_EQ(again, objects[17]);
}

// Each handle is taken while its record lives, because after the delete the pointer can no longer
// be used to ask for one. The first ped sits in slot 1 with generation 1, giving 1 << 8 | 1 = 257.
// Once the slot is free, the look-up gives null instead of a stale pointer.
TEST_F(PoolsTest, HandlesOfPedsVehiclesAndObjectsResolveUntilTheRecordIsDeleted)
{
    CPed* ped = new CPlayerPed();
    CVehicle* vehicle = new CBoat(50, VEHICLE_CREATION_TRAFFIC);
    CObject* object = new CObject();
    const PoolHandle pedHandle = CPools::GetPedHandle(ped);
    const PoolHandle vehicleHandle = CPools::GetVehicleHandle(vehicle);
    const PoolHandle objectHandle = CPools::GetObjectHandle(object);
    EXPECT_EQ(pedHandle, 1u << 8 | 1u);
    EXPECT_EQ(CPools::GetPed(pedHandle), ped);
    EXPECT_EQ(CPools::GetVehicle(vehicleHandle), vehicle);
    EXPECT_EQ(CPools::GetObject(objectHandle), object);

    delete ped;
    delete vehicle;
    delete object;
    EXPECT_EQ(CPools::GetPed(pedHandle), nullptr);
    EXPECT_EQ(CPools::GetVehicle(vehicleHandle), nullptr);
    EXPECT_EQ(CPools::GetObject(objectHandle), nullptr);
}

// What happens depends on the creation kind: a temporary object is simply ended, while a mission
// object is rebuilt in another slot with its state carried over. Pointers and handles to the old
// record do not follow the move.
TEST_F(PoolsTest, MakeObjectSlotFreeEndsTemporariesAndMovesOtherObjects)
{
    auto* pool = CPools::GetObjectPool();
    CPools::MakeObjectSlotFree(0);    // free slot: nothing
    CPools::MakeObjectSlotFree(-1);   // outside the pool: nothing
    CPools::MakeObjectSlotFree(450);  // outside the pool: nothing

    CObject* temporary = new CObject(7, false);
    temporary->creationKind = OBJECT_KIND_TEMPORARY;
    CPools::MakeObjectSlotFree(pool->GetIndex(temporary));
    EXPECT_EQ(pool->GetNoOfUsedSpaces(), 0);

    CObject* mission = new CObject(9, false);
    // The slot is noted now because the record behind this pointer is gone after the move.
    const int32_t slot = pool->GetIndex(mission);
    mission->creationKind = OBJECT_KIND_MISSION;
    mission->uprootLimit = 5.5f;
    mission->objectFlags = 0x25;
    mission->matrix.position = CVector(10, 20, 30);
    kit::Clump renderObject;  // a stand-in, never drawn or destroyed
    mission->renderObject = &renderObject;
    CPools::MakeObjectSlotFree(slot);
    EXPECT_TRUE(pool->IsFreeSlot(slot));
    ASSERT_EQ(pool->GetNoOfUsedSpaces(), 1);
    // One slot is in use, so the first record the scan meets is the moved object.
    CObject* moved = nullptr;
    for (int32_t i = 0; i < pool->GetSize() && !moved; i++)
        moved = pool->GetSlot(i);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->modelIndex, 9);
    EXPECT_EQ(moved->creationKind, OBJECT_KIND_MISSION);
    EXPECT_EQ(moved->uprootLimit, 5.5f);
    EXPECT_EQ(moved->objectFlags, 0x25);
    EXPECT_EQ(moved->matrix.position, CVector(10, 20, 30));
    EXPECT_EQ(moved->renderObject, &renderObject);
    EXPECT_EQ(moved->watchers, nullptr);
    // The clump is a local that dies with the test body, before TearDown runs, while the moved
    // object stays in the pool.
    moved->renderObject = nullptr;  // the stand-in render object is the test's own, not the kit's
}

// A move needs a second slot. With all of them taken, the object has to keep its slot, its values
// and its handle rather than be lost. The slot asked for therefore stays in use, so a caller
// cannot count on it being free afterwards.
TEST_F(PoolsTest, MakeObjectSlotFreeLeavesTheObjectWhereItIsWhenThePoolIsFull)
{
    auto* pool = CPools::GetObjectPool();
    for (int i = 0; i < CPools::kObjects; i++)
        new CObject(3, false);
    CObject* object = pool->GetSlot(5);
    object->uprootLimit = 2.0f;
    const PoolHandle handle = CPools::GetObjectHandle(object);
    CPools::MakeObjectSlotFree(5);
    EXPECT_EQ(CPools::GetObject(handle), object);
    EXPECT_EQ(object->uprootLimit, 2.0f);
    EXPECT_EQ(pool->GetNoOfUsedSpaces(), CPools::kObjects);
}
