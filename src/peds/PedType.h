// CPedType: the ped type records ("PED.DAT"): each type's own flag bit and the masks of the kinds
// it treats as threats and steps aside for. Until the file is read every record keeps its
// defaults.
#pragma once

#include <cstdint>

class CPedType
{
public:
    static constexpr int32_t kNumPedTypes = 23;
    static constexpr int32_t kUnknownPedType = 23;

    uint32_t flag = 1;           // the type's own flag bit
    float scaledValues[3] = {};  // kept; no logic reads them
    float values[2] = {};
    uint32_t threatMask = 0;  // flag bits of the kinds this type treats as threats
    uint32_t avoidMask = 0;   // flag bits of the kinds it steps aside for

    // Gives every record its defaults; ped set-up at level load.
    static void Initialise();
    // The same; game shutdown and restart shutdown.
    static void Shutdown();

    // The ped type whose name equals `name` exactly; kUnknownPedType, after the report
    // "Unknown ped type, Pedtype", for any other name.
    static int32_t FindPedType(const char* name);
    // The record of a ped type, or null outside 0..22.
    static CPedType* GetPedType(int32_t type);
    // The threat mask of a ped type; 0 outside 0..22.
    static uint32_t GetThreatMask(int32_t type);
};
