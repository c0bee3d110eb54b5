// CPedType: the ped type records ("PED.DAT") and the threats and friends of each type.
#pragma once

#include <cstdint>

class CPedType
{
public:
    static constexpr int32_t kUnknownPedType = 23;

    // Frees the ped type records; game shutdown and restart shutdown.
    static void Shutdown();

    // The ped type whose name equals `name` exactly; kUnknownPedType, after the report
    // "Unknown ped type, Pedtype", for any other name.
    static int32_t FindPedType(const char* name);
};
