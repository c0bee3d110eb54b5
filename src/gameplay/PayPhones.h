// CPayPhones: the pay phones of the map.
#pragma once

#include <cstdint>

class CVector;

class CPayPhones
{
public:
    // Collects the phone buildings; level load and re-initialise.
    static void Initialise();
    // Empties the phone list; game shutdown.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // True when a pay phone stands at the point. No phone is kept yet, so none stands anywhere.
    static bool IsPhoneAtPosition(const CVector& point);
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool Load(const uint8_t* buffer, uint32_t length);
};
