// The garages' saved block and the scripts' operations on the garages.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/BoundedBytes.h"
#include "gameplay/GarageWorld.h"
#include "support/TraceCapture.h"
#include "world/World.h"

namespace test {
namespace {

// Checks the garages' save block from both sides and then the calls that scripts make on garages.
// A block is either produced by Save from live garages or written by hand field by field, then
// given to Load, and the static state in CGarages is read back. Offsets into the block are written
// as plain numbers, so a change to the saved layout has to be matched here. The later tests set
// garage fields directly, call one operation and compare the state before and after.
const CVector kLow(10.0f, 10.0f, 0.0f);
const CVector kHigh(20.0f, 20.0f, 4.0f);
const CVector kSouthDoor(15.0f, 9.9f, 0.0f);

class GaragesSave : public GarageWorld
{
protected:
    // Looks for a substring, so a test ties itself to the telling part of a trace and not to its
    // whole wording.
    static bool Traced(const TraceCapture& trace, const char* part)
    {
        for (const std::string& line : trace.Traces())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The buffer is 16 bytes longer than needed and filled with 0xAB, so a byte that Save leaves
    // unwritten shows up as non-zero in the checks on the tail. The result is cut to the reported
    // length. EXPECT is used because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::vector<uint8_t> SaveBlock()
    {
        std::vector<uint8_t> block(CGarages::kSaveBlockBytes + 16, 0xAB);
        uint32_t length = 0;
        EXPECT_TRUE(CGarages::Save(block.data(), static_cast<uint32_t>(block.size()), length));
        EXPECT_EQ(length, CGarages::kSaveBlockBytes);
        block.resize(length);
        return block;
    }
    // Entries of 140 bytes start at 760, after 40 bytes of header and 720 bytes of stored cars.
    // Garage 1 is therefore at 900, and the end of entry 31 is at 760 + 32 * 140 = 5240.
    static uint32_t EntryAt(int32_t index) { return 760 + 140 * static_cast<uint32_t>(index); }
};

TEST_F(GaragesSave, ARoundTripKeepsTheTableTheStoresAndTheMasksAndFindsTheDoorsAgain)
{
    CEntity* door = Door(kSouthDoor);
    CGarage& garage = Garage(kLow, kHigh, GarageKind::ExportList2, 7);
    // Garage hands back a reference into the static table, so the pointer difference is the script
    // index. The reference stays usable after Init and Load, which refill the same storage.
    const int16_t index = static_cast<int16_t>(&garage - CGarages::garages);
    garage.inactive = 1;
    garage.repainted = 1;
    garage.scriptBits = 0x05;
    garage.timer = 123456;
    garage.doorPosition = 1.25f;
    // The door must be attached before saving, or finding it again after the load would prove
    // nothing.
    ASSERT_EQ(garage.door1, door);
    CGarages::freeBombs = true;
    CGarages::deliveries116 = 3;
    CGarages::deliveries118 = 4;
    CGarages::deliveredMasks[0] = 0x1234;
    // Bits 0 and 15. This is the mask that an ExportList2 garage reads, which the
    // IsListCarDelivered checks after the load depend on.
    CGarages::deliveredMasks[1] = 0x8001;
    CGarages::deliveredMasks[2] = 1;
    CGarages::lastStoreFullHelpTime = 99000;
    // The first index is the store and the second the place within it.
    CStoredCar& stored = CGarages::carStores[1][2];
    stored.model = kCarModel;
    stored.position = CVector(1.0f, 2.0f, 3.0f);
    stored.forward = CVector(0.0f, 1.0f, 0.0f);
    stored.proofs = CStoredCar::kFireProof;
    stored.primaryColour = 0;
    stored.secondaryColour = 1;
    stored.bombKind = 2;
    CGarages::TriggerMessage("GA_13", -1, 5000, -1);

    const std::vector<uint8_t> block = SaveBlock();
    // The layout: the count, the flags, the counters, a stored car at its place and the entry.
    EXPECT_EQ(LoadLittleEndianU32(&block[0]), static_cast<uint32_t>(CGarages::numGarages));
    EXPECT_EQ(LoadLittleEndianU32(&block[4]), 1u);
    // The counters are saved in the reverse of their numbers: 118 at offset 16, then 116 at 20.
    // The different values 4 and 3 would reveal a swap.
    EXPECT_EQ(LoadLittleEndianU32(&block[16]), 4u);
    EXPECT_EQ(LoadLittleEndianU32(&block[20]), 3u);
    EXPECT_EQ(LoadLittleEndianU32(&block[28]), 0x8001u);
    EXPECT_EQ(LoadLittleEndianU32(&block[36]), 99000u);
    // Stored cars are interleaved, with one place of all three stores before the next place. Store
    // 1, place 2 is record 2 * 3 + 1 = 7, at byte 40 + 7 * 40 = 320.
    EXPECT_EQ(LoadLittleEndianU32(&block[40 + (2 * 3 + 1) * 40]), static_cast<uint32_t>(kCarModel));
    const uint32_t entry = EntryAt(index);
    EXPECT_EQ(block[entry], static_cast<uint8_t>(GarageKind::ExportList2));
    EXPECT_EQ(LoadLittleEndianU32(&block[entry + 8]), 7u);
    EXPECT_EQ(LoadLittleEndianU32(&block[entry + 12]), 0u);  // no reference is written
    // Floats are stored as their little-endian bit patterns, so the integer is turned back with
    // bit_cast and not converted by value.
    EXPECT_EQ(std::bit_cast<float>(LoadLittleEndianU32(&block[entry + 28])), kLow.x);
    EXPECT_EQ(std::bit_cast<float>(LoadLittleEndianU32(&block[entry + 52])), 1.25f);
    EXPECT_EQ(LoadLittleEndianU32(&block[entry + 84]), 123456u);
    EXPECT_EQ(block[entry + 88], 0x05);
    // From 5240 on, past the last of the 32 entries, the block has to be zero. The 0xAB fill makes
    // this fail if Save merely skips the tail.
    for (uint32_t at = 5240; at < block.size(); at++)
        ASSERT_EQ(block[at], 0) << at;

    // Init takes the table back to its starting state, so the values checked below have to come
    // from the block.
    CGarages::Init();
    ASSERT_TRUE(CGarages::Load(block.data(), static_cast<uint32_t>(block.size())));
    const CGarage& loaded = CGarages::garages[index];
    EXPECT_EQ(loaded.kind, GarageKind::ExportList2);
    EXPECT_EQ(loaded.targetModel, 7);
    EXPECT_EQ(loaded.inactive, 1);
    EXPECT_EQ(loaded.scriptBits, 0x05);
    EXPECT_EQ(loaded.timer, 123456u);
    EXPECT_EQ(loaded.y2, kHigh.y);
    EXPECT_EQ(loaded.door1, door);  // found again by its model
    // Load also puts the door at its saved height: no frame has run between the load and this
    // check.
    EXPECT_FLOAT_EQ(door->matrix.position.z, loaded.door1BaseZ + 1.25f);
    EXPECT_TRUE(CGarages::freeBombs);
    // The two flags are saved separately, so setting freeBombs must not turn this one on.
    EXPECT_FALSE(CGarages::freeResprays);
    EXPECT_EQ(CGarages::deliveries116, 3);
    EXPECT_EQ(CGarages::deliveredMasks[0], 0x1234u);
    EXPECT_EQ(CGarages::deliveredMasks[2], 1u);
    EXPECT_EQ(CGarages::lastStoreFullHelpTime, 99000u);
    const CStoredCar& back = CGarages::carStores[1][2];
    EXPECT_EQ(back.model, kCarModel);
    EXPECT_EQ(back.position.y, 2.0f);
    EXPECT_EQ(back.proofs, CStoredCar::kFireProof);
    EXPECT_EQ(back.bombKind, 2);
    EXPECT_EQ(CGarages::messageEndTime, 0u);  // the message is gone
    // Mask 1 is 0x8001, so entries 0 and 15 count as delivered and entry 1 does not.
    EXPECT_TRUE(CGarages::IsListCarDelivered(index, 0));
    EXPECT_TRUE(CGarages::IsListCarDelivered(index, 15));
    EXPECT_FALSE(CGarages::IsListCarDelivered(index, 1));
    // Saving again gives the same bytes, but that the built-in crusher, whose parts stand nowhere
    // here, is to look for them again.
    const std::vector<uint8_t> again = SaveBlock();
    ASSERT_EQ(again.size(), block.size());
    // Byte 24 of an entry is the request to search for the doors again, so the comparison below
    // leaves out byte 760 + 24 = 784 and no other.
    EXPECT_EQ(again[EntryAt(0) + 24], 1);
    for (size_t at = 0; at < block.size(); at++) {
        if (at != EntryAt(0) + 24) {
            ASSERT_EQ(again[at], block[at]) << at;
        }
    }
}

// Writes only the fields under test, at their offsets in a zeroed block. Load accepts the block as
// a whole and corrects or drops each bad value by itself.
TEST_F(GaragesSave, AHandBuiltBlockWithBadValuesIsHeldToWhatTheGaragesCanUse)
{
    std::vector<uint8_t> block(CGarages::kSaveBlockBytes, 0);
    CBoundedWriter out(block.data(), block.size());
    out.I32(40);  // more garages than there are
    // A stored car of a model no vehicle has.
    out.Seek(40);
    // This is the model of the first record, place 0 of store 0. The place must come out empty.
    out.I32(9999);
    // Writes the kind and door state as the first two bytes, then jumps to offset 28 for the box
    // in the order x1, x2, y1, y2, z1, z2. With x1 = 100 the box runs from 100 to 105 in x, 0 to 5
    // in y and 0 to 3 in z.
    const auto entry = [&](int32_t index, uint8_t kind, uint8_t doorState, float x1) {
        out.Seek(EntryAt(index));
        out.U8(kind);
        out.U8(doorState);
        out.Seek(EntryAt(index) + 28);
        for (float v : {x1, x1 + 5.0f, 0.0f, 5.0f, 0.0f, 3.0f})
            out.F32(v);
    };
    entry(0, static_cast<uint8_t>(GarageKind::Respray), 9, 100.0f);
    entry(1, 22, 0, 200.0f);
    // The NaN spreads to x2 as well, since NaN + 5 is NaN. A box that is not finite costs the
    // garage its kind, although kind and state are valid.
    entry(2, static_cast<uint8_t>(GarageKind::Crusher), 1, std::numeric_limits<float>::quiet_NaN());
    // State 6 is in range and is kept even though this garage is no crusher; state 9 above is out
    // of range and becomes Closed.
    entry(3, static_cast<uint8_t>(GarageKind::OpenUntilEmpty), 6, 300.0f);
    // Guards the test itself: a failed write would leave a block other than the one intended.
    ASSERT_FALSE(out.Failed());

    // The capture has to exist before Load runs, or the trace about the refused kind would be
    // missed.
    TraceCapture trace;
    ASSERT_TRUE(CGarages::Load(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(CGarages::numGarages, 32);
    EXPECT_TRUE(CGarages::carStores[0][0].IsEmpty());
    EXPECT_EQ(CGarages::garages[0].kind, GarageKind::Respray);
    EXPECT_EQ(CGarages::garages[0].doorState, GarageDoorState::Closed);
    EXPECT_EQ(CGarages::garages[1].kind, GarageKind::None);
    EXPECT_EQ(CGarages::garages[2].kind, GarageKind::None);
    EXPECT_EQ(CGarages::garages[3].doorState, GarageDoorState::CrusherShaking);
    EXPECT_TRUE(Traced(trace, "kind 22"));
    // The table is full: a further garage is refused rather than written past it.
    EXPECT_EQ(CGarages::AddGarage(0, 0, 0, 1, 1, 1, GarageKind::Respray, 0), -1);
    // Has no expectation of its own: a frame over a table with emptied entries and an odd door
    // state just has to complete.
    CGarages::Update();
}

TEST_F(GaragesSave, AShortBlockIsRefusedAndTheGaragesAreKept)
{
    Garage(kLow, kHigh, GarageKind::Respray);
    const int32_t count = CGarages::numGarages;
    std::vector<uint8_t> block = SaveBlock();
    // Changed after the block was saved, so a load that went ahead in spite of the length would
    // overwrite the 3.
    CGarages::deliveredMasks[0] = 3;
    TraceCapture trace;
    EXPECT_FALSE(CGarages::Load(block.data(), CGarages::kSaveBlockBytes - 1));
    EXPECT_FALSE(CGarages::Load(nullptr, 0));
    EXPECT_EQ(CGarages::numGarages, count);
    EXPECT_EQ(CGarages::deliveredMasks[0], 3u);
    EXPECT_TRUE(Traced(trace, "too short"));
    // Starts at a value Save would not give, so the 0 below shows that a refused save resets the
    // length.
    uint32_t length = 99;
    EXPECT_FALSE(CGarages::Save(block.data(), CGarages::kSaveBlockBytes - 1, length));
    EXPECT_EQ(length, 0u);
}

TEST_F(GaragesSave, DoorsNotYetInTheWorldAreFoundAtTheNextDoorUpdate)
{
    CEntity* door = Door(kSouthDoor);
    CGarage& garage = Garage(kLow, kHigh, GarageKind::ScriptOpensAndCloses);
    const int16_t index = static_cast<int16_t>(&garage - CGarages::garages);
    const std::vector<uint8_t> block = SaveBlock();
    // The door leaves the world's lists before it is deleted, so that no list keeps a pointer to
    // it.
    CWorld::RemoveEntity(door);
    delete door;

    ASSERT_TRUE(CGarages::Load(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(garage.door1, nullptr);
    CEntity* streamed = Door(kSouthDoor);
    // Opening sets the door in motion, so the next frame updates the door objects and picks up the
    // one that has arrived since the load.
    CGarages::garages[index].OpenDoor();
    Frames(1);
    EXPECT_EQ(garage.door1, streamed);
}

TEST_F(GaragesSave, ScriptOperationsRefuseBadIndicesAndAnswerForUsedGarages)
{
    CGarage& garage = Garage(kLow, kHigh, GarageKind::ExportList1);
    const int16_t index = static_cast<int16_t>(&garage - CGarages::garages);
    // -1 and 32 lie just outside the table, 31 is inside it but unused, and -32768 is the lowest
    // value a script index can have. The casts give the list one element type.
    for (int16_t bad : {int16_t(-1), int16_t(32), int16_t(31), int16_t(-32768)}) {
        // The four calls without a result pass by returning without harm.
        CGarages::SetTargetCar(bad, nullptr);
        CGarages::DeactivateGarage(bad);
        CGarages::SetGarageDoorToRotate(bad);
        CGarages::DisableGarageCamera(bad);
        EXPECT_FALSE(CGarages::IsTargetCarDelivered(bad));
        EXPECT_FALSE(CGarages::IsGarageClosed(bad));
        EXPECT_FALSE(CGarages::IsGarageOpen(bad));
        EXPECT_FALSE(CGarages::IsListCarDelivered(bad, 0));
        EXPECT_FALSE(CGarages::IsGarageBitSet(bad, 0));
        EXPECT_FALSE(CGarages::HasCarBeenRepainted(bad));
        EXPECT_FALSE(CGarages::IsCarInGarage(bad, nullptr));
    }
    // All bits are set, so a false answer below can only come from the range check and not from a
    // clear bit.
    CGarages::deliveredMasks[0] = 0xFFFFFFFFu;
    garage.scriptBits = 0xFF;
    // scriptBits holds bits 0 to 7 and a delivery mask bits 0 to 31. Shifting a 32-bit value by 32
    // or by a negative count is undefined in C++, so the number must be checked before the shift.
    for (int32_t n : {-1, 8, 32, 1000})
        EXPECT_FALSE(CGarages::IsGarageBitSet(index, n)) << n;
    for (int32_t n : {-1, 32, 64})
        EXPECT_FALSE(CGarages::IsListCarDelivered(index, n)) << n;
    EXPECT_TRUE(CGarages::IsListCarDelivered(index, 31));
    EXPECT_TRUE(CGarages::IsGarageBitSet(index, 7));
    EXPECT_FALSE(CGarages::AlwaysFalse(index));

    EXPECT_TRUE(CGarages::IsGarageClosed(index));
    garage.repainted = 1;
    // Asking clears the mark: the first call answers true and the second false, so a script gets
    // the answer once for each repaint.
    EXPECT_TRUE(CGarages::HasCarBeenRepainted(index));
    EXPECT_FALSE(CGarages::HasCarBeenRepainted(index));
    const float travel = garage.doorTravel;
    CGarages::SetGarageDoorToRotate(index);
    // The second call must change nothing. A travel of 4 becomes 4 / 2 - 0.1 = 1.9 and stays
    // there; applied twice it would be 0.85.
    CGarages::SetGarageDoorToRotate(index);
    EXPECT_FLOAT_EQ(garage.doorTravel, travel / 2.0f - 0.1f);
    CGarages::DeactivateGarage(index);
    EXPECT_EQ(garage.inactive, 1);
    CGarages::ActivateGarage(index);
    EXPECT_EQ(garage.inactive, 0);
    CGarages::DisableGarageCamera(index);
    EXPECT_EQ(garage.cameraOff, 1);

    CCar* car = Car(CVector(15.0f, 15.0f, 0.0f));
    EXPECT_TRUE(CGarages::IsCarInGarage(index, car));
    garage.doorState = GarageDoorState::ClosedOnCar;
    EXPECT_TRUE(CGarages::IsTargetCarDelivered(index));
    // Giving a new target to a garage that has shut on a car takes it back to Closed, ready for
    // the next delivery.
    CGarages::SetTargetCar(index, car);
    EXPECT_EQ(garage.targetCar, car);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    CGarages::SetTargetCar(index, nullptr);
    EXPECT_EQ(garage.targetCar, nullptr);

    // lastCrushedCar is itself -1 until a car is crushed, so -1 needs refusing before the
    // comparison.
    EXPECT_FALSE(CGarages::IsLastDeliveredCar(-1));  // nothing crushed yet
    CGarages::lastCrushedCar = 77;
    EXPECT_TRUE(CGarages::IsLastDeliveredCar(77));
    CGarages::SetFreeResprays(true);
    EXPECT_TRUE(CGarages::freeResprays);
}

TEST_F(GaragesSave, ScriptDoorsOpenAndCloseOnlyFromTheirStates)
{
    struct Case
    {
        GarageDoorState from, afterOpen, afterClose;
    };
    using S = GarageDoorState;
    // OpenDoor acts on Closed, Closing and ClosedOnCar, and CloseDoor on Open and Opening. The
    // remaining states are left as they are.
    const Case cases[] = {
        {S::Closed, S::Opening, S::Closed},      {S::Open, S::Open, S::Closing},
        {S::Closing, S::Opening, S::Closing},    {S::Opening, S::Opening, S::Closing},
        {S::OpenWaitingForPlayer, S::OpenWaitingForPlayer, S::OpenWaitingForPlayer},
        {S::ClosedOnCar, S::Opening, S::ClosedOnCar}, {S::CrusherShaking, S::CrusherShaking, S::CrusherShaking},
    };
    CGarage garage;
    for (const Case& c : cases) {
        garage.doorState = c.from;
        garage.OpenDoor();
        EXPECT_EQ(garage.doorState, c.afterOpen) << int(c.from);
        // The state is set again because OpenDoor may have moved it.
        garage.doorState = c.from;
        garage.CloseDoor();
        EXPECT_EQ(garage.doorState, c.afterClose) << int(c.from);
    }
}

TEST_F(GaragesSave, PointsWithinAGarageCountLowerBoundsButNotUpperOnes)
{
    Garage(kLow, kHigh, GarageKind::Respray);
    // The corner kLow lies on all three lower faces and still counts, while x = 20 or z = 4 alone
    // is enough to be out.
    EXPECT_TRUE(CGarages::IsPointWithinAnyGarage(kLow));
    EXPECT_TRUE(CGarages::IsPointWithinAnyGarage(CVector(19.99f, 19.99f, 3.99f)));
    EXPECT_FALSE(CGarages::IsPointWithinAnyGarage(CVector(20.0f, 15.0f, 1.0f)));
    EXPECT_FALSE(CGarages::IsPointWithinAnyGarage(CVector(15.0f, 15.0f, 4.0f)));
    EXPECT_FALSE(CGarages::IsPointWithinAnyGarage(CVector(15.0f, 9.99f, 1.0f)));
}

TEST_F(GaragesSave, CollectionsPayLessEachTimeAndExportListsTickTheirFirstEntry)
{
    // Eleven cars of model 116: 5000 down by 500 each, then nothing with "GA_11".
    for (int32_t i = 0; i < 11; i++) {
        const int32_t before = gPlayers[0].money;
        CTimer::timeInMilliseconds += 5000;  // each its own message
        CGarages::PayForCollectedCar(116);
        // The first car pays 5000, the tenth 500 and the eleventh (10 - 10) * 500 = 0.
        EXPECT_EQ(gPlayers[0].money - before, (10 - i) * 500) << i;
        EXPECT_STREQ(CGarages::messageKey, i < 10 ? "GA_10" : "GA_11") << i;
    }
    // The count goes on past the last paid car.
    EXPECT_EQ(CGarages::deliveries116, 11);

    // Model 115 counts as model 100, entry 10 of the kind-9 list.
    EXPECT_TRUE(CGarages::IsModelWanted(GarageKind::ExportList2, 115));
    EXPECT_FALSE(CGarages::MarkModelDelivered(GarageKind::ExportList2, 115));
    EXPECT_EQ(CGarages::deliveredMasks[1], 1u << 10);
    // Model 115 was ticked through the entry for model 100, so asking for 100 finds the same bit.
    EXPECT_TRUE(CGarages::IsModelDelivered(GarageKind::ExportList2, 100));
    // The kind-10 list names one model sixteen times: only its first entry is ever ticked.
    EXPECT_FALSE(CGarages::MarkModelDelivered(GarageKind::ExportList3, 90));
    EXPECT_FALSE(CGarages::MarkModelDelivered(GarageKind::ExportList3, 90));
    EXPECT_EQ(CGarages::deliveredMasks[2], 1u);
    // The answer follows the first matching entry, so the model is no longer wanted although the
    // fifteen other entries stay unticked.
    EXPECT_FALSE(CGarages::IsModelWanted(GarageKind::ExportList3, 90));
}

TEST_F(GaragesSave, AMessageTriggeredEveryFrameStaysOnWithoutStartingAgain)
{
    // 2 s of 20 ms frames: the message stays visible, its first 500 ms are never shown again, and
    // past them it is held at 500 ms in.
    const uint32_t first = CTimer::timeInMilliseconds + 20;
    for (int32_t frame = 0; frame < 100; frame++) {
        CTimer::timeInMilliseconds += 20;
        CGarages::TriggerMessage("GA_20", -1, 4000, -1);
        const uint32_t now = CTimer::timeInMilliseconds;
        const uint32_t age = now - CGarages::messageStartTime;
        // The age runs from 0 to 500 ms over frames 0 to 25. At frame 26 it would be 520, so
        // triggering moves the start to 500 ms before now, and this repeats on later frames.
        if (now - first <= 500)
            EXPECT_EQ(age, now - first) << frame;
        else
            EXPECT_TRUE(age >= 500 && age <= 520) << frame << " " << age;
        EXPECT_GT(CGarages::messageEndTime, now);
    }
}

} // namespace
} // namespace test
