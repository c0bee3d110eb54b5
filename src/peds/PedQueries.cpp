// Ped queries, seating and the radio choice: the small operations that much of the ped code and
// other rooms call.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;

// The vehicle model's stored seat positions.
constexpr int32_t kBoatFrontSeat = 0;
constexpr int32_t kFrontSeat = 2;
constexpr int32_t kBackSeat = 3;

constexpr int32_t kWarpSeats = 4;          // the passenger seats a warp looks at
constexpr int32_t kEngineStartEvent = 16;  // the audio event of an engine switched on
constexpr uint32_t kPassengerWaitCheck = 1000;
constexpr int32_t kUserMusicStation = 9;

// The clips during which a seated ped is lined up with the door rather than put in its seat.
constexpr int32_t kGetInClips[] = {
    CLIP_CAR_GETIN_LHS,   CLIP_CAR_GETINL_LHS,   CLIP_CAR_CLOSEDOOR_LHS, CLIP_CAR_CLOSEDOORL_LHS,
    CLIP_CAR_SHUFFLE_RHS, CLIP_CAR_LSHUFFLE_RHS, CLIP_COACH_INL,         CLIP_COACH_INR,
    CLIP_VAN_GETINL,      CLIP_VAN_CLOSEL,       CLIP_VAN_GETIN,         CLIP_VAN_CLOSE,
};

// The radio taste rows: four stations each, and the ped models whose drivers have the taste; row 0
// is every model not listed.
constexpr int32_t kTasteStations[10][4] = {
    {2, 3, 5, 6}, {0, 1, 4, 7}, {3, 5, 6, 7}, {0, 3, 4, 6}, {0, 3, 6, 7},
    {2, 3, 4, 7}, {0, 3, 4, 7}, {0, 2, 4, 7}, {1, 4, 7, 8}, {0, 4, 5, 7},
};
struct CTasteModels
{
    int32_t row;
    int32_t models[9];
    int32_t count;
};
// Each count must equal the number of models written in its row, because the unused places are 0
// and would otherwise match model 0. No model stands in two rows, so the order of the rows does
// not matter.
constexpr CTasteModels kTasteModels[] = {
    {1, {10, 11, 55, 56, 73, 74}, 6},
    {2, {39, 44, 52, 64, 82}, 5},
    {3, {7, 36, 40, 57, 65, 66, 68, 71}, 8},
    {4, {12, 13, 16, 17, 46, 48, 61, 78}, 8},
    {5, {14, 15, 20, 21, 25, 63, 67, 72}, 8},
    {6, {32, 50, 76, 81}, 4},
    {7, {43, 54, 79}, 3},
    {8, {45, 47, 49, 51, 59, 60, 62, 77, 80}, 9},
    {9, {8, 9, 30, 35, 37, 38, 53, 58, 70}, 9},
};

// The heading of a matrix's forward axis.
float HeadingOfMatrix(const CMatrix& m)
{
    // Zero points along +y and the angle grows counter-clockwise: a forward axis of (-1, 0) gives
    // atan2(1, 0), a quarter turn.
    return std::atan2(-m.GetForward().x, m.GetForward().y);
}

// The matrix turned by `angle` about its own up axis (counter-clockwise seen from above).
void TurnAboutUp(CMatrix& m, float angle)
{
    // Both axes are copied first because each new one is built from both old ones. The up axis and
    // the position stay as they are.
    const CVector right = m.GetRight();
    const CVector forward = m.GetForward();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.GetRight() = right * c + forward * s;
    m.GetForward() = forward * c - right * s;
}

// One time in 16 (with the player's music to play).
bool DrawsUserMusic()
{
    // The random number is drawn only when there is user music, so without it the random sequence
    // does not advance here.
    return CPed::GetLinks().HasUserMusic() && (GetRandomNumber() & 15) == 0;
}

}  // namespace

bool CPed::IsPointerValid(const CPed* ped)
{
    const auto* pool = CPools::GetPedPool();
    // The address is checked against the pool before it is turned into a slot, and the ped's own
    // field is read only once the slot is known to be in use.
    if (!ped || !pool || !pool->Holds(ped))
        return false;
    const int32_t slot = pool->GetIndex(ped);
    if (pool->IsFreeSlot(slot))
        return false;
    // A used slot is not enough: the ped must also have an entry in its entryInfo list. The
    // player's ped is accepted without one.
    return ped->entryInfo.first != nullptr || ped == static_cast<const CPed*>(GetPlayerPed());
}

bool CPed::IsWayAheadClear() const
{
    const CVector& at = matrix.GetPosition();
    // One unit ahead at the same height, by the same convention as HeadingOfMatrix: heading 0
    // looks along +y, a quarter turn along -x.
    const CVector ahead(at.x - std::sin(m_fHeading), at.y + std::cos(m_fHeading), at.z);
    return CWorld::IsLineClear(at, ahead, true, false, false, true, false, false, false);
}

void CPed::PlaceInVehicleSeat()
{
    if (!m_pVehicle)
        return;
    const CWorldLinks& world = CWorld::GetLinks();
    // The hook may be unset, so it is tested before it is called. During a replay the ped is left
    // where it is.
    if (world.isReplayPlaying && world.isReplayPlaying())
        return;

    // Still getting in: at the door, along the clip.
    if (TestPedFlag(PEDFLAG_C3)) {
        if (kit::Clump* clump = GetClump()) {
            for (int32_t id : kGetInClips) {
                if (FindClipAssociation(clump, id)) {
                    LineUpWithVehicle(kLineUpEnter);
                    // Clearing the flag makes the line-up happen once for each time it is set; the
                    // next call goes on to the seat. When none of the clips is found the flag
                    // stays set and the ped is seated at once.
                    ClearPedFlag(PEDFLAG_C3);
                    return;
                }
            }
        }
    }

    const CVehicle* vehicle = m_pVehicle;
    const CVector front = GetSeatPosition(vehicle, vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT ? kBoatFrontSeat : kFrontSeat);
    const CVector back = GetSeatPosition(vehicle, kBackSeat);
    const bool driver = vehicle->m_pDriver == this;
    int32_t seat = -1;  // a passenger's seat
    // Stays at -1 for the driver and for a ped found in no passenger seat.
    for (int32_t i = 0; i < CVehicle::kPassengerSeats && !driver && seat < 0; i++)
        if (vehicle->m_apPassengers[i] == this)
            seat = i;
    CVector offset;
    if (driver) {
        // The stored front seat is the passenger's, so the driver's is its mirror image: (0.5,
        // 0.2, 0.1) becomes (-0.5, 0.2, 0.1). Boats and bikes use the stored position unchanged.
        const bool unmirrored = vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT || vehicle->m_nVehicleKind == VEHICLE_KIND_BIKE;
        offset = unmirrored ? front : CVector(-front.x, front.y, front.z);
    } else if (seat == 1) {
        offset = CVector(-back.x, back.y, back.z);
    } else if (seat == 2) {
        offset = back;
    } else {
        // Passenger seat 0 takes this case, and so does a ped that is neither the driver nor in
        // seat 1 or 2.
        offset = front;
    }

    matrix.CopyOnlyMatrix(vehicle->matrix);
    // The offset is in the vehicle's axes, so it is rotated before being added to the position
    // just copied from the vehicle.
    matrix.GetPosition() += Multiply3x3(vehicle->matrix, offset);
    m_fHeading = HeadingOfMatrix(vehicle->matrix);
    if (vehicle->m_bHandlingFlag20 && (seat == 1 || seat == 2)) {
        // The van's rear passengers sit along its sides.
        const float turn = seat == 1 ? -kPi / 2.0f : kPi / 2.0f;
        m_fHeading += turn;
        // The matrix is turned by the same angle as the heading, as the two must agree.
        TurnAboutUp(matrix, turn);
    }
}

void CPed::WarpIntoVehicle(CVehicle* vehicle)
{
    if (!vehicle)
        return;
    // 1.
    m_bInVehicle = 1;
    Watch(m_pVehicle, vehicle);
    Watch(m_pObjectiveVehicle, vehicle);
    m_nPedState = PED_DRIVING;
    flags.usesCollision = false;
    ClearPedFlag(PEDFLAG_B3);
    SetPedFlag(PEDFLAG_I2);

    // 2. The seat.
    if (m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER) {
        vehicle->SetDriver(this);
    } else if (m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) {
        int32_t seat = 0;
        // Takes the lowest empty seat: with seats 0 and 1 filled the ped gets seat 2.
        while (seat < kWarpSeats && vehicle->m_apPassengers[seat])
            seat++;
        if (seat == kWarpSeats)
            return;  // full: seated in no seat
        vehicle->m_apPassengers[seat] = this;
        WatchPointer(reinterpret_cast<CEntity**>(&vehicle->m_apPassengers[seat]));
        // Counted as every passenger is, so that the vehicle's free seats are told right.
        vehicle->m_nPassengerCount++;
    } else {
        // Any other objective names no seat, so the steps below are not run.
        return;
    }

    // 3.
    if (IsPlayer()) {
        vehicle->status = STATUS_PLAYER;
        sLinks.NotePlayerEnteredVehicle();
        CTraffic::KeepVehicle(vehicle);
    } else {
        vehicle->status = STATUS_PHYSICS;
    }

    // 4.
    CWorld::RemoveEntity(this);
    // The ped is taken out of the world before the move and added again after it, so that it is
    // listed by its new position. This is the vehicle's centre; PlaceInVehicleSeat works out the
    // seat itself.
    const CVector& at = vehicle->matrix.GetPosition();
    matrix.GetPosition() = at;
    CWorld::AddEntity(this);

    // 5.
    if (vehicle->m_bAmbulanceOnDuty) {
        // The flag is cleared together with the count, so one vehicle lowers the count only once
        // however often it is entered.
        vehicle->m_bAmbulanceOnDuty = false;
        CTraffic::ambulancesOnDuty--;
    }
    if (vehicle->m_bFireTruckOnDuty) {
        vehicle->m_bFireTruckOnDuty = false;
        CTraffic::fireEnginesOnDuty--;
    }
    if (!vehicle->m_bEngineOn) {
        vehicle->m_bEngineOn = true;
        sLinks.QueueAudioEvent(vehicle->audioEntity, kEngineStartEvent, 1.0f);
    }

    // 6. The sitting clip; the player keeps the Uzi out for shooting from the car.
    kit::Clump* clump = GetClump();
    // Read before SetCurrentWeapon can change the slot, since the type is needed below both as the
    // weapon to return to and to find the model to remove.
    const int32_t current = m_aWeapons[m_nCurrentWeaponSlot].type;
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        if (clump)
            m_pActionClip = BlendInClip(clump, 0, CLIP_DRIVE_BOAT, 100.0f);
        RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(current)->modelId);
    } else {
        const CWeapon& uzi = m_aWeapons[WEAPONTYPE_UZI];
        if (IsPlayer() && HoldsWeapon(WEAPONTYPE_UZI) && uzi.ammoTotal > 0) {
            // A weapon already pending is kept, so that the Uzi or another temporary choice does
            // not overwrite the one to go back to.
            if (m_nPendingWeapon == kNoWeapon)
                m_nPendingWeapon = current;
            SetCurrentWeapon(WEAPONTYPE_UZI);
        } else {
            RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(current)->modelId);
        }
        if (clump)
            m_pActionClip = BlendInClip(clump, 0, vehicle->m_bHandlingFlag80 ? CLIP_CAR_LSIT : CLIP_CAR_SIT, 100.0f);
    }

    // 7.
    PauseAnims();
    if (vehicle->m_bPassengersAnySeat)
        ClearPedFlag(PEDFLAG_C2);
    // With this set, the next PlaceInVehicleSeat looks for a getting-in clip first and seats the
    // ped directly if there is none.
    SetPedFlag(PEDFLAG_C3);
}

bool CPed::IsDoneWaitingForPassengers()
{
    // A ped that is not driving gets false as well, so false does not always mean that a passenger
    // is on the way.
    if (m_nPedState != PED_DRIVING || CTimer::timeInMilliseconds <= m_nLookTimer)
        return false;
    for (int32_t i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        const CPed* friendPed = m_apNearbyPeds[i];
        if (friendPed && friendPed->m_nPedType == m_nPedType &&
            friendPed->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER &&
            friendPed->m_pObjectiveVehicle == m_pObjectiveVehicle) {
            // One match is enough to wait on. At time 20000 the timer becomes 21000, and calls up
            // to and including 21000 return false without scanning the peds again.
            m_nLookTimer = CTimer::timeInMilliseconds + kPassengerWaitCheck;
            return false;
        }
    }
    return true;
}

int32_t CPed::GetRadioTasteRow(int32_t model)
{
    for (const CTasteModels& taste : kTasteModels)
        for (int32_t i = 0; i < taste.count; i++)
            if (taste.models[i] == model)
                return taste.row;
    return 0;
}

void CPed::ChooseRadioStation()
{
    if (IsPlayer() || !m_pVehicle || m_pVehicle->m_pDriver != this)
        return;
    const int32_t* stations = kTasteStations[GetRadioTasteRow(modelIndex)];
    if (DrawsUserMusic()) {
        m_pVehicle->m_nRadioStation = kUserMusicStation;
        return;
    }
    // A station that already suits the driver is kept. Station 9 is in no taste row, so a vehicle
    // left on user music always gets a new choice.
    for (int32_t i = 0; i < 4; i++)
        if (m_pVehicle->m_nRadioStation == stations[i])
            return;
    // User music has a second draw here, so with a station outside the row its total chance is
    // 1/16 + 15/16 x 1/16, about 12 percent. Otherwise the low two bits pick one of the row's four
    // stations.
    m_pVehicle->m_nRadioStation =
        static_cast<uint8_t>(DrawsUserMusic() ? kUserMusicStation : stations[GetRandomNumber() & 3]);
}
