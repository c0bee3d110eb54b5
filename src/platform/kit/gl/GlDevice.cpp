// The OpenGL 3.3 core device of the render kit, over SDL's GL context. Every entry point is
// loaded through SDL, so one binary serves EGL (offscreen, no display) and GLX alike.
//
// Drawing goes through one shader source compiled per combination of features (screen or world
// vertices, texture, fog, flat shading, alpha test), each variant made when first needed.
// A geometry's vertices and indices go to buffers of their own at its first drawing and are drawn
// from there until its content changes; immediate vertices (and meshes of no source) stream
// through buffers that are re-specified at every draw.
//
// The device keeps what it last set on its context (program, vertex layout, bound buffers and
// textures, each texture's sampling, blend, depth and cull states, uniforms per program) and
// sets only what a drawing changes; nothing else draws on its context.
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

// The bits that choose a shader variant. Their combination is the key into mPrograms, and
// ProgramFor turns them into the defines put before the shared source, so a new bit needs a line
// there as well as its use in the shaders. A textured screen drawing with fog, for example, has
// the key 0x01 | 0x02 | 0x04 = 0x07.
enum : uint32_t
{
    FEATURE_SCREEN = 0x01,  // 2D vertices; else 3D (immediate or mesh)
    FEATURE_TEXTURE = 0x02,
    FEATURE_FOG = 0x04,
    FEATURE_FLAT = 0x08,
    FEATURE_ALPHA_TEST = 0x10,
    FEATURE_MESH = 0x20,  // geometry: prelit colours, normals, material colour
    FEATURE_LIGHTING = 0x40,
    FEATURE_SKIN = 0x80,
    FEATURE_ENVIRONMENT = 0x100,
};

// ProgramFor puts the version line and the defines in front of this text, SHADE becoming flat or
// smooth. Screen vertices arrive already projected, so ndc is multiplied by w to cancel the
// division GL makes afterwards. On a 640 by 480 screen the point (320, 120) with reciprocal depth
// 0.5 gives ndc (0, 0.5) and w = 2; the position's x and y are then (0, 1), which GL divides back
// to (0, 0.5). A lit mesh adds the light to its vertex colour, cuts the sum at 1 and only then
// multiplies by the material colour.
const char* const kVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform vec2 uScreenSize;
#ifdef MESH
layout(location = 3) in vec3 aNormal;
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
uniform mat4 uWorld;
uniform vec4 uMaterialColour;
uniform vec2 uSurface;  // ambient, diffuse
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[8];
uniform vec3 uLightColour[8];
uniform mat4 uBones[64];
uniform mat3 uEnvironmentBasis;
out vec2 vEnvironmentUv;
#endif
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
    vColour = aColour;
#elif defined(MESH)
    vec4 position = vec4(aPosition.xyz, 1.0);
    vec3 normal = aNormal;
#ifdef SKIN
    // The bones place the vertex in the world; uWorld and uWorldView hold no placement then.
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
    position = skin * position;
    normal = mat3(skin) * normal;
#endif
    vec4 eye = uWorldView * position;
    gl_Position = uProjection * eye;
    vDepth = eye.z;
    vec3 worldNormal = mat3(uWorld) * normal;
    float length2 = dot(worldNormal, worldNormal);
    worldNormal = length2 > 0.0 ? worldNormal * inversesqrt(length2) : worldNormal;
    vec4 colour = aColour;
#ifdef LIGHTING
    vec3 light = uAmbient * uSurface.x;
    for (int i = 0; i < uLightCount; ++i)
        light += max(dot(worldNormal, -uLightDirection[i]), 0.0) * uLightColour[i] * uSurface.y;
    colour.rgb += light;
#endif
    vColour = min(colour, vec4(1.0)) * uMaterialColour;
#ifdef ENVIRONMENT
    vec3 mapNormal = uEnvironmentBasis * worldNormal;
    vEnvironmentUv = vec2(mapNormal.x * 0.5 + 0.5, 0.5 - mapNormal.y * 0.5);
#endif
#else
    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
    gl_Position = uProjection * eye;
    vDepth = eye.z;
    vColour = aColour;
#endif
    vUv = aUv;
}
)";

// The order of the steps matters: texture, environment map, alpha test, then fog, which changes
// the colour but not the alpha. The alpha test works in whole steps of 0 to 255, so an alpha of
// 0.5 is compared as 128, and the function numbers are the render state's values as
// SetStateUniforms passes them. The fog range is (start, end): with 100 and 300 a depth of 200
// keeps (300 - 200) / 200 = half of the colour. The max() avoids a division by zero when start and
// end coincide.
const char* const kFragmentShader = R"(
SHADE in vec4 vColour;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTexture;
uniform vec4 uFogColour;
uniform vec2 uFogRange;
uniform int uAlphaFunction;
uniform float uAlphaReference;
#ifdef ENVIRONMENT
in vec2 vEnvironmentUv;
uniform sampler2D uEnvironment;
uniform float uEnvironmentCoefficient;
#endif
out vec4 oColour;
void main()
{
    vec4 colour = vColour;
#ifdef TEXTURE
    colour *= texture(uTexture, vUv);
#endif
#ifdef ENVIRONMENT
    // The map's reflection is added on top, scaled by the coefficient.
    colour.rgb = min(colour.rgb + texture(uEnvironment, vEnvironmentUv).rgb * uEnvironmentCoefficient, vec3(1.0));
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

// A uniform's value as last given to its program, so that an unchanged value is not sent again.
template <int N> struct UniformValue
{
    // The bytes are compared, not the numbers, so 0.0 and -0.0 count as different, which costs no
    // more than one extra call. Without `known` a first value of all zeros would match the empty
    // record and would not be sent.
    float value[N] = {};
    bool known = false;

    // True, keeping `next`, when it differs from what the program holds.
    bool Changes(const float* next)
    {
        if (known && std::memcmp(value, next, sizeof(value)) == 0)
            return false;
        // The value is recorded before it is sent, so a caller that gets true must send it;
        // otherwise the record and the program part ways.
        std::memcpy(value, next, sizeof(value));
        known = true;
        return true;
    }
};

// One linked shader variant with its uniform locations and the values last sent. GL keeps uniform
// values in the program object, so the record is kept per program too and stays valid while other
// programs are in use.
struct Program
{
    UniformValue<2> screenSizeValue;
    UniformValue<16> worldViewValue;
    UniformValue<16> projectionValue;
    UniformValue<16> worldValue;
    UniformValue<4> fogColourValue;
    UniformValue<2> fogRangeValue;
    UniformValue<2> alphaValue;  // function, reference
    UniformValue<4> materialColourValue;
    UniformValue<2> surfaceValue;
    // Stays 0 for a variant that did not compile or link; ProgramFor answers null for it from then
    // on.
    GLuint name = 0;
    // A location stays -1 when the variant has no such uniform in use. GL ignores a value sent to
    // location -1, and SetStateUniforms reads the sign to learn whether the variant has fog or an
    // alpha test.
    GLint worldView = -1;
    GLint projection = -1;
    GLint screenSize = -1;
    GLint texture = -1;
    GLint fogColour = -1;
    GLint fogRange = -1;
    GLint alphaFunction = -1;
    GLint alphaReference = -1;
    GLint world = -1;
    GLint materialColour = -1;
    GLint surface = -1;
    GLint ambient = -1;
    GLint lightCount = -1;
    GLint lightDirection = -1;
    GLint lightColour = -1;
    GLint bones = -1;
    GLint environmentBasis = -1;
    GLint environment = -1;
    GLint environmentCoefficient = -1;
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
    // A factor outside the list blends as one.
    return GL_ONE;
}

// The lists, strips and fans map one to one onto GL's modes, so vertex and index counts pass
// through unchanged; a value outside the enumeration draws as a triangle list.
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
    // Wrapping, and any value not listed, repeats the texture.
    return GL_REPEAT;
}

// A texture's sampling as the device sets it, and a key of it that is never 0.
struct Sampling
{
    GLint minFilter = GL_NEAREST;
    GLint magFilter = GL_NEAREST;
    GLint wrapS = GL_REPEAT;
    GLint wrapT = GL_REPEAT;
    uint32_t border = 0;  // 0xAARRGGBB
};

// Packs the six minification filters into 0 to 5, which fit the three bits SamplingKey gives them.
// GL_NEAREST, like any filter not listed, is 0.
uint64_t MinFilterIndex(GLint filter)
{
    switch (filter) {
    case GL_LINEAR:
        return 1;
    case GL_NEAREST_MIPMAP_NEAREST:
        return 2;
    case GL_NEAREST_MIPMAP_LINEAR:
        return 3;
    case GL_LINEAR_MIPMAP_NEAREST:
        return 4;
    case GL_LINEAR_MIPMAP_LINEAR:
        return 5;
    }
    return 0;
}

// Packs the four wrap modes into 0 to 3 for the two bits each direction has in the key; GL_REPEAT
// is 0.
uint64_t WrapIndex(GLint wrap)
{
    switch (wrap) {
    case GL_MIRRORED_REPEAT:
        return 1;
    case GL_CLAMP_TO_EDGE:
        return 2;
    case GL_CLAMP_TO_BORDER:
        return 3;
    }
    return 0;
}

// The fields do not overlap: the border colour takes bits 0 to 31, the minification filter 32 to
// 34, the magnification filter 35, the wrap modes 36 to 37 and 38 to 39. Bit 63 is always set, so
// a texture whose deviceSampling is 0 never matches. Linear filters with repeat in one direction,
// clamp to edge in the other and a zero border set bits 32, 35, 39 and 63. A new sampling setting
// must get bits of its own here, or a change of it goes unnoticed.
uint64_t SamplingKey(const Sampling& sampling)
{
    return (uint64_t{1} << 63) | sampling.border | MinFilterIndex(sampling.minFilter) << 32 |
           uint64_t{sampling.magFilter == GL_LINEAR} << 35 | WrapIndex(sampling.wrapS) << 36 |
           WrapIndex(sampling.wrapT) << 38;
}

// How the pixels of one texture format are handed to GL: the storage it keeps, the layout of the
// source data, and the channel that each of red, green, blue and alpha is read from in the shader.
struct GlPixelFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    GLint swizzle[4];
};

// The formats with an unused alpha channel read alpha as GL_ONE, so whatever bits the source holds
// there cannot make the texture transparent. The two formats that differ only in this, such as
// B5G5R5A1 and B5G5R5X1, share storage and layout. The channel order is left to GL through GL_BGRA
// and the reversed packed types, so the pixels are not rearranged here.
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
    // One stored channel serves as red, green and blue, which shows as grey.
    case TextureFormat::L8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
}

// Splits 0xAARRGGBB into red, green, blue, alpha between 0 and 1: 0x80FF0000 becomes (1, 0, 0, 128
// / 255), about 0.5 alpha.
void UnpackColour(uint32_t argb, float out[4])
{
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

// A vertex array of meshes, with a buffer for each attribute, and what it holds.
struct MeshArray
{
    GLuint vertexArray = 0;
    GLuint buffers[6] = {};  // positions, colours, coordinates, normals, bones, weights
    // The index buffer binding belongs to the vertex array in GL, so its record lives here and not
    // in ContextState.
    GLuint boundIndices = 0;
    int enabled[6] = {-1, -1, -1, -1, -1, -1};  // -1: not known
    // Set once the attribute's pointer has been given. The pointer names a buffer, not its
    // contents, so it survives every new upload to that buffer.
    bool pointerSet[6] = {};
    // The address last uploaded from, used only for comparison and never read through. Content
    // changed in place at the same address is noticed through the source's version, see KeptMesh.
    const void* data[6] = {};  // what a kept array's buffers hold, null: nothing known
    size_t bytes[6] = {};
};

// One index list of a mesh source. The address and count identify what was uploaded; a null
// address forces the next drawing to upload again, into the same buffer.
struct KeptIndices
{
    GLuint buffer = 0;
    const uint32_t* data = nullptr;  // what the buffer holds, null: nothing known
    int count = 0;
};

// A mesh source's vertices and each of its index lists on the device.
struct StaticMesh
{
    MeshArray array;
    // Indexed by the call's sourceMesh; the lists share the vertex buffers of the array above.
    std::vector<KeptIndices> indices;
    uint32_t version = 0;
    // No drawing has -1 vertices, so the first use of a new entry always counts as a change of
    // content.
    int vertexCount = -1;
};

// Open makes the context; after that a frame runs BeginUpdate, Clear and drawings, EndUpdate,
// Present. BeginUpdate makes the context current and keeps the camera's setup, and the drawings,
// frame copies and the capture in Present rely on both without checking again. Each drawing picks
// a program from its features, applies states, sends uniforms and then feeds its vertices. GL
// calls that bypass the helpers around mState must leave that record correct, because later
// drawings skip what it says is already set.
class GlDevice final : public Device
{
public:
    bool Open(os::Window* window) override
    {
        mWindow = window;
        if (!NativeWindow())
            return false;
        // The window's surface (back buffer, depth buffer) came with the window; the context is ours.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        // SDL reads these attributes when it creates a context, so they have to be set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        mContext = SDL_GL_CreateContext(NativeWindow());
        if (!mContext)
            return false;
        // Creating the context also made it current, which both steps need. The functions come
        // first because CreateObjects already calls through mGl.
        if (!LoadFunctions(mGl) || !CreateObjects()) {
            Close();
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL's name for the video driver tells whether there is a display; Present paces its
        // frames itself when there is none.
        mHeadless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        return true;
    }

    void Close() override
    {
        if (mContext) {
            // Deleting names acts on the current context, so this one has to be current first.
            SDL_GL_MakeCurrent(NativeWindow(), mContext);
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
            DeleteMeshArray(mStreamMesh);
            if (mStreamIndices)
                mGl.DeleteBuffers(1, &mStreamIndices);
            if (mSampleQuery)
                mGl.DeleteQueries(1, &mSampleQuery);
            for (auto& [source, mesh] : mStaticMeshes)
                DeleteStaticMesh(mesh);
            if (mFrameFence)
                mGl.DeleteSync(mFrameFence);
            if (mCopyFramebuffer)
                mGl.DeleteFramebuffers(1, &mCopyFramebuffer);
            SDL_GL_DeleteContext(mContext);
        }
        // The records go with the context. A later context can hand out the same names again, and
        // a stale record would then make a needed bind or upload be skipped.
        mPrograms.clear();
        mLastProgram = nullptr;
        mTextureNames.clear();
        mState = ContextState{};
        mVertexBuffer = mIndexBuffer = mIm3DBuffer = mVertexArray = 0;
        mStreamMesh = MeshArray{};
        mStreamIndices = mSampleQuery = 0;
        mStaticMeshes.clear();
        mContext = nullptr;
        mWindow = nullptr;
        mFrameFence = nullptr;
        mCopyFramebuffer = mCopyAttached = 0;
        mCopyComplete = false;
        mHeadless = false;
    }

    // The context is made in Open, so starting only reports whether that succeeded.
    bool Start() override { return mContext != nullptr; }
    void Stop() override {}

    // Has to come before the frame's drawings: it makes the context current and stores the
    // camera's matrices, size and fog range for them. On false nothing has been stored and no
    // query has been opened.
    bool BeginUpdate(const CameraSetup& setup) override
    {
        if (!mContext || SDL_GL_MakeCurrent(NativeWindow(), mContext) != 0)
            return false;
        mSetup = setup;
        // The query object is made at the first counted update and used again afterwards.
        // mCountingSamples remembers that a query is open, so EndUpdate closes it even if
        // countSamples has been switched off in between.
        if (countSamples) {
            if (!mSampleQuery)
                mGl.GenQueries(1, &mSampleQuery);
            mGl.BeginQuery(GL_SAMPLES_PASSED, mSampleQuery);
            mCountingSamples = true;
        }
        if (mState.viewportWidth != setup.width || mState.viewportHeight != setup.height) {
            mGl.Viewport(0, 0, setup.width, setup.height);
            mState.viewportWidth = setup.width;
            mState.viewportHeight = setup.height;
        }
        return true;
    }

    // Asking for GL_QUERY_RESULT waits until the GPU has finished the counted drawings. That stall
    // is paid only when a query was opened.
    void EndUpdate() override
    {
        if (!mCountingSamples)
            return;
        mGl.EndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        mGl.GetQueryObjectui64v(mSampleQuery, GL_QUERY_RESULT, &samples);
        counts.samples += int64_t(samples);
        mCountingSamples = false;
    }

    // Clears the colour, the depth, both or neither, as the flags ask. With no flag set GL is not
    // called at all.
    void Clear(const Rgba& colour, uint32_t clearFlags) override
    {
        GLbitfield mask = 0;
        if (clearFlags & CAMERA_CLEAR_IMAGE) {
            mGl.ClearColor(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f);
            // The colour mask limits clearing as well as drawing. The device changes it nowhere
            // else, so it needs no entry in mState.
            mGl.ColorMask(1, 1, 1, 1);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (clearFlags & CAMERA_CLEAR_Z) {
            mGl.ClearDepth(1.0);
            // glClear leaves the depth buffer alone while depth writes are off, and the last
            // drawing may have turned them off. Going through SetDepthMask keeps the record right,
            // so the next drawing switches them off again if its states ask for that.
            SetDepthMask(true);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask)
            mGl.Clear(mask);
    }

    // Has to be called before the World drawings that use these vertices, since DrawVertices
    // uploads vertices for screen drawings only. A further call replaces the whole content.
    void Im3DVertices(const Im3DVertex* vertices, int count) override
    {
        // Uploaded once, however many drawings of ranges of it follow.
        BindArrayBuffer(mIm3DBuffer);
        mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Im3DVertex)) * count, vertices, GL_STREAM_DRAW);
        ++counts.bufferUploads;
    }

    // Draws immediate vertices. World vertices go through the camera's matrices; screen vertices
    // need just the size of the target, because they are already projected.
    void Draw(const DrawCall& call) override
    {
        const RenderStates& states = *call.states;
        // The render states can still name a texture while the call asks for none; the call
        // decides.
        const DeviceTexture* texture = call.textured ? states.texture : nullptr;
        uint32_t features = StateFeatures(states, texture);
        if (call.kind == VertexKind::Screen)
            features |= FEATURE_SCREEN;
        // Null means that the variant did not build, and the drawing is dropped before any state
        // is changed.
        Program* program = ProgramFor(features);
        if (!program)
            return;

        ApplyStates(states, texture);
        UseProgram(*program);
        SetStateUniforms(*program, states);
        if (call.kind == VertexKind::World) {
            // Placement and view are joined once here, so the shader multiplies each vertex by one
            // matrix before the projection.
            const Matrix4 worldView = Multiply(mSetup.view, call.world);
            SetMatrix(program->worldView, program->worldViewValue, worldView);
            SetMatrix(program->projection, program->projectionValue, mSetup.projection);
        } else {
            const float size[2] = {float(mSetup.width), float(mSetup.height)};
            if (program->screenSizeValue.Changes(size))
                mGl.Uniform2f(program->screenSize, size[0], size[1]);
        }
        DrawVertices(call);
    }

    // Draws one index list of a mesh. Optional inputs decide the variant: a texture counts only
    // with coordinates, an environment map only with normals, and skinning only with indices,
    // weights and bones together. The uniforms are set before DrawMeshVertices feeds the buffers.
    void DrawMesh(const MeshCall& call) override
    {
        const RenderStates& states = *call.states;
        const DeviceTexture* texture = call.texCoords ? call.texture : nullptr;
        const DeviceTexture* environment = call.normals ? call.environment : nullptr;
        const bool skinned = call.boneIndices && call.boneWeights && call.bones && call.boneCount > 0;
        uint32_t features = StateFeatures(states, texture) | FEATURE_MESH;
        if (call.lit)
            features |= FEATURE_LIGHTING;
        if (skinned)
            features |= FEATURE_SKIN;
        if (environment)
            features |= FEATURE_ENVIRONMENT;
        Program* program = ProgramFor(features);
        // Without vertices, positions or indices there is nothing to draw. The test follows
        // ProgramFor, so an empty mesh can still cause its variant to be built.
        if (!program || call.vertexCount <= 0 || !call.positions || !call.indices || call.indexCount <= 0)
            return;

        ApplyStates(states, texture);
        UseProgram(*program);
        SetStateUniforms(*program, states);
        // Bones take a skinned vertex straight to the world, so the call's own placement is left
        // out; with it the mesh would be placed twice.
        const Matrix4 world = skinned ? Matrix4{} : call.world;
        const Matrix4 worldView = Multiply(mSetup.view, world);
        SetMatrix(program->worldView, program->worldViewValue, worldView);
        SetMatrix(program->projection, program->projectionValue, mSetup.projection);
        SetMatrix(program->world, program->worldValue, world);
        if (program->materialColourValue.Changes(call.materialColour))
            mGl.Uniform4fv(program->materialColour, 1, call.materialColour);
        if (call.lit) {
            const float surface[2] = {call.surfaceAmbient, call.surfaceDiffuse};
            if (program->surfaceValue.Changes(surface))
                mGl.Uniform2f(program->surface, surface[0], surface[1]);
            // The ambient light, the directional lights and the bones are sent at every drawing;
            // unlike the matrices and the material colour, the Program keeps no record of them.
            mGl.Uniform3fv(program->ambient, 1, call.lights.ambient);
            // A count outside the range is cut, so the upload does not read past kMaxMeshLights
            // entries. With a count of 0 the arrays are not sent and the shader's loop does not
            // run, which leaves the ambient light.
            const int count = std::clamp(call.lights.directionalCount, 0, kMaxMeshLights);
            mGl.Uniform1i(program->lightCount, count);
            if (count > 0) {
                mGl.Uniform3fv(program->lightDirection, count, &call.lights.direction[0][0]);
                mGl.Uniform3fv(program->lightColour, count, &call.lights.colour[0][0]);
            }
        }
        if (skinned) {
            // Bones beyond kMaxBones are not sent. The matrices are read as one run starting at
            // the first, so they have to lie next to each other in memory.
            const int count = std::min(call.boneCount, kMaxBones);
            mGl.UniformMatrix4fv(program->bones, count, 0, call.bones[0].m);
        }
        if (environment) {
            mGl.UniformMatrix3fv(program->environmentBasis, 1, 0, call.environmentBasis);
            mGl.Uniform1f(program->environmentCoefficient, call.environmentCoefficient);
            // BindTexture works on the active unit, and the program's uEnvironment sampler reads
            // unit 1. Unit 0 becomes active again afterwards and still holds the drawing's own
            // texture.
            ActiveUnit(1);
            BindTexture(*environment, states, true);
            ActiveUnit(0);
        }
        DrawMeshVertices(call, skinned);
    }

    void Present(bool waitForVerticalRetrace, bool keepFrame) override
    {
        // The copy is taken before the swap, which leaves the back buffer undefined.
        if (keepFrame)
            CaptureBackBuffer();
        // The interval applies to swaps that follow, so it is set before the swap.
        SDL_GL_SetSwapInterval(waitForVerticalRetrace ? 1 : 0);
        SDL_GL_SwapWindow(NativeWindow());
        if (mHeadless)
            EndHeadlessFrame();
    }

    // Hands out a copy of the frame last kept by Present, with its top row first. It is false
    // until a frame has been kept; later frames shown without keepFrame leave the copy as it is.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) override
    {
        if (mFrame.empty())
            return false;
        rgba = mFrame;
        width = mFrameWidth;
        height = mFrameHeight;
        return true;
    }

    void CopyFrameToTexture(DeviceTexture& texture, int x, int y, int width, int height) override
    {
        // The region is cut to both the texture and the frame, and the same coordinates are used
        // in each. With x = 100, width = 200 and a texture 256 wide, right becomes min(300, 256,
        // frame width), so in a 640 wide frame 156 columns are copied.
        const int right = std::min({x + width, texture.width, mSetup.width});
        const int bottom = std::min({y + height, texture.height, mSetup.height});
        // A region starting left of or above the frame is refused rather than cut; one with
        // nothing left after the cut is skipped.
        if (x < 0 || y < 0 || x >= right || y >= bottom)
            return;
        // Binding also uploads the texture if needed, so it has storage of the right size before
        // the copy. The copy changes the device's texture and not the kit's pixels: the next
        // upload, after a change of version, overwrites it.
        ActiveUnit(0);
        BindTexture(texture, CurrentRenderStates());
        // The frame's rows run bottom up, the texture's top down. The region goes over in one
        // blit into the texture attached to a framebuffer of the device's own, its source rows
        // taken in reverse; every separate copy would make the rasterizer finish the frame so far.
        if (AttachCopyTarget(texture)) {
            mGl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            mGl.ReadBuffer(GL_BACK);
            // The source's vertical bounds are given high to low, which turns the picture over. In
            // a frame 480 high, rows 10 to 20 of the texture come from GL rows 470 down to 460.
            // Both sides have the same size, so GL_NEAREST copies pixel for pixel.
            mGl.BlitFramebuffer(x, mSetup.height - y, right, mSetup.height - bottom, x, y, right, bottom,
                                GL_COLOR_BUFFER_BIT, GL_NEAREST);
            ++counts.frameCopies;
            // Drawings expect the window's framebuffer, which is 0; the read side was never moved
            // away from it.
            mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            return;
        }
        // A texture no framebuffer takes: one row at a time.
        for (int row = y; row < bottom; ++row)
            mGl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, x, row, x, mSetup.height - 1 - row, right - x, 1);
        counts.frameCopies += bottom - y;
    }

    void ReleaseTexture(DeviceTexture& texture) override
    {
        // The name is deleted only if this device made it and its context still lives. After Close
        // the set is empty, so a name left in a texture is simply forgotten below.
        if (texture.deviceName && mContext && mTextureNames.erase(texture.deviceName)) {
            SDL_GL_MakeCurrent(NativeWindow(), mContext);
            GLuint name = texture.deviceName;
            mGl.DeleteTextures(1, &name);
            // A deleted texture leaves the units it was bound to.
            for (GLuint& bound : mState.unitTexture)
                if (bound == name)
                    bound = 0;
            // GL may give the same name to a new texture. If it were still recorded here,
            // AttachCopyTarget would skip attaching the new one.
            if (mCopyAttached == name)
                mCopyAttached = 0;
        }
        // With no name and version 0 the texture counts as never uploaded, so drawing with it
        // again makes a new one from the kit's pixels.
        texture.deviceName = 0;
        texture.uploadedVersion = 0;
        texture.deviceSampling = 0;
    }

    // Entries are found by the source's address, so a source has to be released before it goes
    // away; another object later placed at that address would otherwise find the old entry. A
    // source that was never drawn has none, and the call does nothing.
    void ReleaseMeshSource(const void* source) override
    {
        auto found = mStaticMeshes.find(source);
        if (found == mStaticMeshes.end())
            return;
        if (mContext) {
            SDL_GL_MakeCurrent(NativeWindow(), mContext);
            DeleteStaticMesh(found->second);
        }
        mStaticMeshes.erase(found);
    }

private:
    // Asked for at each use: the os stand-in may give the window a new native window when its
    // size changes.
    SDL_Window* NativeWindow() const { return static_cast<SDL_Window*>(os::NativeWindowHandle(mWindow)); }

    // Binds the copy framebuffer for drawing with level 0 of the (bound, uploaded) texture as its
    // colour; false, with the window's framebuffer bound again, when the framebuffer cannot take it.
    bool AttachCopyTarget(const DeviceTexture& texture)
    {
        // Made at the first copy; programs that never copy a frame need no second framebuffer.
        if (!mCopyFramebuffer)
            mGl.GenFramebuffers(1, &mCopyFramebuffer);
        if (!mCopyFramebuffer)
            return false;
        mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mCopyFramebuffer);
        // Attaching and checking are done only when the texture differs from the last one, and the
        // answer is kept in mCopyComplete. Repeated copies into one texture cost just the two
        // binds around the blit.
        if (mCopyAttached != texture.deviceName) {
            mGl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.deviceName, 0);
            mCopyAttached = texture.deviceName;
            mCopyComplete = mGl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!mCopyComplete)
            mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        return mCopyComplete;
    }

    // Makes the objects that live as long as the context and sets the GL states that no drawing
    // changes. It calls GL directly in places, so it has to end by resetting mState.
    bool CreateObjects()
    {
        mGl.GenVertexArrays(1, &mVertexArray);
        mGl.BindVertexArray(mVertexArray);
        mGl.GenBuffers(1, &mVertexBuffer);
        mGl.GenBuffers(1, &mIndexBuffer);
        mGl.GenBuffers(1, &mIm3DBuffer);
        mGl.BindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
        mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        // The immediate vertices always have a position, a colour and coordinates, so the three
        // attributes stay enabled in this vertex array for good.
        mGl.EnableVertexAttribArray(0);
        mGl.EnableVertexAttribArray(1);
        mGl.EnableVertexAttribArray(2);
        // Each vertex array keeps its own index buffer bound.
        mStreamMesh = MeshArray{};
        // This also binds the new array, so the index buffer bound two lines further on attaches
        // to it and not to the immediate one.
        CreateMeshArray(mStreamMesh);
        mGl.GenBuffers(1, &mStreamIndices);
        mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mStreamIndices);
        mStreamMesh.boundIndices = mStreamIndices;
        // Rows of texture pixels are packed without padding. GL's default of 4 would take a 3
        // pixel wide L8 row of 3 bytes for 4 and slant the picture.
        mGl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Equal depths pass, so a second drawing over the same vertices is not hidden by the
        // first.
        mGl.DepthFunc(GL_LEQUAL);
        mGl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
        mGl.FrontFace(GL_CCW);                            // clockwise on the screen (y down) is the front
        // The binds above partly went round the record. Starting it afresh makes the first drawing
        // set everything it needs.
        mState = ContextState{};
        return mVertexArray && mVertexBuffer && mIndexBuffer && mIm3DBuffer && mStreamMesh.vertexArray && mStreamIndices;
    }

    // Compiles one stage and returns its name, or 0 when it does not compile, in which case the
    // shader is already deleted. The caller deletes a shader it receives.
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

    // Finds the program of a feature combination or builds it at first need. Runs of drawings with
    // the same features are answered by the first test without a look-up. The pointer stays good
    // while further variants are added, since an unordered_map does not move its elements;
    // clearing the map in Close ends it.
    Program* ProgramFor(uint32_t features)
    {
        if (mLastProgram && mLastFeatures == features)
            return mLastProgram;
        auto found = mPrograms.find(features);
        if (found != mPrograms.end()) {
            // A variant that failed before is not compiled again at every drawing.
            if (!found->second.name)
                return nullptr;
            mLastFeatures = features;
            return mLastProgram = &found->second;
        }

        // GLSL wants the version directive before anything else, so it leads the header and the
        // shader texts themselves have none.
        std::string header = "#version 330 core\n";
        if (features & FEATURE_SCREEN)
            header += "#define SCREEN\n";
        if (features & FEATURE_TEXTURE)
            header += "#define TEXTURE\n";
        if (features & FEATURE_FOG)
            header += "#define FOG\n";
        if (features & FEATURE_ALPHA_TEST)
            header += "#define ALPHA_TEST\n";
        if (features & FEATURE_MESH)
            header += "#define MESH\n";
        if (features & FEATURE_LIGHTING)
            header += "#define LIGHTING\n";
        if (features & FEATURE_SKIN)
            header += "#define SKIN\n";
        if (features & FEATURE_ENVIRONMENT)
            header += "#define ENVIRONMENT\n";
        // SHADE is defined in every variant, as both stages use it in front of vColour. Sharing
        // one header keeps that qualifier the same on the two sides.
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
            // A failed link leaves the name at 0, the same mark as a failed compile.
            if (!ok) {
                mGl.DeleteProgram(program.name);
                program.name = 0;
            }
        }
        // A shader attached to a program is merely marked here and goes when the program is
        // deleted. If one stage failed, the other is freed at once.
        if (vertex)
            mGl.DeleteShader(vertex);
        if (fragment)
            mGl.DeleteShader(fragment);
        // Uniforms the variant does not use answer -1, as do those the compiler dropped, so one
        // list of names serves the variants alike.
        if (program.name) {
            program.worldView = mGl.GetUniformLocation(program.name, "uWorldView");
            program.projection = mGl.GetUniformLocation(program.name, "uProjection");
            program.screenSize = mGl.GetUniformLocation(program.name, "uScreenSize");
            program.texture = mGl.GetUniformLocation(program.name, "uTexture");
            program.fogColour = mGl.GetUniformLocation(program.name, "uFogColour");
            program.fogRange = mGl.GetUniformLocation(program.name, "uFogRange");
            program.alphaFunction = mGl.GetUniformLocation(program.name, "uAlphaFunction");
            program.alphaReference = mGl.GetUniformLocation(program.name, "uAlphaReference");
            program.world = mGl.GetUniformLocation(program.name, "uWorld");
            program.materialColour = mGl.GetUniformLocation(program.name, "uMaterialColour");
            program.surface = mGl.GetUniformLocation(program.name, "uSurface");
            program.ambient = mGl.GetUniformLocation(program.name, "uAmbient");
            program.lightCount = mGl.GetUniformLocation(program.name, "uLightCount");
            program.lightDirection = mGl.GetUniformLocation(program.name, "uLightDirection");
            program.lightColour = mGl.GetUniformLocation(program.name, "uLightColour");
            program.bones = mGl.GetUniformLocation(program.name, "uBones");
            program.environmentBasis = mGl.GetUniformLocation(program.name, "uEnvironmentBasis");
            program.environment = mGl.GetUniformLocation(program.name, "uEnvironment");
            program.environmentCoefficient = mGl.GetUniformLocation(program.name, "uEnvironmentCoefficient");
        }
        // A variant that does not build is remembered as such and draws nothing.
        auto& stored = mPrograms[features] = program;
        if (!stored.name)
            return nullptr;
        // The samplers keep their units: the texture on 0, an environment map on 1.
        UseProgram(stored);
        // glUniform acts on the program in use, which is why UseProgram comes first. The value
        // stays in the program and is not sent again.
        if (stored.texture >= 0)
            mGl.Uniform1i(stored.texture, 0);
        if (stored.environment >= 0)
            mGl.Uniform1i(stored.environment, 1);
        mLastFeatures = features;
        return mLastProgram = &stored;
    }

    // Like the four helpers after it, calls GL only when the record in mState differs. A direct GL
    // call for the same state must update the record too, or a later call here may wrongly be
    // skipped.
    void UseProgram(const Program& program)
    {
        if (mState.program != program.name) {
            mGl.UseProgram(program.name);
            mState.program = program.name;
        }
    }

    void BindVertexArray(GLuint name)
    {
        if (mState.vertexArray != name) {
            mGl.BindVertexArray(name);
            mState.vertexArray = name;
        }
    }

    // This covers the array buffer only. The index buffer belongs to the vertex array and is
    // tracked there.
    void BindArrayBuffer(GLuint name)
    {
        if (mState.arrayBuffer != name) {
            mGl.BindBuffer(GL_ARRAY_BUFFER, name);
            mState.arrayBuffer = name;
        }
    }

    // Selects the unit that BindTexture will bind to and record, so it has to run before
    // BindTexture.
    void ActiveUnit(int unit)
    {
        if (mState.activeUnit != unit) {
            mGl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
            mState.activeUnit = unit;
        }
    }

    // The record starts at -1, which equals neither 0 nor 1, so the first call always reaches GL.
    void SetDepthMask(bool on)
    {
        if (mState.depthMask != int(on)) {
            mGl.DepthMask(on ? 1 : 0);
            mState.depthMask = int(on);
        }
    }

    // Counts a drawing after it is issued. Lines and points add to the draws but not to the
    // triangles; `count` is the number of indices or vertices, which PrimitiveCount turns into
    // primitives.
    void CountDraw(PrimitiveType primitive, int count)
    {
        ++counts.draws;
        if (primitive == PrimitiveType::TriList || primitive == PrimitiveType::TriStrip ||
            primitive == PrimitiveType::TriFan)
            counts.triangles += PrimitiveCount(primitive, count);
    }

    // Sends a matrix to the program in use if it differs from the one recorded. `value` has to
    // belong to that same program, so UseProgram goes first.
    void SetMatrix(GLint location, UniformValue<16>& value, const Matrix4& matrix)
    {
        if (value.Changes(matrix.m))
            mGl.UniformMatrix4fv(location, 1, 0, matrix.m);
    }

    // `known` is the device's record of the capability.
    void Enable(int& known, GLenum capability, bool on)
    {
        // A record of -1 matches neither state, so the first request always goes through.
        if (known == int(on))
            return;
        if (on)
            mGl.Enable(capability);
        else
            mGl.Disable(capability);
        known = int(on);
    }

    // Brings depth, blending, culling and the drawing's texture on unit 0 to what the states ask.
    // Shading, fog and the alpha test are not handled here: StateFeatures puts them into the
    // choice of program.
    void ApplyStates(const RenderStates& states, const DeviceTexture* texture)
    {
        // The depth test always passes nearer or equal depths (set with the context's objects).
        Enable(mState.depthTest, GL_DEPTH_TEST, states[RenderState::ZTestEnable] != 0);
        SetDepthMask(states[RenderState::ZWriteEnable] != 0);

        // Blending follows the vertex alpha state, and is on for every texture with alpha.
        const bool blend = states[RenderState::VertexAlphaEnable] || (texture && texture->hasAlpha);
        Enable(mState.blend, GL_BLEND, blend);
        // While blending is off the factors are left alone, in GL and in the record alike, so both
        // still agree when it is turned on again.
        if (blend) {
            const GLenum source = ToGlBlend(states[RenderState::SrcBlend]);
            const GLenum destination = ToGlBlend(states[RenderState::DestBlend]);
            if (mState.blendSource != source || mState.blendDestination != destination) {
                mGl.BlendFunc(source, destination);
                mState.blendSource = source;
                mState.blendDestination = destination;
            }
        }

        const uint32_t cull = states[RenderState::CullMode];
        Enable(mState.cull, GL_CULL_FACE, cull != CULL_NONE);
        // With culling off the face does not matter and keeps its last value.
        if (cull != CULL_NONE) {
            const GLenum face = cull == CULL_BACK ? GL_BACK : GL_FRONT;
            if (mState.cullFace != face) {
                mGl.CullFace(face);
                mState.cullFace = face;
            }
        }

        // Without a texture the old one stays bound; the chosen variant does not sample it.
        if (texture) {
            ActiveUnit(0);
            BindTexture(*texture, states);
        }
    }

    // Binds to the active unit; an environment map is sampled linearly and wraps.
    void BindTexture(const DeviceTexture& constTexture, const RenderStates& states, bool environment = false)
    {
        // The kit keeps the pixels; the device takes a new copy whenever they changed.
        auto& texture = const_cast<DeviceTexture&>(constTexture);
        // First use on this device. Version and sampling are zeroed with the new name, because
        // anything recorded before belonged to another GL texture.
        if (!texture.deviceName) {
            GLuint name = 0;
            mGl.GenTextures(1, &name);
            texture.deviceName = name;
            texture.uploadedVersion = 0;
            texture.deviceSampling = 0;
            mTextureNames.insert(name);
        }
        // Every caller has made its unit active first.
        GLuint& bound = mState.unitTexture[mState.activeUnit == 1 ? 1 : 0];
        // The two recorded units are 0 for the drawing's texture and 1 for the environment map. An
        // upload below needs the texture bound, so this cannot be put off.
        if (bound != texture.deviceName) {
            mGl.BindTexture(GL_TEXTURE_2D, texture.deviceName);
            bound = texture.deviceName;
            ++counts.textureBinds;
        }
        const int levels = static_cast<int>(texture.levels.size());
        // The whole chain of levels goes over again whenever the version changed. Each level
        // halves both sides but never goes below 1: a 64 by 16 texture at level 5 is 64 >> 5 = 2
        // wide, and 16 >> 5 = 0 is raised to 1.
        if (texture.uploadedVersion != texture.version) {
            const GlPixelFormat format = ToGlPixelFormat(texture.format);
            for (int level = 0; level < levels; ++level) {
                mGl.TexImage2D(GL_TEXTURE_2D, level, format.internalFormat, std::max(1, texture.width >> level),
                               std::max(1, texture.height >> level), 0, format.format, format.type,
                               texture.levels[level].data());
            }
            // GL otherwise expects levels all the way down to 1 by 1 and treats a texture with a
            // shorter chain as incomplete under a mipmapped filter.
            mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
            mGl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
            texture.uploadedVersion = texture.version;
        }

        const uint32_t filter = environment ? FILTER_LINEAR : states[RenderState::TextureFilter];
        const bool mipmapped = levels > 1;
        const bool linear = filter == FILTER_LINEAR || filter == FILTER_MIP_LINEAR ||
                            filter == FILTER_LINEAR_MIP_NEAREST || filter == FILTER_LINEAR_MIP_LINEAR;
        Sampling sampling;
        GLint& minFilter = sampling.minFilter;
        minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // A texture of one level keeps the plain filter chosen above, as there is no second level
        // to choose from. So does a filter the switch does not name.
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
        // Magnification never uses mipmaps, so it is just linear or nearest.
        sampling.magFilter = linear ? GL_LINEAR : GL_NEAREST;
        const uint32_t addressU = environment ? TEXTURE_ADDRESS_WRAP : states[RenderState::TextureAddressU];
        const uint32_t addressV = environment ? TEXTURE_ADDRESS_WRAP : states[RenderState::TextureAddressV];
        sampling.wrapS = ToGlAddress(addressU);
        sampling.wrapT = ToGlAddress(addressV);
        sampling.border = states[RenderState::BorderColour];
        // Sampling is stored in the GL texture, not in the unit, so one key per texture tells
        // whether anything changed. A texture drawn by turns with two settings is set again at
        // each change.
        const uint64_t key = SamplingKey(sampling);
        if (texture.deviceSampling == key)
            return;
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling.minFilter);
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling.magFilter);
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampling.wrapS);
        mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampling.wrapT);
        float border[4];
        UnpackColour(sampling.border, border);
        mGl.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        texture.deviceSampling = key;
    }

    // The features that follow from render states, common to immediate vertices and meshes; the
    // callers add their own bits. An alpha test that always passes is left out, which spares the
    // shader the comparison and the discard.
    static uint32_t StateFeatures(const RenderStates& states, const DeviceTexture* texture)
    {
        uint32_t features = 0;
        if (texture)
            features |= FEATURE_TEXTURE;
        if (states[RenderState::FogEnable])
            features |= FEATURE_FOG;
        if (states[RenderState::ShadeMode] == SHADE_FLAT)
            features |= FEATURE_FLAT;
        if (states[RenderState::AlphaTestFunction] != COMPARE_ALWAYS)
            features |= FEATURE_ALPHA_TEST;
        return features;
    }

    // Sends the fog and alpha test values to the program, which must be in use. A location of -1
    // means that the variant lacks the feature, and its values are skipped.
    void SetStateUniforms(Program& program, const RenderStates& states)
    {
        if (program.fogColour >= 0) {
            float fog[4];
            UnpackColour(states[RenderState::FogColour], fog);
            if (program.fogColourValue.Changes(fog))
                mGl.Uniform4f(program.fogColour, fog[0], fog[1], fog[2], fog[3]);
            // Fog starts at the camera's fog distance and is complete at its far clip plane.
            const float range[2] = {mSetup.fogDistance, mSetup.farClip};
            if (program.fogRangeValue.Changes(range))
                mGl.Uniform2f(program.fogRange, range[0], range[1]);
        }
        if (program.alphaFunction >= 0) {
            const uint32_t function = states[RenderState::AlphaTestFunction];
            // Function and reference share one record, so a change of either sends both. The
            // reference stays on the 0 to 255 scale that the shader brings its alpha to.
            const float alpha[2] = {float(function), float(states[RenderState::AlphaTestReference])};
            if (program.alphaValue.Changes(alpha)) {
                mGl.Uniform1i(program.alphaFunction, static_cast<GLint>(function));
                mGl.Uniform1f(program.alphaReference, alpha[1]);
            }
        }
    }

    // One attribute of the bound mesh array from its own buffer, or (null data) a constant value.
    // Each location keeps its own buffer, size and type, so its pointer is set once. A kept
    // array's buffer is specified again only when it holds other data than the call's.
    void Attribute(MeshArray& array, GLuint location, const void* data, size_t bytes, GLint size, GLenum type,
                   bool normalised, const float constant[4], bool kept)
    {
        int& enabled = array.enabled[location];
        if (!data) {
            // Disabling leaves the buffer and its record in place. When the data comes back for a
            // kept array, no new upload is needed if it is the same.
            if (enabled != 0) {
                mGl.DisableVertexAttribArray(location);
                enabled = 0;
            }
            // GL keeps these constants in the context and not in the vertex array, so the record
            // is in mState and holds across meshes.
            if (mState.attributeConstants[location].Changes(constant))
                mGl.VertexAttrib4f(location, constant[0], constant[1], constant[2], constant[3]);
            return;
        }
        if (enabled != 1) {
            mGl.EnableVertexAttribArray(location);
            enabled = 1;
        }
        // A stream array is uploaded at every drawing, since its caller may have changed the
        // content. A kept one compares address and size; KeptMesh has already nulled the address
        // if the version moved on.
        if (!kept || array.data[location] != data || array.bytes[location] != bytes) {
            BindArrayBuffer(array.buffers[location]);
            mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, kept ? GL_STATIC_DRAW : GL_STREAM_DRAW);
            ++counts.bufferUploads;
            array.data[location] = kept ? data : nullptr;
            array.bytes[location] = kept ? bytes : 0;
        }
        if (!array.pointerSet[location]) {
            // The pointer takes whichever array buffer is bound at this moment, so the attribute's
            // own has to be bound here.
            BindArrayBuffer(array.buffers[location]);
            mGl.VertexAttribPointer(location, size, type, normalised ? 1 : 0, 0, nullptr);
            array.pointerSet[location] = true;
        }
    }

    // The mesh array kept for the call's source, made or emptied as the source's content asks;
    // null for a call of no source.
    StaticMesh* KeptMesh(const MeshCall& call)
    {
        // A call without a source, or without a number for its index list, is drawn through the
        // stream buffers.
        if (!call.source || call.sourceMesh < 0)
            return nullptr;
        StaticMesh& mesh = mStaticMeshes[call.source];
        if (!mesh.array.vertexArray)
            CreateMeshArray(mesh.array);
        // Changed content keeps its buffers and loses the record of what they hold, so the
        // attributes and index lists are uploaded again when next drawn. Lists not drawn now wait
        // until they are. Whoever changes vertices or indices in place has to change the version.
        if (mesh.version != call.sourceVersion || mesh.vertexCount != call.vertexCount) {
            std::fill(std::begin(mesh.array.data), std::end(mesh.array.data), nullptr);
            for (KeptIndices& indices : mesh.indices)
                indices.data = nullptr;
            mesh.version = call.sourceVersion;
            mesh.vertexCount = call.vertexCount;
        }
        // Lists can first turn up in any order: drawing number 3 first makes four entries, of
        // which 0 to 2 have no buffer until they are drawn. Entries already there keep theirs.
        if (size_t(call.sourceMesh) >= mesh.indices.size())
            mesh.indices.resize(size_t(call.sourceMesh) + 1);
        return &mesh;
    }

    // Feeds the six attributes and the indices, then draws. The vertex array has to be bound
    // first, because enabling attributes, setting pointers and binding the index buffer all change
    // whichever one is bound.
    void DrawMeshVertices(const MeshCall& call, bool skinned)
    {
        StaticMesh* kept = KeptMesh(call);
        MeshArray& array = kept ? kept->array : mStreamMesh;
        const bool keep = kept != nullptr;
        BindVertexArray(array.vertexArray);
        const size_t n = size_t(call.vertexCount);
        static const float kZero[4] = {0, 0, 0, 1};
        static const float kWhite[4] = {1, 1, 1, 1};
        static const float kUp[4] = {0, 0, 1, 0};
        // Without colours of their own, lit vertices start from black and unlit ones from white.
        Attribute(array, 0, call.positions, n * sizeof(V3d), 3, GL_FLOAT, false, kZero, keep);
        // Four bytes per vertex, normalised from 0 to 255 into 0 to 1. Both constants have alpha
        // 1, so a mesh without colours takes its opacity from the material and texture.
        Attribute(array, 1, call.prelit, n * sizeof(Rgba), 4, GL_UNSIGNED_BYTE, true, call.lit ? kZero : kWhite,
                  keep);
        Attribute(array, 2, call.texCoords, n * 2 * sizeof(float), 2, GL_FLOAT, false, kZero, keep);
        Attribute(array, 3, call.normals, n * sizeof(V3d), 3, GL_FLOAT, false, kUp, keep);
        // Bone numbers are not normalised: the shader turns them back into whole numbers to pick a
        // matrix. Four bytes go with each vertex, matching its four weights.
        Attribute(array, 4, skinned ? call.boneIndices : nullptr, n * 4, 4, GL_UNSIGNED_BYTE, false, kZero, keep);
        Attribute(array, 5, skinned ? call.boneWeights : nullptr, n * 4 * sizeof(float), 4, GL_FLOAT, false, kWhite,
                  keep);
        const GLsizeiptr indexBytes = GLsizeiptr(sizeof(uint32_t)) * call.indexCount;
        if (kept) {
            KeptIndices& indices = kept->indices[size_t(call.sourceMesh)];
            if (!indices.buffer)
                mGl.GenBuffers(1, &indices.buffer);
            // The vertex array keeps the index buffer bound.
            if (array.boundIndices != indices.buffer) {
                mGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.buffer);
                array.boundIndices = indices.buffer;
            }
            // A list already on the device is drawn without an upload; another address or count
            // replaces the buffer's content.
            if (indices.data != call.indices || indices.count != call.indexCount) {
                mGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, call.indices, GL_STATIC_DRAW);
                ++counts.bufferUploads;
                indices.data = call.indices;
                indices.count = call.indexCount;
            }
        } else {
            mGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, call.indices, GL_STREAM_DRAW);
            ++counts.bufferUploads;
        }
        // With an index buffer bound, the null pointer is an offset of 0 into it.
        mGl.DrawElements(call.strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, call.indexCount, GL_UNSIGNED_INT, nullptr);
        CountDraw(call.strip ? PrimitiveType::TriStrip : PrimitiveType::TriList, call.indexCount);
    }

    // Makes the names and binds the array. Pointers and enabled attributes follow in Attribute at
    // the first drawing.
    void CreateMeshArray(MeshArray& array)
    {
        mGl.GenVertexArrays(1, &array.vertexArray);
        mGl.GenBuffers(6, array.buffers);
        BindVertexArray(array.vertexArray);
    }

    void DeleteMeshArray(MeshArray& array)
    {
        // GL unbinds what is deleted if it is bound, and may hand the name out again. The record
        // has to forget it too, or a new object with the old name would be taken for already
        // bound.
        if (mState.vertexArray == array.vertexArray)
            mState.vertexArray = 0;
        for (GLuint buffer : array.buffers)
            if (mState.arrayBuffer == buffer)
                mState.arrayBuffer = 0;
        if (array.vertexArray)
            mGl.DeleteVertexArrays(1, &array.vertexArray);
        mGl.DeleteBuffers(6, array.buffers);
        // A fresh record also forgets the pointers and contents, so the array could be created
        // anew.
        array = MeshArray{};
    }

    void DeleteStaticMesh(StaticMesh& mesh)
    {
        DeleteMeshArray(mesh.array);
        for (KeptIndices& indices : mesh.indices)
            if (indices.buffer)
                mGl.DeleteBuffers(1, &indices.buffer);
        mesh.indices.clear();
    }

    // Draws from the immediate vertex array, which serves both screen and world vertices. World
    // vertices must already be in mIm3DBuffer, put there by Im3DVertices.
    void DrawVertices(const DrawCall& call)
    {
        BindVertexArray(mVertexArray);
        const bool screen = call.kind == VertexKind::Screen;
        const GLsizei stride = screen ? sizeof(Im2DVertex) : sizeof(Im3DVertex);
        // The pointers name the buffer bound when they are set: the screen vertices' or the 3D ones'.
        const int layout = screen ? kScreenLayout : kWorldLayout;
        if (screen) {
            // Re-specifying the store lets the driver keep drawing from the previous one.
            BindArrayBuffer(mVertexBuffer);
            mGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(stride) * call.vertexCount, call.vertices, GL_STREAM_DRAW);
            ++counts.bufferUploads;
        }
        // Both layouts use the same three attributes, so going from one to the other sets the
        // pointers again. Drawings of the same layout in a row skip this, as new content does not
        // move a pointer.
        if (mState.vertexLayout != layout) {
            if (screen) {
                // The shader reads four floats in a row from here: x, y, z and the reciprocal
                // depth.
                mGl.VertexAttribPointer(0, 4, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, x)));
                // GL_BGRA as the size reads bytes stored blue first, and GL accepts it only with
                // normalised values.
                mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, stride,
                                        reinterpret_cast<void*>(offsetof(Im2DVertex, colour)));
                mGl.VertexAttribPointer(2, 2, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, u)));
            } else {
                BindArrayBuffer(mIm3DBuffer);
                mGl.VertexAttribPointer(0, 3, GL_FLOAT, 0, stride,
                                        reinterpret_cast<void*>(offsetof(Im3DVertex, position)));
                mGl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, 1, stride,
                                        reinterpret_cast<void*>(offsetof(Im3DVertex, colour)));
                mGl.VertexAttribPointer(2, 2, GL_FLOAT, 0, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, u)));
            }
            mState.vertexLayout = layout;
        }
        const GLenum mode = ToGlPrimitive(call.primitive);
        if (call.indices) {
            // The immediate vertex array keeps the index buffer bound.
            mGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * call.indexCount, call.indices,
                           GL_STREAM_DRAW);
            ++counts.bufferUploads;
            mGl.DrawElements(mode, call.indexCount, GL_UNSIGNED_SHORT, nullptr);
            CountDraw(call.primitive, call.indexCount);
        } else {
            mGl.DrawArrays(mode, 0, call.vertexCount);
            CountDraw(call.primitive, call.vertexCount);
        }
    }

    // Without a display nothing paces the frames or retires their work: each frame shown waits
    // until the one before it has been drawn whole, so at most one frame's work is ever
    // outstanding and none is left waiting behind the frames.
    void EndHeadlessFrame()
    {
        if (mFrameFence) {
            // The wait has no time limit. The flush bit sends the fence on its way if it has not
            // gone yet, so that the wait can end.
            mGl.ClientWaitSync(mFrameFence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            mGl.DeleteSync(mFrameFence);
        }
        // Marks the end of the frame just shown, for the next call to wait on. The flush hands the
        // work to the GPU now instead of when the next frame fills the queue.
        mFrameFence = mGl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        mGl.Flush();
    }

    // Reads the back buffer into mFrame, which is replaced whole. An empty frame size leaves the
    // last kept frame untouched.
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
        // GL delivers the bottom row first. In a frame of 3 rows, row 0 of the kept picture comes
        // from row 2, row 1 from 1 and row 2 from 0.
        for (int y = 0; y < height; ++y)
            std::copy_n(&bottomUp[size_t(height - 1 - y) * rowBytes], rowBytes, &mFrame[size_t(y) * rowBytes]);
        mFrameWidth = width;
        mFrameHeight = height;
    }

    // Neither layout is 0, the value in a fresh ContextState, so the first immediate drawing
    // always sets its pointers.
    static constexpr int kScreenLayout = 1;
    static constexpr int kWorldLayout = 2;


    // What the device last set on its context; -1 and 0 are never what a drawing asks for, so
    // a fresh record sets everything again.
    struct ContextState
    {
        GLuint program = 0;
        GLuint vertexArray = 0;
        GLuint arrayBuffer = 0;
        int depthTest = -1;
        int blend = -1;
        int cull = -1;
        int depthMask = -1;
        GLenum blendSource = 0;
        GLenum blendDestination = 0;
        GLenum cullFace = 0;
        int activeUnit = -1;
        // Unit 0 has the drawing's texture and unit 1 the environment map. 0 means that nothing is
        // known to be bound.
        GLuint unitTexture[2] = {};
        int viewportWidth = -1;
        int viewportHeight = -1;
        int vertexLayout = 0;  // of the immediate vertex array: kScreenLayout or kWorldLayout
        UniformValue<4> attributeConstants[6];  // the values the mesh attributes take while disabled
    };

    os::Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    Functions mGl;
    // The camera of the current update, as BeginUpdate last received it; it stays in force after
    // EndUpdate, so Present can capture at the same size.
    CameraSetup mSetup;
    ContextState mState;
    bool mHeadless = false;         // no display: SDL's offscreen or dummy driver
    GLsync mFrameFence = nullptr;  // the end of the last frame shown headless
    // Variants by their feature bits, including those that failed to build, which have the name 0.
    std::unordered_map<uint32_t, Program> mPrograms;
    Program* mLastProgram = nullptr;  // the program of mLastFeatures, found without a look-up
    uint32_t mLastFeatures = 0;
    // Names made by this device and not yet deleted. The textures belong to the kit, so Close
    // works from this set.
    std::unordered_set<GLuint> mTextureNames;
    GLuint mVertexArray = 0;
    GLuint mVertexBuffer = 0;
    GLuint mIndexBuffer = 0;
    GLuint mIm3DBuffer = 0;
    MeshArray mStreamMesh;  // meshes of no source
    GLuint mStreamIndices = 0;
    GLuint mSampleQuery = 0;
    bool mCountingSamples = false;  // a query of the samples drawn is open
    // Keyed by the source's address and emptied entry by entry through ReleaseMeshSource, or as a
    // whole in Close.
    std::unordered_map<const void*, StaticMesh> mStaticMeshes;
    GLuint mCopyFramebuffer = 0;  // takes the frame copies into textures
    GLuint mCopyAttached = 0;     // the texture attached to it
    bool mCopyComplete = false;   // whether the framebuffer takes that texture
    // The last kept frame as RGBA bytes, top row first, without padding; empty until one has been
    // kept.
    std::vector<uint8_t> mFrame;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
};

}  // namespace

// Returns a device without a context; Open has to succeed before it can draw. The device is
// allocated with new and passes to the caller.
Device* CreateGlDevice()
{
    return new GlDevice();
}

}  // namespace kit
