// Drawing a car: the wheel frames turned, steered and raised where the suspension holds them, the
// special models' turret, propeller and rudder, the broken doors swinging, the body's colours;
// and what the wheels throw up from the surface they roll on.
#include <cmath>

#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "render/Weather.h"
#include "vehicles/Car.h"

namespace {

constexpr int32_t kModelTank = 122;
constexpr int32_t kModelThreeWheeler = 126;
constexpr uint8_t kWheelBurst = 1;
constexpr uint8_t kDoorMissing = 3;
constexpr float kPi = 3.1415927f;
constexpr float kBurstWobble = 0.3f;
constexpr float kPropellerIdle = 0.2326f;
constexpr float kPropellerDriven = 0.4831f;
constexpr float kPropellerTurn = 6.28f;

constexpr int32_t kParticleGroundDust = 2;
constexpr int32_t kParticleRainSpray = 32;

float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// The frame's local matrix: turned by the angles (about x, then z), scaled, its x and y kept and
// its height set.
void SetWheelFrame(kit::Frame* frame, float ax, float az, float scale, float z)
{
    if (!frame)
        return;
    CMatrix local(kit::FrameGetMatrix(frame), false);
    const CVector at = local.position;
    local.SetRotate(ax, 0.0f, az);
    local.right *= scale;
    local.forward *= scale;
    local.up *= scale;
    local.position = CVector(at.x, at.y, z);
    local.UpdateRwMatrix();
    kit::FrameUpdateObjects(frame);
}

// The frame's local matrix turned about one axis by the angle (radians), its position kept.
void TurnFrame(kit::Frame* frame, const kit::V3d& axis, float angle)
{
    if (!frame)
        return;
    kit::Matrix& local = *kit::FrameGetMatrix(frame);
    const kit::V3d at = local.pos;
    kit::MatrixRotate(local, axis, angle * 180.0f / kPi, kit::Combine::Replace);
    local.pos = at;
    kit::FrameUpdateObjects(frame);
}

// A visible atomic of the frame is drawn on its own.
bool RenderAtomic(kit::FrameObject* object, void*)
{
    if (object->type == kit::ObjectType::Atomic) {
        auto* atomic = static_cast<kit::Atomic*>(object);
        if (kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER)
            kit::AtomicRender(atomic);
    }
    return true;
}

}  // namespace

void CCar::Draw()
{
    CModelInfo* info = GetModelInfo();
    auto* model = info && info->kind == MODEL_KIND_VEHICLE ? static_cast<CVehicleModelInfo*>(info) : nullptr;
    const float scale = model ? model->wheelScale : 1.0f;
    const float steer = m_fSteerAngle;
    const bool wheelsOnly = CheatToggleFlags.bodilessVehicles != 0;

    // 1. The tank's turret.
    if (modelIndex == kModelTank)
        TurnFrame(m_apComponentFrames[CAR_BONNET], kit::V3d{0.0f, 0.0f, 1.0f}, m_fCannonHeading);

    // 2. Wheels on the ground turn with the road under them.
    const CVector steered = Multiply3x3(matrix, CVector(-std::sin(steer), std::cos(steer), 0.0f));
    for (int32_t i = 0; i < kWheels; i++) {
        if (!(m_afWheelContactTimer[i] > 0.0f))
            continue;
        const CVector& forward =
            i == CARWHEEL_FRONT_LEFT || i == CARWHEEL_FRONT_RIGHT ? steered : matrix.GetForward();
        const CVector speed = GetSpeedAtPoint(m_aWheelContacts[i].point - matrix.position);
        m_afWheelSpeed[i] =
            GetWheelRotationStep(static_cast<eWheelState>(m_aWheelState[i]), forward, speed, 0.5f * scale);
        m_afWheelRotation[i] += m_afWheelSpeed[i];
    }

    // 3. The wheel frames; a burst tyre wobbles as it turns.
    auto wobble = [&](int32_t wheel, float angle) {
        return m_damageState.GetWheelStatus(wheel) == kWheelBurst ? kBurstWobble * std::sin(angle) : 0.0f;
    };
    auto place = [&](int32_t component, int32_t wheel, float ax, float az) {
        kit::Frame* frame = m_apComponentFrames[component];
        SetWheelFrame(frame, ax, az, scale, m_afWheelPosZ[wheel]);
        if (frame && wheelsOnly) {
            flags.isBeingDrawn = true;
            kit::FrameForAllObjects(frame, RenderAtomic, nullptr);
            flags.isBeingDrawn = false;
        }
    };
    const float rearRight = m_afWheelRotation[CARWHEEL_REAR_RIGHT];
    const float rearLeft = -m_afWheelRotation[CARWHEEL_REAR_LEFT];
    place(CAR_WHEEL_RB, CARWHEEL_REAR_RIGHT, rearRight, wobble(CARWHEEL_REAR_RIGHT, rearRight));
    place(CAR_WHEEL_LB, CARWHEEL_REAR_LEFT, rearLeft, kPi + wobble(CARWHEEL_REAR_LEFT, rearLeft));
    if (m_apComponentFrames[CAR_WHEEL_RM])
        place(CAR_WHEEL_RM, CARWHEEL_REAR_RIGHT, rearRight, wobble(CARWHEEL_REAR_RIGHT, rearRight));
    if (m_apComponentFrames[CAR_WHEEL_LM])
        place(CAR_WHEEL_LM, CARWHEEL_REAR_LEFT, rearLeft, kPi + wobble(CARWHEEL_REAR_LEFT, rearLeft));

    const float frontRight = m_afWheelRotation[CARWHEEL_FRONT_RIGHT];
    const float frontLeft = -m_afWheelRotation[CARWHEEL_FRONT_LEFT];
    switch (modelIndex) {
    case kModelThreeWheeler:
        // One steered front wheel, a propeller on the windscreen frame and a rudder at the boot.
        place(CAR_WHEEL_RF, CARWHEEL_FRONT_RIGHT, frontRight, steer + wobble(CARWHEEL_FRONT_RIGHT, frontRight));
        m_fPropellerAngle += m_fGasPedal == 0.0f ? kPropellerIdle : kPropellerDriven;
        if (m_fPropellerAngle > kPropellerTurn)
            m_fPropellerAngle -= kPropellerTurn;
        TurnFrame(m_apComponentFrames[CAR_WINDSCREEN], kit::V3d{0.0f, 1.0f, 0.0f}, m_fPropellerAngle);
        if (m_damageState.GetDoorStatus(CARDOOR_BOOT) != kDoorMissing)
            TurnFrame(m_apComponentFrames[CAR_BOOT], kit::V3d{0.0f, 0.0f, 1.0f}, -steer);
        ProcessSwingingDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT);
        ProcessSwingingDoor(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT);
        break;
    case kModelTank:
        // Tracks: the front wheels never steer.
        place(CAR_WHEEL_RF, CARWHEEL_FRONT_RIGHT, frontRight, 0.0f);
        place(CAR_WHEEL_LF, CARWHEEL_FRONT_LEFT, frontLeft, kPi);
        break;
    default:
        place(CAR_WHEEL_RF, CARWHEEL_FRONT_RIGHT, frontRight, steer + wobble(CARWHEEL_FRONT_RIGHT, frontRight));
        place(CAR_WHEEL_LF, CARWHEEL_FRONT_LEFT, frontLeft, kPi + steer + wobble(CARWHEEL_FRONT_LEFT, frontLeft));
        ProcessSwingingDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT);
        ProcessSwingingDoor(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT);
        ProcessSwingingDoor(CAR_DOOR_LR, CARDOOR_REAR_LEFT);
        ProcessSwingingDoor(CAR_DOOR_RR, CARDOOR_REAR_RIGHT);
        ProcessSwingingDoor(CAR_BONNET, CARDOOR_BONNET);
        ProcessSwingingDoor(CAR_BOOT, CARDOOR_BOOT);
        if (model)
            model->ApplyColours(m_nPrimaryColour, m_nSecondaryColour);
        break;
    }

    // 4. The body, unless only the wheels are to be seen.
    if (!wheelsOnly)
        CEntity::Draw();
}

bool CCar::AddWheelSurfaceEffects(const CCollisionPoint& contact, bool enabled)
{
    if (!enabled)
        return false;
    auto dust = [&](float largest, const CRGBA& colour) {
        for (int n = 0; n < 4; n++) {
            const CVector velocity(-0.05f * moveSpeed.x, -0.05f * moveSpeed.y, RandomIn(0.03f, 0.06f));
            CParticle::Emit(kParticleGroundDust, contact.point, velocity, nullptr, RandomIn(0.02f, largest), colour);
        }
    };
    switch (contact.surfaceB) {
    case 2:
        dust(0.10f, CRGBA(8, 24, 8, 255));
        return false;
    case 3:
        dust(0.06f, CRGBA(64, 64, 64, 255));
        return true;
    case 4:
        dust(0.06f, CRGBA(64, 32, 16, 255));
        return false;
    default:
        if (!(CWeather::rain > 0.01f))
            return true;
        if (CTimer::frameCounter & 1) {
            CParticle::Emit(kParticleRainSpray, contact.point + CVector(0.0f, 0.0f, 0.25f), CVector(0.0f, 0.0f, 1.0f),
                            nullptr, RandomIn(0.1f, 0.5f), CRGBA(48, 48, 64, 0));
        }
        return false;
    }
}
