// CTheScripts: the mission script runtime. It holds the script space (the main part with the
// script file's first 131072 bytes, then the mission part with the one mission loaded), the 128
// script threads on their idle and active lists, the argument buffer the commands share, and the
// tables the commands fill; once per game frame it gives every active thread its turn.
#pragma once

#include <cstdint>

#include "render/ScreenSprite.h"
#include "script/ScriptAudioCalls.h"
#include "script/ScriptText.h"
#include "script/ScriptThread.h"

class CBuilding;
class CEntity;
class CObject;
class CPad;
class CPed;
class CPlayerState;
class CVector;
class CVector2D;
class CVehicle;

// A model the script names; commands read model -n as the model of used object n.
struct CUsedObject
{
    char name[24] = {};    // upper case, zero-padded (not terminated when all 24 are used)
    int32_t modelId = 0;   // 0 when no model has the name
};

// A mission giver: the global that is 1 while one of its missions runs, and the first number of
// the texts of its failure briefs.
struct CScriptContact
{
    int32_t flagOffset = 0;
    int32_t baseTextNumber = 0;
};

// A marker sphere the script keeps on screen; its handle is index | generation << 16, and a
// record's generation moves on each time it is taken, so the handle of a removed sphere names no
// later one.
struct CScriptSphere
{
    uint8_t inUse = 0;
    uint16_t generation = 1;
    int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// A building the script gave another model, with the model to give back.
struct CBuildingSwap
{
    CBuilding* building = nullptr;
    int32_t newModel = -1;
    int32_t oldModel = -1;
};

// A line of the area debug display, from one coloured end to the other.
struct CScriptDebugLine
{
    float x1 = 0.0f, y1 = 0.0f, z1 = 0.0f;
    float x2 = 0.0f, y2 = 0.0f, z2 = 0.0f;
    int32_t colour1 = 0;
    int32_t colour2 = 0;
};

class CTheScripts
{
public:
    // The scene flag: while set, particle emitter objects stay active at any distance. No
    // command sets it yet.
    static uint8_t sceneFlag;
    // The hold flag (SET_HOLD_FLAG): while set, the cutscene director also takes pad 0's Start as a
    // skip, pad 0 does not vibrate and the player's control waits.
    static uint8_t holdFlag;
    // The mission whose end also takes away every falling and floating package (pickups of kinds
    // 12 and 13) when it finishes.
    static constexpr const char* kSpecialMissionName = "drops";

    // ---- capacities ---------------------------------------------------------------------------
    static constexpr int32_t kMainPartSize = 131072;
    static constexpr int32_t kMissionPartSize = 32768;
    static constexpr int32_t kScriptSpaceSize = kMainPartSize + kMissionPartSize;
    static constexpr int32_t kNumThreads = 128;
    static constexpr int32_t kNumArguments = 32;
    static constexpr int32_t kNumContacts = 16;
    static constexpr int32_t kNumUsedObjects = 200;
    static constexpr int32_t kNumMissions = 120;
    static constexpr int32_t kNumScriptTexts = 2;
    static constexpr int32_t kNumScriptRects = 16;
    static constexpr int32_t kNumScriptSprites = 16;
    static constexpr const char* kScriptTextureSlot = "script";  // the sprites' dictionary
    static constexpr int32_t kNumSpheres = 16;
    static constexpr int32_t kNumBuildingSwaps = 25;
    static constexpr int32_t kNumHiddenEntities = 20;
    static constexpr int32_t kNumDebugLines = 1024;
    static constexpr int32_t kNumReservedSaveRecords = 32;

    // ---- the space and the threads ------------------------------------------------------------
    static uint8_t scriptSpace[kScriptSpaceSize];
    static CScriptThread scriptThreads[kNumThreads];
    static CScriptThread* idleThreads;    // head of the idle list
    static CScriptThread* activeThreads;  // head of the active list
    static int32_t scriptArgs[kNumArguments];

    // ---- the runtime's state ------------------------------------------------------------------
    static int32_t onMissionFlag;           // byte offset of the declared mission flag global; 0 for none
    static uint8_t missionLoaded;           // a mission occupies the mission part
    static uint8_t failMissionCountdown;    // frames until a failed mission returns
    static uint8_t playerControlCountdown;  // frames until the player's safe mode ends
    static uint8_t textListClearMode;       // 0 off, 1 once, 2 every pass
    static uint8_t areaDebug;               // the area commands draw their areas this pass
    static CScriptContact contacts[kNumContacts];
    static uint16_t threadsRun;             // this pass's, for diagnostics only
    static uint16_t commandsExecuted;

    // ---- the script file's tables -------------------------------------------------------------
    static CUsedObject usedObjects[kNumUsedObjects];
    static uint16_t numUsedObjects;
    static int32_t missionOffsets[kNumMissions];  // file offsets of the missions' code
    static uint16_t numMissions;
    static int32_t mainScriptSize;
    static int32_t largestMissionSize;

    // ---- the command families' tables ---------------------------------------------------------
    static CScriptText scriptTexts[kNumScriptTexts];
    static uint16_t numScriptTexts;
    static CScriptRect scriptRects[kNumScriptRects];
    static uint16_t numScriptRects;
    // The script's sprites, numbered 1..16 by the script (a rectangle keeps the number - 1).
    static CScreenSprite scriptSprites[kNumScriptSprites];
    static CScriptSphere spheres[kNumSpheres];
    static CBuildingSwap buildingSwaps[kNumBuildingSwaps];
    // Watched (CEntity::WatchPointer), so that an object or dummy deleted while hidden leaves its
    // slot empty; buildings are never deleted while the game runs.
    static CEntity* hiddenEntities[kNumHiddenEntities];
    static CScriptDebugLine debugLines[kNumDebugLines];
    static uint16_t numDebugLines;
    static int32_t storedCarHandle;           // the car-the-player-is-in commands' car; -1 none
    static uint8_t releaseReplacedMissionCar;
    static int32_t lastRandomPedHandle;       // the last random ped handed to the script; -1 none
    static uint8_t firstTimePlayerControl;
    static int32_t reservedSaveRecords[kNumReservedSaveRecords][2];
    static int32_t reservedSaveValue;
    static uint8_t saveConstantByte;

    // ---- lifetime -----------------------------------------------------------------------------
    // Resets the runtime and every table, then reads "data\main.scm": its main part into the
    // space, its used objects (resolved to models) and its mission table. A missing file or one
    // whose header does not fit the file is traced by name and leaves no script to start.
    static void Init();
    // Back to the state before Init: the space zero, no thread on either list, no file.
    static void Shutdown();
    // Starts the main script thread at offset 0 (nothing when no script file was read).
    static void StartMainScript();
    // The idle list's head, reset, at `offset` and in front of the active list; null, traced,
    // when every thread is active.
    static CScriptThread* StartScriptAt(int32_t offset);
    // The thread StartScriptAt would take next; null when none is free.
    static CScriptThread* NextIdleThread();

    // ---- per frame ----------------------------------------------------------------------------
    // Every active thread's turn, in active-list order (not during a replay's playback).
    static void Process();
    // The mission flag is declared and holds 1.
    static bool IsPlayerOnMission();
    // Reads mission m's 32768 bytes from the script file into the mission part; false, traced,
    // when the file cannot be opened.
    static bool LoadMission(int32_t m);
    // Whether a script file was read by the last Init.
    static bool IsScriptLoaded() { return sScriptLoaded; }

    // ---- the saved game's "SCR" block (ScriptSave.cpp) ------------------------------------------
    // The globals, the tables and every active thread: V + 988 + 136 bytes a thread, V the size of
    // the first jump and the globals. False, writing nothing, while a mission is loaded (its part
    // is not saved) or when the block would pass `capacity`.
    static bool SaveState(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // The script file read again, then the block's state over it. A block that another script
    // wrote (another V), of a length that is not its own, with more than 128 threads, a thread
    // outside the script space or returning more than 6 deep, a swapped model that has no record
    // or a kind that names no pool is refused (traced) before anything changes.
    static bool LoadState(const uint8_t* buffer, uint32_t length);

    // ---- the families' tables -----------------------------------------------------------------
    // Both text records and every rectangle record back to their defaults, the counts 0.
    static void ClearTextsAndRects();
    // The 16 script sprites release their textures and the script's texture dictionary (slot
    // "script") is destroyed, its slot kept for the next load; the runtime's shutdown does so too.
    static void RemoveScriptTextures();
    // Queues one area debug line (colours 0xRRGGBBAA); a full queue drops it.
    static void QueueDebugLine(float x1, float y1, float z1, float x2, float y2, float z2, int32_t colour1,
                               int32_t colour2);
    // The renderer's debug pass: every queued line drawn from one end's colour to the other's with
    // z writes and vertex alpha on, the queue emptied, vertex alpha off again.
    static void DrawDebugLines();

    // The first sphere record not in use takes the values; its new handle, or -1 when all 16 are
    // in use.
    static int32_t AddScriptSphere(int32_t id, float x, float y, float z, float radius);
    // The record's next generation (1 again after 65534) and its handle with it.
    static int32_t NewSphereHandle(int32_t index);
    // The record of a handle while its generation is the handle's; -1 for -1, an index of 16 or
    // more and a stale handle.
    static int32_t SphereIndexFromHandle(int32_t handle);
    // The sphere of a valid handle is no longer in use; a stale handle does nothing.
    static void RemoveScriptSphere(int32_t handle);
    // Places this frame's world markers of the spheres in use (three light-blue pulsing
    // cylinders each); run from each pass.
    static void DrawScriptSpheres();

    // Notes that the building takes `newModel`, to be given `oldModel` back: a building with a
    // record changes its record, which goes when the building is back at the model it had first;
    // another takes the first free record. False, with nothing changed, when none is free.
    static bool RecordBuildingSwap(CBuilding* building, int32_t oldModel, int32_t newModel);
    // Gives swapped buildings their models back and frees their records; restart shutdown.
    static void UndoBuildingModelSwaps();
    // Notes an entity's visible bit about to be set: a hidden entity shown again leaves the table,
    // one hidden takes the first free slot (watched, unless it is a building), one already there
    // keeps its slot. False, with nothing changed, for one to hide when no slot is free or its
    // pointer cannot be watched.
    static bool RecordHiddenEntity(CEntity* entity, bool visible);
    // Makes hidden entities visible again and frees their slots; restart shutdown.
    static void RestoreHiddenEntities();

    // The model id of a command's model operand: 0 or more as it is, -n the model of used object n.
    // False for a used object beyond those of the script file.
    static bool ResolveModel(int32_t model, int32_t& modelId);

    // ---- areas, markers and the area debug display (ScriptLocateCommands.cpp) -----------------
    // The ground marker of a rectangle (corners in any order) for this frame: at its centre, at z
    // when z is above -100, else 2.0 above the ground there.
    static void PlaceAreaMarker(uint32_t id, float x1, float y1, float x2, float y2, float z);
    // The same for the four corners of an angled rectangle (their box).
    static void PlaceAngledAreaMarker(uint32_t id, const CVector2D (&corners)[4], float z);
    // The rectangle's four edges as debug lines 2.0 above the ground under each corner.
    static void DrawDebugRect2D(float x1, float y1, float x2, float y2);
    static void DrawDebugAngledRect2D(const CVector2D (&corners)[4]);
    // The box's twelve edges as debug lines.
    static void DrawDebugBox3D(float x1, float y1, float z1, float x2, float y2, float z2);
    static void DrawDebugAngledBox3D(const CVector2D (&corners)[4], float z1, float z2);

    // ---- what a mission leaves behind (MissionCleanup.cpp) ------------------------------------
    // Deletes the random vehicles and peds whose collision models touch the mission entity's once
    // it stands at the point (the entity's matrix is not changed).
    static void ClearSpaceForMissionEntity(const CVector& point, CEntity* entity);
    // A mission's ped, vehicle or object handed back to the random world.
    static void MarkPedNoLongerNeeded(CPed* ped);
    static void MarkVehicleNoLongerNeeded(CVehicle* vehicle);
    static void MarkObjectNoLongerNeeded(CObject* object);
    // The stopped tests of the locate commands: a vehicle barely moving; a ped in a vehicle by its
    // vehicle, on foot standing still (the player also not stopping from a run or jumping).
    static bool IsVehicleStopped(const CVehicle* vehicle);
    static bool IsPedStopped(const CPed* ped);
    static bool IsPlayerStopped(const CPlayerState& player);

    // ---- the pads (ScriptPlayerCommands.cpp) --------------------------------------------------
    // Button 0..19 of the pad's new state (sticks, shoulders, the pad's cross, Start, Select, the
    // face buttons, the stick presses); 0 for another number.
    static int16_t GetPadButtonState(const CPad& pad, int32_t button);

    // ---- the audio the commands make ----------------------------------------------------------
    static void SetAudioCalls(const CScriptAudioCalls& calls) { sAudioCalls = calls; }
    static const CScriptAudioCalls& AudioCalls() { return sAudioCalls; }

    // ---- used by the runtime and the commands -------------------------------------------------
    // The thread whose turn it is; null between turns.
    static CScriptThread* RunningThread() { return sRunningThread; }

    // ---- the script file's header (after CheckScriptHeader found it sound) --------------------
    // The used objects' names into the table, each model id 0.
    static void ReadUsedObjects();
    // Each used object from 1 on gets the first model whose upper-cased name is its name.
    static void UpdateObjectIndices();
    // The main size, the largest mission size, the number of missions and their offsets.
    static void ReadMissionOffsets();

private:
    // Whether the header in the first `loaded` bytes of the space fits them and a file of
    // `fileSize` bytes; traced by what is wrong when not. Notes where its segments stand.
    static bool CheckScriptHeader(int32_t loaded, int64_t fileSize);
    // Every thread idle, in index order (the last one at the head).
    static void ResetThreads();
    // Every table Init resets but the space and the threads, with no script file read.
    static void ResetTables();

    static bool sScriptLoaded;
    static int32_t sObjectsSegment;    // T1, the used objects' segment
    static int32_t sMissionsSegment;   // T2, the missions' segment
    static CScriptThread* sRunningThread;
    static CScriptAudioCalls sAudioCalls;
};
