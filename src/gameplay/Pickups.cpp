#include "gameplay/Pickups.h"

#include "core/Debug.h"

CPickup CPickups::pickups[kNumPickups];

// Only the records and their handles are kept yet; nothing makes a pickup, and the other calls do
// nothing.
void CPickups::Init()
{
    for (CPickup& pickup : pickups)
        pickup = CPickup();
}

void CPickups::Shutdown()
{
    Init();
}

int32_t CPickups::IndexFromHandle(int32_t handle)
{
    if (handle == -1)
        return -1;
    const uint32_t bits = static_cast<uint32_t>(handle);
    const uint32_t slot = bits & 0xFFFFu;
    if (slot >= static_cast<uint32_t>(kNumPickups) || (bits >> 16) != pickups[slot].counter)
        return -1;
    return static_cast<int32_t>(slot);
}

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
