#include "world/CullZoneSet.h"

// No cull zones are read yet.
void CCullZoneSet::Init()
{}

void CCullZoneSet::Load()
{}

void CCullZoneSet::Update()
{}

bool CCullZoneSet::RainBlockedAtCamera()
{
    return false;
}

bool CCullZoneSet::PlayerFlag02()
{
    return false;
}
