// The render-kit stand-in: engine lifecycle, matrices and cameras.
//
// The device behind it is chosen when the engine opens, from KRV3_KIT_DEVICE ("gl", the default:
// OpenGL 3.3 core through SDL; or "null": draws nothing and records what it was asked to do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {
struct Window;
}

namespace kit {

struct V3d
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Rgba
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// ---- matrices ---------------------------------------------------------------------------------

// The kit's matrix: right, up, at and position rows, each followed by one 32-bit word
// (the first of them holds the matrix's type flags).
struct Matrix
{
    V3d right;
    uint32_t flags = 0;
    V3d up;
    uint32_t pad1 = 0;
    V3d at;
    uint32_t pad2 = 0;
    V3d pos;
    uint32_t pad3 = 0;
};

enum : uint32_t
{
    MATRIX_ORTHONORMAL = 0x00000003,  // rows known to be orthonormal
    MATRIX_IDENTITY = 0x00020000,     // known to be the identity
};

// A new identity matrix, or null when the engine's arena is exhausted.
Matrix* MatrixCreate();
void MatrixDestroy(Matrix* matrix);
// Marks a matrix whose rows were written from outside as changed: its type flags no longer hold.
inline void MatrixUpdate(Matrix* matrix)
{
    if (matrix)
        matrix->flags &= ~(MATRIX_ORTHONORMAL | MATRIX_IDENTITY);
}
// Matrices created and not yet destroyed.
int MatrixLiveCount();

// How a new transformation joins a matrix's present one.
enum class Combine : uint8_t
{
    Replace,      // the matrix becomes the transformation
    Precombine,   // the transformation applies first, then the matrix's own
    Postcombine,  // the matrix's own applies first, then the transformation
};

// Points map as p' = p.x * right + p.y * up + p.z * at + pos. `out` = first then second; `out`
// may be either argument.
void MatrixMultiply(Matrix& out, const Matrix& first, const Matrix& second);
void MatrixSetIdentity(Matrix& matrix);
// Rotation by `degrees` about `axis` (need not be unit length; a zero axis does nothing).
void MatrixRotate(Matrix& matrix, const V3d& axis, float degrees, Combine combine);
void MatrixTranslate(Matrix& matrix, const V3d& offset, Combine combine);
void MatrixScale(Matrix& matrix, const V3d& scale, Combine combine);
// The inverse of an affine matrix; false (and `out` unchanged) when it is singular.
bool MatrixInvert(Matrix& out, const Matrix& matrix);
V3d TransformPoint(const Matrix& matrix, const V3d& point);
V3d TransformVector(const Matrix& matrix, const V3d& vector);
void TransformPoints(V3d* out, const V3d* points, int count, const Matrix& matrix);

// ---- engine lifecycle -------------------------------------------------------------------------

enum class DeviceKind : uint8_t
{
    OpenGl,
    Null,
};

// Each step succeeds only after the one before it: Init, Open, Start; then Stop, Close, Term.
// Term leaves the kit as before Init: no plug-ins, no image path, texture mipmapping on.
bool EngineInit(size_t arenaSize);
bool EngineOpen(os::Window* window);
bool EngineStart();
void EngineStop();
void EngineClose();
void EngineTerm();
bool EngineStarted();
DeviceKind CurrentDevice();

// What the device did since its counts were last reset: drawings, the triangles they made, vertex
// and index lists sent to it, textures bound, frame copies into textures, and (while counted)
// the samples drawn that passed the depth test. The OpenGL device counts; the null device keeps its
// own log instead.
struct DeviceCounts
{
    int64_t draws = 0;
    int64_t triangles = 0;
    int64_t bufferUploads = 0;
    int64_t textureBinds = 0;
    int64_t frameCopies = 0;
    int64_t samples = 0;
};
DeviceCounts GetDeviceCounts();
void ResetDeviceCounts();
// Counting the samples waits for the drawing of every camera update: for measuring, not for play.
void CountDeviceSamples(bool count);

// ---- cameras ----------------------------------------------------------------------------------

struct Camera;

enum : uint32_t
{
    CAMERA_CLEAR_IMAGE = 0x1,
    CAMERA_CLEAR_Z = 0x2,
};

// A camera with a frame-buffer raster of width x height (and a z raster when `withZ`).
Camera* CameraCreate(int width, int height, bool withZ);
void CameraDestroy(Camera* camera);
// False when the device cannot draw now (lost, or the engine not started).
bool CameraBeginUpdate(Camera* camera);
void CameraEndUpdate(Camera* camera);
void CameraClear(Camera* camera, const Rgba& colour, uint32_t clearFlags);
// Presents what the camera drew in the window.
void CameraShowRaster(Camera* camera, bool waitForVerticalRetrace);

// ---- frame capture ----------------------------------------------------------------------------

// Whether the device keeps a copy of each shown frame for ReadFrame. Off by default (it costs a
// read-back a frame); on from the start when KRV3_CAPTURE names a file, which then receives the
// last shown frame as a PNG when the engine stops.
void KeepShownFrames(bool keep);
// Reads the last shown frame into rgba (top row first, 4 bytes a pixel). False when no frame was
// kept or the device keeps no pixels.
bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
// Writes the last kept frame as an RGBA PNG. False when there is none or the file cannot be written.
bool WriteFramePng(const char* path);

}  // namespace kit
