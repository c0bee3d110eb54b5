// CCivilPed: every ped that is neither a player, a policeman nor a rescue worker: civilians,
// gang members, criminals, prostitutes and the scripts' special characters (ped types 4, 5,
// 7..15, 18, 20 and 21). Its record is the ped's; its logic adds a few per-state extras to the
// ped's own (reaching a pay phone, gang members gathering, the paid service in the player's car)
// and the civilians' reaction to threats: flee, fight, run to a phone, or watch.
#pragma once

#include <cstdint>

#include "peds/Ped.h"

class CCivilPed : public CPed
{
public:
    static constexpr int32_t kGroupSize = 5;  // a standing gang group pulls members in below it

    // A ped of the type with the model, no peds near it yet; not in the world.
    CCivilPed(int32_t pedType, int32_t modelId);

    // One frame: nothing on another level; the ped's own logic (nothing more when it waits for
    // the second pass, is dying or dead); the weapon; the state's extra; the reaction to threats
    // in control; the crossing flag's end; the step aside for a ped ahead.
    void StepLogic() override;
    // What the threat scan finds, by the ped's fear, temper and third byte (signed bytes): flee,
    // fight, run to a phone or, while the full reaction may not run, only watch.
    void ReactToThreats();
    // Runs to the nearest free pay phone (arriving within 0.3); false in state 6 or without a free
    // phone. The phone is taken only on arrival.
    bool RunToPhone(float value);

private:
    // The state-6 extra (also state 7's, after the seek point follows the entity).
    void StepSeekExtra();
    // State 33: the group stands; wandering peds of the type join it while it has fewer than 5.
    void StepGangGroup();
    // State 44: the service in the focus player's car and its charge.
    void StepService();
    void EndService();
    // Flees the entity (for `ms`, with the gait unless GAIT_NONE), along no footpath node.
    void FleeFrom(CEntity* entity, uint32_t ms, eGait gait);
    void FleeFromPoint(const CVector2D& point, uint32_t ms, eGait gait);
    void ReactToGunfire();
    void ReactToExplosion();
    void ReactToDeadPed();
    void ReactToThreatPed();
    void WatchThreats();
};
