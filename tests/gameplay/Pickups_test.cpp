// The pickup table and its frame: slots and handles, the ring of taken pickups, regeneration, the
// mines and packages, what taking each kind gives the player, what dead peds drop, the objects'
// effects and the save block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "gameplay/PickupWorld.h"
#include "render/WaterLevels.h"
#include "support/TraceCapture.h"
#include "support/WaterLevelsWriter.h"
#include "world/Building.h"

namespace {

using test::gPickupCalls;

// Drives the pickup table by hand in a small world: a test makes pickups, puts the player or a car
// near them, moves the game clock on, and then reads the table, the player and the recorded calls.
// Six frames visit every slot once, so the tests on ordinary pickups run them in sixes, while the
// floating ones are also checked after single frames. A handle carries the slot in its low 16 bits
// and a counter above them. Tests use Record while a handle is current, and mask out the slot once
// the pickup may be gone.
class Pickups : public test::PickupWorld
{
protected:
    // These two ids lie outside the pickup models' 910 to 922, so declaring them replaces none of
    // those.
    static constexpr int32_t kFloorModel = 930;
    static constexpr int32_t kWallModel = 931;

    // A floor at z 0 around the origin, 30 each way.
    void Floor()
    {
        DeclareFloorModel(kFloorModel, 30.0f);
        Add(new CBuilding(), kFloorModel, CVector());
    }

    // The player standing on the point (1.0 above the ground the pickups' points are given on).
    void StandAt(const CVector& at) { Walk(at); }

    // Asking has a side effect: a true answer clears the ring entry, so the same taking is
    // reported once. A test must not ask twice about one taking and expect true both times.
    static bool Collected(int32_t handle) { return CPickups::IsPickupCollected(handle); }
};

// ---- slots and handles ---------------------------------------------------------------------------

TEST_F(Pickups, TheTableRefusesANewPickupWhenFullUnlessMoneyOrADroppedWeaponGivesWay)
{
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < CPickups::kNumOrdinary; i++)
        handles.push_back(Make(kColt, PICKUP_REGENERATING, 0, CVector(50.0f, 0.0f, 1.0f)));
    // A handle is the counter shifted up 16 bits plus the slot, so slot 5 gives (2 << 16) + 5 =
    // 131077. Slots are given out from the lowest free one upwards, which is why the i-th handle
    // must name slot i.
    for (int32_t i = 0; i < CPickups::kNumOrdinary; i++) {
        ASSERT_EQ(handles[i] & 0xFFFF, i);
        EXPECT_EQ(static_cast<uint32_t>(handles[i]) >> 16, 2u) << "a slot's counter moves on from 1 as it is given out";
    }
    EXPECT_EQ(Make(kColt, PICKUP_REGENERATING), -1);

    // A money pickup in slot 7 and a dropped weapon in slot 3: money gives way first.
    CPickups::RemovePickup(handles[7]);
    // Slot 7 was freed first, but the search takes the lowest free slot, so the money made next
    // lands in 3 and the dropped weapon in 7. The table is then full again, as the calls below
    // need.
    CPickups::RemovePickup(handles[3]);
    const int32_t money = Make(kMoney, PICKUP_MONEY, 50);
    const int32_t dropped = Make(kColt, PICKUP_ONCE_TIMEOUT, 5);
    ASSERT_EQ(money & 0xFFFF, 3);
    ASSERT_EQ(dropped & 0xFFFF, 7);
    CObject* moneyObject = Record(money).object;
    ASSERT_NE(moneyObject, nullptr);
    // The table is full, so this call has to evict. The one-off pickup takes over the money's slot
    // and moves that slot's counter on, which is what makes the money's handle stale.
    const int32_t taker = Make(kUzi, PICKUP_ONCE);
    EXPECT_EQ(taker & 0xFFFF, 3);
    EXPECT_EQ(CPickups::pickups[3].modelIndex, kUzi);
    EXPECT_EQ(CPickups::IndexFromHandle(money), -1) << "the money's handle is stale";
    EXPECT_EQ(CPickups::pickups[7].kind, PICKUP_ONCE_TIMEOUT);
    EXPECT_EQ(Make(kUzi, PICKUP_ONCE) & 0xFFFF, 7) << "then the dropped weapon";
    // Slots 3 and 7 now hold one-off pickups, which do not give way, so nothing is left to evict
    // and the call is refused.
    EXPECT_EQ(Make(kUzi, PICKUP_ONCE), -1);

    // Kinds 10 and 12 count down from the reserved top; kinds 0 and 15 are made nowhere.
    EXPECT_EQ(Make(kFloatingMine, PICKUP_FLOATING_MINE_ARMED) & 0xFFFF, 335);
    // The ordinary slots are still full here; both floating kinds find room because their slots
    // are separate from the ones filled above.
    EXPECT_EQ(Make(kFloatingPackage, PICKUP_PACKAGE_FALLING) & 0xFFFF, 334);
    EXPECT_EQ(Make(kColt, PICKUP_NONE), -1);
    EXPECT_EQ(Make(kColt, PICKUP_NUM_KINDS), -1);
}

TEST_F(Pickups, AStaleHandleRemovesNothingAndIsCollectedOnlyWhenItIsInTheRing)
{
    // Freeing the slot and filling it again gives two handles with the same low half and different
    // counters, which is the only thing that tells the old pickup from the new one.
    const int32_t first = Make(kColt, PICKUP_ONCE);
    CPickups::RemovePickup(first);
    const int32_t second = Make(kUzi, PICKUP_ONCE);
    ASSERT_EQ(first & 0xFFFF, second & 0xFFFF);
    ASSERT_NE(first, second);

    CPickups::RemovePickup(first);
    EXPECT_EQ(Record(second).kind, PICKUP_ONCE);
    EXPECT_NE(Record(second).object, nullptr);

    // The list is given a slot, not a handle, and stores the handle the slot has at that moment.
    // The ring therefore holds the second pickup's handle, and the first one's does not match it.
    CPickups::AddToCollectedList(second & 0xFFFF);
    EXPECT_FALSE(Collected(first));
    EXPECT_FALSE(Collected(0)) << "an empty ring entry is no handle";
    EXPECT_TRUE(Collected(second));
    EXPECT_FALSE(Collected(second)) << "the entry was cleared";
    EXPECT_FALSE(Collected(-1));

    // The ring holds 20 and then writes over its oldest.
    for (int i = 0; i < CPickups::kNumCollected + 1; i++)
        CPickups::AddToCollectedList(i);
    // One entry was written before the loop and 21 in it, so the position is 22 modulo 20 = 2.
    // Slot 0's entry went to position 1 and slot 20's, twenty writes later, to position 1 again.
    EXPECT_EQ(CPickups::collectedIndex, 2);
    // Slots 1 to 20 were not given out in this test, so their counters are still 1 and the handle
    // of slot 20 is 65536 + 20 = 65556.
    EXPECT_TRUE(Collected(static_cast<int32_t>(1u << 16 | 20u)));
    EXPECT_TRUE(Collected(static_cast<int32_t>(1u << 16 | 1u)));
    EXPECT_FALSE(Collected(second)) << "slot 0's entry was written over by slot 20's";
}

TEST_F(Pickups, AnObjectDeletedElsewhereLeavesItsPickupWithoutOne)
{
    const int32_t handle = Make(kColt, PICKUP_REGENERATING);
    CObject* object = Record(handle).object;
    ASSERT_NE(object, nullptr);
    CWorld::RemoveEntity(object);
    delete object;
    // Checked before any frame runs: deleting the object itself clears the pickup's pointer, so no
    // update is needed to avoid a dangling one.
    EXPECT_EQ(Record(handle).object, nullptr);
    // The player stands right on the point, so distance cannot be the reason the pickup is left
    // alone.
    StandAt(CVector(3.0f, 0.0f, 1.0f));
    PickupFrames(6);
    EXPECT_EQ(Record(handle).kind, PICKUP_REGENERATING);
    EXPECT_FALSE(Collected(handle)) << "a pickup without an object is not taken";
}

TEST_F(Pickups, PassTimeLowersTheTimersNotBelowZero)
{
    const int32_t dropped = Make(kColt, PICKUP_ONCE_TIMEOUT);
    const int32_t money = Make(kMoney, PICKUP_MONEY);
    const uint32_t now = CTimer::timeInMilliseconds;
    CPickups::PassTime(25000);
    // A dropped weapon is made with 20000 ms to live and money with 30000, so after 25000 the
    // first timer lies 5000 in the past and the second 5000 ahead.
    EXPECT_EQ(Record(dropped).timer, now - 5000);
    EXPECT_EQ(Record(money).timer, now + 5000);
    // This is more than either timer holds. The timers are unsigned, so a plain subtraction would
    // wrap to a huge time and the pickups would outlive their end; they must stop at 0.
    CPickups::PassTime(now + 10000);
    EXPECT_EQ(Record(dropped).timer, 0u);
    EXPECT_EQ(Record(money).timer, 0u);
}

// ---- the frame ----------------------------------------------------------------------------------

TEST_F(Pickups, ATakenPickupStaysAwayWhileThePlayerStandsOnItsSpot)
{
    struct Case
    {
        uint8_t kind;
        // Milliseconds from the taking until the pickup may return, provided the player is far
        // enough away.
        uint32_t backAfter;
        CVector near;  // where it still stays away
        CVector away;  // where it comes back
    };
    // The pickup lies at x 3, so the points are 9 and 11 away for the regenerating kind and 1.4
    // and 1.7 away for the one for sale. The distance that holds a pickup back lies between the
    // two in each case.
    const Case cases[] = {
        {PICKUP_REGENERATING, 30000, CVector(12.0f, 0.0f, 1.0f), CVector(14.0f, 0.0f, 1.0f)},
        {PICKUP_FOR_SALE, 5000, CVector(4.4f, 0.0f, 1.0f), CVector(4.7f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Empties the table and the ring, so the second case starts without the first one's pickup
        // on the same spot.
        CPickups::Init();
        const int32_t handle = Make(kColt, c.kind);
        StandAt(CVector(3.0f, 0.0f, 1.0f));
        PickupFrames(6);
        ASSERT_TRUE(Collected(handle));
        EXPECT_EQ(Record(handle).removed, 1);
        EXPECT_EQ(Record(handle).object, nullptr);

        // The pickup was taken during the six frames before, so its time is certainly up after
        // this. From here on distance alone decides whether it comes back.
        PassAndVisit(c.backAfter + 100);
        EXPECT_EQ(Record(handle).object, nullptr) << "the player still stands on its spot";
        StandAt(c.near);
        PickupFrames(6);
        EXPECT_EQ(Record(handle).object, nullptr);
        StandAt(c.away);
        PickupFrames(6);
        ASSERT_NE(Record(handle).object, nullptr);
        EXPECT_EQ(Record(handle).removed, 0);
    }
}

TEST_F(Pickups, DroppedWeaponsAndMoneyVanishWhenTheirTimeIsUp)
{
    // Both lie 20 from the player at the origin, so they can end only by time and not by being
    // taken.
    const int32_t dropped = Make(kColt, PICKUP_ONCE_TIMEOUT, 5, CVector(20.0f, 0.0f, 1.0f));
    const int32_t money = Make(kMoney, PICKUP_MONEY, 50, CVector(20.0f, 0.0f, 1.0f));
    PassAndVisit(20100);
    // The slot is read through the handle's low half: a handle that no longer resolves gives index
    // -1, and Record would use that as an array index.
    EXPECT_EQ(CPickups::pickups[dropped & 0xFFFF].kind, PICKUP_NONE);
    EXPECT_EQ(CPickups::pickups[dropped & 0xFFFF].object, nullptr);
    EXPECT_EQ(Record(money).kind, PICKUP_MONEY);
    // The clock now stands 30112 ms past the making (20106 + 10006), just beyond the money's
    // 30000.
    PassAndVisit(10000);
    EXPECT_EQ(CPickups::pickups[money & 0xFFFF].kind, PICKUP_NONE);
}

TEST_F(Pickups, AMineArmsOnceThePlayersCarLeavesItAndGoesOffTenSecondsLater)
{
    CCar* car = Car(CVector(0.0f, 0.0f, 1.0f));
    Seat(car);
    const int32_t mine = Make(kMine, PICKUP_MINE_ARMED, 0, CVector(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Record(mine).kind, PICKUP_MINE_INACTIVE) << "made unarmed";
    // Twelve frames give the slot two visits, so the mine is seen under the car more than once and
    // still does not arm.
    PickupFrames(12);
    EXPECT_EQ(Record(mine).kind, PICKUP_MINE_INACTIVE) << "under the player's car";

    // Driven away: armed, and 10 s later it explodes with nobody to blame.
    car->matrix.SetTranslate(0.0f, 20.0f, 1.0f);
    PickupFrames(6);
    ASSERT_EQ(Record(mine).kind, PICKUP_MINE_ARMED);
    const uint32_t armedAt = CTimer::timeInMilliseconds;
    // The arming visit is one of the last six frames, at most 100 ms before armedAt, so 9900 to
    // 10000 ms should remain. The subtraction is unsigned: a timer already past would wrap to a
    // huge number and fail the first comparison.
    EXPECT_EQ(Record(mine).timer - armedAt <= 10000u && Record(mine).timer - armedAt > 9800u, true);
    // About 9.1 s after arming at most, so it must still be quiet; the next step adds 1206 ms and
    // passes the 10 s.
    PassAndVisit(9000);
    EXPECT_FALSE(CExplosion::TestForExplosionInArea(EXPLOSION_MINE, -1, 1, 0, 2, 0, 2));
    PassAndVisit(1200);
    EXPECT_TRUE(CExplosion::TestForExplosionInArea(EXPLOSION_MINE, -1, 1, 0, 2, 0, 2));
    EXPECT_EQ(CPickups::pickups[mine & 0xFFFF].kind, PICKUP_NONE);
    EXPECT_EQ(CPickups::pickups[mine & 0xFFFF].object, nullptr);
    // Blowing up is not a taking, so the ring gets no entry for the mine.
    EXPECT_FALSE(Collected(mine));
}

TEST_F(Pickups, AnArmedMineGoesOffUnderAnyVehicle)
{
    const int32_t mine = Make(kMine, PICKUP_MINE_INACTIVE, 0, CVector(10.0f, 0.0f, 1.0f));
    // Armed by hand, which skips the wait for the player's car to leave. The 10 s timer set with
    // it cannot run out in the 240 ms of this test, so the explosion below can come only from the
    // car.
    CPickups::pickups[mine & 0xFFFF].kind = PICKUP_MINE_ARMED;
    CPickups::pickups[mine & 0xFFFF].timer = CTimer::timeInMilliseconds + 10000;
    PickupFrames(6);
    EXPECT_EQ(Record(mine).kind, PICKUP_MINE_ARMED);
    Car(CVector(10.0f, 3.5f, 1.0f));  // its box ends 1.3 short of the mine, inside 1.5 of it
    PickupFrames(6);
    EXPECT_TRUE(CExplosion::TestForExplosionInArea(EXPLOSION_MINE, 9, 11, -1, 1, 0, 2));
    EXPECT_EQ(CPickups::pickups[mine & 0xFFFF].kind, PICKUP_NONE);
}

TEST_F(Pickups, APackageFallsOntoTheWaterFloatsAndIsTakenByThePlayersBoatAndAFloatingMineArms)
{
    // Water at level 10 east of x 0.
    test::WaterLevelsWriter file;
    // One water level, 10.0, is filled in for the whole area east of x 0. The file has to be
    // written before Initialise, which reads it.
    file.numHeights = 1;
    file.heights[0] = 10.0f;
    file.Fill(0.0f, -2048.0f, 2048.0f, 2048.0f, 0);
    mFolder.WriteFile("DATA/waterpro.dat", file.Bytes());
    CWaterLevels::Initialise();
    CTimer::timeInMilliseconds = 4096 * 5;
    // With a step of 1 per frame the fall speed grows by 0.01 a frame, so n frames fall about
    // 0.005 * n * n. The 10 units from z 20 to the water take about 45 frames, inside the bounds
    // of 30 and 60 below.
    CTimer::timeStep = 1.0f;

    const int32_t package = Make(kFloatingPackage, PICKUP_PACKAGE_FALLING, 0, CVector(32.0f, 32.0f, 20.0f));
    const int32_t mine = Make(kFloatingMine, PICKUP_FLOATING_MINE_INACTIVE, 0, CVector(40.0f, 32.0f, 20.0f));
    // The reserved slots are given out from the top down, in the order of making. The later checks
    // on 335 and 334 depend on this order.
    ASSERT_EQ(package & 0xFFFF, 335);
    ASSERT_EQ(mine & 0xFFFF, 334);
    int frames = 0;
    // The limit of 200 frames ends the loop if the package does not land; the kind check after it
    // then reports the failure.
    while (Record(package).kind == PICKUP_PACKAGE_FALLING && frames < 200) {
        PickupFrames(1);
        frames++;
    }
    ASSERT_EQ(Record(package).kind, PICKUP_FLOATING_PACKAGE);
    EXPECT_GT(frames, 30) << "it falls faster as it goes, 0.01 a step";
    EXPECT_LT(frames, 60);
    PickupFrames(1);
    EXPECT_NEAR(Record(package).object->matrix.GetPosition().z, 10.0f, 1.0f) << "on the water";
    EXPECT_NEAR(Record(mine).object->matrix.GetPosition().z, 10.6f, 1.0f) << "the mine floats 0.6 above it";
    EXPECT_EQ(Record(mine).kind, PICKUP_FLOATING_MINE_ARMED) << "no vehicle holds it";

    // On foot nothing happens; the player's vehicle takes it.
    StandAt(CVector(32.0f, 32.0f, 10.0f));
    PickupFrames(3);
    EXPECT_EQ(Record(package).kind, PICKUP_FLOATING_PACKAGE);
    // An ordinary car serves as the boat: it is enough that the player sits in a vehicle touching
    // the package.
    CCar* boat = Car(CVector(32.0f, 33.0f, 10.0f));
    Seat(boat);
    PickupFrames(1);
    EXPECT_EQ(CPickups::pickups[335].kind, PICKUP_NONE);
    EXPECT_TRUE(Collected(package));
    ASSERT_FALSE(gPickupCalls.sounds.empty());
    EXPECT_EQ(gPickupCalls.sounds.back(), CPickups::kSoundFloatingPackage);

    // The floating mine goes off 10 s after arming.
    Unseat(CVector(100.0f, 100.0f, 1.0f));
    // With the player far off and the vehicle gone, nothing can touch the mine, so its timer is
    // what sets it off.
    CWorld::RemoveEntity(boat);
    delete boat;
    PassAndVisit(10200);
    EXPECT_EQ(CPickups::pickups[334].kind, PICKUP_NONE);
    EXPECT_TRUE(CExplosion::TestForExplosionInArea(EXPLOSION_MINE, 39, 41, 31, 33, 5, 15));
    // The water levels are shared static state, so they are dropped here and do not reach the
    // tests that follow.
    CWaterLevels::Shutdown();
}

// ---- taking them ----------------------------------------------------------------------------------

TEST_F(Pickups, EachKindGivesItsRewardOrIsRefused)
{
    // One row holds the pickup to make, the player's state before it, and what must have changed
    // after one visit.
    struct Case
    {
        const char* name;
        int32_t model;
        uint8_t kind;
        // A quantity of 0 means the default for the kind: 9 rounds for a regenerating Colt, 45 for
        // a one-off or bought one. Any other number is given as it is, as the row with 30 shows.
        uint16_t quantity;
        int32_t money;      // before
        float health;
        float armour;
        int32_t wanted;
        bool gore;
        bool onMission;
        bool taken;
        int32_t moneyAfter;
        // Stays 0 when the player has no Colt at all, since the check reads a missing slot as no
        // rounds.
        int32_t coltRounds;  // of the Colt45's slot afterwards
        int32_t sound;       // -1 none
        const char* message;  // the garages' message, "" none
    };
    // Prices show in the money columns: the Colt costs 5000 - 4750 = 250 and the armour 3500 - 500
    // = 3000. The first row fails on price with 100, while the last has money enough and is
    // refused for its kind.
    const Case cases[] = {
        {"too little money", kColt, PICKUP_FOR_SALE, 0, 100, 100, 0, 0, true, false, false, 100, 0, -1, "PU_MONY"},
        {"bought", kColt, PICKUP_FOR_SALE, 0, 5000, 100, 0, 0, true, false, true, 4750, 45, 71, ""},
        {"regenerating, quantity 0", kColt, PICKUP_REGENERATING, 0, 0, 100, 0, 0, true, false, true, 0, 9, 72, ""},
        {"one-off, quantity 0", kColt, PICKUP_ONCE, 0, 0, 100, 0, 0, true, false, true, 0, 45, 72, ""},
        {"slow, quantity 30", kColt, PICKUP_REGENERATING_SLOW, 30, 0, 100, 0, 0, true, false, true, 0, 30, 72, ""},
        {"health when hurt", kHealth, PICKUP_REGENERATING, 0, 0, 40, 0, 0, true, false, true, 0, 0, 73, ""},
        {"health when well", kHealth, PICKUP_REGENERATING, 0, 0, 100, 0, 0, true, false, false, 0, 0, -1, ""},
        {"armour when worn", kArmour, PICKUP_REGENERATING, 0, 0, 100, 100, 0, true, false, false, 0, 0, -1, ""},
        {"bought armour", kArmour, PICKUP_FOR_SALE, 0, 3500, 100, 10, 0, true, false, true, 500, 0, 77, ""},
        {"bribe when not wanted", kBribe, PICKUP_REGENERATING_SLOW, 0, 0, 100, 0, 0, true, false, false, 0, 0, -1, ""},
        {"bribe when wanted", kBribe, PICKUP_REGENERATING_SLOW, 0, 0, 100, 0, 2, true, false, true, 0, 0, 78, ""},
        {"kill frenzy, gore off", kKillFrenzy, PICKUP_ONCE, 0, 0, 100, 0, 0, false, false, false, 0, 0, -1, ""},
        {"kill frenzy on a mission", kKillFrenzy, PICKUP_ONCE, 0, 0, 100, 0, 0, true, true, false, 0, 0, -1, ""},
        {"kill frenzy", kKillFrenzy, PICKUP_ONCE, 0, 0, 100, 0, 0, true, false, true, 0, 0, 78, ""},
        {"money", kMoney, PICKUP_MONEY, 250, 10, 100, 0, 0, true, false, true, 260, 0, 79, ""},
        {"package", kPackage, PICKUP_COLLECTABLE, 0, 0, 100, 0, 0, true, false, true, 1000, 0, 80, "CO_ONE"},
        {"out of stock", kColt, PICKUP_OUT_OF_STOCK, 0, 5000, 100, 0, 0, true, false, false, 5000, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row sets the state it depends on afresh. Without that a weapon, a sound or the
        // garages' message from one row would show up in the next one's checks.
        CPickups::Init();
        CGarages::Init();
        gPickupCalls.sounds.clear();
        gPickupCalls.onMission = c.onMission;
        gGoreEnabled = c.gore;
        gPlayers[0].money = c.money;
        mPlayer->ClearWeapons();
        mPlayer->m_nWantedWeaponSlot = 0;
        mPlayer->m_fHealth = c.health;
        mPlayer->m_fArmour = c.armour;
        mPlayer->SetWantedLevel(c.wanted);
        const int32_t handle = Make(c.model, c.kind, c.quantity);
        // Slightly off the pickup's point, about 0.7 away, so the taking does not rely on standing
        // exactly on it.
        StandAt(CVector(3.0f, 0.5f, 1.5f));
        PickupFrames(6);
        EXPECT_EQ(Collected(handle), c.taken);
        EXPECT_EQ(gPlayers[0].money, c.moneyAfter);
        const int32_t slot = mPlayer->GetWeaponSlot(WEAPONTYPE_COLT45);
        EXPECT_EQ(slot >= 0 ? mPlayer->m_aWeapons[slot].ammoTotal : 0, c.coltRounds);
        if (c.sound >= 0) {
            ASSERT_EQ(gPickupCalls.sounds.size(), 1u);
            EXPECT_EQ(gPickupCalls.sounds[0], c.sound);
        } else {
            EXPECT_TRUE(gPickupCalls.sounds.empty());
        }
        EXPECT_EQ(std::string(CGarages::messageKey), c.message);
        if (!c.taken) {
            // A refused pickup must keep its object, so that the player can still take it once the
            // reason is gone.
            EXPECT_NE(CPickups::pickups[handle & 0xFFFF].object, nullptr) << "left in place";
        }
    }
    gPickupCalls.onMission = false;
}

TEST_F(Pickups, AWeaponTakenWhileUnarmedIsChosenAndABoughtOneAlways)
{
    mPlayer->GiveWeapon(WEAPONTYPE_UZI, 50);
    // The wanted slot is set to the Uzi by hand, so a change of choice can come only from taking a
    // pickup.
    mPlayer->m_nWantedWeaponSlot = static_cast<int8_t>(mPlayer->GetWeaponSlot(WEAPONTYPE_UZI));
    Make(kColt, PICKUP_ONCE);
    StandAt(CVector(3.0f, 0.0f, 1.0f));
    PickupFrames(6);
    EXPECT_EQ(mPlayer->m_nWantedWeaponSlot, mPlayer->GetWeaponSlot(WEAPONTYPE_UZI)) << "armed: the choice stays";
    // Made on the same spot while the player still stands there, so the next six frames buy it
    // without any move.
    Make(kBat, PICKUP_FOR_SALE);
    PickupFrames(6);
    EXPECT_EQ(mPlayer->m_nWantedWeaponSlot, mPlayer->GetWeaponSlot(WEAPONTYPE_BASEBALLBAT));
    // The sound's parameter is the weapon's model id less 170, so the bat's 172 gives 2.
    EXPECT_EQ(gPickupCalls.soundParameters.back(), static_cast<uint32_t>(kBat - 170));
}

TEST_F(Pickups, TheLastHiddenPackagePaysAMillion)
{
    // One of two is already found, so this package completes the set: 1000 for the package itself
    // and 1000000 for the last one make 1001000.
    gPlayers[0].collectablesTotal = 2;
    gPlayers[0].collectablesFound = 1;
    gPlayers[0].money = 0;
    Make(kPackage, PICKUP_COLLECTABLE);
    StandAt(CVector(3.0f, 0.0f, 1.0f));
    PickupFrames(6);
    EXPECT_EQ(gPlayers[0].collectablesFound, 2);
    EXPECT_EQ(gPlayers[0].money, 1001000);
    EXPECT_STREQ(CGarages::messageKey, "CO_ALL");
}

TEST_F(Pickups, AdrenalineSlowsTimeForTwentySecondsAndFillsTheStamina)
{
    mPlayer->m_fMaxStamina = 400.0f;
    mPlayer->m_fCurrentStamina = 0.0f;
    Make(kAdrenaline, PICKUP_ONCE);
    StandAt(CVector(3.0f, 0.0f, 1.0f));
    PickupFrames(6);
    EXPECT_EQ(mPlayer->m_bTimeScaleActive, 1);
    // The pickup is taken in one of six frames 20 ms apart, so up to 100 ms of the 20000 may
    // already be gone; the lower bound leaves a little more room than that.
    EXPECT_GT(mPlayer->m_nTimeScaleEndTime, CTimer::timeInMilliseconds + 19800);
    EXPECT_LE(mPlayer->m_nTimeScaleEndTime, CTimer::timeInMilliseconds + 20000);
    EXPECT_FLOAT_EQ(mPlayer->m_fCurrentStamina, 400.0f);
}

TEST_F(Pickups, TheCameraPickupIsTakenOnlyInAVehicleAndStartsItsShot)
{
    const int32_t handle = Make(kCameraPickup, PICKUP_REGENERATING, 0, CVector(3.0f, 0.0f, 1.0f));
    StandAt(CVector(3.0f, 0.0f, 1.0f));
    PickupFrames(6);
    EXPECT_FALSE(Collected(handle)) << "not on foot";
    // The pickup was left in place on foot, so the same one is tried again, now with the player in
    // a vehicle beside it.
    CCar* car = Car(CVector(3.0f, 1.0f, 1.0f));
    Seat(car);
    PickupFrames(6);
    EXPECT_TRUE(Collected(handle));
    EXPECT_EQ(gPickupCalls.shots, 1);
    EXPECT_EQ(gPickupCalls.shotVehicle, car);
    EXPECT_FLOAT_EQ(gPickupCalls.shotPosition.x, 3.0f);
    ASSERT_FALSE(gPickupCalls.sounds.empty());
    EXPECT_EQ(gPickupCalls.sounds.back(), 78);
}

// ---- dropped by the dead ------------------------------------------------------------------------

TEST_F(Pickups, APedWithARollOf43Drops700In18Pickups)
{
    Floor();
    // The first seed whose first draw gives 43 of 60.
    uint32_t seed = 1;
    // The generator repeats its sequence for a given seed, so a seed found here gives the same
    // first draw whenever it is set again.
    for (;; seed++) {
        SeedRandomNumber(seed);
        if (GetRandomNumber() % 60 == 43)
            break;
    }
    CPed* dead = Ped(CVector(0.0f, 10.0f, 1.0f));
    dead->modelIndex = 20;
    // Seeded again after the ped is made, so that the drop's own first draw is the 43.
    SeedRandomNumber(seed);
    CPickups::DropMoneyOfDeadPed(dead);
    int32_t total = 0;
    int32_t count = 0;
    for (const CPickup& pickup : CPickups::pickups) {
        if (pickup.kind != PICKUP_MONEY)
            continue;
        count++;
        total += pickup.quantity;
        // The 700 split over 18 pickups is 38 each in whole numbers, and each may hold up to 7
        // more. The total therefore lies between 18 * 38 = 684 and 18 * 45 = 810.
        EXPECT_GE(pickup.quantity, 38);
        EXPECT_LE(pickup.quantity, 45);
        EXPECT_EQ(pickup.modelIndex, kMoney);
        EXPECT_FLOAT_EQ(pickup.position.z, 0.5f) << "on the floor, 0.5 up";
        EXPECT_LE((pickup.position - CVector(0.0f, 10.0f, 0.5f)).Magnitude(), 2.2f);
    }
    EXPECT_EQ(count, 18);
    EXPECT_GE(total, 684);
    EXPECT_LE(total, 810);

    // Gore off, a mission ped, a ped in a vehicle or one of models 1..6 drop nothing.
    struct Case
    {
        const char* name;
        bool gore;
        ePedCreator creator;
        int32_t model;
    };
    const Case none[] = {{"gore off", false, PED_CREATOR_RANDOM, 20},
                         {"mission ped", true, PED_CREATOR_MISSION, 20},
                         {"model 3", true, PED_CREATOR_RANDOM, 3}};
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        CPickups::Init();
        gGoreEnabled = c.gore;
        dead->m_nCreator = c.creator;
        dead->modelIndex = static_cast<int16_t>(c.model);
        // The roll that dropped money above is set up again, so an empty table comes from the case
        // itself and not from a poorer draw.
        SeedRandomNumber(seed);
        CPickups::DropMoneyOfDeadPed(dead);
        EXPECT_EQ(UsedPickups(), 0);
    }
}

TEST_F(Pickups, ADeadPedsWeaponsAreDroppedOnItsSideOfAWall)
{
    Floor();
    // A wall at x 1.0 .. 1.2 through the ped's neighbourhood: the Colt's point (slot 2, angle 3.5)
    // lies on the far side (-x) of it and the Uzi's (slot 3, angle 5.25) too; the bat's (slot 1,
    // angle 1.75) lies beyond the wall on +x.
    CColModel* wall = DeclareBoxModel(kWallModel, CVector(-0.1f, -10.0f, 0.0f), CVector(0.1f, 10.0f, 4.0f));
    // The collision box repeats the model's bounds and is what the wall is hit by; numBoxes must
    // match the array. Placed at x 1.1, it fills 1.0 to 1.2.
    wall->boxes = new CCollisionBox[1];
    wall->boxes[0].Set(CVector(-0.1f, -10.0f, 0.0f), CVector(0.1f, 10.0f, 4.0f), 0, 0);
    wall->numBoxes = 1;
    Add(new CBuilding(), kWallModel, CVector(1.1f, 0.0f, 0.0f));

    CPed* dead = Ped(CVector(0.0f, 0.0f, 1.0f));
    dead->GiveWeapon(WEAPONTYPE_BASEBALLBAT, 1);
    dead->GiveWeapon(WEAPONTYPE_COLT45, 100);
    dead->GiveWeapon(WEAPONTYPE_UZI, 3);
    dead->GiveWeapon(WEAPONTYPE_DETONATOR, 1);
    CPickups::DropWeaponsOfDeadPed(dead);
    EXPECT_EQ(UsedPickups(), 3) << "no detonator";
    for (const CPickup& pickup : CPickups::pickups) {
        if (pickup.kind == PICKUP_NONE)
            continue;
        SCOPED_TRACE(pickup.modelIndex);
        EXPECT_EQ(pickup.kind, PICKUP_ONCE_TIMEOUT);
        EXPECT_LT(pickup.position.x, 1.0f) << "never behind the wall";
        if (pickup.modelIndex == kColt) {
            // The ped had 100 rounds and the pickup is cut to 9. The Uzi's 3 lie below its own
            // limit, so they pass unchanged.
            EXPECT_EQ(pickup.quantity, 9) << "the regenerating amount at most";
        } else if (pickup.modelIndex == kUzi) {
            EXPECT_EQ(pickup.quantity, 3);
        }
    }
    // Dropping also takes the weapons from the ped, so a second call could not drop them again.
    EXPECT_EQ(dead->GetWeaponSlot(WEAPONTYPE_COLT45), -1);
}

// ---- effects --------------------------------------------------------------------------------------

TEST_F(Pickups, APickupSpinsInPlaceAtItsLooksScaleAndIsLabelledOnlyWithinTwelve)
{
    const int32_t handle = Make(kColt, PICKUP_FOR_SALE, 0, CVector(30.0f, 0.0f, 1.0f));
    CObject* object = Record(handle).object;
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->objectFlags & CObject::kPickupForSale, 0);
    // The camera is 14 from the pickup along x, beyond the 12 within which a price label is added.
    gPickupCalls.camera = CVector(44.0f, 0.0f, 3.0f);
    CPickups::DoPickUpEffects(object);
    EXPECT_EQ(CPickups::numTexts, 0) << "14 away";

    // The matrix is turned and scaled anew on every call; the position must be kept apart from
    // that, or the pickup would drift a little each frame.
    const CVector before = object->matrix.GetPosition();
    CPickups::DoPickUpEffects(object);
    EXPECT_FLOAT_EQ(object->matrix.GetPosition().x, before.x) << "it spins in place";
    // The Colt's look is entry 1: scale 2.0.
    EXPECT_NEAR(object->matrix.GetRight().Magnitude(), 2.0f, 1e-4f);
}

TEST_F(Pickups, TheBonusNumberIsTheQuantitysLowByteOnABonusModelOnly)
{
    // 0x1207 has the low byte 7 and the high byte 0x12, so a bonus number of 7 shows that the high
    // byte is dropped.
    const int32_t bonus = Make(kBonus, PICKUP_ONCE, 0x1207);
    const int32_t other = Make(kColt, PICKUP_ONCE, 0x1207);
    EXPECT_EQ(Record(bonus).object->bonusNumber, 7);
    EXPECT_EQ(Record(other).object->bonusNumber, 0);
}

// ---- the save block -------------------------------------------------------------------------------

TEST_F(Pickups, TheSaveBlockGoesRoundTrip)
{
    const int32_t colt = Make(kColt, PICKUP_REGENERATING, 12);
    const int32_t money = Make(kMoney, PICKUP_MONEY, 300, CVector(40.0f, 0.0f, 1.0f));
    CPickups::AddToCollectedList(colt & 0xFFFF);
    CPickups::AddToCollectedList(money & 0xFFFF);
    CObject* coltObject = Record(colt).object;
    const int32_t objectSlot = CPools::GetObjectPool()->GetIndex(coltObject);

    // Ten bytes more than needed, so the length returned must be the bytes written and not the
    // size of the buffer.
    std::vector<uint8_t> block(CPickups::kSaveBlockBytes + 10);
    uint32_t length = 0;
    EXPECT_FALSE(CPickups::Save(block.data(), CPickups::kSaveBlockBytes - 1, length));
    ASSERT_TRUE(CPickups::Save(block.data(), static_cast<uint32_t>(block.size()), length));
    // 336 slots of 28 bytes make 9408, and the ring adds 84: a 2-byte position, 2 bytes of zero
    // and 20 handles of 4 bytes.
    ASSERT_EQ(length, 9492u);
    CBoundedReader record(block.data() + (colt & 0xFFFF) * 28, 28);
    EXPECT_EQ(record.U8(), PICKUP_REGENERATING);
    EXPECT_EQ(record.U8(), 0);
    EXPECT_EQ(record.U16(), 12);
    // The object is saved as its pool slot plus one, which leaves 0 free to mean no object.
    EXPECT_EQ(record.U32(), static_cast<uint32_t>(objectSlot + 1));
    CBoundedReader tail(block.data() + 9408, 84);
    EXPECT_EQ(tail.U16(), 2);
    EXPECT_EQ(tail.U16(), 0);
    EXPECT_EQ(tail.I32(), colt);

    CPickups::Init();
    ASSERT_TRUE(CPickups::Load(block.data(), length));
    // The load finds the object again by its pool slot, so the object has to be in the pool, in
    // the same slot, before the pickups are loaded.
    EXPECT_EQ(Record(colt).object, coltObject);
    EXPECT_EQ(Record(colt).quantity, 12);
    EXPECT_EQ(Record(money).kind, PICKUP_MONEY);
    EXPECT_EQ(CPickups::collectedIndex, 2);
    EXPECT_TRUE(Collected(money));
    // The object is watched again.
    CWorld::RemoveEntity(coltObject);
    delete coltObject;
    EXPECT_EQ(Record(colt).object, nullptr);
}

TEST_F(Pickups, ABadBlockIsRefusedOrMendedRecordByRecord)
{
    std::vector<uint8_t> block(CPickups::kSaveBlockBytes);
    CBoundedWriter out(block.data(), block.size());
    // Writes one 28-byte record in the block's layout. Slots not written stay zero, which reads as
    // kind 0, an empty slot.
    auto record = [&](int32_t slot, uint8_t kind, uint32_t object, int16_t model) {
        out.Seek(static_cast<size_t>(slot) * 28);
        out.U8(kind);
        out.U8(0);
        out.U16(5);
        out.U32(object);
        out.U32(777);
        out.I16(model);
        out.U16(3);
        out.F32(1.0f);
        out.F32(2.0f);
        out.F32(3.0f);
    };
    const int32_t live = Make(kUzi, PICKUP_ONCE);  // an object to point at
    CObject* liveObject = Record(live).object;
    const uint32_t liveSlot = static_cast<uint32_t>(CPools::GetObjectPool()->GetIndex(liveObject));
    record(0, PICKUP_REGENERATING, 451, kColt);   // past the 450 objects
    record(1, PICKUP_REGENERATING, 440, kColt);   // a free slot
    record(2, 20, liveSlot + 1, kColt);           // no such kind
    record(3, PICKUP_ONCE, 0, kNotAPickup);       // no pickup model
    // Points at the same object as record 2. That record is refused first and its object deleted,
    // so by the time this one is read its object is gone too.
    record(4, PICKUP_ONCE, liveSlot + 1, kUzi);   // sound
    out.Seek(9408);
    // A ring position of 25 is past the 20 entries; used as it stands it would write outside the
    // array, so the load has to put it back to 0.
    out.U16(25);

    test::TraceCapture traces;
    // The size is checked before anything is changed, so a refused block leaves the running table
    // usable.
    EXPECT_FALSE(CPickups::Load(block.data(), CPickups::kSaveBlockBytes - 1));
    EXPECT_EQ(Record(live).object, liveObject) << "a short block changes nothing";

    ASSERT_TRUE(CPickups::Load(block.data(), CPickups::kSaveBlockBytes));
    // A record whose object cannot be found is kept as if it had been taken and its time were up:
    // removed is 1 and the timer 0 in place of the saved 777. The next visit with the player away
    // then makes the object.
    for (int slot : {0, 1}) {
        EXPECT_EQ(CPickups::pickups[slot].kind, PICKUP_REGENERATING);
        EXPECT_EQ(CPickups::pickups[slot].object, nullptr);
        EXPECT_EQ(CPickups::pickups[slot].removed, 1);
        EXPECT_EQ(CPickups::pickups[slot].timer, 0u);
    }
    EXPECT_EQ(CPickups::pickups[2].kind, PICKUP_NONE);
    EXPECT_EQ(CPickups::pickups[3].kind, PICKUP_NONE);
    EXPECT_EQ(CPools::GetObjectPool()->GetSlot(static_cast<int32_t>(liveSlot)), nullptr)
        << "the bad record's object went with it";
    EXPECT_EQ(CPickups::pickups[4].object, nullptr);
    EXPECT_EQ(CPickups::collectedIndex, 0);
    EXPECT_GE(traces.Traces().size(), 5u);

    // The mended records make their objects anew once the player is away.
    Walk(CVector(100.0f, 100.0f, 1.0f));
    PickupFrames(6);
    EXPECT_NE(CPickups::pickups[0].object, nullptr);
    EXPECT_NE(CPickups::pickups[1].object, nullptr);
}

}  // namespace
