#include "save/ChaseRecording.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CChaseRecording::Init()
{}

void CChaseRecording::RecordUpdate()
{}
