#include "loading/DataFileLoader.h"

// Scene and map-zone files are not read yet: the map stays empty and every point of the city
// stays in the shared level.
void CDataFileLoader::LoadSceneFile(const char*)
{}

void CDataFileLoader::LoadMapZones(const char*)
{}
