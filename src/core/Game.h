// The order in which the game's systems are created, reset and destroyed, and the frames.
#pragma once

#include <cstdint>

namespace kit {
struct Camera;
}

// All state is static, so there is one game. The frame functions below draw through renderCamera
// and need InitialiseRenderSide to have succeeded.
class CGame
{
public:
    static bool InitialiseBeforeEngine();
    static bool InitialiseRenderSide();
    static void ShutdownRenderSide();
    static bool InitialiseCore();
    static void ShutdownCore();
    static bool LoadLevel(const char* levelFile);
    static bool Shutdown();
    static void ShutdownForRestart();
    static void LoadSavedGame();
    static void Process();

    // Owned here: InitialiseRenderSide creates it, ShutdownRenderSide destroys it and sets it back
    // to null.
    static kit::Camera* renderCamera;
    static int32_t currentLevel;
    static char levelFileName[64];
};

bool StartGame();
void RunGameFrame(bool draw);
void RunMenuFrame();
// The colour r2, g2, b2 is accepted but not used.
bool BeginRenderFrame(int r1, int g1, int b1, int r2, int g2, int b2, int a);
void EndRenderFrame();
void ShowLoadingScreen(const char* label, const char* detail, const char* splashName);
const char* GetLevelSplashName(int level);
void LoadSplashTexture(const char* name);
