// The scene editor, as far as the game is built so far: whether it runs.
#pragma once

class CMovieEditor
{
public:
    static bool active;  // set while the editor runs

    // Clears the editor's records; level load.
    static void Init();
    // Not active, as the program starts (Init's state).
    static void Shutdown();
    // Per-frame editor work while the editor is enabled.
    static void Process();
    // The editor's overlay, drawn instead of the HUD while it is active.
    static void Draw();
};
