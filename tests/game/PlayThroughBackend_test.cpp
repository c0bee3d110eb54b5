// The play-through's session drawn: the sample city's game run in this process as its program runs
// it, on the SDL backend's offscreen window and the OpenGL device, through the main menu into a
// new game, the session's pad states walking, sprinting and punching in front of the camera the
// script fixes above the street. The last shown frame must show the player where its ped stands
// (its pixels change when the ped is hidden and the frame drawn again) and the HUD's money and
// health in their colours at the top right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <string>

#include "frontend/Hud.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "sampledata/SampleData.h"
#include "support/EnvironmentScope.h"
#include "support/PlayThrough.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"
#include "support/TempHome.h"
#include "world/World.h"

namespace {

constexpr int kFrames = 560;

struct Colour
{
    int red, green, blue;
};

int Difference(const kit::Rgba& pixel, const Colour& colour)
{
    return std::max({std::abs(pixel.red - colour.red), std::abs(pixel.green - colour.green),
                     std::abs(pixel.blue - colour.blue)});
}

// Where the world point shows on the frame, through the render camera's view.
bool ProjectToFrame(const test::ShownFrame& shown, const CVector& point, int& x, int& y)
{
    const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    if (p.z <= 0.0f)
        return false;
    x = static_cast<int>(p.x / p.z * static_cast<float>(shown.Width()));
    y = static_cast<int>(p.y / p.z * static_cast<float>(shown.Height()));
    return x > 0 && x < shown.Width() && y > 0 && y < shown.Height();
}

// The pixels of the rectangle within 40 of the colour.
int PixelsNear(const test::ShownFrame& shown, int x0, int y0, int x1, int y1, const Colour& colour)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Difference(shown.Pixel(x, y), colour) <= 40)
                ++count;
    return count;
}

}  // namespace

TEST(PlayThroughBackend, TheSessionsLastFrameShowsThePlayerWhereItStandsAndTheHud)
{
    test::TempHome home;
    test::TempFolder folder;
    std::string error;
    ASSERT_TRUE(sample::BuildSampleFolder(folder.Path("game"), &error)) << error;
    folder.WriteFile("game/record.dat", "");
    // Naming a capture file keeps every shown frame for reading back.
    test::EnvironmentScope capture("KRV3_CAPTURE", folder.Path("last.png").c_str());

    test::PlayThroughRun run;
    run.gameFolder = folder.Path("game");
    run.frames = kFrames;
    run.drawn = true;
    bool looked = false;
    run.atEnd = [&] {
        CPlayerPed* player = gPlayers[0].ped;
        ASSERT_NE(player, nullptr);
        test::ShownFrame shown;
        ASSERT_TRUE(shown.Read());
        ASSERT_EQ(shown.Width(), 640);
        looked = true;

        // The HUD at the top right: the money's digits in their blue-grey and the health's in
        // their orange.
        EXPECT_TRUE(CHud::IsOn());
        EXPECT_GT(PixelsNear(shown, 380, 30, 640, 70, Colour{89, 115, 150}), 20) << "the money";
        EXPECT_GT(PixelsNear(shown, 380, 50, 640, 95, Colour{186, 101, 50}), 20) << "the health";

        // The player's ped: the points of its body, from its hips to its chest.
        const CVector at = player->matrix.GetPosition();
        std::vector<std::pair<int, int>> points;
        for (float up : {-0.2f, 0.0f, 0.2f, 0.4f}) {
            int x = 0, y = 0;
            if (ProjectToFrame(shown, CVector(at.x, at.y, at.z + up), x, y))
                points.emplace_back(x, y);
        }
        ASSERT_EQ(points.size(), 4u) << "the player at " << at.x << ", " << at.y << ", " << at.z << " is in view";
        std::vector<kit::Rgba> withPlayer;
        for (const auto& [x, y] : points)
            withPlayer.push_back(shown.Pixel(x, y));
        // Out of the world's sectors, the ped is in no render list (its visibility flag is the
        // camera's to set every frame).
        CWorld::RemoveEntity(player);
        RunGameFrame(true);
        RunGameFrame(true);
        test::ShownFrame without;
        const bool read = without.Read();
        CWorld::AddEntity(player);
        ASSERT_TRUE(read);
        int changed = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const kit::Rgba& pixel = without.Pixel(points[i].first, points[i].second);
            if (Difference(pixel, Colour{withPlayer[i].red, withPlayer[i].green, withPlayer[i].blue}) > 12)
                ++changed;
        }
        EXPECT_GE(changed, 3) << "the player's pixels change when it is hidden";
    };
    EXPECT_TRUE(test::RunPlayThrough(run));
    EXPECT_TRUE(looked);
    EXPECT_GE(run.recordedFrames, test::PlayThroughSessionEnd());
}
