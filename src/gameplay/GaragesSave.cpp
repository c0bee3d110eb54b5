#include "gameplay/Garages.h"

#include "core/Debug.h"

bool CGarages::Save(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CGarages::Load(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The garages' saved block of %u bytes is not read: their block is not laid out yet\n", length);
    return length == 0;
}
