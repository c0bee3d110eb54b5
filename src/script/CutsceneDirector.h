// The cutscene director, as far as the game is built so far: whether a cutscene plays.
#pragma once

#include <cstdint>

class CCutsceneDirector
{
public:
    static uint8_t running;  // non-zero while a cutscene plays
    static uint8_t loaded;   // non-zero while a cutscene is loaded

    // Reads the cutscene directory; level load.
    static void Init();
    // Frees the cutscene directory; game shutdown.
    static void Shutdown();
    // The per-frame cutscene state.
    static void Update();
    // Deletes the cutscene objects and unloads the cutscene; nothing when none is loaded.
    static void DeleteLoadedCutscene();
};
