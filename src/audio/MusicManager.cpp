#include "audio/MusicManager.h"

// No station ever plays yet.
void CMusicManager::DrawStationName()
{}
