/*
 * Keeps a fixed pool of arrow and cylinder markers that callers have to ask for again every frame.
 * PlaceMarker finds or makes a record for an id, works out its size, alpha, pulse and spin, and
 * flags it as placed. Render then draws the flagged records in range, clears their flags, and
 * releases any unflagged record that still holds an atomic, so placing must come before Render.
 * Each atomic is cloned from its type's clump, loaded by Init and kept until Shutdown, and gets a
 * frame of its own.
 */
#include "render/WorldMarkers.h"

#include <algorithm>
#include <cmath>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "loading/DataFileLoader.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/KitHelpers.h"
#include "render/SceneLights.h"
#include "world/World.h"

CWorldMarker CWorldMarkers::markers[kNumMarkers];
kit::Clump* CWorldMarkers::clumps[kNumTypes] = {};
int32_t CWorldMarkers::numDrawn = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kArrowFullFrom = 25.0f;  // an arrow is drawn smaller nearer than this
constexpr float kArrowSmallest = 5.0f;   // and at 0.7 of its size from here in
// A cylinder has its full alpha from its size plus this distance outward.
constexpr float kCylinderClearBy = 12.0f;
// Per unit of size: a cylinder of size 3 is set 0.15 below the ground.
constexpr float kGroundSink = 0.05f;

// Height is ignored, so a marker far above or below the player still counts as near.
float HorizontalDistanceFromPlayer(const CVector& position)
{
    const CVector centre = *GetCentreOfWorldForPlayer(0);
    const float dx = position.x - centre.x;
    const float dy = position.y - centre.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The share of a pulse of `period` ms reached `elapsed` ms after it began: the period's low bits
// for a power of two, the remainder for any other, and no pulse for a period of 0.
float PulseSine(uint32_t elapsed, uint16_t period)
{
    if (period == 0)
        return 0.0f;
    // With a period of 1024, 1280 ms elapsed gives phase 256, a quarter of the turn, and a sine of
    // 1. Reducing to a phase first keeps the sine's argument below one turn however long the
    // marker has lived.
    const uint32_t phase = (period & (period - 1)) == 0 ? elapsed & (period - 1u) : elapsed % period;
    return std::sin(2.0f * kPi * static_cast<float>(phase) / static_cast<float>(period));
}

}  // namespace

void CWorldMarkers::Init()
{
    for (CWorldMarker& marker : markers) {
        if (marker.atomic)
            Release(marker);  // a marker of the last game, when the game starts again without a shutdown
        marker.type = kFree;
        marker.placedThisFrame = 0;
        marker.id = 0;
        marker.red = marker.green = marker.blue = marker.alpha = 255;
        marker.pulsePeriod = 1024;
        marker.rotateRate = 5;
        marker.startTime = 0;
        marker.pulseFraction = 0.25f;
        marker.size = 1.0f;
        marker.currentSize = 1.0f;
        marker.lightBlend = 1.0f;
        marker.distance = 0.0f;
    }
    numDrawn = 0;
    kit::TexDictionary* previous = kit::TexDictionaryGetCurrent();
    // Made current while the models are read, so that their textures are looked up in it; the
    // previous dictionary is put back afterwards.
    kit::TexDictionarySetCurrent(CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("particle")));
    CFileAccess::SetDir("");
    for (int32_t type = 0; type < kNumTypes; type++) {
        if (clumps[type]) {
            kit::ClumpDestroy(clumps[type]);
            clumps[type] = nullptr;
        }
    }
    clumps[kArrow] = CDataFileLoader::ReadClumpFromFile("models/generic/arrow.dff");
    clumps[kCylinder] = CDataFileLoader::ReadClumpFromFile("models/generic/zonecylb.dff");
    kit::TexDictionarySetCurrent(previous);
}

void CWorldMarkers::Shutdown()
{
    for (CWorldMarker& marker : markers) {
        if (marker.atomic)
            Release(marker);
    }
    // Taken by reference so that the null lands in the array; a later Init then finds nothing to
    // destroy.
    for (kit::Clump*& clump : clumps) {
        if (clump)
            kit::ClumpDestroy(clump);
        clump = nullptr;
    }
}

// Frees the record for reuse. The matrix is detached while the frame it points into still exists,
// and the frame is fetched from the atomic before the atomic is destroyed.
void CWorldMarkers::Release(CWorldMarker& marker)
{
    if (marker.atomic) {
        kit::Frame* frame = kit::AtomicGetFrame(marker.atomic);
        marker.matrix.Detach();
        marker.matrix.attached = nullptr;
        kit::AtomicDestroy(marker.atomic);
        kit::FrameDestroy(frame);
    }
    marker.atomic = nullptr;
    marker.material = nullptr;
    marker.id = 0;
    marker.startTime = 0;
    marker.type = kFree;
}

// Overwrites the atomic and material pointers without freeing them, so a record in use must go
// through Release first. Without a clump to clone, the atomic stays null but the other fields are
// still filled in.
void CWorldMarkers::Create(CWorldMarker& marker, EffectId id, uint16_t type, float size, uint8_t red, uint8_t green,
                           uint8_t blue, uint8_t alpha, uint16_t pulsePeriod, float pulseFraction, int16_t rotateRate)
{
    marker.atomic = nullptr;
    marker.material = nullptr;
    kit::Atomic* source = clumps[type] ? GetFirstAtomic(clumps[type]) : nullptr;
    if (kit::Atomic* clone = source ? kit::AtomicClone(source) : nullptr) {
        kit::Frame* frame = kit::FrameCreate();
        kit::AtomicSetFrame(clone, frame);
        kit::AtomicSetRenderCallback(clone, kit::AtomicDefaultRender);
        if (clone->geometry) {
            clone->geometry->flags |= kit::GEOMETRY_MODULATE_MATERIAL_COLOUR;
            if (!clone->geometry->materials.materials.empty())
                marker.material = clone->geometry->materials.materials[0];
        }
        // Passed as not owned: the kit matrix belongs to the frame and goes with it.
        marker.matrix.AttachRwMatrix(kit::FrameGetMatrix(frame), false);
        marker.atomic = clone;
    }
    marker.id = id;
    marker.type = type;
    marker.size = size;
    marker.currentSize = size;
    marker.red = red;
    marker.green = green;
    marker.blue = blue;
    marker.alpha = alpha;
    marker.pulsePeriod = pulsePeriod;
    marker.pulseFraction = pulseFraction;
    marker.rotateRate = rotateRate;
    marker.startTime = CTimer::timeInMilliseconds;
}

// May change the caller's position: a new cylinder is dropped to the ground, and an existing arrow
// gets its bob added to z. Returns null for another type or when no record can be had.
CWorldMarker* CWorldMarkers::PlaceMarker(EffectId id, uint16_t type, CVector& position, float size, uint8_t red,
                                         uint8_t green, uint8_t blue, uint8_t alpha, uint16_t pulsePeriod,
                                         float pulseFraction, int16_t rotateRate)
{
    if (type != kArrow && type != kCylinder)
        return nullptr;
    const float distance = HorizontalDistanceFromPlayer(position);

    CWorldMarker* record = nullptr;
    for (CWorldMarker& marker : markers) {
        // Skipping records already placed lets several markers share one id in a frame, each call
        // taking the next record.
        if (!marker.placedThisFrame && marker.id == id) {
            record = &marker;
            break;
        }
    }
    if (!record) {
        for (CWorldMarker& marker : markers) {
            if (marker.type == kFree) {
                record = &marker;
                break;
            }
        }
    }
    // With the pool full, an arrow may take the record of the farthest arrow beyond its own
    // distance: a new one at 40 facing others at 60 and 90 takes the one at 90. Cylinders never
    // displace anything.
    if (!record && type == kArrow) {
        float farthest = distance;
        for (CWorldMarker& marker : markers) {
            if (marker.type == kArrow && marker.distance > farthest) {
                farthest = marker.distance;
                record = &marker;
            }
        }
        if (record)
            record->type = kFree;
    }
    if (!record)
        return nullptr;

    record->distance = distance;
    // A free or displaced record has type kFree, so it fails this test and is built anew, even if
    // its old id matches.
    const bool same = record->id == id && record->type == type;
    if (!same) {
        if (record->id != 0)
            Release(*record);
        Create(*record, id, type, size, red, green, blue, alpha, pulsePeriod, pulseFraction, rotateRate);
        if (type == kCylinder) {
            // The probe starts 1 above the given point, so a position slightly under the surface
            // still finds it. A result of 0 counts as no ground and leaves the height alone.
            const float ground = CWorld::GroundHeightBelow(position.x, position.y, position.z + 1.0f, nullptr);
            if (ground != 0.0f)
                position.z = ground - kGroundSink * size;
        }
        record->matrix.SetTranslate(position.x, position.y, position.z);
        record->matrix.UpdateRwMatrix();
    }

    // The distance rule: arrows shrink to 0.7 near the player, cylinders fade to 0.3.
    if (type == kArrow) {
        // For size 2 at distance 15: 2 - 0.3 * 2 * 10 * 0.05 = 1.7. At distance 5 the formula
        // reaches 0.7 of the size, so the ramp meets the fixed value without a jump.
        if (distance >= kArrowFullFrom)
            record->size = size;
        else if (distance > kArrowSmallest)
            record->size = size - 0.3f * size * (kArrowFullFrom - distance) * 0.05f;
        else
            record->size = 0.7f * size;
    } else {
        // For size 3 the fade runs from distance 15 down to 4; at 9.5 the share is 1 - 5.5 * 0.7 /
        // 11 = 0.65, turning alpha 128 into 83.
        float share = 0.3f;
        if (distance >= size + kCylinderClearBy)
            share = 1.0f;
        else if (distance > size + 1.0f)
            share = 1.0f - (size + kCylinderClearBy - distance) * 0.7f * (1.0f / 11.0f);
        record->alpha = static_cast<uint8_t>(share * static_cast<float>(alpha));
    }
    // A new marker is shown this frame with the size and place set above; pulse and spin begin
    // with the next call.
    if (!same) {
        record->placedThisFrame = 1;
        return record;
    }

    const float s = PulseSine(CTimer::timeInMilliseconds - record->startTime, record->pulsePeriod);
    // A fraction of 0.25 swings the drawn size between 0.75 and 1.25 of the record's size. The
    // result goes in currentSize, so pulses don't build up.
    record->currentSize = record->size - record->pulseFraction * record->size * s;
    if (type == kArrow)
        position.z += 0.25f * record->size * s;
    if (record->rotateRate != 0) {
        // The position is saved and put back around the turn, so spinning cannot move the marker.
        // The rate is in degrees per unit of timeStep.
        const CVector at = record->matrix.position;
        record->matrix.RotateZ(static_cast<float>(record->rotateRate) * CTimer::timeStep * kPi / 180.0f);
        record->matrix.position = at;
    }
    // Only arrows follow the caller's position; a cylinder stays where it was created.
    if (type == kArrow)
        record->matrix.position = position;
    record->placedThisFrame = 1;
    return record;
}

// Nests three rings under one id. Keeping the calls in this order lets each ring find its own
// record again next frame, and the different rates turn the rings against each other.
void CWorldMarkers::PlaceMarkerSet(EffectId id, uint16_t type, const CVector& position, float size, uint8_t red,
                                   uint8_t green, uint8_t blue, uint8_t alpha, uint16_t pulsePeriod,
                                   float pulseFraction)
{
    CVector at = position;
    PlaceMarker(id, type, at, size, red, green, blue, alpha, pulsePeriod, pulseFraction, 1);
    PlaceMarker(id, type, at, 0.93f * size, red, green, blue, alpha, pulsePeriod, pulseFraction, 2);
    PlaceMarker(id, type, at, 0.86f * size, red, green, blue, alpha, pulsePeriod, pulseFraction, -1);
}

void CWorldMarkers::PlaceAreaMarker(EffectId id, uint8_t, kit::Texture*, const CVector& position, float frontX, float,
                                    float, float sideY)
{
    // The larger extent becomes the size: frontX 2 and sideY -3 give 3.
    PlaceMarkerSet(id, kCylinder, position, std::max(frontX, -sideY), 0, 128, 255, 128, 2048, 0.2f);
}

void CWorldMarkers::Render()
{
    numDrawn = 0;
    CSceneLights::DirectionalOn();
    for (CWorldMarker& marker : markers) {
        if (marker.placedThisFrame) {
            if (marker.distance < kDrawDistance && marker.atomic)
                Draw(marker);
            // Counts every placed marker, including those too far away to be drawn.
            numDrawn++;
            marker.placedThisFrame = 0;
        } else if (marker.atomic) {
            Release(marker);
        }
    }
}

void CWorldMarkers::Draw(CWorldMarker& marker)
{
    if (marker.material)
        marker.material->colour = {marker.red, marker.green, marker.blue, marker.alpha};
    marker.matrix.UpdateRwMatrix();
    // Scaling a copy keeps marker.matrix at unit scale; scaling it directly would compound the
    // size frame after frame.
    CMatrix scaled(marker.matrix);
    scaled.right *= marker.currentSize;
    scaled.forward *= marker.currentSize;
    scaled.up *= marker.currentSize;
    scaled.attached = marker.matrix.attached;  // written into the marker's kit matrix, not owned
    scaled.ownsAttached = false;
    scaled.UpdateRwMatrix();
    // Cleared so that the temporary no longer refers to the marker's kit matrix when it is
    // destroyed.
    scaled.attached = nullptr;
    kit::FrameUpdateObjects(kit::AtomicGetFrame(marker.atomic));
    CSceneLights::SetMarkerLighting(marker.lightBlend);
    // Cylinders leave the depth buffer untouched, so nested translucent rings don't hide one
    // another; writing is switched back on after the draw.
    if (marker.type != kArrow)
        kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::AtomicRender(marker.atomic);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    CSceneLights::RestoreColours();
}
