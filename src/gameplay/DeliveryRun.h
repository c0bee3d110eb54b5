// CDeliveryRun: the delivery mode.
#pragma once

class CDeliveryRun
{
public:
    // Clears the delivery mode; level load and re-initialise.
    static void Init();
};
