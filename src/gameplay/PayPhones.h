// CPayPhones: the pay phones of the map.
#pragma once

class CPayPhones
{
public:
    // Collects the phone buildings; level load and re-initialise.
    static void Initialise();
    // Empties the phone list; game shutdown.
    static void Shutdown();
    // Per-frame update.
    static void Update();
};
