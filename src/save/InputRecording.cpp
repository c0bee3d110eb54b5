#include "save/InputRecording.h"

int16_t CInputRecording::Mode = 0;

// Neither recording file is looked for yet, so input is neither recorded nor played back.
void CInputRecording::Init()
{
    Mode = 0;
}

void CInputRecording::Shutdown()
{
    Init();
}

void CInputRecording::Update()
{}
