// COnScreenInfo: the place name, countdown, pager and vehicle name displays.
#pragma once

class COnScreenInfo
{
public:
    // Clears the displays; level load and re-initialise.
    static void Init();
    // Per-frame update of the displays.
    static void Process();
};
