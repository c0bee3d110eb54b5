/*
 * Keeps the scene's ambient, sun and extra directional lights, and the stored colours they are
 * tinted from. Create must run first with a world; until then the light pointers are null and the
 * setters do nothing to them. SetFromTimeCycle refreshes the stored colours, the tinting methods
 * write to the lights without altering those colours, and the restore methods copy them back.
 * Extra lights are handed out in slot order until all are taken, then compete by strength until
 * RemoveExtraDirectionals starts the count again.
 */
#include "render/SceneLights.h"

#include <algorithm>

#include "core/Vector.h"
#include "platform/kit/Frame.h"
#include "platform/kit/World.h"
#include "render/Coronas.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "world/CullZoneSet.h"

CSceneColour CSceneLights::sceneAmbient;
CSceneColour CSceneLights::brightAmbient;
CSceneColour CSceneLights::sceneDirectional;
kit::Light* CSceneLights::sAmbient = nullptr;
kit::Light* CSceneLights::sDirectional = nullptr;
kit::Light* CSceneLights::sExtra[kMaxExtraLights] = {};
float CSceneLights::sExtraStrength[kMaxExtraLights] = {};
int32_t CSceneLights::sExtraCount = 0;

namespace {

constexpr float kBrightAmbientScale = 1.3f;
constexpr int32_t kNormalBrightness = 256;
constexpr float kMarkerAmbient = 0.6f;

// A missing light is skipped, so the tinting methods can be called before Create or after Destroy.
void SetColour(kit::Light* light, const CSceneColour& colour)
{
    if (light)
        kit::LightSetColour(light, {colour.red, colour.green, colour.blue, 1.0f});
}

CSceneColour Scaled(const CSceneColour& colour, float scale)
{
    return {colour.red * scale, colour.green * scale, colour.blue * scale};
}

// Each channel times `scale`, at most 1.
CSceneColour Raised(const CSceneColour& colour, float scale)
{
    return {std::min(1.0f, colour.red * scale), std::min(1.0f, colour.green * scale),
            std::min(1.0f, colour.blue * scale)};
}

// Changes the one flag that makes the light act on atomics and keeps the others. The light stays
// in the world with its colour, so switching it on again needs no other setup.
void SetLightsAtomics(kit::Light* light, bool on)
{
    if (!light)
        return;
    const uint32_t flags = light->flags;
    kit::LightSetFlags(light, on ? flags | kit::LIGHT_LIGHTS_ATOMICS : flags & ~kit::LIGHT_LIGHTS_ATOMICS);
}

// A directional light of the colour and radius 2 on a frame of its own.
kit::Light* CreateDirectional(const kit::ColourF& colour)
{
    kit::Light* light = kit::LightCreate(kit::LIGHT_DIRECTIONAL);
    kit::LightSetColour(light, colour);
    kit::LightSetRadius(light, 2.0f);
    kit::LightSetFrame(light, kit::FrameCreate());
    return light;
}

// Takes the pointer by reference so that the caller's own copy becomes null and a second call does
// nothing. The frame is reached through the light, so it goes while the light still exists.
void DestroyWithFrame(kit::World* world, kit::Light*& light)
{
    if (!light)
        return;
    if (world)
        kit::WorldRemoveLight(world, light);
    kit::FrameDestroy(light->frame);
    kit::LightDestroy(light);
    light = nullptr;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------------

void CSceneLights::Create(kit::World* world)
{
    if (!world)
        return;
    sAmbient = kit::LightCreate(kit::LIGHT_AMBIENT);
    kit::LightSetColour(sAmbient, {0.25f, 0.25f, 0.2f, 1.0f});

    sDirectional = CreateDirectional({1.0f, 0.85f, 0.45f, 1.0f});
    // A starting direction only: SetFromTimeCycle replaces the whole orientation.
    kit::FrameRotate(sDirectional->frame, {1.0f, 1.0f, 0.0f}, 160.0f, kit::Combine::Precombine);
    kit::WorldAddLight(world, sAmbient);
    kit::WorldAddLight(world, sDirectional);

    for (int i = 0; i < kMaxExtraLights; ++i) {
        sExtra[i] = CreateDirectional({1.0f, 0.5f, 0.0f, 1.0f});
        // The extra lights sit in the world from the start but light nothing until
        // AddExtraDirectional switches them on.
        SetLightsAtomics(sExtra[i], false);
        kit::WorldAddLight(world, sExtra[i]);
        sExtraStrength[i] = 0.0f;
    }
    sExtraCount = 0;
}

void CSceneLights::Destroy(kit::World* world)
{
    // The ambient light was given no frame, so it is not passed to DestroyWithFrame.
    if (sAmbient) {
        if (world)
            kit::WorldRemoveLight(world, sAmbient);
        kit::LightDestroy(sAmbient);
        sAmbient = nullptr;
    }
    DestroyWithFrame(world, sDirectional);
    for (kit::Light*& light : sExtra)
        DestroyWithFrame(world, light);
    std::fill(std::begin(sExtraStrength), std::end(sExtraStrength), 0.0f);
    sExtraCount = 0;
    sceneAmbient = brightAmbient = sceneDirectional = CSceneColour();
}

// ---- per drawn frame ----------------------------------------------------------------------------

void CSceneLights::SetFromTimeCycle(int32_t brightness)
{
    const float glare = CCoronas::sunGlare;
    if (sAmbient) {
        sceneAmbient = {CTimeCycle::ambientRed * glare, CTimeCycle::ambientGreen * glare,
                        CTimeCycle::ambientBlue * glare};
        // The flash replaces the glare-dimmed ambient before the bright colour is derived, so both
        // become white. The directional colour is not affected.
        if (CWeather::lightningFlash && !CCullZoneSet::RainBlockedAtCamera())
            sceneAmbient = {1.0f, 1.0f, 1.0f};
        // An ambient channel of 0.5 gives 0.65, while 0.8 would give 1.04 and is held at 1.
        brightAmbient = Raised(sceneAmbient, kBrightAmbientScale);
        SetColour(sAmbient, sceneAmbient);
    }
    if (sDirectional) {
        sceneDirectional = {CTimeCycle::directionalRed * glare, CTimeCycle::directionalGreen * glare,
                            CTimeCycle::directionalBlue * glare};
        SetColour(sDirectional, sceneDirectional);
        // The light shines from the sun: its frame looks along -sun.
        const CVector& sun = CTimeCycle::GetSunDirection();
        // Builds axes at right angles to the sun's direction. A sun along (1, 0, 0) gives side (0,
        // 1, 0), right (0, 0, -1) and at (-1, 0, 0).
        CVector side = CrossProduct(CVector(0.0f, 0.0f, 1.0f), sun);
        side.Normalise();
        const CVector right = CrossProduct(side, sun);
        kit::Matrix orientation;
        orientation.right = {right.x, right.y, right.z};
        orientation.up = {side.x, side.y, side.z};
        orientation.at = {-sun.x, -sun.y, -sun.z};
        kit::FrameTransform(sDirectional->frame, orientation, kit::Combine::Replace);
    }
    // Runs after the lights are set, so only the stored colours rise; the lights show the raise
    // once a method such as RestoreColours copies them. At 384, e is 0.5: the scene ambient is
    // multiplied by 1.9 and the other two by 1.6, each channel capped at 1.
    if (brightness > kNormalBrightness) {
        const float e = static_cast<float>(brightness) / 256.0f - 1.0f;
        sceneAmbient = Raised(sceneAmbient, 1.0f + 1.8f * e);
        brightAmbient = Raised(brightAmbient, 1.0f + 1.2f * e);
        sceneDirectional = Raised(sceneDirectional, 1.0f + 1.2f * e);
    }
}

// ---- switching and tinting ----------------------------------------------------------------------

void CSceneLights::DirectionalOff()
{
    SetLightsAtomics(sDirectional, false);
}

void CSceneLights::DirectionalOn()
{
    SetLightsAtomics(sDirectional, true);
}

void CSceneLights::SetAmbientScene()
{
    SetColour(sAmbient, sceneAmbient);
}

void CSceneLights::SetAmbientBright()
{
    SetColour(sAmbient, brightAmbient);
}

void CSceneLights::SetAmbientColour(float red, float green, float blue)
{
    SetColour(sAmbient, {red, green, blue});
}

// Leaves the stored colours alone, so RestoreAmbientAndDirectional can undo both changes.
void CSceneLights::SetFlatGrey(float level)
{
    SetColour(sAmbient, {level, level, level});
    DirectionalOff();
}

void CSceneLights::RestoreAmbientAndDirectional()
{
    SetAmbientScene();
    DirectionalOn();
}

// Starts from the stored colours each time, so repeated calls do not compound. The directional
// light's on or off state is not touched, and RestoreColours undoes the scaling.
void CSceneLights::ScaleByLightLevel(float level)
{
    SetColour(sAmbient, Scaled(sceneAmbient, level));
    SetColour(sDirectional, Scaled(sceneDirectional, level));
}

void CSceneLights::RestoreColours()
{
    SetColour(sAmbient, sceneAmbient);
    SetColour(sDirectional, sceneDirectional);
}

void CSceneLights::SetMarkerLighting(float blend)
{
    SetColour(sAmbient, {kMarkerAmbient, kMarkerAmbient, kMarkerAmbient});
    // Moves a channel by a share of its distance to 1: 0.6 with a blend of 0.25 gives 0.7.
    const auto towardWhite = [blend](float channel) { return channel + (1.0f - channel) * blend; };
    SetColour(sDirectional, {towardWhite(sceneDirectional.red), towardWhite(sceneDirectional.green),
                             towardWhite(sceneDirectional.blue)});
}

// ---- extra directional lights -------------------------------------------------------------------

void CSceneLights::AddExtraDirectional(float directionX, float directionY, float directionZ, float red, float green,
                                       float blue)
{
    // The strength is kept as the float it is: whole numbers would make every light below full
    // strength 0, and a weaker light could then never give way to a stronger one.
    const float strength = std::max({red, green, blue});
    int slot = -1;
    // While slots remain, the count is also the index of the next unused one.
    if (sExtraCount < kMaxExtraLights) {
        slot = sExtraCount;
    } else {
        for (int i = 0; i < kMaxExtraLights; ++i) {
            // Both comparisons are strict, so an equally strong light is not displaced and the
            // lowest slot wins a tie. With strengths 0.9, 0.4, 0.7 and 0.4, a new 0.5 takes slot
            // 1, and a new 0.4 takes none.
            if (sExtraStrength[i] < strength && (slot < 0 || sExtraStrength[i] < sExtraStrength[slot]))
                slot = i;
        }
    }
    // Covers both a light too weak to displace another and a slot whose light has not been
    // created; neither changes the count.
    if (slot < 0 || !sExtra[slot])
        return;
    kit::Light* light = sExtra[slot];
    kit::LightSetColour(light, {red, green, blue, 1.0f});
    kit::Matrix* matrix = kit::FrameGetMatrix(light->frame);
    matrix->at = {-directionX, -directionY, -directionZ};
    // The matrix was written in place through its pointer, so the frame has to be told of the
    // change.
    kit::FrameUpdateObjects(light->frame);
    SetLightsAtomics(light, true);
    sExtraStrength[slot] = strength;
    // Replacing a light in a full set must not push the count past the number of slots.
    sExtraCount = std::min(sExtraCount + 1, kMaxExtraLights);
}

void CSceneLights::RemoveExtraDirectionals()
{
    for (kit::Light* light : sExtra)
        SetLightsAtomics(light, false);
    // The strengths can stay as they are: they are compared only when the count is full, and by
    // then each slot has been given a new one.
    sExtraCount = 0;
}

// Checks the index against the array and not against the count, so a light that is switched off
// can be returned, and null also comes back before Create.
kit::Light* CSceneLights::GetExtraLight(int index)
{
    return index >= 0 && index < kMaxExtraLights ? sExtra[index] : nullptr;
}
