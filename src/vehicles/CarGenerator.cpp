#include "vehicles/CarGenerator.h"

#include "core/Debug.h"

// Nothing of it is built yet but the forced countdown, which random traffic starts; every other
// call does nothing.
int32_t CCarGenerator::forcedCountdown = 0;

void CCarGenerator::InitAll()
{
    forcedCountdown = 0;
}

void CCarGenerator::ShutdownAll()
{
    forcedCountdown = 0;
}

void CCarGenerator::ProcessAll()
{}

bool CCarGenerator::SaveAll(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CCarGenerator::LoadAll(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The car generators' saved block of %u bytes is not read: no car generators are kept\n", length);
    return length == 0;
}
