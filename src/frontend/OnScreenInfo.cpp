#include "frontend/OnScreenInfo.h"

#include "frontend/Pager.h"
#include "frontend/ScreenCountdown.h"

// Of the displays the countdown and the pager are built yet.
void COnScreenInfo::Init()
{
    CScreenCountdown::Init();
    CPager::Init();
}

void COnScreenInfo::Shutdown()
{
    CScreenCountdown::Init();
    CPager::Shutdown();
}

void COnScreenInfo::Process()
{
    CScreenCountdown::Process();
    CPager::Process();
}
