// CDamageState: a car's damage bookkeeping. So far it keeps the engine's status, which weapons,
// scripts and the player state set; the wheels, doors, lights and panels come with the car's
// damage.
#pragma once

#include <cstdint>

class CDamageState
{
public:
    static constexpr uint32_t kMaxEngineStatus = 250;

    uint8_t m_nEngineStatus = 0;  // 0 intact .. 250; the car smokes and burns at high values

    uint32_t GetEngineStatus() const { return m_nEngineStatus; }
    // Values above 250 are stored as 250.
    void SetEngineStatus(uint32_t status)
    {
        m_nEngineStatus = static_cast<uint8_t>(status > kMaxEngineStatus ? kMaxEngineStatus : status);
    }
};
