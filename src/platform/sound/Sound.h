// The sound-library stand-in: the digital driver for now.
//
// The backend is chosen by snd::Startup from KRV3_SOUND_BACKEND ("openal", the default, or
// "null": plays nothing and records what it was asked to do).
#pragma once

#include <cstdint>

namespace snd {

enum class BackendKind : uint8_t
{
    OpenAl,
    Null,
};

struct Driver;

bool Startup();
bool StartupWith(BackendKind kind);
void Shutdown();
BackendKind CurrentBackend();

// Opens the digital output at the given rate, sample width and channel count. Null when no
// device can be opened; the game then runs silent.
Driver* OpenDigitalDriver(int rate, int bits, int channels);
void CloseDigitalDriver(Driver* driver);
// The name of the device behind an open driver ("" for none).
const char* DriverDeviceName(const Driver* driver);

}  // namespace snd
