#include "peds/DensitySettings.h"

// The file is not read yet; the population keeps its own limits.
void LoadDensitySettings()
{}
