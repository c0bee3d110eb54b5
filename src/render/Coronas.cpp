/*
 * Keeps a fixed pool of glowing light sprites, fades them in and out, and draws them with lens
 * flares, screen trails and reflections on wet ground. A light is registered under its id, and
 * must be registered again before the next update or it starts to fade. Update moves the intensity
 * towards the registered target; Render then projects the record and notes whether it is on
 * screen, and the following Update reads that flag. So a new light goes through one Update and one
 * Render before it begins to brighten. The sun uses two records of the same pool, and its screen
 * position and glare are published beside it.
 */
#include "render/Coronas.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"
#include "render/Clouds.h"
#include "render/KitHelpers.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CRegisteredCorona CCoronas::coronas[kMaxCoronas];
kit::Texture* CCoronas::textures[kNumTextures] = {};
float CCoronas::sunScreenX = CCoronas::kOffScreen;
float CCoronas::sunScreenY = CCoronas::kOffScreen;
// 1 is no glare; the visible sun glow pulls it down, to 0.6 at the lowest.
float CCoronas::sunGlare = 1.0f;
// While this is above zero, a brightening corona jumps straight to its target instead of fading
// in.
int32_t CCoronas::jumpFrames = 0;
int32_t CCoronas::lastCameraState = 0;

// A row is a chain of elements ended by one with texture 0, which the drawing loop relies on to
// stop. The first number places the element on the line through the corona and the screen centre:
// 1 is at the corona, 0 at the centre, and negative values lie on the opposite side.
const CFlareElement CCoronas::flareTypes[2][10] = {
    {
        {-0.5f, 15.0f, 50, 50, 0, 200, 1},
        {-1.0f, 10.0f, 50, 20, 0, 200, 2},
        {-1.5f, 15.0f, 50, 0, 0, 200, 3},
        {-2.5f, 25.0f, 50, 0, 0, 200, 1},
        {0.5f, 12.5f, 40, 40, 25, 200, 1},
        {0.05f, 20.0f, 30, 22, 9, 200, 2},
        {1.3f, 7.5f, 50, 30, 9, 200, 3},
        {0.0f, 0.0f, 0, 0, 0, 0, 0},
    },
    {
        {-0.5f, 15.5f, 70, 70, 70, 200, 1},
        {-1.0f, 10.0f, 70, 70, 70, 200, 2},
        {-1.5f, 5.5f, 50, 50, 50, 200, 3},
        {0.5f, 12.0f, 50, 50, 50, 200, 1},
        {0.05f, 20.0f, 40, 40, 40, 200, 2},
        {1.3f, 8.0f, 60, 60, 60, 200, 3},
        {-2.0f, 12.0f, 50, 50, 50, 200, 1},
        {-2.3f, 15.0f, 40, 40, 40, 200, 2},
        {-3.0f, 16.0f, 40, 40, 40, 200, 3},
        {0.0f, 0.0f, 0, 0, 0, 0, 0},
    },
};

namespace {

// The order matters: the reflection, streak and flare constants below, and the indices passed to
// Register, all point into this table.
constexpr const char* kTextureNames[CCoronas::kNumTextures] = {
    "coronastar", "corona",       "coronamoon",  "coronareflect", "coronaheadlightline",
    "coronahex",  "coronacircle", "coronaringa", "streek",
};
constexpr int kReflectTexture = 3;
constexpr int kStreakTexture = 8;
constexpr int kFirstFlareTexture = 4;  // flare texture n is texture 4 + n
// At a time step of 1, going from 0 to 255 takes 17 updates.
constexpr float kFadeStep = 15.0f;     // intensity a corona gains or loses per time step
constexpr uint32_t kTrailTestMs = 2000;
constexpr float kTrailJump = 50.0f;  // pixels between two trail points that break the trail
constexpr float kSunDistance = 150.0f;
// Large enough that the sun, 150 units away, is not dropped or dimmed by the far clip tests.
constexpr float kSunFarClip = 999999.875f;

kit::Raster* RasterOf(const kit::Texture* texture)
{
    return texture ? texture->raster : nullptr;
}

// Id 0 marks a free record, so Find(0) returns the first free slot, or null when the pool is full.
CRegisteredCorona* Find(EffectId id)
{
    for (CRegisteredCorona& corona : CCoronas::coronas)
        if (corona.id == id)
            return &corona;
    return nullptr;
}

// Compares squares to spare a square root. A point exactly at the far clip still counts as within
// it.
bool BeyondFarClip(const CVector& position, float farClip)
{
    return farClip * farClip < TheCamera.HorizontalDistanceSquaredTo(position);
}

// The clamp must come before the cast, since converting a float outside the byte's range is
// undefined. The fraction is dropped.
uint8_t Intensity(float value)
{
    return static_cast<uint8_t>(value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value));
}

// The camera-state code: the view's look-left, look-right and look-behind bytes and a look back.
int32_t CameraStateCode()
{
    const CCameraView& view = TheCamera.GetActiveView();
    // One bit per look state, so that a single comparison in Update notices when any of them
    // changes.
    int32_t code = 0;
    if (view.lookingLeft)
        code |= 1;
    if (view.lookingRight)
        code |= 2;
    if (view.lookingBehind)
        code |= 4;
    if (TheCamera.GetLookDirection() == LOOK_BEHIND)
        code |= 8;
    return code;
}

// Joins neighbouring trail points with lines, the newest brightest. It reads the points Render has
// just shifted and stored, so it runs after the corona loop.
void DrawTrails()
{
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSetRaster(nullptr);
    for (const CRegisteredCorona& corona : CCoronas::coronas) {
        if (corona.id == 0 || !(corona.flags & CORONA_TRAIL))
            continue;
        for (int j = 0; j + 1 < CRegisteredCorona::kTrailLength; ++j) {
            // One invalid point removes both segments that touch it, which is how a trail shows a
            // gap.
            if (!corona.trailValid[j] || !corona.trailValid[j + 1])
                continue;
            kit::Im2DVertex ends[2];
            for (int e = 0; e < 2; ++e) {
                const int k = j + e;
                // The blend adds the colour without using alpha, so the fading has to be in the
                // colour itself. Point 0 gets weight 128, about half the colour; point 5 gets 21,
                // so a channel of 255 becomes 20.
                const int weight = static_cast<int>(static_cast<float>(6 - k) * (1.0f / 6.0f) * 128.0f);
                const auto fade = [weight](uint8_t c) { return static_cast<uint8_t>((c * weight) >> 8); };
                ends[e].x = corona.trailX[k];
                ends[e].y = corona.trailY[k];
                ends[e].z = 0.0f;
                ends[e].rhw = 0.0f;  // the 2D layer takes it as 1
                ends[e].colour = kit::PackColour(fade(corona.trailRed[k]), fade(corona.trailGreen[k]),
                                                 fade(corona.trailBlue[k]), 255);
            }
            kit::Im2DRenderLine(ends, 2, 0, 1);
        }
    }
}

}  // namespace

// ---- lifetime ----------------------------------------------------------------------------------------

void CCoronas::Init()
{
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    // Textures are read from the current dictionary, so the caller's one is saved here and put
    // back after the loop.
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    for (int i = 0; i < kNumTextures; ++i)
        if (!textures[i] && slot >= 0)
            textures[i] = kit::TextureRead(kTextureNames[i], nullptr);
    CTexDictionaryStore::PopCurrent();
    for (CRegisteredCorona& corona : coronas)
        corona = CRegisteredCorona();
    sunScreenX = sunScreenY = kOffScreen;
    sunGlare = 1.0f;
    jumpFrames = 0;
    lastCameraState = 0;
}

void CCoronas::Shutdown()
{
    // The loop takes the pointers by reference, so that nulling them reaches the array and a later
    // Init reads the textures again.
    for (kit::Texture*& texture : textures) {
        kit::TextureDestroy(texture);
        texture = nullptr;
    }
    for (CRegisteredCorona& corona : coronas)
        corona = CRegisteredCorona();
    // The sun's place and glare go back to how the program starts: the glare dims the scene's
    // lights, and a game that ended looking into the sun must not leave the next one dimmed.
    sunScreenX = sunScreenY = kOffScreen;
    sunGlare = 1.0f;
}

// ---- registering -------------------------------------------------------------------------------------

void CCoronas::Register(EffectId id, uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity,
                        const CVector& position, float size, float farClip, int32_t texture, uint8_t flareType,
                        uint8_t reflection, uint8_t lineOfSight, uint8_t trail, float angle)
{
    // An index outside the table gives no texture. The corona is registered all the same: its main
    // sprite is skipped, while its flares and trail are still drawn.
    kit::Texture* chosen = texture >= 0 && texture < kNumTextures ? textures[texture] : nullptr;
    RegisterWithTexture(id, red, green, blue, intensity, position, size, farClip, chosen, flareType, reflection,
                        lineOfSight, trail, angle);
}

void CCoronas::RegisterWithTexture(EffectId id, uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity,
                                   const CVector& position, float size, float farClip, kit::Texture* texture,
                                   uint8_t flareType, uint8_t reflection, uint8_t lineOfSight, uint8_t trail,
                                   float angle)
{
    // A light out of range is not refreshed, so a record it already holds fades out over the next
    // updates.
    if (id == 0 || BeyondFarClip(position, farClip))
        return;
    CRegisteredCorona* record = Find(id);
    if (!record) {
        // A dark light takes no slot, and when the pool is full the new light is dropped.
        if (intensity == 0)
            return;
        record = Find(0);
        if (!record)
            return;
        // Starts dark and marked off screen, so the first Update cannot brighten it.
        // CORONA_CREATED keeps that Update from freeing the record at intensity 0, which gives
        // Render the chance to find it on screen.
        record->intensity = 0;
        record->flags = CORONA_OFF_SCREEN | CORONA_CREATED;
        record->groundKnown = 0;
        record->lastTrailTest = 0;
        std::fill(std::begin(record->trailValid), std::end(record->trailValid), uint8_t(0));
    } else if (record->intensity == 0 && intensity == 0) {
        *record = CRegisteredCorona();
        // Already faded out and asked to stay dark, so the slot has been freed. A record that is
        // still lit goes on below and fades towards target 0.
        return;
    }
    record->id = id;
    record->red = red;
    record->green = green;
    record->blue = blue;
    record->targetIntensity = intensity;
    record->position = position;
    record->size = size;
    record->angle = angle;
    // Holds until the next Update, which clears it.
    record->registered = 1;
    record->farClip = farClip;
    record->texture = texture;
    record->flareType = flareType;
    record->reflection = reflection;
    // Replaces just the two flags the caller chooses; the off-screen, created and trail-visible
    // flags carry over from earlier frames.
    record->flags = static_cast<uint8_t>((record->flags & ~(CORONA_LINE_OF_SIGHT | CORONA_TRAIL)) |
                                         (lineOfSight ? CORONA_LINE_OF_SIGHT : 0) | (trail ? CORONA_TRAIL : 0));
}

// Moves a corona between registrations. It does not mark the record as registered, so it cannot
// keep a light alive, and a record at intensity 0 is released instead of moved.
void CCoronas::UpdatePosition(EffectId id, const CVector& position, float farClip, float angle)
{
    if (id == 0 || BeyondFarClip(position, farClip))
        return;
    CRegisteredCorona* record = Find(id);
    if (!record)
        return;
    if (record->intensity == 0) {
        *record = CRegisteredCorona();
        return;
    }
    record->position = position;
    record->angle = angle;
}

void CCoronas::RegisterSun()
{
    const CVector& direction = CTimeCycle::GetSunDirection();
    // Placed relative to the camera, so the sun does not shift against the sky as the camera
    // travels.
    const CVector sun = TheCamera.GetPosition() + kSunDistance * direction;
    const float size = CTimeCycle::sunSize;
    if (direction.z > -0.2f) {
        // The random part makes the core flicker between 10 and 11.275 times the sun size. The
        // core stays until the sun is somewhat below the horizon, the glow just while it is above.
        const float core = (static_cast<float>(GetRandomNumber() & 255) * 0.005f + 10.0f) * size;
        Register(kSunCoreId, static_cast<uint8_t>(CTimeCycle::sunCoreRed),
                 static_cast<uint8_t>(CTimeCycle::sunCoreGreen), static_cast<uint8_t>(CTimeCycle::sunCoreBlue), 255,
                 sun, core, kSunFarClip, 0, 0, 0, 0, 0, 0.0f);
        if (direction.z > 0.0f)
            Register(kSunGlowId, static_cast<uint8_t>(CTimeCycle::sunCoronaRed),
                     static_cast<uint8_t>(CTimeCycle::sunCoronaGreen), static_cast<uint8_t>(CTimeCycle::sunCoronaBlue),
                     255, sun, 25.0f * size, kSunFarClip, 0, 1, 0, 1, 0, 0.0f);
    }
    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    // Done whether or not the coronas were registered, so the stored position does not go stale
    // when the sun sets.
    if (CBillboards::ProjectToScreen(sun, screen, wf, hf, true)) {
        sunScreenX = screen.x;
        sunScreenY = screen.y;
    } else {
        sunScreenX = sunScreenY = kOffScreen;
    }
}

// ---- the frame ---------------------------------------------------------------------------------------

void CRegisteredCorona::Update()
{
    // Nobody registered this light since the last Update, so it fades out and its slot is freed at
    // zero.
    if (!registered)
        targetIntensity = 0;
    const float step = kFadeStep * CTimer::timeStep;
    float level = intensity;
    bool hidden = false;
    if (flags & CORONA_LINE_OF_SIGHT) {
        // The sun glow asks the cloud layer instead of the world, through the flag the clouds
        // keep.
        if (id == CCoronas::kSunGlowId)
            hidden = CClouds::sunBehindCloud != 0;
        else
            hidden =
                !CWorld::IsLineClear(position, TheCamera.GetPosition(), true, false, false, false, false, false, false);
    }
    // Hidden or off-screen coronas fade to zero whatever their target is, and brighten again once
    // visible.
    if (hidden || (flags & CORONA_OFF_SCREEN)) {
        level = std::max(level - step, 0.0f);
    } else {
        const float target = targetIntensity;
        if (level < target)
            level = CCoronas::jumpFrames != 0 ? target : std::min(level + step, target);
        else
            level = std::max(level - step, target);
        if (id == CCoronas::kSunGlowId)
            CCoronas::sunGlare = std::max(CCoronas::sunGlare - 0.06f * CTimer::timeStep, 0.6f);
    }
    intensity = Intensity(level);
    // A record that has just been created is spared once; after that, reaching zero frees the
    // slot.
    if (intensity == 0 && !(flags & CORONA_CREATED)) {
        *this = CRegisteredCorona();
        return;
    }
    flags &= static_cast<uint8_t>(~CORONA_CREATED);
    registered = 0;
}

void CCoronas::Update()
{
    // The recovery comes before the loop, so that the glow's reduction, made inside it, has the
    // last word and the result stays within 0.6 while the sun is in view.
    sunGlare = std::min(sunGlare + 0.03f * CTimer::timeStep, 1.0f);
    const int32_t code = CameraStateCode();
    // A change of view sets 3, and the count drops by one per update, so the jump lasts for three
    // updates.
    jumpFrames = code == lastCameraState ? std::max(jumpFrames - 1, 0) : 3;
    lastCameraState = code;
    for (CRegisteredCorona& corona : coronas)
        if (corona.id != 0)
            corona.Update();
}

void CCoronas::Render()
{
    // Colours are added and no depth is written, so coronas do not cut into one another and their
    // order does not matter.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    const int32_t width = GetScreenWidth();
    const int32_t height = GetScreenHeight();
    const float centreX = static_cast<float>(width / 2);
    const float centreY = static_cast<float>(height / 2);
    const float cameraFarClip = TheCamera.renderCamera ? kit::CameraGetFarClipPlane(TheCamera.renderCamera) : 2000.0f;
    const uint32_t now = CTimer::timeInMilliseconds;
    const CVector& viewSource = TheCamera.GetActiveView().source;

    for (CRegisteredCorona& corona : coronas) {
        // Shifts from the old end, so that no point is overwritten before it is copied. This comes
        // before the skip below, so the trails of dark lights also run out.
        for (int k = CRegisteredCorona::kTrailLength - 1; k > 0; --k) {
            corona.trailX[k] = corona.trailX[k - 1];
            corona.trailY[k] = corona.trailY[k - 1];
            corona.trailRed[k] = corona.trailRed[k - 1];
            corona.trailGreen[k] = corona.trailGreen[k - 1];
            corona.trailBlue[k] = corona.trailBlue[k - 1];
            corona.trailValid[k] = corona.trailValid[k - 1];
        }
        // The newest point is invalid until a visible position is stored, so a hidden light leaves
        // a gap in its trail.
        corona.trailValid[0] = 0;
        if (corona.id == 0 || (corona.intensity == 0 && corona.targetIntensity == 0))
            continue;

        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        // A point the projection refuses (behind the camera, beyond its far clip) has no screen
        // position to draw at.
        const bool projected = CBillboards::ProjectToScreen(corona.position, screen, wf, hf, true);
        if (!projected || screen.x < 0.0f || screen.y < 0.0f || screen.x > static_cast<float>(width) ||
            screen.y > static_cast<float>(height)) {
            // Makes the next Update fade the corona. One that was projected just outside the
            // screen is still drawn meanwhile, so its sprite and flares do not vanish at the edge.
            corona.flags |= CORONA_OFF_SCREEN;
            corona.flags &= static_cast<uint8_t>(~CORONA_TRAIL_VISIBLE);
            if (!projected)
                continue;
        } else {
            corona.flags &= static_cast<uint8_t>(~CORONA_OFF_SCREEN);
            // The line test is made at most about every two seconds per corona, and the flag holds
            // its answer in between. Leaving the screen clears the flag, so a returning light may
            // wait for the next test before its trail resumes.
            if (corona.lastTrailTest + kTrailTestMs < now) {
                corona.lastTrailTest = now;
                const bool clear =
                    CWorld::IsLineClear(corona.position, viewSource, true, true, false, false, false, true, false);
                corona.flags = static_cast<uint8_t>(clear ? corona.flags | CORONA_TRAIL_VISIBLE
                                                          : corona.flags & ~CORONA_TRAIL_VISIBLE);
            }
            if (corona.flags & CORONA_TRAIL_VISIBLE) {
                corona.trailX[0] = screen.x;
                corona.trailY[0] = screen.y;
                corona.trailRed[0] = corona.red;
                corona.trailGreen[0] = corona.green;
                corona.trailBlue[0] = corona.blue;
                corona.trailValid[0] = 1;
                // A sudden jump, as from a camera cut, drops the new point rather than drawing a
                // line across the screen. The next frame finds no valid point before it and starts
                // the trail afresh.
                if (corona.trailValid[1] && (std::fabs(corona.trailX[0] - corona.trailX[1]) > kTrailJump ||
                                             std::fabs(corona.trailY[0] - corona.trailY[1]) > kTrailJump))
                    corona.trailValid[0] = 0;
            }
        }

        const float z = screen.z;
        if (corona.intensity == 0 || !(z < corona.farClip))
            continue;
        const float rhw = 1.0f / z;
        const float half = 0.5f * corona.farClip;
        // Full strength up to half the far clip, then a straight fall to zero. With a far clip of
        // 100, a corona at depth 75 has a fade of 0.5.
        const float fade = z > half ? 1.0f - (z - half) / half : 1.0f;
        const int16_t level = static_cast<int16_t>(static_cast<float>(corona.intensity) * fade);
        // Coronas with a line-of-sight test are hidden by fading in Update, so they are drawn
        // without the depth test; the others are cut off by the depth buffer.
        kit::RenderStateSet(kit::RenderState::ZTestEnable, (corona.flags & CORONA_LINE_OF_SIGHT) ? 0 : 1);
        float depth = z;
        if (corona.texture) {
            // Fog spreads the light: a larger sprite with dimmer colours. With a fog amount of 1
            // at depth 40 or more, growth is 2, which doubles the size and halves the colour.
            const float growth = 1.0f + CWeather::fogAmount * std::min(z, 40.0f) * 0.025f;
            // The core lies just 150 units from the camera, so its depth is moved near the
            // camera's far clip to let scenery beyond that distance cover it. Its screen size
            // still comes from the projection.
            if (corona.id == kSunCoreId)
                depth = 0.95f * cameraFarClip;
            kit::RenderStateSetRaster(corona.texture->raster);
            // Pulled a little towards the camera, so that a surface right at the light does not
            // cut into the sprite.
            depth -= 1.5f;
            const uint8_t r = static_cast<uint8_t>(static_cast<float>(corona.red) / growth);
            const uint8_t g = static_cast<uint8_t>(static_cast<float>(corona.green) / growth);
            const uint8_t b = static_cast<uint8_t>(static_cast<float>(corona.blue) / growth);
            if (corona.texture == textures[kStreakTexture]) {
                // The factor is 2/pi, so t runs from 1 at angle 0 to 0 at a quarter turn. At angle
                // 0 the streak is 6.5 wide and 0.15 high; at a quarter turn 0.5 and 0.35. The
                // eighth power makes the long shape collapse quickly as the angle grows.
                const float t = 1.0f - corona.angle * 0.6366198f;
                const float s1 = 6.0f * std::pow(t, 8.0f) + 0.5f;
                const float s2 = std::max(0.35f - (s1 - 0.5f) * 0.06f, 0.15f);
                CBillboards::DrawSpriteNow(screen.x, screen.y, depth, wf * corona.size * s1,
                                           hf * corona.size * growth * s2, r, g, b, level, rhw, 255);
            } else {
                CBillboards::DrawRotatedSpriteNow(screen.x, screen.y, depth, wf * corona.size * growth,
                                                  hf * corona.size * growth, r, g, b, level, rhw, 20.0f * rhw, 255);
            }
        }
        // Flare types other than 1 and 2 have no chain.
        if (corona.flareType == 1 || corona.flareType == 2) {
            for (const CFlareElement* element = flareTypes[corona.flareType - 1]; element->texture != 0; ++element) {
                kit::RenderStateSetRaster(RasterOf(textures[kFirstFlareTexture + element->texture]));
                const auto tint = [](uint8_t c, uint8_t e) { return static_cast<uint8_t>((c * e) >> 8); };
                // Scales the corona's offset from the centre: with the corona 100 pixels right of
                // it, an element at -0.5 is drawn 50 pixels left. The size does not depend on the
                // light's distance, and wf / hf corrects the width for the screen's proportions.
                CBillboards::DrawSpriteNow(centreX + (screen.x - centreX) * element->position,
                                           centreY + (screen.y - centreY) * element->position, depth,
                                           4.0f * element->size * wf / hf, 4.0f * element->size,
                                           tint(corona.red, element->red), tint(corona.green, element->green),
                                           tint(corona.blue, element->blue),
                                           static_cast<int16_t>((element->intensity * level) >> 8), rhw, 255);
            }
        }
    }

    DrawTrails();
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
}

void CCoronas::RenderReflections()
{
    const float wetness = CWeather::wetRoads;
    if (wetness == 0.0f) {
        // Forgets the measured heights on dry roads, so that they are measured anew when the roads
        // are next wet.
        for (CRegisteredCorona& corona : coronas)
            corona.groundKnown = 0;
        return;
    }
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSetRaster(RasterOf(textures[kReflectTexture]));
    CBillboards::StoreScreenDepthRange();
    const float nearClip = TheCamera.renderCamera ? kit::CameraGetNearClipPlane(TheCamera.renderCamera) : 0.9f;
    const float cameraZ = TheCamera.GetPosition().z;

    for (int i = 0; i < kMaxCoronas; ++i) {
        CRegisteredCorona& corona = coronas[i];
        if (corona.id == 0 || (corona.intensity == 0 && corona.targetIntensity == 0) || !corona.reflection)
            continue;
        // The downward cast is spread out: a known height is renewed every 16 frames, on a frame
        // that depends on the index. An unknown one is tried every frame, and a miss leaves the
        // last known height in use.
        if (!corona.groundKnown || (static_cast<uint32_t>(i) + CTimer::frameCounter) % 16 == 0) {
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            if (CWorld::CastDown(corona.position, -1000.0f, hit, entity, true, false, false, false, true, false,
                                 nullptr)) {
                corona.heightAboveGround = corona.position.z - hit.point.z;
                corona.groundKnown = 1;
            }
        }
        // No reflection for lights 20 units or more above the ground, nor when that ground is
        // higher than the camera.
        if (!corona.groundKnown || !(corona.heightAboveGround < 20.0f) ||
            corona.position.z - corona.heightAboveGround > cameraZ)
            continue;
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        // The mirror image lies as far below the ground as the light is above it: a light at 15
        // over ground at 10 is mirrored at 5.
        const CVector mirror(corona.position.x, corona.position.y, corona.position.z - 2.0f * corona.heightAboveGround);
        if (!CBillboards::ProjectToScreen(mirror, screen, wf, hf, true))
            continue;
        // A far clip of 40 gives a reach of 30. The reflection fades over the outer half of that,
        // so at depth 22.5 it is at 0.5.
        const float reach = std::min(0.75f * corona.farClip, 55.0f);
        if (!(screen.z < reach))
            continue;
        float fade = 1.0f;
        if (screen.z > 0.5f * reach)
            fade = std::clamp(1.0f - (screen.z - 0.5f * reach) / (0.5f * reach), 0.0f, 1.0f);
        fade *= wetness;
        // Falls off with height: at full fade, 230 on the ground and 115 at a height of 10.
        const int level = static_cast<int16_t>(230.0f * fade * (20.0f - corona.heightAboveGround) * 0.05f);
        const auto dim = [level](uint8_t c) { return static_cast<uint8_t>((c * level) >> 8); };
        // Narrowed and stretched upwards, like a light smeared on a wet road. The strength is
        // already in the colours, as the additive blend ignores alpha.
        CBillboards::AddSprite(screen.x, screen.y, screen.z, wf * corona.size * 0.75f, 2.0f * corona.size * hf,
                               dim(corona.red), dim(corona.green), dim(corona.blue), 255, 1.0f / nearClip, 255);
    }
    // The collected sprites must be drawn before the blend and depth states are put back below.
    CBillboards::FlushBuffer();
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
}
