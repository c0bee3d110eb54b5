// CEventList: the events through which peds and police notice what happens.
#pragma once

class CEventList
{
public:
    // Clears every event; level load and re-initialise.
    static void Initialise();
    // Per-frame update; frees expired events.
    static void Update();
};
