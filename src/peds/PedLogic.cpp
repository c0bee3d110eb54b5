// The ped's logic step: the order in which a ped notices its surroundings, reacts to what it ran
// into, runs physics, turns, walks, pursues its objective, aims and looks, runs the step of its
// state and picks its movement clip; and the storing of a state that a temporary one returns to.
// The reaction to a collision is in PedCollisionReaction.cpp.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/GameLevel.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Clump.h"
#include "render/EffectId.h"
#include "render/RenderPlugins.h"
#include "render/Shadows.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CVector2D gFleeTarget;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// Dead bodies: the blood pool grows from 2000 ms after death to 0.75 at 7000 ms.
constexpr uint32_t kBloodPoolStart = 2000;
constexpr uint32_t kBloodPoolGrowth = 5000;
constexpr float kBloodPoolGrowthRate = 0.00015f;
constexpr float kBloodPoolSize = 0.75f;
constexpr uint32_t kBloodPoolLife = 40000;
constexpr uint32_t kBloodyFeet = 200;
// The camera views from which the player does not look at a body: the first-person weapon views
// and the view from inside a vehicle.
constexpr int16_t kNoLookModes[] = {7, 8, 16, 34, 44};

constexpr uint8_t kMaxStuckFrames = 50;
constexpr uint32_t kMaxFallCount = 1000;  // m_nStateTimer up to this counts frames, not time
constexpr float kStandingHeight = 1.04f;  // the ped's position above its feet

// The in-vehicle camera view, and its look direction that turns the player's head round.
constexpr int16_t kInVehicleMode = 16;
constexpr int32_t kLookDirectionBack = 1;
constexpr float kSteerClipScale = 1.6393442f;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// The clip blends out at the rate and is deleted once out.
void FadeOut(CClipInstance* clip, float delta)
{
    clip->blendDelta = delta;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
}

}  // namespace

// ---- the step ------------------------------------------------------------------------------------

void CPed::StepLogic()
{
    // 1. A ped of another level sleeps.
    if (level > 0 && level != CGameLevel::GetCurrentLevel())
        return;

    // 2. Fading, the nearby peds and the water.
    kit::Clump* clump = GetClump();
    if (clump) {
        const int32_t alpha = CRenderPlugins::GetClumpAlpha(clump);
        if (TestPedFlag(PEDFLAG_G7))
            CRenderPlugins::SetClumpAlpha(clump, std::max(alpha - 8, 0));
        else if (alpha < 255)
            CRenderPlugins::SetClumpAlpha(clump, std::min(alpha + 16, 255));
    }
    ClearPedFlag(PEDFLAG_C6);
    UpdateNearbyPeds();
    physicalFlags.isInWater = false;
    ProcessWater();

    // 3, 4. Being arrested, or dead.
    if (m_nPedState == PED_BEING_ARRESTED)
        return;
    if (m_nPedState == PED_DEAD) {
        StepDeadBody();
        return;
    }

    // 5. Standing on something that has not moved yet this frame: later in the frame.
    ClearPedFlag(PEDFLAG_A1);
    if (IsStanding() && !CWorld::sSecondLogicPass && m_pStandingOn && m_pStandingOn->flags.collisionsResolved) {
        flags.needsSecondLogicPass = true;
        return;
    }

    // 6, 7, 8.
    UpdateStuckFrames();
    if (m_fHealth <= 1.0f && m_nPedState < PED_JUMP && !TestPedFlag(PEDFLAG_B3) && !TestPedFlag(PEDFLAG_B4))
        SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    ClearPedFlag(PEDFLAG_H5);

    // 9, 10. What the ped ran into, and whether it still falls.
    CEntity* const collided = maxImpulseEntity;
    if (flags.usesCollision && maxImpulse > 0.0f && m_nPedState != PED_DYING && collided) {
        if (m_nStuckFrames == kMaxStuckFrames && IsInControl())
            SetAmbientAction(12);
        else
            ReactToCollision();
        if (!TestPedFlag(PEDFLAG_B3) && m_nPedState != PED_JUMP) {
            CVector push = maxImpulseNormal;
            push.z = 0.0f;
            push *= IsStanding() ? 4.0f : 0.5f;
            PushLinear(push);
        }
        TestFalling();
    } else {
        ClearPedFlag(PEDFLAG_B6);
        if (m_nStateTimer <= kMaxFallCount) {
            if (m_nStateTimer <= 500 && TestPedFlag(PEDFLAG_B3)) {
                if (m_nStateTimer != 0)
                    m_nStateTimer--;
            } else {
                m_nStateTimer = 0;
            }
        }
    }

    // 11, 12. Ducking, and a wander asked for while the ped could not walk.
    if (TestPedFlag(PEDFLAG_E4))
        UpdateDucking();
    if (TestPedFlag(PEDFLAG_G3)) {
        if (IsInControl()) {
            ClearAll();
            StartWanderPath(m_nWanderDirection);
            ClearPedFlag(PEDFLAG_G3);
        } else if (m_nPedState == PED_DRIVING) {
            SetPedFlag(PEDFLAG_F0);
            GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
        }
    }

    // 13, 14. Air drag on the way up, then physics.
    if (!IsStanding() && moveSpeed.z > 0.25f)
        moveSpeed *= std::pow(0.95f, CTimer::timeStep);
    CPhysicalEntity::StepLogic();

    // 15. A dying ped whose death clip has ended dies once its body rests.
    if (m_nPedState == PED_DYING && !TestPedFlag(PEDFLAG_D4)) {
        if ((IsStanding() && (!m_pStandingOn || IsPlayer())) || physicalFlags.isInWater || !flags.usesCollision)
            BecomeDead();
        m_pStandingOn = nullptr;
        return;
    }

    // 16, 17, 18. Moving, the fall over an edge, the objective.
    UpdateHeading();
    if (m_nPedState != PED_DEAD)
        ApplyHeading();
    ApplyGroundMotion();
    UpdateWalkCycle();
    if (IsInControl() && !IsStanding() && !collided && HasNothingBelow())
        StartFalling();
    PursueObjective();

    // 19, 20. Aiming and looking, the fall through the air.
    if (TestPedFlag(PEDFLAG_A7))
        UpdateAim();
    else if (TestPedFlag(PEDFLAG_B0))
        UpdateAimReturn();
    if (TestPedFlag(PEDFLAG_A4))
        UpdateLook();
    else if (TestPedFlag(PEDFLAG_A6))
        UpdateLookReturn();
    if (TestPedFlag(PEDFLAG_B3))
        UpdateFalling();

    // 21. A quarter turn to the right once.
    if (TestPedFlag(PEDFLAG_C4) && m_nPedState != PED_FALL && m_nPedState != PED_GET_UP) {
        m_fHeading -= kPi / 2.0f;
        m_fWantedHeading = m_fHeading;
        ClearPedFlag(PEDFLAG_C4);
    }

    // 22, 23. The ambient action; the armed idle clip only while idle.
    if (m_nAmbientAction != 0)
        StepAmbientAction();
    if (m_nPedState != PED_IDLE && clump) {
        if (CClipInstance* armed = FindClipAssociation(clump, CLIP_IDLE_ARMED))
            FadeOut(armed, -8.0f);
    }

    // 24, 25. The state's own step and the movement clip.
    RunStateStep();
    SetMoveAnim();

    // 26, 27, 28.
    LeaveBloodTrail();
    ProcessComments();
    if (m_bInVehicle && !m_pVehicle)
        m_bInVehicle = 0;
    m_pStandingOn = nullptr;
}

// ---- the parts of the step -----------------------------------------------------------------------

void CPed::StepDeadBody()
{
    CCar::BumpCarsOverPed(this);
    if (gGoreEnabled) {
        const uint32_t sinceDeath = CTimer::timeInMilliseconds - m_nBloodyFootprints;
        float radius = 0.0f;
        if (sinceDeath > kBloodPoolStart + kBloodPoolGrowth)
            radius = kBloodPoolSize;
        else if (sinceDeath >= kBloodPoolStart)
            radius = static_cast<float>(sinceDeath - kBloodPoolStart) * kBloodPoolGrowthRate;

        const CVector& at = matrix.GetPosition();
        for (CPed* other : m_apNearbyPeds) {
            if (!other || other->m_nPedState == PED_DYING || other->m_nPedState == PED_DEAD)
                continue;
            if (!((other->matrix.GetPosition() - at).Magnitude() < radius))
                continue;
            other->m_nBloodyFootprints = kBloodyFeet;
            other->SetPedFlag(PEDFLAG_E6);
            if (!other->IsPlayer() || other->TestPedFlag(PEDFLAG_A4) || other->m_nPedState == PED_ATTACK)
                continue;
            const int16_t mode = sLinks.CameraMode();
            if (std::find(std::begin(kNoLookModes), std::end(kNoLookModes), mode) != std::end(kNoLookModes) ||
                sLinks.IsCameraTargetLocked())
                continue;
            other->SetLookAtEntity(this, false);
            other->HoldGazeFor(500);
        }

        if (sinceDeath > kBloodPoolStart) {
            const uint32_t growing = sinceDeath - kBloodPoolStart;
            if (growing < kBloodPoolGrowth) {
                const float size = static_cast<float>(growing) * kBloodPoolGrowthRate;
                CShadows::StoreStaticShadow(EffectIdOf(this), SHADOWTYPE_DARK, CShadows::bloodPoolTexture, at, size,
                                            0.0f, 0.0f, -size, 255, 255, 0, 0, 4.0f, 1.0f, 40.0f, false, 0.0f);
            } else if (!m_bBloodPoolPlaced) {
                CShadows::AddPermanentShadow(SHADOWTYPE_DARK, CShadows::bloodPoolTexture, at, kBloodPoolSize, 0.0f,
                                             0.0f, -kBloodPoolSize, 255, 255, 0, 0, 4.0f, kBloodPoolLife);
                m_bBloodPoolPlaced = 1;
            }
        }
    }
    if (HasUrgentCommentQueued())
        ProcessComments();
}

void CPed::UpdateStuckFrames()
{
    const bool wantsToMove = m_nAppliedGait == GAIT_WALK || m_nAppliedGait == GAIT_RUN || m_nAppliedGait == GAIT_SPRINT;
    if (IsInControl() && m_nAmbientAction == 0 && movedDistance < 0.01f * CTimer::timeStep && wantsToMove)
        m_nStuckFrames = static_cast<uint8_t>(std::min<int32_t>(m_nStuckFrames + 1, kMaxStuckFrames));
    else
        m_nStuckFrames = 0;
}

void CPed::TestFalling()
{
    if (!TestPedFlag(PEDFLAG_B3) || m_nPedState == PED_DYING || m_nPedState == PED_DEAD) {
        if (m_nStateTimer <= kMaxFallCount)
            m_nStateTimer = 0;
        return;
    }
    // While falling the timer counts the frames of a fall that touches something.
    const CVector& at = matrix.GetPosition();
    if (m_nStateTimer > kMaxFallCount || m_nStateTimer == 0) {
        m_nStateTimer = 0;
        m_vecFallStartPoint = at;
    }
    const float count = static_cast<float>(++m_nStateTimer);
    const float step = std::max(CTimer::timeStep, 0.01f);
    const bool stillFalling =
        count <= 50.0f / (4.0f * step) || (at - m_vecFallStartPoint).MagnitudeSqr() >= count * 0.01f;
    if (!stillFalling) {
        LandFromStoppedFall();
        return;
    }
    const bool stalled = count > 50.0f / (2.0f * step) && std::fabs(at.z - m_vecFallStartPoint.z) < count * 0.004f;
    if (contactCount > 1 && stalled) {
        LandFromStoppedFall();
    } else if (contactCount == 1 && contacts[0] && contacts[0]->type == ENTITY_TYPE_BUILDING && stalled) {
        SlideOffBuilding();
    } else if (maxImpulseNormal.z > 0.4f) {
        // Along the normal's horizontal part; a normal straight up pushes nowhere.
        CVector push(maxImpulseNormal.x, maxImpulseNormal.y, 0.0f);
        const float length = push.Magnitude();
        if (length > 0.0f)
            PushLinear(push * (2.0f / length));
    }
}

// Stuck on one building in mid-fall: the ped slides off towards the lower of its two sides.
void CPed::SlideOffBuilding()
{
    constexpr float kSideOffset = 0.5f;
    constexpr float kCastDepth = 20.0f;
    constexpr float kNothingBelow = 501.0f;
    const CVector& at = matrix.GetPosition();
    const CVector right = matrix.GetRight();
    float heights[2];
    for (int side = 0; side < 2; side++) {
        const CVector from = at + right * (side == 0 ? kSideOffset : -kSideOffset);
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        heights[side] =
            CWorld::CastDown(from, from.z - kCastDepth, hit, entity, true, true, false, true, false, false, nullptr)
                ? hit.point.z
                : kNothingBelow;
    }
    const CVector direction = heights[0] <= heights[1] ? right : right * -1.0f;
    PushLinear(direction * 4.0f);
    m_fHeading = AngleBetweenPointsRad(at.x + direction.x, at.y + direction.y, at.x, at.y);
    m_fWantedHeading = m_fHeading;
    TurnToHeading(m_fHeading);
    // Out of the fall first, so that the knock-down finds the ped able to fall.
    ClearPedFlag(PEDFLAG_B3);
    if (m_nPedState != PED_FALL && !TestPedFlag(PEDFLAG_D4))
        StartFall(1000, CLIP_KO_SKID_BACK, false);
}

// The fall has stopped: every eighth frame the ground is looked for below the ped; on the others
// the player may jump out of it and the fall clips go.
void CPed::LandFromStoppedFall()
{
    if (((randomSeed + 3 + CTimer::frameCounter) & 7) == 0) {
        const CVector& at = matrix.GetPosition();
        const CVector from(at.x, at.y, at.z + 0.5f);
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastDown(from, at.z - 2.0f * kStandingHeight, hit, entity, true, true, false, true, false, false,
                             nullptr)) {
            matrix.position.z = hit.point.z + kStandingHeight;
            Land();
            SetPedFlag(PEDFLAG_A0);
        }
        return;
    }
    const auto turnToStick = [this]() {
        const CPad* pad = CPad::ForIndex(0);
        const int16_t x = pad->GetPedWalkLeftRight();
        const int16_t y = pad->GetPedWalkUpDown();
        if (x == 0 && y == 0)
            return;
        m_fHeading =
            WrapAngleRadians(sLinks.CameraHeading() + std::atan2(-static_cast<float>(x), -static_cast<float>(y)));
        m_fWantedHeading = m_fHeading;
    };
    const auto dropFallClips = [this]() {
        if (kit::Clump* clump = GetClump()) {
            CClipInstance* fall = FindClipAssociation(clump, CLIP_FALL_FALL);
            if (!fall)
                fall = FindClipAssociation(clump, CLIP_FALL_GLIDE);
            if (fall)
                FadeOut(fall, -3.0f);
        }
    };
    if (!IsPlayer()) {
        dropFallClips();
        return;
    }
    if (m_nPedState != PED_JUMP && CPad::ForIndex(0)->JumpJustDown()) {
        turnToStick();
        SetJump();
        m_nStateTimer = 0;
        return;
    }
    turnToStick();
    dropFallClips();
    if (m_nPedState == PED_JUMP)
        m_nPedState = PED_IDLE;
}

void CPed::RunStateStep()
{
    switch (m_nPedState) {
    case PED_IDLE:
        StepIdle();
        break;
    case PED_LOOK_ENTITY:
    case PED_LOOK_HEADING:
        StepLook();
        break;
    case PED_ROAM:
        StepRoam();
        NudgeAwayFromObstacles();
        break;
    case PED_WANDER_PATH:
        SetWanderPath();
        break;
    case PED_FLEE_POS:
        gFleeTarget = m_vecFleePoint;
        Flee();
        break;
    case PED_FLEE_ENTITY:
        if (!m_pFleeEntity) {
            GoIdle();
        } else if (HasPassed(m_nStateTimer)) {
            const CVector& from = m_pFleeEntity->matrix.GetPosition();
            gFleeTarget = CVector2D(from.x, from.y);
            Flee();
        }
        break;
    case PED_FOLLOW_GRID_PATH:
        StepPathWalk();
        break;
    case PED_WAIT:
        StepWait();
        break;
    case PED_ATTACK:
        StepAttack();
        break;
    case PED_FIST_FIGHT:
        StepFight();
        break;
    case PED_CHAT:
        StepChat();
        break;
    case PED_AIM_GUN:
        if (m_pAimTarget && m_pAimTarget->type == ENTITY_TYPE_PED) {
            CPed* target = static_cast<CPed*>(m_pAimTarget);
            if (target->IsFacingPoint(this, 2.0943952f))
                target->ReactToBeingAimedAt(this);
        }
        HoldAimFrame();
        break;
    case PED_SEEK_CAR:
        StepSeekCar();
        break;
    case PED_SEEK_BOAT:
        SeekBoat();
        break;
    case PED_REACT_TO_EVENT:
        StepEventReaction();
        break;
    case PED_ON_FIRE:
        if (IsPlayer())
            break;
        if (HasPassed(m_nFleeEndTime)) {
            if (m_pFire)
                m_pFire->Extinguish();
        } else {
            if (m_pFleeEntity) {
                const CVector& from = m_pFleeEntity->matrix.GetPosition();
                gFleeTarget = CVector2D(from.x, from.y);
            } else {
                gFleeTarget = m_vecFleePoint;
            }
            Flee();
        }
        break;
    case PED_FALL:
        StepFall();
        break;
    case PED_GET_UP:
        SetGetUp();
        break;
    case PED_ENTER_TRAIN:
    case PED_EXIT_TRAIN:
        LineUpWithTrainDoor();
        break;
    case PED_DRIVING:
        StepDrivingClips();
        break;
    case PED_HANDS_UP:
        StepHandsUp();
        break;
    default:
        break;
    }
}

// State 44: a passenger looks about; the player driving steers with the clips of the wheel and
// looks back when reversing.
void CPed::StepDrivingClips()
{
    if (!m_pVehicle) {
        m_bInVehicle = 0;
        MarkForDeletion();
        return;
    }
    CVehicle* vehicle = m_pVehicle;
    if (vehicle->m_pDriver != this || vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        LookAtNearbyFemale();
        LookAtValuableVehicle();
        return;
    }
    if (!IsPlayer() || vehicle->m_nVehicleKind == VEHICLE_KIND_BIKE)
        return;
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    const bool low = vehicle->m_bHandlingFlag80;
    const CClipInstance* seat = FindClipAssociation(clump, low ? CLIP_CAR_LSIT : CLIP_CAR_SIT);
    if (!seat || seat->blendAmount < 1.0f)
        return;
    const eClipId leftId = low ? CLIP_DRIVE_LO_L : CLIP_DRIVE_L;
    const eClipId rightId = low ? CLIP_DRIVE_LO_R : CLIP_DRIVE_R;
    CClipInstance* left = FindClipAssociation(clump, leftId);
    CClipInstance* right = FindClipAssociation(clump, rightId);
    CClipInstance* lookBack = low ? nullptr : FindClipAssociation(clump, CLIP_CAR_LB);

    const bool cameraLooksBack =
        sLinks.CameraMode() == kInVehicleMode && sLinks.CameraLookDirection() == kLookDirectionBack;
    if (cameraLooksBack && lookBack)
        lookBack->blendDelta = -1000.0f;

    const bool driveBy = FindClipAssociation(clump, CLIP_DRIVEBY_L) || FindClipAssociation(clump, CLIP_DRIVEBY_R);
    if (!low && vehicle->m_fGasPedal < 0.0f && !driveBy) {
        if (!cameraLooksBack && !(lookBack && lookBack->blendAmount >= 1.0f))
            BlendInClip(clump, 0, CLIP_CAR_LB, 4.0f);
        return;
    }

    const float steer = vehicle->m_fSteerAngle;
    const auto steerWith = [clump](CClipInstance* clip, eClipId id, float amount) {
        if (clip)
            clip->blendAmount = amount;
        else
            StartClip(clump, 0, id);
    };
    if (steer == 0.0f || driveBy) {
        if (left)
            left->blendAmount = 0.0f;
        if (right)
            right->blendAmount = 0.0f;
    } else if (steer < 0.0f) {
        if (left)
            left->blendAmount = 0.0f;
        steerWith(right, rightId, std::clamp(steer * -kSteerClipScale, 0.0f, 1.0f));
    } else {
        if (right)
            right->blendAmount = 0.0f;
        steerWith(left, leftId, std::clamp(steer * kSteerClipScale, 0.0f, 1.0f));
    }
    if (lookBack)
        lookBack->blendDelta = -4.0f;
}

// State 55: hands up, or cowering for the fearful.
void CPed::StepHandsUp()
{
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    const uint8_t fear = m_pStats ? m_pStats->fear : CPedStats().fear;
    const bool cowers = fear < 51;
    const eClipId id = cowers ? CLIP_HANDSCOWER : CLIP_HANDSUP;
    if (FindClipAssociation(clump, id))
        return;
    StartClip(clump, 0, id);
    SpeakComment(cowers ? 109 : 108);
}

// Drops of blood every fourth frame, near the camera, from a ped that bleeds.
void CPed::LeaveBloodTrail()
{
    if (!TestPedFlag(PEDFLAG_D2) || !gGoreEnabled || (CTimer::frameCounter & 3) != 0)
        return;
    const CVector& at = matrix.GetPosition();
    if (!((at - sLinks.CameraPosition()).MagnitudeSqr() < 2500.0f))
        return;
    const float size = static_cast<float>(GetRandomNumber() & 127) * 0.0015f + 0.15f;
    const float dx = static_cast<float>((GetRandomNumber() & 127) - 64) * 0.007f;
    const float dy = static_cast<float>((GetRandomNumber() & 127) - 64) * 0.007f;
    const uint32_t life = static_cast<uint32_t>(GetRandomNumber() & 4095) + 2000;
    CShadows::AddPermanentShadow(SHADOWTYPE_DARK, CShadows::bloodPoolTexture,
                                 CVector(at.x + dx, at.y + dy, at.z + 1.0f), size, 0.0f, 0.0f, -size, 255, 255, 0, 0,
                                 4.0f, life);
}

// ---- storing and returning to a state ------------------------------------------------------------

void CPed::StorePreviousState()
{
    if (m_nStoredState != PED_NONE || !CanStorePreviousState())
        return;
    if (m_nPedState == PED_WANDER_PATH) {
        SetPedFlag(PEDFLAG_C7);
        m_nGait = std::max(m_nGait, GAIT_WALK);
    }
    m_nStoredState = m_nPedState;
    m_nStoredGait = std::max(m_nStoredGait, m_nGait);
}

void CPed::ReturnToStoredState()
{
    if (!IsNotDeadOrEntering() || m_nPedState == PED_FALL || (m_nPedState == PED_GET_UP && !TestPedFlag(PEDFLAG_E5)))
        return;
    if (m_bInVehicle && m_pVehicle) {
        m_nPedState = PED_DRIVING;
        m_nStoredState = PED_NONE;
        return;
    }
    switch (m_nStoredState) {
    case PED_NONE:
        if (!IsPlayer() && m_nCreator != PED_CREATOR_MISSION && m_nObjective == OBJ_NONE) {
            if (!StartWanderPath(GetRandomNumber() & 7))
                GoIdle();
        } else {
            GoIdle();
        }
        break;
    case PED_IDLE:
        GoIdle();
        break;
    case PED_WANDER_PATH: {
        m_nPedState = PED_WANDER_PATH;
        ClearPedFlag(PEDFLAG_B5);
        const bool nextNodeNear = TestPedFlag(PEDFLAG_C7) && m_pNextPathNode &&
                                  (m_pNextPathNode->position - matrix.GetPosition()).MagnitudeSqr() < 49.0f;
        if (nextNodeNear)
            m_nGait = GAIT_WALK;
        else
            StartWanderPath(GetRandomNumber() & 7);
        break;
    }
    default:
        m_nPedState = m_nStoredState;
        m_nGait = m_nStoredGait;
        break;
    }
    m_nStoredState = PED_NONE;
}

int8_t CPed::WanderDirectionForHeading(float heading)
{
    // A heading of pi (facing -y) comes out as 8 and is direction 0 again.
    const int32_t index = static_cast<int32_t>(std::floor((heading + kPi) / kTwoPi * 8.0f));
    return static_cast<int8_t>(((index % 8) + 8) % 8);
}
