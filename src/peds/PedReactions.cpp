// Reactions to threats, attacks and events: hands up or cowering before a gun (and a little money
// dropped), ducking, fleeing or fighting back, friends of the ped's own kind warned on foot and in
// their cars, a leader's followers set on its attacker, and the event-watching state 30, in which
// a ped walks up to an event point and watches it for a while.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Pickups.h"
#include "loading/WellKnownModels.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/World.h"

namespace {

constexpr float kAimReactRange = 15.0f;
constexpr int32_t kAmbientTurnAbout = 10;
// SetAmbientAction takes these numbers and m_nAmbientAction is compared with them, so a change has
// to reach both uses: ReactToBeingAimedAt leaves a ped alone while either kAmbientHandsUp or
// kAmbientCower is on.
constexpr int32_t kAmbientHandsUp = 17;
constexpr int32_t kAmbientCower = 18;
constexpr int16_t kCommentHandsUp = 108;
constexpr int16_t kCommentCower = 109;
constexpr int16_t kCommentFleeMelee = 126;
constexpr int16_t kCommentWatch = 132;
constexpr uint32_t kFightBackTime = 20000;
constexpr uint32_t kFollowersFightTime = 30000;
constexpr uint32_t kNoNewReactionTime = 15000;
// The money a ped drops when the player aims at it: 100..299 in pickups of about 40, 1.5 away.
constexpr float kMoneyDropDistance = 1.5f;
constexpr int32_t kNoChaseModel = 149;
constexpr float kChaseRange = 30.0f;
constexpr int16_t kChaseCars = 8;
constexpr float kTwoPi = 6.28318531f;

// r x range / 32768 for the next random number r, truncated.
uint32_t RandomShare(uint32_t range)
{
    // The product comes before the division, so nothing is lost until the end: 16384 with a range
    // of 3000 gives 1500. Numbers below 32768 keep the result under range, and ranges up to 131072
    // keep the product inside 32 bits.
    return static_cast<uint32_t>(GetRandomNumber()) * range / 32768u;
}

CPed* AsPed(CEntity* entity)
{
    // A vehicle gives null here, while PedOrDriver would give its driver. ReactToAttackingPed
    // relies on that and leaves attackers that are not peds unanswered.
    return entity && entity->type == ENTITY_TYPE_PED ? static_cast<CPed*>(entity) : nullptr;
}

// The enemy itself when it is a ped; a vehicle's driver (or none).
CPed* PedOrDriver(CEntity* enemy)
{
    if (!enemy)
        return nullptr;
    if (enemy->type == ENTITY_TYPE_PED)
        return static_cast<CPed*>(enemy);
    if (enemy->type == ENTITY_TYPE_VEHICLE)
        return static_cast<CVehicle*>(enemy)->m_pDriver;
    return nullptr;
}

bool HoldsMelee(const CPed& ped)
{
    return ped.m_aWeapons[ped.m_nCurrentWeaponSlot].IsTypeMelee();
}

// Gang members, emergency workers and firemen stand by their friends.
bool WarnsFriends(const CPed& ped)
{
    return ped.IsGangMember() || ped.m_nPedType == PEDTYPE_EMERGENCY || ped.m_nPedType == PEDTYPE_FIREMAN;
}

// The clip plays and is not fading out.
bool IsPlaying(const CClipInstance* clip)
{
    return clip && clip->blendDelta >= 0.0f;
}

void FadeOut(CClipInstance* clip)
{
    // The negative rate makes IsPlaying false at once, although the clip stays on the clump until
    // it has blended out. StepEventReaction counts on this to move to its next look without taking
    // the fading clip for a running one.
    clip->blendDelta = -8.0f;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
}

float SquaredDistanceXY(const CVector& a, const CVector2D& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

// ---- being aimed at ---------------------------------------------------------------------------------

void CPed::ReactToBeingAimedAt(CPed* aimer)
{
    // A ped with its hands up or cowering is turned away here, so an aim held on it neither draws
    // a new random time nor repeats the comment.
    if (!aimer || IsPlayer() || !IsInControl() || m_nCreator == PED_CREATOR_MISSION || m_pLeader == aimer ||
        m_nAmbientAction == kAmbientHandsUp || m_nAmbientAction == kAmbientCower)
        return;
    const CVector& at = matrix.GetPosition();
    const CVector& from = aimer->matrix.GetPosition();
    const float dx = at.x - from.x;
    const float dy = at.y - from.y;
    if (dx * dx + dy * dy >= kAimReactRange * kAimReactRange)
        return;
    // A ped led by the player ignores the gun. One with another leader loses that leader before
    // the cases below are tried, even if none of them then applies.
    if (m_pLeader) {
        if (m_pLeader->IsPlayer())
            return;
        ClearLeader();
    }

    CPlayerPed* player = GetPlayerPed();
    const bool byPlayer = player && aimer == player;
    // A ped already shooting neither cowers nor raises its hands; one attacking with a melee
    // weapon still may.
    const bool attackingWithGun = m_nPedState == PED_ATTACK && !HoldsMelee(*this);

    // 1. The timid cower.
    if (m_pStats && (m_pStats->behaviourBits & CPedStats::kReactsToAim) && !attackingWithGun &&
        m_nPedState != PED_FLEE_ENTITY && m_nPedState != PED_AIM_GUN) {
        // From 3000 to 5999. This case returns before the type tests below, so a cowering ped
        // warns no friends, and a cop whose stats carry the bit cowers instead of raising the
        // wanted level.
        const int32_t time = static_cast<int32_t>(3000 + RandomShare(3000));
        SetAmbientAction(kAmbientCower, &time);
        SpeakComment(kCommentCower);
        SetLookAtEntity(aimer, true);
        SetGait(GAIT_NONE);
        return;
    }
    // 2, 3.
    if (m_nPedType == aimer->m_nPedType)
        return;
    if (WarnsFriends(*this))
        WarnFriends(aimer);
    // 4. The police raise the player's level and may duck; nothing more.
    if (m_nPedType == PEDTYPE_COP) {
        if (byPlayer)
            player->SetWantedLevelNoDrop(2);
        if (TestPedFlag(PEDFLAG_E3) || TestPedFlag(PEDFLAG_E0))
            StartDucking(1000 + RandomShare(2000));
        return;
    }
    // 5. Hands up.
    if (attackingWithGun || m_nPedState == PED_AIM_GUN || m_nObjective == OBJ_KILL_PED_ON_FOOT)
        return;
    const bool fleeing = m_nPedState == PED_FLEE_ENTITY;
    // A fleeing ped stops for a gun only if the player holds it and is not the one it already
    // flees from; otherwise it keeps running.
    if (fleeing && (!byPlayer || m_pFleeEntity == aimer))
        return;
    const int32_t time = static_cast<int32_t>(3000 + RandomShare(3000));
    SetAmbientAction(kAmbientHandsUp, &time);
    SpeakComment(kCommentHandsUp);
    SetLookAtEntity(aimer, true);
    SetGait(GAIT_NONE);
    if (fleeing)
        Watch(m_pFleeEntity, static_cast<CEntity*>(aimer));
    // Clearing the flag makes the drop happen once for each time the flag is set, however often
    // the ped is held up later. Peds that cower have returned above and drop nothing.
    if (byPlayer && TestPedFlag(PEDFLAG_H6)) {
        DropMoneyForGunman();
        ClearPedFlag(PEDFLAG_H6);
    }
}

void CPed::DropMoneyForGunman()
{
    // A total of 250 makes 250 / 40 + 1 = 7 pickups of 35 plus 0 to 7 each, so the sum lies
    // between 245 and 294 and only roughly matches the total. The + 1 also keeps count above zero
    // for the division below.
    const int32_t total = 100 + static_cast<int32_t>(RandomShare(200));
    const int32_t count = total / 40 + 1;
    const CVector centre = matrix.GetPosition();
    for (int32_t i = 0; i < count; i++) {
        // The number is not cut to 0..255, so the angle may run through many turns; sine and
        // cosine repeat, which leaves steps of 1/256 of a circle.
        const float angle = static_cast<float>(GetRandomNumber()) * kTwoPi / 256.0f;
        const uint16_t quantity = static_cast<uint16_t>(total / count + (GetRandomNumber() & 7));
        CVector point(centre.x + kMoneyDropDistance * std::sin(angle), centre.y + kMoneyDropDistance * std::cos(angle),
                      centre.z);
        // Where no ground lies below the spot, that pickup is left out and its share is not passed
        // on to the others.
        bool found = false;
        point.z = CWorld::GroundHeightBelow(point.x, point.y, centre.z, &found);
        if (found)
            CPickups::GeneratePickup(point, CWellKnownModels::Get(WKM_MONEY), PICKUP_MONEY, quantity);
    }
}

// ---- being attacked ---------------------------------------------------------------------------------

void CPed::ReactToAttackingPed(CEntity* attacker)
{
    if (!attacker)
        return;
    CPed* enemy = AsPed(attacker);
    // 1. The player's followers answer for it.
    if (IsPlayer()) {
        // The player's own ped is given no objective here: its followers get the enemy, and it
        // merely looks that way for a moment.
        if (!enemy)
            return;
        SetFollowersAttack(enemy);
        SetLookAtEntity(enemy, false);
        HoldGazeFor(700);
        return;
    }
    // 2.
    if (!IsInControl() || (m_nCreator == PED_CREATOR_MISSION && !TestPedFlag(PEDFLAG_C1)) || m_pLeader == attacker ||
        (m_pLeader && m_pLeader->IsPlayer()) || !enemy)
        return;
    const bool enemyArmed = !HoldsMelee(*enemy);
    // With E2 set, a gun only stamps the cover time, while a melee attacker is judged by the fear
    // test below. Without E2, either of the other two flags makes the ped duck whatever the
    // weapon, and it gets no further.
    if (TestPedFlag(PEDFLAG_E2)) {
        if (enemyArmed) {
            m_nCoverTime = CTimer::timeInMilliseconds;
            return;
        }
    } else if (TestPedFlag(PEDFLAG_E3) || TestPedFlag(PEDFLAG_E0)) {
        StartDucking(1000 + RandomShare(2000));
        return;
    }
    // The hotter the enemy's temper, the less fear it takes to run: with temper 50 a fear of 60
    // flees (60 > 50), with temper 40 it does not (60 > 60 fails). Missing stats count as 0, so a
    // ped without stats does not flee here unless the enemy's temper is above 100.
    const int32_t fear = m_pStats ? m_pStats->fear : 0;
    const int32_t temper = enemy->m_pStats ? enemy->m_pStats->temper : 0;
    if (fear > 100 - temper) {
        GiveObjectiveOnEntity(OBJ_FLEE_PED, enemy);
        SetGait(GAIT_RUN);
        if (!enemyArmed)
            SpeakComment(kCommentFleeMelee);
        return;
    }
    // Peds sharing one stats record do not fight each other, nor do two without stats. The test
    // stands after the fear test, so a frightened ped still runs from its own sort.
    if (m_pStats == enemy->m_pStats)
        return;
    // This must come before the objective is given: WarnFriends returns at once for a ped whose
    // objective is already to kill.
    if (WarnsFriends(*this))
        WarnFriends(enemy);
    // The ped fights when the enemy has only a melee weapon or when it holds a gun itself; melee
    // against a gun runs. Friends have been warned in both cases.
    if (!enemyArmed || !HoldsMelee(*this)) {
        GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, enemy);
        SetObjectiveTimer(kFightBackTime);
    } else {
        GiveObjectiveOnEntity(OBJ_FLEE_PED, enemy);
        SetGait(GAIT_RUN);
    }
}

// ---- friends ----------------------------------------------------------------------------------------

void CPed::WarnFriends(CEntity* enemy)
{
    if (m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS)
        return;
    CPed* foe = PedOrDriver(enemy);
    if (!foe)
        return;
    if (foe->IsPlayer() || foe->IsGangMember()) {
        // The bit stands for the foe's whole ped type, so friends are set against everyone of that
        // type and not just this foe. Setting it twice changes nothing.
        const uint32_t bit = CPedType::GetPedType(foe->m_nPedType).flag;
        for (CPed* friendPed : m_apNearbyPeds) {
            if (friendPed && friendPed != this && IsPointerValid(friendPed) && friendPed->m_nPedType == m_nPedType)
                friendPed->m_nThreatMask |= bit;
        }
    }
    // From here on only the player counts, and only while taking a vehicle or sitting in one; a
    // gang member as foe does no more than mark the masks above.
    if (!foe->IsPlayer() || (foe->m_nPedState != PED_JACK_VEHICLE && !foe->m_bInVehicle))
        return;
    if (foe->m_pVehicle && foe->m_pVehicle->modelIndex == kNoChaseModel)
        return;
    // The friends in their cars near by give chase.
    CEntity* found[kChaseCars];
    int16_t count = 0;
    CWorld::GatherNear(matrix.GetPosition(), kChaseRange, false, count, kChaseCars, found, false, true, false, false,
                       false);
    for (int16_t i = 0; i < count; i++) {
        // The cast holds only as long as the flags of the gather call let nothing but vehicles
        // into the array.
        auto* car = static_cast<CVehicle*>(found[i]);
        CPed* driver = car->m_pDriver;
        if (car->m_nCreationType == VEHICLE_CREATION_MISSION || !driver || driver == this ||
            driver->m_nPedType != m_nPedType || !car->IsPlainCarWithDriverOnly() || car->m_nVehicleKind != VEHICLE_KIND_CAR)
            continue;
        // The factors make 48 times the top speed: 1.0 gives 48, and 3.0 would give 144 and is
        // held at 127, since a signed byte cannot carry more. A car without handling data gets 0.
        const float topSpeed = car->m_pHandling ? car->m_pHandling->m_transmission.m_fTopSpeed : 0.0f;
        // The speed is a byte of the driving state: a fast car's figure is held at its top.
        car->m_autoDriver.m_nCruiseSpeed =
            static_cast<int8_t>(std::clamp(std::round(60.0f * topSpeed * 0.8f), 0.0f, 127.0f));
        car->m_autoDriver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
        car->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_ROUTE;
        car->m_autoDriver.m_nTempAction = TEMPACT_NONE;
        car->status = STATUS_PHYSICS;
    }
}

void CPed::SetFollowersAttack(CEntity* enemy)
{
    // The objective tested is the leader's own, as this runs on the leader. While it is already
    // out to kill, its followers get no new target.
    if (m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS)
        return;
    CPed* foe = PedOrDriver(enemy);
    if (!foe || foe->m_nPedType == PEDTYPE_COP)
        return;
    for (CPed* follower : m_apNearbyPeds) {
        if (!follower || !IsPointerValid(follower) || follower->m_pLeader != this)
            continue;
        // Both figures are the follower's own, unlike the test in ReactToAttackingPed, which sets
        // fear against the enemy's temper. Equal values keep it out of the fight, and so do
        // missing stats (0 < 0 fails).
        const int32_t fear = follower->m_pStats ? follower->m_pStats->fear : 0;
        const int32_t temper = follower->m_pStats ? follower->m_pStats->temper : 0;
        if (fear < temper) {
            follower->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, foe);
            follower->SetObjectiveTimer(kFollowersFightTime);
        }
    }
}

// ---- watching an event (state 30) ---------------------------------------------------------------------

void CPed::SetEventReaction(int32_t kind, float x, float y, float radius, uint32_t duration, float value)
{
    if (!IsInControl() || m_nCreator == PED_CREATOR_MISSION)
        return;
    // The state is stored before it is overwritten below, because EndEventReaction goes back to
    // what was stored.
    StorePreviousState();
    ClearPedFlag(PEDFLAG_C7);
    m_nPedState = PED_REACT_TO_EVENT;
    // Only the low 16 bits of the duration count, so 65535 is the longest time and 70000 would
    // give 4464. The sum is the deadline that StepEventReaction checks.
    m_nChatTime = CTimer::timeInMilliseconds + static_cast<uint16_t>(duration);
    m_nEventKind = kind;
    m_vecEventPoint = CVector2D(x, y);
    m_fSeekRadius = radius;
    m_fEventValue = value;
    if (kind < 18) {
        if (kit::Clump* clump = GetClump())
            BlendInClip(clump, 0, CLIP_HANDSCOWER, 4.0f);
    } else {
        // Zero marks the first look: kinds 18 and 20 in StepEventReaction start their sequence on
        // it.
        m_nLookTimer = 0;
    }
}

void CPed::StepEventReaction()
{
    if (m_nAmbientAction == kAmbientTurnAbout)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    // 1. The time is up: a turn about first for most kinds, the end at the next step.
    if (now > m_nChatTime) {
        // Ending takes two steps. The first one past the deadline sets the time to 0 and starts
        // the turn for kinds below 17; the test at the top then holds everything until the turn is
        // over, and the next step finds 0 and ends the reaction.
        if (m_nChatTime != 0) {
            m_nChatTime = 0;
            if (m_nEventKind < 17)
                SetAmbientAction(kAmbientTurnAbout);
        } else {
            EndEventReaction();
        }
        return;
    }

    // 2. On the way to the event.
    const CVector& at = matrix.GetPosition();
    const float distance2 = SquaredDistanceXY(at, m_vecEventPoint);
    if (distance2 > m_fSeekRadius * m_fSeekRadius) {
        // This matters only for a radius below 1.2 (1.44 is its square). With a radius of 0.5, a
        // ped 1.0 away waits where it is while another stands within 0.4 of the point, so that
        // they do not crowd onto one spot.
        if (m_nEventKind >= 14 && m_nEventKind <= 19 && distance2 < 1.44f) {
            for (CPed* other : m_apNearbyPeds) {
                if (other && other != this && IsPointerValid(other) &&
                    SquaredDistanceXY(other->matrix.GetPosition(), m_vecEventPoint) < 0.4f * 0.4f) {
                    SetGait(GAIT_STILL);
                    return;
                }
            }
        }
        m_vecSeekPoint = CVector(m_vecEventPoint.x, m_vecEventPoint.y, at.z);
        const bool far = distance2 > (m_fSeekRadius + 5.0f) * (m_fSeekRadius + 5.0f);
        // Seek does the walking and has to stay first in the condition: behind the other tests it
        // would be skipped for kinds from 18 up and for peds already close. Running starts more
        // than 5.0 outside the radius, so beyond 7.0 for a radius of 2.0.
        if (!Seek() && m_nEventKind < 18 && far)
            SetGait(GAIT_RUN);
        return;
    }

    // 3. There: it faces the point (for kinds 18 and 20 the heading it was given, every frame, so
    // that it does not turn back to the point between its looks) and stands, and watches by the
    // kind of event.
    if (m_nEventKind == 18 || m_nEventKind == 20)
        m_fWantedHeading = m_fEventValue;
    else
        m_fWantedHeading = AngleBetweenPointsRad(m_vecEventPoint.x, m_vecEventPoint.y, at.x, at.y);
    SetGait(GAIT_STILL);
    // Until the look timer has passed, the ped just stands and keeps its heading. After that the
    // switch chooses the next look from the clip still playing, so the clips themselves carry the
    // sequence.
    if (now <= m_nLookTimer)
        return;
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    const auto blendIn = [clump](int32_t group, int32_t id) { BlendInClip(clump, group, id, 4.0f); };
    switch (m_nEventKind) {
    case 6:
    case 9:
    case 10:
        // The looks alternate between the clip and a gaze at the danger entity. After each gaze
        // there is one chance in four that the reaction ends, often well before its deadline.
        if (CClipInstance* roadcross = FindClipAssociation(clump, CLIP_ROADCROSS); IsPlaying(roadcross)) {
            FadeOut(roadcross);
            if (m_pDangerEntity)
                SetLookAtEntity(m_pDangerEntity, true);
            HoldGazeFor(1500 + RandomShare(2500));
        } else if ((GetRandomNumber() & 3) == 0) {
            EndEventReaction();
        } else {
            blendIn(0, CLIP_ROADCROSS);
            ClearLookAt();
            HoldGazeFor(1000 + RandomShare(1500));
            SpeakComment(kCommentWatch);
        }
        break;
    case 7:
    case 13:
        if (TestPedFlag(PEDFLAG_D0)) {
            // Watching with the camera clip.
            if (IsPlaying(FindClipAssociation(clump, CLIP_IDLE_CAM))) {
                blendIn(m_nClipGroup, CLIP_IDLE_STANCE);
                HoldGazeFor(1000 + RandomShare(1500));
            } else if ((GetRandomNumber() & 3) == 0) {
                // With the time at 0 the next step goes straight to EndEventReaction, without the
                // turn about that a deadline running out would bring.
                m_nChatTime = 0;
            } else {
                blendIn(0, CLIP_IDLE_CAM);
                HoldGazeFor(2500 + RandomShare(2500));
                SpeakComment(kCommentWatch);
            }
        } else if (IsPlaying(FindClipAssociation(clump, CLIP_IDLE_STANCE))) {
            // Without flag D0 none of the branches ends the reaction. The ped shuffles between
            // stance and fidgets until the deadline passes.
            blendIn(0, (GetRandomNumber() & 1) ? CLIP_XPRESSSCRATCH : CLIP_IDLE_HBHB);
            HoldGazeFor(1500 + RandomShare(2500));
            SpeakComment(kCommentWatch);
        } else if (CClipInstance* hbhb = FindClipAssociation(clump, CLIP_IDLE_HBHB); IsPlaying(hbhb)) {
            FadeOut(hbhb);
            if (GetRandomNumber() & 1)
                blendIn(0, CLIP_XPRESSSCRATCH);
            else
                blendIn(m_nClipGroup, CLIP_IDLE_STANCE);
            HoldGazeFor(1000 + RandomShare(1500));
            SpeakComment(kCommentWatch);
        } else {
            if (GetRandomNumber() & 1)
                blendIn(0, CLIP_IDLE_HBHB);
            else
                blendIn(m_nClipGroup, CLIP_IDLE_STANCE);
            HoldGazeFor(1000 + RandomShare(1500));
            SpeakComment(kCommentWatch);
        }
        break;
    case 18:
    case 20: {
        // Three stages: the first look plays the road-crossing clip, the second swaps it for the
        // follow clip, and once that one no longer plays the reaction ends. While it still plays,
        // no branch applies and the test repeats at every step.
        const int32_t follow = m_nEventKind == 18 ? CLIP_IDLE_CHAT : CLIP_XPRESSSCRATCH;
        if (m_nLookTimer == 0) {
            blendIn(0, CLIP_ROADCROSS);
            HoldGazeFor(1000 + RandomShare(1500));
        } else if (CClipInstance* roadcross = FindClipAssociation(clump, CLIP_ROADCROSS); IsPlaying(roadcross)) {
            FadeOut(roadcross);
            blendIn(0, follow);
            HoldGazeFor(2000 + RandomShare(3000));
        } else if (!IsPlaying(FindClipAssociation(clump, follow))) {
            EndEventReaction();
        }
        break;
    }
    default:
        break;
    }
}

void CPed::EndEventReaction()
{
    if (kit::Clump* clump = GetClump()) {
        // The order is a priority: the first of these clips found on the clump is faded out and
        // the search stops there.
        for (const int32_t id : {CLIP_ROADCROSS, CLIP_XPRESSSCRATCH, CLIP_IDLE_HBHB, CLIP_IDLE_CHAT}) {
            if (CClipInstance* clip = FindClipAssociation(clump, id)) {
                FadeOut(clip);
                break;
            }
        }
    }
    // For kinds from 14 up the deadline field is used again, now for a time 15000 ahead.
    // SetEventReaction does not test it and simply writes over it.
    if (m_nEventKind > 13)
        m_nChatTime = CTimer::timeInMilliseconds + kNoNewReactionTime;
    ClearPedFlag(PEDFLAG_D1);
    m_pDangerEntity = nullptr;
    ClearLookAt();
    ReturnToStoredState();
    // The watch left the ped standing, and that gait would outlast the state. A gait other than
    // these two is kept.
    if (m_nGait == GAIT_NONE || m_nGait == GAIT_STILL)
        SetGait(GAIT_WALK);
}
