// Fist fights (state 17): starting one, the step that picks the next move and sweeps a live blow
// through the nearby peds, the blow that lands (damage, knock-down, push, sound and event), the
// victim's reaction, leaving the fight, and finding the ped a blow would meet.
#include "peds/Ped.h"

#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "peds/FightMove.h"
#include "peds/PedAimJoints.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

// The behaviour bits of a personality that choose the moves.
constexpr uint16_t kJabsOnly = 0x01;
constexpr uint16_t kCloseMoves = 0x02;
constexpr uint16_t kKicks = 0x04;
constexpr uint16_t kRoundhouseVariant = 0x08;
constexpr uint16_t kRoundhouseOnly = 0x40;

// The command strength, the strike state and the stop request in m_aFightBytes.
constexpr int kStrength = 0;
// The state starts at 0 for each move, becomes 1 after a sweep that met no one, and goes to one of
// the two negative values below once the blow has landed or the clip has ended. StepFight sweeps
// while it is 0 or above.
constexpr int kStrikeState = 1;
constexpr int kStopRequest = 2;
constexpr int8_t kStrikeLanded = -1;
constexpr int8_t kClipEnded = -2;

constexpr float kLyingHead = -0.3f;
constexpr int32_t kParticleBlood = 4;
constexpr uint32_t kFaceDownClipFlag = 0x800;

// Angles of the move choice and the target search.
constexpr float kAngle75 = 1.308997f;
constexpr float kAngle65 = 1.134464f;
constexpr float kAngle55 = 0.9599311f;
constexpr float kAngle35 = 0.6108653f;
constexpr float kAngle30 = 0.5235988f;

// The knock-down clip by the side the blow came from: front, left, back, right.
constexpr int32_t kKnockDownBySide[4] = {CLIP_KO_SKID_FRONT, CLIP_KO_SPIN_R, CLIP_KO_SKID_BACK, CLIP_KO_SPIN_L};

// The byte array is unsigned, so the negative states are stored wrapped (-1 as 255, -2 as 254) and
// need this cast back before any sign test.
int8_t StrikeState(const CPed& ped)
{
    return static_cast<int8_t>(ped.m_aFightBytes[kStrikeState]);
}

void SetStrikeState(CPed& ped, int8_t state)
{
    ped.m_aFightBytes[kStrikeState] = static_cast<uint8_t>(state);
}

void FadeAtOnce(CClipInstance* clip)
{
    // The steep negative rate takes the clip out almost at once instead of fading it visibly, and
    // the flag has it deleted when its blend is gone.
    clip->blendDelta = -1000.0f;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
}

// A ped getting up counts as lying here, which the collision model test in StrikeFight does not
// assume: there such a ped is judged by the height of its head.
bool IsLying(int32_t state)
{
    return state == PED_FALL || state == PED_GET_UP || state == PED_DYING || state == PED_DEAD;
}

// The clip id of a row, none for a row outside the table.
int32_t RowClip(int32_t row)
{
    // The range check lets callers pass any number, such as the row after the last one, without
    // reading past the table.
    return row >= 0 && row < FIGHTMOVE_COUNT ? gFightMoves[row].m_nClipId : CLIP_NONE;
}

// The clip blended in at the rate (restarted at time 0 and playing); null when the clump lacks it.
CClipInstance* BlendInFromStart(kit::Clump* clump, int32_t id, float delta)
{
    CClipInstance* clip = clump ? BlendInClip(clump, 0, id, delta) : nullptr;
    if (clip) {
        SetClipTime(clip, 0.0f);
        clip->flags |= CClipInstance::kPlaying;
    }
    return clip;
}

// The 3D distance and the angle (0..pi) between the ped's heading and the direction to the point.
float DistanceTo(const CPed& ped, const CVector& there)
{
    return (there - ped.matrix.GetPosition()).Magnitude();
}

float AngleTo(const CPed& ped, const CVector& there)
{
    const CVector& at = ped.matrix.GetPosition();
    // Wrapping comes before the absolute value so that headings on either side of pi compare as
    // close: 3.0 against -3.0 differs by 6.0, which wraps to about -0.28 and gives 0.28.
    return std::fabs(WrapAngleRadians(AngleBetweenPointsRad(there.x, there.y, at.x, at.y) - ped.m_fHeading));
}

// The ped turns at once to face the other; the player also looks at it and holds the gaze.
void FaceAtOnce(CPed& ped, CEntity* other, bool look)
{
    const CVector& at = ped.matrix.GetPosition();
    const CVector& there = other->matrix.GetPosition();
    // Both headings are set together; with the wanted one left at its old value the ped would
    // start turning back.
    ped.m_fWantedHeading = ped.m_fHeading = AngleBetweenPointsRad(there.x, there.y, at.x, at.y);
    if (look) {
        ped.m_nLookTimer = 0;
        ped.SetLookAtEntity(other, true);
        ped.HoldGazeFor(1500);
    }
}

// A float truncated into the low 8 bits of a whole number; 0 for a value that is not finite.
uint8_t TruncatedByte(float value)
{
    // Converting an infinity or a NaN to a whole number is undefined in C++, so those are caught
    // before the cast.
    if (!std::isfinite(value))
        return 0;
    // The clamp keeps the value well inside the range of the 64-bit cast. Results above 255 wrap
    // rather than saturate: 300.7 truncates to 300 and gives 44.
    const float held = value < -2.0e9f ? -2.0e9f : value > 2.0e9f ? 2.0e9f : value;
    return static_cast<uint8_t>(static_cast<int64_t>(held) & 0xFF);
}

// The blow's choice of a ped with a fight target: by its distance and the target's lying.
int32_t ChooseMoveOnTarget(CPed& ped, CEntity* target, uint16_t bits, bool heavy, int32_t starting)
{
    // The distance bands are tested from special personalities down to general ones, and the first
    // match wins. A ped limited to one kind of blow shuffles forward until that blow reaches.
    const float d = DistanceTo(ped, target->matrix.GetPosition());
    if (bits & kRoundhouseOnly)
        return d < 1.7f ? FIGHTMOVE_ROUNDHOUSE : FIGHTMOVE_SHUFFLE_F;
    if (bits & kJabsOnly)
        return d < 1.3f ? FIGHTMOVE_PUNCHJAB : FIGHTMOVE_SHUFFLE_F;
    // Beyond this distance the ped punches where it stands, without turning to the target first.
    if (d >= 3.0f)
        return FIGHTMOVE_STDPUNCH;
    FaceAtOnce(ped, target, false);
    if (target->type == ENTITY_TYPE_PED) {
        auto* victim = static_cast<CPed*>(target);
        if (IsLying(victim->m_nPedState)) {
            // A dead ped counts as low whatever its pose, while one falling, dying or getting up
            // must have its head down before it can be kicked.
            const bool low = victim->m_nPedState == PED_DEAD || !victim->IsHeadHigherThan(kLyingHead);
            // The idle row means no move for now: StepFight then leaves the strength in place, so
            // the choice is made again on a later step, for instance when the victim has finished
            // falling.
            return gGoreEnabled && d < 1.3f && low ? FIGHTMOVE_GROUNDKICK : FIGHTMOVE_IDLE;
        }
    }
    // Each band relies on the ones before it having returned. With the kick bit and no close
    // moves, 0.5 and 1.0 give a jab or hook, 1.5 a kick, 1.8 a long kick or a roundhouse, and 2.5
    // a shuffle forward.
    if (d < 0.8f && (bits & kCloseMoves))
        return starting;
    if (d < 1.3f)
        return heavy ? FIGHTMOVE_PUNCHHOOK : FIGHTMOVE_PUNCHJAB;
    // The random draw happens only with the variant bit set, giving an even chance of either kick.
    if (d < 1.7f && (bits & kKicks))
        return (bits & kRoundhouseVariant) && (GetRandomNumber() & 1) ? FIGHTMOVE_ROUNDHOUSE : FIGHTMOVE_KICK;
    if (d < 2.0f && (bits & kKicks))
        return heavy ? FIGHTMOVE_ROUNDHOUSE : FIGHTMOVE_LONGKICK;
    return FIGHTMOVE_SHUFFLE_F;
}

// The blow's choice among the nearby peds within 3.0, nearest first.
int32_t ChooseMoveAmongNearby(CPed& ped, uint16_t bits, bool heavy, int32_t starting)
{
    // The first dead ped in reach is remembered instead of being kicked straight away, so that a
    // later ped in the list that earns a move takes precedence over a corpse.
    CPed* floorCandidate = nullptr;
    bool someoneAhead = false;
    for (int i = 0; i < ped.m_nNearbyPedCount && i < CPed::kNearbyPeds; i++) {
        CPed* other = ped.m_apNearbyPeds[i];
        if (!other)
            continue;
        const CVector& there = other->matrix.GetPosition();
        const float d = DistanceTo(ped, there);
        if (d >= 3.0f)
            continue;
        // The allowed angle narrows as distance grows: 75 degrees under 0.8, 55 under 1.3, 35
        // under 1.7 and 30 beyond. A ped that misses one band can still match a later one if it is
        // more nearly ahead.
        const float angle = AngleTo(ped, there);
        int32_t move = FIGHTMOVE_NULL;
        if (IsLying(other->m_nPedState)) {
            bool considered = false;
            if (gGoreEnabled && d < 1.3f && angle < kAngle55 && !(bits & kJabsOnly)) {
                if (other->m_nPedState == PED_DEAD) {
                    if (!floorCandidate)
                        floorCandidate = other;
                    considered = true;
                } else if (!other->IsHeadHigherThan(kLyingHead)) {
                    // A ped that is down but not dead is a full target, so this move ends the
                    // search like a blow on a standing ped.
                    move = FIGHTMOVE_GROUNDKICK;
                }
            }
            // A lying ped that earned no move still draws the attacker forward when it is nearly
            // straight ahead and not already underfoot. One kept as a floor candidate is left out
            // of this.
            if (move == FIGHTMOVE_NULL && !considered && d > 0.8f && angle < kAngle30)
                someoneAhead = true;
        } else if (d < 0.8f && angle < kAngle75 && (bits & kCloseMoves)) {
            move = starting;
        } else if (d < 1.3f && angle < kAngle55 && !(bits & kRoundhouseOnly)) {
            // The hook needs a heavy command, and a ped limited to jabs gets the jab even then.
            move = heavy && !(bits & kJabsOnly) ? FIGHTMOVE_PUNCHHOOK : FIGHTMOVE_PUNCHJAB;
        } else if (d < 1.7f && angle < kAngle35 && (bits & (kKicks | kRoundhouseOnly))) {
            const bool roundhouse =
                (bits & kRoundhouseOnly) || ((bits & kRoundhouseVariant) && (GetRandomNumber() & 1));
            move = roundhouse ? FIGHTMOVE_ROUNDHOUSE : FIGHTMOVE_KICK;
        } else if (d < 2.0f && angle < kAngle30 && (bits & kKicks)) {
            move = FIGHTMOVE_LONGKICK;
        } else if (angle < kAngle30) {
            someoneAhead = true;
        }
        if (move != FIGHTMOVE_NULL) {
            const CVector& at = ped.matrix.GetPosition();
            // Others get just a wanted heading and turn towards it over time; the player is
            // snapped round at once, so that the blow goes where the search found its victim.
            ped.m_fWantedHeading = AngleBetweenPointsRad(there.x, there.y, at.x, at.y);
            if (ped.IsPlayer())
                FaceAtOnce(ped, other, true);
            return move;
        }
    }
    // Corpses are reached here only after the whole list gave no move. For a ped other than the
    // player the candidate has no effect on the result.
    if (ped.IsPlayer() && floorCandidate) {
        FaceAtOnce(ped, floorCandidate, true);
        return FIGHTMOVE_GROUNDKICK;
    }
    // With someone ahead but out of reach the ped closes in; with no one there it punches the air.
    return someoneAhead ? FIGHTMOVE_SHUFFLE_F : FIGHTMOVE_STDPUNCH;
}

// The move a blow asked for takes.
int32_t ChooseFightMove(CPed& ped)
{
    const bool player = ped.IsPlayer();
    // The same strength can be heavy for one ped and light for the player: 150 passes the limit of
    // 120 but not the player's 190. The test is strict, so 120 and 190 themselves are light.
    const bool heavy = ped.m_aFightBytes[kStrength] > (player ? 190 : 120);
    const int32_t starting = heavy ? FIGHTMOVE_HEADBUTT : FIGHTMOVE_KNEE;
    // A ped without stats gets no bits, which leaves it without close moves and kicks to standing
    // peds.
    uint16_t bits = ped.m_pStats ? ped.m_pStats->behaviourBits : 0;
    if (player) {
        // The player's own personality is ignored. With these two bits it can get the knee or
        // headbutt, the jab or hook and both straight kicks, but no roundhouse from this choice.
        bits = kCloseMoves | kKicks;
        // A newly chosen move opens the one chain step that StepFight allows the player.
        gFightComboUsed = 0;
    }
    // An objective entity limits the choice to that target, and the nearby list is not searched at
    // all. The player skips this even with an objective set.
    if (!player && ped.m_pObjectiveEntity)
        return ChooseMoveOnTarget(ped, ped.m_pObjectiveEntity, bits, heavy, starting);
    return ChooseMoveAmongNearby(ped, bits, heavy, starting);
}

// The first two steps of entering a fight: the state kept to return to, state 17 in guard.
void EnterFightState(CPed& ped, bool keepAttack)
{
    // When the ped was aiming, or attacking with keepAttack set, nothing new is stored, so leaving
    // the fight goes back to the state kept earlier and not to the aim or attack.
    if (ped.m_nPedState != PED_AIM_GUN && !(keepAttack && ped.m_nPedState == PED_ATTACK))
        ped.StorePreviousState();
    if (ped.m_nAmbientAction != 0) {
        ped.m_nAmbientAction = 0;
        ped.ResetTurnRate();
    }
    ped.m_nPedState = PED_FIST_FIGHT;
    // Clearing the strength means the blow that opened the fight is not also waiting as a second
    // one.
    ped.m_aFightBytes[kStrength] = 0;
    if (kit::Clump* clump = ped.GetClump()) {
        // Looping clips go first, before the guard starts below, so an old movement cycle cannot
        // go on blending with the fight poses.
        DeleteClipsWithFlags(clump, CClipInstance::kLooping);
        if (CClipInstance* start = FindClipAssociation(clump, CLIP_WALK_START))
            FadeAtOnce(start);
        CClipInstance* stop = FindClipAssociation(clump, CLIP_RUN_STOP);
        if (!stop)
            stop = FindClipAssociation(clump, CLIP_RUN_STOPR);
        if (stop) {
            FadeAtOnce(stop);
            // The turn rate is reset through the handler, when the stopping clip is actually
            // deleted, not at this moment.
            SetClipDeleteHandler(stop, CPed::ResetTurnRateCB, &ped);
        }
        // The guard goes straight to full weight because the clips that held the pose have just
        // been removed or are fading at once.
        if (CClipInstance* guard = StartClip(clump, 0, CLIP_FIGHTIDLE))
            guard->blendAmount = 1.0f;
    }
    // Both the requested and the applied gait are cleared so that they agree while the ped fights.
    ped.m_nGait = GAIT_NONE;
    ped.m_nAppliedGait = GAIT_NONE;
}

// The row's clip blended in with the fight's end handler; the strike state 0.
CClipInstance* PlayMove(CPed& ped, int32_t row, float delta)
{
    // The result stays null when there is no clump or the row has no usable clip. The strike state
    // is still reset, and StepFight then finds no clip and makes a new decision.
    CClipInstance* clip = nullptr;
    if (kit::Clump* clump = ped.GetClump()) {
        clip = BlendInClip(clump, 0, RowClip(row), delta);
        if (clip)
            SetClipEndHandler(clip, CPed::FightMoveClipCB, &ped);
    }
    SetStrikeState(ped, 0);
    return clip;
}

// The world position of the row's striking body part, shifted along the ped's forward axis; false
// when the clump lacks the part's frame.
bool StrikePoint(const CPed& ped, int32_t row, CVector& point)
{
    // A negative body part marks a row that strikes with nothing, and StepFight then skips the
    // sweep for that step.
    const CFightStrikePart part = GetFightStrikePart(row);
    if (part.bodyPart < 0)
        return false;
    const CClumpBone* bone = ped.m_apBodyParts[part.bodyPart];
    if (!bone || !bone->frame)
        return false;
    // The point is taken from the animated bone's world matrix, so it follows the limb through the
    // clip from step to step.
    const kit::Matrix world = GetFrameWorldMatrix(bone->frame);
    point = CVector(world.pos.x, world.pos.y, world.pos.z) + ped.matrix.GetForward() * part.forwardShift;
    return true;
}

// The clip of the victim's fall after a blow, by side, for a ped that does not enter the fight.
constexpr int32_t kStaggerBySide[4] = {CLIP_KO_SHOT_STOM, CLIP_KO_SPIN_R, CLIP_KO_SKID_BACK, CLIP_KO_SPIN_L};
constexpr int32_t kFlinchBySide[4] = {CLIP_SHOT_PARTIAL, CLIP_SHOT_LEFTP, CLIP_SHOT_PARTIAL, CLIP_SHOT_RIGHTP};

// The floor-hit clip of a lying ped: the face-down one when a clip of the 0x800 kind plays.
int32_t FloorHitClip(const CPed& ped, int32_t otherwise)
{
    // Without a clump there are no clips to ask, and the caller's own choice is returned.
    kit::Clump* clump = ped.GetClump();
    return clump && FindClipWithFlags(clump, kFaceDownClipFlag) ? CLIP_FLOOR_HIT_F : otherwise;
}

}  // namespace

// ---- starting and leaving -----------------------------------------------------------------------

void CPed::StartFight(int32_t strength)
{
    // A ped out of control, or one whose attack timer has not yet run out, ignores the command
    // completely, even when it is already fighting.
    if (!IsInControl() || CTimer::timeInMilliseconds < m_nAttackTimer)
        return;
    if (m_nPedState == PED_FIST_FIGHT) {
        // In a running fight the command is just stored; StepFight uses it at the next decision or
        // chain. It is kept in one byte, where 0 means that no blow is waiting.
        m_aFightBytes[kStrength] = static_cast<uint8_t>(strength);
        return;
    }
    // 1. and 2.
    EnterFightState(*this, false);
    // 3. The first move.
    CPed* found = nullptr;
    // Results 2 and 3 are a ped on the ground and a dead one, both kicked. A result of 1 is a
    // standing ped, which gets the ordinary opening but is still faced below through the same
    // pointer.
    if (IsPlayer() && FindFightTarget(&found) > 1)
        m_nFightMove = FIGHTMOVE_GROUNDKICK;
    else if (m_pStats && (m_pStats->behaviourBits & kRoundhouseOnly))
        m_nFightMove = FIGHTMOVE_ROUNDHOUSE;
    else
        m_nFightMove = FIGHTMOVE_STDPUNCH;
    // 4.
    if (IsPlayer() && found)
        FaceAtOnce(*this, found, true);
    // 5.
    PlayMove(*this, m_nFightMove, 4.0f);
    m_aFightBytes[kStopRequest] = 0;
    // For the player this flag stands for the raised guard: StepFight leaves the fight on the
    // first step that finds it cleared.
    SetPedFlag(PEDFLAG_A2);
    if (IsPlayer())
        gFightComboUsed = 0;
}

void CPed::LeaveFight(int32_t kind)
{
    // Callers may ask for this at any time; outside a fight it must not restore a stored state or
    // touch the clips.
    if (m_nPedState != PED_FIST_FIGHT)
        return;
    m_nFightMove = 0;
    // The state goes back before the clips are blended, whatever the kind, so an unlisted kind
    // still ends the fight and merely adds no closing clips.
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
    // During the fight this field holds the deadline for standing in guard, so it is cleared to
    // keep that time from lingering after the fight.
    m_nAmbientActionTime = 0;
}

void CPed::FightMoveClipCB(CClipInstance* clip, void* data)
{
    auto* ped = static_cast<CPed*>(data);
    // A clip that was replaced, by a chain or by a hit reaction, can still reach its end later.
    // Comparing it with the current row's clip stops that late call from marking the new move as
    // ended.
    if (!ped || !clip || clip->animId != RowClip(ped->m_nFightMove))
        return;
    // The handler just records the end; StepFight picks the next move on its own step, when it
    // sees this state.
    SetStrikeState(*ped, kClipEnded);
    clip->blendDelta = -1000.0f;
}

// ---- the step -----------------------------------------------------------------------------------

void CPed::StepFight()
{
    // 1.
    const int32_t row = m_nFightMove;
    if (row <= FIGHTMOVE_NULL || row >= FIGHTMOVE_COUNT)
        return;
    // This row goes straight back to the stored state without LeaveFight, so no closing clips are
    // blended in.
    if (row == FIGHTMOVE_IDLE2NORM) {
        m_nFightMove = 0;
        ReturnToStoredState();
        return;
    }
    kit::Clump* clump = GetClump();
    // The idle row gets no clip on purpose: a null clip makes a decision due on each step, which
    // is how a ped in guard reacts to a new command or runs out its wait.
    CClipInstance* clip = row != FIGHTMOVE_IDLE && clump ? FindClipAssociation(clump, RowClip(row)) : nullptr;

    // 2. The player dropped the guard.
    if (IsPlayer() && !TestPedFlag(PEDFLAG_A2)) {
        // The move in progress is cut off and stopped, not allowed to finish, before the guard
        // comes down.
        if (clip) {
            FadeAtOnce(clip);
            clip->flags &= ~CClipInstance::kPlaying;
        }
        // A pending stop request makes the player walk off; otherwise the guard is lowered at
        // double speed.
        LeaveFight(m_aFightBytes[kStopRequest] ? 1 : 2);
        return;
    }

    // 3. No move clip plays, or it has ended: a decision is due.
    if (!clip || StrikeState(*this) == kClipEnded) {
        // Fists are for empty hands, so a weapon in the current slot ends the fight at the next
        // decision, not in the middle of a move.
        if (m_aWeapons[m_nCurrentWeaponSlot].type != WEAPONTYPE_UNARMED) {
            LeaveFight(2);
            return;
        }
        if (m_aFightBytes[kStrength] == 0) {
            // With no blow waiting, a stop request wins over standing in guard; with one waiting,
            // the blow is chosen first.
            if (m_aFightBytes[kStopRequest]) {
                LeaveFight(2);
                return;
            }
            if (row == FIGHTMOVE_IDLE) {
                // The deadline was set when the guard was taken up, below, and a command arriving
                // before it passes starts a new move instead.
                if (CTimer::timeInMilliseconds > m_nAmbientActionTime)
                    LeaveFight(0);
                return;
            }
            // First the ped settles into guard and gets a deadline, half a second for the player
            // and two seconds for others. Later steps find the idle row and compare the time with
            // it.
            m_nFightMove = FIGHTMOVE_IDLE;
            m_nAmbientActionTime = CTimer::timeInMilliseconds + (IsPlayer() ? 500 : 2000);
        } else {
            SpeakComment(116);
            // This must be read before PlayMove, which resets the strike state to 0.
            const bool ended = StrikeState(*this) == kClipEnded;
            const int32_t move = ChooseFightMove(*this);
            if (move != FIGHTMOVE_IDLE) {
                // Looked up before PlayMove, since afterwards the clip would be found in either
                // case. It tells whether the chosen move repeats a clip that is already present.
                CClipInstance* present = clump ? FindClipAssociation(clump, RowClip(move)) : nullptr;
                m_nFightMove = move;
                PlayMove(*this, move, 4.0f);
                if (present && ended) {
                    // A repeated move would otherwise resume from the end of its finished clip and
                    // show nothing, so it is rewound and set playing.
                    SetClipTime(present, 0.0f);
                    present->flags |= CClipInstance::kPlaying;
                }
                // The command is used up only when a move was taken; after an idle choice it stays
                // for the next step.
                m_aFightBytes[kStrength] = 0;
            }
        }
        SetStrikeState(*this, 0);
        return;
    }

    // 4. A live blow sweeps through the nearby peds.
    const CFightMove& move = gFightMoves[row];
    // The sweep runs for times after the strike start up to and including its end, and stops once
    // the blow has landed because the strike state is then negative.
    const float t = clip->currentTime;
    if (move.m_nStrikeHeight != HITLEVEL_NULL && move.m_fStrikeStart < t && t <= move.m_fStrikeEnd &&
        StrikeState(*this) >= 0) {
        CVector point;
        if (StrikePoint(*this, row, point))
            StrikeFight(point);
        // Commands that arrive while the blow is still seeking a victim are dropped. After it has
        // landed or its window has passed they are kept, and can feed the chain below.
        m_aFightBytes[kStrength] = 0;
        return;
    }

    // 5. After the live window.
    if (move.m_nStrikeHeight != HITLEVEL_NULL) {
        // Landing a blow slows the clip to 0.6, so past the window it is brought to the normal
        // pace for the recovery.
        if (t > move.m_fStrikeEnd)
            clip->speed = IsPlayer() ? 1.0f : 0.8f;
        // The player chains into the next row, once per chosen move, when that row has a clip.
        const int32_t next = row + 1;
        // All of these must hold at once: no chain used yet, a row that allows one, a waiting
        // command and enough time gone by. The range check comes before the next row's clip is
        // read.
        if (IsPlayer() && gFightComboUsed == 0 && move.m_fChainTime > 0.0f && m_aFightBytes[kStrength] != 0 &&
            t > move.m_fChainTime && next < FIGHTMOVE_COUNT && RowClip(next) != CLIP_NONE) {
            // Nothing is changed until the clip exists, so if it cannot be blended in the current
            // move goes on with its command still waiting.
            if (CClipInstance* chained = clump ? BlendInClip(clump, 0, RowClip(next), 8.0f) : nullptr) {
                SetClipEndHandler(chained, FightMoveClipCB, this);
                // The chained blow skips the first tenth of its clip to follow on quickly: a clip
                // of 0.8 seconds starts at 0.08.
                SetClipTime(chained, chained->clip ? 0.1f * chained->clip->length : 0.0f);
                chained->flags |= CClipInstance::kPlaying;
                m_nFightMove = next;
                // The new row may strike again, so the landed mark of the previous one has to go.
                SetStrikeState(*this, 0);
                m_aFightBytes[kStrength] = 0;
                // This blocks a third blow in the chain, until ChooseFightMove clears it with the
                // next chosen move.
                gFightComboUsed = 1;
            }
        }
    } else if (move.m_fStrikeStart > 0.0f && row != FIGHTMOVE_SHUFFLE_F && t > move.m_fStrikeStart) {
        // Rows that strike nothing, such as the reactions to a hit, change pace after their start
        // time: the player recovers faster and others more slowly.
        clip->speed = IsPlayer() ? 1.3f : 0.8f;
    }
}

// ---- the blow -----------------------------------------------------------------------------------

void CPed::StrikeFight(const CVector& point)
{
    // One move lands at most once, even though its window can span several steps.
    if (StrikeState(*this) == kStrikeLanded)
        return;
    const int32_t row = m_nFightMove;
    // A row outside the table falls back to row 0, so the reference below is valid in any case.
    const CFightMove& move = gFightMoves[row >= 0 && row < FIGHTMOVE_COUNT ? row : 0];
    const bool armed = m_aWeapons[m_nCurrentWeaponSlot].type != WEAPONTYPE_UNARMED;
    const CModelInfo* ownModel = GetModelInfo();

    for (int i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        CPed* victim = m_apNearbyPeds[i];
        if (!victim)
            continue;
        // 1. Within the victim's bounding sphere grown by the reach.
        if (!victim->flags.usesCollision && victim->m_nPedState != PED_DEAD)
            continue;
        // This cheap test against the whole body throws out most peds before the single spheres
        // are tried. A weapon in hand lengthens it by 0.1.
        const float reach = victim->GetSphereRadius() + move.m_fReach + (armed ? 0.1f : 0.0f);
        CVector centre;
        victim->GetSphereCentre(centre);
        if ((point - centre).Magnitude() >= reach)
            continue;
        // 2. A sphere of the lying or the standing collision model. The standing model is the
        // attacker's own, which every ped model shares.
        const bool lying = victim->m_nPedState == PED_FALL || victim->m_nPedState == PED_DYING ||
                           victim->m_nPedState == PED_DEAD || !victim->IsHeadHigherThan(kLyingHead);
        // Without a collision model for a standing victim, that victim is passed over and the next
        // one is tried.
        const CColModel* model = lying ? &CCollisionTests::lyingModel : ownModel ? ownModel->colModel : nullptr;
        if (!model)
            continue;
        const CVector& victimAt = victim->matrix.GetPosition();
        const CCollisionSphere* hit = nullptr;
        // The first sphere touched decides, not the nearest one, so the order of spheres in the
        // model settles which body piece takes the damage.
        for (int16_t s = 0; s < model->numSpheres; s++) {
            const CCollisionSphere& sphere = model->spheres[s];
            if ((point - (victimAt + sphere.centre)).Magnitude() < sphere.radius + move.m_fReach) {
                hit = &sphere;
                break;
            }
        }
        if (!hit)
            continue;
        const CVector sphereAt = victimAt + hit->centre;
        // Halfway between the striking point and the sphere's centre; the blood below is emitted
        // from here.
        const CVector hitAt = (point + sphereAt) * 0.5f;

        // 3.
        if (IsPlayer() && victim->m_nPedState == PED_GET_UP)
            return;
        // 4.
        uint8_t damage = static_cast<uint8_t>((2 + (GetRandomNumber() & 1)) * move.m_nDamage + 1);
        if (!IsPlayer()) {
            // The random base is two or three times the row's damage plus one, so a row of 4 gives
            // 9 or 13. A strength of 1.5 turns that 9 into 13.5, which is cut to 13. A ped without
            // stats keeps the base.
            damage = TruncatedByte(damage * (m_pStats ? m_pStats->attackStrength : 1.0f));
        } else if (const auto* player = dynamic_cast<const CPlayerPed*>(this); player && player->m_bTimeScaleActive) {
            // While the player's time scale is active, a fixed amount replaces the random one,
            // whatever the row.
            damage = 20;
        }
        // 5.
        const CVector& at = matrix.GetPosition();
        // The vector runs from the victim to the attacker, so the result is the side of the victim
        // that was struck, numbered as in the knock-down table.
        int32_t direction = victim->GetLocalDirection(at.x - victimAt.x, at.y - victimAt.y);
        // Half of the kicks are turned one side further for variety. The mask wraps side 3 round
        // to 0.
        if (row == FIGHTMOVE_KICK && (GetRandomNumber() & 1))
            direction = (direction + 1) & 3;
        // 6.
        victim->ReactToAttackingPed(this);
        // The reaction comes before the sound because PlayFightHitSound reads the row it gives the
        // victim. The 101 for an armed ped other than the player affects just the reaction, as the
        // health loss below uses the real damage.
        victim->ReactToFightHit(direction, move.m_nStrikeHeight, armed && !IsPlayer() ? 101 : damage);
        // 7.
        PlayFightHitSound(victim);
        SetStrikeState(*this, kStrikeLanded);
        if (kit::Clump* clump = GetClump()) {
            if (CClipInstance* clip = FindClipAssociation(clump, move.m_nClipId))
                clip->speed = 0.6f;
        }
        // 8.
        const float healthBefore = victim->m_fHealth;
        // Health is lost at three times the blow's damage: 9 asks for 27. A ped dying or dead
        // still gets the reaction and the sound but loses nothing here.
        if (victim->m_nPedState != PED_DYING && victim->m_nPedState != PED_DEAD)
            victim->InflictDamage(this, WEAPONTYPE_UNARMED, damage * 3.0f, hit->piece, direction);
        const float healthAfter = victim->m_fHealth;
        // 9.
        if (gGoreEnabled && move.m_nStrikeHeight == HITLEVEL_HIGH && victim->m_nPedState == PED_DYING &&
            victim->InView()) {
            // The blood flies on in the direction of the blow, from the striking point towards the
            // sphere's centre.
            CVector along = sphereAt - point;
            along.Normalise();
            for (int b = 0; b < 4; b++)
                CParticle::EmitWithDefaultColour(kParticleBlood, hitAt, along * 0.1f);
        }
        // 10. Knock-down.
        const int32_t state = victim->m_nPedState;
        // State and health are read again here because the reaction and the damage may already
        // have put the victim down.
        if (state != PED_FALL && state != PED_DYING && state != PED_DEAD && victim->m_fHealth > 0.0f) {
            const bool felled = victim->m_pStats && (victim->m_pStats->behaviourBits & CPedStats::kFelledByBlow);
            // A fall needs health to cross a limit with this one blow. Going from 60 to 33 passes
            // 40 and fells a ped other than the player, while the next blow, from 33 to 25,
            // crosses nothing. The player is subject to the limit of 20.
            if ((healthBefore > 40.0f && healthAfter < 40.0f && !victim->IsPlayer()) ||
                (healthBefore > 20.0f && healthAfter < 20.0f) || (IsPlayer() && armed) || felled) {
                victim->StartFall(0, kKnockDownBySide[direction & 3], false);
                // StartFall is checked for having taken effect before the flag is touched.
                if (victim->m_nPedState == PED_FALL)
                    victim->ClearPedFlag(PEDFLAG_A0);
            }
        }
        // 11. Push.
        const bool dying = victim->m_nPedState == PED_DYING;
        if (dying || !victim->IsStanding()) {
            // The push is made flat and of unit length first, then given an equal upward part, so
            // a height difference between the two peds does not change its angle of 45 degrees.
            CVector away = victimAt - at;
            away.z = 0.0f;
            away.Normalise();
            away.z = 1.0f;
            victim->ClearPedFlag(PEDFLAG_A0);
            // A ground kick is held to 4, so damage 9 gives 5.4 and then 4. A weak blow on a dying
            // ped is doubled up to 14, so 5 gives 10 and 9 gives 14. The result is scaled by 0.6
            // when pushed.
            float m = damage;
            if (row == FIGHTMOVE_GROUNDKICK)
                m = std::fmin(damage * 0.6f, 4.0f);
            else if (dying && damage < 20)
                m = std::fmin(damage * 2.0f, 14.0f);
            victim->PushLinear(away * (m * 0.6f));
        }
        // 12.
        CEventList::RegisterEvent(victim->m_nPedType == PEDTYPE_COP ? EVENT_HIT_COP : EVENT_HIT_PED, EVENT_ENTITY_PED,
                                  victim, this, 2000);
        // One victim per blow: the peds after this one in the list are not tested.
        break;
    }
    // A sweep that met no one leaves a non-negative state, so the next step within the window
    // sweeps again.
    if (StrikeState(*this) == 0)
        SetStrikeState(*this, 1);
    // Outside a fall the field serves to keep the last point swept, whether or not the blow met
    // anyone.
    m_vecFallStartPoint = point;
}

void CPed::PlayFightHitSound(CPed* victim)
{
    const int32_t row = m_nFightMove;
    // Rows outside the striking ones have no line in the sound table, so they make no sound.
    if (row < FIGHTMOVE_STDPUNCH || row > FIGHTMOVE_GROUNDKICK || !victim)
        return;
    // The victim's current reaction row gives the column, counted from the frontal hit. Column 0
    // also serves a victim that took no reaction row and is not knocked down.
    int32_t column = 0;
    if (victim->m_nFightMove >= FIGHTMOVE_HITFRONT && victim->m_nFightMove <= FIGHTMOVE_HITBEHIND)
        column = victim->m_nFightMove - FIGHTMOVE_HITFRONT;
    else if (victim->IsKnockedDown())
        column = 8;
    const int32_t sound = GetFightHitSound(row, column);
    if (sound != kNoFightSound)
        sLinks.QueueAudioEvent(audioEntity, sound, 0.0f);
}

// ---- the victim ---------------------------------------------------------------------------------

void CPed::ReactToFightHit(int32_t direction, int32_t hitLevel, int32_t damage)
{
    kit::Clump* clump = GetClump();
    // Masking keeps the side within 0 to 3, the range of the tables indexed below.
    const int32_t side = direction & 3;
    // The dead do not enter the fight: the body can jolt from a ground blow and bleed, and nothing
    // else about the ped changes.
    if (m_nPedState == PED_DEAD) {
        if (!gGoreEnabled)
            return;
        if (hitLevel == HITLEVEL_GROUND) {
            // With the blend-out flag removed, the body stays in the clip's last pose instead of
            // drifting back to another one when it finishes.
            if (CClipInstance* clip = BlendInFromStart(clump, FloorHitClip(*this, RowClip(FIGHTMOVE_HITONFLOOR)), 8.0f))
                clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
        }
        if (const CClumpBone* head = m_apBodyParts[PED_BODY_HEAD]; head && head->frame) {
            const kit::Matrix world = GetFrameWorldMatrix(head->frame);
            const CVector at = CVector(world.pos.x, world.pos.y, world.pos.z) - matrix.GetForward() * 0.2f;
            for (int b = 0; b < 4; b++)
                CParticle::EmitWithDefaultColour(kParticleBlood, at, CVector(0.0f, 0.0f, 0.1f));
        }
        return;
    }
    if (m_nPedState == PED_FALL) {
        // A ped still on its way down ignores the blow, since the floor clip fits only a body
        // whose head is already low.
        if (hitLevel == HITLEVEL_GROUND && !IsHeadHigherThan(kLyingHead)) {
            if (CClipInstance* clip = BlendInClip(clump, 0, FloorHitClip(*this, CLIP_FLOOR_HIT), 8.0f)) {
                clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
                clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
            }
        }
        return;
    }
    if (!IsInControl())
        return;

    // A runner or a fleeing ped staggers, falls or flinches and stays out of the fight.
    const auto* player = IsPlayer() ? dynamic_cast<const CPlayerPed*>(this) : nullptr;
    // A player already in the fight state is not counted as running, so it goes on to the ordinary
    // reactions.
    const bool running = player && player->m_fMoveMagnitude > 1.0f && m_nPedState != PED_FIST_FIGHT;
    if (running || (!IsPlayer() && m_nObjective == OBJ_FLEE_PED)) {
        bool fell = false;
        if (hitLevel == HITLEVEL_HIGH || hitLevel == HITLEVEL_LOW) {
            // The player falls one time in eight. Others get a first chance of one in four and
            // then the same one in eight, about 34 percent together.
            if ((!IsPlayer() && (GetRandomNumber() & 3) == 0) || (GetRandomNumber() & 7) == 0) {
                StartFall(500, kStaggerBySide[side], false);
                fell = true;
            }
        }
        if (!fell) {
            if (!IsPlayer() && (GetRandomNumber() & 3) == 0) {
                // With draws from 0 to 32767 this gives 1000 to 2999: a draw of 16384 adds 1000
                // and makes 2000.
                const int32_t duration = 1000 + GetRandomNumber() * 2000 / 32768;
                SetAmbientAction(14, &duration);
            } else if (clump) {
                CClipInstance* flinch = FindClipAssociation(clump, kFlinchBySide[side]);
                // A flinch that is still blending in or holding is reused and rewound; one already
                // fading out has to be blended in again or it would vanish.
                if (!flinch || flinch->blendDelta < 0.0f)
                    flinch = BlendInClip(clump, 0, kFlinchBySide[side], 8.0f);
                if (flinch) {
                    SetClipTime(flinch, 0.0f);
                    flinch->flags |= CClipInstance::kPlaying | CClipInstance::kBlendOutWhenFinished;
                }
            }
        }
        SpeakComment(117);
        return;
    }

    SpeakComment(117);
    int32_t row = FIGHTMOVE_HITFRONT;
    switch (hitLevel) {
    case HITLEVEL_GROUND:
        row = FIGHTMOVE_HITONFLOOR;
        break;
    case HITLEVEL_LOW:
        // A low blow from behind takes the ped off its feet, so it returns before any fight row or
        // fight state is set.
        if (side == 2) {
            StartFall(1000, CLIP_KO_SKID_BACK, false);
            return;
        }
        row = FIGHTMOVE_HITBODY;
        break;
    default: {
        // Big damage outranks the height of the blow. A row with damage 2 gives 5 or 7 unscaled,
        // so the same move may cause either a head or chest hit or the big step back.
        const int32_t frontRow =
            damage >= 6 ? FIGHTMOVE_HITBIGSTEP : hitLevel == HITLEVEL_HIGH ? FIGHTMOVE_HITHEAD : FIGHTMOVE_HITCHEST;
        // The first entry is a filler: side 0 uses the frontal row worked out above.
        constexpr int32_t kBySide[4] = {0, FIGHTMOVE_HITLEFT, FIGHTMOVE_HITBACK, FIGHTMOVE_HITRIGHT};
        row = side == 0 ? frontRow : kBySide[side];
        break;
    }
    }
    // This overrides the row chosen above, since the standing reactions do not suit a body that
    // has barely begun to rise.
    if (m_nPedState == PED_GET_UP && !IsHeadHigherThan(0.0f))
        row = FIGHTMOVE_HITONFLOOR;

    if (m_nPedState == PED_FIST_FIGHT) {
        // The reaction takes the place of the victim's own move, so a blow it was throwing is cut
        // short, and the end handler of the old clip no longer matches the row.
        m_nFightMove = row;
        if (CClipInstance* clip = PlayMove(*this, row, 8.0f)) {
            SetClipTime(clip, 0.0f);
            clip->flags |= CClipInstance::kPlaying;
            if (IsPlayer())
                clip->speed = 1.3f;
        }
        // Orders given before the hit are dropped; the victim needs a new command after its
        // reaction to strike back.
        m_aFightBytes[kStopRequest] = 0;
        m_aFightBytes[kStrength] = 0;
        return;
    }
    // Being hit draws a ped into the fight, with keepAttack set so that an interrupted attack is
    // not stored as the state to return to. The player joins only from weapon slot 0.
    if (!IsPlayer() || m_nCurrentWeaponSlot == 0) {
        EnterFightState(*this, true);
        m_nFightMove = row;
        PlayMove(*this, row, 4.0f);
        m_aFightBytes[kStopRequest] = 0;
        SetPedFlag(PEDFLAG_A2);
        return;
    }
    // The armed player only shows the blow.
    if (CClipInstance* clip = BlendInFromStart(clump, RowClip(row), 8.0f))
        clip->speed = 1.3f;
}

// ---- finding a target ---------------------------------------------------------------------------

int32_t CPed::FindFightTarget(CPed** found)
{
    // This return leaves the caller's pointer unwritten, so it must be set to null beforehand, as
    // StartFight does.
    if (!gGoreEnabled)
        return 0;
    CPed* dead = nullptr;
    CPed* down = nullptr;
    CPed* near = nullptr;
    for (int i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        CPed* other = m_apNearbyPeds[i];
        if (!other)
            continue;
        const CVector& there = other->matrix.GetPosition();
        const float d = DistanceTo(*this, there);
        if (d >= 2.0f)
            continue;
        const float angle = AngleTo(*this, there);
        // Lying peds are just noted and the search goes on, because a standing ped found later in
        // the list takes precedence.
        if (IsLying(other->m_nPedState)) {
            if (angle < kAngle65) {
                if (other->m_nPedState == PED_DEAD) {
                    if (!dead)
                        dead = other;
                } else if (!down && !other->IsHeadHigherThan(-0.6f)) {
                    down = other;
                }
            }
            continue;
        }
        // The first standing ped within these bands ends the search at once. Straight ahead, under
        // 30 degrees, the full distance of 2.0 is enough.
        if ((d < 0.8f && angle < kAngle75) || (d < 1.3f && angle < kAngle55) || (d < 1.7f && angle < kAngle35) ||
            angle < kAngle30) {
            if (found)
                *found = other;
            return 1;
        }
        // A standing ped off to the side is kept as a last resort: one at 1.5 and 50 degrees
        // misses the bands above but still falls within 75.
        if (!near && angle < kAngle75)
            near = other;
    }
    // A ped down but alive comes before a dead one, and both before a standing one off to the
    // side. The result below follows the same order, so the number and the pointer describe the
    // same ped.
    CPed* candidate = down ? down : dead ? dead : near;
    if (found)
        *found = candidate;
    return down ? 2 : dead ? 3 : near ? 1 : 0;
}
