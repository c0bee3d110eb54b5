// The game's own sample city drawn through the OpenGL device: the folder is built, loaded the way a
// player's start loads it, its models streamed in, and the camera stands in a lane of one of the
// north-south roads at noon on a clear day, looking along it. The captured frame must show the sky
// above the road, the road's tarmac under the camera, and the buildings along its sides where they
// stand: the pixels they cover change when they are hidden. A new game left to its own script
// shows the player on the pavement from behind, as its script hands it the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pools.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "render/Clouds.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "render/WorldRenderer.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "world/Building.h"
#include "world/World.h"

namespace {

using sample::City;

// The camera's lane: the road between block columns 2 and 3, a little east of its middle line,
// in the southern half of row 1, looking north.
const float kLaneX = sample::RoadLine(3) + 2.5f;
const float kEyeY = sample::RoadLine(1) + 15.0f;
constexpr float kEyeZ = 2.0f;

struct Colour
{
    int red, green, blue;
};

Colour Of(const kit::Rgba& pixel)
{
    return {pixel.red, pixel.green, pixel.blue};
}

int Difference(const Colour& a, const Colour& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The map entities of the model.
std::vector<CBuilding*> MapEntitiesOf(int32_t modelId)
{
    std::vector<CBuilding*> found;
    auto* pool = CPools::GetBuildingPool();
    for (int32_t i = 0; i < pool->GetSize(); ++i)
        if (CBuilding* building = pool->GetSlot(i); building && building->modelIndex == modelId)
            found.push_back(building);
    return found;
}

// Where the world point shows on the 640 x 448 frame, through the render camera's view.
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

class SampleCityBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        // Every model the archive holds, as a camera moving round the island would ask for them.
        for (int32_t id = 0; id < CModelInfoStore::kNumModels; ++id)
            if (CModelStreamer::HasImagePosition(id))
                CModelStreamer::QueueModelLoad(id, 0x01);
        CModelStreamer::FlushModelRequests(false);
    }

    void TearDown() override
    {
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    // Noon on a clear day, the camera held in its lane looking north; a few frames without
    // drawing for the time cycle and the cull zones to catch up, then two drawn ones (the first
    // still carries the camera's earlier far clip and fog).
    static void DrawNoonFrame()
    {
        TheCamera.SetFixedView(CVector(kLaneX, kEyeY, kEyeZ), CVector());
        TheCamera.TakeControlAtPoint(CVector(kLaneX, kEyeY + 100.0f, kEyeZ), 2, 1);
        DrawNoonFrameFromTheCamera();
    }

    // The same, the camera wherever the game has put it.
    static void DrawNoonFrameFromTheCamera()
    {
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
        for (int frame = 0; frame < 4; ++frame)
            RunGameFrame(false);
        RunGameFrame(true);
        RunGameFrame(true);
    }

    static bool Project(const CVector& point, int& x, int& y) { return ProjectToFrame(point, x, y); }
};

// Where the camera looks at the buildings east of the lane: this far ahead of the eye.
constexpr float kAhead = 20.0f;

// The building nearest the line x = laneX on its east side whose west face spans y = faceY.
const sample::Building* BuildingEastOf(float laneX, float faceY)
{
    const sample::Building* nearest = nullptr;
    for (const sample::Building& building : City().buildings) {
        const float toFace = building.x0 - laneX;
        if (toFace < 0.0f || toFace > 20.0f || building.y0 > faceY - 4.0f || building.y1 < faceY + 4.0f)
            continue;
        if (!nearest || building.x0 < nearest->x0)
            nearest = &building;
    }
    return nearest;
}

const sample::Building* BuildingBesideTheLane()
{
    return BuildingEastOf(kLaneX, kEyeY + kAhead);
}

// The near and far entities of the building (a building and its far model are separate ones).
std::vector<CBuilding*> EntitiesOfBuilding(const sample::Building& building)
{
    std::vector<CBuilding*> entities = MapEntitiesOf(building.modelId);
    for (CBuilding* far : MapEntitiesOf(building.farModelId))
        entities.push_back(far);
    return entities;
}

// The sky at the pixel: the time cycle's gradient from its top colour to its bottom one.
Colour ExpectSky(const test::ShownFrame& shown, int x, int y)
{
    const Colour top{CTimeCycle::skyTopRed, CTimeCycle::skyTopGreen, CTimeCycle::skyTopBlue};
    const Colour bottom{CTimeCycle::skyBottomRed, CTimeCycle::skyBottomGreen, CTimeCycle::skyBottomBlue};
    const Colour sky = Of(shown.Pixel(x, y));
    const auto between = [](int value, int a, int b) {
        return value >= std::min(a, b) - 6 && value <= std::max(a, b) + 6;
    };
    EXPECT_TRUE(between(sky.red, top.red, bottom.red) && between(sky.green, top.green, bottom.green) &&
                between(sky.blue, top.blue, bottom.blue))
        << "sky " << sky.red << " " << sky.green << " " << sky.blue;
    return sky;
}

// The pixels of the building's west face around y = faceY, from its foot to a few floors up, each
// far from the sky's colour.
std::vector<std::array<int, 2>> ExpectFaceShown(const test::ShownFrame& shown, const sample::Building& building,
                                                float faceY, const Colour& sky, std::vector<Colour>& colours)
{
    std::vector<std::array<int, 2>> points;
    int x = 0, y = 0;
    for (float along : {-3.0f, 0.0f, 3.0f})
        for (float up : {2.0f, 5.0f, 8.0f}) {
            const float z = std::min(up, building.height - 1.0f);
            if (ProjectToFrame(CVector(building.x0, faceY + along, z), x, y))
                points.push_back({x, y});
        }
    EXPECT_GE(points.size(), 6u);
    for (const auto& point : points) {
        colours.push_back(Of(shown.Pixel(point[0], point[1])));
        EXPECT_GT(Difference(colours.back(), sky), 30) << point[0] << ", " << point[1];
    }
    return points;
}

// Hidden, near and far model alike, the building leaves what lies behind it in its pixels (the
// buildings of the next block, where a window may meet a window of the same dark glass).
void ExpectHidingChangesThePixels(const sample::Building& building, const std::vector<std::array<int, 2>>& points,
                                  const std::vector<Colour>& withBuilding, void (*draw)())
{
    const std::vector<CBuilding*> entities = EntitiesOfBuilding(building);
    for (CBuilding* entity : entities)
        entity->flags.isVisible = false;
    draw();
    test::ShownFrame shown;
    ASSERT_TRUE(shown.Read());
    size_t changed = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (Difference(Of(shown.Pixel(points[i][0], points[i][1])), withBuilding[i]) > 12)
            ++changed;
    EXPECT_GE(changed * 3, points.size() * 2) << building.name << ": " << changed << " of " << points.size();
    for (CBuilding* entity : entities)
        entity->flags.isVisible = true;
}

TEST_F(SampleCityBackend, TheStreetShowsItsSkyRoadAndBuildingsWhereTheyStand)
{
    // The street alone: the player the new game's script made goes, and with it the HUD it brings,
    // whose money, health and weapon would cover some of the building's pixels in both frames.
    if (CPlayerPed* player = gPlayers[0].ped) {
        CWorld::RemoveEntity(player);
        gPlayers[0].ped = nullptr;
        delete player;
    }
    const sample::Building* building = BuildingBesideTheLane();
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(EntitiesOfBuilding(*building).size(), 2u) << building->name;

    // The clouds are left out of the sky (their textures let go): what is measured is the
    // gradient behind them.
    CClouds::Shutdown();
    DrawNoonFrame();
    ASSERT_GT(CWorldRenderer::visibleCount, 10);
    test::ShownFrame shown;
    ASSERT_TRUE(shown.Read());
    ASSERT_EQ(shown.Width(), 640);

    // The sky above the road.
    const Colour sky = ExpectSky(shown, 320, 20);

    // The tarmac a few units ahead in the lane, clear of its painted lines: the road's dark grey,
    // far from the sky's colour.
    int x = 0, y = 0;
    ASSERT_TRUE(Project(CVector(kLaneX, kEyeY + 6.0f, 0.0f), x, y));
    const Colour road = Of(shown.Pixel(x, y));
    EXPECT_LT(std::max({road.red, road.green, road.blue}) - std::min({road.red, road.green, road.blue}), 20)
        << "road " << road.red << " " << road.green << " " << road.blue;
    EXPECT_LT(road.red, 140);
    EXPECT_GT(Difference(road, sky), 40);

    // The building's face onto the road.
    std::vector<Colour> withBuilding;
    const auto points = ExpectFaceShown(shown, *building, kEyeY + kAhead, sky, withBuilding);
    ExpectHidingChangesThePixels(*building, points, withBuilding, &DrawNoonFrame);
}

// A new game: the script makes the player on the west pavement of the road at x -50, facing north,
// and hands it the camera, which follows it from behind. The captured frame shows the sky above
// the street and the player's ped where it stands, in the middle of the frame below the horizon:
// the pixels round its middle change when it is hidden.
TEST_F(SampleCityBackend, ANewGameShowsThePlayerOnThePavementFromBehindIt)
{
    CClouds::Shutdown();
    DrawNoonFrameFromTheCamera();
    CPlayerPed* player = gPlayers[0].ped;
    ASSERT_NE(player, nullptr);
    const CVector at = player->matrix.GetPosition();
    EXPECT_NEAR(at.x, -58.0f, 0.05f);
    EXPECT_NEAR(at.y, -225.0f, 0.05f);
    EXPECT_EQ(TheCamera.GetActiveView().mode, PedFollow);
    EXPECT_EQ(TheCamera.followsPlayer, 1);
    const CVector eye = TheCamera.GetPosition();
    EXPECT_GT(at.y - eye.y, 2.0f) << "behind it";
    EXPECT_LT(at.y - eye.y, 6.0f);
    EXPECT_GT(eye.z, at.z);
    EXPECT_GT(TheCamera.matrix.GetForward().y, 0.9f) << "looking north, as the player faces";

    test::ShownFrame shown;
    ASSERT_TRUE(shown.Read());
    ASSERT_EQ(shown.Width(), 640);
    ExpectSky(shown, 320, 10);

    // The ped's middle, and points round it a hand's width apart.
    int x = 0, y = 0;
    ASSERT_TRUE(Project(CVector(at.x, at.y, at.z + 0.2f), x, y));
    EXPECT_NEAR(x, 320, 40) << "the ped stands in the middle of the frame";
    EXPECT_GT(y, 224) << "below the horizon";
    std::vector<std::array<int, 2>> points;
    std::vector<Colour> withPed;
    for (int dy = -12; dy <= 12; dy += 6)
        for (int dx = -12; dx <= 12; dx += 6) {
            points.push_back({x + dx, y + dy});
            withPed.push_back(Of(shown.Pixel(x + dx, y + dy)));
        }
    // Out of the world for a frame, the camera left where it looks from.
    CWorld::RemoveEntity(player);
    DrawNoonFrameFromTheCamera();
    CWorld::AddEntity(player);
    test::ShownFrame hidden;
    ASSERT_TRUE(hidden.Read());
    size_t changed = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (Difference(Of(hidden.Pixel(points[i][0], points[i][1])), withPed[i]) > 12)
            ++changed;
    }
    EXPECT_GE(changed * 4, points.size() * 3) << changed << " of " << points.size();
}

}  // namespace
