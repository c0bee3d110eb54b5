#include "gameplay/Pickups.h"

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
