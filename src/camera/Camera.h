// The game camera, as far as the game is built so far: its position and the active view's mode.
#pragma once

#include <cstdint>

#include "core/Matrix.h"
#include "core/Vector2D.h"
#include "world/Positioned.h"

namespace kit {
struct Camera;
}

// The view modes of a camera view record (its `mode` field).
enum CameraMode : int16_t
{
    PedFollow = 4,  // following the ped on foot, the view at start
};

class CCameraView
{
public:
    int16_t mode = PedFollow;  // a CameraMode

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
    float fadeAlpha = 0.0f;               // screen fade, 0 clear .. 255 fully faded
    uint8_t fadeToBlack = 1;              // the fade colour is black
    uint8_t letterboxOn = 0;
    float letterboxSize = 0.0f;  // percentage of half the screen height each bar covers
    int32_t blurRed = 0;         // the motion-blur colour filter
    int32_t blurGreen = 0;
    int32_t blurBlue = 0;
    int32_t blurAlpha = 0;
    int32_t blurType = 0;  // 0 no blur
    int32_t blurExtraAlpha = 0;
    CVector2D forward2D;  // the camera's forward direction on the ground, normalised
    // Attached to the render camera's view matrix by SetRenderCamera and refreshed from it when
    // each frame's camera update begins: a world point maps to (x, y, depth) with x / depth and
    // y / depth running 0..1 across the screen.
    CMatrix viewMatrix;
    CMatrix inverseMatrix;      // the rigid inverse of the camera matrix, from CalculateViewFrustum
    CVector frustumNormals[4];  // right, left, bottom and top side planes of the view, camera space

    // Resets the camera to its defaults; level load, re-initialise and saved-game load.
    void Init();
    // Binds the render camera made with the render side and attaches the view matrix to its view
    // matrix; null lets both go (the render side shuts down).
    void SetRenderCamera(kit::Camera* camera);
    // The per-frame camera update: so far it copies the render camera's clip distances into
    // frustumNearClip and frustumFarClip.
    void Process();

    // ---- the view frustum ------------------------------------------------------------------------
    // From the camera matrix: its inverse and the normals of the four side planes (camera space:
    // x right, y ahead, z up), for the field of view and the render camera's raster shape.
    void CalculateViewFrustum();
    // False when the sphere lies wholly nearer than frustumNearClip, beyond frustumFarClip or
    // outside one of the four side planes (the vertical planes test conservatively); true
    // otherwise. The first form uses inverseMatrix.
    bool IsSphereVisible(const CVector& centre, float radius) const;
    bool IsSphereVisible(const CVector& centre, float radius, const CMatrix& inverse) const;
    const CMatrix& GetInverseMatrix() const { return inverseMatrix; }

    // ---- screen effects ----------------------------------------------------------------------------
    // Starts a screen fade in (direction 1) or out (0) over the seconds, with the music fade.
    void StartFade(float seconds, int16_t direction);
    void ProcessScreenFade();
    void ProcessMusicFade();
    // Stores the fade colour; black is remembered in fadeToBlack.
    void SetFadeColour(uint8_t red, uint8_t green, uint8_t blue);
    // 0 clear, 1 fading, 2 fully faded, from fadeAlpha.
    int32_t GetScreenFadeState() const;
    void SetMotionBlur(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t type);
    void SetMotionBlurAlpha(int32_t alpha);
    // Draws the colour filter when a blur type is set.
    void RenderMotionBlur();
    // Draws the two black letterbox bars.
    void DrawLetterboxBars();

    const CVector& GetPosition() const { return matrix.GetPosition(); }
    // The view record selected by activeView.
    const CCameraView& GetActiveView() const { return views[activeView < 2 ? activeView : 0]; }
};

extern CCamera TheCamera;
extern float frustumNearClip;  // the render camera's clip distances, copied by CCamera::Process
extern float frustumFarClip;
extern uint8_t fadeRed;  // the fade colour
extern uint8_t fadeGreen;
extern uint8_t fadeBlue;
