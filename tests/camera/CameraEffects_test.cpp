// The camera's screen effects: the screen and music fades, the letterbox bars, the blur colour and
// the shake requests; the bars and the blur as the null device receives them and, on the OpenGL
// device, as they show in the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "camera/CameraFixture.h"
#include "frontend/FrontendMenu.h"
#include "platform/sound/NullSound.h"
#include "render/MotionBlur.h"
#include "render/ScreenFixture.h"
#include "save/SaveGame.h"
#include "support/AudioFixture.h"
#include "support/DrawBox.h"

namespace {

using test::CameraWorld;

class CameraFades : public CameraWorld
{
protected:
    // Starts the fade at the game time and runs the screen and music steps at each later time.
    static void FadeAt(uint32_t ms)
    {
        CTimer::timeInMilliseconds = ms;
        TheCamera.ProcessScreenFade();
        TheCamera.ProcessMusicFade();
    }
};

TEST_F(CameraFades, AFadeOutOfTwoSecondsIsHalfWayAfterOne)
{
    TheCamera.fadeOutSeen = 1;  // not the first fade-out of the game
    CTimer::timeInMilliseconds = 10000;
    TheCamera.StartFade(2.0f, 0);
    EXPECT_TRUE(TheCamera.IsScreenFading());
    EXPECT_EQ(TheCamera.GetScreenFadeStatus(), 0);

    FadeAt(11000);
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 127.5f);
    EXPECT_EQ(fadeAlphaByte, 128);
    EXPECT_EQ(TheCamera.GetScreenFadeState(), FADE_FADING);
    EXPECT_FLOAT_EQ(TheCamera.musicFadeLevel, 127.5f);
    EXPECT_TRUE(TheCamera.musicFadeRunning);

    FadeAt(12000);
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 255.0f);
    EXPECT_EQ(fadeAlphaByte, 255);
    EXPECT_FALSE(TheCamera.IsScreenFading());
    EXPECT_EQ(TheCamera.GetScreenFadeStatus(), 2);
    EXPECT_EQ(TheCamera.GetScreenFadeState(), FADE_OPAQUE);
    FadeAt(12033);  // the music fade ends on the step after its level passed 255
    EXPECT_FALSE(TheCamera.musicFadeRunning);
    EXPECT_FLOAT_EQ(TheCamera.musicFadeLevel, 255.0f);
}

TEST_F(CameraFades, AFadeInFromFadedOutClearsTheScreen)
{
    TheCamera.fadeAlpha = 255.0f;
    CTimer::timeInMilliseconds = 0;
    TheCamera.StartFade(1.0f, 1);
    EXPECT_EQ(TheCamera.GetScreenFadeStatus(), 1);
    FadeAt(250);
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 191.25f);
    EXPECT_EQ(TheCamera.GetScreenFadeStatus(), 1);
    EXPECT_FLOAT_EQ(TheCamera.musicFadeLevel, 63.75f);
    FadeAt(1000);
    EXPECT_EQ(TheCamera.fadeAlpha, 0.0f);
    EXPECT_EQ(fadeAlphaByte, 0);
    EXPECT_EQ(TheCamera.GetScreenFadeStatus(), 2);
    EXPECT_EQ(TheCamera.GetScreenFadeState(), FADE_CLEAR);
    FadeAt(1033);
    EXPECT_FALSE(TheCamera.musicFadeRunning);
    EXPECT_EQ(TheCamera.musicFadeLevel, 0.0f);
}

// A fade of no length ends at its first step; one of a negative or no number of seconds does the
// same instead of fading in for ever (the alpha would climb past 255). The music then takes 1 s.
TEST_F(CameraFades, AFadeOfNoLengthEndsAtOnce)
{
    TheCamera.fadeOutSeen = 1;
    for (float seconds : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        for (int16_t direction : {int16_t(0), int16_t(1)}) {
            SCOPED_TRACE(testing::Message() << seconds << " s, direction " << direction);
            TheCamera.fadeAlpha = direction == 1 ? 255.0f : 0.0f;
            CTimer::timeInMilliseconds = 5000;
            TheCamera.StartFade(seconds, direction);
            FadeAt(5033);
            EXPECT_FALSE(TheCamera.IsScreenFading());
            EXPECT_EQ(TheCamera.fadeAlpha, direction == 1 ? 0.0f : 255.0f);
            EXPECT_TRUE(TheCamera.musicFadeRunning);
            FadeAt(5500);
            EXPECT_FLOAT_EQ(TheCamera.musicFadeLevel, 127.5f);
            FadeAt(6100);
            EXPECT_FALSE(TheCamera.musicFadeRunning);
        }
    }
}

TEST_F(CameraFades, TheFirstFadeOutSilencesTheMusicAtOnce)
{
    CTimer::timeInMilliseconds = 0;
    TheCamera.StartFade(2.0f, 0);
    EXPECT_EQ(TheCamera.musicFadeOutAtOnce, 1);
    FadeAt(33);
    EXPECT_FALSE(TheCamera.musicFadeRunning);
    EXPECT_FLOAT_EQ(TheCamera.musicFadeLevel, 255.0f);
    EXPECT_EQ(TheCamera.musicFadeOutAtOnce, 0);
    EXPECT_TRUE(TheCamera.IsScreenFading());  // the screen still takes its time

    // Fading in between does not count; the second fade-out fades the music too.
    TheCamera.StartFade(1.0f, 1);
    EXPECT_EQ(TheCamera.musicFadeOutAtOnce, 0);
    TheCamera.StartFade(2.0f, 0);
    EXPECT_EQ(TheCamera.fadeOutSeen, 1);
    EXPECT_EQ(TheCamera.musicFadeOutAtOnce, 0);
    FadeAt(1033);
    EXPECT_TRUE(TheCamera.musicFadeRunning);
}

TEST_F(CameraFades, AJustLoadedGameSilencesTheMusicAtOnce)
{
    TheCamera.fadeOutSeen = 1;
    gSavedGameJustLoaded = true;
    CTimer::timeInMilliseconds = 0;
    TheCamera.StartFade(2.0f, 0);
    FadeAt(33);
    EXPECT_FALSE(TheCamera.musicFadeRunning);
    EXPECT_FALSE(gSavedGameJustLoaded);
    TheCamera.StartFade(2.0f, 0);
    FadeAt(66);
    EXPECT_TRUE(TheCamera.musicFadeRunning);
}

TEST_F(CameraFades, ADisabledMusicFadeLeavesTheMusicAlone)
{
    TheCamera.musicFadeDisabled = 1;
    TheCamera.StartFade(2.0f, 0);
    EXPECT_TRUE(TheCamera.IsScreenFading());
    EXPECT_FALSE(TheCamera.musicFadeRunning);
    EXPECT_EQ(TheCamera.fadeOutCount, 0);
}

TEST_F(CameraFades, TheFramesRunTheFadesAndTheLetterbox)
{
    PlaceView(CVector(), CVector(0.0f, 1.0f, 0.0f));
    TheCamera.fadeOutSeen = 1;
    FrameAt(0);
    TheCamera.StartFade(1.0f, 0);
    TheCamera.EnableLetterbox();
    EXPECT_EQ(TheCamera.letterboxSize, 0.0f);
    FrameAt(500);
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 127.5f);
    EXPECT_FLOAT_EQ(TheCamera.letterboxSize, 30.0f);
    TheCamera.DisableLetterbox();
    EXPECT_EQ(TheCamera.letterboxOn, 1);  // until the next update
    FrameAt(1000);
    EXPECT_EQ(TheCamera.letterboxOn, 0);
    EXPECT_EQ(TheCamera.letterboxSize, 0.0f);
    EXPECT_EQ(TheCamera.GetScreenFadeState(), FADE_OPAQUE);
    TheCamera.DisableLetterbox();  // while off: no request left over
    EXPECT_EQ(TheCamera.letterboxOffRequested, 0);
}

TEST_F(CameraFades, TheFadeColourRemembersBlack)
{
    TheCamera.SetFadeColour(10, 0, 0);
    EXPECT_EQ(fadeRed, 10);
    EXPECT_EQ(TheCamera.fadeToBlack, 0);
    TheCamera.SetFadeColour(0, 0, 0);
    EXPECT_EQ(TheCamera.fadeToBlack, 1);
}

// The fade volume reaches the sound stand-in: a playing effects channel of volume 100 at the master
// volume of 127 is set to (127 x 100 x fade) >> 14 at every step.
TEST_F(CameraFades, TheFadeVolumeReachesThePlayingSounds)
{
    test::ScopedAudio audio;
    CGameAudio::SetEffectsMasterVolume(127);
    ASSERT_TRUE(gSampleManager.BindChannel(0, 0, 0));
    gSampleManager.SetChannelVolume3D(0, 100);
    gSampleManager.StartChannel(0);
    const int32_t channel = snd::null::SampleId(gSampleManager.channels[0]);
    auto sampleVolume = [&] {
        const snd::null::CallRecord* call = snd::null::LastCall(snd::null::Call::SetSampleVolume, channel);
        return call ? call->a : -1;
    };

    TheCamera.fadeOutSeen = 1;
    CTimer::timeInMilliseconds = 0;
    TheCamera.StartFade(2.0f, 0);
    struct Step
    {
        uint32_t ms;
        int32_t fade;  // 127 - level / 255 x 127, rounded
    };
    for (const Step& s : {Step{500, 95}, Step{1000, 64}, Step{2000, 0}}) {
        SCOPED_TRACE(s.ms);
        FadeAt(s.ms);
        EXPECT_EQ(gSampleManager.effectsFadeVolume, s.fade);
        EXPECT_EQ(gSampleManager.musicFadeVolume, s.fade);
        EXPECT_EQ(sampleVolume(), (127 * 100 * s.fade) >> 14);
    }
    FadeAt(2033);
    EXPECT_EQ(gSampleManager.effectsFadeVolume, 0);

    TheCamera.StartFade(1.0f, 1);
    FadeAt(2533);
    EXPECT_EQ(gSampleManager.effectsFadeVolume, 64);
    EXPECT_EQ(sampleVolume(), (127 * 100 * 64) >> 14);
    FadeAt(3100);
    EXPECT_EQ(gSampleManager.effectsFadeVolume, 127);
    EXPECT_EQ(sampleVolume(), (127 * 100 * 127) >> 14);

    // The first fade-out of a game silences at once.
    TheCamera.fadeOutSeen = 0;
    TheCamera.fadeOutCount = 0;
    TheCamera.StartFade(2.0f, 0);
    FadeAt(3133);
    EXPECT_EQ(gSampleManager.effectsFadeVolume, 0);
    EXPECT_EQ(sampleVolume(), 0);
}

// ---- shake --------------------------------------------------------------------------------------------

TEST_F(CameraFades, AWeakerShakeThanWhatIsLeftIsIgnored)
{
    CTimer::timeInMilliseconds = 1000;
    TheCamera.StartShake(1.0f);
    EXPECT_FLOAT_EQ(TheCamera.shakeStrength, 1.0f);
    CTimer::timeInMilliseconds = 1500;  // 0.5 left
    TheCamera.StartShake(0.4f);
    EXPECT_FLOAT_EQ(TheCamera.shakeStrength, 1.0f);
    EXPECT_EQ(TheCamera.shakeStartTime, 1000u);
    TheCamera.StartShake(0.6f);
    EXPECT_FLOAT_EQ(TheCamera.shakeStrength, 0.6f);
    EXPECT_EQ(TheCamera.shakeStartTime, 1500u);
}

TEST_F(CameraFades, AShakeAtAPointWeakensWithTheDistanceFromTheView)
{
    TheCamera.GetActiveView().source = CVector(0.0f, 0.0f, 0.0f);
    struct Case
    {
        float distance;
        float strength;  // of a shake of 1.0 there
    };
    const Case cases[] = {{0.0f, 1.0f}, {50.0f, 0.5f}, {75.0f, 0.25f}, {100.0f, 0.0f}, {250.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        TheCamera.shakeStrength = 0.0f;
        TheCamera.shakeStartTime = 0;
        CTimer::timeInMilliseconds = 20000;
        TheCamera.StartShakeAtPoint(1.0f, 0.0f, c.distance, 0.0f);
        EXPECT_NEAR(TheCamera.shakeStrength, c.strength, 1e-5f);
        EXPECT_EQ(TheCamera.shakeStartTime, c.strength > 0.0f ? 20000u : 0u);
    }
    // What is left of a shake counts weakened by the same distance.
    TheCamera.shakeStrength = 1.0f;
    TheCamera.shakeStartTime = 20000;
    TheCamera.StartShakeAtPoint(1.5f, 0.0f, 50.0f, 0.0f);  // 0.75 against 0.5 left
    EXPECT_FLOAT_EQ(TheCamera.shakeStrength, 0.75f);
}

// ---- bars and blur on the null device --------------------------------------------------------------

class CameraScreen : public test::ScreenFixture
{
protected:
    void SetUp() override { Start(); }

    void TearDown() override
    {
        CFrontendMenu::Reset();
        ScreenFixture::TearDown();
    }

    // The menu's blur setting off: the blur draws its colour alone, with no copy of the last frame.
    static void BlurOff()
    {
        CFrontendMenu::SetTrails(0);
        MBlurOpen(TheCamera.renderCamera);
    }
};

using Box = test::DrawBox;
using test::BoxOf;

// At 448 rows and 30 % the top bar covers rows 0 to 59.2 and the bottom one 372.8 to 448.
TEST_F(CameraScreen, TheLetterboxBarsAreTwoOpaqueBlackRectanglesOfUnequalHeight)
{
    TheCamera.EnableLetterbox();
    TheCamera.UpdateLetterbox();
    TheCamera.DrawLetterboxBars();
    ASSERT_EQ(Draws().size(), 2u);
    const Box top = BoxOf(Draws()[0]);
    const Box bottom = BoxOf(Draws()[1]);
    EXPECT_FLOAT_EQ(top.top, 0.0f);
    EXPECT_FLOAT_EQ(top.bottom, 59.2f);
    EXPECT_FLOAT_EQ(bottom.top, 372.8f);
    EXPECT_FLOAT_EQ(bottom.bottom, 448.0f);
    for (const Box& box : {top, bottom}) {
        EXPECT_FLOAT_EQ(box.left, 0.0f);
        EXPECT_FLOAT_EQ(box.right, 640.0f);
    }
    for (const kit::NullDrawRecord& draw : Draws()) {
        EXPECT_FALSE(draw.textured);
        for (uint32_t colour : draw.colours)
            EXPECT_EQ(colour, kit::PackColour(0, 0, 0, 255));
    }
    EXPECT_EQ(TheCamera.blurExtraAlpha, 80);  // the bars raise the blur's extra alpha, but for type 1

    TheCamera.SetMotionBlur(255, 0, 0, 100, 1);
    TheCamera.SetMotionBlurAlpha(0);
    TheCamera.DrawLetterboxBars();
    EXPECT_EQ(TheCamera.blurExtraAlpha, 0);
}

TEST_F(CameraScreen, BeforeItsFirstUpdateTheLetterboxDrawsOnlyItsBottomStrip)
{
    TheCamera.EnableLetterbox();
    TheCamera.DrawLetterboxBars();
    ASSERT_EQ(Draws().size(), 1u);  // the top bar has no height
    const Box bottom = BoxOf(Draws()[0]);
    EXPECT_FLOAT_EQ(bottom.top, 440.0f);
    EXPECT_FLOAT_EQ(bottom.bottom, 448.0f);
}

TEST_F(CameraScreen, TheBlurColourIsOneQuadOverTheScreen)
{
    struct Case
    {
        int32_t type;
        uint8_t red, green, blue, alpha;  // asked for
        uint32_t drawn;
    };
    // Without a copy of the last frame the colour is drawn at 60 %, its alpha too but for type 1;
    // some types bring their own colour.
    const Case cases[] = {
        {1, 255, 0, 0, 128, kit::PackColour(153, 0, 0, 128)},
        {2, 255, 0, 0, 128, kit::PackColour(153, 0, 0, 76)},
        {3, 255, 0, 0, 128, kit::PackColour(0, 153, 0, 76)},
        {8, 0, 0, 0, 0, kit::PackColour(153, 36, 36, 120)},
    };
    BlurOff();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        kit::ClearNullDeviceDraws();
        TheCamera.SetMotionBlur(c.red, c.green, c.blue, c.alpha, c.type);
        TheCamera.RenderMotionBlur();
        ASSERT_EQ(Draws().size(), 1u);
        const kit::NullDrawRecord& draw = Draws()[0];
        EXPECT_EQ(draw.primitiveCount, 2);
        for (uint32_t colour : draw.colours)
            EXPECT_EQ(colour, c.drawn);
        const Box box = BoxOf(draw);
        EXPECT_FLOAT_EQ(box.left, 0.0f);
        EXPECT_FLOAT_EQ(box.top, 0.0f);
        EXPECT_FLOAT_EQ(box.right, 640.0f);
        EXPECT_FLOAT_EQ(box.bottom, 448.0f);
        EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
        EXPECT_EQ(draw.states[kit::RenderState::ZTestEnable], 0u);
    }
    kit::ClearNullDeviceDraws();
    TheCamera.SetMotionBlur(255, 0, 0, 128, 0);
    TheCamera.RenderMotionBlur();
    EXPECT_TRUE(Draws().empty());
}

// ---- on the OpenGL device -----------------------------------------------------------------------------

class CameraScreenBackend : public test::ScreenFixture
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }

    void TearDown() override
    {
        CFrontendMenu::Reset();
        ScreenFixture::TearDown();
    }

    void ClearTo(uint8_t red, uint8_t green, uint8_t blue)
    {
        kit::CameraClear(mCamera, kit::Rgba{red, green, blue, 255}, kit::CAMERA_CLEAR_IMAGE);
    }
};

TEST_F(CameraScreenBackend, TheLetterboxBlacksTheTopAndBottomRowsOfTheFrame)
{
    ClearTo(40, 120, 200);
    TheCamera.EnableLetterbox();
    TheCamera.UpdateLetterbox();
    SetDefaultRenderStates();
    TheCamera.DrawLetterboxBars();
    Capture();
    for (int y : {0, 30, 58, 373, 400, 447}) {
        for (int x : {0, 320, 639}) {
            const kit::Rgba p = Pixel(x, y);
            EXPECT_EQ(p.red + p.green + p.blue, 0) << x << "," << y;
        }
    }
    for (int y : {59, 100, 224, 372}) {
        for (int x : {0, 320, 639}) {
            const kit::Rgba p = Pixel(x, y);
            EXPECT_NEAR(p.red, 40, 2) << x << "," << y;
            EXPECT_NEAR(p.green, 120, 2) << x << "," << y;
            EXPECT_NEAR(p.blue, 200, 2) << x << "," << y;
        }
    }
}

TEST_F(CameraScreenBackend, ARedBlurMovesTheFrameTowardRed)
{
    // The menu's blur setting off: the colour alone.
    CFrontendMenu::SetTrails(0);
    MBlurOpen(TheCamera.renderCamera);
    ClearTo(0, 0, 200);
    TheCamera.SetMotionBlur(255, 0, 0, 128, 1);
    TheCamera.RenderMotionBlur();
    Capture();
    for (const auto& [x, y] : {std::pair{1, 1}, {320, 224}, {638, 446}}) {
        const kit::Rgba p = Pixel(x, y);
        // 153 red at alpha 128 over the blue: about half of each.
        EXPECT_NEAR(p.red, 77, 3) << x << "," << y;
        EXPECT_NEAR(p.blue, 100, 3) << x << "," << y;
        EXPECT_LT(p.green, 3) << x << "," << y;
    }
}

}  // namespace
