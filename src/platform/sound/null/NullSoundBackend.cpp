// The null backend of the sound stand-in: a driver always opens and plays nothing.
#include "platform/sound/SoundBackend.h"

namespace snd {

namespace {

class NullBackend final : public Backend
{
public:
    bool OpenDriver(Driver& driver) override
    {
        driver.deviceName = "null";
        return true;
    }
    void CloseDriver(Driver&) override {}
};

}  // namespace

Backend* CreateNullBackend()
{
    return new NullBackend();
}

}  // namespace snd
