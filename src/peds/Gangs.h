// CGangs: the nine gangs: their vehicles, weapons and peds.
#pragma once

class CGangs
{
public:
    // Gives every gang its default settings; level load and re-initialise.
    static void Initialise();
};
