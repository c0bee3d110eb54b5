// The player's ped: its construction and reset, its step after the common ped step, the controls
// of pad 0 on foot, in a fight and in the first-person aiming views, the weapon switch, lock-on
// targeting, and the movement clips, stamina and slowed time it picks itself.
#include "peds/PlayerPed.h"

#include <algorithm>
#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/WeaponEffects.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kDegrees = kPi / 180.0f;

// The walk stick: its length over this is the move magnitude's target, which is at most 2.0 and
// rises by 0.07 a time step.
constexpr float kStickPerMagnitude = 60.0f;
constexpr float kMaxMagnitude = 2.0f;
constexpr float kMagnitudeRise = 0.07f;

constexpr uint32_t kClipUpperBody = 0x400;  // a clip the controls wait for
// Milliseconds, counted on the game clock by UpdateStandingStill.
constexpr uint32_t kStandingStillWait = 500;
constexpr uint8_t kDiveFrames = 5;

// Weapon information flags.
constexpr int32_t kWeaponLocksOn = 0x40;
// ControlOnFootWith and ControlInFistFight read this flag: with such a weapon in hand the jump
// button is not looked at, and on foot the sprint button does not raise the gait.
constexpr int32_t kWeaponHeavy = 0x200;

// Camera views (CameraMode) the player's controls ask for or look at.
constexpr int16_t kFollowPedMode = 4;
constexpr int16_t kSniperMode = 7;
constexpr int16_t kRocketMode = 8;
constexpr int16_t kLockOnMode = 11;
constexpr int16_t kM16FirstPersonMode = 34;
constexpr int16_t kNoNextWeaponModes[] = {7, 8, 34, 38, 39, 41};
constexpr int32_t kLookAhead = 0;

constexpr uint8_t kDoorSwinging = 2;  // the damage record's status of a door left open
constexpr int32_t kSniperFireEvent = 53;
constexpr int32_t kRocketFireEvent = 54;

// The comparison is strict, so a time equal to the present one has not passed yet. A time of 0
// counts as passed as soon as the clock runs, which is why callers that use 0 for "not set" test
// for it first.
bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

float Wrap(float angle)
{
    while (angle > kPi)
        angle -= kTwoPi;
    while (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

// The heading that faces along the horizontal vector.
float HeadingAlong(float x, float y)
{
    // Heading 0 looks along +y and grows to the left: the vector (-1, 0) gives +pi/2 and (1, 0)
    // gives -pi/2. The forward vector of a heading is therefore (-sin, cos), as the push in
    // ControlOnFootWith uses it.
    return std::atan2(-x, y);
}

float HorizontalDistance(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Takes a clip that is not null and a negative delta. The flag is added to those already set, so a
// playing clip goes on playing while it fades.
void FadeOut(CClipInstance* clip, float delta)
{
    clip->blendDelta = delta;
    clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
}

void Restart(CClipInstance* clip)
{
    if (clip)
        SetClipTime(clip, 0.0f);
}

const CWeaponInfo* InfoOf(const CWeapon& weapon)
{
    return CWeaponInfo::GetWeaponInfo(weapon.type);
}

bool CameraIn(int16_t mode, std::initializer_list<int16_t> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------

CPlayerPed::CPlayerPed() : CPed(PEDTYPE_PLAYER1)
{
    // The model comes before Reset, because Reset deletes and starts clips on the clump and passes
    // over both steps when GetClump returns null.
    AssignModel(0);
    m_Wanted.Initialise();
    Reset();
    m_nPedState = PED_IDLE;
}

CPlayerPed* CPlayerPed::CreatePlayerPed(int32_t index)
{
    if (index < 0 || index >= CPlayerState::kPlayerCount) {
        TraceMessage("Player record %d is not one of the %d; no player ped made\n", index, CPlayerState::kPlayerCount);
        return nullptr;
    }
    // The test after new counts on an allocation that reports a full pool with null. Nothing has
    // been written to the player record at that point, so a failure leaves the record as it was.
    CPlayerPed* player = new CPlayerPed();
    if (!player) {
        TraceMessage("The ped pool is full; no player ped made for record %d\n", index);
        return nullptr;
    }
    // GetPlayerInfo finds a record by comparing this pointer, so the link made here is what gives
    // the ped its own record, with settings such as the unlimited sprint.
    gPlayers[index].ped = player;
    player->matrix.ResetOrientation();
    CWorld::AddEntity(player);
    player->m_nWeaponAccuracy = 100;
    return player;
}

void CPlayerPed::AddPlayerPedToWorld(int32_t index)
{
    if (index >= 0 && index < CPlayerState::kPlayerCount && gPlayers[index].ped)
        CWorld::AddEntity(gPlayers[index].ped);
}

void CPlayerPed::RemovePlayerPedFromWorld(int32_t index)
{
    if (index >= 0 && index < CPlayerState::kPlayerCount && gPlayers[index].ped)
        CWorld::RemoveEntity(gPlayers[index].ped);
}

// Puts the ped back to an idle, unarmed-looking start without touching its weapon slots or its
// place in the world. The order matters near the end: UpdateMoveClips reads the gait, clip group,
// move magnitude and slowed-time fields, so all of them are set before it is called.
void CPlayerPed::Reset()
{
    // Cleared ahead of UpdateMoveClips, which would otherwise set the time scale to a third again
    // while an end time still lay ahead.
    m_bTimeScaleActive = 0;
    m_nTimeScaleEndTime = 0;
    CTimer::timeScale = 1.0f;
    m_pSeekEntity = nullptr;
    m_vecSeekPoint = CVector();
    m_vecFleePoint = CVector2D();
    m_pFleeEntity = nullptr;
    m_nFleeEndTime = 0;
    m_nObjective = OBJ_NONE;
    m_nPendingObjective = OBJ_NONE;
    flags.usesCollision = true;
    ClearAim();
    ClearLookAt();
    ClearPedFlag(PEDFLAG_A3);
    SetPedFlag(PEDFLAG_C2);
    if (m_pFire)
        m_pFire->Extinguish();
    if (kit::Clump* clump = GetClump())
        DeleteAllClips(clump);
    m_nPedState = PED_IDLE;
    m_nGait = GAIT_STILL;
    m_nStoredState = PED_NONE;
    m_nClipGroup = PLAYER_CLIPS;
    m_fMoveMagnitude = 0.0f;
    m_nWantedWeaponSlot = 0;
    m_nDiveWindow = 0;
    m_pDiveVehicle = nullptr;
    ClearPedFlag(PEDFLAG_D4);
    // All clips were deleted above and the magnitude is 0, so this call takes the standing branch
    // and blends in an idle clip. Without it the clump would be left with no clip until the next
    // step.
    UpdateMoveClips();
    m_bCanBeHurt = 1;
    if (m_pStats)
        m_pStats->temper = 50;
    m_fStrafeAngle = 0.0f;
}

CPlayerState* CPlayerPed::GetPlayerInfo() const
{
    for (CPlayerState& record : gPlayers)
        if (record.ped == this)
            return &record;
    return nullptr;
}

void CPlayerPed::LeaveAimCameraState()
{
    if (m_nPedState == PED_AIM_FIRST_PERSON)
        GetLinks().ClearCameraAimModeRequest();
}

// With high set, temper climbs by one and falls to 46 once it has reached 55: from the 50 of Reset
// it runs 51, 52, 53, 54, 55, 46. Without it, temper climbs to 52 and stops, and a value already
// above 52 is left alone.
void CPlayerPed::StepPersonalityByte(bool high)
{
    if (!m_pStats)
        return;
    uint8_t& temper = m_pStats->temper;
    if (high) {
        if (temper < 55)
            temper++;
        else
            temper = 46;
    } else if (temper < 52) {
        temper++;
    }
}

// Leaves m_bTimeScaleActive set on purpose of order: UpdateMoveClips sees the end time of 0,
// clears the flag itself and sets the speed of the gait clips back to 1. Clearing the flag here
// would leave those clips at double speed.
void CPlayerPed::CancelTimeScaleEffect()
{
    if (m_bTimeScaleActive == 0 || m_nTimeScaleEndTime == 0)
        return;
    m_nTimeScaleEndTime = 0;
    CTimer::timeScale = 1.0f;
}

// Takes the first slot that is empty (-1) or whose object has left the pool. When every slot holds
// a live object the handle is dropped without a message. A handle given twice can take two slots,
// and the lock-on search then visits that object twice.
void CPlayerPed::AddTargetableObject(int32_t handle)
{
    for (int32_t& slot : m_aTargetObjects) {
        if (slot == -1 || !CPools::GetObject(slot)) {
            slot = handle;
            return;
        }
    }
}

// Drops the lock, the camera's aim request and the marker together. m_bHadTarget is not touched,
// so the next ControlWeapon still sees that a target was lost and clears the camera request and
// aim once more before it brings the flag up to date.
void CPlayerPed::ClearAimTarget()
{
    if (m_nPedType != PEDTYPE_PLAYER1)
        return;
    m_pAimTarget = nullptr;
    GetLinks().ClearCameraAimModeRequest();
    ClearAimWeapon();
    CWeaponEffects::ClearCrosshair();
}

// ---- the step --------------------------------------------------------------------------------------

void CPlayerPed::StepLogic()
{
    // 1. The dive window closes; a boat within reach.
    if (m_nDiveWindow > 0)
        m_nDiveWindow--;
    // The window is counted in calls of StepLogic, not in milliseconds. The vehicle is forgotten
    // with it, so a later jump cannot turn into a dive away from a vehicle that has long gone by.
    if (m_nDiveWindow == 0)
        m_pDiveVehicle = nullptr;
    const bool onBoat = m_pStandingOn && m_pStandingOn->type == ENTITY_TYPE_VEHICLE &&
                        static_cast<const CVehicle*>(m_pStandingOn)->m_nVehicleKind == VEHICLE_KIND_BOAT;
    // ProcessWater lets the ped climb out only while this flag is set. On a boat it is set at
    // once; elsewhere it is looked up once in 16 frames, at a frame that depends on the ped's
    // random seed, and keeps its last value in between. The cast below holds only while the query
    // lets vehicles alone through.
    if (onBoat) {
        SetPedFlag(PEDFLAG_H4);
    } else if (((randomSeed + CTimer::frameCounter) & 15) == 0) {
        const CVector& at = matrix.GetPosition();
        const CEntity* near = CWorld::FirstEntityTouchingSphere(at.x, at.y, at.z, 7.0f, this, false, true, false,
                                                                false, false, false);
        SetPedFlag(PEDFLAG_H4, near && static_cast<const CVehicle*>(near)->m_nVehicleKind == VEHICLE_KIND_BOAT);
    }

    // 2. The ped's own step; a second pass of the world runs the rest.
    CPed::StepLogic();
    if (flags.needsSecondLogicPass)
        return;

    // 3, 4.
    m_Wanted.Update();
    DropStaleWatchers();
    // The gait is still that of the last step here. RecoverStamina halves the rate, so running
    // gives back 0.15 a time step and walking or standing 0.5, while a sprint gives back nothing
    // and costs 1.0 in UseSprintStamina.
    if (m_nGait == GAIT_RUN)
        RecoverStamina(0.3f);
    else if (m_nGait != GAIT_SPRINT)
        RecoverStamina(1.0f);

    // 5. Dead or dying.
    if (m_nPedState == PED_DEAD) {
        ClearAimTarget();
        return;
    }
    if (m_nPedState == PED_DYING) {
        ClearAimTarget();
        // The field is read as a time stamp here: dying turns into dead once more than 4000
        // milliseconds have gone by since it.
        if (CTimer::timeInMilliseconds > m_nBloodyFootprints + 4000)
            BecomeDead();
        return;
    }

    // 6. Seated: the vehicle drives itself through the pad; a car's driver door left swinging is
    // pulled shut once the car stands without input.
    if (m_nPedState == PED_DRIVING && m_nObjective != OBJ_LEAVE_VEHICLE) {
        RollDriverDoorShut();
        return;
    }

    // 7.
    if (m_nObjective == OBJ_NONE)
        m_nGait = GAIT_STILL;
    if (TestPedFlag(PEDFLAG_B4))
        CancelLandingClip();

    // 8. The scoped and the launching weapons' click.
    CPad* pad = CPad::ForIndex(0);
    const int32_t weaponType = m_aWeapons[m_nCurrentWeaponSlot].type;
    if (pad->ShootJustDown() && m_nPedState != PED_AIM_FIRST_PERSON) {
        if (weaponType == WEAPONTYPE_SNIPERRIFLE)
            GetLinks().QueueFrontEndEvent(kSniperFireEvent);
        else if (weaponType == WEAPONTYPE_ROCKETLAUNCHER)
            GetLinks().QueueFrontEndEvent(kRocketFireEvent);
    }

    // 9. By state.
    kit::Clump* clump = GetClump();
    switch (m_nPedState) {
    case PED_NONE:
    case PED_IDLE:
    case PED_FLEE_POS:
    case PED_FLEE_ENTITY:
    case PED_ATTACK:
    case PED_FIST_FIGHT:
    case PED_AIM_GUN:
        // While an upper-body clip is on the clump the stick and the jump button are left alone,
        // but the weapon is still handled below. Mouse look is asked about first, so it also wins
        // over the fist fight's own controls.
        if (!clump || !FindClipWithFlags(clump, kClipUpperBody)) {
            if (GetLinks().IsCameraTargetLocked())
                ControlWithMouseLook();
            else if (m_nPedState == PED_FIST_FIGHT)
                ControlInFistFight();
            else
                ControlOnFoot();
        }
        // Asked after the control method, not before, because that call may just have started a
        // jump or a dive and so changed the state.
        if (IsInControl())
            ControlWeapon();
        break;
    case PED_SEEK_POS:
    case PED_SEEK_ENTITY:
        // The magnitude stands in for the stick: UpdateMoveClips turns the 1.8 of a run into 0.2
        // of the walk clip and 0.8 of the run clip. It has to be set before that call.
        m_fMoveMagnitude = m_nGait == GAIT_WALK ? 1.0f : m_nGait == GAIT_RUN ? 1.8f : m_nGait == GAIT_SPRINT ? 2.5f : 0.0f;
        UpdateMoveClips();
        // The entity may move, so its position is copied in each step before Seek measures the way
        // to the point.
        if (m_nPedState == PED_SEEK_ENTITY && m_pSeekEntity)
            m_vecSeekPoint = m_pSeekEntity->matrix.GetPosition();
        if (Seek()) {
            ReturnToStoredState();
            m_nGait = GAIT_STILL;
        }
        break;
    case PED_AIM_FIRST_PERSON:
        if (weaponType == WEAPONTYPE_M16)
            ControlFirstPersonAimAuto();
        else
            ControlFirstPersonAim();
        break;
    case PED_SEEK_CAR:
    case PED_SEEK_BOAT: {
        // The ped slows down as it arrives: from 1 unit away or more it has the full 2.0, at half
        // a unit 1.0, and at the point itself 0. Height is left out of the distance.
        m_fMoveMagnitude = std::min(2.0f * HorizontalDistance(m_vecSeekPoint, matrix.GetPosition()), kMaxMagnitude);
        if (TestPedFlag(PEDFLAG_B7) || TestPedFlag(PEDFLAG_I0))
            m_fMoveMagnitude = 0.0f;
        // Only a direction that was at rest in the last step and is not in this one counts. A
        // stick still held from before the approach began therefore does not call it off at once.
        const bool stickMoved = (pad->NewState.LeftStickX != 0 && pad->OldState.LeftStickX == 0) ||
                                (pad->NewState.LeftStickY != 0 && pad->OldState.LeftStickY == 0) ||
                                (pad->NewState.DPadUp && !pad->OldState.DPadUp) ||
                                (pad->NewState.DPadDown && !pad->OldState.DPadDown) ||
                                (pad->NewState.DPadLeft && !pad->OldState.DPadLeft) ||
                                (pad->NewState.DPadRight && !pad->OldState.DPadRight);
        // Breaking off needs controls that are not disabled and the target button up. If the
        // approach served an order to enter a vehicle, that objective is taken back too, or it
        // would still stand after the state had gone.
        if (pad->DisabledFlags == 0 && !pad->GetTarget() && stickMoved) {
            ReturnToStoredState();
            if (m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER || m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
                RestorePreviousObjective();
        }
        if (pad->GetSprint())
            m_nGait = GAIT_SPRINT;
        UpdateMoveClips();
        break;
    }
    case PED_JUMP:
        ControlOnFoot();
        // In the air the step ends here, so the weapon switch, the clip group, the head and the
        // standing-still timer are passed over until the landed flag is set.
        if (!TestPedFlag(PEDFLAG_B4))
            return;
        break;
    case PED_FALL:
    case PED_GET_UP:
    case PED_ENTER_TRAIN:
    case PED_EXIT_TRAIN:
    case PED_JACK_VEHICLE:
    case PED_PULLED_OUT:
    case PED_ENTER_VEHICLE:
    case PED_STATE_53:
    case PED_EXIT_VEHICLE:
        ClearAimTarget();
        break;
    case PED_BEING_ARRESTED:
        if (m_nStoredState == PED_PULLED_OUT && m_pActionClip)
            StartBeingJacked();
        break;
    default:
        break;
    }

    // 10, 11.
    if (IsOnFootState()) {
        // The switch comes first so that Update works on the weapon now in the hand, and so that
        // the clip group chosen below matches it.
        ProcessWeaponSwitch();
        m_aWeapons[m_nCurrentWeaponSlot].Update(audioEntity);
    }
    UpdateClipGroup();

    // 12, 13. The head follows the camera; sprinting looks ahead.
    FollowCameraWithHead();
    // Comes after FollowCameraWithHead to undo the look that it may just have set.
    if (m_nGait == GAIT_SPRINT && TestPedFlag(PEDFLAG_A4)) {
        ClearLookAt();
        HoldGazeFor(250);
    }

    // 14.
    UpdateStandingStill();
}

void CPlayerPed::FollowCameraWithHead()
{
    if (GetLinks().CameraMode() != kFollowPedMode || GetLinks().CameraLookDirection() != kLookAhead)
        return;
    const float camera = Wrap(GetLinks().CameraHeading());
    float difference = camera - m_fHeading;
    // Brought into 0 to 2 pi rather than through Wrap, so that straight ahead lies at both ends
    // and straight behind in the middle. Up to 30 degrees to either side clears the look, 150 to
    // 210 is limited below, and between them the head faces where the camera does.
    while (difference < 0.0f)
        difference += kTwoPi;
    while (difference >= kTwoPi)
        difference -= kTwoPi;
    if (m_nPedState == PED_ATTACK || difference <= 30.0f * kDegrees || difference >= 330.0f * kDegrees) {
        ClearLookAt();
        return;
    }
    float look = camera;
    if (difference > 150.0f * kDegrees && difference < 210.0f * kDegrees) {
        // Straight behind: as far as the neck turns, on the side the head is turned to already.
        const float left = m_fHeading + 150.0f * kDegrees;
        const float right = m_fHeading - 150.0f * kDegrees;
        // This value marks a look at an entity and is no angle, so it must not go into the
        // comparison. For a head at 140 degrees to the left, the left limit is 10 degrees away and
        // the right one 70, so it stays left and does not swing across as the camera passes
        // behind.
        if (m_fLookHeading == kLookingAtEntity)
            look = right;
        else
            look = std::fabs(Wrap(left - m_fLookHeading)) < std::fabs(Wrap(right - m_fLookHeading)) ? left : right;
    }
    SetLookAtHeading(look, true);
    HoldGazeFor(static_cast<uint32_t>(100.0f * CTimer::timeStep));
}

void CPlayerPed::UpdateStandingStill()
{
    // Only horizontal speed counts. m_nStillSinceTime holds the moment at which the ped starts to
    // count as standing still, with 0 for a ped that moves: one that slows down at 10000 gets
    // 10500, and the flag is set in the first step after that.
    const float speed = std::sqrt(moveSpeed.x * moveSpeed.x + moveSpeed.y * moveSpeed.y);
    if (speed < 0.1f) {
        if (m_nStillSinceTime == 0)
            m_nStillSinceTime = CTimer::timeInMilliseconds + kStandingStillWait;
        else if (HasPassed(m_nStillSinceTime))
            m_bStandingStill = 1;
    } else {
        m_nStillSinceTime = 0;
        m_bStandingStill = 0;
    }
}

// ---- control ---------------------------------------------------------------------------------------

void CPlayerPed::ControlOnFoot()
{
    ControlOnFootWith(false);
}

void CPlayerPed::ControlWithMouseLook()
{
    ControlOnFootWith(true);
}

// Turns the stick into a move magnitude and a wanted heading, then lets UpdateMoveClips pick the
// gait from them and looks at the jump button last. With mouseLook the camera gives the heading
// and the stick only its length; otherwise the stick's direction is taken relative to the camera.
void CPlayerPed::ControlOnFootWith(bool mouseLook)
{
    CPad* pad = CPad::ForIndex(0);
    const CWeapon& weapon = m_aWeapons[m_nCurrentWeaponSlot];
    const int32_t type = weapon.type;

    // 1. Strafe firing: attacking without a target with a gun that fires as it turns.
    const bool strafeFiring = !mouseLook && m_nPedState == PED_ATTACK && !m_pAimTarget &&
                              ((type >= WEAPONTYPE_COLT45 && type <= WEAPONTYPE_M16) ||
                               type == WEAPONTYPE_FLAMETHROWER || type == WEAPONTYPE_HELICANNON);
    // The stick's length sets the pace: 60 gives 1.0, where the run begins to mix in, and 120
    // gives 2.0, a full run. A corner of 128 by 128 is 181 long and would give 3.0, so it is cut
    // to 2.0.
    const float x = pad->GetPedWalkLeftRight();
    const float y = pad->GetPedWalkUpDown();

    // 2, 3, 4. The move magnitude and the heading.
    float target = std::min(std::sqrt(x * x + y * y) / kStickPerMagnitude, kMaxMagnitude);
    // Positive y is the stick pulled back. The target then becomes 0, but the branch below is
    // still entered, so the ped stops walking and goes on turning; a plain target of 0 leaves the
    // wanted heading as it was.
    const bool turnOnly = strafeFiring && y > 0.0f;
    if (turnOnly)
        target = 0.0f;
    if (target == 0.0f && !turnOnly) {
        m_fMoveMagnitude = 0.0f;
    } else {
        if (mouseLook) {
            m_fWantedHeading = Wrap(GetLinks().CameraHeading());
        } else if (strafeFiring) {
            const bool quick =
                type == WEAPONTYPE_FLAMETHROWER || type == WEAPONTYPE_COLT45 || type == WEAPONTYPE_UZI;
            // Measured from the present heading, so the lead does not pile up from step to step. A
            // stick to the right lowers the heading, which is a turn to the right: x = 64 with a
            // Colt gives 0.5 * 0.03927 = 0.0196 radians a time step.
            m_fWantedHeading = m_fHeading - x / 128.0f * (quick ? 0.03927f : 0.02454f) * CTimer::timeStep;
        } else {
            // The stick points the way to go as the camera sees it.
            m_fWantedHeading = Wrap(HeadingAlong(x, -y) + GetLinks().CameraHeading());
        }
        // Speeding up is gradual and slowing down immediate: at 0.5 with a target of 2.0 one time
        // step gives 0.57, while a target of 0.3 is taken over at once.
        if (target > m_fMoveMagnitude)
            m_fMoveMagnitude = std::min(target, m_fMoveMagnitude + kMagnitudeRise * CTimer::timeStep);
        else
            m_fMoveMagnitude = target;
    }

    // 5. In the air against something: pushed on; landed but not yet in control: no walk.
    if (m_nPedState == PED_JUMP) {
        if (TestPedFlag(PEDFLAG_B3)) {
            // The ped counts as stuck when it is less than 0.02 a time step from the stored fall
            // start point and slower than 0.1. With PEDFLAG_B6 set, the contact must also face
            // upwards by more than 0.6. The push goes forward along the heading with a slight
            // lift.
            const float moved = (matrix.GetPosition() - m_vecFallStartPoint).Magnitude();
            if (flags.usesCollision && !TestPedFlag(PEDFLAG_H1) &&
                (!TestPedFlag(PEDFLAG_B6) || maxImpulseNormal.z > 0.6f) && moved < 0.02f * CTimer::timeStep &&
                moveSpeed.MagnitudeSqr() < 0.01f)
                PushLinear(CVector(-std::sin(m_fHeading) * 3.0f, std::cos(m_fHeading) * 3.0f, 0.05f));
        } else if (TestPedFlag(PEDFLAG_B4)) {
            m_fMoveMagnitude = 0.0f;
        }
    }

    // 6, 7.
    const bool heavy = (InfoOf(weapon)->flags & kWeaponHeavy) != 0;
    // StepLogic sets the gait to still at each step without an objective, so the sprint has to be
    // asked for anew each time. When the button is let go, UpdateMoveClips finds a sprint clip
    // without the sprint gait and winds it down.
    if (!heavy && pad->GetSprint())
        m_nGait = GAIT_SPRINT;
    // A fist fight gets here only with mouse look. Its clips are kept from UpdateMoveClips, which
    // would delete the fighting idle as soon as the stick moved.
    if (m_nPedState != PED_FIST_FIGHT)
        UpdateMoveClips();

    // 8.
    if (!heavy)
        ControlJump();
}

// Needs a fresh press and a ped that is neither airborne nor jumping already. The attack and the
// lock are ended before the state changes. If a vehicle was noted and its window is open, the
// press becomes a dive, and the window is closed so that one vehicle gives one dive.
void CPlayerPed::ControlJump()
{
    CPad* pad = CPad::ForIndex(0);
    if (TestPedFlag(PEDFLAG_B3) || !pad->JumpJustDown() || m_nPedState == PED_JUMP)
        return;
    EndAttack();
    ClearAimTarget();
    if (m_nDiveWindow > 0 && m_pDiveVehicle) {
        EvadeEntity(m_pDiveVehicle, kEvadeDive);
        m_nDiveWindow = 0;
        m_pDiveVehicle = nullptr;
    } else {
        SetJump();
    }
}

void CPlayerPed::ControlInFistFight()
{
    CPad* pad = CPad::ForIndex(0);
    const float x = pad->GetPedWalkLeftRight();
    const float y = pad->GetPedWalkUpDown();
    const float length = std::sqrt(x * x + y * y);
    // A stick at rest keeps the wanted heading, so the ped goes on facing its opponent instead of
    // turning to the camera's heading.
    if (length > 0.0f) {
        m_fWantedHeading = Wrap(HeadingAlong(x, -y) + GetLinks().CameraHeading());
        // The byte tells a stick pushed almost all the way, beyond 120, from a lighter push.
        // Sprint with the stick beyond 60 clears the same flag that ControlWeapon clears when fire
        // is let go during an attack.
        m_aFightBytes[2] = length > 120.0f ? 1 : 0;
        if (pad->GetSprint() && length > 60.0f)
            ClearPedFlag(PEDFLAG_A2);
    }
    if (!(InfoOf(m_aWeapons[m_nCurrentWeaponSlot])->flags & kWeaponHeavy))
        ControlJump();
}

void CPlayerPed::RollDriverDoorShut()
{
    CVehicle* vehicle = m_pVehicle;
    kit::Clump* clump = GetClump();
    if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR || !clump)
        return;
    auto* car = static_cast<CCar*>(vehicle);
    CClipInstance* roll = FindClipAssociation(clump, CLIP_CAR_ROLLDOOR);
    if (!roll)
        roll = FindClipAssociation(clump, CLIP_CAR_ROLLDOORLO);
    const CPad* pad = CPad::ForIndex(0);
    const bool input = pad->GetAccelerate() != 0 || pad->GetSteeringLeftRight() != 0 || pad->GetBrake() != 0;
    // m_bGarageFlag serves as the guard here: it is set before the clip starts, so a car is not
    // given a second clip while the flag stands. Input only keeps a clip from starting; one
    // already on the clump goes on.
    if (!roll && !input && !car->m_bGarageFlag && car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT) == kDoorSwinging) {
        car->m_bGarageFlag = true;
        roll = StartClip(clump, 0, car->m_bHandlingFlag80 ? CLIP_CAR_ROLLDOORLO : CLIP_CAR_ROLLDOOR);
        if (roll)
            SetClipEndHandler(roll, RollDoorCB, this);
    }
    // The door has no motion of its own here: its angle is worked out from the clip and its
    // current time, so it has to be brought up to date each step while the clip exists.
    if (roll)
        car->ProcessOpenDoor(CAR_DOOR_LF, roll->animId, roll->currentTime);
}

// The sway falls in a straight line as stamina rises: -150 gives 1.0, 0 gives 0.5 * 0.9 + 0.1 =
// 0.55, and 150 gives 0.1. Below -150 it stays at 1.0.
float CPlayerPed::GetAimSway() const
{
    // Past 150 stamina the line would go below 0.1: it stays within the camera's range.
    return std::clamp((1.0f - (m_fCurrentStamina + 150.0f) / 300.0f) * 0.9f + 0.1f, 0.1f, 1.0f);
}

void CPlayerPed::ControlFirstPersonAim()
{
    ControlFirstPersonAimWith(false);
}

void CPlayerPed::ControlFirstPersonAimAuto()
{
    ControlFirstPersonAimWith(true);
}

void CPlayerPed::ControlFirstPersonAimWith(bool automatic)
{
    CPad* pad = CPad::ForIndex(0);
    ProcessWeaponSwitch();
    GetLinks().SetCameraAimSway(GetAimSway());
    if (!pad->GetTarget()) {
        ReturnToStoredState();
        GetLinks().ClearCameraAimModeRequest();
    }
    // Fetched after ProcessWeaponSwitch, which may have changed the current slot; a reference
    // taken earlier would fire and update the old weapon.
    CWeapon& weapon = m_aWeapons[m_nCurrentWeaponSlot];
    // An automatic weapon fires for as long as the button is held, the others once for each press.
    // The starting point lies 0.6 above the ped's position along its own up axis.
    if (automatic ? pad->GetShoot() != 0 : pad->ShootJustDown()) {
        const CVector point = matrix.GetPosition() + matrix.GetUp() * 0.6f;
        weapon.Fire(this, &point);
    }
    weapon.Update(audioEntity);
}

void CPlayerPed::ControlWeapon()
{
    CPad* pad = CPad::ForIndex(0);
    const CPedLinks& links = GetLinks();
    CWeapon& weapon = m_aWeapons[m_nCurrentWeaponSlot];
    const CWeaponInfo* info = InfoOf(weapon);

    // 1. The target was lost.
    if (m_bHadTarget && !m_pAimTarget) {
        links.ClearCameraAimModeRequest();
        ClearAimWeapon();
    }

    // 2. Into the first-person view of the M16, the sniper rifle or the rocket launcher.
    const int32_t type = weapon.type;
    const bool scoped = type == WEAPONTYPE_M16 || type == WEAPONTYPE_SNIPERRIFLE || type == WEAPONTYPE_ROCKETLAUNCHER;
    // A burning ped cannot enter the view and goes on to the ordinary fire button with these
    // weapons. Otherwise the state is stored before it is changed, because leaving the view goes
    // back to the stored one.
    if (!m_pFire && scoped) {
        if (pad->TargetJustDown()) {
            StorePreviousState();
            m_nPedState = PED_AIM_FIRST_PERSON;
            links.SetCameraAimModeRequest(type == WEAPONTYPE_M16 ? kM16FirstPersonMode
                                                                  : type == WEAPONTYPE_SNIPERRIFLE ? kSniperMode
                                                                                                    : kRocketMode);
            // The ped stops dead: without the zero and the quick blend to the stance, the walking
            // clips of the last step would carry on into the view.
            m_fMoveMagnitude = 0.0f;
            if (kit::Clump* clump = GetClump())
                BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 1000.0f);
        }
        // The sniper rifle and the rocket launcher end here, so unless the ped burns they are
        // fired only from the first-person view. The M16 goes on to the fire and target buttons
        // while the camera is not in its own view.
        if (type != WEAPONTYPE_M16 || links.CameraMode() == kM16FirstPersonMode)
            return;
    }

    // 3. The fire button.
    const bool sprinting = m_nGait == GAIT_SPRINT;
    // False while a weapon switch is waiting. Fire then neither starts nor renews an attack and
    // the lock is dropped, which lets the attack run out so that ProcessWeaponSwitch can make the
    // change.
    const bool settled = m_nWantedWeaponSlot == m_nCurrentWeaponSlot;
    if (!pad->GetShoot() || sprinting) {
        // The torso is handed back to the head's look.
        m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
        if (m_nPedState == PED_ATTACK) {
            m_bFireReleased = 1;
            ClearPedFlag(PEDFLAG_A2);
        }
    } else if (settled) {
        if (m_pAimTarget) {
            StartAttack(m_pAimTarget);
        } else if (m_nCurrentWeaponSlot == 0) {
            // Fists need a fresh press, while the other slots call StartAttack at each step the
            // button is held. Below a magnitude of 1.0 the press starts a fight; a faster ped
            // strikes as it runs.
            if (pad->ShootJustDown()) {
                if (m_fMoveMagnitude < 1.0f)
                    StartFight(pad->GetShoot());
                else
                    StartAttack(nullptr);
            }
        } else {
            // The held time starts to grow only after the button has been let go or pressed again
            // within the attack; the first hold does not count. Outside an attack both fields
            // start from zero.
            if (m_nPedState == PED_ATTACK) {
                if (pad->ShootJustDown())
                    m_bFireReleased = 1;
                else if (m_bFireReleased)
                    m_fFireHeldTime += CTimer::timeStep;
            } else {
                m_fFireHeldTime = 0.0f;
                m_bFireReleased = 0;
            }
            StartAttack(nullptr);
        }
    }

    // 4. The target button: lock on, keep the lock, or drop it.
    if (pad->GetTarget() && settled && !sprinting) {
        if (m_pAimTarget) {
            const bool seatedPed = m_pAimTarget->type == ENTITY_TYPE_PED &&
                                   static_cast<const CPed*>(m_pAimTarget)->m_bInVehicle;
            // The lock also ends when its ped gets into a vehicle, when the camera has a lock of
            // its own, or when the target goes beyond what IsTargetBlocked allows for this weapon.
            if (links.IsCameraTargetLocked() || seatedPed ||
                IsTargetBlocked(m_pAimTarget->matrix.GetPosition(), type)) {
                ClearAimTarget();
            } else {
                if (pad->CycleTargetLeftJustDown())
                    CycleLockOnTarget(m_pAimTarget, true);
                else if (pad->CycleTargetRightJustDown())
                    CycleLockOnTarget(m_pAimTarget, false);
                // Read again because cycling may have replaced the target. The aim point is stored
                // at each step, so the camera keeps up with a target that moves.
                if (m_pAimTarget) {
                    links.SetCameraAimModeRequest(kLockOnMode);
                    links.StoreCameraAimPoint(m_pAimTarget->matrix.GetPosition());
                }
            }
        } else if ((info->flags & kWeaponLocksOn) && !links.IsCameraTargetLocked() && pad->TargetJustDown()) {
            FindLockOnTarget();
        }
    } else if (m_pAimTarget) {
        // Reached when the target button is up, a switch is waiting or the ped sprints: the lock
        // lasts only while none of these holds.
        ClearAimTarget();
    }

    // 5. The marker on the target.
    if (m_pAimTarget) {
        const uint8_t green = TestPedFlag(PEDFLAG_B1) ? 0 : 32;
        CWeaponEffects::MarkTarget(m_pAimTarget->matrix.GetPosition(), 64, green, 0, 255, 0.8f);
    } else if (m_bHadTarget) {
        CWeaponEffects::ClearCrosshair();  // the target went away without the lock being dropped
    }
    // Must stay last, since the parts above compare the target with the one of the step before.
    m_bHadTarget = m_pAimTarget != nullptr;
}

// ---- lock-on ---------------------------------------------------------------------------------------

bool CPlayerPed::IsTargetBlocked(const CVector& point, int32_t weapon) const
{
    // Nothing in between is looked for: a point is refused for its distance, height included, and
    // for the shotgun and the AK47 also for its direction. A cosine of 0.4 lets these two reach
    // about 66 degrees to either side of straight ahead. The test for a distance above 0 guards
    // the division.
    const CVector offset = point - matrix.GetPosition();
    const float distance = offset.Magnitude();
    if (distance > CWeaponInfo::GetWeaponInfo(weapon)->range)
        return true;
    if ((weapon == WEAPONTYPE_SHOTGUN || weapon == WEAPONTYPE_AK47) && distance > 0.0f &&
        DotProduct(matrix.GetForward(), offset) / distance < 0.4f)
        return true;
    return false;
}

// Higher is better: each unit of distance costs 1, each radian off the reference heading 5, and a
// ped that aims at or hunts the player gains 5. Straight ahead at 10 scores -10. At 8 and one
// radian aside it scores -13, or -8 if that ped is a threat, which then wins.
float CPlayerPed::ScoreLockOnTarget(const CEntity* candidate, float reference) const
{
    const int32_t type = m_aWeapons[m_nCurrentWeaponSlot].type;
    const CVector& at = candidate->matrix.GetPosition();
    const float distance = HorizontalDistance(at, matrix.GetPosition());
    if (distance > CWeaponInfo::GetWeaponInfo(type)->range || IsTargetBlocked(at, type))
        return kNoScore;
    const CVector& own = matrix.GetPosition();
    const float angle = Wrap(HeadingAlong(at.x - own.x, at.y - own.y) - reference);
    float score = -distance - 5.0f * std::fabs(angle);
    if (candidate->type == ENTITY_TYPE_PED) {
        const CPed* ped = static_cast<const CPed*>(candidate);
        const bool threatens = ped->m_pAimTarget == this ||
                               ((ped->m_nObjective == OBJ_KILL_PED_ON_FOOT || ped->m_nObjective == OBJ_KILL_PED_ANY_MEANS) &&
                                ped->m_pObjectiveEntity == this);
        if (threatens)
            score += 5.0f;
    }
    return score;
}

// Calls visit for the peds that may be locked on to, in pool order, then for the registered
// objects. The sight test stands last, so it is made only for peds that passed the others. Objects
// get no sight test, and a handle whose object is gone is skipped.
template <class Visit> void CPlayerPed::ForEachLockOnCandidate(Visit visit) const
{
    const auto* peds = CPools::GetPedPool();
    for (int32_t i = peds ? peds->NextUsedSlot(0) : 0; peds && i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
        CPed* ped = peds->GetSlot(i);
        if (!ped || ped == this || ped->m_nPedState == PED_DYING || ped->m_nPedState == PED_DEAD ||
            ped->m_bInVehicle || ped->m_pLeader == this || !CanSeePed(ped))
            continue;
        visit(static_cast<CEntity*>(ped));
    }
    for (int32_t handle : m_aTargetObjects) {
        if (handle == -1)
            continue;
        if (CObject* object = CPools::GetObject(handle))
            visit(static_cast<CEntity*>(object));
    }
}

void CPlayerPed::FindLockOnTarget()
{
    const float range = InfoOf(m_aWeapons[m_nCurrentWeaponSlot])->range;
    // With a target already held, the call only checks that it is still in range and looks for no
    // better one.
    if (m_pAimTarget) {
        if (HorizontalDistance(m_pAimTarget->matrix.GetPosition(), matrix.GetPosition()) > range)
            m_pAimTarget = nullptr;
        return;
    }
    CEntity* best = nullptr;
    float bestScore = kNoScore;
    ForEachLockOnCandidate([&](CEntity* candidate) {
        const float score = ScoreLockOnTarget(candidate, m_fHeading);
        // The comparison is strict, so a candidate refused with kNoScore is not taken and the
        // first of two equal scores stays.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    });
    if (!best)
        return;
    Watch(m_pAimTarget, best);
    SetAimWeapon(best);
}

// Moves the lock to the next candidate by angle as seen from the player; distance matters only for
// the range. With others at 0.3, 0.9 and -0.2 radians from the current target, left takes 0.3 and
// right takes -0.2. If that side has none, the present lock stays.
void CPlayerPed::CycleLockOnTarget(CEntity* current, bool left)
{
    if (!current)
        return;
    const CVector& own = matrix.GetPosition();
    const CVector& at = current->matrix.GetPosition();
    const float reference = HeadingAlong(at.x - own.x, at.y - own.y);
    const int32_t type = m_aWeapons[m_nCurrentWeaponSlot].type;
    const float range = CWeaponInfo::GetWeaponInfo(type)->range;
    CEntity* best = nullptr;
    float nearest = kTwoPi;
    ForEachLockOnCandidate([&](CEntity* candidate) {
        if (candidate == current)
            return;
        const CVector& point = candidate->matrix.GetPosition();
        if (HorizontalDistance(point, own) > range || IsTargetBlocked(point, type))
            return;
        const float angle = Wrap(HeadingAlong(point.x - own.x, point.y - own.y) - reference);
        if ((left && angle > 0.0f && angle < nearest) || (!left && angle < 0.0f && -angle < nearest)) {
            nearest = std::fabs(angle);
            best = candidate;
        }
    });
    if (!best)
        return;
    Watch(m_pAimTarget, best);
    SetAimWeapon(best);
}

// ---- the weapon switch -------------------------------------------------------------------------------

void CPlayerPed::ProcessWeaponSwitch()
{
    // Works in two stages: the buttons or an empty gun choose the wanted slot, and the last test
    // carries the change out. Both searches start from the current slot, so a second press while a
    // change is waiting chooses from the same place again.
    if (CKillFrenzy::IsRunning())
        return;
    CPad* pad = CPad::ForIndex(0);
    const int16_t mode = GetLinks().CameraMode();
    const bool scopedView = CameraIn(mode, {kSniperMode, kRocketMode, kM16FirstPersonMode});
    const auto loaded = [this](int32_t slot) { return HoldsWeapon(slot) && m_aWeapons[slot].HasAmmo(); };

    if (!pad->GetTarget() && !scopedView && pad->CycleWeaponLeftJustDown()) {
        // Down to the next loaded slot, round from 0 to 12; Unarmed is always there.
        int32_t slot = m_nCurrentWeaponSlot;
        // At most one full round is made, so with nothing else loaded the search ends on the slot
        // it started from.
        for (int32_t step = 0; step < kWeaponSlots; step++) {
            slot = slot == 0 ? kWeaponSlots - 1 : slot - 1;
            if (loaded(slot))
                break;
        }
        m_nWantedWeaponSlot = static_cast<int8_t>(slot);
    } else if (!pad->GetTarget() && !CameraIn(mode, {7, 8, 34, 38, 39, 41}) && pad->CycleWeaponRightJustDown()) {
        int32_t slot = m_nCurrentWeaponSlot + 1;
        while (slot < kWeaponSlots && !loaded(slot))
            slot++;
        // The search to the right does not wrap through the slots: past the last one it goes
        // straight to 0, Unarmed.
        m_nWantedWeaponSlot = static_cast<int8_t>(slot < kWeaponSlots ? slot : 0);
    }

    // A gun that ran dry gives way to the next loaded one below it (a melee weapon never runs dry).
    const CWeapon& current = m_aWeapons[m_nCurrentWeaponSlot];
    // Comes after the buttons and overrides what they chose. Thrown weapons are passed over, the
    // bat is accepted without looking at its ammunition, and if nothing fits the slot becomes 0.
    // In a scoped view the empty gun is kept.
    if (!current.IsTypeMelee() && current.ammoTotal < 1 && !scopedView) {
        int32_t slot = m_nCurrentWeaponSlot - 1;
        for (; slot > 0; slot--) {
            if (slot == WEAPONTYPE_MOLOTOV || slot == WEAPONTYPE_GRENADE)
                continue;
            if (HoldsWeapon(slot) && (m_aWeapons[slot].ammoTotal > 0 || slot == WEAPONTYPE_BASEBALLBAT))
                break;
        }
        m_nWantedWeaponSlot = static_cast<int8_t>(std::max(slot, 0));
    }

    // While the ped attacks, fights or aims, the wanted slot is only remembered; the change
    // happens in the first later call that finds it in another state.
    if (m_nWantedWeaponSlot != m_nCurrentWeaponSlot && m_nPedState != PED_ATTACK && m_nPedState != PED_FIST_FIGHT &&
        m_nPedState != PED_AIM_GUN)
        SelectWeapon(m_nWantedWeaponSlot);
}

// The first-person view is left before the weapon changes. SetCurrentWeapon does nothing for a
// weapon the ped does not hold, so the lines after it read the slot that is really current and not
// the one asked for.
void CPlayerPed::SelectWeapon(int32_t slot)
{
    if (!IsWeaponSlot(slot))
        return;
    if (m_nPedState == PED_AIM_FIRST_PERSON) {
        ReturnToStoredState();
        GetLinks().ClearCameraAimModeRequest();
    }
    SetCurrentWeapon(slot);
    CWeapon& weapon = m_aWeapons[m_nCurrentWeaponSlot];
    const CWeaponInfo* info = InfoOf(weapon);
    // The clip may not hold more rounds than this weapon's size allows; a smaller number stays as
    // it is.
    weapon.ammoInClip = std::min(weapon.ammoInClip, info->clipSize);
    if (!(info->flags & kWeaponLocksOn))
        m_pAimTarget = nullptr;
    if (kit::Clump* clump = GetClump()) {
        // An aiming clip of the sniper rifle may still be held on its last pose. The flags let it
        // run on and blend out, so the pose does not stay on with the new weapon.
        if (CClipInstance* aim = FindClipAssociation(clump, CWeaponInfo::GetWeaponInfo(WEAPONTYPE_SNIPERRIFLE)->clipId))
            aim->flags |= CClipInstance::kPlaying | CClipInstance::kBlendOutWhenFinished;
    }
    GetLinks().ClearCameraAimModeRequest();
}

// ---- movement clips and stamina ----------------------------------------------------------------------

void CPlayerPed::UpdateClipGroup()
{
    // Without strafing the weapon decides the set of clips. Strafing needs the camera's lock, a
    // state with free turning and an angle of 50 degrees or more: 90 takes the left set, -90 the
    // right and 140 the one for walking back. There only the rocket launcher has sets of its own.
    const int32_t type = m_aWeapons[m_nCurrentWeaponSlot].type;
    const bool rocket = type == WEAPONTYPE_ROCKETLAUNCHER;
    int32_t group;
    const bool strafing = !(m_fStrafeAngle > -50.0f * kDegrees && m_fStrafeAngle < 50.0f * kDegrees) &&
                          GetLinks().IsCameraTargetLocked() && IsInFreeTurnState();
    if (!strafing) {
        if (rocket)
            group = PLAYER_CLIPS_ROCKET;
        else if (type == WEAPONTYPE_BASEBALLBAT)
            group = PLAYER_CLIPS_BAT;
        else if (type == WEAPONTYPE_COLT45 || type == WEAPONTYPE_UZI)
            group = PLAYER_CLIPS_ARMED1;
        else if (m_aWeapons[m_nCurrentWeaponSlot].IsTwoHanded())
            group = PLAYER_CLIPS_ARMED2;
        else
            group = PLAYER_CLIPS;
    } else if (m_fStrafeAngle > 130.0f * kDegrees || m_fStrafeAngle < -130.0f * kDegrees) {
        group = rocket ? PLAYER_CLIPS_ROCKET_BACK : PLAYER_CLIPS_BACK;
    } else if (m_fStrafeAngle <= 0.0f) {
        group = rocket ? PLAYER_CLIPS_ROCKET_RIGHT : PLAYER_CLIPS_RIGHT;
    } else {
        group = rocket ? PLAYER_CLIPS_ROCKET_LEFT : PLAYER_CLIPS_LEFT;
    }
    // Done only on a change, since swapping clips at each step would start them afresh again and
    // again.
    if (group != m_nClipGroup) {
        m_nClipGroup = group;
        ReapplyMoveAnimGroup();
    }
}

// Swaps the walking clips on the clump for those of the new group. It steps through the ids from
// CLIP_WALK to CLIP_WALK_START, so the movement clips have to stay side by side in the
// enumeration.
void CPlayerPed::ReapplyMoveAnimGroup()
{
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    for (int32_t id = CLIP_WALK; id <= CLIP_WALK_START; id++) {
        CClipInstance* playing = FindClipAssociation(clump, id);
        // Groups may share a clip. Equal names mean that the right one is playing already, and it
        // runs on without a jump in time.
        const CClipInstance* wanted = CClipStore::GetGroupTemplate(m_nClipGroup, id);
        if (!playing || !playing->clip || !wanted || !wanted->clip ||
            std::strcmp(playing->clip->name, wanted->clip->name) == 0)
            continue;
        CClipInstance* started = StartClip(clump, m_nClipGroup, id);
        if (!started)
            continue;
        // The new clip takes over the old one's weight and its rate of change before the old one
        // fades, so the mix of walk and run stays as UpdateMoveClips set it.
        started->blendAmount = playing->blendAmount;
        started->blendDelta = playing->blendDelta;
        FadeOut(playing, -1000.0f);
    }
}

// Chooses the gait and the clip weights from the move magnitude and the wanted sprint. A stop clip
// has first say; then comes moving, which includes winding down a sprint, and last standing. Each
// call looks the clips up on the clump again, so no pointer is kept between steps.
void CPlayerPed::UpdateMoveClips()
{
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    const auto find = [clump](int32_t id) { return FindClipAssociation(clump, id); };
    const auto idle = [&]() -> CClipInstance* {
        if (CClipInstance* clip = find(CLIP_IDLE_STANCE))
            return clip;
        if (CClipInstance* clip = find(CLIP_IDLE_TIRED))
            return clip;
        return find(CLIP_FIGHTIDLE);
    };
    // Sets the caller's pointer to null as well, because later branches test these pointers to
    // learn whether a clip exists.
    const auto deleteClip = [](CClipInstance*& clip) {
        delete clip;
        clip = nullptr;
    };
    const auto vehicleNear = [this] {
        const CVector& at = matrix.GetPosition();
        return CWorld::FirstEntityTouchingSphere(at.x, at.y, at.z, 0.5f, this, false, true, false, false, false,
                                                 false) != nullptr;
    };
    const float m = m_fMoveMagnitude;

    CClipInstance* walk = find(CLIP_WALK);
    CClipInstance* run = find(CLIP_RUN);
    CClipInstance* sprint = find(CLIP_SPRINT);
    CClipInstance* start = find(CLIP_WALK_START);
    CClipInstance* stop = find(CLIP_RUN_STOP);
    CClipInstance* stopR = find(CLIP_RUN_STOPR);

    // 1. After a landing the gait clips start afresh.
    if (TestPedFlag(PEDFLAG_G2)) {
        Restart(walk);
        Restart(run);
        Restart(sprint);
        ClearPedFlag(PEDFLAG_G2);
    }

    bool skipToTimeEffect = false;
    // 2. A stop clip plays out.
    if ((stop && stop->IsPlaying()) || (stopR && stopR->IsPlaying()))
        skipToTimeEffect = true;

    // 3. A stop clip that has played out ends the stop.
    if (!skipToTimeEffect) {
        // A delta of 0 or more means the end has not been dealt with yet. Setting it to -8 makes
        // this run once; in the next step the fading stop clip matches neither test and the stick
        // works again.
        CClipInstance* ended = stop && stop->blendDelta >= 0.0f ? stop : stopR && stopR->blendDelta >= 0.0f ? stopR : nullptr;
        if (ended) {
            ended->SetBlendLevels(1.0f, -8.0f);
            ended->flags |= CClipInstance::kDeleteWhenBlendedOut;
            ResetTurnRate();
            CClipInstance* standing = idle();
            if (!standing)
                standing = BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 8.0f);
            // Rises at the rate at which the stop clip falls, 8 against -8, so the two weights add
            // up to 1 throughout.
            if (standing)
                standing->SetBlendLevels(0.0f, 8.0f);
            skipToTimeEffect = true;
        }
    }

    // A sprint clip keeps this branch going even with the stick at rest, since the sprint has to
    // be wound down or stopped before the ped can stand.
    if (!skipToTimeEffect && (m > 0.0f || sprint)) {
        // 4. Moving.
        if (CClipInstance* standing = idle()) {
            // An idle clip still on the clump means the ped sets off from standing. The walk-start
            // clip takes full weight, the idles are deleted, and walk and run are rewound so that
            // they begin on the right foot. The gait becomes walk even if a sprint was asked for.
            if (start)
                start->SetBlendLevels(1.0f, 0.0f);
            else
                start = StartClip(clump, m_nClipGroup, CLIP_WALK_START);
            Restart(walk);
            Restart(run);
            for (int32_t id : {CLIP_IDLE_STANCE, CLIP_IDLE_TIRED, CLIP_FIGHTIDLE}) {
                CClipInstance* clip = find(id);
                deleteClip(clip);
            }
            (void)standing;
            deleteClip(sprint);
            m_nGait = GAIT_WALK;
        }
        for (CClipInstance** ending : {&stop, &stopR}) {
            if (*ending) {
                deleteClip(*ending);
                ResetTurnRate();
            }
        }
        if (!walk) {
            walk = StartClip(clump, m_nClipGroup, CLIP_WALK);
            if (walk)
                walk->blendAmount = 0.0f;
        }
        if (!run) {
            run = StartClip(clump, m_nClipGroup, CLIP_RUN);
            if (run)
                run->blendAmount = 0.0f;
        }
        // The set-off is over. Walk and run were halted while it played, so they have to be set
        // going again here.
        if (start && !start->IsPlaying()) {
            deleteClip(start);
            if (walk)
                walk->flags |= CClipInstance::kPlaying;
            if (run)
                run->flags |= CClipInstance::kPlaying;
        }

        // Refuses the sprint during the set-off and when stamina is short. A sprint under way may
        // use stamina below 0 down to kLeastStamina, but a new or already fading one needs at
        // least 0; otherwise a tired ped would flicker in and out of the sprint.
        if (m_nGait == GAIT_SPRINT &&
            ((m_fCurrentStamina < 0.0f && (m_fCurrentStamina <= kLeastStamina || !sprint || sprint->blendDelta < 0.0f)) || start))
            m_nGait = GAIT_STILL;

        if (!sprint || (m_nGait == GAIT_SPRINT && m >= 0.4f)) {
            if (start) {
                for (CClipInstance* clip : {walk, run}) {
                    if (clip) {
                        clip->flags &= ~CClipInstance::kPlaying;
                        clip->blendAmount = 0.0f;
                    }
                }
            } else if (m_nGait == GAIT_SPRINT) {
                // A new sprint blends in over a full run. If the sprint was already fading, the
                // two rates are just turned round, which avoids a second sprint clip.
                if (!sprint) {
                    if (walk)
                        walk->blendAmount = 0.0f;
                    if (run)
                        run->blendAmount = 1.0f;
                    BlendInClip(clump, m_nClipGroup, CLIP_SPRINT, 2.0f);
                } else if (sprint->blendDelta < 0.0f) {
                    sprint->blendDelta = 2.0f;
                    if (run)
                        run->blendDelta = -2.0f;
                }
                UseSprintStamina();
            } else {
                // Below 1.0 the walk has all the weight and from 2.0 the run. In between they
                // share it: 1.4 gives 0.6 walk and 0.4 run.
                float walkBlend = 1.0f;
                float runBlend = 0.0f;
                if (m < 1.0f) {
                    m_nGait = GAIT_WALK;
                } else if (m < 2.0f) {
                    walkBlend = 2.0f - m;
                    runBlend = m - 1.0f;
                    m_nGait = GAIT_RUN;
                } else {
                    walkBlend = 0.0f;
                    runBlend = 1.0f;
                    m_nGait = GAIT_RUN;
                }
                if (walk)
                    walk->SetBlendLevels(walkBlend, 0.0f);
                if (run)
                    run->SetBlendLevels(runBlend, 0.0f);
            }
        } else {
            // Leaving the sprint.
            if (sprint->blendAmount == 0.0f) {
                deleteClip(sprint);
            } else if (sprint->blendDelta < 0.0f && sprint->blendAmount < 0.8f) {
                // The sprint is already well on its way out. If the stick falls below 1.0 the fade
                // is hurried from -1 to -8, and no stop clip is played any more.
                if (m < 1.0f) {
                    sprint->blendDelta = -8.0f;
                    if (run)
                        run->blendDelta = 8.0f;
                }
            } else if (m < 0.4f) {
                const float length = sprint->clip ? sprint->clip->length : 0.0f;
                // The half of the sprint cycle decides which of the two stop clips follows, so
                // that the legs match. At 0.3 of a clip 1.0 long it is CLIP_RUN_STOP, at 0.7
                // CLIP_RUN_STOPR.
                CClipInstance* halt =
                    StartClip(clump, 0, sprint->currentTime < 0.5f * length ? CLIP_RUN_STOP : CLIP_RUN_STOPR);
                if (halt) {
                    halt->SetBlendLevels(1.0f, 0.0f);
                    SetClipDeleteHandler(halt, ResetTurnRateCB, this);
                }
                // The ped cannot turn while it brakes. The delete handler set above brings the
                // turn rate back when the stop clip goes, whichever way it ends.
                m_fTurnRate = 0.0f;
                deleteClip(sprint);
                for (CClipInstance* clip : {walk, run}) {
                    if (clip) {
                        clip->flags &= ~CClipInstance::kPlaying;
                        clip->blendAmount = 0.0f;
                    }
                }
            } else {
                sprint->blendDelta = -1.0f;
                if (run)
                    run->blendDelta = 1.0f;
            }
        }
    } else if (!skipToTimeEffect) {
        // 5. Standing.
        const bool tired = m_fCurrentStamina < 0.0f && !vehicleNear();
        CClipInstance* standing = idle();
        if (!standing) {
            // The tired stance comes from group 0 and the usual one from the ped's own group. The
            // next ambient action is put 2.5 to 4 seconds ahead, so it does not begin the moment
            // the ped stops.
            BlendInClip(clump, tired ? 0 : m_nClipGroup, tired ? CLIP_IDLE_TIRED : CLIP_IDLE_STANCE, 4.0f);
            m_nAmbientActionTime =
                CTimer::timeInMilliseconds + 2500 + static_cast<uint32_t>(GetRandomNumber() / 32768.0f * 1500.0f);
        } else if (m_nPedState != PED_FIST_FIGHT) {
            // Tiredness has some slack: a vehicle close by keeps the tired stance from starting,
            // but one already playing ends only when stamina is above 0. A fighting idle left over
            // is replaced at once, except during a fist fight.
            const bool isTired = standing->animId == CLIP_IDLE_TIRED;
            if (tired && !isTired)
                BlendInClip(clump, 0, CLIP_IDLE_TIRED, 4.0f);
            else if (!tired && (standing->animId != CLIP_IDLE_STANCE) && (!isTired || m_fCurrentStamina > 0.0f))
                BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 4.0f);
        }
        m_nGait = GAIT_STILL;
    }

    // 6. Slowed time.
    if (m_bTimeScaleActive) {
        // World time runs at a third and the player's gait clips at double speed, so the player is
        // slowed less than everything else. The loop below runs in each step because clips may
        // have been started since, and once more at the end to put their speed back to 1.
        float speed = 1.0f;
        if (m_nTimeScaleEndTime != 0 && !HasPassed(m_nTimeScaleEndTime)) {
            CTimer::timeScale = 1.0f / 3.0f;
            speed = 2.0f;
        } else {
            m_bTimeScaleActive = 0;
            m_nTimeScaleEndTime = 0;
            CTimer::timeScale = 1.0f;
        }
        for (int32_t id : {CLIP_WALK, CLIP_RUN, CLIP_SPRINT, CLIP_WALK_START})
            if (CClipInstance* clip = find(id))
                clip->speed = speed;
    }
}

// Takes one unit of stamina per time step, but nothing with the unlimited sprint, in slowed time
// or at the lower limit; a ped without a player record pays as usual. For every 500 time steps
// paid for, the maximum grows by 10 until it has reached kMostStamina.
void CPlayerPed::UseSprintStamina()
{
    const CPlayerState* info = GetPlayerInfo();
    if (!(m_fCurrentStamina > kLeastStamina) || (info && info->unlimitedSprint) || m_bTimeScaleActive)
        return;
    m_fCurrentStamina -= CTimer::timeStep;
    m_fSprintTime += CTimer::timeStep;
    if (m_fSprintTime >= 500.0f) {
        m_fSprintTime = 0.0f;
        if (m_fMaxStamina < kMostStamina)
            m_fMaxStamina += 10.0f;
    }
}

// A rate of 1.0 gives back 0.5 a time step, so a rest takes twice as long as the sprint it makes
// up for. The sum stops at the maximum.
void CPlayerPed::RecoverStamina(float rate)
{
    if (m_fCurrentStamina < m_fMaxStamina)
        m_fCurrentStamina = std::min(m_fCurrentStamina + rate * CTimer::timeStep * 0.5f, m_fMaxStamina);
}

void CPlayerPed::CancelLandingClip()
{
    kit::Clump* clump = GetClump();
    CPad* pad = CPad::ForIndex(0);
    if (!clump)
        return;
    // The long landing is cut short only when it has full weight and the ped moves on: magnitude
    // above 1.5, left from the last step, and the stick off its centre. The shorter clip takes its
    // place and its handler ends the landing.
    CClipInstance* landing = FindClipAssociation(clump, CLIP_FALL_LAND);
    if (!landing || landing->blendAmount < 1.0f || !(m_fMoveMagnitude > 1.5f) ||
        (pad->GetPedWalkLeftRight() == 0 && pad->GetPedWalkUpDown() == 0))
        return;
    FadeOut(landing, -1000.0f);
    if (CClipInstance* land = StartClip(clump, 0, CLIP_JUMP_LAND))
        SetClipEndHandler(land, JumpLandEndCB, this);
    if (m_nPedState == PED_JUMP)
        ReturnToStoredState();
}

// ---- the way round the player's car --------------------------------------------------------------------

void CPlayerPed::ClearWayAround()
{
    // The list is brought up to date first, since it may be from an earlier step and hold peds
    // that are no longer near.
    UpdateNearbyPeds();
    for (int32_t i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        CPed* ped = m_apNearbyPeds[i];
        if (!ped || ped->m_nCreator != PED_CREATOR_RANDOM || ped->m_nPedState == PED_DYING ||
            ped->m_nPedState == PED_DEAD)
            continue;
        // Only random peds are touched. Out of view they are removed; in view, one with an
        // objective loses it, and an entry into a vehicle is broken off before that. The rest walk
        // away from the player for 5 seconds.
        if (!ped->InView()) {
            ped->MarkForDeletion();
        } else if (ped->m_nObjective != OBJ_NONE) {
            if (ped->m_nPedState == PED_ENTER_VEHICLE || ped->m_nPedState == PED_JACK_VEHICLE)
                ped->AbortVehicleEntry();
            ped->ClearObjective();
        } else {
            ped->SetFleeFromEntity(this, 5000);
            ped->m_nGait = GAIT_WALK;
            ped->SetPedFlag(PEDFLAG_D5);
            ped->m_pNextPathNode = nullptr;
        }
    }

    const CEntity* centre = m_bInVehicle && m_pVehicle ? static_cast<CEntity*>(m_pVehicle) : this;
    const CVector& at = centre->matrix.GetPosition();
    const auto* vehicles = CPools::GetVehiclePool();
    int32_t taken = 0;
    // At most six vehicles within 15 units are looked at. The count goes up before the mission and
    // player vehicles are skipped, so these use up places too.
    for (int32_t i = vehicles ? vehicles->NextUsedSlot(0) : 0; vehicles && i < vehicles->GetSize() && taken < 6;
         i = vehicles->NextUsedSlot(i + 1)) {
        CVehicle* vehicle = vehicles->GetSlot(i);
        if (!vehicle || vehicle == centre)
            continue;
        const CVector offset = vehicle->matrix.GetPosition() - at;
        const float distance = offset.Magnitude();
        if (distance > 15.0f)
            continue;
        taken++;
        if (vehicle->m_nCreationType == VEHICLE_CREATION_MISSION || vehicle->status == STATUS_PLAYER ||
            vehicle->status == STATUS_PLAYER_DISABLED)
            continue;
        CAutoDriver& driver = vehicle->m_autoDriver;
        // Cars between 5 and 15 units away wait for 5 seconds, so they do not close in. Nearer
        // ones move off for 2 seconds, in the direction that leads away from the player.
        if (distance > 5.0f) {
            driver.m_nTempAction = TEMPACT_WAIT;
            driver.m_nTempActionEnd = CTimer::timeInMilliseconds + 5000;
        } else {
            // The player's offset from the car along its forward axis: ahead of it, it backs off.
            const bool playerAhead = DotProduct(at - vehicle->matrix.GetPosition(), vehicle->matrix.GetForward()) > 0.0f;
            driver.m_nTempAction = playerAhead ? TEMPACT_REVERSE : TEMPACT_GO_FORWARD;
            driver.m_nTempActionEnd = CTimer::timeInMilliseconds + 2000;
        }
        // Stays last in the loop because the call can remove the vehicle, and driver is a part of
        // it. The loop goes on by slot number and does not need the vehicle again.
        CTraffic::RemoveVehicleIfUnneeded(vehicle);
    }
}
