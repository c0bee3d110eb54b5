#include "vehicles/Train.h"

// No tracks are read yet, so no train runs.
void CTrain::InitTrains()
{}

void CTrain::FreeTracks()
{}

void CTrain::UpdateTrackDistances()
{}
