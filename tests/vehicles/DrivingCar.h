// A car to drive in the tests of the pad control and the suspension: a vehicle model of its own
// handling record whose box collision model gets the car's four suspension lines, moved to the
// wheels' corners, on ground that grips with 1.0; the pads at rest (vibration allowed), the timer at a step of 1.0, and the
// vehicles' audio events and mouse-steering setting caught by the test's own links.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Frame.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/PhysicsFixture.h"

namespace test {

class DrivingCar : public PhysicsWorld
{
protected:
    static constexpr int32_t kCarModel = 700;
    static constexpr int32_t kHandlingIndex = 7;
    static constexpr float kWheelScale = 0.8f;
    // The suspension lines: from 0.3 above each wheel corner down 0.9 (0.5 of travel and half
    // the wheel).
    static constexpr float kLineTop = 0.3f;
    static constexpr float kLineBottom = -0.6f;

    struct AudioEvent
    {
        int32_t event;
        float parameter;
    };
    static std::vector<AudioEvent>& Events()
    {
        static std::vector<AudioEvent> events;
        return events;
    }
    static bool& MouseSteering()
    {
        static bool on = false;
        return on;
    }

    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        CTraffic::Init();
        CHandlingTable::Init();
        CCar::Init();
        CPad::ResetAll();
        ResetCheats();
        Events().clear();
        MouseSteering() = false;
        CVehicleLinks vehicles;
        vehicles.queueAudioEvent = [](int32_t, int32_t event, float parameter) {
            Events().push_back({event, parameter});
        };
        vehicles.isMouseSteeringOn = [] { return MouseSteering(); };
        CVehicle::SetLinks(vehicles);
        CPadLinks pads;
        pads.mayVibrate = [] { return true; };
        CPad::SetLinks(pads);
        CTimer::timeStep = 1.0f;
        LoadAdhesion(1.0f);
        SeedRandomNumber(kRandomStartSeed);

        handling = CHandlingTable::GetEntry(kHandlingIndex);
        handling->m_fSuspensionUpperLimit = 0.3f;
        handling->m_fSuspensionLowerLimit = -0.2f;
        handling->m_fSuspensionForceLevel = 1.0f;
        handling->m_fSuspensionDamping = 0.1f;
        handling->m_fSuspensionBias = 0.5f;
        handling->m_fMass = 1500.0f;
        handling->m_fTurnMass = 4000.0f;
        handling->m_vecDimensions = CVector(2.0f, 4.5f, 1.5f);
        handling->m_fTractionMultiplier = 2.0f;
        handling->m_fTractionLoss = 0.8f;
        handling->m_fTractionBias = 0.5f;
        handling->m_fColumn18 = 0.5f;  // the brake bias
        handling->m_fBrakeDeceleration = 0.004f;
        handling->m_fSteeringLock = 30.0f;
        CTransmission& gearbox = handling->m_transmission;
        gearbox.m_nDriveType = '4';
        gearbox.m_nNumberOfGears = 4;
        gearbox.m_fMaxVelocity = 1.0f;
        gearbox.m_fMaxReverseVelocity = -0.2f;
        gearbox.m_fEngineAcceleration = 0.01f;
        gearbox.SetupGearRatios();
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
        model->handlingId = kHandlingIndex;
        model->wheelScale = kWheelScale;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);
        // Other models of the same record and box.
        for (int32_t id : {113, 116, 122, 126, 135}) {
            CVehicleModelInfo* other = CModelInfoStore::AddVehicleModel(id);
            other->handlingId = kHandlingIndex;
            other->wheelScale = kWheelScale;
            auto* box = new CColModel();
            box->boundingBox = col->boundingBox;
            box->boundingSphere = col->boundingSphere;
            other->SetColModel(box, true);
        }
    }

    void TearDown() override
    {
        for (CCar* car : mCars) {
            for (kit::Frame*& frame : car->m_apComponentFrames)
                frame = nullptr;
            delete car;
        }
        for (kit::Frame* frame : mFrames)
            kit::FrameDestroy(frame);
        gPlayers[0].Clear();
        ResetCheats();
        CPad::SetLinks(CPadLinks{});
        CPad::ResetAll();
        CHandlingTable::Init();
        CTraffic::Init();
        CCar::Shutdown();
        PhysicsWorld::TearDown();
    }

    // A car of the model in the status, level at the origin, its suspension lines at the wheel
    // corners (+-1 across, +-1.5 along).
    CCar* Make(int32_t model = kCarModel, uint8_t status = STATUS_PLAYER)
    {
        auto* car = new CCar(model, VEHICLE_CREATION_MISSION);
        mCars.push_back(car);
        car->status = status;
        CColModel* col = car->GetModelInfo()->colModel;
        for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
            const float x = wheel == CARWHEEL_FRONT_LEFT || wheel == CARWHEEL_REAR_LEFT ? -1.0f : 1.0f;
            const float y = wheel == CARWHEEL_FRONT_LEFT || wheel == CARWHEEL_FRONT_RIGHT ? 1.5f : -1.5f;
            col->lines[wheel].Set(CVector(x, y, kLineTop), CVector(x, y, kLineBottom));
        }
        return car;
    }

    // Wheel `wheel` touches the ground at the share of its line (0 top .. 1 none), on the surface.
    static void Touch(CCar* car, int32_t wheel, float ratio, uint8_t surface = 0)
    {
        const CCollisionLine& line = car->GetModelInfo()->colModel->lines[wheel];
        const CVector local = line.p0 + ratio * (line.p1 - line.p0);
        car->m_afSuspensionRatio[wheel] = ratio;
        car->m_aWheelContacts[wheel].point = car->matrix.position + Multiply3x3(car->matrix, local);
        car->m_aWheelContacts[wheel].normal = CVector(0.0f, 0.0f, 1.0f);
        car->m_aWheelContacts[wheel].surfaceB = surface;
    }
    static void TouchAll(CCar* car, float ratio, uint8_t surface = 0)
    {
        for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++)
            Touch(car, wheel, ratio, surface);
    }

    // A loose kit frame at the point as the car's component.
    kit::Frame* Frame(CCar* car, int32_t component, const CVector& at)
    {
        kit::Frame* frame = kit::FrameCreate();
        kit::FrameGetMatrix(frame)->pos = kit::V3d{at.x, at.y, at.z};
        kit::FrameUpdateObjects(frame);
        car->m_apComponentFrames[component] = frame;
        mFrames.push_back(frame);
        return frame;
    }

    // Pad 0's buttons and stick for its next update (mode 0): the throttle as -1..1, the stick
    // -128..127, the horn, the handbrake.
    static void PadFrame(float throttle, int16_t stick = 0, bool horn = false, bool handbrake = false)
    {
        CPad& pad = CPad::pads[0];
        pad.KeyboardSource.FaceButton3 = throttle > 0.0f ? int16_t(255 * throttle) : 0;
        pad.KeyboardSource.FaceButton1 = throttle < 0.0f ? int16_t(-255 * throttle) : 0;
        pad.KeyboardSource.LeftStickX = stick;
        pad.KeyboardSource.LeftStickPress = horn ? 255 : 0;
        pad.KeyboardSource.RightShoulder1 = handbrake ? 255 : 0;
        pad.UpdatePad();
    }

    CHandlingEntry* handling = nullptr;
    std::vector<CCar*> mCars;
    std::vector<kit::Frame*> mFrames;
};

}  // namespace test
