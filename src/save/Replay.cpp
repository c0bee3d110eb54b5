#include "save/Replay.h"

uint8_t CReplay::Mode = CReplay::MODE_RECORD;
