// Small helpers that every family of model files shares: clumps for atomic models, bytes as text,
// numbers as the data files print them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/KitStreamWriter.h"

namespace sample {

std::string AsText(const std::vector<uint8_t>& bytes);

// A number as the data files write it: up to three decimals, no trailing zeros.
std::string Number(float value);

// The clump of an atomic model: one frame per level of detail, named "name" for a single atomic
// and "name_L0", "name_L1", ... for several (most detailed first), each holding its geometry.
test::FixtureClump AtomicModelClump(const std::string& name, const std::vector<test::FixtureGeometry>& levels);
// Its bytes as the archive and loose model files keep them.
std::string AtomicModelBytes(const std::string& name, const std::vector<test::FixtureGeometry>& levels);

// A frame of a hand-built clump.
using test::NamedFrame;

}  // namespace sample
