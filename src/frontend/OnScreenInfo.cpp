#include "frontend/OnScreenInfo.h"

#include "frontend/Pager.h"

// Of the displays only the pager is built yet.
void COnScreenInfo::Init()
{
    CPager::Init();
}

void COnScreenInfo::Shutdown()
{
    CPager::Shutdown();
}

void COnScreenInfo::Process()
{
    CPager::Process();
}
