// Ambient actions: short pieces of body language a ped plays beside its state (waiting for the
// walk signal, looking left and right, scratching its head, turning about, ducking, cowering, the
// hands up, hailing a taxi, chatting, catching its breath). Each kind sets up its clip, turn rate
// and time, and its step ends it, or chains into another kind, once the time has passed or its
// clip has gone.
#include "peds/Ped.h"

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Weapon.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "vehicles/TrafficLights.h"

namespace {

enum : int32_t
{
    kWaitForLights = 1,
    kStopAndLook = 2,
    kLookLeftAndRight = 3,
    kTurnBack = 8,
    kBumpedWall = 9,
    kTurnAbout = 10,
    kHitWall = 11,
    kCatchBreath = 12,
    kStandAndLook = 13,
    kDuck = 14,
    kCower = 15,
    kHailTaxi = 16,
    kHandsUp = 17,
    kCowerBeforeGunman = 18,
    kChat = 19,
    kTired = 20,
};

constexpr float kPi = 3.14159265f;
constexpr int16_t kCommentFlee = 126;
constexpr int32_t kGreenForPedestrians = 0;

// The clip being deleted while its delete handler ends the action: the branch run from the
// handler counts it as gone and never touches it.
const CClipInstance* gClipBeingDeleted = nullptr;

bool After(uint32_t time)
{
    return time < CTimer::timeInMilliseconds;
}

uint32_t RandomShare(uint32_t range)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(GetRandomNumber()) * range / 32768u);
}

// The clip of that id that plays on the clump, leaving out the one being deleted.
CClipInstance* Playing(kit::Clump* clump, int32_t id)
{
    if (!clump)
        return nullptr;
    CClipInstance* clip = FindClipAssociation(clump, id);
    return clip == gClipBeingDeleted ? nullptr : clip;
}

// The clip blends out at the rate and is deleted once out. It no longer ends the action through
// its handler: the action that faded it has ended already, and a kind started meanwhile must not
// be ended by the old clip going.
void FadeOutClip(CClipInstance* clip, float delta)
{
    if (!clip)
        return;
    clip->blendDelta = delta;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
    if (clip->callback == &CPed::AmbientActionEndCB) {
        clip->callbackType = CClipInstance::kNoCallback;
        clip->callback = nullptr;
        clip->callbackData = nullptr;
    }
}

// The kinds whose clip has blend-out-at-end cleared and delete-when-blended-out set.
bool DeletesWhenOut(int32_t kind)
{
    return kind == kDuck || kind == kHailTaxi || kind == kChat;
}

// The kinds whose clip ends the action when something else removes it.
bool EndsWithClip(int32_t kind)
{
    return kind == kBumpedWall || (kind >= kDuck && kind <= kChat);
}

}  // namespace

void CPed::SetAmbientAction(int32_t kind, const int32_t* duration)
{
    if (!IsInControl())
        return;
    if (kind != m_nAmbientAction)
        AmbientActionEndCB(nullptr, this);
    if (kind < 1 || kind > 20) {
        m_nAmbientAction = 0;
        ResetTurnRate();
        return;
    }

    const uint32_t now = CTimer::timeInMilliseconds;
    // A negative duration counts as none of the time at all.
    const uint32_t given = duration ? static_cast<uint32_t>(*duration < 0 ? 0 : *duration) : 0;
    const auto timeOr = [&](uint32_t fallback) { return now + (duration ? given : fallback); };
    kit::Clump* clump = GetClump();
    const auto blend = [&](int32_t id, float delta) { return clump ? BlendInClip(clump, 0, id, delta) : nullptr; };
    const auto standStill = [&] {
        SetGait(GAIT_STILL);
        SetMoveAnim();
    };
    // A random ped walking up to a vehicle to ride in it gives up when it bumps or tires.
    const auto giveUpRide = [&] {
        if (m_nCreator == PED_CREATOR_RANDOM && m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER &&
            m_nPedState == PED_SEEK_CAR) {
            ClearObjective();
            ReturnToStoredState();
            m_nDecisionTime = now + 30000;
        }
    };

    CClipInstance* clip = nullptr;
    switch (kind) {
    case kWaitForLights:
        SetGait(GAIT_STILL);
        m_nAmbientActionTime = now + 500;
        break;
    case kStopAndLook:
        clip = blend(CLIP_IDLE_HBHB, 4.0f);
        m_nAmbientActionTime = now + 1000;
        break;
    case kLookLeftAndRight:
        m_nAmbientActionTime = duration ? now + given : now + 2000 + RandomShare(3000);
        clip = blend(CLIP_ROADCROSS, 8.0f);
        break;
    case kTurnBack:
        clip = blend(CLIP_IDLE_HBHB, 4.0f);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = now + 3500;
        break;
    case kBumpedWall:
        giveUpRide();
        clip = blend(CLIP_HIT_WALL, 16.0f);
        if (clip)
            clip->flags |= CClipInstance::kDeleteWhenBlendedOut | CClipInstance::kBlendOutWhenFinished;
        m_fTurnRate = 2.0f;
        m_nAmbientActionTime = now + 5000;
        break;
    case kTurnAbout:
        // The clip has one handler: its end runs the end operation, which gives the turn rate back
        // as the turn-rate reset would.
        clip = blend(CLIP_TURN_180, 4.0f);
        if (clip)
            SetClipEndHandler(clip, AmbientActionEndCB, this);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = now + 5000;
        break;
    case kHitWall:
        clip = blend(CLIP_HIT_WALL, 4.0f);
        if (clip)
            SetClipEndHandler(clip, AmbientActionEndCB, this);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = now + 2000;
        break;
    case kCatchBreath:
        giveUpRide();
        standStill();
        clip = blend(CLIP_IDLE_TIRED, 4.0f);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = now + 5000;
        break;
    case kStandAndLook:
        standStill();
        clip = blend(CLIP_IDLE_HBHB, 4.0f);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = now + 5000;
        break;
    case kDuck:
        clip = blend(CLIP_DUCK_DOWN, 4.0f);
        m_nAmbientActionTime = timeOr(3000);
        break;
    case kCower:
    case kCowerBeforeGunman:
        clip = blend(CLIP_HANDSCOWER, 4.0f);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = timeOr(3000);
        break;
    case kHailTaxi:
        clip = blend(CLIP_IDLE_TAXI, 4.0f);
        m_nAmbientActionTime = timeOr(3000);
        break;
    case kHandsUp:
        clip = blend(CLIP_HANDSUP, 4.0f);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = timeOr(3000);
        break;
    case kChat:
        clip = blend(CLIP_IDLE_CHAT, 4.0f);
        m_nAmbientActionTime = timeOr(3000);
        break;
    case kTired:
        standStill();
        clip = blend(CLIP_IDLE_TIRED, 4.0f);
        m_fTurnRate = 0.0f;
        m_nAmbientActionTime = now + 2500;
        break;
    default:
        break;  // kinds 4 to 7 are only stored
    }
    if (clip && DeletesWhenOut(kind)) {
        clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
        clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
    }
    if (clip && EndsWithClip(kind))
        SetClipDeleteHandler(clip, AmbientActionEndCB, this);
    m_nAmbientAction = kind;
}

void CPed::StepAmbientAction()
{
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD) {
        m_nAmbientAction = 0;
        ResetTurnRate();
        return;
    }
    const uint32_t now = CTimer::timeInMilliseconds;
    const bool over = After(m_nAmbientActionTime);
    kit::Clump* clump = GetClump();
    const auto blend = [&](int32_t id, float delta) { return clump ? BlendInClip(clump, 0, id, delta) : nullptr; };
    const auto end = [&] { m_nAmbientAction = 0; };
    // While a ped bumps or turns about it keeps the corner it chose round an obstacle.
    const auto holdObstacle = [&] {
        if (m_nObstacleTime > now)
            m_nObstacleTime = now + 2500;
    };

    switch (m_nAmbientAction) {
    case kWaitForLights:
        if (over && CTrafficLights::GetPedestrianPhase() == kGreenForPedestrians) {
            end();
            SetGait(GAIT_WALK);
        }
        break;
    case kStopAndLook:
        if (over) {
            FadeOutClip(Playing(clump, CLIP_IDLE_HBHB), -8.0f);
            if ((GetRandomNumber() & 1) == 0 && m_nAmbientActionTime != 0) {
                SetAmbientAction(kLookLeftAndRight);
            } else {
                end();
            }
        }
        break;
    case kLookLeftAndRight:
        if (over) {
            end();
            FadeOutClip(Playing(clump, CLIP_ROADCROSS), -8.0f);
        }
        break;
    case kTurnBack: {
        const int64_t remaining = static_cast<int64_t>(m_nAmbientActionTime) - now;
        if (remaining > 2000 && remaining < 2500) {
            m_nAmbientActionTime -= 500;
            blend(CLIP_XPRESSSCRATCH, 4.0f);
        } else if (over) {
            end();
            SetGait(GAIT_WALK);
        }
        break;
    }
    case kBumpedWall:
        holdObstacle();
        if (over)
            end();
        break;
    case kTurnAbout:
        holdObstacle();
        if (over) {
            end();
            SetGait(GAIT_WALK);
            m_fHeading += kPi;
            if (m_nPedState == PED_REACT_TO_EVENT)
                EndEventReaction();
        }
        break;
    case kHitWall:
        if (over) {
            if (!Playing(clump, CLIP_HIT_WALL)) {
                end();
            } else {
                if (CClipInstance* scratch = blend(CLIP_XPRESSSCRATCH, 4.0f))
                    SetClipEndHandler(scratch, AmbientActionEndCB, this);
                m_nAmbientActionTime = now + 5000;
            }
        }
        break;
    case kCatchBreath:
        if (over) {
            static constexpr int32_t kFidgets[4] = {CLIP_ROADCROSS, CLIP_IDLE_TIRED, CLIP_XPRESSSCRATCH,
                                                    CLIP_TURN_180};
            static constexpr int32_t kLookedUp[4] = {CLIP_IDLE_TIRED, CLIP_TURN_180, CLIP_XPRESSSCRATCH,
                                                     CLIP_ROADCROSS};
            CClipInstance* current = nullptr;
            for (int32_t id : kLookedUp) {
                if ((current = Playing(clump, id)) != nullptr)
                    break;
            }
            if (current) {
                const bool turned = current->animId == CLIP_TURN_180;
                if (!(current->flags & CClipInstance::kPartial)) {
                    current->flags |= CClipInstance::kDeleteWhenBlendedOut;
                    BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 4.0f);
                } else {
                    FadeOutClip(current, -8.0f);
                }
                if (turned) {
                    m_fHeading = WrapAngleRadians(m_fHeading + kPi);
                    end();
                    SetGait(GAIT_WALK);
                    m_nAppliedGait = GAIT_NONE;
                    m_nStuckFrames = 0;
                    break;
                }
            }
            const int32_t next = kFidgets[GetRandomNumber() & 3];
            CClipInstance* fidget = blend(next, 4.0f);
            if (fidget && next == CLIP_TURN_180)
                SetClipEndHandler(fidget, AmbientActionEndCB, this);
            m_nAmbientActionTime = now + 1500 + RandomShare(3500);
        }
        break;
    case kStandAndLook:
        if (over) {
            end();
            FadeOutClip(Playing(clump, CLIP_IDLE_HBHB), -8.0f);
        }
        break;
    case kDuck:
    case kCower:
    case kHailTaxi:
    case kChat:
        if (over) {
            static constexpr int32_t kClips[] = {CLIP_DUCK_DOWN, CLIP_HANDSCOWER, CLIP_IDLE_TAXI, 0, 0, CLIP_IDLE_CHAT};
            FadeOutClip(Playing(clump, kClips[m_nAmbientAction - kDuck]), -4.0f);
            end();
        }
        break;
    case kHandsUp:
    case kCowerBeforeGunman:
        StepHandsUpBeforeGunman();
        break;
    case kTired: {
        CClipInstance* tired = Playing(clump, CLIP_IDLE_TIRED);
        if (!tired) {
            end();
        } else if (over) {
            tired->flags |= CClipInstance::kDeleteWhenBlendedOut;
            if (clump)
                BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 4.0f);
            // Out of this kind before the next starts, so that ending it does not come back here.
            end();
            const int32_t look = 2000;
            SetAmbientAction(kLookLeftAndRight, &look);
        }
        break;
    }
    default:
        break;  // kinds 4 to 7 have no step
    }
    if (m_nAmbientAction == 0)
        ResetTurnRate();
}

// Kinds 17 and 18: the ped faces the gunman while he aims, then flees him, attacks him or walks
// off, by its fear against his temper and its weapon.
void CPed::StepHandsUpBeforeGunman()
{
    kit::Clump* clump = GetClump();
    CClipInstance* clip = Playing(clump, m_nAmbientAction == kHandsUp ? CLIP_HANDSUP : CLIP_HANDSCOWER);
    CEntity* gunman = m_pLookEntity;
    CPed* gunmanPed = gunman && gunman->type == ENTITY_TYPE_PED ? static_cast<CPed*>(gunman) : nullptr;
    const bool stoppedAiming = gunmanPed && !gunmanPed->m_pAimTarget;
    const bool busy = m_nPedState == PED_FLEE_ENTITY || m_nPedState == PED_ATTACK;
    if (!stoppedAiming && !busy && !After(m_nAmbientActionTime) && clip) {
        if (gunman)
            TurnTowardsLookTarget();
        return;
    }
    m_nAmbientAction = 0;
    m_nAmbientActionTime = 0;
    if (gunmanPed && !busy) {
        const auto flee = [&] {
            GiveObjectiveOnEntity(OBJ_FLEE_PED, gunmanPed);
            if (m_nPedState == PED_FLEE_POS || m_nPedState == PED_FLEE_ENTITY) {
                SetPedFlag(PEDFLAG_D5);
                m_pNextPathNode = nullptr;
            }
        };
        const int32_t fear = m_pStats ? m_pStats->fear : CPedStats().fear;
        const int32_t temper = gunmanPed->m_pStats ? gunmanPed->m_pStats->temper : CPedStats().temper;
        if (100 - temper < fear) {
            flee();
            SetGait(GAIT_RUN);
            SpeakComment(kCommentFlee);
        } else if (!m_aWeapons[m_nCurrentWeaponSlot].IsTypeMelee()) {
            GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, gunmanPed);
            SetObjectiveTimer(20000);
        } else {
            flee();
            if (m_nGait != GAIT_RUN)
                SetGait(GAIT_WALK);
            if (m_nPedType != PEDTYPE_COP) {
                PursueObjective();
                SetGait(GAIT_WALK);
            }
        }
    }
    FadeOutClip(clip, -4.0f);
}

void CPed::AmbientActionEndCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    // Called while the clip is being deleted (its delete handler still set), the branch must not
    // reach it; at a clip's end the handler is cleared before the call and the clip stays.
    const CClipInstance* before = gClipBeingDeleted;
    if (clip && clip->callbackType != CClipInstance::kNoCallback)
        gClipBeingDeleted = clip;
    ped->m_nAmbientActionTime = 0;
    ped->ResetTurnRate();
    ped->StepAmbientAction();
    gClipBeingDeleted = before;
}

void CPed::ResetTurnRate()
{
    m_fTurnRate = m_pStats ? m_pStats->headingChangeRate : CPedStats().headingChangeRate;
}

void CPed::ResetTurnRateCB(CClipInstance*, void* data)
{
    if (CPed* ped = static_cast<CPed*>(data))
        ped->ResetTurnRate();
}
