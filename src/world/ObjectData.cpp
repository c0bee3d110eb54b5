#include "world/ObjectData.h"

// The object data table is not read yet: every model stays without an entry (a static object).
void CObjectData::Load(const char*)
{}
