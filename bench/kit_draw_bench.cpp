// 200,000 small triangles a frame drawn through the kit's immediate mode (2D and 3D) on the OpenGL
// device, against the same triangles drawn with raw OpenGL on the same window, in a context of
// its own (the kit's device keeps the state it set on its context, so nothing else may draw
// there): the kit's overhead is the ratio of the two.
//
// BM_KitOverRawRatio draws them in a few large batches, each path against raw OpenGL drawing the
// same vertices: the kit's 2D path against raw screen vertices (`kit2d_over_raw`), its 3D path
// against raw world vertices placed by the camera's projection in the shader (`kit3d_over_raw`).
// Before timing, each kit frame is read back beside its raw frame: the 2D frames must be identical,
// the 3D ones may differ only on the triangles' edges (at most 1 % of the pixels, as the two
// projections round apart). The four frames are timed in turn, the order rotated every iteration.
// BM_SmallDrawsKitOverRaw draws them as 20,000 draws of 10 triangles each, both sides uploading
// and drawing each draw's own vertices; before timing, both sides' frames are read back and must
// be identical pixel for pixel. Its `ratio` is the kit's time over raw OpenGL's, the two timed in
// turn with the order swapped every iteration.
//
// Every frame clears, draws and waits for the device to finish; nothing is shown, so the display's
// refresh does not enter. Runs headless (SDL's offscreen driver unless the environment chose).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SideBySide.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/gl/GlFunctions.h"
#include "platform/os/Os.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int kTriangles = 200000;
constexpr int kSmallDrawVertices = 30;  // 10 triangles a draw: 20,000 draws a frame

// The kit on the OpenGL device, the triangles in both vertex kinds, and a raw GL pipeline.
class Scene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    bool Ready() const { return mReady; }

    void KitFrame2D()
    {
        BeginFrame();
        kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, mScreen.data(), static_cast<int>(mScreen.size()));
        EndFrame();
    }

    void KitFrame3D()
    {
        BeginFrame();
        // The 3D path takes at most kMaxIm3DVertices a transform: whole triangles per batch.
        const int batch = kit::kMaxIm3DVertices / 3 * 3;
        for (size_t first = 0; first < mWorld.size(); first += batch) {
            const int count = static_cast<int>(std::min<size_t>(batch, mWorld.size() - first));
            kit::Im3DTransform(&mWorld[first], count, nullptr, 0);
            kit::Im3DRenderPrimitive(kit::PrimitiveType::TriList);
        }
        kit::Im3DEnd();
        EndFrame();
    }

    void KitSmallDraws()
    {
        BeginFrame();
        for (size_t first = 0; first < mScreen.size(); first += kSmallDrawVertices)
            kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, &mScreen[first], kSmallDrawVertices);
        EndFrame();
    }

    void RawFrame()
    {
        BeginRawFrame();
        mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(mScreen.size() * sizeof(kit::Im2DVertex)), mScreen.data(),
                       GL_STREAM_DRAW);
        mGl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mScreen.size()));
        mGl.Finish();
    }

    // The world vertices, sent and drawn through the raw pipeline's 3D program.
    void RawFrame3D()
    {
        BeginRawFrame();
        mGl.UseProgram(mProgram3D);
        mGl.BindVertexArray(mVertexArray3D);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer3D);
        mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(mWorld.size() * sizeof(kit::Im3DVertex)), mWorld.data(),
                       GL_STREAM_DRAW);
        mGl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mWorld.size()));
        mGl.Finish();
        mGl.UseProgram(mProgram);
        mGl.BindVertexArray(mVertexArray);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer);
    }

    // What a program of its own does for each small draw: upload its vertices and draw them.
    void RawSmallDraws()
    {
        BeginRawFrame();
        const GLsizeiptr bytes = GLsizeiptr(kSmallDrawVertices * sizeof(kit::Im2DVertex));
        for (size_t first = 0; first < mScreen.size(); first += kSmallDrawVertices) {
            mGl.BufferData(GL_ARRAY_BUFFER, bytes, &mScreen[first], GL_STREAM_DRAW);
            mGl.DrawArrays(GL_TRIANGLES, 0, kSmallDrawVertices);
        }
        mGl.Finish();
    }

    // The frame just drawn by either side, bottom row first; false when it cannot be read.
    bool ReadBack(bool raw, std::vector<uint8_t>& pixels)
    {
        if (raw ? SDL_GL_MakeCurrent(NativeWindow(), mRawContext) != 0 : !kit::CameraBeginUpdate(mCamera))
            return false;
        pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        mGl.ReadBuffer(GL_BACK);
        mGl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        mGl.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (!raw)
            kit::CameraEndUpdate(mCamera);
        return true;
    }

    ~Scene()
    {
        if (mRawContext)
            SDL_GL_DeleteContext(mRawContext);
    }

private:
    Scene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("KRV3_KIT_DEVICE", "gl", 1);
        if (!os::StartupWith(os::BackendKind::Sdl))
            return;
        mWindow = os::CreateWindow("bench", kWidth, kHeight);
        if (!mWindow || !kit::EngineInit(0x100000) || !kit::EngineOpen(mWindow) || !kit::EngineStart())
            return;
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        kit::CameraSetFarClipPlane(mCamera, 1000.0f);
        kit::CameraSetNearClipPlane(mCamera, 1.0f);
        kit::CameraSetViewWindow(mCamera, {1.0f, float(kHeight) / kWidth});
        if (!kit::CameraBeginUpdate(mCamera) || !kit::gl::LoadFunctions(mGl))
            return;
        kit::CameraEndUpdate(mCamera);
        MakeTriangles();
        // The raw side's context shares nothing with the kit's.
        mRawContext = SDL_GL_CreateContext(NativeWindow());
        mReady = mRawContext && SDL_GL_MakeCurrent(NativeWindow(), mRawContext) == 0 && MakeRawPipeline();
    }

    SDL_Window* NativeWindow() const { return static_cast<SDL_Window*>(os::NativeWindowHandle(mWindow)); }

    // The raw pipeline's state is set once; a frame only clears.
    void BeginRawFrame()
    {
        SDL_GL_MakeCurrent(NativeWindow(), mRawContext);
        mGl.ClearColor(0, 0, 0, 1);
        mGl.ClearDepth(1.0);
        mGl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void MakeTriangles()
    {
        // Small triangles (4 pixels a side) over the screen, a fixed pattern; the 3D ones lie at
        // depth 100 where they cover the same pixels.
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 214013u + 2531011u;
            return int((seed >> 16) & 0x7FFF) % range;
        };
        const float depth = 100.0f;
        const float toWorld = 2.0f * depth / kWidth;  // pixels to world units at that depth
        for (int i = 0; i < kTriangles; ++i) {
            const float x = float(next(kWidth - 4));
            const float y = float(next(kHeight - 4));
            const float corners[3][2] = {{x, y}, {x, y + 4}, {x + 4, y + 4}};
            const uint32_t colour = kit::PackColour(uint8_t(next(256)), 200, 100, 255);
            for (const auto& c : corners) {
                kit::Im2DVertex screen;
                screen.x = c[0];
                screen.y = c[1];
                screen.z = 0.5f;
                screen.rhw = 1.0f / depth;
                screen.colour = colour;
                mScreen.push_back(screen);
                kit::Im3DVertex world;
                world.position = {-(c[0] - kWidth / 2) * toWorld, -(c[1] - kHeight / 2) * toWorld, depth};
                world.colour = colour;
                mWorld.push_back(world);
            }
        }
    }

    bool MakeRawPipeline()
    {
        const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
uniform vec2 uScreenSize;
out vec4 vColour;
void main()
{
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec3 ndc = vec3(aPosition.x * 2.0 / uScreenSize.x - 1.0, 1.0 - aPosition.y * 2.0 / uScreenSize.y,
                    aPosition.z * 2.0 - 1.0);
    gl_Position = vec4(ndc * w, w);
    vColour = aColour;
})";
        const char* fragmentSource = R"(#version 330 core
in vec4 vColour;
out vec4 oColour;
void main() { oColour = vColour; })";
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
        mGl.Uniform2f(mGl.GetUniformLocation(mProgram, "uScreenSize"), float(kWidth), float(kHeight));
        mGl.GenVertexArrays(1, &mVertexArray);
        mGl.BindVertexArray(mVertexArray);
        mGl.GenBuffers(1, &mBuffer);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer);
        mGl.EnableVertexAttribArray(0);
        mGl.EnableVertexAttribArray(1);
        mGl.VertexAttribPointer(0, 4, GL_FLOAT, 0, sizeof(kit::Im2DVertex), nullptr);
        mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, sizeof(kit::Im2DVertex),
                                reinterpret_cast<void*>(offsetof(kit::Im2DVertex, colour)));
        // The 3D program: the camera at the origin looking along +z, x to the screen's left, y up,
        // a view window of 1 across and kHeight / kWidth up at unit distance; depth 1 to 1000.
        const char* vertex3DSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform vec2 uViewWindow;
out vec4 vColour;
void main()
{
    const float near = 1.0, far = 1000.0;
    float z = aPosition.z;
    gl_Position = vec4(-aPosition.x / uViewWindow.x, aPosition.y / uViewWindow.y,
                       (z * (far + near) - 2.0 * far * near) / (far - near), z);
    vColour = aColour;
})";
        const GLuint vertex3D = mGl.CreateShader(GL_VERTEX_SHADER);
        mGl.ShaderSource(vertex3D, 1, &vertex3DSource, nullptr);
        mGl.CompileShader(vertex3D);
        const GLuint fragment3D = mGl.CreateShader(GL_FRAGMENT_SHADER);
        mGl.ShaderSource(fragment3D, 1, &fragmentSource, nullptr);
        mGl.CompileShader(fragment3D);
        mProgram3D = mGl.CreateProgram();
        mGl.AttachShader(mProgram3D, vertex3D);
        mGl.AttachShader(mProgram3D, fragment3D);
        mGl.LinkProgram(mProgram3D);
        GLint linked3D = 0;
        mGl.GetProgramiv(mProgram3D, GL_LINK_STATUS, &linked3D);
        mGl.UseProgram(mProgram3D);
        mGl.Uniform2f(mGl.GetUniformLocation(mProgram3D, "uViewWindow"), 1.0f, float(kHeight) / kWidth);
        mGl.GenVertexArrays(1, &mVertexArray3D);
        mGl.BindVertexArray(mVertexArray3D);
        mGl.GenBuffers(1, &mBuffer3D);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer3D);
        mGl.EnableVertexAttribArray(0);
        mGl.EnableVertexAttribArray(1);
        mGl.VertexAttribPointer(0, 3, GL_FLOAT, 0, sizeof(kit::Im3DVertex),
                                reinterpret_cast<void*>(offsetof(kit::Im3DVertex, position)));
        mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, sizeof(kit::Im3DVertex),
                                reinterpret_cast<void*>(offsetof(kit::Im3DVertex, colour)));
        mGl.UseProgram(mProgram);
        mGl.BindVertexArray(mVertexArray);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer);
        if (!linked3D)
            return false;

        mGl.Viewport(0, 0, kWidth, kHeight);
        mGl.Enable(GL_DEPTH_TEST);
        mGl.DepthFunc(GL_LEQUAL);
        mGl.DepthMask(1);
        mGl.Disable(GL_BLEND);
        mGl.Disable(GL_CULL_FACE);
        return linked != 0;
    }

    void BeginFrame()
    {
        kit::CameraBeginUpdate(mCamera);
        kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
    }

    void EndFrame()
    {
        mGl.Finish();
        kit::CameraEndUpdate(mCamera);
    }

    bool mReady = false;
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    kit::gl::Functions mGl;
    std::vector<kit::Im2DVertex> mScreen;
    std::vector<kit::Im3DVertex> mWorld;
    SDL_GLContext mRawContext = nullptr;
    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mBuffer = 0;
    GLuint mProgram3D = 0;
    GLuint mVertexArray3D = 0;
    GLuint mBuffer3D = 0;
};

// The pixels in which two read-back frames differ.
size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return a.size() / 4 + 1;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        differing += std::memcmp(&a[i], &b[i], 4) != 0;
    return differing;
}

template <void (Scene::*Frame)()> void DrawFrames(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state)
        (scene.*Frame)();
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(kTriangles) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RawGl(benchmark::State& state)
{
    DrawFrames<&Scene::RawFrame>(state);
}
BENCHMARK(BM_RawGl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KitIm2D(benchmark::State& state)
{
    DrawFrames<&Scene::KitFrame2D>(state);
}
BENCHMARK(BM_KitIm2D)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KitIm3D(benchmark::State& state)
{
    DrawFrames<&Scene::KitFrame3D>(state);
}
BENCHMARK(BM_KitIm3D)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raw and kit frames of both paths taken in turn, the order rotated every iteration, so that all
// see the same machine load; the counters are each kit path's time over its raw path's.
void BM_KitOverRawRatio(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // Each kit frame beside the raw frame of the same vertices.
    std::vector<uint8_t> kitPixels, rawPixels;
    scene.KitFrame2D();
    bool read = scene.ReadBack(false, kitPixels);
    scene.RawFrame();
    read = read && scene.ReadBack(true, rawPixels);
    if (!read || DifferingPixels(kitPixels, rawPixels) != 0) {
        state.SkipWithError("the kit's 2D frame and the raw one differ");
        return;
    }
    scene.KitFrame3D();
    read = scene.ReadBack(false, kitPixels);
    scene.RawFrame3D();
    read = read && scene.ReadBack(true, rawPixels);
    const size_t differing3D = read ? DifferingPixels(kitPixels, rawPixels) : rawPixels.size();
    if (!read || differing3D * 100 > size_t(kWidth) * kHeight) {
        state.SkipWithError("the kit's 3D frame and the raw one differ beyond the triangles' edges");
        return;
    }

    using Clock = std::chrono::steady_clock;
    auto time = [](Scene& s, void (Scene::*frame)()) {
        const auto start = Clock::now();
        (s.*frame)();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    void (Scene::*const frames[4])() = {&Scene::RawFrame, &Scene::KitFrame2D, &Scene::RawFrame3D,
                                        &Scene::KitFrame3D};
    double seconds[4] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const int which = (turn + i) % 4;
            seconds[which] += time(scene, frames[which]);
        }
        ++turn;
    }
    state.counters["kit2d_over_raw"] = seconds[1] / seconds[0];
    state.counters["kit3d_over_raw"] = seconds[3] / seconds[2];
    state.counters["differing_3d_pixels"] = double(differing3D);
}
BENCHMARK(BM_KitOverRawRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8)->Repetitions(5);

void BM_SmallDrawsKitOverRaw(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    std::vector<uint8_t> kitPixels, rawPixels;
    scene.KitSmallDraws();
    const bool kitRead = scene.ReadBack(false, kitPixels);
    scene.RawSmallDraws();
    if (!kitRead || !scene.ReadBack(true, rawPixels) || kitPixels != rawPixels) {
        state.SkipWithError("the kit's frame and the raw frame differ");
        return;
    }
    bench::RunSideBySide(
        state, "raw",
        [&] {
            scene.RawSmallDraws();
            return true;
        },
        "kit",
        [&] {
            scene.KitSmallDraws();
            return true;
        });
}
BENCHMARK(BM_SmallDrawsKitOverRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(5);

}  // namespace
