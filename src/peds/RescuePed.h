// CRescuePed: the two rescue workers the emergency vehicles bring. The medic (ped type 16) walks
// to the nearest listed body (CInjuredPeds), kneels, gives it heart massage and revives it; the
// fireman (17) walks to the nearest fire and stands by it while it burns. Both wander off when
// their work is done.
#pragma once

#include <cstdint>

#include "peds/Ped.h"

class CFire;
struct CInjuredPedEntry;

// m_nRescueState: the medic uses all of them, the fireman 0, 1, 128 and 256.
enum : int32_t
{
    RESCUE_SEARCH = 0,
    RESCUE_APPROACH = 1,
    RESCUE_ARRIVED = 2,
    RESCUE_KNEEL = 16,
    RESCUE_TREAT = 32,
    RESCUE_REVIVED = 64,
    RESCUE_WAIT = 128,  // the medic waits while another treats; the fireman stands at the fire
    RESCUE_DONE = 256,
};

class CRescuePed : public CPed
{
public:
    static constexpr int32_t kMedicModel = 5;
    static constexpr int32_t kFiremanModel = 6;

    CPed* m_pVictim = nullptr;                     // the medic's body (watched); null
    int32_t m_nRescueState = RESCUE_SEARCH;
    CInjuredPedEntry* m_pInjuredEntry = nullptr;   // the medic's entry of the list; null
    CFire* m_pTargetFire = nullptr;                // the fireman's fire

    // A rescue worker of the type: the medic with model 5, the fireman with model 6 (another
    // type gets no model); not in the world.
    explicit CRescuePed(int32_t pedType);

    // One frame: nothing on another level; the ped's own logic (nothing more when it waits for
    // the second pass, is dying or dead); the weapon; the step aside for a ped ahead; the walk
    // of states 6 and 7; then the medic's work in control or seated, the fireman's in control.
    void StepLogic() override;
    // The medic: an armed player met is fled for 6 s, an unarmed one attacked; in the ambulance
    // it gets out beside a body or drives off cruising; on foot the search, the walk to the body,
    // the kneel, the massage and the revival, the wait while another medic treats, the end.
    void StepMedic();
    // The fireman: the nearest fire sought, stood by within 5.0, given up once it is out.
    void StepFireman();
    // The medic has no vehicle, or the ped lies within 30.0 of it.
    bool CanReachVictim(const CPed* ped) const;

private:
    // The medic's parts: the threat of a player (true when it took the frame), the ambulance,
    // and the steps of the rescue states.
    bool MeetPlayerThreat();
    void StepInAmbulance();
    void SearchForBody();
    void ApproachBody();
    void ArriveAtBody();
    void KneelAtBody();
    void TreatBody();
    void WaitForTreatment();
    void FinishRescue();
    // The midpoint of the victim's mid body and head; the medic walks to it and faces it.
    CVector VictimPoint() const;
    // Turns to face that point, the head on the victim.
    void FaceVictim();
    // Walks to the victim, arriving within the radius, hurrying (flag B5).
    void SeekVictim(float radius);
    // The medic leaves its entry: the count of medics assigned lowered, never below 0, while the
    // entry still holds the medic's body (a deleted body's entry may be a new body's by now).
    void LeaveEntry(bool freeEntry);
    // The fireman walks (runs) to the fire, arriving within 1.0.
    void SeekFire(CFire* fire);
};
