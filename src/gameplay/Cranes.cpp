#include "gameplay/Cranes.h"

#include "core/Debug.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CCranes::InitCranes()
{}

void CCranes::ShutdownCranes()
{}

void CCranes::Update()
{}

bool CCranes::IsCarBeingLifted(const CVehicle*)
{
    return false;
}

bool CCranes::Save(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CCranes::Load(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The cranes' saved block of %u bytes is not read: no cranes are kept\n", length);
    return length == 0;
}
