// Water levels and the water surface: "DATA\waterpro.dat" read field by field (missing and short
// files give no water), the level queries at the edges of the maps, with and without the waves
// and below the surface, the distance to water, the water drawn around the camera on the null
// device from three heights looking along each axis (the quad sizes, the wave patches, the half of
// the map and the strips of open sea behind the camera left out), the wakes that brighten the
// patches and the particle a still camera sees. On OpenGL: water only east of x = 0, seen from
// straight above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "render/Billboards.h"
#include "render/Im3DBuffer.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/ScreenFixture.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"
#include "support/KitFixture.h"
#include "support/TempFolder.h"
#include "support/TimeCycleScope.h"
#include "support/TraceCapture.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Boat.h"

namespace {

using test::WaterLevelsWriter;

// A table of two heights, 5 and 12.5, with water in a few cells of both maps.
WaterLevelsWriter SmallTable()
{
    WaterLevelsWriter file;
    file.numHeights = 2;
    file.heights[0] = 5.0f;
    file.heights[1] = 12.5f;
    file.heights[47] = 30.0f;  // the last height, named by nothing below
    file.rectangles[1] = {-10.0f, -20.0f, 30.0f, 40.0f};
    file.SetFine(0, 64, 0);    // x -2048..-2016 at y 0..32
    file.SetFine(127, 64, 1);  // x 2016..2048
    file.SetFine(64, 64, 0);   // x 0..32, y 0..32
    file.SetFine(63, 64, 0);   // x -32..0
    file.SetFine(65, 64, 0x80);
    file.SetFine(66, 64, 60);  // past the 48 heights
    file.SetFine(67, 64, 47);
    file.SetCoarse(32, 32, 1);
    return file;
}

// The water levels read from a file of the test's, in a game folder of its own, with the kit
// running for the wave patch; the weather still and the clock at a whole wave.
class WaterLevelsTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        mFolder.MakeFolder("DATA");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CTimer::Initialise();
        CWeather::Init();
        CWeather::wind = 0.0f;
    }
    void TearDown() override
    {
        CWaterLevels::Shutdown();
        CWeather::Shutdown();
        CTimer::Initialise();
        KitTest::TearDown();
    }

    void Load(const std::string& bytes)
    {
        mFolder.WriteFile("DATA/waterpro.dat", bytes);
        CWaterLevels::Initialise();
    }

    test::TempFolder mFolder;
};

TEST_F(WaterLevelsTest, TheFileIsReadFieldByFieldIntoTheHeightsTheRectanglesAndBothMaps)
{
    const WaterLevelsWriter file = SmallTable();
    ASSERT_EQ(file.Bytes().size(), size_t(CWaterLevels::kFileSize));
    test::TraceCapture capture;
    Load(file.Bytes());
    EXPECT_EQ(capture.Traces(), std::vector<std::string>{"Done Initing waterlevels"});
    EXPECT_EQ(CWaterLevels::numHeights, 2);
    EXPECT_EQ(CWaterLevels::heights[1], 12.5f);
    EXPECT_EQ(CWaterLevels::heights[47], 30.0f);
    EXPECT_EQ(CWaterLevels::rectangles[1][3], 40.0f);
    EXPECT_EQ(CWaterLevels::coarseMap[32 * 64 + 32], 1);
    EXPECT_EQ(CWaterLevels::coarseMap[0], 0x80);
    EXPECT_EQ(CWaterLevels::fineMap[127 * 128 + 64], 1);
    EXPECT_EQ(CWaterLevels::fineMap[64 * 128 + 127], 0x80) << "x selects the row";

    // The wave patch: 9 x 9 vertices 4 apart and 128 triangles, on a frame of its own.
    kit::Atomic* patch = CWaterLevels::GetWavePatch();
    ASSERT_NE(patch, nullptr);
    const kit::Geometry* geometry = kit::AtomicGetGeometry(patch);
    ASSERT_EQ(geometry->vertexCount, 81);
    ASSERT_EQ(geometry->triangles.size(), 128u);
    EXPECT_EQ(geometry->morphTargets[0].vertices[9 * 2 + 5].x, 8.0f);
    EXPECT_EQ(geometry->morphTargets[0].vertices[9 * 2 + 5].y, 20.0f);
    EXPECT_EQ(geometry->morphTargets[0].vertices[80].x, 32.0f);
    const kit::Triangle& t = geometry->triangles[2 * (8 * 3 + 4)];  // cell i 3, j 4: a = 31
    EXPECT_EQ(t.vertex[0], 31);
    EXPECT_EQ(t.vertex[1], 32);
    EXPECT_EQ(t.vertex[2], 41);
    EXPECT_EQ(geometry->triangles[2 * (8 * 3 + 4) + 1].vertex[2], 40);
    EXPECT_NE(kit::AtomicGetFrame(patch), nullptr);
    EXPECT_FALSE(CWaterLevels::HasWakePatches());
}

TEST_F(WaterLevelsTest, LevelsAtTheEdgesOfTheMapsAndBelowTheSurface)
{
    Load(SmallTable().Bytes());
    CTimer::timeInMilliseconds = 4096 * 3;  // a whole wave: at (32 k, 32 k) the waves are at 0
    struct Case
    {
        const char* what;
        float x, y, z;
        bool ignoreHeight;
        bool water;
        float level;  // with the waves at 0
    };
    const float below2048 = std::nextafter(2048.0f, 0.0f);
    const Case cases[] = {
        {"x -2048 is cell 0", -2048.0f, 0.0f, 5.0f, false, true, 5.0f},
        {"just below 2048 is cell 127", below2048, 0.0f, 12.5f, false, true, 12.5f},
        {"x 5000 takes the edge cell", 5000.0f, 0.0f, 12.5f, false, true, 12.5f},
        {"x -5000 takes the edge cell", -5000.0f, 0.0f, 5.0f, false, true, 5.0f},
        {"a dry cell", 32.0f, 32.0f, 0.0f, false, false, 0.0f},
        {"byte 0x80", 32.0f, 0.0f, 5.0f, false, false, 0.0f},
        {"byte 60, past the 48 heights", 64.0f, 0.0f, 5.0f, false, false, 0.0f},
        {"byte 47, the last height", 96.0f, 0.0f, 30.0f, false, true, 30.0f},
        {"3.0 below the surface", 0.0f, 0.0f, 2.0f, false, true, 5.0f},
        {"3.1 below the surface", 0.0f, 0.0f, 1.9f, false, false, 0.0f},
        {"far below, any depth", 0.0f, 0.0f, -50.0f, true, true, 5.0f},
        {"above the surface", 0.0f, 0.0f, 100.0f, false, true, 5.0f},
        {"y not a number", 0.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, true, false, 0.0f},
        {"x infinite", std::numeric_limits<float>::infinity(), 0.0f, 5.0f, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float still = -1.0f;
        const bool anyWater = CWaterLevels::GetLevelNoWaves(c.x, c.y, c.z, &still);
        if (c.water) {
            EXPECT_TRUE(anyWater);
            EXPECT_EQ(still, c.level);
        }
        // With the waves: exact where they are at 0 (x and y multiples of 32), else within 0.3.
        float level = -1.0f;
        EXPECT_EQ(CWaterLevels::GetLevelWithWaves(c.x, c.y, c.z, &level, c.ignoreHeight), c.water);
        if (c.water) {
            const bool calm = std::fmod(c.x, 32.0f) == 0.0f && std::fmod(c.y, 32.0f) == 0.0f;
            EXPECT_NEAR(level, c.level, calm ? 1e-4f : 0.3001f);
        }
    }
    // Too deep: the level is given as 0.
    float level = -1.0f;
    EXPECT_FALSE(CWaterLevels::GetLevelWithWaves(0.0f, 0.0f, -10.0f, &level, false));
    EXPECT_EQ(level, 0.0f);
}

TEST_F(WaterLevelsTest, TheWavesRunAlongTheCellAndWithTimeAndTheWindMakesThemHigher)
{
    Load(SmallTable().Bytes());
    struct Case
    {
        float x, y;
        uint32_t time;
        float wind;
        float phase;  // of the sine
    };
    const Case cases[] = {
        {8.0f, 0.0f, 0, 0.0f, 8 * 0.19634375f},          // a quarter wave along the cell: +0.3
        {24.0f, 0.0f, 0, 0.0f, 24 * 0.19634375f},        // three quarters: -0.3
        {0.0f, 0.0f, 1024, 0.0f, 1024 * 0.0015339355f},  // a quarter wave in time
        {8.9f, 31.5f, 4096 + 100, 0.0f, (8 + 31) * 0.19634375f + 100 * 0.0015339355f},
        {8.0f, 0.0f, 0, 1.0f, 8 * 0.19634375f},  // wind 1: amplitude 1
        {8.0f, 0.0f, 0, 0.5f, 8 * 0.19634375f},
        {-23.5f, 0.0f, 0, 0.0f, 9 * 0.19634375f},  // trunc(-23.5) = -23, and -23 AND 31 is 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.time) + ", wind " + std::to_string(c.wind));
        CTimer::timeInMilliseconds = c.time;
        CWeather::wind = c.wind;
        float level = 0.0f;
        ASSERT_TRUE(CWaterLevels::GetLevelWithWaves(c.x, c.y, 5.0f, &level, true));
        EXPECT_NEAR(level, 5.0f + std::sin(c.phase) * (0.7f * c.wind + 0.3f), 1e-5f);
    }
}

TEST_F(WaterLevelsTest, TheDistanceToWaterIsMeasuredToTheNearestWaterCellsCorner)
{
    WaterLevelsWriter file;
    file.SetFine(70, 70, 0);  // measured from (224, 224)
    Load(file.Bytes());
    struct Case
    {
        float x, y;
        float distance;
    };
    const Case cases[] = {
        {224.0f, 224.0f, 0.0f},  {254.0f, 264.0f, 27.0f},
        {274.0f, 224.0f, 27.0f}, {224.0f, 194.0f, 7.0f},
        {324.0f, 224.0f, 75.0f}, {-1000.0f, 0.0f, 75.0f},
        {1.0e9f, 224.0f, 75.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 75.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CWaterLevels::DistanceToWater(c.x, c.y), c.distance, 1e-3f) << c.x << ", " << c.y;
}

TEST_F(WaterLevelsTest, AMissingOrShortFileGivesNoWaterAnywhereAndSaysSo)
{
    {
        test::TraceCapture capture;
        CWaterLevels::Initialise();
        EXPECT_EQ(capture.Traces(), (std::vector<std::string>{"Failed to load DATA\\waterpro.dat; there is no water",
                                                              "Done Initing waterlevels"}));
    }
    float level = 0.0f;
    EXPECT_FALSE(CWaterLevels::GetLevelWithWaves(0.0f, 0.0f, 5.0f, &level, true));
    EXPECT_EQ(CWaterLevels::DistanceToWater(0.0f, 0.0f), 75.0f);

    // A good file, then one that stops a byte short of its end: nothing of it is kept.
    WaterLevelsWriter everywhere;
    everywhere.heights[0] = 1.0f;
    everywhere.Fill(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 0);
    Load(everywhere.Bytes());
    ASSERT_TRUE(CWaterLevels::GetLevelNoWaves(100.0f, 100.0f, 0.0f, &level));
    {
        test::TraceCapture capture;
        Load(everywhere.Bytes().substr(0, CWaterLevels::kFileSize - 1));
        EXPECT_TRUE(capture.HasTrace("DATA\\waterpro.dat holds 21443 of its 21444 bytes; there is no water"));
    }
    for (const auto& [x, y] : {std::pair{100.0f, 100.0f}, {-2048.0f, -2048.0f}, {2000.0f, 2000.0f}})
        EXPECT_FALSE(CWaterLevels::GetLevelNoWaves(x, y, 0.0f, &level)) << x << ", " << y;
    EXPECT_EQ(CWaterLevels::heights[0], 0.0f);

    // A longer file is read as far as the table goes.
    Load(everywhere.Bytes() + std::string(100, '\x01'));
    EXPECT_TRUE(CWaterLevels::GetLevelNoWaves(100.0f, 100.0f, 0.0f, &level));
}

TEST_F(WaterLevelsTest, WakePatchesAreCopiesOfTheWavePatchAndGoAgain)
{
    Load(SmallTable().Bytes());
    CWaterLevels::CreateWakePatches();
    EXPECT_TRUE(CWaterLevels::HasWakePatches());
    CWaterLevels::CreateWakePatches();  // made once
    CWaterLevels::DestroyWakePatches();
    EXPECT_FALSE(CWaterLevels::HasWakePatches());
    EXPECT_EQ(CWaterLevels::GetWakePatchesUsed(), 0);
    CWaterLevels::CreateWakePatches();
    // The level load drops them (the fixture counts the kit's objects).
    Load(SmallTable().Bytes());
    EXPECT_FALSE(CWaterLevels::HasWakePatches());
}

// ---- the surface on the null device ---------------------------------------------------------------

// One flat quad or wave patch drawn.
struct DrawnWater
{
    float x, y;  // its corner of smallest x and y
    float size;
    float z;
    bool patch;
};

// The water drawn by the screen fixture's camera, with the time cycle (a table of zeros unless a
// test loads its own) in the same game folder.
class WaterSurfaceTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        Start();
        CTimer::Initialise();
        CWeather::Init();
        CParticle::ResetPool();
    }
    void TearDown() override
    {
        CWaterLevels::Shutdown();
        CWeather::Shutdown();
        CTimer::Initialise();
        CParticle::ResetPool();
        ScreenFixture::TearDown();
    }

    void Load(const WaterLevelsWriter& file)
    {
        mTimeCycle.Folder().WriteFile("DATA/waterpro.dat", file.Bytes());
        CWaterLevels::Initialise();
    }

    // The game camera at `at` looking along `front`.
    static void LookFrom(const CVector& at, const CVector& front)
    {
        CCameraView& view = TheCamera.GetActiveView();
        view.source = at;
        view.front = front;
        view.ResetUpVector();
        view.fov = kFieldOfView;
        TheCamera.Process();
    }

    // What RenderWater drew: the flat quads from the 3D drawings (four corners, two triangles
    // each) and the wave patches from the meshes of 81 vertices.
    static std::vector<DrawnWater> Drawn()
    {
        std::vector<DrawnWater> drawn;
        for (const kit::NullDrawRecord& draw : Draws()) {
            if (draw.screenSpace)
                continue;
            for (size_t i = 0; i + 5 < draw.positions.size(); i += 6) {
                const kit::V3d& a = draw.positions[i];
                const kit::V3d& c = draw.positions[i + 2];
                drawn.push_back({a.x, a.y, c.x - a.x, a.z, false});
            }
        }
        for (const kit::NullMeshRecord& mesh : kit::GetNullDeviceLog().meshes) {
            if (mesh.vertexCount != 81)
                continue;
            float x = 1e9f, y = 1e9f;
            for (const kit::V3d& p : mesh.positions) {
                x = std::min(x, p.x);
                y = std::min(y, p.y);
            }
            drawn.push_back({x, y, 32.0f, 0.0f, true});
        }
        return drawn;
    }

    test::TimeCycleScope mTimeCycle;
};

// Water at level 0 over the whole map.
WaterLevelsWriter Everywhere()
{
    WaterLevelsWriter file;
    file.numHeights = 1;
    file.Fill(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 0);
    return file;
}

TEST_F(WaterSurfaceTest, FromThreeHeightsLookingAlongEachAxisEachDistanceHasItsQuadsAndTheHalfBehindIsLeftOut)
{
    Load(Everywhere());
    struct Direction
    {
        const char* name;
        CVector front;
    };
    const Direction directions[] = {
        {"+x", CVector(1, 0, 0)}, {"-x", CVector(-1, 0, 0)}, {"+y", CVector(0, 1, 0)}, {"-y", CVector(0, -1, 0)}};
    // Near the south-west corner of the map, where the open sea lies close by to the south and
    // the west.
    const float cx = -1900.0f, cy = -1900.0f;
    for (const float height : {10.0f, 30.0f, 70.0f}) {
        const float far = height < 15.0f   ? 1200.0f
                          : height > 60.0f ? 2000.0f
                                           : 1200.0f + (height - 15.0f) * 800.0f / 45.0f;
        for (const Direction& d : directions) {
            SCOPED_TRACE(std::string("height ") + std::to_string(height) + ", looking " + d.name);
            kit::ClearNullDeviceDraws();
            LookFrom(CVector(cx, cy, height), CVector(d.front.x, d.front.y, -0.2f));
            CWaterLevels::RenderWater();
            // The shared buffer is drawn whenever the next quad would not fit.
            int flushes = 0;
            for (const kit::NullDrawRecord& draw : Draws()) {
                if (draw.screenSpace)
                    continue;
                ++flushes;
                EXPECT_LE(draw.vertexCount, CIm3DBuffer::kMaxVertices);
                EXPECT_LE(draw.indexCount, CIm3DBuffer::kMaxIndices);
            }
            const std::vector<DrawnWater> drawn = Drawn();
            const long quads = std::count_if(drawn.begin(), drawn.end(), [](const DrawnWater& w) { return !w.patch; });
            EXPECT_EQ(flushes, (quads + 63) / 64);
            int bySize[5] = {};  // patches, 32, 64, 128, 256
            for (const DrawnWater& w : drawn) {
                const float mx = w.x + w.size / 2.0f, my = w.y + w.size / 2.0f;
                const float distance = std::hypot(mx - cx, my - cy);
                if (w.patch) {
                    ++bySize[0];
                    EXPECT_LE(distance, 70.0f + 0.01f);
                    continue;
                }
                EXPECT_FLOAT_EQ(w.z, -1.5f) << "flat water lies 1.5 below its level";
                if (w.size == 32.0f) {
                    ++bySize[1];
                    EXPECT_GT(distance, 70.0f - 0.01f);
                    EXPECT_LT(distance, 176.0f + 46.0f);
                } else if (w.size == 64.0f) {
                    ++bySize[2];
                    EXPECT_GE(distance, 176.0f - 46.0f);
                    EXPECT_LE(distance, 500.0f + 91.0f);
                } else if (w.size == 128.0f) {
                    ++bySize[3];
                    EXPECT_GT(distance, 500.0f);
                    EXPECT_LE(distance, far);
                } else {
                    ASSERT_EQ(w.size, 256.0f);
                    ++bySize[4];
                    EXPECT_LE(distance, far);
                    EXPECT_TRUE(mx < -2048.0f || my < -2048.0f || mx > 2048.0f) << "the sea lies off the map";
                }
                // The half of the map behind the camera's block is left out, and so is the strip of
                // sea on that side (the strip along the south edge runs under both the west and the
                // east strip's ends).
                const float blockX0 = std::floor((cx + 2048.0f) / 128.0f) * 128.0f - 2048.0f;
                const float blockY0 = std::floor((cy + 2048.0f) / 128.0f) * 128.0f - 2048.0f;
                const bool sea = w.size == 256.0f;
                const bool southStrip = sea && my < -2048.0f;
                if (d.front.x > 0.0f) {
                    EXPECT_TRUE(sea ? southStrip || mx > -2048.0f : w.x >= blockX0) << w.x << ", " << w.y;
                } else if (d.front.x < 0.0f) {
                    EXPECT_TRUE(sea ? southStrip || mx < 2048.0f : w.x < blockX0 + 128.0f) << w.x << ", " << w.y;
                } else if (d.front.y > 0.0f) {
                    EXPECT_TRUE(sea ? !southStrip : w.y >= blockY0) << w.x << ", " << w.y;
                } else {
                    EXPECT_TRUE(sea || w.y < blockY0 + 128.0f) << w.x << ", " << w.y;
                }
            }
            EXPECT_GT(bySize[1] + bySize[0], 0) << "fine water near the camera";
            EXPECT_GT(bySize[2], 0);
            if (d.front.x < 0.0f || d.front.y < 0.0f) {
                EXPECT_GT(bySize[4], 0) << "the open sea ahead";
            } else {
                EXPECT_GT(bySize[3], 0) << "the map ahead, far off";
            }
        }
    }
}

TEST_F(WaterSurfaceTest, WithoutATableNoWaterIsDrawnNotEvenTheOpenSea)
{
    CWaterLevels::Initialise();  // no file
    LookFrom(CVector(0.0f, -2100.0f, 30.0f), CVector(0.0f, -1.0f, -0.2f));
    CWaterLevels::RenderWater();
    EXPECT_TRUE(Drawn().empty());
    // The same view over a table does show the sea.
    Load(Everywhere());
    CWaterLevels::RenderWater();
    EXPECT_FALSE(Drawn().empty());
}

TEST_F(WaterSurfaceTest, AStripOfSeaBehindTheCameraIsLeftOutEvenWhereItsSphereTouchesTheView)
{
    Load(Everywhere());
    // 76 units north of the middle of the sea block at (128, -2176): its sphere of 363.52 takes the
    // camera in.
    const auto seaBehind = [](const std::vector<DrawnWater>& drawn) {
        return std::count_if(drawn.begin(), drawn.end(),
                             [](const DrawnWater& w) { return w.size == 256.0f && w.x == 0.0f && w.y == -2304.0f; });
    };
    LookFrom(CVector(128.0f, -2100.0f, 10.0f), CVector(0.0f, 1.0f, 0.0f));
    CWaterLevels::RenderWater();
    EXPECT_EQ(seaBehind(Drawn()), 0);
    kit::ClearNullDeviceDraws();
    LookFrom(CVector(128.0f, -2100.0f, 10.0f), CVector(0.0f, -1.0f, 0.0f));
    CWaterLevels::RenderWater();
    EXPECT_EQ(seaBehind(Drawn()), 1);
    // Looking straight down nothing is left out.
    kit::ClearNullDeviceDraws();
    LookFrom(CVector(128.0f, -2100.0f, 10.0f), CVector(0.0f, 0.0f, -1.0f));
    CWaterLevels::RenderWater();
    EXPECT_EQ(seaBehind(Drawn()), 1);
}

TEST_F(WaterSurfaceTest, CoarseCellsAtLevel63Point2AreAlwaysDrawnFine)
{
    WaterLevelsWriter file;
    file.numHeights = 2;
    file.heights[1] = 63.2f;
    // Two coarse cells of one block some 300 ahead, beyond the 176 of fine detail: (36, 32) at 63.2
    // and (36, 33) at 0, with fine water under both.
    file.SetCoarse(36, 32, 1);
    file.SetCoarse(36, 33, 0);
    for (const int ix : {72, 73}) {
        for (const int iy : {64, 65})
            file.SetFine(ix, iy, 1);
        for (const int iy : {66, 67})
            file.SetFine(ix, iy, 0);
    }
    Load(file);
    LookFrom(CVector(0.0f, 0.0f, 20.0f), CVector(1.0f, 0.0f, -0.3f));
    CWaterLevels::RenderWater();
    int fine = 0, coarse = 0;
    for (const DrawnWater& w : Drawn()) {
        if (w.size == 32.0f) {
            ++fine;
            EXPECT_FLOAT_EQ(w.z, 63.2f - 1.5f);
            EXPECT_LT(w.y, 64.0f);
        } else {
            ASSERT_EQ(w.size, 64.0f);
            ++coarse;
            EXPECT_FLOAT_EQ(w.z, -1.5f);
            EXPECT_EQ(w.y, 64.0f);
        }
    }
    EXPECT_EQ(fine, 4);
    EXPECT_EQ(coarse, 1);
}

TEST_F(WaterSurfaceTest, TheQuadsAreTexturedByTheDriftingScrollInTheWaterColourWithoutBlending)
{
    test::TimeCycleFile table;
    for (auto& weather : table.lines)
        for (auto& line : weather) {
            line[0] = 20, line[1] = 40, line[2] = 60;     // ambient
            line[3] = 100, line[4] = 120, line[5] = 140;  // directional
        }
    mTimeCycle.Load(table);
    test::TimeCycleScope::At(12);
    Load(Everywhere());
    LookFrom(CVector(0.0f, 0.0f, 10.0f), CVector(0.0f, 1.0f, -0.2f));
    // The drift: 0.0015 x wind plus up to 0.001 more each frame.
    CWeather::wind = 0.5f;
    const float u0 = CWaterLevels::scrollU;
    CWaterLevels::RenderWater();
    const float u1 = CWaterLevels::scrollU;
    EXPECT_GE(u1 - u0, 0.00075f - 1e-6f);
    EXPECT_LE(u1 - u0, 0.00175f + 1e-6f);

    bool seen = false;
    for (const kit::NullDrawRecord& draw : Draws()) {
        if (draw.screenSpace)
            continue;
        seen = true;
        // 0.5 x directional + ambient: (70, 100, 130).
        EXPECT_EQ(draw.colours[0], kit::PackColour(70, 100, 130, 255));
        EXPECT_EQ(draw.states[kit::RenderState::FogEnable], 1u);
        EXPECT_EQ(draw.states[kit::RenderState::SrcBlend], kit::BLEND_ONE);
        EXPECT_EQ(draw.states[kit::RenderState::DestBlend], kit::BLEND_ZERO);
    }
    EXPECT_TRUE(seen);
    // The default render states afterwards.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::SrcBlend), kit::BLEND_SRC_ALPHA);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::FogEnable), 0u);

    // The drift holds still while the game is paused.
    CTimer::userPause = 1;
    CWaterLevels::RenderWater();
    EXPECT_EQ(CWaterLevels::scrollU, u1);
    CTimer::userPause = 0;
}

TEST_F(WaterSurfaceTest, ABrightHoursWaterColourStopsAtWhite)
{
    // 0.5 x 230 + 200 is past 255 in every channel: white, not the low byte of the sum.
    test::TimeCycleFile table;
    for (auto& weather : table.lines)
        for (auto& line : weather) {
            line[0] = line[1] = line[2] = 200;
            line[3] = line[4] = line[5] = 230;
        }
    mTimeCycle.Load(table);
    test::TimeCycleScope::At(12);
    Load(Everywhere());
    LookFrom(CVector(0.0f, 0.0f, 10.0f), CVector(0.0f, 1.0f, -0.2f));
    CWaterLevels::RenderWater();
    bool seen = false;
    for (const kit::NullDrawRecord& draw : Draws()) {
        if (draw.screenSpace)
            continue;
        seen = true;
        EXPECT_EQ(draw.colours[0], kit::PackColour(255, 255, 255, 255));
    }
    EXPECT_TRUE(seen);
}

TEST_F(WaterSurfaceTest, AWakeLightsUpTheWavePatchItCrosses)
{
    CPools::Initialise();
    Load(Everywhere());  // a table of zeros: the water is black, so a wake lights it by 100 x k
    CWaterLevels::CreateWakePatches();
    // A boat whose wake runs over the fine cell (0..32, 32..64): its newest point reaches 1 unit,
    // the next, at the patch's vertex (2, 3), 5.4 units.
    CBoat* boat = new CBoat(142, 2);
    boat->m_nNumWakePoints = 2;
    boat->m_avecWakePoints[0] = CVector2D(10.0f, 40.0f);
    boat->m_afWakePointLife[0] = 380.0f;
    boat->m_avecWakePoints[1] = CVector2D(8.0f, 44.0f);
    boat->m_afWakePointLife[1] = 300.0f;
    LookFrom(CVector(16.0f, 48.0f, 30.0f), CVector(0.0f, 0.0f, -1.0f));
    CWaterLevels::RenderWater();
    EXPECT_EQ(CBoat::apFrameWakeGeneratingBoats[0], boat);
    EXPECT_EQ(CBoat::apFrameWakeGeneratingBoats[1], nullptr);
    EXPECT_EQ(CWaterLevels::GetWakePatchesUsed(), 1) << "one patch lies under the wake";

    const kit::Geometry* wake = CWaterLevels::GetWakePatch(0);
    ASSERT_NE(wake, nullptr);
    // At the second point: strength 1 - (100 x 0.0025) = 0.75, so red + 45, green + 75, blue + 105.
    const kit::Rgba& lit = wake->prelit[2 * 9 + 3];
    EXPECT_EQ(lit.red, 45);
    EXPECT_EQ(lit.green, 75);
    EXPECT_EQ(lit.blue, 105);
    EXPECT_EQ(lit.alpha, 255);
    // The far corner of the patch is out of the wake's reach.
    const kit::Rgba& dark = wake->prelit[8 * 9 + 8];
    EXPECT_EQ(dark.red + dark.green + dark.blue, 0);
    // Both wake points light the vertex (2, 2) at (8, 40): the first from 2 away (beyond its 1),
    // the second from sqrt(16) = 4 of its 5.4.
    const float second = 1.0f - std::min(1.0f, 0.25f + 0.75f * std::sqrt(16.0f / (5.4f * 5.4f)));
    EXPECT_EQ(wake->prelit[2 * 9 + 2].green, static_cast<uint8_t>(second * 100.0f));
    // The patch's heights and coordinates are the wave patch's of this frame.
    const kit::Geometry* shared = kit::AtomicGetGeometry(CWaterLevels::GetWavePatch());
    for (int k : {0, 40, 80}) {
        EXPECT_EQ(wake->morphTargets[0].vertices[size_t(k)].z, shared->morphTargets[0].vertices[size_t(k)].z);
        EXPECT_EQ(wake->texCoords[0][size_t(k)].u, shared->texCoords[0][size_t(k)].u);
    }

    CBoat* found[2] = {};
    EXPECT_TRUE(CBoat::IsVertexAffectedByWake(16.0f, 48.0f, 16.0f, found));
    EXPECT_EQ(found[0], boat);
    EXPECT_FALSE(CBoat::IsVertexAffectedByWake(200.0f, 48.0f, 16.0f, found));
    delete boat;
    CBoat::FillBoatList();
    CPools::Shutdown();
}

TEST_F(WaterSurfaceTest, AStillCameraOverCalmSunnyWaterSeesAParticleEverySecondAfterFive)
{
    Load(Everywhere());
    CWeather::ForceWeatherNow(WEATHER_SUNNY);
    CClock::Initialise(1000);
    CClock::SetGameClock(12, 0);
    const CVector camera(16.0f, 16.0f, 10.0f);
    LookFrom(camera, CVector(0.0f, 1.0f, -0.5f));
    const auto particles = [] {
        int count = 0;
        for (const CParticle* p = CParticle::FirstOfType(66); p; p = p->next) {
            ++count;
            const CVector offset = p->position - TheCamera.GetPosition();
            const float across = std::hypot(offset.x, offset.y);
            EXPECT_GE(across, 90.0f - 0.01f);
            EXPECT_LE(across, 150.0f + 0.01f);
            EXPECT_GE(offset.z, 10.0f);
            EXPECT_LE(offset.z, 30.0f);
            EXPECT_LE(std::fabs(p->velocity.x), 1.0f);
            EXPECT_EQ(p->velocity.z, 0.0f);
        }
        return count;
    };
    CTimer::timeInMilliseconds = 100000;
    CWaterLevels::RenderWater();  // the camera has come here: the watch starts
    for (uint32_t t = 100000; t <= 110000; t += 100) {
        CTimer::timeInMilliseconds = t;
        CWaterLevels::RenderWater();
    }
    // Still since 100000: particles from 105100 on, one a second after the last.
    EXPECT_EQ(particles(), 5);

    // Moving on restarts the watch; at night or in other weather nothing comes.
    CParticle::ResetPool();
    LookFrom(camera + CVector(2.0f, 0.0f, 0.0f), CVector(0.0f, 1.0f, -0.5f));
    for (uint32_t t = 110100; t <= 114000; t += 100) {
        CTimer::timeInMilliseconds = t;
        CWaterLevels::RenderWater();
    }
    EXPECT_EQ(particles(), 0);
    CClock::SetGameClock(20, 0);
    for (uint32_t t = 114100; t <= 125000; t += 100) {
        CTimer::timeInMilliseconds = t;
        CWaterLevels::RenderWater();
    }
    EXPECT_EQ(particles(), 0);
    CClock::Initialise(1000);
}

// ---- on the OpenGL device -------------------------------------------------------------------------

class WaterSurfaceBackend : public WaterSurfaceTest
{
protected:
    void SetUp() override
    {
        Start("gl", os::BackendKind::Sdl);
        CTimer::Initialise();
        CWeather::Init();
        CParticle::ResetPool();
    }
};

TEST_F(WaterSurfaceBackend, WaterEastOfTheMiddleShowsItsColourSeenFromAboveAndTheWestStaysClear)
{
    test::TimeCycleFile table;
    for (auto& weather : table.lines)
        for (auto& line : weather) {
            line[0] = 20, line[1] = 40, line[2] = 60;
            line[3] = 100, line[4] = 120, line[5] = 140;
        }
    mTimeCycle.Load(table);
    test::TimeCycleScope::At(12);
    WaterLevelsWriter file;
    file.numHeights = 1;
    file.heights[0] = 2.0f;
    file.Fill(0.0f, -2048.0f, 2048.0f, 2048.0f, 0);
    Load(file);

    kit::CameraClear(mCamera, kit::Rgba{10, 20, 30, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    kit::CameraSetFogDistance(mCamera, 1500.0f);
    // From 300 up the patches within 70 of the camera and the flat cells beyond them are in view.
    LookFrom(CVector(0.0f, 0.0f, 300.0f), CVector(0.0f, 0.0f, -1.0f));
    kit::CameraEndUpdate(mCamera);
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    TheCamera.viewMatrix.UpdateFromRwMatrix();  // as the frame's begin does
    kit::CameraClear(mCamera, kit::Rgba{10, 20, 30, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    SetDefaultRenderStates();
    CWaterLevels::RenderWater();
    // A flat cell (beyond the patches' 70) and a patch's cell, east; and a flat cell's place west.
    CVector east, patchEast, west;
    float sx = 0.0f, sy = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(112.0f, 16.0f, 2.0f - 1.5f), east, sx, sy, true));
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(16.0f, 16.0f, 2.0f), patchEast, sx, sy, true));
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(-112.0f, 16.0f, 0.0f), west, sx, sy, true));
    for (const CVector& p : {east, patchEast, west}) {
        ASSERT_GT(p.x, 0.0f);
        ASSERT_LT(p.x, 640.0f);
    }
    Capture();

    for (const CVector& p : {east, patchEast}) {
        const kit::Rgba pixel = Pixel(int(p.x), int(p.y));
        EXPECT_NEAR(pixel.red, 70, 3) << p.x << ", " << p.y;
        EXPECT_NEAR(pixel.green, 100, 3) << p.x << ", " << p.y;
        EXPECT_NEAR(pixel.blue, 130, 3) << p.x << ", " << p.y;
    }
    const kit::Rgba dry = Pixel(int(west.x), int(west.y));
    EXPECT_EQ(dry.red, 10);
    EXPECT_EQ(dry.green, 20);
    EXPECT_EQ(dry.blue, 30);
}

}  // namespace
