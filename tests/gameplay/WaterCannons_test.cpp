// The water cannons: three jets shared by their owners, the head running on and the jet freed,
// the points' flight, the peds knocked over and put out, the player's and a driver's turret, and
// the ribbons drawn on the null device (without their texture: tests/gameplay/WeaponEffects_test.cpp). In the small world of CombatWorld.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/CombatWorld.h"
#include "gameplay/WaterCannons.h"
#include "platform/kit/null/NullDevice.h"

namespace {

class WaterCannonsTest : public test::CombatWorld
{
protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        if (HasFatalFailure())
            return;
        CTimer::timeStep = 1.0f;
        CTimer::frameCounter = 0;
        CWaterCannons::Init();
        mCannonsStarted = true;
    }

    void TearDown() override
    {
        if (mCannonsStarted)
            CWaterCannons::Shutdown();
        CombatWorld::TearDown();
    }

    static int32_t UsedPoints(const CWaterCannon& jet)
    {
        int32_t count = 0;
        for (uint8_t used : jet.used)
            count += used;
        return count;
    }
    static const CWaterCannon* JetOf(int32_t ownerId)
    {
        for (const CWaterCannon& jet : CWaterCannons::jets)
            if (jet.ownerId == ownerId)
                return &jet;
        return nullptr;
    }
    // A frame of the game: the jets run on, then the owner (if any) adds its point.
    static void Frame(int32_t ownerId, uint32_t ms = 50)
    {
        NextFrame(ms);
        CWaterCannons::Update();
        if (ownerId != 0)
            CWaterCannons::AddJetPoint(ownerId, CVector(0.0f, 5.0f, 1.0f), CVector(0.0f, 0.2f, 0.1f));
    }
    static CCar* Cannon(const CVector& at, uint8_t status)
    {
        CCar* car = Car(at);
        car->status = status;
        return car;
    }

    bool mCannonsStarted = false;
};

TEST_F(WaterCannonsTest, ThreeJetsServeThreeOwnersAndAFourthShowsNoWater)
{
    for (int32_t owner = 1; owner <= 4; owner++)
        CWaterCannons::AddJetPoint(owner, CVector(float(owner), 0.0f, 0.0f), CVector(0.0f, 1.0f, 0.0f));
    for (int32_t owner = 1; owner <= 3; owner++) {
        const CWaterCannon* jet = JetOf(owner);
        ASSERT_NE(jet, nullptr) << owner;
        EXPECT_EQ(UsedPoints(*jet), 1);
        EXPECT_EQ(jet->points[0].x, float(owner));
    }
    EXPECT_EQ(JetOf(4), nullptr);
    // An owner's next point goes to its own jet, at its head.
    CWaterCannons::AddJetPoint(2, CVector(7.0f, 0.0f, 0.0f), CVector());
    EXPECT_EQ(JetOf(2)->points[0].x, 7.0f);
    EXPECT_EQ(UsedPoints(*JetOf(2)), 1);
    // Owner 0 names no vehicle: it takes no jet.
    CWaterCannons::Init();
    CWaterCannons::AddJetPoint(0, CVector(), CVector());
    EXPECT_EQ(JetOf(0)->used[0], 0);
}

TEST_F(WaterCannonsTest, TheHeadRunsOnAfter150MsAndAJetIsFreedWithin16FramesOfItsOwnerStopping)
{
    CWaterCannons::AddJetPoint(9, CVector(0.0f, 5.0f, 1.0f), CVector(0.0f, 0.2f, 0.1f));
    const CWaterCannon& jet = *JetOf(9);
    // Within the first 150 ms the head stays: each new point takes the place of the last.
    Frame(9, 50);
    Frame(9, 50);
    Frame(9, 50);
    EXPECT_EQ(jet.head, 0);
    EXPECT_EQ(UsedPoints(jet), 1);
    // Then it runs on every frame, and the ring holds at most 16 points.
    for (int i = 0; i < 40; i++)
        Frame(9, 50);
    EXPECT_EQ(UsedPoints(jet), CWaterCannon::kNumPoints);
    // The owner stops: the jet runs out and is free again.
    int frames = 0;
    while (jet.ownerId != 0 && frames < 40) {
        Frame(0);
        frames++;
    }
    EXPECT_EQ(jet.ownerId, 0);
    EXPECT_LE(frames, 16);
    EXPECT_GE(frames, 15);
}

TEST_F(WaterCannonsTest, PointsFlyUnderGravityAndOneOfThemPutsOutAFireWithinThree)
{
    CWaterCannons::AddJetPoint(3, CVector(0.0f, 5.0f, 1.0f), CVector(0.0f, 0.5f, 0.0f));
    CTimer::timeStep = 2.0f;
    CTimer::frameCounter = 1;  // no push this frame
    CWaterCannons::Update();
    const CWaterCannon& jet = *JetOf(3);
    EXPECT_FLOAT_EQ(jet.velocities[0].z, -0.018f);
    EXPECT_FLOAT_EQ(jet.points[0].y, 6.0f);
    EXPECT_FLOAT_EQ(jet.points[0].z, 1.0f - 0.036f);

    // Every point of the ring in one place beside a fire: the random probe always finds one.
    CFires::StartFire(0.0f, 8.0f, 1.0f, 0.8f, 1);
    CFires::StartFire(0.0f, 12.0f, 1.0f, 0.8f, 1);  // out of reach
    for (int32_t i = 0; i < CWaterCannon::kNumPoints; i++) {
        CWaterCannons::jets[0].points[i] = CVector(0.0f, 6.0f, 1.0f);
        CWaterCannons::jets[0].velocities[i] = CVector();
        CWaterCannons::jets[0].used[i] = 1;
    }
    CTimer::timeStep = 0.0f;
    CWaterCannons::Update();
    EXPECT_EQ(CFires::fires[0].burning, 0);
    EXPECT_EQ(CFires::fires[1].burning, 1);
}

TEST_F(WaterCannonsTest, APedInsideTheJetFallsAndItsFireGoesOutAndOneOutsideStands)
{
    CPed* wet = Ped(CVector(0.0f, 6.0f, 1.0f));
    CPed* dry = Ped(CVector(3.0f, 4.0f, 0.0f));  // inside the jet's box, more than 2.24 from every point
    ASSERT_NE(CFires::StartFireOnEntity(wet, nullptr, 0.8f, 1), nullptr);
    wet->SetPedFlag(PEDFLAG_A0);
    dry->SetPedFlag(PEDFLAG_A0);
    wet->moveSpeed = CVector(0.1f, 0.0f, 0.0f);
    CWaterCannons::AddJetPoint(5, CVector(0.0f, 4.0f, 0.0f), CVector(0.0f, 0.4f, 0.0f));
    CWaterCannon& jet = CWaterCannons::jets[0];
    jet.head = 1;
    jet.SetPoint(CVector(1.5f, 6.5f, 1.5f), CVector(1.0f, 0.4f, 0.0f));
    jet.head = 2;
    jet.SetPoint(CVector(0.5f, 6.0f, 1.0f), CVector(0.0f, 2.0f, 0.0f));  // nearer, later in order
    jet.head = 3;
    jet.SetPoint(CVector(3.0f, 9.0f, 2.0f), CVector());
    CTimer::timeStep = 1.0f;

    jet.PushHitEntities();

    EXPECT_EQ(wet->m_nPedState, PED_FALL);
    EXPECT_FALSE(wet->IsStanding());
    EXPECT_EQ(wet->m_pFire, nullptr);
    EXPECT_EQ(Burning(), 0);
    // The first point within reach in ring order (slot 1) carries the ped.
    EXPECT_FLOAT_EQ(wet->moveSpeed.x, (0.1f + 0.6f * 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(wet->moveSpeed.y, (0.0f + 0.6f * 0.4f) * 0.5f);
    EXPECT_GT(wet->moveSpeed.z, 0.0f);
    EXPECT_NE(dry->m_nPedState, PED_FALL);
    EXPECT_TRUE(dry->IsStanding());
}

TEST_F(WaterCannonsTest, ThePlayerAimsOnlyWhileFireIsHeldAndThePitchStopsAt005And03)
{
    CCar* car = Cannon(CVector(0.0f, 0.0f, 0.0f), STATUS_PLAYER);
    const int32_t owner = CWaterCannons::OwnerIdOf(*car);
    ASSERT_NE(owner, 0);
    CPad& pad = CPad::pads[0];
    pad.NewState.RightStickY = 127;
    CWaterCannons::AimFromVehicle(car);
    EXPECT_EQ(JetOf(owner), nullptr) << "no water without the fire button";
    EXPECT_FLOAT_EQ(car->m_fCannonPitch, 0.05f);

    pad.NewState.FaceButton4 = 255;
    for (int i = 0; i < 40; i++)
        CWaterCannons::AimFromVehicle(car);
    EXPECT_FLOAT_EQ(car->m_fCannonPitch, 0.3f);
    const CWaterCannon* jet = JetOf(owner);
    ASSERT_NE(jet, nullptr);
    // From the nozzle above the cab, forward and up at the pitch (a little more up for the player).
    EXPECT_FLOAT_EQ(jet->points[0].y, 1.5f);
    EXPECT_FLOAT_EQ(jet->points[0].z, 1.9f);
    EXPECT_NEAR(jet->velocities[0].y, std::cos(0.3f), 1e-5f);
    EXPECT_GE(jet->velocities[0].z, std::sin(0.3f) - 1e-5f);
    EXPECT_LE(jet->velocities[0].z, std::sin(0.3f) + 0.015f + 1e-5f);

    pad.NewState.RightStickY = -128;
    pad.NewState.RightStickX = 100;
    for (int i = 0; i < 40; i++)
        CWaterCannons::AimFromVehicle(car);
    EXPECT_FLOAT_EQ(car->m_fCannonPitch, 0.05f);
    EXPECT_NEAR(car->m_fCannonHeading, 40 * 0.00025f * 100.0f, 1e-5f);
}

TEST_F(WaterCannonsTest, ADriverSpraysOnlyAtAFire10To35AwayAndStaysDryOneSecondInFour)
{
    CCar* car = Cannon(CVector(0.0f, 0.0f, 0.0f), STATUS_PHYSICS);
    const int32_t owner = CWaterCannons::OwnerIdOf(*car);
    CFires::StartFire(0.0f, 5.0f, 0.0f, 0.8f, 1);
    CFires::StartFire(0.0f, -40.0f, 0.0f, 0.8f, 1);
    SetTime(4096 * 3 + 1024);
    CWaterCannons::AimFromVehicle(car);
    EXPECT_EQ(JetOf(owner), nullptr) << "no fire within 10 to 35";
    EXPECT_EQ(car->m_fCannonHeading, 0.0f);

    // A fire 20 to the right: the turret turns to it at 0.01 a unit of time step.
    CFires::StartFire(20.0f, 0.0f, 0.0f, 0.8f, 1);
    CWaterCannons::AimFromVehicle(car);
    EXPECT_FLOAT_EQ(car->m_fCannonHeading, 0.01f);
    for (int i = 0; i < 200; i++)
        CWaterCannons::AimFromVehicle(car);
    EXPECT_NEAR(car->m_fCannonHeading, 3.14159265f / 2.0f, 1e-4f);

    // Across four seconds the first is dry; the pitch sweeps 0 to 0.4.
    for (uint32_t t = 0; t < 4096; t += 128) {
        SetTime(4096 * 5 + t);
        CWaterCannons::Init();
        CWaterCannons::AimFromVehicle(car);
        const bool wet = JetOf(owner) != nullptr;
        EXPECT_EQ(wet, t >= 1024) << t;
        EXPECT_NEAR(car->m_fCannonPitch, 0.2f * std::sin(float(t) * 6.28f / 4096.0f) + 0.2f, 1e-5f) << t;
        if (wet) {
            const CWaterCannon& jet = *JetOf(owner);
            EXPECT_FLOAT_EQ(jet.points[0].z, 2.2f);
            EXPECT_GT(jet.velocities[0].x, 0.9f) << "towards the fire";
        }
    }

    // Parked, a cannon car does nothing.
    car->status = STATUS_ABANDONED;
    CWaterCannons::Init();
    SetTime(4096 * 6 + 2048);
    CWaterCannons::AimFromVehicle(car);
    EXPECT_EQ(JetOf(owner), nullptr);
}

TEST_F(WaterCannonsTest, AJetOfSixteenPointsDrawsFifteenQuadsThatWidenAndFadeFromTheHead)
{
    CWaterCannons::AddJetPoint(4, CVector(), CVector());
    CWaterCannon& jet = CWaterCannons::jets[0];
    for (int32_t i = 0; i < CWaterCannon::kNumPoints; i++) {
        jet.head = static_cast<int16_t>(i);
        jet.SetPoint(CVector(-4.0f + 0.5f * float(i), 10.0f, 0.0f), CVector());
    }
    kit::ClearNullDeviceDraws();
    CWaterCannons::Render();

    const kit::NullDeviceLog& log = kit::GetNullDeviceLog();
    ASSERT_EQ(log.draws.size(), size_t(CWaterCannon::kNumSegments));
    for (int32_t k = 0; k < CWaterCannon::kNumSegments; k++) {
        SCOPED_TRACE(k);
        const kit::NullDrawRecord& draw = log.draws[k];
        EXPECT_FALSE(draw.screenSpace);
        EXPECT_EQ(draw.vertexCount, 4);
        EXPECT_EQ(draw.indexCount, 6);
        EXPECT_TRUE(draw.textured);
        EXPECT_EQ(draw.states.values[int(kit::RenderState::ZWriteEnable)], 0u);
        EXPECT_EQ(draw.states.values[int(kit::RenderState::VertexAlphaEnable)], 1u);
        ASSERT_EQ(draw.positions.size(), 6u);
        // Indices 0, 1, 2, 1, 3, 2: the first two around the newer point, the others the older.
        const float newerX = -4.0f + 0.5f * float(15 - k);
        EXPECT_FLOAT_EQ(draw.positions[0].x, newerX);
        EXPECT_FLOAT_EQ(draw.positions[2].x, newerX - 0.5f);
        const float width = draw.positions[0].z - draw.positions[1].z;
        EXPECT_NEAR(std::fabs(width), 2.0f * 0.05f * (float(k * k * k) / 300.0f + 1.0f), 1e-5f);
        const float fade = float(k) * 0.0625f;
        const uint32_t level = static_cast<uint32_t>((1.0f - fade * fade) * 255.0f);
        EXPECT_EQ(draw.colours[0], kit::PackColour(level, level, level, level));
    }
    // Set before and put back after, in that order.
    std::vector<std::pair<kit::RenderState, uint32_t>> sets;
    for (const kit::NullRenderStateSet& set : log.renderStateSets)
        if (set.state == kit::RenderState::ZWriteEnable || set.state == kit::RenderState::VertexAlphaEnable)
            sets.push_back({set.state, set.value});
    const std::vector<std::pair<kit::RenderState, uint32_t>> expected = {
        {kit::RenderState::ZWriteEnable, 0},
        {kit::RenderState::VertexAlphaEnable, 1},
        {kit::RenderState::VertexAlphaEnable, 0},
        {kit::RenderState::ZWriteEnable, 1}};
    EXPECT_EQ(sets, expected);

    // A ring with a gap draws only the segments between two points.
    jet.used[10] = 0;
    kit::ClearNullDeviceDraws();
    CWaterCannons::Render();
    EXPECT_EQ(kit::GetNullDeviceLog().draws.size(), size_t(CWaterCannon::kNumSegments - 2));
}

}  // namespace
