// The replay, as far as the game is built so far: whether it records or plays back.
#pragma once

#include <cstdint>

class CReplay
{
public:
    enum : uint8_t
    {
        MODE_RECORD = 0,
        MODE_PLAYBACK = 1,
    };
    static uint8_t Mode;            // MODE_RECORD or MODE_PLAYBACK
    static uint8_t ReplaysEnabled;  // 1 after Init; lets the replay keys work (recording goes on)

    // Clears the buffers and starts recording; level load.
    static void Init();
    // Recording, as the program starts (Init's state).
    static void Shutdown();
    // Ends a playback and restores the game state; shutdown and restart shutdown.
    static void FinishPlayback();
    // Unless a replay plays back, frees the buffers; restart shutdown.
    static void EmptyReplayBuffer();
    // Per-frame recording or playback.
    static void Update();
    // Draws "REPLAY" while a replay plays back; 2D pass.
    static void Display();
    // The player's safe mode switches the replay keys off and on again.
    static void EnableReplays() { ReplaysEnabled = 1; }
    static void DisableReplays() { ReplaysEnabled = 0; }
    // False while a playback holds the camera.
    static bool ShouldStandardCameraBeProcessed();
};
