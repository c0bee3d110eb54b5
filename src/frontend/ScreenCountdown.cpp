#include "frontend/ScreenCountdown.h"

// No countdown ever runs yet.
void CScreenCountdown::PrepareDisplay()
{}
