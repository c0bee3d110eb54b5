#include "gameplay/Restart.h"

#include "core/Debug.h"

bool CRestart::overrideNextRestart = false;
CVector CRestart::overridePosition;
float CRestart::overrideHeading = 0.0f;

// Only the override is kept yet; the restart points come with the respawn's choice of them.
void CRestart::Initialise()
{
    CancelOverrideRestart();
}

void CRestart::Shutdown()
{
    CancelOverrideRestart();
}

void CRestart::OverrideNextRestart(const CVector& point, float heading)
{
    overrideNextRestart = true;
    overridePosition = point;
    overrideHeading = heading;
}

void CRestart::CancelOverrideRestart()
{
    overrideNextRestart = false;
    overridePosition = CVector();
    overrideHeading = 0.0f;
}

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
