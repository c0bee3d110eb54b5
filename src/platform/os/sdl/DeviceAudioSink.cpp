// The movie's sound through SDL's audio device. The samples are queued on the device, which plays
// them at its own pace from the moment it is unpaused; the player keeps the queue a little ahead
// of the picture.
#include <SDL.h>

#include "platform/os/MpegMovie.h"

namespace os {

namespace {

class DeviceAudioSink final : public MovieAudioSink
{
public:
    ~DeviceAudioSink() override { Close(); }

    bool Open(int sampleRate, int channels) override
    {
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(channels);
        wanted.samples = 1024;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the device wants.
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (mDevice == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mChannels = channels;
        return true;
    }

    void Queue(const int16_t* samples, size_t frames) override
    {
        if (mDevice != 0)
            SDL_QueueAudio(mDevice, samples, static_cast<Uint32>(frames * size_t(mChannels) * sizeof(int16_t)));
    }

    void SetPaused(bool paused) override
    {
        if (mDevice != 0)
            SDL_PauseAudioDevice(mDevice, paused ? 1 : 0);
    }

    void Close() override
    {
        if (mDevice == 0)
            return;
        SDL_CloseAudioDevice(mDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mDevice = 0;
    }

private:
    SDL_AudioDeviceID mDevice = 0;
    int mChannels = 0;
};

}  // namespace

std::unique_ptr<MovieAudioSink> CreateDeviceAudioSink()
{
    return std::make_unique<DeviceAudioSink>();
}

}  // namespace os
