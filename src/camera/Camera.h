// The game camera, as far as the game is built so far: its position and the active view's mode.
#pragma once

#include <cstdint>

#include "world/Positioned.h"

// The mode of a camera view (a CameraMode value, 4 = following the ped on foot at start).
class CCameraView
{
public:
    int16_t mode = 4;

    // True when the view is locked on a target; no view locks on anything yet.
    bool IsTargetLocked() const { return false; }
};

class CCamera
{
public:
    CMatrix matrix;          // the camera matrix; its position row is the camera position
    uint8_t activeView = 0;  // index (0 or 1) of the active view record
    CCameraView views[3];

    const CVector& GetPosition() const { return matrix.GetPosition(); }
    // The view record selected by activeView.
    const CCameraView& GetActiveView() const { return views[activeView < 2 ? activeView : 0]; }
};

extern CCamera TheCamera;
