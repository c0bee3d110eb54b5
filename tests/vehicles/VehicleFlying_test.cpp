// The flight models on a vehicle facing north with nothing turned, pad 0 scripted: each model's
// pushes on the move and turn speeds for given pedals, sticks, buttons, speeds and heights, against
// the forces worked out by hand; the lift held below the weight above 100 (model 0) and 50
// (model 1); the helicopter's self-righting, its level-flight clamps and its sink with no input.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/BoatWorld.h"

namespace {

class FlyingControlTest : public test::BoatWorld
{
public:
    // A vehicle of the box model (its rear end 3 behind), 1000 heavy, turn mass 2000, its centre
    // of mass at its position, facing north at the height.
    CVehicle* Flyer(float z, const CVector& speed, uint8_t status = STATUS_PLAYER)
    {
        CBoat* vehicle = LooseBoat();
        vehicle->matrix.SetTranslate(0.0f, 0.0f, z);
        vehicle->mass = 1000.0f;
        vehicle->turnMass = 2000.0f;
        vehicle->centreOfMass = CVector();
        vehicle->moveSpeed = speed;
        vehicle->turnSpeed = CVector();
        vehicle->status = status;
        return vehicle;
    }
    struct Buttons
    {
        int16_t accelerate = 0, brake = 0, steer = 0, upDown = 0;
        bool lookLeft = false, lookRight = false, horn = false;
    };
    static void Press(const Buttons& b)
    {
        CPadState& s = CPad::pads[0].NewState;
        s = CPadState();
        s.FaceButton3 = b.accelerate;
        s.FaceButton1 = b.brake;
        s.LeftStickX = b.steer;
        s.LeftStickY = b.upDown;
        s.LeftShoulder2 = b.lookLeft ? 255 : 0;
        s.RightShoulder2 = b.lookRight ? 255 : 0;
        s.LeftShoulder1 = b.horn ? 255 : 0;  // the horn in mode 1
    }
};

struct Case
{
    const char* what;
    int32_t kind;
    int32_t model;
    uint8_t status;
    float z;
    CVector speed;
    FlyingControlTest::Buttons pad;
    CVector move;  // after
    CVector turn;
};

void Expect(const CVehicle* vehicle, const Case& c)
{
    EXPECT_NEAR(vehicle->moveSpeed.x, c.move.x, 1e-6f);
    EXPECT_NEAR(vehicle->moveSpeed.y, c.move.y, 1e-6f);
    EXPECT_NEAR(vehicle->moveSpeed.z, c.move.z, 1e-6f);
    EXPECT_NEAR(vehicle->turnSpeed.x, c.turn.x, 1e-6f);
    EXPECT_NEAR(vehicle->turnSpeed.y, c.turn.y, 1e-6f);
    EXPECT_NEAR(vehicle->turnSpeed.z, c.turn.z, 1e-6f);
}

TEST_F(FlyingControlTest, EachFlightModelPushesByItsFormulas)
{
    using B = Buttons;
    const Case cases[] = {
        // Model 0: forward 1, K = 1; the lift 0.025 of the mass, held at 0.0072 above 100.
        {"car, low", 0, 740, STATUS_PLAYER, 90.0f, {0, 1, 0}, B{}, {0, 1, 0.025f}, {}},
        {"car, above 100", 0, 740, STATUS_PLAYER, 110.0f, {0, 1, 0}, B{}, {0, 1, 0.0072f}, {}},
        {"car, capped at 1.5", 0, 740, STATUS_PLAYER, 90.0f, {0, 2, 0}, B{}, {0, 1.5f * 2.0f / std::sqrt(4.0f + 0.16f), 1.5f * 0.4f / std::sqrt(4.16f)}, {}},
        {"car standing still", 0, 740, STATUS_PLAYER, 90.0f, {}, B{255, 0, 100, 100}, {}, {}},
        // Model 1: thrust (T - 3 fwd) x 0.003, lift (0.25 up + 0.02) fwd^2, held above 50.
        {"aircraft flying, low", 1, 740, STATUS_PLAYER, 40.0f, {0, 1, 0}, B{}, {0, 1 - 0.006f, 0.02f}, {}},
        {"aircraft flying, above 50", 1, 740, STATUS_PLAYER, 60.0f, {0, 1, 0}, B{}, {0, 1 - 0.006f, 0.0072f}, {}},
        {"aircraft, full brake in flight: no thrust", 1, 740, STATUS_PLAYER, 40.0f, {0, 0.5f, 0}, B{0, 255},
         {0, 0.5f - 0.0045f, 0.005f}, {}},
        {"aircraft rolling: no reverse thrust", 1, 740, STATUS_PLAYER, 40.0f, {0, 0.01f, 0}, B{0, 255},
         {0, 0.01f - 0.00009f, 0.000002f}, {}},
        {"aircraft, full throttle rolling", 1, 740, STATUS_PLAYER, 40.0f, {0, 0.01f, 0}, B{255},
         {0, 0.01f + 0.97f * 0.003f, 0.000002f}, {}},
        // Rudder -0.01 x 0.5 x 0.5 at the tail 3 behind: yaw -0.0075, damped by 0.9; ailerons
        // 0.005 of roll, damped through the push to 0.005 x 0.998 / 1.0125.
        {"aircraft steered right", 1, 740, STATUS_PLAYER, 40.0f, {0, 0.5f, 0}, B{0, 0, 64},
         {0, 0.5f - 0.0015f, 0.005f}, {0, 0.005f * 0.998f / 1.0125f, -0.0075f * 0.9f}},
        // Model 2: the move speed damped; the rotor 0.95 + 0.3 x (accelerate - 2 brake) / 255.
        {"helicopter, no input: sinks slowly", 2, 155, STATUS_PLAYER, 20.0f, {}, B{}, {0, 0, 0.008f * 0.95f}, {}},
        {"helicopter, full throttle", 2, 155, STATUS_PLAYER, 20.0f, {}, B{255}, {0, 0, 0.008f * 1.25f}, {}},
        {"helicopter falling", 2, 155, STATUS_PLAYER, 20.0f, {0, 0, -0.1f}, B{},
         {0, 0, -0.099f + 0.008f * (0.95f + 0.75f * 0.099f)}, {}},
        {"helicopter of the AI: only damped", 2, 155, STATUS_PHYSICS, 20.0f, {1, 1, 1}, B{255}, {0.99f, 0.99f, 0.99f}, {}},
        {"model 159 damped its own way", 2, 159, STATUS_PHYSICS, 20.0f, {1, 1, 1}, B{}, {0.995f, 0.995f, 0.99f}, {}},
        {"helicopter pitched by the stick", 2, 155, STATUS_PLAYER, 20.0f, {}, B{0, 0, 0, 64}, {0, 0, 0.0076f},
         {0.003f * 0.92f, 0, 0}},
        {"model 159 pitched", 2, 159, STATUS_PLAYER, 20.0f, {}, B{0, 0, 0, 64}, {0, 0, 0.0076f}, {0.003f * 0.81f, 0, 0}},
        {"helicopter rolled by look left", 2, 155, STATUS_PLAYER, 20.0f, {}, B{0, 0, 0, 0, true}, {0, 0, 0.0076f},
         {0, -0.006f * 0.92f, 0}},
        {"helicopter yawed by the stick", 2, 155, STATUS_PLAYER, 20.0f, {}, B{0, 0, 64}, {0, 0, 0.0076f},
         {0, 0, -0.0005f * 0.998f / (1.0f + 20.0f * 0.0005f * 0.0005f)}},
        // The horn levels against the speed: 10 x 0.495 forward, clamped to 1.3.
        {"helicopter levelling on the horn", 2, 155, STATUS_PLAYER, 20.0f, {0, 0.5f, 0}, B{0, 0, 64, 0, false, false, true},
         {0, 0.495f, 0.0076f}, {1.3f * 0.006f * 0.92f, 0, 0}},
        // No flight model 3.
        {"kind 3", 3, 740, STATUS_PLAYER, 20.0f, {0, 1, 0}, B{255}, {0, 1, 0}, {}},
        {"kind -1", -1, 740, STATUS_PLAYER, 20.0f, {0, 1, 0}, B{255}, {0, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!CModelInfoStore::GetModelInfo(c.model))
            BoxModel(c.model);
        CVehicle* vehicle = Flyer(c.z, c.speed, c.status);
        vehicle->modelIndex = static_cast<int16_t>(c.model);
        Press(c.pad);
        vehicle->ProcessFlyingControl(c.kind);
        Expect(vehicle, c);
    }
}

TEST_F(FlyingControlTest, TheHelicopterRightsItselfOnlyWhileNotUpsideDown)
{
    for (const bool upsideDown : {false, true}) {
        SCOPED_TRACE(upsideDown);
        CVehicle* heli = Flyer(20.0f, CVector());
        heli->modelIndex = 155;
        // Tilted 0.3 about its forward axis, or that and turned over.
        heli->matrix.SetRotateY(upsideDown ? 3.14159265f - 0.3f : 0.3f);
        heli->matrix.position = CVector(0.0f, 0.0f, 20.0f);
        Press(Buttons{});
        heli->ProcessFlyingControl(2);
        const CVector turnLocal(DotProduct(heli->turnSpeed, heli->matrix.GetRight()),
                                DotProduct(heli->turnSpeed, heli->matrix.GetForward()),
                                DotProduct(heli->turnSpeed, heli->matrix.GetUp()));
        if (upsideDown)
            EXPECT_NEAR(heli->turnSpeed.Magnitude(), 0.0f, 1e-7f);
        else
            EXPECT_GT(std::fabs(turnLocal.y), 1e-4f) << "rolled back toward level";
    }
}

}  // namespace
