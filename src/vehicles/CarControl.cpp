// CCar's pad control, horn, siren and the law's reactions. So far the player's horn only stops
// sounding; the pad, the siren and the law come with the driving controls.
#include "vehicles/Car.h"

void CCar::ProcessHornAndSiren()
{
    DecrementHornFrames();
}

void CCar::HonkAtBlockage()
{}

void CCar::ReportAlarmToLaw()
{}
