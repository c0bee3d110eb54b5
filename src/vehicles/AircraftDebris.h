// The burst of wreckage when an aircraft or a helicopter blows up: 40 debris particles flung from
// the point, each with a random velocity (x and y -2..2, z 0..2), size 0.1..1.0 and spin of 10..29
// either way, their start frames and colours taken in turn from the owner's counter.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"

namespace aircraftdebris {

constexpr int32_t kParticles = 40;

// The colours are taken by the counter modulo 8, the start frames modulo 4. With
// `colourBeforeRaise` a particle's colour is read before the counter rises and its start frame
// after it (the helicopters); otherwise the counter rises first and both are read after it.
void Emit(const CVector& at, const CRGBA (&colours)[8], uint8_t& counter, bool colourBeforeRaise);

}  // namespace aircraftdebris
