// The entry point: opens the game's window and clears it each frame until the window closes, or
// for KRV3_FRAMES frames when that is set.
#include <cstdio>
#include <cstdlib>

#include "platform/kit/Kit.h"
#include "platform/os/Os.h"
#include "platform/sound/Sound.h"

int main()
{
    if (!os::Startup()) {
        std::fprintf(stderr, "krv3: the window system could not start\n");
        return 1;
    }
    const char* framesSetting = os::GetSetting("KRV3_FRAMES");
    const long frameLimit = framesSetting ? std::strtol(framesSetting, nullptr, 10) : -1;

    os::Window* window = os::CreateWindow("Kerovane 3", 640, 448);
    if (!window || !kit::EngineInit(0) || !kit::EngineOpen(window) || !kit::EngineStart()) {
        std::fprintf(stderr, "krv3: the render engine could not start\n");
        kit::EngineClose();
        kit::EngineTerm();
        os::DestroyWindow(window);
        os::Shutdown();
        return 1;
    }
    os::ShowWindow(window, true);

    snd::Startup();
    snd::Driver* driver = snd::OpenDigitalDriver(22050, 16, 2);

    kit::Camera* camera = kit::CameraCreate(640, 448, true);
    bool quit = false;
    for (long frame = 0; !quit && (frameLimit < 0 || frame < frameLimit); ++frame) {
        os::Message message;
        while (os::PeekMessage(message, true)) {
            if (message.message == os::WM_CLOSE || message.message == os::WM_QUIT)
                quit = true;
        }
        if (kit::CameraBeginUpdate(camera)) {
            const uint8_t pulse = static_cast<uint8_t>(frame % 64);
            kit::CameraClear(camera, kit::Rgba{16, 24, static_cast<uint8_t>(64 + pulse), 255},
                             kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
            kit::CameraEndUpdate(camera);
            kit::CameraShowRaster(camera, true);
        }
    }

    kit::CameraDestroy(camera);
    snd::CloseDigitalDriver(driver);
    snd::Shutdown();
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    os::DestroyWindow(window);
    os::Shutdown();
    return 0;
}
