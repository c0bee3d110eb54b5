// CGameLevel: the city level the game is in and the level file it was loaded from. The level load
// sets both; the world, the collision files and the streamer ask for them here, without the game's
// orchestration (and the collision file lines switch the level while they read).
#pragma once

#include <cstdint>

class CGameLevel
{
public:
    static constexpr int32_t kFileNameSize = 64;  // the file name's buffer, its terminator included

    // 0 for the level shared by all, 1 to 3 for the city's levels; 0 until a level load.
    static int32_t GetCurrentLevel() { return sCurrentLevel; }
    static void SetCurrentLevel(int32_t level) { sCurrentLevel = level; }

    // The level file of the last level load ("" before any).
    static const char* GetFileName() { return sFileName; }
    // Keeps the file name, cut to kFileNameSize - 1 characters; null keeps "".
    static void SetFileName(const char* path);

private:
    static int32_t sCurrentLevel;
    static char sFileName[kFileNameSize];
};
