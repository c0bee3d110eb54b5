// What each backend of the sound stand-in provides. Private to src/platform/sound.
#pragma once

#include <string>

#include "platform/sound/Sound.h"

namespace snd {

struct Driver
{
    int rate = 0;
    int bits = 0;
    int channels = 0;
    std::string deviceName;
    void* device = nullptr;  // the backend's own device and context
    void* context = nullptr;
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual bool OpenDriver(Driver& driver) = 0;
    virtual void CloseDriver(Driver& driver) = 0;
};

Backend* CreateOpenAlBackend();
Backend* CreateNullBackend();

}  // namespace snd
