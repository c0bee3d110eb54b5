// On the OpenGL device: the sniper's view tints the frame green; the plain head view does not.
#include <gtest/gtest.h>

#include "camera/Camera.h"
#include "camera/ViewWorld.h"
#include "frontend/FrontendMenu.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/MotionBlur.h"
#include "render/ScreenFixture.h"

namespace {

class CameraViewsBackend : public test::ScreenFixture
{
protected:
    // Starts the real "gl" device, because the tint is judged from pixels read back after drawing.
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }

    void TearDown() override
    {
        // The global player slot and the head slot point at members of this fixture, which gtest
        // destroys after each test, so both are cleared here. The base TearDown runs last.
        player.DestroyRenderObject();
        player.m_apBodyParts[PED_BODY_HEAD] = nullptr;
        gPlayers[0].Clear();
        CFrontendMenu::Reset();
        ScreenFixture::TearDown();
    }

    CPlayerPed player;
    CClumpBone headBone;
};

TEST_F(CameraViewsBackend, TheSniperViewTintsTheFrameGreenAndTheHeadViewLeavesItAlone)
{
    struct Case
    {
        int16_t mode;
        bool tinted;
    };
    const Case cases[] = {{SniperAim, true}, {HeadAim, false}};
    CFrontendMenu::SetTrails(0);
    MBlurOpen(TheCamera.renderCamera);
    player.matrix.SetTranslate(0.0f, 0.0f, 1.0f);
    test::GiveAHead(player, headBone);
    gPlayers[0].ped = &player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Wipes the blur settings, so that the green of the first case can't leak into the second.
        // Any tint then comes from view.Process() below.
        TheCamera.SetMotionBlur(0, 0, 0, 0, 0);
        CCameraView& view = TheCamera.GetActiveView();
        view.Init();
        view.mode = c.mode;
        view.targetEntity = &player;
        view.fov = 40.0f;
        view.Process();
        // The flat grey goes in before the blur is drawn over it, which gives the expected colours
        // a known starting point.
        kit::CameraClear(mCamera, kit::Rgba{100, 100, 100, 255}, kit::CAMERA_CLEAR_IMAGE);
        TheCamera.RenderMotionBlur();
        Capture();
        for (const auto& [x, y] : {std::pair{1, 1}, {320, 224}, {638, 446}}) {
            const kit::Rgba p = Pixel(x, y);
            if (c.tinted) {
                // (108, 153, 108) at alpha 120 over the grey: green by about a quarter, the others
                // by little.
                EXPECT_NEAR(p.green, 125, 4) << x << "," << y;
                EXPECT_NEAR(p.red, 104, 4) << x << "," << y;
                EXPECT_NEAR(p.blue, 104, 4) << x << "," << y;
            } else {
                // A tinted red would be about 104, outside this tolerance of 2, so even the weaker
                // channel would betray a tint.
                EXPECT_NEAR(p.green, 100, 2) << x << "," << y;
                EXPECT_NEAR(p.red, 100, 2) << x << "," << y;
            }
        }
    }
}

}  // namespace
