// Vehicle objectives and the walk to a vehicle door. So far only the start of the walk; its step
// comes with the vehicle objectives.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Timer.h"
#include "peds/PlayerState.h"

#include "vehicles/Vehicle.h"

void CPed::StepSeekCar()
{}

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

namespace {

bool Passed(uint32_t time)
{
    return time < CTimer::timeInMilliseconds;
}

}  // namespace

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
    constexpr float kTwoPi = 6.2831853f;
    heading = std::fmod(heading, kTwoPi);
    if (heading < 0.0f)
        heading += kTwoPi;
    m_fWantedHeading = heading;
    if ((at - door).MagnitudeSqr() > 1.0f) {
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
