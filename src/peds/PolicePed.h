// CPolicePed: the policeman (ped type 6), one of four kinds, who chases the player while the
// player is wanted, holding a place in the wanted record's pursuit list.
#pragma once

#include <cstdint>

#include "peds/Ped.h"

class CPolicePed : public CPed
{
public:
    int32_t m_nCopKind = 0;               // 0..3: the officer's model, weapons and armour
    uint8_t m_bInPursuit = 0;             // holds a place in the pursuit list
    uint8_t m_bAtRoadBlock = 0;           // mans a road block
    uint8_t m_bRemoveWhenUnseen = 0;      // taken away once out of sight
    uint8_t m_bStoppedAtNoPoliceZone = 0; // waits at an area the police do not go into
    int16_t m_nRoadBlockIndex = 0;        // the road-block spot the officer mans (CRoadBlocks)

    // The ped model of a kind 0..3 (1, 3, 2 and 4); -1 for another kind.
    static int32_t ModelOfKind(int32_t copKind);

    // A policeman of the kind. The kinds' models and weapons come with the police's own logic.
    explicit CPolicePed(int32_t copKind);

    // Leaves the player's pursuit: out of the pursuit list (which stays packed), no objective,
    // no stored state; nothing while the officer is not in pursuit or there is no player. The
    // way back to ordinary duty (its car, or a walk away from the player) comes with the police's
    // own logic.
    void ClearPursuit();
    // Arrests the ped (the officer in state 43, the target in 56): the least the objectives ask
    // of it so far, without the arrest's words and its step, which come with the police's own
    // logic. Only for an officer in control and a target.
    void ArrestPed(CPed* target);
};
