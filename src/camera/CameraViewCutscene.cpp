// The cutscene path view (17) and its paths: the path text the cutscene director hands the camera,
// and the four Bezier paths the view flies every frame (field of view, roll, position, look-at).
#include <cmath>
#include <cstring>
#include <limits>

#include "camera/Camera.h"
#include "camera/CameraView.h"
#include "camera/CutscenePath.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"
#include "core/Timer.h"

CCutscenePathState CCameraView::cutscenePath;

namespace {

constexpr int32_t kNumberLength = 14;    // characters of one number text
constexpr uint32_t kShortSegmentMs = 75;  // segments this short or shorter are a cut
constexpr int32_t kSplineFloats = CCameraState::kSplineFloats;

bool IsNumberByte(uint8_t byte)
{
    return (byte >= '0' && byte <= '9') || byte == '+' || byte == '-' || byte == '.' || byte == 'E' || byte == 'e';
}

// The element of the key before the one at the index.
int32_t SecondKey(int32_t stride)
{
    return 1 + stride;
}

// Keeps the index on a key from the path's second to its last.
int32_t KeyIndexInPath(int32_t index, const float* path, int32_t stride)
{
    const int32_t last = CutscenePathLastKey(path, stride);
    if (index < SecondKey(stride))
        return SecondKey(stride);
    return index > last ? last : index;
}

// The Bezier segment ending at the key index, `dimensions` values at `offset` in each key
// (1 for a scalar path's value, 1..3 for a vector path's point): the result into `out`.
void EvaluatePath(float* out, int32_t dimensions, const float* path, int32_t stride, uint32_t t, int32_t& keyIndex)
{
    const int32_t lastKey = CutscenePathLastKey(path, stride);
    const uint32_t last = CutscenePathMs(path[lastKey]);
    keyIndex = KeyIndexInPath(keyIndex, path, stride);
    const auto gapAt = [path, stride](int32_t index) { return CutscenePathMs(path[index] - path[index - stride]); };

    uint32_t gap = gapAt(keyIndex);
    if (t < last) {
        while (gap <= kShortSegmentMs && keyIndex != lastKey) {
            keyIndex += stride;
            gap = gapAt(keyIndex);
        }
    }
    const float* previous = path + keyIndex - stride;
    const float* next = path + keyIndex;
    const uint32_t previousMs = CutscenePathMs(previous[0]);
    // A segment of no length is at its end from its time on.
    float u = 1.0f;
    if (gap != 0) {
        u = (static_cast<float>(t) - static_cast<float>(previousMs)) / static_cast<float>(gap);
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    }
    if (t > last)
        u = 1.0f;

    // Scalar keys: value, control toward the previous key, control toward the next key. Vector
    // keys the same, three floats each.
    const int32_t controlBack = 1 + dimensions;
    const int32_t controlOn = 1 + 2 * dimensions;
    const float v = 1.0f - u;
    for (int32_t d = 0; d < dimensions; d++) {
        out[d] = v * v * v * previous[1 + d] + 3.0f * u * v * v * previous[controlOn + d] +
                 3.0f * u * u * v * next[controlBack + d] + u * u * u * next[1 + d];
    }
}

// The forward move of a running path: from key to key while the key's time, counted from the
// path's first key, has been reached; never past the last key.
void MoveKeyIndexOn(const float* path, int32_t stride, uint32_t t, int32_t& keyIndex)
{
    const int32_t lastKey = CutscenePathLastKey(path, stride);
    keyIndex = KeyIndexInPath(keyIndex, path, stride);
    while (keyIndex < lastKey && (path[keyIndex] - path[1]) * 1000.0f <= static_cast<float>(t))
        keyIndex += stride;
}

}  // namespace

// ---- the paths ----------------------------------------------------------------------------------------

uint32_t CutscenePathMs(float seconds)
{
    const float ms = 1000.0f * seconds;
    if (!(ms >= 1.0f))
        return 0;  // below a millisecond, below 0 and no number at all
    if (ms >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(ms);
}

int32_t CutscenePathKeyCount(const float* path, int32_t stride)
{
    const int32_t most = stride == kVectorKeyStride ? kMaxVectorKeys : kMaxScalarKeys;
    const float count = path[0];
    if (!(count >= 2.0f))
        return 2;
    if (count >= static_cast<float>(most))
        return most;
    return static_cast<int32_t>(count);
}

int32_t CutscenePathLastKey(const float* path, int32_t stride)
{
    return 1 + (CutscenePathKeyCount(path, stride) - 1) * stride;
}

void EvaluateScalarPath(float& value, const float* path, uint32_t t, int32_t& keyIndex)
{
    EvaluatePath(&value, 1, path, kScalarKeyStride, t, keyIndex);
}

void EvaluateVectorPath(CVector& point, const float* path, uint32_t t, int32_t& keyIndex)
{
    float xyz[3] = {};
    EvaluatePath(xyz, 3, path, kVectorKeyStride, t, keyIndex);
    point = CVector(xyz[0], xyz[1], xyz[2]) + TheCamera.cutsceneOrigin;
}

// ---- the path text ------------------------------------------------------------------------------------

void CCamera::LoadCutscenePaths(os::File* file, uint32_t size)
{
    std::memset(cutsceneSplines, 0, sizeof(cutsceneSplines));
    cutscenePathFlag = 0;

    char number[kNumberLength + 1] = {};
    int32_t length = 0;
    int32_t path = 0;
    int32_t element = 0;
    int32_t stored[CUTSCENE_PATH_COUNT] = {};  // values stored in each path
    bool cut = false;

    // Ends the number text: its value goes to the current element, and on to the next one.
    const auto storeNumber = [&] {
        number[length] = '\0';
        // No number is 0, and so is one that is not finite (refused, traced).
        float value = 0.0f;
        if (length > 0) {
            CTextFields field(number, "a cutscene camera path");
            field.Float(value, "path value");
        }
        if (element < kSplineFloats) {
            cutsceneSplines[path][element] = value;
            stored[path] = element + 1;
        } else {
            cut = true;
        }
        element++;
        length = 0;
    };

    for (uint32_t read = 0; read < size && path < CUTSCENE_PATH_COUNT; read++) {
        uint8_t byte = 0;
        if (file == nullptr || CFileAccess::Read(file, &byte, 1) != 1 || byte == 0)
            break;
        if (IsNumberByte(byte)) {
            if (length < kNumberLength)
                number[length++] = static_cast<char>(byte);
            else
                cut = true;
        } else if (byte == ',') {
            storeNumber();
        } else if (byte == ';') {
            storeNumber();
            path++;
            element = 0;
        }
    }
    if (cut)
        TraceMessage("Cutscene path text passes its limits; the rest of a number or path is left out\n");

    // A key count the path's values do not back is cut to the keys read, and kept to the array.
    for (int32_t p = 0; p < CUTSCENE_PATH_COUNT; p++) {
        const int32_t stride = CutscenePathStride(p);
        int32_t count = CutscenePathKeyCount(cutsceneSplines[p], stride);
        const int32_t keysRead = stored[p] > 1 ? (stored[p] - 1) / stride : 0;
        if (count > keysRead)
            count = keysRead < 2 ? 2 : keysRead;
        cutsceneSplines[p][0] = static_cast<float>(count);
    }
}

// ---- the view -----------------------------------------------------------------------------------------

void CCameraView::RunCutscenePath(const CVector&, float, float, float)
{
    if (TheCamera.cutsceneCamStarted)
        return;
    CCutscenePathState& state = cutscenePath;
    float (*const paths)[kSplineFloats] = TheCamera.cutsceneSplines;

    if (!TheCamera.cutscenePathFlag) {
        pathTime = 0.0f;
        const uint32_t length =
            CutscenePathMs(paths[CUTSCENE_PATH_POSITION][CutscenePathLastKey(paths[CUTSCENE_PATH_POSITION], kVectorKeyStride)]);
        duration = static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length);
        TheCamera.cutscenePathFlag = 1;
        state.fov = paths[CUTSCENE_PATH_FOV][2];  // the first key's value
        for (int32_t p = 0; p < CUTSCENE_PATH_COUNT; p++)
            state.keyIndex[p] = SecondKey(CutscenePathStride(p));
    } else {
        pathTime += CTimer::timeStepNonClipped * 20.0f;
    }
    const uint32_t t = !(pathTime >= 0.0f) ? 0 : (pathTime >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(pathTime));
    const bool running = t < static_cast<uint32_t>(duration);

    if (running) {
        TheCamera.cutsceneCamState = static_cast<float>(t) / static_cast<float>(duration);
        for (int32_t p : {CUTSCENE_PATH_POSITION, CUTSCENE_PATH_LOOK_AT, CUTSCENE_PATH_ROLL, CUTSCENE_PATH_FOV})
            MoveKeyIndexOn(paths[p], CutscenePathStride(p), t, state.keyIndex[p]);
    } else {
        for (int32_t p = 0; p < CUTSCENE_PATH_COUNT; p++)
            state.keyIndex[p] = CutscenePathLastKey(paths[p], CutscenePathStride(p));
    }

    CVector lookAtPoint;
    float roll = 0.0f;
    EvaluateVectorPath(source, paths[CUTSCENE_PATH_POSITION], t, state.keyIndex[CUTSCENE_PATH_POSITION]);
    EvaluateVectorPath(lookAtPoint, paths[CUTSCENE_PATH_LOOK_AT], t, state.keyIndex[CUTSCENE_PATH_LOOK_AT]);
    EvaluateScalarPath(roll, paths[CUTSCENE_PATH_ROLL], t, state.keyIndex[CUTSCENE_PATH_ROLL]);
    EvaluateScalarPath(state.fov, paths[CUTSCENE_PATH_FOV], t, state.keyIndex[CUTSCENE_PATH_FOV]);
    // The roll tips up in the world's x-z plane; a roll of 0 leaves it straight up. The angle is
    // worked out in double precision, so that a quarter turn has its cosine on the side of 0 it
    // has, not the side a single-precision pi puts it on.
    const double theta = static_cast<double>(roll) * 3.14159265358979323846 / 180.0 + 3.14159265358979323846 / 2.0;
    CVector newUp(static_cast<float>(std::cos(theta)), 0.0f, static_cast<float>(std::sin(theta)));

    if (!running) {
        // At the end each path holds its last key. The indexes go back to each path's second key,
        // not before it: a later frame back inside the path (its time scale set again) then reads
        // a segment whose keys are both there.
        for (int32_t p = 0; p < CUTSCENE_PATH_COUNT; p++)
            state.keyIndex[p] = SecondKey(CutscenePathStride(p));
        TheCamera.cutsceneCamState = 1.0f;
    }

    lookAt = lookAtPoint;
    front = lookAt - source;
    front.Normalise();
    const CVector right = CrossProduct(newUp, front);
    up = CrossProduct(front, right);
    up.Normalise();
    fov = state.fov;
}
