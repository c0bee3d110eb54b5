/*
 * Builds a car out of its model's frames and handling entry, then places it, turns its parts and
 * packs its flags. The constructor assigns the model first, which collects the component frames,
 * then reads the handling, and only then lays the suspension lines, which need both. Those lines
 * and the grown bounds go into the collision model held by the model info, so cars of one model
 * share them, while ride height, spring lengths and wheel heights are kept in each car. Missing
 * frames, collision models or memory lead to an early return or a default value.
 */
#include "vehicles/Car.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <new>

#include "core/Debug.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/World.h"

// Copied into each car as it is built, so a change here leaves the cars that already exist as they
// are.
bool CCar::sMarkerLightDefault = false;

namespace {

// Handling model flags the car reads.
constexpr uint32_t kFlagBonnetOpensBack = 0x4;
constexpr uint32_t kFlagBootOpensBack = 0x8;
constexpr uint32_t kFlagNoDoors = 0x10;
constexpr uint32_t kFlagRearDoorsVan = 0x20;
constexpr uint32_t kFlagPassengersAnySeat = 0x40;
constexpr uint32_t kFlagLow = 0x80;
constexpr uint32_t kFlagBootOpensUp = 0x200;
constexpr uint32_t kFlag4000 = 0x4000;

constexpr uint8_t kDoorMissing = 3;
constexpr float kElasticity = 0.05f;
constexpr uint8_t kWheelSurface = 23;
// One line for each wheel: the wheel's number is also its index in the collision model's lines.
constexpr int32_t kSuspensionLines = 4;

// The wheel frame of each CarWheel, and its collision piece.
constexpr int32_t kWheelFrames[CCar::kWheels] = {CAR_WHEEL_LF, CAR_WHEEL_LB, CAR_WHEEL_RF, CAR_WHEEL_RB};
// Same order as kWheelFrames, left side first and front before back. One wheel number picks from
// both tables, so they must be reordered together.
constexpr uint8_t kWheelPieces[CCar::kWheels] = {CAR_PIECE_WHEEL_FRONT_LEFT, CAR_PIECE_WHEEL_REAR_LEFT,
                                                 CAR_PIECE_WHEEL_FRONT_RIGHT, CAR_PIECE_WHEEL_REAR_RIGHT};

// A door's swing: its two limits, direction and hinge axis.
struct DoorSwing
{
    // Angles in radians: 0.942478 is 54 degrees, 1.256637 is 72 and 1.570796 is 90. The first
    // becomes the door's maximum and the second its minimum, so a door that swings the negative
    // way has 0 first.
    float first, second;
    uint8_t direction, axis;
};

void SetSwing(CCarDoor& door, const DoorSwing& swing)
{
    door.m_fMaxAngle = swing.first;
    door.m_fMinAngle = swing.second;
    door.m_nDirection = swing.direction;
    door.m_nAxis = swing.axis;
}

// Models told once each that they have no collision model, or no room for the suspension lines,
// or a suspension that carries nothing (until CCar::Init or Shutdown).
std::bitset<CModelInfoStore::kNumModels> gTracedModels;
void TraceOncePerModel(int32_t model, const char* text)
{
    // There is one bit for each model, not for each text: once a model has been traced for one
    // reason, its other messages stay silent too. Numbers outside the store are dropped before
    // they can index the bitset.
    if (model < 0 || model >= CModelInfoStore::kNumModels || gTracedModels.test(static_cast<size_t>(model)))
        return;
    gTracedModels.set(static_cast<size_t>(model));
    TraceMessage(text, model);
}

// Null for an unknown model and for one of another kind, which makes the static_cast valid. The
// callers then use a wheel scale of 1 and a wheel position of zero.
const CVehicleModelInfo* VehicleModel(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info && info->kind == MODEL_KIND_VEHICLE ? static_cast<const CVehicleModelInfo*>(info) : nullptr;
}

kit::Frame* RootFrame(const CEntity& entity)
{
    if (!entity.renderObject || entity.renderObject->type != kit::ObjectType::Clump)
        return nullptr;
    return kit::ClumpGetFrame(static_cast<kit::Clump*>(entity.renderObject));
}

// The frame's position in the frame of the root, through its parents.
CVector PositionBelowRoot(kit::Frame* frame, kit::Frame* root)
{
    // Starts from the frame's place in its parent and applies each parent's matrix going up,
    // leaving out the root's own. A frame at (0, 0, 1) whose parent is shifted by (1, 2, 0) below
    // the root gives (1, 2, 1), wherever the car stands.
    kit::V3d p = kit::FrameGetMatrix(frame)->pos;
    for (kit::Frame* parent = kit::FrameGetParent(frame); parent && parent != root; parent = kit::FrameGetParent(parent))
        p = kit::TransformPoint(*kit::FrameGetMatrix(parent), p);
    return CVector(p.x, p.y, p.z);
}

// Clears only the render flag and keeps the others. The frame stays in the hierarchy, so its
// position can still be read.
bool HideAtomic(kit::FrameObject* object, void*)
{
    if (object->type == kit::ObjectType::Atomic) {
        auto* atomic = static_cast<kit::Atomic*>(object);
        kit::AtomicSetFlags(atomic, kit::AtomicGetFlags(atomic) & ~kit::ATOMIC_RENDER);
    }
    return true;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------------

CCar::CCar(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_damageState.Reset();
    m_damageState.m_fBurstTyreGrip = CDamageState::kBurstTyreGrip;
    m_nVehicleKind = VEHICLE_KIND_CAR;
    m_bMarkerLight = sMarkerLightDefault;
    // During construction this call reaches CCar's own version, even for a derived class. The
    // frames it collects are needed by the model cases at the end.
    AssignModel(model);

    m_pHandling = CHandlingTable::GetEntryForModel(model);
    const CHandlingEntry& handling = *m_pHandling;
    if (CModelInfo* info = CModelInfoStore::GetModelInfo(model); info && info->kind == MODEL_KIND_VEHICLE)
        static_cast<CVehicleModelInfo*>(info)->ChooseNextColours(m_nPrimaryColour, m_nSecondaryColour);

    // These are stored before the swings are set, because the front doors read
    // m_bPassengersAnySeat and the rear doors m_bHandlingFlag20.
    const uint32_t modelFlags = handling.m_nModelFlags;
    m_bHandlingFlag20 = (modelFlags & kFlagRearDoorsVan) != 0;
    m_bHandlingFlag4000 = (modelFlags & kFlag4000) != 0;
    m_bPassengersAnySeat = (modelFlags & kFlagPassengersAnySeat) != 0;
    m_bHandlingFlag80 = (modelFlags & kFlagLow) != 0;

    // The swings of the bonnet, the boot and the four side doors.
    SetSwing(m_aDoors[CARDOOR_BONNET], (modelFlags & kFlagBonnetOpensBack)
                                           ? DoorSwing{0.0f, -0.942478f, 1, CAR_DOOR_AXIS_X}
                                           : DoorSwing{0.942478f, 0.0f, 1, CAR_DOOR_AXIS_X});
    // A model with both boot flags takes this first branch. It opens 72 degrees, the upward one 90
    // and the plain one 54.
    if (modelFlags & kFlagBootOpensBack)
        SetSwing(m_aDoors[CARDOOR_BOOT], {0.0f, -1.256637f, 0, CAR_DOOR_AXIS_X});
    else if (modelFlags & kFlagBootOpensUp)
        SetSwing(m_aDoors[CARDOOR_BOOT], {1.570796f, 0.0f, 1, CAR_DOOR_AXIS_X});
    else
        SetSwing(m_aDoors[CARDOOR_BOOT], {0.0f, -0.942478f, 1, CAR_DOOR_AXIS_X});
    // Left and right mirror each other: the left door swings from 0 down to a negative angle, the
    // right from 0 up to the same positive one. Cars with passengers in any seat open 90 degrees
    // instead of 72.
    SetSwing(m_aDoors[CARDOOR_FRONT_LEFT], m_bPassengersAnySeat ? DoorSwing{0.0f, -1.570796f, 0, CAR_DOOR_AXIS_Z}
                                                                : DoorSwing{0.0f, -1.256637f, 0, CAR_DOOR_AXIS_Z});
    SetSwing(m_aDoors[CARDOOR_FRONT_RIGHT], m_bPassengersAnySeat ? DoorSwing{1.570796f, 0.0f, 1, CAR_DOOR_AXIS_Z}
                                                                 : DoorSwing{1.256637f, 0.0f, 1, CAR_DOOR_AXIS_Z});
    // With the flag the rear doors open 90 degrees and take the opposite direction value to the
    // front door on their side.
    SetSwing(m_aDoors[CARDOOR_REAR_LEFT], m_bHandlingFlag20 ? DoorSwing{0.0f, -1.570796f, 1, CAR_DOOR_AXIS_Z}
                                                            : DoorSwing{0.0f, -1.256637f, 0, CAR_DOOR_AXIS_Z});
    SetSwing(m_aDoors[CARDOOR_REAR_RIGHT], m_bHandlingFlag20 ? DoorSwing{1.570796f, 0.0f, 0, CAR_DOOR_AXIS_Z}
                                                             : DoorSwing{1.256637f, 0.0f, 1, CAR_DOOR_AXIS_Z});
    // Only the status changes; the swings set above remain. The loop relies on the four side doors
    // being numbered in a row.
    if (modelFlags & kFlagNoDoors) {
        for (int32_t door = CARDOOR_FRONT_LEFT; door <= CARDOOR_REAR_RIGHT; door++)
            m_damageState.SetDoorStatus(door, kDoorMissing);
    }

    mass = handling.m_fMass;
    turnMass = handling.m_fTurnMass;
    centreOfMass = handling.m_vecCentreOfMass;
    // Width x height / mass; no resistance for a record without mass.
    airResistance = mass > 0.0f ? handling.m_vecDimensions.x * handling.m_vecDimensions.z / mass : 0.0f;
    elasticity = kElasticity;
    buoyancy = handling.m_fBuoyancyConstant;

    SetupSuspensionLines();

    status = STATUS_SIMPLE;
    flags.recordsContacts = true;
    m_nPassengerCount = 0;

    // Only an unlocked car is changed, so another lock already set is kept.
    if ((model == 116 || model == 117 || model == 122) && m_nDoorLock == CARLOCK_UNLOCKED)
        m_nDoorLock = CARLOCK_NO_ENTRY;

    switch (model) {
    case 126:
        // The three-wheeler: one front wheel near the middle.
        if (kit::Frame* left = m_apComponentFrames[CAR_WHEEL_LF]) {
            // Hides the left wheel but leaves its matrix, from which the right wheel's shift is
            // taken. The shift is added to where the right wheel stands: with the wheels at x -0.8
            // and 0.8, the visible one ends at 0.8 - 0.8 + 0.1 = 0.1.
            kit::FrameForAllObjects(left, HideAtomic, nullptr);
            if (kit::Frame* right = m_apComponentFrames[CAR_WHEEL_RF]) {
                const kit::V3d at = kit::FrameGetMatrix(left)->pos;
                kit::FrameTranslate(right, kit::V3d{at.x + 0.1f, 0.0f, at.z}, kit::Combine::Postcombine);
            }
        }
        break;
    case 155:
    case 159:
        // Only the drawing of the wheels is switched off; the suspension lines were laid above and
        // stay.
        for (int32_t component : {CAR_WHEEL_LF, CAR_WHEEL_RF, CAR_WHEEL_LB, CAR_WHEEL_RB}) {
            if (kit::Frame* frame = m_apComponentFrames[component])
                kit::FrameForAllObjects(frame, HideAtomic, nullptr);
        }
        break;
    case 122:
        flags.explosionProof = true;
        flags.bulletProof = true;
        break;
    default:
        break;
    }
}

void CCar::AssignModel(int32_t model)
{
    // SetupFrames walks the render object, so the base class must deal with the model first.
    CVehicle::AssignModel(model);
    SetupFrames();
}

void CCar::SetupFrames()
{
    // Cleared first, so that a component the new model lacks reads as null and does not keep a
    // frame of the model before. Without a clump the whole table stays null.
    for (kit::Frame*& frame : m_apComponentFrames)
        frame = nullptr;
    if (kit::Frame* root = RootFrame(*this))
        CHierarchyModelInfo::CollectComponentFrames(root, m_apComponentFrames, CAR_NUM_COMPONENTS);
}

// Needs modelIndex and m_pHandling to be set. It writes into the collision model shared by the
// model's cars, and each new car writes the lines again from the same model data. The early
// returns leave ride height and wheel heights untouched.
void CCar::SetupSuspensionLines()
{
    CModelInfo* info = GetModelInfo();
    CColModel* col = info ? info->colModel : nullptr;
    if (!col) {
        TraceOncePerModel(modelIndex, "Model %d has no collision model: its cars have no suspension lines\n");
        return;
    }
    if (col->numLines < kSuspensionLines) {
        // Room for the four lines, in place of the fewer the model brought.
        if (!col->ownsArrays) {
            // Arrays the collision model does not own must not be deleted here, so they cannot be
            // exchanged for longer ones.
            TraceOncePerModel(modelIndex, "Model %d keeps its lines: its cars have no suspension lines\n");
            return;
        }
        auto* lines = new (std::nothrow) CCollisionLine[kSuspensionLines];
        if (!lines)
            return;
        // The old lines go only once the new ones exist, so a failed allocation leaves the model
        // as it was. Nothing is copied over, since the loop below fills all four.
        delete[] col->lines;
        col->lines = lines;
        col->numLines = kSuspensionLines;
    }

    const CVehicleModelInfo* vehicle = VehicleModel(modelIndex);
    const float wheelScale = vehicle ? vehicle->wheelScale : 1.0f;
    const float upper = m_pHandling ? m_pHandling->m_fSuspensionUpperLimit : 0.0f;
    const float lower = m_pHandling ? m_pHandling->m_fSuspensionLowerLimit : 0.0f;
    for (int32_t wheel = 0; wheel < kWheels; wheel++)
        SetSuspensionLine(*col, wheel, upper, lower);

    // The body rests where the springs of four wheels carry its weight; a suspension that
    // carries nothing lets it down to the lines' ends.
    const CCollisionLine& front = col->lines[CARWHEEL_FRONT_LEFT];
    const float forceLevel = m_pHandling ? m_pHandling->m_fSuspensionForceLevel : 0.0f;
    if (forceLevel > 0.0f) {
        // The front left line stands for all four. With a line from z 0.2 to -0.6 and a force
        // level of 1, the body rests 1 - 1/8 = 0.875 of the way down, at z -0.5, giving a ride
        // height of 0.5. At level 2 it is 0.55: stiffer springs carry the car higher.
        m_fRideHeight = -(front.p0.z + (front.p1.z - front.p0.z) * (1.0f - 1.0f / (8.0f * forceLevel)));
    } else {
        TraceOncePerModel(modelIndex, "Model %d has a suspension force level of 0 or below: its cars rest on their lines' ends\n");
        m_fRideHeight = -front.p1.z;
    }
    // Puts the wheel's centre half a wheel above the ground, which lies at minus the ride height:
    // scale 0.7 and ride height 0.5 give 0.35 - 0.5 = -0.15.
    for (float& z : m_afWheelPosZ)
        z = 0.5f * wheelScale - m_fRideHeight;

    GrowBoundsToLines(*col);

    // Must follow GrowBoundsToLines, which could otherwise raise the radius above 2 again.
    if (modelIndex == 131) {
        // The toy car.
        col->boundingSphere.radius = 2.0f;
        for (int32_t i = 0; i < col->numSpheres; i++)
            col->spheres[i].radius = 0.3f;
    }
}

void CCar::SetSuspensionLine(CColModel& col, int32_t wheel, float upper, float lower)
{
    const CVehicleModelInfo* vehicle = VehicleModel(modelIndex);
    const float wheelScale = vehicle ? vehicle->wheelScale : 1.0f;
    const CVector p = vehicle ? vehicle->GetDummyPosition(wheel) : CVector();
    const CVector start(p.x, p.y, p.z + upper);
    const CVector end(p.x, p.y, start.z + lower - upper - 0.5f * wheelScale);
    col.lines[wheel].Set(start, end);
    m_afSpringLength[wheel] = upper - lower;
    m_afSuspensionLineLength[wheel] = start.z - end.z;
}

void CCar::GrowBoundsToLines(CColModel& col)
{
    CVector& bottom = col.boundingBox.min;
    // The bounds only grow, so doing this again for the next car of the model is harmless. The
    // radius must reach the farther box corner, measured from the model's origin: corners (-1, -2,
    // -0.5) and (1, 2, 1) raise a radius of 2 to about 2.45.
    bottom.z = std::min(bottom.z, col.lines[CARWHEEL_FRONT_LEFT].p1.z);
    const float corner = std::max(col.boundingBox.min.Magnitude(), col.boundingBox.max.Magnitude());
    col.boundingSphere.radius = std::max(col.boundingSphere.radius, corner);
}

void CCar::TraceModelOnce(int32_t model, const char* text)
{
    // Uses the same bit for each model as the messages in the suspension setup, so whichever comes
    // first is the one shown.
    TraceOncePerModel(model, text);
}

void CCar::ResetWheels()
{
    for (int32_t wheel = 0; wheel < kWheels; wheel++) {
        m_afSuspensionRatio[wheel] = 1.0f;
        m_afWheelContactTimer[wheel] = 0.0f;
        m_afWheelRotation[wheel] = 0.0f;
        m_aWheelState[wheel] = WHEEL_STATE_NORMAL;
    }
}

// ---- frames and placement -----------------------------------------------------------------------

void CCar::MoveTo(float x, float y, float z)
{
    // The car leaves the world while its matrix still holds the old place and joins again at the
    // new one. Speeds and wheel state are cleared between, so nothing of the old motion carries
    // over.
    CWorld::RemoveEntity(this);
    matrix.SetTranslate(x, y, z);
    moveSpeed = CVector();
    turnSpeed = CVector();
    ResetWheels();
    CWorld::AddEntity(this);
}

void CCar::GetComponentWorldPosition(int32_t component, CVector& position)
{
    kit::Frame* frame = GetComponentFrame(component);
    // The caller's position stays unchanged when the frame is missing, so it should hold a usable
    // value beforehand. This message is not limited to once per model.
    if (!frame) {
        TraceMessage("CarNode missing: %d %d\n", modelIndex, component);
        return;
    }
    const kit::V3d& at = kit::FrameGetWorldMatrix(frame)->pos;
    position = CVector(at.x, at.y, at.z);
}

bool CCar::HasPart(int32_t component)
{
    return GetComponentFrame(component) != nullptr;
}

kit::Frame* CCar::GetComponentFrame(int32_t component) const
{
    // Component 0 counts as no component, like numbers past the end, so callers may pass a number
    // unchecked and test for null.
    return component > 0 && component < CAR_NUM_COMPONENTS ? m_apComponentFrames[component] : nullptr;
}

void CCar::SetComponentRotation(int32_t component, float x, float y, float z)
{
    kit::Frame* frame = GetComponentFrame(component);
    if (!frame)
        return;
    kit::Matrix& local = *kit::FrameGetMatrix(frame);
    // The first rotation replaces the whole matrix, position included, so the position is saved
    // here and put back after the three turns. They apply about x, then y, then z.
    const kit::V3d at = local.pos;
    kit::MatrixRotate(local, kit::V3d{1.0f, 0.0f, 0.0f}, x, kit::Combine::Replace);
    kit::MatrixRotate(local, kit::V3d{0.0f, 1.0f, 0.0f}, y, kit::Combine::Postcombine);
    kit::MatrixRotate(local, kit::V3d{0.0f, 0.0f, 1.0f}, z, kit::Combine::Postcombine);
    local.pos = at;
    kit::FrameUpdateObjects(frame);
}

void CCar::ForgetPed(CEntity* ped)
{
    // Goes through all the entries without stopping at a match, since several wheels may rest on
    // the same ped.
    for (CEntity*& ground : m_apGroundEntity) {
        if (ground == ped)
            ground = nullptr;
    }
}

// Fills the given collision model with one sphere for each wheel and the bounds of the car's own
// model. The result is true even when nothing could be built, so it does not tell the caller of a
// failure.
bool CCar::BuildWheelCollision(CColModel& collision)
{
    const CModelInfo* info = GetModelInfo();
    const CColModel* own = info ? info->colModel : nullptr;
    kit::Frame* root = RootFrame(*this);
    if (!own)
        return true;
    collision.boundingSphere = own->boundingSphere;
    collision.boundingBox = own->boundingBox;

    // Six spheres need both middle wheels; with just one of them the car counts as four-wheeled
    // and that wheel gets no sphere.
    const bool sixWheels = m_apComponentFrames[CAR_WHEEL_LM] && m_apComponentFrames[CAR_WHEEL_RM];
    const int16_t count = sixWheels ? 6 : 4;
    if (collision.numSpheres != count || !collision.spheres) {
        if (!collision.ownsArrays)
            return true;
        // Reached only when the sphere count differs or there is no array, so repeated calls reuse
        // the spheres. The old array is deleted after the new one is obtained.
        auto* spheres = new (std::nothrow) CCollisionSphere[count];
        if (!spheres)
            return true;
        delete[] collision.spheres;
        collision.spheres = spheres;
        collision.numSpheres = count;
    }

    const CVehicleModelInfo* vehicle = VehicleModel(modelIndex);
    const float radius = vehicle ? vehicle->wheelScale : 1.0f;
    auto place = [&](int32_t index, int32_t component, uint8_t piece) {
        kit::Frame* frame = m_apComponentFrames[component];
        // A wheel without a frame still gets its sphere, at the model's origin, so the count stays
        // right.
        const CVector centre = frame ? PositionBelowRoot(frame, root) : CVector();
        collision.spheres[index].Set(radius, centre, kWheelSurface, piece);
    };
    for (int32_t wheel = 0; wheel < kWheels; wheel++)
        place(wheel, kWheelFrames[wheel], kWheelPieces[wheel]);
    if (sixWheels) {
        // The middle wheels carry the rear wheels' piece numbers, so a hit on one is reported as a
        // hit on the rear wheel of that side.
        place(4, CAR_WHEEL_LM, CAR_PIECE_WHEEL_REAR_LEFT);
        place(5, CAR_WHEEL_RM, CAR_PIECE_WHEEL_REAR_RIGHT);
    }
    return true;
}

void CCar::SettleOnGround()
{
    const CModelInfo* info = GetModelInfo();
    const CColModel* col = info ? info->colModel : nullptr;
    if (!col)
        return;
    const float a = col->boundingBox.max.y;
    const float b = col->boundingBox.min.y;
    // Both are references into the car's matrix, so the matrix may be written only after the two
    // casts and the midpoint have used them.
    const CVector& forward = matrix.GetForward();
    const CVector& at = matrix.position;
    CVector frontPoint(at.x + forward.x * a, at.y + forward.y * a, at.z);
    CVector rearPoint(at.x + forward.x * b, at.y + forward.y * b, at.z);

    auto groundBelow = [&](CVector& point, float& lastZ) {
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        // Looks from 5 units above the car's position to 5 below. Without a hit the point takes
        // the height remembered for that end. When both ends hit, the rear one, cast last, decides
        // m_pGroundEntity.
        if (CWorld::CastDown(CVector(point.x, point.y, at.z + 5.0f), at.z - 5.0f, hit, entity, true, false, false,
                             false, false, false, nullptr)) {
            point.z = hit.point.z;
            m_pGroundEntity = entity;
        } else {
            point.z = lastZ;
        }
    };
    groundBelow(frontPoint, m_fFrontGroundZ);
    groundBelow(rearPoint, m_fRearGroundZ);

    const float length = a - b;
    const CVector mid((frontPoint.x + rearPoint.x) * 0.5f, (frontPoint.y + rearPoint.y) * 0.5f,
                      (frontPoint.z + rearPoint.z) * 0.5f + GetRideHeight());
    if (length > 0.0f) {
        const float pitch = std::atan2((frontPoint.z - rearPoint.z) / length, 1.0f);
        // The line from rear to front, turned a quarter to the right. Facing north with a length
        // of 5, a front at 10.5 and a rear at 10, right is (1, 0, 0), the pitch is atan(0.1), and
        // ahead is about (0, 0.995, 0.0995).
        const CVector right((frontPoint.y - rearPoint.y) / length, -(frontPoint.x - rearPoint.x) / length, 0.0f);
        const CVector ahead(-std::cos(pitch) * right.y, std::cos(pitch) * right.x, std::sin(pitch));
        matrix.GetRight() = right;
        matrix.GetForward() = ahead;
        matrix.GetUp() = CrossProduct(right, ahead);
    }
    // A box of no length keeps the car's orientation: only its height is set.
    matrix.position = mid;
}

// ---- flags ----------------------------------------------------------------------------------------

uint8_t CCar::GetCarFlags(int set) const
{
    switch (set) {
    case 1:
        // Bits 0 to 2 hold the bomb type, which must stay within 0..7 or it spills into the marker
        // light's bit. Bomb type 2 with only the marker light on gives 2 + 8 = 10.
        return static_cast<uint8_t>(m_nBombType | m_bMarkerLight << 3 | m_bBombDriverSeen << 4 | m_bGarageFlag5 << 5 |
                                    m_bCarFlag6 << 6 | m_bOccupantsSafeInWater << 7);
    case 2:
        return static_cast<uint8_t>(m_bNoUpsideDownDamage | m_bReducedPartDamage << 1);
    default:
        return 0;
    }
}

void CCar::SetCarFlags(int set, uint8_t value)
{
    // Unpacks the layout GetCarFlags writes, so the two must change together. An unknown set
    // changes nothing here and reads as 0 there.
    auto bit = [value](int n) { return ((value >> n) & 1) != 0; };
    switch (set) {
    case 1:
        m_nBombType = value & 7;
        m_bMarkerLight = bit(3);
        m_bBombDriverSeen = bit(4);
        m_bGarageFlag5 = bit(5);
        m_bCarFlag6 = bit(6);
        m_bOccupantsSafeInWater = bit(7);
        break;
    case 2:
        m_bNoUpsideDownDamage = bit(0);
        m_bReducedPartDamage = bit(1);
        break;
    default:
        break;
    }
}

// Resets state shared by all cars and touches no car itself. Clearing the traced models lets each
// be reported again.
void CCar::Init()
{
    gTracedModels.reset();
    ForgetSuspensionTraces();
    sMarkerLightDefault = false;
    sBigSplashTime = 0;
    sSplashDropsTime = 0;
    sMouseSteering = 0;
}

void CCar::Shutdown()
{
    Init();
}
