// A ped before and while it is drawn, on the null device: the seated peds drawn only with flag C2
// and within 25 times the camera's draw-distance factor (the any-seat passenger, whose seat step
// clears C2, never); the blood of a severed limb by the part it spurts from, none for a lost limb
// the ped has no body part for; rain splashing on the arms and head of an upright ped near the
// camera only while the player stands still.
#include <gtest/gtest.h>

#include <vector>

#include "core/Timer.h"
#include "peds/PedCarWorld.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "render/Weather.h"

namespace {

using test::carworld::gLinks;

constexpr int32_t kParticleBlood = 6;
constexpr int32_t kParticleRainSplash = 31;

struct CameraSeen
{
    CVector position;
    float drawFactor = 1.0f;
    float clearanceAbove = 20.0f;
    static CameraSeen& Get()
    {
        static CameraSeen seen;
        return seen;
    }
};

class PedRenderTest : public test::PedCarWorld
{
protected:
    void SetUp() override
    {
        PedCarWorld::SetUp();
        if (HasFatalFailure())
            return;
        CParticle::Initialise();
        CWeather::Shutdown();  // dry
        CameraSeen::Get() = CameraSeen();
        CPedLinks links = CPed::GetLinks();
        links.getCameraPosition = [] { return CameraSeen::Get().position; };
        links.getCameraDrawDistanceFactor = [] { return CameraSeen::Get().drawFactor; };
        links.getCameraClearanceAbove = [] { return CameraSeen::Get().clearanceAbove; };
        CPed::SetLinks(links);
    }
    void TearDown() override
    {
        for (CPed* ped : mSeated) {
            if (CVehicle* vehicle = ped->m_pVehicle) {
                if (vehicle->m_pDriver == ped)
                    vehicle->m_pDriver = nullptr;
                else
                    vehicle->RemovePassenger(ped);
            }
            ped->m_bInVehicle = 0;
        }
        CWeather::Shutdown();
        CParticle::Shutdown();
        PedCarWorld::TearDown();
    }

    // Whether the ped's drawing reached its clump's atomics (counted by their render callback).
    static int& AtomicsRendered()
    {
        static int count = 0;
        return count;
    }
    static bool Drawn(CPed* ped)
    {
        auto* clump = static_cast<kit::Clump*>(ped->renderObject);
        for (kit::Atomic* atomic : clump->atomics) {
            kit::AtomicSetRenderCallback(atomic, [](kit::Atomic* a) {
                AtomicsRendered()++;
                return a;
            });
        }
        AtomicsRendered() = 0;
        ped->Draw();
        return AtomicsRendered() > 0;
    }

    static std::vector<CParticle*> Live(int32_t type)
    {
        std::vector<CParticle*> live;
        for (CParticle* p = CParticle::FirstOfType(type); p; p = p->next)
            live.push_back(p);
        return live;
    }

    std::vector<CPed*> mSeated;
};

TEST_F(PedRenderTest, ASeatedPedIsDrawnOnlyWithFlagC2AndWithinTwentyFiveTimesTheDrawFactor)
{
    struct Case
    {
        const char* what;
        float distance;
        float factor;
        int32_t state;
        bool c2;
        bool drawn;
    };
    const Case cases[] = {
        {"at the wheel 20 away", 20.0f, 1.0f, PED_DRIVING, true, true},
        {"at the wheel 30 away", 30.0f, 1.0f, PED_DRIVING, true, false},
        {"at the wheel 25 away", 25.0f, 1.0f, PED_DRIVING, true, true},
        {"30 away with a factor of 1.25", 30.0f, 1.25f, PED_DRIVING, true, true},
        {"20 away without C2", 20.0f, 1.0f, PED_DRIVING, false, false},
        {"getting out, 30 away without C2", 30.0f, 1.0f, PED_EXIT_VEHICLE, false, true},
        {"pulled out, 30 away without C2", 30.0f, 1.0f, PED_PULLED_OUT, false, true},
    };
    CCar* car = MakeCar(CVector(0.0f, 0.0f, 1.0f));
    CPed* ped = SeatAtWheel(Civilian(CVector(0.0f, 0.0f, 1.0f)), car);
    mSeated.push_back(ped);
    ASSERT_NE(ped->renderObject, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraSeen::Get().position = ped->matrix.GetPosition() + CVector(0.0f, -c.distance, 0.0f);
        CameraSeen::Get().drawFactor = c.factor;
        ped->m_nPedState = static_cast<ePedState>(c.state);
        if (c.c2)
            ped->SetPedFlag(PEDFLAG_C2);
        else
            ped->ClearPedFlag(PEDFLAG_C2);
        EXPECT_EQ(Drawn(ped), c.drawn);
    }

    // On foot, far away and without C2, the ped is drawn as any entity is.
    car->m_pDriver = nullptr;
    ped->m_bInVehicle = 0;
    ped->m_nPedState = PED_IDLE;
    ped->ClearPedFlag(PEDFLAG_C2);
    CameraSeen::Get().position = CVector(0.0f, -200.0f, 1.0f);
    EXPECT_TRUE(Drawn(ped));
}

TEST_F(PedRenderTest, APassengerOfAnAnySeatVehicleIsNeverDrawnWhileSeated)
{
    CCar* car = MakeCar(CVector(0.0f, 0.0f, 1.0f));
    car->m_bPassengersAnySeat = true;
    CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    ped->WarpIntoVehicle(car);
    mSeated.push_back(ped);
    ASSERT_TRUE(ped->m_bInVehicle);
    ASSERT_EQ(car->m_apPassengers[0], ped);
    CameraSeen::Get().position = CVector(0.0f, -2.0f, 1.0f);  // right beside it
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_C2));
    EXPECT_FALSE(Drawn(ped));

    // The same passenger of an ordinary car is drawn.
    CCar* other = MakeCar(CVector(10.0f, 0.0f, 1.0f));
    CPed* second = Civilian(CVector(10.0f, 0.0f, 1.0f));
    second->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    second->WarpIntoVehicle(other);
    mSeated.push_back(second);
    CameraSeen::Get().position = CVector(10.0f, -2.0f, 1.0f);
    EXPECT_TRUE(Drawn(second));
}

TEST_F(PedRenderTest, ASeveredLimbSpurtsFourDropsByItsPartInTheSpurtingHalfOfEightFrames)
{
    CPed* ped = Civilian(CVector(3.0f, 4.0f, 1.0f), 0.5f);
    ped->SetPedFlag(PEDFLAG_C5);
    ped->SetPedFlag(PEDFLAG_D4);
    const CVector right = ped->matrix.GetRight();
    const CVector forward = ped->matrix.GetForward();
    const CVector up = ped->matrix.GetUp();
    struct Case
    {
        int32_t part;
        CVector velocity;
    };
    const Case cases[] = {
        {PED_BODY_HEAD, 0.1f * up},
        {PED_BODY_UPPER_ARM_L, -0.04f * right + 0.04f * up},
        {PED_BODY_UPPER_ARM_R, 0.04f * right + 0.04f * up},
        {PED_BODY_UPPER_LEG_L, 0.05f * forward + 0.04f * up},
        {PED_BODY_UPPER_LEG_R, 0.05f * forward + 0.04f * up},
        {PED_BODY_MID, CVector()},
    };
    CTimer::frameCounter = 12;  // & 7 is 4
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part);
        CParticle::RemoveAllOfType(kParticleBlood);
        ped->m_nLostLimb = static_cast<int8_t>(c.part);
        ped->PrepareDraw();
        const std::vector<CParticle*> blood = Live(kParticleBlood);
        ASSERT_EQ(blood.size(), 4u);
        const kit::V3d at = GetFrameWorldMatrix(ped->m_apBodyParts[c.part]->frame).pos;
        for (const CParticle* drop : blood) {
            EXPECT_NEAR(drop->velocity.x, c.velocity.x, 1e-5f);
            EXPECT_NEAR(drop->velocity.y, c.velocity.y, 1e-5f);
            EXPECT_NEAR(drop->velocity.z, c.velocity.z, 1e-5f);
        }
        EXPECT_NEAR(blood[0]->position.x, at.x, 0.5f);
        EXPECT_NEAR(blood[0]->position.y, at.y, 0.5f);
    }

    // None in the other half of the eight frames, without either flag, or from a lost limb the
    // ped has no body part for.
    struct Quiet
    {
        const char* what;
        uint32_t frame;
        bool c5, d4;
        int limb;
    };
    const Quiet quiet[] = {
        {"frame & 7 is 3", 11, true, true, PED_BODY_HEAD},
        {"frame & 7 is 0", 16, true, true, PED_BODY_HEAD},
        {"no C5", 12, false, true, PED_BODY_HEAD},
        {"no D4", 12, true, false, PED_BODY_HEAD},
        {"no lost limb", 12, true, true, -1},
        {"limb 12, past the body parts", 12, true, true, PED_BODY_PART_COUNT},
        {"limb 100", 12, true, true, 100},
        {"limb -5", 12, true, true, -5},
    };
    for (const Quiet& q : quiet) {
        SCOPED_TRACE(q.what);
        CParticle::RemoveAllOfType(kParticleBlood);
        CTimer::frameCounter = q.frame;
        q.c5 ? ped->SetPedFlag(PEDFLAG_C5) : ped->ClearPedFlag(PEDFLAG_C5);
        q.d4 ? ped->SetPedFlag(PEDFLAG_D4) : ped->ClearPedFlag(PEDFLAG_D4);
        ped->m_nLostLimb = static_cast<int8_t>(q.limb);
        ped->PrepareDraw();
        EXPECT_TRUE(Live(kParticleBlood).empty());
    }
}

TEST_F(PedRenderTest, RainSplashesOnTheArmsAndHeadOfAnUprightPedNearTheCameraWhileThePlayerStandsStill)
{
    CPlayerPed* player = Player(CVector(0.0f, 0.0f, 1.0f));
    CPed* ped = Civilian(CVector(5.0f, 5.0f, 1.0f));
    CameraSeen::Get().position = CVector(5.0f, -5.0f, 3.0f);
    CWeather::rain = 0.5f;
    // The fixture's idle pose holds the head 0.2 above the ped's position: up to a standing
    // ped's height (the clips are not stepped here).
    kit::Matrix& head = *kit::FrameGetMatrix(ped->m_apBodyParts[PED_BODY_HEAD]->frame);
    const float headZ = head.pos.z;
    head.pos.z += 1.0f;
    ASSERT_TRUE(ped->IsHeadHigherThan(0.3f));
    const CColModel* hit = static_cast<const CPedModelInfo*>(ped->GetModelInfo())->hitColModel;
    ASSERT_NE(hit, nullptr);
    std::vector<CVector> wet;  // the spheres of pieces 2, 3 and 6, raised by 0.7 of their radius
    for (int32_t i = 0; i < hit->numSpheres; i++) {
        const CCollisionSphere& sphere = hit->spheres[i];
        if (sphere.piece == 2 || sphere.piece == 3 || sphere.piece == 6)
            wet.push_back(ped->matrix * sphere.centre + CVector(0.0f, 0.0f, 0.7f * sphere.radius));
    }
    ASSERT_EQ(wet.size(), 3u);

    ped->PrepareDraw();
    std::vector<CParticle*> splashes = Live(kParticleRainSplash);
    ASSERT_EQ(splashes.size(), wet.size());
    for (const CParticle* splash : splashes) {
        bool onASphere = false;
        for (const CVector& at : wet) {
            onASphere |= std::abs(splash->position.x - at.x) <= 0.15f && std::abs(splash->position.y - at.y) <= 0.15f &&
                         std::abs(splash->position.z - at.z) < 1e-4f;
        }
        EXPECT_TRUE(onASphere) << splash->position.x << ", " << splash->position.y << ", " << splash->position.z;
        EXPECT_EQ(splash->velocity.MagnitudeSqr(), 0.0f);
    }

    // None of them while the player moves, or in light rain, under a roof, far from the camera, or
    // on a ped that is not upright.
    struct Dry
    {
        const char* what;
        CVector playerSpeed;
        float rain;
        float clearance;
        CVector camera;
        int32_t state;
    };
    const CVector near(5.0f, -5.0f, 3.0f);
    const Dry dry[] = {
        {"the player walks along x", CVector(0.06f, 0.0f, 0.0f), 0.5f, 20.0f, near, PED_IDLE},
        {"the player walks along -y", CVector(0.0f, -0.06f, 0.0f), 0.5f, 20.0f, near, PED_IDLE},
        {"rain of 0.3", CVector(), 0.3f, 20.0f, near, PED_IDLE},
        {"a roof 15 above the camera", CVector(), 0.5f, 15.0f, near, PED_IDLE},
        {"the camera 25 away", CVector(), 0.5f, 20.0f, CVector(5.0f, -20.0f, 1.0f), PED_IDLE},
        {"fist fighting", CVector(), 0.5f, 20.0f, near, PED_FIST_FIGHT},
        {"falling", CVector(), 0.5f, 20.0f, near, PED_FALL},
        {"dead", CVector(), 0.5f, 20.0f, near, PED_DEAD},
    };
    for (const Dry& d : dry) {
        SCOPED_TRACE(d.what);
        CParticle::RemoveAllOfType(kParticleRainSplash);
        player->moveSpeed = d.playerSpeed;
        CWeather::rain = d.rain;
        CameraSeen::Get().clearanceAbove = d.clearance;
        CameraSeen::Get().position = d.camera;
        ped->m_nPedState = static_cast<ePedState>(d.state);
        ped->PrepareDraw();
        EXPECT_TRUE(Live(kParticleRainSplash).empty());
    }

    // Nor with its head at 0.2 above its position (lying, or bent over).
    CParticle::RemoveAllOfType(kParticleRainSplash);
    head.pos.z = headZ;
    ped->PrepareDraw();
    EXPECT_TRUE(Live(kParticleRainSplash).empty()) << "the head low";
    head.pos.z = headZ + 1.0f;

    // A standing player's slight sway still lets it splash; a tired ped catching its breath does not.
    CParticle::RemoveAllOfType(kParticleRainSplash);
    player->moveSpeed = CVector(0.05f, -0.05f, 0.3f);
    CWeather::rain = 0.5f;
    CameraSeen::Get() = CameraSeen();
    CameraSeen::Get().position = near;
    ped->m_nPedState = PED_IDLE;
    ped->PrepareDraw();
    EXPECT_EQ(Live(kParticleRainSplash).size(), wet.size());
    CParticle::RemoveAllOfType(kParticleRainSplash);
    Play(ped, CLIP_IDLE_TIRED);
    ped->PrepareDraw();
    EXPECT_TRUE(Live(kParticleRainSplash).empty());
}

}  // namespace
