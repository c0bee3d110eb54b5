// What the start-up system probe found about the system and its locale. The window and platform
// layer of the shell sets these; the rooms that adapt to them (the input bindings' defaults, the
// content and layout of the texts and effects, the streamer's memory budget) read them here.
#pragma once

#include <cstdint>

enum eOsKind : int32_t
{
    OS_WIN95 = 0,
    OS_WIN98 = 1,
    OS_WINNT = 2,
    OS_WIN2000 = 3,
    OS_WINXP_OR_LATER = 4,
};

// Bytes of memory, as the system reported them at program start.
struct MemoryFigures
{
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
    uint64_t totalVideo = 0;
    uint64_t availableVideo = 0;
};

extern int32_t gOsKind;  // an eOsKind
extern bool frenchGame;
extern bool germanGame;
extern bool gRegionalRestriction;  // the locale's sub-language is 3
extern bool gGoreEnabled;          // both content flags: off for a French or German locale
extern int32_t gSystemLanguage;    // primary language of the system locale
extern MemoryFigures gMemoryFigures;
