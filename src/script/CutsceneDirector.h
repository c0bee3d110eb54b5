// The cutscene director, as far as the game is built so far: whether a cutscene plays.
#pragma once

#include <cstdint>

class CCutsceneActor;

class CCutsceneDirector
{
public:
    static constexpr int32_t kMaxActors = 50;

    static uint8_t running;  // non-zero while a cutscene plays
    static uint8_t loaded;   // non-zero while a cutscene is loaded
    // Every object made for the cutscene, in the order they were made; in cutscene mode the
    // world steps only these.
    static CCutsceneActor* actors[kMaxActors];
    static int32_t actorCount;

    // Reads the cutscene directory; level load.
    static void Init();
    // Frees the cutscene directory; game shutdown.
    static void Shutdown();
    // The per-frame cutscene state.
    static void Update();
    // Deletes the cutscene objects and unloads the cutscene; nothing when none is loaded.
    static void DeleteLoadedCutscene();
};
