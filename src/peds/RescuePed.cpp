/*
 * Runs the per-frame work of medics and firemen, each as a small state machine over
 * m_nRescueState. StepLogic lets the base ped step first, then carries on the walk to the seek
 * point, then runs at most one state of the machine, so a rescue is spread over many frames. A
 * medic claims an entry of the shared CInjuredPeds list, walks to the body, kneels, treats it and
 * gives the entry back; a fireman goes through a shorter round with the nearest fire from CFires.
 * Medics coordinate through the assigned and arrived counts of the entry, so each claim has to be
 * paired with a release.
 */
#include "peds/RescuePed.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/GameLevel.h"
#include "core/General.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "peds/InjuredPeds.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

// The ped pool's slots are as large as its largest class, which holds a rescue worker.
static_assert(sizeof(CRescuePed) <= CPools::CPedPool::kSlotSize);

namespace {

constexpr uint32_t kFleeArmedPlayerMs = 6000;
constexpr float kAmbulanceStopRadius = 25.0f;  // a body this near the stopped ambulance: out
constexpr float kStoppedSpeed = 0.01f;
constexpr int8_t kAmbulanceCruiseSpeed = 12;
constexpr float kReachFromVehicle = 30.0f;
constexpr float kArrivalRadius = 1.0f;
constexpr float kWaitingMedicSpacing = 0.5f;  // each medic at the body already keeps the next further off
constexpr float kSlowDownDistance = 5.0f;
constexpr float kWalkDistance = 4.5f;
constexpr float kFacedVictim = 0.785398f;  // 45 degrees
constexpr float kFireStandDistance = 5.0f;
constexpr float kRevivedHealth = 100.0f;
constexpr float kCprBlend = 4.0f;
constexpr uint32_t kFirstLookMs = 500;
constexpr uint32_t kTreatmentLookMs = 2000;

constexpr int16_t kCommentFleePlayer = 110;
constexpr int16_t kCommentTreat = 122;
constexpr int16_t kCommentLeaveAmbulance = 124;
constexpr int16_t kCommentAtFire = 129;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// Scales the random number to a whole direction: 16384 gives 4 and 32767 gives 7, since the cast
// drops the fraction. Numbers below 32768 stay within 0..7.
int32_t RandomDirection()
{
    return static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * 8.0f);
}

}  // namespace

CRescuePed::CRescuePed(int32_t pedType) : CPed(pedType)
{
    if (pedType == PEDTYPE_EMERGENCY)
        AssignModel(kMedicModel);
    else if (pedType == PEDTYPE_FIREMAN)
        AssignModel(kFiremanModel);
}

// A ped of a level other than the current one does nothing at all, while level 0 passes the test
// everywhere. The order below matters: the walk is advanced before the medic or fireman work,
// which decides from the position reached.
void CRescuePed::StepLogic()
{
    // 1, 2.
    if (level > 0 && level != CGameLevel::GetCurrentLevel())
        return;
    CPed::StepLogic();
    // The base step may have ended this ped's life or asked for a second pass; no rescue work is
    // done on top of either.
    if (flags.needsSecondLogicPass || m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;

    // 3.
    m_aWeapons[m_nCurrentWeaponSlot].Update(audioEntity);
    if (IsInControl() && m_vecMoveOffset.Magnitude() > 0.0f)
        SidestepPedAhead();

    // 4. The walk to a point or an entity; its arrival is read by the work below.
    if (m_nPedState == PED_SEEK_ENTITY) {
        if (!m_pSeekEntity) {
            StopSeeking();
        } else {
            // The point is copied again each frame so that the walk follows an entity that moves.
            m_vecSeekPoint = m_pSeekEntity->matrix.GetPosition();
            Seek();
        }
    } else if (m_nPedState == PED_SEEK_POS) {
        Seek();
    }

    // 5.
    if (m_nPedType == PEDTYPE_EMERGENCY) {
        // A medic at the wheel is let through as well, because StepInAmbulance stops the ambulance
        // and sends it off again; a fireman has no work while driving.
        if (IsInControl() || m_nPedState == PED_DRIVING)
            StepMedic();
    } else if (m_nPedType == PEDTYPE_FIREMAN) {
        if (IsInControl())
            StepFireman();
    }
}

// Without a vehicle there is no limit, even for a null ped. With one, the distance is measured
// from the vehicle and not from the medic, which keeps him within 30 units of his ambulance.
bool CRescuePed::CanReachVictim(const CPed* ped) const
{
    if (!m_pVehicle)
        return true;
    return ped && (ped->matrix.GetPosition() - m_pVehicle->matrix.GetPosition()).Magnitude() < kReachFromVehicle;
}

// ---- the medic -----------------------------------------------------------------------------------

void CRescuePed::StepMedic()
{
    // A player threat takes the whole step; m_nRescueState is left as it is, so the rescue can go
    // on from the same state later.
    if (MeetPlayerThreat())
        return;
    StepInAmbulance();
    // Tested again because StepLogic also admits a driving medic, and the states below are work
    // for a ped in control of himself.
    if (!IsInControl())
        return;
    switch (m_nRescueState) {
    case RESCUE_SEARCH:
        SearchForBody();
        break;
    case RESCUE_APPROACH:
        ApproachBody();
        break;
    case RESCUE_ARRIVED:
        ArriveAtBody();
        break;
    case RESCUE_KNEEL:
        KneelAtBody();
        break;
    case RESCUE_TREAT:
        TreatBody();
        break;
    // Lasts a single step: TreatBody sets it, and FinishRescue runs on the step after this one.
    case RESCUE_REVIVED:
        m_nRescueState = RESCUE_DONE;
        SetPedFlag(PEDFLAG_E4);
        break;
    case RESCUE_WAIT:
        WaitForTreatment();
        break;
    case RESCUE_DONE:
        FinishRescue();
        break;
    default:
        break;
    }
}

// Returns true when the medic has reacted and the rescue must pause. He attacks a player whose
// current weapon is a melee type and runs for 6000 ms from one with any other weapon; threats that
// are not players are ignored here.
bool CRescuePed::MeetPlayerThreat()
{
    if (m_bInVehicle || !IsInControl())
        return false;
    ScanForThreats();
    CPed* threat = m_pThreatEntity;
    if (!threat || !threat->IsPlayer())
        return false;
    if (threat->m_aWeapons[threat->m_nCurrentWeaponSlot].IsTypeMelee()) {
        GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, threat);
    } else {
        SetFleeFromEntity(threat, kFleeArmedPlayerMs);
        SpeakComment(kCommentFleePlayer);
    }
    return true;
}

// Two jobs in one: every medic aboard gets out when a body is near and the car stands still, and
// the driver alone later sets the idle ambulance cruising again.
void CRescuePed::StepInAmbulance()
{
    CVehicle* vehicle = m_pVehicle;
    if (!m_bInVehicle || !vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR || m_nObjective == OBJ_LEAVE_VEHICLE)
        return;
    const CVector& at = vehicle->matrix.GetPosition();
    float distance = CInjuredPeds::kNoBody;
    const bool bodyNear = CInjuredPeds::FindNearest(at.x, at.y, at.z, distance) && distance < kAmbulanceStopRadius;
    if (bodyNear && vehicle->moveSpeed.Magnitude() < kStoppedSpeed) {
        // MISSION_NONE holds the car for the medics and is also the condition under which the
        // driver may set off again further down.
        vehicle->m_autoDriver.m_nMission = MISSION_NONE;
        GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
        SpeakComment(kCommentLeaveAmbulance);
        return;
    }
    if (vehicle->m_pDriver != this || m_nPedState != PED_DRIVING || vehicle->m_autoDriver.m_nMission != MISSION_NONE)
        return;
    // Passes only when the low five bits are all zero, about one step in 32, so the departure
    // comes after a random delay.
    if ((GetRandomNumber() & 31) != 0)
        return;
    // A fellow medic still walking to the ambulance or getting in is waited for.
    for (const CPed* near : m_apNearbyPeds) {
        if (near && near->m_nPedType == PEDTYPE_EMERGENCY && near->m_pVehicle == vehicle &&
            (near->m_nPedState == PED_SEEK_CAR || near->m_nPedState == PED_ENTER_VEHICLE))
            return;
    }
    CTraffic::AttachCarToRoadNodes(vehicle);
    vehicle->m_autoDriver.m_nMission = MISSION_CRUISE;
    vehicle->m_bSirenOrAlarm = 0;
    vehicle->m_autoDriver.m_nCruiseSpeed = kAmbulanceCruiseSpeed;
    vehicle->m_autoDriver.m_nDriveStyle = DRIVESTYLE_SLOW_FOR_TRAFFIC;
    // The flag is cleared together with the count, so one ambulance is taken off duty only once;
    // the count does not go below 0.
    if (vehicle->m_bAmbulanceOnDuty) {
        vehicle->m_bAmbulanceOnDuty = false;
        CTraffic::ambulancesOnDuty = std::max(CTraffic::ambulancesOnDuty - 1, 0);
    }
}

// The point halfway between the body's middle and its head, read from the joints, so it follows
// how the body lies. m_pVictim must be set before the call.
CVector CRescuePed::VictimPoint() const
{
    const CVector mid = m_pVictim->m_aimJoints.GetComponentPosition(PED_BODY_MID);
    const CVector head = m_pVictim->m_aimJoints.GetComponentPosition(PED_BODY_HEAD);
    return (mid + head) * 0.5f;
}

void CRescuePed::SeekVictim(float radius)
{
    SetSeekPosition(VictimPoint(), radius);
    GiveObjective(OBJ_NONE);
    SetPedFlag(PEDFLAG_B5);
}

// Drops the claim on the entry. The medic count is lowered only while the entry still holds
// m_pVictim, since the slot may by now describe another body whose count must not change. Call it
// before m_pVictim is cleared, or the count is not given back.
void CRescuePed::LeaveEntry(bool freeEntry)
{
    CInjuredPedEntry* entry = m_pInjuredEntry;
    m_pInjuredEntry = nullptr;
    if (!entry || !entry->m_pPed || entry->m_pPed != m_pVictim)
        return;
    entry->m_nMedicsAssigned = std::max(entry->m_nMedicsAssigned - 1, 0);
    if (freeEntry)
        CInjuredPeds::RemovePed(*entry);
}

void CRescuePed::SearchForBody()
{
    const CVector& at = matrix.GetPosition();
    float distance = CInjuredPeds::kNoBody;
    if (CInjuredPedEntry* entry = CInjuredPeds::FindNearest(at.x, at.y, at.z, distance)) {
        // The victim must be set first, because SeekVictim takes its point from m_pVictim.
        Watch(m_pVictim, entry->m_pPed);
        SeekVictim(kArrivalRadius);
        m_nRescueState = RESCUE_APPROACH;
        m_pInjuredEntry = entry;
        entry->m_nMedicsAssigned++;
        return;
    }
    CVehicle* vehicle = m_pVehicle;
    if (!vehicle) {
        if (m_nPedState != PED_WANDER_PATH)
            StartWanderPath(RandomDirection());
        return;
    }
    // A medic already aboard is handled by StepInAmbulance.
    if (m_bInVehicle)
        return;
    // Back to the ambulance: at the wheel when it has no driver, else in beside the medic who
    // drives it (a driver of any other kind is pulled out).
    CPed* driver = vehicle->m_pDriver;
    // With no driver but somebody already getting in, this test fails and the last branch sends
    // the medic to a passenger seat, so two medics do not go for the wheel.
    if (m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER && !driver && vehicle->m_nDoorsInUseEntering == 0)
        GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, vehicle);
    else if (driver && driver->m_nPedType != PEDTYPE_EMERGENCY && m_nObjective != OBJ_KILL_PED_ON_FOOT)
        GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, driver);
    else if (m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER && m_nObjective != OBJ_ENTER_VEHICLE_AS_PASSENGER &&
             m_nObjective != OBJ_KILL_PED_ON_FOOT)
        GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, vehicle);
}

// The nearest body is looked up again on every step, so a medic may change to another one on the
// way. With no body left the rescue ends.
void CRescuePed::ApproachBody()
{
    const CVector& at = matrix.GetPosition();
    float distance = CInjuredPeds::kNoBody;
    CInjuredPedEntry* entry = CInjuredPeds::FindNearest(at.x, at.y, at.z, distance);
    if (!entry) {
        m_nRescueState = RESCUE_DONE;
        ClearPedFlag(PEDFLAG_B5);
        return;
    }
    // A new walk starts when the nearest entry has changed or the old walk has ended.
    if (entry != m_pInjuredEntry || m_nPedState != PED_SEEK_POS) {
        // The old entry gives the medic back while it still holds the old body.
        CInjuredPedEntry* old = m_pInjuredEntry;
        // Must be worked out before Watch replaces m_pVictim, as it compares the old entry with
        // the old victim.
        const bool oldStillHeld = old && old->m_pPed && old->m_pPed == m_pVictim;
        Watch(m_pVictim, entry->m_pPed);
        if (!CanReachVictim(m_pVictim)) {
            m_nRescueState = RESCUE_DONE;
            return;
        }
        // Later medics stop further out: with two already at the body the radius is 1.0 + 0.5 x 2
        // = 2.0.
        SeekVictim(kArrivalRadius + kWaitingMedicSpacing * static_cast<float>(entry->m_nMedicsArrived));
        if (oldStillHeld)
            old->m_nMedicsAssigned = std::max(old->m_nMedicsAssigned - 1, 0);
        // If the entry is the same as before, its count drops by one and rises again, so
        // restarting the walk does not count the medic twice.
        entry->m_nMedicsAssigned++;
        m_pInjuredEntry = entry;
    }
    if (!(distance < kSlowDownDistance))
        return;
    // While the body burns the medic stands off and cannot reach RESCUE_ARRIVED.
    if (m_pVictim && m_pVictim->m_pFire) {
        ClearPedFlag(PEDFLAG_B5);
        SetGait(GAIT_STILL);
    } else if (distance < kWalkDistance) {
        ClearPedFlag(PEDFLAG_B5);
        SetGait(GAIT_WALK);
        // The first medic must come within 1.0; the others count as arrived from 4.5, as they only
        // wait.
        if (distance < kArrivalRadius || entry->m_nMedicsArrived != 0)
            m_nRescueState = RESCUE_ARRIVED;
    }
}

// A body that has come back to life, or has flag G7, sends the medic back to RESCUE_APPROACH to
// look for the nearest one again.
void CRescuePed::ArriveAtBody()
{
    CInjuredPedEntry* entry = m_pInjuredEntry;
    if (!m_pVictim || !entry || m_pVictim->m_fHealth > 0.0f || m_pVictim->TestPedFlag(PEDFLAG_G7)) {
        m_nRescueState = RESCUE_APPROACH;
        return;
    }
    m_pVictim->m_nBloodyFootprints = CTimer::timeInMilliseconds;  // the body's time of death starts again
    SetGait(GAIT_STILL);
    m_nPedState = PED_TREAT_VICTIM;
    m_nStoredState = PED_TREAT_VICTIM;
    SetLookAtEntity(m_pVictim, false);
    HoldGazeFor(kFirstLookMs);
    SpeakComment(kCommentTreat);
    // The count is raised only at the end of the method, so the first medic reads 0 and kneels,
    // and later ones read 1 or more and wait.
    if (entry->m_nMedicsArrived == 0) {
        m_nRescueState = RESCUE_KNEEL;
        if (kit::Clump* clump = GetClump())
            m_pActionClip = BlendInClip(clump, 0, CLIP_CPR, kCprBlend);
        SetPedFlag(PEDFLAG_E4);
    } else {
        GoIdle();
        m_nRescueState = RESCUE_WAIT;
    }
    HoldGazeFor(kTreatmentLookMs);
    entry->m_nMedicsArrived++;
}

void CRescuePed::FaceVictim()
{
    const CVector p = VictimPoint();
    const CVector& at = matrix.GetPosition();
    m_fWantedHeading = AngleBetweenPointsRad(p.x, p.y, at.x, at.y);
    Watch(m_pLookEntity, static_cast<CEntity*>(m_pVictim));
    TurnTowardsLookTarget();
}

// Turns the medic until he is within 45 degrees of the victim. Each step halves what is left: from
// heading 0 to a wanted 2.0 it goes to 1.0, then 1.5, and the remaining 0.5 starts the treatment,
// leaving aside any turn made in FaceVictim.
void CRescuePed::KneelAtBody()
{
    if (!m_pVictim || m_pVictim->m_fHealth > 0.0f) {
        m_nRescueState = RESCUE_APPROACH;
        return;
    }
    FaceVictim();
    if (std::fabs(m_fHeading - m_fWantedHeading) < kFacedVictim)
        m_nRescueState = RESCUE_TREAT;
    else
        m_fHeading = (m_fHeading + m_fWantedHeading) * 0.5f;
}

// Holds the medic at the body until the look timer has run out, then finishes in one step.
void CRescuePed::TreatBody()
{
    if (!m_pVictim || m_pVictim->m_fHealth > 0.0f) {
        m_nRescueState = RESCUE_APPROACH;
        return;
    }
    FaceVictim();
    if (!HasPassed(m_nLookTimer)) {
        SetGait(GAIT_STILL);
        return;
    }
    // Set before the limb test, so the medic ends his work and frees the entry whether or not the
    // victim is revived.
    m_nRescueState = RESCUE_REVIVED;
    m_nPedState = PED_NONE;
    SetGait(GAIT_WALK);
    m_pActionClip = nullptr;
    // A body that has lost a limb since it was listed is not brought back.
    CPed* victim = m_pVictim;
    if (victim->TestPedFlag(PEDFLAG_C5))
        return;
    // Health above 0 is also the sign by which WaitForTreatment releases the other medics.
    victim->m_fHealth = kRevivedHealth;
    victim->m_nPedState = PED_NONE;
    victim->m_nStoredState = PED_WANDER_PATH;
    victim->SetGetUp();
    victim->flags.usesCollision = true;
    victim->SetGait(GAIT_WALK);
    victim->ResumeAnims();
    victim->ClearPedFlag(PEDFLAG_D4);
    victim->ClearPedFlag(PEDFLAG_H0);
    victim->m_pCollapseEntity = nullptr;
}

// The waiting ends when the victim is alive or gone, the entry is empty or has no medic at it, or
// IsAnyUnassigned reports true; RESCUE_APPROACH then picks the next body or ends the rescue.
void CRescuePed::WaitForTreatment()
{
    const CInjuredPedEntry* entry = m_pInjuredEntry;
    if (!m_pVictim || m_pVictim->m_fHealth > 0.0f || !entry || !entry->m_pPed || entry->m_nMedicsArrived == 0 ||
        CInjuredPeds::IsAnyUnassigned())
        m_nRescueState = RESCUE_APPROACH;
}

void CRescuePed::FinishRescue()
{
    m_nPedState = PED_NONE;
    // Comes before m_pVictim is cleared, because LeaveEntry compares the two; it also takes the
    // body off the list.
    LeaveEntry(true);
    StartWanderPath(RandomDirection());
    m_pVictim = nullptr;
    m_nRescueState = RESCUE_SEARCH;
    SetGait(GAIT_WALK);
}

// ---- the fireman ---------------------------------------------------------------------------------

void CRescuePed::SeekFire(CFire* fire)
{
    // The walk goes to the fire's position at this moment, with no later update unless the nearest
    // fire changes.
    m_nPedState = PED_NONE;
    SetSeekPosition(fire->position, kArrivalRadius);
    SetGait(GAIT_RUN);
    m_pTargetFire = fire;
}

void CRescuePed::StepFireman()
{
    const CVector& at = matrix.GetPosition();
    float distance = 0.0f;
    switch (m_nRescueState) {
    case RESCUE_SEARCH:
        if (CFire* fire = CFires::FindNearestFire(at.x, at.y, distance)) {
            SeekFire(fire);
            m_nRescueState = RESCUE_APPROACH;
        }
        break;
    case RESCUE_APPROACH: {
        CFire* fire = CFires::FindNearestFire(at.x, at.y, distance);
        if (!fire) {
            m_nRescueState = RESCUE_DONE;
            break;
        }
        // Only a change of fire restarts the walk; doing so on every step would reset the ped's
        // state each time.
        if (fire != m_pTargetFire)
            SeekFire(fire);
        // He stops 5 units from the fire, well before the walk's own arrival radius of 1.0.
        if (distance < kFireStandDistance) {
            GoIdle();
            m_nRescueState = RESCUE_WAIT;
        }
        break;
    }
    case RESCUE_WAIT:
        if (!m_pTargetFire || !m_pTargetFire->burning)
            m_nRescueState = RESCUE_DONE;
        // This test comes second and overrides RESCUE_DONE: when his own fire is out but another
        // is found, he goes straight on to it. If the nearest fire is still within 5 units, the
        // next step brings him back to RESCUE_WAIT.
        if (CFires::FindNearestFire(at.x, at.y, distance))
            m_nRescueState = RESCUE_APPROACH;
        SpeakComment(kCommentAtFire);
        break;
    case RESCUE_DONE:
        // The fire's count is lowered while the pointer is still held; it is cleared just below.
        if (m_pTargetFire)
            m_pTargetFire->firemenCount--;
        m_nPedState = PED_NONE;
        StartWanderPath(RandomDirection());
        m_pTargetFire = nullptr;
        m_nRescueState = RESCUE_SEARCH;
        SetGait(GAIT_WALK);
        break;
    default:
        break;
    }
}
