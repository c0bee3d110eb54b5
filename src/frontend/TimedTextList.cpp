#include "frontend/TimedTextList.h"

// Nothing of the game adds lines yet, so the list only ever holds none.
uint8_t CTimedTextList::count = 0;
uint8_t CTimedTextList::first = 0;

void CTimedTextList::Draw()
{}
