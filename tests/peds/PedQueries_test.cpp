// The ped's weapon slots and hand model, the ped-kind questions, the pointer check, the way ahead,
// seating (the seat of each place in a car, a boat and a van), warping into a vehicle, a driver
// waiting for its friends and the radio taste of drivers. The peds wear the ped fixture clump, whose
// right hand a weapon model hangs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "anim/ClipIds.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/ClipCallbackTable.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleKind.h"

namespace {

// The wall, car and Uzi models have ids of their own, so a test can declare one without replacing
// another.
constexpr int32_t kWallModel = 701;
constexpr int32_t kSeatCarModel = 702;
constexpr int32_t kUziModel = 703;
constexpr float kPi = 3.14159265f;

// One shared recorder of the calls peds make through their links. It keeps adding up, so a test
// that counts events clears the list just before the call it checks.
test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();

// Whether the player's own music is there, as the audio would tell.
bool gUserMusic = false;

// A ped world with weapon data, traffic and one car model whose seats stand at known places. Cars
// made by SeatCar are set up by hand, so a test fills in the seats, the passenger count and the
// ped's own vehicle fields itself where the call under test reads them.
class PedQueriesTest : public test::PedWorld
{
protected:
    // The base world comes first, since the models and links below are built on it. A failed
    // ASSERT in the base only returns from the base's function, so the failure has to be asked for
    // here before going on.
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CWeaponInfo::Initialise();
        CTraffic::Init();
        gUserMusic = false;
        CPedLinks links = RecordingLinks();
        // The lambda reads gUserMusic when it is called, not when it is set, so a test can switch
        // the music on after SetUp has run.
        links.hasUserMusic = [] { return gUserMusic; };
        CPed::SetLinks(links);
        // Seats are stored for one side only, at positive x, which is the car's right. The places
        // on the left come from the same entries with x negated.
        CVehicleModelInfo* car = CModelInfoStore::AddVehicleModel(kSeatCarModel);
        car->dummyPositions[0] = CVector(0.3f, 1.0f, 0.5f);   // a boat's front seat
        car->dummyPositions[2] = CVector(0.5f, 0.4f, 0.2f);   // the front seat
        car->dummyPositions[3] = CVector(0.5f, -0.8f, 0.2f);  // the back seat
    }
    // The parts started in SetUp are shut down in the reverse order: the world first, then the
    // traffic and the weapon data.
    void TearDown() override
    {
        PedWorld::TearDown();
        CTraffic::Shutdown();
        CWeaponInfo::Shutdown();
    }

    // The Uzi's model: one atomic, which its instances are cloned from.
    void LoadUziModel()
    {
        // Must run before a ped takes the Uzi in hand, as the hand model is found through the
        // model id written into the weapon's data on the last line. Without this call the Uzi can
        // still be held and selected, and tests about slots alone do so.
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kUziModel);
        model->numAtomics = 1;
        kit::Atomic* atomic = kit::AtomicCreate();
        CRenderPlugins::SetAtomicModelInfo(atomic, model);  // as the model loader marks its atomics
        model->SetAtomic(0, atomic);
        CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UZI)->modelId = kUziModel;
    }
    // The atomics that hang on the ped's right hand.
    static int HandAtomics(CPed* ped)
    {
        // The frame's list can hold other kinds of object as well, so the atomics are picked out
        // by type instead of taking the list's size.
        int count = 0;
        for (kit::FrameObject* object : ped->m_apBodyParts[PED_BODY_RIGHT_HAND]->frame->objects)
            count += object->type == kit::ObjectType::Atomic;
        return count;
    }
    CCar* SeatCar(const CVector& at = CVector(10.0f, 20.0f, 1.0f), float heading = 0.0f)
    {
        // The car is not added to the world here. Its matrix is moved first and turned afterwards,
        // and the seat tests rely on the turn leaving the position as it was.
        CCar* car = Keep(new CCar(kSeatCarModel, VEHICLE_CREATION_TRAFFIC));
        car->matrix.SetTranslate(at.x, at.y, at.z);
        car->TurnToHeading(heading);
        return car;
    }
};

// ---- weapon slots --------------------------------------------------------------------------------

TEST_F(PedQueriesTest, GivenWeaponsFillTheirOwnSlotsCountedOnceAndCappedAt99999)
{
    CPed* ped = Civilian();
    EXPECT_EQ(ped->m_nWeaponCount, 0);
    EXPECT_EQ(ped->GiveWeapon(WEAPONTYPE_UNARMED, 0), 0);
    EXPECT_EQ(ped->m_nWeaponCount, 0) << "slot 0 always holds Unarmed";

    EXPECT_EQ(ped->GetWeaponSlot(WEAPONTYPE_COLT45), -1);
    EXPECT_EQ(ped->GiveWeapon(WEAPONTYPE_COLT45, 90000), WEAPONTYPE_COLT45);
    EXPECT_EQ(ped->GetWeaponSlot(WEAPONTYPE_COLT45), WEAPONTYPE_COLT45);
    EXPECT_EQ(ped->m_nWeaponCount, 1);
    // The slot is run dry by hand, so the next gift has to do three things at once: add rounds,
    // make the weapon ready again and refill the clip. 90000 + 20000 would be 110000, which the
    // cap cuts to 99999.
    ped->m_aWeapons[WEAPONTYPE_COLT45].state = WEAPONSTATE_OUT_OF_AMMO;
    ped->m_aWeapons[WEAPONTYPE_COLT45].ammoInClip = 0;
    ped->GiveWeapon(WEAPONTYPE_COLT45, 20000);
    // A reference into the slot, not a copy, so the checks further down see what each later call
    // did to the total.
    const CWeapon& colt = ped->m_aWeapons[WEAPONTYPE_COLT45];
    EXPECT_EQ(colt.ammoTotal, 99999);
    EXPECT_EQ(colt.state, WEAPONSTATE_READY);
    EXPECT_EQ(colt.ammoInClip, CWeaponInfo::GetWeaponInfo(WEAPONTYPE_COLT45)->clipSize) << "the clip refilled";
    EXPECT_EQ(ped->m_nWeaponCount, 1) << "a weapon held is not counted again";

    // Negative rounds count as none; AddAmmo has no cap but never overflows; SetAmmo sets.
    ped->GiveWeapon(WEAPONTYPE_COLT45, -500);
    EXPECT_EQ(colt.ammoTotal, 99999);
    // 99999 + 2000000000 is 2000099999 and still fits in 32 bits. The second call would reach
    // 4000099999, past the limit of 2147483647, so the total must stop there instead of wrapping
    // to a negative number.
    ped->AddAmmo(WEAPONTYPE_COLT45, 2000000000);
    ped->AddAmmo(WEAPONTYPE_COLT45, 2000000000);
    EXPECT_EQ(colt.ammoTotal, INT32_MAX);
    ped->SetAmmo(WEAPONTYPE_COLT45, -3);
    EXPECT_EQ(colt.ammoTotal, 0);
    ped->SetAmmo(WEAPONTYPE_COLT45, 40);
    EXPECT_EQ(colt.ammoTotal, 40);

    // Weapons not held yet are set up by AddAmmo and SetAmmo too.
    ped->AddAmmo(WEAPONTYPE_UZI, 30);
    ped->SetAmmo(WEAPONTYPE_SHOTGUN, 8);
    EXPECT_EQ(ped->m_aWeapons[WEAPONTYPE_UZI].ammoTotal, 30);
    EXPECT_EQ(ped->m_aWeapons[WEAPONTYPE_SHOTGUN].type, WEAPONTYPE_SHOTGUN);
    // The Colt45, the Uzi and the shotgun. AddAmmo and SetAmmo count a newly held weapon just as
    // GiveWeapon does, and Unarmed in slot 0 stays out of the count.
    EXPECT_EQ(ped->m_nWeaponCount, 3);
}

// Types below and above the range of slots go through each operation that takes a weapon type. The
// ped holds 10 Uzi rounds and has the Uzi selected beforehand, so a write that lands in a wrong
// slot, a changed count or a changed selection shows up against known values.
TEST_F(PedQueriesTest, AWeaponTypeWithoutASlotIsRefusedByEveryOperation)
{
    for (int32_t type : {13, -1, 200}) {
        CPed* ped = Civilian();
        ped->GiveWeapon(WEAPONTYPE_UZI, 10);
        ped->SetCurrentWeapon(WEAPONTYPE_UZI);
        const uint8_t count = ped->m_nWeaponCount;
        EXPECT_EQ(ped->GiveWeapon(type, 50), -1) << type;
        ped->AddAmmo(type, 50);
        ped->SetAmmo(type, 50);
        ped->SetCurrentWeapon(type);
        EXPECT_EQ(ped->GetWeaponSlot(type), -1) << type;
        EXPECT_EQ(ped->m_nWeaponCount, count) << type;
        EXPECT_EQ(ped->m_nCurrentWeaponSlot, WEAPONTYPE_UZI) << type;
        for (int32_t slot = 0; slot < CPed::kWeaponSlots; slot++)
            EXPECT_EQ(ped->m_aWeapons[slot].ammoTotal, slot == WEAPONTYPE_UZI ? 10 : 0) << type << " slot " << slot;
    }
}

// Follows one ped's hand model through selection, repeated selection, a refused weapon, the
// gesture's end and a model that is gone. The steps build on each other: the slot number and the
// model in the hand are separate state, and some steps set the slot directly to bring the two
// apart.
TEST_F(PedQueriesTest, TheCurrentWeaponHangsInTheRightHandAndOnlyAWeaponHeldBecomesCurrent)
{
    LoadUziModel();
    CPed* ped = Civilian();
    ped->GiveWeapon(WEAPONTYPE_UZI, 60);

    // A weapon not held: nothing changes, the hand stays empty.
    ped->SetCurrentWeapon(WEAPONTYPE_AK47);
    EXPECT_EQ(ped->m_nCurrentWeaponSlot, 0);
    EXPECT_EQ(ped->m_nWeaponModelId, -1);
    EXPECT_EQ(HandAtomics(ped), 0);

    ped->SetCurrentWeapon(WEAPONTYPE_UZI);
    EXPECT_EQ(ped->m_nCurrentWeaponSlot, WEAPONTYPE_UZI);
    EXPECT_EQ(ped->m_nWeaponModelId, kUziModel);
    ASSERT_EQ(HandAtomics(ped), 1);
    // The cast holds because the count just checked is 1 and the weapon's atomic is first in the
    // hand frame's list.
    kit::Atomic* held = static_cast<kit::Atomic*>(ped->m_apBodyParts[PED_BODY_RIGHT_HAND]->frame->objects.front());
    EXPECT_EQ(kit::AtomicGetFrame(held), ped->m_apBodyParts[PED_BODY_RIGHT_HAND]->frame);
    // Hanging on the hand's frame and belonging to the ped's clump are two separate links, and the
    // new atomic must have both.
    const std::vector<kit::Atomic*>& atomics = ClumpOf(ped)->atomics;
    EXPECT_NE(std::find(atomics.begin(), atomics.end(), held), atomics.end());

    // The same again is a fresh model, not a second one; a weapon not held keeps it.
    ped->SetCurrentWeapon(WEAPONTYPE_UZI);
    EXPECT_EQ(HandAtomics(ped), 1);
    ped->SetCurrentWeapon(WEAPONTYPE_SHOTGUN);
    EXPECT_EQ(HandAtomics(ped), 1);
    EXPECT_EQ(ped->m_nWeaponModelId, kUziModel);

    // The gesture's end takes an unarmed ped's hand model; an armed one keeps its weapon.
    CClipInstance* gesture = Play(ped, CLIP_FUCKU);
    ASSERT_NE(gesture, nullptr);
    // The callback is called directly with the clip it would get at its end. The Uzi is still the
    // current slot here, so the model has to stay.
    CPed::OnWeaponClipEvent(gesture, ped);
    EXPECT_EQ(HandAtomics(ped), 1);
    // Writing the slot directly leaves the Uzi's model hanging in the hand of a ped that now
    // counts as unarmed, which is the state the callback has to tidy up. It does so for the
    // gesture's clip but not for the idle stance.
    ped->m_nCurrentWeaponSlot = 0;
    CPed::OnWeaponClipEvent(Play(ped, CLIP_IDLE_STANCE), ped);
    EXPECT_EQ(HandAtomics(ped), 1) << "another clip's end";
    CPed::OnWeaponClipEvent(gesture, ped);
    EXPECT_EQ(HandAtomics(ped), 0);
    EXPECT_EQ(ped->m_nWeaponModelId, -1);
    // The callback's place in the table is checked as well as its effect, so a row added or
    // removed ahead of it fails here.
    EXPECT_EQ(ClipCallbackTable[26], &CPed::OnWeaponClipEvent);

    // A model that is not loaded hangs nothing.
    CModelInfoStore::GetModelInfo(kUziModel)->DeleteRenderObject();
    ped->m_nCurrentWeaponSlot = 0;
    ped->SetCurrentWeapon(WEAPONTYPE_UZI);
    EXPECT_EQ(HandAtomics(ped), 0);
    EXPECT_EQ(ped->m_nWeaponModelId, -1);
}

// Clearing has to deal both with the weapon in the hand and with one that is merely held, so the
// ped gets an Uzi that is current and grenades that are not.
TEST_F(PedQueriesTest, ClearedWeaponsLeaveTheHandEmptyAndEverySlotUnarmedWithoutRounds)
{
    LoadUziModel();
    CPed* ped = Civilian();
    ped->GiveWeapon(WEAPONTYPE_UZI, 60);
    ped->GiveWeapon(WEAPONTYPE_GRENADE, 4);
    ped->SetCurrentWeapon(WEAPONTYPE_UZI);
    ped->ClearWeapons();
    EXPECT_EQ(ped->m_nCurrentWeaponSlot, 0);
    // The count after clearing is 1, not the 0 that a new ped starts with.
    EXPECT_EQ(ped->m_nWeaponCount, 1);
    EXPECT_EQ(HandAtomics(ped), 0);
    // Each slot is reset to the type Unarmed, not just emptied of rounds. That is why the Uzi's
    // slot is then reported as -1, where a held gun without rounds would keep its type.
    for (const CWeapon& weapon : ped->m_aWeapons) {
        EXPECT_EQ(weapon.type, WEAPONTYPE_UNARMED);
        EXPECT_EQ(weapon.ammoTotal, 0);
        EXPECT_EQ(weapon.ammoInClip, 0);
    }
    EXPECT_EQ(ped->GetWeaponSlot(WEAPONTYPE_UZI), -1);
}

// Each case starts with the first weapon given as the current one, so both a switch to another gun
// and the fall back to Unarmed are visible changes. The Colt45 case has a weapon count of 1 while
// the gun sits in slot 2: a search that stopped at the count would never reach it.
TEST_F(PedQueriesTest, AGunWithRoundsIsSelectedFromEverySlotAndWithoutOneUnarmed)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> given;  // weapon, rounds, in order
        int32_t current;
        bool found;
    } cases[] = {
        {"a Colt45 given first, in slot 2 with a count of 1", {{WEAPONTYPE_COLT45, 10}}, WEAPONTYPE_COLT45, true},
        {"the first loaded gun", {{WEAPONTYPE_AK47, 5}, {WEAPONTYPE_UZI, 5}}, WEAPONTYPE_UZI, true},
        {"the M16 is not taken", {{WEAPONTYPE_M16, 50}}, WEAPONTYPE_UNARMED, false},
        {"nor a bat or a grenade", {{WEAPONTYPE_BASEBALLBAT, 1}, {WEAPONTYPE_GRENADE, 3}}, WEAPONTYPE_UNARMED, false},
        {"an empty gun", {{WEAPONTYPE_SHOTGUN, 0}, {WEAPONTYPE_FLAMETHROWER, 9}}, WEAPONTYPE_FLAMETHROWER, true},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        for (const auto& [weapon, rounds] : c.given)
            ped->GiveWeapon(weapon, rounds);
        // Set directly, so no hand model is involved. With the AK47 current and loaded the Uzi is
        // still the answer, so neither the current slot nor the order of giving decides. With the
        // M16 current, its 50 rounds do not help and the slot goes back to Unarmed.
        ped->m_nCurrentWeaponSlot = static_cast<int8_t>(c.given.front().first);
        EXPECT_EQ(ped->SelectWeaponWithAmmo(), c.found) << c.what;
        EXPECT_EQ(ped->m_nCurrentWeaponSlot, c.current) << c.what;
    }
}

// ---- questions -----------------------------------------------------------------------------------

TEST_F(PedQueriesTest, PlayersAreTheFirstFourTypesAndGangsTheNineAfterThePolice)
{
    // The values sit on the edges of the ranges: 0 and 3 are the first and last player, 4 and 6
    // lie between the groups, 7 and 15 are the first and last gang, and 16 is just past them.
    struct Case
    {
        int32_t type;
        bool player, gang;
    } cases[] = {{0, true, false},  {3, true, false},  {4, false, false}, {6, false, false},
                 {7, false, true},  {15, false, true}, {16, false, false}};
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->m_nPedType = c.type;
        EXPECT_EQ(ped->IsPlayer(), c.player) << c.type;
        EXPECT_EQ(ped->IsGangMember(), c.gang) << c.type;
    }
}

// Takes a ped through the conditions one at a time: in the world or not, the player in focus, its
// pool slot in use or not, and made outside the pool. The same walker serves for several steps, so
// each step leaves it out of the world or puts it back as the next one needs.
TEST_F(PedQueriesTest, APointerIsValidForALivePoolPedInTheWorldOrThePlayer)
{
    EXPECT_FALSE(CPed::IsPointerValid(nullptr));
    CPed* walker = Civilian(CVector(0.0f, 0.0f, 1.04f));
    EXPECT_FALSE(CPed::IsPointerValid(walker)) << "not in the world";
    CWorld::AddEntity(walker);
    EXPECT_TRUE(CPed::IsPointerValid(walker));
    CWorld::RemoveEntity(walker);
    EXPECT_FALSE(CPed::IsPointerValid(walker));

    CPlayerPed* player = Player();
    EXPECT_TRUE(CPed::IsPointerValid(player)) << "the player in focus, out of the world";
    // With the focused player's record cleared, nothing names this ped as the player any more, and
    // being out of the world then counts against it as it does for others.
    gPlayers[FocusPlayerIndex].Clear();
    EXPECT_FALSE(CPed::IsPointerValid(player));

    // A slot given back to the pool names no ped, even in the world.
    CWorld::AddEntity(walker);
    auto* pool = CPools::GetPedPool();
    // The handle is taken while the slot is still in use. It lets NewAt bring back the very same
    // slot, and so the same address, after which the old pointer is valid again.
    const PoolHandle handle = pool->GetHandle(walker);
    pool->Delete(walker);
    EXPECT_FALSE(CPed::IsPointerValid(walker));
    ASSERT_EQ(pool->NewAt(handle), walker);
    EXPECT_TRUE(CPed::IsPointerValid(walker));
    CWorld::RemoveEntity(walker);

    // A ped made outside the pool is never valid.
    alignas(CPed) static unsigned char record[sizeof(CPed)];
    // Placement new builds the ped in static storage, so it takes no pool slot. It must leave the
    // world before its destructor is called by hand below, or the world would go on holding a ped
    // that has ended.
    CPed* stray = new (record) CPed(PEDTYPE_CIVMALE);
    stray->matrix.SetTranslate(3.0f, 0.0f, 1.04f);
    CWorld::AddEntity(stray);
    EXPECT_FALSE(CPed::IsPointerValid(stray));
    CWorld::RemoveEntity(stray);
    stray->~CPed();
}

TEST_F(PedQueriesTest, TheWayAheadIsClearUnlessAWallStandsWithinOne)
{
    DeclareBoxModel(kWallModel, CVector(-5.0f, 0.0f, 0.0f), CVector(5.0f, 0.5f, 3.0f));
    CColModel* col = CModelInfoStore::GetModelInfo(kWallModel)->colModel;
    // The collision model gets one solid box of the same size as the declared bounds, so there is
    // a surface for the way ahead to meet.
    col->boxes = new CCollisionBox[1];
    col->boxes[0].Set(CVector(-5.0f, 0.0f, 0.0f), CVector(5.0f, 0.5f, 3.0f), 0, 0);
    col->numBoxes = 1;
    Keep(Add(new CBuilding(), kWallModel, CVector(0.0f, 10.0f, 0.0f)));
    for (const auto& [gap, clear] : {std::pair{0.9f, false}, std::pair{1.1f, true}}) {
        CPed* ped = Civilian(CVector(0.0f, 10.0f - gap, 1.04f));
        EXPECT_EQ(ped->IsWayAheadClear(), clear) << gap;
        ped->m_fHeading = kPi;  // facing away
        EXPECT_TRUE(ped->IsWayAheadClear()) << gap;
    }
}

// ---- seats ---------------------------------------------------------------------------------------

TEST_F(PedQueriesTest, ASeatedPedSitsAtItsSeatsStoredPlaceMirroredOrSideways)
{
    // The front seat is stored at (0.5, 0.4, 0.2), the back seat at (0.5, -0.8, 0.2), a boat's at
    // (0.3, 1.0, 0.5); the car stands at (10, 20, 1).
    struct Case
    {
        const char* what;
        int32_t kind;
        bool van;
        int32_t seat;  // -1 the driver
        float heading;
        CVector at;
        float pedHeading;
    } cases[] = {
        {"a boat's driver", VEHICLE_KIND_BOAT, false, -1, 0.0f, {10.3f, 21.0f, 1.5f}, 0.0f},
        {"a car's driver, mirrored", VEHICLE_KIND_CAR, false, -1, 0.0f, {9.5f, 20.4f, 1.2f}, 0.0f},
        {"a bike's rider", VEHICLE_KIND_BIKE, false, -1, 0.0f, {10.5f, 20.4f, 1.2f}, 0.0f},
        {"passenger 0", VEHICLE_KIND_CAR, false, 0, 0.0f, {10.5f, 20.4f, 1.2f}, 0.0f},
        {"passenger 1, mirrored", VEHICLE_KIND_CAR, false, 1, 0.0f, {9.5f, 19.2f, 1.2f}, 0.0f},
        {"passenger 2", VEHICLE_KIND_CAR, false, 2, 0.0f, {10.5f, 19.2f, 1.2f}, 0.0f},
        {"passenger 3", VEHICLE_KIND_CAR, false, 3, 0.0f, {10.5f, 20.4f, 1.2f}, 0.0f},
        {"a van's passenger 1, turned right", VEHICLE_KIND_CAR, true, 1, 0.0f, {9.5f, 19.2f, 1.2f}, -kPi / 2.0f},
        {"a van's passenger 2, turned left", VEHICLE_KIND_CAR, true, 2, 0.0f, {10.5f, 19.2f, 1.2f}, kPi / 2.0f},
        {"a car turned round", VEHICLE_KIND_CAR, false, -1, kPi, {10.5f, 19.6f, 1.2f}, kPi},
    };
    // For the car's driver the stored (0.5, 0.4, 0.2) becomes (-0.5, 0.4, 0.2), and with the car
    // at (10, 20, 1) that is (9.5, 20.4, 1.2). With the car turned by half a circle the same
    // offset points the other way, to (0.5, -0.4), which gives (10.5, 19.6, 1.2).
    for (const Case& c : cases) {
        CCar* car = SeatCar(CVector(10.0f, 20.0f, 1.0f), c.heading);
        car->m_nVehicleKind = c.kind;
        // This flag alone makes the car a van for seating: the places stay the same, but
        // passengers 1 and 2 face sideways, a quarter turn from the car's heading.
        car->m_bHandlingFlag20 = c.van;
        CPed* ped = Civilian();
        // The link goes both ways. The ped knows its vehicle, but which seat it has is told only
        // by the car's driver and passenger pointers set below, so both sides must be filled in
        // before the ped is placed.
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_bInVehicle = 1;
        if (c.seat < 0)
            car->m_pDriver = ped;
        else
            car->m_apPassengers[c.seat] = ped;
        ped->PlaceInVehicleSeat();
        const CVector& at = ped->matrix.GetPosition();
        EXPECT_NEAR(at.x, c.at.x, 1e-4f) << c.what;
        EXPECT_NEAR(at.y, c.at.y, 1e-4f) << c.what;
        EXPECT_NEAR(at.z, c.at.z, 1e-4f) << c.what;
        // The remainder brings the difference into the range from -pi to pi, so headings a full
        // turn apart count as equal.
        EXPECT_NEAR(std::remainder(ped->m_fHeading - c.pedHeading, 2.0f * kPi), 0.0f, 1e-4f) << c.what;
        // The matrix faces the heading.
        EXPECT_NEAR(ped->matrix.GetForward().x, -std::sin(c.pedHeading), 1e-4f) << c.what;
        // A heading is counted anticlockwise from +y, so forward is (-sin, cos). At -pi/2 that is
        // (1, 0), the car's right, as the van's passenger 1 must face.
        EXPECT_NEAR(ped->matrix.GetForward().y, std::cos(c.pedHeading), 1e-4f) << c.what;
        EXPECT_NEAR(ped->matrix.GetRight().x, std::cos(c.pedHeading), 1e-4f) << c.what;
        car->m_pDriver = nullptr;
        for (CPed*& passenger : car->m_apPassengers)
            passenger = nullptr;
    }
}

// Three things together hold back the seating: the flag, a getting-in clip and a door. The first
// call uses the flag up, so the second call seats the ped although nothing here has stopped the
// clip.
TEST_F(PedQueriesTest, APedStillGettingInIsLinedUpWithTheDoorOnceInsteadOfSeated)
{
    CCar* car = SeatCar();
    CPed* ped = Civilian();
    ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
    ped->m_bInVehicle = 1;
    car->m_pDriver = ped;
    ped->m_nVehicleDoor = 15;
    ped->SetPedFlag(PEDFLAG_C3);
    Play(ped, CLIP_CAR_GETIN_LHS);
    ped->PlaceInVehicleSeat();
    const CVector door = CPed::GetDoorPosition(car, 15);
    EXPECT_NEAR((ped->matrix.GetPosition() - door).Magnitude(), 0.0f, 1e-4f);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_C3));
    ped->PlaceInVehicleSeat();
    EXPECT_NEAR(ped->matrix.GetPosition().x, 9.5f, 1e-4f) << "seated from the next frame";

    // C3 without a getting-in clip seats the ped.
    CPed* other = Civilian();
    other->Watch(other->m_pVehicle, static_cast<CVehicle*>(car));
    car->m_apPassengers[0] = other;
    other->SetPedFlag(PEDFLAG_C3);
    other->PlaceInVehicleSeat();
    EXPECT_NEAR(other->matrix.GetPosition().x, 10.5f, 1e-4f);
    car->m_pDriver = nullptr;
    car->m_apPassengers[0] = nullptr;
}

// The objective picks the seat, and a full car or another objective leaves the ped without one.
// The car starts abandoned, with its engine off and on ambulance duty, so that each change made by
// taking it over can be told from a car left alone.
TEST_F(PedQueriesTest, AWarpSeatsAPedAtOnceByItsObjective)
{
    struct Case
    {
        const char* what;
        int32_t objective;
        int32_t takenSeats;  // passenger seats 0.. already taken
        bool driver;
        int32_t seat;  // -1 none
    } cases[] = {
        {"as the driver", OBJ_ENTER_VEHICLE_AS_DRIVER, 0, true, -1},
        {"as a passenger", OBJ_ENTER_VEHICLE_AS_PASSENGER, 1, false, 1},
        {"into a full car", OBJ_ENTER_VEHICLE_AS_PASSENGER, 4, false, -1},
        {"with another objective", OBJ_NONE, 0, false, -1},
    };
    for (const Case& c : cases) {
        CCar* car = SeatCar();
        car->status = STATUS_ABANDONED;  // standing without a driver
        car->audioEntity = 77;
        car->m_bEngineOn = false;
        car->m_bAmbulanceOnDuty = true;
        CTraffic::ambulancesOnDuty = 1;
        std::vector<CPed*> sitting;
        for (int32_t i = 0; i < c.takenSeats; i++) {
            sitting.push_back(Civilian());
            car->m_apPassengers[i] = sitting.back();
        }
        // The count is kept apart from the seat pointers, so it has to be set to match the seats
        // filled by hand.
        car->m_nPassengerCount = static_cast<uint8_t>(c.takenSeats);
        CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.04f));
        CWorld::AddEntity(ped);
        ped->m_nObjective = c.objective;
        // Earlier cases and the setting up of this one may have recorded events, and the count
        // below must cover the warp alone.
        gLinks.events.clear();
        ped->WarpIntoVehicle(car);

        // This first group holds in all four cases. Even a ped that found no seat ends up in the
        // driving state, without collision and linked to the car, so these fields do not tell
        // whether it is seated.
        EXPECT_EQ(ped->m_nPedState, PED_DRIVING) << c.what;
        EXPECT_EQ(ped->m_bInVehicle, 1) << c.what;
        EXPECT_EQ(ped->m_pVehicle, car) << c.what;
        EXPECT_EQ(ped->m_pObjectiveVehicle, car) << c.what;
        EXPECT_FALSE(ped->flags.usesCollision) << c.what;
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_I2)) << c.what;
        EXPECT_EQ(car->m_pDriver == ped, c.driver) << c.what;
        const bool seated = c.driver || c.seat >= 0;
        if (c.seat >= 0) {
            EXPECT_EQ(car->m_apPassengers[c.seat], ped) << c.what;
            // With seat 0 taken the ped gets seat 1 and the count goes from 1 to 2. In the full
            // car it stays at 4.
            EXPECT_EQ(car->m_nPassengerCount, c.takenSeats + 1) << c.what << ": counted";
        } else {
            EXPECT_EQ(car->m_nPassengerCount, c.takenSeats) << c.what;
        }
        // Only a seated ped goes on: the car taken over, the ped moved to it, the engine on.
        EXPECT_EQ(car->status, seated ? STATUS_PHYSICS : STATUS_ABANDONED) << c.what;
        // The warp puts the ped at the car's own position, x = 10.0, and not yet at a seat, which
        // would be 9.5 or 10.5. PlaceInVehicleSeat does that part, and the flag C3 checked below
        // is one it reads.
        EXPECT_EQ(ped->matrix.GetPosition().x, seated ? 10.0f : 0.0f) << c.what;
        EXPECT_EQ(car->m_bEngineOn, seated) << c.what;
        EXPECT_EQ(gLinks.Count(16), seated ? 1 : 0) << c.what;
        EXPECT_EQ(car->m_bAmbulanceOnDuty, !seated) << c.what;
        EXPECT_EQ(CTraffic::ambulancesOnDuty, seated ? 0 : 1) << c.what;
        if (seated) {
            ASSERT_NE(ped->m_pActionClip, nullptr) << c.what;
            EXPECT_EQ(ped->m_pActionClip->animId, CLIP_CAR_SIT) << c.what;
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_C3)) << c.what;
        }
        // The seats are emptied and the ped taken out of the car and the world, so nothing of this
        // case is left to the next.
        car->m_pDriver = nullptr;
        for (CPed*& passenger : car->m_apPassengers)
            passenger = nullptr;
        ped->m_bInVehicle = 0;
        CWorld::RemoveEntity(ped);
    }
}

// The player takes a car over differently from other peds: the car's status becomes the player's,
// the entry is reported and a gun for use in the car replaces the current one. The boat part uses
// an ordinary ped, whose vehicle gets the physics status instead.
TEST_F(PedQueriesTest, TheWarpedPlayerDrivesKeepsTheCarAndTakesTheUziOutButNotInABoat)
{
    LoadUziModel();
    CCar* car = SeatCar();
    // This flag marks the low car, and it is what turns the sitting clip from CLIP_CAR_SIT into
    // CLIP_CAR_LSIT.
    car->m_bHandlingFlag80 = true;
    CPlayerPed* player = Player();
    player->GiveWeapon(WEAPONTYPE_COLT45, 20);
    player->GiveWeapon(WEAPONTYPE_UZI, 60);
    player->m_nCurrentWeaponSlot = WEAPONTYPE_COLT45;
    player->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    int entered = 0;
    // The link's lambda captures nothing, so it reaches the local counter through a static
    // pointer, which needs no capture.
    static int* gEntered = nullptr;
    gEntered = &entered;
    // Starting from a copy of the links now in use keeps the recording ones and replaces a single
    // entry.
    CPedLinks links = CPed::GetLinks();
    links.notePlayerEnteredVehicle = [] { ++*gEntered; };
    CPed::SetLinks(links);
    player->WarpIntoVehicle(car);
    EXPECT_EQ(car->status, STATUS_PLAYER);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(CTraffic::IsKeptVehicle(car));
    EXPECT_EQ(player->m_nCurrentWeaponSlot, WEAPONTYPE_UZI);
    EXPECT_EQ(player->m_nPendingWeapon, WEAPONTYPE_COLT45) << "given back after the car";
    EXPECT_EQ(HandAtomics(player), 1);
    ASSERT_NE(player->m_pActionClip, nullptr);
    EXPECT_EQ(player->m_pActionClip->animId, CLIP_CAR_LSIT) << "a low car";
    car->m_pDriver = nullptr;

    // In a boat the hands are on the wheel.
    CCar* boat = SeatCar(CVector(30.0f, 0.0f, 0.0f));
    // The object is still a CCar; its kind field alone makes the warp treat it as a boat.
    boat->m_nVehicleKind = VEHICLE_KIND_BOAT;
    CPed* skipper = Civilian();
    skipper->GiveWeapon(WEAPONTYPE_UZI, 60);
    skipper->SetCurrentWeapon(WEAPONTYPE_UZI);
    // The hand must hold the Uzi before the warp, or finding it empty afterwards would prove
    // nothing.
    ASSERT_EQ(HandAtomics(skipper), 1);
    skipper->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    skipper->WarpIntoVehicle(boat);
    ASSERT_NE(skipper->m_pActionClip, nullptr);
    EXPECT_EQ(skipper->m_pActionClip->animId, CLIP_DRIVE_BOAT);
    EXPECT_EQ(HandAtomics(skipper), 0);
    EXPECT_EQ(boat->status, STATUS_PHYSICS);
    boat->m_pDriver = nullptr;
    player->m_bInVehicle = 0;
    skipper->m_bInVehicle = 0;
}

// Whether a ped is waited for depends on three things: it is among the driver's nearby peds, its
// objective is to get into the same vehicle as a passenger, and it shares the driver's ped type.
// The stranger differs from the friend in type alone, and it stands first in the list so that the
// search has to go on past it.
TEST_F(PedQueriesTest, ADriverWaitsForAFriendGettingInCheckingOnceASecond)
{
    CCar* car = SeatCar();
    CPed* driver = Civilian();
    driver->m_nPedState = PED_DRIVING;
    driver->Watch(driver->m_pObjectiveVehicle, static_cast<CVehicle*>(car));
    CPed* friendPed = Civilian();
    friendPed->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    friendPed->Watch(friendPed->m_pObjectiveVehicle, static_cast<CVehicle*>(car));
    CPed* stranger = Civilian();
    stranger->m_nPedType = PEDTYPE_CIVFEMALE;
    stranger->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    stranger->Watch(stranger->m_pObjectiveVehicle, static_cast<CVehicle*>(car));
    driver->m_apNearbyPeds[0] = stranger;
    driver->m_apNearbyPeds[1] = friendPed;
    driver->m_nNearbyPedCount = 2;

    EXPECT_FALSE(driver->IsDoneWaitingForPassengers());
    // Finding the friend on its way puts off the next check by a second. Until the time is past
    // this value the answer stays no without looking again: at kNow + 1000 it is still no, at kNow
    // + 1001 the peds are looked at afresh.
    EXPECT_EQ(driver->m_nLookTimer, kNow + 1000);
    friendPed->m_nObjective = OBJ_NONE;  // in its seat
    CTimer::timeInMilliseconds = kNow + 1000;
    EXPECT_FALSE(driver->IsDoneWaitingForPassengers()) << "not before the second has passed";
    CTimer::timeInMilliseconds = kNow + 1001;
    // The stranger is still nearby and still has its objective, so this yes comes from its type.
    EXPECT_TRUE(driver->IsDoneWaitingForPassengers()) << "a stranger is not waited for";
    driver->m_nPedState = PED_IDLE;
    EXPECT_FALSE(driver->IsDoneWaitingForPassengers()) << "not seated";
}

// ---- the radio -----------------------------------------------------------------------------------

TEST_F(PedQueriesTest, EachDriverModelHasItsTasteRow)
{
    // The index in this list is the row number expected for the models in it. Row 0 is left empty
    // because it is the answer for a model that no row names.
    const std::vector<std::vector<int32_t>> rows = {
        {},
        {10, 11, 55, 56, 73, 74},
        {39, 44, 52, 64, 82},
        {7, 36, 40, 57, 65, 66, 68, 71},
        {12, 13, 16, 17, 46, 48, 61, 78},
        {14, 15, 20, 21, 25, 63, 67, 72},
        {32, 50, 76, 81},
        {43, 54, 79},
        {45, 47, 49, 51, 59, 60, 62, 77, 80},
        {8, 9, 30, 35, 37, 38, 53, 58, 70},
    };
    std::set<int32_t> listed;
    for (size_t row = 1; row < rows.size(); row++) {
        for (int32_t model : rows[row]) {
            EXPECT_EQ(CPed::GetRadioTasteRow(model), static_cast<int32_t>(row)) << model;
            listed.insert(model);
        }
    }
    // The range runs past both ends of the listed models, 7 to 82, and includes -1, so a model
    // outside the table must give row 0 and not read beyond it.
    for (int32_t model = -1; model < 120; model++) {
        if (!listed.count(model)) {
            EXPECT_EQ(CPed::GetRadioTasteRow(model), 0) << model;
        }
    }
}

// A station within the driver's taste is left alone, and one outside it is replaced by a draw from
// the row. Only a driver that is not a player does this: the later steps use a passenger of the
// same model, then the same driver with a player's type.
TEST_F(PedQueriesTest, ADriverKeepsAStationOfItsTasteAndRetunesAnyOther)
{
    CCar* car = SeatCar();
    CPed* driver = Civilian();
    driver->modelIndex = 45;  // taste row 8: stations 1, 4, 7, 8
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(car));
    car->m_pDriver = driver;

    car->m_nRadioStation = 4;
    driver->ChooseRadioStation();
    EXPECT_EQ(car->m_nRadioStation, 4);

    std::set<int32_t> tuned;
    // A fixed seed makes the draws the same in each run, so the set of stations found cannot
    // change by chance.
    SeedRandomNumber(7);
    for (int i = 0; i < 200; i++) {
        // Station 2 is outside the row and is put back each time; otherwise the first retuning
        // would be kept and no further draw would be made.
        car->m_nRadioStation = 2;
        driver->ChooseRadioStation();
        tuned.insert(car->m_nRadioStation);
    }
    // Comparing whole sets checks both directions: each station of the row turns up within the 200
    // draws, and none from outside it does.
    EXPECT_EQ(tuned, (std::set<int32_t>{1, 4, 7, 8})) << "every station of the row, never the player's music";

    // A passenger and the player tune nothing.
    car->m_nRadioStation = 2;
    CPed* passenger = Civilian();
    passenger->modelIndex = 45;
    passenger->Watch(passenger->m_pVehicle, static_cast<CVehicle*>(car));
    passenger->ChooseRadioStation();
    driver->m_nPedType = PEDTYPE_PLAYER1;
    driver->ChooseRadioStation();
    EXPECT_EQ(car->m_nRadioStation, 2);
    car->m_pDriver = nullptr;
}

// The chance is measured by counting over many draws from a fixed seed. Station 9 stands for the
// player's own music, and it can replace even a station the driver likes.
TEST_F(PedQueriesTest, WithThePlayersOwnMusicADriverPutsItOnOneTimeInSixteen)
{
    gUserMusic = true;
    CCar* car = SeatCar();
    CPed* driver = Civilian();
    driver->modelIndex = 45;
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(car));
    car->m_pDriver = driver;
    SeedRandomNumber(11);
    int music = 0;
    // One in sixteen of 3200 is 200, so the count must lie between 140 and 260. The usual spread
    // is about 14 either way, which leaves the bounds more than four times that far off.
    constexpr int kTries = 3200;
    for (int i = 0; i < kTries; i++) {
        car->m_nRadioStation = 4;  // of its taste: only the first draw can change it
        driver->ChooseRadioStation();
        if (car->m_nRadioStation == 9)
            music++;
        else
            EXPECT_EQ(car->m_nRadioStation, 4);
    }
    EXPECT_GT(music, kTries / 16 - 60);
    EXPECT_LT(music, kTries / 16 + 60);
    car->m_pDriver = nullptr;
}

}  // namespace
