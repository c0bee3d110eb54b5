// CPedType: the ped type records ("PED.DAT") and the threats and friends of each type.
#pragma once

class CPedType
{
public:
    // Frees the ped type records; game shutdown and restart shutdown.
    static void Shutdown();
};
