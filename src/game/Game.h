// CGame: the order in which every game system is created, reset and destroyed. Each operation only
// calls the other systems' entry points, in a fixed order that later steps rely on.
#pragma once

#include <cstdint>

namespace kit {
struct Camera;
struct World;
}  // namespace kit

class CGame
{
public:
    static constexpr int kVersionTextSize = 64;

    // The current level and the level file live in CGameLevel (core/GameLevel.h); the level whose
    // collision data are loaded, which the level load sets at its end, in CCollisionTests.
    static char versionText[kVersionTextSize];  // the data set's version, read by the version check
    static kit::Camera* renderCamera;           // created with the render side; null while it is down
    static kit::World* renderWorld;

    // ---- start-up --------------------------------------------------------------------------------
    // Fills every room's links record (the seams through which a lower room reaches the rooms
    // above it) with the owners of what it asks for. The first step of InitialiseBeforeEngine.
    static void ConnectLinks();
    // Every links record back to its default, which asks nothing of the rooms above. The last step
    // of ShutdownCore.
    static void DisconnectLinks();
    // Before the window exists: the links are connected, file access takes the current folder as its root, the disc stream
    // reader starts and the data set's version is checked. A wrong version does not return: the
    // message "Invalid version" is shown and the program stops.
    static bool InitialiseBeforeEngine();
    // After the kit started: the render camera and world, scene lights, fonts, HUD and skin
    // preview. False when the camera or the world cannot be made; nothing is left half built.
    static bool InitialiseRenderSide();
    // Before the kit stops: undoes InitialiseRenderSide.
    static void ShutdownRenderSide();
    // Once per run, before the front end: text, audio, timer and the fixed data tables. Always true.
    static bool InitialiseCore();
    // At program end: what InitialiseCore made that lives past the last game, then the links.
    static void ShutdownCore();

    // ---- one game ---------------------------------------------------------------------------------
    // Creates every game system in order for a new game on the level file. Always true.
    static bool LoadLevel(const char* levelFile);
    // Resets the game systems on top of a loaded level, before a saved game's blocks are read.
    static void ReinitialiseAfterLoad();
    // Undoes LoadLevel. True.
    static bool Shutdown();
    // Clears what a game left behind so that another game can run on the same level.
    static void ShutdownForRestart();
    // Loads the saved game the menu asks for; a save that cannot be read leaves a new game running.
    static void LoadSavedGame();
    // Reads the map's scene and path files again (a debug action of the menu).
    static void ReloadMap();

    // ---- one frame ----------------------------------------------------------------------------------
    // Every game system's per-frame step, in order; the world stops here while the game is paused.
    static void Process();
};

// The data set's version check behind InitialiseBeforeEngine: true when the version text hidden in
// "models\coll\peds.col" carries the expected mark; it then fills CGame::versionText.
bool CheckDataVersionStamp();
// The loading screen, then the level load of "DATA\KRV3.DAT".
bool StartGame();
