// CPlayerPed: the ped the player steers (ped type 0, model 0).
#pragma once

#include <cstdint>

#include "gameplay/WantedLevel.h"
#include "peds/Ped.h"

class CPlayerPed : public CPed
{
public:
    static constexpr int kTargetObjects = 4;

    float m_fMaxStamina = 150.0f;  // grows with sprint training, up to 1000
    CWantedLevel m_Wanted;         // the player's wanted record
    // Objects that the script registered as lock-on targets (object pool handles, -1 none).
    int32_t m_aTargetObjects[kTargetObjects] = {-1, -1, -1, -1};

    CPlayerPed();
};
