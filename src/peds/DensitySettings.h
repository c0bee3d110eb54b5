// The density settings file "krv3.ini": how many peds and cars the population keeps.
#pragma once

// Reads the two density factors and sets the ped and car limits from them; level load.
void LoadDensitySettings();
