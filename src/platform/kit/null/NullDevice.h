// The null device's record of what it was asked to do, for tests.
#pragma once

#include <cstdint>

#include "platform/kit/Kit.h"

namespace kit {

struct NullDeviceLog
{
    int opens = 0;
    int starts = 0;
    int clears = 0;
    Rgba lastClearColour;
    uint32_t lastClearFlags = 0;
    int presents = 0;
    int width = 0;
    int height = 0;
};

// The log of the null device (reset each time a null device opens).
const NullDeviceLog& GetNullDeviceLog();

}  // namespace kit
