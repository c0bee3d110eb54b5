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
#include "core/Timer.h"
#include "gameplay/Explosion.h"
#include "render/Coronas.h"
#include "sampledata/SampleTextures.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "support/TimeCycleWriter.h"

namespace {

constexpr std::array<uint8_t, 3> kSky{20, 20, 40};

// The camera stands 5 above the ground looking level along +y; the explosion bursts 30 ahead.
const CVector kEye(0.0f, 0.0f, 5.0f);
const CVector kBlast(0.0f, 30.0f, 5.0f);

class ExplosionBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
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

    static const CRegisteredCorona* Corona(uintptr_t id)
    {
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            if (corona.id == id)
                return &corona;
        return nullptr;
    }
};

TEST_F(ExplosionBackend, ARocketsBlastBrightensThePixelsWhereItsCentreProjects)
{
    // The sky alone first.
    test::ShownFrame before;
    DrawFrames(2, before);
    const kit::Rgba sky = PixelAt(before, kBlast);
    EXPECT_LE(std::abs(sky.red - kSky[0]) + std::abs(sky.green - kSky[1]) + std::abs(sky.blue - kSky[2]), 9);

    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, 2, kBlast, 0));
    // The game's clock runs as fast as the frames here, so the blast is kept live beyond its
    // 750 ms while its coronas fade in, 15 a time step, and its radius (the wide corona's size) is
    // held at its start, 10; the frame looked at is one in which the bright corona is registered
    // at its full intensity (the dim one takes the even frames).
    CExplosion* blast = CExplosion::GetExplosion(0);
    blast->endTime += 600000;
    blast->expansionRate = 0.0f;
    test::ShownFrame during;
    bool full = false;
    for (int frame = 0; frame < 200 && !full; frame++) {
        RunGameFrame(true);
        const CRegisteredCorona* bright = Corona(CExplosion::CoronaId(0, 0));
        full = bright && bright->intensity == 255 && (CTimer::frameCounter & 1) != 0;
    }
    ASSERT_TRUE(full);
    ASSERT_TRUE(during.Read());
    ASSERT_NE(blast->counter, 0) << "the blast is still live";
    const kit::Rgba lit = PixelAt(during, kBlast);
    EXPECT_GT(Sum(lit), Sum(sky) + 200) << int(lit.red) << " " << int(lit.green) << " " << int(lit.blue);
    EXPECT_GE(lit.red - sky.red, lit.blue - sky.blue) << "the flash is a warm white";
    // In the picture's corner, beyond the wide corona (the blast's radius, 10, about it), the sky
    // stays as it was.
    const kit::Rgba aside = during.Pixel(3, 3);
    EXPECT_LE(std::abs(aside.red - kSky[0]) + std::abs(aside.green - kSky[1]) + std::abs(aside.blue - kSky[2]), 9);
}

}  // namespace
