// A garage's doors and its box tests.
#include "gameplay/Garage.h"

#include <algorithm>
#include <cmath>

#include "core/Pools.h"
#include "gameplay/Garages.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDoorSearchReach = 20.0f;  // a door stands at most this far from the box's centre in x and y

const CColModel* ColModelOf(const CEntity* entity)
{
    const CModelInfo* model = entity->GetModelInfo();
    return model ? model->colModel : nullptr;
}

// Calls test(centre, radius) with each collision sphere of the entity placed in the world, while
// it answers `goOn`; the answer of the last call (goOn when there are none).
template <class Test> bool EachSphere(const CEntity* entity, bool goOn, Test test)
{
    // With no collision model the answer is goOn, as with no spheres: the inside and outside tests
    // then rest on the entity's position alone, and the touching tests find nothing.
    const CColModel* col = ColModelOf(entity);
    if (!col)
        return goOn;
    for (int32_t i = 0; i < col->numSpheres; i++) {
        const CVector centre = MultiplyMatrixVector(entity->matrix, col->spheres[i].centre);
        if (test(centre, col->spheres[i].radius) != goOn)
            return !goOn;
    }
    return goOn;
}

bool IsCrusherPart(const CEntity* door)
{
    return door->modelIndex == CWellKnownModels::Get(WKM_CRUSHERCRUSH) ||
           door->modelIndex == CWellKnownModels::Get(WKM_CRUSHERTOP);
}

// The column or row of a coordinate as the door search takes it: truncated toward zero, with
// coordinates beyond the grid (and undefined ones) far outside it.
int32_t SectorIndex(float coordinate)
{
    return CWorld::GetSectorIndexUnclamped(coordinate);
}

void WriteDoorMatrix(CEntity* door)
{
    door->matrix.UpdateRwMatrix();
    door->SyncFrame();
}

// Calls visit(vehicle) for every used vehicle slot from the last down, while it answers false;
// true when one answered true.
template <class Visit> bool AnyVehicleFromLast(Visit visit)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return false;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        if (CVehicle* vehicle = pool->GetSlot(i); vehicle && visit(vehicle))
            return true;
    }
    return false;
}

}  // namespace

// ---- doors ------------------------------------------------------------------------------------------------

bool CGarage::IsDoorStillThere(CEntity* door, uint8_t key, uint8_t isDummy, int32_t slot) const
{
    // The slot's flag byte is tested before anything of the door is read: a door deleted since
    // leaves its slot free, or taken by another record with another generation.
    CEntity* now = nullptr;
    uint8_t flag = 0;
    if (isDummy) {
        CPools::CDummyPool* pool = CPools::GetDummyPool();
        if (!pool || slot < 0 || slot >= pool->GetSize() || pool->IsFreeSlot(slot))
            return false;
        flag = pool->GetFlag(slot);
        now = pool->GetSlot(slot);
    } else {
        CPools::CObjectPool* pool = CPools::GetObjectPool();
        if (!pool || slot < 0 || slot >= pool->GetSize() || pool->IsFreeSlot(slot))
            return false;
        flag = pool->GetFlag(slot);
        now = pool->GetSlot(slot);
    }
    // The same address is not proof enough, since a new record can take the old one's slot: a door
    // kept with key 5 is lost once the slot carries 6.
    return now == door && (flag & 0x7F) == key && CGarages::IsGarageDoorModel(now->modelIndex);
}

// Has to run before a door is read, as the pointers may be stale. One door gone is enough to look
// for both again, but a null door starts no search, so a garage without doors does not scan on
// every call.
void CGarage::CheckDoorObjects(bool force)
{
    bool due = force;
    if (findDoorsAgain) {
        findDoorsAgain = 0;
        due = true;
    }
    if (door1 && !IsDoorStillThere(door1, door1Key, door1IsDummy, mDoor1Slot))
        due = true;
    if (door2 && !IsDoorStillThere(door2, door2Key, door2IsDummy, mDoor2Slot))
        due = true;
    if (due)
        FindDoorObjects();
}

void CGarage::TakeDoor(int32_t which, CEntity* door, uint8_t isDummy, int32_t slot)
{
    const uint8_t flag =
        isDummy ? CPools::GetDummyPool()->GetFlag(slot) : CPools::GetObjectPool()->GetFlag(slot);
    if (which == 1) {
        door1 = door;
        door1Key = flag & 0x7F;
        door1IsDummy = isDummy;
        mDoor1Slot = slot;
    } else {
        door2 = door;
        door2Key = flag & 0x7F;
        door2IsDummy = isDummy;
        mDoor2Slot = slot;
    }
}

void CGarage::FindDoorObjects()
{
    // Cleared first, since the pointers may be stale and the choice between number 1 and 2 below
    // depends on door1 being null until a door is found.
    door1 = nullptr;
    door2 = nullptr;
    mDoor1Slot = -1;
    mDoor2Slot = -1;
    // Low ends are clamped only from below and high ends only from above. A box wholly beyond the
    // grid thus gets a low end above its high end and the loops do not run, instead of searching
    // the border sectors.
    const int32_t columnLow = std::max(SectorIndex(x1), 0);
    const int32_t columnHigh = std::min(SectorIndex(x2), CWorld::kSectorColumns - 1);
    const int32_t rowLow = std::max(SectorIndex(y1), 0);
    const int32_t rowHigh = std::min(SectorIndex(y2), CWorld::kSectorRows - 1);
    const float centreX = CentreX();
    const float centreY = CentreY();
    // An entity can hang in the lists of several sectors. The fresh mark lets each be considered
    // once; without it a single door could be taken as both door 1 and door 2.
    const uint16_t mark = CWorld::AdvanceScanMark();

    const auto consider = [&](CEntity* entity, uint8_t isDummy) {
        if (entity->visitMark == mark)
            return;
        entity->visitMark = mark;
        if (!CGarages::IsGarageDoorModel(entity->modelIndex))
            return;
        const CVector& at = entity->matrix.position;
        // Written as a negated test so that a coordinate that is not a number is refused too.
        if (!(std::fabs(at.x - centreX) <= kDoorSearchReach && std::fabs(at.y - centreY) <= kDoorSearchReach))
            return;
        int32_t slot = -1;
        if (isDummy) {
            CPools::CDummyPool* pool = CPools::GetDummyPool();
            CDummy* dummy = static_cast<CDummy*>(entity);
            if (!pool || !pool->Holds(dummy))
                return;
            slot = pool->GetIndex(dummy);
        } else {
            CPools::CObjectPool* pool = CPools::GetObjectPool();
            CObject* object = static_cast<CObject*>(entity);
            if (!pool || !pool->Holds(object))
                return;
            slot = pool->GetIndex(object);
        }
        // The crusher's two parts have fixed numbers whatever order they are found in, because
        // UpdateCrusherArm turns door 1. Other doors are numbered as they come, and one found
        // after the second takes the second's place.
        if (entity->modelIndex == CWellKnownModels::Get(WKM_CRUSHERCRUSH))
            TakeDoor(1, entity, isDummy, slot);
        else if (entity->modelIndex == CWellKnownModels::Get(WKM_CRUSHERTOP))
            TakeDoor(2, entity, isDummy, slot);
        else
            TakeDoor(door1 ? 2 : 1, entity, isDummy, slot);
    };
    constexpr struct
    {
        int32_t list;
        uint8_t isDummy;
    } kLists[] = {
        {SECTOR_LIST_OBJECTS, 0},
        {SECTOR_LIST_OBJECTS_OVERLAP, 0},
        {SECTOR_LIST_DUMMIES, 1},
        {SECTOR_LIST_DUMMIES_OVERLAP, 1},
    };
    for (int32_t row = rowLow; row <= rowHigh; row++) {
        for (int32_t column = columnLow; column <= columnHigh; column++) {
            CWorldSector* sector = CWorld::GetSector(column, row);
            for (const auto& list : kLists) {
                for (CPtrNode* node = sector->lists[list.list].first; node; node = node->next)
                    consider(node->entity, list.isDummy);
            }
        }
    }

    // Two doors on the same side of the box are one doorway seen twice: the nearer is kept.
    if (door1 && door2 && !IsCrusherPart(door1)) {
        const float ax = door1->matrix.position.x - centreX, ay = door1->matrix.position.y - centreY;
        const float bx = door2->matrix.position.x - centreX, by = door2->matrix.position.y - centreY;
        // The product of the two offsets from the centre is positive when they point the same way.
        // Doors at (8, 0) and (9, 1) give 72, and the first stays with 64 against 82; doors at
        // (-8, 0) and (8, 0) give -64 and both are kept.
        if (ax * bx + ay * by > 0.0f) {
            if (bx * bx + by * by < ax * ax + ay * ay) {
                // Key, kind and slot move with the pointer, or the next CheckDoorObjects would
                // test the door against another record's slot.
                door1 = door2;
                door1Key = door2Key;
                door1IsDummy = door2IsDummy;
                mDoor1Slot = mDoor2Slot;
            }
            door2 = nullptr;
            mDoor2Slot = -1;
        }
    }
}

void CGarage::UpdateDoorObjects()
{
    CheckDoorObjects(false);
    const float fraction = doorTravel > 0.0f ? doorPosition / doorTravel : 0.0f;
    const auto place = [&](CEntity* door, float baseZ) {
        if (!door)
            return;
        // Set from the stored base each time and not added to, so the height cannot drift over
        // many calls.
        door->matrix.position.z = baseZ + doorPosition;
        if (rotatingDoor)
            TiltDoorObject(door, fraction);
        WriteDoorMatrix(door);
    };
    place(door1, door1BaseZ);
    place(door2, door2BaseZ);
}

// Turns the door about its forward axis: fraction 0 gives up (0, 0, 1), and fraction 1, a quarter
// turn, gives (forward.y, -forward.x, 0). Up is built from forward and not from the last up, so
// repeated calls do not add up. Forward has to be level for the two to stay at right angles
// throughout.
void CGarage::TiltDoorObject(CEntity* door, float fraction)
{
    const float angle = -fraction * kHalfPi;
    const float s = std::sin(angle);
    const CVector forward = door->matrix.GetForward();
    const CVector up(-s * forward.y, s * forward.x, std::cos(angle));
    door->matrix.GetUp() = up;
    door->matrix.GetRight() = CrossProduct(up, forward);
}

void CGarage::UpdateCrusherArm()
{
    CheckDoorObjects(false);
    if (!door1)
        return;
    // doorPosition is an angle in radians here and not a height as in UpdateDoorObjects; at 0 the
    // arm gets a full turn, which is no turn.
    door1->matrix.SetRotateXOnly(kTwoPi - doorPosition);
    WriteDoorMatrix(door1);
}

// The shift is written out and then taken off the matrix without a second write, so successive
// shakes do not add up. The door pointers are used as they are: CheckDoorObjects has to have run
// before.
void CGarage::ShakeCrusherArm(float dx, float dy)
{
    for (CEntity* door : {door1, door2}) {
        if (!door)
            continue;
        door->matrix.position.x += dx;
        door->matrix.position.y += dy;
        WriteDoorMatrix(door);
        door->matrix.position.x -= dx;
        door->matrix.position.y -= dy;
    }
}

// ---- box tests -------------------------------------------------------------------------------------------

bool CGarage::IsEntityInside3D(const CEntity* entity, float m) const
{
    const CVector& p = entity->matrix.position;
    if (p.x < x1 - m || p.x > x2 + m || p.y < y1 - m || p.y > y2 + m || p.z < z1 - m || p.z > z2 + m)
        return false;
    // A sphere passes if it merely reaches the box. With x1 at 0 and no margin, one at -0.5 with
    // radius 1 passes here and fails IsEntityInside2D, which wants its low side, -1.5, inside too.
    return EachSphere(entity, true, [&](const CVector& c, float r) {
        return c.x + r >= x1 - m && c.x - r <= x2 + m && c.y + r >= y1 - m && c.y - r <= y2 + m &&
               c.z + r >= z1 - m && c.z - r <= z2 + m;
    });
}

bool CGarage::IsEntityInside2D(const CEntity* entity) const
{
    const CVector& p = entity->matrix.position;
    if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2)
        return false;
    return EachSphere(entity, true, [&](const CVector& c, float r) {
        return c.x - r >= x1 && c.x + r <= x2 && c.y - r >= y1 && c.y + r <= y2;
    });
}

// Not the opposite of IsEntityInside2D: a car across the edge is neither inside nor outside.
// Contact exactly at the edge still counts as outside.
bool CGarage::IsEntityOutside2D(const CEntity* entity, float m) const
{
    const CVector& p = entity->matrix.position;
    if (p.x > x1 - m && p.x < x2 + m && p.y > y1 - m && p.y < y2 + m)
        return false;
    return EachSphere(entity, true, [&](const CVector& c, float r) {
        return !(c.x + r > x1 - m && c.x - r < x2 + m && c.y + r > y1 - m && c.y - r < y2 + m);
    });
}

bool CGarage::IsEntityTouching3D(const CEntity* entity) const
{
    const CVector& p = entity->matrix.position;
    const float reach = entity->GetSphereRadius();
    if (p.x < x1 - reach || p.x > x2 + reach || p.y < y1 - reach || p.y > y2 + reach || p.z < z1 - reach ||
        p.z > z2 + reach)
        return false;
    // Axes are tested one by one, so a sphere near a corner can count as touching without reaching
    // it: radius 1 at (-0.9, -0.9) against a corner at (0, 0) passes on both axes though the
    // corner is 1.27 away.
    return !EachSphere(entity, true, [&](const CVector& c, float r) {
        return !(c.x + r > x1 && c.x - r < x2 && c.y + r > y1 && c.y - r < y2 && c.z + r > z1 && c.z - r < z2);
    });
}

// True when a whole sphere lies more than m past one face: with x2 at 10 and m at 1, radius 1 at
// 12.5 gives 10.5 and counts, at 12 gives 10 and does not.
bool CGarage::HasSphereFarOutside(const CEntity* entity, float m) const
{
    return !EachSphere(entity, true, [&](const CVector& c, float r) {
        return !(c.x + r + m < x1 || c.x - r - m > x2 || c.y + r + m < y1 || c.y - r - m > y2 || c.z + r + m < z1 ||
                 c.z - r - m > z2);
    });
}

// Some record of the pool other than `except` touches the garage's box.
template <class Pool, class Record>
bool AnyOtherTouching(const CGarage& garage, Pool* pool, const Record* except)
{
    if (!pool)
        return false;
    // The record to leave out is known by its address, so a null one leaves out nobody.
    for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1)) {
        const Record* other = pool->GetSlot(i);
        if (other != except && garage.IsEntityTouching3D(other))
            return true;
    }
    return false;
}

bool CGarage::IsOtherCarTouching(const CVehicle* car) const
{
    return AnyOtherTouching(*this, CPools::GetVehiclePool(), car);
}

bool CGarage::IsOtherPedTouching(const CPed* ped) const
{
    return AnyOtherTouching(*this, CPools::GetPedPool(), ped);
}

bool CGarage::IsAnyCarStraddlingBox() const
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return false;
    for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1)) {
        const CVehicle* vehicle = pool->GetSlot(i);
        if (!IsEntityTouching3D(vehicle))
            continue;
        // Touching alone is not enough: one sphere has to lie wholly beyond a face while another
        // reaches in. The high faces count contact as beyond and the low faces do not.
        const bool beyondAFace = !EachSphere(vehicle, true, [&](const CVector& c, float r) {
            return !(c.x + r < x1 || c.x - r >= x2 || c.y + r < y1 || c.y - r >= y2 || c.z + r < z1 || c.z - r >= z2);
        });
        if (beyondAFace)
            return true;
    }
    return false;
}

int32_t CGarage::CountCarsWithCentreInside(const CVehicle* except) const
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return 0;
    int32_t count = 0;
    for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1)) {
        const CVehicle* vehicle = pool->GetSlot(i);
        const CVector& p = vehicle->matrix.position;
        if (vehicle != except && p.x > x1 && p.x < x2 && p.y > y1 && p.y < y2 && p.z > z1 && p.z < z2)
            count++;
    }
    return count;
}

bool CGarage::IsBoxEmpty() const
{
    int16_t count = 0;
    CWorld::GatherTouchingBox(CVector(x1, y1, z1), CVector(x2, y2, z2), count, 2, nullptr, false, true, true, false,
                              false);
    return count == 0;
}

bool CGarage::IsPlayerOutside() const
{
    const CEntity* player = GetPlayerEntity();
    return !player || IsEntityOutside2D(player, 0.0f);
}

bool CGarage::IsPlayerCarParkedInside() const
{
    const CPlayerPed* ped = GetPlayerPed();
    const CVehicle* car = GetPlayerVehicle();
    if (!ped || !car || car->m_nVehicleKind != VEHICLE_KIND_CAR)
        return false;
    if (ped->m_nPedState != PED_DRIVING || ped->m_nObjective == OBJ_LEAVE_VEHICLE)
        return false;
    const CVector& p = car->matrix.position;
    if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2)
        return false;
    const CVector& speed = car->moveSpeed;
    // The total is the stricter test: (0.008, 0.008, 0) passes on each axis, but its square,
    // 0.000128, is over 0.0001 and the car counts as moving.
    if (std::fabs(speed.x) > 0.01f || std::fabs(speed.y) > 0.01f || std::fabs(speed.z) > 0.01f ||
        speed.MagnitudeSqr() > 0.0001f)
        return false;
    return IsEntityInside3D(car, 0.0f);
}

float CGarage::DistanceSquaredToBox(float x, float y) const
{
    // Zero between the sides, else the gap to the nearer one: for a box from 0 to 10 in both axes,
    // (13, -4) gives gaps of 3 and 4 and the answer 25.
    const float dx = x < x1 ? x1 - x : x > x2 ? x - x2 : 0.0f;
    const float dy = y < y1 ? y1 - y : y > y2 ? y - y2 : 0.0f;
    return dx * dx + dy * dy;
}

float CGarage::DistanceSquaredToDoors(float x, float y) const
{
    float nearest = kNoDoorsDistance;
    if (door1)
        nearest = (x - door1X) * (x - door1X) + (y - door1Y) * (y - door1Y);
    if (door2)
        nearest = std::min(nearest, (x - door2X) * (x - door2X) + (y - door2Y) * (y - door2Y));
    return nearest;
}

// A failed deletion answers false and the search goes on to the next car, so a call removes one
// car at most. Cars with their centre in the box, with m_bScriptFlag0 set or not removable are
// passed over.
void CGarage::RemoveOneStraddlingCar()
{
    AnyVehicleFromLast([&](CVehicle* vehicle) {
        const CVector& p = vehicle->matrix.position;
        const bool centreInside = p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 && p.z >= z1 && p.z <= z2;
        if (!IsEntityTouching3D(vehicle) || centreInside || vehicle->m_bScriptFlag0 || !vehicle->IsRemovable())
            return false;
        return CGarages::DeleteCarWithOccupants(vehicle);
    });
}

void CGarage::SetTargetCar(CVehicle* car)
{
    targetCar = car;
    if (car)
        car->WatchPointer(reinterpret_cast<CEntity**>(&targetCar));
}

// Changes the state only: doorPosition is not touched, so a door caught while closing opens from
// where it stands. Calls in other states do nothing.
void CGarage::OpenDoor()
{
    if (doorState == GarageDoorState::Closed || doorState == GarageDoorState::Closing ||
        doorState == GarageDoorState::ClosedOnCar)
        doorState = GarageDoorState::Opening;
}

void CGarage::CloseDoor()
{
    if (doorState == GarageDoorState::Open || doorState == GarageDoorState::Opening)
        doorState = GarageDoorState::Closing;
}
