// Names of the textures in the loose dictionaries that more than one family's models use.
#pragma once

namespace sample {

// "MODELS/GENERIC.TXD", merged into the generic dictionary by the level list.
constexpr const char* kKioskTexture = "kioskwall";
constexpr const char* kAwningTexture = "awning";
constexpr const char* kClockPostTexture = "clockpost";
constexpr const char* kClockFaceTexture = "clockface";
constexpr const char* kTyreTexture = "tyre";

}  // namespace sample
