// The object and pickup commands: mission objects made, deleted, placed, turned, slid and tested,
// and the pickups the scripts make (weapons, money, packages, mines) with their collected test.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "gameplay/Pickups.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "script/MissionCleanup.h"
#include "script/ScriptArgs.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/World.h"

using script::FloatArg;
using script::IntArg;
using script::SetFloatArg;
using script::SetIntArg;

namespace {

// Runs script commands by number, in two stages. Commands that name no existing object come first;
// each reads its own operands, acts and returns. For the others the operand count is looked up,
// all operands are read at once, the handle in slot 0 is turned into an object, and a second
// switch acts on it. Results go back through the argument slots and StoreResults, or through the
// compare flag for a test. The creating commands share two helpers that refuse bad input with -1,
// and the turning and sliding commands try their next placement on a copy of the matrix before
// moving the object.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kPickupRaise = 0.5f;        // a pickup put on the ground stands this far above it
// One fiftieth: a scripted speed of 10 units a second becomes 0.2 a step.
constexpr float kVelocityFactor = 0.02f;    // units a second to the engine's speed a step
// The size of the array the nearest-object search fills, and the limit handed to the world query
// with it.
constexpr int16_t kMaxGathered = 16;

// The heading of the matrix in degrees, 0..360.
float HeadingOf(const CMatrix& matrix)
{
    // Zero points along +y and the angle grows anticlockwise. A forward of (1, 0) gives atan2(-1,
    // 0), which is -90, and the wrap below makes it 270.
    float heading = std::atan2(-matrix.GetForward().x, matrix.GetForward().y) * kDegrees;
    if (heading < 0.0f)
        heading += 360.0f;
    return heading;
}

// A vehicle or ped touches the object's collision box placed by the matrix.
bool BoxIsBlocked(const CObject* object, const CMatrix& matrix)
{
    const CModelInfo* info = object->GetModelInfo();
    // An object without a collision model has no box to test, so it is never blocked.
    if (!info || !info->colModel)
        return false;
    const CCollisionBox& box = info->colModel->boundingBox;
    // The sectors under the placed box: those of its corners' extent.
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int corner = 0; corner < 8; corner++) {
        // The three low bits of the corner number pick max or min for x, y and z. Corner 5 is
        // binary 101, so it takes max x, min y and max z.
        const CVector local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
        const CVector world = MultiplyMatrixVector(matrix, local);
        // Corner 0 sets all four limits whatever their starting value; without that the zeros
        // above would stretch the extent to the world's origin.
        if (corner == 0 || world.x < minX)
            minX = world.x;
        if (corner == 0 || world.y < minY)
            minY = world.y;
        if (corner == 0 || world.x > maxX)
            maxX = world.x;
        if (corner == 0 || world.y > maxY)
            maxY = world.y;
    }
    int16_t count = 0;
    // Only the count matters, so no array is passed and the gathering may stop at two. The sector
    // range only narrows the search; the test itself is against the turned box.
    CWorld::GatherTouchingOrientedBox(box, matrix, matrix.GetPosition(), CWorld::GetSectorX(minX),
                                      CWorld::GetSectorY(minY), CWorld::GetSectorX(maxX), CWorld::GetSectorY(maxY),
                                      count, 2, nullptr, false, true, true, false, false);
    return count > 0;
}

// Carries a matrix that was written directly through to its attached copy and then to the object's
// frame. The branches that move an object with MoveTo do not call it.
void WriteThrough(CObject* object)
{
    object->matrix.UpdateRwMatrix();
    object->SyncFrame();
}

}  // namespace

// The model of a model operand (a used object for -n) that has a record in the model table; false,
// refused through the thread, for any other.
bool CScriptThread::ResolveObjectModel(int32_t operand, int32_t& model) const
{
    // The model may already be written when the table test fails, so callers use it only after a
    // true answer.
    if (!CTheScripts::ResolveModel(operand, model) || !CModelInfoStore::GetModelInfo(model)) {
        Refuse("a model outside the model table or the script's used objects");
        return false;
    }
    return true;
}

// A mission object of the model at the point: its handle, or -1 when the pool is full.
int32_t CScriptThread::CreateMissionObject(int32_t model, CVector point, bool offset)
{
    // The null test below covers both a missing pool and a new that gives nothing back.
    auto* object = CPools::GetObjectPool() ? new CObject(model, true) : nullptr;
    if (!object) {
        Refuse("an object with the object pool full");
        return -1;
    }
    object->creationKind = OBJECT_KIND_MISSION;
    point.z = script::GroundZ(point.x, point.y, point.z);
    // With the offset the point is where the object's base stands, so its centre is raised: ground
    // at 10 and a centre height of 1.5 put it at 11.5. Without it the object's own origin goes to
    // the point.
    if (offset)
        point.z += object->GetCentreHeight();
    object->matrix.SetTranslate(point.x, point.y, point.z);
    WriteThrough(object);
    // The place is cleared before the object enters the world, with the object itself passed along
    // as the one the space is for.
    CTheScripts::ClearSpaceForMissionEntity(point, object);
    CWorld::AddEntity(object);
    const auto handle = static_cast<int32_t>(CPools::GetObjectHandle(object));
    // Only a mission thread's objects go on the cleanup list; those made by other threads are not
    // registered for it.
    if (missionThread)
        CMissionCleanupList::AddToCleanupList(handle, CLEANUP_OBJECT);
    return handle;
}

// A pickup of the model and kind at the point (on the ground, 0.5 above it, for a z of -100 or
// less): its handle, or -1 for a kind outside 1..14, a model with no record or a full table.
int32_t CScriptThread::CreatePickup(int32_t model, int32_t kind, uint16_t quantity, CVector point) const
{
    // This range also makes the narrowing of the kind to eight bits below lossless.
    if (kind < PICKUP_FOR_SALE || kind >= PICKUP_NUM_KINDS) {
        Refuse("a pickup of a kind outside 1..14");
        return -1;
    }
    // The money and package commands come here with a well-known model that has not been through
    // ResolveObjectModel, so the record is tested here too.
    if (!CModelInfoStore::GetModelInfo(model)) {
        Refuse("a pickup of a model that has no record");
        return -1;
    }
    // With the ground at 12 the pickup stands at 12.5. A z above -100 is used as given and is not
    // checked against the ground.
    if (point.z <= -100.0f)
        point.z = CWorld::GroundHeightAt(point.x, point.y) + kPickupRaise;
    const int32_t handle = CPickups::GeneratePickup(point, model, static_cast<uint8_t>(kind), quantity);
    if (handle == -1)
        Refuse("a pickup with the pickup table full");
    return handle;
}

// Answers 0 for a command it handled, refused ones included, and -1 for a command outside this
// family. The -1 is given before any operand is read.
int8_t CScriptThread::ProcessObjectCommand(int32_t command)
{
    switch (command) {
    case 263:    // CREATE_OBJECT
    case 667: {  // CREATE_OBJECT_NO_OFFSET
        CollectArguments(4);
        if (mFaulted)
            return 0;
        int32_t model = 0;
        const CVector point = script::PointArg(1);
        // A refused model skips the creation and still stores -1, so the script's variable is
        // always set. Only 263 asks for the centre height offset.
        SetIntArg(0, ResolveObjectModel(IntArg(0), model) ? CreateMissionObject(model, point, command == 263) : -1);
        StoreResults(1);
        return 0;
    }
    case 531:    // CREATE_PICKUP
    case 811: {  // CREATE_PICKUP_WITH_AMMO
        const bool ammo = command == 811;
        // The ammo form has the quantity in slot 2, which pushes the point from slots 2..4 to
        // slots 3..5.
        CollectArguments(ammo ? 6 : 5);
        if (mFaulted)
            return 0;
        int32_t model = 0;
        const int32_t kind = IntArg(1);
        // The quantity keeps only its low 16 bits: 70000 would arrive as 4464.
        const auto quantity = static_cast<uint16_t>(ammo ? IntArg(2) : 0);
        const CVector point = script::PointArg(ammo ? 3 : 2);
        SetIntArg(0, ResolveObjectModel(IntArg(0), model) ? CreatePickup(model, kind, quantity, point) : -1);
        StoreResults(1);
        return 0;
    }
    case 737: {  // CREATE_MONEY_PICKUP
        CollectArguments(4);
        if (mFaulted)
            return 0;
        const CVector point = script::PointArg(0);
        SetIntArg(0, CreatePickup(CWellKnownModels::Get(WKM_MONEY), PICKUP_MONEY, static_cast<uint16_t>(IntArg(3)),
                                  point));
        StoreResults(1);
        return 0;
    }
    case 748:    // CREATE_HIDDEN_PACKAGE
    case 752:    // DROP_MINE
    case 753:    // DROP_FLOATING_MINE
    case 859: {  // CREATE_FLOATING_PACKAGE
        CollectArguments(3);
        if (mFaulted)
            return 0;
        const CVector point = script::PointArg(0);
        int32_t handle = -1;
        if (command == 748)
            handle = CreatePickup(CWellKnownModels::Get(WKM_PACKAGE1), PICKUP_COLLECTABLE, 0, point);
        else if (command == 752)
            handle = CreatePickup(CWellKnownModels::Get(WKM_BARREL1), PICKUP_MINE_INACTIVE, 0, point);
        else if (command == 753)
            handle = CreatePickup(CWellKnownModels::Get(WKM_BARREL2), PICKUP_FLOATING_MINE_INACTIVE, 0, point);
        else
            handle = CreatePickup(CWellKnownModels::Get(WKM_FLOATPACKGE1), PICKUP_PACKAGE_FALLING, 0, point);
        // Only this command has a result to store; the other three drop the handle.
        if (command == 859) {
            SetIntArg(0, handle);
            StoreResults(1);
        }
        return 0;
    }
    case 532:  // HAS_PICKUP_BEEN_COLLECTED
        CollectArguments(1);
        if (!mFaulted)
            UpdateCompareFlag(CPickups::IsPickupCollected(IntArg(0)));
        return 0;
    case 533:  // REMOVE_PICKUP
        CollectArguments(1);
        if (!mFaulted)
            CPickups::RemovePickup(IntArg(0));
        return 0;
    case 970:  // DOES_OBJECT_EXIST
        CollectArguments(1);
        // Asks the pool itself, since a handle whose object is gone is an ordinary answer here: it
        // gives false.
        if (!mFaulted)
            UpdateCompareFlag(CPools::GetObjectPool() && CPools::GetObject(static_cast<PoolHandle>(IntArg(0))));
        return 0;
    case 1016:  // GET_SPECIAL_OBJECT_HEALTH
        // There are no operands, so nothing is collected and there is no fault to test.
        SetIntArg(0, CObject::bodyCastStrength);
        StoreResults(1);
        return 0;
    case 1117: {  // GET_CLOSEST_OBJECT_OF_TYPE
        CollectArguments(5);
        if (mFaulted)
            return 0;
        // The point is copied out before slot 0 receives the default result of -1; the model is
        // still read from slot 4 after that.
        CVector point = script::PointArg(0);
        point.z = script::GroundZ(point.x, point.y, point.z);
        const float radius = FloatArg(3);
        int32_t model = 0;
        SetIntArg(0, -1);
        if (ResolveObjectModel(IntArg(4), model)) {
            CEntity* found[kMaxGathered];
            int16_t count = 0;
            // The last two switches let in objects and dummies, which is what makes the two casts
            // below valid. Changing them would need a new case there.
            CWorld::GatherModelNear(model, point, radius, false, count, kMaxGathered, found, false, false, false, true,
                                    true);
            CEntity* nearest = nullptr;
            float nearestSquared = 0.0f;
            for (int16_t i = 0; i < count; i++) {
                const float squared = (found[i]->matrix.GetPosition() - point).MagnitudeSqr();
                // Squared distances order the same way as true ones, so no root is taken: an
                // offset of (3, 4, 0) compares as 25. On a tie the first one found is kept.
                if (!nearest || squared < nearestSquared) {
                    nearest = found[i];
                    nearestSquared = squared;
                }
            }
            CObject* object = nullptr;
            // A dummy has no object handle, so it is replaced by a real object first. If the
            // conversion gives nothing, the result stays -1.
            if (nearest && nearest->type == ENTITY_TYPE_DUMMY)
                object = CPopulation::ConvertDummyToObject(static_cast<CDummy*>(nearest));
            else if (nearest)
                object = static_cast<CObject*>(nearest);
            if (object)
                SetIntArg(0, static_cast<int32_t>(CPools::GetObjectHandle(object)));
        }
        StoreResults(1);
        return 0;
    }
    default:
        break;
    }

    // The commands on one object, its handle first.
    int16_t operands = 0;
    // The counts include the handle. They are settled before the object is looked up, so a missing
    // object still has all its command's operands read.
    switch (command) {
    case 264: case 374: case 443: case 716: case 861: case 870:
        operands = 1;
        break;
    case 375: case 576: case 898: case 914: case 1048:
        operands = 2;
        break;
    case 444: case 897: case 908: case 1107:
        operands = 4;
        break;
    // The handle, the target heading, the step and whether to stop at obstacles.
    case 845:
        operands = 4;
        break;
    // The handle, three target coordinates, three steps and whether to stop at obstacles.
    case 846:
        operands = 8;
        break;
    case 860: case 1118:
        operands = 5;
        break;
    default:
        return -1;
    }
    CollectArguments(operands);
    if (mFaulted)
        return 0;
    CObject* object = script::ObjectOfOperand(*this, IntArg(0));
    // These four answer through the compare flag, so a missing object must still set it; otherwise
    // the script would test a flag left by an earlier command.
    const bool condition = command == 716 || command == 845 || command == 846 || command == 870;
    if (!object) {
        if (condition)
            UpdateCompareFlag(false);
        if (command == 374 || command == 443) {
            // The results are written, so that the command reads its operands whatever happens.
            SetIntArg(0, 0);
            SetIntArg(1, 0);
            SetIntArg(2, 0);
            StoreResults(command == 374 ? 1 : 3);
        }
        return 0;
    }
    switch (command) {
    case 264:  // DELETE_OBJECT
        // The handle leaves the cleanup list and the object leaves the world before the delete, so
        // neither is left referring to freed memory.
        CMissionCleanupList::Remove(IntArg(0), CLEANUP_OBJECT);
        CWorld::RemoveEntity(object);
        delete object;
        return 0;
    case 374:  // GET_OBJECT_HEADING
        SetFloatArg(0, HeadingOf(object->matrix));
        StoreResults(1);
        return 0;
    case 375:  // SET_OBJECT_HEADING
        // The object is out of the world while its matrix turns, and is entered again by the
        // extent it then covers.
        CWorld::RemoveEntity(object);
        object->TurnToHeading(FloatArg(1) / kDegrees);
        WriteThrough(object);
        CWorld::AddEntity(object);
        return 0;
    case 443: {  // GET_OBJECT_COORDINATES
        const CVector& at = object->matrix.GetPosition();
        SetFloatArg(0, at.x);
        SetFloatArg(1, at.y);
        SetFloatArg(2, at.z);
        StoreResults(3);
        return 0;
    }
    case 444: {  // SET_OBJECT_COORDINATES
        CVector point = script::PointArg(1);
        point.z = script::GroundZ(point.x, point.y, point.z);
        CTheScripts::ClearSpaceForMissionEntity(point, object);
        object->MoveTo(point.x, point.y, point.z);
        return 0;
    }
    case 576:  // SET_OBJECT_ENTITY_FLAG_2_5
        object->flags.ignoresLightLevel = IntArg(1) != 0;
        return 0;
    case 716: {  // IS_OBJECT_ON_SCREEN
        CVector centre;
        object->GetSphereCentre(centre);
        UpdateCompareFlag(TheCamera.IsSphereVisible(centre, object->GetSphereRadius()));
        return 0;
    }
    case 845: {  // ROTATE_OBJECT
        const float target = FloatArg(1);
        const float step = FloatArg(2);
        const float heading = HeadingOf(object->matrix);
        // An object already at the heading answers at once, without a collision test.
        if (heading == target) {
            UpdateCompareFlag(true);
            return 0;
        }
        // The way up and the way down, each brought into one turn. From 350 to 10, a is -340 and
        // becomes 20 while b is 340, so with a step of 5 the object turns up to 355. At exactly
        // half a turn both are 180 and it turns down.
        float a = target - heading;
        float b = heading - target;
        if (a < 0.0f)
            a += 360.0f;
        if (b < 0.0f)
            b += 360.0f;
        float next = 0.0f;
        if (a < b)
            next = a < step ? target : heading + step;
        else
            next = b < step ? target : heading - step;
        // The turn is tried on a copy, so a blocked one leaves the object as it was.
        CMatrix turned = object->matrix;
        turned.SetRotateZOnly(next / kDegrees);
        if (IntArg(3) != 0 && BoxIsBlocked(object, turned)) {
            // Being blocked answers true just like arriving, so a script that waits on this flag
            // carries on with the object short of its target.
            UpdateCompareFlag(true);
            return 0;
        }
        object->TurnToHeading(next / kDegrees);
        WriteThrough(object);
        // The exact comparison is sound because a last step shorter than the full one assigns the
        // target itself.
        UpdateCompareFlag(next == target);
        return 0;
    }
    case 846: {  // SLIDE_OBJECT
        const CVector target = script::PointArg(1);
        const CVector steps = script::PointArg(4);
        const CVector& at = object->matrix.GetPosition();
        if (at.x == target.x && at.y == target.y && at.z == target.z) {
            UpdateCompareFlag(true);
            return 0;
        }
        // Each axis moves by its step's size toward the target, or onto it when nearer.
        auto approach = [](float from, float to, float step) {
            // The sign of a step is ignored and the direction comes from the target: from 10 to 4
            // by -2 gives 8, and from 5 to 4 by 2 gives 4. A step of 0 holds the axis where it is.
            const float size = std::fabs(step);
            const float d = from - to;
            if (std::fabs(d) <= size)
                return to;
            return d > 0.0f ? from - size : from + size;
        };
        // The axes are independent, so one with less distance to cover can finish early and the
        // path need not be straight.
        const CVector next(approach(at.x, target.x, steps.x), approach(at.y, target.y, steps.y),
                           approach(at.z, target.z, steps.z));
        CMatrix moved = object->matrix;
        moved.GetPosition() = next;
        if (IntArg(7) != 0 && BoxIsBlocked(object, moved)) {
            UpdateCompareFlag(true);
            return 0;
        }
        object->MoveTo(next.x, next.y, next.z);
        UpdateCompareFlag(next.x == target.x && next.y == target.y && next.z == target.z);
        return 0;
    }
    case 860: {  // PLACE_OBJECT_RELATIVE_TO_CAR
        // The anchor is the vehicle in slot 1 and the object being placed is the one in slot 0.
        // Without the vehicle nothing moves.
        if (CVehicle* vehicle = script::VehicleOfOperand(*this, IntArg(1)))
            vehicle->PlaceAhead(object, script::PointArg(2));
        return 0;
    }
    case 1118: {  // PLACE_OBJECT_RELATIVE_TO_OBJECT
        if (CObject* other = script::ObjectOfOperand(*this, IntArg(1)))
            other->PlaceAhead(object, script::PointArg(2));
        return 0;
    }
    case 861:  // MAKE_OBJECT_TARGETTABLE
        if (CPlayerPed* ped = gPlayers[FocusPlayerIndex].ped)
            ped->AddTargetableObject(IntArg(0));
        else
            Refuse("MAKE_OBJECT_TARGETTABLE without a player");
        return 0;
    case 870:  // HAS_OBJECT_BEEN_DAMAGED
        // An object that is no longer visible counts as damaged as well.
        UpdateCompareFlag(object->flags.isDamaged || !object->flags.isVisible);
        return 0;
    case 897:  // SET_OBJECT_VELOCITY
        // Replaces the speed outright, while the next command adds to it; both convert from units
        // a second.
        object->moveSpeed = script::PointArg(1) * kVelocityFactor;
        return 0;
    case 908:  // ADD_TO_OBJECT_VELOCITY
        object->moveSpeed += script::PointArg(1) * kVelocityFactor;
        return 0;
    case 898:  // SET_OBJECT_COLLISION
        object->flags.usesCollision = IntArg(1) != 0;
        return 0;
    case 914:  // SET_OBJECT_DYNAMIC
        if (IntArg(1) != 0) {
            object->flags.isStatic = false;
            object->JoinMovingList();
        } else {
            object->LeaveMovingList();
        }
        return 0;
    case 1048:  // SET_OBJECT_DRAW_LAST
        object->flags.drawLast = IntArg(1) != 0;
        return 0;
    case 1107: {  // SET_OBJECT_ROTATION
        CWorld::RemoveEntity(object);
        // Taken as a copy, not a reference, because SetRotate writes the same matrix and the
        // position has to be put back after it.
        const CVector position = object->matrix.GetPosition();
        object->matrix.SetRotate(FloatArg(1) / kDegrees, FloatArg(2) / kDegrees, FloatArg(3) / kDegrees);
        object->matrix.GetPosition() = position;
        WriteThrough(object);
        CWorld::AddEntity(object);
        return 0;
    }
    default:
        // Each command given a count above has a case here. A new one needs both, or its operands
        // would be read and the command still answered as unknown.
        return -1;
    }
}
