#include "frontend/Radar.h"

// No blip, sprite or tile exists yet.
void CRadar::Initialise()
{}

void CRadar::LoadTextures()
{}

void CRadar::Shutdown()
{}

void CRadar::RemoveAllMapTiles()
{}

void CRadar::RemoveEntityBlips(int32_t, int32_t)
{}

void CRadar::RequestMapTiles(const CVector&)
{}
