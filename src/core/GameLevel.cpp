/*
 * Holds the level file's name, cut to fit, and the current level number.
 */
#include "core/GameLevel.h"

#include <cstdio>

int32_t CGameLevel::sCurrentLevel = 0;
char CGameLevel::sFileName[kFileNameSize] = "";

void CGameLevel::SetFileName(const char* path)
{
    std::snprintf(sFileName, sizeof(sFileName), "%s", path ? path : "");
}
