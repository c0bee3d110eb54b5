#include "gameplay/EventList.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CEventList::Initialise()
{}

void CEventList::Update()
{}

void CEventList::RegisterEvent(int32_t, int32_t, CEntity*, CPed*, uint32_t)
{}
