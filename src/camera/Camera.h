// The game camera, as far as the game is built so far: its position and the active view's mode.
#pragma once

#include <cstdint>

#include "world/Positioned.h"

namespace kit {
struct Camera;
}

enum : int16_t
{
    CAMERA_MODE_PED_FOLLOW = 4,  // following the ped on foot, the view at start
};

class CCameraView
{
public:
    int16_t mode = CAMERA_MODE_PED_FOLLOW;  // the CameraMode

    // True when the view is locked on its target: with mouse look on, the on-foot follow view
    // always is. (The garage views lock too; there are none yet.)
    bool IsTargetLocked() const;
};

// The camera matrix is the positioned matrix; its position row is the camera position.
class CCamera : public CPositioned
{
public:
    uint8_t activeView = 0;  // index (0 or 1) of the active view record
    CCameraView views[3];
    float lodDistanceScale = 1.0f;        // every model draw distance is multiplied by it
    kit::Camera* renderCamera = nullptr;  // the kit camera the game renders with

    // Resets the camera to its defaults; level load, re-initialise and saved-game load.
    void Init();
    // Binds the render camera made with the render side.
    void SetRenderCamera(kit::Camera* camera);
    // The per-frame camera update.
    void Process();

    const CVector& GetPosition() const { return matrix.GetPosition(); }
    // The view record selected by activeView.
    const CCameraView& GetActiveView() const { return views[activeView < 2 ? activeView : 0]; }
};

extern CCamera TheCamera;
