// The walk cycle: the footsteps of the movement clips with their sounds, the bloody footprints of
// a ped that stepped in blood, the dust the player kicks up, the splashes of wet feet and the
// spray of a ped hurrying through shallow water.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "platform/kit/Clump.h"
#include "render/Particle.h"
#include "render/Shadows.h"
#include "render/Weather.h"
#include "world/CullZoneSet.h"

namespace {

// Clip flags: a movement clip of the walk cycle, and a clip the cycle leaves out of the blend of
// the others.
constexpr uint32_t kClipWalkCycle = 0x80;
constexpr uint32_t kClipNotInWalkBlend = 0x200;

// A foot lands this far into each half of the walk clip.
constexpr float kFootDown = 0.06666667f;
constexpr int32_t kLeftFootstepEvent = 29;
constexpr int32_t kRightFootstepEvent = 30;

// Bloody feet: the budget a footprint takes, and the footprint's extents and life.
constexpr uint32_t kFootprintCost = 20;
constexpr uint32_t kMostBloodyFootprints = 300;  // a budget this high is not worn down by the frames
constexpr float kFootprintLength = 0.26f;
constexpr float kFootprintWidth = 0.14f;
constexpr uint32_t kFootprintLife = 3000;

constexpr float kDryWeather = 0.1f;  // rain amounts up to this count as dry
// Ground surfaces that throw up dust under the player's feet; the shallow water that sprays.
constexpr uint8_t kDustySurfaces[] = {1, 3, 5, 18};
constexpr uint8_t kShallowWaterSurface = 19;
constexpr float kSprayFromSpeedSqr = 0.0169f;

constexpr int32_t kParticleSplash = 31;
constexpr int32_t kParticleSpray = 44;
constexpr int32_t kParticleDust = 45;
constexpr int32_t kParticleSprayMist = 58;

// A point within 0.1 of the foot on the ground plane.
CVector NearFoot(const CVector& foot)
{
    const float dx = static_cast<float>(GetRandomNumber()) / 32768.0f * 0.2f - 0.1f;
    const float dy = static_cast<float>(GetRandomNumber()) / 32768.0f * 0.2f - 0.1f;
    return CVector(foot.x + dx, foot.y + dy, foot.z);
}

bool IsDusty(uint8_t surface)
{
    return std::find(std::begin(kDustySurfaces), std::end(kDustySurfaces), surface) != std::end(kDustySurfaces);
}

}  // namespace

void CPed::UpdateWalkCycle()
{
    // 1. Bloody feet dry a little every frame.
    if (TestPedFlag(PEDFLAG_E6)) {
        if (m_nBloodyFootprints > 0 && m_nBloodyFootprints < kMostBloodyFootprints)
            m_nBloodyFootprints--;
        if (m_nBloodyFootprints == 0)
            ClearPedFlag(PEDFLAG_E6);
    }
    if (!IsStanding())
        return;
    const kit::Clump* clump = GetClump();
    if (!clump)
        return;

    // 2. The blend of the movement clips (the last one found is the walk clip) and of the others.
    const CClipInstance* walk = nullptr;
    float walkBlend = 0.0f;
    float otherBlend = 0.0f;
    for (const CClipInstance* clip = GetFirstClipInstance(clump); clip; clip = GetNextClipInstance(clip)) {
        if (clip->flags & kClipWalkCycle) {
            walk = clip;
            walkBlend += clip->blendAmount;
        } else if (!(clip->flags & kClipNotInWalkBlend)) {
            otherBlend += clip->blendAmount;
        }
    }

    // 3, 4, 5. A foot that lands this frame.
    if (walk && walk->clip && walkBlend > 0.5f && otherBlend < 1.0f) {
        const float now = walk->currentTime;
        const float before = now - walk->timeStep;
        const float leftDown = kFootDown;
        const float rightDown = walk->clip->length * 0.5f + kFootDown;
        if (now >= leftDown && before < leftDown)
            Footstep(false);
        if (now >= rightDown && before < rightDown)
            Footstep(true);
    }

    // 6. Spray when hurrying through shallow water.
    const float speedSqr = moveSpeed.x * moveSpeed.x + moveSpeed.y * moveSpeed.y;
    if (lastContactSurface == kShallowWaterSurface && (CTimer::frameCounter & 1) == 0 && speedSqr > kSprayFromSpeedSqr) {
        const CVector& forward = matrix.GetForward();
        CVector at = matrix.GetPosition() + forward * 0.3f;
        at.z -= 1.2f;
        const CVector velocity = moveSpeed * -0.75f;
        const float size = std::clamp(std::sqrt(speedSqr) * 2.0f, 0.25f, 0.75f);
        CParticle::Emit(kParticleSpray, at, velocity, nullptr, size * 0.8f);
        CParticle::Emit(kParticleSprayMist, at, velocity, nullptr, size);
    }
}

CVector CPed::FootPoint(bool right) const
{
    // The foot on the ground; a model without foot frames steps where the ped stands.
    const CClumpBone* bone = m_apBodyParts[right ? PED_BODY_FOOT_R : PED_BODY_FOOT_L];
    CVector foot = matrix.GetPosition();
    if (bone && bone->frame) {
        const kit::V3d at = GetFrameWorldMatrix(bone->frame).pos;
        foot = CVector(at.x, at.y, at.z);
    }
    foot += matrix.GetForward() * 0.2f;
    foot.z -= 0.1f;
    return foot;
}

void CPed::LeaveBloodyFootprint(const CVector& foot) const
{
    const CVector& forward = matrix.GetForward();
    const CVector& side = matrix.GetRight();
    CShadows::AddPermanentShadow(SHADOWTYPE_DARK, CShadows::bloodPoolTexture, foot, forward.x * kFootprintLength,
                                 forward.y * kFootprintLength, side.x * kFootprintWidth, side.y * kFootprintWidth, 255,
                                 255, 0, 0, 4.0f, kFootprintLife);
}

void CPed::Footstep(bool right)
{
    sLinks.QueueAudioEvent(audioEntity, right ? kRightFootstepEvent : kLeftFootstepEvent, 1.0f);

    const CVector foot = FootPoint(right);
    const CVector& forward = matrix.GetForward();
    if (TestPedFlag(PEDFLAG_E6)) {
        LeaveBloodyFootprint(foot);
        if (m_nBloodyFootprints <= kFootprintCost) {
            m_nBloodyFootprints = 0;
            ClearPedFlag(PEDFLAG_E6);
        } else {
            m_nBloodyFootprints -= kFootprintCost;
        }
    }

    const bool dry = CWeather::rain <= kDryWeather || CCullZoneSet::RainBlockedAtCamera() ||
                     CCullZoneSet::RainBlockedAtPlayer();
    if (dry) {
        if (IsPlayer() && IsDusty(lastContactSurface)) {
            for (int i = 0; i < 4; i++)
                CParticle::Emit(kParticleDust, NearFoot(foot), CVector(), nullptr, 0.0f);
        }
    } else if (right) {
        const CVector splash = forward * -0.05f;
        for (int i = 0; i < 4; i++)
            CParticle::Emit(kParticleSplash, NearFoot(foot), splash, nullptr, 0.15f);
    }
}
