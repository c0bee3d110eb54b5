// The walk to a vehicle door (state 24): which door, around the body to it, and what the ped does
// there (gets in, pulls the occupant out, boards a train, talks into the car or waits beside it);
// talking into a car (state 28) and waiting beside one (29). The objectives that start these are in
// PedVehicleObjectives.cpp.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "peds/PedDoorCodes.h"
#include "peds/PlayerState.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/World.h"

using namespace peddoors;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kTwoPi = 6.2831853f;
constexpr int32_t kFrontDoorOnlyModel = 127;
constexpr uint32_t kNoDoorRetry = 30000;  // a random ped's next try at a car without a usable door
constexpr float kCornerMargin = 0.5f;
constexpr float kCornerProbeRadius = 0.25f;
constexpr uint32_t kWaitAtVehicleChat = 3000;
constexpr float kTalkDelta = 4.0f;

bool Passed(uint32_t time)
{
    return time < CTimer::timeInMilliseconds;
}

float HeadingOf(const CVehicle* vehicle)
{
    const CVector& forward = vehicle->matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}

// Into -pi..pi.
float Wrapped(float angle)
{
    while (angle > kPi)
        angle -= kTwoPi;
    while (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

// The ped faces within pi/2 of the heading, which becomes its wanted heading.
bool TurnsNearlyTo(CPed& ped, float heading)
{
    ped.m_fWantedHeading = Wrapped(heading);
    return std::fabs(Wrapped(ped.m_fWantedHeading - ped.m_fHeading)) <= kHalfPi;
}

bool IsStrictlyBetween(float value, float low, float high)
{
    return value > low && value < high;
}

// The door point of state 24's step 2; false (the point left zero) when there is none. True with
// `done` set when the step has done all it does this frame.
bool ChooseDoorPoint(CPed& ped, CVehicle* vehicle, CVector& point, bool& done)
{
    done = false;
    if (ped.m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) {
        if (CTimer::timeInMilliseconds < ped.m_nDecisionTime) {
            ped.SetGait(GAIT_STILL);
            done = true;
            return false;
        }
        if (vehicle->modelIndex == kFrontDoorOnlyModel)
            return ped.GetNearestFrontDoor(vehicle, point);
        if (vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN) {
            // The doors open at the station, and a seat must be free behind the nearest.
            if (vehicle->status == STATUS_TRAIN_NOT_MOVING) {
                point = ped.FindNearestTrainDoor(vehicle);
                if (!vehicle->m_apPassengers[ped.m_nVehicleDoor])
                    return true;
            }
            ped.RestorePreviousObjective();
            ped.ReturnToStoredState();
            done = true;
            return false;
        }
        if (ped.GetNearestPassengerDoor(vehicle, point)) {
            ped.ClearPedFlag(PEDFLAG_B7);
            return true;
        }
        if (vehicle->m_nPassengerCount >= vehicle->m_nMaxPassengers) {
            ped.RestorePreviousObjective();
            ped.ReturnToStoredState();
        } else {
            ped.SetGait(GAIT_STILL);  // seats left, but every door busy for now
        }
        ped.SetPedFlag(PEDFLAG_B7);
        done = true;
        return false;
    }
    if (ped.m_nVehicleDoor == 0 || ped.m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
        return ped.GetNearestFrontDoor(vehicle, point);
    if (ped.HasRoomToPullDriverOut()) {
        point = CPed::GetDoorPosition(vehicle, ped.m_nVehicleDoor);
        return true;
    }
    if (ped.m_nPedType == PEDTYPE_COP) {
        ped.m_nVehicleDoor = kDoorFrontRight;
        point = CPed::GetDoorPosition(vehicle, kDoorFrontRight);
        return true;
    }
    ped.SetGait(GAIT_STILL);
    return false;
}

// What the ped does at the door of a car it reached.
void ArriveAtCarDoor(CPed& ped, CVehicle* vehicle)
{
    const int16_t door = ped.m_nVehicleDoor;
    switch (vehicle->status) {
    case STATUS_PLAYER:
    case STATUS_SIMPLE:
    case STATUS_PHYSICS:
    case STATUS_PLAYER_DISABLED: {
        CPed* driver = vehicle->m_pDriver;
        const bool followsDriver = ped.m_pLeader && ped.m_pLeader == driver;
        if (!IsCoach(vehicle) && !followsDriver && CPed::GetOccupantBehindDoor(vehicle, door)) {
            ped.TryJackVehicle(vehicle);
            if (ped.m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER && door != kDoorFrontLeft && driver)
                driver->SetPedFlag(PEDFLAG_E7);
        } else {
            ped.EnterVehicleAtDoor(vehicle);
        }
        break;
    }
    case STATUS_ABANDONED: {
        const CPed* occupant = vehicle->m_apPassengers[0];
        if (door == kDoorFrontRight && occupant) {
            if (!occupant->TestPedFlag(PEDFLAG_F2))
                ped.TryJackVehicle(vehicle);
            else if (ped.IsPlayer())
                ped.EnterVehicleAtDoor(vehicle);
        } else {
            ped.EnterVehicleAtDoor(vehicle);
        }
        break;
    }
    case STATUS_WRECKED:
        ped.GoIdle();
        break;
    default:
        break;
    }
}

}  // namespace

void CPed::SetSeekCar(CVehicle* vehicle, int16_t door)
{
    if (m_nPedState == PED_SEEK_CAR)
        return;
    StorePreviousState();
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    Watch(m_pObjectiveVehicle, vehicle);
    Watch(m_pVehicle, vehicle);
    m_nVehicleDoor = door;
    m_fSeekRadius = 0.5f;
    m_nPedState = PED_SEEK_CAR;
}

void CPed::StepSeekCar()
{
    // 1.
    CVehicle* vehicle = m_pObjectiveVehicle;
    if (!vehicle) {
        ReturnToStoredState();
        return;
    }

    // 2. The door.
    CVector point;
    bool done = false;
    ChooseDoorPoint(*this, vehicle, point, done);
    if (done)
        return;

    // 3. No door to walk to.
    if (point.x == 0.0f && point.y == 0.0f) {
        if ((IsPlayer() || m_nCreator == PED_CREATOR_MISSION) && vehicle->m_nCreationType == VEHICLE_CREATION_MISSION &&
            !vehicle->m_pDriver) {
            point = vehicle->matrix.GetPosition();
            if (TestPedFlag(PEDFLAG_H5)) {
                WarpIntoVehicle(vehicle);  // it touched the car: in at once
                return;
            }
        } else {
            ReturnToStoredState();
            if (IsPlayer())
                ClearObjective();
            else if (m_nCreator == PED_CREATOR_RANDOM)
                m_nDecisionTime = CTimer::timeInMilliseconds + kNoDoorRetry;
            SetGait(GAIT_STILL);
            sLinks.ClearCameraAimModeRequest();
            CTraffic::ForgetKeptVehicle(vehicle);
            return;
        }
    }

    // 4, 5, 6. Around the body, the gait by the distance, close to the door, the door busy.
    const bool moved = AdjustSeekPointAroundVehicle(point, vehicle);
    m_vecSeekPoint = point;
    const float s = (m_vecSeekPoint - matrix.GetPosition()).MagnitudeSqr();
    if (TestPedFlag(PEDFLAG_B5))
        SetGait(GAIT_RUN);
    else if (s < 4.0f)
        SetGait(GAIT_WALK);
    const CModelInfo* info = vehicle->GetModelInfo();
    const float radius = info && info->colModel ? info->colModel->boundingSphere.radius : 0.0f;
    if (s < 1.0f && 2.0f * radius > s)
        SetPedFlag(PEDFLAG_C0);
    else if (s >= 1.0f)
        ClearPedFlag(PEDFLAG_C0);
    const uint8_t inUse = vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting;
    SetPedFlag(PEDFLAG_B7, (inUse & DoorBit(m_nVehicleDoor)) != 0);

    // 7. The walk, and what comes at the door.
    if (!Seek() || moved)
        return;
    const float z = matrix.GetPosition().z;
    if (point.z < z - 0.5f || point.z > z + 1.5f)
        return;
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN) {
        SetEnterTrain(vehicle);
        return;
    }
    m_fHeading = m_fWantedHeading;
    if (TestPedFlag(PEDFLAG_B7)) {
        SetGait(GAIT_STILL);  // wait for the door
        return;
    }
    vehicle->flags.isStatic = false;
    if (m_nObjective == OBJ_SOLICIT) {
        SetSolicit(1000);
    } else if (m_nObjective == OBJ_WAIT_AT_VEHICLE) {
        SetWaitAtVehicle();
    } else if (vehicle->m_nPedsGettingIn <= vehicle->m_nMaxPassengers && vehicle->IsStillNotOnSide()) {
        ArriveAtCarDoor(*this, vehicle);
    } else {
        ReturnToStoredState();
    }
}

bool CPed::AdjustSeekPointAroundVehicle(CVector& point, CVehicle* vehicle)
{
    // 1. Is the car between the ped and the point?
    const CVector& at = matrix.GetPosition();
    const CVector middle((at.x + point.x) * 0.5f, (at.y + point.y) * 0.5f, point.z - 0.5f);
    if (!CWorld::FirstEntityTouchingSphere(middle.x, middle.y, middle.z, kCornerProbeRadius, nullptr, false, true,
                                           false, false, false, false))
        return false;
    const CModelInfo* info = vehicle->GetModelInfo();
    if (!info || !info->colModel)
        return false;

    // 2. The corners, half a unit out, and the angles from the ped to them against the car's heading.
    const CVector& low = info->colModel->boundingBox.min;
    const CVector& high = info->colModel->boundingBox.max;
    const float left = low.x - kCornerMargin, right = high.x + kCornerMargin;
    const float rear = low.y - kCornerMargin, front = high.y + kCornerMargin;
    const CVector corners[4] = {
        Multiply3x3(vehicle->matrix, CVector(left, rear, 0.0f)) + vehicle->matrix.GetPosition(),   // A
        Multiply3x3(vehicle->matrix, CVector(right, rear, 0.0f)) + vehicle->matrix.GetPosition(),  // B
        Multiply3x3(vehicle->matrix, CVector(left, front, 0.0f)) + vehicle->matrix.GetPosition(),  // C
        Multiply3x3(vehicle->matrix, CVector(right, front, 0.0f)) + vehicle->matrix.GetPosition(), // D
    };
    const float heading = HeadingOf(vehicle);
    float angles[4];
    for (int32_t i = 0; i < 4; i++)
        angles[i] = Wrapped(AngleBetweenPointsRad(corners[i].x, corners[i].y, at.x, at.y) - heading);

    // 3. Which side of each corner the ped stands on.
    const bool f6 = !IsStrictlyBetween(angles[0], -kPi, -kHalfPi);
    const bool f7 = !IsStrictlyBetween(angles[1], kHalfPi, kPi);
    const bool f8 = IsStrictlyBetween(angles[2], -kHalfPi, 0.0f);
    const bool f9 = IsStrictlyBetween(angles[3], 0.0f, kHalfPi);

    // 4. The corner to walk to first (-1 none).
    constexpr int32_t A = 0, B = 1, C = 2, D = 3, kNone = -1;
    int32_t corner = kNone;
    switch (m_nVehicleDoor) {
    case kDoorFrontLeft:
        corner = !f8 ? C : f6 ? A : f9 ? (f7 ? B : kNone) : D;
        break;
    case kDoorRearLeft:
        corner = f6 ? A : f8 ? (f7 ? B : !f9 ? D : kNone) : C;
        break;
    case kDoorFrontRight:
        corner = !f9 ? D : f7 ? B : f8 ? (f6 ? A : kNone) : C;
        break;
    case kDoorRearRight:
        corner = f7 ? B : f9 ? (f6 ? A : f8 ? kNone : C) : D;
        break;
    default:
        break;
    }

    // 5. Only a corner not yet reached.
    if (corner == kNone)
        return false;
    const CVector& to = corners[corner];
    const float dx = to.x - at.x, dy = to.y - at.y;
    if (dx * dx + dy * dy <= 0.25f)
        return false;
    point.x = to.x;
    point.y = to.y;
    return true;
}

// ---- talking into a car and waiting beside one ----------------------------------------------------

void CPed::SetSolicit(uint32_t duration)
{
    CVehicle* vehicle = m_pObjectiveVehicle;
    if (m_nPedState == PED_SOLICIT || !IsInControl() || !vehicle || m_nCreator == PED_CREATOR_MISSION ||
        vehicle->m_nPedsGettingIn != 0 || !(m_nObjectiveTimer > CTimer::timeInMilliseconds))
        return;
    const float side = m_nVehicleDoor == kDoorFrontLeft ? -kHalfPi : kHalfPi;
    if (!TurnsNearlyTo(*this, HeadingOf(vehicle) + side))
        return;
    m_nChatTime = CTimer::timeInMilliseconds + duration;
    if (!vehicle->m_bHandlingFlag20 && !IsCoach(vehicle)) {
        if (kit::Clump* clump = GetClump())
            m_pActionClip = BlendInClip(clump, 0, CLIP_CAR_HOOKERTALK, kTalkDelta);
    }
    m_nPedState = PED_SOLICIT;
}

void CPed::StepSolicit()
{
    CVehicle* vehicle = m_pObjectiveVehicle;
    if (Passed(m_nChatTime) || !vehicle) {
        if (vehicle && gPlayers[FocusPlayerIndex].money > 100) {
            m_pActionClip = nullptr;
            SetLeader(vehicle->m_pDriver);
        } else if (vehicle) {
            m_pObjectiveVehicle = nullptr;
        } else {
            ReturnToStoredState();
            RestorePreviousObjective();
            SetObjectiveTimer(10000);
        }
        return;
    }
    SetGait(GAIT_STILL);
    const CVector door = GetDoorPointForProgress(vehicle, m_nVehicleDoor, 0.0f);
    const CVector& at = matrix.position;
    float heading = AngleBetweenPointsRad(at.x, at.y, door.x, door.y);
    heading = std::fmod(heading, kTwoPi);
    if (heading < 0.0f)
        heading += kTwoPi;
    m_fWantedHeading = heading;
    if ((at - door).MagnitudeSqr() > 1.0f) {
        // The car drove off: the talk is broken off.
        if (kit::Clump* clump = GetClump()) {
            if (CClipInstance* talk = FindClipAssociation(clump, CLIP_CAR_HOOKERTALK)) {
                talk->blendDelta = -1000.0f;
                talk->flags |= CClipInstance::kDeleteWhenBlendedOut;
            }
        }
        if (m_pActionClip && FindClipAssociation(GetClump(), CLIP_CAR_HOOKERTALK) == nullptr)
            m_pActionClip = nullptr;
        ReturnToStoredState();
        RestorePreviousObjective();
        SetObjectiveTimer(10000);
    }
}

void CPed::SetWaitAtVehicle()
{
    CVehicle* vehicle = m_pObjectiveVehicle;
    if (m_nPedState == PED_WAIT_AT_VEHICLE || !IsInControl() || !vehicle)
        return;
    if (!TurnsNearlyTo(*this, HeadingOf(vehicle) - kHalfPi))
        return;
    m_nChatTime = CTimer::timeInMilliseconds + kWaitAtVehicleChat;
    m_nPedState = PED_WAIT_AT_VEHICLE;
}
