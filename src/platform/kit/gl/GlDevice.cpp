// The OpenGL 3.3 core device of the render kit, over SDL's GL context. Every entry point is
// loaded through SDL, so one binary serves EGL (offscreen, no display) and GLX alike.
//
// Drawing goes through one shader source compiled per combination of features (screen or world
// vertices, texture, fog, flat shading, alpha test), each variant made when first needed.
// Vertices stream through one buffer that is re-specified at every draw.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/kit/KitDevice.h"
#include "platform/kit/gl/GlFunctions.h"
#include "platform/os/Os.h"

namespace kit {

namespace {

using namespace gl;

enum : uint32_t
{
    FEATURE_SCREEN = 0x01,
    FEATURE_TEXTURE = 0x02,
    FEATURE_FOG = 0x04,
    FEATURE_FLAT = 0x08,
    FEATURE_ALPHA_TEST = 0x10,
};

const char* const kVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform vec2 uScreenSize;
SHADE out vec4 vColour;
out vec2 vUv;
out float vDepth;
void main()
{
#ifdef SCREEN
    // Pixels (y down) and screen z in 0..1; the reciprocal depth restores perspective.
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec3 ndc = vec3(aPosition.x * 2.0 / uScreenSize.x - 1.0, 1.0 - aPosition.y * 2.0 / uScreenSize.y,
                    aPosition.z * 2.0 - 1.0);
    gl_Position = vec4(ndc * w, w);
    vDepth = w;
#else
    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
    gl_Position = uProjection * eye;
    vDepth = eye.z;
#endif
    vColour = aColour;
    vUv = aUv;
}
)";

const char* const kFragmentShader = R"(
SHADE in vec4 vColour;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTexture;
uniform vec4 uFogColour;
uniform vec2 uFogRange;
uniform int uAlphaFunction;
uniform float uAlphaReference;
out vec4 oColour;
void main()
{
    vec4 colour = vColour;
#ifdef TEXTURE
    colour *= texture(uTexture, vUv);
#endif
#ifdef ALPHA_TEST
    float a = floor(colour.a * 255.0 + 0.5);
    bool pass;
    if (uAlphaFunction == 1) pass = false;
    else if (uAlphaFunction == 2) pass = a < uAlphaReference;
    else if (uAlphaFunction == 3) pass = a == uAlphaReference;
    else if (uAlphaFunction == 4) pass = a <= uAlphaReference;
    else if (uAlphaFunction == 5) pass = a > uAlphaReference;
    else if (uAlphaFunction == 6) pass = a != uAlphaReference;
    else if (uAlphaFunction == 7) pass = a >= uAlphaReference;
    else pass = true;
    if (!pass)
        discard;
#endif
#ifdef FOG
    float keep = clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
    colour.rgb = mix(uFogColour.rgb, colour.rgb, keep);
#endif
    oColour = colour;
}
)";

struct Program
{
    GLuint name = 0;
    GLint worldView = -1;
    GLint projection = -1;
    GLint screenSize = -1;
    GLint texture = -1;
    GLint fogColour = -1;
    GLint fogRange = -1;
    GLint alphaFunction = -1;
    GLint alphaReference = -1;
};

GLenum ToGlBlend(uint32_t blend)
{
    switch (blend) {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_ONE:
        return GL_ONE;
    case BLEND_SRC_COLOUR:
        return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOUR:
        return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA:
        return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DEST_COLOUR:
        return GL_DST_COLOR;
    case BLEND_INV_DEST_COLOUR:
        return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRC_ALPHA_SAT:
        return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

GLenum ToGlPrimitive(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::PolyLine:
        return GL_LINE_STRIP;
    case PrimitiveType::TriList:
        return GL_TRIANGLES;
    case PrimitiveType::TriStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriFan:
        return GL_TRIANGLE_FAN;
    case PrimitiveType::PointList:
        return GL_POINTS;
    }
    return GL_TRIANGLES;
}

GLint ToGlAddress(uint32_t address)
{
    switch (address) {
    case TEXTURE_ADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TEXTURE_ADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case TEXTURE_ADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    }
    return GL_REPEAT;
}

struct GlPixelFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    GLint swizzle[4];
};

GlPixelFormat ToGlPixelFormat(TextureFormat format)
{
    switch (format) {
    case TextureFormat::B8G8R8A8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    case TextureFormat::B8G8R8X8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case TextureFormat::B5G5R5A1:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    case TextureFormat::B5G6R5:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case TextureFormat::B4G4R4A4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    case TextureFormat::B5G5R5X1:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case TextureFormat::L8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
}

void UnpackColour(uint32_t argb, float out[4])
{
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

class GlDevice final : public Device
{
public:
    bool Open(os::Window* window) override
    {
        mWindow = static_cast<SDL_Window*>(os::NativeWindowHandle(window));
        if (!mWindow)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext)
            return false;
        if (!LoadFunctions(mGl) || !CreateObjects()) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override
    {
        if (mContext) {
            SDL_GL_MakeCurrent(mWindow, mContext);
            for (auto& [key, program] : mPrograms)
                mGl.DeleteProgram(program.name);
            for (GLuint name : mTextureNames)
                mGl.DeleteTextures(1, &name);
            if (mVertexBuffer)
                mGl.DeleteBuffers(1, &mVertexBuffer);
            if (mIndexBuffer)
                mGl.DeleteBuffers(1, &mIndexBuffer);
            if (mIm3DBuffer)
                mGl.DeleteBuffers(1, &mIm3DBuffer);
            if (mVertexArray)
                mGl.DeleteVertexArrays(1, &mVertexArray);
            SDL_GL_DeleteContext(mContext);
        }
        mPrograms.clear();
        mTextureNames.clear();
        mVertexBuffer = mIndexBuffer = mIm3DBuffer = mVertexArray = 0;
        mContext = nullptr;
        mWindow = nullptr;
    }

    bool Start() override { return mContext != nullptr; }
    void Stop() override {}

    bool BeginUpdate(const CameraSetup& setup) override
    {
        if (!mContext || SDL_GL_MakeCurrent(mWindow, mContext) != 0)
            return false;
        mSetup = setup;
        mGl.Viewport(0, 0, setup.width, setup.height);
        return true;
    }

    void EndUpdate() override {}

    void Clear(const Rgba& colour, uint32_t clearFlags) override
    {
        GLbitfield mask = 0;
        if (clearFlags & CAMERA_CLEAR_IMAGE) {
            mGl.ClearColor(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f);
            mGl.ColorMask(1, 1, 1, 1);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (clearFlags & CAMERA_CLEAR_Z) {
            mGl.ClearDepth(1.0);
            mGl.DepthMask(1);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask)
            mGl.Clear(mask);
    }

    void Im3DVertices(const Im3DVertex* vertices, int count) override
    {
        // Uploaded once, however many drawings of ranges of it follow.
        mGl.BindBuffer(GL_ARRAY_BUFFER, mIm3DBuffer);
        mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Im3DVertex)) * count, vertices, GL_STREAM_DRAW);
    }

    void Draw(const DrawCall& call) override
    {
        const RenderStates& states = *call.states;
        const DeviceTexture* texture = call.textured ? states.texture : nullptr;

        uint32_t features = 0;
        if (call.kind == VertexKind::Screen)
            features |= FEATURE_SCREEN;
        if (texture)
            features |= FEATURE_TEXTURE;
        if (states[RenderState::FogEnable])
            features |= FEATURE_FOG;
        if (states[RenderState::ShadeMode] == SHADE_FLAT)
            features |= FEATURE_FLAT;
        if (states[RenderState::AlphaTestFunction] != COMPARE_ALWAYS)
            features |= FEATURE_ALPHA_TEST;
        const Program* program = ProgramFor(features);
        if (!program)
            return;

        ApplyStates(states, texture);
        SetUniforms(*program, call, states);
        DrawVertices(call);
    }

    void Present(bool waitForVerticalRetrace, bool keepFrame) override
    {
        // The copy is taken before the swap, which leaves the back buffer undefined.
        if (keepFrame)
            CaptureBackBuffer();
        SDL_GL_SetSwapInterval(waitForVerticalRetrace ? 1 : 0);
        SDL_GL_SwapWindow(mWindow);
    }

    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) override
    {
        if (mFrame.empty())
            return false;
        rgba = mFrame;
        width = mFrameWidth;
        height = mFrameHeight;
        return true;
    }

    void ReleaseTexture(DeviceTexture& texture) override
    {
        if (texture.deviceName && mContext && mTextureNames.erase(texture.deviceName)) {
            SDL_GL_MakeCurrent(mWindow, mContext);
            GLuint name = texture.deviceName;
            mGl.DeleteTextures(1, &name);
        }
        texture.deviceName = 0;
        texture.uploadedVersion = 0;
    }

private:
    bool CreateObjects()
    {
        mGl.GenVertexArrays(1, &mVertexArray);
        mGl.BindVertexArray(mVertexArray);
        mGl.GenBuffers(1, &mVertexBuffer);
        mGl.GenBuffers(1, &mIndexBuffer);
        mGl.GenBuffers(1, &mIm3DBuffer);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
        mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        mGl.EnableVertexAttribArray(0);
        mGl.EnableVertexAttribArray(1);
        mGl.EnableVertexAttribArray(2);
        mGl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        mGl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
        mGl.FrontFace(GL_CCW);                            // clockwise on the screen (y down) is the front
        return mVertexArray && mVertexBuffer && mIndexBuffer && mIm3DBuffer;
    }

    GLuint Compile(GLenum kind, const std::string& source)
    {
        GLuint shader = mGl.CreateShader(kind);
        const char* text = source.c_str();
        mGl.ShaderSource(shader, 1, &text, nullptr);
        mGl.CompileShader(shader);
        GLint ok = 0;
        mGl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            mGl.DeleteShader(shader);
            return 0;
        }
        return shader;
    }

    const Program* ProgramFor(uint32_t features)
    {
        auto found = mPrograms.find(features);
        if (found != mPrograms.end())
            return found->second.name ? &found->second : nullptr;

        std::string header = "#version 330 core\n";
        if (features & FEATURE_SCREEN)
            header += "#define SCREEN\n";
        if (features & FEATURE_TEXTURE)
            header += "#define TEXTURE\n";
        if (features & FEATURE_FOG)
            header += "#define FOG\n";
        if (features & FEATURE_ALPHA_TEST)
            header += "#define ALPHA_TEST\n";
        header += (features & FEATURE_FLAT) ? "#define SHADE flat\n" : "#define SHADE smooth\n";

        Program program;
        const GLuint vertex = Compile(GL_VERTEX_SHADER, header + kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, header + kFragmentShader);
        if (vertex && fragment) {
            program.name = mGl.CreateProgram();
            mGl.AttachShader(program.name, vertex);
            mGl.AttachShader(program.name, fragment);
            mGl.LinkProgram(program.name);
            GLint ok = 0;
            mGl.GetProgramiv(program.name, GL_LINK_STATUS, &ok);
            if (!ok) {
                mGl.DeleteProgram(program.name);
                program.name = 0;
            }
        }
        if (vertex)
            mGl.DeleteShader(vertex);
        if (fragment)
            mGl.DeleteShader(fragment);
        if (program.name) {
            program.worldView = mGl.GetUniformLocation(program.name, "uWorldView");
            program.projection = mGl.GetUniformLocation(program.name, "uProjection");
            program.screenSize = mGl.GetUniformLocation(program.name, "uScreenSize");
            program.texture = mGl.GetUniformLocation(program.name, "uTexture");
            program.fogColour = mGl.GetUniformLocation(program.name, "uFogColour");
            program.fogRange = mGl.GetUniformLocation(program.name, "uFogRange");
            program.alphaFunction = mGl.GetUniformLocation(program.name, "uAlphaFunction");
            program.alphaReference = mGl.GetUniformLocation(program.name, "uAlphaReference");
        }
        // A variant that does not build is remembered as such and draws nothing.
        auto& stored = mPrograms[features] = program;
        return stored.name ? &stored : nullptr;
    }

    void Enable(GLenum capability, bool on)
    {
        if (on)
            mGl.Enable(capability);
        else
            mGl.Disable(capability);
    }

    void ApplyStates(const RenderStates& states, const DeviceTexture* texture)
    {
        Enable(GL_DEPTH_TEST, states[RenderState::ZTestEnable] != 0);
        mGl.DepthFunc(GL_LEQUAL);
        mGl.DepthMask(states[RenderState::ZWriteEnable] ? 1 : 0);

        // Blending follows the vertex alpha state, and is on for every texture with alpha.
        const bool blend =
            states[RenderState::VertexAlphaEnable] || (texture && TextureFormatHasAlpha(texture->format));
        Enable(GL_BLEND, blend);
        if (blend)
            mGl.BlendFunc(ToGlBlend(states[RenderState::SrcBlend]), ToGlBlend(states[RenderState::DestBlend]));

        const uint32_t cull = states[RenderState::CullMode];
        Enable(GL_CULL_FACE, cull != CULL_NONE);
        if (cull != CULL_NONE)
            mGl.CullFace(cull == CULL_BACK ? GL_BACK : GL_FRONT);

        if (texture)
            BindTexture(*texture, states);
    }

    void BindTexture(const DeviceTexture& constTexture, const RenderStates& states)
    {
        // The kit keeps the pixels; the device takes a new copy whenever they changed.
        auto& texture = const_cast<DeviceTexture&>(constTexture);
        mGl.ActiveTexture(GL_TEXTURE0);
        if (!texture.deviceName) {
            GLuint name = 0;
            mGl.GenTextures(1, &name);
            texture.deviceName = name;
            texture.uploadedVersion = 0;
            mTextureNames.insert(name);
        }
        mGl.BindTexture(GL_TEXTURE_2D, texture.deviceName);
        const int levels = static_cast<int>(texture.levels.size());
        if (texture.uploadedVersion != texture.version) {
            const GlPixelFormat format = ToGlPixelFormat(texture.format);
            for (int level = 0; level < levels; ++level) {
                mGl.TexImage2D(GL_TEXTURE_2D, level, format.internalFormat, std::max(1, texture.width >> level),
                               std::max(1, texture.height >> level), 0, format.format, format.type,
                               texture.levels[level].data());
            }
            mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
            mGl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
            texture.uploadedVersion = texture.version;
        }

        const uint32_t filter = states[RenderState::TextureFilter];
        const bool mipmapped = levels > 1;
        const bool linear = filter == FILTER_LINEAR || filter == FILTER_MIP_LINEAR ||
                            filter == FILTER_LINEAR_MIP_NEAREST || filter == FILTER_LINEAR_MIP_LINEAR;
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (mipmapped) {
            switch (filter) {
            case FILTER_MIP_NEAREST:
                minFilter = GL_NEAREST_MIPMAP_NEAREST;
                break;
            case FILTER_MIP_LINEAR:
                minFilter = GL_NEAREST_MIPMAP_LINEAR;
                break;
            case FILTER_LINEAR_MIP_NEAREST:
                minFilter = GL_LINEAR_MIPMAP_NEAREST;
                break;
            case FILTER_LINEAR_MIP_LINEAR:
                minFilter = GL_LINEAR_MIPMAP_LINEAR;
                break;
            }
        }
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ToGlAddress(states[RenderState::TextureAddressU]));
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, ToGlAddress(states[RenderState::TextureAddressV]));
        float border[4];
        UnpackColour(states[RenderState::BorderColour], border);
        mGl.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }

    void SetUniforms(const Program& program, const DrawCall& call, const RenderStates& states)
    {
        mGl.UseProgram(program.name);
        if (call.kind == VertexKind::World) {
            const Matrix4 worldView = Multiply(mSetup.view, call.world);
            mGl.UniformMatrix4fv(program.worldView, 1, 0, worldView.m);
            mGl.UniformMatrix4fv(program.projection, 1, 0, mSetup.projection.m);
        } else {
            mGl.Uniform2f(program.screenSize, float(mSetup.width), float(mSetup.height));
        }
        if (program.texture >= 0)
            mGl.Uniform1i(program.texture, 0);
        if (program.fogColour >= 0) {
            float fog[4];
            UnpackColour(states[RenderState::FogColour], fog);
            mGl.Uniform4f(program.fogColour, fog[0], fog[1], fog[2], fog[3]);
            mGl.Uniform2f(program.fogRange, mSetup.fogDistance, mSetup.farClip);
        }
        if (program.alphaFunction >= 0) {
            mGl.Uniform1i(program.alphaFunction, static_cast<GLint>(states[RenderState::AlphaTestFunction]));
            mGl.Uniform1f(program.alphaReference, float(states[RenderState::AlphaTestReference]));
        }
    }

    void DrawVertices(const DrawCall& call)
    {
        mGl.BindVertexArray(mVertexArray);
        const bool screen = call.kind == VertexKind::Screen;
        const GLsizei stride = screen ? sizeof(Im2DVertex) : sizeof(Im3DVertex);
        if (screen) {
            // Re-specifying the store lets the driver keep drawing from the previous one.
            mGl.BindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
            mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(stride) * call.vertexCount, call.vertices, GL_STREAM_DRAW);
            mGl.VertexAttribPointer(0, 4, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, x)));
            mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, stride,
                                    reinterpret_cast<void*>(offsetof(Im2DVertex, colour)));
            mGl.VertexAttribPointer(2, 2, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, u)));
        } else {
            mGl.BindBuffer(GL_ARRAY_BUFFER, mIm3DBuffer);
            mGl.VertexAttribPointer(0, 3, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, position)));
            mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, stride,
                                    reinterpret_cast<void*>(offsetof(Im3DVertex, colour)));
            mGl.VertexAttribPointer(2, 2, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, u)));
        }
        const GLenum mode = ToGlPrimitive(call.primitive);
        if (call.indices) {
            mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
            mGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * call.indexCount, call.indices,
                           GL_STREAM_DRAW);
            mGl.DrawElements(mode, call.indexCount, GL_UNSIGNED_SHORT, nullptr);
        } else {
            mGl.DrawArrays(mode, 0, call.vertexCount);
        }
    }

    void CaptureBackBuffer()
    {
        const int width = mSetup.width;
        const int height = mSetup.height;
        if (width <= 0 || height <= 0)
            return;
        std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
        mGl.Finish();
        mGl.ReadBuffer(GL_BACK);
        mGl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        mGl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        mFrame.resize(bottomUp.size());
        const size_t rowBytes = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(&bottomUp[size_t(height - 1 - y) * rowBytes], rowBytes, &mFrame[size_t(y) * rowBytes]);
        mFrameWidth = width;
        mFrameHeight = height;
    }

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    Functions mGl;
    CameraSetup mSetup;
    std::unordered_map<uint32_t, Program> mPrograms;
    std::unordered_set<GLuint> mTextureNames;
    GLuint mVertexArray = 0;
    GLuint mVertexBuffer = 0;
    GLuint mIndexBuffer = 0;
    GLuint mIm3DBuffer = 0;
    std::vector<uint8_t> mFrame;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
};

}  // namespace

Device* CreateGlDevice()
{
    return new GlDevice();
}

}  // namespace kit
