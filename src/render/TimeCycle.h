// CTimeCycle: the time-of-day and weather table (colours, fog, far clip) and its values for the current hour.
#pragma once

class CTimeCycle
{
public:
    // Reads the table; core set-up and re-initialise.
    static void Initialise();
};
