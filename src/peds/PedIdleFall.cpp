// Idling, waiting, falling, getting up, dying and jumping, and taking a ped out of play: the
// states in which a ped stands or lies rather than walks, the free fall when the ground goes from
// under it, and the jump. Each chain of clips ends in a clip end handler; a clip the ped's clips
// lack ends its chain at once, so that no ped is left out of control.
#include "peds/Ped.h"

#include <cmath>
#include <iterator>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Pickups.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "peds/PedRoutes.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionRules.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;

// Clip flags: a clip played on top of the others (the knock-downs, landings and get-ups), and a
// clip after which the ped lies face down.
constexpr uint32_t kClipPartial = CClipInstance::kPartial;
constexpr uint32_t kClipFaceDown = 0x800;

// The armed idle clip: the earliest time of the first, and the times between them.
constexpr uint32_t kArmedIdleWait = 4000;
constexpr uint32_t kArmedIdleWaitSpread = 3500;
constexpr uint32_t kArmedIdleRest = 3000;
constexpr uint32_t kArmedIdleRestSpread = 5500;

// A knocked-down ped without a clip lies this long, and the player this much longer.
constexpr uint32_t kClipLessFall = 1000;
constexpr uint32_t kPlayerGetUpDelay = 500;

// The fall test reaches this far below the ped's position, and tests a sphere of this size where
// its feet are.
constexpr float kGroundReach = 1.54f;
constexpr float kStandingHeight = 1.04f;
constexpr float kFeetSphere = 0.15f;
// In free fall the ground is looked for this far below; within this height of it the ped lands.
constexpr float kFallLookAhead = 4.04f;
constexpr float kLandingHeight = 1.3f;
constexpr float kLongDropSpeed = -0.1f;

constexpr int32_t kDamageCrushed = 17;
constexpr int32_t kShortLandingEvent = 31;
constexpr int32_t kHardLandingEvent = 32;
constexpr int16_t kLongDropComment = 100;

// The jump: the room ahead, the take-off speed and push, the footprints' cost.
constexpr float kRoomSphere = 0.25f;
constexpr float kRoomStep = 0.15f;
constexpr float kPlayerJumpPush = 8.5f;
constexpr float kPedJumpPush = 4.5f;
constexpr uint32_t kJumpFootprintsCost = 40;
constexpr float kCowerBlendIn = 8.0f;

constexpr uint8_t kSurfaceSteepSlope = 26;

// The contacts of the test whether the vehicle that knocked the ped down still lies on it.
CCollisionPoint gPinnedContacts[32];

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

uint32_t RandomShare(uint32_t range)
{
    return static_cast<uint32_t>(GetRandomNumber()) * range / 32768;
}

void FadeOut(CClipInstance* clip, float delta)
{
    clip->blendDelta = delta;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
}

CColModel* ColModelOf(const CEntity* entity)
{
    const CModelInfo* info = entity->GetModelInfo();
    return info ? info->colModel : nullptr;
}

}  // namespace

// ---- idle and waiting ----------------------------------------------------------------------------

void CPed::GoIdle()
{
    if (m_nPedState != PED_IDLE && m_nPedState != PED_STATE_21 && m_nPedState != PED_FLEE_ENTITY) {
        m_nPedState = PED_IDLE;
        m_nGait = GAIT_STILL;
    }
    if (m_nAmbientAction == 0)
        m_nAmbientActionTime = CTimer::timeInMilliseconds + 2000 + RandomShare(2000);
}

void CPed::StepIdle()
{
    // 1. Out of the way of a door that someone gets out of.
    if (m_pVehicle && m_pVehicle->m_nDoorsInUseExiting != 0 &&
        (m_pVehicle->m_nDoorsInUseExiting & DoorBit(m_nVehicleDoor)) && m_nObjective != OBJ_KILL_PED_ON_FOOT) {
        const CVector door = GetDoorPosition(m_pVehicle, m_nVehicleDoor);
        if ((matrix.GetPosition() - door).MagnitudeSqr() < 0.25f) {
            m_nGait = GAIT_WALK;
            return;
        }
    }

    kit::Clump* clump = GetClump();
    CClipInstance* armed = clump ? FindClipAssociation(clump, CLIP_IDLE_ARMED) : nullptr;
    if (m_nGait == GAIT_STILL) {
        // 2. Standing with a long weapon or the bat, the armed idle clip comes and goes.
        const CWeapon& weapon = m_aWeapons[m_nCurrentWeaponSlot];
        if (!armed) {
            const bool holdsLong =
                (weapon.IsTwoHanded() && weapon.type != WEAPONTYPE_SHOTGUN) || weapon.type == WEAPONTYPE_BASEBALLBAT;
            const CClipInstance* stance = clump ? FindClipAssociation(clump, CLIP_IDLE_STANCE) : nullptr;
            if (holdsLong && stance && stance->blendAmount > 0.95f && m_nAmbientAction == 0 &&
                HasPassed(m_nAmbientActionTime)) {
                BlendInClip(clump, 0, CLIP_IDLE_ARMED, 3.0f);
                m_nAmbientActionTime = CTimer::timeInMilliseconds + kArmedIdleWait + RandomShare(kArmedIdleWaitSpread);
            }
        } else if (HasPassed(m_nAmbientActionTime) || weapon.type == WEAPONTYPE_UNARMED ||
                   weapon.type == WEAPONTYPE_MOLOTOV || weapon.type == WEAPONTYPE_GRENADE) {
            FadeOut(armed, -2.0f);
            m_nAmbientActionTime = CTimer::timeInMilliseconds + kArmedIdleRest + RandomShare(kArmedIdleRestSpread);
        }
    } else {
        // 3. Moving.
        if (armed) {
            FadeOut(armed, -8.0f);
            m_nAmbientActionTime = 0;
        }
        if (!IsPlayer())
            m_nGait = GAIT_STILL;
    }
    // 4.
    m_vecMoveOffset = CVector2D();
}

void CPed::StepWait()
{
    m_vecMoveOffset = CVector2D();
    if (m_nWaitTime < CTimer::timeInMilliseconds)
        ReturnToStoredState();
}

// ---- knocked down and getting up -----------------------------------------------------------------

void CPed::StartFall(uint32_t time, int32_t clipId, bool force)
{
    const bool canFall = IsInControl() || (force && m_nPedState != PED_DYING && m_nPedState != PED_DEAD);
    if (!canFall)
        return;
    ClearLookAt();
    ClearAim();
    StorePreviousState();
    m_nPedState = PED_FALL;

    CClipInstance* clip = nullptr;
    if (kit::Clump* clump = GetClump()) {
        clip = FindClipAssociation(clump, clipId);
        if (clip) {
            SetClipTime(clip, 0.0f);
            clip->SetBlendLevels(0.0f, 8.0f);
            clip->flags |= CClipInstance::kPlaying;
        } else {
            clip = BlendInClip(clump, 0, clipId, 8.0f);
        }
    }

    if (time == kNoGetUpTime) {
        m_nGetUpTime = kNoGetUpTime;  // down until something gets the ped up
    } else {
        // Without a clip the ped lies as long as a clip of a second.
        const uint32_t lying = clip && clip->clip ? static_cast<uint32_t>(1000.0f * clip->clip->length) : kClipLessFall;
        const uint32_t spread = (randomSeed + CTimer::frameCounter) % 1000;
        if (IsPlayer())
            m_nGetUpTime = CTimer::timeInMilliseconds + lying + kPlayerGetUpDelay;
        else
            m_nGetUpTime = CTimer::timeInMilliseconds + spread + lying + time;
    }
    SetPedFlag(PEDFLAG_I4);
}

void CPed::StepFall()
{
    if (m_nGetUpTime != kNoGetUpTime && m_nGetUpTime < CTimer::timeInMilliseconds)
        SetGetUp();
}

void CPed::SetGetUp()
{
    // 1.
    if (m_nPedState == PED_GET_UP && TestPedFlag(PEDFLAG_E5))
        return;
    if (!IsNotDeadOrEntering())
        return;

    // 2. Too weak to get up: it dies where it lies.
    if (m_fHealth < 1.0f && !IsHeadHigherThan(-0.3f)) {
        m_fHealth = 0.0f;
        SetDying(CLIP_NONE, 4.0f, 0.0f);
        return;
    }

    // 3, 4.
    if (TestPedFlag(PEDFLAG_C4)) {
        m_fHeading = WrapAngleRadians(m_fHeading) - kPi / 2.0f;
        ClearPedFlag(PEDFLAG_C4);
    }
    if (m_nPedState != PED_GET_UP) {
        StorePreviousState();
        m_nPedState = PED_GET_UP;
    }

    // 5. Pinned under a vehicle: hurt, and down until the vehicle is gone.
    if (IsPinnedByVehicle()) {
        ClearPedFlag(PEDFLAG_E5);
        if (IsPlayer())
            InflictDamage(nullptr, kDamageCrushed, CTimer::timeStep, PED_BODY_ROOT, 0);
        else if (CPad::ForIndex(0)->DisabledFlags != 0)
            InflictDamage(nullptr, kDamageCrushed, 1000.0f, PED_BODY_ROOT, 0);
        return;
    }

    // 6, 7. Up with the clip for lying on the back or face down.
    SetPedFlag(PEDFLAG_E5);
    m_pCollapseEntity = nullptr;
    ClearPedFlag(PEDFLAG_H0);
    kit::Clump* clump = GetClump();
    CClipInstance* getUp = nullptr;
    if (clump) {
        if (CClipInstance* sprint = FindClipAssociation(clump, CLIP_SPRINT)) {
            sprint->flags |= CClipInstance::kDeleteWhenBlendedOut;
            BlendInClip(clump, m_nClipGroup, FindClipAssociation(clump, CLIP_RUN) ? CLIP_RUN : CLIP_IDLE_STANCE, 8.0f);
        }
        const int32_t id = FindClipWithFlags(clump, kClipFaceDown) ? CLIP_GETUP_FRONT : CLIP_GETUP;
        getUp = BlendInClip(clump, 0, id, 1000.0f);
    }
    if (getUp)
        SetClipEndHandler(getUp, GetUpCB, this);
    else
        GetUpCB(nullptr, this);  // no clip to get up with: up at once
}

bool CPed::IsPinnedByVehicle()
{
    const CVehicle* under = FindVehicleAtPoint(matrix.GetPosition());
    if (under && under->m_nVehicleKind != VEHICLE_KIND_BIKE)
        return true;
    if (!m_pCollapseEntity || !IsVehicle(m_pCollapseEntity))
        return false;
    CVehicle* vehicle = static_cast<CVehicle*>(m_pCollapseEntity);
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BIKE)
        return false;
    // Seven frames in eight it still counts as lying on the ped; on the eighth the models tell.
    if (((randomSeed + CTimer::frameCounter + 5) & 7) != 0)
        return true;
    CColModel* own = ColModelOf(this);
    CColModel* theirs = ColModelOf(vehicle);
    return own && theirs &&
           CCollisionTests::CollideTwoModels(matrix, *own, vehicle->matrix, *theirs, gPinnedContacts,
                                             static_cast<int32_t>(std::size(gPinnedContacts)), nullptr, nullptr) > 0;
}

// ---- free fall ---------------------------------------------------------------------------------

bool CPed::HasNothingBelow()
{
    if (m_bInVehicle)
        return false;
    const CVector& at = matrix.GetPosition();
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    if (CWorld::CastDown(at, at.z - kGroundReach, hit, entity, true, true, false, true, false, false, nullptr))
        return false;
    // A building where the feet are counts as ground too, unless the ped jumps off it.
    if (m_nPedState != PED_JUMP && CWorld::FirstEntityTouchingSphere(at.x, at.y, at.z - kStandingHeight, kFeetSphere,
                                                                     this, true, false, false, false, false, false))
        return false;
    return true;
}

void CPed::StartFalling()
{
    if (TestPedFlag(PEDFLAG_B3))
        return;
    SetPedFlag(PEDFLAG_B3);
    if (kit::Clump* clump = GetClump())
        BlendInClip(clump, 0, CLIP_FALL_GLIDE, 4.0f);
    if (m_nPedState == PED_ATTACK) {
        EndAttack();
        ClearAimWeapon();
    } else if (m_nPedState == PED_FIST_FIGHT) {
        LeaveFight(2);
    }
}

void CPed::UpdateFalling()
{
    if (!(moveSpeed.z < 0.0f) || TestPedFlag(PEDFLAG_D4) || m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;
    const CVector& at = matrix.GetPosition();
    const CVector below(at.x, at.y, at.z - kFallLookAhead);
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    if (!CWorld::CastLine(at, below, hit, entity, true, true, false, true, false, false, false)) {
        kit::Clump* clump = GetClump();
        if (clump && moveSpeed.z < kLongDropSpeed && !FindClipAssociation(clump, CLIP_FALL_FALL))
            BlendInClip(clump, 0, CLIP_FALL_FALL, 4.0f);
    } else if (at.z - hit.point.z < kLandingHeight) {
        Land();
    }
}

void CPed::Land()
{
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;
    kit::Clump* clump = GetClump();
    const bool longDrop = clump && FindClipAssociation(clump, CLIP_FALL_FALL);
    CClipInstance* landing = nullptr;
    if (clump) {
        SetClipsBlendDelta(clump, kClipPartial, -1000.0f);
        landing = StartClip(clump, 0, longDrop ? CLIP_FALL_COLLAPSE : CLIP_FALL_LAND);
    }
    sLinks.QueueAudioEvent(audioEntity, longDrop ? kHardLandingEvent : kShortLandingEvent, 1.0f);
    if (longDrop && IsPlayer())
        SpeakComment(kLongDropComment);
    ClearPedFlag(PEDFLAG_B3);
    // Out of control until the landing clip ends; without one, in control at once.
    if (landing) {
        SetClipEndHandler(landing, JumpLandedCB, this);
        SetPedFlag(PEDFLAG_B4);
    }
}

// ---- dying and dead ------------------------------------------------------------------------------

void CPed::SetDying(int32_t clipId, float blendDelta, float speed)
{
    // 1, 2.
    if (IsPlayer() && static_cast<CPlayerPed*>(this)->m_bCanBeHurt == 0)
        return;
    m_pThreatEntity = nullptr;
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;

    // 3, 4.
    StorePreviousState();
    ClearAll();
    m_fHealth = 0.0f;
    if (m_nPedState == PED_DRIVING) {
        if (!IsPlayer())
            MarkForDeletion();
    } else if (!m_bInVehicle) {
        if (m_nPedState == PED_ENTER_VEHICLE || m_nPedState == PED_JACK_VEHICLE)
            AbortVehicleEntry();
    } else if (m_pActionClip) {
        m_pActionClip->blendDelta = -1000.0f;
    }

    // 5, 6. The death clip; its end lets the ped become dead.
    m_nPedState = PED_DYING;
    ClearPedFlag(PEDFLAG_D4);
    kit::Clump* clump = GetClump();
    CClipInstance* death = nullptr;
    if (clipId != CLIP_NONE && clump) {
        death = BlendInClip(clump, 0, clipId, blendDelta);
        if (death) {
            if (speed > 0.0f)
                death->speed = speed;
            death->flags &= ~CClipInstance::kBlendOutWhenFinished;
            if (death->IsPlaying()) {
                SetClipEndHandler(death, DyingClipCB, this);
                SetPedFlag(PEDFLAG_D4);
            }
        }
    }

    // 7. The death cry; the other clips stop, the death clip plays on to its end.
    SpeakComment(kUrgentComment);
    if (m_nStoredState == PED_ENTER_VEHICLE || m_nStoredState == PED_JACK_VEHICLE)
        AbortVehicleEntry();
    if (!m_bInVehicle) {
        PauseAnims();
        if (death && TestPedFlag(PEDFLAG_D4))
            death->flags |= CClipInstance::kPlaying;
    }
    m_nBloodyFootprints = CTimer::timeInMilliseconds;  // the time of death
}

void CPed::DyingClipCB(CClipInstance*, void* data)
{
    if (CPed* ped = static_cast<CPed*>(data))
        ped->ClearPedFlag(PEDFLAG_D4);
}

void CPed::BecomeDead()
{
    flags.usesCollision = false;
    m_fHealth = 0.0f;
    if (m_nPedState == PED_DRIVING)
        flags.isVisible = false;  // a body in a vehicle is not drawn
    m_nPedState = PED_DEAD;
    m_pActionClip = nullptr;
    m_pCollapseEntity = nullptr;
    RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type)->modelId);
    m_nCurrentWeaponSlot = 0;
    CEventList::RegisterEvent(EVENT_DEAD_PED, EVENT_ENTITY_PED, this, nullptr, 250);
    if (this != GetPlayerPed()) {
        CPickups::DropWeaponsOfDeadPed(this);
        CPickups::DropMoneyOfDeadPed(this);
    }
    m_nBloodyFootprints = CTimer::timeInMilliseconds;  // the time of death
    m_bBloodPoolPlaced = 0;
    ClearPedFlag(PEDFLAG_E6);
    ClearPedFlag(PEDFLAG_I2);
    CEventList::RegisterEvent(EVENT_DEAD_PED_LONG, EVENT_ENTITY_PED, this, nullptr, 1000);
}

void CPed::MarkForDeletion()
{
    flags.removeOnUpdate = true;
    if (m_bInVehicle && m_pVehicle) {
        CVehicle* vehicle = m_pVehicle;
        if (vehicle->m_pDriver == this) {
            vehicle->m_pDriver = nullptr;
            if (IsPlayer() && vehicle->status != STATUS_WRECKED)
                vehicle->status = STATUS_ABANDONED;
        } else {
            vehicle->RemovePassenger(this);
        }
    }
    m_bInVehicle = 0;
    m_pVehicle = nullptr;
    m_nPedState = m_nCreator == PED_CREATOR_MISSION ? PED_DEAD : PED_NONE;
    m_pActionClip = nullptr;
}

// ---- the jump ------------------------------------------------------------------------------------

void CPed::SetJump()
{
    if (m_bInVehicle)
        return;
    // Not into a slope too steep to climb.
    if (lastContactSurface == kSurfaceSteepSlope && DotProduct(matrix.GetForward(), maxImpulseNormal) < 0.0f)
        return;
    kit::Clump* clump = GetClump();
    CClipInstance* launch = clump ? BlendInClip(clump, 0, CLIP_JUMP_LAUNCH, 8.0f) : nullptr;
    if (!launch)
        return;  // no clip to jump with
    StorePreviousState();
    m_nPedState = PED_JUMP;
    SetClipEndHandler(launch, JumpLaunchCB, this);
    m_fWantedHeading = m_fHeading;
}

void CPed::JumpLaunchCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped || ped->m_nPedState != PED_JUMP)
        return;
    kit::Clump* clump = ped->GetClump();

    // 2. Room ahead at the height of the body, and a little further on and higher.
    const CVector forward = ped->matrix.GetForward();
    const CColModel* model = ColModelOf(ped);
    const float body = model && model->numSpheres > 0 && model->spheres ? model->spheres[0].centre.z : 0.0f;
    CVector probe = ped->matrix.GetPosition() + forward * kRoomStep;
    probe.z += body + kRoomSphere;
    bool blocked = CWorld::FirstEntityTouchingSphere(probe.x, probe.y, probe.z, kRoomSphere, ped, true, true, false,
                                                     true, false, false) != nullptr;
    if (!blocked) {
        probe += forward * kRoomStep;
        probe.z += kRoomStep;
        blocked = CWorld::FirstEntityTouchingSphere(probe.x, probe.y, probe.z, kRoomSphere, ped, true, true, false,
                                                    true, false, false) != nullptr;
    }
    if (blocked) {
        if (clip)
            clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        ped->SetPedFlag(PEDFLAG_B4);
        CClipInstance* cower = clump ? BlendInClip(clump, 0, CLIP_HANDSCOWER, kCowerBlendIn) : nullptr;
        if (cower) {
            cower->flags &= ~CClipInstance::kBlendOutWhenFinished;
            SetClipEndHandler(cower, JumpBlockedCB, ped);
        } else {
            JumpBlockedCB(nullptr, ped);  // no clip to cower with: back at once
        }
        return;
    }

    // 3, 4, 5. The take-off: up, and forward at least at the speed of the run or sprint.
    float takeOff = 0.1f;
    if (clump) {
        if (const CClipInstance* sprint = FindClipAssociation(clump, CLIP_SPRINT))
            takeOff = 0.05f * sprint->blendAmount + 0.17f;
        else if (const CClipInstance* run = FindClipAssociation(clump, CLIP_RUN))
            takeOff = 0.07f * run->blendAmount + 0.1f;
    }
    ped->PushLinear(CVector(0.0f, 0.0f, ped->IsPlayer() ? kPlayerJumpPush : kPedJumpPush));
    const float speed = std::sqrt(ped->moveSpeed.x * ped->moveSpeed.x + ped->moveSpeed.y * ped->moveSpeed.y);
    if (speed <= takeOff) {
        // The player strafing under a locked camera jumps the way the stick points.
        const float heading =
            ped->IsPlayer() && sLinks.IsCameraTargetLocked() ? ped->GetStrafeHeading(ped->m_fHeading) : ped->m_fHeading;
        ped->moveSpeed.x = -takeOff * std::sin(heading);
        ped->moveSpeed.y = takeOff * std::cos(heading);
    }

    // 6. In the air: the free fall ends the jump.
    ped->ClearPedFlag(PEDFLAG_A0);
    ped->SetPedFlag(PEDFLAG_B3);
    if (clip)
        clip->blendDelta = -1000.0f;
    if (clump)
        StartClip(clump, 0, CLIP_JUMP_GLIDE);

    // 7. Bloody feet leave a footprint under each foot.
    if (ped->TestPedFlag(PEDFLAG_E6)) {
        ped->LeaveBloodyFootprint(ped->FootPoint(false));
        ped->LeaveBloodyFootprint(ped->FootPoint(true));
        if (ped->m_nBloodyFootprints <= kJumpFootprintsCost) {
            ped->m_nBloodyFootprints = 0;
            ped->ClearPedFlag(PEDFLAG_E6);
        } else {
            ped->m_nBloodyFootprints -= kJumpFootprintsCost;
        }
    }
}

void CPed::JumpBlockedCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    if (clip)
        FadeOut(clip, -4.0f);
    if (ped->m_nPedState == PED_JUMP)
        ped->ReturnToStoredState();
    ped->ClearPedFlag(PEDFLAG_B4);
}

void CPed::JumpLandEndCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    ped->SetPedFlag(PEDFLAG_G2);
    ped->ClearPedFlag(PEDFLAG_B4);
    if (clip)
        clip->blendDelta = -1000.0f;
}
