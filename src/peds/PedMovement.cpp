// Gait clips, turning and walking: the clip of the gait, pausing the clips, the turn towards the
// wanted heading, the clips' root movement as the ped's own speed, the player's strafing, the
// matrix that faces the heading, and the walk on the ground or on what carries the ped. The walk
// cycle's footsteps are in PedWalk.cpp.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Clump.h"
#include "save/Replay.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionRules.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kDegrees = kPi / 180.0f;

// Clip flags the ped code gives meanings of its own: a clip that movement replaces (the partial
// ones), a movement clip of the walk cycle, and a clip that holds movement clips back.
constexpr uint32_t kClipReplacedByMovement = CClipInstance::kPartial;
constexpr uint32_t kClipWalkCycle = 0x80;
constexpr uint32_t kClipBlocksMovement = 0x400;

// The clip groups of the player and of the peds that follow the player.
constexpr int32_t kPlayerClipGroup = 1;
// Ambient actions during which "idle_tired" stays.
constexpr int32_t kAmbientStuck = 12;
constexpr int32_t kAmbientTired = 20;

// The aiming views of the camera: the player strafes while the camera is in one of them.
constexpr int16_t kAimViewModes[] = {7, 38};
// The strafe heading counts when it lies within this of the ped's own, both ways.
constexpr float kStrafeLimit = 50.0f * kDegrees;
constexpr float kLegFoldLimit = 100.0f * kDegrees;

// Surface 26: a slope a ped cannot climb; it slides back off it.
constexpr uint8_t kSurfaceSteepSlope = 26;
constexpr float kSlopeSlide = 0.02f;
constexpr float kStandingHeight = 1.04f;  // the ped's position above its feet
// The most a carried ped's speed may change per step unit: dying on a vehicle, on anything but a
// boat; on a boat it follows the deck whatever it takes.
constexpr float kDyingOnVehicleChange = 0.002f;
constexpr float kCarriedChange = 0.01f;

bool IsMoving(eGait gait)
{
    return gait == GAIT_WALK || gait == GAIT_RUN || gait == GAIT_SPRINT;
}

// The angle in -pi..pi in one step, whatever its size; an angle that is not finite stays as it is.
float WrapTurn(float angle)
{
    return std::isfinite(angle) ? std::remainder(angle, kTwoPi) : angle;
}

// The angle moved by half turns into -limit..limit (limit at least a quarter turn).
float FoldByHalfTurns(float angle, float limit)
{
    if (angle > limit)
        return angle - kPi;
    if (angle < -limit)
        return angle + kPi;
    return angle;
}

// The walk, run or sprint clip the ped plays, or null.
CClipInstance* PlayingMovementClip(const CPed* ped)
{
    const kit::Clump* clump = ped->GetClump();
    if (!clump)
        return nullptr;
    for (int32_t id : {CLIP_WALK, CLIP_RUN, CLIP_SPRINT}) {
        if (CClipInstance* clip = FindClipAssociation(clump, id))
            return clip;
    }
    return nullptr;
}

// Unless "idle_stance" is coming back already, the other idle clip is deleted once blended out
// and "idle_stance" blends in; the gait waits for the next frame either way.
void GiveWayToIdleStance(kit::Clump* clump, CClipInstance* other, int32_t group)
{
    const CClipInstance* idle = FindClipAssociation(clump, CLIP_IDLE_STANCE);
    if (!idle || idle->blendDelta <= 0.0f) {
        other->flags |= CClipInstance::kDeleteWhenBlendedOut;
        BlendInClip(clump, group, CLIP_IDLE_STANCE, 8.0f);
    }
}

}  // namespace

// ---- the gait's clip -------------------------------------------------------------------------------

void CPed::SetMoveAnim()
{
    // 1. Only a change, and only in control.
    if (m_nAppliedGait == m_nGait || !IsInControl())
        return;
    if (m_nGait == GAIT_NONE) {
        m_nAppliedGait = GAIT_NONE;
        return;
    }
    kit::Clump* clump = GetClump();
    if (!clump)
        return;

    // 2. A ped that follows the player walks like the player.
    const int32_t group = m_pLeader && m_pLeader->IsPlayer() ? kPlayerClipGroup : m_nClipGroup;

    // 3. A clip that holds movement back: again next frame.
    if (FindClipWithFlags(clump, kClipBlocksMovement))
        return;

    // 4. The fighting stance and the tired idle give way to "idle_stance" first.
    if (CClipInstance* fightIdle = FindClipAssociation(clump, CLIP_FIGHTIDLE)) {
        if (m_nPedState != PED_FIST_FIGHT)
            GiveWayToIdleStance(clump, fightIdle, group);
        return;
    }
    if (CClipInstance* tired = FindClipAssociation(clump, CLIP_IDLE_TIRED)) {
        if (m_nAmbientAction != kAmbientStuck && m_nAmbientAction != kAmbientTired)
            GiveWayToIdleStance(clump, tired, group);
        return;
    }

    // 5. Moving ends the partial clips that are not finishing by themselves, the aim and the look.
    m_nAppliedGait = m_nGait;
    if (IsMoving(m_nGait)) {
        for (CClipInstance* clip = FindClipWithFlags(clump, kClipReplacedByMovement); clip;
             clip = FindNextClipWithFlags(clip, kClipReplacedByMovement)) {
            if (clip->flags & CClipInstance::kBlendOutWhenFinished)
                continue;
            clip->blendDelta = -2.0f;
            clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
        ClearAim();
        ClearLookAt();
    }

    // 6. The gait's clip.
    CClipInstance* clip = nullptr;
    switch (m_nGait) {
    case GAIT_STILL:
        clip = BlendInClip(clump, group, CLIP_IDLE_STANCE, 4.0f);
        break;
    case GAIT_WALK:
        clip = BlendInClip(clump, group, CLIP_WALK, 1.0f);
        break;
    case GAIT_RUN:
        clip = BlendInClip(clump, group, CLIP_RUN, m_nPedState == PED_FLEE_ENTITY ? 3.0f : 1.0f);
        break;
    case GAIT_SPRINT:
        clip = BlendInClip(clump, group, CLIP_SPRINT, 1.0f);
        break;
    default:
        break;
    }
    if (!clip)
        return;

    // 7. Its pace: the leader's, a mission ped's own, or a random ped's of its random number.
    if (const CClipInstance* leaderClip = m_pLeader ? PlayingMovementClip(m_pLeader) : nullptr)
        clip->speed = leaderClip->speed;
    else if (m_nCreator == PED_CREATOR_MISSION)
        clip->speed = 1.0f;
    else
        clip->speed = 1.2f - static_cast<float>(randomSeed) * 0.4f / 32768.0f;
}

void CPed::PauseAnims()
{
    const kit::Clump* clump = GetClump();
    for (CClipInstance* clip = clump ? GetFirstClipInstance(clump) : nullptr; clip; clip = GetNextClipInstance(clip)) {
        if (!(clip->flags & kClipReplacedByMovement))
            clip->flags &= ~CClipInstance::kPlaying;
    }
}

void CPed::ResumeAnims()
{
    const kit::Clump* clump = GetClump();
    for (CClipInstance* clip = clump ? GetFirstClipInstance(clump) : nullptr; clip; clip = GetNextClipInstance(clip)) {
        if (!(clip->flags & kClipReplacedByMovement))
            clip->flags |= CClipInstance::kPlaying;
    }
}

// ---- turning -----------------------------------------------------------------------------------------

void CPed::UpdateHeading()
{
    // 1. The turn, at most the turn rate (a quarter of it for the player attacking).
    if (IsInControl()) {
        float largest = kPi * m_fTurnRate / 180.0f * CTimer::timeStep;
        if (IsPlayer() && m_nPedState == PED_ATTACK)
            largest *= 0.25f;
        m_fHeading = WrapAngleRadians(m_fHeading);
        m_fWantedHeading = WrapAngleRadians(m_fWantedHeading);
        if (m_fWantedHeading - m_fHeading > kPi)
            m_fWantedHeading -= kTwoPi;
        else if (m_fWantedHeading - m_fHeading < -kPi)
            m_fWantedHeading += kTwoPi;
        const float difference = m_fWantedHeading - m_fHeading;
        if (difference >= largest)
            m_fHeading += largest;
        else if (difference <= -largest)
            m_fHeading -= largest;
        else
            m_fHeading = m_fWantedHeading;
    }

    // 2. The clips' root movement, turned to the heading, per step unit.
    const float c = std::cos(m_fHeading);
    const float s = std::sin(m_fHeading);
    const float step = std::max(CTimer::timeStep, 0.01f);
    m_vecMoveOffset = CVector2D((m_vecClipRootMove.x * c - m_vecClipRootMove.y * s) / step,
                                (m_vecClipRootMove.x * s + m_vecClipRootMove.y * c) / step);

    // 3. The player strafing under an aiming or locked camera.
    if (!IsPlayer() || !IsInFreeTurnState())
        return;
    const int16_t mode = sLinks.CameraMode();
    const bool aimView = mode == kAimViewModes[0] || mode == kAimViewModes[1];
    if (!aimView && !sLinks.IsCameraTargetLocked())
        return;
    const float strafe = GetStrafeHeading(m_fHeading);
    const float difference = WrapTurn(strafe - m_fHeading);
    const float walkFold = FoldByHalfTurns(difference, kHalfPi);
    if (walkFold > -kStrafeLimit && walkFold < kStrafeLimit) {
        const float speed = m_vecMoveOffset.Magnitude();
        m_vecMoveOffset = CVector2D(-std::sin(strafe) * speed, std::cos(strafe) * speed);
    }
    const kit::Clump* clump = GetClump();
    if (!clump)
        return;
    const CClipInstance* idle = FindClipAssociation(clump, CLIP_IDLE_STANCE);
    if ((idle && idle->blendAmount >= 0.5f) || FindClipAssociation(clump, CLIP_FIGHTIDLE))
        return;
    const float legFold = FoldByHalfTurns(difference, kLegFoldLimit);
    if (legFold > -kStrafeLimit && legFold < kStrafeLimit) {
        const float legs[2] = {legFold, 0.0f};
        m_aimJoints.ApplyTorso(m_apBodyParts[PED_BODY_UPPER_LEG_L], legs);
        m_aimJoints.ApplyTorso(m_apBodyParts[PED_BODY_UPPER_LEG_R], legs);
    }
}

float CPed::GetStrafeHeading(float heading)
{
    if (!IsPlayer())
        return 0.0f;
    CPlayerPed* player = static_cast<CPlayerPed*>(this);
    const CPad* pad = CPad::ForIndex(0);
    const float leftRight = pad ? pad->GetPedWalkLeftRight() : 0.0f;
    const float upDown = pad ? pad->GetPedWalkUpDown() : 0.0f;
    if (upDown == 0.0f) {
        if (leftRight > 0.0f)
            player->m_fStrafeAngle = -kHalfPi;
        else if (leftRight < 0.0f)
            player->m_fStrafeAngle = kHalfPi;
    } else {
        player->m_fStrafeAngle = std::atan2(-leftRight, -upDown);
    }
    return WrapTurn(heading + player->m_fStrafeAngle);
}

void CPed::ApplyHeading()
{
    if (CReplay::Mode == CReplay::MODE_PLAYBACK || !IsInControl())
        return;
    TurnToHeading(m_fHeading);
}

// ---- the walk on the ground --------------------------------------------------------------------------

void CPed::ApplyGroundMotion()
{
    if (CReplay::Mode == CReplay::MODE_PLAYBACK || !IsStanding())
        return;
    // 1.
    TurnToHeading(m_fHeading);

    CVector2D change;
    if (!m_pStandingOn || !(IsVehicle(m_pStandingOn) || IsObject(m_pStandingOn))) {
        // 2. On the ground: the walk against the present speed, or the slide off a steep slope.
        const CVector2D slope(maxImpulseNormal.x, maxImpulseNormal.y);
        if (lastContactSurface == kSurfaceSteepSlope && slope.MagnitudeSqr() > 0.0f) {
            moveSpeed = CVector(0.0f, 0.0f, -0.001f);
            CVector2D n = slope;
            n.Normalise();
            change = m_vecMoveOffset + kSlopeSlide * n;
            const float into = change.x * n.x + change.y * n.y;
            if (into < 0.0f)
                change = change - into * n;
        } else {
            change = m_vecMoveOffset - CVector2D(moveSpeed.x, moveSpeed.y);
        }
    } else {
        // 3. Carried: the speed of the carrier where the ped stands.
        const CPhysicalEntity* carrier = static_cast<const CPhysicalEntity*>(m_pStandingOn);
        const bool boat = IsVehicle(carrier) &&
                          static_cast<const CVehicle*>(carrier)->m_nVehicleKind == VEHICLE_KIND_BOAT;
        CVector velocity;
        if (boat && m_nCreator == PED_CREATOR_RANDOM) {
            CVector offset = matrix.GetPosition() - carrier->matrix.GetPosition();
            offset.z -= kStandingHeight;
            velocity = CrossProduct(carrier->turnSpeed, offset) + carrier->moveSpeed +
                       offset * (-carrier->turnSpeed.MagnitudeSqr() * CTimer::timeStep);
            moveSpeed.z = velocity.z;
        } else {
            velocity = CrossProduct(carrier->turnSpeed + carrier->queuedTurn, m_vecStandingOnOffset) +
                       carrier->moveSpeed + carrier->queuedMove;
        }
        change = m_vecMoveOffset + CVector2D(velocity.x, velocity.y) - CVector2D(moveSpeed.x, moveSpeed.y);
        // Turning with the carrier; wrapped here, so that a heading nothing else wraps (a ped not in
        // control) does not grow turn after turn.
        const float turn = carrier->turnSpeed.z * CTimer::timeStep;
        m_fHeading = WrapTurn(m_fHeading + turn);
        m_fWantedHeading = WrapTurn(m_fWantedHeading + turn);

        float limit = -1.0f;
        if (m_nPedState == PED_DYING && IsVehicle(carrier))
            limit = kDyingOnVehicleChange * CTimer::timeStep;
        else if (!boat)
            limit = kCarriedChange * CTimer::timeStep;
        const float length = change.Magnitude();
        if (limit >= 0.0f && length > limit)
            change = (limit / length) * change;
    }

    // 4.
    moveSpeed.x += change.x;
    moveSpeed.y += change.y;
}

// ---- the side of a vector ------------------------------------------------------------------------

int32_t CPed::GetLocalDirection(float x, float y) const
{
    // The heading of the vector (a heading h faces (-sin h, cos h)) against the ped's own, an
    // eighth of a turn on, brought into 0..2pi in one step.
    float angle = std::atan2(-x, y) - m_fHeading + kPi / 4.0f;
    if (!std::isfinite(angle))
        return 0;
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    int32_t side = static_cast<int32_t>(angle * 2.0f / kPi);
    while (side > 3)
        side -= 4;
    return side;
}
