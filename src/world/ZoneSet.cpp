#include "world/ZoneSet.h"

// No zones are read yet, so there is no tree to build.
void CZoneSet::Init()
{}

void CZoneSet::BuildTree()
{}

void CZoneSet::Update()
{}

int32_t CZoneSet::LevelAt(const CVector&)
{
    return 0;
}
