// CBreakableGlass: the shop windows and glass panels of the eight window models. They are drawn
// with a moving glint and, once cracked, a crack overlay; one hit hard enough is hidden below the
// map and replaced by up to 45 falling triangular shards that tumble, fall and burst into glass
// particles on the ground.
//
// A window's pane is the first four vertices of its model's collision model and its first two
// triangles on them; a window whose collision model lacks them is neither drawn nor split (a break
// still hides it).
//
// The glass draws into three fixed ranges of the effects' shared 3D buffer (render/Im3DBuffer.h):
// shards in vertices 0..127 and indices 0..511, crack overlays in 128..191 and 512..767, glints in
// 192..255 and 768..1023, each drawn as one indexed triangle list with its own texture and flushed
// early only when the range fills.
#pragma once

#include <cstdint>

#include "core/Matrix.h"
#include "core/Vector.h"

class CObject;

// One falling shard of a broken window.
struct CFallingGlassPane
{
    CMatrix matrix;     // right / up: the cell's steps along the window's sides; forward: the normal
    CVector velocity;   // units per fiftieth of a second
    CVector turn;       // added to each axis as turn x axis every update
    int32_t startTime = 0;  // game time (ms) at which the shard starts to move
    float groundZ = 0.0f;   // it bursts when its centre falls below this
    float size = 0.0f;      // the cell's step along the vertical side
    uint8_t shape = 0;      // which of the 5 shard triangles
    uint8_t inUse = 0;
    uint8_t cracked = 0;

    // Moves, turns and falls from its start time on; below its ground it bursts and is freed.
    void Update();
    // Adds its triangle (and its crack overlay) to the glass's ranges.
    void Render();
};

class CBreakableGlass
{
public:
    static constexpr int32_t kNumPanes = 45;
    static constexpr int32_t kNumShapes = 5;
    static constexpr int32_t kMaxWindowsToDraw = 31;
    static constexpr float kCrackingImpulse = 50.0f;
    static constexpr float kBrokenWindowZ = -100.0f;

    static CFallingGlassPane panes[kNumPanes];
    // Each shard shape's corners in (u, v) of a unit cell and the mean of them.
    static float shapeU[kNumShapes][3];
    static float shapeV[kNumShapes][3];
    static float shapeCentreU[kNumShapes];
    static float shapeCentreV[kNumShapes];
    static CObject* windowsToDraw[kMaxWindowsToDraw + 1];  // this frame's windows
    static int32_t windowsToDrawCount;

    // ---- lifetime -------------------------------------------------------------------------------
    // Frees every pane and stores the shard centres; level load and re-initialise.
    static void Init();
    // Level end: the windows listed by a frame whose drawing never came (they are the level's
    // objects) and the falling panes are forgotten.
    static void Shutdown();
    // Per frame: every pane in use.
    static void Update();
    // Effects pass: the shards, then this frame's windows (the list is emptied), then the three
    // ranges each drawn when it holds anything.
    static void Render();

    // ---- windows --------------------------------------------------------------------------------
    // Lists a window object to be drawn this frame; the 32nd and later are not.
    static void AddWindowToDraw(CObject* window);
    // True for the eight window models.
    static bool IsWindowModel(int32_t model);
    // True when the model's collision model holds a pane: 4 vertices and 2 triangles on them.
    static bool HasPane(const CObject& window);

    // ---- hits -----------------------------------------------------------------------------------
    // Shatters the window into panes (all at once above a force of 300, else outward from the hit
    // centre), then hides it below the map. Nothing for a window already broken.
    static void BreakWindow(CObject* window, float force, const CVector& velocity, const CVector& centre, bool small);
    // A collision impulse above 50 cracks the window.
    static void WindowHitByCollision(CObject* window, float impulse);
    // A bullet cracks a window; a cracked one shatters on one hit in four.
    static void OnBulletHit(CObject* object, const CVector& hitPoint);
    // A blast within 10 shatters the window, within 30 cracks it.
    static void WindowHitByExplosion(CObject* object, const CVector& blastCentre);

    // Panes in cells of at most 3 x 3 (1 x 1 when small) along the sides from the origin, each
    // cell of the 5 shapes, as long as panes are free; none when a side's length is 0. Mode 0 starts
    // them all now, mode 1 later the farther from the hit centre.
    static void GeneratePanes(int32_t mode, const CVector& origin, const CVector& vertical, const CVector& horizontal,
                              const CVector& velocity, const CVector& hitCentre, float pushStrength, bool cracked,
                              bool small);
    // The brightness 0..255 of a glass surface of normal n as the camera sees its reflection.
    static int32_t GlassShade(const CVector& normal);
    // The crack overlay of the window and its glint; nothing for a broken one or beyond 40.
    static void RenderWindow(CObject* window);
};
