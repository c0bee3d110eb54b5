#include "gameplay/PlayerRespawn.h"

#include "core/Clock.h"
#include "gameplay/Pickups.h"
#include "gameplay/Stats.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPlayerRespawn::InitAtStartOfGame()
{}

void CPlayerRespawn::Shutdown()
{}

void CPlayerRespawn::Update()
{}

void CPlayerRespawn::PassTime(uint32_t minutes)
{
    uint32_t total = CClock::gameMinutes + minutes;
    uint32_t hours = CClock::gameHours + total / 60;
    total %= 60;
    CStats::daysPassed += static_cast<int32_t>(hours / 24);
    hours %= 24;
    CClock::SetGameClock(static_cast<uint8_t>(hours), static_cast<uint8_t>(total));
    CPickups::PassTime(minutes * 1000);
}
