#include "script/TheScripts.h"

// No mission script is loaded yet, so no thread runs.
void CTheScripts::Init()
{}

void CTheScripts::StartMainScript()
{}

void CTheScripts::Process()
{}

void CTheScripts::UndoBuildingModelSwaps()
{}

void CTheScripts::RestoreHiddenEntities()
{}

void CTheScripts::DrawDebugLines()
{}
