// The OpenAL backend of the sound stand-in. No OpenAL type leaves this file.
#include <AL/al.h>
#include <AL/alc.h>

#include "platform/sound/SoundBackend.h"

namespace snd {

namespace {

class OpenAlBackend final : public Backend
{
public:
    bool OpenDriver(Driver& driver) override
    {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device)
            return false;
        const ALCint attributes[] = {ALC_FREQUENCY, driver.rate, 0};
        ALCcontext* context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) {
            if (context)
                alcDestroyContext(context);
            alcCloseDevice(device);
            return false;
        }
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        driver.deviceName = name ? name : "";
        driver.device = device;
        driver.context = context;
        return true;
    }

    void CloseDriver(Driver& driver) override
    {
        alcMakeContextCurrent(nullptr);
        if (driver.context)
            alcDestroyContext(static_cast<ALCcontext*>(driver.context));
        if (driver.device)
            alcCloseDevice(static_cast<ALCdevice*>(driver.device));
        driver.context = nullptr;
        driver.device = nullptr;
    }
};

}  // namespace

Backend* CreateOpenAlBackend()
{
    return new OpenAlBackend();
}

}  // namespace snd
