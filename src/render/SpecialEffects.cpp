/*
 * Keeps small fixed pools of short-lived effects and draws them through the shared immediate-mode
 * buffer. Traces and streaks last over several frames: adding fills a record, Update ages and
 * frees it, and Render draws what is left. Lights and quads last for one drawing: registering
 * appends to an array, and the render step that draws the entries sets the count back to 0, so
 * they have to be registered again before each Render. The script's smoke bypasses the pools and
 * emits particles directly, keeping only its burst's progress between calls.
 */
#include "render/SpecialEffects.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "anim/ClumpClipData.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Im3DBuffer.h"
#include "render/Particle.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "render/WorldMarkers.h"

CBulletTrace CSpecialEffects::bulletTraces[kMaxBulletTraces];
CStreak CSpecialEffects::streaks[kMaxStreaks];
CRegisteredLight CSpecialEffects::lights[kMaxLights];
int32_t CSpecialEffects::numLights = 0;
CRegisteredQuad CSpecialEffects::quads[kMaxQuads];
int32_t CSpecialEffects::numQuads = 0;
int32_t CSpecialEffects::burstStep = 0;
CVector CSpecialEffects::burstPoint;
CVector CSpecialEffects::burstVelocity;

namespace {

// The length a trace loses from its start at each shrinking update; one no longer than this is
// removed instead.
constexpr float kTraceShrink = 0.8f;
constexpr int32_t kTraceMaxFrames = 60;
constexpr float kTraceHalfWidth = 0.05f;

// The shape of the traces: six vertices along the line, two a step.
constexpr float kTraceU[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kTraceV[6] = {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
constexpr uint16_t kTraceIndices[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};

// A streak's quad seen from both sides.
constexpr uint16_t kStreakIndices[12] = {0, 1, 2, 1, 3, 2, 0, 2, 1, 1, 2, 3};

// The hexagon of the small lamps, by its two axes.
constexpr float kHexagonA[6] = {0.162f, 0.162f, 0.0f, -0.162f, -0.162f, 0.0f};
constexpr float kHexagonB[6] = {-0.09f, 0.09f, 0.162f, 0.09f, -0.09f, -0.162f};
constexpr float kFacingRight[6] = {-0.04f, 0.04f, 0.06f, 0.04f, -0.04f, -0.06f};
constexpr float kFacingUp[6] = {0.06f, 0.06f, 0.0f, -0.06f, -0.06f, 0.0f};
// Triangle 0, 1, 5 and three more from vertex 1 cover the whole hexagon with four triangles, with
// no centre vertex.
constexpr uint16_t kHexagonIndices[12] = {0, 1, 5, 1, 2, 3, 1, 3, 4, 1, 4, 5};

// The box of the vehicle lamps: each corner's signs along axis B, C and A, and its triangles.
constexpr float kBoxSignB[8] = {-1, 1, -1, 1, -1, 1, -1, 1};
constexpr float kBoxSignC[8] = {1, 1, -1, -1, 1, 1, -1, -1};
constexpr float kBoxSignA[8] = {1, 1, 1, 1, -1, -1, -1, -1};
constexpr uint16_t kBoxIndices[36] = {0, 2, 1, 1, 2, 3, 3, 5, 1, 3, 7, 5, 2, 7, 3, 2, 6, 7,
                                      4, 0, 1, 4, 1, 5, 6, 0, 4, 6, 2, 0, 6, 5, 7, 6, 4, 5};
// Half-sizes (along B, C, A) of the four box sizes: types 4/8, 5/9, 6/10, 7/11.
constexpr float kBoxHalf[4][3] = {{0.2f, 0.1f, 0.1f}, {0.08f, 0.08f, 0.08f}, {0.15f, 0.15f, 0.15f}, {0.08f, 0.08f, 0.2f}};

constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// The script's smoke shell: a box of these half-sizes around the object, and 5 units about it.
constexpr float kShellForward = 107.0f;
constexpr float kShellRight = 24.1f;
constexpr float kShellUp = 30.5f;
constexpr float kShellDepth = 5.0f;
constexpr float kSmokeHeight = 2.0f;
constexpr int32_t kSmokeTries = 1000;
constexpr int32_t kSmokePuffs = 2;
constexpr int32_t kSmokeParticle = 23;
constexpr int32_t kBurstParticle = 24;
constexpr int32_t kBurstSteps = 15;
// The burst timer uses this value less one as a bit mask, so it has to stay a power of two.
constexpr uint32_t kBurstEveryMs = 1024;

uint32_t Packed(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    return kit::PackColour(red, green, blue, alpha);
}

// Appends one vertex to the shared buffer.
void PutVertex(const CVector& at, uint32_t colour, float u = 0.0f, float v = 0.0f)
{
    // There is no bounds check here or in PutIndices, so the caller has to clear or flush the
    // buffer before it gets too full for the shape.
    kit::Im3DVertex& vertex = CIm3DBuffer::vertices[CIm3DBuffer::vertexCount++];
    vertex.position = {at.x, at.y, at.z};
    vertex.normal = {0.0f, 0.0f, 0.0f};
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
}

// Appends indices relative to the first vertex of the shape just added.
void PutIndices(int32_t base, const uint16_t* indices, int32_t count)
{
    // With base 8, a quad's index 3 becomes 11. The sum has to fit 16 bits.
    for (int32_t i = 0; i < count; i++)
        CIm3DBuffer::indices[CIm3DBuffer::indexCount++] = static_cast<uint16_t>(base + indices[i]);
}

void BlendNormally()
{
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}

// Source and destination are simply summed, so a vertex's alpha has no effect on the blend. What
// is drawn this way has to fade by darkening its colour.
void BlendAdditively()
{
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
}

// A missing texture gives a null raster, the same value the streaks and lights set for untextured
// drawing.
kit::Raster* RasterOf(const kit::Texture* texture)
{
    return texture ? texture->raster : nullptr;
}

// Takes one byte of the number and centres it on zero, giving -128..127. Shifts 0 and 8 draw two
// values from one random number: 0x0180 gives 0 and -127.
float RandomByte(int32_t number, int32_t shift)
{
    return static_cast<float>(((number >> shift) & 255) - 128);
}

}  // namespace

// ---- lifetime --------------------------------------------------------------------------------------

void CSpecialEffects::Init()
{
    for (CBulletTrace& trace : bulletTraces)
        trace = CBulletTrace();
    for (CStreak& streak : streaks)
        streak = CStreak();
    // Resetting the counts is enough for lights and quads: entries past the count are not read,
    // and registering writes every field of an entry.
    numLights = 0;
    numQuads = 0;
    burstStep = 0;
    burstPoint = CVector();
    burstVelocity = CVector();
    CWorldMarkers::Init();
}

void CSpecialEffects::Shutdown()
{
    CWorldMarkers::Shutdown();
}

void CSpecialEffects::Update()
{
    for (CStreak& streak : streaks) {
        if (streak.owner == 0)
            continue;
        // Runs from the oldest slot down, so each segment is copied before the younger one
        // overwrites it. Going upward would smear slot 0 over all three.
        for (int32_t i = CStreak::kSegments - 1; i > 0; i--) {
            streak.pointA[i] = streak.pointA[i - 1];
            streak.pointB[i] = streak.pointB[i - 1];
            streak.valid[i] = streak.valid[i - 1];
        }
        streak.valid[0] = 0;
        // Slot 0 has just been emptied, so this means no segment is left. After the last add to a
        // full streak, updates leave the valid flags at 0,1,1, then 0,0,1, then 0,0,0, and the
        // third one frees the record.
        if (!streak.valid[1] && !streak.valid[2])
            streak = CStreak();
    }
    for (CBulletTrace& trace : bulletTraces) {
        if (trace.inUse)
            UpdateBulletTrace(trace);
    }
    // Has to follow the ageing loop: the loop empties slot 0, so a segment added earlier would
    // already have moved to slot 1 when this frame is drawn.
    AddWeaponStreaks();
}

// A swung bat leaves a streak: every bat model on the player's right hand, while the player's
// current weapon is the bat and fires.
void CSpecialEffects::AddWeaponStreaks()
{
    const CPlayerPed* player = GetPlayerPed();
    // The slot number indexes the weapon array just below, so it is checked against both ends
    // first.
    if (!player || player->m_nCurrentWeaponSlot < 0 || player->m_nCurrentWeaponSlot >= CPed::kWeaponSlots)
        return;
    const CWeapon& weapon = player->m_aWeapons[player->m_nCurrentWeaponSlot];
    const CClumpBone* hand = player->m_apBodyParts[PED_BODY_RIGHT_HAND];
    const CModelInfo* bat = CModelInfoStore::GetModelInfo(kBatModel);
    if (weapon.type != kWeaponBat || weapon.state != kWeaponFiring || !hand || !hand->frame || !bat)
        return;
    for (kit::FrameObject* object : hand->frame->objects) {
        // The cast below holds only for atomics, so the frame's other kinds of object are passed
        // over first.
        if (object->type != kit::ObjectType::Atomic)
            continue;
        auto* atomic = static_cast<kit::Atomic*>(object);
        // The word stored with the atomic is compared with the model info's address, which tells
        // the bat from anything else attached to the hand.
        if (CRenderPlugins::GetAtomicModelInfo(atomic) != reinterpret_cast<CRenderPlugins::Word>(bat))
            continue;
        const kit::Matrix& world = *kit::FrameGetWorldMatrix(kit::AtomicGetFrame(atomic));
        // Two fixed points in the atomic's own space, moved to world space; the line between them
        // is the edge that sweeps out the ribbon.
        const kit::V3d a = kit::TransformPoint(world, kit::V3d{0.02f, 0.05f, 0.07f});
        const kit::V3d b = kit::TransformPoint(world, kit::V3d{0.246f, 0.0325f, 0.796f});
        // The atomic's address serves as the owner key, so the same bat finds its own record again
        // next frame.
        AddStreak(reinterpret_cast<uintptr_t>(atomic), 100, 100, 100, CVector(a.x, a.y, a.z), CVector(b.x, b.y, b.z));
    }
}

void CSpecialEffects::Render()
{
    RenderStreaks();
    RenderBulletTraces();
    RenderLights();
    RenderQuads();
    CWorldMarkers::Render();
}

// ---- bullet traces -------------------------------------------------------------------------------------

void CSpecialEffects::AddBulletTrace(const CVector& start, const CVector& end)
{
    for (CBulletTrace& trace : bulletTraces) {
        if (trace.inUse)
            continue;
        trace.start = start;
        trace.end = end;
        trace.inUse = 1;
        trace.framesAlive = 0;
        // The lifetime is both a countdown and a grey level, so a trace starts at 25..56 out of
        // 255. Raising the range would make traces brighter as well as longer lived.
        trace.lifetime = static_cast<uint8_t>((GetRandomNumber() & 31) + 25);
        return;
    }
}

void CSpecialEffects::ClearBulletTraces()
{
    for (CBulletTrace& trace : bulletTraces)
        trace.inUse = 0;
}

void CSpecialEffects::UpdateBulletTrace(CBulletTrace& trace)
{
    // The first update only counts, so a new trace keeps its full length until the second one.
    if (trace.framesAlive != 0) {
        if (trace.framesAlive > kTraceMaxFrames) {
            trace.inUse = 0;
            return;
        }
        const CVector along = trace.start - trace.end;
        const float length = along.Magnitude();
        // The end stays fixed and the start is moved 0.8 toward it. A trace 10 long shrinks twelve
        // times to about 0.4 and is freed at the next update, well before its lifetime runs out.
        // The length test also keeps a zero length out of the division.
        if (length > kTraceShrink) {
            trace.start = trace.end + along * ((length - kTraceShrink) / length);
        } else {
            trace.inUse = 0;
            return;
        }
        if (--trace.lifetime == 0) {
            trace.inUse = 0;
            return;
        }
    }
    trace.framesAlive++;
}

void CSpecialEffects::RenderBulletTraces()
{
    bool started = false;
    const CVector& forward = TheCamera.matrix.forward;
    for (const CBulletTrace& trace : bulletTraces) {
        if (!trace.inUse)
            continue;
        // States are switched only when a live trace turns up, so a frame without traces leaves
        // them alone; the block after the loop restores them under the same flag.
        if (!started) {
            kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
            BlendAdditively();
            kit::RenderStateSetRaster(RasterOf(CShadows::explosionTexture));
            started = true;
        }
        // The cross product is perpendicular to both the view direction and the line, which turns
        // the flat ribbon toward the camera. Its full width is 0.1.
        CVector side = CrossProduct(forward, trace.end - trace.start);
        side.Normalise();
        side *= kTraceHalfWidth;
        const CVector mid = (trace.start + trace.end) * 0.5f;
        // The middle pair of vertices is twice as bright as the ends. With lifetime 40 the colours
        // run 20, 40, 20 along the line, and all of them darken as the lifetime counts down.
        const uint8_t ends = static_cast<uint8_t>(trace.lifetime / 2);
        const uint32_t endColour = Packed(ends, ends, ends, 255);
        const uint32_t midColour = Packed(trace.lifetime, trace.lifetime, trace.lifetime, 255);
        const CVector points[6] = {trace.start + side, trace.start - side, mid + side,
                                   mid - side,         trace.end + side,   trace.end - side};
        CIm3DBuffer::Clear();
        for (int32_t k = 0; k < 6; k++)
            PutVertex(points[k], k == 2 || k == 3 ? midColour : endColour, kTraceU[k], kTraceV[k]);
        PutIndices(0, kTraceIndices, 12);
        CIm3DBuffer::Flush(true);
    }
    if (started) {
        kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
        BlendNormally();
    }
}

// ---- streaks -----------------------------------------------------------------------------------------

void CSpecialEffects::AddStreak(uintptr_t owner, uint8_t red, uint8_t green, uint8_t blue, const CVector& a,
                                const CVector& b)
{
    if (owner == 0)
        return;
    CStreak* record = nullptr;
    // All records are searched for the owner before a free one is taken; otherwise an owner in a
    // later slot could be given a second record in an earlier free one.
    for (CStreak& streak : streaks) {
        if (streak.owner == owner) {
            record = &streak;
            break;
        }
    }
    if (!record) {
        for (CStreak& streak : streaks) {
            if (streak.owner == 0) {
                record = &streak;
                record->owner = owner;
                // Old segments must not join up with the new owner's points. A single segment
                // draws nothing yet: the ribbon needs a second one, after an update has moved this
                // one back.
                record->valid[1] = record->valid[2] = 0;
                break;
            }
        }
    }
    if (!record)
        return;
    record->red = red;
    record->green = green;
    record->blue = blue;
    record->pointA[0] = a;
    record->pointB[0] = b;
    record->valid[0] = 1;
}

void CSpecialEffects::RenderStreaks()
{
    bool started = false;
    for (const CStreak& streak : streaks) {
        if (streak.owner == 0)
            continue;
        // Each quad joins a segment to the next older one, so three segments give at most two
        // quads, and a gap in the valid flags leaves a gap in the ribbon.
        for (int32_t j = 0; j < CStreak::kSegments - 1; j++) {
            if (!streak.valid[j] || !streak.valid[j + 1])
                continue;
            if (!started) {
                kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
                kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
                kit::RenderStateSet(kit::RenderState::FogEnable, 1);
                kit::RenderStateSet(kit::RenderState::FogColour,
                                    Packed(static_cast<uint8_t>(CTimeCycle::fogRed),
                                           static_cast<uint8_t>(CTimeCycle::fogGreen),
                                           static_cast<uint8_t>(CTimeCycle::fogBlue), 255));
                BlendNormally();
                kit::RenderStateSetRaster(nullptr);
                started = true;
            }
            // The alpha falls from 85 to 56 to 28 along the ribbon. The older edge of quad 0 and
            // the newer edge of quad 1 both get 56, so no step shows where they meet.
            const uint32_t newer = Packed(streak.red, streak.green, streak.blue, static_cast<uint8_t>((3 - j) * 85 / 3));
            const uint32_t older = Packed(streak.red, streak.green, streak.blue, static_cast<uint8_t>((2 - j) * 85 / 3));
            CIm3DBuffer::Clear();
            PutVertex(streak.pointA[j], newer);
            PutVertex(streak.pointB[j], newer);
            PutVertex(streak.pointA[j + 1], older);
            PutVertex(streak.pointB[j + 1], older);
            PutIndices(0, kStreakIndices, 12);
            CIm3DBuffer::Flush(false);
        }
    }
    if (started) {
        kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
        kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
        kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    }
}

// ---- registered lights --------------------------------------------------------------------------------

void CSpecialEffects::RegisterLight(const CVector& position, const CVector& axisA, const CVector& axisB,
                                    const CVector& axisC, int32_t type, uint8_t red, uint8_t green, uint8_t blue)
{
    if (type < 1 || type > 12) {
        TraceMessage("Unknown light type %d, RegisterLight, SpecialEffects\n", type);
        return;
    }
    if (numLights >= kMaxLights)
        return;
    const float distance = (position - TheCamera.GetPosition()).Magnitude();
    // Written as a negated test so that a NaN distance is refused too.
    if (!(distance <= kLightRange))
        return;
    CRegisteredLight& light = lights[numLights++];
    light.position = position;
    light.axisA = axisA;
    light.axisB = axisB;
    light.axisC = axisC;
    light.distance = distance;
    light.type = static_cast<uint8_t>(type);
    light.red = red;
    light.green = green;
    light.blue = blue;
}

void CSpecialEffects::RenderLights()
{
    if (numLights == 0)
        return;
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    BlendNormally();
    kit::RenderStateSetRaster(nullptr);
    CIm3DBuffer::Clear();
    const CVector& right = TheCamera.matrix.right;
    const CVector& up = TheCamera.matrix.up;
    for (int32_t i = 0; i < numLights; i++) {
        const CRegisteredLight& light = lights[i];
        // A box adds 8 vertices and 36 indices. 28 boxes make 224 and 1008, past both limits, so a
        // 29th first sends them off. Testing before the shape is added keeps each shape whole
        // within one batch.
        if (CIm3DBuffer::indexCount > kLightFlushIndices || CIm3DBuffer::vertexCount > kLightFlushVertices)
            CIm3DBuffer::Flush(false);
        // A new value of 0..51 for each light at each drawing, which makes the weaker channels of
        // the coloured types flicker.
        const uint8_t f = static_cast<uint8_t>(static_cast<float>(GetRandomNumber() & 255) * 0.2f);
        const bool lamp = light.type >= 4 && light.type <= 11;
        CRGBA colour(255, 255, 255, 255);
        if (light.type == 1)
            colour = CRGBA(f, 255, f, 255);
        else if (light.type == 2)
            colour = CRGBA(255, 128, f, 255);
        else if (light.type == 3 || light.type >= 8)
            colour = CRGBA(255, f, f, 255);
        // Type 12 has also matched the red case above, so its own colour has to be set after that
        // chain. Types 4 to 7 match none of the cases and stay white.
        if (light.type == 12)
            colour = CRGBA(light.red, light.green, light.blue, 255);
        // Every light fades out from 45 to 60; a vehicle lamp is also faint close by, rising from 31
        // at 15 to full at 30.
        uint8_t alpha = 255;
        if (light.distance >= 45.0f)
            alpha = static_cast<uint8_t>((1.0f - (light.distance - 45.0f) * (1.0f / 15.0f)) * 255.0f);
        // A lamp at 10 gets 31, at 22.5 gets 142 and at 52.5 gets 127. The near and far ranges do
        // not overlap, so the value set above for the far fade is never overwritten here.
        if (lamp && light.distance < 15.0f)
            alpha = 31;
        else if (lamp && light.distance < 30.0f)
            alpha = static_cast<uint8_t>((light.distance - 15.0f) * 14.9333f + 31.0f);
        const uint32_t packed = Packed(colour.r, colour.g, colour.b, alpha);
        // Read after the possible flush, because the indices have to count from where this shape's
        // vertices really start.
        const int32_t base = CIm3DBuffer::vertexCount;
        if (lamp) {
            // Types four apart share a size and differ in colour: type 6 is a white box with
            // half-sizes of 0.15, and type 10 picks the same row, (10 - 4) % 4 = 2, but is red.
            const float* half = kBoxHalf[(light.type - 4) % 4];
            for (int32_t k = 0; k < 8; k++)
                PutVertex(light.position + light.axisB * (kBoxSignB[k] * half[0]) +
                              light.axisC * (kBoxSignC[k] * half[1]) + light.axisA * (kBoxSignA[k] * half[2]),
                          packed);
            PutIndices(base, kBoxIndices, 36);
        } else {
            for (int32_t k = 0; k < 6; k++) {
                // Type 12 is spread along the camera's right and up vectors and ignores its
                // registered axes; the other hexagons lie in the plane of axes A and B.
                const CVector offset = light.type == 12 ? right * kFacingRight[k] + up * kFacingUp[k]
                                                        : light.axisA * kHexagonA[k] + light.axisB * kHexagonB[k];
                PutVertex(light.position + offset, packed);
            }
            PutIndices(base, kHexagonIndices, 12);
        }
    }
    CIm3DBuffer::Flush(false);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    // Empties the list for the next frame. Without it, old lights would be drawn again and fill
    // the 32 places.
    numLights = 0;
}

// ---- registered quads ---------------------------------------------------------------------------------

void CSpecialEffects::RegisterQuad(const CVector* corners, const float* u, const float* v, uint8_t type, uint8_t red,
                                   uint8_t green, uint8_t blue, float fadeDistance)
{
    if (numQuads >= kMaxQuads)
        return;
    const float distance = (corners[0] - TheCamera.GetPosition()).Magnitude();
    if (!(distance <= fadeDistance))
        return;
    const float half = fadeDistance * 0.5f;
    // With a fade distance of 40, a quad at 30 keeps 1 - (30 - 20) / 20 = 0.5 of its colour. The
    // colour is scaled because the additive blend ignores alpha. A fade distance of 0 lets only
    // distance 0 through, which is not above half, so the division by zero is not reached.
    if (distance > half) {
        const float keep = 1.0f - (distance - half) / half;
        red = static_cast<uint8_t>(red * keep);
        green = static_cast<uint8_t>(green * keep);
        blue = static_cast<uint8_t>(blue * keep);
    }
    CRegisteredQuad& quad = quads[numQuads++];
    for (int32_t k = 0; k < 4; k++) {
        quad.corners[k] = corners[k];
        quad.u[k] = u[k];
        quad.v[k] = v[k];
    }
    quad.distance = distance;
    quad.type = type;
    quad.red = red;
    quad.green = green;
    quad.blue = blue;
}

void CSpecialEffects::RenderQuads()
{
    if (numQuads == 0)
        return;
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    BlendAdditively();
    CIm3DBuffer::Clear();
    bool textured = false;  // the texture state of what waits in the buffer
    for (int32_t i = 0; i < numQuads; i++) {
        const CRegisteredQuad& quad = quads[i];
        // Other types are skipped here but still dropped with the rest when the count is reset.
        if (quad.type != 1 && quad.type != 2)
            continue;
        const bool wantsTexture = quad.type == 1;
        // Everything in the buffer is drawn with one raster, so the waiting quads have to go out
        // before the raster changes. Runs of the same type share a batch.
        if (wantsTexture != textured) {
            CIm3DBuffer::Flush(textured);
            kit::RenderStateSetRaster(wantsTexture ? RasterOf(CShadows::walkDontTexture) : nullptr);
            textured = wantsTexture;
        }
        if (CIm3DBuffer::indexCount > kQuadFlushIndices || CIm3DBuffer::vertexCount > kQuadFlushVertices)
            CIm3DBuffer::Flush(textured);
        const uint32_t colour = Packed(quad.red, quad.green, quad.blue, 255);
        const int32_t base = CIm3DBuffer::vertexCount;
        for (int32_t k = 0; k < 4; k++)
            PutVertex(quad.corners[k], colour, quad.u[k], quad.v[k]);
        PutIndices(base, kQuadIndices, 6);
    }
    CIm3DBuffer::Flush(textured);
    numQuads = 0;
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    BlendNormally();
}

// ---- the script's smoke -----------------------------------------------------------------------------

void CSpecialEffects::EmitScriptObjectSmoke(const CMatrix& matrix)
{
    const CVector& forward = TheCamera.matrix.forward;
    const CVector& centre = matrix.position;
    int32_t puffs = 0;
    // Draws random points until two fit. The limit on tries bounds the work when few or no points
    // can fit, as with a centre too far above or below the puffs' fixed height; fewer than two
    // puffs then appear.
    for (int32_t tries = 0; tries < kSmokeTries && puffs < kSmokePuffs; tries++) {
        const int32_t number = GetRandomNumber();
        const float dx = RandomByte(number, 0) * 107.0f / 110.0f;
        const float dy = RandomByte(number, 8) * 107.0f / 110.0f;
        // A negative product means that the offset points against the camera's view, which is the
        // side of the object nearer the viewer.
        if (!(dx * forward.x + dy * forward.y < 0.0f))
            continue;
        const CVector point(centre.x + dx, centre.y + dy, kSmokeHeight);
        const CVector offset = point - centre;
        const float r = std::fabs(DotProduct(offset, matrix.right));
        const float f = std::fabs(DotProduct(offset, matrix.forward));
        const float u = std::fabs(DotProduct(offset, matrix.up));
        // Together the two tests keep a shell 5 thick. With the other two offsets small, 110 along
        // forward passes, lying between 107 and 112, while 50 is inside the inner box and fails.
        const bool insideOuter = f < kShellForward + kShellDepth && r < kShellRight + kShellDepth &&
                                 u < kShellUp + kShellDepth;
        const bool outsideInner = f > kShellForward || r > kShellRight || u > kShellUp;
        if (insideOuter && outsideInner) {
            CParticle::Emit(kSmokeParticle, point, CVector(), nullptr, 4.0f, CRGBA(255, 255, 255, 255));
            puffs++;
        }
    }

    // The burst is a single shared state, so a second call in the same frame would move it on
    // twice. Its 15 puffs rise from 12 to 40 in the object's frame, 2 per call, while the emitted
    // value grows from 2.5 to 9.5.
    if (burstStep != 0) {
        burstPoint += burstVelocity;
        CParticle::Emit(kBurstParticle, MultiplyMatrixVector(matrix, burstPoint), CVector(), nullptr,
                        2.0f + 0.5f * static_cast<float>(burstStep), CRGBA(255, 255, 255, 255));
        if (++burstStep > kBurstSteps)
            burstStep = 0;
    }
    // The remainder of the time drops when a 1024 ms boundary is crossed: from 1020 to 1036 it
    // goes from 1020 to 12. This holds for frames shorter than 1024 ms. Coming after the emission
    // above, a new burst shows its first puff at the next call.
    if ((CTimer::timeInMilliseconds & (kBurstEveryMs - 1)) < (CTimer::previousTimeInMilliseconds & (kBurstEveryMs - 1))) {
        burstStep = 1;
        const int32_t at = GetRandomNumber();
        // The start lies up to 25.6 from the object's centre along each horizontal axis, and the
        // sideways drift is up to 2.56 per call.
        burstPoint = CVector(RandomByte(at, 0) * 0.2f, RandomByte(at, 8) * 0.2f, 10.0f);
        const int32_t speed = GetRandomNumber();
        burstVelocity = CVector(RandomByte(speed, 0) * 0.02f, RandomByte(speed, 8) * 0.02f, 2.0f);
    }
}
