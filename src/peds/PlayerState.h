// CPlayerState: the record of a player beyond the player's ped: money, the game state, the
// remote-controlled vehicle, collectables, reward flags, the fare and service timers, the road
// density around the player and the skin. The game keeps an array of player records and a focus
// index naming the one in use; only record 0 is ever created, but every service goes through the
// focus index.
//
// The find-player services below tell every subsystem where the player is. Before the player's
// ped exists they answer null, the origin or no speed (told to the trace once per game) rather
// than reading through a null ped.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "world/ColModel.h"

class CEntity;
class CPed;
class CPlayerPed;
class CPtrNodeList;
class CVehicle;

namespace kit {
struct Texture;
}

// ePlayerGameState.
enum ePlayerGameState : uint8_t
{
    PLAYERSTATE_PLAYING = 0,
    PLAYERSTATE_WASTED = 1,
    PLAYERSTATE_BUSTED = 2,
    PLAYERSTATE_FINISHED = 3,  // set by the script at the end of the game; shows nothing
};

// What the player record asks of the rooms above it: the text and big messages of the front end,
// the skin pictures, the script's safe-mode countdown and the cutscene, the replay keys and the
// camera. The game sets it at start-up; unset, no message is shown, no skin is found, no cutscene
// runs, the countdown stands at 0, and the camera stands at the origin doing nothing.
struct CPlayerStateLinks
{
    // The big message of the text key, shown at once for `duration` ms in the style (0..5).
    void (*showBigMessage)(const char* textKey, int32_t duration, int16_t style) = [](const char*, int32_t, int16_t) {};
    // The texture of a skin picture, or null (CPlayerSkin::GetSkinTexture).
    kit::Texture* (*getSkinTexture)(const char* name) = [](const char*) -> kit::Texture* { return nullptr; };
    bool (*isCutsceneRunning)() = [] { return false; };
    // The scripts' hold flag: while it is set, safe mode is not switched off.
    bool (*isHoldFlagSet)() = [] { return false; };
    // The script's safe-mode countdown: frames until the script switches safe mode off.
    uint8_t (*getSafeModeCountdown)() = [] { return uint8_t(0); };
    void (*clearSafeModeCountdown)() = [] {};
    // The replay keys work (true) or not.
    void (*setReplaysEnabled)(bool enabled) = [](bool) {};
    // The camera: where it stands; its fade colour and a fade in (1) or out (0) over seconds;
    // back to the player with a cut; one update.
    CVector (*getCameraPosition)() = [] { return CVector(); };
    void (*setCameraFadeColour)(uint8_t red, uint8_t green, uint8_t blue) = [](uint8_t, uint8_t, uint8_t) {};
    void (*startCameraFade)(float seconds, int16_t direction) = [](float, int16_t) {};
    void (*restoreCameraToPlayerWithCut)() = [] {};
    void (*processCamera)() = [] {};
};

class CPlayerState
{
public:
    static constexpr int kPlayerCount = 4;     // one per player ped type
    static constexpr int kSkinNameSize = 32;   // the name's field, its terminator included
    static constexpr int kSavedBlockSize = 70;  // stored unchanged in saves and replays
    static constexpr uint32_t kSaveBlockSize = 316;  // reported by Save; the first 101 bytes carry the record
    static constexpr uint32_t kSaveBlockUsed = 101;
    static constexpr float kMinRoadDensity = 0.4f;
    static constexpr float kMaxRoadDensity = 1.45f;
    // The skin name of the game's built-in player picture: two dollar signs, two double quotes.
    static constexpr const char* kDefaultSkinName = "$$\"\"";

    // ---- the record, in order ---------------------------------------------------------------------
    CPlayerPed* ped = nullptr;            // the player's ped; null before it is created
    CVehicle* remoteVehicle = nullptr;    // driven by remote control; null when none
    // The hydraulic car's own copy of its model's collision model, whose suspension lines it moves:
    // owned here, one car at a time (the car taking it sends the one before back to its model's),
    // freed by Clear.
    CColModel borrowedColModel;
    CVehicle* borrowingVehicle = nullptr;  // the hydraulic car (its m_bUsePlayerColModel set meanwhile)
    uint8_t savedBlock[kSavedBlockSize] = {};  // kept for saves and replays; not read here
    int32_t money = 0;                    // every change saturates: money never wraps
    int32_t shownMoney = 0;               // what the HUD shows; rolls towards money
    int32_t collectablesFound = 0;        // hidden collectables picked up
    int32_t collectablesTotal = 0;        // 3 after Clear; set by the script
    // Kept by the peds that meet the player's slow car: until this game ms they run from it
    // rather than walk around it.
    uint32_t pedsFleeCarTime = 0;
    uint32_t lastFareTime = 0;            // game ms of the last taxi fare paid
    uint8_t fareMode = 0;                 // non-zero while the script has taxi fares on
    uint32_t nextServiceTime = 0;         // the paid service in the player's car: next health step,
    uint32_t nextChargeTime = 0;          // next charge (game ms),
    uint32_t serviceInterval = 0;         // step interval 250..1200 ms,
    CPed* servicePed = nullptr;           // and the ped riding along for it
    uint8_t gameState = PLAYERSTATE_PLAYING;  // ePlayerGameState
    uint32_t gameStateTime = 0;           // game ms of the last change of the game state
    uint8_t remoteEnded = 0;              // non-zero from the end of remote control until the camera is back
    uint32_t remoteEndTime = 0;           // game ms at which remote control ended
    uint32_t lastHealthLossTime = 0;      // written by the ped damage; the HUD flashes for 2000 ms after
    uint32_t lastArmourLossTime = 0;
    uint32_t lastTurretShotTime = 0;      // the vehicle-mounted gun fires once per 800 ms
    uint32_t upsideDownCount = 0;         // grows while the player's car lies on its roof
    int32_t spareWord = 0;                // copied by the replay snapshot only
    uint16_t carDensity = 0;              // the traffic's car target near the player
    float roadDensity = 1.0f;             // 0.4..1.45: lane length of the car roads near the player
    uint32_t lastDestroyedVehicleTime = 0;  // game ms of the last vehicle paid for
    int32_t destroyedVehicleRun = 0;      // vehicles destroyed in this run (each within 6000 ms)
    int32_t spareWords[2] = {};           // copied by the replay snapshot only
    uint8_t unlimitedSprint = 0;          // non-zero: sprinting uses no stamina
    uint8_t fastReload = 0;               // non-zero: the player's weapons reload in a quarter of the time
    uint8_t keepWeaponsAfterArrest = 0;   // one-shot: the next arrest is not fined (the weapons still go)
    uint8_t keepWeaponsAfterDeath = 0;    // one-shot: the next death costs neither money nor weapons
    char skinName[kSkinNameSize] = "";
    kit::Texture* skinTexture = nullptr;  // the loaded skin picture, or null for the model's own look
    // Set by the script: the time mark (game ms, and whether it is set) and the companion, a ped
    // kept by its pool handle (-1 none) with its value and two game-ms timers. Nothing else reads
    // them.
    uint32_t timeMarkTime = 0;
    uint8_t timeMarkSet = 0;
    int32_t companion = -1;
    int32_t companionValue = 0;
    uint32_t companionTimer1 = 0;
    uint32_t companionTimer2 = 0;

    // While set, the world is streamed and populated around the camera rather than the player. No
    // script command sets it; the traffic's set-up clears it.
    static bool cameraIsCentreOfWorld;

    static void SetLinks(const CPlayerStateLinks& links);
    static const CPlayerStateLinks& GetLinks() { return sLinks; }

    // ---- the record -------------------------------------------------------------------------------
    // Back to the start of a game: no ped and no remote vehicle (a borrowing vehicle gives the
    // collision model back), no money, playing, road density 1.0, 3 collectables to find, every
    // timer, count and reward byte 0. Game start, restart and load.
    void Clear();
    // The per-frame update, after the world moved everything (see PlayerState.cpp).
    void Process();
    // A remote vehicle is set, or remote control ended and the camera is not back yet.
    bool IsInRemoteMode() const { return remoteVehicle != nullptr || remoteEnded != 0; }
    bool IsWasted() const { return gameState == PLAYERSTATE_WASTED; }
    bool IsBusted() const { return gameState == PLAYERSTATE_BUSTED; }
    // Into `out` and returned: the ped's position, or its vehicle's while it sits in one; the
    // origin without a ped.
    CVector GetPos(CVector& out) const;

    // ---- the game state: each moves it away from playing only -----------------------------------
    // Wasted: a running kill frenzy fails, "DEAD" is shown for 4000 ms, a death is counted.
    void SetWasted();
    // Busted: the same with "BUSTED" for 5000 ms and an arrest counted.
    void SetBusted();
    // Finished (the end of the game): the kill frenzy ends, nothing is shown or counted.
    void SetFinished();

    // ---- control --------------------------------------------------------------------------------
    // With no vehicle or the ped's own: an entry under way is abandoned; then an objective to get
    // into a vehicle is dropped whatever the vehicle.
    void CancelVehicleEntry(CVehicle* vehicle);
    // On: the player is frozen and the area cleared (the police ignore the player, pad 0 is off,
    // the ped is proof against everything and cannot be hurt, fires, explosions and projectiles
    // go, vehicles cannot be damaged, the replay keys are off). Off undoes it, except while a
    // cutscene runs or the script's safe-mode countdown still counts.
    void SetSafeMode(bool on);
    // The focus record's remote vehicle goes back to the traffic and is flagged for removal; the
    // pointer stays until the camera returns (Process).
    static void EndRemoteControl();
    // The focus record's remote vehicle (unless none, or flagged for removal already) ends remote
    // control and blows up, blamed on the player's ped.
    static void BlowUpRemoteVehicle();
    // A remote-controlled car of the model (loaded) at (x, y) on the ground below z + 2.0, turned
    // to the heading (radians): the player drives it by remote control and the camera follows it;
    // the player's own vehicle stands meanwhile. Refused (traced) for a model not loaded or a full
    // vehicle pool. Defined with the chase recordings (save/ChaseRecording.cpp), as it needs the
    // camera.
    void GiveRemoteControlledCar(float x, float y, float z, float heading, int32_t model);
    static constexpr int32_t kRemoteCarModel = 131;  // the toy car
    // Pays for a destroyed vehicle: a share (0.002) of its handling value, once for every vehicle
    // of the run it belongs to (a run restarts 6000 ms after the last one).
    void RewardDestroyedVehicle(CVehicle* vehicle);
    // money + amount, kept within the 32 bits.
    void AddMoney(int64_t amount);

    // ---- the skin -------------------------------------------------------------------------------
    // Stores the name (at most 31 characters) and loads its skin.
    void SetSkinName(const char* name);
    // Drops the skin texture held and takes the one of the skin name, or else the built-in one.
    void LoadSkin();
    // Frees the skin texture; end of the render side.
    void DeleteSkin();

    // ---- the save block, of the record in focus -------------------------------------------------
    // The 316-byte block: the record's fields at their offsets, then zeros. False, writing nothing,
    // when it does not fit.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // The first 101 bytes back into the record; every other field stays. A block under 101 bytes
    // is refused (traced) and the record kept; a game state above 3 reads as playing and a road
    // density that is not a finite number as 1.0 (each traced).
    static bool Load(const uint8_t* buffer, uint32_t length);

    // ---- the enter button's scan ----------------------------------------------------------------
    // Scores every vehicle of one sector list not yet visited in this scan that the ped could get
    // into; a higher score than `bestScore` takes its place and its vehicle `best`. Ties keep the
    // earlier vehicle.
    static void FindVehicleToEnter(CPtrNodeList& list, const CPed* ped, float& bestScore, CVehicle*& best);
    // The vehicle the ped would get into by the enter button: the best scored within 10.0 across,
    // or `fallback` when none scores above 0.
    static CVehicle* ScanForVehicleToEnter(const CPed* ped, CVehicle* fallback);

private:
    void ProcessTaxiFare();
    void ProcessShownMoney();
    void ProcessRoadDensity();
    void ProcessEnterButton();
    void ProcessEnterOnFoot();
    void ProcessLeaveVehicle(CVehicle* vehicle);
    void ProcessRemoteEnd();
    void ProcessUpsideDownCar();
    void ProcessLevelAndStats();
    // From playing to the state, ending a kill frenzy; false (nothing changed) when not playing.
    bool LeavePlaying(ePlayerGameState state);

    static CPlayerStateLinks sLinks;
};

extern CPlayerState gPlayers[CPlayerState::kPlayerCount];
extern uint8_t FocusPlayerIndex;  // index of the record in use

// ---- the find-player services ("the player" is the focus record's ped) ----------------------------
// The ped, or null before it is created.
CPlayerPed* GetPlayerPed();
// The player's vehicle when the ped exists and sits in one, else null.
CVehicle* GetPlayerVehicle();
// The player's vehicle while in one, else the ped; null without a ped.
CEntity* GetPlayerEntity();
// The player's vehicle when it is a train (vehicle kind 2), else null.
CVehicle* GetPlayerTrain();
// Into `out` and returned: the position of the player's vehicle while in one, else of the ped;
// the origin without a ped.
CVector GetPlayerCoords(CVector& out);
// The move speed of the player's vehicle while in one, else of the ped; a zero vector without a ped.
const CVector* GetPlayerSpeed();
// The point the world is streamed and populated around for player n: the camera's position while
// CPlayerState::cameraIsCentreOfWorld is set, else record n's remote vehicle's, else the focus
// player's vehicle's, else record n's ped's; the origin without any (or for an index outside the
// records).
const CVector* GetCentreOfWorldForPlayer(int32_t player);
// The same for the record in focus.
const CVector* GetCentreOfWorld();
// The heading (radians) of the remote vehicle, else the player's vehicle, else the ped, from its
// forward axis; 0 without any.
float GetPlayerHeading();
