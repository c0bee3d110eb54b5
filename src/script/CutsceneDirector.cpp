#include "script/CutsceneDirector.h"

uint8_t CCutsceneDirector::running = 0;
