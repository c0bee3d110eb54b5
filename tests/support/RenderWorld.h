// The world seen through the renderer, started and stopped around a test or a benchmark: the kit
// on a window of its own (the null device, or the OpenGL one for the Backend suites) with the
// game's plug-ins, what the world stands on (WorldScope.h), the streamer with no archive open,
// the well-known model ids, the render plug-ins' see-through lists, the render lists, and a
// 640 x 448 render camera on a frame that the game camera renders with, in a render world lit by
// the scene lights. The level-of-detail scales are 1.
//
// Helpers make loaded models of small squares, one atomic a draw distance, and place entities of
// them in the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Vector.h"
#include "platform/os/Os.h"

class CAtomicModelInfo;
class CBuilding;
class CModelInfo;
class CObject;
class CTimedModelInfo;

namespace kit {
struct Atomic;
struct Camera;
struct Clump;
struct Rgba;
struct World;
}  // namespace kit

namespace test {

class RenderWorld
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 448;
    static constexpr float kNearClip = 0.9f;

    explicit RenderWorld(const char* device = "null", os::BackendKind backend = os::BackendKind::Null);
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // False, with the step that failed in Error, when the kit could not be started.
    bool Started() const { return mStarted; }
    const std::string& Error() const { return mError; }
    kit::Camera* Camera() const { return mCamera; }
    kit::World* World() const { return mWorld; }

    // The game camera and the render camera at `source` looking along `front`, with `up` (both
    // of unit length, at right angles), seeing as far as `farClip` with the field of view in
    // degrees (a 4:3 view window); the camera's frustum worked out as its update does.
    void Look(const CVector& source, const CVector& front, const CVector& up, float farClip, float fieldOfView = 70.0f);
    // Level, looking along +y.
    void LookAlongY(const CVector& source, float farClip, float fieldOfView = 70.0f);

private:
    bool mStarted = false;
    std::string mError;
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    kit::World* mWorld = nullptr;
};

// Collision bounds for the model's entities: a sphere of `radius` round the model's origin and
// the box round the sphere.
void GiveBounds(CModelInfo* model, float radius);

// An atomic (or timed) model of the id: for each draw distance (nearest first) a square of its
// own geometry whose material colour is (id & 255, level of detail, 200), and bounds of
// `radius`. Without `loaded` the model has its draw distances but no atomic yet.
CAtomicModelInfo* AddSquareModel(int32_t id, const std::vector<float>& drawDistances, bool loaded = true,
                                 float radius = 2.0f);
CTimedModelInfo* AddTimedSquareModel(int32_t id, const std::vector<float>& drawDistances, int32_t hourOn,
                                     int32_t hourOff, bool loaded = true, float radius = 2.0f);

// A square of half size 1 upright in the x-z plane whose one material is of the colour, as an
// atomic of its own (no frame), or as the one atomic of a clump on a frame of its own.
kit::Atomic* MakeSquareAtomic(const kit::Rgba& colour);
kit::Clump* MakeSquareClump(const kit::Rgba& colour);

// A building (or an object) of the model at the position, added to the world; the render object
// is built when the renderer first chooses it.
CBuilding* PlaceBuilding(int32_t model, const CVector& position);
CObject* PlaceObject(int32_t model, const CVector& position);

}  // namespace test
