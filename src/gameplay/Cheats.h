// The cheat key sequences: the last 20 typed keys matched against 22 sequences, the effects they
// run at once, and the five lasting toggles that the clock, the population and the vehicles read.
#pragma once

#include <cstdint>

// The lasting cheat toggles, each 0 or 1, all 0 at start and after ResetCheats; not saved.
struct CCheatToggleFlags
{
    uint8_t armedPeds = 0;         // the population arms the civilians it makes
    uint8_t fastClock = 0;         // the game clock advances a minute every frame
    uint8_t bodilessVehicles = 0;  // cars draw only their wheels, boats only their propeller
    uint8_t flyingCars = 0;        // moving cars fly as the three-wheeler does
    uint8_t boostedCars = 0;       // cars grip and pull harder; the player's car jumps on the horn
};
extern CCheatToggleFlags CheatToggleFlags;

// What the cheats ask of the rooms above them. Unset, a help text is not shown.
struct CCheatsLinks
{
    // Shows the text of the key as a help text (the HUD's help box).
    void (*showHelp)(const char* key) = nullptr;
};

class CCheats
{
public:
    static constexpr int kHistoryLength = 20;
    static constexpr int kNumSequences = 22;

    // The last typed codes, the newest at 0; 20 zero bytes as the program starts, never cleared.
    static uint8_t keyHistory[kHistoryLength];

    static void SetLinks(const CCheatsLinks& links) { sLinks = links; }
    static const CCheatsLinks& GetLinks() { return sLinks; }

    // The sequence's letters as stored (the last key typed first) and its length; null for an index
    // outside 0..21.
    static const char* GetSequence(int index);

private:
    static CCheatsLinks sLinks;
};

// Called for each typed key whose code is below 255: the code goes into the key history, and every
// sequence the history now ends with runs its effect, in table order, in this call.
void CheatKeyTyped(uint8_t code);
// Releases a forced weather, switches every toggle off and puts the game speed back to 1.0; a new
// game, a restart and a saved game's load.
void ResetCheats();

// The effects. Each acts on the focus player and shows its confirmation text; one that needs the
// player's ped (or vehicle) does nothing without it.
void CheatWeapons();
void CheatMoney();
void CheatHealth();
void CheatArmour();
void CheatWantedUp();
void CheatWantedClear();
void CheatWeather(int16_t type);
void CheatFasterGame();
void CheatSlowerGame();
void CheatSpawnVehicle();
void CheatBlowUpVehicles();
void CheatChangePlayerModel();
void CheatPedsHostileToAll();
void CheatPedsAttackPlayer();
