/*
 * Turns window objects into falling triangular shards and draws those shards, the crack overlays
 * and the moving glints in three batches. A hit either sets the cracked flag or goes through
 * BreakWindow, which measures the pane, has GeneratePanes fill free slots of the fixed shard pool,
 * and then moves the window object out of sight. Update moves the shards until they land and free
 * their own slots. Render lets shards and listed windows append to their buffer ranges and then
 * flushes these. Init has to run before a window breaks, because it computes the shape centres
 * that place the shards, and windows must be listed anew before each Render.
 */
#include "render/BreakableGlass.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioScriptObject.h"
#include "camera/Camera.h"
#include "core/General.h"
#include "core/RGBA.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Im3DBuffer.h"
#include "render/Particle.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

CFallingGlassPane CBreakableGlass::panes[kNumPanes];
// The five triangles tile the unit cell without gaps or overlap: their areas 0.2, 0.25, 0.175,
// 0.225 and 0.15 add up to 1. Moving one corner means moving it in every triangle that shares it.
float CBreakableGlass::shapeU[kNumShapes][3] = {
    {0.0f, 0.0f, 0.4f}, {0.0f, 1.0f, 0.4f}, {0.0f, 0.4f, 0.7f}, {0.7f, 0.4f, 1.0f}, {0.7f, 1.0f, 1.0f}};
float CBreakableGlass::shapeV[kNumShapes][3] = {
    {0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}};
// Zero until Init fills them in; GeneratePanes and the shard's Render must use the same centres,
// or the pieces would not line up with the pane they came from.
float CBreakableGlass::shapeCentreU[kNumShapes] = {};
float CBreakableGlass::shapeCentreV[kNumShapes] = {};
CObject* CBreakableGlass::windowsToDraw[kMaxWindowsToDraw + 1] = {};
int32_t CBreakableGlass::windowsToDrawCount = 0;

namespace {

constexpr eWellKnownModel kWindowModels[] = {WKM_GLASSFX1,  WKM_GLASSFX2,    WKM_GLASSFX3,    WKM_GLASSFX4,
                                             WKM_GLASSFX55, WKM_GLASSFXSUB1, WKM_GLASSFXSUB2, WKM_GLASSFX_COMPOSH};

// The one-shot sounds of the glass.
constexpr int32_t kSoundShatterHard = 114;
constexpr int32_t kSoundShatter = 115;
constexpr int32_t kSoundCrack = 116;
constexpr int32_t kSoundShardLands = 117;
constexpr int32_t kGlassParticle = 55;

constexpr float kHardForce = 300.0f;
constexpr float kPushStrength = 0.1f;
constexpr float kShatterRange = 10.0f;
constexpr float kCrackRange = 30.0f;
constexpr float kWindowDrawRange = 40.0f;
constexpr float kFadeStart = 30.0f;
constexpr float kTwoPi = 6.2831855f;

// One range of the shared buffer: where it starts, how far it is filled (as positions in the
// whole buffer) and past which fill a new shape draws it first.
struct GlassRange
{
    // The two starts stay fixed; a range is empty when both ends equal their starts.
    int32_t firstVertex;
    int32_t firstIndex;
    int32_t vertexEnd;
    int32_t indexEnd;
};

GlassRange gShards{0, 0, 0, 0};
GlassRange gCracks{128, 512, 128, 512};
GlassRange gGlints{192, 768, 192, 768};
// Runs on from shard to shard, so successive landing particles step through the frames 0, 1, 2, 3
// and around again.
int32_t gParticleFrame = 0;

enum class Blend
{
    Additive,
    Alpha,
};

// Additive ignores alpha, so whatever is drawn with it must already be dimmed in its colour; Alpha
// mixes by the source's alpha.
void SetBlend(Blend blend)
{
    kit::RenderStateSet(kit::RenderState::SrcBlend, blend == Blend::Additive ? kit::BLEND_ONE : kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend,
                        blend == Blend::Additive ? kit::BLEND_ONE : kit::BLEND_INV_SRC_ALPHA);
}

void ResetRange(GlassRange& range)
{
    range.vertexEnd = range.firstVertex;
    range.indexEnd = range.firstIndex;
}

// Draws what the range holds with its texture and blending, and empties it.
void FlushRange(GlassRange& range, const kit::Texture* texture, Blend blend)
{
    const int32_t vertices = range.vertexEnd - range.firstVertex;
    const int32_t indices = range.indexEnd - range.firstIndex;
    // An empty range leaves the render state untouched.
    if (vertices > 0 && indices > 0) {
        kit::RenderStateSetRaster(texture ? texture->raster : nullptr);
        SetBlend(blend);
        // The transform starts at the range's own first vertex, which is why the stored indices
        // count from there and not from the start of the shared buffer.
        if (kit::Im3DTransform(CIm3DBuffer::vertices + range.firstVertex, vertices, nullptr, kit::IM3D_VERTEX_UV)) {
            kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, CIm3DBuffer::indices + range.firstIndex,
                                            indices);
            kit::Im3DEnd();
        }
    }
    // Emptied even when the transform fails; the shapes are then lost for this frame, but the next
    // ones still have room.
    ResetRange(range);
}

void FlushShards()
{
    FlushRange(gShards, CShadows::explosionTexture, Blend::Additive);
}
void FlushCracks()
{
    FlushRange(gCracks, CShadows::windowCrackTexture, Blend::Alpha);
}
void FlushGlints()
{
    FlushRange(gGlints, CShadows::headlightTexture, Blend::Alpha);
}

// Does no bounds check: the caller must have flushed a nearly full range first, or the write would
// run into the next range's vertices.
void PutVertex(GlassRange& range, const CVector& at, uint32_t colour, float u, float v)
{
    kit::Im3DVertex& vertex = CIm3DBuffer::vertices[range.vertexEnd++];
    vertex.position = {at.x, at.y, at.z};
    vertex.normal = {0.0f, 0.0f, 0.0f};
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
}

// Indices relative to the range's first vertex, `base` the first vertex of the shape.
void PutIndices(GlassRange& range, int32_t base, const uint16_t* indices, int32_t count)
{
    // For the second window in the cracks range, base is 132 and the range starts at 128, so its
    // corner indices 0..3 become 4..7.
    const int32_t offset = base - range.firstVertex;
    for (int32_t i = 0; i < count; i++)
        CIm3DBuffer::indices[range.indexEnd++] = static_cast<uint16_t>(offset + indices[i]);
}

uint8_t ClampByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The overlay's brightness: `full` within 30 units, fading out to 0 at 40.
uint8_t FadeWithDistance(float distance, float full)
{
    if (distance <= kFadeStart)
        return static_cast<uint8_t>(full);
    // The factor falls by 0.1 per unit: at distance 35 with full 255 it is 0.5, which gives 127.
    // Past 40 it turns negative, and the test below keeps that from being cast to an unsigned
    // byte.
    const float kept = (1.0f - (distance - kFadeStart) * 4.0f * 0.025f) * full;
    return kept > 0.0f ? static_cast<uint8_t>(std::min(kept, full)) : 0;
}

// A fresh random number as a fraction 0..1.
float RandomFraction()
{
    return static_cast<float>(GetRandomNumber() & 65535) / 32768.0f;
}

// The masked number gives -64..63, so a scale of 0.002 yields -0.128..0.126.
float RandomSpread(float scale)
{
    return static_cast<float>((GetRandomNumber() & 127) - 64) * scale;
}

// A triangle from both sides.
constexpr uint16_t kTwoSidedTriangle[6] = {0, 1, 2, 0, 2, 1};

}  // namespace

// ---- lifetime ------------------------------------------------------------------------------------

void CBreakableGlass::Init()
{
    for (CFallingGlassPane& pane : panes)
        pane = CFallingGlassPane();
    for (int32_t s = 0; s < kNumShapes; s++) {
        // Shape 0 gets u = (0 + 0 + 0.4) / 3 = 0.133 and v = (0 + 1 + 0.5) / 3 = 0.5.
        shapeCentreU[s] = (shapeU[s][0] + shapeU[s][1] + shapeU[s][2]) / 3.0f;
        shapeCentreV[s] = (shapeV[s][0] + shapeV[s][1] + shapeV[s][2]) / 3.0f;
    }
    windowsToDrawCount = 0;
    gParticleFrame = 0;
}

void CBreakableGlass::Shutdown()
{
    for (CFallingGlassPane& pane : panes)
        pane = CFallingGlassPane();
    // The pointers refer to objects this class does not own, so they are only dropped here, not
    // deleted.
    for (CObject*& window : windowsToDraw)
        window = nullptr;
    windowsToDrawCount = 0;
    gParticleFrame = 0;
}

void CBreakableGlass::Update()
{
    for (CFallingGlassPane& pane : panes)
        if (pane.inUse)
            pane.Update();
}

void CBreakableGlass::Render()
{
    // The shared buffer's contents are not kept between frames, so each range starts from its
    // beginning.
    ResetRange(gShards);
    ResetRange(gCracks);
    ResetRange(gGlints);
    // With depth writes off, overlapping translucent triangles do not cut each other out; they are
    // switched on again at the end.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    kit::RenderStateSet(kit::RenderState::FogEnable, 1);
    kit::RenderStateSet(kit::RenderState::FogColour, kit::PackColour(ClampByte(CTimeCycle::fogRed),
                                                                      ClampByte(CTimeCycle::fogGreen),
                                                                      ClampByte(CTimeCycle::fogBlue), 255));
    SetBlend(Blend::Additive);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);

    // Panes and windows only append to the ranges here; drawing waits for the flushes below unless
    // a range fills up on the way.
    for (CFallingGlassPane& pane : panes)
        if (pane.inUse)
            pane.Render();
    for (int32_t i = 0; i < windowsToDrawCount; i++)
        RenderWindow(windowsToDraw[i]);
    // The list holds for one frame only: a window not added again is not drawn in the next one.
    windowsToDrawCount = 0;

    // Glints come last so that they blend over the cracks; alpha blending depends on this order.
    FlushShards();
    FlushCracks();
    FlushGlints();

    // Puts back depth writes, the depth test, ordinary alpha blending and no fog for whatever is
    // drawn next.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    SetBlend(Blend::Alpha);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
}

// ---- windows ----------------------------------------------------------------------------------------

void CBreakableGlass::AddWindowToDraw(CObject* window)
{
    if (windowsToDrawCount < kMaxWindowsToDraw)
        windowsToDraw[windowsToDrawCount++] = window;
}

bool CBreakableGlass::IsWindowModel(int32_t model)
{
    // Rejected before the lookups, so a negative index never counts as a window, whatever they
    // return.
    if (model < 0)
        return false;
    for (const eWellKnownModel window : kWindowModels)
        if (CWellKnownModels::Get(window) == model)
            return true;
    return false;
}

// The gate for reading a pane: callers go on to use the model info, vertices 0..3 and triangles 0
// and 1 without checking again.
bool CBreakableGlass::HasPane(const CObject& window)
{
    const CModelInfo* model = window.GetModelInfo();
    const CColModel* col = model ? model->colModel : nullptr;
    if (!col || !col->vertices || !col->triangles || col->numTriangles < 2 || col->GetVertexCount() < 4)
        return false;
    for (int32_t t = 0; t < 2; t++) {
        const CCollisionTriangle& triangle = col->triangles[t];
        if (triangle.a >= 4 || triangle.b >= 4 || triangle.c >= 4)
            return false;
    }
    return true;
}

// Mirrors the view direction about the normal and compares it with one fixed direction, which
// makes a narrow highlight. The sixth power is even, so the opposite direction shines just as
// much: s = 1 gives 255, s = 0.8 about 81 and s = 0.5 about 23.
int32_t CBreakableGlass::GlassShade(const CVector& normal)
{
    const CVector& forward = TheCamera.matrix.forward;
    const CVector reflected = forward - normal * (2.0f * DotProduct(forward, normal));
    const float s = 0.57f * reflected.x + 0.57f * reflected.y - 0.57f * reflected.z;
    const float shade = 235.0f * std::pow(s, 6.0f) + 20.0f;
    // The shards' axes turn without being normalised again, so the reflection can grow past 1.
    if (!(shade < 255.0f))
        return 255;
    return std::max(static_cast<int32_t>(shade), 0);
}

void CBreakableGlass::RenderWindow(CObject* window)
{
    if (!window || (window->objectFlags & CObject::kGlassBroken))
        return;
    const CVector& camera = TheCamera.GetPosition();
    const float distance = (window->matrix.GetPosition() - camera).Magnitude();
    // HasPane has to pass before the collision model is dereferenced below.
    if (distance > kWindowDrawRange || !HasPane(*window))
        return;
    const CColModel* col = window->GetModelInfo()->colModel;
    CVector corners[4];
    for (int32_t k = 0; k < 4; k++)
        corners[k] = MultiplyMatrixVector(window->matrix, col->vertices[k]);
    uint16_t triangles[12];
    for (int32_t t = 0; t < 2; t++) {
        const CCollisionTriangle& triangle = col->triangles[t];
        const uint16_t a = triangle.a, b = triangle.b, c = triangle.c;
        // The second triple reverses the winding, so the pane shows from both sides even when back
        // faces are culled.
        const uint16_t sides[6] = {a, b, c, a, c, b};
        std::copy(sides, sides + 6, triangles + 6 * t);
    }

    if (window->objectFlags & CObject::kGlassCracked) {
        // A window adds 4 vertices and 12 indices. At the limits this ends at 190 and 766, inside
        // the range's ends of 192 and 768; a higher limit could spill into the glints.
        if (gCracks.indexEnd > 754 || gCracks.vertexEnd > 186)
            FlushCracks();
        const uint8_t a = FadeWithDistance(distance, 255.0f);
        const uint32_t colour = kit::PackColour(a, a, a, a);
        // The crack texture repeats 16 times along each side whatever the window's size. The
        // coordinates go by vertex number, so corners 0 and 3 must lie diagonally opposite, as
        // must 1 and 2.
        constexpr float kCrackU[4] = {0.0f, 16.0f, 0.0f, 16.0f};
        constexpr float kCrackV[4] = {0.0f, 0.0f, 16.0f, 16.0f};
        const int32_t base = gCracks.vertexEnd;
        for (int32_t k = 0; k < 4; k++)
            PutVertex(gCracks, corners[k], colour, kCrackU[k], kCrackV[k]);
        PutIndices(gCracks, base, triangles, 12);
    }

    // The same reserve as for the cracks: 250 + 4 and 1010 + 12 stay within 256 and 1024.
    if (gGlints.indexEnd > 1010 || gGlints.vertexEnd > 250)
        FlushGlints();
    const uint8_t b = FadeWithDistance(distance, 100.0f);
    const uint32_t colour = kit::PackColour(b, b, b, b);
    const CVector& forward = TheCamera.matrix.forward;
    // The seed's low four bits shift the glint by 0 to 0.3, so windows seen from one direction
    // need not match. The camera's heading moves it by one whole texture per full turn, which
    // makes the glint slide as the view turns.
    const float us = static_cast<float>(window->randomSeed & 15) * 0.02f +
                     ArcTangentXY(forward.x, forward.y) / kTwoPi;
    // Looking up or down slides the glint along the other texture axis, by at most 0.4 either way.
    const float vs = 2.0f * forward.z * 0.2f;
    const float glintU[4] = {us, us + 0.2f, us, us + 0.2f};
    const float glintV[4] = {vs, vs, vs + 0.2f, vs + 0.2f};
    const int32_t base = gGlints.vertexEnd;
    for (int32_t k = 0; k < 4; k++)
        PutVertex(gGlints, corners[k], colour, glintU[k], glintV[k]);
    PutIndices(gGlints, base, triangles, 12);
}

// ---- hits ----------------------------------------------------------------------------------------

void CBreakableGlass::BreakWindow(CObject* window, float force, const CVector& velocity, const CVector& centre,
                                  bool small)
{
    if (!window || (window->objectFlags & CObject::kGlassBroken))
        return;
    // Set even if the window was intact, so a broken window always counts as cracked too and later
    // collisions make no crack sound.
    window->objectFlags |= CObject::kGlassCracked;
    // A reference into the window's matrix, so the sound and the corner positions must be dealt
    // with before the height is overwritten at the end.
    const CVector& at = window->matrix.GetPosition();
    const int32_t mode = force > kHardForce ? 0 : 1;
    PlayScriptSoundAt(mode == 0 ? kSoundShatterHard : kSoundShatter, at);
    if (HasPane(*window)) {
        const CColModel* col = window->GetModelInfo()->colModel;
        // Builds the world-space box around the four corners. Its height becomes the vertical side
        // and its x and y extents the horizontal one: a pane 3 long in x and 2 high gives (3, 0,
        // 0) and (0, 0, 2).
        CVector low = MultiplyMatrixVector(window->matrix, col->vertices[0]);
        CVector high = low;
        for (int32_t k = 1; k < 4; k++) {
            const CVector p = MultiplyMatrixVector(window->matrix, col->vertices[k]);
            low = CVector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = CVector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        GeneratePanes(mode, low, CVector(0.0f, 0.0f, high.z - low.z), CVector(high.x - low.x, high.y - low.y, 0.0f),
                      velocity, centre, kPushStrength, true, small);
    }
    // Done with or without shards; from here on RenderWindow and BreakWindow skip this object.
    window->objectFlags |= CObject::kGlassBroken;
    window->matrix.GetPosition().z = kBrokenWindowZ;
}

// Only cracks, never shatters, however strong the impulse. The window must not be null, and an
// impulse of exactly 50 does nothing.
void CBreakableGlass::WindowHitByCollision(CObject* window, float impulse)
{
    if (impulse > kCrackingImpulse && !(window->objectFlags & CObject::kGlassCracked)) {
        PlayScriptSoundAt(kSoundCrack, window->matrix.GetPosition());
        window->objectFlags |= CObject::kGlassCracked;
    }
}

void CBreakableGlass::OnBulletHit(CObject* object, const CVector& hitPoint)
{
    if (!object || !IsWindowModel(object->modelIndex))
        return;
    if (!(object->objectFlags & CObject::kGlassCracked)) {
        PlayScriptSoundAt(kSoundCrack, object->matrix.GetPosition());
        object->objectFlags |= CObject::kGlassCracked;
    } else if ((GetRandomNumber() & 3) == 2) {
        // Zero force selects the delayed mode, so the glass comes apart outward from the bullet
        // hole, moved only by the push away from it and the random spread.
        BreakWindow(object, 0.0f, CVector(0.0f, 0.0f, 0.0f), hitPoint, false);
    }
}

// Does not check the model, so the caller must pass window objects only.
void CBreakableGlass::WindowHitByExplosion(CObject* object, const CVector& blastCentre)
{
    if (!object)
        return;
    const CVector away = object->matrix.GetPosition() - blastCentre;
    const float distance = away.Magnitude();
    // Scales the direction to a length of 0.3, so the blast's distance decides whether the window
    // shatters but not how fast the shards fly.
    if (distance < kShatterRange) {
        // A blast right at the window pushes it nowhere in particular.
        const CVector velocity = distance > 0.0f ? away * (0.3f / distance) : CVector(0.0f, 0.0f, 0.0f);
        // A copy, because BreakWindow changes the object's own position.
        const CVector centre = object->matrix.GetPosition();
        // The force is far above 300, so all shards start at once; small limits them to one cell,
        // five shards per window, which leaves pool slots for other windows in the same blast.
        BreakWindow(object, 10000.0f, velocity, centre, true);
    } else if (distance < kCrackRange) {
        // This crack makes no sound, unlike one from a bullet or a collision.
        object->objectFlags |= CObject::kGlassCracked;
    }
}

// ---- panes ---------------------------------------------------------------------------------------

void CBreakableGlass::GeneratePanes(int32_t mode, const CVector& origin, const CVector& vertical,
                                    const CVector& horizontal, const CVector& velocity, const CVector& hitCentre,
                                    float pushStrength, bool cracked, bool small)
{
    const float lengthV = vertical.Magnitude();
    const float lengthH = horizontal.Magnitude();
    // Keeps the divisions by the lengths below from dividing by zero; the negated form turns NaN
    // away as well.
    if (!(lengthV > 0.0f) || !(lengthH > 0.0f))
        return;
    const int32_t most = small ? 1 : 3;
    // Rounds up from a quarter past each whole unit: 2.0 gives 2 cells and 2.3 gives 3, each 0.77
    // long. A very short side still gets one cell.
    const int32_t cellsV = std::min(static_cast<int32_t>(std::max(lengthV + 0.75f, 1.0f)), most);
    const int32_t cellsH = std::min(static_cast<int32_t>(std::max(lengthH + 0.75f, 1.0f)), most);
    const float stepV = lengthV / static_cast<float>(cellsV);
    const float stepH = lengthH / static_cast<float>(cellsH);
    const CVector alongV = vertical * (1.0f / lengthV);
    const CVector alongH = horizontal * (1.0f / lengthH);

    bool found = false;
    // Probed once, under the origin corner, and shared by all shards of the window; without ground
    // they burst 2 units below that corner.
    float groundZ = CWorld::GroundHeightBelow(origin.x, origin.y, origin.z, &found);
    if (!found)
        groundZ = origin.z - 2.0f;

    const int32_t now = static_cast<int32_t>(CTimer::timeInMilliseconds);
    for (int32_t i = 0; i < cellsV; i++) {
        for (int32_t j = 0; j < cellsH; j++) {
            // A full 3 x 3 break needs 9 x 5 = 45 shards, the whole pool, so a window broken while
            // others are still falling may get only some of its pieces, or none.
            for (int32_t shape = 0; shape < kNumShapes; shape++) {
                CFallingGlassPane* pane = nullptr;
                for (CFallingGlassPane& candidate : panes) {
                    if (!candidate.inUse) {
                        pane = &candidate;
                        break;
                    }
                }
                if (!pane)
                    continue;
                pane->shape = static_cast<uint8_t>(shape);
                // Right and up carry the cell's size in their lengths, so Render can multiply them
                // by unit-cell coordinates directly; only forward has length 1.
                pane->matrix.right = alongH * stepH;
                pane->matrix.up = alongV * stepV;
                CVector normal = CrossProduct(pane->matrix.right, pane->matrix.up);
                normal.Normalise();
                pane->matrix.forward = normal;
                // The position is the triangle's centre, about which it tumbles. With a vertical
                // step of 1, shape 0 in row 1 sits 0.5 + 1 = 1.5 above the origin.
                pane->matrix.GetPosition() =
                    origin + alongV * (stepV * shapeCentreV[shape] + static_cast<float>(i) * stepV) +
                    alongH * (stepH * shapeCentreU[shape] + static_cast<float>(j) * stepH);
                // Drawn into named variables because C++ leaves the order of evaluating
                // constructor arguments open; this way the random sequence is fixed.
                const float spreadX = RandomSpread(0.0015f);
                const float spreadY = RandomSpread(0.0015f);
                pane->velocity = CVector(velocity.x + spreadX, velocity.y + spreadY, velocity.z);
                // The push grows with the distance from the hit: 2 units away at a strength of 0.1
                // adds a speed of 0.2.
                if (pushStrength != 0.0f)
                    pane->velocity += (pane->matrix.GetPosition() - hitCentre) * pushStrength;
                const float turnX = RandomSpread(0.002f);
                const float turnY = RandomSpread(0.002f);
                const float turnZ = RandomSpread(0.002f);
                pane->turn = CVector(turnX, turnY, turnZ);
                pane->startTime = now;
                // The delay is 100 ms per unit, so a shard 2.5 units from the hit hangs in place
                // for 250 ms.
                if (mode == 1)
                    pane->startTime +=
                        static_cast<int32_t>(100.0f * (pane->matrix.GetPosition() - hitCentre).Magnitude());
                pane->groundZ = groundZ;
                pane->size = stepV;
                pane->cracked = cracked ? 1 : 0;
                pane->inUse = 1;
            }
        }
    }
}

// ---- one pane ------------------------------------------------------------------------------------

void CFallingGlassPane::Update()
{
    // A waiting shard keeps its place in the window. Render gives its shine a brightness of 0
    // until then, but its crack overlay already shows.
    if (static_cast<int32_t>(CTimer::timeInMilliseconds) < startTime)
        return;
    CVector& position = matrix.GetPosition();
    position += velocity * CTimer::timeStep;
    // Gravity is applied after the move, so a step uses the speed from before it.
    velocity.z -= 0.02f * CTimer::timeStep;
    // A small-angle rotation: each axis gains its cross product with the turn vector. It is
    // applied once per call regardless of the time step, and it lengthens the axes slightly.
    matrix.right += CrossProduct(turn, matrix.right);
    matrix.forward += CrossProduct(turn, matrix.forward);
    matrix.up += CrossProduct(turn, matrix.up);
    if (position.z < groundZ) {
        // The slot is free for the next break from here on; the position stays readable for the
        // sound and particles below.
        inUse = 0;
        PlayScriptSoundAt(kSoundShardLands, position);
        for (int32_t k = 0; k < 4; k++) {
            // Separate statements keep the order of the random draws fixed.
            const float r1 = RandomFraction();
            const float r2 = RandomFraction();
            const float r3 = RandomFraction();
            const float r4 = RandomFraction();
            const float r5 = RandomFraction();
            CParticle::Emit(kGlassParticle, position, CVector(r1 * 0.7f - 0.35f, r2 * 0.7f - 0.35f, r3 * 0.15f + 0.05f),
                            nullptr, r5 * 0.18f + 0.02f, CRGBA(255, 255, 255, 255), static_cast<int32_t>(r4 * 80.0f) - 40,
                            0, gParticleFrame++ % 4, 500);
        }
    }
}

void CFallingGlassPane::Render()
{
    const float distance = (matrix.GetPosition() - TheCamera.GetPosition()).Magnitude();
    const int32_t shade = CBreakableGlass::GlassShade(matrix.forward);
    const int32_t elapsed = std::clamp(static_cast<int32_t>(CTimer::timeInMilliseconds) - startTime, 0, 500);
    // The shine fades in over the first 500 ms: at 250 ms a shade of 200 gives 100.
    const uint8_t g = ClampByte(static_cast<int32_t>(static_cast<float>(elapsed) * 0.002f * static_cast<float>(shade)));
    const float* cornersU = CBreakableGlass::shapeU[shape];
    const float* cornersV = CBreakableGlass::shapeV[shape];
    const float centreU = CBreakableGlass::shapeCentreU[shape];
    const float centreV = CBreakableGlass::shapeCentreV[shape];
    CVector corners[3];
    // Subtracting the centre undoes the offset GeneratePanes added, so an unturned shard covers
    // exactly its part of the cell.
    for (int32_t k = 0; k < 3; k++)
        corners[k] = matrix.GetPosition() + matrix.right * (cornersU[k] - centreU) + matrix.up * (cornersV[k] - centreV);

    // A shard adds 3 vertices and 6 indices, which at the limits ends at 126 and 510, within 128
    // and 512.
    if (gShards.indexEnd > 504 || gShards.vertexEnd > 123)
        FlushShards();
    // All shards sample the same small patch of the texture; their differences in brightness come
    // from the vertex colour alone.
    constexpr float kShardU[3] = {0.5f, 0.5f, 0.6f};
    constexpr float kShardV[3] = {0.5f, 0.6f, 0.6f};
    const uint32_t grey = kit::PackColour(g, g, g, g);
    int32_t base = gShards.vertexEnd;
    for (int32_t k = 0; k < 3; k++)
        PutVertex(gShards, corners[k], grey, kShardU[k], kShardV[k]);
    PutIndices(gShards, base, kTwoSidedTriangle, 6);

    if (cracked) {
        if (gCracks.indexEnd > 760 || gCracks.vertexEnd > 187)
            FlushCracks();
        const uint8_t a = FadeWithDistance(distance, 255.0f);
        const uint32_t colour = kit::PackColour(a, a, a, a);
        base = gCracks.vertexEnd;
        // Four texture repeats per world unit: with a cell size of 1, a corner at u = 0.4 gets
        // 1.6. The size is the vertical step and is used for both directions.
        for (int32_t k = 0; k < 3; k++)
            PutVertex(gCracks, corners[k], colour, 4.0f * cornersU[k] * size, 4.0f * cornersV[k] * size);
        PutIndices(gCracks, base, kTwoSidedTriangle, 6);
    }
}
