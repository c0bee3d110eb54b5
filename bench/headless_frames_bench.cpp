// Resident memory of a headless run over 20,000 frames shown through the kit's OpenGL device on
// SDL's offscreen driver (no display): each frame clears, draws 200 small 2D and 3D draws and
// is shown. A frame shown without a display must leave no deferred work behind, so the memory
// stays flat. The counters give the resident memory after 5,000 frames to settle
// (`settled_kib`), after 20,000 more (`end_kib`) and the growth per frame between the two
// (`growth_bytes_per_frame`, goal: about 0).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "platform/os/Os.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int kSettleFrames = 5000;
constexpr int kMeasuredFrames = 20000;
constexpr int kDraws = 100;  // of each kind a frame

// Resident bytes of this process, from the system's own count; -1 when it cannot be read.
long ResidentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return -1;
    long pages = 0;
    long resident = -1;
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    std::fclose(file);
    return resident < 0 ? -1 : resident * ::sysconf(_SC_PAGESIZE);
}

class HeadlessRun
{
public:
    bool Start()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("KRV3_KIT_DEVICE", "gl", 1);
        if (!os::StartupWith(os::BackendKind::Sdl))
            return false;
        mWindow = os::CreateWindow("bench", kWidth, kHeight);
        if (!mWindow || !kit::EngineInit(0x100000) || !kit::EngineOpen(mWindow) || !kit::EngineStart())
            return false;
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        kit::CameraSetFarClipPlane(mCamera, 1000.0f);
        kit::CameraSetNearClipPlane(mCamera, 1.0f);
        for (int i = 0; i < 30; ++i) {
            kit::Im2DVertex screen;
            screen.x = float(i % 3 * 4);
            screen.y = float(i / 3 * 4 + i % 2 * 3);
            screen.z = 0.5f;
            screen.rhw = 0.01f;
            screen.colour = kit::PackColour(200, uint8_t(i * 8), 100, 255);
            mScreen.push_back(screen);
            kit::Im3DVertex world;
            world.position = {float(i % 3), float(i / 3 % 2), 100.0f};
            world.colour = screen.colour;
            mWorld.push_back(world);
        }
        return mCamera != nullptr;
    }

    void Stop()
    {
        if (mCamera)
            kit::CameraDestroy(mCamera);
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        if (mWindow)
            os::DestroyWindow(mWindow);
        os::Shutdown();
    }

    bool Frame()
    {
        if (!kit::CameraBeginUpdate(mCamera))
            return false;
        kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        for (int i = 0; i < kDraws; ++i) {
            for (kit::Im2DVertex& v : mScreen)
                v.x = float(int(v.x + 7) % (kWidth - 8));
            kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, mScreen.data(), int(mScreen.size()));
            kit::Im3DTransform(mWorld.data(), int(mWorld.size()), nullptr, 0);
            kit::Im3DRenderPrimitive(kit::PrimitiveType::TriList);
        }
        kit::Im3DEnd();
        kit::CameraEndUpdate(mCamera);
        kit::CameraShowRaster(mCamera, false);
        return true;
    }

private:
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    std::vector<kit::Im2DVertex> mScreen;
    std::vector<kit::Im3DVertex> mWorld;
};

void BM_HeadlessFramesResidentMemory(benchmark::State& state)
{
    HeadlessRun run;
    if (!run.Start()) {
        state.SkipWithError("no OpenGL device");
        run.Stop();
        return;
    }
    long settled = -1;
    long end = -1;
    bool drawn = true;
    for (auto _ : state) {
        for (int i = 0; drawn && i < kSettleFrames; ++i)
            drawn = run.Frame();
        settled = ResidentBytes();
        for (int i = 0; drawn && i < kMeasuredFrames; ++i)
            drawn = run.Frame();
        end = ResidentBytes();
    }
    run.Stop();
    if (!drawn || settled < 0 || end < 0) {
        state.SkipWithError("a frame could not be drawn, or the resident memory not read");
        return;
    }
    state.counters["settled_kib"] = double(settled) / 1024.0;
    state.counters["end_kib"] = double(end) / 1024.0;
    state.counters["growth_bytes_per_frame"] = double(end - settled) / kMeasuredFrames;
}
BENCHMARK(BM_HeadlessFramesResidentMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
