#include "gameplay/Pickups.h"

#include "core/Debug.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPickups::Init()
{}

void CPickups::Shutdown()
{}

void CPickups::Update()
{}

void CPickups::DrawPickupTexts()
{}

void CPickups::DoPickUpEffects(CObject*)
{}

void CPickups::DoCollectableEffects(CObject*)
{}

void CPickups::DoMoneyEffects(CObject*)
{}

void CPickups::DoMinesEffects(CObject*)
{}

void CPickups::DropWeaponsOfDeadPed(CPed*)
{}

void CPickups::DropMoneyOfDeadPed(CPed*)
{}

bool CPickups::Save(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CPickups::Load(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The pickups' saved block of %u bytes is not read: no pickups are kept\n", length);
    return length == 0;
}

void CPickups::PassTime(uint32_t)
{}
