// A traffic light drawn by the OpenGL device through the game's own frame, high above the sample
// city at 22:00 with the camera looking at its face: its model given six lamps 3 units apart in
// height (lights that the model's own light effects never light), it faces the camera as a kind-1
// light. While kind 1 shows red the pixel of the red lamp's front face is red and the green
// lamp's is not; the pedestrians' walker (white over the sample signal texture) lights its point
// in the walk phase and is gone in the dark half of its flash.
#include <gtest/gtest.h>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/2dEffect.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Camera.h"
#include "render/Weather.h"
#include "sampledata/CityPlan.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "vehicles/TrafficLights.h"
#include "world/Dummy.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.1415927f;
const CVector kLightAt(0.0f, 0.0f, 300.0f);  // nothing of the city up here
const CVector kEye(-1.0f, -9.0f, 301.5f);

bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    test::ProjectToFrame(CGame::renderCamera, point, 640, 448, x, y);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

bool IsRed(const kit::Rgba& pixel)
{
    return pixel.red > 120 && pixel.red > pixel.green + 60 && pixel.red > pixel.blue + 60;
}

class TrafficLightsBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        ASSERT_EQ(CWellKnownModels::Get(WKM_TRAFFICLIGHT1), sample::kTrafficLightId);
        CModelStreamer::QueueModelLoad(sample::kTrafficLightId, 0x01);
        CModelStreamer::FlushModelRequests(false);
        ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kTrafficLightId));
        // Lamps at x 0, y -0.25 (back) and 0.25 (front), z 0 (green), 1.5 (amber), 3 (red).
        CModelInfo* model = CModelInfoStore::GetModelInfo(sample::kTrafficLightId);
        mOldFirst = model->first2dEffect;
        mOldCount = model->num2dEffects;
        model->first2dEffect = nullptr;
        model->num2dEffects = 0;
        for (int i = 0; i < 6; i++) {
            mLamps[i].type = EFFECT_LIGHT;
            mLamps[i].position = CVector(0.0f, i < 3 ? 0.25f : -0.25f, 1.5f * float(i % 3));
            mLamps[i].light = {};
            mLamps[i].light.flashMode = 12;  // never lit by the model's own light effects
            model->Add2dEffect(&mLamps[i]);
        }
        mLight = new CDummy();
        ASSERT_NE(mLight, nullptr);
        mLight->AssignModel(sample::kTrafficLightId);
        mLight->matrix.SetRotateZOnly(kPi);  // facing -y, towards the camera: kind 1
        mLight->matrix.position = kLightAt;
        CWorld::AddEntity(mLight);
        ASSERT_EQ(CTrafficLights::GetLightKind(mLight), 1);
    }
    void TearDown() override
    {
        if (mLight) {
            CWorld::RemoveEntity(mLight);
            delete mLight;
        }
        if (CModelInfo* model = CModelInfoStore::GetModelInfo(sample::kTrafficLightId)) {
            model->first2dEffect = mOldFirst;
            model->num2dEffects = mOldCount;
        }
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }
    // 22:00 on a clear night, the camera held on the light; frames without drawing for the time
    // cycle and the coronas to catch up, then two drawn ones, the game time set so that the drawn
    // frames end at the cycle's time t.
    void DrawFrameAt(uint32_t t, const CVector& eye, const CVector& target, test::ShownFrame& shown)
    {
        TheCamera.SetFixedView(eye, target);
        TheCamera.TakeControlAtPoint(kLightAt, 2, 1);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
        for (int frame = 0; frame < 20; ++frame) {
            CClock::SetGameClock(22, 0);
            RunGameFrame(false);
        }
        // Each frame moves the game time on by its step; start the drawn frames just before t.
        CTimer::timeInMilliseconds = 16384 * 20 + t - 40;
        CClock::SetGameClock(22, 0);
        RunGameFrame(true);
        CTimer::timeInMilliseconds = 16384 * 20 + t;
        RunGameFrame(true);
        ASSERT_TRUE(shown.Read());
        ASSERT_EQ(shown.Width(), 640);
    }
    CVector World(const CVector& local) const { return mLight->matrix * local; }

    C2dEffect mLamps[6];
    C2dEffect* mOldFirst = nullptr;
    uint8_t mOldCount = 0;
    CDummy* mLight = nullptr;
};

TEST_F(TrafficLightsBackend, TheRedLampShinesAndTheWalkerShowsOnlyInItsPhase)
{
    test::ShownFrame red;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(8000, kEye, kLightAt + CVector(0.0f, 0.0f, 1.5f), red));
    int rx = 0, ry = 0, gx = 0, gy = 0;
    ASSERT_TRUE(ProjectToFrame(World(CVector(0.0f, 0.25f, 3.0f)), rx, ry));
    ASSERT_TRUE(ProjectToFrame(World(CVector(0.0f, 0.25f, 0.0f)), gx, gy));
    ASSERT_GT(std::abs(ry - gy), 30) << "the lamps lie apart on the screen";
    ASSERT_EQ(CTrafficLights::GetCarPhase1(), CTrafficLights::kRed);
    EXPECT_TRUE(IsRed(red.Pixel(rx, ry))) << int(red.Pixel(rx, ry).red) << " " << int(red.Pixel(rx, ry).green);
    EXPECT_FALSE(IsRed(red.Pixel(gx, gy))) << "the green lamp is dark";

    // The walker, seen from the side the signal faces: the middle of its quad (x 2.7, y 0.981,
    // z -0.47 in the light's frame), drawn white over the signal texture.
    const CVector walker = World(CVector(2.7f, 0.981f, -0.47f));
    const CVector side = World(CVector(8.7f, 0.981f, -0.2f));
    test::ShownFrame walk;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(13000, side, walker, walk));
    int wx = 0, wy = 0;
    ASSERT_TRUE(ProjectToFrame(walker, wx, wy));
    test::ShownFrame dark;
    ASSERT_NO_FATAL_FAILURE(DrawFrameAt(15384 + 100, side, walker, dark));
    const kit::Rgba lit = walk.Pixel(wx, wy);
    const kit::Rgba unlit = dark.Pixel(wx, wy);
    EXPECT_GT(lit.red + lit.green + lit.blue, unlit.red + unlit.green + unlit.blue + 150)
        << int(lit.red) << " " << int(lit.green) << " " << int(lit.blue) << " against " << int(unlit.red) << " "
        << int(unlit.green) << " " << int(unlit.blue);
}

}  // namespace
