// Coronas: registering and freeing, the fading toward the target (at once after the view changes,
// out behind buildings and for the sun behind a cloud), the glows, flare chains and trails as the
// null device receives them, the wet-road reflections, the sun's two coronas and the light
// effects of the map's models by their flash modes with their point lights and ground glows; on
// the OpenGL device a corona brightens the frame at its point until it has faded out, and the
// trail's lines of reciprocal depth 0 are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "render/Billboards.h"
#include "render/Clouds.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "render/SkyFixture.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "world/LiftBridge.h"

namespace {

// The far clip Register passes unless a test gives another. Tests place coronas just inside and
// just beyond it, so those positions are written as sums with kFar.
constexpr float kFar = 500.0f;

// Each test follows one path: Register hands a corona to the table, Frame updates and draws it,
// then the test reads the record through Find or the recorded drawings through Draws, DrawsWith
// and Lines. A corona that is to stay lit must be registered again before every Frame; leaving it
// out is how the tests start a fade.
class CoronasTest : public test::SkyFixture
{
protected:
    static void Aim(const CVector& source, const CVector& front = CVector(0.0f, 1.0f, 0.0f))
    {
        SkyFixture::Aim(source, front);
    }

    // The colour 200, 100, 50, the size 2 and the angle 0 are fixed here, and the expected vertex
    // colours and widths further down are worked out from them. Reflection comes last in this
    // helper but before the line of sight in CCoronas::Register, so the two argument lists must
    // not be copied onto each other.
    static void Register(EffectId id, const CVector& at, uint8_t intensity = 255, int32_t texture = 1,
                         uint8_t flare = 0, uint8_t lineOfSight = 0, uint8_t trail = 0, float farClip = kFar,
                         uint8_t reflection = 0)
    {
        CCoronas::Register(id, 200, 100, 50, intensity, at, 2.0f, farClip, texture, flare, reflection, lineOfSight,
                           trail, 0.0f);
    }

    // The rest of a game frame after the registrations: the update, then the effects pass.
    static void Frame(uint32_t milliseconds = 20)
    {
        // The clock and the frame counter move, but the time step does not: a test that wants
        // another fading speed sets CTimer::timeStep itself. The fade goes by that step and not by
        // the milliseconds added here.
        CTimer::timeInMilliseconds += milliseconds;
        ++CTimer::frameCounter;
        CCoronas::Update();
        // Cleared between the update and the drawing, so that Draws() afterwards holds the output
        // of this one Render and no earlier frame.
        kit::ClearNullDeviceDraws();
        CCoronas::Render();
    }

    // The pointer leads into the table itself, so tests may write through it. It is null once the
    // record has been freed. Asking for id 0 would find a free record, since 0 marks those.
    static CRegisteredCorona* Find(EffectId id)
    {
        for (CRegisteredCorona& corona : CCoronas::coronas)
            if (corona.id == id)
                return &corona;
        return nullptr;
    }

    static int LiveCount()
    {
        int count = 0;
        // A record is in use while its id is not 0; the comparison adds 1 for each of those.
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            count += corona.id != 0;
        return count;
    }

    // The screen drawings that sampled the raster, and the lines drawn.
    static std::vector<kit::NullDrawRecord> DrawsWith(const kit::Texture* texture)
    {
        // Lines are left out because a trail is drawn without a raster and would otherwise match a
        // null texture. A null argument therefore finds the untextured screen drawings other than
        // lines.
        std::vector<kit::NullDrawRecord> found;
        for (const kit::NullDrawRecord& draw : Draws())
            if (draw.screenSpace && draw.primitive != kit::PrimitiveType::LineList &&
                draw.states.raster == (texture ? texture->raster : nullptr))
                found.push_back(draw);
        return found;
    }
    static std::vector<kit::NullDrawRecord> Lines()
    {
        std::vector<kit::NullDrawRecord> found;
        for (const kit::NullDrawRecord& draw : Draws())
            if (draw.primitive == kit::PrimitiveType::LineList)
                found.push_back(draw);
        return found;
    }

    static CVector Projected(const CVector& at)
    {
        // A failed projection is reported without ending the test, since gtest's fatal assertions
        // cannot be used in a function that returns a value. The x and y are pixels and z is the
        // depth, which the reflection test uses.
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        EXPECT_TRUE(CBillboards::ProjectToScreen(at, screen, wf, hf, true));
        return screen;
    }
};

// ---- registering --------------------------------------------------------------------------------

TEST_F(CoronasTest, RegisteringKeepsTheRecordsOfLiveIdsOnly)
{
    const CVector at(0, 20, 0);
    Register(10, at, 0);
    EXPECT_EQ(LiveCount(), 0) << "a new id with intensity 0 makes nothing";

    Register(10, at, 255);
    ASSERT_NE(Find(10), nullptr);
    // Registering sets only the target. The intensity itself starts at 0 and is moved by Update,
    // which has not run here.
    EXPECT_EQ(Find(10)->intensity, 0);
    EXPECT_EQ(Find(10)->targetIntensity, 255);
    EXPECT_TRUE(Find(10)->flags & CORONA_OFF_SCREEN);
    EXPECT_TRUE(Find(10)->flags & CORONA_CREATED);
    Register(10, at, 0);
    EXPECT_EQ(Find(10), nullptr) << "a known id at intensity 0 registered with 0 is freed at once";

    Register(0, at, 255);
    EXPECT_EQ(LiveCount(), 0) << "id 0 is no owner";
    // 501 units ahead with a limit of 500 is refused, while the next corona, 499 ahead and 1000
    // up, is kept although the straight line to it is far longer than 500.
    Register(11, CVector(0, kFar + 1.0f, 100), 255);
    EXPECT_EQ(LiveCount(), 0) << "beyond the far clip across the ground";
    Register(11, CVector(0, kFar - 1.0f, 1000), 255);
    EXPECT_EQ(LiveCount(), 1) << "height does not count toward the far clip";

    // Corona 11 still holds a record, so this loop offers one more corona than there is room for.
    // The last id finds no free record and is dropped, and nobody already in the table is pushed
    // out for it.
    for (EffectId id = 100; id < 100 + CCoronas::kMaxCoronas; ++id)
        Register(id, at, 255);
    EXPECT_EQ(LiveCount(), CCoronas::kMaxCoronas);
    EXPECT_EQ(Find(100 + CCoronas::kMaxCoronas - 1), nullptr) << "the table was full";
    EXPECT_NE(Find(11), nullptr);
}

TEST_F(CoronasTest, ATextureNumberPicksTheCoronaTextureAndAnyOtherNone)
{
    // Both ends of the valid range 0 to 8 are tried along with their neighbours 9 and -1. A number
    // outside the range still registers the corona, only without a glow texture; the flare and
    // trail tests rely on this to draw without a glow.
    const struct
    {
        int32_t number;
        int expected;  // index into the textures, -1 none
    } cases[] = {{0, 0}, {1, 1}, {8, 8}, {9, -1}, {-1, -1}, {1000, -1}};
    EffectId id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Register(id, CVector(0, 20, 0), 255, c.number);
        ASSERT_NE(Find(id), nullptr);
        EXPECT_EQ(Find(id)->texture, c.expected < 0 ? nullptr : CCoronas::textures[c.expected]);
        ++id;
    }
    // Without this check the comparisons above would also pass for a texture that failed to load,
    // as null would equal null.
    for (kit::Texture* texture : CCoronas::textures)
        EXPECT_NE(texture, nullptr);
}

TEST_F(CoronasTest, IdsMadeFromAddressesKeepTheirWidth)
{
    // With a 32-bit id the shift by 32 below would be undefined, and there would be no upper half
    // to lose.
    if (sizeof(EffectId) < 8)
        GTEST_SKIP() << "addresses are 32 bits wide here";
    const EffectId low = 0x12345678u;
    // The two ids are 0x12345678 and 0x112345678 and differ only above bit 31. If the id were cut
    // to 32 bits anywhere on its way into the table, the second registration would land on the
    // first record and one corona would be left.
    const EffectId high = low + (EffectId(1) << 32);
    Register(low, CVector(0, 20, 0));
    Register(high, CVector(0, 20, 0));
    EXPECT_EQ(LiveCount(), 2);
    ASSERT_NE(Find(high), nullptr);
    EXPECT_EQ(Find(high)->id, high);
}

TEST_F(CoronasTest, UpdatePositionMovesALitCoronaAndFreesAFadedOne)
{
    // Two frames are needed to light it: the first leaves it at 0 because it has not been placed
    // on the screen yet, the second raises it by one step to 15.
    Register(10, CVector(0, 20, 0));
    Frame();
    Register(10, CVector(0, 20, 0));
    Frame();
    ASSERT_EQ(Find(10)->intensity, 15);
    CCoronas::UpdatePosition(10, CVector(1, 21, 2), kFar, 0.5f);
    EXPECT_EQ(Find(10)->position, CVector(1, 21, 2));
    EXPECT_FLOAT_EQ(Find(10)->angle, 0.5f);
    CCoronas::UpdatePosition(10, CVector(0, kFar + 10, 0), kFar, 0.0f);
    EXPECT_EQ(Find(10)->position, CVector(1, 21, 2)) << "beyond the far clip nothing moves";

    Register(11, CVector(0, 20, 0));  // still at intensity 0
    // This corona was registered but never updated, so its intensity is still 0, and moving it
    // frees the record instead of changing its position.
    CCoronas::UpdatePosition(11, CVector(0, 30, 0), kFar, 0.0f);
    EXPECT_EQ(Find(11), nullptr);
}

// ---- fading -------------------------------------------------------------------------------------

TEST_F(CoronasTest, ACoronaFadesInWhileRegisteredThenOutAndIsFreed)
{
    const CVector at(0, 20, 0);
    std::vector<int> levels;
    // With a step of 15 the level after frame n is 15 x n, so 255 is reached at index 17 and is
    // held there at index 19. Tests that need full intensity therefore run 18 frames.
    for (int frame = 0; frame < 20; ++frame) {
        Register(10, at);
        Frame();
        levels.push_back(Find(10)->intensity);
    }
    // The first update still finds it off the screen: it is first drawn, and so placed, after it.
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[1], 15);
    EXPECT_EQ(levels[2], 30);
    EXPECT_EQ(levels[17], 255);
    EXPECT_EQ(levels[19], 255);

    int frames = 0;
    // Nothing is registered in this loop, so the target falls to 0. The limit of 100 ends the loop
    // if the record is never freed, and the check on the count below then fails instead of the
    // test hanging.
    while (Find(10) && frames < 100) {
        Frame();
        ++frames;
        // On the 17th frame the level reaches 255 - 15 x 17 = 0 and the record is freed within
        // that same update, so it has to be looked up again before it is read.
        if (Find(10)) {
            EXPECT_EQ(Find(10)->intensity, 255 - 15 * frames);
        }
    }
    EXPECT_EQ(frames, 17) << "15 a fiftieth of a second, freed on reaching 0";

    // Twice the time step, twice the step.
    Register(11, at);
    // This first frame only places the new corona on the screen. The doubled time step is set
    // after it, so the second frame shows a single step of 2 x 15 = 30.
    Frame();
    CTimer::timeStep = 2.0f;
    Register(11, at);
    Frame();
    EXPECT_EQ(Find(11)->intensity, 30);
}

TEST_F(CoronasTest, AfterAChangeOfViewCoronasReachTheirTargetAtOnceForThreeUpdates)
{
    // The corona has to be on the screen before the first change of view, or the first update
    // would leave it at 0 whatever the view did.
    Register(10, CVector(0, 20, 0));
    Frame();
    CCameraView& view = TheCamera.GetActiveView();
    // Each flag of the view has its own code, which Update leaves in lastCameraState. A change of
    // view is noticed as a difference between that code and the one of the frame before.
    const struct
    {
        bool CCameraView::*flag;
        int32_t code;
    } changes[] = {{&CCameraView::lookingLeft, 1}, {&CCameraView::lookingRight, 2}, {&CCameraView::lookingBehind, 4}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.code);
        view.*change.flag = true;
        std::vector<int> levels;
        for (int update = 0; update < 4; ++update) {
            // Put back to 15 before every update so that each one shows by itself whether it
            // jumped. A jump gives the target 255, an ordinary step gives 15 + 15 = 30, and the
            // fourth update is the first ordinary one.
            Find(10)->intensity = 15;
            Register(10, CVector(0, 20, 0));
            Frame();
            levels.push_back(Find(10)->intensity);
        }
        EXPECT_EQ(CCoronas::lastCameraState, change.code);
        EXPECT_EQ(levels, (std::vector<int>{255, 255, 255, 30}));
        view.*change.flag = false;
        // Clearing the flag is a change as well and starts the count of 3 again. The three frames
        // that follow run it down to 0, so the next case begins with no jump left over.
        Register(10, CVector(0, 20, 0));
        Frame();
        EXPECT_EQ(CCoronas::jumpFrames, 3) << "back to the plain view is a change too";
        for (int update = 0; update < 3; ++update) {
            Register(10, CVector(0, 20, 0));
            Frame();
        }
        EXPECT_EQ(CCoronas::jumpFrames, 0);
    }
}

TEST_F(CoronasTest, ALineOfSightCoronaBehindABuildingFadesOutWhileStillRegistered)
{
    // From this camera the line to the point below crosses height 0 half way, at y 15. The floor
    // placed later lies there and covers y 10 to 50, so it cuts the line.
    Aim(CVector(0, 0, 5));
    const CVector below(0, 30, -5);  // under the floor of the grid block, once it stands
    // Four frames with nothing in the way bring both coronas to 0, 15, 30 and then 45.
    for (int frame = 0; frame < 4; ++frame) {
        Register(10, below, 255, 1, 0, 1);
        Register(11, below, 255, 1, 0, 0);
        Frame();
    }
    ASSERT_EQ(Find(10)->intensity, 45);
    PlaceBuilding(kGridModel, CVector(0, 30, 0));
    // Corona 10 asks for the line-of-sight test and goes 45, 30, 15 although it is still
    // registered. Corona 11 stands at the same point without the test and goes on to 60 and 75,
    // which shows that the floor alone makes the difference.
    for (int frame = 0; frame < 2; ++frame) {
        Register(10, below, 255, 1, 0, 1);
        Register(11, below, 255, 1, 0, 0);
        Frame();
    }
    EXPECT_EQ(Find(10)->intensity, 15) << "hidden by the floor";
    EXPECT_EQ(Find(11)->intensity, 75) << "no line-of-sight test";
}

TEST_F(CoronasTest, TheSunsGlowFadesWhileACloudIsInFrontOfTheSun)
{
    // The sun's glow tests no line to the camera: only the clouds hide it.
    PlaceBuilding(kGridModel, CVector(0, 30, 0));
    Aim(CVector(0, 0, 5));
    const CVector below(0, 30, -5);
    // The floor stands between camera and glow from the start and the glow carries the
    // line-of-sight flag, yet it climbs to 45 like an unhidden corona. Only the cloud on the next
    // update turns it back to 30.
    for (int frame = 0; frame < 4; ++frame) {
        Register(CCoronas::kSunGlowId, below, 255, 0, 0, 1);
        Frame();
    }
    ASSERT_EQ(Find(CCoronas::kSunGlowId)->intensity, 45);
    CClouds::sunBehindCloud = 1;
    Register(CCoronas::kSunGlowId, below, 255, 0, 0, 1);
    Frame();
    EXPECT_EQ(Find(CCoronas::kSunGlowId)->intensity, 30);
    // The flag is static and outlives the test, so it is put back to keep later tests from
    // starting with a hidden sun.
    CClouds::sunBehindCloud = 0;
}

TEST_F(CoronasTest, TheSunsGlowGlaresWhileItShinesAndTheGlareRecedesAfter)
{
    // Each update brings the glare back by 0.03 a step and a shining glow takes 0.06 from it.
    std::vector<float> glare;
    // After the first two updates each one takes a net 0.03: 0.94, 0.91, 0.88 and so on. The
    // thirteenth such update would reach 0.58 and is held at 0.6, where the glare then stays,
    // since 0.6 + 0.03 - 0.06 falls below the limit again.
    for (int frame = 0; frame < 20; ++frame) {
        Register(CCoronas::kSunGlowId, CVector(0, 20, 0), 255, 0);
        Frame();
        glare.push_back(CCoronas::sunGlare);
    }
    EXPECT_FLOAT_EQ(glare[0], 1.0f) << "not yet placed on the screen";
    EXPECT_NEAR(glare[1], 0.94f, 1e-5f);  // held at 1.0 before the glow's step
    EXPECT_NEAR(glare[2], 0.91f, 1e-5f);
    EXPECT_FLOAT_EQ(glare[19], 0.6f);
    // While it fades out it still glares; once it is gone the glare recedes.
    while (Find(CCoronas::kSunGlowId))
        Frame();
    // Still 0.6 right after the glow has gone, because the update that freed it had taken its
    // share from the glare first. The next update is the first that only gives back.
    EXPECT_FLOAT_EQ(CCoronas::sunGlare, 0.6f);
    Frame();
    EXPECT_NEAR(CCoronas::sunGlare, 0.63f, 1e-5f);
    // 0.63 + 13 x 0.03 would be 1.02, so these frames also reach the upper limit of 1.0.
    for (int frame = 0; frame < 13; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(CCoronas::sunGlare, 1.0f);
}

// ---- drawing ------------------------------------------------------------------------------------

TEST_F(CoronasTest, AGlowIsDrawnAtItsPointDimmedByDistanceAndGrownByFog)
{
    // The intensity starts to fall at half the far clip: with a clip of 30 and a distance of 20 it
    // keeps 1 - (20 - 15) / 15, two thirds. The growth follows 1 + fog x distance / 40 with the
    // distance held at 40, so the last row gives 1 + 0.5 x 40 / 40 = 1.5, where 60 would have
    // given 1.75.
    const struct
    {
        float distance, farClip, fog;
        float fade;  // of the intensity
        float growth;
    } cases[] = {
        {20.0f, kFar, 0.0f, 1.0f, 1.0f},
        {20.0f, 30.0f, 0.0f, 1.0f - 5.0f / 15.0f, 1.0f},
        {20.0f, kFar, 1.0f, 1.0f, 1.5f},
        {60.0f, kFar, 0.5f, 1.0f, 1.5f},  // the fog's growth stops at 40
    };
    EffectId id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        CWeather::fogAmount = c.fog;
        const CVector at(0.0f, c.distance, 0.0f);
        // Eighteen frames bring the intensity to exactly 255, so the distance and the fog are all
        // that can still change the expected colour.
        for (int frame = 0; frame < 18; ++frame) {
            Register(id, at, 255, 1, 0, 0, 0, c.farClip);
            Frame();
        }
        ASSERT_EQ(Find(id)->intensity, 255);
        const std::vector<kit::NullDrawRecord> glows = DrawsWith(CCoronas::textures[1]);
        ASSERT_EQ(glows.size(), 1u);
        const kit::NullDrawRecord& glow = glows[0];
        ASSERT_EQ(glow.screenVertices.size(), 4u);
        float minX = 1e9f, maxX = -1e9f, cx = 0.0f, cy = 0.0f;
        for (const kit::Im2DVertex& v : glow.screenVertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            // A quarter of each corner adds up to the middle of the quad, which stays on the
            // projected point however far the quad is turned.
            cx += v.x / 4.0f, cy += v.y / 4.0f;
            EXPECT_NEAR(v.rhw, 1.0f / c.distance, 1e-5f);
        }
        const CVector screen = Projected(at);
        EXPECT_NEAR(cx, screen.x, 0.5f);
        EXPECT_NEAR(cy, screen.y, 0.5f);
        CVector s;
        float wf = 0.0f, hf = 0.0f;
        CBillboards::ProjectToScreen(at, s, wf, hf, true);
        // Turned by 20 / depth radians: the rotated square spans more than its side.
        const float side = 2.0f * wf * 2.0f * c.growth;
        // At distance 20 the turn is 1 radian, so the quad spans 0.540 + 0.841 = 1.38 times its
        // side; at 60 it is a third of a radian and about 1.27 times.
        const float angle = 20.0f / c.distance;
        EXPECT_NEAR(maxX - minX, side * (std::fabs(std::cos(angle)) + std::fabs(std::sin(angle))), 0.5f);
        const int level = int(255.0f * c.fade);
        // The growth divides the colour, so a glow spread over a larger square is also dimmer. Red
        // with a growth of 1.5 at full level: 200 / 1.5 is cut to 133, and 133 x 255 >> 8 gives
        // 132. The order of the cuts matters for an exact match.
        const auto channel = [&](int colour) { return (int(float(colour) / c.growth) * level) >> 8; };
        EXPECT_EQ(glow.screenVertices[0].colour,
                  kit::PackColour(uint8_t(channel(200)), uint8_t(channel(100)), uint8_t(channel(50)), 255));
        // Source and destination are added in full, so alpha plays no part in the blend. That is
        // why all the dimming has to be in the colour while alpha stays 255.
        EXPECT_EQ(glow.states[kit::RenderState::SrcBlend], uint32_t(kit::BLEND_ONE));
        EXPECT_EQ(glow.states[kit::RenderState::DestBlend], uint32_t(kit::BLEND_ONE));
        // The glow can be covered by nearer geometry but leaves no depth of its own, so what is
        // drawn after it is not cut out by its square.
        EXPECT_EQ(glow.states[kit::RenderState::ZTestEnable], 1u);
        EXPECT_EQ(glow.states[kit::RenderState::ZWriteEnable], 0u);
        // Empties the table. The corona of this case would otherwise still be fading in the next
        // one and be drawn as a second glow.
        CCoronas::Init();
        ++id;
    }
}

TEST_F(CoronasTest, ALineOfSightGlowIsDrawnWithoutTheDepthTest)
{
    // Three frames give an intensity of 30, which is enough for the glow to be drawn.
    for (int frame = 0; frame < 3; ++frame) {
        Register(10, CVector(0, 20, 0), 255, 1, 0, 1);
        Frame();
    }
    const std::vector<kit::NullDrawRecord> glows = DrawsWith(CCoronas::textures[1]);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0].states[kit::RenderState::ZTestEnable], 0u);
    // The pass has to put the shared render states back, as they stay in force for whatever is
    // drawn next.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZTestEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
}

TEST_F(CoronasTest, AFadedOutOrOffScreenCoronaDrawsNothing)
{
    const CVector behind(0, -20, 0);
    for (int frame = 0; frame < 3; ++frame) {
        Register(10, behind);
        Frame();
    }
    // A corona that is never placed on the screen never rises above 0. The test accepts either
    // outcome for its record, kept at 0 or freed.
    EXPECT_TRUE(Find(10) == nullptr || Find(10)->intensity == 0);
    EXPECT_TRUE(Draws().empty());

    const CVector ahead(0, 20, 0);
    for (int frame = 0; frame < 3; ++frame) {
        Register(11, ahead);
        Frame();
    }
    EXPECT_FALSE(Draws().empty());
    // From 30 two frames without registering give 15 and 0, and reaching 0 frees the record, so
    // the second of them has nothing to draw.
    for (int frame = 0; frame < 2; ++frame)
        Frame();
    EXPECT_EQ(Find(11), nullptr);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(CoronasTest, FlareTypesOneAndTwoDrawTheirChainsAndOthersNone)
{
    // Only types 1 and 2 have a chain. 3 and 255 make sure that an unknown type draws nothing
    // instead of reading past the known chains.
    const struct
    {
        uint8_t type;
        size_t elements;
    } cases[] = {{0, 0}, {1, 7}, {2, 9}, {3, 0}, {255, 0}};
    EffectId id = 10;
    // Away from the middle of the screen on both axes, so that the mirrored place of a flare
    // element cannot be mistaken for the place of the corona itself.
    const CVector at(5, 20, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        for (int frame = 0; frame < 18; ++frame) {
            Register(id, at, 255, 9, c.type);  // no glow texture: the flares still draw
            Frame();
        }
        ASSERT_EQ(Find(id)->intensity, 255);
        size_t flares = 0;
        // With no glow texture in use, the triangle fans on the screen are the flare elements
        // alone, one fan each. The truth value adds 0 or 1.
        for (const kit::NullDrawRecord& draw : Draws())
            flares += draw.screenSpace && draw.primitive == kit::PrimitiveType::TriFan;
        EXPECT_EQ(flares, c.elements);
        if (c.type == 1) {
            // The first element of type 1: half way back through the centre, "coronahex".
            const kit::NullDrawRecord& first = Draws()[0];
            EXPECT_EQ(first.states.raster, CCoronas::textures[5]->raster);
            const CVector screen = Projected(at);
            float cx = 0.0f, cy = 0.0f;
            for (const kit::Im2DVertex& v : first.screenVertices)
                cx += v.x / 4.0f, cy += v.y / 4.0f;
            // The screen is 640 x 448, so its middle is 320, 224. A factor of -0.5 sets the
            // element on the other side of the middle at half the distance: a corona at x 400
            // would put it at 280.
            EXPECT_NEAR(cx, 320.0f - 0.5f * (screen.x - 320.0f), 0.5f);
            EXPECT_NEAR(cy, 224.0f - 0.5f * (screen.y - 224.0f), 0.5f);
            // The level is 51000 >> 8 = 199. Red then goes from 200 to 39 and to 30, green from
            // 100 to 19 and to 14, each product being cut on its own; multiplying first and
            // shifting once could give other values.
            const int level = (200 * 255) >> 8;
            EXPECT_EQ(first.screenVertices[0].colour,
                      kit::PackColour(uint8_t((((200 * 50) >> 8) * level) >> 8),
                                      uint8_t((((100 * 50) >> 8) * level) >> 8), 0, 255));
        }
        CCoronas::Init();
        ++id;
    }
}

TEST_F(CoronasTest, TheStreakStretchesWithItsAngle)
{
    // Angle 0: 6.5 times as wide, 0.35 - 6 x 0.06 held at 0.15 as high; a quarter turn: as wide, 0.35.
    const struct
    {
        float angle, width, height;
    } cases[] = {{0.0f, 6.5f, 0.15f}, {1.5707964f, 0.5f, 0.35f}};
    EffectId id = 10;
    const CVector at(0, 40, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        for (int frame = 0; frame < 3; ++frame) {
            // Called directly because the helper fixes the size at 2 and the angle at 0, and this
            // test needs a size of 0.5 and an angle that changes. Texture 8 is the one whose quad
            // is stretched by the angle.
            CCoronas::Register(id, 200, 100, 50, 255, at, 0.5f, kFar, 8, 0, 0, 0, 0, c.angle);
            Frame();
        }
        const std::vector<kit::NullDrawRecord> streaks = DrawsWith(CCoronas::textures[8]);
        ASSERT_EQ(streaks.size(), 1u);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const kit::Im2DVertex& v : streaks[0].screenVertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
        CVector s;
        float wf = 0.0f, hf = 0.0f;
        CBillboards::ProjectToScreen(at, s, wf, hf, true);
        // With size 0.5 the expected width at angle 0 is 2 x wf x 0.5 x 6.5 = 6.5 wf, and at a
        // quarter turn 0.5 wf. The quad is measured straight along the axes, so unlike the round
        // glow it is not turned.
        EXPECT_NEAR(maxX - minX, 2.0f * wf * 0.5f * c.width, 0.05f);
        EXPECT_NEAR(maxY - minY, 2.0f * hf * 0.5f * c.height, 0.05f);
        CCoronas::Init();
        ++id;
    }
}

TEST_F(CoronasTest, ATrailJoinsTheLastScreenPointsFadingAndBreaksOnAJump)
{
    // The corona moves a little to the right every frame.
    for (int frame = 0; frame < 4; ++frame) {
        Register(10, CVector(0.2f * float(frame), 20, 0), 255, 1, 0, 0, 1);
        Frame();
    }
    std::vector<kit::NullDrawRecord> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The lines come newest first: the first one starts at the point of the frame just drawn, at x
    // 0.6, and leads back to the point before it.
    const CVector newest = Projected(CVector(0.6f, 20, 0));
    const kit::NullDrawRecord& first = lines[0];
    ASSERT_EQ(first.screenVertices.size(), 2u);
    EXPECT_NEAR(first.screenVertices[0].x, newest.x, 1e-3f);
    EXPECT_EQ(first.screenVertices[0].rhw, 0.0f);
    EXPECT_EQ(first.states[kit::RenderState::ZTestEnable], 0u);
    EXPECT_EQ(first.states.raster, nullptr);
    // Weights (6 - j) / 6 x 128: 128 and 106 at the first line's ends.
    EXPECT_EQ(first.screenVertices[0].colour,
              kit::PackColour((200 * 128) >> 8, (100 * 128) >> 8, (50 * 128) >> 8, 255));
    EXPECT_EQ(first.screenVertices[1].colour,
              kit::PackColour((200 * 106) >> 8, (100 * 106) >> 8, (50 * 106) >> 8, 255));

    // Six frames are kept: five lines at most.
    for (int frame = 4; frame < 9; ++frame) {
        Register(10, CVector(0.2f * float(frame), 20, 0), 255, 1, 0, 0, 1);
        Frame();
    }
    EXPECT_EQ(Lines().size(), 5u);

    // A jump of more than 50 pixels starts the trail again.
    Register(10, CVector(8.0f, 20, 0), 255, 1, 0, 0, 1);
    Frame();
    Register(10, CVector(8.2f, 20, 0), 255, 1, 0, 0, 1);
    Frame();
    lines = Lines();
    EXPECT_EQ(lines.size(), 3u) << "the two old lines behind the gap";
    for (const kit::NullDrawRecord& line : lines)
        EXPECT_LT(line.screenVertices[0].x, Projected(CVector(8.0f, 20, 0)).x - 50.0f);

    // A corona without the trail flag draws none.
    CCoronas::Init();
    // The same movement as at the start, so the missing trail flag is the only reason for there
    // being no lines.
    for (int frame = 0; frame < 4; ++frame) {
        Register(11, CVector(0.2f * float(frame), 20, 0));
        Frame();
    }
    EXPECT_TRUE(Lines().empty());
}

TEST_F(CoronasTest, ATrailIsNotTakenWhileItsSourceIsHidden)
{
    // The camera and the floor stand as in the line-of-sight test, so the floor lies between the
    // camera and the corona. The line-of-sight argument is 0 here: a trail tests its own view of
    // the source whether or not the glow does.
    Aim(CVector(0, 0, 5));
    PlaceBuilding(kGridModel, CVector(0, 30, 0));
    for (int frame = 0; frame < 4; ++frame) {
        Register(10, CVector(0.2f * float(frame), 30, -5), 255, 1, 0, 0, 1);
        Frame();
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Find(10)->flags & CORONA_TRAIL_VISIBLE);
}

// ---- reflections --------------------------------------------------------------------------------

TEST_F(CoronasTest, ReflectionsShowOnWetRoadsForLowLightsOverGroundBelowTheCamera)
{
    // A unit vector, (0, 2, -1) divided by the root of 5. Looking down by about 27 degrees keeps
    // the mirrored lights below the floor in the picture.
    const CVector kDownward(0.0f, 0.894427f, -0.447214f);
    PlaceBuilding(kGridModel, CVector(0, 30, 0));  // a floor at z 0 from y 10 to 50
    const struct
    {
        // The rows go round the edges of each condition: a dry road, a light 19 or 21 above the
        // ground around the limit of 20, and a camera below the ground or exactly level with it,
        // which still counts as above.
        float wet, height, cameraZ;
        bool shown;
    } cases[] = {
        {0.0f, 5.0f, 5.0f, false},  {1.0f, 5.0f, 5.0f, true},   {0.5f, 19.0f, 5.0f, true},
        {1.0f, 21.0f, 5.0f, false}, {1.0f, 5.0f, -1.0f, false}, {1.0f, 5.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wet << " " << c.height << " " << c.cameraZ);
        Aim(CVector(0, 0, c.cameraZ), kDownward);
        CWeather::wetRoads = c.wet;
        // No Update runs in this test, so both coronas still have intensity 0. The reflection is
        // drawn all the same and does not wait for the glow to fade in.
        CCoronas::Register(10, 200, 100, 50, 255, CVector(0, 30, c.height), 2.0f, kFar, 1, 0, 1, 0, 0, 0.0f);
        CCoronas::Register(11, 200, 100, 50, 255, CVector(2, 30, c.height), 2.0f, kFar, 1, 0, 0, 0, 0, 0.0f);
        kit::ClearNullDeviceDraws();
        CCoronas::RenderReflections();
        const std::vector<kit::NullDrawRecord> drawn = DrawsWith(CCoronas::textures[3]);
        ASSERT_EQ(drawn.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // One reflection is two triangles, six vertices. Corona 11 beside it meets every other
            // condition but did not ask for a reflection.
            ASSERT_EQ(drawn[0].vertexCount, 6) << "only the corona that asks for a reflection";
            // The reflection lies as far below the ground as the light is above it. The floor is
            // at 0, so the mirrored height is simply the negative.
            const CVector mirror = Projected(CVector(0, 30, -c.height));
            const float d = 55.0f;
            // Full up to half of d, which is 27.5, and falling evenly to nothing at 55, then
            // scaled by how wet the roads are.
            const float fade = std::clamp(1.0f - (mirror.z - d / 2.0f) / (d / 2.0f), 0.0f, 1.0f) * c.wet;
            // The height takes its share too: at 5 above the ground (20 - 5) x 0.05 leaves 0.75,
            // at 19 only 0.05. With the roads half wet that last case comes to 5 at most, and
            // blue, 50 x 5 >> 8, is cut to 0.
            const int level = int16_t(230.0f * fade * (20.0f - c.height) * 0.05f);
            // Drawn at intensity 255, which takes a 256th off again.
            const auto channel = [level](int colour) { return uint8_t((((colour * level) >> 8) * 255) >> 8); };
            EXPECT_EQ(drawn[0].screenVertices[0].colour, kit::PackColour(channel(200), channel(100), channel(50), 255));
            EXPECT_EQ(drawn[0].states[kit::RenderState::FogEnable], 0u);
            EXPECT_EQ(drawn[0].states[kit::RenderState::ZTestEnable], 0u);
        }
        // On dry roads the pass ends before it looks for the ground. In the other rows the ground
        // has been found even where the light is too high or the camera too low for a reflection
        // to be drawn.
        EXPECT_EQ(Find(10)->groundKnown, c.wet == 0.0f ? 0 : 1);
        CCoronas::Init();
    }
}

TEST_F(CoronasTest, TheGroundBelowAReflectionIsMeasuredAgainOnOneFrameIn16)
{
    PlaceBuilding(kGridModel, CVector(0, 30, 0));
    Aim(CVector(0, 0, 5));
    CWeather::wetRoads = 1.0f;
    // A single corona in an empty table takes record 0, and the frame on which the ground is
    // measured again depends on the number of the record.
    CCoronas::Register(10, 200, 100, 50, 255, CVector(0, 30, 5), 2.0f, kFar, 1, 0, 1, 0, 0, 0.0f);
    CTimer::frameCounter = 1;  // record 0: measured first, then again when the counter is a multiple of 16
    CCoronas::RenderReflections();
    ASSERT_FLOAT_EQ(Find(10)->heightAboveGround, 5.0f);
    // Written straight into the record, so only a new measurement can bring the height from 5 to
    // 8. Frames 2 to 15 must keep the old value, and frame 16 must take the new one.
    Find(10)->position.z = 8.0f;
    for (uint32_t frame = 2; frame < 16; ++frame) {
        CTimer::frameCounter = frame;
        CCoronas::RenderReflections();
    }
    EXPECT_FLOAT_EQ(Find(10)->heightAboveGround, 5.0f);
    CTimer::frameCounter = 16;
    CCoronas::RenderReflections();
    EXPECT_FLOAT_EQ(Find(10)->heightAboveGround, 8.0f);
}

// ---- the sun ------------------------------------------------------------------------------------

TEST_F(CoronasTest, TheSunRegistersItsCoreAboveAFifthBelowTheHorizonAndItsGlowAboveIt)
{
    // The size scales both coronas: the core starts at 10 x 2 = 20 and the glow is 25 x 2 = 50.
    CTimeCycle::sunSize = 2.0f;
    CTimeCycle::sunCoreRed = 255, CTimeCycle::sunCoreGreen = 250, CTimeCycle::sunCoreBlue = 200;
    CTimeCycle::sunCoronaRed = 250, CTimeCycle::sunCoronaGreen = 120, CTimeCycle::sunCoronaBlue = 60;
    const struct
    {
        // The height of the direction decides what is registered: -0.3 gives neither corona, -0.1
        // the core alone and 0.3 both. The last row has the sun high but behind the camera, which
        // takes away its screen position and not its coronas.
        CVector direction;
        bool core, glow, onScreen;
    } cases[] = {
        {{0.0f, 0.98f, -0.3f}, false, false, true},
        {{0.0f, 0.99f, -0.1f}, true, false, true},
        {{0.0f, 0.95f, 0.3f}, true, true, true},
        {{0.0f, -0.95f, 0.3f}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.y << " " << c.direction.z);
        CTimeCycle::sunDirections[CTimeCycle::sunIndex] = c.direction;
        CCoronas::RegisterSun();
        const CRegisteredCorona* core = Find(CCoronas::kSunCoreId);
        const CRegisteredCorona* glow = Find(CCoronas::kSunGlowId);
        ASSERT_EQ(core != nullptr, c.core);
        ASSERT_EQ(glow != nullptr, c.glow);
        // The sun is a point 150 units from the camera along its direction, so it moves with the
        // camera and no walking brings it nearer.
        const CVector sun = TheCamera.GetPosition() + 150.0f * c.direction;
        if (core) {
            EXPECT_EQ(core->position, sun);
            // The core's size is not fixed from one registration to the next, so only its range is
            // checked: from 20 to below 20 + 2.56.
            EXPECT_GE(core->size, 20.0f);
            EXPECT_LT(core->size, 20.0f + 256 * 0.005f * 2.0f);
            EXPECT_EQ(core->red, 255);
            EXPECT_EQ(core->texture, CCoronas::textures[0]);
            EXPECT_EQ(core->flareType, 0);
            EXPECT_FALSE(core->flags & CORONA_LINE_OF_SIGHT);
        }
        if (glow) {
            EXPECT_FLOAT_EQ(glow->size, 50.0f);
            EXPECT_EQ(glow->red, 250);
            EXPECT_EQ(glow->flareType, 1);
            EXPECT_TRUE(glow->flags & CORONA_LINE_OF_SIGHT);
        }
        // The first row has no corona at all and is still on the screen: the screen position is
        // worked out even when the sun is too low to be registered.
        if (c.onScreen) {
            const CVector screen = Projected(sun);
            EXPECT_FLOAT_EQ(CCoronas::sunScreenX, screen.x);
            EXPECT_FLOAT_EQ(CCoronas::sunScreenY, screen.y);
        } else {
            // A fixed marker takes the place of the last position, so code that reads these cannot
            // go on using the point where the sun was before the camera turned.
            EXPECT_EQ(CCoronas::sunScreenX, CCoronas::kOffScreen);
            EXPECT_EQ(CCoronas::sunScreenY, CCoronas::kOffScreen);
        }
        CCoronas::Init();
    }
}

TEST_F(CoronasTest, TheSunsCoreIsDrawnFarBackWhateverItsDistance)
{
    CTimeCycle::sunSize = 1.0f;
    CTimeCycle::sunDirections[CTimeCycle::sunIndex] = CVector(0.0f, 0.99f, 0.1f);
    // The sun is registered anew each frame, as every corona must be, and the third frame draws it
    // at intensity 30.
    for (int frame = 0; frame < 3; ++frame) {
        CCoronas::RegisterSun();
        Frame();
    }
    const std::vector<kit::NullDrawRecord> glows = DrawsWith(CCoronas::textures[0]);
    // Both use texture 0. They are drawn in the order of their records, and RegisterSun registers
    // the core first.
    ASSERT_EQ(glows.size(), 2u);  // the core, then the glow
    // The core at 0.95 of the far clip, the glow at its own depth of about 150.
    const auto depth = [](const kit::NullDrawRecord& d) { return d.screenVertices[0].z; };
    EXPECT_GT(depth(glows[0]), depth(glows[1]));
    const std::vector<kit::NullDrawRecord> flares = DrawsWith(CCoronas::textures[5]);
    EXPECT_EQ(flares.size(), 3u) << "the glow's flare chain of type 1 has three hexagons";
}

// ---- the light effects of models ----------------------------------------------------------------

constexpr int32_t kLampModel = 810;

// Sets up one lamp whose model carries light effects. The tests change the effect, the clock or
// the lamp, call ProcessLightEffects and read what it left in the corona table, the point lights
// and the static shadows. The effects belong to the model, so a change to one would show on every
// building with that model.
class LightEffectsTest : public CoronasTest
{
protected:
    void SetUp() override
    {
        CoronasTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before anything is built on a world that did not start.
        if (HasFatalFailure())
            return;
        mModel = CModelInfoStore::AddAtomicModel(kLampModel);
        ASSERT_NE(mModel, nullptr);
        mLamp = Keep(new CBuilding());
        mLamp->AssignModelOnly(kLampModel);
        mLamp->matrix.SetRotateZ(0.0f);
        // Written after the rotation, here and wherever the lamp is put back, so the place is
        // right whatever the rotation leaves in the matrix.
        mLamp->matrix.GetPosition() = CVector(0, 10, 0);
        // A value other than 1 makes it visible where the brightness is applied: the plain point
        // light and the ground glow are halved, the coronas and the effect lights are not.
        CTimeCycle::lightBrightness = 0.5f;
    }

    // Light effects of the lamp's model, every one with the mode, flags, range and shadow given.
    void AddLights(int count, uint8_t mode, uint8_t flags = 0, float range = 0.0f, float shadowSize = 0.0f)
    {
        // The effects stand one unit apart along x and 4 above the lamp's origin. With the lamp at
        // (0, 10, 0), effect n ends up at (n, 10, 4), so a corona's place tells which effect made
        // it.
        for (int n = 0; n < count; ++n) {
            C2dEffect* effect = CModelInfoStore::Get2dEffectStore().Take();
            ASSERT_NE(effect, nullptr);
            effect->type = EFFECT_LIGHT;
            effect->position = CVector(float(n), 0.0f, 4.0f);
            effect->colour = CRGBA(200, 160, 80, 255);
            effect->light.coronaFarDistance = 100.0f;
            effect->light.coronaSize = 1.5f;
            effect->light.range = range;
            effect->light.shadowSize = shadowSize;
            effect->light.flashMode = mode;
            effect->light.reflection = 1;
            effect->light.lensFlare = 0;
            effect->light.shadowIntensity = 128;
            effect->light.flags = flags;
            effect->light.corona = CCoronas::textures[1];
            effect->light.shadow = CShadows::poleTexture;
            kit::TextureAddRef(effect->light.corona);  // the store lets go of its textures
            kit::TextureAddRef(effect->light.shadow);
            mModel->Add2dEffect(effect);
        }
    }

    CAtomicModelInfo* mModel = nullptr;
    CBuilding* mLamp = nullptr;
};

// Off registers nothing. Dark registers the corona with a black colour but the full target
// intensity, so it keeps its record and its fade between two blinks. On registers it in the
// effect's own colour.
enum class Shown
{
    Off,
    Dark,
    On,
};

TEST_F(LightEffectsTest, FlashModesSwitchTheLightOnOrKeepItDarkOrShowNothing)
{
    const struct
    {
        uint8_t mode;
        int n;  // the effect's index
        // The blinking modes look at one bit of the time: 512 for mode 4, 1024 for mode 6 and 2048
        // for mode 8. Each index runs a quarter of that ahead, so in mode 4 effect 1 is on from
        // 384, as 384 + 128 = 512, until 895, and dark at 896, where the sum is 1024.
        uint32_t time;
        // Makes equal lamps flicker out of step: at time 2048 the flicker of mode 2 is on for seed
        // 0 and dark for seed 1. In mode 10 it also picks the lamps that stay on, as seed 17 does,
        // and those that flicker, like 16.
        uint16_t seed;
        // The night runs from 19 up to and including 6, as the rows of mode 1 show. Modes 5, 9 and
        // 11 blink or flicker like 4, 8 and 10 but show nothing outside those hours.
        uint8_t hour;
        float wet;
        // Matters to modes 13 and 14 alone, which show nothing in state 3.
        int bridgeState;
        Shown shown;
    } cases[] = {
        {0, 0, 0, 0, 12, 0, 0, Shown::On},      {1, 0, 0, 0, 12, 0, 0, Shown::Off},
        {1, 0, 0, 0, 18, 0, 0, Shown::Off},     {1, 0, 0, 0, 19, 0, 0, Shown::On},
        {1, 0, 0, 0, 6, 0, 0, Shown::On},       {1, 0, 0, 0, 7, 0, 0, Shown::Off},
        {2, 0, 0, 0, 12, 0, 0, Shown::Dark},     // both flicker tests fail
        {2, 0, 32, 0, 12, 0, 0, Shown::On},      // (seed ^ t) & 96
        {2, 0, 2048, 0, 12, 0, 0, Shown::On},    // ((t >> 11) ^ seed) & 3
        {2, 0, 2048, 1, 12, 0, 0, Shown::Dark},  // 1 ^ 1
        {3, 0, 32, 0, 12, 0, 0, Shown::Off},     // by day and dry
        {3, 0, 32, 0, 12, 0.6f, 0, Shown::On},   // wet roads
        {3, 0, 0, 0, 23, 0, 0, Shown::Dark},     // at night it flickers
        {4, 0, 384, 0, 12, 0, 0, Shown::Dark},  {4, 0, 512, 0, 12, 0, 0, Shown::On},
        {4, 0, 1023, 0, 12, 0, 0, Shown::On},   {4, 1, 384, 0, 12, 0, 0, Shown::On},  // index 1 is 128 ms ahead
        {4, 1, 895, 0, 12, 0, 0, Shown::On},    {4, 1, 896, 0, 12, 0, 0, Shown::Dark},
        {5, 0, 512, 0, 12, 0, 0, Shown::Off},   {5, 0, 512, 0, 2, 0, 0, Shown::On},
        {6, 0, 1024, 0, 12, 0, 0, Shown::On},   {6, 0, 0, 0, 12, 0, 0, Shown::Dark},
        {6, 1, 768, 0, 12, 0, 0, Shown::On},    {7, 0, 1024, 0, 12, 0, 0, Shown::Off},
        {8, 0, 2048, 0, 12, 0, 0, Shown::On},   {8, 1, 1536, 0, 12, 0, 0, Shown::On},
        {8, 0, 0, 0, 12, 0, 0, Shown::Dark},    {9, 0, 2048, 0, 20, 0, 0, Shown::On},
        {9, 0, 2048, 0, 12, 0, 0, Shown::Off},  {10, 0, 0, 17, 12, 0, 0, Shown::On},
        {10, 0, 0, 16, 12, 0, 0, Shown::Dark},  // flicker(128): 128 & 96 is 0
        {10, 0, 32, 16, 12, 0, 0, Shown::On},   {11, 0, 0, 17, 12, 0, 0, Shown::Off},
        {11, 0, 0, 17, 21, 0, 0, Shown::On},    {12, 0, 512, 0, 23, 0, 0, Shown::Off},
        {13, 0, 512, 0, 12, 0, 0, Shown::On},   {13, 0, 0, 0, 12, 0, 0, Shown::Dark},
        {13, 0, 512, 0, 12, 0, 3, Shown::Off},  // the bridge is down and open
        {14, 0, 30, 0, 12, 0, 0, Shown::On},    {14, 0, 100, 0, 12, 0, 0, Shown::Dark},
        {14, 0, 30, 0, 12, 0, 3, Shown::Off},   {15, 0, 512, 0, 23, 0, 0, Shown::Off},
        {255, 0, 512, 0, 23, 0, 0, Shown::Off},
    };
    // Two effects, so that the rows with index 1 can show the shift between neighbours. Their mode
    // is set again for every row.
    AddLights(2, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " n " << c.n << " t " << c.time << " seed "
                                        << c.seed << " hour " << int(c.hour));
        for (int n = 0; n < 2; ++n)
            mModel->Get2dEffect(n)->light.flashMode = c.mode;
        CTimer::timeInMilliseconds = c.time;
        mLamp->randomSeed = c.seed;
        CClock::SetGameClock(c.hour, 0);
        CWeather::wetRoads = c.wet;
        CLiftBridge::state = c.bridgeState;
        // A corona left from the row before would make a light that should be off look registered.
        CCoronas::Init();
        mLamp->ProcessLightEffects();
        const CRegisteredCorona* corona = Find(EffectIdOf(mLamp, EffectId(c.n)));
        if (c.shown == Shown::Off) {
            EXPECT_EQ(corona, nullptr);
            continue;
        }
        ASSERT_NE(corona, nullptr);
        // The target is checked and not the intensity, since no update runs between the rows. It
        // is the same for dark and lit, and only the colour tells them apart.
        EXPECT_EQ(corona->targetIntensity, 255);
        EXPECT_EQ(corona->red, c.shown == Shown::On ? 200 : 0);
        EXPECT_EQ(corona->green, c.shown == Shown::On ? 160 : 0);
        EXPECT_EQ(corona->position, CVector(float(c.n), 10.0f, 4.0f));
        EXPECT_FLOAT_EQ(corona->size, 1.5f);
        EXPECT_FLOAT_EQ(corona->farClip, 100.0f);
        EXPECT_EQ(corona->reflection, 1);
    }
}

TEST_F(LightEffectsTest, ATiltedOrDamagedOrHiddenLampShowsNoLight)
{
    // Always on, with a flag that asks for a point light, a range and a ground glow. An upright
    // lamp would fill all three tables, so an empty one shows that the lamp was turned away.
    AddLights(1, 0, 4, 5.0f, 2.0f);
    const struct
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(CBuilding*);
    } cases[] = {
        {"tilted", [](CBuilding* b) { b->matrix.SetRotateX(0.3f); }},
        {"damaged", [](CBuilding* b) { b->flags.isDamaged = true; }},
        {"hidden", [](CBuilding* b) { b->flags.isVisible = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lamp is put right first, so each case spoils it in a single way and does not inherit
        // the tilt or the flag of the one before.
        mLamp->matrix.SetRotateZ(0.0f);
        mLamp->matrix.GetPosition() = CVector(0, 10, 0);
        mLamp->flags.isDamaged = false;
        mLamp->flags.isVisible = true;
        c.spoil(mLamp);
        CCoronas::Init();
        CPointLights::numLights = 0;
        // Two updates let go of a ground glow that is no longer registered, so one found below
        // could only come from the call in this case.
        CShadows::UpdateStaticShadows();
        CShadows::UpdateStaticShadows();
        mLamp->ProcessLightEffects();
        EXPECT_EQ(LiveCount(), 0);
        EXPECT_EQ(CPointLights::numLights, 0);
        for (const CStaticShadow& shadow : CShadows::staticShadows)
            EXPECT_NE(shadow.id, EffectIdOf(mLamp));
    }
    // Slightly tilted is still upright enough.
    mLamp->matrix.SetRotateX(0.2f);
    // At 0.2 radians the lamp's upward axis keeps a height of cos 0.2 = 0.980, against 0.955 at
    // the 0.3 radians refused above. The limit lies between the two.
    mLamp->matrix.GetPosition() = CVector(0, 10, 0);
    mLamp->flags.isDamaged = false;
    mLamp->flags.isVisible = true;
    mLamp->ProcessLightEffects();
    EXPECT_EQ(LiveCount(), 1);
}

TEST_F(LightEffectsTest, TheLightsFlagsAndRangeChooseItsPointLight)
{
    // The order of the choices shows in the rows. Flag 4 wins and gives its light even while the
    // lamp is dark. Flag 2 without a range gives the second kind, only while lit. Otherwise a lit
    // lamp with a range gives a plain light, for which flag 2 merely turns the fog on; without a
    // range there is none.
    const struct
    {
        uint8_t mode;  // 0 on, 4 at time 0: dark
        uint8_t flags;
        float range;
        CRGBA colour;
        int type;  // -1: none
        float radius;
        // Colours are divided by 256, so 200 becomes 0.78125. The plain point light is also halved
        // by the brightness set in SetUp, to 0.390625. A black light is still added and not
        // dropped.
        float red;
        int fog;
    } cases[] = {
        {0, 4, 6.0f, {200, 160, 80, 255}, POINTLIGHT_EFFECT, 6.0f, 200 / 256.0f, POINTLIGHT_FOG_ALWAYS},
        {4, 4, 6.0f, {200, 160, 80, 255}, POINTLIGHT_EFFECT, 6.0f, 200 / 256.0f, POINTLIGHT_FOG_ALWAYS},
        {0, 2, 0.0f, {200, 160, 80, 255}, POINTLIGHT_EFFECT_B, 0.0f, 200 / 256.0f, POINTLIGHT_FOG_IN_FOG},
        {4, 2, 0.0f, {200, 160, 80, 255}, -1, 0, 0, 0},
        {0, 2, 6.0f, {200, 160, 80, 255}, POINTLIGHT_POINT, 6.0f, 0.5f * 200 / 256.0f, 1},
        {0, 0, 6.0f, {200, 160, 80, 255}, POINTLIGHT_POINT, 6.0f, 0.5f * 200 / 256.0f, 0},
        {0, 0, 6.0f, {0, 0, 0, 255}, POINTLIGHT_POINT, 6.0f, 0.0f, 0},
        {4, 0, 6.0f, {200, 160, 80, 255}, -1, 0, 0, 0},
        {0, 0, 0.0f, {200, 160, 80, 255}, -1, 0, 0, 0},
    };
    AddLights(1, 0);
    C2dEffect* effect = mModel->Get2dEffect(0);
    CTimer::timeInMilliseconds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " flags " << int(c.flags) << " range " << c.range);
        effect->light.flashMode = c.mode;
        effect->light.flags = c.flags;
        effect->light.range = c.range;
        effect->colour = c.colour;
        // The count is set back so that the light of this row is number 0 and an earlier one is
        // not taken for it.
        CPointLights::numLights = 0;
        mLamp->ProcessLightEffects();
        if (c.type < 0) {
            EXPECT_EQ(CPointLights::numLights, 0);
            continue;
        }
        ASSERT_EQ(CPointLights::numLights, 1);
        const CPointLight& light = CPointLights::lights[0];
        EXPECT_EQ(light.type, c.type);
        EXPECT_FLOAT_EQ(light.radius, c.radius);
        EXPECT_FLOAT_EQ(light.red, c.red);
        EXPECT_EQ(light.fogType, c.fog);
        EXPECT_EQ(light.position, CVector(0, 10, 4));
        EXPECT_EQ(light.direction, CVector());
    }
}

TEST_F(LightEffectsTest, ALightsGroundGlowIsLitWhileOnAndDarkBetweenBlinks)
{
    PlaceBuilding(kFloorModel, CVector(0, 10, -3));  // a floor below the lamp for the glow to lie on
    AddLights(1, 4, 0, 0.0f, 3.0f);
    // At 512 mode 4 is lit and red is 200 x 0.5 x 128 / 256 = 50. At 0 it is dark, and the glow is
    // registered with intensity 0 and no colour instead of being left out.
    const struct
    {
        uint32_t time;
        int intensity;
        uint8_t red;
    } cases[] = {
        {512, 128, uint8_t(200.0f * 0.5f * 128.0f / 256.0f)},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        CTimer::timeInMilliseconds = c.time;
        // No shadow update runs between the two rows, so the second call finds the glow of the
        // first under the same id and has to overwrite it.
        mLamp->ProcessLightEffects();
        const CStaticShadow* glow = nullptr;
        for (const CStaticShadow& shadow : CShadows::staticShadows)
            if (shadow.id == EffectIdOf(mLamp))
                glow = &shadow;
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->type, SHADOWTYPE_ADDITIVE);
        EXPECT_EQ(glow->texture, CShadows::poleTexture);
        EXPECT_EQ(glow->intensity, c.intensity);
        EXPECT_EQ(glow->red, c.red);
        // The shadow size of 3 becomes the half axes of the glow: 3 along x to the front and -3
        // along y to the side, a square lying flat on the ground.
        EXPECT_FLOAT_EQ(glow->frontX, 3.0f);
        EXPECT_FLOAT_EQ(glow->sideY, -3.0f);
        EXPECT_FLOAT_EQ(glow->zDistance, 15.0f);
    }
    // Mode 1 by day shows no glow at all.
    mModel->Get2dEffect(0)->light.flashMode = 1;
    CClock::SetGameClock(12, 0);
    // These let go of the glow left by the loop, so that finding none below really says something
    // about mode 1.
    CShadows::UpdateStaticShadows();
    CShadows::UpdateStaticShadows();
    mLamp->ProcessLightEffects();
    for (const CStaticShadow& shadow : CShadows::staticShadows)
        EXPECT_NE(shadow.id, EffectIdOf(mLamp));
}

// ---- on the OpenGL device -----------------------------------------------------------------------

class CoronasBackend : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld("gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        CCoronas::Init();
        // Set only once Init has run, so that TearDown does not shut down coronas that were never
        // started because the world failed to start.
        mCoronasStarted = true;
        kit::Raster* glow = CCoronas::textures[1]->raster;  // the "corona" texture all white
        uint8_t* pixels = kit::RasterLock(glow, 0, kit::RASTER_LOCK_WRITE);
        ASSERT_NE(pixels, nullptr);
        // Two by two pixels of four bytes each. With an all-white texture the glow has the
        // corona's own colour over its whole square, so the brightness at one pixel can be checked
        // without regard to the shape of the picture.
        std::fill(pixels, pixels + 2 * 2 * 4, uint8_t(255));
        kit::RasterUnlock(glow);
        CTimer::timeStep = 1.0f;
        CTimer::timeInMilliseconds = 100000;
    }

    void TearDown() override
    {
        // Done before the base fixture takes its world down, the reverse of the order in SetUp.
        if (mCoronasStarted)
            CCoronas::Shutdown();
        EffectsWorldFixture::TearDown();
    }

    // A frame: registered (or not), updated and drawn, then captured.
    void Frame(bool registered)
    {
        if (registered)
            CCoronas::Register(10, 255, 200, 100, 255, kAt, 1.0f, 500.0f, 1, 0, 0, 0, 0, 0.0f);
        CTimer::timeInMilliseconds += 20;
        CCoronas::Update();
        CCoronas::Render();
        // Captured on every frame, so the picture a test reads is that of the last Frame and the
        // fade can be followed to its end.
        Capture();
    }

    static int Brightness(const kit::Rgba& p) { return p.red + p.green + p.blue; }

    const CVector kAt{0.0f, 20.0f, 0.0f};
    bool mCoronasStarted = false;
};

TEST_F(CoronasBackend, ARegisteredCoronaBrightensItsPointUntilItHasFadedOut)
{
    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(kAt, screen, wf, hf, true));
    const int x = int(screen.x), y = int(screen.y);
    // Eighteen frames are the one that places the corona and 17 steps of 15, which make 255.
    for (int frame = 0; frame < 18; ++frame)
        Frame(true);
    // The only corona in a fresh table, so it is in record 0. The record is read directly because
    // this fixture has no Find.
    ASSERT_EQ(CCoronas::coronas[0].intensity, 255);
    const kit::Rgba lit = Pixel(x, y);
    EXPECT_GT(lit.red, 150);
    EXPECT_GT(lit.red, lit.blue);
    EXPECT_EQ(Brightness(Pixel(20, 20)), 0) << "far from the corona";

    // 17 x 15 = 255, so the last of these frames brings the corona to 0 and frees it before
    // drawing, and its point is black in the picture captured after.
    for (int frame = 0; frame < 17; ++frame)
        Frame(false);
    EXPECT_EQ(CCoronas::coronas[0].id, 0u);
    EXPECT_EQ(Brightness(Pixel(x, y)), 0);
}

TEST_F(CoronasBackend, ATrailsLinesOfReciprocalDepthZeroAreDrawn)
{
    for (int frame = 0; frame < 4; ++frame) {
        // Texture number 9 means no glow, so all the light in the picture comes from the trail.
        // The points lie 2 units apart, close enough on the screen for the trail not to break.
        CCoronas::Register(10, 255, 255, 255, 255, CVector(2.0f * float(frame), 20.0f, 0.0f), 0.5f, 500.0f, 9, 0, 0, 0,
                           1, 0.0f);
        CTimer::timeInMilliseconds += 20;
        CCoronas::Update();
        CCoronas::Render();
    }
    Capture();
    // Between the second and the third point, away from the glows (there is no glow texture).
    CVector a, b;
    float wf = 0.0f, hf = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(2.0f, 20.0f, 0.0f), a, wf, hf, true));
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(4.0f, 20.0f, 0.0f), b, wf, hf, true));
    int lit = 0;
    // A line may be rasterised one row above or below the computed height, so the brightest of
    // three rows is taken.
    for (int dy = -1; dy <= 1; ++dy)
        lit = std::max(lit, Brightness(Pixel(int((a.x + b.x) / 2.0f), int(a.y) + dy)));
    // The ends of this line have the weights 106 and 85 of 256, so white gives about 95 a channel
    // in the middle, or some 280 for the three together. The limit of 100 leaves room for
    // rasterising and still tells the line from a black background.
    EXPECT_GT(lit, 100);
    EXPECT_EQ(Brightness(Pixel(int((a.x + b.x) / 2.0f), int(a.y) + 30)), 0);
}

}  // namespace
