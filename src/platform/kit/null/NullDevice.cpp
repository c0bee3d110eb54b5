#include "platform/kit/null/NullDevice.h"

#include "platform/kit/KitDevice.h"

namespace kit {

namespace {

NullDeviceLog gLog;

class NullDevice final : public Device
{
public:
    bool Open(os::Window*) override
    {
        gLog = NullDeviceLog{};
        ++gLog.opens;
        return true;
    }
    void Close() override {}
    bool Start() override
    {
        ++gLog.starts;
        return true;
    }
    void Stop() override {}

    bool BeginUpdate(int width, int height) override
    {
        gLog.width = width;
        gLog.height = height;
        return true;
    }
    void EndUpdate() override {}

    void Clear(const Rgba& colour, uint32_t clearFlags) override
    {
        ++gLog.clears;
        gLog.lastClearColour = colour;
        gLog.lastClearFlags = clearFlags;
    }

    void Present(bool, bool) override { ++gLog.presents; }

    bool ReadFrame(std::vector<uint8_t>&, int&, int&) override { return false; }
};

}  // namespace

const NullDeviceLog& GetNullDeviceLog()
{
    return gLog;
}

Device* CreateNullDevice()
{
    return new NullDevice();
}

}  // namespace kit
