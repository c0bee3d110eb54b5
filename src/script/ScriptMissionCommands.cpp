// The mission, cutscene and model commands: a mission's end and what it no longer needs, the
// special characters and the models a mission asks for, the cutscenes through the cutscene
// director, the scene and collision loads (the time they take not counted), the save menu, the end
// credits and the hold flag. The mission flags, the contacts, the death-and-arrest switches, the
// mission start and the failed mission are the runtime's own (ScriptCommands.cpp).
#include <cstring>

#include "audio/GameAudio.h"
#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/Credits.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "gameplay/Pickups.h"
#include "gameplay/Stats.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/Population.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "script/MissionCleanup.h"
#include "script/ScriptArgs.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "world/CollisionTests.h"

using script::IntArg;
using script::SetIntArg;

namespace {

constexpr int32_t kSpecialRequestFlags = 6;        // kept for the mission, the request lasting until served
constexpr uint8_t kGameMusicMode = 1;
constexpr const char* kHoldReleaseModel = "bridgefukb";  // asked for again once the hold ends
constexpr int32_t kHoldReleaseFlags = STREAMFLAGS_KEEP_REQUEST;
constexpr uint8_t kFullEffectsVolume = 127;

// An 8-byte name operand as a terminated name, its letters A to Z turned to lower case.
struct CNameOperand
{
    char text[9] = {};
};

CNameOperand LowerCase(const char (&raw)[8])
{
    CNameOperand name;
    for (int i = 0; i < 8; i++) {
        const char c = raw[i];
        name.text[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

// The name is a file name of the splash folder: letters, digits and '_' only, at least one of them.
bool IsPlainFileName(const char* name)
{
    if (name[0] == '\0')
        return false;
    for (const char* c = name; *c; c++) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!plain)
            return false;
    }
    return true;
}

// The cutscene actor (or head) of an object handle: only an object the cutscene director made.
CCutsceneActor* ActorOfHandle(int32_t handle)
{
    CObject* object = CPools::GetObjectPool() ? CPools::GetObject(static_cast<PoolHandle>(handle)) : nullptr;
    if (object == nullptr)
        return nullptr;
    for (int32_t i = 0; i < CCutsceneDirector::actorCount; i++) {
        if (CCutsceneDirector::actors[i] == object)
            return CCutsceneDirector::actors[i];
    }
    return nullptr;
}

int32_t HandleOf(CObject* object)
{
    return object ? static_cast<int32_t>(CPools::GetObjectHandle(object)) : -1;
}

}  // namespace

// The streaming id of a model operand: 0..5499 as it is, -n the model of used object n; false,
// refused through the thread, for any other.
bool CScriptThread::ResolveStreamedModel(int32_t operand, int32_t& model) const
{
    if (!CTheScripts::ResolveModel(operand, model) || model < 0 || model >= CModelStreamer::kNumModelIds) {
        Refuse("a model outside 0..5499 or the script's used objects");
        return false;
    }
    return true;
}

// The streaming's special-character slot of a script slot 1..4; false, refused, for another.
bool CScriptThread::SpecialCharacterSlot(int32_t operand, int32_t& slot) const
{
    if (operand < 1 || operand > CModelStreamer::kNumSpecialCharacters) {
        Refuse("a special character slot outside 1..4");
        return false;
    }
    slot = operand - 1;
    return true;
}

// The level switch of a collision load with its loading screen: effects silent, no vibration, the
// level's welcome, the population's transition, the other levels' buildings and models out, the
// level's collision, islands and big buildings in, the effects back.
void CScriptThread::SwitchLevelWithScreen(int32_t level)
{
    const int32_t from = CGameLevel::GetCurrentLevel();
    CTimer::SyncPreviousTime();
    CGameAudio::SetEffectsFadeVolume(0);
    CPad::StopPadZeroShake();
    CCollisionTests::ShowLevelLoadingScreen(level);
    CGameAudio::RunFrame();
    CPopulation::SelectLevelTransition(from, level, 0);
    CGameLevel::SetCurrentLevel(level);
    CModelStreamer::RemoveOtherLevelsBigBuildings(level);
    CModelStreamer::RemoveOtherLevelsModels(level);
    SwitchActiveLevel();
    CModelStreamer::RequestIslandLods(level);
    CModelStreamer::RequestLevelBigBuildings(level);
    CModelStreamer::FlushModelRequests();
    CGameAudio::SetEffectsFadeVolume(kFullEffectsVolume);
    CTimer::Update();
}

int8_t CScriptThread::ProcessMissionCommand(int32_t command)
{
    switch (command) {
    // ---- the mission's end and what it made -----------------------------------------------------
    case 216:  // MISSION_HAS_FINISHED
        if (!missionThread)
            return 0;
        if (std::strncmp(name, CTheScripts::kSpecialMissionName, kNameSize) == 0)
            CPickups::RemoveAllKind12And13();
        CMissionCleanupList::Process();
        return 0;
    case 450:    // MARK_CHAR_AS_NO_LONGER_NEEDED
    case 451:    // MARK_CAR_AS_NO_LONGER_NEEDED
    case 452:    // MARK_OBJECT_AS_NO_LONGER_NEEDED
    case 453:    // DONT_REMOVE_CHAR
    case 454:    // DONT_REMOVE_CAR
    case 455: {  // DONT_REMOVE_OBJECT
        CollectArguments(1);
        if (mFaulted)
            return 0;
        const int32_t handle = IntArg(0);
        const int32_t kind = (command - 450) % 3;
        const uint8_t cleanupKinds[] = {CLEANUP_PED, CLEANUP_VEHICLE, CLEANUP_OBJECT};
        if (command <= 452) {
            if (kind == 0) {
                if (CPed* ped = script::PedOfOperand(*this, handle))
                    CTheScripts::MarkPedNoLongerNeeded(ped);
            } else if (kind == 1) {
                if (CVehicle* vehicle = script::VehicleOfOperand(*this, handle))
                    CTheScripts::MarkVehicleNoLongerNeeded(vehicle);
            } else if (CObject* object = script::ObjectOfOperand(*this, handle)) {
                CTheScripts::MarkObjectNoLongerNeeded(object);
            }
            if (!missionThread)
                return 0;
        }
        CMissionCleanupList::Remove(handle, cleanupKinds[kind]);
        return 0;
    }
    case 792: {  // REGISTER_MISSION_PASSED
        char key[8];
        ReadTextOperand(key);
        if (mFaulted)
            return 0;
        std::memcpy(CStats::lastMissionPassedName, key, sizeof(key));
        CStats::missionsPassed++;
        CStats::AddPendingKillsToRating();
        return 0;
    }

    // ---- special characters and models ---------------------------------------------------------
    case 572: {  // LOAD_SPECIAL_CHARACTER
        CollectArguments(1);
        char raw[8];
        ReadTextOperand(raw);
        int32_t slot = 0;
        if (!mFaulted && SpecialCharacterSlot(IntArg(0), slot))
            CModelStreamer::RequestSpecialCharacter(slot, LowerCase(raw).text, kSpecialRequestFlags);
        return 0;
    }
    case 573: {  // HAS_SPECIAL_CHARACTER_LOADED
        CollectArguments(1);
        int32_t slot = 0;
        if (!mFaulted)
            UpdateCompareFlag(SpecialCharacterSlot(IntArg(0), slot) && CModelStreamer::IsSpecialCharacterLoaded(slot));
        return 0;
    }
    case 662: {  // UNLOAD_SPECIAL_CHARACTER
        CollectArguments(1);
        int32_t slot = 0;
        if (!mFaulted && SpecialCharacterSlot(IntArg(0), slot))
            CModelStreamer::ReleaseSpecialCharacter(slot);
        return 0;
    }
    case 755: {  // LOAD_SPECIAL_MODEL
        CollectArguments(1);
        char raw[8];
        ReadTextOperand(raw);
        if (mFaulted)
            return 0;
        if (!CModelStreamer::IsReplaceableModel(IntArg(0))) {
            Refuse("LOAD_SPECIAL_MODEL of a model that takes no other name");
            return 0;
        }
        CModelStreamer::ReplaceModelByName(IntArg(0), LowerCase(raw).text, kSpecialRequestFlags);
        return 0;
    }
    case 583:    // REQUEST_MODEL
    case 584:    // HAS_MODEL_LOADED
    case 585: {  // MARK_MODEL_AS_NO_LONGER_NEEDED
        CollectArguments(1);
        if (mFaulted)
            return 0;
        int32_t model = 0;
        const bool known = ResolveStreamedModel(IntArg(0), model);
        if (command == 584)
            UpdateCompareFlag(known && CModelStreamer::IsLoaded(model));
        else if (known && command == 583)
            CModelStreamer::QueueModelLoad(model, STREAMFLAGS_MISSION_KEEP);
        else if (known)
            CModelStreamer::ReleaseMissionModelKeep(model);
        return 0;
    }
    case 907:  // LOAD_ALL_MODELS_NOW
        CTimer::SyncPreviousTime();
        CModelStreamer::FlushModelRequests();
        CTimer::Update();
        return 0;
    case 971:  // LOAD_SCENE
        CollectArguments(3);
        if (mFaulted)
            return 0;
        CTimer::SyncPreviousTime();
        CModelStreamer::PreloadAroundPoint(script::PointArg(0));
        CTimer::Update();
        return 0;
    case 1100:  // LOAD_COLLISION_WITH_SCREEN
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (IntArg(0) < 1 || IntArg(0) > 3) {
            Refuse("a collision level outside 1..3");
            return 0;
        }
        if (IntArg(0) != CGameLevel::GetCurrentLevel())
            SwitchLevelWithScreen(IntArg(0));
        return 0;
    case 1101: {  // LOAD_SPLASH_SCREEN
        char raw[8];
        ReadTextOperand(raw);
        if (mFaulted)
            return 0;
        const CNameOperand splash = LowerCase(raw);
        // The name becomes a file of the splash folder: nothing else may take part in the path.
        if (!IsPlainFileName(splash.text)) {
            Refuse("a splash name of other than letters, digits and '_'");
            return 0;
        }
        LoadSplashTexture(splash.text);
        return 0;
    }

    // ---- cutscenes ------------------------------------------------------------------------------
    case 740: {  // LOAD_CUTSCENE
        char raw[8];
        ReadTextOperand(raw);
        if (mFaulted)
            return 0;
        CNameOperand cutscene;
        std::memcpy(cutscene.text, raw, sizeof(raw));
        CCutsceneDirector::LoadCutscene(cutscene.text);
        return 0;
    }
    case 741: {  // CREATE_CUTSCENE_OBJECT
        CollectArguments(1);
        if (mFaulted)
            return 0;
        int32_t model = 0;
        SetIntArg(0, ResolveStreamedModel(IntArg(0), model) ? HandleOf(CCutsceneDirector::CreateActor(model)) : -1);
        StoreResults(1);
        return 0;
    }
    case 742: {  // SET_CUTSCENE_ANIM
        CollectArguments(1);
        char raw[8];
        ReadTextOperand(raw);
        if (mFaulted)
            return 0;
        CCutsceneActor* actor = ActorOfHandle(IntArg(0));
        if (actor == nullptr) {
            Refuse("SET_CUTSCENE_ANIM of an object that is no cutscene object");
            return 0;
        }
        CNameOperand clip;
        std::memcpy(clip.text, raw, sizeof(raw));
        CCutsceneDirector::SetActorClip(clip.text, actor);
        return 0;
    }
    case 756: {  // CREATE_CUTSCENE_HEAD
        CollectArguments(2);
        if (mFaulted)
            return 0;
        CCutsceneActor* parent = ActorOfHandle(IntArg(0));
        int32_t model = 0;
        SetIntArg(0, -1);
        if (parent == nullptr)
            Refuse("CREATE_CUTSCENE_HEAD on an object that is no cutscene object");
        else if (ResolveStreamedModel(IntArg(1), model))
            SetIntArg(0, HandleOf(CCutsceneDirector::CreateHeadActor(model, parent)));
        StoreResults(1);
        return 0;
    }
    case 757: {  // SET_CUTSCENE_HEAD_ANIM
        CollectArguments(1);
        char raw[8];
        ReadTextOperand(raw);
        if (mFaulted)
            return 0;
        auto* head = dynamic_cast<CCutsceneHeadActor*>(ActorOfHandle(IntArg(0)));
        if (head == nullptr) {
            Refuse("SET_CUTSCENE_HEAD_ANIM of an object that is no cutscene head");
            return 0;
        }
        CNameOperand headName;
        std::memcpy(headName.text, raw, sizeof(raw));
        // The time the animation takes to load does not count.
        CTimer::SyncPreviousTime();
        CCutsceneDirector::SetHeadAnim(headName.text, head);
        CTimer::Update();
        return 0;
    }
    case 743:  // START_CUTSCENE
        CCutsceneDirector::startState = 1;
        return 0;
    case 744:  // GET_CUTSCENE_TIME
        SetIntArg(0, CCutsceneDirector::GetTimeMs());
        StoreResults(1);
        return 0;
    case 745:  // HAS_CUTSCENE_FINISHED
        UpdateCompareFlag(CCutsceneDirector::HasFinished());
        return 0;
    case 746:  // CLEAR_CUTSCENE
        CCutsceneDirector::DeleteLoadedCutscene();
        return 0;

    // ---- the save menu, the credits and the hold flag -------------------------------------------
    case 984:  // ACTIVATE_SAVE_MENU
        CFrontendMenu::RequestSaveMenu();
        return 0;
    case 985:  // HAS_SAVE_GAME_FINISHED
        UpdateCompareFlag(!CFrontendMenu::IsVisible());
        return 0;
    case 1076:  // START_CREDITS
        CCredits::Start();
        return 0;
    case 1077:  // STOP_CREDITS
        CCredits::Stop();
        return 0;
    case 1078:  // ARE_CREDITS_FINISHED
        UpdateCompareFlag(CCredits::IsStopped());
        return 0;
    case 1085:  // SET_HOLD_FLAG
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (IntArg(0) != 0) {
            CTheScripts::holdFlag = 1;
            CModelStreamer::ReleaseGangAndGroupModels();
        } else {
            CTheScripts::holdFlag = 0;
            CTheScripts::AudioCalls().setMusicMode(kGameMusicMode);
            int32_t model = -1;
            if (CModelInfoStore::FindByName(kHoldReleaseModel, &model) != nullptr) {
                CModelStreamer::QueueModelLoad(model, kHoldReleaseFlags);
                CModelStreamer::FlushModelRequests();
            }
        }
        return 0;
    default:
        return -1;
    }
}
