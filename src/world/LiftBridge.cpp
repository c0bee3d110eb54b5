#include "world/LiftBridge.h"

// The map has no bridge yet.
void CLiftBridge::Init()
{}

void CLiftBridge::Update()
{}
