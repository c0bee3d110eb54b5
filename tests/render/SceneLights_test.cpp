// The scene lights: the six kit lights made and destroyed with the render world, the colours taken
// from the time cycle (sun glare, lightning, display brightness), the sun's direction on the
// directional light, the switching and tinting operations and the four extra lights. On OpenGL: a
// white box lit by the scene lights at noon and at midnight, and after the flat grey.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Material.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/World.h"
#include "platform/os/Files.h"
#include "render/Coronas.h"
#include "render/SceneLights.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "support/KitFixture.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"
#include "support/TimeCycleScope.h"
#include "world/CullZoneSet.h"

namespace {

// A null light fails the assertion and leaves this helper before the colour is read; the calling
// test carries on. The float comparisons allow a few units in the last place, so products such as
// 0.4 x 0.5 may be compared with plain decimals.
void ExpectColour(const kit::Light* light, float red, float green, float blue)
{
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->colour.red, red);
    EXPECT_FLOAT_EQ(light->colour.green, green);
    EXPECT_FLOAT_EQ(light->colour.blue, blue);
}

void ExpectColour(const CSceneColour& colour, float red, float green, float blue)
{
    EXPECT_FLOAT_EQ(colour.red, red);
    EXPECT_FLOAT_EQ(colour.green, green);
    EXPECT_FLOAT_EQ(colour.blue, blue);
}

// Reads the atomics bit alone. A light can fail this test and still carry LIGHT_LIGHTS_WORLD, and
// its colour and direction play no part.
bool LightsAtomics(const kit::Light* light)
{
    return (light->flags & kit::LIGHT_LIGHTS_ATOMICS) != 0;
}

// A time-cycle table whose every hour of every weather gives the same ambient and directional
// colours (each 0..255).
test::TimeCycleFile FlatTable(int ambient, int directional)
{
    // Columns 0 to 2 of a line take the ambient colour and 3 to 5 the directional one; the other
    // columns keep what TimeCycleFile starts with. With all hours and weathers alike, a test's
    // expected colour is simply the value over 255: 102 gives 0.4.
    test::TimeCycleFile file;
    for (auto& weather : file.lines) {
        for (auto& line : weather) {
            line[0] = line[1] = line[2] = static_cast<float>(ambient);
            line[3] = line[4] = line[5] = static_cast<float>(directional);
        }
    }
    return file;
}

class SceneLightsTest : public test::KitTest
{
protected:
    // The order matters: the kit must run before a world can be made, and the world must exist
    // before Create can add the lights to it.
    void SetUp() override
    {
        KitTest::SetUp();
        mWorld = kit::WorldCreate({-100, -100, -100}, {100, 100, 100});
        CSceneLights::Create(mWorld);
    }
    // Takes things down in the reverse order of SetUp. Destroy also runs after a test that has
    // already destroyed the lights itself, so it has to accept being called with none left. The
    // world must hold no lights by the time it is destroyed.
    void TearDown() override
    {
        CSceneLights::Destroy(mWorld);
        EXPECT_TRUE(mWorld->lights.empty());
        kit::WorldDestroy(mWorld);
        KitTest::TearDown();
    }

    kit::World* mWorld = nullptr;
};

TEST_F(SceneLightsTest, SixLightsJoinTheWorldAndLeaveItWithTheirFrames)
{
    // Asserted rather than expected, because the checks below index the list up to element 5.
    ASSERT_EQ(mWorld->lights.size(), 6u);
    kit::Light* ambient = CSceneLights::GetAmbientLight();
    kit::Light* sun = CSceneLights::GetDirectionalLight();
    // The order in the world's list is part of what is checked: ambient first, directional second,
    // then the extra lights.
    EXPECT_EQ(mWorld->lights[0], ambient);
    EXPECT_EQ(mWorld->lights[1], sun);
    EXPECT_EQ(ambient->kind, kit::LIGHT_AMBIENT);
    ExpectColour(ambient, 0.25f, 0.25f, 0.2f);
    EXPECT_EQ(sun->kind, kit::LIGHT_DIRECTIONAL);
    ExpectColour(sun, 1.0f, 0.85f, 0.45f);
    EXPECT_FLOAT_EQ(sun->radius, 2.0f);
    EXPECT_TRUE(LightsAtomics(sun));
    ASSERT_NE(sun->frame, nullptr);
    // The expected starting direction, built independently of the scene lights: 160 degrees about
    // the diagonal (1, 1, 0). Replace makes the result independent of what the matrix held before.
    kit::Matrix turned;
    kit::MatrixRotate(turned, {1.0f, 1.0f, 0.0f}, 160.0f, kit::Combine::Replace);
    const kit::Matrix& local = *kit::FrameGetMatrix(sun->frame);
    EXPECT_NEAR(local.at.x, turned.at.x, 1e-6f);
    EXPECT_NEAR(local.at.y, turned.at.y, 1e-6f);
    EXPECT_NEAR(local.at.z, turned.at.z, 1e-6f);
    EXPECT_NEAR(local.right.x, turned.right.x, 1e-6f);

    // The extra lights follow the first two in the world's list, so extra light i is element 2 +
    // i, ending at element 5.
    for (int i = 0; i < CSceneLights::kMaxExtraLights; ++i) {
        kit::Light* extra = CSceneLights::GetExtraLight(i);
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(mWorld->lights[2 + i], extra);
        EXPECT_EQ(extra->kind, kit::LIGHT_DIRECTIONAL);
        ExpectColour(extra, 1.0f, 0.5f, 0.0f);
        EXPECT_FLOAT_EQ(extra->radius, 2.0f);
        EXPECT_NE(extra->frame, nullptr);
        // A frame shared with the sun would turn the extra light whenever the sun's direction is
        // set.
        EXPECT_NE(extra->frame, sun->frame);
        // An unused extra light stays in the world with its atomics flag clear; the flag, not
        // membership of the world, tells whether it is in use.
        EXPECT_FALSE(LightsAtomics(extra));
    }
    // Index 4 is one past the last slot and gives null instead of reading beyond the array.
    EXPECT_EQ(CSceneLights::GetExtraLight(4), nullptr);
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);

    // Destroyed with their frames (the fixture counts the kit's objects); without a world none are
    // made.
    CSceneLights::Destroy(mWorld);
    EXPECT_TRUE(mWorld->lights.empty());
    EXPECT_EQ(CSceneLights::GetAmbientLight(), nullptr);
    // Create accepts a null world and leaves all the light pointers null. The three calls after it
    // must then do nothing, and an extra light that finds no slot must not be counted.
    CSceneLights::Create(nullptr);
    EXPECT_EQ(CSceneLights::GetAmbientLight(), nullptr);
    EXPECT_EQ(CSceneLights::GetExtraLight(0), nullptr);
    CSceneLights::SetFromTimeCycle(256);
    CSceneLights::SetFlatGrey(0.5f);
    CSceneLights::AddExtraDirectional(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);
}

TEST_F(SceneLightsTest, TheTimeCycleColoursDimmedByTheSunGlareLightTheScene)
{
    // The directional colour differs from the ambient one so that a mix-up between the two would
    // show.
    test::TimeCycleScope timeCycle(FlatTable(102, 153));  // 0.4 and 0.6
    test::TimeCycleScope::At(12);
    // The glare factor scales both colours: 0.4 x 0.5 = 0.2 and 0.6 x 0.5 = 0.3. It is a static
    // that other tests share, so it goes back to 1 as soon as the colours are taken.
    CCoronas::sunGlare = 0.5f;
    CSceneLights::SetFromTimeCycle(256);
    CCoronas::sunGlare = 1.0f;
    ExpectColour(CSceneLights::sceneAmbient, 0.2f, 0.2f, 0.2f);
    // The bright ambient is 1.3 times the dimmed scene ambient: 0.2 x 1.3 = 0.26.
    ExpectColour(CSceneLights::brightAmbient, 0.26f, 0.26f, 0.26f);
    ExpectColour(CSceneLights::sceneDirectional, 0.3f, 0.3f, 0.3f);
    ExpectColour(CSceneLights::GetAmbientLight(), 0.2f, 0.2f, 0.2f);
    ExpectColour(CSceneLights::GetDirectionalLight(), 0.3f, 0.3f, 0.3f);

    // The directional light looks along -sun: rows cross(n, s), n and -s with n = |(0, 0, 1) x s|.
    const CVector s = CTimeCycle::GetSunDirection();
    // The cross product with +z is horizontal, so the light's up row has no z part. It needs a sun
    // direction that is not vertical, or there would be nothing to normalise.
    CVector n = CrossProduct(CVector(0, 0, 1), s);
    n.Normalise();
    const CVector right = CrossProduct(n, s);
    // Read after SetFromTimeCycle, which replaces the 160 degree starting turn with the sun's
    // direction.
    const kit::Matrix& m = *kit::FrameGetMatrix(CSceneLights::GetDirectionalLight()->frame);
    EXPECT_FLOAT_EQ(m.at.x, -s.x);
    EXPECT_FLOAT_EQ(m.at.y, -s.y);
    EXPECT_FLOAT_EQ(m.at.z, -s.z);
    EXPECT_FLOAT_EQ(m.up.x, n.x);
    EXPECT_FLOAT_EQ(m.up.y, n.y);
    EXPECT_FLOAT_EQ(m.right.z, right.z);
    EXPECT_LT(m.at.z, 0.0f) << "the noon sun shines down";

    // The bright ambient is held at 1.
    timeCycle.Load(FlatTable(204, 255));
    test::TimeCycleScope::At(12);
    // 204 / 255 = 0.8, and 0.8 x 1.3 = 1.04 is over the limit, so the bright ambient stops at 1
    // while the scene ambient keeps its 0.8.
    CSceneLights::SetFromTimeCycle(256);
    ExpectColour(CSceneLights::brightAmbient, 1.0f, 1.0f, 1.0f);
    ExpectColour(CSceneLights::sceneAmbient, 0.8f, 0.8f, 0.8f);
}

TEST_F(SceneLightsTest, ALightningFlashLightsTheAmbientWhiteUnlessTheCameraIsCovered)
{
    // 51 / 255 = 0.2 for both colours, far enough from 1 that the white of the flash cannot be
    // mistaken for the table's colour.
    test::TimeCycleScope timeCycle(FlatTable(51, 51));
    test::TimeCycleScope::At(1);
    // Starts from a fresh set of zones, so that no zone left by another test covers the camera
    // during the first half.
    CCullZoneSet::Init();
    CWeather::lightningFlash = 1;
    CSceneLights::SetFromTimeCycle(256);
    ExpectColour(CSceneLights::GetAmbientLight(), 1.0f, 1.0f, 1.0f);
    ExpectColour(CSceneLights::brightAmbient, 1.0f, 1.0f, 1.0f);
    // The flash touches the two ambient colours alone; the directional one keeps the table's 0.2.
    ExpectColour(CSceneLights::sceneDirectional, 0.2f, 0.2f, 0.2f);

    // Under cover the flash is not seen.
    CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, CCullZoneSet::kRainBlocked, 0);
    // The camera position and the frame counter are globals shared with other tests, so both are
    // saved here and put back at the end.
    const CVector savedCamera = TheCamera.matrix.position;
    const uint32_t savedFrame = CTimer::frameCounter;
    TheCamera.matrix.position = CVector(5, 5, 5);
    CTimer::frameCounter = 2;
    CCullZoneSet::Update();
    // Makes sure the camera really counts as covered. Otherwise a wrong ambient below could come
    // from the zone set-up and not from the lights.
    ASSERT_TRUE(CCullZoneSet::RainBlockedAtCamera());
    CSceneLights::SetFromTimeCycle(256);
    // The flash is still set to 1 here; the cover alone brings the ambient back to the table's
    // 0.2.
    ExpectColour(CSceneLights::GetAmbientLight(), 0.2f, 0.2f, 0.2f);

    // The flash, the counter, the camera and the zones are all static state that would otherwise
    // carry over into the next test.
    CWeather::lightningFlash = 0;
    CTimer::frameCounter = savedFrame;
    TheCamera.matrix.position = savedCamera;
    CCullZoneSet::Init();
}

TEST_F(SceneLightsTest, ABrightnessAbove256RaisesTheSceneColoursButNotTheLights)
{
    test::TimeCycleScope timeCycle(FlatTable(51, 102));  // 0.2 and 0.4
    test::TimeCycleScope::At(12);
    struct Case
    {
        // 256 is the neutral value. Lower ones do not darken anything, which is why 128 and 256
        // share their expected colours.
        int32_t brightness;
        float ambient, bright, directional;
    };
    // With e = (brightness - 256) / 256 the factors are 1 + 1.8e for the ambient and 1 + 1.2e for
    // the other two. At 768 the directional colour would be 0.4 x 3.4 = 1.36 and is held at 1,
    // while the ambient 0.2 x 4.6 = 0.92 still fits.
    const Case cases[] = {
        {128, 0.2f, 0.26f, 0.4f},
        {256, 0.2f, 0.26f, 0.4f},
        // e = 1: ambient x 2.8, bright x 2.2, directional x 2.2, each at most 1.
        {512, 0.56f, 0.572f, 0.88f},
        // e = 2: x 4.6 and x 3.4.
        {768, 0.92f, 0.884f, 1.0f},
    };
    for (const Case& c : cases) {
        // Adds the brightness to failure messages, which would otherwise name a line inside
        // ExpectColour and not the case.
        SCOPED_TRACE(c.brightness);
        // Also resets the ambient light, which the previous round left at the raised scene colour;
        // the unraised 0.2 expected below depends on it.
        CSceneLights::SetFromTimeCycle(c.brightness);
        ExpectColour(CSceneLights::sceneAmbient, c.ambient, c.ambient, c.ambient);
        ExpectColour(CSceneLights::brightAmbient, c.bright, c.bright, c.bright);
        ExpectColour(CSceneLights::sceneDirectional, c.directional, c.directional, c.directional);
        ExpectColour(CSceneLights::GetAmbientLight(), 0.2f, 0.2f, 0.2f);
        ExpectColour(CSceneLights::GetDirectionalLight(), 0.4f, 0.4f, 0.4f);
        // A drawing path that asks for the scene colour gets the raised one.
        CSceneLights::SetAmbientScene();
        // The raised colour is kept beside the light and reaches it through this call, not through
        // SetFromTimeCycle.
        ExpectColour(CSceneLights::GetAmbientLight(), c.ambient, c.ambient, c.ambient);
    }
}

TEST_F(SceneLightsTest, EachDrawingPathSwitchesAndTintsTheTwoLights)
{
    test::TimeCycleScope timeCycle(FlatTable(51, 102));  // scene ambient 0.2, directional 0.4
    test::TimeCycleScope::At(12);
    CSceneLights::SetFromTimeCycle(256);
    kit::Light* ambient = CSceneLights::GetAmbientLight();
    kit::Light* sun = CSceneLights::GetDirectionalLight();

    // Switching off clears a flag and leaves the light in the world, so switching on again needs
    // neither its colour nor its direction set anew.
    CSceneLights::DirectionalOff();
    EXPECT_FALSE(LightsAtomics(sun));
    EXPECT_TRUE(sun->flags & kit::LIGHT_LIGHTS_WORLD) << "only the atomics flag changes";
    CSceneLights::DirectionalOn();
    EXPECT_TRUE(LightsAtomics(sun));

    CSceneLights::SetAmbientBright();
    ExpectColour(ambient, 0.26f, 0.26f, 0.26f);
    // An explicit colour goes to the light alone. The stored scene ambient is untouched, which
    // lets SetAmbientScene bring back 0.2 afterwards.
    CSceneLights::SetAmbientColour(0.1f, 0.2f, 0.3f);
    ExpectColour(ambient, 0.1f, 0.2f, 0.3f);
    CSceneLights::SetAmbientScene();
    ExpectColour(ambient, 0.2f, 0.2f, 0.2f);

    // The flat grey does two things, colouring the ambient and switching the directional light
    // off, and RestoreAmbientAndDirectional has to undo both.
    CSceneLights::SetFlatGrey(0.7f);
    ExpectColour(ambient, 0.7f, 0.7f, 0.7f);
    EXPECT_FALSE(LightsAtomics(sun));
    CSceneLights::RestoreAmbientAndDirectional();
    ExpectColour(ambient, 0.2f, 0.2f, 0.2f);
    EXPECT_TRUE(LightsAtomics(sun));

    // Both lights are halved, 0.2 to 0.1 and 0.4 to 0.2. The stored scene colours keep their
    // values, since RestoreColours reads them to undo the scaling.
    CSceneLights::ScaleByLightLevel(0.5f);
    ExpectColour(ambient, 0.1f, 0.1f, 0.1f);
    ExpectColour(sun, 0.2f, 0.2f, 0.2f);
    CSceneLights::RestoreColours();
    ExpectColour(ambient, 0.2f, 0.2f, 0.2f);
    ExpectColour(sun, 0.4f, 0.4f, 0.4f);

    // Both colours move towards white by the given share: 0.2 + 0.5 x 0.8 = 0.6 for the ambient.
    CSceneLights::SetMarkerLighting(0.5f);
    ExpectColour(ambient, 0.6f, 0.6f, 0.6f);
    ExpectColour(sun, 0.7f, 0.7f, 0.7f);  // halfway from 0.4 to 1
    // Starts from the stored scene colour and not from the light's current 0.7, so a share of 0
    // gives exactly 0.4 and repeated calls do not build up.
    CSceneLights::SetMarkerLighting(0.0f);
    ExpectColour(sun, 0.4f, 0.4f, 0.4f);
    CSceneLights::RestoreColours();
    ExpectColour(ambient, 0.2f, 0.2f, 0.2f);
}

TEST_F(SceneLightsTest, ExtraLightsFillFourSlotsThenAStrongerOneReplacesTheWeakest)
{
    // A light's strength is its largest channel, not the sum of the three. The index must be 0 to
    // 3, as the light is read without a null check.
    const auto strength = [](int i) {
        const kit::Light* light = CSceneLights::GetExtraLight(i);
        return std::max({light->colour.red, light->colour.green, light->colour.blue});
    };
    // Four lights below full strength, the weakest third.
    CSceneLights::AddExtraDirectional(0.0f, 0.0f, 1.0f, 0.5f, 0.1f, 0.0f);
    // The strengths by slot become 0.5, 0.6, 0.3 and 0.4, so slot 2 is the one to be replaced
    // first.
    CSceneLights::AddExtraDirectional(1.0f, 0.0f, 0.0f, 0.2f, 0.6f, 0.0f);
    CSceneLights::AddExtraDirectional(0.0f, 1.0f, 0.0f, 0.0f, 0.1f, 0.3f);
    CSceneLights::AddExtraDirectional(0.0f, -1.0f, 0.0f, 0.4f, 0.4f, 0.4f);
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(LightsAtomics(CSceneLights::GetExtraLight(i))) << i;
    const kit::Matrix& first = *kit::FrameGetMatrix(CSceneLights::GetExtraLight(0)->frame);
    EXPECT_FLOAT_EQ(first.at.z, -1.0f) << "a light shines along minus its direction";
    ExpectColour(CSceneLights::GetExtraLight(1), 0.2f, 0.6f, 0.0f);

    // A light weaker than every one in use changes nothing; one stronger than the weakest (0.3)
    // but weaker than the rest takes its place.
    CSceneLights::AddExtraDirectional(0.0f, 0.0f, -1.0f, 0.25f, 0.0f, 0.0f);
    // 0.25 is below the weakest strength, 0.3, so the new light is dropped and the slots stay as
    // they were.
    EXPECT_FLOAT_EQ(strength(2), 0.3f);
    // 0.35 beats 0.3 by largest channel although the old light's channels add up to 0.4. Comparing
    // sums would have refused it.
    CSceneLights::AddExtraDirectional(0.0f, 0.0f, -1.0f, 0.35f, 0.0f, 0.0f);
    ExpectColour(CSceneLights::GetExtraLight(2), 0.35f, 0.0f, 0.0f);
    // The replaced slot takes the new direction as well as the colour: (0, 0, -1) negated gives
    // +1.
    EXPECT_FLOAT_EQ(kit::FrameGetMatrix(CSceneLights::GetExtraLight(2)->frame)->at.z, 1.0f);
    // A full-strength light replaces the weakest of the rest (now the 0.35 one); an equal one does not.
    CSceneLights::AddExtraDirectional(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    // The strengths are now 0.5, 0.6, 1.0 and 0.4, so slot 3 has become the weakest.
    EXPECT_FLOAT_EQ(strength(2), 1.0f);
    CSceneLights::AddExtraDirectional(0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(strength(3), 0.4f);
    EXPECT_FLOAT_EQ(strength(0), 0.5f);
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 4);

    // Removing clears the atomics flags and the count; the four light objects stay and can be used
    // again.
    CSceneLights::RemoveExtraDirectionals();
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(LightsAtomics(CSceneLights::GetExtraLight(i))) << i;
    // The slots are taken from the first again.
    CSceneLights::AddExtraDirectional(0.0f, 0.0f, 1.0f, 0.1f, 0.1f, 0.1f);
    // The other slots still hold old colours, so their cleared flags are what keeps them from
    // lighting anything.
    EXPECT_EQ(CSceneLights::GetExtraLightCount(), 1);
    EXPECT_TRUE(LightsAtomics(CSceneLights::GetExtraLight(0)));
    EXPECT_FALSE(LightsAtomics(CSceneLights::GetExtraLight(1)));
    ExpectColour(CSceneLights::GetExtraLight(0), 0.1f, 0.1f, 0.1f);
}

// ---- OpenGL -------------------------------------------------------------------------------------

// A white lit box seen from straight above on the OpenGL device, in a render world with the scene
// lights.
class SceneLightsBackend : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        // Filled in when the kit cannot start and printed with the failed assertion, which then
        // ends SetUp early.
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "lights", kWidth, kHeight, 0x100000, mWindow,
                                           kit::AttachWorldPlugin, &error))
            << error;
        kit::KeepShownFrames(true);
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        ASSERT_NE(mCamera, nullptr);
        kit::CameraSetFarClipPlane(mCamera, 100.0f);
        kit::CameraSetNearClipPlane(mCamera, 1.0f);
        // The camera stands at z = 10 and looks down -z. The right row is -x so that right x up
        // gives the viewing direction. The box's top face at z = 1 is 9 away, well between the
        // clip planes at 1 and 100.
        kit::Matrix placement;
        placement.right = {-1.0f, 0.0f, 0.0f};
        placement.up = {0.0f, 1.0f, 0.0f};
        placement.at = {0.0f, 0.0f, -1.0f};
        placement.pos = {0.0f, 0.0f, 10.0f};
        kit::CameraSetMatrix(mCamera, placement);
        mWorld = kit::WorldCreate({-100, -100, -100}, {100, 100, 100});
        kit::WorldAddCamera(mWorld, mCamera);
        // The lights join the same world as the camera, and before the first draw.
        CSceneLights::Create(mWorld);
        mBox = MakeWhiteBox();
    }

    void TearDown() override
    {
        // The box is null if SetUp stopped early. The frame has to be fetched before the atomic
        // goes, because it is reachable only through it and is destroyed separately.
        if (mBox) {
            kit::Frame* frame = kit::AtomicGetFrame(mBox);
            kit::AtomicDestroy(mBox);
            kit::FrameDestroy(frame);
        }
        CSceneLights::Destroy(mWorld);
        kit::WorldDestroy(mWorld);
        kit::CameraDestroy(mCamera);
        kit::KeepShownFrames(false);
        test::StopKitOnWindow(mWindow);
    }

    // A box of side 2 at the origin, each face with its outward normal, white and lit.
    static kit::Atomic* MakeWhiteBox()
    {
        // Six faces of four vertices and two triangles make 24 and 12. Faces cannot share corners,
        // because a corner needs a different normal for each of the three faces that meet there.
        kit::Geometry* geometry =
            kit::GeometryCreate(24, 12, kit::GEOMETRY_POSITIONS | kit::GEOMETRY_NORMALS | kit::GEOMETRY_LIGHT);
        kit::MorphTarget& target = geometry->morphTargets[0];
        // Emptied so that push_back fills from index 0 and the vector's size gives the first index
        // of the next face.
        target.vertices.clear();
        target.normals.clear();
        const kit::V3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        int triangle = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // The two other axes are taken in cyclic order, so u x v = n: for axis 2 these are x,
            // y and z.
            const kit::V3d u = axes[(axis + 1) % 3];
            const kit::V3d v = axes[(axis + 2) % 3];
            const kit::V3d n = axes[axis];
            for (const float side : {1.0f, -1.0f}) {
                const int base = static_cast<int>(target.vertices.size());
                // The corners run round the square in the same order for both sides. Seen from
                // outside, the faces on the negative side therefore wind the other way, which is
                // why DrawBox turns culling off.
                for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                    target.vertices.push_back({n.x * side + u.x * a + v.x * b, n.y * side + u.y * a + v.y * b,
                                               n.z * side + u.z * a + v.z * b});
                    target.normals.push_back({n.x * side, n.y * side, n.z * side});
                }
                const auto at = [base](int k) { return static_cast<uint16_t>(base + k); };
                // Splits the square along the diagonal from corner 0 to corner 2. The trailing 0
                // is the index of the single material added below.
                geometry->triangles[triangle++] = {{at(0), at(1), at(2)}, 0};
                geometry->triangles[triangle++] = {{at(0), at(2), at(3)}, 0};
            }
        }
        kit::Material* white = kit::MaterialCreate();
        kit::GeometryAddMaterial(geometry, white);
        // Gives up the local hold on the material, which the geometry now keeps. The geometry is
        // let go in the same way once the atomic has it.
        kit::MaterialDestroy(white);
        // Has to come after the triangles and the material are in place, since the meshes are
        // built from them; the bounds likewise need the final vertices.
        kit::GeometryBuildMeshes(geometry);
        kit::GeometryUpdateBounds(geometry);
        kit::Atomic* atomic = kit::AtomicCreate();
        kit::AtomicSetGeometry(atomic, geometry);
        kit::GeometryDestroy(geometry);
        kit::AtomicSetFrame(atomic, kit::FrameCreate());
        return atomic;
    }

    // Draws the box and reads the pixel at the middle of its top face.
    kit::Rgba DrawBox()
    {
        // An expectation and not an assertion, because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(kit::CameraBeginUpdate(mCamera));
        // A black background makes a missed box read as 0, which none of the expected colours
        // could be taken for.
        kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        kit::AtomicRender(mBox);
        // Show also closes the update opened above, so there is no separate call to end it.
        EXPECT_TRUE(mShown.Show(mCamera));
        // The middle of the image lies on the camera's axis, which meets the top face at its
        // centre.
        return mShown.Pixel(kWidth / 2, kHeight / 2);
    }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    kit::World* mWorld = nullptr;
    kit::Atomic* mBox = nullptr;
    test::ShownFrame mShown;
};

TEST_F(SceneLightsBackend, AWhiteBoxIsBrighterAtNoonThanAtMidnightAndGreyUnderTheFlatGrey)
{
    // Hours other than 11 and 12 keep ambient 30 and directional 20. The loop below raises those
    // two in all weathers, so the weather in force does not matter.
    test::TimeCycleFile file = FlatTable(30, 20);  // a dark night
    for (auto& weather : file.lines) {
        for (const int noon : {11, 12}) {
            auto& line = weather[noon];
            line[0] = line[1] = line[2] = 60.0f;
            line[3] = line[4] = line[5] = 200.0f;
        }
    }
    test::TimeCycleScope timeCycle(file);

    test::TimeCycleScope::At(12);
    CSceneLights::SetFromTimeCycle(256);
    const kit::Rgba noon = DrawBox();
    test::TimeCycleScope::At(0);
    CSceneLights::SetFromTimeCycle(256);
    const kit::Rgba midnight = DrawBox();
    // The hour is still midnight here; the grey replaces the ambient of 30 and does not add to it.
    CSceneLights::SetFlatGrey(0.5f);
    const kit::Rgba grey = DrawBox();

    // Noon: ambient 60 plus the sun's 200 on a face it shines on at z 0.77 of full; midnight: the
    // ambient 30 alone, the sun being below the box.
    EXPECT_GT(noon.red, 150);
    // The margin of 3 leaves room for rounding on the way through the device. The sun's 20 would
    // push the value out of it if it reached the top face.
    EXPECT_NEAR(midnight.red, 30, 3);
    EXPECT_GT(noon.red, midnight.red + 100);
    // A white box under colours with equal channels must come out neutral, so red and blue agree
    // exactly.
    EXPECT_EQ(noon.red, noon.blue);
    // 0.5 x 255 = 127.5, which rounds to 128. With the directional light switched off nothing is
    // added to it.
    EXPECT_NEAR(grey.red, 128, 3);
    EXPECT_NEAR(grey.green, 128, 3);
    EXPECT_NEAR(grey.blue, 128, 3);
}

}  // namespace
