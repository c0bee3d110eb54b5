// Nearby peds, threats and spontaneous decisions. Until they are built the list of nearby peds
// keeps what it was given.
#include "peds/Ped.h"

void CPed::UpdateNearbyPeds()
{}
