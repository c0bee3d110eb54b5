#include "render/TimeCycle.h"

// The table is not read yet; the time cycle has no values.
void CTimeCycle::Initialise()
{}
