// Fist fights. So far the guard, leaving a fight, and finding the ped a blow would meet: no move
// table is read yet, so a fight has no moves.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedStats.h"

namespace {

// Rows of the fight move table.
constexpr int32_t kRowFirstJab = 1;
constexpr int32_t kRowGuard = 2;
constexpr int32_t kRowRoundhouse = 10;
constexpr int32_t kRowFloorKick = 12;

void FadeAtOnce(CClipInstance* clip)
{
    clip->blendDelta = -1000.0f;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
}

}  // namespace

void CPed::LoadFightMoves()
{}


void CPed::LeaveFight(int32_t kind)
{
    if (m_nPedState != PED_FIST_FIGHT)
        return;
    m_nFightMove = 0;
    ReturnToStoredState();
    if (kit::Clump* clump = GetClump()) {
        if (CClipInstance* guard = FindClipAssociation(clump, CLIP_FIGHTIDLE))
            guard->flags |= CClipInstance::kDeleteWhenBlendedOut;
        switch (kind) {
        case 0:  // guard down
            BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 8.0f);
            BlendInClip(clump, 0, CLIP_FIGHT2IDLE, 8.0f);
            break;
        case 1:  // walk off
            BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 1.0f);
            BlendInClip(clump, 0, CLIP_WALK_START, 8.0f);
            break;
        case 2:  // quick guard down
            BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 8.0f);
            if (CClipInstance* down = BlendInClip(clump, 0, CLIP_FIGHT2IDLE, 8.0f))
                down->speed = 2.0f;
            break;
        default:
            break;
        }
    }
    m_nAmbientActionTime = 0;
}

void CPed::ReactToFightHit(int32_t, int32_t, int32_t)
{}

// Until the fight moves come, a fight is the guard alone: the ped enters it as a fight begins,
// and the decision that is due whenever no move clip plays lets an armed ped leave at once and an
// unarmed one drop its guard after the guard's time.
void CPed::StartFight(int32_t strength)
{
    if (!IsInControl() || CTimer::timeInMilliseconds < m_nAttackTimer)
        return;
    if (m_nPedState == PED_FIST_FIGHT) {
        m_aFightBytes[0] = static_cast<uint8_t>(strength);
        return;
    }
    // 1.
    if (m_nPedState != PED_AIM_GUN)
        StorePreviousState();
    if (m_nAmbientAction != 0) {
        m_nAmbientAction = 0;
        ResetTurnRate();
    }
    // 2.
    m_nPedState = PED_FIST_FIGHT;
    m_aFightBytes[0] = 0;
    if (kit::Clump* clump = GetClump()) {
        DeleteClipsWithFlags(clump, CClipInstance::kLooping);
        if (CClipInstance* start = FindClipAssociation(clump, CLIP_WALK_START))
            FadeAtOnce(start);
        CClipInstance* stop = FindClipAssociation(clump, CLIP_RUN_STOP);
        if (!stop)
            stop = FindClipAssociation(clump, CLIP_RUN_STOPR);
        if (stop) {
            FadeAtOnce(stop);
            SetClipDeleteHandler(stop, ResetTurnRateCB, this);
        }
        if (CClipInstance* guard = StartClip(clump, 0, CLIP_FIGHTIDLE))
            guard->blendAmount = 1.0f;
    }
    m_nGait = GAIT_NONE;
    m_nAppliedGait = GAIT_NONE;
    // 3. The first move's row; its clip comes with the move table.
    if (IsPlayer() && FindFightTarget(nullptr) > 1)
        m_nFightMove = kRowFloorKick;
    else if (m_pStats && (m_pStats->behaviourBits & CPedStats::kFistFightAttack))
        m_nFightMove = kRowRoundhouse;
    else
        m_nFightMove = kRowFirstJab;
    // 5.
    m_aFightBytes[1] = 0;
    m_aFightBytes[2] = 0;
    SetPedFlag(PEDFLAG_A2);
}

void CPed::StepFight()
{
    if (m_nFightMove == 0)
        return;
    // 2. The player dropped the guard.
    if (IsPlayer() && !TestPedFlag(PEDFLAG_A2)) {
        LeaveFight(m_aFightBytes[2] ? 1 : 2);
        return;
    }
    // 3. No move clip plays: a decision is due.
    if (m_aWeapons[m_nCurrentWeaponSlot].type != WEAPONTYPE_UNARMED) {
        LeaveFight(2);
        return;
    }
    if (m_aFightBytes[0] == 0) {
        if (m_aFightBytes[2]) {
            LeaveFight(2);
            return;
        }
        if (m_nFightMove == kRowGuard) {
            if (CTimer::timeInMilliseconds > m_nAmbientActionTime)
                LeaveFight(0);
            return;
        }
        m_nFightMove = kRowGuard;
        m_nAmbientActionTime = CTimer::timeInMilliseconds + (IsPlayer() ? 500 : 2000);
    } else {
        m_aFightBytes[0] = 0;  // a blow asked for waits for the moves
    }
    m_aFightBytes[1] = 0;
}

int32_t CPed::FindFightTarget(CPed** found)
{
    if (!gGoreEnabled)
        return 0;
    CPed* dead = nullptr;
    CPed* down = nullptr;
    CPed* near = nullptr;
    const CVector& at = matrix.GetPosition();
    for (int i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        CPed* other = m_apNearbyPeds[i];
        if (!other)
            continue;
        const CVector& there = other->matrix.GetPosition();
        const float d = (there - at).Magnitude();
        if (d >= 2.0f)
            continue;
        const float angle =
            std::fabs(WrapAngleRadians(AngleBetweenPointsRad(there.x, there.y, at.x, at.y) - m_fHeading));
        const int32_t state = other->m_nPedState;
        if (state == PED_FALL || state == PED_GET_UP || state == PED_DYING || state == PED_DEAD) {
            if (angle < 1.134464f) {
                if (state == PED_DEAD) {
                    if (!dead)
                        dead = other;
                } else if (!down && !other->IsHeadHigherThan(0.6f)) {
                    down = other;
                }
            }
            continue;
        }
        if ((d < 0.8f && angle < 1.308997f) || (d < 1.3f && angle < 0.9599311f) || (d < 1.7f && angle < 0.6108653f) ||
            angle < 0.5235988f) {
            if (found)
                *found = other;
            return 1;
        }
        if (!near && angle < 1.308997f)
            near = other;
    }
    CPed* candidate = down ? down : dead ? dead : near;
    if (found)
        *found = candidate;
    return down ? 2 : dead ? 3 : near ? 1 : 0;
}
