// Point lights: which are kept for the frame and how their colour fades with the distance from
// the camera, the light level and the extra directional lights they give a point, and the haze.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/kit/World.h"
#include "render/EffectsWorldFixture.h"
#include "render/PointLights.h"
#include "render/SceneLights.h"

namespace {

class PointLightsTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld();
        if (HasFatalFailure())
            return;
        CPointLights::numLights = 0;  // as every game frame starts
        mWorld = kit::WorldCreate({-100, -100, -100}, {100, 100, 100});
        CSceneLights::Create(mWorld);
    }

    void TearDown() override
    {
        if (mWorld) {
            CSceneLights::Destroy(mWorld);
            kit::WorldDestroy(mWorld);
        }
        EffectsWorldFixture::TearDown();
    }

    static void Add(uint8_t type, const CVector& at, float radius, const CVector& direction = CVector(),
                    uint8_t fog = POINTLIGHT_FOG_NONE)
    {
        CPointLights::Add(type, at.x, at.y, at.z, direction.x, direction.y, direction.z, radius, 1.0f, 0.8f, 0.6f, fog,
                          false);
    }

    static const kit::ColourF& ExtraColour(int index) { return CSceneLights::GetExtraLight(index)->colour; }

    kit::World* mWorld = nullptr;
};

TEST_F(PointLightsTest, LightsAreKeptWithin22UnitsOfTheCameraFadingFrom16AndAHalf)
{
    PlaceCamera(CVector(100, 100, 0));
    const struct
    {
        CVector offset;
        bool kept;
        float red;
    } cases[] = {
        {{10, 0, 0}, true, 1.0f},
        {{0, 16.4f, 0}, true, 1.0f},
        {{0, 0, 19.25f}, true, 0.5f},
        {{13.6f, 13.6f, 0}, true, 1.0f - (19.2333f / 22.0f - 0.75f) * 4.0f},
        {{0, -22.0f, 0}, false, 0.0f},
        {{21.0f, 0, 8.0f}, false, 0.0f},  // 22.47 away
        {{-21.9f, 0, 0}, true, 1.0f - (21.9f / 22.0f - 0.75f) * 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset.y);
        CPointLights::numLights = 0;
        Add(POINTLIGHT_POINT, CVector(100, 100, 0) + c.offset, 5.0f);
        ASSERT_EQ(CPointLights::numLights, c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_NEAR(CPointLights::lights[0].red, c.red, 1e-3f);
            EXPECT_NEAR(CPointLights::lights[0].green, 0.8f * c.red, 1e-3f);
        }
    }
    CPointLights::numLights = 0;
    for (int i = 0; i < CPointLights::kMaxLights + 1; ++i)
        Add(POINTLIGHT_POINT, CVector(100 + float(i) * 0.1f, 100, 0), 5.0f);
    EXPECT_EQ(CPointLights::numLights, CPointLights::kMaxLights);
    EXPECT_FLOAT_EQ(CPointLights::lights[CPointLights::kMaxLights - 1].position.x, 103.1f);
}

TEST_F(PointLightsTest, DarknessLowersTheLightLevelToNothingAtItsCentre)
{
    const CVector point(0, 10, 0);
    Add(POINTLIGHT_DARKNESS, point, 4.0f);
    EXPECT_EQ(CPointLights::GetLightLevel(point), 0.0f);
    EXPECT_FLOAT_EQ(CPointLights::GetLightLevel(point + CVector(2, 0, 0)), 0.5f);
    EXPECT_FLOAT_EQ(CPointLights::GetLightLevel(point + CVector(0, 0, 5)), 1.0f);  // out of reach
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);
}

TEST_F(PointLightsTest, APointLightLightsAPedInFullToHalfItsReachThenLess)
{
    const CVector ped(0, 10, 0);
    Add(POINTLIGHT_POINT, ped + CVector(2, 0, 0), 10.0f);      // within half its reach
    Add(POINTLIGHT_POINT, ped + CVector(0, -7.5f, 0), 10.0f);  // 3/4 of its reach: half
    Add(POINTLIGHT_POINT, ped + CVector(0, 0, 11), 10.0f);     // out of reach
    Add(POINTLIGHT_EFFECT, ped + CVector(1, 0, 0), 10.0f);     // lights no entity
    EXPECT_EQ(CPointLights::GetLightLevel(ped), 1.0f);
    ASSERT_EQ(CSceneLights::GetExtraLightCount(), 2);
    EXPECT_FLOAT_EQ(ExtraColour(0).red, 1.0f);
    EXPECT_FLOAT_EQ(ExtraColour(0).green, 0.8f);
    EXPECT_NEAR(ExtraColour(1).red, 0.5f, 1e-5f);
    // The extra light shines from the light toward the ped.
    const kit::Matrix* matrix = kit::FrameGetMatrix(CSceneLights::GetExtraLight(0)->frame);
    EXPECT_FLOAT_EQ(matrix->at.x, -1.0f);
    CPointLights::RemoveExtraLights();
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);
}

TEST_F(PointLightsTest, ABeamLightsAPedItPointsAtAndNotOneBehindIt)
{
    const CVector ped(0, 10, 0);
    // A headlight 2 units ahead of the ped, pointing at it: full from half its reach inwards.
    Add(POINTLIGHT_BEAM, ped + CVector(0, 2, 0), 10.0f, CVector(0, -1, 0));
    EXPECT_EQ(CPointLights::GetLightLevel(ped), 1.0f);
    ASSERT_EQ(CSceneLights::GetExtraLightCount(), 1);
    EXPECT_FLOAT_EQ(ExtraColour(0).red, 1.0f);
    CPointLights::RemoveExtraLights();

    CPointLights::numLights = 0;
    Add(POINTLIGHT_BEAM, ped + CVector(0, 2, 0), 10.0f, CVector(0, 1, 0));  // pointing away
    CPointLights::GetLightLevel(ped);
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);

    // From 60 degrees off its axis on it gives nothing: (cos 70 - 0.5) x 2 is below 0.
    CPointLights::numLights = 0;
    Add(POINTLIGHT_BEAM, ped + CVector(2.0f * std::sin(1.2217305f), 2.0f * std::cos(1.2217305f), 0), 10.0f,
        CVector(0, -1, 0));
    CPointLights::GetLightLevel(ped);
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);
}

}  // namespace
