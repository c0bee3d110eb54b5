/*
 * Numbers the clip end handlers so that a playing clip's handler can be kept as an integer and
 * found again. The table's index is the number, and both lookups work on that one array. A handler
 * listed here comes back unchanged from a trip through both, while an unlisted one is stored as 0
 * and comes back as null.
 */
#include "peds/ClipCallbackTable.h"

#include "gameplay/PayPhones.h"
#include "peds/Ped.h"

// Stored numbers are positions in this list, so moving an entry makes replays already recorded
// resolve to another handler.
const ClipCallback ClipCallbackTable[kClipCallbackCount] = {
    nullptr,                // 0 none
    &CPed::GetUpCB,         // 1
    &CPed::State38CB,       // 2
    &CPed::EvadeClipCB,     // 3
    &CPed::DyingClipCB,     // 4
    &CPed::AmbientActionEndCB,  // 5
    &CPed::JumpLaunchCB,    // 6
    &CPed::JumpBlockedCB,   // 7
    &CPed::GotInCB,         // 8
    &CPed::DoorOpenedCB,    // 9
    &CPed::OccupantPulledOutCB,  // 10
    &CPed::DoorClosedCB,    // 11
    &CPed::SeatInVehicleCB,  // 12
    &CPed::LeaveVehicleCB,  // 13
    &CPed::DoorAlignedCB,   // 14
    &CPed::PulledOutCB,     // 15
    &CPed::GotOutCB,        // 16
    &CPed::BoardedTrainCB,  // 17
    &CPed::LeftTrainCB,     // 18
    &CPed::AttackClipCB,   // 19 an attack clip
    &CPed::FightMoveClipCB,  // 20 a fight move
    &CPayPhones::PhonePickUpCB,   // 21 picking up a phone
    &CPayPhones::PhonePutDownCB,  // 22 putting a phone down
    &CPed::RollDoorCB,      // 23
    &CPed::JumpLandEndCB,   // 24
    &CPed::JumpLandedCB,    // 25
    &CPed::OnWeaponClipEvent,  // 26
    &CPed::ResetTurnRateCB,  // 27
    &CPed::QuickJackedCB,   // 28
    &CPed::JackedCB,        // 29
};

ClipCallback GetClipCallback(int32_t number)
{
    return number >= 0 && number < kClipCallbackCount ? ClipCallbackTable[number] : nullptr;
}

int32_t GetClipCallbackNumber(ClipCallback callback)
{
    if (!callback)
        return 0;
    // Starts past the null slot; a handler listed twice would get its lower number.
    for (int32_t number = 1; number < kClipCallbackCount; number++) {
        if (ClipCallbackTable[number] == callback)
            return number;
    }
    return 0;
}
