// CWantedLevel: the player's wanted record and the two global caps on it.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;
class CPolicePed;

// A crime waiting to be seen by the police.
struct CCrimeBeingQd
{
    int32_t type = 0;  // eCrimeType, 0 = a free entry
    CEntity* entity = nullptr;  // the victim or the vehicle involved
    uint32_t time = 0;          // game ms
    CVector position;
    uint8_t reported = 0;
    uint8_t policeIgnore = 0;
};

class CWantedLevel
{
public:
    // Bits of flags.
    static constexpr uint8_t kPoliceIgnoreByScript = 0x01;  // set by scripts and garages
    static constexpr uint8_t kPoliceIgnoreSafeMode = 0x02;  // set by the player's safe mode
    static constexpr uint8_t kForceLevel4Units = 0x04;      // set by scripts
    static constexpr uint8_t kForceLevel5Units = 0x08;
    static constexpr uint8_t kForceLevel6Units = 0x10;

    static int32_t maximumWantedLevel;  // 6 at start
    static int32_t maximumChaos;        // 6400 at start

    static constexpr int32_t kPursuers = 10;
    static constexpr int32_t kQueuedCrimes = 16;

    uint8_t pursuitCount = 0;  // officers in the pursuit list
    uint8_t maxCops = 0;       // officers on foot allowed in it: 0, 1, 3, 4, 6, 8, 10 by level
    uint8_t flags = 0;  // the bits above
    int32_t level = 0;  // wanted level 0..6
    CCrimeBeingQd crimeQueue[kQueuedCrimes];
    // The officers chasing the player, packed at the front.
    CPolicePed* pursuers[kPursuers] = {};

    // A cleared record: wanted level 0, no flags, nobody in pursuit, no crime queued.
    void Initialise();
    // Empties the crime queue.
    void ClearCrimeQueue();
    // True at exactly that wanted level, or while its units are forced.
    bool NeedsLevel4Units() const;
    bool NeedsLevel5Units() const;
    bool NeedsLevel6Units() const;
    // The police helicopters the wanted level asks for: 1 at levels 3 and 4, 2 at 5 and 6, else 0;
    // none while the police ignore the player.
    int32_t GetHelicopterCount() const;
};
