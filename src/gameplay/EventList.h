// CEventList: the events through which peds and police notice what happens.
#pragma once

#include <cstdint>

class CEntity;
class CPed;

class CEventList
{
public:
    // Clears every event; level load and re-initialise.
    static void Initialise();
    // Per-frame update; frees expired events.
    static void Update();
    // An event of the type about an entity of the kind (ped, vehicle, object) and its criminal,
    // lasting the time in ms. No one reads events yet, so none is kept.
    static void RegisterEvent(int32_t type, int32_t entityKind, CEntity* entity, CPed* criminal, uint32_t lifetime);
};
