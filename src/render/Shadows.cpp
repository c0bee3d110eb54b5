#include "render/Shadows.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/PointLights.h"
#include "render/TimeCycle.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/Entity.h"

CFrameShadow CShadows::frameShadows[kMaxFrameShadows];
uint16_t CShadows::frameShadowCount = 0;
CStaticShadow CShadows::staticShadows[kMaxStaticShadows];
kit::Texture* CShadows::pedTexture = nullptr;
kit::Texture* CShadows::carTexture = nullptr;
kit::Texture* CShadows::explosionTexture = nullptr;
kit::Texture* CShadows::poleTexture = nullptr;
kit::Texture* CShadows::bloodPoolTexture = nullptr;
CPermanentShadow CShadows::permanentShadows[kNumPermanentShadows];

namespace {

// A pole leaning further than this casts no shadow.
constexpr float kPoleUprightEnough = 0.5f;
constexpr uint32_t kPoleIdOffset = 51;
constexpr float kPoleShadowReach = 15.0f;
constexpr float kPoleDrawDistance = 40.0f;
// A static shadow kept briefly outlives its last store by this long.
constexpr uint32_t kBriefKeepMs = 5000;
// The vehicle whose player casts no shadow away from point lights.
constexpr int16_t kNoLightShadowModel = 131;

void Fill(CShadowGeometry& shadow, uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
          float frontY, float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green, uint8_t blue,
          float zDistance, float scale)
{
    shadow.type = type;
    shadow.texture = texture;
    shadow.position = position;
    shadow.frontX = frontX;
    shadow.frontY = frontY;
    shadow.sideX = sideX;
    shadow.sideY = sideY;
    shadow.intensity = intensity;
    shadow.red = red;
    shadow.green = green;
    shadow.blue = blue;
    shadow.zDistance = zDistance;
    shadow.scale = scale;
}

// The strength of a shadow at d from its light of reach r: full up to half the reach, then down
// to nothing at the reach.
int16_t StrengthAt(float d, float r, int32_t strength)
{
    if (d < 0.5f * r)
        return static_cast<int16_t>(strength);
    return static_cast<int16_t>((1.0f - (2.0f * d - r) / r) * static_cast<float>(strength));
}

void CastPedShadowFrom(const CPointLight& light, const CEntity& ped, int32_t strength)
{
    const CVector v = light.position - ped.matrix.GetPosition();
    const float d = v.Magnitude();
    if (d >= light.radius || d == 0.0f)
        return;
    float frontX, frontY, sideX, sideY, offsetX, offsetY;
    CShadows::CalcShadowAxes(v.x / d, v.y / d, v.z / d, frontX, frontY, sideX, sideY, offsetX, offsetY);
    const CVector& p = ped.matrix.GetPosition();
    CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::pedTexture, CVector(p.x + offsetX, p.y + offsetY, p.z),
                               frontX, frontY, sideX, sideY, StrengthAt(d, light.radius, strength), 0, 0, 0, 4.0f, 0,
                               1.0f);
}

void CastCarShadowFrom(const CPointLight& light, const CVehicle& vehicle, int32_t strength)
{
    const CModelInfo* model = vehicle.GetModelInfo();
    if (light.fogType != 0 || !model || !model->colModel)
        return;
    CVector v = light.position - vehicle.matrix.GetPosition();
    const float d = v.Magnitude();
    if (d >= light.radius || d == 0.0f)
        return;
    v = v * (1.0f / d);
    const CCollisionBox& box = model->colModel->boundingBox;
    const float half = 0.5f * (box.max.y - box.min.y);
    const float width = box.max.x - box.min.x;
    const CVector& forward = vehicle.matrix.GetForward();
    const CVector& right = vehicle.matrix.GetRight();
    const CVector centre = vehicle.matrix.GetPosition() - 1.2f * v - (half - box.max.y) * forward;
    const float sideSign = vehicle.matrix.GetUp().z > 0.0f ? 1.0f : -1.0f;
    CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, centre, half * forward.x, half * forward.y,
                               sideSign * 0.5f * width * right.x, sideSign * 0.5f * width * right.y,
                               StrengthAt(d, light.radius, 5 * strength / 8), 0, 0, 0, 4.5f, 0, 1.0f);
}

}  // namespace

// The textures come with the shadows' drawing.
void CShadows::Init()
{
    for (CStaticShadow& shadow : staticShadows)
        shadow = CStaticShadow();
    frameShadowCount = 0;
    ClearPermanentShadows();
}

void CShadows::Shutdown()
{
    Init();
}

void CShadows::StoreFrameShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                float frontY, float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green,
                                uint8_t blue, float zDistance, uint8_t flag, float scale)
{
    if (frameShadowCount >= kMaxFrameShadows)
        return;
    CFrameShadow& shadow = frameShadows[frameShadowCount++];
    Fill(shadow, type, texture, position, frontX, frontY, sideX, sideY, intensity, red, green, blue, zDistance, scale);
    shadow.flags = flag & 1;
}

void CShadows::AddPermanentShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                  float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                  uint8_t green, uint8_t blue, float zDistance, uint32_t lifeTime)
{
    for (CPermanentShadow& shadow : permanentShadows) {
        if (shadow.type != 0)
            continue;
        shadow.type = type;
        shadow.texture = texture;
        shadow.position = position;
        shadow.frontX = frontX;
        shadow.frontY = frontY;
        shadow.sideX = sideX;
        shadow.sideY = sideY;
        shadow.intensity = intensity;
        shadow.red = red;
        shadow.green = green;
        shadow.blue = blue;
        shadow.zDistance = zDistance;
        shadow.lifeTime = lifeTime;
        shadow.createdTime = CTimer::timeInMilliseconds;
        return;
    }
}

void CShadows::StoreStaticShadow(uint32_t id, uint8_t type, kit::Texture* texture, const CVector& position,
                                 float frontX, float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                 uint8_t green, uint8_t blue, float zDistance, float scale, float drawDistance,
                                 bool keepBriefly, float tolerance)
{
    const float dx = position.x - TheCamera.GetPosition().x;
    const float dy = position.y - TheCamera.GetPosition().y;
    const float d2 = dx * dx + dy * dy;
    if (d2 >= drawDistance * drawDistance)
        return;
    const float d = std::sqrt(d2);
    if (d >= 0.75f * drawDistance) {
        const float fade = 1.0f - (d - 0.75f * drawDistance) * 4.0f / drawDistance;
        intensity = static_cast<int16_t>(static_cast<float>(intensity) * fade);
        red = static_cast<uint8_t>(static_cast<float>(red) * fade);
        green = static_cast<uint8_t>(static_cast<float>(green) * fade);
        blue = static_cast<uint8_t>(static_cast<float>(blue) * fade);
    }
    CStaticShadow* record = nullptr;
    for (CStaticShadow& shadow : staticShadows) {
        if (shadow.id == id) {
            record = &shadow;
            break;
        }
    }
    (void)tolerance;  // how far it may move before it falls anew: with the shadows' drawing
    if (!record) {
        for (CStaticShadow& shadow : staticShadows) {
            if (shadow.id == 0) {
                record = &shadow;
                break;
            }
        }
    }
    if (!record || id == 0)
        return;
    Fill(*record, type, texture, position, frontX, frontY, sideX, sideY, intensity, red, green, blue, zDistance, scale);
    record->id = id;
    record->keepBriefly = keepBriefly ? 1 : 0;
    record->refreshed = 1;
    record->lastRefresh = CTimer::timeInMilliseconds;
}

void CShadows::StoreShadowForPole(CEntity* entity, float offsetX, float offsetY, float offsetZ, float length,
                                  float width, int32_t slot)
{
    const int32_t strength = CTimeCycle::shadowStrength;
    const CMatrix& m = entity->matrix;
    if (strength == 0 || m.GetUp().z < kPoleUprightEnough)
        return;
    const CVector sun = CTimeCycle::GetSunDirection();
    float frontX, frontY, sideX, sideY, offX, offY;
    CalcShadowAxes(sun.x, sun.y, sun.z, frontX, frontY, sideX, sideY, offX, offY);
    const CVector foot = m.GetPosition() + offsetX * m.GetRight() + offsetY * m.GetForward() +
                         CVector(0.0f, 0.0f, offsetZ) - 0.5f * length * CVector(sun.x, sun.y, 0.0f);
    const int16_t intensity =
        static_cast<int16_t>(2 * static_cast<int32_t>((m.GetUp().z - 0.5f) * static_cast<float>(strength) * 2.0f) / 3);
    // The owner's id is the entity's address, as every owner's is (its low 32 bits).
    const uint32_t id =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entity)) + kPoleIdOffset + static_cast<uint32_t>(slot);
    StoreStaticShadow(id, SHADOWTYPE_DARK, poleTexture, foot, -0.5f * length * sun.x, -0.5f * length * sun.y,
                      width * sideX, width * sideY, intensity, 0, 0, 0, kPoleShadowReach, 1.0f, kPoleDrawDistance,
                      false, 0.0f);
}

void CShadows::StoreShadowForTree(CEntity*)
{}

// A light straight above (no horizontal part) throws no shadow to any side.
void CShadows::CalcShadowAxes(float x, float y, float, float& frontX, float& frontY, float& sideX, float& sideY,
                              float& offsetX, float& offsetY)
{
    const float l = std::sqrt(x * x + y * y);
    if (l == 0.0f) {
        frontX = frontY = sideX = sideY = offsetX = offsetY = 0.0f;
        return;
    }
    frontX = -x * (1.0f + l) / l * 0.5f;
    frontY = -y * (1.0f + l) / l * 0.5f;
    sideX = -y / l * 0.5f;
    sideY = x / l * 0.5f;
    offsetX = -x * 0.5f;
    offsetY = -y * 0.5f;
}

void CShadows::CastPlayerShadowsFromPointLights()
{
    const int32_t strength = CTimeCycle::entityShadowStrength;
    const CPlayerPed* ped = GetPlayerPed();
    if (strength == 0 || !ped)
        return;
    const CVehicle* vehicle = GetPlayerVehicle();
    for (int32_t i = 0; i < CPointLights::numLights; i++) {
        const CPointLight& light = CPointLights::lights[i];
        if (!light.castsShadows || (light.red == 0.0f && light.green == 0.0f && light.blue == 0.0f))
            continue;
        if (!vehicle)
            CastPedShadowFrom(light, *ped, strength);
        else if (vehicle->modelIndex != kNoLightShadowModel)
            CastCarShadowFrom(light, *vehicle, strength);
    }
}

void CShadows::UpdateStaticShadows()
{
    for (CStaticShadow& shadow : staticShadows) {
        if (shadow.id != 0 && !shadow.refreshed &&
            !(shadow.keepBriefly && shadow.lastRefresh + kBriefKeepMs >= CTimer::timeInMilliseconds))
            shadow = CStaticShadow();
        shadow.refreshed = 0;
    }
}

void CShadows::UpdatePermanentShadows()
{}

void CShadows::ClearPermanentShadows()
{
    for (CPermanentShadow& shadow : permanentShadows)
        shadow.type = 0;
}

// The shadows' drawing is not built yet: nothing falls on the ground.
void CShadows::RenderStaticShadows()
{}

void CShadows::RenderFrameShadows()
{
    frameShadowCount = 0;
}
