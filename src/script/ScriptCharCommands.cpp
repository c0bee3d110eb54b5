// The character commands: mission peds made, taken from the population and given back, moved,
// turned, armed, given objectives and flags, and tested. A ped operand is a ped pool handle; one
// that names no ped makes a condition false (IS_CHAR_DEAD true), a result -1 and changes nothing,
// traced, its operands read all the same. A mission thread puts what it makes or takes on the
// mission cleanup list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "gameplay/WeaponInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/CivilPed.h"
#include "peds/Ped.h"
#include "peds/PedRoutes.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "peds/RescuePed.h"
#include "script/MissionCleanup.h"
#include "script/ScriptArgs.h"
#include "script/ScriptEntities.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

using script::FaceHeading;
using script::FacePoint;
using script::FloatArg;
using script::HeadingDegrees;
using script::IntArg;
using script::PlaceEntity;
using script::SeatedVehicle;
using script::SetFloatArg;
using script::SetIntArg;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kMaxArmour = 100.0f;
constexpr int32_t kNumPedTypes = 23;  // ped types 0..22
// Added to the ground height for the origin of a ped made by CREATE_CHAR and CREATE_RANDOM_CHAR,
// so the ped does not start with its centre in the ground. A ped made in a vehicle starts at the
// vehicle's own position instead.
constexpr float kCreationHeight = 1.0f;
constexpr float kRandomPedHeightRange = 5.0f;
// CREATE_RANDOM_CHAR draws a model at most this often before it takes what the last draw gave, or
// the fallback model below if that one is not loaded.
constexpr int32_t kRandomCharDraws = 5;
constexpr int32_t kRandomCharFallbackModel = 7;
constexpr float kScriptFireStrength = 1.0f;
constexpr uint8_t kLevelAnyLevel = 255;
constexpr int32_t kPedGroupValue = 28;  // of a zone's density record  // the level the player's ped always has

// The ped types a random ped handed to the script may have (the cop forms take only cops).
bool IsHandableCivilianType(int32_t type)
{
    // The gang test is a range, so it relies on PEDTYPE_GANG1 to PEDTYPE_GANG9 having consecutive
    // values. Cops, emergency crews and players' peds fall through to false.
    return type == PEDTYPE_CIVMALE || type == PEDTYPE_CIVFEMALE ||
           (type >= PEDTYPE_GANG1 && type <= PEDTYPE_GANG9) || type == PEDTYPE_CRIMINAL ||
           type == PEDTYPE_PROSTITUTE;
}

// The corners ordered, the centre on the ground and the radius of the half-extents: the area
// objectives' point.
void GiveAreaObjective(CPed* ped, int32_t objective, float x1, float y1, float x2, float y2)
{
    // Scripts may give the corners in either order. The half-extents below are squared, so they
    // would survive a negative size, but ordering keeps x1, y1 the low corner for anything added
    // here later.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const float cx = (x1 + x2) * 0.5f;
    const float cy = (y1 + y2) * 0.5f;
    const float hx = (x2 - x1) * 0.5f;
    const float hy = (y2 - y1) * 0.5f;
    // Corners (10, 20) and (4, 12) become 4..10 by 12..20: centre (7, 16), half-extents 3 and 4,
    // radius 5. The circle runs through the corners, so it reaches beyond the rectangle's sides.
    ped->GiveObjectiveToPointWithRadius(objective, cx, cy, CWorld::GroundHeightAt(cx, cy), std::sqrt(hx * hx + hy * hy));
}

// The objective of the commands that give one without a target.
int32_t ObjectiveOfCommand(int32_t command)
{
    // A command added to the shared group of cases in RunPedCommand needs its own row here;
    // without one it falls to the default and gives the idle objective.
    switch (command) {
    case 403: return OBJ_FLEE_ON_FOOT;
    case 406: return OBJ_WAIT_IN_VEHICLE;
    case 814: return OBJ_BOARD_TRAIN;
    case 869: return OBJ_HAIL_TAXI;
    case 887: return OBJ_TAKE_ANY_VEHICLE;
    default: return OBJ_GO_IDLE;  // 159, 402
    }
}

// A seated ped is dead at once (and, unless a player's, taken out of play); one on foot dies as
// one shot from the front.
void KillAtOnce(CPed* ped, bool seated)
{
    // The caller decides what counts as seated: SET_CHAR_HEALTH asks whether SeatedVehicle names a
    // vehicle, EXPLODE_CHAR_HEAD whether the ped's state is PED_DRIVING.
    if (seated) {
        ped->BecomeDead();
        // A player's ped must outlive its death, since the player state goes on pointing to it;
        // other peds are only marked here and not deleted on the spot, so the caller's pointer
        // stays usable.
        if (!ped->IsPlayer())
            ped->MarkForDeletion();
    } else {
        ped->SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    }
}

// The bounding sphere of the entity's collision model in the world; false without one.
bool BoundingSphereOf(const CEntity* entity, CVector& centre, float& radius)
{
    const CModelInfo* info = entity->GetModelInfo();
    // The outputs are left untouched on failure, so a caller must test the result before it uses
    // them.
    if (info == nullptr || info->colModel == nullptr)
        return false;
    // Only the centre goes through the matrix. The radius is used as it stands in the model, which
    // holds as long as the entity's matrix turns and moves without scaling.
    centre = entity->matrix * info->colModel->boundingSphere.centre;
    radius = info->colModel->boundingSphere.radius;
    return true;
}

}  // namespace

// ---- the choices of single commands ------------------------------------------------------------------

int16_t script::SayComment(int32_t what)
{
    // Maps the number a script passes to SET_CHAR_SAY to the ped's own comment number; 95 and 96
    // share one. A number without a row gives kNoComment, on which the command stays silent.
    switch (what) {
    case 95:
    case 96: return 126;
    case 101: return 120;
    case 103: return 161;
    case 104: return 162;
    case 105: return 163;
    default: return CPed::kNoComment;
    }
}

int32_t script::WanderDirection(int32_t operand)
{
    // A direction from 0 to 7 is taken as given. Anything else, such as -1, asks for a random one.
    if (operand >= 0 && operand <= 7)
        return operand;
    // The draw is scaled to a fraction of 7 and cut to a whole number: 16384 / 32768 * 7 = 3.5
    // gives direction 3. A draw below 32768 gives 0 to 6, so 7 comes only from an explicit
    // operand.
    return static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * 7.0f);
}

// ---- shared with the vehicle commands ---------------------------------------------------------------

bool script::IsEntityOnScreen(const CEntity* entity)
{
    CVector centre;
    float radius = 0.0f;
    // The sphere is computed first and the camera asked only if there is one; an entity without a
    // collision model therefore counts as off screen.
    return BoundingSphereOf(entity, centre, radius) && TheCamera.IsSphereVisible(centre, radius);
}

bool script::IsPassengerSeatFree(const CVehicle* vehicle, int32_t seat)
{
    // The vehicle's own seat count is capped at kPassengerSeats, so a larger count cannot lead to
    // a read past the seats the array is indexed for.
    const int32_t seats = std::min<int32_t>(vehicle->m_nMaxPassengers, CVehicle::kPassengerSeats);
    // The range test has to come before the array read, because the seat number can come straight
    // from a script operand and may be negative or too large.
    return seat >= 0 && seat < seats && vehicle->m_apPassengers[seat] == nullptr;
}

void script::TakeForMission(const CScriptThread& thread, int32_t handle, uint8_t kind)
{
    // Peds and other entities are listed only for a mission thread; what another thread makes
    // stays until some script removes or releases it.
    if (thread.missionThread)
        CMissionCleanupList::AddToCleanupList(handle, kind);
}

void script::GiveUpFromMission(const CScriptThread& thread, int32_t handle, uint8_t kind)
{
    // Counterpart of TakeForMission. It must get the same handle and kind that were listed, so
    // callers read the handle before the entity is deleted.
    if (thread.missionThread)
        CMissionCleanupList::Remove(handle, kind);
}

// Makes the ped and marks it as the mission's, but does not put it in the world, count it or list
// it for cleanup. The caller must follow with AddMissionPed, after any seating or clearing of
// space. Each null result has been traced by Refuse, and nothing was made.
CPed* script::CreateMissionPed(const CScriptThread& thread, int32_t pedType, int32_t modelOperand, const CVector& at)
{
    int32_t model = 0;
    // The operand need not be a model number itself: ResolveModel turns it into one, and from here
    // on only the resolved number may be used.
    if (!CTheScripts::ResolveModel(modelOperand, model)) {
        thread.Refuse("a ped model of a used object the script does not name");
        return nullptr;
    }
    // This also catches the -1 that CREATE_RANDOM_CHAR passes when its fallback model has no ped
    // record.
    if (pedType < 0 || pedType >= kNumPedTypes) {
        thread.Refuse("a ped type outside 0..22");
        return nullptr;
    }
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (info == nullptr || info->kind != MODEL_KIND_PED) {
        thread.Refuse("a ped model outside 0..5499 or without a ped model record");
        return nullptr;
    }

    // Models 1..6 with the emergency types stand for their kinds.
    CPed* ped = nullptr;
    if (pedType == PEDTYPE_COP) {
        constexpr int32_t kCopKinds[] = {0, 2, 1, 3};  // of models 1..4
        // Model 2 gives kind 2 and model 3 gives kind 1, so the table swaps these two; a cop with
        // a model outside 1 to 4 gets kind 0. The model serves only to choose the kind and is not
        // handed to CPolicePed.
        const int32_t kind = model >= 1 && model <= 4 ? kCopKinds[model - 1] : 0;
        ped = new CPolicePed(kind);
    } else if (pedType == PEDTYPE_EMERGENCY || pedType == PEDTYPE_FIREMAN) {
        // The type alone decides what this ped is; the model operand has been checked above but is
        // not passed on.
        ped = new CRescuePed(pedType);
    } else {
        ped = new CCivilPed(pedType, model);
    }
    // A full pool shows as a null from new rather than as an exception, so this test must stay
    // ahead of the first use of the ped.
    if (ped == nullptr) {
        thread.Refuse("a ped to make while the ped pool is full");
        return nullptr;
    }
    // The creator mark is what RELEASE_OR_DELETE_CHAR and DeleteMissionPed go by. It also keeps
    // the ped from being handed out as a random one, since IsHandableRandomPed accepts only
    // PED_CREATOR_RANDOM.
    ped->m_nCreator = PED_CREATOR_MISSION;
    ped->ClearPedFlag(PEDFLAG_C1);
    ped->ClearPedFlag(PEDFLAG_G1);
    ped->matrix.SetTranslate(at.x, at.y, at.z);
    return ped;
}

// Second half of making a ped, for one whose position is final: the level is looked up from the
// matrix. The count raised here is lowered again by DeleteMissionPed or by RELEASE_OR_DELETE_CHAR,
// so calling this twice for one ped would leave the count too high.
void script::AddMissionPed(const CScriptThread& thread, CPed* ped)
{
    CWorld::AddEntity(ped);
    ped->level = static_cast<uint16_t>(CZoneSet::LevelAt(ped->matrix.position));
    CPopulation::missionPedCount++;
    TakeForMission(thread, static_cast<int32_t>(CPools::GetPedHandle(ped)), CLEANUP_PED);
}

// Empties the ped's seat on the vehicle's side, so that the vehicle keeps no pointer to a ped
// about to be deleted. It does not reset the ped's own vehicle fields, so it is no way to put a
// living ped on foot.
void script::RemovePedFromVehicle(CPed* ped)
{
    CVehicle* vehicle = SeatedVehicle(ped);
    if (vehicle == nullptr)
        return;
    if (vehicle->m_pDriver == ped) {
        vehicle->RemoveDriver();  // abandoned, unless a wreck
        // A car closed to entry while this driver had it is opened again, otherwise nobody could
        // get in once the seat is empty.
        if (vehicle->m_nDoorLock == CARLOCK_NO_ENTRY)
            vehicle->m_nDoorLock = CARLOCK_UNLOCKED;
        // The officer-aboard mark goes with a cop who was driving; a cop leaving a passenger seat
        // does not touch it.
        if (ped->m_nPedType == PEDTYPE_COP && vehicle->IsLawEnforcementModel())
            vehicle->SetLawOfficerAboard(false);
    } else {
        vehicle->RemovePassenger(ped);
    }
}

// Frees the ped, so the caller's pointer is dead on return. The seat is emptied first, then other
// references are dropped, then the ped leaves the world, and only then is it deleted; a different
// order could leave something pointing to freed memory.
void script::DeleteMissionPed(const CScriptThread& thread, CPed* ped)
{
    // The handle and the creator are read now because both are needed after the delete, when the
    // ped can no longer be asked.
    const int32_t handle = static_cast<int32_t>(CPools::GetPedHandle(ped));
    const bool mission = ped->m_nCreator == PED_CREATOR_MISSION;
    RemovePedFromVehicle(ped);
    CWorld::ForgetEntityEverywhere(ped);
    CWorld::RemoveEntity(ped);
    delete ped;
    // Only mission peds were counted, so deleting a random ped must not lower the count. The test
    // against zero keeps it from going negative.
    if (mission && CPopulation::missionPedCount > 0)
        CPopulation::missionPedCount--;
    GiveUpFromMission(thread, handle, CLEANUP_PED);
}

// A zone, if set, takes precedence over the corners. The corners may come in either order, points
// on the edge count as inside, and height plays no part in the rectangle test.
bool script::WalkArea::Contains(const CVector& at) const
{
    if (zone != nullptr)
        return CZoneSet::Contains(at, zone);
    return at.x >= std::min(x1, x2) && at.x <= std::max(x1, x2) && at.y >= std::min(y1, y2) &&
           at.y <= std::max(y1, y2);
}

// Gives the script the answer for a missing ped: false for Condition, true for Dead, and otherwise
// -1 or -1.0 in each result. GET_CHAR_COORDINATES, for one, stores -1.0 three times. The results
// must still be stored, because the script's result operands follow in its code and have to be
// consumed.
void CScriptThread::AnswerNoSubject(NoSubject answer, int16_t results)
{
    if (answer == NoSubject::Condition || answer == NoSubject::Dead) {
        UpdateCompareFlag(answer == NoSubject::Dead);
        return;
    }
    // Commands that only act have no results, so for them nothing is stored and the ped is simply
    // passed over.
    if (results == 0)
        return;
    for (int i = 0; i < results; i++) {
        if (answer == NoSubject::Float)
            SetFloatArg(i, -1.0f);
        else
            SetIntArg(i, -1);
    }
    StoreResults(results);
}

// Null has two causes: the thread faulted while reading, or the name belongs to no zone, which is
// traced. Callers that must tell them apart look at mFaulted.
const CZone* CScriptThread::ReadZoneOperand(const char* what)
{
    char raw[8];
    ReadTextOperand(raw);
    if (mFaulted)
        return nullptr;
    // The operand is 8 bytes and may fill them all without a terminator; the ninth byte, zeroed
    // here, ends the string for the lookup.
    char name[9] = {};
    std::memcpy(name, raw, sizeof(raw));
    const CZone* zone = CZoneSet::GetZone(CZoneSet::FindByName(name));
    if (zone == nullptr)
        Refuse(what);
    return zone;
}

// ---- handing random peds to the script ----------------------------------------------------------

namespace {

// A random ped that may be handed to the script: not the one handed out last, random, in
// control, not about to be removed nor culled, not of models 55 and 56, of a civilian's type (a
// cop's for the cop forms), following no leader and within 5.0 of the player's height.
bool IsHandableRandomPed(const CPed* ped, bool cops, float playerZ)
{
    // The last handle is compared as a ped, with -1 standing for none yet. The caller passes no
    // null ped, so a null here matches nothing.
    const CPed* last = CTheScripts::lastRandomPedHandle == -1
                           ? nullptr
                           : CPools::GetPed(static_cast<PoolHandle>(CTheScripts::lastRandomPedHandle));
    if (ped == last || ped->m_nCreator != PED_CREATOR_RANDOM || !ped->IsInControl())
        return false;
    // RELEASE_OR_DELETE_CHAR sets PEDFLAG_G7 and makes the ped random again, so this test keeps a
    // ped just given back from being handed out while the flag is set.
    if (ped->flags.removeOnUpdate || ped->TestPedFlag(PEDFLAG_G7) || ped->TestPedFlag(PEDFLAG_F1))
        return false;
    if (ped->modelIndex == 55 || ped->modelIndex == 56)
        return false;
    if (cops ? ped->m_nPedType != PEDTYPE_COP : !IsHandableCivilianType(ped->m_nPedType))
        return false;
    if (ped->m_pLeader != nullptr)
        return false;
    // The difference is taken without its sign, so with the player at height 10 a ped from 5 to 15
    // qualifies, both ends included.
    return std::fabs(ped->matrix.position.z - playerZ) <= kRandomPedHeightRange;
}

// The first handable ped from the pool's highest slot down inside the area becomes a mission ped;
// its handle, or -1.
int32_t HandOutRandomPed(const CScriptThread& thread, const script::WalkArea& area, bool cops)
{
    CPools::CPedPool* pool = CPools::GetPedPool();
    const CPlayerPed* player = gPlayers[FocusPlayerIndex].ped;
    if (pool == nullptr || player == nullptr)
        return -1;  // without the player's height there is no candidate
    const float playerZ = player->matrix.position.z;
    // The first match wins, not the nearest ped: with fitting peds in slots 3 and 90, the one in
    // slot 90 is taken.
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; slot--) {
        CPed* ped = pool->GetSlot(slot);
        // The null test must come first, since free slots are part of the walk. The area is tested
        // last, after the ped itself has been found suitable.
        if (ped == nullptr || !IsHandableRandomPed(ped, cops, playerZ) || !area.Contains(ped->matrix.position))
            continue;
        ped->m_nCreator = PED_CREATOR_MISSION;
        ped->ClearPedFlag(PEDFLAG_C1);
        // Balances the decrement made when the ped is later deleted or released.
        CPopulation::missionPedCount++;
        const int32_t handle = static_cast<int32_t>(CPools::GetPedHandle(ped));
        CTheScripts::lastRandomPedHandle = handle;
        script::TakeForMission(thread, handle, CLEANUP_PED);
        return handle;
    }
    return -1;
}

}  // namespace

// ---- the commands -------------------------------------------------------------------------------

int8_t CScriptThread::ProcessCharCommand(int32_t command)
{
    // The operand counts: the ped first, then the command's own; a zone or model name follows the
    // ped of 340 and 850.
    int16_t operands = 1;
    int16_t results = 0;
    // NoSubject::Nothing suits commands that only act. Conditions and commands with results must
    // set their own answer, or a missing ped would leave the compare flag or the result variables
    // as they were.
    NoSubject answer = NoSubject::Nothing;
    bool text = false;
    switch (command) {
    case 155: case 159: case 284: case 402: case 403: case 406: case 480: case 493: case 559: case 801:
    case 814: case 847: case 851: case 869: case 887: case 952: case 1127:
        break;
    case 156: case 371: case 441: case 547: case 575: case 579: case 581: case 657: case 681: case 738:
    case 793: case 818: case 823: case 848: case 863: case 874: case 915: case 926: case 1020: case 1041:
    case 1052: case 1065: case 1075: case 1080: case 1094: case 282:
    case 457: case 458: case 459: case 460: case 461: case 462: case 463: case 464: case 465: case 466:
    case 467: case 468: case 469: case 473: case 478: case 479: case 526: case 527: case 556: case 557:
    case 1131:
        operands = 2;
        break;
    case 158: case 161: case 404: case 446: case 866: operands = 4; break;
    case 405: case 474: case 568: case 669: operands = 5; break;
    case 529: case 569: case 276: case 379: case 434: case 481: case 779: case 882: case 1017: operands = 3; break;
    case 683: operands = 6; break;
    case 160: results = 3, answer = NoSubject::Float; break;
    case 370: results = 1, answer = NoSubject::Float; break;
    case 550: case 806: case 960: case 1133: case 1136: results = 1, answer = NoSubject::Handle; break;
    case 1050: operands = 2, results = 1, answer = NoSubject::Handle; break;
    case 162: answer = NoSubject::Dead; break;
    case 223: case 280: case 294: case 672: case 715: case 736: case 931: case 1001: case 1097: case 1099:
    case 1146: case 1151:
        answer = NoSubject::Condition;
        break;
    case 219: case 221: case 291: case 377: case 388: case 571: case 728: case 754: case 797: case 799:
    case 800: case 868: case 1096: case 1152:
        operands = 2, answer = NoSubject::Condition;
        break;
    case 340: text = true, answer = NoSubject::Condition; break;
    case 850: text = true; break;
    case 154: case 297: case 456: case 482: case 732: case 733: case 886: case 940: case 1129: case 1130:
        // These take no ped as their first operand, so they read their own operands; collecting
        // one here as well would put the script's read position off.
        return ProcessCharWideCommand(command);
    default:
        return -1;
    }

    // The numeric operands are read before the text, in the order in which they stand in the
    // script's code.
    CollectArguments(operands);
    char name[9] = {};
    if (text) {
        char raw[8];
        ReadTextOperand(raw);
        std::memcpy(name, raw, sizeof(raw));
    }
    // After a fault the operands cannot be relied on, so the command ends before anything in the
    // world changes.
    if (mFaulted)
        return 0;
    // The ped is looked up only after all operands are read, so a handle that names no ped still
    // leaves the thread at the start of its next command.
    CPed* ped = script::PedOfOperand(*this, IntArg(0));
    if (ped == nullptr) {
        if (command == 797)
            TraceMessage("HAS_CHAR_BEEN_DAMAGED_BY_WEAPON - Character doesn't exist\n");
        AnswerNoSubject(answer, results);
        return 0;
    }
    return RunPedCommand(command, ped, name);
}

// Needs the operands already collected and a ped that is not null; name is filled only for
// commands 340 and 850. Command numbers must match the first switch of ProcessCharCommand, which
// decides how many operands may be read here.
int8_t CScriptThread::RunPedCommand(int32_t command, CPed* ped, char (&name)[9])
{
    // Null for a ped that SeatedVehicle does not count as seated; many cases below branch on this.
    CVehicle* vehicle = SeatedVehicle(ped);
    // Worked out for each command, but it means something only for those with a second operand,
    // and only those use it.
    const bool on = IntArg(1) != 0;
    // The commands that give an objective first clear the objective-passed bit.
    const auto passed = [ped] { ped->ClearPedFlag(PEDFLAG_D7); };
    // A missing target leaves the ped entirely as it was, including the objective-passed bit, so a
    // script polling IS_CHAR_OBJECTIVE_PASSED keeps its earlier answer.
    const auto onTarget = [&](int32_t objective, CEntity* target) {
        if (target == nullptr)
            return;
        passed();
        ped->GiveObjectiveOnEntity(objective, target);
    };
    const auto playerPed = [this](int32_t operand) -> CPed* {
        CPlayerState* player = script::PlayerOfOperand(*this, operand);
        return player ? player->ped : nullptr;
    };
    const auto otherPed = [this](int32_t operand) { return script::PedOfOperand(*this, operand); };
    const auto car = [this](int32_t operand) { return script::VehicleOfOperand(*this, operand); };

    switch (command) {
    case 155:  // DELETE_CHAR
        // The player state holds a pointer to this ped, so deleting it through a script is refused
        // before anything is touched.
        if (ped->IsPlayer()) {
            Refuse("DELETE_CHAR of a player's ped");
            return 0;
        }
        script::DeleteMissionPed(*this, ped);
        return 0;
    case 156: {  // CHAR_WANDER_DIR
        const int32_t direction = script::WanderDirection(IntArg(1));
        // An objective still in force could steer the ped off the path, so it is dropped before
        // the wandering starts.
        ped->ClearObjective();
        ped->StartWanderPath(direction);
        return 0;
    }
    case 158: {  // CHAR_WALK_TO
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        // This walks by seek position rather than by objective, so the old objective is cleared
        // and the passed bit is not touched: IS_CHAR_OBJECTIVE_PASSED does not report the arrival
        // of this walk.
        ped->ClearObjective();
        ped->SetGait(GAIT_WALK);
        ped->SetSeekPosition(CVector(x, y, script::GroundZ(x, y, FloatArg(3))), 1.0f);
        return 0;
    }
    case 159:  // CHAR_SET_IDLE
    case 402:  // SET_CHAR_OBJ_WAIT_ON_FOOT
    case 403:  // SET_CHAR_OBJ_FLEE_ON_FOOT_TILL_SAFE
    case 406:  // SET_CHAR_OBJ_WAIT_IN_CAR
    case 814:  // SET_CHAR_OBJ_CATCH_TRAIN
    case 869:  // SET_CHAR_OBJECTIVE_29
    case 887:  // SET_CHAR_OBJ_STEAL_ANY_CAR
        passed();
        ped->GiveObjective(ObjectiveOfCommand(command));
        return 0;
    case 160: {  // GET_CHAR_COORDINATES
        // The position is read from the entity PlaceEntity picks for the ped, the same one
        // SET_CHAR_COORDINATES moves, so reading and writing agree.
        const CVector& at = PlaceEntity(ped)->matrix.position;
        SetFloatArg(0, at.x), SetFloatArg(1, at.y), SetFloatArg(2, at.z);
        StoreResults(3);
        return 0;
    }
    case 161: {  // SET_CHAR_COORDINATES
        CPhysicalEntity* entity = PlaceEntity(ped);
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        // The entity's own centre height is added because its position is its centre: ground at 10
        // and a centre height of 1 put it at 11. GET_CHAR_COORDINATES gives back that raised
        // height.
        const CVector point(x, y, script::GroundZ(x, y, FloatArg(3)) + entity->GetCentreHeight());
        entity->MoveTo(point.x, point.y, point.z);
        // Clearing comes after the move and is told which entity to spare, so the one just placed
        // is not cleared away itself.
        CTheScripts::ClearSpaceForMissionEntity(point, entity);
        return 0;
    }
    case 162:  // IS_CHAR_DEAD
        // Exact opposite of IS_CHAR_STILL_ALIVE for a ped that exists. For a missing ped the
        // NoSubject answers keep it so: dead is true, alive is false.
        UpdateCompareFlag(ped->m_nPedState == PED_DYING || ped->m_nPedState == PED_DEAD);
        return 0;
    case 280:  // IS_CHAR_STILL_ALIVE
        UpdateCompareFlag(ped->m_nPedState != PED_DYING && ped->m_nPedState != PED_DEAD);
        return 0;
    case 219: {  // IS_CHAR_IN_CAR
        const CVehicle* other = car(IntArg(1));
        // The null test is needed because a ped on foot has a null vehicle as well; without it, a
        // bad car handle would match a ped on foot.
        UpdateCompareFlag(other != nullptr && vehicle == other);
        return 0;
    }
    case 221: {  // IS_CHAR_IN_MODEL
        int32_t model = 0;
        UpdateCompareFlag(vehicle != nullptr && CTheScripts::ResolveModel(IntArg(1), model) &&
                          vehicle->modelIndex == model);
        return 0;
    }
    case 223:  // IS_CHAR_IN_ANY_CAR
        UpdateCompareFlag(ped->m_bInVehicle != 0);
        return 0;
    case 276:  // ADD_AMMO_TO_CHAR
        ped->AddAmmo(IntArg(1), IntArg(2));
        return 0;
    case 282:  // SET_CHAR_THREAT_SEARCH
        // Threats add up over several calls: a mask of 1 followed by 4 leaves 5. Only
        // CLEAR_CHAR_THREAT_SEARCH takes them away here, all at once.
        ped->m_nThreatMask |= static_cast<uint32_t>(IntArg(1));
        return 0;
    case 493:  // CLEAR_CHAR_THREAT_SEARCH
        ped->m_nThreatMask = 0;
        return 0;
    case 284:  // SET_CHAR_OBJ_NO_OBJ
        passed();
        ped->ClearObjective();
        return 0;
    case 291: {  // HAS_CHAR_SPOTTED_PLAYER
        const CPed* target = playerPed(IntArg(1));
        UpdateCompareFlag(target != nullptr && ped->CanSeePed(target));
        return 0;
    }
    case 868: {  // HAS_CHAR_SPOTTED_CHAR
        const CPed* target = otherPed(IntArg(1));
        UpdateCompareFlag(target != nullptr && ped->CanSeePed(target));
        return 0;
    }
    case 294:  // IS_CHAR_OBJECTIVE_PASSED
        // The bit is cleared by each command that gives an objective through passed(), so it
        // speaks for the latest such objective.
        UpdateCompareFlag(ped->TestPedFlag(PEDFLAG_D7));
        return 0;
    case 340: {  // IS_CHAR_IN_ZONE
        const CZone* zone = CZoneSet::GetZone(CZoneSet::FindByName(name));
        if (zone == nullptr)
            Refuse("IS_CHAR_IN_ZONE of a zone no zone is named");
        // An unknown zone is traced and answers false; the flag must still be set, or the script
        // would branch on an older condition.
        UpdateCompareFlag(zone != nullptr && CZoneSet::Contains(ped->matrix.position, zone));
        return 0;
    }
    case 370:  // GET_CHAR_HEADING
        SetFloatArg(0, HeadingDegrees(PlaceEntity(ped)));
        StoreResults(1);
        return 0;
    case 371:  // SET_CHAR_HEADING
        // Degrees in the script, radians in the engine: 90 * pi / 180 is about 1.571.
        FaceHeading(ped, FloatArg(1) * kPi / 180.0f);
        return 0;
    case 377:    // IS_CHAR_TOUCHING_OBJECT
    case 571: {  // IS_CHAR_TOUCHING_OBJECT_ON_FOOT
        const CObject* object = script::ObjectOfOperand(*this, IntArg(1));
        // Only command 377 counts an object touched by the ped's vehicle; 571 accepts the ped's
        // own touch alone.
        UpdateCompareFlag(object != nullptr && (ped->TouchedEntity(object) ||
                                                (command == 377 && vehicle && vehicle->TouchedEntity(object))));
        return 0;
    }
    case 379:  // SET_CHAR_AMMO
        ped->SetAmmo(IntArg(1), IntArg(2));
        return 0;
    case 388:  // IS_CHAR_HEALTH_GREATER
        UpdateCompareFlag(ped->m_fHealth > static_cast<float>(IntArg(1)));
        return 0;
    case 404: {  // SET_CHAR_OBJ_GUARD_SPOT
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        passed();
        ped->GiveObjectiveToPoint(OBJ_GUARD_SPOT, x, y, script::GroundZ(x, y, FloatArg(3)));
        return 0;
    }
    case 405:  // SET_CHAR_OBJ_GUARD_AREA
    case 474:  // SET_CHAR_OBJ_GOTO_AREA_ON_FOOT
    case 568:  // SET_CHAR_OBJ_RUN_TO_AREA
    case 669: {  // SET_CHAR_OBJ_GOTO_AREA_ANY_MEANS
        // The four commands differ in nothing but the objective; the area is turned into a point
        // and radius by GiveAreaObjective.
        const int32_t objective = command == 405   ? OBJ_GUARD_SPOT
                                  : command == 474 ? OBJ_GO_TO_POINT_ON_FOOT
                                  : command == 568 ? OBJ_RUN_TO_POINT
                                                   : OBJ_GO_TO_POINT_ANY_MEANS;
        passed();
        GiveAreaObjective(ped, objective, FloatArg(1), FloatArg(2), FloatArg(3), FloatArg(4));
        return 0;
    }
    case 434: {  // GIVE_WEAPON_TO_CHAR
        const int32_t type = IntArg(1);
        // A negative slot means the weapon was not given, so the ped must not switch to it.
        if (ped->GiveWeapon(type, IntArg(2)) < 0)
            return 0;
        // The new weapon becomes the current one at once. For a seated ped its model is then taken
        // out of the hand, while the weapon itself stays held.
        ped->SetCurrentWeapon(type);
        if (vehicle != nullptr) {
            if (const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type))
                ped->RemoveWeaponModel(info->modelId);
        }
        return 0;
    }
    case 441:  // SET_CURRENT_CHAR_WEAPON
        // The slot is looked up first, so the ped cannot be switched to a weapon it lacks; such a
        // request is traced and the current weapon stays.
        if (ped->GetWeaponSlot(IntArg(1)) >= 0)
            ped->SetCurrentWeapon(IntArg(1));
        else
            Refuse("SET_CURRENT_CHAR_WEAPON of a weapon the ped does not hold");
        return 0;
    case 446:  // TURN_CHAR_TO_FACE_COORD
        FacePoint(ped, FloatArg(1), FloatArg(2));
        return 0;
    case 457: onTarget(OBJ_KILL_PED_ON_FOOT, otherPed(IntArg(1))); return 0;      // SET_CHAR_OBJ_KILL_CHAR_ON_FOOT
    case 458: onTarget(OBJ_KILL_PED_ON_FOOT, playerPed(IntArg(1))); return 0;     // ..._KILL_PLAYER_ON_FOOT
    case 459: onTarget(OBJ_KILL_PED_ANY_MEANS, otherPed(IntArg(1))); return 0;    // ..._KILL_CHAR_ANY_MEANS
    case 460: onTarget(OBJ_KILL_PED_ANY_MEANS, playerPed(IntArg(1))); return 0;   // ..._KILL_PLAYER_ANY_MEANS
    case 461: onTarget(OBJ_FLEE_PED, otherPed(IntArg(1))); return 0;              // ..._FLEE_CHAR_ON_FOOT_TILL_SAFE
    case 462: onTarget(OBJ_FLEE_PED, playerPed(IntArg(1))); return 0;             // ..._FLEE_PLAYER_ON_FOOT_TILL_SAFE
    case 463: onTarget(OBJ_FLEE_PED_ALWAYS, otherPed(IntArg(1))); return 0;       // ..._FLEE_CHAR_ON_FOOT_ALWAYS
    case 464: onTarget(OBJ_FLEE_PED_ALWAYS, playerPed(IntArg(1))); return 0;      // ..._FLEE_PLAYER_ON_FOOT_ALWAYS
    case 465: onTarget(OBJ_GO_TO_PED, otherPed(IntArg(1))); return 0;             // ..._GOTO_CHAR_ON_FOOT
    case 466: onTarget(OBJ_GO_TO_PED, playerPed(IntArg(1))); return 0;            // ..._GOTO_PLAYER_ON_FOOT
    case 467: onTarget(OBJ_LEAVE_VEHICLE, car(IntArg(1))); return 0;              // SET_CHAR_OBJ_LEAVE_CAR
    case 468: onTarget(OBJ_ENTER_VEHICLE_AS_PASSENGER, car(IntArg(1))); return 0; // ..._ENTER_CAR_AS_PASSENGER
    case 469: onTarget(OBJ_ENTER_VEHICLE_AS_DRIVER, car(IntArg(1))); return 0;    // ..._ENTER_CAR_AS_DRIVER
    case 473: onTarget(OBJ_DESTROY_VEHICLE, car(IntArg(1))); return 0;            // SET_CHAR_OBJ_DESTROY_CAR
    case 478: onTarget(OBJ_SET_LEADER, otherPed(IntArg(1))); return 0;            // SET_CHAR_AS_LEADER
    case 479: onTarget(OBJ_SET_LEADER, playerPed(IntArg(1))); return 0;           // SET_PLAYER_AS_LEADER
    case 1131: onTarget(OBJ_LEAVE_VEHICLE_AND_FLEE, car(IntArg(1))); return 0;    // SET_CHAR_OBJ_FLEE_CAR
    case 480:  // LEAVE_GROUP
        ped->ClearLeader();
        return 0;
    case 481:  // SET_CHAR_OBJ_FOLLOW_ROUTE
        passed();
        ped->GiveObjectiveFollowRoute(OBJ_FOLLOW_ROUTE, static_cast<int16_t>(IntArg(1)), static_cast<int16_t>(IntArg(2)));
        return 0;
    case 526:    // TURN_CHAR_TO_FACE_CHAR
    case 527: {  // TURN_CHAR_TO_FACE_PLAYER
        if (CPed* target = command == 526 ? otherPed(IntArg(1)) : playerPed(IntArg(1))) {
            // The target's place comes through PlaceEntity, so the point faced is that of the
            // entity standing for the target's position, as in GET_CHAR_COORDINATES.
            const CVector& at = PlaceEntity(target)->matrix.position;
            FacePoint(ped, at.x, at.y);
        }
        return 0;
    }
    case 529:    // SET_CHAR_OBJ_GOTO_COORD_ON_FOOT
    case 569: {  // SET_CHAR_OBJ_RUN_TO_COORD
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        passed();
        ped->GiveObjectiveToPoint(command == 529 ? OBJ_GO_TO_POINT_ON_FOOT : OBJ_RUN_TO_POINT, x, y,
                                  CWorld::GroundHeightAt(x, y));
        return 0;
    }
    case 547:  // SET_CHAR_HEALTH
        // Zero kills through the proper dying path, since writing 0 into the health field alone
        // would not change the ped's state, which IS_CHAR_DEAD reads. Other values are stored as
        // given.
        if (IntArg(1) != 0)
            ped->m_fHealth = static_cast<float>(IntArg(1));
        else
            KillAtOnce(ped, vehicle != nullptr);
        return 0;
    case 550:  // GET_CHAR_HEALTH
        SetIntArg(0, FloatToInt(ped->m_fHealth));
        StoreResults(1);
        return 0;
    case 556:    // CHAR_LOOK_AT_CHAR_ALWAYS
    case 557: {  // CHAR_LOOK_AT_PLAYER_ALWAYS
        if (CPed* target = command == 556 ? otherPed(IntArg(1)) : playerPed(IntArg(1))) {
            ped->SetLookAtEntity(target, true);
            // The span reaches exactly to the end of the 32-bit clock: at time 5000 it is
            // 4294962295, and the two add up to 4294967295. Passing UINT32_MAX itself would wrap
            // round once the current time is added.
            ped->HoldGazeFor(UINT32_MAX - CTimer::timeInMilliseconds);
        }
        return 0;
    }
    case 559:  // STOP_CHAR_LOOKING
        ped->ClearLookAt();
        ped->ClearPedFlag(PEDFLAG_A5);
        // Only a ped whose state is a look state goes back to the stored one; doing so in another
        // state would break off what the ped is doing.
        if (ped->m_nPedState == PED_LOOK_ENTITY || ped->m_nPedState == PED_LOOK_HEADING)
            ped->ReturnToStoredState();
        return 0;
    case 575:  // SET_CHAR_ENTITY_FLAG_2_5
        ped->flags.ignoresLightLevel = on;
        return 0;
    case 579:  // SET_CHAR_STATS
        ped->SetPedStats(IntArg(1));
        return 0;
    case 581:  // SET_ANIM_GROUP_FOR_CHAR
        ped->m_nClipGroup = IntArg(1);
        return 0;
    case 657:  // SET_CHAR_REACTION_FLAG
        ped->SetPedFlag(PEDFLAG_C1, on);
        return 0;
    case 672:  // IS_CHAR_STOPPED
        UpdateCompareFlag(CTheScripts::IsPedStopped(ped));
        return 0;
    case 681:  // SET_CHAR_ONLY_DAMAGED_BY_PROOF_BIT4
        ped->flags.onlyDamagedByPlayer = on;
        return 0;
    case 683:  // SET_CHAR_PROOFS
        ped->flags.bulletProof = IntArg(1) != 0;
        ped->flags.fireProof = IntArg(2) != 0;
        ped->flags.explosionProof = IntArg(3) != 0;
        ped->flags.collisionProof = IntArg(4) != 0;
        ped->flags.meleeProof = IntArg(5) != 0;
        return 0;
    case 715:  // IS_CHAR_ON_SCREEN
        UpdateCompareFlag(script::IsEntityOnScreen(ped));
        return 0;
    case 728:  // IS_CURRENT_CHAR_WEAPON
        // Compares the type in the current slot, so a weapon that is held but not drawn answers
        // false.
        UpdateCompareFlag(ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type == IntArg(1));
        return 0;
    case 736:  // IS_CHAR_SHOOTING
        UpdateCompareFlag(ped->TestPedFlag(PEDFLAG_C6));
        return 0;
    case 738:  // SET_CHAR_ACCURACY
        // Stored in 8 bits, so only the low byte counts: 300 would become 44.
        ped->m_nWeaponAccuracy = static_cast<uint8_t>(IntArg(1));
        return 0;
    case 754: {  // IS_CHAR_MODEL
        int32_t model = 0;
        UpdateCompareFlag(CTheScripts::ResolveModel(IntArg(1), model) && ped->modelIndex == model);
        return 0;
    }
    case 779:  // SET_CHAR_OBJ_FOLLOW_CHAR_IN_FORMATION
        if (CPed* leader = otherPed(IntArg(1))) {
            passed();
            // The place in the formation is set before the objective, so it is already there when
            // the ped starts to follow.
            ped->SetFollowFormation(IntArg(2));
            ped->GiveObjectiveOnEntity(OBJ_FOLLOW_IN_FORMATION, leader);
        }
        return 0;
    case 793:  // SET_CHAR_WAIT_STATE_BIT
        ped->SetPedFlag(PEDFLAG_B5, on);
        return 0;
    case 797:  // HAS_CHAR_BEEN_DAMAGED_BY_WEAPON
        // The operand is compared with the last recorded hit. CLEAR_CHAR_LAST_WEAPON_DAMAGE puts
        // 255 there, so after it the test is false for other operands until a new hit is recorded.
        UpdateCompareFlag(ped->m_nLastHitPart == IntArg(1));
        return 0;
    case 799: {  // IS_CHAR_IN_CHARS_GROUP
        const CPed* leader = otherPed(IntArg(1));
        UpdateCompareFlag(leader != nullptr && ped->m_pLeader == leader);
        return 0;
    }
    case 800: {  // IS_CHAR_IN_PLAYERS_GROUP
        const CPed* leader = playerPed(IntArg(1));
        UpdateCompareFlag(leader != nullptr && ped->m_pLeader == leader);
        return 0;
    }
    case 801:  // EXPLODE_CHAR_HEAD
        // No head is blown off yet: on foot the ped dies as one shot from the front.
        KillAtOnce(ped, ped->m_nPedState == PED_DRIVING);
        return 0;
    case 806:  // START_CHAR_FIRE
        SetIntArg(0, CFires::StartScriptFire(ped->matrix.position, ped, kScriptFireStrength, 0));
        StoreResults(1);
        return 0;
    case 818:  // SET_CHAR_BLEEDING
        ped->SetPedFlag(PEDFLAG_D2, on);
        return 0;
    case 823:  // SET_CHAR_VISIBLE
        ped->flags.isVisible = on;
        return 0;
    case 847:  // RELEASE_OR_DELETE_CHAR
        // A random ped is not the script's to give back; a second release of the same ped ends
        // here too, which keeps the count right.
        if (ped->m_nCreator != PED_CREATOR_MISSION)
            return 0;
        // A seated ped is deleted outright, which also empties its seat. Only a ped on foot goes
        // on living as part of the population.
        if (vehicle != nullptr) {
            script::DeleteMissionPed(*this, ped);
            return 0;
        }
        CWorld::ForgetEntityEverywhere(ped);
        // From here on the ped is made random again: ownership, reaction flag, passed bit and
        // leader are reset, undoing what a mission may have set. PEDFLAG_G7 then keeps it from
        // being handed out anew.
        ped->m_nCreator = PED_CREATOR_RANDOM;
        ped->SetPedFlag(PEDFLAG_C1);
        ped->ClearPedFlag(PEDFLAG_D7);
        ped->ClearLeader();
        ped->SetPedFlag(PEDFLAG_G7);
        if (CPopulation::missionPedCount > 0)
            CPopulation::missionPedCount--;
        // The ped still exists, so its handle in operand 0 is still the one that was listed for
        // cleanup.
        script::GiveUpFromMission(*this, IntArg(0), CLEANUP_PED);
        return 0;
    case 848:  // SET_CHAR_STAY_IN_SAME_PLACE
        ped->SetPedFlag(PEDFLAG_E0, on);
        return 0;
    case 850: {  // START_CHAR_MODEL_CHANGE
        // The name is put into lower case before the lookup, so scripts may write it in capitals.
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        // The render object goes before the model behind it is replaced, as it was built from the
        // old one. The ped then stays out of the world until FINISH_CHAR_MODEL_CHANGE puts it
        // back, so the two commands belong together.
        ped->DestroyRenderObject();
        CModelStreamer::ReplaceModelByName(ped->IsPlayer() ? 0 : ped->modelIndex, name, 6);
        CWorld::RemoveEntity(ped);
        return 0;
    }
    case 851: {  // FINISH_CHAR_MODEL_CHANGE
        // Kept aside because the next line overwrites it. The number does not change; what has
        // changed is the model that START_CHAR_MODEL_CHANGE had loaded under it.
        const int32_t model = ped->modelIndex;
        ped->modelIndex = -1;
        ped->AssignModel(model);
        // Out of the world first, so that a ped that never left it is not listed twice.
        CWorld::RemoveEntity(ped);
        CWorld::AddEntity(ped);
        return 0;
    }
    case 863:  // ADD_ARMOUR_TO_CHAR
        // Held between 0 and 100: 80 plus 50 gives 100, and 30 plus -50 gives 0.
        ped->m_fArmour = std::clamp(ped->m_fArmour + static_cast<float>(IntArg(1)), 0.0f, kMaxArmour);
        return 0;
    case 866:  // WARP_CHAR_FROM_CAR_TO_COORD
        script::WarpPedFromVehicleToPoint(ped, FloatArg(1), FloatArg(2), FloatArg(3), script::WarpForm::Character);
        return 0;
    case 874:  // WARP_CHAR_INTO_CAR
        if (CVehicle* into = car(IntArg(1))) {
            // The objective and its vehicle are set as if the ped had been told to get in as the
            // driver, before the warp puts it there.
            ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
            ped->Watch(ped->m_pObjectiveVehicle, into);
            ped->WarpIntoVehicle(into);
        }
        return 0;
    case 882: {  // SET_CHAR_WAIT_STATE
        const int32_t time = IntArg(2);
        // A negative time is passed as no time at all rather than as a length, which is why a
        // pointer is handed over.
        ped->SetAmbientAction(IntArg(1), time >= 0 ? &time : nullptr);
        return 0;
    }
    case 915:  // SET_CHAR_ANIM_SPEED
        if (kit::Clump* clump = ped->GetClump()) {
            // Only the first clip on the ped is changed; without a clump or a clip the command
            // does nothing.
            if (CClipInstance* clip = GetFirstClipInstance(clump))
                clip->speed = FloatArg(1);
        }
        return 0;
    case 926:  // SET_CHAR_CANT_BE_DRAGGED_OUT
        ped->SetPedFlag(PEDFLAG_F2, on);
        return 0;
    case 931:  // IS_CHAR_MALE
        // Decided by exclusion: every type other than the two tested here counts as male, cops and
        // gang members included.
        UpdateCompareFlag(ped->m_nPedType != PEDTYPE_CIVFEMALE && ped->m_nPedType != PEDTYPE_PROSTITUTE);
        return 0;
    case 952:  // REMOVE_ALL_CHAR_WEAPONS
        ped->ClearWeapons();
        return 0;
    case 960:  // STORE_CAR_CHAR_IS_IN_NO_SAVE
        // A ped on foot gives -1, the same result as a ped that does not exist, so a script cannot
        // tell the two apart from this.
        SetIntArg(0, vehicle ? static_cast<int32_t>(CPools::GetVehicleHandle(vehicle)) : -1);
        StoreResults(1);
        return 0;
    case 1001:  // IS_CHAR_IN_CONTROL
        UpdateCompareFlag(ped->IsInControl());
        return 0;
    case 1017:  // SET_CHARS_CHATTING
        if (CPed* partner = otherPed(IntArg(1)))
            ped->SetChat(partner, static_cast<uint32_t>(std::max(IntArg(2), 0)));
        return 0;
    case 1020:  // SET_CHAR_STAYS_IN_CURRENT_LEVEL
        // Ties the ped to the level it is in at this moment; it is not looked up again here when
        // the ped moves. Switching off stores 0.
        ped->level = on ? static_cast<uint16_t>(CZoneSet::LevelAt(ped->matrix.position)) : 0;
        return 0;
    case 1041:  // SET_CHAR_OBJECTIVE_FLAG_BIT5
        ped->SetPedFlag(PEDFLAG_D5, on);
        return 0;
    case 1050: {  // GET_AMMO_IN_CHAR_WEAPON
        const int32_t slot = ped->GetWeaponSlot(IntArg(1));
        // A weapon the ped does not hold gives 0, while a missing ped gives -1.
        SetIntArg(0, slot >= 0 ? ped->m_aWeapons[slot].ammoTotal : 0);
        StoreResults(1);
        return 0;
    }
    case 1052: {  // SET_CHAR_SAY
        const int16_t comment = script::SayComment(IntArg(1));
        if (comment != CPed::kNoComment)
            ped->SpeakComment(comment);
        return 0;
    }
    case 1065:  // RESERVED_1065
        return 0;
    case 1075:  // SET_CHAR_SPECIAL_FLAG
        ped->SetPedFlag(PEDFLAG_H7, on);
        return 0;
    case 1080:  // SET_CHAR_IGNORE_LEVEL_TRANSITIONS
        // Writes the same field as SET_CHAR_STAYS_IN_CURRENT_LEVEL, so whichever of the two ran
        // last decides. Switching off puts the level of the present position back.
        ped->level = on ? kLevelAnyLevel : static_cast<uint16_t>(CZoneSet::LevelAt(ped->matrix.position));
        return 0;
    case 1094:  // SET_CHAR_SUFFERS_CRITICAL_HITS
        // The flag has the opposite sense of the operand: it is set when critical hits are
        // switched off.
        ped->SetPedFlag(PEDFLAG_I1, !on);
        return 0;
    case 1096: {  // IS_CHAR_SITTING_IN_CAR
        const CVehicle* other = car(IntArg(1));
        // Stricter than IS_CHAR_IN_CAR: the ped's state must be PED_DRIVING as well.
        UpdateCompareFlag(other != nullptr && ped->m_nPedState == PED_DRIVING && ped->m_pVehicle == other);
        return 0;
    }
    case 1097:  // IS_CHAR_SITTING_IN_ANY_CAR
        UpdateCompareFlag(ped->m_nPedState == PED_DRIVING);
        return 0;
    case 1099:  // IS_CHAR_ON_FOOT
        // Not the opposite of IS_CHAR_IN_ANY_CAR: a ped walking to a car with an objective to
        // enter it is neither in a car nor on foot.
        UpdateCompareFlag(!ped->m_bInVehicle && ped->m_nObjective != OBJ_ENTER_VEHICLE_AS_PASSENGER &&
                          ped->m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER);
        return 0;
    case 1127:  // CLEAR_CHAR_LAST_WEAPON_DAMAGE
        ped->m_nLastHitPart = 255;
        return 0;
    case 1133: {  // GET_NUMBER_OF_FOLLOWERS
        int32_t followers = 0;
        if (CPools::CPedPool* pool = CPools::GetPedPool()) {
            // NextUsedSlot passes over free slots, so GetSlot gives a ped here; reaching the
            // pool's size ends the walk. Each follower is found from its own leader pointer, since
            // the leader keeps no list used here.
            for (int32_t slot = pool->NextUsedSlot(0); slot < pool->GetSize(); slot = pool->NextUsedSlot(slot + 1)) {
                if (pool->GetSlot(slot)->m_pLeader == ped)
                    followers++;
            }
        }
        SetIntArg(0, followers);
        StoreResults(1);
        return 0;
    }
    case 1136:  // GET_CURRENT_CHAR_WEAPON
        SetIntArg(0, ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type);
        StoreResults(1);
        return 0;
    case 1146:  // IS_CHAR_ON_ANY_BIKE
        UpdateCompareFlag(vehicle != nullptr && vehicle->m_nVehicleKind == VEHICLE_KIND_BIKE);
        return 0;
    case 1151:  // IS_CHAR_LYING_DOWN
        UpdateCompareFlag(ped->TestPedFlag(PEDFLAG_I4));
        return 0;
    case 1152: {  // CAN_CHAR_SEE_DEAD_CHAR
        bool seen = false;
        // Bounded both by the count and by the size of the list, and stopped at the first hit.
        for (int32_t i = 0; i < ped->m_nNearbyPedCount && i < CPed::kNearbyPeds && !seen; i++) {
            const CPed* other = ped->m_apNearbyPeds[i];
            // Dead here means no health left, not the ped state that IS_CHAR_DEAD reads. The
            // second operand is a ped type, not a handle, and the line of sight is tested last,
            // only for a ped that fits otherwise.
            seen = other != nullptr && other->m_nPedType == IntArg(1) && other->m_fHealth <= 0.0f && ped->CanSeePed(other);
        }
        UpdateCompareFlag(seen);
        return 0;
    }
    default:
        return -1;
    }
}

// Handles the commands whose first operand is not a ped: making peds, routes and random peds. Each
// case reads its own operands and stops on a fault before acting. Those that make or hand out a
// ped store one result in every other case, -1 for none, so the script's result operand is
// consumed.
int8_t CScriptThread::ProcessCharWideCommand(int32_t command)
{
    switch (command) {
    case 154: {  // CREATE_CHAR
        CollectArguments(5);
        if (mFaulted)
            return 0;
        const float x = FloatArg(2);
        const float y = FloatArg(3);
        // Operands 2 to 4 are the place, after type and model. The finished point serves both for
        // making the ped and for clearing space.
        const CVector at(x, y, script::GroundZ(x, y, FloatArg(4)) + kCreationHeight);
        CPed* ped = script::CreateMissionPed(*this, IntArg(0), IntArg(1), at);
        if (ped != nullptr) {
            // Space is cleared while the new ped is not yet in the world, and AddMissionPed then
            // puts it into the cleared spot.
            CTheScripts::ClearSpaceForMissionEntity(at, ped);
            script::AddMissionPed(*this, ped);
        }
        SetIntArg(0, ped ? static_cast<int32_t>(CPools::GetPedHandle(ped)) : -1);
        StoreResults(1);
        return 0;
    }
    case 297:    // CREATE_CHAR_INSIDE_CAR
    case 456: {  // CREATE_CHAR_AS_PASSENGER
        CollectArguments(command == 297 ? 3 : 4);
        if (mFaulted)
            return 0;
        CVehicle* vehicle = script::VehicleOfOperand(*this, IntArg(0));
        // -1 means no particular seat. It comes from the script for command 456 and stands in for
        // the operand command 297 does not have.
        const int32_t seat = command == 456 ? IntArg(3) : -1;
        CPed* ped = nullptr;
        // A named seat must itself be free; for a negative one the loop below looks for any free
        // seat. Asking for seat 2 with only seat 0 free is refused, while asking for -1 succeeds.
        bool seatFree = seat >= 0 ? vehicle != nullptr && script::IsPassengerSeatFree(vehicle, seat) : false;
        for (int32_t any = 0; vehicle != nullptr && seat < 0 && !seatFree && any < CVehicle::kPassengerSeats; any++)
            seatFree = script::IsPassengerSeatFree(vehicle, any);
        // Checked before the ped is made, so a refusal leaves no ped to take back. A vehicle that
        // does not exist falls through both branches and gives -1.
        if (vehicle != nullptr && command == 456 && !seatFree) {
            Refuse("CREATE_CHAR_AS_PASSENGER into a seat that is taken or that the vehicle does not have");
        } else if (vehicle != nullptr) {
            ped = script::CreateMissionPed(*this, IntArg(1), IntArg(2), vehicle->matrix.position);
        }
        if (ped != nullptr) {
            // The ped's side of the seating is set first, then the vehicle's side below. Both have
            // to agree, because RemovePedFromVehicle later frees the seat by what the vehicle
            // holds.
            ped->Watch(ped->m_pVehicle, vehicle);
            ped->m_bInVehicle = 1;
            ped->m_nPedState = PED_DRIVING;
            if (command == 297) {
                vehicle->SetDriver(ped);
                vehicle->status = STATUS_PHYSICS;
                // A vehicle given a driver starts cruising with its engine on; a boat gets the
                // driver but neither of these.
                if (vehicle->m_nVehicleKind != VEHICLE_KIND_BOAT) {
                    vehicle->m_autoDriver.m_nMission = MISSION_CRUISE;
                    vehicle->m_bEngineOn = true;
                }
            } else if (seat < 0) {
                vehicle->AddPassenger(ped);
            } else {
                vehicle->AddPassengerAtSeat(ped, seat);
            }
            // The ped shares the vehicle's space, so its own collision is switched off while it
            // sits there.
            ped->flags.usesCollision = false;
            if (kit::Clump* clump = ped->GetClump()) {
                // The sitting clip is blended in directly, since the ped never went through the
                // act of getting in; the vehicle's handling flag chooses between the two sitting
                // poses.
                BlendInClip(clump, ped->m_nClipGroup, vehicle->m_bHandlingFlag80 ? CLIP_CAR_LSIT : CLIP_CAR_SIT, 100.0f);
                ped->PauseAnims();
            }
            // Only now, seated and posed, does the ped enter the world. Its level comes from the
            // vehicle's position, where it was made.
            script::AddMissionPed(*this, ped);
        }
        SetIntArg(0, ped ? static_cast<int32_t>(CPools::GetPedHandle(ped)) : -1);
        StoreResults(1);
        return 0;
    }
    case 482:  // ADD_ROUTE_POINT
        CollectArguments(4);
        if (!mFaulted) {
            const float x = FloatArg(1);
            const float y = FloatArg(2);
            CPedRoutes::AddRoutePoint(static_cast<int16_t>(IntArg(0)), x, y, script::GroundZ(x, y, FloatArg(3)));
        }
        return 0;
    case 940:  // REMOVE_ROUTE
        CollectArguments(1);
        if (!mFaulted)
            CPedRoutes::RemoveRoute(static_cast<int16_t>(IntArg(0)));
        return 0;
    case 732:     // GET_RANDOM_CHAR_IN_AREA
    case 1129:    // GET_RANDOM_COP_IN_AREA
    case 733:     // GET_RANDOM_CHAR_IN_ZONE
    case 1130: {  // GET_RANDOM_COP_IN_ZONE
        script::WalkArea area;
        // For the corner forms this stays true; for the zone forms it turns false when the name
        // fits no zone, and the command then answers -1 without searching.
        bool known = true;
        if (command == 732 || command == 1129) {
            CollectArguments(4);
            area.x1 = FloatArg(0), area.y1 = FloatArg(1), area.x2 = FloatArg(2), area.y2 = FloatArg(3);
        } else {
            area.zone = ReadZoneOperand("a random ped of a zone no zone is named");
            known = area.zone != nullptr;
        }
        // Tested once for both forms. After a fault no result is stored, whereas an unknown zone
        // alone still gives the script its -1.
        if (mFaulted)
            return 0;
        SetIntArg(0, known ? HandOutRandomPed(*this, area, command == 1129 || command == 1130) : -1);
        StoreResults(1);
        return 0;
    }
    case 886: {  // CREATE_RANDOM_CHAR
        CollectArguments(3);
        if (mFaulted)
            return 0;
        const float x = FloatArg(0);
        const float y = FloatArg(1);
        const CVector at(x, y, script::GroundZ(x, y, FloatArg(2)) + kCreationHeight);
        // The population mix is taken around the player if there is one, and around the creation
        // point otherwise; the ped itself is made at the point given.
        CVector around = at;
        if (CPlayerState& player = gPlayers[FocusPlayerIndex]; player.ped != nullptr)
            player.GetPos(around);
        CZoneDensity densities;
        CZoneSet::CurrentDensities(around, densities);
        int32_t model = -1;
        int32_t type = -1;
        bool loaded = false;
        // Stops at the first loaded civilian model. If all draws pass without one, the variables
        // describe the last draw only: a loaded model of another type is kept, and one that is not
        // loaded leads to the fallback, even if an earlier draw was loaded.
        for (int32_t draw = 0; draw < kRandomCharDraws; draw++) {
            model = CPopulation::ChooseCivilianModel(densities.values[kPedGroupValue]);
            const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
            loaded = info != nullptr && info->kind == MODEL_KIND_PED && CModelStreamer::IsLoaded(model);
            // The cast to CPedModelInfo is valid only because loaded includes the test of the
            // model's kind.
            type = loaded ? static_cast<const CPedModelInfo*>(info)->pedType : -1;
            if (loaded && (type == PEDTYPE_CIVMALE || type == PEDTYPE_CIVFEMALE))
                break;
        }
        if (!loaded) {
            model = kRandomCharFallbackModel;
            const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
            // If even the fallback has no ped record the type is -1, which CreateMissionPed
            // refuses, so the result is -1.
            type = info != nullptr && info->kind == MODEL_KIND_PED ? static_cast<const CPedModelInfo*>(info)->pedType : -1;
        }
        CPed* ped = nullptr;
        // The last draw may have left one of these types. CreateMissionPed would make a cop or
        // rescue ped of it rather than a civilian, so it is turned away here.
        if (type == PEDTYPE_COP || type == PEDTYPE_EMERGENCY || type == PEDTYPE_FIREMAN)
            Refuse("CREATE_RANDOM_CHAR of a model that is no civilian's");
        else
            ped = script::CreateMissionPed(*this, type, model, at);
        if (ped != nullptr) {
            CTheScripts::ClearSpaceForMissionEntity(at, ped);
            script::AddMissionPed(*this, ped);
        }
        SetIntArg(0, ped ? static_cast<int32_t>(CPools::GetPedHandle(ped)) : -1);
        StoreResults(1);
        return 0;
    }
    default:
        return -1;
    }
}
