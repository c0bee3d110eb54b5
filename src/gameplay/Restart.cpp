#include "gameplay/Restart.h"

#include "core/Debug.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CRestart::Initialise()
{}

void CRestart::Shutdown()
{}

bool CRestart::Save(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CRestart::Load(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The restart points' saved block of %u bytes is not read: no restart points are kept\n", length);
    return length == 0;
}
