// CPlayerState: the record of a player beyond the player's ped. The game keeps an array of player
// records and a focus index naming the one in use; only record 0 is ever created.
#pragma once

#include <cstdint>

class CPlayerPed;
class CVector;
class CVehicle;

namespace kit {
struct Texture;
}

// ePlayerGameState.
enum : uint8_t
{
    PLAYERSTATE_PLAYING = 0,
    PLAYERSTATE_WASTED = 1,
    PLAYERSTATE_BUSTED = 2,
    PLAYERSTATE_FINISHED = 3,
};

class CPlayerState
{
public:
    static constexpr int kPlayerCount = 4;    // one per player ped type
    static constexpr int kSkinNameSize = 32;  // the name's field, its terminator included

    CPlayerPed* ped = nullptr;  // the player's ped; null before it is created
    int32_t money = 0;           // every charge takes it down to 0 at the least
    uint8_t fastReload = 0;      // non-zero: the player's weapons reload in a quarter of the time
    char skinName[kSkinNameSize] = "";
    kit::Texture* skinTexture = nullptr;  // the loaded skin picture, or null for the built-in look
    uint8_t gameState = PLAYERSTATE_PLAYING;  // ePlayerGameState
    // Kept by the peds that meet the player's slow car: until this game ms they run from it
    // rather than walk around it.
    uint32_t pedsFleeCarTime = 0;

    // Puts the record back at the start of a game: no ped, playing.
    void Clear();
    // The player's per-frame update, after the world moved everything. Nothing of it is built yet.
    void Process();
    bool IsWasted() const { return gameState == PLAYERSTATE_WASTED; }
    bool IsBusted() const { return gameState == PLAYERSTATE_BUSTED; }
    // On, the player's pad 0 is switched off; off gives it back, except while a cutscene runs or
    // the script's player-control countdown still counts.
    void SetSafeMode(bool on);
    // Loads the skin texture of the skin name.
    void LoadSkin();
    // Stores the name (at most 31 characters) and loads its skin.
    void SetSkinName(const char* name);
    // Frees the skin texture; end of the render side.
    void DeleteSkin();
};

extern CPlayerState gPlayers[CPlayerState::kPlayerCount];
extern uint8_t FocusPlayerIndex;  // index of the record in use

// The ped of the player in focus, or null.
CPlayerPed* GetPlayerPed();
// The player's vehicle when the ped exists and is in one, else null.
CVehicle* GetPlayerVehicle();
// The player's vehicle when it is a train (vehicle kind 2), else null.
CVehicle* GetPlayerTrain();
// Into `out` and returned: the position of the player's vehicle when the player is in one, else
// of the player's ped; the origin while there is no player.
CVector GetPlayerCoords(CVector& out);
// The streaming centre of a player: its vehicle's position while it is in one, else its ped's; the
// origin without a ped (or for an index outside the players).
CVector GetCentreOfWorldForPlayer(int32_t player);
// The move speed of the player's vehicle when the player is in one, else of the player's ped;
// none while there is no player.
CVector GetPlayerSpeed();
