// CPointLights: the point lights registered for one frame (at most 32).
#pragma once

#include <cstdint>

class CPointLights
{
public:
    static int32_t numLights;  // lights registered this frame

    // Draws it; effects pass.
    static void Render();
};
