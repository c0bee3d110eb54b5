// A ped clump of one flat colour: the ped fixture clump's bones (test::MakePedFixtureClump) with a
// single atomic, a prelit box of the colour about the torso frame, so that a drawn ped covers the
// pixels around its torso in that colour whatever light falls on it.
#pragma once

#include <array>
#include <cstdint>

#include "support/KitStreamWriter.h"

namespace test {

// The box's half sizes across (x), along (y) and up (z) about the torso frame.
constexpr std::array<float, 3> kFlatPedHalfSize{0.3f, 0.2f, 0.5f};

FixtureClump MakeFlatPedClump(const std::array<uint8_t, 3>& colour);

}  // namespace test
