// The wind-blown litter: sheets scattered one a frame in the ring of 18..19 units around the
// camera (none shown inside the drawn ring) and recycled four a frame once the camera leaves them,
// the fade from 16.5 to 18, the wind's hops and flights, covered places, the script's switch and
// sheets thrown up behind a car by its speed and side; on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/Camera.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "render/EffectsWorldFixture.h"
#include "render/Litter.h"
#include "render/Weather.h"
#include "vehicles/Car.h"
#include "world/CullZoneSet.h"

namespace {

class LitterTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld();
        if (HasFatalFailure())
            return;
        // Ground everywhere within 60 of the origin, at height 0.
        for (int row = -1; row <= 1; row++)
            for (int column = -1; column <= 1; column++)
                PlaceBuilding(kGridModel, CVector(40.0f * float(column), 40.0f * float(row), 0.0f));
        CWeather::wind = 0.0f;
        PlaceCamera(CVector(0, 0, 5));
        CTimer::timeInMilliseconds = 10000;
        CTimer::timeStep = 1.0f;
        CTimer::frameCounter = 1;
        CLitter::Init();
        mStarted = true;
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        if (mStarted)
            CLitter::Shutdown();
        EffectsWorldFixture::TearDown();
    }

    // One game frame: time and the frame counter move on, then the litter.
    static void Frame(uint32_t milliseconds = 20)
    {
        CTimer::timeInMilliseconds += milliseconds;
        CTimer::frameCounter++;
        CLitter::Update();
    }

    static std::vector<CLitterSheet*> OnList(CLitterSheet& head, const CLitterSheet& tail)
    {
        std::vector<CLitterSheet*> sheets;
        for (CLitterSheet* sheet = head.next; sheet && sheet != &tail; sheet = sheet->next)
            sheets.push_back(sheet);
        return sheets;
    }
    static std::vector<CLitterSheet*> Lying() { return OnList(CLitter::lyingHead, CLitter::lyingTail); }
    static std::vector<CLitterSheet*> Flying() { return OnList(CLitter::flyingHead, CLitter::flyingTail); }
    static std::vector<CLitterSheet*> Free() { return OnList(CLitter::freeHead, CLitter::freeTail); }

    static float Horizontal(const CVector& a, const CVector& b) { return std::hypot(a.x - b.x, a.y - b.y); }

    // The alpha of the vertices drawn for a sheet lying at the point; -1 when none is drawn there.
    static int DrawnAlphaAt(const CVector& point)
    {
        for (const kit::NullDrawRecord& draw : Draws()) {
            for (size_t k = 0; k < draw.positions.size(); k++) {
                const kit::V3d& p = draw.positions[k];
                if (std::hypot(p.x - point.x, p.y - point.y) < 0.45f && std::fabs(p.z - point.z) < 1e-3f)
                    return int(draw.colours[k] >> 24);
            }
        }
        return -1;
    }

    // Every sheet lying, scattered with no wind on frames the wind skips.
    static void ScatterAll()
    {
        for (int k = 0; k < CLitter::kNumSheets; k++) {
            if (((CTimer::frameCounter + 1) & 31) == 0)
                CTimer::frameCounter++;
            Frame();
        }
    }

    bool mStarted = false;
};

TEST_F(LitterTest, SheetsAreScatteredOneAFrameInTheRingJustOutsideTheDrawnRange)
{
    EXPECT_EQ(Free().size(), 64u);
    EXPECT_TRUE(Lying().empty());
    EXPECT_EQ(CLitter::globalAlpha, 255);
    for (const kit::Texture* texture : CLitter::textures)
        EXPECT_NE(texture, nullptr);
    Frame();
    ASSERT_EQ(Lying().size(), 1u);
    EXPECT_EQ(Lying()[0], &CLitter::sheets[63]);  // the first of the free list
    ScatterAll();
    EXPECT_EQ(Lying().size() + Flying().size(), 64u);
    EXPECT_TRUE(Free().empty());
    Frame();  // nothing left to scatter
    for (const CLitterSheet& sheet : CLitter::sheets) {
        EXPECT_NE(sheet.state, CLitterSheet::kFree);
        const float d = Horizontal(sheet.position, TheCamera.GetPosition());
        EXPECT_GE(d, 18.0f);
        EXPECT_LE(d, 19.0f + 1e-4f);
        EXPECT_NEAR(sheet.position.z, 0.1f, 1e-5f);
        EXPECT_EQ(sheet.visible, 1);
    }
    CLitter::Render();
    for (const kit::NullDrawRecord& draw : Draws())
        EXPECT_EQ(draw.indexCount, 0);  // none inside the drawn ring
}

TEST_F(LitterTest, AsTheCameraMovesOnFarSheetsAreFreedFourAFrameAndScatteredAgainAroundIt)
{
    ScatterAll();
    PlaceCamera(CVector(30, 0, 5));
    for (int k = 0; k < 16; k++)
        Frame();
    for (CLitterSheet* sheet : Lying())
        EXPECT_LE(Horizontal(sheet->position, TheCamera.GetPosition()), 19.0f + 1e-4f);
    EXPECT_EQ(Free().size() + Lying().size() + Flying().size(), 64u);
    EXPECT_GE(Lying().size(), 16u);  // one scattered a frame
}

TEST_F(LitterTest, WithoutGroundASheetStaysFree)
{
    PlaceCamera(CVector(500, 500, 5));
    for (int k = 0; k < 10; k++)
        Frame();
    EXPECT_TRUE(Lying().empty());
    EXPECT_EQ(Free().size(), 64u);
}

TEST_F(LitterTest, ALyingSheetFadesFromSixteenAndAHalfToEighteenAndAGlobalFadeTakesFiftyOneFrames)
{
    Frame();
    CLitterSheet& sheet = *Lying()[0];
    struct Case
    {
        float distance;
        int alpha;
    };
    for (const Case c : {Case{10.0f, 127}, Case{16.5f, 127}, Case{17.25f, 63}, Case{17.9f, 8}, Case{18.0f, -1}}) {
        PlaceCamera(sheet.position + CVector(c.distance, 0, 3));
        kit::ClearNullDeviceDraws();
        CLitter::Render();
        EXPECT_NEAR(DrawnAlphaAt(sheet.position), c.alpha, 1) << c.distance;
    }
    PlaceCamera(sheet.position + CVector(5, 0, 3));
    CLitter::SetVisible(false);
    for (int k = 0; k < 50; k++)
        Frame();
    EXPECT_EQ(CLitter::globalAlpha, 5);
    Frame();
    EXPECT_EQ(CLitter::globalAlpha, 0);
    kit::ClearNullDeviceDraws();
    CLitter::Render();
    EXPECT_EQ(DrawnAlphaAt(sheet.position), 0);
    CLitter::SetVisible(true);
    for (int k = 0; k < 51; k++)
        Frame();
    EXPECT_EQ(CLitter::globalAlpha, 255);
}

TEST_F(LitterTest, TheWindPicksASheetByItsStrengthAndCarriesItTowardsPlusXAndPlusY)
{
    ScatterAll();
    ASSERT_TRUE(Flying().empty());
    // No wind: a hop in place on one frame in 32.
    CTimer::frameCounter = 31;
    for (int tries = 0; tries < 40 && Flying().empty(); tries++) {
        CTimer::frameCounter = 31 + 32 * uint32_t(tries);
        Frame();
    }
    ASSERT_EQ(Flying().size(), 1u);
    CLitterSheet& hop = *Flying()[0];
    EXPECT_EQ(hop.duration, 1000u);
    EXPECT_EQ(hop.flightHeight, 0.2f);
    EXPECT_EQ(hop.displacementX, 0.0f);
    EXPECT_EQ(hop.pathType, 1);
    const CVector start = hop.position;
    const uint32_t began = hop.startTime;
    CTimer::timeInMilliseconds = began + 500 - 20;
    CTimer::frameCounter = 100;  // a frame the wind skips
    Frame();
    EXPECT_NEAR(hop.currentPosition.z, start.z + 0.2f * 1.1f, 0.005f);  // the path's height halfway
    CTimer::timeInMilliseconds = began + 1000 - 20;
    CTimer::frameCounter = 200;
    Frame();
    EXPECT_EQ(hop.state, CLitterSheet::kLying);
    EXPECT_NEAR(hop.position.x, start.x, 1e-5f);

    // 0.3: one frame in 8; 0.7 or more: every frame, carried 3 x the wind.
    CWeather::wind = 0.3f;
    CTimer::frameCounter = 300;  // 301: skipped
    Frame();
    EXPECT_TRUE(Flying().empty());
    CWeather::wind = 0.7f;
    Frame();
    ASSERT_EQ(Flying().size(), 1u);
    EXPECT_EQ(Flying()[0]->duration, 2050u);
    EXPECT_NEAR(Flying()[0]->displacementX, 2.1f, 1e-5f);
    EXPECT_NEAR(Flying()[0]->displacementY, 2.1f, 1e-5f);
    EXPECT_EQ(Lying().size() + Flying().size(), 64u);
}

TEST_F(LitterTest, ASheetInACoveredPlaceIsDrawnWithNoAlphaAndAFlightIntoOneFadesOut)
{
    // A covered market over everything east of x = 0.
    CCullZoneSet::AddCullLine(CVector(30, 0, 0), 0.0f, 60.0f, -60.0f, 60.0f, -10.0f, 10.0f,
                              CCullZoneSet::kNoCullZone | CCullZoneSet::kRainBlocked, 0);
    ScatterAll();
    int covered = 0;
    for (CLitterSheet* sheet : Lying()) {
        EXPECT_EQ(sheet->visible, sheet->position.x > 0.0f ? 0 : 1);
        covered += sheet->visible == 0;
    }
    ASSERT_GT(covered, 0);
    CLitterSheet* inside = nullptr;
    CLitterSheet* outside = nullptr;
    for (CLitterSheet* sheet : Lying()) {
        if (sheet->position.x > 1.0f && !inside)
            inside = sheet;
        if (sheet->position.x < -3.0f && !outside)
            outside = sheet;
    }
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    PlaceCamera(inside->position + CVector(0, -5, 3));
    kit::ClearNullDeviceDraws();
    CLitter::Render();
    EXPECT_EQ(DrawnAlphaAt(inside->position), 0);

    // A sheet blown from open ground into the market fades out over its flight.
    outside->position.x = -1.0f;
    CWeather::wind = 1.0f;  // 3 towards +x: lands at x = 2, under cover
    SeedRandomNumber(1);
    CLitterSheet* picked = nullptr;
    for (int tries = 0; tries < 2000 && !picked; tries++) {
        CTimer::frameCounter = 1000;
        Frame();
        if (outside->state == CLitterSheet::kFlying)
            picked = outside;
    }
    ASSERT_EQ(picked, outside);
    EXPECT_EQ(outside->landingVisible, 0);
    EXPECT_EQ(outside->visible, 1);
    CTimer::timeInMilliseconds = outside->startTime + outside->duration / 4;
    PlaceCamera(outside->currentPosition + CVector(0, -5, 3));
    kit::ClearNullDeviceDraws();
    CLitter::Render();
    EXPECT_NEAR(DrawnAlphaAt(outside->currentPosition), (96 * 255) >> 8, 1);
}

TEST_F(LitterTest, ACarStirsTheSheetsBehindItByItsSpeedAndTheirSide)
{
    ScatterAll();
    ASSERT_GE(Lying().size(), 6u);
    CCar* car = Keep(new CCar(kCarModel, VEHICLE_CREATION_MISSION));  // box x -1..1, y -2..2.5
    car->matrix.SetTranslate(0, 0, 0);
    PlaceCamera(CVector(0, -5, 5));
    CTimer::frameCounter = car->randomSeed & 3;  // a frame the car stirs on
    struct Case
    {
        float speed;
        float side;  // of the sheet, 2.5 behind the car's middle
        bool stirred;
        uint8_t pathType;
    };
    const Case cases[] = {
        {0.04f, 0.0f, false, 0}, {0.1f, 0.0f, true, 1},  {0.2f, 0.0f, true, 2},
        {0.2f, 1.2f, true, 1},   {0.2f, 1.6f, false, 0}, {0.08f, 1.2f, false, 0},
    };
    for (const Case& c : cases) {
        CLitterSheet* sheet = Lying()[0];
        sheet->position = CVector(c.side, -2.5f, 0.1f);
        // Every other lying sheet well away from the car.
        for (CLitterSheet* other : Lying())
            if (other != sheet)
                other->position = CVector(-15.0f, -15.0f, 0.1f);
        car->moveSpeed = CVector(0, c.speed, 0);
        CLitter::StirUp(car);
        EXPECT_EQ(sheet->state == CLitterSheet::kFlying, c.stirred) << c.speed << " " << c.side;
        if (c.stirred) {
            EXPECT_EQ(sheet->pathType, c.pathType) << c.speed << " " << c.side;
            EXPECT_EQ(sheet->duration, 2000u);
            EXPECT_NEAR(sheet->displacementY, 25.0f * c.speed, 1e-5f);
            EXPECT_NEAR(sheet->flightHeight, 3.0f * c.speed, 1e-5f);
            sheet->state = CLitterSheet::kLying;  // back on the ground for the next case
            sheet->Remove();
            sheet->AddAfter(&CLitter::lyingHead);
        }
        EXPECT_EQ(Flying().size(), 0u);
    }
    // Ahead of the car, on a frame it does not stir on, or with no ground where it would land.
    CLitterSheet* sheet = Lying()[0];
    car->moveSpeed = CVector(0, 0.2f, 0);
    sheet->position = CVector(0, 2.5f, 0.1f);
    CLitter::StirUp(car);
    EXPECT_EQ(sheet->state, CLitterSheet::kLying);
    sheet->position = CVector(0, -2.5f, 0.1f);
    CTimer::frameCounter++;
    CLitter::StirUp(car);
    EXPECT_EQ(sheet->state, CLitterSheet::kLying);
    CTimer::frameCounter--;
    car->moveSpeed = CVector(0, -0.2f, 0);  // reversing: the sheets ahead of its middle are behind it
    sheet->position = CVector(0, 2.5f, 0.1f);
    CLitter::StirUp(car);
    EXPECT_EQ(sheet->state, CLitterSheet::kFlying);
    EXPECT_NEAR(sheet->displacementY, -5.0f, 1e-5f);
    sheet->state = CLitterSheet::kLying;
    sheet->Remove();
    sheet->AddAfter(&CLitter::lyingHead);
    // Forward near the ground's edge: the sheet behind would land at y 64, where there is none.
    car->matrix.SetTranslate(0, 61.5f, 0);
    car->moveSpeed = CVector(0, 0.2f, 0);
    PlaceCamera(CVector(0, 50, 5));
    sheet->position = CVector(0, 59.0f, 0.1f);
    CLitter::StirUp(car);
    EXPECT_EQ(sheet->state, CLitterSheet::kLying);
}

}  // namespace
