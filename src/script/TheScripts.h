// CTheScripts: the mission script runtime.
#pragma once

class CTheScripts
{
public:
    // Resets the runtime and loads the mission script; level load and re-initialise.
    static void Init();
    // Starts the main script thread; end of the level load.
    static void StartMainScript();
    // Runs every active script thread once.
    static void Process();
    // Gives swapped buildings their models back; restart shutdown.
    static void UndoBuildingModelSwaps();
    // Makes hidden entities visible again; restart shutdown.
    static void RestoreHiddenEntities();
    // Draws the script debug lines and empties the list.
    static void DrawDebugLines();
};
