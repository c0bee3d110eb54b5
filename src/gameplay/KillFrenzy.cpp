#include "gameplay/KillFrenzy.h"

#include "gameplay/Stats.h"
#include "peds/Ped.h"

int16_t CKillFrenzy::state = CKillFrenzy::kNone;

// Only the state is kept so far: nothing starts a frenzy yet, so the update and the drawing have
// nothing to do.
void CKillFrenzy::Init()
{
    state = kNone;
}

void CKillFrenzy::Shutdown()
{
    state = kNone;
}

void CKillFrenzy::Update()
{}

void CKillFrenzy::Draw()
{}

void CKillFrenzy::End()
{
    if (state == kRunning)
        state = kFailed;
}

void CKillFrenzy::PedKilledByPlayer(const CPed* ped, int32_t, bool)
{
    CStats::pedsKilledByPlayer++;
    if (ped && ped->m_nPedType >= 0 && ped->m_nPedType < CStats::kPedTypes)
        CStats::pedsKilledByType[ped->m_nPedType]++;
    CStats::pendingKills++;
}

void CKillFrenzy::PedKilledByOther(const CPed*, int32_t)
{
    CStats::pedsKilledByOthers++;
}

void CKillFrenzy::VehicleDestroyedByPlayer(const CVehicle*)
{
    CStats::vehiclesDestroyed++;
}
