// COnScreenInfo: the place name, countdown, pager and vehicle name displays.
#pragma once

class COnScreenInfo
{
public:
    // Clears the displays; level load and re-initialise.
    static void Init();
    // The pager back as the program starts with it.
    static void Shutdown();
    // Per-frame update of the displays.
    static void Process();
};
