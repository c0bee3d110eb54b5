/*
 * Simulates and draws a small fixed pool of ropes held in one static array. RegisterRope looks an
 * id up and moves its rope one step, or claims a free slot and lays the rope out straight. Update
 * frees ropes whose refreshed flag has not been raised since the previous Update, and Render draws
 * what is left. A rope therefore lives only while its owner registers it between successive
 * updates.
 */
#include "render/Ropes.h"

#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"

CRope CRopes::ropes[kNumRopes];

namespace {

constexpr float kSag = 0.1f;       // each step draws the loose points this far along the rest direction
constexpr float kDamping = 0.9f;  // the share of a step's motion carried into the next
constexpr uint32_t kColour = kit::PackColour(200, 200, 200, 100);

// Points 0 and 1 are placed outright, so they carry no velocity. Each later point reads the two
// before it after they have moved, which lets a moved anchor affect the whole rope within one
// step.
void Step(CRope& rope, const CVector& direction, const CVector& anchor)
{
    CVector* p = rope.points;
    p[0] = anchor;
    p[1] = anchor + direction * rope.segmentLength;
    for (int32_t i = 2; i < CRope::kNumPoints; i++) {
        const CVector candidate = p[i] + rope.velocities[i] + direction * kSag;
        // Pulled back to a segment's length from the point before; a candidate lying on that
        // point has no direction to be pulled along and stays where it is.
        const CVector reach = candidate - p[i - 1];
        const float length = reach.Magnitude();
        const CVector pulled = length > 0.0f ? p[i - 1] + reach * (rope.segmentLength / length) : candidate;
        // The place that would continue the previous segment in a straight line: points at 0 and 1
        // give 2. Averaging with it stiffens the rope.
        const CVector straight = p[i - 1] * 2.0f - p[i - 2];
        const CVector next = (pulled + straight) * 0.5f;
        // Needs the old position, so it comes before the point is overwritten.
        rope.velocities[i] = (next - p[i]) * kDamping;
        p[i] = next;
    }
}

}  // namespace

void CRopes::Init()
{
    for (CRope& rope : ropes)
        rope.used = 0;
}

void CRopes::Shutdown()
{
    for (CRope& rope : ropes)
        rope = CRope();
}

void CRopes::RegisterRope(uintptr_t id, float directionX, float directionY, float directionZ, float anchorX,
                          float anchorY, float anchorZ, float length)
{
    const CVector direction(directionX, directionY, directionZ);
    const CVector anchor(anchorX, anchorY, anchorZ);
    // All slots are searched for the id before one is claimed, since a free slot may precede the
    // match and the id would then get a second rope.
    for (CRope& rope : ropes) {
        if (rope.used && rope.id == id) {
            Step(rope, direction, anchor);
            rope.refreshed = 1;
            return;
        }
    }
    for (CRope& rope : ropes) {
        if (rope.used)
            continue;
        rope.used = 1;
        rope.refreshed = 1;
        rope.id = id;
        rope.segmentLength = length / static_cast<float>(CRope::kNumPoints);
        for (int32_t k = 0; k < CRope::kNumPoints; k++) {
            rope.points[k] = anchor + direction * (static_cast<float>(k) * rope.segmentLength);
            rope.velocities[k] = CVector();
        }
        return;
    }
}

void CRopes::Update()
{
    for (CRope& rope : ropes) {
        // A rope registered once survives the next update, which clears its flag, and is freed by
        // the one after.
        if (rope.used && !rope.refreshed)
            rope.used = 0;
        rope.refreshed = 0;
    }
}

void CRopes::Render()
{
    kit::Im3DVertex line[CRope::kNumPoints];
    for (const CRope& rope : ropes) {
        if (!rope.used)
            continue;
        kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
        kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
        kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
        kit::RenderStateSetRaster(nullptr);
        for (int32_t k = 0; k < CRope::kNumPoints; k++) {
            line[k].position = {rope.points[k].x, rope.points[k].y, rope.points[k].z};
            line[k].colour = kColour;
        }
        // The lines and the closing call belong to a successful transform only.
        if (kit::Im3DTransform(line, CRope::kNumPoints, nullptr, 0)) {
            for (int32_t k = 0; k + 1 < CRope::kNumPoints; k++)
                kit::Im3DRenderLine(k, k + 1);
            kit::Im3DEnd();
        }
        kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    }
}
