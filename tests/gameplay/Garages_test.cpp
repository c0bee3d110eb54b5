// The garage table, the door search and placing, the box tests and the frame's results.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/GarageWorld.h"
#include "world/World.h"

namespace test {
namespace {

// The test garage: 6 by 10 by 4, its centre (13, 15); its doors stand on its south and north faces.
const CVector kLow(10.0f, 10.0f, 0.0f);
const CVector kHigh(16.0f, 20.0f, 4.0f);
// Each door stands 0.1 outside its face and 5.1 from the centre, so neither is the nearer one.
const CVector kSouthDoor(13.0f, 9.9f, 0.0f);
const CVector kNorthDoor(13.0f, 20.1f, 0.0f);

// Adds nothing to GarageWorld; the separate type gives these tests their own suite name.
class GarageTable : public GarageWorld
{};

// The fixture has already initialised the garages, so the first half reads what Init left behind.
// The second half shuts down and looks at the same recorded audio entity again.
TEST_F(GarageTable, InitAddsTheCrusherAndTheAudioEntityShutdownReleasesIt)
{
    ASSERT_EQ(CGarages::numGarages, 1);
    const CGarage& crusher = CGarages::garages[0];
    EXPECT_EQ(crusher.kind, GarageKind::Crusher);
    EXPECT_EQ(crusher.doorState, GarageDoorState::Open);
    EXPECT_FLOAT_EQ(crusher.doorPosition, CGarage::kCrusherArmUp);
    EXPECT_EQ(crusher.x1, 1135.5f);
    EXPECT_EQ(crusher.x2, 1149.5f);
    EXPECT_EQ(crusher.y1, 57.0f);
    EXPECT_EQ(crusher.y2, 63.7f);
    EXPECT_EQ(crusher.z1, -1.0f);
    EXPECT_EQ(crusher.z2, 3.5f);
    EXPECT_EQ(CGarages::lastCrushedCar, -1);
    // An ASSERT, because the lines below index the recorded list.
    ASSERT_EQ(gGarageCalls.entities.size(), 1u);
    EXPECT_EQ(gGarageCalls.entities[0].type, 10);
    EXPECT_TRUE(gGarageCalls.entities[0].active);
    // Zero is a real handle here, that of the first entity, so having no entity is marked by
    // kNoAudioEntity and not by zero.
    EXPECT_EQ(CGarages::audioEntity, 0);

    CGarages::Shutdown();
    EXPECT_TRUE(gGarageCalls.entities[0].destroyed);
    EXPECT_EQ(CGarages::audioEntity, CGarages::kNoAudioEntity);
    EXPECT_EQ(CGarages::numGarages, 0);
    // With the count back at zero even index 0 is refused, although the static table still has
    // storage there.
    EXPECT_EQ(CGarages::GetGarage(0), nullptr);
}

TEST_F(GarageTable, ThirtyThirdGarageAndBadIndicesChangeNothing)
{
    // Starts at 1 because the crusher holds index 0. The 31 garages added here fill the table of
    // 32, and each call must return the next index.
    for (int32_t i = 1; i < CGarages::kMaxGarages; i++)
        EXPECT_EQ(CGarages::AddGarage(100.0f * i, 0, 0, 100.0f * i + 5, 5, 3, GarageKind::Idle6, 0), i);
    // A copy and not a reference, so that the refused garage can be checked against the record as
    // it was.
    const CGarage last = CGarages::garages[31];
    EXPECT_EQ(CGarages::AddGarage(0, 0, 0, 5, 5, 3, GarageKind::Respray, 0), -1);
    EXPECT_EQ(CGarages::numGarages, 32);
    EXPECT_EQ(CGarages::garages[31].kind, last.kind);
    EXPECT_EQ(CGarages::garages[31].x1, last.x1);

    // A script's index is checked against the table and a used record.
    for (int32_t index : {-1, 32, 1000, -32768})
        EXPECT_EQ(CGarages::GetGarage(index), nullptr) << index;
    // These three calls return nothing; with indices outside the table they must leave it alone.
    CGarages::ChangeGarageType(32, GarageKind::Respray, 0);
    CGarages::ChangeGarageType(-1, GarageKind::Respray, 0);
    CGarages::ActivateGarage(40);

    CGarage& garage = CGarages::garages[5];
    garage.doorState = GarageDoorState::Opening;
    garage.doorPosition = 1.25f;
    // Changing the type replaces kind and target and sets the door state anew, here from Opening
    // to Closed. The door position is left at 1.25, so the door does not jump.
    CGarages::ChangeGarageType(5, GarageKind::ExportList2, 77);
    EXPECT_EQ(garage.kind, GarageKind::ExportList2);
    EXPECT_EQ(garage.targetModel, 77);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    EXPECT_EQ(garage.doorPosition, 1.25f);
    // 22 is one past the last valid kind, 21. The call is refused and the earlier kind stays.
    CGarages::ChangeGarageType(5, static_cast<GarageKind>(22), 0);
    EXPECT_EQ(garage.kind, GarageKind::ExportList2);
}

TEST_F(GarageTable, KindsRefusedAndFreeRecordsAreNotGarages)
{
    EXPECT_EQ(CGarages::AddGarage(0, 0, 0, 5, 5, 3, GarageKind::None, 0), -1);
    EXPECT_EQ(CGarages::AddGarage(0, 0, 0, 5, 5, 3, static_cast<GarageKind>(22), 0), -1);
    EXPECT_EQ(CGarages::numGarages, 1);
    // Index 1 is inside the table but no garage was added there, so a free record is answered like
    // a bad index.
    EXPECT_EQ(CGarages::GetGarage(1), nullptr);
}

// Builds the expected result for each kind from its number, then makes the garage twice in the
// same box, first with a door on the south face and then without one.
TEST_F(GarageTable, StartStateOfEveryKindWithAndWithoutADoor)
{
    struct Case
    {
        GarageKind kind;
        GarageDoorState state;
        bool open;
    };
    std::vector<Case> cases;
    for (int32_t k = 1; k <= 21; k++) {
        const auto kind = static_cast<GarageKind>(k);
        // Kinds 2 to 5 start with the door fully up. Kind 13, the crusher, starts in the Open
        // state too, but its position is the raised arm and not the door's travel, so open stays
        // false for it.
        const bool shop = k >= 2 && k <= 5;
        cases.push_back({kind, shop || k == 13 ? GarageDoorState::Open : GarageDoorState::Closed, shop});
    }
    for (const Case& c : cases) {
        // Starts each round with a fresh table. Two garages for each of 21 kinds plus the crusher
        // would be 43, more than the 32 that fit.
        CGarages::Init();
        CEntity* door = Door(kSouthDoor);
        CGarage& withDoor = Garage(kLow, kHigh, c.kind);
        const float arm = c.kind == GarageKind::Crusher ? CGarage::kCrusherArmUp : 0.0f;
        EXPECT_EQ(withDoor.doorState, c.state) << int(c.kind);
        EXPECT_FLOAT_EQ(withDoor.doorTravel, kDoorTravel) << int(c.kind);
        EXPECT_FLOAT_EQ(withDoor.doorPosition, c.open ? kDoorTravel : arm) << int(c.kind);
        // The crusher's position turns an arm and does not lift a door, so the height of the door
        // is not compared for it.
        if (c.kind != GarageKind::Crusher) {
            EXPECT_FLOAT_EQ(door->matrix.position.z, c.open ? kDoorTravel : 0.0f) << int(c.kind);
        }
        // The door has to go before the second garage is made, or the search would find it again.
        CWorld::RemoveEntity(door);
        delete door;

        CGarage& bare = Garage(kLow, kHigh, c.kind);
        EXPECT_EQ(bare.door1, nullptr);
        // Without a door the travel falls back to a fixed value, so a shop without a door still
        // starts at the end of its travel.
        EXPECT_EQ(bare.doorTravel, CGarage::kNoDoorTravel) << int(c.kind);
        EXPECT_FLOAT_EQ(bare.doorPosition, c.open ? CGarage::kNoDoorTravel : arm) << int(c.kind);
    }
}

TEST_F(GarageTable, BoxIsOrderedAndTheDoorsBaseIsTheFirstHeightGiven)
{
    // The corners come in the wrong order on each axis. The box is sorted, so z runs from 1 to 6,
    // but the base of the doors keeps the first height passed, 6.
    CGarage& garage = Garage(CVector(16, 20, 6), CVector(10, 10, 1), GarageKind::Idle6);
    EXPECT_EQ(garage.x1, 10.0f);
    EXPECT_EQ(garage.x2, 16.0f);
    EXPECT_EQ(garage.y1, 10.0f);
    EXPECT_EQ(garage.y2, 20.0f);
    EXPECT_EQ(garage.z1, 1.0f);
    EXPECT_EQ(garage.z2, 6.0f);
    EXPECT_EQ(garage.door1BaseZ, 6.0f);
    EXPECT_EQ(garage.door2BaseZ, 6.0f);

    // A door's own height and place replace them.
    Door(CVector(13.0f, 9.9f, 0.5f));
    // The same box, now with a door in reach: the base is the door's own height of 0.5 and not 6.
    CGarage& withDoor = Garage(CVector(16, 20, 6), CVector(10, 10, 1), GarageKind::Idle6);
    EXPECT_EQ(withDoor.door1BaseZ, 0.5f);
    EXPECT_EQ(withDoor.door1X, 13.0f);
    EXPECT_FLOAT_EQ(withDoor.door1Y, 9.9f);
}

// The travel is taken from the collision model of the door. A model without one, or index -1,
// gives the travel used for garages that have no door.
TEST_F(GarageTable, DoorModelsWithoutACollisionModelTravelAsNoDoor)
{
    EXPECT_FLOAT_EQ(CGarages::GetDoorModelHeight(kDoorModel), kDoorTravel);
    EXPECT_EQ(CGarages::GetDoorModelHeight(kBareDoorModel), CGarage::kNoDoorTravel);
    EXPECT_EQ(CGarages::GetDoorModelHeight(-1), CGarage::kNoDoorTravel);
    Door(kSouthDoor, kBareDoorModel);
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Respray);
    // The door is attached all the same, so the fallback travel below comes from its model and not
    // from a missing door.
    ASSERT_NE(garage.door1, nullptr);
    EXPECT_EQ(garage.doorTravel, CGarage::kNoDoorTravel);

    EXPECT_TRUE(CGarages::IsGarageDoorModel(kDoorModel));
    EXPECT_TRUE(CGarages::IsGarageDoorModel(kBareDoorModel));
    EXPECT_TRUE(CGarages::IsGarageDoorModel(kCrusherArmModel));
    EXPECT_TRUE(CGarages::IsGarageDoorModel(kCrusherTopModel));
    EXPECT_FALSE(CGarages::IsGarageDoorModel(kCrateModel));
    EXPECT_FALSE(CGarages::IsGarageDoorModel(-1));  // every name not found is -1
}

// ---- the door search -------------------------------------------------------------------------------------

class GarageDoors : public GarageWorld
{};

// Lets the search settle which doors a garage keeps. Distance is measured to the centre (13, 15):
// the door at (13, 9.9) is 5.1 away and the one at (13, 7) is 8, so 5.1 wins whichever was made
// first. In the last case the squared distances are 4 + 26.01 = 30.01 and 6.25 + 26.01 = 32.26.
TEST_F(GarageDoors, OppositeSidesKeepBothSameSideKeepsTheNearer)
{
    struct Case
    {
        const char* name;
        CVector first, second;
        int nearer;  // 1 or 2: the door kept as door 1; 0 both kept
    };
    const Case cases[] = {
        {"opposite sides", kSouthDoor, kNorthDoor, 0},
        {"same side, nearer made first", kSouthDoor, CVector(13.0f, 7.0f, 0.0f), 1},
        {"same side, nearer made second", CVector(13.0f, 7.0f, 0.0f), kSouthDoor, 2},
        {"side by side on one face", CVector(11.0f, 9.9f, 0.0f), CVector(15.5f, 9.9f, 0.0f), 1},
    };
    for (const Case& c : cases) {
        CGarages::Init();
        CEntity* first = Door(c.first);
        // The second door is made as a dummy, so door1IsDummy has to follow whichever door is
        // kept.
        CEntity* second = Door(c.second, kOtherDoorModel, true);
        const CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
        if (c.nearer == 0) {
            // Which of the two becomes door 1 depends on the order of the search, so both
            // arrangements pass.
            EXPECT_TRUE((garage.door1 == first && garage.door2 == second) ||
                        (garage.door1 == second && garage.door2 == first))
                << c.name;
        } else {
            EXPECT_EQ(garage.door1, c.nearer == 1 ? first : second) << c.name;
            EXPECT_EQ(garage.door1IsDummy, c.nearer == 1 ? 0 : 1) << c.name;
            EXPECT_EQ(garage.door2, nullptr) << c.name;
        }
        // The next case searches the same place, so both doors must be gone by then.
        for (CEntity* door : {first, second}) {
            CWorld::RemoveEntity(door);
            delete door;
        }
    }
}

TEST_F(GarageDoors, OnlyDoorModelsWithin20OfTheCentreAreTaken)
{
    Door(CVector(13.0f, 15.0f + 20.5f, 0.0f));  // too far north, though in a sector the box covers
    // Stands exactly where a south door would, but its model is not a door model.
    Door(CVector(13.0f, 9.9f, 0.0f), kCrateModel);
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    EXPECT_EQ(garage.door1, nullptr);
    EXPECT_EQ(garage.door2, nullptr);
    // With no door attached the distance is a fixed value whatever the point asked about.
    EXPECT_EQ(garage.DistanceSquaredToDoors(0, 0), CGarage::kNoDoorsDistance);

    // 19.5 from the centre, just within the limit, while the first door at 20.5 is still in the
    // world and still refused.
    CEntity* near = Door(CVector(13.0f, 15.0f + 19.5f, 0.0f));
    // Passing true searches again at once instead of waiting for the garage to notice a change.
    garage.CheckDoorObjects(true);
    EXPECT_EQ(garage.door1, near);
}

// Both parts stand on the south side, where ordinary doors would leave only the nearer one. The
// top is also nearer, 6 from the centre against 7, and was made first, yet the arm becomes door 1,
// so the model decides the place.
TEST_F(GarageDoors, CrusherPartsTakeTheirOwnDoorsOnAnySide)
{
    CEntity* top = Door(CVector(13.0f, 9.0f, 0.0f), kCrusherTopModel);
    CEntity* arm = Door(CVector(13.0f, 8.0f, 0.0f), kCrusherArmModel);
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Crusher);
    EXPECT_EQ(garage.door1, arm);
    EXPECT_EQ(garage.door2, top);
}

TEST_F(GarageDoors, ADoorInTheListsOfTwoSectorsIsTakenOnce)
{
    // The box reaches over the line between two sectors (x 40) and the door, at the box's
    // centre, lies in both sectors' lists.
    CEntity* door = Door(CVector(40.0f, 15.0f, 0.0f));
    const CGarage& garage = Garage(CVector(36, 10, 0), CVector(44, 20, 4), GarageKind::Idle6);
    EXPECT_EQ(garage.door1, door);
    // Without a check for the door already held, its second appearance in the lists could be taken
    // for another door.
    EXPECT_EQ(garage.door2, nullptr);
}

// A garage holds a door object that others may delete, so each update has to find out whether it
// is still the same one. The test covers a slot left free and a slot filled by something else.
TEST_F(GarageDoors, AGoneOrReusedDoorSlotIsSearchedAgain)
{
    CEntity* door = Door(kSouthDoor);
    CEntity* other = Door(CVector(13.0f, 7.0f, 0.0f), kOtherDoorModel);
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    // The other door stands on the same side and is farther off, 8 against 5.1, so only the first
    // is attached.
    ASSERT_EQ(garage.door1, door);
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    const int32_t slot = pool->GetIndex(static_cast<CObject*>(door));

    // Its slot free: the next door update finds the other door.
    CWorld::RemoveEntity(door);
    delete door;
    garage.UpdateDoorObjects();
    EXPECT_EQ(garage.door1, other);

    // Its slot taken by a crate of another generation: the crate is not read as the door.
    garage.CheckDoorObjects(true);
    CWorld::RemoveEntity(other);
    // The slot has to be read while the object still exists.
    const int32_t otherSlot = pool->GetIndex(static_cast<CObject*>(other));
    delete other;
    std::vector<CObject*> crates;
    CObject* reused = nullptr;
    // Makes crates until one lands in the freed slot. Each is kept alive, so the next has to take
    // a different slot, and the pool's size bounds the loop.
    for (int i = 0; i < CPools::kObjects && !reused; i++) {
        auto* crate = new CObject();
        crates.push_back(crate);
        if (pool->GetIndex(crate) == otherSlot)
            reused = crate;
    }
    // Without a crate in that slot the rest would only repeat the case of a free slot.
    ASSERT_NE(reused, nullptr);
    reused->AssignModelOnly(kCrateModel);
    CEntity* third = Door(kNorthDoor);
    garage.UpdateDoorObjects();
    // The door on the north face is the only one left in the world, so reaching it shows that the
    // garage dropped the reused slot and searched again.
    EXPECT_EQ(garage.door1, third);
    EXPECT_EQ(garage.door2, nullptr);
    // The crate in the reused slot is in this list too and is deleted here with the others.
    for (CObject* crate : crates)
        delete crate;
    (void)slot;
}

// A garage that found no door when it was made does not go on searching at each update. Setting
// the byte asks for one search, and the update clears it again.
TEST_F(GarageDoors, FindDoorsAgainByteForcesOneSearch)
{
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    CEntity* door = Door(kSouthDoor);
    garage.UpdateDoorObjects();
    EXPECT_EQ(garage.door1, nullptr);
    garage.findDoorsAgain = 1;
    garage.UpdateDoorObjects();
    EXPECT_EQ(garage.door1, door);
    EXPECT_EQ(garage.findDoorsAgain, 0);
}

// Follows one door through lifting, tilting and shaking. Each part sets doorPosition by hand and
// then calls UpdateDoorObjects, because the position alone does not move the door.
TEST_F(GarageDoors, DoorsArePlacedTiltedAndShaken)
{
    CEntity* door = Door(CVector(13.0f, 9.9f, 0.5f));
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    garage.doorPosition = 1.5f;
    garage.UpdateDoorObjects();
    // The door's own base of 0.5 plus the position of 1.5.
    EXPECT_FLOAT_EQ(door->matrix.position.z, 2.0f);
    EXPECT_FLOAT_EQ(door->matrix.GetUp().z, 1.0f);

    // Rotating doors turn up about their forward axis: fully open, the door lies flat.
    garage.rotatingDoor = 1;
    garage.doorPosition = kDoorTravel;
    garage.UpdateDoorObjects();
    // After a quarter turn up points along x and right along z, while forward, the axis of the
    // turn, stays on y.
    EXPECT_NEAR(door->matrix.GetUp().x, 1.0f, 1e-6f);
    EXPECT_NEAR(door->matrix.GetUp().z, 0.0f, 1e-6f);
    EXPECT_NEAR(door->matrix.GetForward().y, 1.0f, 1e-6f);
    EXPECT_NEAR(door->matrix.GetRight().z, 1.0f, 1e-6f);
    garage.doorPosition = kDoorTravel * 0.5f;
    garage.UpdateDoorObjects();
    // The angle grows in step with the position: half the travel gives half of 90 degrees, and cos
    // 45 is about 0.707.
    EXPECT_NEAR(door->matrix.GetUp().z, std::cos(0.25f * 3.14159265f), 1e-5f);

    // Shaking moves only what is drawn.
    const CVector before = door->matrix.position;
    garage.ShakeCrusherArm(0.02f, -0.01f);
    EXPECT_EQ(door->matrix.position.x, before.x);
    EXPECT_EQ(door->matrix.position.y, before.y);
}

TEST_F(GarageDoors, CrusherArmTurnsAboutX)
{
    CEntity* arm = Door(CVector(13.0f, 9.0f, 1.0f), kCrusherArmModel);
    // The garage starts with its arm raised and places it while being made, so the next check
    // needs no update.
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Crusher);
    // Up: 2 pi less pi/2, the arm's forward axis turned to -z.
    EXPECT_NEAR(arm->matrix.GetForward().z, -1.0f, 1e-5f);
    // At position 0 the arm has no turn left, so its forward axis is back on y.
    garage.doorPosition = 0.0f;
    garage.UpdateCrusherArm();
    EXPECT_NEAR(arm->matrix.GetForward().y, 1.0f, 1e-5f);
    // The position only turns the arm; the height stays at the arm's base.
    EXPECT_FLOAT_EQ(arm->matrix.position.z, 1.0f);
}

// A shop starts with its door raised and is then set to rotate, so both the height and the tilt
// have to be undone.
TEST_F(GarageDoors, RestoreDoorPositionsPutsDoorsBackAtTheirBase)
{
    CEntity* door = Door(CVector(13.0f, 9.9f, 0.5f));
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Respray);
    ASSERT_FLOAT_EQ(door->matrix.position.z, 0.5f + kDoorTravel);
    garage.rotatingDoor = 1;
    garage.UpdateDoorObjects();
    CGarages::RestoreDoorPositions();
    EXPECT_FLOAT_EQ(door->matrix.position.z, 0.5f);
    // An object also keeps a placement matrix, which has to come down with the drawn one.
    EXPECT_FLOAT_EQ(static_cast<CObject*>(door)->placementMatrix.position.z, 0.5f);
    EXPECT_NEAR(door->matrix.GetUp().z, 1.0f, 1e-6f);
}

// ---- the box tests ----------------------------------------------------------------------------------------

class GarageBox : public GarageWorld
{};

TEST_F(GarageBox, CarsAgainstTheBoxFaces)
{
    // The car's spheres (1.0) stand 1.2 ahead and behind its position along y.
    struct Case
    {
        const char* name;
        float y;
        bool inside3D, inside3DGrown, inside2D, outside2D, touching, straddling;
    };
    const Case cases[] = {
        {"in the middle", 15.0f, true, true, true, false, true, false},
        {"a sphere through the north face", 19.5f, true, true, false, false, true, false},
        {"centre on the face, front sphere beyond it", 20.0f, false, true, false, false, true, true},
        {"centre 0.5 out", 20.5f, false, true, false, false, true, true},
        {"centre 1.0 out, back sphere in", 21.0f, false, false, false, false, true, true},
        {"wholly out but within the bounding radius", 22.3f, false, false, false, true, false, false},
        {"far out", 30.0f, false, false, false, true, false, false},
    };
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    for (const Case& c : cases) {
        CCar* car = Car(CVector(13.0f, c.y, 0.0f));
        EXPECT_EQ(garage.IsEntityInside3D(car, 0.0f), c.inside3D) << c.name;
        // A margin of 1 moves the north face to 21. A car at 20.5 is then inside, while one at
        // 21.0 lies on the moved face and is out.
        EXPECT_EQ(garage.IsEntityInside3D(car, 1.0f), c.inside3DGrown) << c.name;
        EXPECT_EQ(garage.IsEntityInside2D(car), c.inside2D) << c.name;
        EXPECT_EQ(garage.IsEntityOutside2D(car, 0.0f), c.outside2D) << c.name;
        EXPECT_EQ(garage.IsEntityTouching3D(car), c.touching) << c.name;
        // Straddling needs a centre outside the box and a sphere in it, so the car at 19.5 does
        // not count even though it reaches through the face.
        EXPECT_EQ(garage.IsAnyCarStraddlingBox(), c.straddling) << c.name;
        EXPECT_EQ(garage.IsOtherCarTouching(nullptr), c.touching) << c.name;
        // The car passed in is the one left out, and no other car is in the world.
        EXPECT_FALSE(garage.IsOtherCarTouching(car)) << c.name;
        // The tests that look through the cars would also see this one in the next case.
        CWorld::RemoveEntity(car);
        delete car;
    }
}

TEST_F(GarageBox, SpheresFarOutsideAndCentresInside)
{
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    // The sphere 1.2 ahead of a car at 22.3 lies wholly 2.5 beyond the north face; at 20.5, 0.7.
    CCar* far = Car(CVector(13.0f, 22.3f, 0.0f));
    // The number is how far beyond the face a whole sphere must lie: 22.3 + 1.2 - 1.0 = 22.5,
    // which is 2.5 past the face at 20. So 2.4 is met and 2.6 is not.
    EXPECT_TRUE(garage.HasSphereFarOutside(far, 1.0f));
    EXPECT_TRUE(garage.HasSphereFarOutside(far, 2.4f));
    EXPECT_FALSE(garage.HasSphereFarOutside(far, 2.6f));
    // The box tests read the matrix, so moving the car this way is enough for them.
    far->matrix.position.y = 20.5f;
    EXPECT_FALSE(garage.HasSphereFarOutside(far, 1.0f));
    EXPECT_TRUE(garage.HasSphereFarOutside(far, 0.6f));
    // At 21.7 the back sphere reaches into the box but the centre is outside, so the car must not
    // be counted below.
    far->matrix.position.y = 21.7f;

    CCar* in = Car(CVector(13.0f, 15.0f, 1.0f));
    // x = 10 is exactly the lower face. The counts below show that this test leaves the face out,
    // unlike the point tests, which include lower bounds.
    CCar* onFace = Car(CVector(10.0f, 15.0f, 1.0f));
    EXPECT_EQ(garage.CountCarsWithCentreInside(nullptr), 1);
    EXPECT_EQ(garage.CountCarsWithCentreInside(in), 0);
    (void)onFace;
}

TEST_F(GarageBox, DistancesToTheBoxAndTheDoors)
{
    Door(kSouthDoor);
    Door(kNorthDoor);
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    EXPECT_EQ(garage.DistanceSquaredToBox(13.0f, 15.0f), 0.0f);
    // 3 short in x and 4 short in y, so 3 * 3 + 4 * 4 = 25. The results are squared distances, and
    // a point within the box gives 0.
    EXPECT_EQ(garage.DistanceSquaredToBox(7.0f, 6.0f), 9.0f + 16.0f);
    EXPECT_EQ(garage.DistanceSquaredToBox(13.0f, 22.0f), 4.0f);
    // 2 from the north door and 12.2 from the south one: the nearer door gives the result.
    EXPECT_NEAR(garage.DistanceSquaredToDoors(13.0f, 22.1f), 4.0f, 1e-4f);
    EXPECT_NEAR(garage.DistanceSquaredToDoors(14.0f, 9.9f), 1.0f, 1e-4f);
}

TEST_F(GarageBox, TheBoxEmptiesOfCarsAndPedsOnly)
{
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    // An object in the middle of the box is neither a car nor a ped, so the box still counts as
    // empty.
    Door(CVector(13.0f, 15.0f, 0.0f), kCrateModel);
    EXPECT_TRUE(garage.IsBoxEmpty());
    CPed* ped = Ped(CVector(13.0f, 15.0f, 1.0f));
    EXPECT_FALSE(garage.IsBoxEmpty());
    EXPECT_TRUE(garage.IsOtherPedTouching(nullptr));
    // The ped passed in is left out, as with the matching test for cars.
    EXPECT_FALSE(garage.IsOtherPedTouching(ped));
    CWorld::RemoveEntity(ped);
    delete ped;
    EXPECT_TRUE(garage.IsBoxEmpty());
    Car(CVector(13.0f, 15.0f, 0.0f));
    EXPECT_FALSE(garage.IsBoxEmpty());
}

// Being parked inside takes several things at once: a player seated in a car, the car in the box,
// nearly no speed, and no order to get out. After the first success the test breaks one of them at
// a time.
TEST_F(GarageBox, PlayerCarParkedInside)
{
    const CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    CCar* car = Car(CVector(13.0f, 15.0f, 0.0f));
    EXPECT_FALSE(garage.IsPlayerCarParkedInside());  // on foot
    EXPECT_TRUE(garage.IsPlayerOutside());
    Seat(car);
    EXPECT_TRUE(garage.IsPlayerCarParkedInside());
    EXPECT_FALSE(garage.IsPlayerOutside());

    struct Case
    {
        const char* name;
        CVector speed;
        bool parked;
    };
    // The speed is judged by its squared length over all axes. 0.005 gives 0.000025 and passes;
    // 0.011 gives 0.000121 and fails. The two components of 0.008 fail together because their
    // squares add up.
    const Case cases[] = {
        {"still", CVector(), true},
        {"creeping 0.005", CVector(0.005f, 0.0f, 0.0f), true},
        {"0.008 along x and y", CVector(0.008f, 0.008f, 0.0f), false},  // 0.000128 squared
        {"0.011 along x", CVector(0.011f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        car->moveSpeed = c.speed;
        EXPECT_EQ(garage.IsPlayerCarParkedInside(), c.parked) << c.name;
    }
    // Put back to rest, so that the objective alone makes the next check fail.
    car->moveSpeed = CVector();
    mPlayer->m_nObjective = OBJ_LEAVE_VEHICLE;
    EXPECT_FALSE(garage.IsPlayerCarParkedInside());
    mPlayer->m_nObjective = OBJ_NONE;
    car->matrix.position.y = 20.5f;
    EXPECT_FALSE(garage.IsPlayerCarParkedInside());
}

// Three cars stand at the box, and only the one on the south face may go: the north one belongs to
// a script and the middle one is wholly inside.
TEST_F(GarageBox, OneStraddlingCarGoesWithItsOccupants)
{
    CGarage& garage = Garage(kLow, kHigh, GarageKind::CarStore1);
    CCar* script = Car(CVector(13.0f, 21.0f, 0.0f));
    // This car straddles the north face and would qualify but for the flag.
    script->m_bScriptFlag0 = true;
    CCar* inside = Car(CVector(13.0f, 15.0f, 0.0f));
    // The front sphere, centred at 9 + 1.2 = 10.2, crosses the face at y = 10 while the car's
    // centre is outside.
    CCar* straddling = Car(CVector(13.0f, 9.0f, 0.0f));
    CPed* driver = Ped(straddling->matrix.position);
    driver->m_bInVehicle = 1;
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(straddling));
    driver->m_nPedState = PED_DRIVING;  // seated: a removable car
    straddling->m_pDriver = driver;

    garage.RemoveOneStraddlingCar();
    EXPECT_FALSE(IsInPool(straddling));
    // Its driver goes with it: out of the seat and gone at the world's next update.
    EXPECT_TRUE(driver->flags.removeOnUpdate);
    EXPECT_EQ(driver->m_pVehicle, nullptr);
    EXPECT_TRUE(IsInPool(script));
    EXPECT_TRUE(IsInPool(inside));
    // Only the script's car still straddles, and a second call must leave it too.
    garage.RemoveOneStraddlingCar();
    EXPECT_TRUE(IsInPool(script));
}

// ---- the frame --------------------------------------------------------------------------------------------

class GarageFrame : public GarageWorld
{};

// Walks the player through the camera's cases, running one frame after each change because the
// result is worked out by the frame and then read.
TEST_F(GarageFrame, ThePlayerInAGarageIsTheCamerasGarage)
{
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);
    // The player has not yet been moved to the garage, so the first frame finds none.
    Frames(1);
    EXPECT_FALSE(CGarages::IsCameraInGarage());
    EXPECT_EQ(CGarages::GetPlayerGarage(), nullptr);

    Walk(CVector(9.8f, 15.0f, 1.0f));  // within the 0.25 margin
    Frames(1);
    EXPECT_TRUE(CGarages::IsCameraInGarage());
    EXPECT_EQ(CGarages::GetPlayerGarage(), &garage);
    garage.cameraOff = 1;
    Frames(1);
    EXPECT_FALSE(CGarages::IsCameraInGarage());
    garage.cameraOff = 0;

    // The vehicle of model 113 is followed in from 4.0 out.
    CCar* van = Car(CVector(13.0f, 21.0f, 0.0f), 113);
    Seat(van);
    Frames(1);
    EXPECT_TRUE(CGarages::IsCameraInGarage());
    EXPECT_EQ(CGarages::garageNearPlayerVehicle, &garage);
    // 4.1 past the north face at 20, just over the 4.0 allowed. At 21 the van was only 1.0 out.
    van->matrix.position.y = 24.1f;
    // The player's own position is moved along with the van by hand.
    mPlayer->matrix.position = van->matrix.position;
    Frames(1);
    EXPECT_FALSE(CGarages::IsCameraInGarage());
    EXPECT_EQ(CGarages::garageNearPlayerVehicle, nullptr);

    // The crusher takes no part.
    Walk(CVector(1140.0f, 60.0f, 1.0f));
    // The spot lies within the crusher's box, 1135.5 to 1149.5 by 57 to 63.7, so only the garage's
    // kind keeps the camera out.
    Unseat(CVector(1140.0f, 60.0f, 1.0f));
    Frames(1);
    EXPECT_FALSE(CGarages::IsCameraInGarage());
}

// Drives the frame counter by hand to reach a clean-up: it runs when the counter gets to 12 and
// again at 28. The cursor is moved on first and the garage it then names is cleaned, so setting it
// to 0 selects garage 1.
TEST_F(GarageFrame, CleanUpsTakeOneGarageEvery16thFrame)
{
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Idle6);  // index 1: the cursor's first
    CCar* wreck = Car(CVector(13.0f, 15.0f, 1.0f));
    wreck->status = STATUS_WRECKED;
    CCar* tipped = Car(CVector(11.5f, 15.0f, 1.0f));
    // Leaves an upward part of only 0.4, so the car counts as tipped over and goes with the wreck,
    // while the upright one stays.
    tipped->matrix.GetUp() = CVector(0.0f, -0.6f, 0.4f);
    CCar* sound = Car(CVector(14.5f, 15.0f, 1.0f));
    gGarageCalls.cameraPosition = CVector(500.0f, 500.0f, 0.0f);  // far: the far clean-up

    CTimer::frameCounter = 10;
    Frames(1, 20, true);  // 11
    // Frame 11 is not a clean-up frame, so even the wreck stays.
    EXPECT_TRUE(IsInPool(wreck));
    Frames(1, 20, true);  // 12
    EXPECT_EQ(CGarages::cleanUpCursor, 1);
    EXPECT_FALSE(IsInPool(wreck));
    EXPECT_FALSE(IsInPool(tipped));
    EXPECT_TRUE(IsInPool(sound));

    // Near the camera: a wreck touching the box goes only with the door shut, or reaching out
    // wholly beyond a face.
    gGarageCalls.cameraPosition = CVector(garage.x1 + 40.0f, garage.y1 - 40.0f, 0.0f);
    CCar* inWreck = Car(CVector(13.0f, 15.0f, 0.0f));
    inWreck->status = STATUS_WRECKED;
    // The front sphere starts at 21 + 1.2 - 1.0 = 21.2, wholly past the north face, while the back
    // one still touches the box.
    CCar* outWreck = Car(CVector(13.0f, 21.0f, 0.0f));
    outWreck->status = STATUS_WRECKED;
    garage.doorState = GarageDoorState::Opening;
    garage.inactive = 1;  // the door stays as it is
    CGarages::cleanUpCursor = 0;
    CTimer::frameCounter = 11;
    Frames(1, 20, true);
    EXPECT_TRUE(IsInPool(inWreck));
    EXPECT_FALSE(IsInPool(outWreck));
    garage.doorState = GarageDoorState::Closed;
    CGarages::cleanUpCursor = 0;
    // The next frame is 28, sixteen after the last clean-up. The cursor was set back so that the
    // same garage comes up again.
    CTimer::frameCounter = 27;
    Frames(1, 20, true);
    EXPECT_FALSE(IsInPool(inWreck));

    // The cursor comes round after 31.
    CGarages::cleanUpCursor = 31;
    CTimer::frameCounter = 11;
    Frames(1, 20, true);
    EXPECT_EQ(CGarages::cleanUpCursor, 0);
}

// The player sits in the garage's target car south of the box, which would open the door. The same
// scene runs first with the garage inactive and then active, so the flag alone makes the
// difference.
TEST_F(GarageFrame, AnInactiveClosedGarageDoesNothing)
{
    CCar* car = Car(CVector(13.0f, 4.0f, 0.0f));
    CGarage& garage = Garage(kLow, kHigh, GarageKind::DeliverTargetCar);
    garage.SetTargetCar(car);
    Seat(car);
    garage.inactive = 1;
    // Three frames, so that an opening that came a frame late would be seen as well.
    Frames(3);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    garage.inactive = 0;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);
}

// The expected results fall into groups: a delivery garage that is open or opening is sent to
// close, a shop or crusher that is shut or closing is sent to open, and the listed waiting,
// shaking and shut-on-car states stay.
TEST_F(GarageFrame, ResetDoorsAfterRestartByKindAndState)
{
    struct Case
    {
        GarageKind kind;
        GarageDoorState from, to;
    };
    const Case cases[] = {
        {GarageKind::DeliverTargetCar, GarageDoorState::Open, GarageDoorState::Closing},
        {GarageKind::DeliverTargetCar, GarageDoorState::Opening, GarageDoorState::Closing},
        {GarageKind::DeliverTargetCar, GarageDoorState::Closed, GarageDoorState::Closed},
        {GarageKind::DeliverTargetCar, GarageDoorState::ClosedOnCar, GarageDoorState::ClosedOnCar},
        {GarageKind::CarStore2, GarageDoorState::Closing, GarageDoorState::Closing},
        {GarageKind::DeliverAndStayShut, GarageDoorState::Open, GarageDoorState::Closing},
        {GarageKind::BombTimed, GarageDoorState::Closed, GarageDoorState::Opening},
        {GarageKind::Respray, GarageDoorState::Closing, GarageDoorState::Opening},
        {GarageKind::Respray, GarageDoorState::Open, GarageDoorState::Open},
        {GarageKind::Respray, GarageDoorState::OpenWaitingForPlayer, GarageDoorState::OpenWaitingForPlayer},
        {GarageKind::Crusher, GarageDoorState::Closing, GarageDoorState::Opening},
        {GarageKind::Crusher, GarageDoorState::CrusherShaking, GarageDoorState::CrusherShaking},
    };
    for (const Case& c : cases) {
        // The table is not reset between cases. The twelve garages and the crusher make 13, well
        // within the 32 places.
        CGarage& garage = Garage(kLow, kHigh, c.kind);
        garage.doorState = c.from;
        // A message has to be showing, or the zero times below would hold even if the reset left
        // messages alone.
        CGarages::TriggerMessage("GA_2", -1, 4000, -1);
        CGarages::ResetDoorsAfterRestart();
        EXPECT_EQ(garage.doorState, c.to) << int(c.kind) << " from " << int(c.from);
        EXPECT_EQ(CGarages::messageStartTime, 0u);
        EXPECT_EQ(CGarages::messageEndTime, 0u);
    }
}

TEST_F(GarageFrame, AMessageShownAgainIsKeptWhileNewAndThenShownFromHalfASecondIn)
{
    CTimer::timeInMilliseconds = 100000;
    CGarages::TriggerMessage("GA_10", 1, 4000, 2);
    EXPECT_STREQ(CGarages::messageKey, "GA_10");
    EXPECT_EQ(CGarages::messageStartTime, 100000u);
    EXPECT_EQ(CGarages::messageEndTime, 104000u);
    // Exactly 500 ms old still counts as new, so the repeat changes neither the times nor the
    // numbers.
    CTimer::timeInMilliseconds = 100500;
    CGarages::TriggerMessage("GA_10", 5, 4000, 6);
    EXPECT_EQ(CGarages::messageStartTime, 100000u);
    EXPECT_EQ(CGarages::messageNumber1, 1);
    CTimer::timeInMilliseconds = 100501;
    CGarages::TriggerMessage("GA_10", 5, 3000, 6);
    // At 501 ms the start moves to 100501 - 500 = 100001, and the end is counted from there with
    // the new length: 100001 + 3000 = 103001. The numbers of the first call are kept.
    EXPECT_EQ(CGarages::messageStartTime, 100001u);
    EXPECT_EQ(CGarages::messageEndTime, 103001u);
    EXPECT_EQ(CGarages::messageNumber1, 1);
    EXPECT_EQ(CGarages::messageNumber2, 2);
    // Another key, or the same one after its time, starts afresh with its numbers.
    CGarages::TriggerMessage("GA_11", 7, 4000, 8);
    EXPECT_STREQ(CGarages::messageKey, "GA_11");
    EXPECT_EQ(CGarages::messageStartTime, 100501u);
    EXPECT_EQ(CGarages::messageNumber1, 7);
    // The message started at 100501 and ended at 104501, so the same key now starts from the
    // beginning.
    CTimer::timeInMilliseconds = 200000;
    CGarages::TriggerMessage("GA_11", 9, 4000, -1);
    EXPECT_EQ(CGarages::messageStartTime, 200000u);
    EXPECT_EQ(CGarages::messageNumber1, 9);
    // The key's first seven characters are kept.
    CGarages::TriggerMessage("LONGKEY99", -1, 100, -1);
    EXPECT_STREQ(CGarages::messageKey, "LONGKEY");
}

TEST_F(GarageFrame, TheCarStoresPointTestIncludesLowerBoundsOnly)
{
    // A garage of another kind in the same box, to show that the kind is looked at as well as the
    // place.
    Garage(kLow, kHigh, GarageKind::Respray);
    EXPECT_FALSE(CGarages::IsPointInCarStoreGarage(CVector(13, 15, 1)));
    Garage(kLow, kHigh, GarageKind::CarStore3);
    EXPECT_TRUE(CGarages::IsPointInCarStoreGarage(CVector(13, 15, 1)));
    // The corner lies on all three lower faces and counts; each point after it touches one upper
    // face and does not.
    EXPECT_TRUE(CGarages::IsPointInCarStoreGarage(CVector(10, 10, 0)));
    EXPECT_FALSE(CGarages::IsPointInCarStoreGarage(CVector(16, 15, 1)));
    EXPECT_FALSE(CGarages::IsPointInCarStoreGarage(CVector(13, 20, 1)));
    EXPECT_FALSE(CGarages::IsPointInCarStoreGarage(CVector(13, 15, 4)));
}

}  // namespace
}  // namespace test
