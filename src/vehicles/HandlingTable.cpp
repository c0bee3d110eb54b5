#include "vehicles/HandlingTable.h"

// The table is not read yet.
void CHandlingTable::Init()
{}
