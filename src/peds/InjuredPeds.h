// CInjuredPeds: the peds lying injured that the emergency services come for.
#pragma once

class CInjuredPeds
{
public:
    // Per-frame update; takes one dead-ped event.
    static void Update();
};
