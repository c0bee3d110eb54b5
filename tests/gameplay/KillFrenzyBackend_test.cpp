// A running kill frenzy and a delivery item drawn by the OpenGL device through the game's own frame
// over the sample city: the frenzy's time in (150, 100, 255) and its kills left in (255, 128, 128)
// right-justified 34 design units from the right edge at 108 and 128 down, and a marker item's
// additive glow brightening the street where it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/DeliveryRun.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "render/Weather.h"
#include "sampledata/CityPlan.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "world/World.h"

namespace {

struct Box
{
    int left = 640, right = -1, top = 448, bottom = -1;
    int count = 0;
};

// The pixels of the colour (within a few levels) in the rectangle.
Box FindColour(const test::ShownFrame& frame, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    Box box;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const kit::Rgba pixel = frame.Pixel(x, y);
            if (std::abs(pixel.red - r) <= 4 && std::abs(pixel.green - g) <= 4 && std::abs(pixel.blue - b) <= 4) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                box.count++;
            }
        }
    return box;
}

int Sum(const kit::Rgba& pixel)
{
    return pixel.red + pixel.green + pixel.blue;
}

bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    if (p.z <= 0.0f)
        return false;
    x = static_cast<int>(p.x / p.z * 640.0f);
    y = static_cast<int>(p.y / p.z * 448.0f);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

class KillFrenzyBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        // The street alone: the player the new game's script made goes, and the HUD with it.
        if (CPlayerPed* player = gPlayers[0].ped) {
            CWorld::RemoveEntity(player);
            gPlayers[0].ped = nullptr;
            delete player;
        }
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
    }
    void TearDown() override
    {
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }
    static bool Draw(test::ShownFrame& shown, int frames = 3)
    {
        for (int frame = 0; frame < frames; ++frame) {
            CClock::SetGameClock(12, 0);
            RunGameFrame(true);
        }
        return shown.Read();
    }
};

TEST_F(KillFrenzyBackend, TheTimeAndTheKillsLeftStandAtTheRightEdge)
{
    test::ShownFrame before;
    ASSERT_TRUE(Draw(before));
    ASSERT_EQ(before.Width(), 640);
    EXPECT_EQ(FindColour(before, 400, 90, 640, 170, 150, 100, 255).count, 0);
    EXPECT_EQ(FindColour(before, 400, 90, 640, 170, 255, 128, 128).count, 0);

    // Long enough that the time shows on every frame (it blinks only in its last 4 seconds).
    CKillFrenzy::StartKillFrenzy(WEAPONTYPE_UZI, 125000, 17, CKillFrenzy::kAnyPed, nullptr, 0, 0, 0, false, false);
    test::ShownFrame shown;
    ASSERT_TRUE(Draw(shown));
    const Box time = FindColour(shown, 400, 90, 640, 170, 150, 100, 255);
    const Box kills = FindColour(shown, 400, 90, 640, 170, 255, 128, 128);
    ASSERT_GT(time.count, 10) << "no time in its colour";
    ASSERT_GT(kills.count, 10) << "no kills in their colour";
    // Right-justified 34 from the right edge, the time's top at 108 and the kills' at 128; the
    // kills' two figures narrower than the time's "2:04".
    EXPECT_LE(time.right, 606);
    EXPECT_GE(time.right, 598);
    EXPECT_LE(kills.right, 606);
    EXPECT_GE(kills.right, 598);
    // (The figures' ink starts a few pixels below the top of their cells.)
    EXPECT_GE(time.top, 108);
    EXPECT_LE(time.top, 120);
    EXPECT_EQ(kills.top - time.top, 20);
    EXPECT_LT(time.bottom, kills.top + 4);
    EXPECT_GT(kills.left, time.left);

    // Ended, nothing of it is drawn.
    CKillFrenzy::End();
    test::ShownFrame ended;
    ASSERT_TRUE(Draw(ended));
    EXPECT_EQ(FindColour(ended, 400, 90, 640, 170, 150, 100, 255).count, 0);
    EXPECT_EQ(FindColour(ended, 400, 90, 640, 170, 255, 128, 128).count, 0);
}

TEST_F(KillFrenzyBackend, ADeliveryItemsGlowBrightensTheStreetWhereItStands)
{
    const float x = sample::RoadLine(3);
    const float y = sample::RoadLine(1) + 20.0f;
    bool found = false;
    const float ground = CWorld::GroundHeightBelow(x, y, 50.0f, &found);
    ASSERT_TRUE(found);
    TheCamera.SetFixedView(CVector(x, y - 6.0f, ground + 3.0f), CVector());
    TheCamera.TakeControlAtPoint(CVector(x, y, ground + 0.5f), 2, 1);
    CTimer::timeScale = 0.0f;
    // A time at which the item's glow is at its widest: (0 + now) & 1023 x 0.0061328 near pi / 2.
    CTimer::timeInMilliseconds = 1024u * 300u + 256u;
    test::ShownFrame street;
    ASSERT_TRUE(Draw(street, 4));

    CDeliveryRun::PlaceMarkerItem(x, y, ground + 0.7f);
    test::ShownFrame lit;
    ASSERT_TRUE(Draw(lit, 4));
    int px = 0, py = 0;
    ASSERT_TRUE(ProjectToFrame(CVector(x, y, ground + 0.7f), px, py));
    EXPECT_GT(Sum(lit.Pixel(px, py)), Sum(street.Pixel(px, py)) + 30) << px << ", " << py;
    // The glow is orange: red gains most.
    EXPECT_GT(lit.Pixel(px, py).red - street.Pixel(px, py).red, lit.Pixel(px, py).blue - street.Pixel(px, py).blue);
    // Far from it the street stays.
    EXPECT_LE(std::abs(Sum(lit.Pixel(4, 440)) - Sum(street.Pixel(4, 440))), 6);
    CTimer::timeScale = 1.0f;
}

}  // namespace
