#include "platform/sound/Sound.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/sound/SoundBackend.h"

namespace snd {

namespace {

std::unique_ptr<Backend> gBackend;
BackendKind gKind = BackendKind::Null;

}  // namespace

bool Startup()
{
    const char* choice = std::getenv("KRV3_SOUND_BACKEND");
    if (choice && std::strcmp(choice, "null") == 0)
        return StartupWith(BackendKind::Null);
    return StartupWith(BackendKind::OpenAl);
}

bool StartupWith(BackendKind kind)
{
    Shutdown();
    gBackend.reset(kind == BackendKind::OpenAl ? CreateOpenAlBackend() : CreateNullBackend());
    gKind = kind;
    return true;
}

void Shutdown()
{
    gBackend.reset();
}

BackendKind CurrentBackend()
{
    return gKind;
}

Driver* OpenDigitalDriver(int rate, int bits, int channels)
{
    if (!gBackend || rate <= 0 || (bits != 8 && bits != 16) || channels < 1 || channels > 2)
        return nullptr;
    auto driver = std::make_unique<Driver>();
    driver->rate = rate;
    driver->bits = bits;
    driver->channels = channels;
    if (!gBackend->OpenDriver(*driver))
        return nullptr;
    return driver.release();
}

void CloseDigitalDriver(Driver* driver)
{
    if (!driver)
        return;
    if (gBackend)
        gBackend->CloseDriver(*driver);
    delete driver;
}

const char* DriverDeviceName(const Driver* driver)
{
    return driver ? driver->deviceName.c_str() : "";
}

}  // namespace snd
