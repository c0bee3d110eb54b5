// CDeliveryRun: the delivery mode.
#pragma once

class CDeliveryRun
{
public:
    // Clears the delivery mode; level load and re-initialise.
    static void Init();
    // Nothing to undo: no delivery run is kept yet.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws it; effects pass.
    static void Render();
};
