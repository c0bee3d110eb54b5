// CScreenCountdown: the on-screen countdown and counter of the scripts.
#pragma once

class CScreenCountdown
{
public:
    // Formats the countdown before it is drawn; 2D pass.
    static void PrepareDisplay();
};
