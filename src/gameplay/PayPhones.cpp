#include "gameplay/PayPhones.h"

#include "core/Debug.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPayPhones::Initialise()
{}

void CPayPhones::Shutdown()
{}

void CPayPhones::Update()
{}

bool CPayPhones::IsPhoneAtPosition(const CVector&)
{
    return false;
}

bool CPayPhones::Save(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CPayPhones::Load(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The pay phones' saved block of %u bytes is not read: no pay phones are kept\n", length);
    return length == 0;
}
