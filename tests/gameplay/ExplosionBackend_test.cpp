// A rocket's explosion (kind 2) before the camera, drawn by the OpenGL device through the game's
// own frame: the game loop processes the explosion, which registers its light and its two
// coronas, and the frame's effects pass draws them, brightening the pixels round the point the
// explosion's centre projects to while the sky beside it keeps its colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Explosion.h"
#include "sampledata/SampleTextures.h"
#include "shell/EnginePlugins.h"
#include "support/EnvironmentScope.h"
#include "support/GameFixture.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/TimeCycleWriter.h"

namespace {

constexpr std::array<uint8_t, 3> kSky{20, 20, 40};

// The camera stands 5 above the ground looking level along +y; the explosion bursts 30 ahead.
const CVector kEye(0.0f, 0.0f, 5.0f);
const CVector kBlast(0.0f, 30.0f, 5.0f);

class ExplosionBackend : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mDevice = "gl";
        mBackend = os::BackendKind::Sdl;
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        kit::KeepShownFrames(true);
        // One dark sky all day, and the sample city's effect sprites as the particle dictionary.
        mFolder.MakeFolder("game/DATA");
        mFolder.WriteFile("game/DATA/TIMECYC.DAT", test::WriteTimeCycle(test::PlainSkyTimeCycle(kSky)));
        mFolder.MakeFolder("game/MODELS");
        const std::vector<uint8_t> sprites = sample::SampleParticleDictionary();
        mFolder.WriteFile("game/MODELS/PARTICLE.TXD", std::string(sprites.begin(), sprites.end()));
        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));

        CCameraView& view = TheCamera.GetActiveView();
        view.source = kEye;
        view.front = CVector(0.0f, 1.0f, 0.0f);
        view.ResetUpVector();
        view.fov = 70.0f;
        CFrontendMenu::SetBrightness(256);
    }

    void TearDown() override
    {
        kit::KeepShownFrames(false);
        GameFixture::TearDown();
    }

    // Draws game frames and reads the last one back.
    static void DrawFrames(int count, test::ShownFrame& shown)
    {
        for (int i = 0; i < count; i++)
            RunGameFrame(true);
        ASSERT_TRUE(shown.Read());
        ASSERT_EQ(shown.Width(), 640);
    }

    static kit::Rgba PixelAt(const test::ShownFrame& shown, const CVector& point)
    {
        int x = 0, y = 0;
        test::ProjectToFrame(CGame::renderCamera, point, 640, 448, x, y);
        EXPECT_TRUE(x > 0 && x < 640 && y > 0 && y < 448) << x << ", " << y;
        return shown.Pixel(x, y);
    }

    static int Sum(const kit::Rgba& pixel) { return pixel.red + pixel.green + pixel.blue; }

    // Every frame shown moves the game's clock by one time step.
    test::EnvironmentScope mClock{"KRV3_CLOCK_STEP_MS", "20"};
};

TEST_F(ExplosionBackend, ARocketsBlastBrightensThePixelsWhereItsCentreProjects)
{
    // The sky alone first.
    test::ShownFrame before;
    DrawFrames(2, before);
    const kit::Rgba sky = PixelAt(before, kBlast);
    EXPECT_LE(std::abs(sky.red - kSky[0]) + std::abs(sky.green - kSky[1]) + std::abs(sky.blue - kSky[2]), 9);

    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, 2, kBlast, 0));
    // The coronas fade in over the first frames of the blast's 750 ms (the clock steps 20 ms a
    // frame) and reach their full brightness in 17 frames.
    test::ShownFrame during;
    DrawFrames(20, during);
    const CExplosion* blast = CExplosion::GetExplosion(0);
    ASSERT_NE(blast->counter, 0) << "the blast is still live";
    const kit::Rgba lit = PixelAt(during, kBlast);
    EXPECT_GT(Sum(lit), Sum(sky) + 200) << int(lit.red) << " " << int(lit.green) << " " << int(lit.blue);
    EXPECT_GE(lit.red - sky.red, lit.blue - sky.blue) << "the flash is a warm white";
    // In the picture's corner, beyond the wide corona (the blast's radius, 10 and growing, about
    // it), the sky stays as it was.
    const kit::Rgba aside = during.Pixel(3, 3);
    EXPECT_LE(std::abs(aside.red - kSky[0]) + std::abs(aside.green - kSky[1]) + std::abs(aside.blue - kSky[2]), 9);
}

}  // namespace
