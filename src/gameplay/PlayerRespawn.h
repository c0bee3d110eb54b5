// CPlayerRespawn: what happens when the player is wasted or busted.
#pragma once

class CPlayerRespawn
{
public:
    // Sets the start-of-game flag; level load and re-initialise.
    static void InitAtStartOfGame();
    // Nothing to undo: no respawn state is kept yet.
    static void Shutdown();
    // Per-frame update; a wasted or busted player.
    static void Update();
};
