/*
 * Draws one picture per call as a textured rectangle over a camera the size of the client area.
 * ShowMoviePicture checks its input, makes the camera match, has Upload fill the texture, then
 * draws a strip of two triangles between CameraBeginUpdate and CameraEndUpdate and shows the
 * result. The texture and camera live in variables shared by all calls; ReleaseMoviePicture
 * empties both, and a later call makes them again.
 */
#include "platform/kit/MoviePicture.h"

#include "platform/kit/Camera.h"
#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"

namespace kit {

namespace {

DeviceTexture* gTexture = nullptr;
Camera* gCamera = nullptr;

Im2DVertex Corner(float x, float y, float u, float v)
{
    Im2DVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = DeviceNearScreenZ();
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

bool Upload(const uint8_t* rgba, int width, int height)
{
    if (!gTexture || gTexture->width != width || gTexture->height != height) {
        DeviceTextureRelease(gTexture);
        gTexture = DeviceTextureCreate(width, height, 1, TextureFormat::B8G8R8A8);
        if (!gTexture)
            return false;
    }
    uint8_t* texels = DeviceTextureLock(gTexture, 0);
    if (!texels)
        return false;
    // R, G, B, A bytes become the texture's 0xAARRGGBB little-endian words.
    for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
        // Red and blue trade places: the bytes 11 22 33 44 (hex) are stored as 33 22 11 44, the
        // word 0x44112233.
        texels[4 * i + 0] = rgba[4 * i + 2];
        texels[4 * i + 1] = rgba[4 * i + 1];
        texels[4 * i + 2] = rgba[4 * i + 0];
        texels[4 * i + 3] = rgba[4 * i + 3];
    }
    DeviceTextureUnlock(gTexture);
    return true;
}

}  // namespace

bool ShowMoviePicture(const uint8_t* rgba, int width, int height, int clientWidth, int clientHeight)
{
    if (!rgba || width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize || clientWidth < 1 ||
        clientHeight < 1 || !EngineStarted())
        return false;
    if (!gCamera || gCamera->width != clientWidth || gCamera->height != clientHeight) {
        CameraDestroy(gCamera);
        gCamera = CameraCreate(clientWidth, clientHeight, false);
        if (!gCamera)
            return false;
    }
    // Both can fail before a render state has changed, so returning here leaves no state to
    // restore.
    if (!Upload(rgba, width, height) || !CameraBeginUpdate(gCamera))
        return false;
    CameraClear(gCamera, Rgba{0, 0, 0, 255}, CAMERA_CLEAR_IMAGE);

    const RenderStates saved = CurrentRenderStates();
    RenderStateSet(RenderState::ZTestEnable, 0);
    RenderStateSet(RenderState::ZWriteEnable, 0);
    RenderStateSet(RenderState::VertexAlphaEnable, 0);
    RenderStateSet(RenderState::FogEnable, 0);
    RenderStateSet(RenderState::CullMode, CULL_NONE);
    RenderStateSet(RenderState::ShadeMode, SHADE_GOURAUD);
    RenderStateSet(RenderState::TextureAddress, TEXTURE_ADDRESS_CLAMP);
    RenderStateSet(RenderState::TextureFilter, FILTER_LINEAR);
    RenderStateSet(RenderState::AlphaTestFunction, COMPARE_ALWAYS);
    RenderStateSetTexture(gTexture);

    const float w = float(clientWidth);
    const float h = float(clientHeight);
    // Strip order is top left, top right, bottom left, bottom right; v = 0 lies at the top,
    // matching a picture stored top row first.
    const Im2DVertex quad[4] = {Corner(0, 0, 0, 0), Corner(w, 0, 1, 0), Corner(0, h, 0, 1), Corner(w, h, 1, 1)};
    const bool drawn = Im2DRenderPrimitive(PrimitiveType::TriStrip, quad, 4);

    for (int state = 0; state < int(RenderState::Count); ++state)
        RenderStateSet(RenderState(state), saved.values[state]);
    // The texture is saved apart from the numbered states, so the loop does not cover it.
    RenderStateSetTexture(saved.texture);
    CameraEndUpdate(gCamera);
    // A failed draw still restores the states and ends the update; only the showing is left out.
    if (drawn)
        CameraShowRaster(gCamera, false);
    return drawn;
}

void ReleaseMoviePicture()
{
    DeviceTextureRelease(gTexture);
    gTexture = nullptr;
    CameraDestroy(gCamera);
    gCamera = nullptr;
}

}  // namespace kit
