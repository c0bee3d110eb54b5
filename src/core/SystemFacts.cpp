/*
 * Defines the shared system facts with the values they hold until set.
 */
#include "core/SystemFacts.h"

int32_t gOsKind = OS_WINXP_OR_LATER;
bool frenchGame = false;
bool germanGame = false;
bool gRegionalRestriction = false;
bool gGoreEnabled = true;
int32_t gSystemLanguage = 9;
MemoryFigures gMemoryFigures;
