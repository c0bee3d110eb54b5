#include "peds/ClipCallbackTable.h"

#include "peds/Ped.h"

const ClipCallback ClipCallbackTable[kClipCallbackCount] = {
    nullptr,                // 0 none
    &CPed::GetUpCB,         // 1
    nullptr,                // 2 the state-38 step
    &CPed::EvadeClipCB,     // 3
    &CPed::DyingClipCB,     // 4
    nullptr,                // 5 the end of an ambient action
    &CPed::JumpLaunchCB,    // 6
    &CPed::JumpBlockedCB,   // 7
    nullptr,                // 8 got in
    nullptr,                // 9 door opened
    nullptr,                // 10 occupant pulled out
    nullptr,                // 11 door closed
    nullptr,                // 12 seated
    &CPed::LeaveVehicleCB,  // 13
    nullptr,                // 14 door aligned
    nullptr,                // 15 pulled out
    nullptr,                // 16 got out
    nullptr,                // 17 boarded a train
    nullptr,                // 18 left a train
    nullptr,                // 19 an attack clip
    nullptr,                // 20 a fight move
    nullptr,                // 21 picking up a phone
    nullptr,                // 22 putting a phone down
    &CPed::RollDoorCB,      // 23
    &CPed::JumpLandEndCB,   // 24
    &CPed::JumpLandedCB,    // 25
    &CPed::OnWeaponClipEvent,  // 26
    &CPed::ResetTurnRateCB,  // 27
    nullptr,                // 28 quick-jacked
    nullptr,                // 29 jacked
};
