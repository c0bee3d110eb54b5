// CTheScripts: the mission script runtime. It holds the script space (the main part with the
// script file's first 131072 bytes, then the mission part with the one mission loaded), the 128
// script threads on their idle and active lists, the argument buffer the commands share, and the
// tables the commands fill; once per game frame it gives every active thread its turn.
#pragma once

#include <cstdint>

#include "script/ScriptText.h"
#include "script/ScriptThread.h"

class CBuilding;
class CEntity;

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

// A marker sphere the script keeps on screen; its handle is index | generation << 16.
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
    // The hold flag: while set, the cutscene director also takes pad 0's Start as a skip. No
    // command sets it yet.
    static uint8_t holdFlag;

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
    static CScriptSphere spheres[kNumSpheres];
    static CBuildingSwap buildingSwaps[kNumBuildingSwaps];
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

    // ---- the families' tables -----------------------------------------------------------------
    // Both text records and every rectangle record back to their defaults, the counts 0.
    static void ClearTextsAndRects();
    // Queues one area debug line; a full queue drops it.
    static void QueueDebugLine(float x1, float y1, float z1, float x2, float y2, float z2, int32_t colour1,
                               int32_t colour2);
    // Places this frame's world markers of the spheres in use (three light-blue pulsing
    // cylinders each); run from each pass.
    static void DrawScriptSpheres();
    // Empties the queue of debug lines: the renderer's debug pass has no line drawer for them yet.
    static void DrawDebugLines();
    // Gives swapped buildings their models back; restart shutdown.
    static void UndoBuildingModelSwaps();
    // Makes hidden entities visible again; restart shutdown.
    static void RestoreHiddenEntities();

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
};
