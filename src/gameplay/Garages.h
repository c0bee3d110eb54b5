// CGarages: the table of the city's garages (CGarage, Garage.h), what they share (the stores of
// the car-keeping kinds, the one message, the free-service flags, the counters and the export
// masks) and their frame: every garage's door state machine, the camera's results and the
// clean-up of wrecks. Init adds the built-in crusher; scripts add the others.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "gameplay/Garage.h"

class CVehicle;

// What the garages ask of the audio, the HUD and the camera, which stand above them. The game sets
// them at start-up; unset, no audio entity is made (the handle stays -5), nothing is heard or
// shown, the camera stands at the origin and is not swung round.
struct CGaragesLinks
{
    // An audio entity of the type for the owner: a handle, negative when none was made; switched
    // on; released; an event of it.
    int32_t (*createAudioEntity)(int32_t type, void* owner) = nullptr;
    void (*setAudioEntityActive)(int32_t handle, bool active) = nullptr;
    void (*destroyAudioEntity)(int32_t handle) = nullptr;
    void (*queueAudioEvent)(int32_t handle, int32_t event, float parameter) = nullptr;
    // A sound of the front end.
    void (*queueFrontEndEvent)(int32_t event, uint32_t parameter) = nullptr;
    // The help text of the key.
    void (*showHelp)(const char* key) = nullptr;
    // The camera's position, and its swing behind the player.
    CVector (*getCameraPosition)() = nullptr;
    void (*placeCameraBehindPlayer)() = nullptr;
};

class CGarages
{
public:
    static constexpr int32_t kMaxGarages = 32;
    static constexpr int32_t kNumCarStores = 3;  // kinds 16, 17, 18
    static constexpr int32_t kCarsPerStore = 6;
    static constexpr int32_t kExportListLength = 16;
    static constexpr int32_t kAudioEntityType = 10;
    static constexpr int32_t kNoAudioEntity = -5;
    static constexpr int32_t kMessageKeyLength = 8;  // 7 characters and a terminator
    static constexpr uint32_t kStoreFullHelpPause = 18000;  // ms the "full" help waits before showing again

    // Audio events of the doors, with parameter 1.0.
    static constexpr int32_t kSoundDoorClosed = 68;
    static constexpr int32_t kSoundDoorOpened = 69;

    // ---- the table --------------------------------------------------------------------------------
    static CGarage garages[kMaxGarages];
    static int32_t numGarages;  // records in use; the next index AddGarage gives

    // ---- shared state -----------------------------------------------------------------------------
    static CStoredCar carStores[kNumCarStores][kCarsPerStore];  // of kinds 16, 17, 18
    static bool freeBombs;     // set by scripts: the bomb shops charge nothing
    static bool freeResprays;  // the same for the resprays
    static int32_t reservedCounter;  // saved; 0 in play
    static int32_t deliveries116;    // the collection garages' deliveries of models 116 and 118
    static int32_t deliveries118;
    static uint32_t deliveredMasks[3];  // of the export kinds 8, 9, 10: bit i, entry i delivered
    static int32_t lastCrushedCar;      // the handle of the car the crusher took last; -1 none
    static uint32_t lastStoreFullHelpTime;  // game ms at which "GA_21" was last shown
    static int32_t cleanUpCursor;       // the garage whose wrecks the next clean-up clears
    static int32_t audioEntity;

    // The frame's camera results, cleared at the start of every update: the player is in a
    // garage (and which), and the garage the player's vehicle is near.
    static bool cameraInGarage;
    static CGarage* playerGarage;
    static CGarage* garageNearPlayerVehicle;

    // The one message of the garages: its key, two numbers (-1 none) and its game ms times; it
    // shows while start < now < end.
    static char messageKey[kMessageKeyLength];
    static int32_t messageNumber1;
    static int32_t messageNumber2;
    static uint32_t messageStartTime;
    static uint32_t messageEndTime;

    // ---- lifetime ---------------------------------------------------------------------------------
    // Empties the table, the message, the stores, the counters and the masks, clears the free
    // services, makes and switches on the garages' audio entity and adds the built-in crusher;
    // level load, map reload and re-initialise.
    static void Init();
    // Everything back as before Init, the audio entity released; game shutdown.
    static void Shutdown();
    static void SetLinks(const CGaragesLinks& links);
    static const CGaragesLinks& GetLinks() { return sLinks; }

    // ---- the table --------------------------------------------------------------------------------
    // A garage over the box (each pair in either order) of the kind and target model: its doors
    // found and placed, its door in the kind's start state. Its index, or -1 (nothing changed)
    // when all 32 are in use or the kind is not 1..21.
    static int16_t AddGarage(float x1, float y1, float z1, float x2, float y2, float z2, GarageKind kind,
                             int32_t targetModel);
    // Another kind and target model for a used garage, its door state closed (the door stays
    // where it is); an index outside 0..31, a free record or a kind not 1..21 changes nothing.
    static void ChangeGarageType(int16_t index, GarageKind kind, int32_t targetModel);
    // A used garage's record; null for an index outside 0..31 or a free record.
    static CGarage* GetGarage(int32_t index);
    // The height of the door model's collision box less 0.1; kNoDoorTravel without one.
    static float GetDoorModelHeight(int32_t model);
    // True for the models of garage doors (the crusher's two parts among them).
    static bool IsGarageDoorModel(int32_t model);

    // The garages' block of a saved game (GaragesSave.cpp), after the car stores are closed: Save
    // needs kSaveBlockBytes of capacity; Load refuses a shorter block (traced, the garages kept),
    // holds the count to 32, frees records of unknown kinds or boxes that are not finite, reads
    // unknown door states as closed, empties stored cars RestoreCar would refuse, then finds every
    // door again and clears the message.
    static constexpr uint32_t kSaveBlockBytes = 5484;
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool Load(const uint8_t* buffer, uint32_t length);

    // ---- the frame --------------------------------------------------------------------------------
    // Every garage's update, then every 16th frame the wrecks of one garage in turn.
    static void Update();
    // Draws the garage message while it shows (after its start, before its end), centred in the
    // font's large proportional style: the key's text in (89, 115, 150) with a black shadow,
    // raised by 40 with the shadow 2 pixels lower right when it has numbers, else with the
    // shadow 2 pixels upper left; 2D pass. Defined with the front end (frontend/GarageMessages.cpp),
    // whose font and texts it draws with.
    static void PrintMessages();
    // Shows the message of the key (its first 7 characters) with the numbers for the time; the same
    // key while it shows is left alone for its first 500 ms, then shown from 500 ms in again.
    static void TriggerMessage(const char* key, int32_t number1, uint16_t ms, int32_t number2);

    // ---- restarts ---------------------------------------------------------------------------------
    // After death or arrest: doors that the player may have left open close, and the shops that
    // stand open open again; the message goes.
    static void ResetDoorsAfterRestart();
    // Every door found again and put back at its closed height, before a restart or a load.
    static void RestoreDoorPositions();

    // ---- what the kinds share ---------------------------------------------------------------------
    // A closed kind-11 garage opens (a script switches it on); an index outside 0..31 or a free
    // record changes nothing.
    static void ActivateGarage(int16_t index);
    // The player ped gets the detonator with 1 round, ready to use.
    static void GiveDetonator();
    // Pad 0 off and the police ignoring the player while a garage works; and back.
    static void FreezePlayer();
    static void ReleasePlayer();
    // Adds the amount to the player's money, held within 32 bits.
    static void PayPlayer(int64_t amount);
    // Takes the amount from the player's money, which does not go below 0.
    static void ChargePlayer(int32_t amount);
    // The player sits in the vehicle or is getting into it.
    static bool IsPlayersCar(const CVehicle* vehicle);
    // Removes the vehicle from the world and deletes it with everyone aboard; a vehicle the
    // player is in or getting into stays (false).
    static bool DeleteCarWithOccupants(CVehicle* vehicle);
    // The door sound on the garages' audio entity.
    static void PlayDoorSound(int32_t event);
    static void PlayFrontEndSound(int32_t event);
    static void ShowHelp(const char* key);

    // ---- export lists and the collection (the least the door tables need) ----------------------
    // For kinds 8, 9, 10 (model 115 counts as 100): on the list and not yet delivered; on it and
    // delivered; marks it and pays 1000 (and 200000 for the whole list), true for the whole list.
    static bool IsModelWanted(GarageKind kind, int32_t model);
    static bool IsModelDelivered(GarageKind kind, int32_t model);
    static bool MarkModelDelivered(GarageKind kind, int32_t model);
    // Pays for a car of the model delivered to a collection garage.
    static void PayForCollectedCar(int32_t model);

    // ---- the scripts' operations; an index outside 0..31 or a free record changes nothing and
    // answers false -------------------------------------------------------------------------------
    // Null clears the target car; a car becomes it (watched), and a garage shut on its car closes.
    static void SetTargetCar(int16_t index, CVehicle* car);
    static bool IsTargetCarDelivered(int16_t index);
    static void DeactivateGarage(int16_t index);
    static bool AlwaysFalse(int16_t index);
    // Entry n (0..31) of the export list of the garage's kind delivered; false for other kinds.
    static bool IsListCarDelivered(int16_t index, int32_t n);
    static bool IsGarageOpen(int16_t index);
    static bool IsGarageClosed(int16_t index);
    // Bit n (0..7) of the garage's script bits.
    static bool IsGarageBitSet(int16_t index, int32_t n);
    // The repainted byte, cleared.
    static bool HasCarBeenRepainted(int16_t index);
    // Once per garage: the doors tilt up, their travel halved less 0.1.
    static void SetGarageDoorToRotate(int16_t index);
    static void DisableGarageCamera(int16_t index);
    static bool IsCarInGarage(int16_t index, const CVehicle* car);
    static bool IsLastDeliveredCar(int32_t vehicleHandle);
    static void SetFreeBombs(bool on) { freeBombs = on; }
    static void SetFreeResprays(bool on) { freeResprays = on; }
    // The point within some used garage's box (lower bounds included, upper excluded).
    static bool IsPointWithinAnyGarage(const CVector& point);

    // ---- car stores -------------------------------------------------------------------------------
    // The cars a store's garage takes before it counts as full: 1, 2, 3 for kinds 16, 17, 18, else 0.
    static int32_t GetCarStoreCapacity(GarageKind kind);
    // The store's records that hold a car.
    static int32_t CountStoredCars(const CStoredCar* store);
    // The store of kinds 16, 17, 18; null for another kind.
    static CStoredCar* GetCarStore(GarageKind kind);
    // Before the garages are saved or loaded: each car-keeping garage whose door is not closed
    // (but a kind-16 one with a car across its box) shuts at once with its cars stored.
    static void CloseCarStoresBeforeSave();
    // The point lies in the box of a car-keeping garage (lower bounds included, upper excluded).
    static bool IsPointInCarStoreGarage(const CVector& point);

    // ---- queries for the camera -------------------------------------------------------------------
    // The player is in a garage this frame.
    static bool IsCameraInGarage();
    // The garage the player is in this frame; null when none.
    static CGarage* GetPlayerGarage() { return playerGarage; }
    // The point lies strictly inside a garage's box grown by 4.0 in x and y (1.3 for kinds 8-10).
    static bool IsPointNearGarage(const CVector& point);

private:
    // The wrecks of the garage: those touching it (near the camera), or inside it (far).
    static void CleanUpNear(CGarage& garage);
    static void CleanUpFar(CGarage& garage);
    // The whole shared state at its start; Init and Shutdown.
    static void Clear();

    static CGaragesLinks sLinks;
};
