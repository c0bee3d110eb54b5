// CRescuePed: the two rescue workers the emergency vehicles bring, the medic (ped type 16) and the
// fireman (17). So far the record and its construction; the medic's and the fireman's work (a
// body revived, a fire stood by) come with the emergency services.
#pragma once

#include <cstdint>

#include "peds/Ped.h"

class CFire;

class CRescuePed : public CPed
{
public:
    static constexpr int32_t kMedicModel = 5;
    static constexpr int32_t kFiremanModel = 6;

    CPed* m_pVictim = nullptr;       // the medic's body (watched); null
    int32_t m_nRescueState = 0;      // 0 searching
    CFire* m_pTargetFire = nullptr;  // the fireman's fire

    // A rescue worker of the type: the medic with model 5, the fireman with model 6 (another
    // type gets no model); not in the world.
    explicit CRescuePed(int32_t pedType);
};
