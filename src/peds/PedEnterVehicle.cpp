// Entering vehicles and jacking: a ped gets into a car, van or coach by a chain of clips, each
// clip's end deciding the next (line up at the door, open it or find it locked, pull out whoever
// sits behind it, climb in, close the door, shuffle across, sit); the occupant pulled out lands
// beside the car and flees, wanders off or fights back; a boat is boarded by walking to its seat.
// The ped's state stays 52 (entering) or 50 (jacking) throughout, and every clip end first checks
// that it still is.
#include "peds/Ped.h"

#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedDoorCodes.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PedRoutes.h"
#include "peds/PolicePed.h"
#include "render/WaterLevels.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace {

using namespace peddoors;

// AbortVehicleEntry writes this back as an int8_t when it finds a cruise speed of 0, the value the
// entry steps set to make a vehicle wait.
constexpr float kCruiseAfterEntry = 17.0f;
constexpr float kHighDoor = 4.4f;
constexpr uint32_t kSlideMs = 600;
constexpr float kPi = 3.14159265f;

// Comments (CPed::SpeakComment).
constexpr int16_t kCommentJackByCop = 106;
constexpr int16_t kCommentPanic = 110;
constexpr int16_t kCommentJack = 111;
constexpr int16_t kCommentJacked = 113;
constexpr int16_t kCommentQuickJacked = 126;

// Takes int8_t, the width of the callers' casts, so a speed above 127 can't be passed through here
// unchanged.
void SetCruiseSpeed(CVehicle* vehicle, int8_t speed)
{
    vehicle->m_autoDriver.m_nCruiseSpeed = speed;
}

// The clips of the chain by role, side and body.
int32_t GetInClip(const CVehicle* vehicle, int16_t door, bool allowLow)
{
    // The tests run from van to coach to low body, so the first that matches wins; a vehicle using
    // van clips at this door never reaches the low-body test.
    const bool left = LeftDoor(door);
    if (UsesVanClips(vehicle, door))
        return left ? CLIP_VAN_GETINL : CLIP_VAN_GETIN;
    if (IsCoach(vehicle))
        return left ? CLIP_COACH_INL : CLIP_COACH_INR;
    // DoorAlignedCB passes false for allowLow when the door already stands open, so a low car then
    // gets the ordinary get-in clip. The other callers pass true.
    if (allowLow && IsLow(vehicle))
        return left ? CLIP_CAR_GETINL_LHS : CLIP_CAR_GETINL_RHS;
    return left ? CLIP_CAR_GETIN_LHS : CLIP_CAR_GETIN_RHS;
}
// Unlike getting in and closing, opening has no low-body variant: a low car uses the ordinary car
// clips.
int32_t OpenClip(const CVehicle* vehicle, int16_t door)
{
    const bool left = LeftDoor(door);
    if (UsesVanClips(vehicle, door))
        return left ? CLIP_VAN_OPENL : CLIP_VAN_OPEN;
    if (IsCoach(vehicle))
        return left ? CLIP_COACH_OPNL : CLIP_COACH_OPNR;
    return left ? CLIP_CAR_OPEN_LHS : CLIP_CAR_OPEN_RHS;
}
// There is no coach case because GotInCB, the caller, sends a coach straight to DoorClosedCB
// without a closing clip.
int32_t CloseClip(const CVehicle* vehicle, int16_t door)
{
    const bool left = LeftDoor(door);
    if (UsesVanClips(vehicle, door))
        return left ? CLIP_VAN_CLOSEL : CLIP_VAN_CLOSE;
    if (IsLow(vehicle))
        return left ? CLIP_CAR_CLOSEDOORL_LHS : CLIP_CAR_CLOSEDOORL_RHS;
    return left ? CLIP_CAR_CLOSEDOOR_LHS : CLIP_CAR_CLOSEDOOR_RHS;
}
// Only the low and ordinary bodies are told apart. A coach never gets here, since DoorOpenedCB
// lets its jacker climb in instead of pulling anyone out.
int32_t PullOutClip(const CVehicle* vehicle, int16_t door)
{
    if (LeftDoor(door))
        return IsLow(vehicle) ? CLIP_CAR_PULLOUTL_LHS : CLIP_CAR_PULLOUT_LHS;
    return IsLow(vehicle) ? CLIP_CAR_PULLOUTL_RHS : CLIP_CAR_PULLOUT_RHS;
}
// The height is the one StartLineUp stores in m_fDoorHeight, so that must have run first.
// SetEnterVehicle passes 0 for a coach, which always selects the ordinary pair.
int32_t AlignClip(int16_t door, float height)
{
    if (height > kHighDoor)
        return LeftDoor(door) ? CLIP_CAR_ALIGNHI_LHS : CLIP_CAR_ALIGNHI_RHS;
    return LeftDoor(door) ? CLIP_CAR_ALIGN_LHS : CLIP_CAR_ALIGN_RHS;
}

// A clip end's own clip goes at once.
void Finish(CClipInstance* clip)
{
    // Null is normal here: steps are also called directly, without a clip, when the chain skips
    // one.
    if (clip)
        clip->blendDelta = -1000.0f;
}

bool IsPoliceman(const CPed* ped)
{
    // Accepts null so callers can hand over a vehicle's driver without first checking that the
    // seat is taken.
    return ped && ped->m_nPedType == PEDTYPE_COP;
}

}  // namespace

// Starts the next clip of the chain and records it as the ped's action clip. When nothing can be
// played, onEnd runs inside this call, and it may start or skip further steps in turn. Code after
// a call must therefore allow for the ped being several steps on, seated, or out of the chain
// altogether.
CClipInstance* CPed::StartEntryClip(int32_t id, void (*onEnd)(CClipInstance*, void*))
{
    kit::Clump* clump = GetClump();
    CClipInstance* clip = clump ? StartClip(clump, 0, id) : nullptr;
    m_pActionClip = clip;
    if (clip)
        SetClipEndHandler(clip, onEnd, this);
    else if (onEnd)
        onEnd(nullptr, this);  // no clip to play: the step it ends comes at once
    return clip;
}

// ---- the weapon while getting in -------------------------------------------------------------

void CPed::TakeWeaponForEntry()
{
    // Decides what is in the ped's hand during entry. A player already holding the uzi keeps it,
    // and since nothing is noted as pending, nothing is switched back afterwards.
    const bool player = IsPlayer();
    if (player && m_aWeapons[m_nCurrentWeaponSlot].type == WEAPONTYPE_UZI)
        return;
    // A player with at least one uzi round changes to that weapon. The uzi's type doubles as its
    // index in m_aWeapons.
    if (player && HoldsWeapon(WEAPONTYPE_UZI) && m_aWeapons[WEAPONTYPE_UZI].ammoTotal >= 1) {
        // Filled only when empty, so a second call before the weapon is given back can't replace
        // the weapon remembered first.
        if (m_nPendingWeapon == kNoWeapon)
            m_nPendingWeapon = m_aWeapons[m_nCurrentWeaponSlot].type;
        SetCurrentWeapon(WEAPONTYPE_UZI);
        return;
    }
    // Only the model goes; the current slot stays as it is, which is how GiveBackWeaponAfterEntry
    // can find the right model again from that slot.
    RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type)->modelId);
}

void CPed::GiveBackWeaponAfterEntry()
{
    // Mirrors TakeWeaponForEntry. With the uzi in hand, the remembered weapon returns if there is
    // one; if the player held the uzi from the start, nothing changes.
    if (IsPlayer() && m_aWeapons[m_nCurrentWeaponSlot].type == WEAPONTYPE_UZI) {
        if (m_nPendingWeapon != kNoWeapon) {
            SetCurrentWeapon(m_nPendingWeapon);
            m_nPendingWeapon = kNoWeapon;
        }
        return;
    }
    // The model is compared first, so calling this for a ped whose weapon was never hidden doesn't
    // add it twice.
    const int32_t model = CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type)->modelId;
    if (m_nWeaponModelId != model)
        AddWeaponModel(model);
}

// ---- the driver door's reservation -----------------------------------------------------------

void CPed::ReserveDriverDoor(CVehicle* vehicle)
{
    // Two marks are set together: the vehicle's makes EnterVehicleAtDoor and TryJackVehicle refuse
    // other peds at every door, and the ped's records who may lift it.
    vehicle->m_bBeingEntered = true;
    m_bHoldsDriverDoor = 1;
}

void CPed::ReleaseDriverDoor(CVehicle* vehicle)
{
    // Only the ped that took the reservation gives it back.
    if (vehicle && m_bHoldsDriverDoor)
        vehicle->m_bBeingEntered = false;
    // Cleared even without a vehicle, so a leftover mark can't later cancel a reservation that
    // another ped has taken.
    m_bHoldsDriverDoor = 0;
}

// ---- requests --------------------------------------------------------------------------------

void CPed::EnterVehicleAtDoor(CVehicle* vehicle)
{
    // The checked way into SetEnterVehicle. It uses the door already chosen in m_nVehicleDoor and
    // books nothing until every test has passed.
    if (!vehicle)
        return;
    // A car on a crane can't be entered at all, so the ped drops the objective as well, instead of
    // merely waiting as it does for a busy door.
    if (CCranes::IsCarBeingLifted(vehicle)) {
        ReturnToStoredState();
        RestorePreviousObjective();
        return;
    }
    // Each door has one bit, and the entering and exiting masks are joined, so a door is busy
    // whichever way someone is going through it.
    const uint8_t bit = DoorBit(m_nVehicleDoor);
    const bool doorTaken = (vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting) & bit;
    // A negative index means the door has no damage entry; such a door never counts as unready.
    // Otherwise it must be either ready or fully open, not somewhere between.
    const int32_t damageDoor = DamageDoor(m_nVehicleDoor);
    const bool doorUnready =
        damageDoor >= 0 && !vehicle->IsDoorReady(damageDoor) && !vehicle->IsDoorFullyOpen(damageDoor);
    if (!IsInControl() || m_fHealth <= 0.0f || doorTaken || vehicle->m_bBeingEntered || doorUnready ||
        m_pActionClip) {
        // A refusal only stops the ped. Its state and objective stay, so the same request can be
        // made again once the door is free.
        m_nGait = GAIT_STILL;
        return;
    }
    SetEnterVehicle(vehicle, m_nVehicleDoor);
}

// Makes no checks of its own. It books the door, raises the count of peds getting in and turns
// collision off; AbortVehicleEntry is the counterpart that undoes these, so anything new that is
// taken here needs giving back there.
void CPed::SetEnterVehicle(CVehicle* vehicle, int16_t door)
{
    // 1.
    TakeWeaponForEntry();
    vehicle->m_nDoorsInUseEntering |= DoorBit(door);
    // 2.
    if (m_nPedState != PED_SEEK_CAR && m_nPedState != PED_SEEK_BOAT)
        StorePreviousState();
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    m_nVehicleDoor = door;
    // Overwritten only after the previous state has been stored. The seeking states are not
    // stored: SetSeekBoat, for one, has already saved the state from before the walk, and storing
    // again would replace it with the seeking itself.
    m_nPedState = PED_ENTER_VEHICLE;
    // 3. As the driver through the front passenger door, the driver door is kept free.
    if (door == kDoorFrontRight && m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER &&
        vehicle->m_nVehicleKind != VEHICLE_KIND_BIKE)
        ReserveDriverDoor(vehicle);
    // 4.
    Watch(m_pVehicle, vehicle);
    // Must be matched by one decrement; AbortVehicleEntry makes it when the entry is given up.
    vehicle->m_nPedsGettingIn++;
    flags.usesCollision = false;
    // 5. Where the line-up starts from.
    StartLineUp(vehicle, door);

    kit::Clump* clump = GetClump();
    // 6. A boat is dropped into.
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        // No door steps for a boat: the end of this single clip seats the ped. The return below
        // also leaves the boat's cruise speed untouched.
        CClipInstance* clip = clump ? BlendInClip(clump, 0, CLIP_DRIVE_BOAT, 100.0f) : nullptr;
        m_pActionClip = clip;
        if (clip)
            SetClipEndHandler(clip, SeatInVehicleCB, this);
        if (IsPlayer())
            CWaterLevels::CreateWakePatches();
        return;
    }
    // 7. The align clip, and a driven vehicle waits.
    const float height = IsCoach(vehicle) ? 0.0f : m_fDoorHeight;
    // Chosen after StartLineUp, which has just measured m_fDoorHeight. The end of this clip starts
    // the door steps in DoorAlignedCB.
    CClipInstance* clip = clump ? BlendInClip(clump, 0, AlignClip(door, height), 4.0f) : nullptr;
    m_pActionClip = clip;
    if (clip)
        SetClipEndHandler(clip, DoorAlignedCB, this);
    SetCruiseSpeed(vehicle, 0);
}

void CPed::StartLineUp(CVehicle* vehicle, int16_t door)
{
    // Records the gap between ped and door. The height is held at 0 or above while the offset
    // keeps its sign: with the ped at z 10, a door point at 14.5 gives height 4.5, enough for the
    // high align clip, and one at 9 gives height 0 but offset z -1.
    const CVector point = GetDoorPosition(vehicle, door);
    m_fDoorHeight = std::max(point.z - matrix.GetPosition().z, 0.0f);
    m_vecDoorOffset = point - matrix.GetPosition();
    // An absolute time, 600 ms from now, not a remaining duration.
    m_nStateTimer = CTimer::timeInMilliseconds + kSlideMs;
}

// Picks the occupant this ped would pull out, then applies every reason to refuse. False means
// that nothing about the ped or the vehicle was changed; true means the jacking has begun.
bool CPed::TryJackVehicle(CVehicle* vehicle)
{
    // 1.
    if (!vehicle || vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT)
        return false;
    CPed* occupant = nullptr;
    // In a coach the target is the driver, whichever door the ped stands at.
    if (IsCoach(vehicle)) {
        occupant = vehicle->m_pDriver;
    } else if (m_nVehicleDoor == kDoorFrontRight) {
        // The front passenger is the target here. If that seat is empty only a policeman goes on
        // to the driver; for anyone else the occupant stays null and the jack is refused below.
        occupant = vehicle->m_apPassengers[0];
        if (!occupant && IsPoliceman(this))
            occupant = vehicle->m_pDriver;
    } else {
        occupant = GetOccupantBehindDoor(vehicle, m_nVehicleDoor);
    }
    // 2.
    constexpr int32_t kNeverJackedModel = 126;
    // A ped with orders to kill may jack mission vehicles and the excluded model; other peds may
    // not, and the player isn't bound by this rule.
    const bool orderedToKill = m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS;
    const int32_t damageDoor = DamageDoor(m_nVehicleDoor);
    const bool refused =
        m_fHealth <= 0.0f ||
        (!IsPlayer() && !orderedToKill &&
         (vehicle->m_nCreationType == VEHICLE_CREATION_MISSION || vehicle->modelIndex == kNeverJackedModel)) ||
        CWeapon::IsPlayerUziFirstPerson(this) || m_nPedState == PED_JACK_VEHICLE ||
        ((vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting) & DoorBit(m_nVehicleDoor)) ||
        vehicle->m_bBeingEntered || !occupant || occupant->m_nPedState != PED_DRIVING ||
        (damageDoor >= 0 && !vehicle->IsDoorReady(damageDoor) && !vehicle->IsDoorFullyOpen(damageDoor)) ||
        m_pActionClip;
    if (refused)
        return false;
    // 3.
    SetJackVehicle(vehicle);
    return true;
}

// Differs from SetEnterVehicle in reserving the driver door whatever door is used, and in leaving
// the cruise speed alone until DoorAlignedCB sets it to 0.
void CPed::SetJackVehicle(CVehicle* vehicle)
{
    TakeWeaponForEntry();
    if (m_nPedState != PED_SEEK_CAR)
        StorePreviousState();
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    m_nPedState = PED_JACK_VEHICLE;
    ReserveDriverDoor(vehicle);
    Watch(m_pVehicle, vehicle);
    vehicle->m_nPedsGettingIn++;
    SpeakComment(IsPoliceman(this) ? kCommentJackByCop : kCommentJack);
    // Has to come before the align clip is chosen, because AlignClip is given the m_fDoorHeight
    // measured here.
    StartLineUp(vehicle, m_nVehicleDoor);
    vehicle->m_nDoorsInUseEntering |= DoorBit(m_nVehicleDoor);
    flags.usesCollision = false;
    kit::Clump* clump = GetClump();
    CClipInstance* clip = clump ? BlendInClip(clump, 0, AlignClip(m_nVehicleDoor, m_fDoorHeight), 4.0f) : nullptr;
    m_pActionClip = clip;
    if (clip)
        SetClipEndHandler(clip, DoorAlignedCB, this);
}

void CPed::SetBeingPulledOut(CVehicle* vehicle, int16_t door, bool quick)
{
    // A ped already on its way out is left alone, so a second call can't restart the pull-out or
    // change its door.
    if (!vehicle || m_nPedState == PED_PULLED_OUT)
        return;
    // Stays off while the ped is dragged through the door; LandAfterJack turns it on again.
    flags.usesCollision = false;
    moveSpeed = CVector();
    // Nothing from before the drive is returned to. After a quick jack LandAfterJack turns this
    // idle into wandering.
    m_nStoredState = PED_IDLE;
    m_nGait = GAIT_STILL;
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    m_nVehicleDoor = door;
    // Only the front left door changes the vehicle's status: disabled for a player pulled out
    // while the vehicle has a driver, abandoned in every other case.
    if (door == kDoorFrontLeft)
        vehicle->status = IsPlayer() && vehicle->m_pDriver ? STATUS_PLAYER_DISABLED : STATUS_ABANDONED;
    RemoveDrivingAnims();
    m_nGait = GAIT_NONE;
    LineUpWithVehicle(kLineUpEnter);
    // StartBeingJacked takes a null action clip as its sign to start the pulled-out clip, so a
    // leftover pointer here would keep that clip from starting.
    m_pActionClip = nullptr;
    m_nPedState = PED_PULLED_OUT;
    ClearPedFlag(PEDFLAG_C3);
    // Carries the quick variant over to StartBeingJacked, which reads it when choosing the clip
    // for a left door.
    SetPedFlag(PEDFLAG_F4, quick);
    // Saved and put back around SetRotateZ so that turning the ped leaves it where it was lined
    // up.
    const CVector at = matrix.GetPosition();
    matrix.SetRotateZ(m_fHeading);
    matrix.GetPosition() = at;
    SpeakComment(kCommentJacked);
    if (CPed* driver = vehicle->m_pDriver)
        driver->ChooseRadioStation();
    // Keeps other peds from using the door while the occupant comes out, since both request checks
    // read this mask.
    vehicle->m_nDoorsInUseExiting |= DoorBit(door);
}

// Gives up an entry or jacking from any step and returns what it took: the driver door, the count,
// the door bit, collision and the weapon. It ends in GoIdle unless the ped is dying or dead, so a
// caller that wants another state must set it afterwards.
void CPed::AbortVehicleEntry()
{
    // 1.
    kit::Clump* clump = GetClump();
    if (m_pActionClip)
        m_pActionClip->blendDelta = -1000.0f;
    ResumeAnims();
    // Added only when missing, so the ped has a pose to fall back on once the entry clip is gone.
    if (clump && !FindClipAssociation(clump, CLIP_IDLE_STANCE))
        BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 100.0f);
    // 2.
    CVehicle* vehicle = m_pVehicle;
    if (vehicle) {
        // Reads the ped's state, so it has to run before GoIdle below replaces it.
        if (m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || m_nPedState == PED_JACK_VEHICLE)
            ReleaseDriverDoor(vehicle);
        // Stops at 0 because GotInCB sets the count to 0 outright when the player is arrested in
        // the car.
        if (vehicle->m_nPedsGettingIn != 0)
            vehicle->m_nPedsGettingIn--;
        // The complement is an int, hence the cast back to eight bits. For a bit of 4 the mask is
        // 251, which clears that door and keeps the other seven bits.
        vehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(m_nVehicleDoor));
    }
    // 3.
    flags.usesCollision = true;
    GiveBackWeaponAfterEntry();
    // 4.
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD) {
        // A dying or dead ped keeps its state. Its clip now gets a gentler rate of -4 in place of
        // the -1000 set above, and is deleted once it has faded out.
        if (m_pActionClip) {
            m_pActionClip->blendDelta = -4.0f;
            m_pActionClip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
    } else {
        GoIdle();
    }
    // 5.
    m_pActionClip = nullptr;
    // Only a vehicle standing at 0 is sent on, at 17; one with another cruise speed keeps it.
    if (vehicle && vehicle->m_autoDriver.m_nCruiseSpeed == 0)
        SetCruiseSpeed(vehicle, static_cast<int8_t>(kCruiseAfterEntry));
}

// ---- the clip chain --------------------------------------------------------------------------

// A clip end of the chain: its own clip goes at once. Nothing for a ped that lost its vehicle or
// whose vehicle is a wreck (or, where said, a dying or dead one); a ped no longer getting in (or,
// where said, without health) gives up. The ped when the chain goes on, else null.
CPed* CPed::EntryStepOf(CClipInstance* clip, void* data, bool dyingIgnored, bool healthCounts)
{
    CPed* ped = static_cast<CPed*>(data);
    Finish(clip);
    if (!ped)
        return nullptr;
    // The ended clip is forgotten before the checks, so AbortVehicleEntry won't touch it and the
    // next step starts with a free slot.
    ped->m_pActionClip = nullptr;
    if (!ped->m_pVehicle || ped->m_pVehicle->status == STATUS_WRECKED ||
        (dyingIgnored && (ped->m_nPedState == PED_DYING || ped->m_nPedState == PED_DEAD)))
        return nullptr;
    // Entering and jacking share the same handlers, so either state lets the chain go on. Any
    // other means something else took the ped over during the clip, and the bookings are handed
    // back.
    if ((ped->m_nPedState != PED_ENTER_VEHICLE && ped->m_nPedState != PED_JACK_VEHICLE) ||
        (healthCounts && ped->m_fHealth <= 0.0f)) {
        ped->AbortVehicleEntry();
        return nullptr;
    }
    return ped;
}

// The ped now stands at the door. From here the chain goes straight in or to the pull-out if the
// door is open, through an opening clip or a quick jack if the ped may enter, or through the
// locked-door clip if not.
void CPed::DoorAlignedCB(CClipInstance* clip, void* data)
{
    // 1. Health 0 or less gives up, as at every other door step.
    CPed* ped = EntryStepOf(clip, data, false, true);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    const int16_t door = ped->m_nVehicleDoor;
    const int32_t damageDoor = DamageDoor(door);

    // 2. The door is open already (or gone).
    if (damageDoor < 0 || vehicle->IsDoorMissing(damageDoor) || vehicle->IsDoorFullyOpen(damageDoor)) {
        SetCruiseSpeed(vehicle, 0);
        // A jacker still needs DoorOpenedCB, which deals with the occupant, so it is called as
        // though an opening clip had just ended. One merely entering begins the get-in clip at
        // once.
        if (ped->m_nPedState == PED_JACK_VEHICLE)
            DoorOpenedCB(nullptr, ped);
        else
            ped->StartEntryClip(GetInClip(vehicle, door, false), GotInCB);
        return;
    }
    // 3. It opens; a sitting driver of an ordinary car may be pulled straight out.
    if (vehicle->CanPedEnter(ped)) {
        SetCruiseSpeed(vehicle, 0);
        CPed* driver = vehicle->m_pDriver;
        // The quick jack needs all of this: a left door, the aim of driving, a car that isn't low,
        // and a driver who is seated and not a mission ped. Otherwise the door is opened first and
        // DoorOpenedCB decides.
        if (LeftDoor(door) && ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER && driver && !IsLow(vehicle) &&
            driver->m_nCreator != PED_CREATOR_MISSION && driver->m_nPedState == PED_DRIVING) {
            // This one clip stands for opening, pulling out and climbing in, so it ends directly
            // in GotInCB.
            ped->StartEntryClip(CLIP_CAR_QJACK, GotInCB);
            driver->SetBeingPulledOut(vehicle, door, true);
            if (driver->IsGangMember())
                driver->WarnFriends(ped);
            return;
        }
        ped->StartEntryClip(OpenClip(vehicle, door), DoorOpenedCB);
        return;
    }
    // 4. Locked.
    ped->SetPedFlag(PEDFLAG_F5);
    // Shares its end handler with the opening clip; the flag set just above is what tells
    // DoorOpenedCB that the door never opened.
    ped->StartEntryClip(LeftDoor(door) ? CLIP_CAR_DOORLOCKED_LHS : CLIP_CAR_DOORLOCKED_RHS, DoorOpenedCB);
}

void CPed::DoorOpenedCB(CClipInstance* clip, void* data)
{
    // 1.
    CPed* ped = EntryStepOf(clip, data, false, false);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    const int16_t door = ped->m_nVehicleDoor;
    // 2. A player whose controls are off is never pulled out of his own seat.
    CPed* occupant = GetOccupantBehindDoor(vehicle, door);
    if (ped->m_fHealth <= 0.0f ||
        (CPad::ForIndex(0)->DisabledFlags != 0 && occupant && occupant == GetPlayerPed())) {
        ped->AbortVehicleEntry();
        return;
    }
    // 3. The door was locked.
    if (ped->TestPedFlag(PEDFLAG_F5)) {
        // Trying the locked door of a vehicle with a policeman at the wheel raises the player's
        // wanted level to at least 1.
        if (ped->IsPlayer() && IsPoliceman(vehicle->m_pDriver))
            static_cast<CPlayerPed*>(ped)->SetWantedLevelNoDrop(1);
        ped->AbortVehicleEntry();
        ped->RestorePreviousObjective();
        // Left set, it would make the next door this ped really opens count as locked.
        ped->ClearPedFlag(PEDFLAG_F5);
        return;
    }
    // 4.
    MarkDoorSwinging(vehicle, door);
    // 5. A moving vehicle throws the ped down at the door.
    if (vehicle->moveSpeed.Magnitude() > 0.2f) {
        // The abort comes first because it ends in GoIdle, which would otherwise replace the fall.
        // A speed of exactly 0.2 doesn't throw the ped down.
        ped->AbortVehicleEntry();
        ped->StartFall(1000, LeftDoor(door) ? CLIP_KO_SPIN_L : CLIP_KO_SPIN_R, false);
        return;
    }
    // 6.
    vehicle->ProcessOpenDoor(door, CLIP_CAR_OPEN_LHS, 1.0f);

    // A coach's jacker climbs in like anyone else; its driver is told to leave later, in GotInCB.
    if (ped->m_nPedState == PED_ENTER_VEHICLE || IsCoach(vehicle)) {
        // 7.
        ped->StartEntryClip(GetInClip(vehicle, door, true), GotInCB);
    } else {
        // 8. Jacking: the occupant comes out first.
        bool entryGoesOn = true;
        // An upside-down vehicle ends the entry but not the pull-out: entryGoesOn only blocks the
        // ped's own next clip, so a seated occupant is still dragged out below.
        if (vehicle->IsUpsideDown()) {
            ped->AbortVehicleEntry();
            entryGoesOn = false;
            if (IsPoliceman(ped) && ped->m_pObjectiveEntity && ped->m_pObjectiveEntity->type == ENTITY_TYPE_PED)
                static_cast<CPolicePed*>(ped)->ArrestPed(static_cast<CPed*>(ped->m_pObjectiveEntity));
        }
        // An occupant can be seated and yet leaving, when it still drives but has the order to get
        // out; hence two separate tests.
        const bool sits = occupant && occupant->m_nPedState == PED_DRIVING;
        const bool leaving = occupant && (occupant->m_nPedState == PED_EXIT_VEHICLE ||
                                          occupant->m_nObjective == OBJ_LEAVE_VEHICLE);
        bool pulledOut = false;
        // Through a left door the ped climbs into an empty seat, pulls out a seated occupant who
        // isn't leaving, and gives up if the occupant is already on the way out.
        if (LeftDoor(door)) {
            if (!occupant) {
                if (entryGoesOn)
                    ped->StartEntryClip(GetInClip(vehicle, door, true), GotInCB);
            } else if (sits && !leaving) {
                pulledOut = true;
                if (entryGoesOn)
                    ped->StartEntryClip(PullOutClip(vehicle, door), OccupantPulledOutCB);
            } else if (entryGoesOn) {
                ped->AbortVehicleEntry();
                entryGoesOn = false;
            }
        } else if (!occupant || leaving) {
            // With the right-hand seat empty or being vacated, an ordinary ped climbs in. A
            // policeman doesn't want the car: he gives up the entry and turns to the ped he is
            // after.
            if (!IsPoliceman(ped)) {
                if (entryGoesOn)
                    ped->StartEntryClip(GetInClip(vehicle, door, true), GotInCB);
            } else {
                if (entryGoesOn)
                    ped->AbortVehicleEntry();
                entryGoesOn = false;
                CEntity* target = ped->m_pObjectiveEntity;
                CPed* wanted = target && target->type == ENTITY_TYPE_PED ? static_cast<CPed*>(target) : nullptr;
                // The arrest is made only if the target still sits in a vehicle, which is disabled
                // first.
                if (wanted && wanted->m_bInVehicle && wanted->m_pVehicle) {
                    wanted->m_pVehicle->status = STATUS_PLAYER_DISABLED;
                    static_cast<CPolicePed*>(ped)->ArrestPed(wanted);
                } else {
                    MarkDoorSwinging(vehicle, door);
                }
            }
        } else if (sits) {
            pulledOut = true;
            if (entryGoesOn)
                ped->StartEntryClip(PullOutClip(vehicle, door), OccupantPulledOutCB);
        } else if (entryGoesOn) {
            ped->AbortVehicleEntry();
            entryGoesOn = false;
        }
        if (pulledOut) {
            // Done after both branches so that left and right doors share it. False selects the
            // ordinary pulled-out clip.
            occupant->SetBeingPulledOut(vehicle, door, false);
            if (occupant->IsGangMember())
                occupant->WarnFriends(ped);
        }
    }
    // 9.
    if (CPed* driver = vehicle->m_pDriver) {
        driver->SetLookAtEntity(ped, true);
        driver->HoldGazeFor(1000);
    }
}

void CPed::OccupantPulledOutCB(CClipInstance* clip, void* data)
{
    CPed* ped = EntryStepOf(clip, data, false, false);
    if (!ped)
        return;
    // The player moving on the pad gives up the car: only pad 0 is the player's.
    if (ped->IsPlayer()) {
        // Movement counts only while the pad's controls are enabled; with them disabled the chain
        // runs on regardless.
        if (CPad::ForIndex(0)->DisabledFlags == 0 && PlayerPadMovesOn()) {
            ped->AbortVehicleEntry();
            ped->RestorePreviousObjective();
            return;
        }
    }
    if (ped->m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER) {
        ped->AbortVehicleEntry();  // it only wanted the occupant out
        return;
    }
    ped->StartEntryClip(GetInClip(ped->m_pVehicle, ped->m_nVehicleDoor, true), GotInCB);
}

void CPed::GotInCB(CClipInstance* clip, void* data)
{
    // 1.
    CPed* ped = EntryStepOf(clip, data, true, false);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    const int16_t door = ped->m_nVehicleDoor;

    // 2. Arrested while getting in: held in the car.
    if (ped->IsPlayer() && ped->TestPedFlag(PEDFLAG_G6) && static_cast<CPlayerPed*>(ped)->m_pArrestingCop) {
        // Seating comes first so that the state it leaves is the one stored; the arrest state is
        // then laid over it.
        SeatInVehicleCB(nullptr, ped);
        ped->m_nStoredState = ped->m_nPedState;
        ped->m_nPedState = PED_BEING_ARRESTED;
        ped->ClearPedFlag(PEDFLAG_G6);
        // Count and door mask are wiped for everyone, not just for this ped, so other peds' later
        // decrements must cope with 0.
        vehicle->m_nPedsGettingIn = 0;
        vehicle->m_nDoorsInUseEntering = 0;
        vehicle->m_bHandbrake = true;
        vehicle->status = STATUS_PLAYER_DISABLED;
        return;
    }
    // 3. The player in a hurry drives off with the door open.
    const CPad* pad = CPad::ForIndex(0);
    // Only a full press counts: 254 on the accelerator or brake still plays the closing clip.
    if (door == kDoorFrontLeft && ped->IsPlayer() && (pad->GetAccelerate() == 255 || pad->GetBrake() == 255)) {
        MarkDoorSwinging(vehicle, door);
        SeatInVehicleCB(nullptr, ped);
        return;
    }
    // 4.
    MarkDoorSwinging(vehicle, door);

    // 5. Whoever sits at the wheel.
    CPed* driver = vehicle->m_pDriver;
    if ((ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || ped->m_nPedState == PED_JACK_VEHICLE) && driver) {
        if (IsCoach(vehicle)) {
            // Nobody is pulled out of a coach. The driver gets the order to leave and the ped is
            // seated at once, without the closing or shuffling steps.
            driver->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
            if (driver->IsPlayer()) {
                vehicle->m_bHandbrake = true;
                vehicle->status = STATUS_PLAYER_DISABLED;
            }
            driver->m_bNotToBeDisturbed = 1;
            ped->ReleaseDriverDoor(vehicle);
            SeatInVehicleCB(nullptr, ped);
            // A policeman or a ped out to kill only came for the driver, so it is told to get out
            // again.
            if (IsPoliceman(ped) || ped->m_nObjective == OBJ_KILL_PED_ON_FOOT ||
                ped->m_nObjective == OBJ_KILL_PED_ANY_MEANS)
                ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
            ped->m_nLeaveVehicleTime = CTimer::timeInMilliseconds + 400;
            return;
        }
        // Coming in through any door but the front left, the ped finds the driver still seated and
        // must move him before it can shuffle across.
        if (driver != ped && door != kDoorFrontLeft) {
            if (!driver->IsPlayer()) {
                // Thrown out by the one who came in beside him: flees or fights back.
                driver->SetPedFlag(PEDFLAG_D5);
                driver->m_pNextPathNode = nullptr;
                const CPedStats* stats = driver->m_pStats;
                // Equal values count as afraid: fear 50 and temper 50 flee. A driver without stats
                // isn't afraid.
                const bool afraid = stats && stats->fear >= stats->temper;
                if (afraid || driver->m_nCreator == PED_CREATOR_MISSION ||
                    vehicle->m_nCreationType == VEHICLE_CREATION_MISSION) {
                    // Read by ReactAfterJack as the order to flee.
                    driver->SetPedFlag(PEDFLAG_E7);
                } else {
                    // Read by ReactAfterJack as the choice between fighting and taking the car
                    // back; the order to kill given next supplies its target.
                    driver->SetPedFlag(PEDFLAG_G6);
                    driver->GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, ped);
                    if (IsPoliceman(driver) && ped->IsPlayer())
                        static_cast<CPlayerPed*>(ped)->SetWantedLevelNoDrop(1);
                }
            }
            const bool sameCrew = (ped->m_nPedType == PEDTYPE_EMERGENCY && driver->m_nPedType == PEDTYPE_EMERGENCY) ||
                                  (IsPoliceman(ped) && IsPoliceman(driver));
            if (sameCrew) {
                // Two emergency peds or two policemen don't throw each other out: the newcomer
                // becomes a passenger, and DoorClosedCB then seats it without a shuffle.
                ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
            } else {
                // DoorClosedCB looks for this very objective when it decides whether the ped may
                // shuffle across to the wheel.
                driver->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
                driver->SpeakComment(kCommentJacked);
            }
        }
    }
    // 6. The door closes behind the ped, but a coach's or a missing one.
    if (IsDoorMissing(vehicle, door) || IsCoach(vehicle)) {
        DoorClosedCB(nullptr, ped);
        return;
    }
    ped->StartEntryClip(CloseClip(vehicle, door), DoorClosedCB);
}

void CPed::DoorClosedCB(CClipInstance* clip, void* data)
{
    // 1.
    CPed* ped = EntryStepOf(clip, data, true, false);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    const int16_t door = ped->m_nVehicleDoor;
    // 2.
    if (!IsCoach(vehicle)) {
        // The left-hand clip id is passed for every door; the door itself is the first argument.
        vehicle->ProcessOpenDoor(door, CLIP_CAR_CLOSEDOOR_LHS, 1.0f);
        CCar* car = AsCar(vehicle);
        const int32_t index = DamageDoor(door);
        // Only a swinging door becomes closed, so any other recorded status survives the closing.
        if (car && index >= 0 && car->m_damageState.GetDoorStatus(index) == kDoorSwinging)
            car->m_damageState.SetDoorStatus(index, kDoorClosed);
    }
    // 3.
    if (door == kDoorFrontLeft || ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER || IsCoach(vehicle)) {
        // These cases need no move across: the ped is at the wheel, wants only a passenger seat,
        // or is in a coach.
        SeatInVehicleCB(nullptr, ped);
        return;
    }
    // 4. Across to the wheel from the front passenger door.
    if (door == kDoorFrontRight) {
        const CPed* driver = vehicle->m_pDriver;
        // Someone entering or leaving by the front left door also blocks the shuffle, even while
        // the driver's seat is empty.
        const bool driverDoorFree = !((vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting) &
                                      DoorBit(kDoorFrontLeft));
        // Either the wheel is free, or its driver is leaving and has room to get out on that side.
        // The second case doesn't wait for the seat to be empty.
        if ((driverDoorFree && !driver) ||
            (driver && driver->m_nObjective == OBJ_LEAVE_VEHICLE && vehicle->IsDoorExitClear(kDoorFrontLeft, nullptr))) {
            ped->StartEntryClip(IsLow(vehicle) ? CLIP_CAR_LSHUFFLE_RHS : CLIP_CAR_SHUFFLE_RHS, SeatInVehicleCB);
            return;
        }
    }
    // 5. A passenger after all, who gets out again.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
        ped->ReleaseDriverDoor(vehicle);
    // Changed only after the test above, which needs the old objective to know whether the
    // reservation should be given back.
    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    SeatInVehicleCB(nullptr, ped);
    ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
    if (!ped->IsPlayer())
        ped->SetPedFlag(PEDFLAG_E7);
    ped->SetPedFlag(PEDFLAG_D5);
    ped->m_pNextPathNode = nullptr;
}

// ---- the per-frame steps -----------------------------------------------------------------------

void CPed::OpenVehicleDoorStep()
{
    CVehicle* vehicle = m_pVehicle;
    if (vehicle && vehicle->status != STATUS_WRECKED && m_fHealth > 0.0f) {
        // The door follows the clip frame by frame through its id and current time. Door 0, which
        // SeekBoat uses for boats, is skipped.
        if (vehicle->CanPedEnter(this) && m_nVehicleDoor != 0 && m_pActionClip)
            vehicle->ProcessOpenDoor(m_nVehicleDoor, m_pActionClip->animId, m_pActionClip->currentTime);
        LineUpWithVehicle(kLineUpEnter);
        return;
    }
    // The abort comes first so that its return to idle can't undo the dying state set next.
    AbortVehicleEntry();
    SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 1.0f);
}

void CPed::StartBeingJacked()
{
    // Runs repeatedly while the ped is pulled out. The first pass finds no action clip and starts
    // one; later passes only keep the ped in place. Up to and including 1.4 on the clip it is held
    // at the door line-up, and after that it is lined up from its own position.
    CClipInstance* clip = m_pActionClip;
    if (clip) {
        if (clip->currentTime <= 1.4f) {
            moveSpeed = CVector();
            LineUpWithVehicle(kLineUpEnter);
        } else {
            LineUpWithVehicle(kLineUpOwnPosition);
        }
        return;
    }
    CVehicle* vehicle = m_pVehicle;
    kit::Clump* clump = GetClump();
    if (!clump || !vehicle)
        return;
    BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 100.0f);
    // Removes the first sitting clip it finds, in this order, and then stops.
    for (int32_t id : {CLIP_CAR_SIT, CLIP_CAR_LSIT, CLIP_CAR_SITP, CLIP_CAR_SITPLO}) {
        if (CClipInstance* sitting = FindClipAssociation(clump, id)) {
            sitting->blendDelta = -1000.0f;
            break;
        }
    }
    int32_t id;
    // The quick clip is tested before the low body and exists only for left doors; on the right
    // the flag is ignored.
    if (LeftDoor(m_nVehicleDoor))
        id = TestPedFlag(PEDFLAG_F4) ? CLIP_CAR_QJACKED : IsLow(vehicle) ? CLIP_CAR_LJACKEDLHS : CLIP_CAR_JACKEDLHS;
    else
        id = IsLow(vehicle) ? CLIP_CAR_LJACKEDRHS : CLIP_CAR_JACKEDRHS;
    CClipInstance* jacked = StartClip(clump, 0, id);
    m_pActionClip = jacked;
    if (jacked)
        SetClipEndHandler(jacked, PulledOutCB, this);
    LineUpWithVehicle(kLineUpEnter);
}

// ---- on the ground again -----------------------------------------------------------------------

void CPed::QuickJackedCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (ped)
        ped->LandAfterJack(clip, true);
}

void CPed::JackedCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (ped)
        ped->LandAfterJack(clip, false);
}

// Puts the pulled-out ped on the ground beside the vehicle and picks what it does next. Both
// handlers above share it; after a quick jack the ped goes idle at once, while after an ordinary
// one GetUpCB runs last.
void CPed::LandAfterJack(CClipInstance*, bool quick)
{
    CVehicle* vehicle = m_pVehicle;
    // 1. Beside the door the clip ends at.
    flags.usesCollision = true;
    ResumeAnims();
    CVector offset = quick ? sDoorOffsets[kDoorOffsetQuickJacked] : sDoorOffsets[kDoorOffsetJacked];
    if (!quick)
        offset.z += 1.0f;
    const bool right = m_nVehicleDoor == kDoorFrontRight || m_nVehicleDoor == kDoorRearRight;
    // The table holds one side's offset, mirrored in x for the right-hand doors.
    if (right)
        offset.x = -offset.x;
    // The offset is in the ped's own frame, so it is turned by the ped's matrix before being
    // added.
    CVector at = matrix.GetPosition() + Multiply3x3(matrix, offset);
    PutPointOnGroundForPed(at);
    matrix.GetPosition() = at;
    moveSpeed = CVector();
    // 2.
    if (quick && vehicle) {
        const CVector& forward = vehicle->matrix.GetForward();
        // Turns the ped a quarter circle from the vehicle's heading. For a forward of (0, 1) atan2
        // gives 0 and the result is about -1.57, facing the vehicle's right side.
        m_fHeading = m_fWantedHeading = WrapAngleRadians(std::atan2(-forward.x, forward.y) - kPi / 2.0f);
    }
    // 3.
    if (vehicle && !vehicle->IsDoorExitClear(m_nVehicleDoor, &offset))
        MoveToFreeSpotNearVehicle();
    if (quick)
        GoIdle();

    // 4. What it does next.
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD || m_nPedState == PED_ENTER_VEHICLE ||
        m_nPedState == PED_JACK_VEHICLE) {
    } else if (!vehicle) {
        GoIdle();
    } else if (IsPlayer()) {
        // After a quick jack the player is already idle from the call above.
        if (!quick)
            GoIdle();
    } else {
        ReactAfterJack(vehicle, quick);
    }
    // 5.
    if (quick) {
        // SetBeingPulledOut stored idle; changed here, a later return to the stored state sends
        // the ped walking instead of standing.
        if (m_nStoredState == PED_IDLE)
            m_nStoredState = PED_WANDER_PATH;
    } else {
        GetUpCB(nullptr, this);
    }
}

// Checks E7, F0 and G6 in that order and clears the one it acts on, so an earlier flag wins and
// none is used twice. Without a flag, temper against fear decides.
void CPed::ReactAfterJack(CVehicle* vehicle, bool quick)
{
    const CVector& from = vehicle->matrix.GetPosition();
    const CVector2D point(from.x, from.y);
    const bool playerOnMission = GetLinks().IsPlayerOnMission();
    if (TestPedFlag(PEDFLAG_E7)) {
        ClearPedFlag(PEDFLAG_E7);
        if (!quick)
            m_nPedState = PED_NONE;
        SetFleeFromPosition(point, quick ? 14000 : 4000);
        return;
    }
    if (TestPedFlag(PEDFLAG_F0)) {
        ClearPedFlag(PEDFLAG_F0);
        // The mask leaves one of eight values, 0 to 7.
        StartWanderPath(GetRandomNumber() & 7);
        return;
    }
    if (TestPedFlag(PEDFLAG_G6)) {
        ClearPedFlag(PEDFLAG_G6);
        CEntity* target = m_pObjectiveEntity;
        const bool randomBit = (GetRandomNumber() & 1) != 0;
        // Without a target this branch is certain; with one, it is taken half the time and the
        // other half goes to fighting.
        if (!target || !randomBit) {
            CPed* driver = vehicle->m_pDriver;
            // The ped flees if there is nobody to take the car back from, or if that is a player
            // on a mission. Otherwise it sets out to drive the vehicle again.
            if (!driver || driver == this || (driver->IsPlayer() && playerOnMission)) {
                if (!quick)
                    m_nPedState = PED_NONE;
                SetFleeFromPosition(point, quick ? 14000 : 4000);
            } else {
                ClearObjective();
                GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, vehicle);
            }
            if (quick) {
                SetPedFlag(PEDFLAG_D5);
                SpeakComment(kCommentQuickJacked);
            }
        } else if (quick && m_nObjective != OBJ_KILL_PED_ON_FOOT) {
            GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, target);
        }
        return;
    }
    const CPed* driver = vehicle->m_pDriver;
    // The reverse of the fear test in GotInCB: temper must be strictly greater, so equal values
    // flee in both places.
    const bool bold = m_pStats && m_pStats->temper > m_pStats->fear;
    if (bold && m_nCreator != PED_CREATOR_MISSION && vehicle->m_nCreationType != VEHICLE_CREATION_MISSION && driver &&
        driver->IsPlayer() && !playerOnMission) {
        // An even chance between attacking the player and taking the car back.
        if (GetRandomNumber() & 1)
            GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, const_cast<CPed*>(driver));
        else
            GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, vehicle);
        return;
    }
    if (!quick)
        m_nPedState = PED_NONE;
    SetFleeFromPosition(point, 10000);
    SetPedFlag(PEDFLAG_D5);
    if (quick) {
        // Fear of 70 or less gives an even chance of only speaking. At 71 and above, or without
        // stats, the ped always sprints off in panic.
        if (m_pStats && m_pStats->fear < 71 && (GetRandomNumber() & 1) == 0) {
            SpeakComment(kCommentQuickJacked);
        } else {
            m_nGait = GAIT_SPRINT;
            SpeakComment(kCommentPanic);
        }
    }
}

// ---- boats ---------------------------------------------------------------------------------------

void CPed::SetSeekBoat(CVehicle* boat)
{
    // A boat with a driver is never sought, and a ped already seeking one keeps its first boat and
    // its stored state.
    if (!boat || m_nPedState == PED_SEEK_BOAT || boat->m_pDriver)
        return;
    StorePreviousState();
    Watch(m_pObjectiveVehicle, boat);
    Watch(m_pVehicle, boat);
    m_fSeekRadius = 0.5f;
    m_nPedState = PED_SEEK_BOAT;
}

void CPed::SeekBoat()
{
    CVehicle* boat = m_pObjectiveVehicle;
    // Checked on every pass, so the ped turns back if someone else takes the wheel during the
    // walk.
    if (!boat || boat->m_pDriver) {
        ReturnToStoredState();
        return;
    }
    // The seat's x offset cancels: the point lies on the boat's centre line.
    CVector seat = GetSeatPosition(boat, 0);
    seat.x = 0.0f;
    // Turns the seat from boat to world coordinates. For an unrotated boat at (100, 50, 0) and a
    // seat at (0.4, -1, 1), x drops to 0 and the point is (100, 49, 1).
    m_vecSeekPoint = Multiply3x3(boat->matrix, seat) + boat->matrix.GetPosition();
    m_nGait = GAIT_WALK;
    if (Seek()) {
        m_nVehicleDoor = 0;
        // May be refused, which only stops the ped. The state stays at seeking, so the next pass
        // walks and tries again.
        EnterVehicleAtDoor(boat);
    }
}

void CPed::RollDoorCB(CClipInstance*, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    CVehicle* vehicle = ped ? ped->m_pVehicle : nullptr;
    if (!vehicle)
        return;
    vehicle->ProcessOpenDoor(kDoorFrontLeft, IsLow(vehicle) ? CLIP_CAR_ROLLDOORLO : CLIP_CAR_ROLLDOOR, 1.0f);
    // Frees the front left door for other peds; until then the request checks see it as in use.
    vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~DoorBit(kDoorFrontLeft));
    if (CCar* car = AsCar(vehicle)) {
        // As in DoorClosedCB, only a swinging door is recorded as closed.
        if (car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT) == kDoorSwinging)
            car->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, kDoorClosed);
    }
}
