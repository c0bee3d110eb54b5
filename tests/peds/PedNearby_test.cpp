// The list of the peds nearest each ped (the full scan of the sectors and the removals between
// scans), the threat scan over events, nearby peds and drivers, and the spontaneous decisions of
// peds left to themselves. The peds stand in the world on the ped fixture's floor; a wall stands
// where a test hides one ped from another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "peds/PedType.h"
#include "peds/PedWorld.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/World.h"

namespace {

constexpr int32_t kWallModel = 720;  // a wall 4 wide along x, 0.4 thick, 6 high
constexpr int32_t kCarModel = 721;   // a small box car
// Declared with the same box as kCarModel, so in the waiting test the model number alone tells the
// two cars apart.
constexpr int32_t kWaitCarModel = 113;
constexpr float kPi = 3.14159265f;

// Tests build their scene with PedAt and CarAt, pick the kind of list update with ScanFrame, fix
// the dice with SeedSoThat, then call one method of a ped and read its fields. The peds made
// through MakePed are recorded in mMade, so a test that deletes one itself has to take it out of
// there first.
class PedNearbyTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // A fatal failure in the base set-up returns from that function and not from this one, so
        // it has to be asked for before the models are declared.
        if (HasFatalFailure())
            return;
        CColModel* wall = DeclareBoxModel(kWallModel, CVector(-2.0f, -0.2f, 0.0f), CVector(2.0f, 0.2f, 6.0f));
        // The wall gets one collision box that fills its bounding box, so what hides a ped has the
        // full extent of the wall. The count below must agree with the length of this array.
        wall->boxes = new CCollisionBox[1];
        wall->boxes[0].Set(wall->boundingBox.min, wall->boundingBox.max, 0, 0);
        wall->numBoxes = 1;
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, 0.0f), CVector(1.0f, 2.0f, 1.5f));
        DeclareBoxModel(kWaitCarModel, CVector(-1.0f, -2.0f, 0.0f), CVector(1.0f, 2.0f, 1.5f));
        // The types' own flag bits, as the ped type file gives them: a type's number up to 16.
        for (int32_t type = 0; type <= PEDTYPE_EMERGENCY; type++)
            CPedType::GetPedTypeToChange(type)->flag = 1u << type;
    }

    // A civilian (or a ped of the type) standing in the world.
    CPed* PedAt(const CVector& at, int32_t type = PEDTYPE_CIVMALE, float heading = 0.0f)
    {
        CPed* ped = MakePed(new CPed(type), at, heading);
        // Entering the world is a step of its own, needed for a sector scan to meet the ped. The
        // drivers and culprits that tests make with MakePed alone do not take it.
        CWorld::AddEntity(ped);
        return ped;
    }
    // The frame counter set so that the ped's next list update is (or is not) a full scan.
    static void ScanFrame(const CPed* ped, bool full)
    {
        // A full scan falls on a frame where the counter plus the low four bits of the ped's seed
        // is a multiple of 16. With low bits of 5 the counter becomes 11 for a full scan (11 + 5 =
        // 16) and 12 for an update that only removes. The counter is global and holds until the
        // next call, and it is worked out for this one ped.
        CTimer::frameCounter = (16u - (ped->randomSeed & 15u)) + (full ? 0u : 1u);
    }
    static std::vector<CPed*> Listed(const CPed* ped)
    {
        std::vector<CPed*> listed;
        for (int i = 0; i < ped->m_nNearbyPedCount; i++)
            listed.push_back(ped->m_apNearbyPeds[i]);
        // Reading a list also checks its tail: a removal that lowered the count but left an old
        // pointer behind it fails here.
        for (int i = ped->m_nNearbyPedCount; i < CPed::kNearbyPeds; i++)
            EXPECT_EQ(ped->m_apNearbyPeds[i], nullptr) << "entry " << i << " past the count";
        return listed;
    }
    // A car in the world with a driver of the type, worth the value.
    CCar* CarAt(const CVector& at, uint32_t value, int32_t driverType = PEDTYPE_CIVMALE, int32_t model = kCarModel)
    {
        CCar* car = Car(at, CVector(), model);
        // The car gets its own handling entry, so two cars of one model can be worth different
        // amounts.
        mHandlings.push_back(CHandlingEntry());
        mHandlings.back().m_nMonetaryValue = value;
        car->m_pHandling = &mHandlings.back();
        // A negative type leaves the car without a driver.
        if (driverType >= 0) {
            // The driver is marked as seated and reached through the car; it is not added to the
            // world itself.
            CPed* driver = MakePed(new CPed(driverType), at);
            driver->m_bInVehicle = 1;
            car->SetDriver(driver);
        }
        CWorld::AddEntity(car);
        return car;
    }
    // The random sequence seeded so that its next number satisfies the test.
    template <class Test> static void SeedSoThat(Test test)
    {
        // Seeds are tried from 1 upwards. The test receives the first number and may draw further
        // ones itself. The matching seed is then set a second time, because the trial has used up
        // the numbers that the code under test is meant to draw.
        for (uint32_t seed = 1; seed < 100000; seed++) {
            SeedRandomNumber(seed);
            if (test(GetRandomNumber())) {
                SeedRandomNumber(seed);
                return;
            }
        }
        // This ends the helper alone: the calling test is marked as failed but runs on with
        // whatever seed was tried last.
        FAIL() << "no seed found";
    }

    // Cars keep pointers into this container. A deque leaves its elements in place when more are
    // pushed at the end, where a vector could move them and leave the earlier cars pointing at
    // freed memory.
    std::deque<CHandlingEntry> mHandlings;
};

// ---- the nearby list -----------------------------------------------------------------------------

TEST_F(PedNearbyTest, AFullScanKeepsTheTenNearestWithinThirtyNearestFirstAndNeverASeatedPed)
{
    CPed* ped = PedAt(CVector(0.0f, 0.0f, 1.0f));
    // Fifteen peds from 2.0 to 29.0 away, all round; one seated at 1.0, one beyond 30.0.
    std::vector<CPed*> around;
    for (int i = 0; i < 15; i++) {
        // Distance grows with the index, so the order of creation is the expected order of the
        // list. The tenth ped stands at 2.0 + 9 * 1.9 = 19.1; the five after it are also within 30
        // and drop out for lack of room alone.
        const float distance = 2.0f + 1.9f * static_cast<float>(i);
        const float angle = 0.7f * static_cast<float>(i);
        around.push_back(PedAt(CVector(distance * std::cos(angle), distance * std::sin(angle), 1.0f)));
    }
    // Nearer than all the others, this ped would head the list if seated peds counted.
    CPed* seated = PedAt(CVector(1.0f, 0.0f, 1.0f));
    seated->m_bInVehicle = 1;
    PedAt(CVector(0.0f, 30.5f, 1.0f));

    ScanFrame(ped, true);
    ped->UpdateNearbyPeds();
    ASSERT_EQ(ped->m_nNearbyPedCount, 10);
    EXPECT_EQ(Listed(ped), std::vector<CPed*>(around.begin(), around.begin() + 10));
    // The ped was marked as seated without any car, so the mark is taken back before the fixture
    // clears up.
    seated->m_bInVehicle = 0;
}

TEST_F(PedNearbyTest, BetweenScansLeaversGoAtOnceAndNewcomersWaitForTheNextScan)
{
    CPed* ped = PedAt(CVector(100.0f, 100.0f, 1.0f));
    std::vector<CPed*> around;
    for (int i = 0; i < 6; i++)
        around.push_back(PedAt(CVector(100.0f + 3.0f * static_cast<float>(i + 1), 100.0f, 1.0f)));
    ScanFrame(ped, true);
    ped->UpdateNearbyPeds();
    ASSERT_EQ(Listed(ped), around);

    // Two neighbours in the list walk out to beyond 30.0, one is deleted; a newcomer stands
    // nearest of all.
    around[1]->matrix.GetPosition().x = 130.5f;
    // This ped stands at x 109, so it is now sqrt(9 * 9 + 31 * 31), about 32.3, away; the one
    // before it is at 30.5. As the two are neighbours in the list, a loop that steps past the
    // entry moving up into a gap would miss the second.
    around[2]->matrix.GetPosition().y = 131.0f;
    // The ped leaves the world but its object lives on; leaving the world is enough for the next
    // update to drop it.
    CWorld::RemoveEntity(around[4]);
    CPed* newcomer = PedAt(CVector(100.0f, 101.0f, 1.0f));
    ScanFrame(ped, false);
    ped->UpdateNearbyPeds();
    // The remaining peds close up in their old order, and the newcomer is absent although it
    // stands 1.0 away.
    EXPECT_EQ(Listed(ped), (std::vector<CPed*>{around[0], around[3], around[5]}));

    // A ped standing at 30.0 exactly stays.
    around[5]->matrix.GetPosition().x = 130.0f;
    // The frame counter has not changed, so this is again an update that only removes.
    ped->UpdateNearbyPeds();
    EXPECT_EQ(Listed(ped), (std::vector<CPed*>{around[0], around[3], around[5]}));

    ScanFrame(ped, true);
    ped->UpdateNearbyPeds();
    // The full scan leaves out the ped at exactly 30.0 that the removals kept, so the two kinds of
    // update differ at the limit itself.
    EXPECT_EQ(Listed(ped), (std::vector<CPed*>{newcomer, around[0], around[3]}));
}

TEST_F(PedNearbyTest, APedDeletedBetweenScansLeavesThePlayersListAtOnce)
{
    // The camera reads the player's list every frame; a ped deleted between the player's updates
    // must not stay in it.
    CPlayerPed* player = Player(CVector(100.0f, 100.0f, 1.0f));
    CWorld::AddEntity(player);
    std::vector<CPed*> around;
    for (int i = 0; i < 4; i++)
        around.push_back(PedAt(CVector(100.0f + 3.0f * static_cast<float>(i + 1), 100.0f, 1.0f)));
    ScanFrame(player, true);
    player->UpdateNearbyPeds();
    ASSERT_EQ(Listed(player), around);

    // Another ped's list is weeded at its own next update, as before.
    CPed* other = PedAt(CVector(100.0f, 103.0f, 1.0f));
    ScanFrame(other, true);
    other->UpdateNearbyPeds();
    // The player is 3.0 away and the farthest of the four sqrt(12 * 12 + 3 * 3), about 12.4, so
    // all five are in range.
    ASSERT_EQ(other->m_nNearbyPedCount, 5);

    for (CPed* gone : {around[1], around[3]}) {
        // The fixture's record has to lose the ped before the delete, or it would keep a pointer
        // to freed memory.
        mMade.erase(std::find(mMade.begin(), mMade.end(), gone));
        delete gone;
    }
    // No update runs between the deletes and this check, so the deletion itself must take the ped
    // out of the player's list and close the gap.
    EXPECT_EQ(Listed(player), (std::vector<CPed*>{around[0], around[2]}));
    EXPECT_EQ(player->m_nNearbyPedCount, 2);
    // The other ped's list still holds pointers to the two deleted peds at this point, so its
    // count is compared and its entries are left alone until the next update has dropped them.
    EXPECT_EQ(other->m_nNearbyPedCount, 5);
    ScanFrame(other, false);
    other->UpdateNearbyPeds();
    EXPECT_EQ(other->m_nNearbyPedCount, 3);
}

TEST_F(PedNearbyTest, TheScanAtTheEdgeOfTheMapStaysInsideTheSectorGrid)
{
    // A reach of 30 from here runs to x 2029 and y -2029, beyond the map, so the range of sectors
    // has to be cut off at the grid. The other ped is about 9.8 away, on the inner side.
    CPed* ped = PedAt(CVector(1999.0f, -1999.0f, 1.0f));
    CPed* other = PedAt(CVector(1990.0f, -1995.0f, 1.0f));
    ScanFrame(ped, true);
    ped->UpdateNearbyPeds();
    EXPECT_EQ(Listed(ped), std::vector<CPed*>{other});
}

TEST_F(PedNearbyTest, SortingByDistanceOrdersAnyListNearestFirst)
{
    CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
    // The list starts unsorted and holds 3.0 twice, so equal distances are covered too.
    const float distances[] = {5.0f, 1.0f, 9.0f, 3.0f, 3.0f, 7.0f, 2.0f, 8.0f, 0.5f};
    std::vector<CPed*> list;
    for (float d : distances)
        list.push_back(Civilian(CVector(0.0f, 0.0f, 1.0f + d)));  // 3D distance: straight up
    // Both bounds are indexes of entries that belong to the range: nine peds give 0 and 8.
    ped->SortPedsByDistance(list.data(), 0, static_cast<int32_t>(list.size()) - 1);
    // All the peds hang straight above the first, so a greater height is a greater distance. Equal
    // neighbours pass in either order.
    for (size_t i = 1; i < list.size(); i++)
        EXPECT_LE(list[i - 1]->matrix.GetPosition().z, list[i]->matrix.GetPosition().z) << i;
}

// ---- threats -------------------------------------------------------------------------------------

TEST_F(PedNearbyTest, TheThreatScanAnswersEventsFirstThenTheNearestThreatInSight)
{
    const uint32_t gang2 = CPedType::GetPedType(PEDTYPE_GANG2).flag;
    const uint32_t gang3 = CPedType::GetPedType(PEDTYPE_GANG3).flag;
    const uint32_t cop = CPedType::GetPedType(PEDTYPE_COP).flag;
    enum Event
    {
        kNone,
        kExplosion,
        kShot,
        kDeadPed,
    };
    // The shot rows show two rules. A cop or civilian with the gun flag answers with that flag,
    // though a cop ignores shots by cops. A gang member answers with the shooter's type bit
    // instead, and only for a rival gang in its mask; the gun flag alone does not make it react.
    struct Case
    {
        const char* what;
        int32_t type;
        uint32_t mask;
        Event event;
        int32_t culpritType;     // the shooter's or the dead ped's type
        float culpritDistance;   // along +y
        bool culpritGone;        // deleted after the event
        bool mission;            // the scanning ped is a mission ped
        uint32_t result;
        // A shot makes the culprit the threat, a dead ped makes it the danger. Where both are
        // false, both pointers must be null.
        bool threatIsCulprit, dangerIsCulprit;
    } const cases[] = {
        {"an explosion", PEDTYPE_CIVMALE, CPedType::kFlagExplosion, kExplosion, 0, 10.0f, false, false,
         CPedType::kFlagExplosion, false, false},
        {"an explosion, not feared", PEDTYPE_CIVMALE, CPedType::kFlagGun, kExplosion, 0, 10.0f, false, false, 0, false,
         false},
        {"a shot by another type", PEDTYPE_COP, CPedType::kFlagGun, kShot, PEDTYPE_CIVMALE, 10.0f, false, false,
         CPedType::kFlagGun, true, false},
        {"a shot by a cop's own kind", PEDTYPE_COP, CPedType::kFlagGun, kShot, PEDTYPE_COP, 10.0f, false, false, 0,
         false, false},
        {"a civilian fears its own kind", PEDTYPE_CIVMALE, CPedType::kFlagGun, kShot, PEDTYPE_CIVMALE, 10.0f, false,
         false, CPedType::kFlagGun, true, false},
        {"a shooter that is gone", PEDTYPE_CIVMALE, CPedType::kFlagGun, kShot, PEDTYPE_COP, 10.0f, true, false, 0,
         false, false},
        {"a gang shot at by a rival it fears", PEDTYPE_GANG1, CPedType::kFlagGun | gang2, kShot, PEDTYPE_GANG2, 10.0f,
         false, false, gang2, true, false},
        {"a gang shot at by one it does not fear", PEDTYPE_GANG1, CPedType::kFlagGun | gang2, kShot, PEDTYPE_GANG3,
         10.0f, false, false, 0, false, false},
        {"a gang shooting among itself", PEDTYPE_GANG1, CPedType::kFlagGun | CPedType::GetPedType(PEDTYPE_GANG1).flag,
         kShot, PEDTYPE_GANG1, 10.0f, false, false, 0, false, false},
        {"a dead ped at 19.9", PEDTYPE_CIVMALE, CPedType::kFlagDeadPeds, kDeadPed, PEDTYPE_CIVFEMALE, 19.9f, false,
         false, CPedType::kFlagDeadPeds, false, true},
        {"a dead ped at 20.1", PEDTYPE_CIVMALE, CPedType::kFlagDeadPeds, kDeadPed, PEDTYPE_CIVFEMALE, 20.1f, false,
         false, 0, false, false},
        {"a dead ped, seen by a mission ped", PEDTYPE_CIVMALE, CPedType::kFlagDeadPeds, kDeadPed, PEDTYPE_CIVFEMALE,
         5.0f, false, true, 0, false, false},
        {"a dead ped that is gone", PEDTYPE_CIVMALE, CPedType::kFlagDeadPeds, kDeadPed, PEDTYPE_CIVFEMALE, 5.0f, true,
         false, 0, false, false},
        {"no event, no threat", PEDTYPE_CIVMALE, cop | gang3, kNone, 0, 0.0f, false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The event list is shared by the whole program, so it is emptied for each row; otherwise
        // an event from an earlier row could answer the scan.
        CEventList::Initialise();
        CPed* ped = PedAt(CVector(0.0f, 0.0f, 1.0f), c.type);
        ped->m_nThreatMask = c.mask;
        if (c.mission)
            ped->m_nCreator = PED_CREATOR_MISSION;
        CPed* culprit = nullptr;
        const CVector culpritAt(0.0f, c.culpritDistance, 1.0f);
        if (c.event == kExplosion) {
            CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, culpritAt.x, culpritAt.y, culpritAt.z, 1000);
        } else if (c.event != kNone) {
            culprit = MakePed(new CPed(c.culpritType), culpritAt);
            // For a shot the culprit is passed twice, as the entity of the event and as the last
            // argument; a dead ped is the entity alone.
            CEventList::RegisterEvent(c.event == kShot ? EVENT_GUNSHOT : EVENT_DEAD_PED_LONG, EVENT_ENTITY_PED, culprit,
                                      c.event == kShot ? culprit : nullptr, 1000);
            // The event stays registered after its ped is deleted, and the scan has to notice
            // that. The local pointer is cleared so that the checks below do not use it.
            if (c.culpritGone) {
                mMade.erase(std::find(mMade.begin(), mMade.end(), culprit));
                delete culprit;
                culprit = nullptr;
            }
        }
        EXPECT_EQ(ped->ScanForThreats(), c.result);
        EXPECT_EQ(ped->m_pThreatEntity, c.threatIsCulprit ? culprit : nullptr);
        EXPECT_EQ(ped->m_pDangerEntity, c.dangerIsCulprit ? static_cast<CEntity*>(culprit) : nullptr);
        // An explosion has no entity to point at, so the scan hands over its place instead.
        if (c.result == CPedType::kFlagExplosion) {
            EXPECT_EQ(ped->m_vecEventPoint.x, culpritAt.x);
            EXPECT_EQ(ped->m_vecEventPoint.y, culpritAt.y);
        }
        CWorld::RemoveEntity(ped);
    }
}

TEST_F(PedNearbyTest, TheNearestThreatMustBeSeenWhileTheBitTellsOfTheLastOneFound)
{
    // The scanning cop faces +y; gang members of the types it fears stand about it, one of them
    // behind a wall, one behind its back, one dead, one driving a car close by.
    const uint32_t gang1 = CPedType::GetPedType(PEDTYPE_GANG1).flag;
    const uint32_t gang2 = CPedType::GetPedType(PEDTYPE_GANG2).flag;
    CPed* cop = PedAt(CVector(0.0f, 0.0f, 1.0f), PEDTYPE_COP);
    cop->m_nThreatMask = gang1 | gang2;

    struct Case
    {
        const char* what;
        bool hidden, behind, dead, seen, driver;
        CVector at;
        int32_t type;
    };
    // The wall spans x -2 to 2 at y 4.8 to 5.2. The line from the cop to this ped passes y 4.8 at
    // x 3.2, clear of the wall's end.
    const Case visibleFar{"in sight at 14", false, false, false, true, false, CVector(8.0f, 12.0f, 1.0f), PEDTYPE_GANG1};
    const Case hiddenNear{"behind a wall at 6", true, false, false, false, false, CVector(0.0f, 6.0f, 1.0f),
                          PEDTYPE_GANG1};
    const Case behindNear{"behind the cop at 3", false, true, false, false, false, CVector(0.0f, -3.0f, 1.0f),
                          PEDTYPE_GANG1};
    // This ped stands ahead of the cop and on the near side of the wall, so its health is the one
    // thing that rules it out.
    const Case deadNear{"dead at 4", false, false, true, false, false, CVector(-1.0f, 4.0f, 1.0f), PEDTYPE_GANG1};
    Keep(Add(new CBuilding(), kWallModel, CVector(0.0f, 5.0f, 0.0f)));

    std::vector<CPed*> peds;
    // The order matters: the checks below rely on the visible ped being peds[0].
    for (const Case& c : {visibleFar, hiddenNear, behindNear, deadNear}) {
        CPed* ped = PedAt(c.at, c.type);
        if (c.dead)
            ped->m_fHealth = 0.0f;
        peds.push_back(ped);
    }
    ScanFrame(cop, true);
    cop->UpdateNearbyPeds();
    // The nearby list takes no account of sight, facing or health; all four are in it, and the
    // threat scan does the sorting out.
    ASSERT_EQ(cop->m_nNearbyPedCount, 4);
    EXPECT_EQ(cop->ScanForThreats(), gang1);
    EXPECT_EQ(cop->m_pThreatEntity, peds[0]) << "the nearest one in sight and alive";

    // Only the unseen and the dead left: the bit still tells of them, the threat is none.
    CWorld::RemoveEntity(peds[0]);
    ScanFrame(cop, true);
    cop->UpdateNearbyPeds();
    EXPECT_EQ(cop->ScanForThreats(), gang1);
    EXPECT_EQ(cop->m_pThreatEntity, nullptr);

    // A driver of a rival gang in a car 10 away is the threat; the bit is the last one found (the
    // driver's, after the nearby peds).
    CCar* car = CarAt(CVector(6.0f, 8.0f, 1.0f), 0, PEDTYPE_GANG2);
    // The nearby list has not been updated since the car came, and seated peds are not put in it,
    // so the driver is found through the car. The line to the car passes y 4.8 at x 3.6, clear of
    // the wall.
    EXPECT_EQ(cop->ScanForThreats(), gang2);
    EXPECT_EQ(cop->m_pThreatEntity, car->m_pDriver);
    // Without its driver the car holds no threat.
    car->m_pDriver->m_bInVehicle = 0;
    // The seated mark is cleared before this call, because afterwards the car no longer leads to
    // its driver.
    car->SetDriver(nullptr);
    EXPECT_EQ(cop->ScanForThreats(), gang1);
    // The driver found by the previous scan is not carried over: a scan that finds nobody in sight
    // leaves the threat null.
    EXPECT_EQ(cop->m_pThreatEntity, nullptr);
}

// ---- decisions -----------------------------------------------------------------------------------

TEST_F(PedNearbyTest, ACriminalTakesTheMostValuableStillCarWorthMoreThan2000)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> values;  // cars 3.0 apart along x, 5.0 ahead
        int expected;                  // the car taken, -1 none
    } const cases[] = {
        {"worth 1500", {1500}, -1},
        {"worth 3000", {3000}, 0},
        {"1500 and 3000", {1500, 3000}, 1},
        {"3000 and 2500", {3000, 2500}, 0},
        {"worth 2000 exactly", {2000}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* criminal = PedAt(CVector(0.0f, 0.0f, 1.0f), PEDTYPE_CRIMINAL);
        std::vector<CCar*> cars;
        // The cars have CarAt's default civilian at the wheel, so a driver does not put the
        // criminal off. The boxes are 2 wide, which leaves 1.0 between neighbours.
        for (size_t i = 0; i < c.values.size(); i++)
            cars.push_back(CarAt(CVector(3.0f * static_cast<float>(i), 5.0f, 0.0f), c.values[i]));
        criminal->m_nChatTime = kNow + 1;  // no look for a marked place, which draws a number first
        // The division is in whole numbers, so draws up to 3276 pass (327600 / 32768 gives 9) and
        // 3277 is the first to give 10.
        SeedSoThat([](int r) { return r * 100 / 32768 < 10; });
        criminal->DecideCivilianAction();
        if (c.expected < 0) {
            EXPECT_EQ(criminal->m_nObjective, OBJ_NONE);
        } else {
            EXPECT_EQ(criminal->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
            EXPECT_EQ(criminal->m_pObjectiveVehicle, cars[c.expected]);
        }
        // The next decision is put off even when no car was worth taking.
        EXPECT_EQ(criminal->m_nDecisionTime, kNow + 5000);
        // Not again before its decision time.
        criminal->ClearObjective();
        criminal->m_nChatTime = kNow + 1;  // no look for a marked place, which draws a number first
        SeedSoThat([](int r) { return r * 100 / 32768 < 10; });
        criminal->DecideCivilianAction();
        EXPECT_EQ(criminal->m_nObjective, OBJ_NONE);
        CWorld::RemoveEntity(criminal);
        for (CCar* car : cars)
            CWorld::RemoveEntity(car);
    }
}

TEST_F(PedNearbyTest, TwoWanderersChatWhenCloseAndFacedAndOthersAreLeftForThirtySeconds)
{
    struct Case
    {
        const char* what;
        CVector partnerAt;
        int32_t partnerType;
        bool chat;
        // Only the partner that is too far puts the next try off by 30 seconds. A partner behind
        // or of the wrong type leaves the time at 0.
        uint32_t chatTime;  // this ped's next chat time when no chat starts
    } const cases[] = {
        {"close, ahead", CVector(0.0f, 1.5f, 1.0f), PEDTYPE_CIVFEMALE, true, 0},
        {"close, behind", CVector(0.0f, -1.5f, 1.0f), PEDTYPE_CIVFEMALE, false, 0},
        {"ahead, too far", CVector(0.0f, 2.5f, 1.0f), PEDTYPE_CIVFEMALE, false, kNow + 30000},
        {"a criminal", CVector(0.0f, 1.5f, 1.0f), PEDTYPE_CRIMINAL, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = PedAt(CVector(0.0f, 0.0f, 1.0f));
        // A heading of pi turns the partner to face -y, which is towards this ped when the partner
        // stands ahead of it.
        CPed* partner = PedAt(c.partnerAt, c.partnerType, kPi);
        ped->m_nPedState = partner->m_nPedState = PED_WANDER_PATH;
        ScanFrame(ped, true);
        ped->UpdateNearbyPeds();
        ped->DecideCivilianAction();
        if (c.chat) {
            EXPECT_EQ(ped->m_nPedState, PED_CHAT);
            EXPECT_EQ(partner->m_nPedState, PED_CHAT);
            EXPECT_EQ(ped->m_pLookEntity, partner);
            EXPECT_EQ(partner->m_pLookEntity, ped);
            // Both peds get the same time, between 10 and 14 seconds from now, so neither is due
            // for another chat before the other.
            EXPECT_EQ(ped->m_nChatTime, partner->m_nChatTime);
            EXPECT_GE(ped->m_nChatTime, kNow + 10000);
            EXPECT_LT(ped->m_nChatTime, kNow + 14000);
        } else {
            EXPECT_EQ(ped->m_nPedState, PED_WANDER_PATH);
            EXPECT_EQ(partner->m_nPedState, PED_WANDER_PATH);
            EXPECT_EQ(ped->m_nChatTime, c.chatTime);
        }
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(partner);
    }
}

TEST_F(PedNearbyTest, PedsPairWithTheirOwnTypeAndAnyOtherPedOfNoGangButCriminalsDoNot)
{
    // Pairs of a gang member or a criminal with a civilian appear in both orders, since the
    // refusal has to hold whichever ped is asked.
    struct Case
    {
        int32_t a, b;
        bool same;
    } const cases[] = {
        {PEDTYPE_CIVMALE, PEDTYPE_CIVMALE, true},  {PEDTYPE_CIVMALE, PEDTYPE_COP, true},
        {PEDTYPE_CRIMINAL, PEDTYPE_CRIMINAL, true}, {PEDTYPE_CRIMINAL, PEDTYPE_CIVMALE, false},
        {PEDTYPE_CIVFEMALE, PEDTYPE_CRIMINAL, false}, {PEDTYPE_GANG1, PEDTYPE_GANG1, true},
        {PEDTYPE_GANG1, PEDTYPE_GANG2, false},      {PEDTYPE_GANG3, PEDTYPE_CIVMALE, false},
        {PEDTYPE_CIVMALE, PEDTYPE_GANG3, false},
    };
    for (const Case& c : cases) {
        CPed* a = Civilian();
        CPed* b = Civilian();
        // Both peds are built as civilians and then given another type number, which is what the
        // comparison goes by.
        a->m_nPedType = c.a;
        b->m_nPedType = c.b;
        EXPECT_EQ(a->IsSameGroupAs(b), c.same) << c.a << " with " << c.b;
        // Set after the first check, because this surface turns the answer to false even for two
        // peds of one type.
        a->lastContactSurface = 1;
        EXPECT_FALSE(a->IsSameGroupAs(b)) << "on surface 1";
    }
}

TEST_F(PedNearbyTest, ACivilianWaitsAtANearbyVehicleOfModel113ThatIsNeitherAbandonedNorWrecked)
{
    // Each refusing row differs from the first in one thing: the distance, the model or the
    // status.
    struct Case
    {
        const char* what;
        int32_t model;
        float distance;
        uint8_t status;
        bool waits;
    } const cases[] = {
        {"model 113 at 4", kWaitCarModel, 4.0f, STATUS_SIMPLE, true},
        {"model 113 at 6", kWaitCarModel, 6.0f, STATUS_SIMPLE, false},
        {"another model", kCarModel, 4.0f, STATUS_SIMPLE, false},
        {"abandoned", kWaitCarModel, 4.0f, STATUS_ABANDONED, false},
        {"wrecked", kWaitCarModel, 4.0f, STATUS_WRECKED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = PedAt(CVector(0.0f, 0.0f, 1.0f), PEDTYPE_CIVFEMALE);
        CCar* car = CarAt(CVector(c.distance, 0.0f, 1.0f), 0, PEDTYPE_CIVMALE, c.model);
        car->status = c.status;
        ped->DecideCivilianAction();
        EXPECT_EQ(ped->m_nObjective, c.waits ? OBJ_WAIT_AT_VEHICLE : OBJ_NONE);
        EXPECT_EQ(ped->m_pObjectiveVehicle, c.waits ? car : nullptr);
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(car);
    }
}

TEST_F(PedNearbyTest, OnlyAPedInControlWithoutObjectiveThatIsNoMissionPedDecides)
{
    // The car is of the model and at the distance that make a civilian wait in the test above, so
    // the one condition of the row has to be what stops the ped.
    struct Case
    {
        const char* what;
        bool mission, busy, knockedDown;
    } const cases[] = {
        {"a mission ped", true, false, false},
        {"with an objective", false, true, false},
        {"not in control", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = PedAt(CVector(0.0f, 0.0f, 1.0f), PEDTYPE_CIVFEMALE);
        CCar* car = CarAt(CVector(4.0f, 0.0f, 1.0f), 0, PEDTYPE_CIVMALE, kWaitCarModel);
        if (c.mission)
            ped->m_nCreator = PED_CREATOR_MISSION;
        if (c.busy)
            ped->m_nObjective = OBJ_GO_IDLE;
        if (c.knockedDown)
            ped->m_nPedState = PED_FALL;
        ped->DecideCivilianAction();
        // The vehicle is checked and not the objective, because the busy ped has an objective from
        // the start.
        EXPECT_EQ(ped->m_pObjectiveVehicle, nullptr);
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(car);
    }
}

TEST_F(PedNearbyTest, ACriminalPunchesTheFirstPasserByWithinSevenThatItMayPunch)
{
    struct Case
    {
        const char* what;
        // A ped that may not be punched is passed over and does not end the search: with a cop at
        // 3 and a prostitute at 6, the second is chosen.
        std::vector<std::pair<int32_t, float>> peds;  // type and distance ahead, nearest first
        bool mission;                                 // the first one is a mission ped
        int punched;                                  // which, -1 none
    } const cases[] = {
        {"a civilian at 5", {{PEDTYPE_CIVFEMALE, 5.0f}}, false, 0},
        {"a civilian at 8", {{PEDTYPE_CIVMALE, 8.0f}}, false, -1},
        {"a mission civilian at 5", {{PEDTYPE_CIVMALE, 5.0f}}, true, -1},
        {"a cop at 3, then a prostitute at 6", {{PEDTYPE_COP, 3.0f}, {PEDTYPE_PROSTITUTE, 6.0f}}, false, 1},
        {"a gang member at 2", {{PEDTYPE_GANG1, 2.0f}}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* criminal = PedAt(CVector(0.0f, 0.0f, 1.0f), PEDTYPE_CRIMINAL);
        std::vector<CPed*> peds;
        for (const auto& [type, distance] : c.peds)
            peds.push_back(PedAt(CVector(0.0f, distance, 1.0f), type));
        if (c.mission)
            peds[0]->m_nCreator = PED_CREATOR_MISSION;
        // The victim is picked from the nearby list, so it has to be filled before the decision.
        ScanFrame(criminal, true);
        criminal->UpdateNearbyPeds();
        // No theft this time (10 in 100), then the punch (1 in 8); no look for a marked place
        // of the scenery, which would draw its own random number first.
        criminal->m_nChatTime = kNow + 1;
        // The test draws the second number itself, in the order the decision does: the first must
        // be 3277 or more to rule out theft, the next a multiple of 8. SeedSoThat then sets the
        // seed again, so the decision meets the same pair.
        SeedSoThat([](int r) { return r * 100 / 32768 >= 10 && (GetRandomNumber() & 7) == 0; });
        criminal->DecideCivilianAction();
        if (c.punched < 0) {
            EXPECT_EQ(criminal->m_nObjective, OBJ_NONE);
        } else {
            EXPECT_EQ(criminal->m_nObjective, OBJ_PUNCH_AND_FLEE);
            EXPECT_EQ(criminal->m_pObjectiveEntity, peds[c.punched]);
        }
        EXPECT_EQ(criminal->m_nDecisionTime, kNow + 5000);
        CWorld::RemoveEntity(criminal);
        for (CPed* ped : peds)
            CWorld::RemoveEntity(ped);
    }
}

}  // namespace
