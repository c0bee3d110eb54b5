/*
 * Runs a police officer's behaviour for each frame, from standing duty to chase and arrest.
 * StepLogic lets the base ped step run, then handles a dead, dying or arresting officer by itself,
 * measures the distance to the player, and passes an officer in control to StepCopLogic, which
 * picks ordinary duty, a post at a road block or the pursuit from the player's wanted level.
 * Officers share the pursuit list in the player's wanted record, where list entry, pursuitCount
 * and m_bInPursuit have to change together. An arrest starts in ArrestPed, which leaves the target
 * in m_pSeekEntity; StepArrest then holds it frame by frame until EndArrest releases it.
 */
#include "peds/PolicePed.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/General.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/RoadBlocks.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Kit.h"
#include "render/WorldRenderer.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/Treadable.h"
#include "world/World.h"

// The ped pool's slots are as large as its largest class.
static_assert(sizeof(CPolicePed) <= CPools::CPedPool::kSlotSize);

namespace {

// One row of starting equipment. weapons and rounds run in parallel, and the constructor skips a
// place whose weapon is WEAPONTYPE_UNARMED.
struct CCopKind
{
    int32_t model;
    int32_t weapons[3];  // the Colt45 first; WEAPONTYPE_UNARMED for none
    int32_t rounds[3];
    // The weapon in hand at the start, which need not be the first one given: the first row hands
    // out a Colt45 but starts unarmed.
    int32_t current;
    float armour;
    uint8_t accuracy;
    int16_t pursuitComment;
    int16_t arrestComment;
};

// Indexed by m_nCopKind, so the order of the rows matters. The model column does not follow the
// index: kind 1 has model 3 and kind 2 has model 2.
constexpr CCopKind kCopKinds[CPolicePed::kKinds] = {
    {1, {WEAPONTYPE_COLT45, WEAPONTYPE_UNARMED, WEAPONTYPE_UNARMED}, {1000, 0, 0}, WEAPONTYPE_UNARMED, 0.0f, 60, 121, 106},
    {3, {WEAPONTYPE_COLT45, WEAPONTYPE_AK47, WEAPONTYPE_UNARMED}, {1000, 1000, 0}, WEAPONTYPE_AK47, 100.0f, 76, 119, 104},
    {2, {WEAPONTYPE_COLT45, WEAPONTYPE_UZI, WEAPONTYPE_UNARMED}, {1000, 1000, 0}, WEAPONTYPE_UZI, 50.0f, 68, 120, 105},
    {4, {WEAPONTYPE_COLT45, WEAPONTYPE_M16, WEAPONTYPE_GRENADE}, {1000, 1000, 10}, WEAPONTYPE_M16, 100.0f, 84, 118, 106},
};

// The reaches below are compared with m_fDistanceToPlayer, which is measured to the player's
// vehicle while the player sits in one.
constexpr float kArrestReach = 1.3f;
constexpr float kArrestDownReach = 5.0f;
constexpr float kArrestSeekReach = 2.5f;
// Used two ways when the list is full: an officer this near may try to join anyway, and only a
// pursuer farther than this can be dropped.
constexpr float kDisplaceBeyond = 10.0f;
constexpr float kPostGivesChase = 30.0f;
constexpr float kPostStopsNear = 5.0f;
constexpr float kNoPoliceRemoveBeyond = 15.0f;
constexpr float kAlarmReach = 20.0f;
constexpr float kCarReach = 5.0f;
constexpr float kEyeRaise = 0.7f;
constexpr int8_t kTrafficCruise = 17;
constexpr uint32_t kWalkAwayTime = 10000;

// An unknown kind is traced and becomes row 0, so m_nCopKind can index kCopKinds anywhere without
// another test.
int32_t KindOf(int32_t copKind)
{
    if (copKind >= 0 && copKind < CPolicePed::kKinds)
        return copKind;
    TraceMessage("Unknown cop kind %d, CPolicePed, PolicePed.cpp\n", copKind);
    return 0;
}

// The comparison is strict: a time equal to the clock has not passed yet.
bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// r x range for the next random number r / 32768, truncated.
uint32_t RandomShare(uint32_t range)
{
    // The unsigned multiplication comes before the division, otherwise the truncated share would
    // be lost. With range 500, r = 16384 gives 250 and r = 32767 gives 499, so the range itself is
    // not reached.
    return static_cast<uint32_t>(GetRandomNumber()) * range / 32768u;
}

bool IsDownOrArrested(const CPed& ped)
{
    return ped.m_nPedState == PED_BEING_ARRESTED || ped.m_nPedState == PED_DEAD || ped.m_nPedState == PED_DYING;
}

bool IsGettingIn(const CPed& ped)
{
    return ped.m_nPedState == PED_ENTER_VEHICLE || ped.m_nPedState == PED_JACK_VEHICLE;
}

// The number of pursuit-list entries looked at: the larger of the count and the maximum, never
// beyond the list.
int32_t ListedEntries(const CWantedLevel& wanted)
{
    // The count alone is not enough because entries may have gaps: with one officer and a maximum
    // of 3, that officer may stand in any of three places. The maximum alone is not enough when it
    // has dropped below the count.
    return std::min<int32_t>(std::max(wanted.pursuitCount, wanted.maxCops), CWantedLevel::kPursuers);
}

bool PoliceIgnorePlayer(const CWantedLevel& wanted)
{
    return (wanted.flags & (CWantedLevel::kPoliceIgnoreByScript | CWantedLevel::kPoliceIgnoreSafeMode)) != 0;
}

// What the officer hunts: the player's vehicle while the player sits in one, else the player.
CEntity* PlayerTarget(CPlayerPed* player)
{
    if (CVehicle* vehicle = GetPlayerVehicle())
        return vehicle;
    return player;
}

}  // namespace

// Unlike KindOf, an unknown kind gives -1 here and no fallback row, so the caller has to check the
// result.
int32_t CPolicePed::ModelOfKind(int32_t copKind)
{
    return copKind >= 0 && copKind < kKinds ? kCopKinds[copKind].model : -1;
}

CPolicePed::CPolicePed(int32_t copKind) : CPed(PEDTYPE_COP)
{
    const int32_t kind = KindOf(copKind);
    const CCopKind& row = kCopKinds[kind];
    m_nCopKind = kind;
    AssignModel(row.model);
    for (int32_t i = 0; i < 3; i++) {
        if (row.weapons[i] != WEAPONTYPE_UNARMED)
            GiveWeapon(row.weapons[i], row.rounds[i]);
    }
    // Follows the loop so that the weapon selected from the row has already been given.
    SetCurrentWeapon(row.current);
    m_fArmour = row.armour;
    m_nWeaponAccuracy = row.accuracy;
    m_bInPursuit = 0;
    m_bAtRoadBlock = 0;
    m_bRemoveWhenUnseen = 0;
    m_bStoppedAtNoPoliceZone = 0;
    m_nAttackTimer = 0;
    m_pAimTarget = nullptr;
}

// Frees the list entry and lowers the count, so that a deleted officer does not keep a place from
// others. The player is tested because LeavePursuitList uses it unchecked.
CPolicePed::~CPolicePed()
{
    if (m_bInPursuit && GetPlayerPed())
        LeavePursuitList();
}

// ---- the frame ------------------------------------------------------------------------------------

void CPolicePed::StepLogic()
{
    // 1, 2.
    if (level > 0 && level != CGameLevel::GetCurrentLevel())
        return;
    CPed::StepLogic();
    // While the base step asks for a second pass, nothing of the officer's own logic runs.
    if (flags.needsSecondLogicPass)
        return;
    CPlayerPed* player = GetPlayerPed();
    if (!player)
        return;
    // 3.
    if (m_nPedState == PED_DEAD) {
        // Gives the place in the pursuit to another officer. The objective is reset separately
        // because ClearPursuit returns early, without touching it, for an officer who was not in
        // the pursuit.
        ClearPursuit();
        m_nObjective = OBJ_NONE;
        return;
    }
    if (m_nPedState == PED_DYING)
        return;
    // An arrest takes the whole step: the distance is not measured again and no other decision is
    // made until the state changes.
    if (m_nPedState == PED_ARREST_PED) {
        StepArrest();
        return;
    }
    // 4, 5.
    m_aWeapons[m_nCurrentWeaponSlot].Update(audioEntity);
    if (m_vecMoveOffset.Magnitude() > 0.0f)
        SidestepPedAhead();
    // Measured before the decisions below, which all read it. Other officers read it too, when
    // StepInPursuit looks for the farthest pursuer.
    const CEntity* target = PlayerTarget(player);
    m_fDistanceToPlayer = (target->matrix.GetPosition() - matrix.GetPosition()).Magnitude();
    // 6. A player who is down or already being arrested.
    if (IsDownOrArrested(*player)) {
        // ArrestPed leaves the state of a player who is already down as it is and only brings this
        // officer into the arrest. Farther away the officer just stands.
        if (m_fDistanceToPlayer < kArrestDownReach) {
            ArrestPed(player);
            return;
        }
        if (IsInControl())
            GoIdle();
    }
    // 7.
    if (m_bInPursuit && !IsDownOrArrested(*player))
        SpeakComment(kCopKinds[m_nCopKind].pursuitComment);
    // 8.
    if (IsInControl()) {
        StepCopLogic();
    } else if (m_bInVehicle && m_pVehicle && m_pVehicle->m_pDriver == this &&
               m_pVehicle->m_autoDriver.m_nMission == MISSION_NONE && IsDoneWaitingForPassengers() &&
               m_pVehicle->m_nCreationType != VEHICLE_CREATION_MISSION) {
        // A driver with no mission joins ordinary traffic. Setting the mission also ends the
        // condition above, so the car is not attached to the road again on the next frame. Cars
        // created by a mission are left alone.
        CTraffic::AttachCarToRoadNodes(m_pVehicle);
        m_pVehicle->m_autoDriver.m_nMission = MISSION_CRUISE;
        m_pVehicle->m_autoDriver.m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;
        m_pVehicle->m_autoDriver.m_nCruiseSpeed = kTrafficCruise;
    }
    // 9.
    if (IsInControl() || m_nPedState == PED_DRIVING)
        NoticeCrimes();
    // 10, 11.
    StepStateExtra();
    // Comes last because StepCopLogic may set the flag in this same step, and because the officer
    // may be marked for deletion inside.
    if (m_bRemoveWhenUnseen)
        StepUnseenRemoval();
}

// Acts on the ped state that StepCopLogic has left behind. StepLogic has already returned if there
// is no player, so the pointer is not tested here.
void CPolicePed::StepStateExtra()
{
    CPlayerPed* player = GetPlayerPed();
    switch (m_nPedState) {
    case PED_IDLE:
    case PED_ATTACK:
        if (m_nObjective == OBJ_KILL_PED_ON_FOOT && IsGettingIn(*player) && m_fDistanceToPlayer < kArrestReach)
            ArrestPed(player);
        break;
    case PED_SEEK_POS: {
        // Somebody already has the player: stop, watch for a second and go back to the earlier
        // objective.
        if (player->m_nPedState == PED_BEING_ARRESTED) {
            GoIdle();
            SetLookAtEntity(player, false);
            HoldGazeFor(1000);
            RestorePreviousObjective();
            break;
        }
        CVehicle* vehicle = player->m_pVehicle;
        // Set before the Seek() calls below, so that it applies to this step while somebody is
        // getting into the vehicle.
        if (vehicle && vehicle->m_nPedsGettingIn != 0)
            m_fSeekRadius = 2.0f;
        if (TestPedFlag(PEDFLAG_F7)) {
            // With E2 set, Seek() is not even called, so the officer makes no progress towards the
            // point here. Without it, a finished Seek() ends in standing still with the weapon
            // aimed.
            if (!TestPedFlag(PEDFLAG_E2) && Seek()) {
                SetGait(GAIT_STILL);
                SetMoveAnim();
                SetAimWeapon(m_pObjectiveEntity);
            }
            break;
        }
        if (!Seek())
            break;
        if (!player->m_bInVehicle && IsGettingIn(*player)) {
            ArrestPed(player);
            break;
        }
        const float z = matrix.GetPosition().z;
        // The point must be at about the officer's own height before a car door is tried. With the
        // officer at z = 10 it has to lie between 9.7 and 11.5; otherwise the officer stands
        // still.
        if (m_vecSeekPoint.z > z - 0.3f && m_vecSeekPoint.z < z + 1.5f) {
            // A car that moves, lies on its side or has somebody getting in is not jacked.
            if (vehicle && vehicle->IsStillNotOnSide() && vehicle->m_nPedsGettingIn == 0)
                TryJackVehicle(vehicle);
        } else {
            SetGait(GAIT_STILL);
        }
        break;
    }
    case PED_SEEK_ENTITY:
        if (!m_pSeekEntity) {
            ReturnToStoredState();
            break;
        }
        // Copied afresh in each step so that the officer follows an entity that moves.
        m_vecSeekPoint = m_pSeekEntity->matrix.GetPosition();
        if (!Seek())
            break;
        // Jacking needs the shorter reach. At a distance of 2.0, a player entering a vehicle is
        // arrested, but one still jacking it is not, and the officer returns to the stored state.
        if (m_nObjective == OBJ_KILL_PED_ON_FOOT && m_fDistanceToPlayer < kArrestSeekReach &&
            (player->m_nPedState == PED_BEING_ARRESTED || player->m_nPedState == PED_ENTER_VEHICLE ||
             (player->m_nPedState == PED_JACK_VEHICLE && m_fDistanceToPlayer < kArrestReach)))
            ArrestPed(player);
        else
            ReturnToStoredState();
        break;
    default:
        break;
    }
}

// An officer out of view is deleted at once. One in view stays until the line test finds something
// between the camera and the officer.
void CPolicePed::StepUnseenRemoval()
{
    if (!InView() || !CWorldRenderer::TestEntityVisibility(this)) {
        MarkForDeletion();
        return;
    }
    // The line test runs on one frame in 32, and the random seed spreads officers over different
    // frames. A seed of 5 tests on frames 12, 44, 76 and so on.
    if ((randomSeed + CTimer::frameCounter) % 32 == 17) {
        const CVector eye = GetLinks().CameraPosition();
        const CVector at = matrix.GetPosition() + CVector(0.0f, 0.0f, kEyeRaise);
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastLine(eye, at, hit, entity, true, false, false, false, false, false, false)) {
            MarkForDeletion();
            return;
        }
    }
    // Still visible, so the officer goes on attacking the objective entity instead of vanishing in
    // front of the player.
    SetPedFlag(PEDFLAG_D3);
    SetPedFlag(PEDFLAG_E0);
    SetPedFlag(PEDFLAG_A3);
    StartAttack(m_pObjectiveEntity);
}

// ---- the officer's decisions ------------------------------------------------------------------------

void CPolicePed::StepCopLogic()
{
    CPlayerPed* player = GetPlayerPed();
    if (!player)
        return;
    CWantedLevel& wanted = player->m_Wanted;
    // 1.
    if (PoliceIgnorePlayer(wanted)) {
        // An arrest under way is allowed to go on; any other officer leaves the pursuit. No other
        // decision is made while the police ignore the player.
        if (m_nPedState != PED_ARREST_PED)
            ClearPursuit();
        return;
    }
    // 2. The areas the police do not go into.
    const bool noPolice = CCullZoneSet::PlayerFlag10();
    if (noPolice && m_bInPursuit && !m_bAtRoadBlock && TestPedFlag(PEDFLAG_B6)) {
        // Out of the pursuit first: its way back to duty would clear E0 again and walk the
        // officer off, where it is to wait at the edge of the area.
        ClearPursuit();
        // The wait at the edge borrows the road block post, so StepAtPost runs for this officer.
        // m_bStoppedAtNoPoliceZone keeps the two apart: while it is set, StepAtPost shoots but
        // does not leave the post.
        m_bAtRoadBlock = 1;
        m_nRoadBlockIndex = 0;
        SetPedFlag(PEDFLAG_E0);
        ClearPedFlag(PEDFLAG_B5);
        ClearPedFlag(PEDFLAG_E2);
        ClearPedFlag(PEDFLAG_E3);
        GoIdle();
        ClearObjective();
        m_nPendingObjective = OBJ_NONE;
        m_nStoredState = PED_NONE;
        SetAttackTimer(0);
        // ClearPursuit resets this field and m_bRemoveWhenUnseen, so both have to be set after it.
        m_bStoppedAtNoPoliceZone = 1;
        if (m_fDistanceToPlayer > kNoPoliceRemoveBeyond)
            m_bRemoveWhenUnseen = 1;
    } else if (m_bStoppedAtNoPoliceZone && !noPolice) {
        // The player has left the area. With the post given up, a wanted player sends this officer
        // into StepInPursuit further down in the same call.
        m_bStoppedAtNoPoliceZone = 0;
        m_bAtRoadBlock = 0;
        m_bRemoveWhenUnseen = 0;
        ClearPedFlag(PEDFLAG_E0);
        ClearPedFlag(PEDFLAG_E3);
        ClearPedFlag(PEDFLAG_F7);
        ClearPursuit();
    }

    // 3. Level 0: back to ordinary duty.
    if (wanted.level == 0) {
        // An officer waiting at the edge of a no-police area is not sent back to the car here,
        // although it also counts as being at a post.
        if (m_bAtRoadBlock && !m_bStoppedAtNoPoliceZone) {
            if (m_bInPursuit && m_nPedState != PED_AIM_GUN)
                ClearPursuit();
            m_bAtRoadBlock = 0;
            for (const ePedFlag flag : {PEDFLAG_E0, PEDFLAG_E2, PEDFLAG_E3, PEDFLAG_E4, PEDFLAG_F7})
                ClearPedFlag(flag);
            if (m_pVehicle)
                GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, m_pVehicle);
            return;
        }
        // An officer with the gun raised keeps the current state, and stays in the pursuit, until
        // the aiming ends.
        if (m_nPedState == PED_AIM_GUN)
            return;
        if (m_bInPursuit)
            ClearPursuit();
        if (!IsInControl() || !m_pVehicle || m_bInVehicle)
            return;
        // A car that is not a police car is forgotten, and the officer wanders off in one of eight
        // directions, 0 to 7.
        if (!m_pVehicle->IsLawEnforcementModel()) {
            m_pVehicle = nullptr;
            ClearObjective();
            StartWanderPath(GetRandomNumber() & 7);
            return;
        }
        CPed* driver = m_pVehicle->m_pDriver;
        if (driver) {
            if (driver->m_nPedType == PEDTYPE_COP) {
                // The objective is compared first so that it is not given anew on every frame.
                if (m_nObjective != OBJ_ENTER_VEHICLE_AS_PASSENGER)
                    GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, m_pVehicle);
            } else if (driver->IsPlayer()) {
                // The player sits at the wheel of this officer's own car, which counts as an
                // offence. A driver who is neither police nor the player changes nothing.
                player->SetWantedLevelNoDrop(1);
            }
        } else if (m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER) {
            GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, m_pVehicle);
        }
        return;
    }

    // 4, 5.
    if (m_bAtRoadBlock)
        StepAtPost(PlayerTarget(player));
    else
        StepInPursuit();
}

// Faces the target with the Colt45, then either tries a shot, when the attack timer has passed, or
// looks for a reason to leave the post, while the timer still runs.
void CPolicePed::StepAtPost(CEntity* target)
{
    CPlayerPed* player = GetPlayerPed();
    SetLookAtEntity(target, true);
    TurnTowardsLookTarget();
    SetCurrentWeapon(WEAPONTYPE_COLT45);
    // E4 limits the officer to facing the target: no shot and no leaving.
    if (TestPedFlag(PEDFLAG_E4))
        return;

    // Shooting from the post.
    if (HasPassed(m_nAttackTimer)) {
        const CWeaponInfo& info = CurrentWeaponInfo();
        if (m_fDistanceToPlayer < info.range) {
            // Starts from the ped's own matrix and is replaced by the hand's position when that
            // bone has a frame.
            CVector muzzle = MultiplyMatrixVector(matrix, info.fireOffset);
            const CClumpBone* hand = m_apBodyParts[PED_BODY_RIGHT_HAND];
            if (hand && hand->frame) {
                const kit::V3d at = kit::TransformPoint(GetFrameWorldMatrix(hand->frame),
                                                        kit::V3d{info.fireOffset.x, info.fireOffset.y, info.fireOffset.z});
                muzzle = CVector(at.x, at.y, at.z);
            }
            CCollisionPoint hit;
            CEntity* blocker = nullptr;
            const bool blocked = CWorld::CastLine(muzzle, target->matrix.GetPosition(), hit, blocker, false, true, false,
                                                  false, true, false, false);
            // The line ends at the target's centre, so it may well hit the target itself; that
            // counts as a clear shot.
            if (!blocked || blocker == target) {
                Watch(m_pAimTarget, target);
                StartAttack(target);
                SetShootTimer(500 + RandomShare(500));
            }
            // Set even when something blocks the line, so the cast is repeated after 200 to 299 ms
            // and not on each frame.
            SetAttackTimer(200 + RandomShare(100));
        }
        SetGait(GAIT_STILL);
        return;
    }
    if (m_nPedState == PED_ATTACK || m_nPedState == PED_FIST_FIGHT || m_bStoppedAtNoPoliceZone)
        return;

    // Gives up the post. With keepsCover, E2 and E4 stay as they are; otherwise they are cleared
    // too.
    const auto leavePost = [this](bool keepsCover) {
        m_bAtRoadBlock = 0;
        ClearPedFlag(PEDFLAG_E0);
        ClearPedFlag(PEDFLAG_E3);
        ClearPedFlag(PEDFLAG_F7);
        if (!keepsCover) {
            ClearPedFlag(PEDFLAG_E2);
            ClearPedFlag(PEDFLAG_E4);
        }
    };
    const CVector& own = matrix.GetPosition();
    const CVector& at = target->matrix.GetPosition();
    if (m_fDistanceToPlayer > kPostGivesChase) {
        if (kit::Clump* clump = GetClump()) {
            // The large negative rate takes the shooting clip out practically at once.
            if (CClipInstance* shoot = FindClipAssociation(clump, CLIP_RBLOCK_CSHOOT))
                shoot->blendDelta = -1000.0f;
        }
        // The cast relies on the target being the player or the player's vehicle, the two things
        // PlayerTarget returns.
        const CVector& speed = static_cast<const CPhysicalEntity*>(target)->moveSpeed;
        const CVector away = at - own;
        // A positive product means the target is moving away. With the target 40 ahead, a speed of
        // 0.2 along that line gives 8 and starts the chase; the same speed towards the officer
        // gives -8 and the post is held.
        if (speed.x * away.x + speed.y * away.y + speed.z * away.z > 0.0f) {
            leavePost(true);
            JoinPursuit(false);
            // Follows JoinPursuit so that it replaces the on-foot objective given there. It is
            // given even if the list had no room.
            GiveObjectiveOnEntity(OBJ_KILL_PED_ANY_MEANS, player);
        }
        return;
    }
    if (m_fDistanceToPlayer < kPostStopsNear) {
        const CVehicle* vehicle = GetPlayerVehicle();
        // 0.000025 is 0.005 squared, so the car must be almost at rest. A player on foot this near
        // is enough by itself.
        if (!vehicle || vehicle->moveSpeed.MagnitudeSqr() < 0.000025f) {
            leavePost(true);
            return;
        }
    }
    // The block's site: the officer leaves the post when the target is on its side of the road
    // piece, or when its index names no site.
    const CTreadable* site = nullptr;
    if (m_nRoadBlockIndex >= 0 && m_nRoadBlockIndex < CRoadBlocks::numSpots) {
        const int32_t object = CRoadBlocks::spots[m_nRoadBlockIndex];
        if (object >= 0 && object < CPathGraph::sNumPathObjects)
            site = CPathGraph::sPathObjects[object];
    }
    // Stays true when no site was found, which makes the officer leave the post.
    bool sameSide = true;
    if (site) {
        const CVector& forward = site->matrix.GetForward();
        const CVector& centre = site->matrix.GetPosition();
        // The sign tells on which side of the site's centre a position lies along its forward
        // axis. With forward (0, 1) and the centre at y = 100, an officer at 104 gives 4 and a
        // target at 90 gives -10: different sides, so the post is held. A value of exactly 0 also
        // counts as different.
        const float s1 = forward.x * (own.x - centre.x) + forward.y * (own.y - centre.y);
        const float s2 = forward.x * (at.x - centre.x) + forward.y * (at.y - centre.y);
        sameSide = (s1 < 0.0f && s2 < 0.0f) || (s1 > 0.0f && s2 > 0.0f);
    }
    if (sameSide) {
        leavePost(false);
        JoinPursuit(false);
    } else {
        SetPedFlag(PEDFLAG_A3);
    }
}

// Keeps the nearer officers in the pursuit and then fits this officer's weapon to the wanted
// level.
void CPolicePed::StepInPursuit()
{
    CPlayerPed* player = GetPlayerPed();
    CWantedLevel& wanted = player->m_Wanted;
    const int32_t listed = ListedEntries(wanted);
    if (!m_bInPursuit || wanted.pursuitCount > wanted.maxCops) {
        // The farthest pursuer farther than this officer.
        CPolicePed* farthest = nullptr;
        // Starting from this officer's own distance means only a pursuer farther away can be
        // picked, never the officer itself.
        float farthestDistance = m_fDistanceToPlayer;
        for (int32_t i = 0; i < listed; i++) {
            CPolicePed* cop = wanted.pursuers[i];
            if (cop && cop->m_fDistanceToPlayer > farthestDistance) {
                farthest = cop;
                farthestDistance = cop->m_fDistanceToPlayer;
            }
        }
        const auto dropFarthest = [&]() {
            if (farthest && farthest->m_fDistanceToPlayer > kDisplaceBeyond)
                farthest->ClearPursuit();
        };
        if (!m_bInPursuit) {
            if (wanted.pursuitCount < wanted.maxCops) {
                JoinPursuit(true);
            } else if (m_fDistanceToPlayer <= kDisplaceBeyond || farthest) {
                // Dropping comes first because JoinPursuit still needs an empty place, even when
                // forced. With this officer at 12 and pursuers at 9 and 25 in a full list of two,
                // the one at 25 goes and this one takes the room.
                dropFarthest();
                JoinPursuit(true);
            }
        } else {
            // More pursuers than allowed: at most one is dropped here per call, so the list
            // shrinks gradually.
            dropFarthest();
        }
    } else {
        JoinPursuit(false);
    }
    if (!m_bInPursuit)
        return;

    const int32_t held = m_aWeapons[m_nCurrentWeaponSlot].type;
    if (wanted.level >= 2) {
        // From level 2 on a gun is drawn; at level 1 it is put away again, unless the player is
        // standing on something.
        if (held == WEAPONTYPE_UNARMED)
            SetCurrentWeapon(WEAPONTYPE_COLT45);
    } else if (wanted.level == 1 && held != WEAPONTYPE_UNARMED && !player->m_pStandingOn) {
        SetCurrentWeapon(WEAPONTYPE_UNARMED);
    }
    if (player->m_bInVehicle) {
        const CVector* speed = GetPlayerSpeed();
        // The faster the car, the nearer the officer must be to stay in the chase: at a distance
        // of 20 a speed above 0.2 ends it, at 10 it takes more than 0.4.
        if (speed && m_fDistanceToPlayer * speed->Magnitude() > 4.0f)
            ClearPursuit();
    }
}

void CPolicePed::NoticeCrimes()
{
    CPlayerPed* player = GetPlayerPed();
    if (!player)
        return;
    CVehicle* vehicle = player->m_pVehicle;
    // The alarm counts as sounding when its timer is neither zero nor the armed value. The reach
    // is compared as squares, 400 for 20 units, which avoids a root.
    if (player->m_bInVehicle && vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR &&
        vehicle->m_nAlarmTimer != 0 && vehicle->m_nAlarmTimer != CVehicle::kAlarmArmed &&
        (vehicle->matrix.GetPosition() - matrix.GetPosition()).MagnitudeSqr() < kAlarmReach * kAlarmReach)
        player->SetWantedLevelNoDrop(1);
    if (!m_bInPursuit &&
        (m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) &&
        player->m_Wanted.level == 0 && vehicle && vehicle->m_bLawOfficerAboard)
        player->SetWantedLevelNoDrop(1);
}

// ---- the pursuit list --------------------------------------------------------------------------------

void CPolicePed::JoinPursuit(bool force)
{
    CPlayerPed* player = GetPlayerPed();
    if (!player || m_bInPursuit || !IsInControl())
        return;
    CWantedLevel& wanted = player->m_Wanted;
    // force only sets aside this test of the count; a free place within the maximum is still
    // required.
    if (wanted.pursuitCount >= wanted.maxCops && !force)
        return;
    const int32_t places = std::min<int32_t>(wanted.maxCops, CWantedLevel::kPursuers);
    int32_t place = -1;
    for (int32_t i = 0; i < places && place < 0; i++) {
        if (!wanted.pursuers[i])
            place = i;
    }
    // SetPursuer can refuse. Flag, count and objective are touched only after it has succeeded, so
    // a refusal leaves the officer as it was.
    if (place < 0 || !wanted.SetPursuer(place, this))
        return;
    m_bInPursuit = 1;
    wanted.pursuitCount++;
    ClearObjective();
    m_nPendingObjective = OBJ_NONE;
    GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, player);
    SetObjectiveTimer(0);
    SetPedFlag(PEDFLAG_E2);
    SetPedFlag(PEDFLAG_B5);
    m_bRemoveWhenUnseen = 0;
}

// Needs a player; both callers test for one.
void CPolicePed::LeavePursuitList()
{
    CWantedLevel& wanted = GetPlayerPed()->m_Wanted;
    m_bInPursuit = 0;
    // Taken before the count goes down. With a count of 4 and a maximum of 2 it covers four
    // places, whereas the lowered count would cover three and miss an officer in the last.
    const int32_t listed = ListedEntries(wanted);
    for (int32_t i = 0; i < listed; i++) {
        if (wanted.pursuers[i] != this)
            continue;
        wanted.pursuers[i] = nullptr;
        if (wanted.pursuitCount > 0)
            wanted.pursuitCount--;
        // The last officer still listed behind the freed place moves into it (and stays where it
        // is, for the wanted record's own check to pack, when its new place cannot be watched).
        int32_t last = -1;
        for (int32_t j = i + 1; j < listed; j++) {
            if (wanted.pursuers[j])
                last = j;
        }
        // Closes the gap: if the second of A, B, C, D leaves, D moves up and the list reads A, D,
        // C.
        if (last >= 0 && wanted.SetPursuer(i, wanted.pursuers[last]))
            wanted.pursuers[last] = nullptr;
        return;
    }
}

// Does nothing for an officer outside the pursuit, so callers need not check first.
void CPolicePed::ClearPursuit()
{
    CPlayerPed* player = GetPlayerPed();
    if (!player || !m_bInPursuit)
        return;
    LeavePursuitList();
    m_nObjective = OBJ_NONE;
    m_nPendingObjective = OBJ_NONE;
    m_nStoredState = PED_NONE;
    ClearPedFlag(PEDFLAG_B5);
    ClearPedFlag(PEDFLAG_E2);
    ClearPedFlag(PEDFLAG_E0);
    m_bRemoveWhenUnseen = 0;
    m_bStoppedAtNoPoliceZone = 0;
    ClearObjective();
    // An officer not in control has left the list by now, but gets no new orders.
    if (!IsInControl())
        return;
    // Back to ordinary duty.
    if (m_pVehicle && player->m_Wanted.level == 0) {
        GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, m_pVehicle);
    } else if (m_pVehicle && (m_pVehicle->matrix.GetPosition() - matrix.GetPosition()).MagnitudeSqr() <
                                 kCarReach * kCarReach) {
        // The car is near: walk up to it and stand idle afterwards, the stored state being what
        // the officer returns to.
        m_nStoredState = PED_IDLE;
        SetSeekEntity(m_pVehicle, 2.5f);
    } else {
        // No car within reach: walk away from the player for ten seconds, with wandering as the
        // stored state.
        m_nStoredState = PED_WANDER_PATH;
        const CVector& from = player->matrix.GetPosition();
        SetFleeFromPosition(CVector2D(from.x, from.y), kWalkAwayTime);
        SetPedFlag(PEDFLAG_D5);
        m_pNextPathNode = nullptr;
        SetGait(GAIT_WALK);
    }
}

// ---- arrests ------------------------------------------------------------------------------------------

void CPolicePed::ArrestPed(CPed* target)
{
    if (!target || !IsInControl())
        return;
    SpeakComment(kCopKinds[m_nCopKind].arrestComment);
    bool holdsPlayer = true;
    if (IsGettingIn(*target)) {
        // A target getting into a vehicle can be seized only while the officer's state timer is
        // still running; otherwise neither ped's state changes.
        if (m_nStateTimer < CTimer::timeInMilliseconds)
            return;
        target->SetPedFlag(PEDFLAG_G6);  // fights back once out of the vehicle
    } else if (IsDownOrArrested(*target)) {
        // The target is already down or held, so this officer joins in without becoming the
        // recorded arresting officer.
        holdsPlayer = false;
    } else {
        // Keeps the interrupted state before it is overwritten.
        target->m_nStoredState = target->m_nPedState;
        target->m_nPedState = PED_BEING_ARRESTED;
    }
    CPlayerPed* player = GetPlayerPed();
    if (holdsPlayer && player && target == player) {
        // EndArrest undoes this, and does so only for the officer recorded on the next line.
        player->m_bCanBeHurt = 0;
        Watch(player->m_pArrestingCop, static_cast<CPolicePed*>(this));
    }
    m_nPedState = PED_ARREST_PED;
    GiveObjective(OBJ_NONE);
    m_nPendingObjective = OBJ_NONE;
    ClearPedFlag(PEDFLAG_A3);
    Watch(m_pSeekEntity, static_cast<CEntity*>(target));
    SetCurrentWeapon(WEAPONTYPE_COLT45);
    if (target->m_bInVehicle && target->m_pVehicle) {
        CVehicle* vehicle = target->m_pVehicle;
        // Clears the door and boarding counts and holds the car with its handbrake while the
        // arrest lasts.
        vehicle->m_nPedsGettingIn = 0;
        vehicle->m_nDoorsInUseEntering = 0;
        vehicle->m_nDoorsInUseExiting = 0;
        vehicle->m_bHandbrake = true;
        vehicle->status = STATUS_PLAYER_DISABLED;
    }
}

void CPolicePed::StepArrest()
{
    m_pActionClip = nullptr;
    // The type is tested before the cast, and a target that is gone becomes null, which ends the
    // arrest.
    CPed* target = m_pSeekEntity && m_pSeekEntity->type == ENTITY_TYPE_PED ? static_cast<CPed*>(m_pSeekEntity) : nullptr;
    if (!target) {
        EndArrest();
        return;
    }
    // Must precede the test below: a player seized while getting in keeps the entering state at
    // first and is turned into an arrested one here.
    if (target->IsNotDeadOrEntering())
        target->m_nPedState = PED_BEING_ARRESTED;
    if (target->m_bInVehicle && target->m_pVehicle && target->m_pVehicle == m_pVehicle)
        LineUpWithVehicle(kLineUpOwnPosition);
    if (!IsDownOrArrested(*target) && !IsGettingIn(*target)) {
        EndArrest();
        return;
    }
    if (kit::Clump* clump = GetClump()) {
        const CClipInstance* arrest = FindClipAssociation(clump, CLIP_ARRESTGUN);
        // Blended in only when missing or already fading, so a clip that is playing is not started
        // again on each frame.
        if (!arrest || arrest->blendDelta < 0.0f)
            BlendInClip(clump, 0, CLIP_ARRESTGUN, 4.0f);
    }
    const CVector p = target->m_aimJoints.GetComponentPosition(PED_BODY_MID);
    const CVector& own = matrix.GetPosition();
    // Both headings get the same value, so the officer faces the target at once instead of turning
    // gradually.
    m_fWantedHeading = m_fHeading = AngleBetweenPointsRad(p.x, p.y, own.x, own.y);
    TurnToHeading(m_fHeading);
}

void CPolicePed::EndArrest()
{
    // The arrest is over without its target: the officer stands again, and a player it held may
    // be hurt again.
    if (kit::Clump* clump = GetClump()) {
        if (CClipInstance* arrest = FindClipAssociation(clump, CLIP_ARRESTGUN)) {
            arrest->blendDelta = -8.0f;
            arrest->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
    }
    // Ends the arrest state before ClearPursuit, which gives new orders only to an officer in
    // control.
    GoIdle();
    // Also cleared before ClearPursuit, which may set a new entity to seek, the officer's car.
    m_pSeekEntity = nullptr;
    CPlayerPed* player = GetPlayerPed();
    if (player && player->m_pArrestingCop == this) {
        player->m_pArrestingCop = nullptr;
        player->m_bCanBeHurt = 1;
    }
    ClearPursuit();
}
