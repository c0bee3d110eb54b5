// CPolicePed: the policeman (ped type 6), one of four kinds that differ in model, weapons, armour
// and accuracy. It answers the player's wanted level: it takes a place in the wanted record's
// pursuit list and hunts the player, arrests a player who is down, surrendering or getting into a
// car, mans road blocks and shoots from them, waits at the edge of areas the police do not go
// into, and goes back to its car once the level drops to 0.
#pragma once

#include <cstdint>

#include "peds/Ped.h"

class CPolicePed : public CPed
{
public:
    static constexpr int32_t kKinds = 4;

    // ---- the record, in order -----------------------------------------------------------------
    int16_t m_nRoadBlockIndex = 0;        // the road-block spot (CRoadBlocks::spots) the officer mans
    float m_fDistanceToPlayer = 0.0f;     // 3D, to the player's vehicle or ped; every frame
    uint8_t m_bInPursuit = 0;             // holds a place in the pursuit list
    uint8_t m_bAtRoadBlock = 0;           // holds its post and shoots from it
    uint8_t m_bRemoveWhenUnseen = 0;      // deleted once out of sight; attacks while seen
    uint8_t m_bStoppedAtNoPoliceZone = 0; // waits at an area the police do not go into
    int32_t m_nCopKind = 0;               // 0..3: the officer's model, weapons and armour

    // The ped model of a kind 0..3 (1, 3, 2 and 4); -1 for another kind.
    static int32_t ModelOfKind(int32_t copKind);

    // A policeman of the kind: its model, weapons (all with the Colt45), current weapon, armour
    // and accuracy; not in pursuit, at no post. A kind outside 0..3 is made as kind 0 (traced).
    explicit CPolicePed(int32_t copKind);
    // An officer still listed among the pursuers leaves the list (packed, the count lowered).
    ~CPolicePed() override;

    // One frame: the ped's own logic, then the officer's: a dead one leaves the pursuit, an
    // arresting one holds the arrest; the weapon, the distance to the player, the arrest of a
    // player who is down or surrendering, the pursuit comment, its decisions (or, seated at the
    // wheel, driving off as traffic), the crimes it sees, the state's extra, the unseen removal.
    // With no player ped, only the ped's own logic.
    void StepLogic() override;
    // The officer's decisions while in control, by the ignore flags, the no-police areas and the
    // wanted level: back to its car, shooting from its post, or its place in the pursuit list.
    void StepCopLogic();
    // The player's level goes to at least 1 for a car alarm sounding within 20.0, or for a car
    // with a law officer aboard taken while this officer is on its way into a vehicle.
    void NoticeCrimes();
    // Takes a free place among the first maximum-count entries of the pursuit list (even when the
    // count has reached the maximum, with `force`) and hunts the player (objective 7). Nothing
    // when in pursuit already, not in control, or without a free place.
    void JoinPursuit(bool force);
    // Leaves the player's pursuit: out of the pursuit list (which stays packed), no objective,
    // no stored state, then back to ordinary duty: its car, or a walk away from the player.
    // Nothing while the officer is not in pursuit or there is no player.
    void ClearPursuit();
    // Arrests the target (state 43, the target in 56): for a target getting into a vehicle only
    // while the officer's state timer runs (the target then fights back once out). Only for an
    // officer in control and a target.
    void ArrestPed(CPed* target);
    // State 43: "ARRESTgun" held on the target, facing it. An arrest whose target is gone or in
    // another state ends: the officer idles, its clip fading, and leaves the pursuit.
    void StepArrest();

private:
    // The officer's entry leaves the pursuit list, which stays packed, and the count falls.
    void LeavePursuitList();
    // The post and pursuit steps of StepCopLogic at a wanted level of 1 or more.
    void StepAtPost(CEntity* target);
    void StepInPursuit();
    // Leaves the arrest: idle, "ARRESTgun" fading, the player free of it; then the pursuit.
    void EndArrest();
    // The state's extra of StepLogic.
    void StepStateExtra();
    void StepUnseenRemoval();
};
