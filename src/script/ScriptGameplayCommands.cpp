// The commands of the open world's side systems: garages, cranes, pay phones, kill frenzies,
// statistics, the delivery run, restart points, car generators, gangs, the new cars' roof light
// and the recorded chases. Each reads its operands and calls its owner; an index that names nothing of the owner's
// is traced and does nothing, and a condition on it is false.
#include <algorithm>
#include <cstring>
#include <numbers>

#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/TextTable.h"
#include "gameplay/Cranes.h"
#include "gameplay/DeliveryRun.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/PayPhones.h"
#include "gameplay/Restart.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "peds/Gangs.h"
#include "save/ChaseRecording.h"
#include "script/MissionCleanup.h"
#include "script/ScriptArgs.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Car.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Vehicle.h"

using script::FloatArg;
using script::IntArg;
using script::SetFloatArg;
using script::SetIntArg;

namespace {

// Carries out its commands in one large switch, where most cases collect operands, stop if the
// thread has faulted, check the indexes, call the owning system and then store a result or set the
// compare flag. Operands and results use the same argument slots, so a stored result replaces the
// operand that lay there. Text operands are read apart from the numbers, in the order in which the
// command holds them. A refused operand still counts as a handled command and returns 0; -1 is
// left for numbers that have no case here.
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
constexpr int32_t kMaxRestartLevel = 3;
// The message setters are handed six keys by position, so this must not fall below 6.
constexpr int kMaxPhoneKeys = CPayPhone::kMessages;

// An 8-byte text operand with its terminator.
struct TextKey
{
    // ReadKey overwrites the first eight bytes and the ninth keeps its 0, so a key that uses all
    // eight letters still ends properly.
    char key[9] = {};
};

// Reads the next operand of the thread as text and so moves the thread past it; calls must follow
// the order of the operands in the command.
void ReadKey(CScriptThread& thread, TextKey& text)
{
    char raw[8];
    thread.ReadTextOperand(raw);
    std::memcpy(text.key, raw, sizeof(raw));
}

}  // namespace

// The garage of a garage operand: its index into the table, or false (traced) for one outside it.
bool CScriptThread::GarageOperand(int32_t operand, int16_t& index) const
{
    // Tested as a full 32-bit number before the narrowing below, since 65536 cut to 16 bits would
    // pass for garage 0. On refusal the caller's index is left untouched.
    if (operand < 0 || operand >= CGarages::kMaxGarages) {
        Refuse("a garage outside the garage table");
        return false;
    }
    index = static_cast<int16_t>(operand);
    return true;
}

// The phone of a phone operand: one a script took over (GRAB_PHONE), or false (traced).
bool CScriptThread::PhoneOperand(int32_t operand) const
{
    // The limit is the number of phones taken so far, not the size of the table: after three, only
    // 0, 1 and 2 pass.
    if (operand < 0 || operand >= CPayPhones::numScriptPhones) {
        Refuse("a phone no script has taken");
        return false;
    }
    return true;
}

int8_t CScriptThread::ProcessGameplayCommand(int32_t command)
{
    switch (command) {
    // ---- garages ------------------------------------------------------------------------------
    case 329:  // HAS_CAR_JUST_BEEN_DELIVERED: the garages compare a vehicle's handle
        CollectArguments(1);
        if (!mFaulted)
            UpdateCompareFlag(CGarages::IsLastDeliveredCar(IntArg(0)));
        return 0;
    case 537:    // SET_GARAGE
    case 538: {  // SET_GARAGE_WITH_CAR_MODEL
        const bool withModel = command == 538;
        CollectArguments(withModel ? 8 : 7);
        if (mFaulted)
            return 0;
        // Scripts may name two opposite corners in either order, while AddGarage is given the
        // lower limits first: x of 50 and 20 is passed on as 20 and 50.
        const float x1 = std::min(FloatArg(0), FloatArg(3));
        const float x2 = std::max(FloatArg(0), FloatArg(3));
        const float y1 = std::min(FloatArg(1), FloatArg(4));
        const float y2 = std::max(FloatArg(1), FloatArg(4));
        const float z1 = std::min(FloatArg(2), FloatArg(5));
        const float z2 = std::max(FloatArg(2), FloatArg(5));
        const int32_t kind = IntArg(6);
        // Stays -1 when the kind is refused, which is the index the script then receives.
        int16_t index = -1;
        if (kind < 0 || kind > 255)
            Refuse("a garage kind outside the kinds");
        else
            index = CGarages::AddGarage(x1, y1, z1, x2, y2, z2, static_cast<GarageKind>(kind),
                                        withModel ? IntArg(7) : 0);
        // Stored after a refusal too, so the script's variable is not left with an older index.
        SetIntArg(0, index);
        StoreResults(1);
        return 0;
    }
    case 539: {  // SET_TARGET_CAR_FOR_MISSION_GARAGE
        CollectArguments(2);
        int16_t garage = 0;
        if (mFaulted || !GarageOperand(IntArg(0), garage))
            return 0;
        // A negative handle clears the garage's target. A handle that yields no vehicle is a
        // different case: it leaves the present target alone.
        if (IntArg(1) < 0)
            CGarages::SetTargetCar(garage, nullptr);
        else if (CVehicle* car = script::VehicleOfOperand(*this, IntArg(1)))
            CGarages::SetTargetCar(garage, car);
        return 0;
    }
    case 540:    // IS_CAR_IN_MISSION_GARAGE
    case 698:    // GET_NUMBER_OF_CARS_COLLECTED_BY_GARAGE
    case 809:    // HAS_RESPRAY_HAPPENED: its operand is the garage the owner asks for
    case 944:    // IS_GARAGE_OPEN
    case 945: {  // IS_GARAGE_CLOSED
        CollectArguments(1);
        if (mFaulted)
            return 0;
        int16_t garage = 0;
        const bool named = GarageOperand(IntArg(0), garage);
        // The only one of these five commands that stores a number, 0 or 1, instead of setting the
        // compare flag; a garage outside the table stores 0.
        if (command == 698) {
            SetIntArg(0, named && CGarages::AlwaysFalse(garage) ? 1 : 0);
            StoreResults(1);
            return 0;
        }
        // The flag is set even for a garage that was refused, so the script's test does not see
        // the answer to an earlier condition.
        bool result = false;
        if (named) {
            result = command == 540   ? CGarages::IsTargetCarDelivered(garage)
                     : command == 809 ? CGarages::HasCarBeenRepainted(garage)
                     : command == 944 ? CGarages::IsGarageOpen(garage)
                                      : CGarages::IsGarageClosed(garage);
        }
        UpdateCompareFlag(result);
        return 0;
    }
    case 541:  // SET_FREE_BOMBS
    case 821:  // SET_FREE_RESPRAYS
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (command == 541)
            CGarages::SetFreeBombs(IntArg(0) != 0);
        else
            CGarages::SetFreeResprays(IntArg(0) != 0);
        return 0;
    case 665:    // ACTIVATE_GARAGE
    case 697:    // DEACTIVATE_GARAGE
    case 864:    // OPEN_GARAGE
    case 865:    // CLOSE_GARAGE
    case 955:    // SET_ROTATING_GARAGE_DOOR
    case 986: {  // NO_SPECIAL_CAMERA_FOR_THIS_GARAGE
        CollectArguments(1);
        int16_t garage = 0;
        if (mFaulted || !GarageOperand(IntArg(0), garage))
            return 0;
        switch (command) {
        case 665: CGarages::ActivateGarage(garage); break;
        case 697: CGarages::DeactivateGarage(garage); break;
        case 955: CGarages::SetGarageDoorToRotate(garage); break;
        case 986: CGarages::DisableGarageCamera(garage); break;
        // Only opening and closing, 864 and 865, arrive here. They work on the garage's record
        // itself, so the index being in range is not enough: GetGarage may still return null for
        // it. A command added to the outer labels needs a case of its own above, or it would close
        // the door.
        default:
            if (CGarage* record = CGarages::GetGarage(garage)) {
                if (command == 864)
                    record->OpenDoor();
                else
                    record->CloseDoor();
            } else {
                Refuse("a garage not in use");
            }
            break;
        }
        return 0;
    }
    case 699:    // HAS_CAR_BEEN_TAKEN_TO_GARAGE
    case 980: {  // HAS_EXPORT_LIST_CAR_BEEN_DELIVERED
        CollectArguments(2);
        if (mFaulted)
            return 0;
        int16_t garage = 0;
        bool result = false;
        if (GarageOperand(IntArg(0), garage)) {
            // The second operand goes to the garage code as it is; only the garage index is
            // checked here.
            result = command == 699 ? CGarages::IsGarageBitSet(garage, IntArg(1))
                                    : CGarages::IsListCarDelivered(garage, IntArg(1));
        }
        UpdateCompareFlag(result);
        return 0;
    }
    case 762:    // CHANGE_GARAGE_TYPE
    case 933: {  // CHANGE_GARAGE_TYPE_WITH_CAR_MODEL
        const bool withModel = command == 933;
        CollectArguments(withModel ? 3 : 2);
        int16_t garage = 0;
        if (mFaulted || !GarageOperand(IntArg(0), garage))
            return 0;
        // Checked before the cast and before the call, so a refused kind leaves the garage as it
        // was.
        if (IntArg(1) < 0 || IntArg(1) > 255) {
            Refuse("a garage kind outside the kinds");
            return 0;
        }
        // Without a model operand the model is passed as 0, just as SET_GARAGE does.
        CGarages::ChangeGarageType(garage, static_cast<GarageKind>(IntArg(1)), withModel ? IntArg(2) : 0);
        return 0;
    }
    case 895:  // GIVE_PLAYER_DETONATOR
        CGarages::GiveDetonator();
        return 0;
    case 1058: {  // DOES_GARAGE_CONTAIN_CAR
        CollectArguments(2);
        if (mFaulted)
            return 0;
        int16_t garage = 0;
        bool result = false;
        if (GarageOperand(IntArg(0), garage)) {
            // Both operands have to name something: a missing vehicle gives false without asking
            // the garages.
            if (const CVehicle* car = script::VehicleOfOperand(*this, IntArg(1)))
                result = CGarages::IsCarInGarage(garage, car);
        }
        UpdateCompareFlag(result);
        return 0;
    }

    // ---- cranes -------------------------------------------------------------------------------
    case 494:    // ACTIVATE_CRANE
    case 763:    // ACTIVATE_CRUSHER_CRANE
    case 872: {  // ACTIVATE_MILITARY_CRANE
        CollectArguments(10);
        if (mFaulted)
            return 0;
        // Operands 2 to 5 are two opposite corners of a rectangle, sorted here so that each lower
        // limit comes first.
        const float x1 = std::min(FloatArg(2), FloatArg(4));
        const float x2 = std::max(FloatArg(2), FloatArg(4));
        const float y1 = std::min(FloatArg(3), FloatArg(5));
        const float y2 = std::max(FloatArg(3), FloatArg(5));
        // The order differs from AddGarage: both x limits, then both y limits. The command's first
        // two operands go last; they are the same pair by which DEACTIVATE_CRANE names a crane.
        // Only operand 9 is an angle in degrees, so 90 is passed as about 1.5708. For a plain
        // ACTIVATE_CRANE both booleans are false.
        CCranes::ActivateCrane(x1, x2, y1, y2, FloatArg(6), FloatArg(7), FloatArg(8), FloatArg(9) * kRadiansPerDegree,
                               command == 763, command == 872, FloatArg(0), FloatArg(1));
        return 0;
    }
    case 495:  // DEACTIVATE_CRANE
        CollectArguments(2);
        if (!mFaulted)
            CCranes::DeactivateCrane(FloatArg(0), FloatArg(1));
        return 0;
    case 928: {  // IS_CRANE_LIFTING_CAR
        CollectArguments(3);
        if (mFaulted)
            return 0;
        const CVehicle* car = script::VehicleOfOperand(*this, IntArg(2));
        // The null test comes first, so the cranes are not asked about a vehicle that could not be
        // found.
        UpdateCompareFlag(car && CCranes::IsCarLiftedNear(FloatArg(0), FloatArg(1), car));
        return 0;
    }
    case 1004:  // HAS_MILITARY_CRANE_COLLECTED_ALL_CARS
        // Every bit of the complete mask must be set, and further bits do not matter. Were that
        // mask 7, a value of 5 would give false and 15 would give true.
        UpdateCompareFlag((CCranes::militaryMask & CCranes::kMilitaryComplete) == CCranes::kMilitaryComplete);
        return 0;

    // ---- restart points -----------------------------------------------------------------------
    case 364:    // ADD_HOSPITAL_RESTART
    case 365:    // ADD_POLICE_RESTART
    case 366: {  // OVERRIDE_NEXT_RESTART
        CollectArguments(4);
        if (mFaulted)
            return 0;
        CVector point = script::PointArg(0);
        // The height is settled before the point is handed over, so all three kinds of restart
        // receive the z that GroundZ returns rather than the raw operand.
        point.z = script::GroundZ(point.x, point.y, point.z);
        // The fourth operand is passed on unchanged, without the conversion to radians that the
        // cranes' angle gets.
        if (command == 364)
            CRestart::AddHospitalRestartPoint(point, FloatArg(3));
        else if (command == 365)
            CRestart::AddPoliceRestartPoint(point, FloatArg(3));
        else
            CRestart::OverrideNextRestart(point, FloatArg(3));
        return 0;
    }
    case 502:  // CANCEL_OVERRIDE_RESTART
        CRestart::CancelOverrideRestart();
        return 0;
    case 1038:  // SET_FADE_IN_AFTER_ARREST
    case 1039:  // SET_FADE_IN_AFTER_DEATH
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (command == 1038)
            CRestart::fadeInAfterNextArrest = IntArg(0) != 0;
        else
            CRestart::fadeInAfterNextDeath = IntArg(0) != 0;
        return 0;
    case 1055:  // SET_HOSPITAL_RESTART_LEVEL
    case 1056:  // SET_POLICE_RESTART_LEVEL
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // The levels are kept in a byte, so the range is tested on the full number first; 256
        // would otherwise be stored as 0.
        if (IntArg(0) < 0 || IntArg(0) > kMaxRestartLevel) {
            Refuse("a restart level outside 0..3");
            return 0;
        }
        if (command == 1055)
            CRestart::overrideHospitalLevel = static_cast<uint8_t>(IntArg(0));
        else
            CRestart::overridePoliceLevel = static_cast<uint8_t>(IntArg(0));
        return 0;

    // ---- kill frenzies ------------------------------------------------------------------------
    case 505:    // START_KILL_FRENZY
    case 871: {  // START_KILL_FRENZY_HEADSHOT
        TextKey text;
        // The text key stands before the eight numbers in the command, so the two reads must not
        // change places. One fault test after them covers both. The key is turned into its text at
        // once, in the call below.
        ReadKey(*this, text);
        CollectArguments(8);
        if (mFaulted)
            return 0;
        // The last operand comes inverted: 0 asks for the pickup frenzy's intro and sounds.
        CKillFrenzy::StartKillFrenzy(IntArg(0), IntArg(1), IntArg(2), IntArg(3), CTextTable::Get(text.key), IntArg(4),
                                     IntArg(5), IntArg(6), IntArg(7) == 0, command == 871);
        return 0;
    }
    case 506:  // READ_KILL_FRENZY_STATUS
        // Takes no operand; the state is put in slot 0 only for StoreResults to hand on.
        SetIntArg(0, CKillFrenzy::GetState());
        StoreResults(1);
        return 0;
    case 663:  // RESET_NUM_OF_MODELS_KILLED_BY_PLAYER
        CKillFrenzy::ClearModelKillCounts();
        return 0;
    case 664:  // GET_NUM_OF_MODELS_KILLED_BY_PLAYER
        CollectArguments(1);
        if (mFaulted)
            return 0;
        SetIntArg(0, CKillFrenzy::GetModelKillCount(IntArg(0)));
        StoreResults(1);
        return 0;

    // ---- pay phones ---------------------------------------------------------------------------
    case 586:  // GRAB_PHONE
        CollectArguments(2);
        if (mFaulted)
            return 0;
        // The stored index is what the later phone commands expect as their first operand, and
        // PhoneOperand checks it there.
        SetIntArg(0, CPayPhones::NearestPhoneTo(FloatArg(0), FloatArg(1)));
        StoreResults(1);
        return 0;
    case 587:    // SET_REPEATED_PHONE_MESSAGE
    case 588:    // SET_PHONE_MESSAGE
    case 888:    // SET_2_REPEATED_PHONE_MESSAGES
    case 889:    // SET_2_PHONE_MESSAGES
    case 890:    // SET_3_REPEATED_PHONE_MESSAGES
    case 891:    // SET_3_PHONE_MESSAGES
    case 892:    // SET_4_REPEATED_PHONE_MESSAGES
    case 893:    // SET_4_PHONE_MESSAGES
    case 902:    // SET_5_REPEATED_PHONE_MESSAGES
    case 903:    // SET_5_PHONE_MESSAGES
    case 904:    // SET_6_REPEATED_PHONE_MESSAGES
    case 905: {  // SET_6_PHONE_MESSAGES
        // These defaults serve 587 and 588, which carry a single key; the other commands replace
        // both values below.
        int count = 1;
        bool repeated = command == 587;
        // The commands come in pairs, the repeated one first, with one key more for each pair. 893
        // is 5 past 888, so it has 2 + 5 / 2 = 4 keys and, 5 being odd, is shown once.
        if (command >= 888 && command <= 893) {
            count = 2 + (command - 888) / 2;
            repeated = (command - 888) % 2 == 0;
        } else if (command >= 902) {
            // The last two pairs have numbers of their own: 902 gives 5 keys, repeated, and 905
            // gives 5 + 3 / 2 = 6 keys, shown once.
            count = 5 + (command - 902) / 2;
            repeated = (command - 902) % 2 == 0;
        }
        // The phone number comes first and stays in slot 0 while the keys are read; it is needed
        // again after them.
        CollectArguments(1);
        TextKey keys[kMaxPhoneKeys];
        // Exactly as many keys are read as the command holds. One too few would leave a key to be
        // decoded as a command, one too many would eat into the next command.
        for (int i = 0; i < count; i++)
            ReadKey(*this, keys[i]);
        if (mFaulted || !PhoneOperand(IntArg(0)))
            return 0;
        // The phones keep the keys and look their texts up when they show them.
        const char* given[kMaxPhoneKeys] = {};
        // Places beyond the count stay null, so with two keys the setters receive two pointers and
        // four nulls.
        for (int i = 0; i < count; i++)
            given[i] = keys[i].key;
        if (repeated)
            CPayPhones::SetPhoneMessageRepeated(IntArg(0), given[0], given[1], given[2], given[3], given[4], given[5]);
        else
            CPayPhones::SetPhoneMessageOnce(IntArg(0), given[0], given[1], given[2], given[3], given[4], given[5]);
        return 0;
    }
    case 589:    // HAS_PHONE_DISPLAYED_MESSAGE
    case 962: {  // IS_PHONE_DISPLAYING_MESSAGE
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // A phone that was refused makes the condition false, and the phones are not asked.
        const bool named = PhoneOperand(IntArg(0));
        UpdateCompareFlag(named && (command == 589 ? CPayPhones::HasMessageBeenShown(IntArg(0))
                                                   : CPayPhones::IsAnsweringPhone(IntArg(0))));
        return 0;
    }
    case 590:  // TURN_PHONE_OFF
        CollectArguments(1);
        // Turning a phone off is done by giving it a one-time message without a text.
        if (!mFaulted && PhoneOperand(IntArg(0)))
            CPayPhones::SetPhoneMessageOnce(IntArg(0), nullptr);
        return 0;
    case 1029:  // TURN_PHONE_ON
        CollectArguments(1);
        // Only the state is written; the phone's messages are not touched. The range test matters
        // here because the table is indexed directly.
        if (!mFaulted && PhoneOperand(IntArg(0)))
            CPayPhones::phones[IntArg(0)].state = PHONE_RING_NO_ANSWER;
        return 0;

    // ---- the delivery run ---------------------------------------------------------------------
    case 707:  // START_MARKER_RUN
        CollectArguments(1);
        if (!mFaulted)
            CDeliveryRun::StartMarkerRun(IntArg(0));
        return 0;
    case 708:  // START_ROUTE_TRACE
        CDeliveryRun::StartRouteTrace();
        return 0;
    case 709:  // GET_NUMBER_OF_MARKER_ITEMS_TAKEN
    case 712:  // GET_NUMBER_OF_LOAD_ITEMS_CARRIED
        // Neither command has operands. Both counts are returned through slot 0.
        SetIntArg(0, command == 709 ? CDeliveryRun::GetMarkerCount() : CDeliveryRun::GetCarriedCount());
        StoreResults(1);
        return 0;
    case 710:  // CLEAR_DELIVERY_RUN
        CDeliveryRun::Clear();
        return 0;
    case 711: {  // SCATTER_LOAD_ITEMS
        CollectArguments(5);
        if (mFaulted)
            return 0;
        // Only the height is adjusted; x and y go on as the script gave them.
        const float z = script::GroundZ(FloatArg(0), FloatArg(1), FloatArg(2));
        CDeliveryRun::ScatterLoadItems(FloatArg(0), FloatArg(1), z, FloatArg(3), IntArg(4));
        return 0;
    }
    case 713:  // UNLOAD_LOAD_ITEMS
        CDeliveryRun::UnloadPlayerVehicle();
        return 0;
    case 729:  // CLEAR_NUMBER_OF_MARKER_ITEMS_TAKEN
        CDeliveryRun::ClearMarkerCount();
        return 0;
    case 730: {  // PLACE_MARKER_ITEM
        CollectArguments(3);
        if (mFaulted)
            return 0;
        const float z = script::GroundZ(FloatArg(0), FloatArg(1), FloatArg(2));
        CDeliveryRun::PlaceMarkerItem(FloatArg(0), FloatArg(1), z);
        return 0;
    }

    // ---- statistics ---------------------------------------------------------------------------
    case 780:  // ADD_TO_PROGRESS_MADE
    case 781:  // SET_TOTAL_PROGRESS
    case 784:  // REGISTER_JUMP_FLIPS
    case 785:  // REGISTER_JUMP_ROTATION
    case 786:  // REGISTER_BEST_STUNT
    case 788:  // SET_PERPIC_TOTAL
    case 790:  // ADD_TO_MONTAX_COUNT
    case 994:  // REGISTER_CHALLENGE_TIME
    case 1021:  // REGISTER_RACE1_TIME
    case 1022:  // REGISTER_RACE2_TIME
    case 1023:  // REGISTER_RACE3_TIME
    case 1024:  // REGISTER_RACE_M_TIME
    case 1027:  // REGISTER_HA_RECORD
    case 1030:  // REGISTER_LF_RECORD
    case 1031:  // REGISTER_BD_TIME
    case 1032:  // SET_TOTAL_NUMBER_OF_KILL_FRENZIES
    case 1068: {  // SET_TOTAL_NUMBER_OF_MISSIONS
        // These commands are handled together because each takes one whole number; the inner
        // switch decides what becomes of it.
        CollectArguments(1);
        if (mFaulted)
            return 0;
        const int32_t value = IntArg(0);
        switch (command) {
        // A running sum, so the command may be given many times. The totals, by contrast, are
        // replaced by the latest value.
        case 780: CStats::progressMade += value; break;
        case 781: CStats::totalProgress = value; break;
        // Records keep the better value: with a best of 3, an operand of 2 changes nothing and 5
        // becomes the new best.
        case 784: CStats::jumpFlips = std::max(CStats::jumpFlips, value); break;
        case 785: CStats::jumpRotation = std::max(CStats::jumpRotation, value); break;
        case 786: CStats::bestStunt = std::max(CStats::bestStunt, value); break;
        case 788: CStats::perpicTotal = value; break;
        case 790: CStats::montaxCount += value; break;
        case 994: CStats::RegisterChallengeTime(value); break;
        case 1021: CStats::RegisterRace1Time(value); break;
        case 1022: CStats::RegisterRace2Time(value); break;
        case 1023: CStats::RegisterRace3Time(value); break;
        case 1024: CStats::RegisterRaceMTime(value); break;
        case 1027: CStats::RegisterHaRecord(value); break;
        case 1030: CStats::RegisterLfRecord(value); break;
        case 1031: CStats::RegisterBdTime(value); break;
        case 1032: CStats::SetTotalNumberOfFrenzies(value); break;
        // Stands for 1068 alone. A number added to the labels above without a case of its own
        // would end up here and overwrite the total of missions.
        default: CStats::SetTotalNumberOfMissions(value); break;
        }
        return 0;
    }
    case 782:  // REGISTER_JUMP_DISTANCE
    case 783:  // REGISTER_JUMP_HEIGHT
        // Kept apart from the records above because these operands are floats; read as whole
        // numbers, their bits would compare as meaningless values.
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (command == 782)
            CStats::jumpDistance = std::max(CStats::jumpDistance, FloatArg(0));
        else
            CStats::jumpHeight = std::max(CStats::jumpHeight, FloatArg(0));
        return 0;
    case 787:  // ADD_TO_PERPIC_FOUND
        // Takes no operand: the count goes up by one each time the command runs.
        CStats::perpicFound++;
        return 0;
    case 789:  // ADD_TO_PASDRO_COUNT
        CStats::pasdroCount++;
        return 0;
    case 791:  // REGISTER_MISSION_ATTEMPTED
        CStats::missionsAttempted++;
        return 0;
    case 844:  // SUBURBAN_PASSED
        // Sets the value instead of counting, so giving the command again changes nothing.
        CStats::scriptValue = 1;
        return 0;
    case 1025:  // ADD_LS_COUNT
        CStats::AddLsCount();
        return 0;
    case 1026:  // ADD_CC_COUNT
        CStats::AddCcCount();
        return 0;
    case 1028:  // ADD_FE_COUNT
        CStats::AddFeCount();
        return 0;
    case 1051:  // REGISTER_KILL_FRENZY_PASSED
        CStats::AddFrenzyPassed();
        return 0;
    case 1070:  // REGISTER_FASTEST_TIME
    case 1071:  // REGISTER_HIGHEST_SCORE
        CollectArguments(2);
        if (mFaulted)
            return 0;
        if (command == 1070)
            CStats::RegisterFastestTime(IntArg(0), IntArg(1));
        else
            CStats::RegisterHighestScore(IntArg(0), IntArg(1));
        return 0;

    // ---- car generators, gangs, the new cars' roof light ---------------------------------------
    case 331: {  // CREATE_CAR_GENERATOR
        CollectArguments(12);
        if (mFaulted)
            return 0;
        // The first four operands are floats and the other eight whole numbers, passed in the
        // command's own order. The operands are read before the result takes slot 0.
        SetIntArg(0, CCarGenerator::CreateCarGenerator(FloatArg(0), FloatArg(1), FloatArg(2), FloatArg(3), IntArg(4),
                                                       IntArg(5), IntArg(6), IntArg(7), IntArg(8), IntArg(9),
                                                       IntArg(10), IntArg(11)));
        StoreResults(1);
        return 0;
    }
    case 332:  // SWITCH_CAR_GENERATOR
        CollectArguments(2);
        if (!mFaulted)
            CCarGenerator::SwitchCarGenerator(IntArg(0), IntArg(1));
        return 0;
    case 543:  // SET_NEW_CARS_ROOF_LIGHT
        CollectArguments(1);
        if (!mFaulted)
            CCar::SetMarkerLightDefault(IntArg(0) != 0);
        return 0;
    case 566:  // SET_GANG_CAR_MODEL
        CollectArguments(2);
        if (!mFaulted)
            CGangs::SetVehicleModel(IntArg(0), IntArg(1));
        return 0;
    case 567:  // SET_GANG_WEAPONS
        CollectArguments(3);
        if (!mFaulted)
            CGangs::SetWeapons(IntArg(0), IntArg(1), IntArg(2));
        return 0;
    case 1040:  // SET_GANG_PED_MODEL
        CollectArguments(2);
        if (!mFaulted)
            CGangs::SetPedModelOverride(IntArg(0), IntArg(1));
        return 0;

    // ---- recorded chases ----------------------------------------------------------------------
    case 852:  // START_CHASE_SCENE
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // The cars and their paths load while the clock stands still, into a city without its
        // sectors' drawn objects.
        CTimer::Suspend();
        CModelStreamer::DeleteAllSectorRenderObjects();
        CChaseRecording::StartChaseScene(FloatArg(0));
        // No return lies between the suspension and this line, so the clock is set going again
        // however the start turns out.
        CTimer::Resume();
        return 0;
    case 853:  // STOP_CHASE_SCENE
        CChaseRecording::CleanUpChaseScene();
        return 0;
    case 1034:  // REMOVE_CAR_FROM_CHASE
        CollectArguments(1);
        if (!mFaulted)
            CChaseRecording::RemoveChaseCar(IntArg(0));
        return 0;
    case 1081: {  // GET_CHASE_CAR
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // The script receives -1 when ReleaseChaseCar returns no car for the index.
        int32_t handle = -1;
        if (CVehicle* car = CChaseRecording::ReleaseChaseCar(IntArg(0))) {
            handle = static_cast<int32_t>(CPools::GetVehicleHandle(car));
            // The car goes on the mission cleanup list whichever thread asks for it; there is no
            // test for a mission thread as in script::TakeForMission.
            CMissionCleanupList::AddToCleanupList(handle, CLEANUP_VEHICLE);
        }
        SetIntArg(0, handle);
        StoreResults(1);
        return 0;
    }

    // ---- the scripts' aircraft and helicopter ---------------------------------------------------
    case 826:  // START_INCOMING_PLANE
        CPlane::CreateIncomingCesna();
        return 0;
    case 827:  // HAS_INCOMING_PLANE_LANDED
        UpdateCompareFlag(CPlane::IncomingCesnaArrived());
        return 0;
    case 828:  // HAS_INCOMING_PLANE_BEEN_SHOT_DOWN
        UpdateCompareFlag(CPlane::IncomingCesnaDestroyed());
        return 0;
    case 856:  // START_DROP_OFF_PLANE
        CPlane::CreateDropOffCesna();
        return 0;
    case 857:  // HAS_DROP_OFF_PLANE_BEEN_SHOT_DOWN
        UpdateCompareFlag(CPlane::DropOffCesnaDestroyed());
        return 0;
    case 858:    // FIND_DROP_OFF_PLANE_COORDINATES
    case 934: {  // GET_INCOMING_PLANE_COORDINATES
        // Filled through a reference by whichever of the two calls the command selects.
        CVector point;
        if (command == 858)
            CPlane::GetDropOffCesnaPosition(point);
        else
            CPlane::GetIncomingCesnaPosition(point);
        // Three slots for three results: x, y and z must lie in 0, 1 and 2, because
        // StoreResults(3) hands them to the script in that order.
        SetFloatArg(0, point.x), SetFloatArg(1, point.y), SetFloatArg(2, point.z);
        StoreResults(3);
        return 0;
    }
    case 946:  // START_SCRIPT_HELI
        CHelicopter::StartBomber();
        return 0;
    case 947:  // SCRIPT_HELI_FLY_AWAY: the helicopter's state 8, taking off to attack
        CHelicopter::StartBomberAttack();
        return 0;
    case 948:  // REMOVE_SCRIPT_HELI
        CHelicopter::RemoveBomber();
        return 0;
    case 949:  // HAS_SCRIPT_HELI_BEEN_DOWNED
        UpdateCompareFlag(CHelicopter::HasBomberBeenDestroyed());
        return 0;
    case 953: {  // GET_SCRIPT_HELI
        const CHelicopter* heli = CHelicopter::GetBomber();
        // Without a helicopter the script gets -1 in place of a handle.
        SetIntArg(0, heli ? static_cast<int32_t>(CPools::GetVehicleHandle(heli)) : -1);
        StoreResults(1);
        return 0;
    }
    case 958:  // SCRIPT_HELI_LAND: the helicopter's state 12, away
        CHelicopter::SendBomberAway();
        return 0;
    default:
        // Tells the caller that the number is not one of these commands, as opposed to the 0 given
        // for a command that was refused.
        return -1;
    }
}
