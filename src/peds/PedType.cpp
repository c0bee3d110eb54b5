#include "peds/PedType.h"

// No ped type records are made yet.
void CPedType::Shutdown()
{}
