/*
 * Takes the kit through four states, none, initialised, opened and started, one step at a time,
 * and back again in reverse order. Each lifecycle call tests gState first: made from the wrong
 * state it changes nothing, and those that return a bool answer false. The device exists from a
 * successful EngineOpen until EngineClose; the accessors near the end reach through it and have a
 * fallback for when there is none. Live matrices are counted separately, with no tie to the state.
 */
#include <cstring>
#include <memory>

#include "platform/kit/Kit.h"
#include "platform/kit/ImagePath.h"
#include "platform/kit/KitDevice.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Recycled.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "platform/os/Os.h"

namespace kit {

namespace {

enum class EngineState : uint8_t
{
    None,
    Initialised,
    Opened,
    Started,
};

EngineState gState = EngineState::None;
std::unique_ptr<Device> gDevice;
// Holds the kind last tried, so CurrentDevice still answers after a failed open or a close.
DeviceKind gDeviceKind = DeviceKind::Null;
int gLiveMatrices = 0;
bool gKeepFrames = false;

}  // namespace

// ---- matrices ---------------------------------------------------------------------------------

Matrix* MatrixCreate()
{
    auto* matrix = new Matrix();
    matrix->right = {1.0f, 0.0f, 0.0f};
    matrix->up = {0.0f, 1.0f, 0.0f};
    matrix->at = {0.0f, 0.0f, 1.0f};
    matrix->flags = MATRIX_ORTHONORMAL | MATRIX_IDENTITY;
    ++gLiveMatrices;
    return matrix;
}

void MatrixDestroy(Matrix* matrix)
{
    if (!matrix)
        return;
    delete matrix;
    // Null has returned above and does not count. The balance holds only for matrices that came
    // from MatrixCreate.
    --gLiveMatrices;
}

int MatrixLiveCount()
{
    return gLiveMatrices;
}

// ---- engine lifecycle -------------------------------------------------------------------------

bool EngineInit(size_t)
{
    if (gState != EngineState::None)
        return false;
    gState = EngineState::Initialised;
    return true;
}

bool EngineOpen(os::Window* window)
{
    if (gState != EngineState::Initialised)
        return false;
    const char* choice = os::GetSetting("KRV3_KIT_DEVICE");
    // Only the exact text "null" picks the null device; an absent setting or other text picks
    // OpenGL.
    gDeviceKind = (choice && std::strcmp(choice, "null") == 0) ? DeviceKind::Null : DeviceKind::OpenGl;
    gDevice.reset(gDeviceKind == DeviceKind::Null ? CreateNullDevice() : CreateGlDevice());
    if (!gDevice->Open(window)) {
        // The state is still Initialised here, so EngineOpen can be tried again.
        gDevice.reset();
        return false;
    }
    gState = EngineState::Opened;
    // Presence alone turns keeping on. Absence does not turn it off, so an earlier
    // KeepShownFrames(true) stands.
    if (os::GetSetting("KRV3_CAPTURE"))
        gKeepFrames = true;
    return true;
}

bool EngineStart()
{
    // The state is tested first because gDevice may be null before Opened. A failed Start leaves
    // the state at Opened.
    if (gState != EngineState::Opened || !gDevice->Start())
        return false;
    ResetRenderStates();
    gState = EngineState::Started;
    return true;
}

void EngineStop()
{
    if (gState != EngineState::Started)
        return;
    // Must come before the device stops, while there is still a started device behind the frame.
    if (const char* capture = os::GetSetting("KRV3_CAPTURE"))
        WriteFramePng(capture);
    // A camera update left open ends with the engine, so the next start can begin one.
    if (Camera* camera = UpdatingCamera())
        CameraEndUpdate(camera);
    gDevice->Stop();
    gState = EngineState::Opened;
}

void EngineClose()
{
    if (gState != EngineState::Opened)
        return;
    gDevice->Close();
    gDevice.reset();
    ForgetDeviceTextureCopies();
    gState = EngineState::Initialised;
}

void EngineTerm()
{
    if (gState != EngineState::Initialised)
        return;
    // The kit is as before EngineInit: no plug-ins, no image path, no current dictionary and the
    // texture settings at their defaults. Whether shown frames are kept is the capture's choice
    // and outlives a restart.
    ReleaseRecycledObjects();
    ResetPluginRegistry();
    TexDictionarySetCurrent(nullptr);
    ImageSetPath(nullptr);
    SetTextureMipmapping(true);
    SetTextureAutoMipmapping(true);
    gState = EngineState::None;
}

bool EngineStarted()
{
    return gState == EngineState::Started;
}

DeviceKind CurrentDevice()
{
    return gDeviceKind;
}

Device* CurrentDeviceObject()
{
    return gDevice.get();
}

DeviceCounts GetDeviceCounts()
{
    return gDevice ? gDevice->counts : DeviceCounts{};
}

void ResetDeviceCounts()
{
    if (gDevice)
        gDevice->counts = DeviceCounts{};
}

void CountDeviceSamples(bool count)
{
    if (gDevice)
        gDevice->countSamples = count;
}

bool KeepingShownFrames()
{
    return gKeepFrames;
}

void KeepShownFrames(bool keep)
{
    gKeepFrames = keep;
}

bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!gDevice)
        return false;
    return gDevice->ReadFrame(rgba, width, height);
}

}  // namespace kit
