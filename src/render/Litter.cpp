/*
 * Moves and draws a fixed pool of litter sheets around the camera. A sheet is free, lying or
 * flying, and its state byte changes together with the list that holds it. Update lays a free
 * sheet on the ground, carries flights along the path tables, lets the wind start a hop and frees
 * lying sheets that are too far off; StirUp starts flights behind a car through the same AimFlight
 * and StartFlying pair. Render walks the array by texture instead of the lists, so it goes by the
 * state byte. Until Init has linked the list ends there is nothing to move.
 */
#include "render/Litter.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Im3DBuffer.h"
#include "render/Weather.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/CullZoneSet.h"
#include "world/World.h"

CLitterSheet CLitter::sheets[kNumSheets];
CLitterSheet CLitter::freeHead;
CLitterSheet CLitter::freeTail;
CLitterSheet CLitter::lyingHead;
CLitterSheet CLitter::lyingTail;
CLitterSheet CLitter::flyingHead;
CLitterSheet CLitter::flyingTail;
kit::Texture* CLitter::textures[kNumTextures] = {};
int32_t CLitter::globalAlpha = 255;
bool CLitter::hidden = false;

// Seventeen entries bound sixteen steps, so step s always has an entry s + 1 to blend towards.
// Type 2 overshoots: it reaches 1.18 of the displacement at step 11 and then drifts back to 1.
const float CLitter::pathHorizontal[3][kPathSteps] = {
    {},
    {0.0f, 0.05f, 0.12f, 0.25f, 0.42f, 0.57f, 0.68f, 0.8f, 0.86f, 0.9f, 0.93f, 0.95f, 0.96f, 0.97f, 0.98f, 0.99f, 1.0f},
    {0.0f, 0.05f, 0.12f, 0.25f, 0.42f, 0.57f, 0.68f, 0.8f, 0.95f, 1.1f, 1.15f, 1.18f, 1.15f, 1.1f, 1.05f, 1.03f, 1.0f},
};
// The last entry is 0, so the sheet comes down exactly on landingZ. The peak is 1.3 at step 6: a
// flightHeight of 0.2 lifts the sheet 0.26 above the straight line from start to landing.
const float CLitter::pathVertical[3][kPathSteps] = {
    {},
    {0.15f, 0.35f, 0.6f, 0.9f, 1.2f, 1.25f, 1.3f, 1.2f, 1.1f, 0.95f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f, 0.1f, 0.0f},
    {0.15f, 0.35f, 0.6f, 0.9f, 1.2f, 1.25f, 1.3f, 1.2f, 1.1f, 0.95f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f, 0.1f, 0.0f},
};

namespace {

constexpr const char* kTextureNames[CLitter::kNumTextures] = {"gameleaf01_64", "gameleaf02_64", "newspaper01_64",
                                                              "newspaper02_64"};

// Scattering begins where drawing ends, so a new sheet is not seen popping up; it comes into view
// as the camera moves closer.
constexpr float kScatterDistance = 18.0f;  // sheets appear 18..19 from the camera
constexpr float kDrawDistance = 18.0f;
constexpr float kFadeDistance = 16.5f;
// Matches the outer edge of the scatter ring, so a sheet is not given back while the camera stays
// where it was scattered. A smaller value would recycle new sheets at once.
constexpr float kRecycleDistanceSquared = 361.0f;  // 19 units
constexpr float kAngleStep = 0.02453125f;          // a byte's worth of random to a turn
// Distance from the centre to a corner, not half a side: the quad's sides are about 0.57 long.
constexpr float kHalfSize = 0.4f;
constexpr float kStirRange = 20.0f;
constexpr float kStirSpeed = 0.05f;
constexpr int16_t kNoRain = CCullZoneSet::kRainBlocked;
// Both triangles share the diagonal from corner 1 to corner 2 and wind the same way.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

void MakeEmpty(CLitterSheet& head, CLitterSheet& tail)
{
    head.prev = nullptr;
    head.next = &tail;
    tail.prev = &head;
    tail.next = nullptr;
}

uint8_t OpenSky(float x, float y, float z)
{
    return (CCullZoneSet::AttributesAt(x, y, z, nullptr) & kNoRain) ? 0 : 1;
}

// The flight's landing point on the ground 3 above the start, when there is ground there.
bool AimFlight(CLitterSheet& sheet)
{
    // The caller sets the displacement first. The landing fields are written even when no ground
    // is found, so a false result means the flight must not be started.
    bool found = false;
    const float x = sheet.position.x + sheet.displacementX;
    const float y = sheet.position.y + sheet.displacementY;
    sheet.landingZ = CWorld::GroundHeightBelow(x, y, sheet.position.z + 3.0f, &found) + 0.1f;
    sheet.landingVisible = OpenSky(x, y, sheet.landingZ);
    return found;
}

// The start time, duration, path, displacement and landing fields must be filled in before this,
// as AdvanceFlights uses them on its next pass.
void StartFlying(CLitterSheet& sheet)
{
    sheet.state = CLitterSheet::kFlying;
    sheet.Remove();
    sheet.AddAfter(&CLitter::flyingHead);
}

void ScatterOne()
{
    // Before the first Init the lists are not linked yet: nothing to scatter.
    CLitterSheet* sheet = CLitter::freeHead.next;
    if (!sheet || sheet == &CLitter::freeTail)
        return;
    const CVector& camera = TheCamera.GetPosition();
    const float r = static_cast<float>(GetRandomNumber() & 255) * (1.0f / 255.0f) + kScatterDistance;
    const int32_t k = GetRandomNumber();
    float a;
    // An odd k takes any direction. An even k stays near the camera's heading, which puts more
    // sheets ahead: a low byte of 0 gives -0.8 radians, 254 gives 0.7875.
    if (k & 1)
        a = static_cast<float>(GetRandomNumber() & 255) * kAngleStep;
    else
        a = static_cast<float>((k & 255) - 128) * 0.00625f + TheCamera.cameraHeading;
    bool found = false;
    const float x = r * std::sin(a) + camera.x;
    const float y = r * std::cos(a) + camera.y;
    const float z = CWorld::GroundHeightBelow(x, y, camera.z, &found) + 0.1f;
    // Written before the ground check; on a miss the sheet stays free, and Render skips free
    // sheets, so the position never shows.
    sheet->position = CVector(x, y, z);
    if (!found)
        return;
    sheet->angle = static_cast<float>(GetRandomNumber() & 255) * kAngleStep;
    sheet->state = CLitterSheet::kLying;
    sheet->visible = OpenSky(x, y, z);
    sheet->Remove();
    sheet->AddAfter(&CLitter::lyingHead);
}

void AdvanceFlights()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    CLitterSheet* sheet = CLitter::flyingHead.next;
    while (sheet && sheet != &CLitter::flyingTail) {
        // Taken before the sheet can land: landing relinks it, and its next would then lead into
        // the lying list.
        CLitterSheet* following = sheet->next;
        const uint32_t elapsed = now - sheet->startTime;
        // A duration of 0 fails this test and lands the sheet at once, so the divisions below
        // never see a zero.
        if (elapsed < sheet->duration) {
            // Picks the sixteenth of the flight and how far into it the sheet is. With duration
            // 2000 and elapsed 300, step is 2, stepLength 125 and f 0.4; on path 1 that gives h =
            // 0.6 * 0.12 + 0.4 * 0.25 = 0.172.
            const uint32_t step = elapsed * 16 / sheet->duration;
            const uint32_t stepLength = sheet->duration >> 4;
            const float f = stepLength > 0 ? static_cast<float>(elapsed - step * stepLength) / static_cast<float>(stepLength)
                                           : 0.0f;
            const uint32_t s = step < 16 ? step : 15;
            const float* horizontal = CLitter::pathHorizontal[sheet->pathType < 3 ? sheet->pathType : 0];
            const float* vertical = CLitter::pathVertical[sheet->pathType < 3 ? sheet->pathType : 0];
            const float h = (1.0f - f) * horizontal[s] + f * horizontal[s + 1];
            const float v = (1.0f - f) * vertical[s] + f * vertical[s + 1];
            const float t = static_cast<float>(elapsed) / static_cast<float>(sheet->duration);
            sheet->currentPosition.x = sheet->position.x + h * sheet->displacementX;
            sheet->currentPosition.y = sheet->position.y + h * sheet->displacementY;
            // The base height runs evenly from start to landing by time, and the path's arc is
            // added on top, so a landing point higher or lower than the start needs no special
            // case.
            sheet->currentPosition.z = (1.0f - t) * sheet->position.z + t * sheet->landingZ + v * sheet->flightHeight;
            sheet->angle += 0.04f * CTimer::timeStep;
            if (sheet->angle > 6.28f)
                sheet->angle -= 6.28f;
        } else {
            // The flight's end becomes the new resting place, and the landing point's visibility
            // becomes the sheet's own, so the next flight starts from correct values.
            sheet->position.x += sheet->displacementX;
            sheet->position.y += sheet->displacementY;
            sheet->position.z = sheet->landingZ;
            sheet->state = CLitterSheet::kLying;
            sheet->visible = sheet->landingVisible;
            sheet->Remove();
            sheet->AddAfter(&CLitter::lyingHead);
        }
        sheet = following;
    }
}

void BlowInTheWind()
{
    const float wind = CWeather::wind;
    // Stronger wind tries more often: every 32nd, 8th or 2nd frame, and from 0.7 on every frame.
    uint32_t mask = 0;
    if (wind < 0.1f)
        mask = 31;
    else if (wind < 0.4f)
        mask = 7;
    else if (wind < 0.7f)
        mask = 1;
    if (CTimer::frameCounter & mask)
        return;
    // The mask works as a range limit only while kNumSheets is a power of two. A pick that is not
    // lying is dropped, so the fewer sheets lie, the fewer hops there are.
    CLitterSheet& sheet = CLitter::sheets[GetRandomNumber() & (CLitter::kNumSheets - 1)];
    if (sheet.state != CLitterSheet::kLying)
        return;
    sheet.startTime = CTimer::timeInMilliseconds;
    // A wind of 0.5 gives 1750 ms and a drift of 1.5 along each axis; with no wind the sheet hops
    // for a second on the spot.
    sheet.duration = static_cast<uint32_t>(1500.0f * wind + 1000.0f);
    sheet.flightHeight = 0.2f;
    sheet.displacementX = sheet.displacementY = 3.0f * wind;  // the wind always blows towards +x and +y
    if (AimFlight(sheet)) {
        sheet.pathType = 1;
        StartFlying(sheet);
    }
}

void Recycle()
{
    const CVector& camera = TheCamera.GetPosition();
    // Four sheets a frame, so the whole pool is checked in 16 frames; this holds only while
    // kNumSheets is 64.
    const int32_t first = 4 * static_cast<int32_t>(CTimer::frameCounter & 15);
    for (int32_t i = first; i < first + 4; i++) {
        CLitterSheet& sheet = CLitter::sheets[i];
        // Flying sheets are left alone until they have landed, and are then caught on a later
        // round.
        if (sheet.state != CLitterSheet::kLying)
            continue;
        const float dx = sheet.position.x - camera.x;
        const float dy = sheet.position.y - camera.y;
        if (dx * dx + dy * dy > kRecycleDistanceSquared) {
            sheet.state = CLitterSheet::kFree;
            sheet.Remove();
            sheet.AddAfter(&CLitter::freeHead);
        }
    }
}

}  // namespace

// ---- the lists ---------------------------------------------------------------------------------------

void CLitterSheet::Remove()
{
    if (prev)
        prev->next = next;
    // Sheets sit between the two end records, so both neighbours exist while linked; the null
    // checks cover a sheet in no list.
    if (next)
        next->prev = prev;
    prev = next = nullptr;
}

void CLitterSheet::AddAfter(CLitterSheet* head)
{
    // The old first record is read before head->next is overwritten; otherwise the rest of the
    // list would be lost.
    next = head->next;
    prev = head;
    if (head->next)
        head->next->prev = this;
    head->next = this;
}

// ---- lifetime ------------------------------------------------------------------------------------------

void CLitter::Init()
{
    // The ends are relinked without looking at what they held, so every sheet must then be reset
    // and put in the free list, or old links would survive a second Init.
    MakeEmpty(freeHead, freeTail);
    MakeEmpty(lyingHead, lyingTail);
    MakeEmpty(flyingHead, flyingTail);
    for (CLitterSheet& sheet : sheets) {
        sheet = CLitterSheet();
        sheet.AddAfter(&freeHead);
    }
    globalAlpha = 255;
    hidden = false;

    // Releases the textures of an earlier Init before their pointers are overwritten.
    Shutdown();
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    // Without the dictionary the pointers become null, and Render then sets a null raster.
    for (int32_t g = 0; g < kNumTextures; g++)
        textures[g] = slot >= 0 ? kit::TextureRead(kTextureNames[g], nullptr) : nullptr;
    CTexDictionaryStore::PopCurrent();
}

void CLitter::Shutdown()
{
    for (kit::Texture*& texture : textures) {
        kit::TextureDestroy(texture);
        // Cleared so that neither Render nor a second Shutdown meets a destroyed texture.
        texture = nullptr;
    }
}

void CLitter::Update()
{
    // Steps of 5, with the ends clamped to 0 and 255. The sheets go on moving while hidden, so
    // they are already in place when shown again.
    if (hidden)
        globalAlpha = globalAlpha > 5 ? globalAlpha - 5 : 0;
    else
        globalAlpha = globalAlpha < 250 ? globalAlpha + 5 : 255;
    ScatterOne();
    AdvanceFlights();
    BlowInTheWind();
    Recycle();
}

void CLitter::SetVisible(bool visible)
{
    hidden = !visible;
}

// ---- cars --------------------------------------------------------------------------------------------

void CLitter::StirUp(CVehicle* vehicle)
{
    // Mixing in the car's seed spreads the cars over the four frames instead of having them all
    // search the list on the same one.
    if (!vehicle || ((vehicle->randomSeed ^ CTimer::frameCounter) & 3) != 0)
        return;
    const CVector& at = vehicle->matrix.GetPosition();
    const CVector& camera = TheCamera.GetPosition();
    if (!(std::fabs(at.x - camera.x) < kStirRange && std::fabs(at.y - camera.y) < kStirRange))
        return;
    const float sx = vehicle->moveSpeed.x;
    const float sy = vehicle->moveSpeed.y;
    if (std::fabs(sx) <= kStirSpeed && std::fabs(sy) <= kStirSpeed)
        return;
    const float speed = std::sqrt(sx * sx + sy * sy);
    if (!(speed > kStirSpeed))
        return;
    const CModelInfo* model = vehicle->GetModelInfo();
    const CColModel* col = model ? model->colModel : nullptr;
    if (!col)
        return;
    const float halfWidth = col->boundingBox.max.x;
    const float halfLength = col->boundingBox.max.y;
    const CVector& forward = vehicle->matrix.forward;
    const CVector& right = vehicle->matrix.right;
    // The sign of the speed along the car's forward axis tells driving from reversing, so that the
    // trailing end is used either way.
    const bool goingForward = sx * forward.x + sy * forward.y > 0.0f;

    CLitterSheet* sheet = lyingHead.next;
    while (sheet && sheet != &lyingTail) {
        // Kept because StartFlying moves the sheet to the flying list, where the walk would
        // otherwise continue.
        CLitterSheet* following = sheet->next;
        const float dx = sheet->position.x - at.x;
        const float dy = sheet->position.y - at.y;
        const float a = dx * forward.x + dy * forward.y;
        // A band around the trailing end of the car: with a halfLength of 2 and driving forward, a
        // lies between -3 and -1; in reverse, between 1 and 3.
        const bool behind = goingForward ? (a > -1.5f * halfLength && a < -0.5f * halfLength)
                                         : (a > 0.5f * halfLength && a < 1.5f * halfLength);
        const float b = std::fabs(dx * right.x + dy * right.y);
        if (behind && b < 1.5f * halfWidth) {
            // Sheets beside the car feel half its speed. At 0.2 a sheet in its track takes path 2
            // and one beside it path 1; at 0.08 the one beside gets 0.04 and stays put.
            const float u = b < halfWidth ? speed : 0.5f * speed;
            if (u > kStirSpeed) {
                sheet->pathType = u <= 0.15f ? 1 : 2;
                sheet->duration = 2000;
                // Comes to 25 times the speed on each axis, so a car at 0.2 along x throws the
                // sheet 5 units that way.
                sheet->displacementX = sx / speed * 25.0f * speed;
                sheet->displacementY = sy / speed * 25.0f * speed;
                sheet->flightHeight = 3.0f * speed;
                sheet->startTime = CTimer::timeInMilliseconds;
                // As with the wind, a sheet with no ground where it would land stays lying.
                if (AimFlight(*sheet))
                    StartFlying(*sheet);
            }
        }
        sheet = following;
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

void CLitter::Render()
{
    // The sheets are blended, so they are tested against the depth buffer without writing to it.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::FogEnable, 1);
    const CVector& camera = TheCamera.GetPosition();
    const uint32_t now = CTimer::timeInMilliseconds;
    for (int32_t g = 0; g < kNumTextures; g++) {
        kit::RenderStateSetRaster(textures[g] ? textures[g]->raster : nullptr);
        CIm3DBuffer::Clear();
        // Sheet index decides the texture, so each group of 16 goes out as one batch of at most 64
        // vertices and 96 indices.
        for (int32_t i = g * kSheetsPerTexture; i < (g + 1) * kSheetsPerTexture; i++) {
            const CLitterSheet& sheet = sheets[i];
            if (sheet.state == CLitterSheet::kFree)
                continue;
            CVector point;
            int32_t alpha;
            if (sheet.state == CLitterSheet::kLying) {
                point = sheet.position;
                alpha = sheet.visible ? 128 : 0;
            } else {
                point = sheet.currentPosition;
                if (sheet.visible && sheet.landingVisible) {
                    alpha = 128;
                } else {
                    // Fading out towards a covered landing point, in from a covered start.
                    const float t = sheet.duration > 0
                                        ? static_cast<float>(now - sheet.startTime) / static_cast<float>(sheet.duration)
                                        : 1.0f;
                    const float m = (sheet.visible ? 1.0f - t : 0.0f) + (sheet.landingVisible ? t : 0.0f);
                    alpha = static_cast<int32_t>(128.0f * m);
                }
            }
            const float dx = point.x - camera.x;
            const float dy = point.y - camera.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (!(distance < kDrawDistance))
                continue;
            // Fades to nothing over the last 1.5 units, 0.6666667 being 1 / 1.5: at 17.25 an alpha
            // of 128 becomes 64.
            if (distance >= kFadeDistance)
                alpha = static_cast<int32_t>(static_cast<float>(alpha) -
                                             static_cast<float>(alpha) * (distance - kFadeDistance) * 0.6666667f);
            // A flight already past its duration has t above 1, which can push alpha below 0;
            // without the clamp the cast to a byte would wrap.
            alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
            const uint32_t colour = kit::PackColour(255, 255, 255, static_cast<uint8_t>((alpha * globalAlpha) >> 8));
            // The corners are this one offset turned by quarter turns about the centre, all at the
            // same z, so the sheet stays level at any angle.
            const float s = kHalfSize * std::sin(sheet.angle);
            const float c = kHalfSize * std::cos(sheet.angle);
            const CVector corners[4] = {{point.x + s, point.y + c, point.z},
                                        {point.x - c, point.y + s, point.z},
                                        {point.x + c, point.y - s, point.z},
                                        {point.x - s, point.y - c, point.z}};
            constexpr float kU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            // Indices count from the start of the batch, so each quad's are shifted by the
            // vertices already in the buffer.
            const int32_t base = CIm3DBuffer::vertexCount;
            for (int32_t k = 0; k < 4; k++) {
                kit::Im3DVertex& vertex = CIm3DBuffer::vertices[CIm3DBuffer::vertexCount++];
                vertex.position = {corners[k].x, corners[k].y, corners[k].z};
                vertex.normal = {0.0f, 0.0f, 0.0f};
                vertex.colour = colour;
                vertex.u = kU[k];
                vertex.v = kV[k];
            }
            for (const uint16_t index : kQuadIndices)
                CIm3DBuffer::indices[CIm3DBuffer::indexCount++] = static_cast<uint16_t>(base + index);
        }
        CIm3DBuffer::Flush(true);
    }
    // Fog goes back off, but z writing stays off and vertex alpha on for whatever is drawn next.
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
}
