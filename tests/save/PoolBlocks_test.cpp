// CPools' pool blocks of a saved game: the mission vehicles, the mission objects and the player's
// ped written at their offsets and read back, and the blocks that do not fit refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/AudioScriptObject.h"
#include "core/Pools.h"
#include "gameplay/WantedLevel.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "support/ByteFields.h"
#include "support/ModelStoresFixture.h"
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

// Fixture for saving and loading blocks of the entity pools. A test fills the pools, saves a block
// into a byte vector, checks bytes at their offsets, then calls ReloadPools and loads the block,
// or a spoiled copy of it, into the empty pools. Entities are looked up again by the handles they
// had when saved.
class PoolBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override { CPools::Initialise(); }
    void TearDown() override
    {
        CWorld::Shutdown();  // what the block readers added to the world goes before its pools
        // Shutdown is called only while the pools exist; a ped pool that is gone stands for the
        // others too.
        if (CPools::GetPedPool())
            CPools::Shutdown();
        // Loading a ped block sets the static limits of the wanted level, which would otherwise
        // carry over into the next test.
        CWantedLevel::ResetCaps();
        // The player entry is static as well and would keep referring to a ped whose pool has just
        // gone.
        gPlayers[FocusPlayerIndex].Clear();
    }

    // A fresh set of pools, as after the next level load.
    static void ReloadPools()
    {
        // The world goes first here too, for it refers to entities in the pools. Handles noted
        // before this call stay useful, because loading puts an entity back at its saved slot and
        // generation.
        CWorld::Shutdown();
        CPools::Shutdown();
        CPools::Initialise();
    }
};

// Offsets count bytes from the start of the block and need not be multiples of four; the first
// vehicle's handle, for example, is at 14.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return test::ReadAt(b, at).U32();
}
int16_t I16At(const std::vector<uint8_t>& b, size_t at)
{
    return test::ReadAt(b, at).I16();
}
float FloatAt(const std::vector<uint8_t>& b, size_t at)
{
    return test::ReadAt(b, at).F32();
}
// Overwrites four bytes in place, which lets a test spoil one field of a good block and leave the
// rest as it was.
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    test::WriteAt(b, at).U32(v);
}
void SetI16(std::vector<uint8_t>& b, size_t at, int16_t v)
{
    test::WriteAt(b, at).I16(v);
}

// A matrix turned a quarter turn about z, so that the packed axes come back exactly.
void Place(CMatrix& m, float x, float y, float z)
{
    m.SetRotateZ(1.5707964f);
    // The angle is only close to a quarter turn, so the sine and cosine leave small remainders.
    // Writing the axes as exact 0, 1 and -1 allows them to be compared with plain equality.
    m.right = CVector(0, 1, 0);
    m.forward = CVector(-1, 0, 0);
    m.up = CVector(0, 0, 1);
    m.position = CVector(x, y, z);
}

CCar* MissionCar(int16_t model, float x)
{
    // The mission creation type is what gets the car into the block; traffic cars are left out.
    CCar* car = new CCar(model, VEHICLE_CREATION_MISSION);
    Place(car->matrix, x, 2.0f, 3.0f);
    car->status = 4;
    car->flags.isStatic = true;
    car->flags.bulletProof = true;
    car->flags.floats = true;
    car->flags.fadeMark = true;
    car->visitMark = 0x1234;
    return car;
}

std::vector<uint8_t> SaveVehicles(uint32_t& length)
{
    // The buffer is filled with 0xEE so that a byte the save skips cannot pass for a zero it
    // wrote. Saving reports the length used, and the vector is cut to that.
    std::vector<uint8_t> block(CPools::kMaxVehicleBlockBytes, 0xEE);
    EXPECT_TRUE(CPools::SaveVehiclePool(block.data(), static_cast<uint32_t>(block.size()), length));
    block.resize(length);
    return block;
}

std::vector<uint8_t> SaveObjects(uint32_t& length)
{
    std::vector<uint8_t> block(CPools::kMaxObjectBlockBytes, 0xEE);
    EXPECT_TRUE(CPools::SaveObjectPool(block.data(), static_cast<uint32_t>(block.size()), length));
    block.resize(length);
    return block;
}

std::vector<uint8_t> SavePeds(uint32_t& length)
{
    std::vector<uint8_t> block(CPools::kMaxPedBlockBytes, 0xEE);
    EXPECT_TRUE(CPools::SavePedPool(block.data(), static_cast<uint32_t>(block.size()), length));
    block.resize(length);
    return block;
}

// Adds up the four entity pools, dormant objects included. Zero after a refused load means that it
// left nothing behind.
int UsedEntities()
{
    return CPools::GetVehiclePool()->GetNoOfUsedSpaces() + CPools::GetObjectPool()->GetNoOfUsedSpaces() +
           CPools::GetPedPool()->GetNoOfUsedSpaces() + CPools::GetDummyPool()->GetNoOfUsedSpaces();
}

}  // namespace

// Each entity here misses the selection by one condition, so a header without entries shows that
// each of those conditions is looked at.
TEST_F(PoolBlocksTest, EmptySelectionsGiveHeaderOnlyBlocks)
{
    // Vehicles, objects and peds that are not saved.
    new CCar(90, VEHICLE_CREATION_TRAFFIC);
    CCar* driven = new CCar(90, VEHICLE_CREATION_MISSION);
    CPlayerPed* driver = new CPlayerPed();
    driven->m_pDriver = driver;
    // The player's ped is saved on foot only; sitting in a vehicle, it leaves the ped block empty.
    driver->m_bInVehicle = 1;
    CCar* withPassenger = new CCar(90, VEHICLE_CREATION_MISSION);
    // A passenger without a driver is enough to keep the car out, even in a seat other than the
    // first.
    withPassenger->m_apPassengers[7] = new CPed(4);
    CVehicle* train = new CCar(90, VEHICLE_CREATION_MISSION);
    // The object is a CCar made for a mission, but the save goes by the stored kind, and trains
    // are not among those it writes.
    train->m_nVehicleKind = VEHICLE_KIND_TRAIN;
    new CObject(3, false);  // a map object
    new CPed(PEDTYPE_COP);

    uint32_t length = 0;
    std::vector<uint8_t> vehicles = SaveVehicles(length);
    // The vehicle header has two counts of four bytes, cars and then boats; the object and ped
    // blocks start with a single count.
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(U32At(vehicles, 0), 0u);
    EXPECT_EQ(U32At(vehicles, 4), 0u);
    std::vector<uint8_t> objects = SaveObjects(length);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(U32At(objects, 0), 0u);
    std::vector<uint8_t> peds = SavePeds(length);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(U32At(peds, 0), 0u);

    ReloadPools();
    // A block without entries is valid: loading it succeeds and creates nothing.
    EXPECT_TRUE(CPools::LoadVehiclePool(vehicles.data(), 8));
    EXPECT_TRUE(CPools::LoadObjectPool(objects.data(), 4));
    EXPECT_TRUE(CPools::LoadPedPool(peds.data(), 4));
    EXPECT_EQ(UsedEntities(), 0);
}

TEST_F(PoolBlocksTest, VehicleBlockRoundTripsMissionCarsAndBoatsAtTheirHandles)
{
    new CCar(90, VEHICLE_CREATION_TRAFFIC);  // slot 1, not saved
    // The car sits in slot 2 with a generation other than 1.
    CCar* car = new (CVehicle::AllocateAtHandle(2u << 8 | 0x11u)) CCar(91, VEHICLE_CREATION_MISSION);
    Place(car->matrix, 1.0f, 2.0f, 3.0f);
    car->status = STATUS_ABANDONED;
    car->flags.bulletProof = true;
    car->flags.fadeMark = true;
    car->visitMark = 0x1234;
    CBoat* boat = new CBoat(92, VEHICLE_CREATION_MISSION);
    Place(boat->matrix, -7.0f, 8.0f, 0.5f);
    boat->status = 2;
    boat->flags.isBurnt = true;
    // A handle is the slot shifted up by 8 with the generation in the low byte: slot 2 with
    // generation 0x11 is 0x211. Both handles are noted now, because the pointers are of no use
    // after the pools are reloaded.
    const PoolHandle carHandle = CPools::GetVehicleHandle(car);
    const PoolHandle boatHandle = CPools::GetVehicleHandle(boat);

    uint32_t length = 0;
    std::vector<uint8_t> block = SaveVehicles(length);
    // A car entry takes 1458 bytes and a boat entry 1166. Both begin with ten bytes of kind (4),
    // model (2) and handle (4), with the vehicle's own record behind them.
    ASSERT_EQ(length, 1458u + 1166u + 8u);
    // The layout: counts, then entries in slot order.
    EXPECT_EQ(U32At(block, 0), 1u);
    EXPECT_EQ(U32At(block, 4), 1u);
    EXPECT_EQ(U32At(block, 8), 0u);  // kind: automobile
    EXPECT_EQ(I16At(block, 12), 91);
    EXPECT_EQ(U32At(block, 14), carHandle);
    // 8 bytes of header and 10 of entry head. Within the record the matrix begins at byte 4 with
    // its rows 16 bytes apart: right at 4, forward at 20, position at 52.
    const size_t carRecord = 18;
    EXPECT_EQ(FloatAt(block, carRecord + 52), 1.0f);   // position row of the matrix
    EXPECT_EQ(FloatAt(block, carRecord + 8), 1.0f);    // right.y
    EXPECT_EQ(FloatAt(block, carRecord + 20), -1.0f);  // forward.x
    // One byte holds two fields, the type in the low three bits and the status above them: 2 | 32
    // = 34.
    EXPECT_EQ(block[carRecord + 80], 2 | 4 << 3);      // type vehicle, status 4
    EXPECT_EQ(block[carRecord + 83], 0x01);            // bulletProof
    EXPECT_EQ(block[carRecord + 85], 0x01);            // fadeMark
    // The word at 84 is shared: its upper half is visitMark, while fadeMark is a bit in byte 85 of
    // the lower half.
    EXPECT_EQ(U32At(block, carRecord + 84) >> 16, 0x1234u);
    EXPECT_EQ(block[carRecord + 500], VEHICLE_CREATION_MISSION);
    // The boat starts where the car's entry ends, at 1466, and has the same ten bytes in front.
    const size_t boatEntry = 8 + 1458;
    EXPECT_EQ(U32At(block, boatEntry), 1u);
    EXPECT_EQ(I16At(block, boatEntry + 4), 92);
    EXPECT_EQ(U32At(block, boatEntry + 6), boatHandle);

    ReloadPools();
    ASSERT_TRUE(CPools::LoadVehiclePool(block.data(), length));
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 2);
    // Looking the car up by its old handle succeeds only if generation 0x11 was restored along
    // with slot 2.
    CVehicle* loadedCar = CPools::GetVehicle(carHandle);
    CVehicle* loadedBoat = CPools::GetVehicle(boatHandle);
    ASSERT_NE(loadedCar, nullptr);
    ASSERT_NE(loadedBoat, nullptr);
    EXPECT_EQ(loadedCar->m_nVehicleKind, VEHICLE_KIND_CAR);
    EXPECT_EQ(loadedBoat->m_nVehicleKind, VEHICLE_KIND_BOAT);
    EXPECT_EQ(loadedCar->modelIndex, 91);
    EXPECT_EQ(loadedBoat->modelIndex, 92);
    EXPECT_EQ(loadedCar->m_nCreationType, VEHICLE_CREATION_MISSION);
    EXPECT_EQ(loadedCar->matrix.position, CVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loadedCar->matrix.right, CVector(0, 1, 0));
    EXPECT_EQ(loadedBoat->matrix.position, CVector(-7.0f, 8.0f, 0.5f));
    EXPECT_EQ(loadedCar->type, ENTITY_TYPE_VEHICLE);
    EXPECT_EQ(loadedCar->status, 4);
    EXPECT_EQ(loadedBoat->status, 2);
    EXPECT_TRUE(loadedCar->flags.bulletProof);
    EXPECT_TRUE(loadedCar->flags.fadeMark);
    EXPECT_TRUE(loadedCar->flags.usesCollision);
    EXPECT_FALSE(loadedCar->flags.isBurnt);
    EXPECT_TRUE(loadedBoat->flags.isBurnt);
    EXPECT_EQ(loadedCar->visitMark, 0x1234);

    // Saving again gives the same bytes.
    uint32_t again = 0;
    // This also covers the bytes not checked one by one above: a stored field that loading dropped
    // or altered would differ in the second block.
    EXPECT_EQ(SaveVehicles(again), block);
}

TEST_F(PoolBlocksTest, VehicleBlocksThatDoNotFitAreRefusedWithNothingCreated)
{
    MissionCar(91, 1.0f);
    new CBoat(92, VEHICLE_CREATION_MISSION);
    uint32_t length = 0;
    const std::vector<uint8_t> good = SaveVehicles(length);
    // Far too small for either entry, so the save has to refuse, and the length it was given must
    // keep its value.
    uint8_t small[100];
    uint32_t untouched = 77;
    EXPECT_FALSE(CPools::SaveVehiclePool(small, sizeof(small), untouched));
    EXPECT_EQ(untouched, 77u);
    ReloadPools();

    const uint32_t n = length;
    // The length is passed apart from the bytes, so a shortened case still has the full block
    // behind it. The boat count of 0xFFFFFFFF is there for 32-bit arithmetic: times 1166 it wraps
    // to -1166, and 8 + 1458 - 1166 = 300 would seem to fit.
    const struct
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        uint32_t length;
    } cases[] = {
        {"shorter than its header", [](auto&) {}, 7},
        {"one byte short of its entries", [](auto&) {}, n - 1},
        {"car count past the buffer", [](auto& b) { SetU32(b, 0, 3); }, n},
        {"boat count that overflows", [](auto& b) { SetU32(b, 4, 0xFFFFFFFFu); }, n},
        {"kinds that do not add up to the counts",
         [](auto& b) {
             // Two boats need 8 + 2 * 1166 = 2340 bytes, less than the block has, so the length
             // alone does not give this away; the first entry's kind, a car, does.
             SetU32(b, 0, 0);
             SetU32(b, 4, 2);
         },
         n},
        {"unknown kind", [](auto& b) { SetU32(b, 8, 5); }, n},
        {"handle past the pool", [](auto& b) { SetU32(b, 14, 110u << 8 | 1u); }, n},
        {"handle with a negative slot", [](auto& b) { SetU32(b, 14, 0xFFFFFF01u); }, n},
        {"two entries in one slot", [](auto& b) { SetU32(b, 8 + 1458 + 6, U32At(b, 14)); }, n},
        {"model id below 0", [](auto& b) { SetI16(b, 12, -1); }, n},
        {"model id past the last model", [](auto& b) { SetI16(b, 8 + 1458 + 4, 5500); }, n},
    };
    for (const auto& c : cases) {
        // Each case spoils its own copy, so the faults do not add up.
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_FALSE(CPools::LoadVehiclePool(bad.data(), c.length)) << c.what;
        // Holds also where the bad entry is the second one: the good car in front of it must not
        // remain in the pool.
        EXPECT_EQ(UsedEntities(), 0) << c.what;
    }
    // The unspoiled block still loads into the same pools, so the refusals came from the spoiled
    // fields and left the pools usable.
    EXPECT_TRUE(CPools::LoadVehiclePool(good.data(), n));
}

TEST_F(PoolBlocksTest, ObjectBlockRoundTripsMissionObjects)
{
    CObject* map = new CObject(3, false);  // slot 1, not saved
    CObject* temporary = new CObject(4, false);
    // Temporary objects are not just left out of the block; saving removes them from the pool,
    // which is why three of the four objects remain.
    temporary->creationKind = OBJECT_KIND_TEMPORARY;
    CObject* first = new CObject(100, false);
    CObject* second = new CObject(101, false);
    for (CObject* o : {first, second})
        o->creationKind = OBJECT_KIND_MISSION;
    Place(first->matrix, 1.5f, -2.5f, 3.25f);
    // The two matrices get different positions, so that a mix-up between them would show.
    Place(first->placementMatrix, 4.0f, 5.0f, 6.0f);
    first->uprootLimit = 12.5f;
    // The six low bits are stored as six separate bytes, each expected to be 1 in the block below.
    first->objectFlags = 0x3F | CObject::kUseSourceColours;
    first->flags.hadCollision = true;
    first->flags.isDamaged = true;
    first->flags.skipDraw = true;
    first->damageMultiplier = 0.75f;
    first->damageEffect = 21;
    first->collisionKind = 4;
    first->removalTime = 123456;
    second->objectFlags = 0x02;
    const PoolHandle firstHandle = CPools::GetObjectHandle(first);
    const PoolHandle secondHandle = CPools::GetObjectHandle(second);

    uint32_t length = 0;
    std::vector<uint8_t> block = SaveObjects(length);
    // Entries are 84 bytes behind a count of 4: 2 * 84 + 4 = 172. The second one therefore starts
    // at byte 88.
    ASSERT_EQ(length, 2u * 84u + 4u);
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 3);  // the temporary object was purged
    EXPECT_EQ(U32At(block, 0), 2u);
    EXPECT_EQ(I16At(block, 4), 100);
    EXPECT_EQ(U32At(block, 6), firstHandle);
    // A compressed matrix takes 24 bytes, here 6 to 30 of the entry and for the placement 34 to
    // 58. Three floats of position use up 12 of them, and the axes share the rest.
    EXPECT_EQ(FloatAt(block, 4 + 6), 1.5f);  // compressed matrix: position first
    EXPECT_EQ(FloatAt(block, 4 + 30), 12.5f);
    EXPECT_EQ(FloatAt(block, 4 + 34), 4.0f);
    EXPECT_EQ(block[4 + 58], OBJECT_KIND_MISSION);
    for (int bit = 0; bit < 6; bit++)
        EXPECT_EQ(block[4 + 59 + bit], 1) << bit;
    EXPECT_EQ(block[4 + 65], 1);
    EXPECT_EQ(FloatAt(block, 4 + 66), 0.75f);
    EXPECT_EQ(block[4 + 70], 21);
    EXPECT_EQ(block[4 + 71], 4);
    EXPECT_EQ(U32At(block, 4 + 72), 123456u);
    EXPECT_EQ(block[4 + 76], 4 | 4 << 3);          // type object, status 4
    EXPECT_EQ(block[4 + 78], 0x04 | 0x08 | 0x80);  // isVisible, hadCollision, isDamaged
    EXPECT_EQ(block[4 + 80], 0x80);                // skipDraw
    EXPECT_EQ(I16At(block, 4 + 84), 101);

    // The map object still sits in slot 1; loading over a fresh level replaces whatever holds the
    // stored slots.
    ReloadPools();
    // Puts a map object at the very handle the first saved object had. The load must clear it away
    // before it can use the slot, so this pointer must not be followed afterwards.
    CObject* occupant = new (firstHandle) CObject(55, false);
    ASSERT_TRUE(CPools::LoadObjectPool(block.data(), length));
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 1);  // the occupant became a dormant object
    EXPECT_EQ(CPools::GetDummyPool()->GetSlot(1)->modelIndex, 55);
    (void)occupant;
    (void)map;
    // The handle that led to model 55 a moment ago must now lead to model 100.
    CObject* loaded = CPools::GetObject(firstHandle);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->modelIndex, 100);
    EXPECT_EQ(loaded->matrix.position, CVector(1.5f, -2.5f, 3.25f));
    // The axes are stored packed and so get a tolerance, while the positions are full floats and
    // are compared exactly.
    EXPECT_NEAR(loaded->matrix.right.y, 1.0f, 1e-6f);
    EXPECT_EQ(loaded->placementMatrix.position, CVector(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(loaded->uprootLimit, 12.5f);
    EXPECT_EQ(loaded->creationKind, OBJECT_KIND_MISSION);
    // Of the flags set before the save, the six low bits come back and nothing else.
    EXPECT_EQ(loaded->objectFlags, 0x3F);
    EXPECT_FALSE(loaded->flags.hadCollision);  // cleared on load
    EXPECT_TRUE(loaded->flags.isDamaged);
    EXPECT_TRUE(loaded->flags.skipDraw);
    EXPECT_EQ(loaded->damageMultiplier, 0.75f);
    EXPECT_EQ(loaded->damageEffect, 21);
    EXPECT_EQ(loaded->collisionKind, 4);
    EXPECT_EQ(loaded->removalTime, 123456u);
    CObject* loadedSecond = CPools::GetObject(secondHandle);
    ASSERT_NE(loadedSecond, nullptr);
    EXPECT_EQ(loadedSecond->objectFlags, 0x02);
}

TEST_F(PoolBlocksTest, ObjectBlocksThatDoNotFitAreRefusedWithNothingCreated)
{
    CObject* object = new CObject(100, false);
    object->creationKind = OBJECT_KIND_MISSION;
    uint32_t length = 0;
    const std::vector<uint8_t> good = SaveObjects(length);
    ReloadPools();
    std::vector<uint8_t> countPastEnd = good;
    // Two entries would need 172 bytes, and the block has 88.
    SetU32(countPastEnd, 0, 2);
    std::vector<uint8_t> hugeCount = good;
    // 0x80000000 * 84 is a multiple of 2 to the power 32, so a 32-bit product would be 0 and the
    // block would seem long enough.
    SetU32(hugeCount, 0, 0x80000000u);
    std::vector<uint8_t> handleOutside = good;
    // Slot 450 lies outside the object pool. The handle is at byte 6, after the count and the
    // model.
    SetU32(handleOutside, 6, 450u << 8 | 1u);
    std::vector<uint8_t> badModel = good;
    SetI16(badModel, 4, -3);
    const struct
    {
        const char* what;
        const std::vector<uint8_t>& block;
        uint32_t length;
    } cases[] = {
        {"shorter than its count", good, 3},
        {"entry cut short", good, length - 1},
        {"count past the buffer", countPastEnd, length},
        {"count that overflows", hugeCount, length},
        {"handle past the pool", handleOutside, length},
        {"model id below 0", badModel, length},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CPools::LoadObjectPool(c.block.data(), c.length)) << c.what;
        EXPECT_EQ(UsedEntities(), 0) << c.what;
    }
}

TEST_F(PoolBlocksTest, PedBlockRoundTripsThePlayersPedOnFoot)
{
    new CPed(4);  // slot 1: a civilian, not saved
    CPlayerPed* player = new CPlayerPed();
    Place(player->matrix, 11.0f, 12.0f, 13.0f);
    player->m_fHealth = 55.5f;
    player->m_fArmour = 20.0f;
    player->m_nCreator = PED_CREATOR_MISSION;
    player->m_nCurrentWeaponSlot = 4;
    player->m_nWeaponCount = 3;
    // The fields are type, state, rounds in the clip, rounds in all, timer and fire point. Each
    // weapon takes 24 bytes in the record.
    player->m_aWeapons[4] = CWeapon{4, 2, 17, 250, 98765, 1};
    player->m_aWeapons[12] = CWeapon{12, 3, 0, 0, 5, 0};
    player->m_fMaxStamina = 420.0f;
    player->m_aTargetObjects[0] = 0x305;
    player->m_aTargetObjects[3] = 0x1202;
    // These limits are not part of the ped but travel in its entry; the values are lowered here so
    // that they can be told from those set before loading.
    CWantedLevel::maximumWantedLevel = 2;
    CWantedLevel::maximumChaos = 300;
    const PoolHandle handle = CPools::GetPedHandle(player);

    uint32_t length = 0;
    std::vector<uint8_t> block = SavePeds(length);
    // One entry of 1562 bytes behind the count. It has ten bytes of type, model and handle, then
    // the ped's record, then the two wanted limits and 24 bytes for a name.
    ASSERT_EQ(length, 1562u + 4u);
    EXPECT_EQ(U32At(block, 0), 1u);
    EXPECT_EQ(U32At(block, 4), 0u);  // ped type
    EXPECT_EQ(I16At(block, 8), 0);   // model
    EXPECT_EQ(U32At(block, 10), handle);
    const size_t record = 4 + 10;
    EXPECT_EQ(FloatAt(block, record + 52), 11.0f);
    EXPECT_EQ(FloatAt(block, record + 704), 55.5f);
    EXPECT_EQ(FloatAt(block, record + 708), 20.0f);
    EXPECT_EQ(block[record + 352], PED_CREATOR_MISSION);
    // Weapons start at 860 of the record, so number 4 is at 860 + 96 = 956, and its rounds in the
    // clip are 8 bytes further on.
    EXPECT_EQ(U32At(block, record + 860 + 4 * 24 + 8), 17u);
    EXPECT_EQ(block[record + 860 + 4 * 24 + 20], 1);
    EXPECT_EQ(block[record + 1176], 4);
    EXPECT_EQ(block[record + 1177], 3);
    // Counted from the entry and not from the record, as the limits come after the ped's own
    // bytes.
    EXPECT_EQ(U32At(block, 4 + 1530), 2u);
    EXPECT_EQ(U32At(block, 4 + 1534), 300u);

    ReloadPools();
    // Set to other values before the load, so the 2 and 300 checked at the end can only have come
    // from the block.
    CWantedLevel::maximumWantedLevel = 6;
    CWantedLevel::maximumChaos = 6400;
    ASSERT_TRUE(CPools::LoadPedPool(block.data(), length));
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 1);
    auto* loaded = static_cast<CPlayerPed*>(CPools::GetPed(handle));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nPedType, PEDTYPE_PLAYER1);
    // Loading also makes the ped the player's current one, not just an occupant of the pool.
    EXPECT_EQ(GetPlayerPed(), loaded);
    EXPECT_EQ(loaded->matrix.position, CVector(11.0f, 12.0f, 13.0f));
    EXPECT_EQ(loaded->m_fHealth, 55.5f);
    EXPECT_EQ(loaded->m_fArmour, 20.0f);
    EXPECT_EQ(loaded->m_nCreator, PED_CREATOR_MISSION);
    // The block holds slot 4, as checked above, but the load does not restore it.
    EXPECT_EQ(loaded->m_nCurrentWeaponSlot, 0);  // back to the first slot
    EXPECT_EQ(loaded->m_nWeaponCount, 3);
    EXPECT_EQ(loaded->m_nWeaponAccuracy, 100);
    EXPECT_EQ(loaded->m_aWeapons[4].type, 4);
    EXPECT_EQ(loaded->m_aWeapons[4].state, 2);
    EXPECT_EQ(loaded->m_aWeapons[4].ammoInClip, 17);
    EXPECT_EQ(loaded->m_aWeapons[4].ammoTotal, 250);
    EXPECT_EQ(loaded->m_aWeapons[4].timer, 98765u);
    EXPECT_EQ(loaded->m_aWeapons[4].forwardFirePoint, 1);
    EXPECT_EQ(loaded->m_aWeapons[12].state, 3);
    EXPECT_EQ(loaded->m_fMaxStamina, 420.0f);
    EXPECT_EQ(loaded->m_aTargetObjects[0], 0x305);
    // An entry that was not set is -1, not 0, and keeps that value through the block.
    EXPECT_EQ(loaded->m_aTargetObjects[1], -1);
    EXPECT_EQ(loaded->m_aTargetObjects[3], 0x1202);
    EXPECT_EQ(CWantedLevel::maximumWantedLevel, 2);
    EXPECT_EQ(CWantedLevel::maximumChaos, 300);
}

TEST_F(PoolBlocksTest, PedBlockCarriesTheNameOfThePlayersModel)
{
    test::StartModelStores();
    // The player's ped has model 0, so the name has to be given to that model for the save to find
    // it.
    CModelInfoStore::AddPedModel(0)->SetName("player");
    new CPlayerPed();

    uint32_t length = 0;
    std::vector<uint8_t> block = SavePeds(length);
    ASSERT_EQ(length, 1562u + 4u);
    // The name field starts at 1538 of the entry and runs to its end at 1562.
    const char* name = reinterpret_cast<const char*>(block.data() + 4 + 1538);
    EXPECT_STREQ(name, "player");
    // The last of the 24 bytes. The buffer was filled with 0xEE, so a zero here shows that the
    // save wrote past the end of the short name.
    EXPECT_EQ(block[4 + 1538 + 23], 0);
    test::StopModelStores();
}

TEST_F(PoolBlocksTest, PedBlocksThatDoNotFitAreRefusedAndOtherPedTypesPassedOver)
{
    new CPlayerPed();
    uint32_t length = 0;
    const std::vector<uint8_t> good = SavePeds(length);
    ReloadPools();

    std::vector<uint8_t> countPastEnd = good;
    SetU32(countPastEnd, 0, 2);
    std::vector<uint8_t> handleOutside = good;
    SetU32(handleOutside, 10, 140u << 8 | 1u);
    std::vector<uint8_t> negativeSlot = good;
    // Read as a signed number, this handle shifted down by 8 gives slot -8388608; a check against
    // the pool's upper end alone would let it through.
    SetU32(negativeSlot, 10, 0x80000001u);
    std::vector<uint8_t> badModel = good;
    SetI16(badModel, 8, 6000);
    const struct
    {
        const char* what;
        const std::vector<uint8_t>& block;
        uint32_t length;
    } cases[] = {
        {"shorter than its count", good, 2},
        {"entry cut short", good, length - 1},
        {"count past the buffer", countPastEnd, length},
        {"handle past the pool", handleOutside, length},
        {"handle with a negative slot", negativeSlot, length},
        {"model id past the last model", badModel, length},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CPools::LoadPedPool(c.block.data(), c.length)) << c.what;
        EXPECT_EQ(UsedEntities(), 0) << c.what;
    }

    // Two entries for one slot.
    std::vector<uint8_t> twice(4 + 2 * 1562);
    std::memcpy(twice.data() + 4, good.data() + 4, 1562);
    std::memcpy(twice.data() + 4 + 1562, good.data() + 4, 1562);
    // Count and length agree and both entries are good in themselves, so the shared slot is the
    // one reason to refuse. The first entry must not stay behind either.
    SetU32(twice, 0, 2);
    EXPECT_FALSE(CPools::LoadPedPool(twice.data(), static_cast<uint32_t>(twice.size())));
    EXPECT_EQ(UsedEntities(), 0);

    // An entry of another ped type creates nothing.
    std::vector<uint8_t> civilian = good;
    SetU32(civilian, 4, 4);
    // Unlike the refused blocks, this one loads successfully: an entry of a type other than the
    // player's is stepped over and is no error.
    EXPECT_TRUE(CPools::LoadPedPool(civilian.data(), length));
    EXPECT_EQ(UsedEntities(), 0);
}
