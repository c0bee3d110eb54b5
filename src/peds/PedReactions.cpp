// Reactions to threats, attacks and events. Not built yet.
#include "peds/Ped.h"

void CPed::StepEventReaction()
{}

void CPed::ReactToBeingAimedAt(CPed*)
{}

void CPed::WarnFriends(CEntity*)
{}

void CPed::ReactToAttackingPed(CEntity*)
{}
