#include "loading/DataFileLoader.h"

// Loose model files are not read yet: their models stay without render objects until streamed.
void CDataFileLoader::LoadAtomicFile(const char*)
{}

void CDataFileLoader::LoadClumpFile(const char*)
{}
