#include "gameplay/Pickups.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPickups::Init()
{}

void CPickups::Update()
{}

void CPickups::DrawPickupTexts()
{}
