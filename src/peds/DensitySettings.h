// The density settings file "krv3.ini" in the game folder: how many peds and cars the population
// and the traffic keep. Line 1 holds the ped factor, line 2 the car factor, each one number.
#pragma once

// Reads the two factors (each held within 0.5..3.0; a line without a finite number leaves its
// factor, and without a line 2 the car factor is read from line 1 again) and sets the maxima
// from them: int(25 x ped factor) peds, int(12 x car factor) cars. A missing file keeps both
// factors and sets the maxima from them. Level load.
void LoadDensitySettings();
