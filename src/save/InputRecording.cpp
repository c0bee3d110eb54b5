#include "save/InputRecording.h"

// Neither recording file is looked for yet, so input is neither recorded nor played back.
void CInputRecording::Init()
{}

void CInputRecording::Update()
{}
