// Names of the textures in the loose dictionaries that more than one family's models use, and the
// effect sprites' dictionary.
#pragma once

#include <cstdint>
#include <vector>

namespace sample {

// The bytes of the effect sprites' dictionary "MODELS/PARTICLE.TXD": the coronas', shadows' and
// clouds' sprites and the particles' textures.
std::vector<uint8_t> SampleParticleDictionary();

// "MODELS/GENERIC.TXD", merged into the generic dictionary by the level list.
constexpr const char* kKioskTexture = "kioskwall";
constexpr const char* kAwningTexture = "awning";
constexpr const char* kClockPostTexture = "clockpost";
constexpr const char* kClockFaceTexture = "clockface";
constexpr const char* kTyreTexture = "tyre";

}  // namespace sample
