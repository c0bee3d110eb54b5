// CPlayerRespawn: what happens when the player is wasted or busted.
#pragma once

#include <cstdint>

class CPlayerRespawn
{
public:
    // Sets the start-of-game flag; level load and re-initialise.
    static void InitAtStartOfGame();
    // Nothing to undo: no respawn state is kept yet.
    static void Shutdown();
    // Per-frame update; a wasted or busted player.
    static void Update();
    // The clock moves on by `minutes`, carried into hours and days (each a day passed in the
    // statistics), and the pickups' timers by the same time.
    static void PassTime(uint32_t minutes);
};
