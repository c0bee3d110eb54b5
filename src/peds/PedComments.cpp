// Spoken comments. Not built yet: a comment asked for is not queued, so none is spoken.
#include "peds/Ped.h"

void CPed::SpeakComment(int16_t)
{}

void CPed::ProcessComments()
{}
