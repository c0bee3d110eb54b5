// Resident memory of a headless run over 20,000 frames shown through the kit's OpenGL device on
// SDL's offscreen driver (no display): each frame clears, draws 200 small 2D and 3D draws and
// is shown. A frame shown without a display must leave no deferred work behind, so the memory
// stays flat. After 5,000 frames to settle, the counters give:
// - `start_kib`, `end_kib`: the resident memory at the first and last of the 20,000 frames, and
//   `growth_bytes_per_frame` between the two;
// - the baseline of the same run: the highest resident memory over its first 2,000 frames
//   (`first_peak_kib`) against that over its last 2,000 (`last_peak_kib`), and
//   `peak_growth_bytes_per_frame` between the two. The driver takes a block of about 1 MiB
//   now and then (every hundred frames or so) and lets the one before it go, so two single
//   readings can differ by that block alone; the peaks do not;
// - `heap_growth_bytes_per_frame`: the same comparison of the bytes the process heap has handed
//   out and not taken back (the driver's allocations with ours), so a list that grows shows
//   here even while the heap's pages hide it, and `heap_arena_kib`, the heap's own size at the
//   end, with `heap_arena_growth_bytes_per_frame` from the first frame;
// - where the resident memory went from the first to the last frame: the growth of the heap's
//   own pages (`heap_pages_growth_bytes_per_frame`: pages of the heap touched for the first
//   time, which the heap's size bounds) and of every other mapping, the driver's among them
//   (`other_pages_growth_bytes_per_frame`);
// - `allocations_per_frame`: the game's own allocations (operator new) in a frame, which must
//   be none;
// - `frame_us`: the mean time of a frame.
// Goal: no growth (about 0 bytes a frame) at the same speed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CountingAllocator.h"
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
constexpr int kEdgeFrames = 2000;  // the first and the last frames compared
constexpr int kSampleEvery = 10;   // frames between two readings of the memory
constexpr int kDraws = 100;        // of each kind a frame

// Resident bytes of this process, from the system's own count; -1 when it cannot be read. Read
// without allocating, so that the reading leaves the heap as it was.
long ResidentBytes()
{
    const int file = ::open("/proc/self/statm", O_RDONLY);
    if (file < 0)
        return -1;
    char text[128];
    const ssize_t length = ::read(file, text, sizeof(text) - 1);
    ::close(file);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    char* end = nullptr;
    std::strtol(text, &end, 10);  // the whole size, then the resident pages
    const char* resident = end;
    const long pages = std::strtol(resident, &end, 10);
    return end == resident ? -1 : pages * ::sysconf(_SC_PAGESIZE);
}

// Resident bytes of the process heap's own pages (the "[heap]" mapping) and of every other
// mapping (the driver's, the libraries', large blocks mapped on their own), from
// /proc/self/smaps; false when it cannot be read.
bool ResidentByMapping(long& heap, long& other)
{
    std::FILE* file = std::fopen("/proc/self/smaps", "r");
    if (!file)
        return false;
    heap = 0;
    other = 0;
    bool inHeap = false;
    char line[512];
    while (std::fgets(line, sizeof(line), file)) {
        long kib = 0;
        if (std::sscanf(line, "Rss: %ld kB", &kib) == 1)
            (inHeap ? heap : other) += kib * 1024;
        else if (std::strchr(line, '-') && std::strchr(line, '-') < std::strchr(line, ' '))
            inHeap = std::strstr(line, "[heap]") != nullptr;  // a mapping's first line
    }
    std::fclose(file);
    return true;
}

// Bytes the process heap has handed out and not taken back, and the heap's own size.
void HeapBytes(long& inUse, long& arena)
{
    const struct mallinfo2 info = ::mallinfo2();
    inUse = long(info.uordblks + info.hblkhd);
    arena = long(info.arena);  // blocks mapped on their own are not the heap's pages
}

// The highest readings over the first and the last frames of the measured ones.
struct Peaks
{
    long firstResident = -1;
    long lastResident = -1;
    long firstHeap = -1;
    long lastHeap = -1;

    void Sample(int frame)
    {
        if (frame >= kEdgeFrames && frame < kMeasuredFrames - kEdgeFrames)
            return;
        const bool first = frame < kEdgeFrames;
        long heap = 0;
        long arena = 0;
        HeapBytes(heap, arena);
        long& resident = first ? firstResident : lastResident;
        long& heapPeak = first ? firstHeap : lastHeap;
        resident = std::max(resident, ResidentBytes());
        heapPeak = std::max(heapPeak, heap);
    }
};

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
    long start = -1;
    long end = -1;
    long arenaStart = 0;
    long heapPagesStart = 0;
    long otherPagesStart = 0;
    long heapPagesEnd = 0;
    long otherPagesEnd = 0;
    bool mapped = true;
    Peaks peaks;
    double seconds = 0.0;
    bool drawn = true;
    for (auto _ : state) {
        for (int i = 0; drawn && i < kSettleFrames; ++i)
            drawn = run.Frame();
        mapped = ResidentByMapping(heapPagesStart, otherPagesStart);
        long inUse = 0;
        HeapBytes(inUse, arenaStart);
        gAllocations = 0;
        gCounting = true;
        const auto began = std::chrono::steady_clock::now();
        for (int i = 0; drawn && i < kMeasuredFrames; ++i) {
            drawn = run.Frame();
            if (i == 0)
                start = ResidentBytes();
            if (i % kSampleEvery == 0 || i == kMeasuredFrames - 1)
                peaks.Sample(i);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        gCounting = false;
        end = ResidentBytes();
        mapped = ResidentByMapping(heapPagesEnd, otherPagesEnd) && mapped;
    }
    long heap = 0;
    long arena = 0;
    HeapBytes(heap, arena);
    run.Stop();
    if (!drawn || !mapped || start < 0 || end < 0 || peaks.firstResident < 0 || peaks.lastResident < 0) {
        state.SkipWithError("a frame could not be drawn, or the resident memory not read");
        return;
    }
    const double between = double(kMeasuredFrames - kEdgeFrames);
    state.counters["start_kib"] = double(start) / 1024.0;
    state.counters["end_kib"] = double(end) / 1024.0;
    state.counters["growth_bytes_per_frame"] = double(end - start) / (kMeasuredFrames - 1);
    state.counters["first_peak_kib"] = double(peaks.firstResident) / 1024.0;
    state.counters["last_peak_kib"] = double(peaks.lastResident) / 1024.0;
    state.counters["peak_growth_bytes_per_frame"] = double(peaks.lastResident - peaks.firstResident) / between;
    state.counters["heap_growth_bytes_per_frame"] = double(peaks.lastHeap - peaks.firstHeap) / between;
    state.counters["heap_pages_growth_bytes_per_frame"] = double(heapPagesEnd - heapPagesStart) / kMeasuredFrames;
    state.counters["other_pages_growth_bytes_per_frame"] = double(otherPagesEnd - otherPagesStart) / kMeasuredFrames;
    state.counters["heap_arena_kib"] = double(arena) / 1024.0;
    state.counters["heap_arena_growth_bytes_per_frame"] = double(arena - arenaStart) / kMeasuredFrames;
    state.counters["allocations_per_frame"] = double(gAllocations.load()) / kMeasuredFrames;
    state.counters["frame_us"] = seconds * 1e6 / kMeasuredFrames;
}
BENCHMARK(BM_HeadlessFramesResidentMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
