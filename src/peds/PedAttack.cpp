// Weapon attacks, aiming and ducking. A ped uses the weapon of its current slot through two states:
// state 22, holding the weapon raised at a target or heading, and state 16, playing the weapon's
// attack clip and firing at the clip's fire moment, looping while the attack is held. Unarmed
// attacks mostly become fist fights. A ducked ped behind cover shoots with a crouched clip.
#include "peds/Ped.h"

#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "world/World.h"

namespace {

// Weapon record flags read here.
constexpr int32_t kFlagArmsAimAtTarget = 0x40;
// Decides whether CPedAimJoints::kArmsAim is set or cleared, both when the attack clip reaches its
// loop start and while the aim pose is held.
constexpr int32_t kFlagArmsFollowAim = 0x80;
// An attack with this flag may be running on CLIP_WEAPON_THROWU, which lookups through the weapon
// record's own clip ids would miss.
constexpr int32_t kFlagThrown = 0x400;

// Set on a non-player whose bat victim is just getting up; while it lasts, StartAttack refuses to
// begin anything.
constexpr int32_t kAmbientBatOnRiser = 11;
// While this action runs, EndAttack and SetAimWeapon leave the ped's state alone.
constexpr int32_t kAmbientDuckDown = 14;
constexpr int16_t kAimComment = 116;

// The first-person camera modes in which no close-range punch replaces a shot.
constexpr int16_t kFirstPersonModes[] = {34, 41, 7, 38};

// Sound events.
constexpr int32_t kSoundBatHit = 46;
constexpr int32_t kSoundPunchHit = 39;
constexpr int32_t kSoundUziTail = 50;
constexpr int32_t kSoundAkTail = 49;
constexpr int32_t kSoundM16Tail = 51;

constexpr int32_t kParticleBigShell = 62;

// A melee weapon's floor strike loops up to this time; a thrown weapon's overarm clip fires here.
constexpr float kFloorStrikeLoopEnd = 0.5666667f;
// Used as the fire time only when the attack runs on CLIP_WEAPON_THROWU, whose timing does not
// come from the weapon record.
constexpr float kThrowUnderarmFireTime = 0.2f;
constexpr float kShotgunShellTime = 1.0f;

constexpr float kMeleeReach = 1.1f;
constexpr float kTwoHandedReach = 1.6f;
// 60 degrees to either side of the heading, so a cone of 120 degrees in all.
constexpr float kMeleeFrontAngle = 1.047198f;

// Strict comparison: a timer equal to the current time has not passed yet.
bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// Null for every non-player, so callers also use the result as their player test.
CPlayerPed* PlayerRecordOf(CPed* ped)
{
    return ped->IsPlayer() ? dynamic_cast<CPlayerPed*>(ped) : nullptr;
}

// The clip passed `time` in its last advance.
bool PassedThisFrame(const CClipInstance* clip, float time)
{
    // The window excludes its start and includes its end, so a moment counts once per pass. A clip
    // going from 0.48 to 0.52 passes 0.5; on the next step, 0.52 to 0.56, it does not.
    return clip->currentTime >= time && clip->currentTime - clip->timeStep < time;
}

// A clip that is blending out can still be found on the clump, so callers that need it visible
// treat a fading one as absent.
bool IsFading(const CClipInstance* clip)
{
    return clip->blendDelta < 0.0f;
}

// Plays the clip from its start again once it stands at its end.
void PlayFromEndAgain(CClipInstance* clip)
{
    // Only a clip at its end is rewound; one found midway keeps its time and just resumes.
    if (clip->clip && clip->currentTime >= clip->clip->length)
        clip->StartAt(0.0f);
    clip->flags |= CClipInstance::kPlaying;
}

// The clip deletes itself once its weight is gone. With stop set its time also freezes, so it
// fades in its current pose and never reaches its end.
void FadeOut(CClipInstance* clip, float delta, bool stop)
{
    clip->blendDelta = delta;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
    if (stop)
        clip->flags &= ~CClipInstance::kPlaying;
}

// The reload clip of a weapon's attack clip, or none.
int32_t ReloadClipOf(int32_t clipId)
{
    // Keyed on the attack clip and not on the weapon type, so weapons that share a body clip also
    // share its reload.
    if (clipId == CLIP_WEAPON_HGUN_BODY)
        return CLIP_WEAPON_HGUN_RLOAD;
    if (clipId == CLIP_WEAPON_AK_BODY)
        return CLIP_WEAPON_AK_RLOAD;
    return CLIP_NONE;
}

void SetArmsFollowAim(CPed& ped, const CWeaponInfo& info)
{
    if (info.flags & kFlagArmsFollowAim)
        ped.m_aimJoints.jointFlags |= CPedAimJoints::kArmsAim;
    else
        ped.m_aimJoints.jointFlags &= ~CPedAimJoints::kArmsAim;
}

bool IsLyingState(int32_t state)
{
    return state == PED_FALL || state == PED_GET_UP || state == PED_DYING || state == PED_DEAD;
}

}  // namespace

// ---- the attack ----------------------------------------------------------------------------------

const CWeaponInfo& CPed::CurrentWeaponInfo() const
{
    // Follows the current slot, so the result changes as soon as another weapon is selected.
    return *CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type);
}

// Returns null when there is no clump, the id is CLIP_NONE or the blend gives nothing. The callers
// then call EndAttack, since without a clip no end handler would ever bring the ped out of the
// attack state.
CClipInstance* CPed::PlayAttackClip(int32_t id, float delta)
{
    kit::Clump* clump = GetClump();
    CClipInstance* clip = clump && id != CLIP_NONE ? BlendInClip(clump, 0, id, delta) : nullptr;
    if (!clip)
        return nullptr;
    PlayFromEndAgain(clip);
    SetClipEndHandler(clip, AttackClipCB, this);
    return clip;
}

// Runs a series of gates, each of which may refuse the attack, and only then enters PED_ATTACK.
// Calling it again during an attack does not restart the clip; it marks the attack as held, which
// StepAttack reads for its loop.
void CPed::StartAttack(CEntity* target)
{
    // 1.
    CPed* victim = target && target->type == ENTITY_TYPE_PED ? static_cast<CPed*>(target) : nullptr;
    kit::Clump* clump = GetClump();
    // Done before the gates, so the armed idle clip goes even when the attack is then refused.
    if (clump)
        if (CClipInstance* idle = FindClipAssociation(clump, CLIP_IDLE_ARMED))
            FadeOut(idle, -1000.0f, false);

    // 2.
    if (CTimer::timeInMilliseconds < m_nAttackTimer || m_nAmbientAction == kAmbientBatOnRiser)
        return;
    if (clump && FindClipAssociation(clump, CLIP_WEAPON_HGUN_RLOAD)) {
        ClearPedFlag(PEDFLAG_A2);
        return;
    }
    CPlayerPed* player = PlayerRecordOf(this);
    // Unlike the reload above, this one remembers a player who is attacking with fire still held,
    // through PEDFLAG_A2.
    if (clump && FindClipAssociation(clump, CLIP_WEAPON_AK_RLOAD)) {
        SetPedFlag(PEDFLAG_A2, player && m_nPedState == PED_ATTACK && !player->m_bFireReleased);
        return;
    }

    const CWeapon& weapon = m_aWeapons[m_nCurrentWeaponSlot];
    const CWeaponInfo& info = CurrentWeaponInfo();
    // 3. A blocked line of fire.
    if (!IsPlayer() && info.fireType == WEAPON_FIRE_INSTANT_HIT &&
        CWeapon::IsLineToTargetBlockedLow(this, nullptr, target))
        return;

    // 4. Unarmed.
    if (weapon.type == WEAPONTYPE_UNARMED) {
        // m_pStats may be null; the ped then counts as no fist fighter.
        const bool fistFighter = m_pStats && (m_pStats->behaviourBits & CPedStats::kFistFightAttack);
        // A non-player that is moving and lacks the fist fighter bit falls through to the single
        // attack clip, the same path a player takes.
        if (!IsPlayer() && (m_nPedState == PED_FIST_FIGHT || m_nGait == GAIT_NONE || m_nGait == GAIT_STILL || fistFighter)) {
            StartFight(GetRandomNumber() & 255);
        } else if (m_nPedState != PED_ATTACK) {
            // The state must be set before the clip is tried: EndAttack does nothing outside
            // PED_ATTACK, so a failed clip could not be undone otherwise.
            m_nPedState = PED_ATTACK;
            ClearPedFlag(PEDFLAG_A2);
            if (!PlayAttackClip(info.clipId, 8.0f))
                EndAttack();
        }
        return;
    }

    // 5. Armed: the target, and the arms aimed.
    Watch(m_pSeekEntity, target);
    if (info.flags & kFlagArmsAimAtTarget) {
        // The probe sphere sits 0.2 ahead and 0.1 to the right of the ped, with radius 0.2.
        // Anything it touches there stops the attack before the arms are aimed.
        const CVector muzzle = matrix.GetPosition() + 0.2f * matrix.GetForward() + 0.1f * matrix.GetRight();
        if (CWorld::FirstEntityTouchingSphere(muzzle.x, muzzle.y, muzzle.z, 0.2f, nullptr, true, false, false, true,
                                              false, false))
            return;
        Watch(m_pLookEntity, target);
        if (!target) {
            SetAimHeading(m_fHeading);
            if (player && sLinks.IsCameraTargetLocked())
                player->m_fAimPitch = sLinks.CrosshairPitch();
        } else {
            SetAimEntity(target);
        }
    }

    // 6. Already attacking: hold it.
    if (m_nPedState == PED_ATTACK) {
        // StepAttack clears this flag after the fire moment, so a continuing attack has to come
        // through here again to keep looping.
        SetPedFlag(PEDFLAG_A2);
        return;
    }

    // 7.
    if (!IsPlayer()) {
        // A non-player does not open an attack on a ped that is not in control; it only keeps
        // looking at it for a while.
        if (victim && !victim->IsInControl()) {
            if (weapon.type == WEAPONTYPE_BASEBALLBAT && victim->m_nPedState == PED_GET_UP)
                SetAmbientAction(kAmbientBatOnRiser);
            SetLookAtEntity(target, true);
            HoldGazeFor(100);
            return;
        }
    } else {
        CPad::ForIndex(0)->SetAttackStarted();
    }

    // 8. Someone right in front gets a punch instead of a shot.
    if (info.fireType == WEAPON_FIRE_INSTANT_HIT || weapon.type == WEAPONTYPE_FLAMETHROWER) {
        const int16_t mode = sLinks.CameraMode();
        bool firstPerson = false;
        for (int16_t m : kFirstPersonModes)
            firstPerson = firstPerson || m == mode;
        if (!firstPerson) {
            // With a victim only that ped is considered; without one, anybody close in front will
            // do.
            const int32_t inFront = IsMeleeTargetInFront(victim);
            if (inFront != 0) {
                ClearAim();
                if (inFront == 1 || !victim)
                    StartFight(200);
                return;
            }
        }
    }

    // 9. The attack clip.
    if (!(info.flags & kFlagArmsAimAtTarget))
        m_pSeekEntity = nullptr;
    // SetAimWeapon has already stored the state from before the aim. Storing again here would make
    // the ped return to aiming instead of to what it did before.
    if (m_nPedState != PED_AIM_GUN)
        StorePreviousState();
    m_nPedState = PED_ATTACK;
    m_nGait = GAIT_NONE;
    CClipInstance* clip;
    // Cover takes priority over the weapon's own clips. For a bat, a fight target result above 1
    // selects the second clip, the floor strike.
    if (TestPedFlag(PEDFLAG_E3))
        clip = PlayAttackClip(CLIP_RBLOCK_CSHOOT, 4.0f);
    else if (weapon.type == WEAPONTYPE_BASEBALLBAT && FindFightTarget(nullptr) > 1)
        clip = PlayAttackClip(info.secondClipId, 8.0f);
    else
        clip = PlayAttackClip(info.clipId, 8.0f);
    // A weapon whose clips the ped's clips lack ends its attack at once.
    if (!clip)
        EndAttack();
}

// Starts a held attack over after its clip has gone, choosing between main clip and floor strike
// afresh, since the target may have fallen or risen meanwhile.
void CPed::RestartAttackClip(const CWeaponInfo& info)
{
    const bool floorStrike = gGoreEnabled && m_aWeapons[m_nCurrentWeaponSlot].IsTypeMelee() && FindFightTarget(nullptr) > 1;
    if (!PlayAttackClip(floorStrike ? info.secondClipId : info.clipId, 8.0f))
        EndAttack();
    if (CPlayerPed* player = PlayerRecordOf(this)) {
        // The hold time and release mark belong to the previous attack, so a player's next one
        // counts from zero.
        player->m_fFireHeldTime = 0.0f;
        player->m_bFireReleased = 0;
    }
}

// Bat and fist strikes are placed by the ped's matrix; other weapons use the world position of the
// hand bone, or the foot for the floor kick, so the point follows the animation.
CVector CPed::GetAttackFirePoint(const CWeaponInfo& info, int32_t clipId, bool secondClip) const
{
    const int32_t type = m_aWeapons[m_nCurrentWeaponSlot].type;
    CVector offset = info.fireOffset;
    if (type == WEAPONTYPE_BASEBALLBAT || type == WEAPONTYPE_UNARMED) {
        // Drops the strike towards the ground, below the ped's origin: a radius of 1.0 gives z =
        // 0.7 - 1.0 = -0.3.
        if (secondClip)
            offset.z = 0.7f * info.radius - 1.0f;
        return MultiplyMatrixVector(matrix, offset);
    }
    const CClumpBone* bone = m_apBodyParts[clipId == CLIP_KICK_FLOOR ? PED_BODY_FOOT_R : PED_BODY_RIGHT_HAND];
    // A model without the hand (or foot) fires from the offset turned by the ped's own axes.
    if (!bone || !bone->frame)
        return MultiplyMatrixVector(matrix, offset);
    const kit::V3d at = kit::TransformPoint(GetFrameWorldMatrix(bone->frame), kit::V3d{offset.x, offset.y, offset.z});
    return CVector(at.x, at.y, at.z);
}

// Advances the attack by comparing the clip's time with the weapon's clip times. It relies on each
// clip's last time step, so it must run once for every clip advance, or shots would be missed or
// repeated.
void CPed::StepAttack()
{
    // A ducked ped's attack stands still: nothing fires and PEDFLAG_A2 keeps its value.
    if (TestPedFlag(PEDFLAG_E4))
        return;
    kit::Clump* clump = GetClump();
    const int32_t slot = m_nCurrentWeaponSlot;
    CWeapon& weapon = m_aWeapons[slot];
    const CWeaponInfo& info = CurrentWeaponInfo();
    CPlayerPed* player = PlayerRecordOf(this);

    // 1. Reloading.
    const int32_t reloadId = ReloadClipOf(info.clipId);
    if (clump && reloadId != CLIP_NONE && FindClipAssociation(clump, reloadId)) {
        // A player still holding fire waits for the reload clip to go. One who has released
        // carries on below, while a non-player ends the attack outright.
        if (player && !player->m_bFireReleased)
            return;
        if (!player) {
            EndAttack();
            return;
        }
    }

    // 2.
    bool keep = TestPedFlag(PEDFLAG_A2) || CTimer::timeInMilliseconds < m_nShootTimer;
    CClipInstance* clip = clump ? FindClipAssociation(clump, info.clipId) : nullptr;
    // clipTimes[2] is the fire moment of the main clip and clipTimes[3] that of the second, so the
    // fire time has to change together with the clip found.
    float fireTime = info.clipTimes[2];
    bool secondClip = false;
    if (!clip && clump && info.secondClipId != CWeaponInfo::kNoSecondClip) {
        clip = FindClipAssociation(clump, info.secondClipId);
        fireTime = info.clipTimes[3];
        secondClip = clip != nullptr;
    }
    if (!clip && clump && (info.flags & kFlagThrown)) {
        clip = FindClipAssociation(clump, CLIP_WEAPON_THROWU);
        fireTime = kThrowUnderarmFireTime;
    }

    // 3. No clip: the attack finishes, or starts over while held.
    if (!clip) {
        // keep is false only when PEDFLAG_A2 is clear, so the callback called without a clip goes
        // straight on to EndAttack. A player holding back a projectile gets neither branch and
        // simply waits.
        if (!keep)
            AttackClipCB(nullptr, this);
        else if (!(player && info.fireType == WEAPON_FIRE_PROJECTILE && !player->m_bFireReleased))
            RestartAttackClip(info);
        return;
    }

    // 4. The loop start: the arms follow the aim while firing when the weapon says so.
    if (PassedThisFrame(clip, info.clipTimes[0]))
        SetArmsFollowAim(*this, info);

    // 5. The fire moment.
    if (PassedThisFrame(clip, fireTime) && clip->IsPlaying()) {
        const CVector point = GetAttackFirePoint(info, clip->animId, secondClip);
        weapon.Fire(this, &point);
        // The thrown object leaves the hand with the shot; AttackClipCB puts the model back at the
        // end of the throw if ammo remains.
        if (weapon.type == WEAPONTYPE_GRENADE || weapon.type == WEAPONTYPE_MOLOTOV)
            RemoveWeaponModel(info.modelId);
        // This can change the current slot. weapon and info were taken before it and still refer
        // to the weapon that fired, which the steps below depend on.
        if (!IsPlayer() && !weapon.IsTypeMelee() && !weapon.HasAmmo())
            SelectWeaponWithAmmo();
        if (weapon.state == WEAPONSTATE_MELEE_MADECONTACT) {
            if (clip->animId == CLIP_WEAPON_BAT_H || clip->animId == CLIP_WEAPON_BAT_V)
                sLinks.QueueAudioEvent(audioEntity, kSoundBatHit, 1.0f);
            else if (clip->animId == CLIP_FIGHTPPUNCH)
                sLinks.QueueAudioEvent(audioEntity, kSoundPunchHit, 0.0f);
            // A hit slows the rest of the swing to half speed. If the attack is held, the end
            // handler also comes off, so this clip's end no longer runs AttackClipCB.
            clip->speed = 0.5f;
            if (TestPedFlag(PEDFLAG_A2))
                SetClipEndHandler(clip, nullptr, nullptr);
        }
        // The shot started a reload: the aim is dropped, and with PEDFLAG_A3 clear EndAttack will
        // not go back to aiming.
        if (weapon.state == WEAPONSTATE_RELOADING && reloadId != CLIP_NONE && clump) {
            BlendInClip(clump, 0, reloadId, 8.0f);
            ClearLookAt();
            ClearAim();
            ClearPedFlag(PEDFLAG_A3);
            ClearPedFlag(PEDFLAG_A2);
            // Ends the shoot timer now; a later time there would set keep again on the next step.
            m_nShootTimer = CTimer::timeInMilliseconds;
            return;
        }
        // Each shot uses up the request. The next loop needs PEDFLAG_A2 set again by StartAttack
        // or a running shoot timer.
        keep = false;
    }
    // The weapon fired may have changed the current slot: the clip times stay the fired one's.

    // 6. The shotgun's shell.
    if (weapon.type == WEAPONTYPE_SHOTGUN && PassedThisFrame(clip, kShotgunShellTime) && clip->IsPlaying()) {
        const CVector at = GetAttackFirePoint(info, clip->animId, false) - 0.6f * matrix.GetForward();
        CParticle::EmitWithDefaultColour(kParticleBigShell, at, 0.03f * matrix.GetRight());
    }

    // 7. The loop, or the end of the clip.
    const float t = clip->currentTime;
    const bool melee = weapon.IsTypeMelee();
    const float loopEnd = melee && secondClip ? kFloorStrikeLoopEnd : info.clipTimes[1];
    // A stopped projectile clip also waits here. Past the loop's end, a held attack may still loop
    // within two time steps: timeStep counts fiftieths of a second, so at 1.0 the margin is 0.04,
    // and a loop end of 0.5 accepts times up to 0.54.
    if (t <= loopEnd && (clip->IsPlaying() || info.fireType == WEAPON_FIRE_PROJECTILE)) {
        // still before the loop's end
    } else if (t - 2.0f * CTimer::timeStep / 50.0f <= loopEnd && keep && weapon.state != WEAPONSTATE_RELOADING) {
        if (melee && FindFightTarget(nullptr) > 1) {
            CClipInstance* floor = clump ? FindClipAssociation(clump, info.secondClipId) : nullptr;
            if (floor) {
                // Repeats the floor strike from just after its start, without blending the clip in
                // anew.
                SetClipTime(floor, 0.1f);
                floor->flags |= CClipInstance::kPlaying;
            } else if (!PlayAttackClip(info.secondClipId, 8.0f)) {
                EndAttack();
                return;
            }
        } else if (secondClip && clip->animId != CLIP_RBLOCK_CSHOOT) {
            // The target is no longer down, so the attack goes back from the floor strike to the
            // main clip. The crouched clip is left out of this, as it is the right one for cover.
            if (!PlayAttackClip(info.clipId, 8.0f)) {
                EndAttack();
                return;
            }
        } else {
            // Goes back to the loop start and not to zero, so the weapon is not raised again for
            // every shot.
            SetClipTime(clip, info.clipTimes[0]);
            clip->flags |= CClipInstance::kPlaying;
        }
    } else {
        // The attack is no longer looping: the arms drop while the clip plays out, and its end
        // handler finishes the attack.
        ClearAim();
        // Limits the tail sound to the one step that crosses the loop's end; this branch runs
        // again on later steps until the clip is gone.
        if (PassedThisFrame(clip, loopEnd)) {
            if (weapon.type == WEAPONTYPE_UZI)
                sLinks.QueueAudioEvent(audioEntity, kSoundUziTail, 0.0f);
            else if (weapon.type == WEAPONTYPE_AK47)
                sLinks.QueueAudioEvent(audioEntity, kSoundAkTail, 0.0f);
            else if (weapon.type == WEAPONTYPE_M16)
                sLinks.QueueAudioEvent(audioEntity, kSoundM16Tail, 0.0f);
        }
        if (weapon.type == WEAPONTYPE_FLAMETHROWER)
            FadeOut(clip, -4.0f, true);
    }

    // 8.
    if (clip->currentTime > fireTime)
        keep = false;
    // Writes the result back for the next step and for AttackClipCB. A running shoot timer can
    // thereby set the flag even if no new attack was asked for.
    SetPedFlag(PEDFLAG_A2, keep);
}

// Reached in three ways: as a clip's end handler, as its delete handler from FinishAttackAnim, and
// directly from StepAttack with a null clip, which skips the clip cases.
void CPed::AttackClipCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    const int32_t id = clip ? clip->animId : CLIP_NONE;
    if (id == CLIP_WEAPON_START_THROW) {
        FadeOut(clip, -1000.0f, false);
        const CPlayerPed* player = PlayerRecordOf(ped);
        // The wind-up chooses the throw: a player who has already released fire gets the THROWU
        // clip; one still holding, and any non-player, gets THROW.
        const int32_t throwId = player && player->m_bFireReleased ? CLIP_WEAPON_THROWU : CLIP_WEAPON_THROW;
        if (!ped->PlayAttackClip(throwId, 8.0f))
            ped->EndAttack();
        return;
    }
    if (id == CLIP_FIGHTPPUNCH) {
        // The punch ends the attack even if PEDFLAG_A2 is set, unlike the other clips.
        FadeOut(clip, -8.0f, false);
        ped->EndAttack();
        return;
    }
    if (id == CLIP_WEAPON_THROW || id == CLIP_WEAPON_THROWU) {
        const CWeapon& weapon = ped->m_aWeapons[ped->m_nCurrentWeaponSlot];
        if (weapon.HasAmmo())
            ped->AddWeaponModel(ped->CurrentWeaponInfo().modelId);
    }
    // While held, the state stays PED_ATTACK, and StepAttack loops the clip or restarts it once it
    // is gone.
    if (!ped->TestPedFlag(PEDFLAG_A2))
        ped->EndAttack();
}

// Cuts an attack short smoothly: the state stays PED_ATTACK until the clip has faded away, and
// only then does the callback end it.
void CPed::FinishAttackAnim()
{
    if (m_nPedState != PED_ATTACK || TestPedFlag(PEDFLAG_E4))
        return;
    const CWeaponInfo& info = CurrentWeaponInfo();
    kit::Clump* clump = GetClump();
    CClipInstance* clip = clump ? FindClipAssociation(clump, info.clipId) : nullptr;
    if (!clip && clump && info.secondClipId != CWeaponInfo::kNoSecondClip)
        clip = FindClipAssociation(clump, info.secondClipId);
    if (!clip && clump && (info.flags & kFlagThrown))
        clip = FindClipAssociation(clump, CLIP_WEAPON_THROWU);
    if (!clip) {
        EndAttack();
        return;
    }
    FadeOut(clip, -8.0f, true);
    // A stopped clip never reaches its end, so the callback has to hang on its deletion instead.
    SetClipDeleteHandler(clip, AttackClipCB, this);
}

// The single way out of PED_ATTACK here. It goes back to aiming if the ped was aiming, idles if it
// has an objective, and otherwise restores the stored state.
void CPed::EndAttack()
{
    if (m_nPedState != PED_ATTACK || TestPedFlag(PEDFLAG_E4) || m_nAmbientAction == kAmbientDuckDown)
        return;
    // SetAimWeapon does not store a state when it comes from PED_ATTACK, so the state from before
    // the whole aim and attack survives.
    if (TestPedFlag(PEDFLAG_A3)) {
        if (m_pLookEntity)
            SetAimWeapon(m_pLookEntity);
        else
            ClearAimWeapon();
    } else if (m_nObjective != OBJ_NONE) {
        GoIdle();
    } else {
        ReturnToStoredState();
    }
}

// Returns 1 when the given ped is in front and within reach, 2 for any ped when null was passed,
// and 0 for nobody.
int32_t CPed::IsMeleeTargetInFront(const CPed* ped) const
{
    const float reach = m_aWeapons[m_nCurrentWeaponSlot].IsTwoHanded() ? kTwoHandedReach : kMeleeReach;
    const CVector& at = matrix.GetPosition();
    for (int i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        const CPed* other = m_apNearbyPeds[i];
        if (!other || (ped && other != ped))
            continue;
        const CVector& there = other->matrix.GetPosition();
        if ((there - at).Magnitude() > reach)
            continue;
        // A ped on the ground or diving within reach ends the search with 0, even if another one
        // further on in the list is standing in front.
        if (IsLyingState(other->m_nPedState) || other->m_nPedState == PED_DIVE)
            return 0;
        const float towards = AngleBetweenPointsRad(there.x, there.y, at.x, at.y);
        // The wrap matters near the half turn: angles of -3.1 and 3.1 differ by -6.2 as plain
        // numbers but lie only about 0.08 radians apart.
        if (std::fabs(WrapAngleRadians(towards - m_fHeading)) < kMeleeFrontAngle)
            return other == ped ? 1 : 2;
    }
    return 0;
}

// ---- aiming --------------------------------------------------------------------------------------

void CPed::SetAimWeapon(CEntity* target)
{
    // Comes before the state check, so a ped already aiming can be given a new target by calling
    // this again.
    if (target) {
        SetLookAtEntity(target, true);
        SetAimEntity(target);
    }
    if (m_nPedState == PED_AIM_GUN || TestPedFlag(PEDFLAG_E4) || m_nAmbientAction == kAmbientDuckDown)
        return;
    if (m_nPedState != PED_ATTACK)
        StorePreviousState();
    m_nPedState = PED_AIM_GUN;
    // Lets EndAttack know that the ped should return to aiming after a shot; ClearAimWeapon takes
    // it away.
    SetPedFlag(PEDFLAG_A3);
    m_nGait = GAIT_NONE;
    const CWeaponInfo& info = CurrentWeaponInfo();
    const bool cover = TestPedFlag(PEDFLAG_E3);
    const int32_t id = cover ? info.secondClipId : info.clipId;
    if (kit::Clump* clump = GetClump(); clump && id != CLIP_NONE) {
        CClipInstance* clip = FindClipAssociation(clump, id);
        // A clip already showing is left alone. A new or fading one starts from zero weight and
        // blends up, so the pose does not jump.
        if (!clip || IsFading(clip)) {
            clip = cover ? BlendInClip(clump, 0, id, 8.0f) : StartClip(clump, 0, id);
            if (clip)
                clip->SetBlendLevels(0.0f, 8.0f);
        }
    }
    if (target)
        SpeakComment(kAimComment);
}

// Freezes the raised pose: once the clip runs past its loop start it is set back there and
// stopped. With clipTimes[0] at 0.3, a clip at 0.34 returns to 0.3 and stays.
void CPed::HoldAimFrame()
{
    const CWeaponInfo& info = CurrentWeaponInfo();
    if (kit::Clump* clump = GetClump()) {
        CClipInstance* clip = FindClipAssociation(clump, info.clipId);
        // A fading main clip gives way to the second one, which is the one SetAimWeapon plays from
        // cover.
        if ((!clip || IsFading(clip)) && info.secondClipId != CWeaponInfo::kNoSecondClip)
            clip = FindClipAssociation(clump, info.secondClipId);
        if (clip && clip->currentTime > info.clipTimes[0]) {
            SetClipTime(clip, info.clipTimes[0]);
            clip->flags &= ~CClipInstance::kPlaying;
        }
    }
    SetArmsFollowAim(*this, info);
}

// The look, the aim and PEDFLAG_A3 are cleared in any state, but the stored state and the clip are
// touched only if the ped is in PED_AIM_GUN. During an attack this just keeps EndAttack from
// resuming the aim.
void CPed::ClearAimWeapon()
{
    ClearLookAt();
    ClearAim();
    ClearPedFlag(PEDFLAG_A3);
    if (m_nPedState != PED_AIM_GUN)
        return;
    ReturnToStoredState();
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    // The aim clip: the weapon's main clip, or its second when shooting from cover.
    const CWeaponInfo& info = CurrentWeaponInfo();
    // Falls back to the main clip when the weapon has no second one, even in cover.
    const int32_t id =
        TestPedFlag(PEDFLAG_E3) && info.secondClipId != CWeaponInfo::kNoSecondClip ? info.secondClipId : info.clipId;
    if (CClipInstance* aim = FindClipAssociation(clump, id))
        FadeOut(aim, -4.0f, false);
}

// ---- ducking -------------------------------------------------------------------------------------

bool CPed::IsShootingFromCover() const
{
    return TestPedFlag(PEDFLAG_E3) && (m_nPedState == PED_ATTACK || m_nPedState == PED_AIM_GUN);
}

// PEDFLAG_E4 set here holds up StepAttack, EndAttack, FinishAttackAnim and SetAimWeapon until
// RefreshDucking clears it.
void CPed::StartDucking(uint32_t duration)
{
    // A new duck has to wait until the time of the last one has run out, even if the flag is
    // already clear.
    if (TestPedFlag(PEDFLAG_E4) || !HasPassed(m_nDuckTime))
        return;
    if (kit::Clump* clump = GetClump()) {
        // A ped shooting from cover is already crouched, so it takes the low clip.
        const int32_t id = IsShootingFromCover() ? CLIP_DUCK_LOW : CLIP_DUCK_DOWN;
        const CClipInstance* duck = FindClipAssociation(clump, id);
        if (!duck || IsFading(duck))
            BlendInClip(clump, 0, id, 4.0f);
    }
    SetPedFlag(PEDFLAG_E4);
    m_nDuckTime = CTimer::timeInMilliseconds + duration;
}

void CPed::UpdateDucking()
{
    // With a duck begun at 5000 for 2000, the first refresh comes at 7001, as 7000 itself has not
    // passed.
    if (HasPassed(m_nDuckTime))
        RefreshDucking();
}

// The duck ends when its clips have left the clump, not when its time runs out; until then each
// call keeps the flag.
void CPed::RefreshDucking()
{
    kit::Clump* clump = GetClump();
    const bool ducked =
        clump && (FindClipAssociation(clump, CLIP_DUCK_DOWN) || FindClipAssociation(clump, CLIP_DUCK_LOW));
    // Also taken when there is no clump, so the clip lookup below can rely on having one.
    if (!ducked) {
        ClearPedFlag(PEDFLAG_E4);
        return;
    }
    // Brings the crouched shooting clip back if it is missing or fading, so a ped still attacking
    // or aiming from cover has it to return to.
    if (IsShootingFromCover()) {
        const CClipInstance* shoot = FindClipAssociation(clump, CLIP_RBLOCK_CSHOOT);
        if (!shoot || IsFading(shoot))
            BlendInClip(clump, 0, CLIP_RBLOCK_CSHOOT, 4.0f);
    }
}
