// The sample city's frame as a player sees it: the program started as its WinMain starts it, on
// the kit's OpenGL device (Mesa's software rasterizer on a machine without a GPU), the main menu's
// "Play" and "Start a new game" chosen with scripted keys (KRV3_KEYS), and the game's frames run
// by its message loop until the city has streamed in. Then:
//
// BM_CityFrameAgainstRawGl: a game frame (the game's idle event with drawing, as the loop runs it,
// trails off) against a raw OpenGL loop of the same counts, in turn, the order swapped every
// iteration: as many drawings, triangles, texture binds and samples drawn as the device counted in
// the city frame (`draws`, `triangles`, `texture_binds`, `samples`), the geometry in buffers made
// once, each drawing with its own matrix, on a context of its own on the same window. Both sides
// clear, draw, present and wait for the device to finish. Counters: both sides' wall time
// (`raw_us`, `kit_us`, `ratio`) and processor time of the whole process (`raw_cpu_us`,
// `kit_cpu_us`, `cpu_ratio`), and the city frame's `buffer_uploads` and `frame_copies`.
//
// BM_CityTrailsOnAgainstOff: the same game frame with the trails on against off (`ratio`: on over
// off; goal 1.3 at most).
//
// BM_CityMemory: resident memory after the first 400 city frames against the following 2,000
// (the highest reading of the first and last 200 of them, `first_peak_kib`, `last_peak_kib`,
// `growth_kib`), and the game's own allocations in a frame (`allocations_per_frame`).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CityRun.h"
#include "CountingAllocator.h"
#include "frontend/FrontendMenu.h"
#include "platform/kit/Kit.h"
#include "platform/kit/gl/GlFunctions.h"
#include "render/WorldRenderer.h"
#include "world/Building.h"
#include "core/Pools.h"

namespace {

using namespace kit::gl;

constexpr int kSettleFrames = 200;  // game frames run before any measurement: the city streams in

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
    std::strtol(text, &end, 10);
    const char* resident = end;
    const long pages = std::strtol(resident, &end, 10);
    return end == resident ? -1 : pages * ::sysconf(_SC_PAGESIZE);
}

// What one city frame asked of the device.
struct FrameCounts
{
    int draws = 0;
    int triangles = 0;
    int textureBinds = 0;
    int64_t samples = 0;
    int bufferUploads = 0;
    int frameCopies = 0;
};

// The raw loop: `draws` drawings of a textured, coloured grid each, cut from one static buffer,
// the triangles and the covered area shared out evenly, the textures bound in turn.
class RawLoop
{
public:
    bool Make(os::Window* window, int width, int height, const FrameCounts& counts)
    {
        mWindow = static_cast<SDL_Window*>(os::NativeWindowHandle(window));
        mWidth = width;
        mHeight = height;
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext || SDL_GL_MakeCurrent(mWindow, mContext) != 0 || !LoadFunctions(mGl))
            return false;
        mDraws = std::max(1, counts.draws);
        const int trianglesADraw = std::max(2, counts.triangles / mDraws);
        const int quads = std::max(1, trianglesADraw / 2);
        const double area = double(std::max<int64_t>(counts.samples, 1)) / mDraws;  // pixels a drawing
        const int columns = std::max(1, int(std::sqrt(double(quads))));
        const int rows = std::max(1, quads / columns);
        const float side = float(std::sqrt(area));  // each drawing covers a square of that area
        std::vector<float> vertices;                 // x, y, z, u, v, then the colour as 4 bytes
        std::vector<uint32_t> indices;
        struct Vertex
        {
            float x, y, z, u, v;
            uint32_t colour;
        };
        std::vector<Vertex> grid;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                grid.push_back({side * float(c) / float(columns), side * float(r) / float(rows), 0.5f,
                                float(c) / float(columns), float(r) / float(rows), 0xFFC0C0C0u});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint32_t a = uint32_t(r * (columns + 1) + c), b = a + 1, d = a + uint32_t(columns + 1), e = d + 1;
                indices.insert(indices.end(), {a, b, e, a, e, d});
            }
        mIndexCount = int(indices.size());
        mGl.GenVertexArrays(1, &mArray);
        mGl.BindVertexArray(mArray);
        GLuint buffers[2] = {};
        mGl.GenBuffers(2, buffers);
        mGl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(grid.size() * sizeof(Vertex)), grid.data(), GL_STATIC_DRAW);
        mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        mGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        mGl.EnableVertexAttribArray(0);
        mGl.EnableVertexAttribArray(1);
        mGl.EnableVertexAttribArray(2);
        mGl.VertexAttribPointer(0, 3, GL_FLOAT, 0, sizeof(Vertex), nullptr);
        mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, sizeof(Vertex),
                                reinterpret_cast<void*>(offsetof(Vertex, colour)));
        mGl.VertexAttribPointer(2, 2, GL_FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));

        // As many textures as were bound, 64 x 64 each, of a pattern of their own.
        mTextures.resize(size_t(std::max(1, counts.textureBinds)));
        mGl.GenTextures(GLsizei(mTextures.size()), mTextures.data());
        std::vector<uint32_t> pixels(64 * 64);
        for (size_t t = 0; t < mTextures.size(); ++t) {
            for (size_t p = 0; p < pixels.size(); ++p)
                pixels[p] = 0xFF000000u | uint32_t((p * 2654435761u + t * 97u) & 0xFFFFFFu);
            mGl.BindTexture(GL_TEXTURE_2D, mTextures[t]);
            mGl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
            mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        if (!MakeProgram())
            return false;
        mGl.Viewport(0, 0, width, height);
        mGl.Enable(GL_DEPTH_TEST);
        mGl.DepthFunc(GL_LEQUAL);
        mGl.Disable(GL_BLEND);
        mGl.Disable(GL_CULL_FACE);
        // Where each drawing's square lies: spread over the screen, wrapping.
        mPlaces.resize(size_t(mDraws));
        for (int d = 0; d < mDraws; ++d) {
            const float span = std::max(1.0f, float(width) - side);
            const float down = std::max(1.0f, float(height) - side);
            mPlaces[size_t(d)] = {std::fmod(float(d) * 97.0f, span), std::fmod(float(d) * 61.0f, down)};
        }
        return true;
    }

    ~RawLoop()
    {
        if (mContext)
            SDL_GL_DeleteContext(mContext);
    }

    // One frame: clear, every drawing with its own placement, the textures in turn, present, finish.
    void Frame()
    {
        SDL_GL_MakeCurrent(mWindow, mContext);
        mGl.ClearColor(0.3f, 0.4f, 0.5f, 1.0f);
        mGl.ClearDepth(1.0);
        mGl.DepthMask(1);
        mGl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mGl.UseProgram(mProgram);
        mGl.BindVertexArray(mArray);
        const size_t textures = mTextures.size();
        for (int d = 0; d < mDraws; ++d) {
            const size_t texture = size_t(d) * textures / size_t(mDraws);
            if (d == 0 || texture != size_t(d - 1) * textures / size_t(mDraws))
                mGl.BindTexture(GL_TEXTURE_2D, mTextures[texture]);
            mGl.Uniform4f(mPlace, mPlaces[size_t(d)].first, mPlaces[size_t(d)].second, float(mWidth), float(mHeight));
            mGl.DrawElements(GL_TRIANGLES, mIndexCount, GL_UNSIGNED_INT, nullptr);
        }
        SDL_GL_SwapWindow(mWindow);
        mGl.Finish();
    }

private:
    bool MakeProgram()
    {
        const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform vec4 uPlace;  // x, y of the square's corner in pixels, the screen's size
out vec4 vColour;
out vec2 vUv;
void main()
{
    vec2 pixel = aPosition.xy + uPlace.xy;
    gl_Position = vec4(pixel.x * 2.0 / uPlace.z - 1.0, 1.0 - pixel.y * 2.0 / uPlace.w, aPosition.z * 2.0 - 1.0, 1.0);
    vColour = aColour;
    vUv = aUv;
})";
        const char* fragmentSource = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 oColour;
void main() { oColour = vColour * texture(uTexture, vUv); })";
        const GLuint vertex = mGl.CreateShader(GL_VERTEX_SHADER);
        mGl.ShaderSource(vertex, 1, &vertexSource, nullptr);
        mGl.CompileShader(vertex);
        const GLuint fragment = mGl.CreateShader(GL_FRAGMENT_SHADER);
        mGl.ShaderSource(fragment, 1, &fragmentSource, nullptr);
        mGl.CompileShader(fragment);
        mProgram = mGl.CreateProgram();
        mGl.AttachShader(mProgram, vertex);
        mGl.AttachShader(mProgram, fragment);
        mGl.LinkProgram(mProgram);
        GLint linked = 0;
        mGl.GetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        mGl.UseProgram(mProgram);
        mGl.Uniform1i(mGl.GetUniformLocation(mProgram, "uTexture"), 0);
        mPlace = mGl.GetUniformLocation(mProgram, "uPlace");
        return linked != 0;
    }

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    Functions mGl;
    int mWidth = 0;
    int mHeight = 0;
    int mDraws = 1;
    int mIndexCount = 0;
    GLuint mArray = 0;
    GLuint mProgram = 0;
    GLint mPlace = -1;
    std::vector<GLuint> mTextures;
    std::vector<std::pair<float, float>> mPlaces;
};

// The program started and a new game running in the city, for every benchmark of the run.
class City
{
public:
    static City& Get()
    {
        static City city;
        return city;
    }

    bool Ready() const { return mReady; }
    const std::string& Error() const { return mError; }

    // One game frame with drawing, as the loop runs it once the frame is due, finished on the
    // device like the raw side's.
    void Frame()
    {
        int32_t draw = 1;
        DispatchAppEvent(AppEventIdle, &draw);
        mGl.Finish();
    }

    FrameCounts Count()
    {
        kit::CountDeviceSamples(true);
        Frame();
        kit::ResetDeviceCounts();
        Frame();
        const kit::DeviceCounts counts = kit::GetDeviceCounts();
        kit::CountDeviceSamples(false);
        return FrameCounts{int(counts.draws),         int(counts.triangles),     int(counts.textureBinds),
                           counts.samples,            int(counts.bufferUploads), int(counts.frameCopies)};
    }

private:
    // "Play" on the main menu at frame 30, "Start a new game" on the game screen at frame 60.
    City() : mRun("30:Return,60:Return")
    {
        if (!mRun.Ready()) {
            mError = mRun.Error();
            return;
        }
        if (!mRun.RunUntil([] { return gShell.startupState == 9; }, 120.0)) {
            mError = "the scripted keys did not start a game from the menu";
            return;
        }
        int frames = 0;
        mRun.RunUntil([&frames] { return ++frames > kSettleFrames * 4; }, 60.0);
        if (!LoadFunctions(mGl)) {
            mError = "no OpenGL functions";
            return;
        }
        for (int i = 0; i < kSettleFrames; ++i)
            Frame();
        mReady = !CFrontendMenu::IsVisible();
        if (!mReady)
            mError = "the menu is still up";
    }

    bench::CityRun mRun;
    Functions mGl;
    bool mReady = false;
    std::string mError;
};

// Times `a` and `b` in turn, the order swapped every iteration: wall and processor time of each.
template <class A, class B> void AlternateSides(benchmark::State& state, const char* aName, A&& a, const char* bName, B&& b)
{
    double wall[2] = {}, cpu[2] = {};
    bool aFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn == 0) == aFirst ? 0 : 1;
            const double wallStart = bench::WallSeconds();
            const double cpuStart = bench::ProcessSeconds();
            if (side == 0)
                a();
            else
                b();
            wall[side] += bench::WallSeconds() - wallStart;
            cpu[side] += bench::ProcessSeconds() - cpuStart;
        }
        aFirst = !aFirst;
    }
    const double n = double(state.iterations());
    state.counters[std::string(aName) + "_us"] = wall[0] * 1e6 / n;
    state.counters[std::string(bName) + "_us"] = wall[1] * 1e6 / n;
    state.counters[std::string(aName) + "_cpu_us"] = cpu[0] * 1e6 / n;
    state.counters[std::string(bName) + "_cpu_us"] = cpu[1] * 1e6 / n;
    state.counters["ratio"] = wall[0] > 0 ? wall[1] / wall[0] : 0.0;
    state.counters["cpu_ratio"] = cpu[0] > 0 ? cpu[1] / cpu[0] : 0.0;
}

void BM_CityFrameAgainstRawGl(benchmark::State& state)
{
    City& city = City::Get();
    if (!city.Ready()) {
        state.SkipWithError(city.Error().c_str());
        return;
    }
    CFrontendMenu::SetTrails(0);
    city.Frame();
    const FrameCounts counts = city.Count();
    RawLoop raw;
    if (!raw.Make(gPlatform.window, gAppGlobals.screenWidth, gAppGlobals.screenHeight, counts)) {
        state.SkipWithError("the raw OpenGL loop could not be made");
        return;
    }
    raw.Frame();
    city.Frame();
    AlternateSides(
        state, "raw", [&] { raw.Frame(); }, "kit", [&] { city.Frame(); });
    state.counters["draws"] = counts.draws;
    state.counters["triangles"] = counts.triangles;
    state.counters["texture_binds"] = counts.textureBinds;
    state.counters["samples"] = double(counts.samples);
    state.counters["buffer_uploads"] = counts.bufferUploads;
    state.counters["frame_copies"] = counts.frameCopies;
    CFrontendMenu::SetTrails(1);
}
BENCHMARK(BM_CityFrameAgainstRawGl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60)->Repetitions(5);

void BM_CityTrailsOnAgainstOff(benchmark::State& state)
{
    City& city = City::Get();
    if (!city.Ready()) {
        state.SkipWithError(city.Error().c_str());
        return;
    }
    const auto with = [&city](uint8_t trails) {
        CFrontendMenu::SetTrails(trails);
        city.Frame();
    };
    with(1);
    const int copies = city.Count().frameCopies;
    AlternateSides(
        state, "off", [&] { with(0); }, "on", [&] { with(1); });
    state.counters["frame_copies_on"] = copies;
    CFrontendMenu::SetTrails(1);
}
BENCHMARK(BM_CityTrailsOnAgainstOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60)->Repetitions(5);

void BM_CityMemory(benchmark::State& state)
{
    City& city = City::Get();
    if (!city.Ready()) {
        state.SkipWithError(city.Error().c_str());
        return;
    }
    constexpr int kFirst = 400, kMeasured = 2000, kEdge = 200;
    long firstPeak = 0, lastPeak = 0, afterFirst = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long start = ResidentBytes();
        for (int i = 0; i < kFirst; ++i)
            city.Frame();
        afterFirst = ResidentBytes();
        firstPeak = lastPeak = 0;
        for (int i = 0; i < kMeasured; ++i) {
            city.Frame();
            const long resident = ResidentBytes();
            if (i < kEdge)
                firstPeak = std::max(firstPeak, resident);
            if (i >= kMeasured - kEdge)
                lastPeak = std::max(lastPeak, resident);
        }
        gAllocations = 0;
        gCounting = true;
        city.Frame();
        gCounting = false;
        allocations = gAllocations;
        state.counters["first_400_growth_kib"] = double(afterFirst - start) / 1024.0;
    }
    state.counters["first_peak_kib"] = double(firstPeak) / 1024.0;
    state.counters["last_peak_kib"] = double(lastPeak) / 1024.0;
    state.counters["growth_kib"] = double(lastPeak - firstPeak) / 1024.0;
    state.counters["allocations_per_frame"] = double(allocations);
}
BENCHMARK(BM_CityMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
