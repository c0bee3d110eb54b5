/*
 * Matches typed keys against a table of letter sequences and runs the effect of each one that
 * fits. CheatKeyTyped is the way in: it puts the key at the front of keyHistory and compares that
 * front with every table entry. Some effects act at once on the player, the vehicle pool, the ped
 * type table or the clock speed, while others only flip a flag in CheatToggleFlags for other code
 * to read. Messages go through the showHelp link, which may be unset. ResetCheats takes back the
 * weather, the flags and the speed, but nothing else.
 */
#include "gameplay/Cheats.h"

#include <cstring>

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/Weather.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Train.h"
#include "world/World.h"

CCheatToggleFlags CheatToggleFlags;
uint8_t CCheats::keyHistory[CCheats::kHistoryLength] = {};
CCheatsLinks CCheats::sLinks;

namespace {

constexpr int32_t kSpawnedModel = 122;            // the tank
constexpr float kSpawnNodeRange = 100.0f;
constexpr float kSpawnHeading = 3.4906585f;       // radians about the vertical axis
constexpr float kSpawnRaise = 4.0f;
constexpr float kFastestSpeed = 4.0f;
constexpr float kSlowestSpeed = 0.25f;
constexpr int32_t kModelDraws = 83;               // player models are drawn from 0..82
constexpr int32_t kMaxModelTries = 1000;          // draws before the new look is given up
constexpr int32_t kFirstPedType = PEDTYPE_CIVMALE;
constexpr int32_t kLastPedType = PEDTYPE_PROSTITUTE;
// Bits 0 to 19, one for each ped type flag.
constexpr uint32_t kEveryTypeFlag = 0xFFFFF;      // the twenty lowest type flags
constexpr uint32_t kFirstPlayerFlag = 0x1;

void ShowText(const char* key)
{
    if (CCheats::GetLinks().showHelp)
        CCheats::GetLinks().showHelp(key);
}

void ToggleArmedPeds()
{
    ShowText("CHEAT1");
    // Flipping the lowest bit makes the same sequence switch the effect on and off again; the
    // other toggles work alike.
    CheatToggleFlags.armedPeds ^= 1;
}

void ToggleFastClock()
{
    ShowText("CHEAT1");
    CheatToggleFlags.fastClock ^= 1;
}

void ToggleBodilessVehicles()
{
    ShowText("CHEAT1");
    CheatToggleFlags.bodilessVehicles ^= 1;
}

void ToggleFlyingCars()
{
    ShowText("CHEAT1");
    CheatToggleFlags.flyingCars ^= 1;
}

void ToggleBoostedCars()
{
    ShowText("CHEAT1");
    CheatToggleFlags.boostedCars ^= 1;
}

void Sunny()
{
    CheatWeather(0);
}
void Cloudy()
{
    CheatWeather(1);
}
void Rainy()
{
    CheatWeather(2);
}
void Foggy()
{
    CheatWeather(3);
}

struct CheatSequence
{
    // Reversed because keyHistory has the newest key first: typing A, B, C leaves C, B, A there,
    // so the entry for it would be "CBA".
    const char* stored;  // the letters from the last typed to the first
    void (*effect)();
};

// The table needs exactly kNumSequences entries, since a missing one would leave a null string for
// strlen to read. No entry may be longer than kHistoryLength, as the comparison reads that many
// bytes of the history.
const CheatSequence kSequences[CCheats::kNumSequences] = {
    {"QWOPRTZXKDLM", CheatWeapons},
    {"PLOKMIJNUHBYGVT", CheatMoney},
    {"ZXQWVBKRPL", CheatHealth},
    {"MNBVCXZLKJHGFDSQ", CheatWantedUp},
    {"QAZWSXEDCRFVTG", CheatWantedClear},
    {"YHNUJMIKOLP", CheatSpawnVehicle},
    {"XKCDPQRZWLMV", CheatBlowUpVehicles},
    {"TRZQWKPLMXNBVCJ", CheatChangePlayerModel},
    {"JQKZXWVPLMRTBNGH", CheatPedsHostileToAll},
    {"WQXZKPRLMVBTN", CheatPedsAttackPlayer},
    {"ZKQPXWMRLTVBJ", ToggleArmedPeds},
    {"KXZQWJPVMLRTNBHG", CheatFasterGame},
    {"QXZKWPJMVB", CheatSlowerGame},
    {"ZQXKJWPV", CheatArmour},
    {"XQZKJWPMVLRNTBG", Sunny},
    {"PQZXKWJVMLRTB", Cloudy},
    {"JXQZKPWMVRLBT", Rainy},
    {"QZXJKWP", Foggy},
    {"KQZXJPWVML", ToggleFastClock},
    {"ZJQXKPWMVLRTBNHG", ToggleBodilessVehicles},
    {"WZQXJKPVMRLTBN", ToggleFlyingCars},
    {"XJZQKWPMVRLBTN", ToggleBoostedCars},
};

// A draw r x (1/32768) x n truncated, r the low 16 bits of the standard generator.
int32_t Draw(int32_t n)
{
    // With r = 16384 and n = 83 this is 0.5 x 83 = 41.5, so 41. The result stays below n as long
    // as r is below 32768.
    return static_cast<int32_t>(static_cast<float>(GetRandomNumber() & 0xFFFF) * (1.0f / 32768.0f) *
                                static_cast<float>(n));
}

}  // namespace

const char* CCheats::GetSequence(int index)
{
    return index >= 0 && index < kNumSequences ? kSequences[index].stored : nullptr;
}

void CheatKeyTyped(uint8_t code)
{
    // Shifts the history by one and drops the oldest key. The two ranges overlap, which memmove
    // allows and memcpy does not.
    std::memmove(CCheats::keyHistory + 1, CCheats::keyHistory, CCheats::kHistoryLength - 1);
    CCheats::keyHistory[0] = code;
    // The loop does not stop at a match, so an entry that is the beginning of another would fire
    // along with it. The comparison is byte for byte, so the codes have to arrive as capital
    // letters.
    for (const CheatSequence& sequence : kSequences) {
        const size_t length = std::strlen(sequence.stored);
        if (std::memcmp(CCheats::keyHistory, sequence.stored, length) == 0)
            sequence.effect();
    }
}

void ResetCheats()
{
    // Weapons, money, health, the player's model and the changed threat masks stay as the cheats
    // left them.
    CWeather::ReleaseWeather();
    CheatToggleFlags = CCheatToggleFlags{};
    CTimer::timeScale = 1.0f;
}

// ---- the effects ----------------------------------------------------------------------------------

void CheatWeapons()
{
    ShowText("CHEAT2");
    CPlayerPed* ped = GetPlayerPed();
    if (!ped)
        return;
    static constexpr struct
    {
        int32_t type;
        int32_t rounds;
    } kGiven[] = {
        {WEAPONTYPE_BASEBALLBAT, 0},  {WEAPONTYPE_COLT45, 100},        {WEAPONTYPE_UZI, 100},
        {WEAPONTYPE_SHOTGUN, 20},     {WEAPONTYPE_AK47, 200},          {WEAPONTYPE_M16, 200},
        {WEAPONTYPE_SNIPERRIFLE, 5},  {WEAPONTYPE_ROCKETLAUNCHER, 5},  {WEAPONTYPE_MOLOTOV, 5},
        {WEAPONTYPE_GRENADE, 5},      {WEAPONTYPE_FLAMETHROWER, 200},
    };
    for (const auto& given : kGiven)
        ped->GiveWeapon(given.type, given.rounds);
}

void CheatMoney()
{
    // Money belongs to the player record, not the ped, so this works without a ped.
    gPlayers[FocusPlayerIndex].AddMoney(250000);
    ShowText("CHEAT6");
}

void CheatHealth()
{
    ShowText("CHEAT3");
    CPlayerPed* ped = GetPlayerPed();
    if (!ped)
        return;
    ped->m_fHealth = 100.0f;
    if (CVehicle* vehicle = GetPlayerVehicle()) {
        vehicle->m_fHealth = 1000.0f;
        // Only a CCar has m_damageState, so the kind has to be checked before the cast.
        if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR)
            static_cast<CCar*>(vehicle)->m_damageState.SetEngineStatus(0);
    }
}

void CheatArmour()
{
    ShowText("CHEAT4");
    if (CPlayerPed* ped = GetPlayerPed())
        ped->m_fArmour = 100.0f;
}

void CheatWantedUp()
{
    ShowText("CHEAT5");
    if (CPlayerPed* ped = GetPlayerPed()) {
        // Two levels up, held at the maximum: from one below it the result is the maximum itself.
        const int32_t level = ped->m_Wanted.level + 2;
        ped->SetWantedLevel(level < CWantedLevel::kMaxLevel ? level : CWantedLevel::kMaxLevel);
    }
}

void CheatWantedClear()
{
    ShowText("CHEAT5");
    if (CPlayerPed* ped = GetPlayerPed())
        ped->SetWantedLevel(0);
}

void CheatWeather(int16_t type)
{
    ShowText("CHEAT7");
    CWeather::ForceWeatherNow(type);
}

void CheatFasterGame()
{
    ShowText("CHEAT1");
    // The limit is tested before the doubling: 1 goes to 2, then 4, and stays there, but a scale
    // of 3 set elsewhere would become 6. CheatSlowerGame mirrors this down to 0.25, and as both
    // steps are powers of two, they undo each other exactly.
    if (CTimer::timeScale < kFastestSpeed)
        CTimer::timeScale *= 2.0f;
}

void CheatSlowerGame()
{
    ShowText("CHEAT1");
    if (CTimer::timeScale > kSlowestSpeed)
        CTimer::timeScale *= 0.5f;
}

void CheatSpawnVehicle()
{
    ShowText("CHEAT1");
    CModelStreamer::QueueModelLoad(kSpawnedModel, 0);
    // The flush works off the queued request now, so the load state can be checked on the next
    // line. Without a loaded model no car may be built.
    CModelStreamer::FlushModelRequests();
    if (CModelStreamer::GetLoadState(kSpawnedModel) != STREAMSTATE_LOADED)
        return;
    ShowText("CHEAT1");
    // Before a game there is nobody to put it beside.
    if (!GetPlayerPed())
        return;
    CVector at;
    GetPlayerCoords(at);
    const int32_t node = CPathGraph::FindNearestNode(at.x, at.y, at.z, 0, kSpawnNodeRange, false, false);
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    // Gives up when no path node lies within 100 units of the player or the vehicle pool has no
    // free slot for the new car.
    if (node < 0 || !pool || pool->GetNoOfUsedSpaces() >= pool->GetSize())
        return;
    auto* car = new CCar(kSpawnedModel, VEHICLE_CREATION_MISSION);
    if (!car)
        return;
    CVector position = CPathGraph::sNodes[node].position;
    position.z += kSpawnRaise;
    // The heading is 200 degrees. The car is placed 4 units above the node and gets its status and
    // door lock before it enters the world.
    car->matrix.SetRotateZ(kSpawnHeading);
    car->matrix.position = position;
    car->status = STATUS_ABANDONED;
    car->m_nDoorLock = CARLOCK_UNLOCKED;
    CWorld::AddEntity(car);
}

void CheatBlowUpVehicles()
{
    ShowText("CHEAT1");
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        // Free slots give null and are skipped. The null argument means no culprit is passed on,
        // and the player's own vehicle is not spared.
        if (CVehicle* vehicle = pool->GetSlot(i))
            vehicle->BlowUp(nullptr);
    }
}

void CheatChangePlayerModel()
{
    CPlayerPed* ped = GetPlayerPed();
    if (!ped || !ped->IsInControl() || !CModelInfoStore::FindByName("player"))
        return;
    ShowText("CHEAT1");
    // Saved here and put back after AssignModel, so that the player keeps the same clip group
    // whatever the new model brings.
    const int32_t clipGroup = ped->m_nClipGroup;

    // Only a ped's model will do, never 8 or 26..29; a store without one in 0..82 keeps the
    // player as it is once the draws are spent.
    int32_t model = -1;
    for (int32_t tries = 0; tries < kMaxModelTries && model < 0; tries++) {
        const int32_t drawn = Draw(kModelDraws);
        const CModelInfo* info = CModelInfoStore::GetModelInfo(drawn);
        if (info && info->kind == MODEL_KIND_PED && drawn != 8 && (drawn < 26 || drawn > 29))
            model = drawn;
    }
    if (model < 0) {
        TraceMessage("CheatChangePlayerModel: no ped model among %d draws\n", kMaxModelTries);
        return;
    }

    // Has to be read before the request below, which itself asks for the keep flag. At the end the
    // keep is released only if it was not there before, so a keep that someone else relies on
    // survives; model 0 always stays kept.
    const bool wasKept = (CModelStreamer::records[model].flags & STREAMFLAGS_GAME_KEEP) != 0;
    // All the checks that can give up come before this line, since from here the ped has no render
    // object until AssignModel.
    ped->DestroyRenderObject();
    CModelStreamer::QueueModelLoad(model, STREAMFLAGS_GAME_KEEP | STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();
    ped->modelIndex = -1;
    ped->AssignModel(model);
    ped->m_nClipGroup = clipGroup;
    if (model != 0 && !wasKept)
        CModelStreamer::ReleaseModelKeep(model);
}

void CheatPedsHostileToAll()
{
    ShowText("CHEAT1");
    for (int32_t type = kFirstPedType; type <= kLastPedType; type++) {
        if (CPedType* record = CPedType::GetPedTypeToChange(type))
            record->threatMask = kEveryTypeFlag;
    }
}

void CheatPedsAttackPlayer()
{
    ShowText("CHEAT1");
    for (int32_t type = kFirstPedType; type <= kLastPedType; type++) {
        if (CPedType* record = CPedType::GetPedTypeToChange(type))
            record->threatMask |= kFirstPlayerFlag;
    }
}
