// CPedType: the 23 ped type records, read from "DATA\PED.DAT" and saved with the game as the
// block "PTP". Each holds the type's own flag bit and two masks of flag bits: the kinds the type
// treats as a threat and the kinds it steps aside for. A type's flag bit is its number up to 16;
// past it they part (FIREMAN has bit 24, PROSTITUTE bit 17), and five more bits name no type.
//
// "PED.DAT" has a line per type, its name and five numbers ("COP 1.0 2.0 3.0 4.0 5.0"), each
// followed by the lists "Threat PLAYER1 GANG2 ..." and "Avoid ..." of flag names that replace
// the type's masks.
#pragma once

#include <cstdint>

// ePedType: the four players come first; 19 and 22 have no name.
enum ePedType : int32_t
{
    PEDTYPE_PLAYER1 = 0,
    PEDTYPE_PLAYER2 = 1,
    PEDTYPE_PLAYER3 = 2,
    PEDTYPE_PLAYER4 = 3,
    PEDTYPE_CIVMALE = 4,
    PEDTYPE_CIVFEMALE = 5,
    PEDTYPE_COP = 6,
    PEDTYPE_GANG1 = 7,
    PEDTYPE_GANG2 = 8,
    PEDTYPE_GANG3 = 9,
    PEDTYPE_GANG4 = 10,
    PEDTYPE_GANG5 = 11,
    PEDTYPE_GANG6 = 12,
    PEDTYPE_GANG7 = 13,
    PEDTYPE_GANG8 = 14,
    PEDTYPE_GANG9 = 15,
    PEDTYPE_EMERGENCY = 16,
    PEDTYPE_FIREMAN = 17,
    PEDTYPE_CRIMINAL = 18,
    PEDTYPE_PROSTITUTE = 20,
    PEDTYPE_SPECIAL = 21,
};

class CPedType
{
public:
    static constexpr int32_t kNumPedTypes = 23;
    static constexpr int32_t kUnknownPedType = 23;   // FindPedType: no type of that name
    static constexpr uint32_t kSaveBlockSize = 744;  // the "PTP" block: 8 bytes of header, 23 x 32

    // The flag bits that name no ped type, for the threat and avoid lists.
    static constexpr uint32_t kFlagGun = 1u << 20;        // "GUN": gunfire
    static constexpr uint32_t kFlagCopCar = 1u << 21;     // "COP_CAR"
    static constexpr uint32_t kFlagFastCar = 1u << 22;    // "FAST_CAR"
    static constexpr uint32_t kFlagExplosion = 1u << 23;  // "EXPLOSION"
    static constexpr uint32_t kFlagDeadPeds = 1u << 25;   // "DEADPEDS"

    uint32_t flag = 1;            // the type's own flag bit
    float scaledNumbers[3] = {};  // the first three numbers of the type's line x 0.02
    float numbers[2] = {};        // the fourth and fifth as read; no logic reads the five
    uint32_t threatMask = 0;      // flag bits of the kinds this type treats as a threat
    uint32_t avoidMask = 0;       // flag bits of the kinds it steps aside for

    // Traces "Initialising CPedType...", gives every record its defaults, reads "PED.DAT" and
    // traces "CPedType ready"; the ped set-up at level load.
    static void Initialise();
    // Reads "DATA\PED.DAT" into the records; a missing file leaves them as they are.
    static void LoadPedData();
    // Traces "Shutting down CPedType...", puts every record back to its defaults and traces
    // "CPedType shut down"; game shutdown and restart shutdown.
    static void Shutdown();

    // The ped type whose name equals `name` exactly (case counts); kUnknownPedType, after the
    // report "Unknown ped type, Pedtype", for any other name.
    static int32_t FindPedType(const char* name);
    // The flag bit of a type name or of "GUN", "COP_CAR", "FAST_CAR", "EXPLOSION", "DEADPEDS";
    // 0 for any other name.
    static uint32_t FindPedFlag(const char* name);

    // The record of a ped type, for reading: for a type outside 0..22 (kUnknownPedType among
    // them) a record of zeros, which has no flag bit and no masks.
    static const CPedType& GetPedType(int32_t type);
    // The record of a ped type 0..22 for changing it during play; null for any other.
    static CPedType* GetPedTypeToChange(int32_t type);
    static uint32_t GetThreatMask(int32_t type) { return GetPedType(type).threatMask; }

    // Writes the "PTP" block: the tag "PTP" and a 0, the length 736 of what follows, and every
    // record in type order (flag, the five numbers, threat mask, avoid mask, 32 bits each);
    // length = kSaveBlockSize. False, writing nothing, when the buffer is smaller.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Reads the records back from such a block, its 8 header bytes unchecked. A block shorter
    // than kSaveBlockSize is refused with a trace and the records are kept.
    static bool Load(const uint8_t* buffer, uint32_t length);

private:
    static CPedType sPedTypes[kNumPedTypes];
};
