// The player commands: the player's ped made and moved, its state, money, health, armour, wanted
// level, weapons and controls tested and changed, and the pads read. A player operand is a player
// record's number; a number outside 0..3 or a record without a ped makes a condition false, a
// handle result -1 and a value result 0, changes nothing and is traced, its operands read all the
// same. Commands that speak of position or heading use the player's vehicle while the ped sits in
// one.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "audio/GameAudio.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "gameplay/Restart.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelStreamer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/ScriptArgs.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

using script::FacePoint;
using script::FaceHeading;
using script::FloatArg;
using script::HeadingDegrees;
using script::PlaceEntity;
using script::SeatedVehicle;
using script::IntArg;
using script::SetFloatArg;
using script::SetIntArg;

namespace {

// Runs player commands by number. ProcessPlayerCommand looks up how many operands a command has
// and how it answers a refusal, reads them, and finds the player and its ped. Commands that match
// a character command are then passed to RunPedCommand with that ped; the rest are handled in its
// own switch. Commands without a leading player operand go to ProcessPlayerWideCommand before
// anything is read, and there each case collects its own operands and works on the focus player, a
// pad or global state. The pad reader and the warp out of a vehicle are shared with the character
// commands.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kTaxiModels[] = {110, 128, 148};
// How many script passes go by before control returns, when SET_PLAYER_CONTROL delays it.
constexpr uint8_t kPlayerControlPasses = 50;
constexpr float kFireRescueRadius = 3.0f;
// The player commands that are character commands on the player's ped, and those commands.
constexpr std::pair<int32_t, int32_t> kCharForms[] = {
    {84, 160}, {85, 161},
    {220, 219}, {222, 221}, {275, 276}, {368, 370}, {369, 371}, {376, 377}, {378, 379},
    {387, 388}, {447, 446}, {528, 526}, {549, 550}, {558, 556}, {560, 559}, {570, 571},
    {582, 581}, {658, 657}, {727, 728}, {735, 736}, {822, 823}, {862, 863}, {873, 874},
    {961, 960}, {1049, 1050}, {1090, 1096}, {1091, 1097}, {1098, 1099}, {1135, 1136}, {1150, 1146},
};

// The pad of a pad operand, null (traced) outside 0..1.
CPad* PadOfOperand(const CScriptThread& thread, int32_t pad)
{
    // Callers must expect null: the state readers then report 0 or false, and the shaking and
    // disabling commands do nothing.
    if (pad < 0 || pad >= CPad::NUM_PADS) {
        thread.Refuse("a pad outside 0..1");
        return nullptr;
    }
    return CPad::ForIndex(pad);
}

// While the hold flag is set, these keys going down count as pad 0's Start.
constexpr int32_t kHoldKeys[] = {KEY_RETURN, ' ', KEY_NUM_ENTER};

// True only in the update where a key goes from up to down, so holding the key does not repeat it.
bool HoldKeyJustDown()
{
    for (int32_t key : kHoldKeys) {
        if (CPad::keyboardNew.Get(key) != 0 && CPad::keyboardOld.Get(key) == 0)
            return true;
    }
    return false;
}

}  // namespace

// ---- shared with the character commands -----------------------------------------------------------

int16_t CTheScripts::GetPadButtonState(const CPad& pad, int32_t button)
{
    const CPadState& s = pad.NewState;
    // The order is the scripts' button numbering, so entries must not be moved: 0..3 are the stick
    // axes, 12 is Start and 19 the right stick's press.
    const int16_t buttons[] = {s.LeftStickX,     s.LeftStickY,     s.RightStickX,    s.RightStickY,  s.LeftShoulder1,
                               s.LeftShoulder2,  s.RightShoulder1, s.RightShoulder2, s.DPadUp,       s.DPadDown,
                               s.DPadLeft,       s.DPadRight,      s.Start,          s.Select,       s.FaceButton1,
                               s.FaceButton2,    s.FaceButton3,    s.FaceButton4,    s.LeftStickPress, s.RightStickPress};
    // Numbers outside 0..19 read as not pressed, without being traced.
    if (button < 0 || button >= static_cast<int32_t>(std::size(buttons)))
        return 0;
    return buttons[button];
}

// Takes the ped out of any vehicle, puts it back in its idle state on foot and moves it to the
// point. A ped already on foot skips the vehicle part and gets the rest. The form chooses between
// the small differences of the player's and the characters' commands.
void script::WarpPedFromVehicleToPoint(CPed* ped, float x, float y, float z, WarpForm form)
{
    z = GroundZ(x, y, z);
    // The vehicle is fetched and dealt with before the ped's own link to it is cleared below.
    if (CVehicle* vehicle = SeatedVehicle(ped)) {
        if (form == WarpForm::Character) {
            // The character form brings the vehicle to rest, apart from a minute downward speed.
            // The player form leaves the vehicle's motion alone.
            vehicle->moveSpeed = CVector(0.0f, 0.0f, -0.00001f);
            vehicle->turnSpeed = CVector();
        }
        if (vehicle->m_bPassengersAnySeat)
            ped->SetPedFlag(PEDFLAG_C2);
        // A vehicle that loses its driver is marked abandoned and its cruise speed set to 0, so it
        // does not drive on by itself. Losing a passenger leaves its status and speed unchanged.
        if (vehicle->m_pDriver == ped) {
            vehicle->RemoveDriver();
            vehicle->status = STATUS_ABANDONED;
            vehicle->m_autoDriver.m_nCruiseSpeed = 0;
        } else {
            vehicle->RemovePassenger(ped);
        }
    }
    ped->m_bInVehicle = 0;
    ped->m_pVehicle = nullptr;
    ped->m_nPedState = PED_IDLE;
    if (form == WarpForm::Character)
        ped->m_nStoredState = PED_NONE;
    // The ped must be solid and without speed of its own when it arrives, whatever it had in the
    // vehicle.
    ped->flags.usesCollision = true;
    ped->moveSpeed = CVector();
    // The model of the weapon in the current slot is put back in the ped's hand; a type without a
    // weapon record adds none.
    if (const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type))
        ped->AddWeaponModel(info->modelId);
    ped->m_nGait = GAIT_NONE;
    if (kit::Clump* clump = ped->GetClump())
        BlendInClip(clump, ped->m_nClipGroup, CLIP_IDLE_STANCE, 100.0f);
    ped->ResumeAnims();
    if (form == WarpForm::Player && ped->IsPlayer())
        CGameAudio::NotePlayerLeftVehicle();
    // The ped's position is its centre, so the height of the centre is added to the ground: 10 and
    // 1 give 11.
    const CVector point(x, y, z + ped->GetCentreHeight());
    ped->MoveTo(point.x, point.y, point.z);
    CTheScripts::ClearSpaceForMissionEntity(point, ped);
}

// ---- the commands ---------------------------------------------------------------------------------

namespace {

// How a command reads its operands and answers when its player is refused.
enum class Answer : uint8_t
{
    Nothing,    // no result: nothing happens
    Condition,  // false
    Handle,     // -1
    Value,      // 0
};

}  // namespace

// Answers 0 for a command it handled or refused and -1 for one outside the family. A new command
// needs an entry in the count table, and then either a pair in kCharForms or a case in the second
// switch.
int8_t CScriptThread::ProcessPlayerCommand(int32_t command)
{
    // The operand counts: the player first, then the command's own. Commands not of this family
    // answer -1 here.
    int16_t operands = 0;
    // Set only for commands that store values, so that a refusal knows how many slots to fill.
    int16_t results = 0;
    Answer answer = Answer::Nothing;
    switch (command) {
    case 84: operands = 1, results = 3, answer = Answer::Value; break;
    case 85: case 298: case 447: operands = 4; break;
    case 220: case 222: case 266: case 271: case 376: case 387: case 570: case 727: case 1090:
    case 1111: case 1112: operands = 2, answer = Answer::Condition; break;
    case 224: case 279: case 289: case 290: case 304: case 577: case 598: case 671: case 734: case 735: case 1006:
    case 1091: case 1095: case 1098: case 1110: case 1150: operands = 1, answer = Answer::Condition; break;
    case 265: case 269: case 270: case 369: case 436: case 440: case 503: case 528: case 546: case 558: case 582:
    case 658: case 816: case 817: case 822: case 862: case 873: case 959: case 1043: case 1044: case 1086:
        operands = 2; break;
    case 267: case 368: case 448: case 549: case 1135: operands = 1, results = 1, answer = Answer::Value; break;
    case 501: case 961: operands = 1, results = 1, answer = Answer::Handle; break;
    case 272: case 560: case 802: case 829: case 1007: operands = 1; break;
    case 275: case 378: case 433: operands = 3; break;
    case 1049: operands = 2, results = 1, answer = Answer::Value; break;
    case 1134: operands = 6; break;
    case 268: operands = 5; break;
    case 83: case 225: case 226: case 347: case 496: case 545: case 597: case 666: case 700: case 749: case 967:
    case 993: case 1033: case 1106:
        // Passed on before CollectArguments, because these commands have operand layouts of their
        // own and must work even when no player has a ped, as when the first one is created.
        return ProcessPlayerWideCommand(command);
    default:
        return -1;
    }

    CollectArguments(operands);
    // IS_PLAYER_IN_ZONE's zone name follows the player.
    char zoneName[9] = {};
    if (command == 289) {
        // The name is read before the fault and player tests, so the script has moved past it even
        // when the player is refused. The ninth byte stays zero and ends a name that fills all
        // eight.
        char text[8];
        ReadTextOperand(text);
        std::memcpy(zoneName, text, sizeof(text));
    }
    if (mFaulted)
        return 0;
    CPlayerState* player = script::PlayerOfOperand(*this, IntArg(0));
    if (player == nullptr) {
        if (answer == Answer::Condition) {
            UpdateCompareFlag(false);
        } else if (results != 0) {
            // The script's variables get a definite value even on refusal: command 84 stores three
            // zeros, and 501 stores a single -1.
            for (int i = 0; i < results; i++)
                SetIntArg(i, answer == Answer::Handle ? -1 : 0);
            StoreResults(results);
        }
        return 0;
    }
    // Not null from here on, since a record without a ped has been refused above.
    CPlayerPed* ped = player->ped;
    CVehicle* vehicle = SeatedVehicle(ped);
    // The commands that do to the player's ped what a character command does to its ped.
    for (const auto& [own, same] : kCharForms) {
        // Command 84, for example, runs as character command 160. The operands are already
        // collected, and the ped is passed directly because slot 0 holds a player number and not a
        // ped handle.
        if (own == command) {
            char noName[9] = {};
            return RunPedCommand(same, ped, noName);
        }
    }

    switch (command) {
    case 224:  // IS_PLAYER_IN_ANY_CAR
        UpdateCompareFlag(vehicle != nullptr);
        return 0;
    case 265:  // ADD_SCORE
        player->AddMoney(IntArg(1));
        return 0;
    case 266:  // IS_SCORE_GREATER
        // Strictly greater: a score of 500 is not greater than 500. The wanted level test below
        // works the same way.
        UpdateCompareFlag(player->money > IntArg(1));
        return 0;
    case 267:  // STORE_SCORE
        SetIntArg(0, player->money);
        StoreResults(1);
        return 0;
    case 269:  // ALTER_WANTED_LEVEL
        ped->SetWantedLevel(IntArg(1));
        return 0;
    case 270:  // ALTER_WANTED_LEVEL_NO_DROP
        ped->SetWantedLevelNoDrop(IntArg(1));
        return 0;
    case 271:  // IS_WANTED_LEVEL_GREATER
        UpdateCompareFlag(ped->m_Wanted.level > IntArg(1));
        return 0;
    case 272:  // CLEAR_WANTED_LEVEL
        ped->SetWantedLevel(0);
        return 0;
    case 279:  // IS_PLAYER_WASTED
        UpdateCompareFlag(player->gameState == PLAYERSTATE_WASTED);
        return 0;
    case 289: {  // IS_PLAYER_IN_ZONE
        // A name that matches no zone is traced and answers false.
        const CZone* zone = CZoneSet::GetZone(CZoneSet::FindByName(zoneName));
        if (zone == nullptr)
            Refuse("IS_PLAYER_IN_ZONE of a zone no zone is named");
        CVector at;
        UpdateCompareFlag(zone != nullptr && CZoneSet::Contains(player->GetPos(at), zone));
        return 0;
    }
    case 290:  // IS_PLAYER_PRESSING_HORN
        // The horn is read from pad 0 whichever player is named, and counts only while the ped is
        // in the driving state.
        UpdateCompareFlag(ped->m_nPedState == PED_DRIVING && CPad::ForIndex(0)->GetHorn());
        return 0;
    case 298:  // WARP_PLAYER_FROM_CAR_TO_COORD
        script::WarpPedFromVehicleToPoint(ped, FloatArg(1), FloatArg(2), FloatArg(3));
        return 0;
    case 304:  // IS_PLAYER_BUSTED
        UpdateCompareFlag(player->gameState == PLAYERSTATE_BUSTED);
        return 0;
    case 433:  // GIVE_WEAPON_TO_PLAYER
        ped->GiveWeapon(IntArg(1), IntArg(2));
        return 0;
    case 436:  // SET_PLAYER_CONTROL
        if (IntArg(1) != 0) {
            // After the hold flag or at the first time, the script's passes count the control back.
            if (CTheScripts::holdFlag || CTheScripts::firstTimePlayerControl) {
                // Control is not handed back here: the countdown is started and the script passes
                // finish the job. The first-time counter goes down by one for each delayed return
                // and stops at zero.
                CTheScripts::playerControlCountdown = kPlayerControlPasses;
                if (CTheScripts::firstTimePlayerControl)
                    CTheScripts::firstTimePlayerControl--;
            } else {
                player->SetSafeMode(false);
            }
        } else {
            player->SetSafeMode(true);
            // A thread with this name also stops the ped dead and blends it into its idle stance;
            // for other threads the ped keeps its speed when control is taken.
            if (std::strncmp(name, "camera", kNameSize) == 0) {
                ped->moveSpeed = CVector();
                ped->turnSpeed = CVector();
                if (kit::Clump* clump = ped->GetClump())
                    BlendInClip(clump, ped->m_nClipGroup, CLIP_IDLE_STANCE, 1000.0f);
            }
        }
        return 0;
    case 440:  // SET_CURRENT_PLAYER_WEAPON
        // Without a slot holding that type the current weapon stays.
        if (ped->GetWeaponSlot(IntArg(1)) >= 0)
            ped->SetCurrentWeapon(IntArg(1));
        else
            Refuse("SET_CURRENT_PLAYER_WEAPON of a weapon the player does not hold");
        return 0;
    case 448:  // STORE_WANTED_LEVEL
        SetIntArg(0, ped->m_Wanted.level);
        StoreResults(1);
        return 0;
    case 501:  // GET_PLAYER_CHAR
        // The result is a ped handle for the character commands, not the player's number.
        SetIntArg(0, static_cast<int32_t>(CPools::GetPedHandle(ped)));
        StoreResults(1);
        return 0;
    case 503:    // SET_POLICE_IGNORE_PLAYER
    case 959: {  // SET_POLICE_IGNORE_PLAYER_SAFE_BIT
        // The two commands hold separate bits, so clearing one does not end the ignoring that the
        // other asked for.
        const uint8_t bit = command == 503 ? CWantedLevel::kPoliceIgnoreByScript : CWantedLevel::kPoliceIgnoreSafeMode;
        if (IntArg(1) != 0) {
            ped->m_Wanted.flags |= bit;
            // Done only when the ignoring starts; ending it just clears the bit.
            CWorld::HaltFlaggedVehicles();
        } else {
            ped->m_Wanted.flags &= static_cast<uint8_t>(~bit);
        }
        return 0;
    }
    case 546:  // SET_PLAYER_HEALTH
        // The value is set as given, with no limit applied here.
        ped->m_fHealth = static_cast<float>(IntArg(1));
        return 0;
    case 577:  // IS_PLAYER_IN_REMOTE_MODE
        UpdateCompareFlag(player->IsInRemoteMode());
        return 0;
    case 598:  // IS_PLAYER_PLAYING
        UpdateCompareFlag(player->gameState == PLAYERSTATE_PLAYING);
        return 0;
    case 671:  // IS_PLAYER_STOPPED
        UpdateCompareFlag(CTheScripts::IsPlayerStopped(*player));
        return 0;
    case 734:  // IS_PLAYER_IN_TAXI
        // A player on foot is answered before the model is looked at, so a null vehicle is never
        // read.
        UpdateCompareFlag(vehicle != nullptr &&
                          std::find(std::begin(kTaxiModels), std::end(kTaxiModels), vehicle->modelIndex) !=
                              std::end(kTaxiModels));
        return 0;
    case 802:  // EXPLODE_PLAYER_HEAD
        // No head is blown off yet: the ped dies as one shot from the front.
        ped->SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
        return 0;
    case 816:  // SET_PLAYER_NEVER_GETS_TIRED
        // Only the low byte is kept, so a switch operand should be 0 or 1; 256 would read as off.
        // The other byte switches below behave alike.
        player->unlimitedSprint = static_cast<uint8_t>(IntArg(1));
        return 0;
    case 817:  // SET_PLAYER_FAST_RELOAD
        player->fastReload = static_cast<uint8_t>(IntArg(1));
        return 0;
    case 829: {  // SAVE_PLAYER_FROM_FIRES
        CVector at;
        player->GetPos(at);
        // Puts out fires within 3 units of the player's position.
        CFires::ExtinguishPoint(at.x, at.y, at.z, kFireRescueRadius);
        return 0;
    }
    case 1006:  // CAN_PLAYER_START_MISSION
        UpdateCompareFlag(ped->IsInControl());
        return 0;
    case 1007:  // MAKE_PLAYER_SAFE_FOR_CUTSCENE
        // Each reason for disabling the pad has its own bit: this one for cutscenes, others for
        // the script and the camera. Adding it with an or leaves the rest in force.
        CPad::ForIndex(0)->DisabledFlags |= CPad::DISABLED_CUTSCENE;
        player->SetSafeMode(true);
        return 0;
    case 1043:  // SET_FREE_ARREST
        player->keepWeaponsAfterArrest = static_cast<uint8_t>(IntArg(1));
        return 0;
    case 1044:  // SET_FREE_HEALTH_CARE
        player->keepWeaponsAfterDeath = static_cast<uint8_t>(IntArg(1));
        return 0;
    case 1086:  // SET_PLAYER_COMPANION
        // Zero is a valid companion; only negative numbers clear the record, which then holds -1.
        // Both timers are absolute times: set at 60000 ms, they read 63000 and 61000.
        if (IntArg(1) >= 0) {
            player->companion = IntArg(1);
            player->companionValue = 1000;
            player->companionTimer1 = CTimer::timeInMilliseconds + 3000;
            player->companionTimer2 = CTimer::timeInMilliseconds + 1000;
        } else {
            player->companion = -1;
            player->companionValue = 0;
            player->companionTimer1 = 0;
            player->companionTimer2 = 0;
        }
        return 0;
    case 1095:  // IS_PLAYER_LIFTING_A_PHONE
        UpdateCompareFlag(ped->m_nPedState == PED_USE_PHONE);
        return 0;
    case 1110:  // IS_PLAYER_TARGETTING_ANY_CHAR
        UpdateCompareFlag(ped->m_pAimTarget != nullptr && ped->m_pAimTarget->type == ENTITY_TYPE_PED);
        return 0;
    case 1111: {  // IS_PLAYER_TARGETTING_CHAR
        const CPed* other = script::PedOfOperand(*this, IntArg(1));
        // The null test is needed because a player who aims at nothing has a null target, which
        // would otherwise equal a missing ped and answer true. The object test below guards
        // against the same thing.
        UpdateCompareFlag(other != nullptr && ped->m_pAimTarget == other);
        return 0;
    }
    case 1112: {  // IS_PLAYER_TARGETTING_OBJECT
        const CObject* object = script::ObjectOfOperand(*this, IntArg(1));
        UpdateCompareFlag(object != nullptr && ped->m_pAimTarget == object);
        return 0;
    }
    case 268:     // GIVE_REMOTE_CONTROLLED_CAR_TO_PLAYER
    case 1134: {  // GIVE_REMOTE_CONTROLLED_MODEL_TO_PLAYER
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        // Command 268 uses this default and has no slot 5; only 1134 resolves a model operand, and
        // it gives no car when that fails.
        int32_t model = CPlayerState::kRemoteCarModel;
        if (command == 1134 && !CTheScripts::ResolveModel(IntArg(5), model)) {
            Refuse("a remote-controlled model of a used object the script does not name");
            return 0;
        }
        // The heading operand is in degrees and is passed on in radians: 90 becomes about 1.571.
        player->GiveRemoteControlledCar(x, y, script::GroundZ(x, y, FloatArg(3)), FloatArg(4) * kPi / 180.0f, model);
        return 0;
    }
    default:
        return -1;
    }
}

// Each case reads its own operands, so one that returns early must have collected them first.
// Answers 0 when handled and -1 for an unknown command.
int8_t CScriptThread::ProcessPlayerWideCommand(int32_t command)
{
    // The focus player may have no ped, so the cases that reach through it test for that first.
    CPlayerState& current = gPlayers[FocusPlayerIndex];
    switch (command) {
    case 83: {  // CREATE_PLAYER
        CollectArguments(4);
        if (mFaulted)
            return 0;
        const int32_t number = IntArg(0);
        TraceMessage("Creating player: %d\n", number);
        // The range is tested first, so the record is never indexed with a number outside the
        // table. A player who already has a ped is left as it is.
        if (number < 0 || number >= CPlayerState::kPlayerCount || gPlayers[number].ped != nullptr) {
            Refuse(number < 0 || number >= CPlayerState::kPlayerCount ? "a player outside 0..3"
                                                                      : "CREATE_PLAYER of a player who has a ped");
            // The number itself is the result, on refusal as well as on success.
            SetIntArg(0, number);
            StoreResults(1);
            return 0;
        }
        // Model 0 has to be in memory before the ped is built, so a missing one is requested and
        // the requests are flushed at once instead of being left to stream in.
        if (!CModelStreamer::IsLoaded(0)) {
            CModelStreamer::ReplaceModelByName(0, "player", 5);
            CModelStreamer::FlushModelRequests();
        }
        CPlayerPed* ped = CPlayerPed::CreatePlayerPed(number);
        if (ped != nullptr) {
            ped->m_nCreator = PED_CREATOR_MISSION;
            // The position is written straight into the matrix below, so the ped is taken out of
            // the world first and added again once it stands at its place.
            CPlayerPed::RemovePlayerPedFromWorld(number);
            const float x = FloatArg(1);
            const float y = FloatArg(2);
            const CVector point(x, y, script::GroundZ(x, y, FloatArg(3)) + ped->GetCentreHeight());
            ped->matrix.position = point;
            CTheScripts::ClearSpaceForMissionEntity(point, ped);
            CPlayerPed::AddPlayerPedToWorld(number);
        }
        SetIntArg(0, number);
        StoreResults(1);
        return 0;
    }
    case 225:    // IS_BUTTON_PRESSED
    case 226: {  // GET_PAD_STATE
        CollectArguments(2);
        if (mFaulted)
            return 0;
        const CPad* pad = PadOfOperand(*this, IntArg(0));
        const int16_t state = pad ? CTheScripts::GetPadButtonState(*pad, IntArg(1)) : 0;
        if (command == 225) {
            // The keyboard stands in for button 12, Start, on pad 0 and only for this test;
            // GET_PAD_STATE reports the pad's own value. Any value other than 0 counts as pressed,
            // so a stick pushed to its negative side does too.
            const bool heldStart = pad == CPad::ForIndex(0) && IntArg(1) == 12 && CTheScripts::holdFlag &&
                                   HoldKeyJustDown();
            UpdateCompareFlag(state != 0 || heldStart);
        } else {
            SetIntArg(0, state);
            StoreResults(1);
        }
        return 0;
    }
    case 347:  // SHAKE_PAD
        CollectArguments(3);
        if (mFaulted)
            return 0;
        if (CPad* pad = PadOfOperand(*this, IntArg(0)))
            pad->StartShake(static_cast<int16_t>(IntArg(1)), static_cast<uint8_t>(IntArg(2)));
        return 0;
    case 496:  // SET_MAX_WANTED_LEVEL
        CollectArguments(1);
        if (!mFaulted)
            CWantedLevel::SetMaximumWantedLevel(IntArg(0));
        return 0;
    case 545:  // SET_PAD_DISABLED
        CollectArguments(2);
        if (mFaulted)
            return 0;
        if (CPad* pad = PadOfOperand(*this, IntArg(0))) {
            if (IntArg(1) != 0)
                pad->DisabledFlags |= CPad::DISABLED_SCRIPT;
            else
                pad->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_SCRIPT);
        }
        return 0;
    case 597: {  // RESTART_CRITICAL_MISSION
        CollectArguments(4);
        if (mFaulted)
            return 0;
        const float x = FloatArg(0);
        const float y = FloatArg(1);
        // The restart point is in place before the player is marked finished.
        CRestart::OverrideNextRestart(CVector(x, y, script::GroundZ(x, y, FloatArg(2))), FloatArg(3));
        // A player in another state is only traced; the finish still goes ahead.
        if (current.gameState != PLAYERSTATE_PLAYING)
            TraceMessage("RESTART_CRITICAL_MISSION - Player state is not PLAYING\n");
        current.SetFinished();
        return 0;
    }
    case 666:  // SET_PLAYER_TIME_MARK
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // Clearing resets only the flag and leaves the old time behind, so the time means
        // something only while the flag is 1.
        if (IntArg(0) != 0) {
            current.timeMarkTime = CTimer::timeInMilliseconds;
            current.timeMarkSet = 1;
        } else {
            current.timeMarkSet = 0;
        }
        return 0;
    case 700:  // SET_FORCE_LEVEL4_UNITS
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // This bit lives in the ped's wanted record, so without a ped there is nowhere to keep it
        // and the command is refused.
        if (current.ped == nullptr) {
            Refuse("a player without a ped");
        } else if (IntArg(0) != 0) {
            current.ped->m_Wanted.flags |= CWantedLevel::kForceLevel4Units;
        } else {
            current.ped->m_Wanted.flags &= static_cast<uint8_t>(~CWantedLevel::kForceLevel4Units);
        }
        return 0;
    case 749:  // SET_HIDDEN_PACKAGE_TOTAL
        CollectArguments(1);
        if (!mFaulted)
            current.collectablesTotal = IntArg(0);
        return 0;
    case 967:  // SET_WANTED_MULTIPLIER
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (current.ped == nullptr)
            Refuse("a player without a ped");
        else
            current.ped->m_Wanted.multiplier = FloatArg(0);
        return 0;
    case 993:  // GET_HIDDEN_PACKAGES_COLLECTED
        // No operands are read, so there is no collecting and no fault test.
        SetIntArg(0, current.collectablesFound);
        StoreResults(1);
        return 0;
    case 1033:  // BLOW_UP_REMOTE_CONTROLLED_CAR
        CPlayerState::BlowUpRemoteVehicle();
        return 0;
    case 1106:  // ENABLE_PLAYER_CONTROL_CAMERA
        // Lifts the camera's hold only; control stays off while another bit is set.
        CPad::ForIndex(0)->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_CAMERA);
        return 0;
    default:
        return -1;
    }
}
