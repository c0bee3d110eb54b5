// The cranes: finding them in the map with their hooks and audio entities, the scripts' choice of
// the nearest crane within 100, a parked car picked out of the zone and dropped at the point, the
// military crane's messages, payment and list, cars let go before the hook reaches them, and the
// save block's round trip and its bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "gameplay/CraneWorld.h"
#include "support/CraneBlockWriter.h"
#include "support/TraceCapture.h"

namespace {

using test::gCraneCalls;

// Steps one crane through its states by hand. A building put in the world is found by InitCranes,
// Activate gives that crane its zone and drop point, and 20 ms frames run until the crane's status
// is the wanted one. Checks then read the crane's table record, the recorded audio calls, the
// garages' message and the player's money. The building has to be in the world before InitCranes
// runs, and the crane registered before Activate looks for it. The save tests build on the same
// steps.
class CranesTest : public test::CraneWorld
{
protected:
    // A top crane at (0, 30) made and registered; its record.
    CCrane& TopCrane()
    {
        // SetUp has already run InitCranes, but on a world without this building, so the table is
        // filled by a second run. The returned reference is to the table record itself, so tests
        // holding it see what later updates and loads write there.
        mBuilding = CraneBuilding(CVector(0.0f, 30.0f, 0.0f));
        CCranes::InitCranes();
        EXPECT_EQ(CCranes::numCranes, 1);
        return CCranes::cranes[0];
    }
    // The crane picks cars from the 10 x 10 zone around (0, 10) for (30, 30, 2).
    static void Activate(bool crusher = false, bool military = false)
    {
        // The last two numbers are the point near which the crane is looked for. They equal
        // TopCrane's position, so its distance is 0.
        CCranes::ActivateCrane(-5.0f, 5.0f, 5.0f, 15.0f, 30.0f, 30.0f, 2.0f, 0.0f, crusher, military, 0.0f, 30.0f);
    }
    // Returned as a std::string so that EXPECT_EQ compares the text and not the address of the
    // key's buffer.
    static std::string Message() { return CGarages::messageKey; }
    static void ClearMessage() { CGarages::messageKey[0] = 0; }

    // Set anew by each TopCrane call. A test that calls TopCrane twice must first remove and
    // delete this building, or two cranes are registered and the count check fails.
    CBuilding* mBuilding = nullptr;
};

TEST_F(CranesTest, TheMapsCranesAreRegisteredWithTheirHooksAndAudio)
{
    CBuilding* top = CraneBuilding(CVector(100.0f, -200.0f, 0.0f), kTopModel);
    CBuilding* cabNorth = CraneBuilding(CVector(-100.0f, 50.0f, 0.0f), kCabModel);
    CBuilding* cabSouth = CraneBuilding(CVector(-100.0f, -50.0f, 0.0f), kCabModel);
    CraneBuilding(CVector(0.0f, 0.0f, 0.0f), kCrateModel);  // no crane
    // Hooks take slots in the object pool, so the count before registration shows how many were
    // made.
    const int32_t objectsBefore = CPools::GetObjectPool()->GetNoOfUsedSpaces();
    CCranes::InitCranes();
    ASSERT_EQ(CCranes::numCranes, 3);
    int32_t hooks = 0;
    // The order of registration is left open here: each record is told apart by its building. The
    // arm angle is the table index, so the three arms start at 0, 1 and 2.
    for (int32_t i = 0; i < 3; i++) {
        const CCrane& crane = CCranes::cranes[i];
        EXPECT_FLOAT_EQ(crane.armAngle, static_cast<float>(i));
        EXPECT_EQ(crane.hookDistance, 20.0f);
        // A fatal check, because the handle is used as an index into the recorded entities just
        // below.
        ASSERT_GE(crane.audioEntity, 0);
        EXPECT_EQ(gCraneCalls.entities[crane.audioEntity].type, 4);
        EXPECT_TRUE(gCraneCalls.entities[crane.audioEntity].active);
        if (crane.building == top) {
            EXPECT_EQ(crane.craneType, 1);
            // This crane stands at y -200 and still gets a hook: the rule about y concerns the cab
            // model alone.
            EXPECT_NE(crane.hookObject, nullptr);
        } else if (crane.building == cabNorth) {
            EXPECT_EQ(crane.craneType, 0);
            EXPECT_NE(crane.hookObject, nullptr);
        } else {
            EXPECT_EQ(crane.building, cabSouth);
            EXPECT_EQ(crane.hookObject, nullptr) << "a cab crane at y 0 or below has no hook";
        }
        if (crane.hookObject) {
            hooks++;
            const CVector at = crane.hookObject->matrix.GetPosition();
            // The hook object has to stand where the arm's angle and distance put it, so the
            // expected x and y come from the crane's own calculation.
            const CVector expected = crane.HookPositionFromArm();
            EXPECT_NEAR(at.x, expected.x, 1e-4f);
            EXPECT_NEAR(at.y, expected.y, 1e-4f);
            EXPECT_NEAR(at.z, 20.0f, 1e-4f);
        }
    }
    // Two hooks are expected, those of the top crane and the northern cab crane.
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), objectsBefore + hooks);
    // Found again (a map reload): the old entities and hooks go first, none is found twice.
    const size_t entitiesBefore = gCraneCalls.entities.size();
    // The recorded entities are only appended to, so the handles below entitiesBefore belong to
    // the first registration. The pool count must come out the same again; hooks left over from
    // the first run would raise it by two.
    CCranes::InitCranes();
    EXPECT_EQ(CCranes::numCranes, 3);
    for (size_t i = 0; i < entitiesBefore; i++)
        EXPECT_TRUE(gCraneCalls.entities[i].destroyed) << i;
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), objectsBefore + hooks);
}

TEST_F(CranesTest, ScriptsReachOnlyTheNearestCraneWithin100)
{
    CraneBuilding(CVector(0.0f, 30.0f, 0.0f));
    CraneBuilding(CVector(60.0f, 30.0f, 0.0f));
    CCranes::InitCranes();
    ASSERT_EQ(CCranes::numCranes, 2);
    struct Case
    {
        float craneX, craneY;
        int32_t activated;  // -1 none
    };
    // The first case is 5 from crane 0 and 55 from crane 1. The second is 40 and 20 away, so crane
    // 1 wins. The third is 101 from crane 0 and about 117 from crane 1, just out of reach of both.
    // For the fourth, the drop point is 50 from crane 0 and 10 from crane 1.
    for (const Case& c : {Case{5.0f, 30.0f, 0}, Case{40.0f, 30.0f, 1}, Case{0.0f, 131.0f, -1},
                          Case{-10000.0f, 0.0f, 1},  // the drop point (50, 30) decides
                          Case{300.0f, 300.0f, -1}}) {
        // Registering again puts both cranes back to idle. Without it the crane switched off by
        // the previous case would still be in that state.
        CCranes::InitCranes();
        CCranes::ActivateCrane(-5.0f, 5.0f, 5.0f, 15.0f, 50.0f, 30.0f, 2.0f, 0.0f, false, false, c.craneX, c.craneY);
        for (int32_t i = 0; i < 2; i++)
            EXPECT_EQ(CCranes::cranes[i].activity, i == c.activated ? CRANE_ACTIVE : CRANE_IDLE)
                << c.craneX << ", " << c.craneY << " crane " << i;
        // DeactivateCrane is given no drop point to fall back on, so for the -10000 case the test
        // passes (50, 30) itself.
        CCranes::DeactivateCrane(c.craneX <= -10000.0f ? 50.0f : c.craneX, c.craneX <= -10000.0f ? 30.0f : c.craneY);
        for (int32_t i = 0; i < 2; i++)
            EXPECT_EQ(CCranes::cranes[i].activity, i == c.activated ? CRANE_SWITCHING_OFF : CRANE_IDLE);
    }
}

TEST_F(CranesTest, AParkedCarIsPickedOutOfTheZoneAndDroppedAtThePoint)
{
    CCrane& crane = TopCrane();
    CCar* car = Car(CVector(1.0f, 10.0f, 0.5f));
    Activate();
    // The crane stands at (0, 30) and the drop point is (30, 30), which gives 30.
    EXPECT_FLOAT_EQ(crane.dropDistance, 30.0f);
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_GOING_TO_CAR));
    // The crane holds the car from the moment it chooses it, before the hook is there. That is why
    // the car counts as hooked here but not yet as being lifted.
    EXPECT_EQ(crane.hookedVehicle, car);
    EXPECT_TRUE(CCranes::IsCarHooked(car));
    EXPECT_FALSE(CCranes::IsCarBeingLifted(car));
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_LIFTING));
    // The car's collision is off from the lift until the release, where it is checked to be on
    // again.
    EXPECT_FALSE(car->flags.usesCollision);
    // Comparing the whole list also proves that the sound was queued once and that no other event
    // came before it.
    EXPECT_EQ(gCraneCalls.events, std::vector<int32_t>{CCranes::kSoundHookCar});
    EXPECT_TRUE(CCranes::IsCarBeingLifted(car));
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_CARRYING));
    // Carried: it hangs from the hook, its roof at the hook.
    CraneFrames(50);
    // Fifty frames are one second of carrying. The first point is the crane's own position; the
    // second is 200 away from it.
    EXPECT_TRUE(CCranes::IsCarLiftedNear(0.0f, 30.0f, car));
    EXPECT_FALSE(CCranes::IsCarLiftedNear(200.0f, 30.0f, car));
    // The car's origin hangs 1.4 below the hook: with the hook at z 10 it would be at 8.6.
    EXPECT_NEAR(car->matrix.GetPosition().z + 1.4f, crane.hookPosition.z, 1e-4f);
    EXPECT_NEAR(car->matrix.GetPosition().x, crane.hookPosition.x, 1e-4f);
    EXPECT_EQ(car->moveSpeed.MagnitudeSqr(), 0.0f);
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_RISING));
    // The car is released on the way into CRANE_RISING, so the pointer is already null and the
    // delivery counted when that status is first seen.
    EXPECT_EQ(crane.hookedVehicle, nullptr);
    EXPECT_TRUE(car->flags.usesCollision);
    EXPECT_EQ(crane.carsDelivered, 1);
    const CVector at = car->matrix.GetPosition();
    EXPECT_NEAR(at.x, 30.0f, 1.5f);
    EXPECT_NEAR(at.y, 30.0f, 1.5f);
    // The drop point's z is the height of the hook, not of the car's origin, which therefore ends
    // near 2.0 - 1.4 = 0.6.
    EXPECT_NEAR(at.z + 1.4f, 2.0f, 0.02f);  // hung at the hook one step above
    EXPECT_EQ(gPlayers[0].money, 5000) << "only a military crane pays";
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_LOOKING));
    // The timer is a point in time, not a duration. RunUntilStatus stops on the very frame that
    // reached the status, so the clock has not moved on and the exact comparison holds.
    EXPECT_EQ(crane.timer, CTimer::timeInMilliseconds + 10000);
}

TEST_F(CranesTest, AMilitaryCraneShowsItsMessagesOncePerCarAndPaysForEachNewModel)
{
    CCrane& crane = TopCrane();
    // Delivered already: "GA_20", once for that car, and the car stays where it is.
    CCranes::militaryMask = CCranes::MilitaryBit(107);
    CCar* delivered = Car(CVector(0.0f, 10.0f, 0.5f), 107);
    Activate(false, true);
    // The wait is meant to fail: 3000 frames, one minute of game time, pass without the crane
    // going for the car.
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_GOING_TO_CAR, 3000) == false);
    EXPECT_EQ(Message(), "GA_20");
    EXPECT_TRUE(delivered->m_bCraneMessageDone);
    ClearMessage();
    // The key was emptied first, so another showing during these ten seconds would fill it again.
    CraneFrames(500);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(crane.hookedVehicle, nullptr);
    CWorld::RemoveEntity(delivered);
    delete delivered;

    // Not on the list: "GA_19"; on a crusher, a model it does not take: "CR_1".
    CCar* notListed = Car(CVector(0.0f, 10.0f, 0.5f), kCarModel);
    // The mark that silences the message is kept on the car, so a new car gets its own message
    // although the crane has just shown one.
    CraneFrames(5);
    EXPECT_EQ(Message(), "GA_19");
    CWorld::RemoveEntity(notListed);
    delete notListed;
    // The same crane is activated again, now as a crusher. The mask survives this and the later
    // activation, as the check for both bits at the end shows.
    Activate(true, false);
    // Model 122 is one of the military models, yet the crusher turns it down.
    CCar* notCrushed = Car(CVector(0.0f, 10.0f, 0.5f), 122);
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_GOING_TO_CAR, 3000) == false);
    EXPECT_EQ(Message(), "CR_1");
    CWorld::RemoveEntity(notCrushed);
    delete notCrushed;

    // A new model: 1500 paid with "GA_10", the model marked, the car gone.
    Activate(false, true);
    CCar* wanted = Car(CVector(0.0f, 10.0f, 0.5f), 97);
    // Counted after the wanted car was made, so the one vehicle missing later is that car.
    const int32_t vehicles = VehiclesInPool();
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_RISING));
    EXPECT_EQ(CCranes::militaryMask, CCranes::MilitaryBit(107) | CCranes::MilitaryBit(97));
    EXPECT_EQ(gPlayers[0].money, 6500);
    EXPECT_EQ(Message(), "GA_10");
    EXPECT_EQ(CGarages::messageNumber1, 1500);
    // The crane has deleted the car by now. The pointer serves only to ask the pool about it and
    // must not be followed.
    EXPECT_FALSE(IsInPool(wanted));
    EXPECT_EQ(VehiclesInPool(), vehicles - 1);
}

TEST_F(CranesTest, TheSeventhMilitaryModelCompletesTheListWithoutPayment)
{
    CCrane& crane = TopCrane();
    // Six bits are set, one for each model on the list but the last.
    CCranes::militaryMask = 0x3f;  // all but 116
    Activate(false, true);
    CCar* last = Car(CVector(0.0f, 10.0f, 0.5f), 116);
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_RISING));
    EXPECT_EQ(CCranes::militaryMask, CCranes::kMilitaryComplete);
    // The delivery that fills the mask does not add the usual 1500, but the car is still taken
    // away.
    EXPECT_EQ(gPlayers[0].money, 5000);
    EXPECT_NE(Message(), "GA_10");
    EXPECT_FALSE(IsInPool(last));
}

TEST_F(CranesTest, ACarThatMovesOrIsTakenBeforeTheHookArrivesIsLetGo)
{
    enum class Change { DrivesOff, PlayerEnters, GetsADriver, LeavesTheZone };
    for (Change change : {Change::DrivesOff, Change::PlayerEnters, Change::GetsADriver, Change::LeavesTheZone}) {
        CCrane& crane = TopCrane();
        CCar* car = Car(CVector(0.0f, 10.0f, 0.5f));
        Activate();
        // The change has to come in this state: the car is chosen, but the hook has not reached
        // it.
        ASSERT_TRUE(RunUntilStatus(crane, CRANE_GOING_TO_CAR));
        CPed* driver = nullptr;
        switch (change) {
        case Change::DrivesOff: car->moveSpeed = CVector(0.0f, 0.02f, 0.0f); break;
        // The car still has no driver here; only the player's state and vehicle pointer tell that
        // someone is getting in.
        case Change::PlayerEnters:
            mPlayer->m_nPedState = PED_ENTER_VEHICLE;
            mPlayer->Watch(mPlayer->m_pVehicle, static_cast<CVehicle*>(car));
            break;
        case Change::GetsADriver:
            driver = Ped(CVector(0.0f, 8.0f, 1.0f));
            car->m_pDriver = driver;
            break;
        // The zone ends at x 5, so the car is one unit outside it.
        case Change::LeavesTheZone: car->matrix.GetPosition().x = 6.0f; break;
        }
        CraneFrames(1);
        EXPECT_EQ(crane.status, CRANE_LOOKING) << static_cast<int>(change);
        EXPECT_EQ(crane.hookedVehicle, nullptr);
        EXPECT_TRUE(car->flags.usesCollision);
        // The test undoes its own changes before the next pass: the link to the driver is cut, the
        // player is put back on foot, and the car and the driver leave the world before they are
        // deleted.
        car->m_pDriver = nullptr;
        Unseat(CVector(0.0f, 0.0f, 1.0f));
        CWorld::RemoveEntity(car);
        delete car;
        if (driver) {
            CWorld::RemoveEntity(driver);
            delete driver;
        }
        CWorld::RemoveEntity(mBuilding);
        delete mBuilding;
    }
}

TEST_F(CranesTest, ACarDeletedWhileCarriedIsForgotten)
{
    CCrane& crane = TopCrane();
    CCar* car = Car(CVector(0.0f, 10.0f, 0.5f));
    Activate();
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_CARRYING));
    CWorld::RemoveEntity(car);
    delete car;
    // No frame has run since the delete, so it is the deletion itself that clears the crane's
    // pointer. The next frame finds it null and goes back to looking.
    EXPECT_EQ(crane.hookedVehicle, nullptr);
    CraneFrames(1);
    EXPECT_EQ(crane.status, CRANE_LOOKING);
}

// ---- the save block ----------------------------------------------------------------------------------

class CranesSaveTest : public CranesTest
{
protected:
    std::vector<uint8_t> SaveBlock()
    {
        // The 1032 bytes are 8 for the count and the mask and 128 for each of 8 records, whatever
        // the number of cranes in use.
        std::vector<uint8_t> block(CCranes::kSaveBlockBytes);
        uint32_t length = 0;
        EXPECT_TRUE(CCranes::Save(block.data(), static_cast<uint32_t>(block.size()), length));
        EXPECT_EQ(length, CCranes::kSaveBlockBytes);
        return block;
    }
};

TEST_F(CranesSaveTest, ACarryingCraneComesBackAsItWasWithNewAudio)
{
    CCrane& crane = TopCrane();
    CCar* car = Car(CVector(0.0f, 10.0f, 0.5f), 106);
    Activate(false, true);
    // Set after the activation, and without the bit of model 106, or the crane would refuse the
    // car as already delivered.
    CCranes::militaryMask = 0x5;
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_CARRYING));
    CraneFrames(7);
    // A copy, because crane refers to the live record, which is spoiled below and then written by
    // the load.
    const CCrane before = crane;
    const std::vector<uint8_t> block = SaveBlock();
    // The block's own layout: count, mask, then the record with the building's slot + 1 first.
    CBoundedReader in(block.data(), block.size());
    EXPECT_EQ(in.I32(), 1);
    EXPECT_EQ(in.U32(), 0x5u);
    // Storing the slot plus one leaves 0 free to mean no reference: slot 0 is written as 1.
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(CPools::GetBuildingPool()->GetIndex(mBuilding)) + 1);
    // Offsets are those within the record plus the 8 bytes before it, so the vehicle is at byte
    // 120 and the status at byte 129.
    in.Seek(8 + 112);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(CPools::GetVehiclePool()->GetIndex(car)) + 1);
    in.Seek(8 + 121);
    EXPECT_EQ(in.U8(), CRANE_CARRYING);

    const int32_t oldAudio = crane.audioEntity;
    // The live state is spoiled so that the checks below can pass only if the load brings the
    // saved values back.
    CCranes::militaryMask = 0;
    crane.status = CRANE_LOOKING;
    crane.hookedVehicle = nullptr;
    crane.armAngle = 0.0f;
    ASSERT_TRUE(CCranes::Load(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_TRUE(gCraneCalls.entities[oldAudio].destroyed);
    ASSERT_GE(crane.audioEntity, 0);
    EXPECT_NE(crane.audioEntity, oldAudio);
    EXPECT_TRUE(gCraneCalls.entities[crane.audioEntity].active);
    EXPECT_EQ(CCranes::numCranes, 1);
    EXPECT_EQ(CCranes::militaryMask, 0x5u);
    EXPECT_EQ(crane.building, mBuilding);
    EXPECT_EQ(crane.hookObject, before.hookObject);
    EXPECT_EQ(crane.hookedVehicle, car);
    EXPECT_EQ(crane.status, CRANE_CARRYING);
    EXPECT_EQ(crane.armAngle, before.armAngle);
    EXPECT_EQ(crane.hookPosition.x, before.hookPosition.x);
    EXPECT_EQ(crane.swingSpeedY, before.swingSpeedY);
    EXPECT_EQ(crane.dropHeight, before.dropHeight);
    EXPECT_EQ(crane.isMilitary, 1);
    EXPECT_EQ(crane.wasMilitary, 1);
    // It carries on, and the loaded car is watched.
    ASSERT_TRUE(RunUntilStatus(crane, CRANE_LOWERING));
    CWorld::RemoveEntity(car);
    delete car;
    // Load has to register its pointer to the car just as the pickup does, or deleting the car
    // would leave it dangling.
    EXPECT_EQ(crane.hookedVehicle, nullptr);
}

TEST_F(CranesSaveTest, BadBlocksAreRefusedCutOrLoseTheirReferences)
{
    CCrane& crane = TopCrane();
    std::vector<uint8_t> block = SaveBlock();
    const CEntity* building = crane.building;
    {
        test::TraceCapture trace;
        // One byte short is refused as a whole: a single trace is printed, and the record keeps
        // its building.
        EXPECT_FALSE(CCranes::Load(block.data(), CCranes::kSaveBlockBytes - 1));
        EXPECT_EQ(trace.Traces().size(), 1u);
    }
    EXPECT_EQ(CCranes::numCranes, 1);
    EXPECT_EQ(crane.building, building);

    struct Case
    {
        const char* name;
        uint32_t offset;
        uint32_t value;
        int32_t count;  // after the load
        bool building, hook, vehicle;
    };
    // References are slot plus one, so size + 1 names the first slot past the end, while the size
    // itself names the last slot, which is in range but free here.
    const uint32_t pastPool = static_cast<uint32_t>(CPools::GetBuildingPool()->GetSize()) + 1;
    const uint32_t freeSlot = static_cast<uint32_t>(CPools::GetVehiclePool()->GetSize());  // slot size - 1
    const Case cases[] = {
        {"a count of 9", 0, 9, 8, true, true, false},
        {"a negative count", 0, 0xFFFFFFFF, 0, false, false, false},
        {"a building past the pool", 8, pastPool, 1, false, true, false},
        {"a hook past the pool", 12, 0x7FFFFFFF, 1, true, false, false},
        {"a hook of a free slot", 12, 1000, 1, true, false, false},
        {"a hooked vehicle of a free slot", 8 + 112, freeSlot, 1, true, true, false},
        {"the largest reference", 8 + 112, 0xFFFFFFFF, 1, true, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the good block, so a single field is bad at a time. These loads
        // succeed: a bad count is brought into 0 to 8, and a bad reference becomes null without
        // touching the others.
        std::vector<uint8_t> bad = block;
        StoreLittleEndianU32(bad.data() + c.offset, c.value);
        ASSERT_TRUE(CCranes::Load(bad.data(), static_cast<uint32_t>(bad.size()))) << c.name;
        EXPECT_EQ(CCranes::numCranes, c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(crane.building != nullptr, c.building) << c.name;
            EXPECT_EQ(crane.hookObject != nullptr, c.hook) << c.name;
            EXPECT_EQ(crane.hookedVehicle != nullptr, c.vehicle) << c.name;
        }
        // With a count of 0 the first record is left out of this check, and with 8 there is
        // nothing left to check.
        for (int32_t i = std::max(c.count, 1); i < CCranes::kMaxCranes; i++)
            EXPECT_EQ(CCranes::cranes[i].building, nullptr) << c.name;
        // A crane without its building stands still; every crane's frame is safe.
        CraneFrames(3);
    }
    // A longer block reads its first 1032 bytes.
    block.resize(2000, 0xAB);
    // The loads above took references away from this record, so the building must come back from
    // the block; the 0xAB filler behind it is not read.
    EXPECT_TRUE(CCranes::Load(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(CCranes::numCranes, 1);
    EXPECT_EQ(crane.building, building);
}

TEST_F(CranesSaveTest, AWrittenBlockLoadsEachFieldFromItsPlace)
{
    CCrane& crane = TopCrane();
    CCar* car = Car(CVector(30.0f, 30.0f, 5.0f), 106);
    test::CraneBlockRecord record;
    record.building = static_cast<uint32_t>(CPools::GetBuildingPool()->GetIndex(mBuilding)) + 1;
    record.audioEntity = 77;
    // Most fields get a value of their own, so one read from a neighbour's place would show.
    record.zone[1] = 12.5f;
    record.drop[2] = 3.25f;
    record.dropHeading = 1.25f;
    record.dropDistance = 42.0f;
    record.armAngle = 7.0f;  // beyond 6.283: brought back into the circle
    record.hookHeight = 11.0f;
    record.hookPosition[1] = -4.0f;
    record.swing[0] = 0.125f;
    record.vehicle = static_cast<uint32_t>(CPools::GetVehiclePool()->GetIndex(car)) + 1;
    record.timer = 123456;
    record.activity = CRANE_ACTIVE;
    record.status = CRANE_LOWERING;
    record.delivered = 3;
    record.crusher = 1;
    record.wasMilitary = 1;
    record.type = 0;
    const std::vector<uint8_t> block = test::WriteCraneBlock(1, 0x41, {record});
    ASSERT_EQ(block.size(), CCranes::kSaveBlockBytes);
    ASSERT_TRUE(CCranes::Load(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(CCranes::militaryMask, 0x41u);
    EXPECT_EQ(crane.building, mBuilding);
    EXPECT_EQ(crane.hookObject, nullptr);
    EXPECT_NE(crane.audioEntity, 77) << "a new entity of this game";
    EXPECT_EQ(crane.pickupX2, 12.5f);
    EXPECT_EQ(crane.dropPoint.z, 3.25f);
    EXPECT_EQ(crane.dropHeading, 1.25f);
    EXPECT_EQ(crane.dropDistance, 42.0f);
    // One turn is taken off: 7.0 - 6.283 = 0.717.
    EXPECT_NEAR(crane.armAngle, 7.0f - 6.283f, 1e-5f);
    EXPECT_EQ(crane.hookHeight, 11.0f);
    EXPECT_EQ(crane.hookPosition.y, -4.0f);
    EXPECT_EQ(crane.swingSpeedX, 0.125f);
    EXPECT_EQ(crane.hookedVehicle, car);
    EXPECT_EQ(crane.timer, 123456u);
    EXPECT_EQ(crane.activity, CRANE_ACTIVE);
    EXPECT_EQ(crane.status, CRANE_LOWERING);
    EXPECT_EQ(crane.carsDelivered, 3);
    EXPECT_EQ(crane.isCrusher, 1);
    // The record sets wasMilitary but not the military flag, so mixing up the two would fail here.
    EXPECT_EQ(crane.isMilitary, 0);
    EXPECT_EQ(crane.wasMilitary, 1);
    EXPECT_EQ(crane.craneType, 0);
    // Saved again, the count, the mask and the record are the same bytes but the audio entity's.
    std::vector<uint8_t> again = SaveBlock();
    // Two fields rightly differ from the written block. The audio handle is new, so 77 is put back
    // in its place; the arm angle was wrapped, so the expected bytes take the saved value, already
    // checked above.
    StoreLittleEndianU32(again.data() + 8 + 8, 77);
    std::vector<uint8_t> expected = block;
    StoreLittleEndianU32(expected.data() + 8 + 68, LoadLittleEndianU32(again.data() + 8 + 68));  // the wrapped arm
    // Only the first 136 bytes are compared, the 8 at the front and one record; the unused records
    // are left out.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 8 + 128, again.begin()));
}

}  // namespace
