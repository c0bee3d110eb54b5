// How the player drives a car: the pad's stick (or the mouse), pedals and handbrake as the car's
// controls, the horn and the siren of the player's car; the horns and shouts of the AI's drivers;
// the law's answer to a car alarm.
#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"

uint8_t CCar::sMouseSteering = 0;

namespace {

constexpr int32_t kModelThreeWheeler = 126;  // reverses at 0.3 of the throttle
constexpr int32_t kModelSirenToggle = 113;   // the horn button switches the siren, nothing else
constexpr int32_t kModelHydraulics = 135;    // its horn button works the suspension
constexpr uint8_t kMouseSteered = 2;

constexpr float kStillSpeed = 0.01f;          // below this the throttle drives either way
constexpr float kStickFollow = 0.2f;          // of the way to the stick a time step
constexpr float kMouseSteerScale = -0.0035f;  // steering per unit of mouse movement
constexpr float kMouseCentreBelow = 0.35f;    // a mouse steer this small drifts back
constexpr float kMouseCentring = 0.975f;      // ... by this a time step
constexpr float kReverseShare = 0.3f;         // the three-wheeler's reverse throttle
constexpr float kWobble = 0.05f;              // radians of the scripted steering wobble
constexpr float kDisabledTopSpeed = 0.28f;    // the car of a disabled pad slows to this at once

constexpr uint8_t kHornBlastFrames = 45;
constexpr int16_t kShoutComment = 127;
constexpr float kAlarmReportRangeSqr = 400.0f;

// The horn button's state `ago` frames before the latest of pad 0's ring of five.
bool HornHeld(const CPad& pad, int ago)
{
    return pad.HornHistory[(pad.HornHistoryIndex + 5 - ago) % 5] != 0;
}

}  // namespace

void CCar::ApplyDriverInputs(int32_t padIndex)
{
    CPad* pad = CPad::ForIndex(padIndex);
    if (!pad)
        return;
    const float forwardSpeed = DotProduct(moveSpeed, matrix.GetForward());

    m_bHandbrake = pad->GetExitVehicle() || pad->GetHandBrake() != 0;

    // Steering: the stick, or the mouse when the player steers with it.
    const int16_t stick = pad->GetSteeringLeftRight();
    auto followStick = [&] {
        m_fSteerInput += (-static_cast<float>(stick) / 128.0f - m_fSteerInput) * kStickFollow * CTimer::timeStep;
        sMouseSteering = 0;
    };
    const float mouseX = CPad::mouseNew.X;
    if (!GetLinks().IsMouseSteeringOn()) {
        followStick();
    } else if (mouseX == 0.0f) {
        // A centred stick leaves the mouse's steer where it was.
        if (stick != 0 || sMouseSteering != kMouseSteered)
            followStick();
    } else {
        m_fSteerInput += kMouseSteerScale * mouseX;
        sMouseSteering = kMouseSteered;
        if (std::fabs(m_fSteerInput) < kMouseCentreBelow)
            m_fSteerInput *= std::pow(kMouseCentring, CTimer::timeStep);
    }
    m_fSteerInput = std::clamp(m_fSteerInput, -1.0f, 1.0f);

    // Pedals: standing, the throttle drives either way; rolling, the opposite way brakes.
    float throttle = static_cast<float>(pad->GetAccelerate() - pad->GetBrake()) / 255.0f;
    if (modelIndex == kModelThreeWheeler && throttle < 0.0f)
        throttle *= kReverseShare;
    if (std::fabs(forwardSpeed) < kStillSpeed) {
        m_fGasPedal = throttle;
        m_fBrakePedal = 0.0f;
    } else if (forwardSpeed < 0.0f) {
        m_fGasPedal = throttle >= 0.0f ? 0.0f : throttle;
        m_fBrakePedal = throttle >= 0.0f ? throttle : 0.0f;
    } else {
        m_fGasPedal = throttle < 0.0f ? 0.0f : throttle;
        m_fBrakePedal = throttle < 0.0f ? -throttle : 0.0f;
    }

    // The steer angle grows with the square of the input.
    const float lock = m_pHandling ? m_pHandling->m_fSteeringLock : 0.0f;
    m_fSteerAngle = 3.1415927f * lock / 180.0f * m_fSteerInput * std::fabs(m_fSteerInput);

    if (m_bSteerWobble) {
        const int r = GetRandomNumber() % 10;
        switch (m_nSteerWobbleState) {
        case 0:
            if (r < 2)
                m_nSteerWobbleState = 1;
            else if (r < 4)
                m_nSteerWobbleState = 2;
            break;
        case 1:
            m_fSteerAngle += kWobble;
            if (r < 2)
                m_nSteerWobbleState = 0;
            break;
        case 2:
            m_fSteerAngle -= kWobble;
            if (r < 2)
                m_nSteerWobbleState = 0;
            break;
        default:
            m_nSteerWobbleState = 0;
            break;
        }
    } else {
        m_nSteerWobbleState = 0;
    }

    // While the player's controls are off the car stops, and the way around it is cleared.
    if (CPad::ForIndex(0)->DisabledFlags != 0) {
        m_fBrakePedal = 1.0f;
        m_bHandbrake = true;
        m_fGasPedal = 0.0f;
        if (CPlayerPed* player = GetPlayerPed())
            player->ClearWayAround();
        const float speed = moveSpeed.Magnitude();
        if (speed > kDisabledTopSpeed)
            moveSpeed = (kDisabledTopSpeed / speed) * moveSpeed;
    }
}

void CCar::ProcessHornAndSiren()
{
    const CPad& pad = *CPad::ForIndex(0);
    const bool now = HornHeld(pad, 0);
    if (modelIndex == kModelSirenToggle) {
        if (now && !HornHeld(pad, 1)) {
            m_bSirenOrAlarm = !m_bSirenOrAlarm;
            TraceMessage("m_bSirenOrAlarm toggled to %d\n", m_bSirenOrAlarm);
        }
    } else if (UsesSiren(modelIndex)) {
        // A short tap switches the siren as it is let go; a button held two frames sounds the horn.
        if (!now) {
            if (HornHeld(pad, 1) && !HornHeld(pad, 4))
                m_bSirenOrAlarm = !m_bSirenOrAlarm;
            m_nHornFrames = 0;
        } else {
            m_nHornFrames = HornHeld(pad, 1) && HornHeld(pad, 2) ? 1 : 0;
        }
    } else if (modelIndex != kModelHydraulics && !CheatToggleFlags.boostedCars) {
        m_nHornFrames = pad.GetHorn() ? 1 : 0;
    }
}

void CCar::ReactWithHornOrShout()
{
    if (m_nHornFrames != 0)
        return;
    switch (GetRandomNumber() & 7) {
    case 0:
    case 1:
        m_nHornFrames = kHornBlastFrames;
        break;
    case 2:
    case 3:
        if (m_pDriver)
            m_pDriver->SpeakComment(kShoutComment);
        m_nHornFrames = kHornBlastFrames;
        break;
    default:
        if (m_pDriver)
            m_pDriver->SpeakComment(kShoutComment);
        break;
    }
}

void CCar::HonkAtBlockage()
{
    constexpr uint8_t kBlocked = CAutoDriver::kSlowedForCar | CAutoDriver::kSlowedForPed;
    if ((m_autoDriver.m_nAiFlags & kBlocked) != 0 && !CPathGraph::CarLinkHasTrafficLight(this))
        ReactWithHornOrShout();
}

void CCar::ReportAlarmToLaw()
{
    CVehicle* playerCar = GetPlayerVehicle();
    if (!playerCar || playerCar->m_nVehicleKind != VEHICLE_KIND_CAR || playerCar->m_nAlarmTimer == 0 ||
        playerCar->m_nAlarmTimer == kAlarmArmed)
        return;
    if ((playerCar->matrix.position - matrix.position).MagnitudeSqr() < kAlarmReportRangeSqr)
        GetPlayerPed()->SetWantedLevelNoDrop(1);
}
