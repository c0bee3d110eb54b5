// The clip end handlers of the ped code by number: a replay stores a playing clip's handler as
// its number and sets the handler back from it. Number 0 stands for no handler.
#pragma once

#include <cstdint>

#include "anim/ClipInstance.h"

constexpr int32_t kClipCallbackCount = 30;
extern const ClipCallback ClipCallbackTable[kClipCallbackCount];

// The handler of a stored number; none for 0 and for a number outside 0..29 (a damaged file).
ClipCallback GetClipCallback(int32_t number);
// The number a handler is stored by; 0 for none and for a handler that has no number.
int32_t GetClipCallbackNumber(ClipCallback callback);
