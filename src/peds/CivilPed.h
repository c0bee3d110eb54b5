// CCivilPed: every ped that is neither a player, a policeman nor a rescue worker: civilians,
// gang members, criminals, prostitutes and the scripts' special characters. So far its record is
// the ped's and its logic the ped's own; the civilians' reactions to threats come with it.
#pragma once

#include <cstdint>

#include "peds/Ped.h"

class CCivilPed : public CPed
{
public:
    // A ped of the type with the model, no peds near it yet; not in the world.
    CCivilPed(int32_t pedType, int32_t modelId);
};
