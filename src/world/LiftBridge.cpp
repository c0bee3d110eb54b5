#include "world/LiftBridge.h"

int32_t CLiftBridge::state = 0;

// The map has no bridge yet: it stays held up.
void CLiftBridge::Init()
{
    state = 0;
}

void CLiftBridge::Update()
{}
