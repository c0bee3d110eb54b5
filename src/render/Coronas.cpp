#include "render/Coronas.h"

#include <algorithm>

#include "camera/Camera.h"
#include "core/Timer.h"

float CCoronas::sunGlare = 1.0f;
CRegisteredCorona CCoronas::coronas[kMaxCoronas];
kit::Texture* CCoronas::textures[kNumTextures] = {};

namespace {

// Intensity a corona gains or loses per time step.
constexpr float kFadeStep = 15.0f;

}  // namespace

// The textures come with the coronas' drawing.
void CCoronas::Init()
{
    for (CRegisteredCorona& corona : coronas)
        corona = CRegisteredCorona();
}

void CCoronas::Shutdown()
{
    Init();
}

void CCoronas::RegisterWithTexture(uint32_t id, uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity,
                                   const CVector& position, float size, float farClip, kit::Texture* texture,
                                   uint8_t flareType, uint8_t reflection, uint8_t lineOfSight, uint8_t trail,
                                   float angle)
{
    const float dx = position.x - TheCamera.GetPosition().x;
    const float dy = position.y - TheCamera.GetPosition().y;
    if (farClip * farClip < dx * dx + dy * dy)
        return;
    CRegisteredCorona* record = nullptr;
    for (CRegisteredCorona& corona : coronas) {
        if (corona.id == id) {
            record = &corona;
            break;
        }
    }
    if (!record) {
        if (intensity == 0)
            return;
        for (CRegisteredCorona& corona : coronas) {
            if (corona.id == 0) {
                record = &corona;
                break;
            }
        }
        if (!record || id == 0)
            return;
        record->intensity = 0;
        record->flags = CORONA_OFF_SCREEN | CORONA_CREATED;
    } else if (record->intensity == 0 && intensity == 0) {
        *record = CRegisteredCorona();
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
    record->registered = 1;
    record->farClip = farClip;
    record->texture = texture;
    record->flareType = flareType;
    record->reflection = reflection;
    record->flags = static_cast<uint8_t>((record->flags & ~(CORONA_LINE_OF_SIGHT | CORONA_TRAIL)) |
                                         (lineOfSight ? CORONA_LINE_OF_SIGHT : 0) | (trail ? CORONA_TRAIL : 0));
}

void CCoronas::RegisterSun()
{}

// What hides a corona (buildings in the way, the screen's edges) comes with the drawing; until
// then a corona fades toward its target only once it has been on screen.
void CCoronas::Update()
{
    const float step = kFadeStep * CTimer::timeStep;
    for (CRegisteredCorona& corona : coronas) {
        if (corona.id == 0)
            continue;
        if (!corona.registered)
            corona.targetIntensity = 0;
        float intensity = corona.intensity;
        if (corona.flags & CORONA_OFF_SCREEN)
            intensity = std::max(intensity - step, 0.0f);
        else if (intensity < corona.targetIntensity)
            intensity = std::min(intensity + step, float(corona.targetIntensity));
        else
            intensity = std::max(intensity - step, float(corona.targetIntensity));
        corona.intensity = static_cast<uint8_t>(intensity);
        if (corona.intensity == 0 && !(corona.flags & CORONA_CREATED)) {
            corona = CRegisteredCorona();
            continue;
        }
        corona.flags &= static_cast<uint8_t>(~CORONA_CREATED);
        corona.registered = 0;
    }
}

void CCoronas::RenderReflections()
{}

void CCoronas::Render()
{}
