/*
 * Folds the chosen fields, one after another, into a single 64-bit FNV-1a value that HashGameState
 * returns. The hasher runs from the clocks through player 0, the script space and threads to the
 * ped, vehicle and object pools, and since each byte changes the state the next one meets, the
 * order of the calls is part of the result. Adding, dropping or moving a field changes every hash,
 * so values are comparable only between runs of the same code.
 */
#include "support/GameStateHash.h"

#include <cstring>

#include "core/Clock.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"

namespace test {

namespace {

// For each byte the state is XORed first and then multiplied, wrapping at 64 bits, so bytes 1, 2
// and bytes 2, 1 end in different values.
class Fnv1a
{
public:
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            mHash ^= bytes[i];
            mHash *= 0x100000001b3ull;
        }
    }
    // Takes the raw bytes of the object, padding included, so it suits plain scalars; a struct
    // goes in member by member, as Vector does.
    template <class T> void Value(const T& value) { Bytes(&value, sizeof(value)); }
    void Vector(const CVector& v)
    {
        Value(v.x);
        Value(v.y);
        Value(v.z);
    }
    uint64_t Result() const { return mHash; }

private:
    uint64_t mHash = 0xcbf29ce484222325ull;
};

// The slot goes in too, so the same entities spread over other slots give another hash.
void HashEntity(Fnv1a& hash, int32_t slot, const CEntity& entity)
{
    hash.Value(slot);
    hash.Value(entity.modelIndex);
    hash.Vector(entity.matrix.GetPosition());
    hash.Vector(entity.matrix.right);
    hash.Vector(entity.matrix.forward);
}

}  // namespace

uint64_t HashGameState()
{
    // All three pools are walked below without further checks.
    if (!CPools::GetPedPool() || !CPools::GetVehiclePool() || !CPools::GetObjectPool())
        return 0;
    Fnv1a hash;
    hash.Value(CTimer::timeInMilliseconds);
    hash.Value(CTimer::frameCounter);
    hash.Value(CClock::gameHours);
    hash.Value(CClock::gameMinutes);

    const CPlayerState& player = gPlayers[0];
    hash.Value(player.money);
    hash.Value(player.gameState);
    hash.Value(player.collectablesFound);
    if (const CPlayerPed* ped = player.ped) {
        hash.Vector(ped->matrix.GetPosition());
        hash.Vector(ped->moveSpeed);
        hash.Value(ped->m_fHealth);
        hash.Value(ped->m_fArmour);
        hash.Value(ped->m_nPedState);
        hash.Value(ped->m_bInVehicle);
        hash.Value(ped->m_nCurrentWeaponSlot);
        for (const CWeapon& weapon : ped->m_aWeapons) {
            hash.Value(weapon.type);
            hash.Value(weapon.ammoTotal);
        }
        const CWantedLevel& wanted = ped->m_Wanted;
        hash.Value(wanted.level);
        hash.Value(wanted.chaos);
        hash.Value(wanted.pursuitCount);
    }

    hash.Bytes(CTheScripts::scriptSpace, sizeof(CTheScripts::scriptSpace));
    hash.Value(CTheScripts::onMissionFlag);
    hash.Value(CTheScripts::missionLoaded);
    // Threads count in list order; the whole name array is hashed, including whatever follows its
    // terminator.
    for (const CScriptThread* thread = CTheScripts::activeThreads; thread; thread = thread->next) {
        hash.Bytes(thread->name, sizeof(thread->name));
        hash.Value(thread->instructionOffset);
    }

    const auto* peds = CPools::GetPedPool();
    // NextUsedSlot skips free slots and must give at least GetSize() when none is left, which ends
    // the loop.
    for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
        const CPed* ped = peds->GetSlot(i);
        HashEntity(hash, i, *ped);
        hash.Vector(ped->moveSpeed);
        hash.Value(ped->m_fHealth);
        hash.Value(ped->m_nPedState);
        hash.Value(ped->m_nPedType);
    }
    const auto* vehicles = CPools::GetVehiclePool();
    for (int32_t i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1)) {
        const CVehicle* vehicle = vehicles->GetSlot(i);
        HashEntity(hash, i, *vehicle);
        hash.Vector(vehicle->moveSpeed);
        hash.Value(vehicle->m_fHealth);
    }
    const auto* objects = CPools::GetObjectPool();
    for (int32_t i = objects->NextUsedSlot(0); i < objects->GetSize(); i = objects->NextUsedSlot(i + 1))
        HashEntity(hash, i, *objects->GetSlot(i));
    return hash.Result();
}

}  // namespace test
