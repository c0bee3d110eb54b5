// A ped before and while it is drawn: its shadow away from the sun, blood spurting from a severed
// limb, rain splashing on its head and shoulders, and the peds seated in vehicles that are drawn
// only close to the camera.
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"
#include "peds/PedAimJoints.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "render/Particle.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "world/ColModel.h"

namespace {

constexpr int32_t kParticleBlood = 6;
constexpr int32_t kParticleRainSplash = 31;
constexpr int kBloodDrops = 4;

constexpr float kRainForSplashes = 0.3f;
constexpr float kClearanceForSplashes = 15.0f;
constexpr float kSplashRange = 25.0f;
constexpr float kStillPlayerSpeed = 0.05f;
constexpr float kUprightHeadHeight = 0.3f;
constexpr float kSplashRise = 0.7f;     // of the sphere's radius
constexpr float kSplashScatter = 0.15f;  // at most, in x and in y

constexpr float kSeatedDrawRange = 25.0f;  // times the camera's draw-distance factor

// The collision pieces that rain splashes on: the arms and the head.
bool TakesRain(uint8_t piece)
{
    return piece == 2 || piece == 3 || piece == 6;
}

// -scatter .. scatter.
float Scatter(float scatter)
{
    return (static_cast<float>(GetRandomNumber()) / 32768.0f * 2.0f - 1.0f) * scatter;
}

}  // namespace

void CPed::PrepareDraw()
{
    const int32_t sun = CTimeCycle::sunIndex;
    CShadows::StorePedShadowIfVisible(this, CTimeCycle::sunShadowOffsetX[sun], CTimeCycle::sunShadowOffsetY[sun],
                                      CTimeCycle::sunShadowFrontX[sun], CTimeCycle::sunShadowFrontY[sun],
                                      CTimeCycle::sunShadowSideX[sun], CTimeCycle::sunShadowSideY[sun]);

    // Blood from the severed limb, in the half of every eight frames that spurts. A lost limb that
    // is no body part of the ped, or whose bone has no frame, bleeds nowhere.
    if (TestPedFlag(PEDFLAG_C5) && TestPedFlag(PEDFLAG_D4) && m_nLostLimb != -1 && (CTimer::frameCounter & 7) > 3) {
        const int32_t part = m_nLostLimb;
        const CClumpBone* bone = part >= 0 && part < PED_BODY_PART_COUNT ? m_apBodyParts[part] : nullptr;
        if (bone && bone->frame) {
            const kit::V3d at = GetFrameWorldMatrix(bone->frame).pos;
            const CVector& right = matrix.GetRight();
            const CVector& forward = matrix.GetForward();
            const CVector& up = matrix.GetUp();
            CVector velocity;
            switch (part) {
            case PED_BODY_HEAD:
                velocity = 0.1f * up;
                break;
            case PED_BODY_UPPER_ARM_L:
                velocity = -0.04f * right + 0.04f * up;
                break;
            case PED_BODY_UPPER_ARM_R:
                velocity = 0.04f * right + 0.04f * up;
                break;
            case PED_BODY_UPPER_LEG_L:
            case PED_BODY_UPPER_LEG_R:
                velocity = 0.05f * forward + 0.04f * up;
                break;
            default:
                break;
            }
            for (int drop = 0; drop < kBloodDrops; drop++)
                CParticle::EmitWithDefaultColour(kParticleBlood, CVector(at.x, at.y, at.z), velocity);
        }
    }

    // Rain on the head and shoulders, under open sky near the camera.
    if (!(CWeather::rain > kRainForSplashes) || !(sLinks.CameraClearanceAbove() > kClearanceForSplashes))
        return;
    if (!((matrix.GetPosition() - sLinks.CameraPosition()).Magnitude() < kSplashRange))
        return;
    const CVector* playerSpeed = GetPlayerSpeed();
    if (playerSpeed && (std::abs(playerSpeed->x) > kStillPlayerSpeed || std::abs(playerSpeed->y) > kStillPlayerSpeed))
        return;
    switch (m_nPedState) {
    case PED_ATTACK:
    case PED_FIST_FIGHT:
    case PED_FALL:
    case PED_DYING:
    case PED_DEAD:
        return;
    default:
        break;
    }
    if (!IsHeadHigherThan(kUprightHeadHeight))
        return;
    if (const kit::Clump* clump = GetClump(); clump && FindClipAssociation(clump, CLIP_IDLE_TIRED))
        return;
    const CModelInfo* model = GetModelInfo();
    if (!model || model->kind != MODEL_KIND_PED)
        return;
    const CColModel* spheres = static_cast<const CPedModelInfo*>(model)->hitColModel;
    if (!spheres)
        return;
    for (int32_t i = 0; i < spheres->numSpheres; i++) {
        const CCollisionSphere& sphere = spheres->spheres[i];
        if (!TakesRain(sphere.piece))
            continue;
        CVector at = matrix * sphere.centre;
        at.z += kSplashRise * sphere.radius;
        at.x += Scatter(kSplashScatter);
        at.y += Scatter(kSplashScatter);
        CParticle::EmitWithDefaultColour(kParticleRainSplash, at, CVector());
    }
}

void CPed::Draw()
{
    const bool seated = m_bInVehicle && m_nPedState != PED_EXIT_VEHICLE && m_nPedState != PED_PULLED_OUT;
    if (seated) {
        if (!TestPedFlag(PEDFLAG_C2))
            return;
        const float range = kSeatedDrawRange * sLinks.CameraDrawDistanceFactor();
        if (!((matrix.GetPosition() - sLinks.CameraPosition()).MagnitudeSqr() <= range * range))
            return;
    }
    CEntity::Draw();
}
