// The grid path search: a short walk between two nearby points around the vehicles and objects
// that stand between them, on a grid of 0.7 cells over the square about their midpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "peds/PedCarWorld.h"
#include "peds/PedPath.h"
#include "world/Object.h"

namespace {

class PedPathTest : public test::PedCarWorld
{
protected:
    static constexpr int32_t kCrateModel = 732;
    static constexpr int16_t kRoom = 128;

    struct Found
    {
        bool found = false;
        std::vector<CVector> points;
    };

    // The search, into a buffer larger than `maximum` whose entries past the count must stay as
    // they were.
    static Found Search(const CVector& from, const CVector& to, int16_t maximum = 40, bool ignoreObstacles = false)
    {
        static const CVector kUntouched(-999.0f, -999.0f, -999.0f);
        std::vector<CVector> buffer(kRoom, kUntouched);
        int16_t count = 99;
        Found result;
        result.found = CPedPath::FindPath(ignoreObstacles, from, to, buffer.data(), &count, maximum);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, maximum);
        for (int16_t i = count; i < kRoom; i++) {
            EXPECT_EQ(buffer[i].x, kUntouched.x) << "entry " << i << " written past the count";
        }
        result.points.assign(buffer.begin(), buffer.begin() + std::max<int16_t>(count, 0));
        return result;
    }

    // Inside the car's box widened by 0.3 (1.3 to each side, 2.3 ahead and behind), in x and y.
    static bool InsideWidenedBox(const CEntity* car, const CVector& point)
    {
        const CVector offset = point - car->matrix.GetPosition();
        const float lx = offset.x * car->matrix.GetRight().x + offset.y * car->matrix.GetRight().y;
        const float ly = offset.x * car->matrix.GetForward().x + offset.y * car->matrix.GetForward().y;
        return std::fabs(lx) < 1.3f && std::fabs(ly) < 2.3f;
    }

    // Every point one cell step from the one before it, the first from the start's cell point.
    static void ExpectSteps(const CVector& startCellPoint, const std::vector<CVector>& points)
    {
        CVector previous = startCellPoint;
        for (size_t i = 0; i < points.size(); i++) {
            const float dx = std::fabs(points[i].x - previous.x);
            const float dy = std::fabs(points[i].y - previous.y);
            EXPECT_LT(dx, 0.71f) << "point " << i;
            EXPECT_LT(dy, 0.71f) << "point " << i;
            EXPECT_GT(dx + dy, 0.69f) << "point " << i;
            previous = points[i];
        }
    }

    static std::vector<CVector> Straight35()
    {
        std::vector<CVector> points;
        for (float x : {0.35f, 1.05f, 1.75f, 2.45f, 3.15f})
            points.emplace_back(x, -0.7f, 0.0f);
        return points;
    }
    static void ExpectPoints(const std::vector<CVector>& got, const std::vector<CVector>& want, const char* what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << what << ", point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << what << ", point " << i;
            EXPECT_NEAR(got[i].z, want[i].z, 1e-4f) << what << ", point " << i;
        }
    }
};

TEST_F(PedPathTest, NoPathForPointsTooFarApartInOneCellOrNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        CVector from, to;
    } cases[] = {
        {"24.0 apart in x", {0.0f, 0.0f, 0.0f}, {24.0f, 0.0f, 0.0f}},
        {"24.0 apart in y", {0.0f, 0.0f, 0.0f}, {0.0f, -24.0f, 0.0f}},
        {"24.0 apart in z", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 24.0f}},
        // The grid's lines run through the midpoint, so only points at one x and y share a cell.
        {"one cell, the same point", {2.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 0.0f}},
        {"one cell, 5.0 above", {2.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 5.0f}},
        {"an undefined start", {nan, 0.0f, 0.0f}, {3.5f, 0.0f, 0.0f}},
        {"an endless end", {0.0f, 0.0f, 0.0f}, {3.5f, inf, 0.0f}},
    };
    for (const Case& c : cases) {
        const Found found = Search(c.from, c.to);
        EXPECT_FALSE(found.found) << c.what;
        EXPECT_TRUE(found.points.empty()) << c.what;
    }
    // 23.8 apart is still searched.
    EXPECT_TRUE(Search(CVector(0.0f, 0.0f, 0.0f), CVector(23.8f, 0.0f, 0.0f)).found);
}

TEST_F(PedPathTest, AnOpenWayIsTheStraightRunOfCellsEndingAtTheEndsCell)
{
    // The grid's origin lies 14.0 below the midpoint in x and in y: (-12.25, -14.0). The start is
    // cell (17, 19) and the end cell (22, 19): 14.0 x 1.4285714 falls just short of 20, so both
    // lie in the row whose low corners are at y = -0.7.
    ExpectPoints(Search(CVector(0.0f, 0.0f, 0.0f), CVector(3.5f, 0.0f, 0.0f)).points, Straight35(), "open");
    ExpectPoints(Search(CVector(0.0f, 0.0f, 0.0f), CVector(3.5f, 0.0f, 0.0f), 40, true).points, Straight35(),
                 "obstacles ignored");

    // Where a side step and a diagonal one lead on equally, the side step is taken first: three
    // cells along x and one along y go side, side, diagonal.
    ExpectPoints(Search(CVector(0.0f, 0.0f, 0.0f), CVector(2.1f, 0.7f, 0.0f)).points,
                 {{0.35f, -0.35f, 0.0f}, {1.05f, -0.35f, 0.0f}, {1.75f, 0.35f, 0.0f}}, "sides first");

    // The points stand at the height midway between the two.
    std::vector<CVector> raised = Straight35();
    for (CVector& point : raised)
        point.z = 2.0f;
    ExpectPoints(Search(CVector(0.0f, 0.0f, 1.0f), CVector(3.5f, 0.0f, 3.0f)).points, raised, "between heights");

    // Along y the same run, in the column of x = -0.7.
    std::vector<CVector> alongY;
    for (float y : {0.35f, 1.05f, 1.75f, 2.45f, 3.15f})
        alongY.emplace_back(-0.7f, y, 0.0f);
    ExpectPoints(Search(CVector(0.0f, 0.0f, 0.0f), CVector(0.0f, 3.5f, 0.0f)).points, alongY, "along y");
}

TEST_F(PedPathTest, ALongerPathGivesOnlyTheFirstPointsFromTheStartsSide)
{
    const CVector from(0.0f, 0.0f, 0.0f);
    const CVector to(10.0f, 6.0f, 0.0f);
    const Found whole = Search(from, to);
    ASSERT_TRUE(whole.found);
    ASSERT_GT(whole.points.size(), 7u);
    // The grid's origin is (-9.0, -11.0): the end is cell (27, 24), whose point ends the path.
    EXPECT_NEAR(whole.points.back().x, -9.0f + 0.7f * 27, 1e-4f);
    EXPECT_NEAR(whole.points.back().y, -11.0f + 0.7f * 24, 1e-4f);
    ExpectSteps(CVector(-9.0f + 0.7f * 12, -11.0f + 0.7f * 15, 0.0f), whole.points);

    const Found seven = Search(from, to, 7);
    EXPECT_TRUE(seven.found);
    ExpectPoints(seven.points, std::vector<CVector>(whole.points.begin(), whole.points.begin() + 7), "seven");
    const Found none = Search(from, to, 0);
    EXPECT_TRUE(none.found);
    EXPECT_TRUE(none.points.empty());
}

TEST_F(PedPathTest, AParkedCarBetweenIsWalkedAroundOutsideItsWidenedBox)
{
    // The car stands across the way, its length along y.
    const CVector from(0.0f, 0.0f, 0.0f);
    const CVector to(3.5f, 0.0f, 0.0f);
    CCar* car = MakeCar(CVector(1.75f, 0.0f, 1.0f));
    const Found around = Search(from, to);
    ASSERT_TRUE(around.found);
    ASSERT_GT(around.points.size(), Straight35().size());
    EXPECT_NEAR(around.points.back().x, 3.15f, 1e-4f);
    EXPECT_NEAR(around.points.back().y, -0.7f, 1e-4f);
    ExpectSteps(CVector(-0.35f, -0.7f, 0.0f), around.points);
    float widest = 0.0f;
    for (const CVector& point : around.points) {
        EXPECT_FALSE(InsideWidenedBox(car, point)) << point.x << ", " << point.y;
        widest = std::max(widest, std::fabs(point.y));
    }
    EXPECT_GE(widest, 2.3f);  // round the car's end and its margin, not just its box

    // Told to ignore the obstacles, the search goes straight through.
    ExpectPoints(Search(from, to, 40, true).points, Straight35(), "ignored");

    // A car that does not collide blocks nothing.
    car->flags.usesCollision = false;
    ExpectPoints(Search(from, to).points, Straight35(), "without collision");
    car->flags.usesCollision = true;

    // When the world's scan mark runs over, the marks start again and the car still counts.
    car->visitMark = 1;
    CWorld::sScanMark = 0xFFFF;
    const Found afterWrap = Search(from, to);
    EXPECT_EQ(afterWrap.points.size(), around.points.size());
    EXPECT_EQ(CWorld::sScanMark, 1);
}

TEST_F(PedPathTest, ObjectsBlockButPedsAndBuildingsNever)
{
    const CVector from(0.0f, 0.0f, 0.0f);
    const CVector to(3.5f, 0.0f, 0.0f);
    DeclareBoxModel(kCrateModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 1.0f));
    CBuilding* building = Keep(Add(new CBuilding(), kCrateModel, CVector(1.75f, 0.0f, 0.0f)));
    building->flags.usesCollision = true;
    CPed* ped = Civilian(CVector(1.05f, 0.0f, 1.0f));
    CWorld::AddEntity(ped);
    ExpectPoints(Search(from, to).points, Straight35(), "a building and a ped");

    CObject* crate = Keep(Add(new CObject(), kCrateModel, CVector(1.75f, 0.0f, 0.0f)));
    crate->flags.usesCollision = true;
    // Its box widened by 0.3 reaches 0.8 from (1.75, 0) and covers the straight row at y = -0.7.
    const Found around = Search(from, to);
    ASSERT_TRUE(around.found);
    ExpectSteps(CVector(-0.35f, -0.7f, 0.0f), around.points);
    for (const CVector& point : around.points) {
        const bool inBox = std::fabs(point.x - 1.75f) < 0.8f && std::fabs(point.y) < 0.8f;
        EXPECT_FALSE(inBox) << point.x << ", " << point.y;
    }
    EXPECT_NEAR(around.points.back().x, 3.15f, 1e-4f);
}

TEST_F(PedPathTest, TheBlockedCellsFollowTheEntitysTurnedBox)
{
    // A grid with its origin at (-14, -14): cell (i, j) has the point (-14 + 0.7 i, -14 + 0.7 j).
    const CVector2D origin(-14.0f, -14.0f);
    struct Case
    {
        const char* what;
        float carX, heading;  // the car stands at (carX, 0)
        int i, j;
        bool blocked;
    } cases[] = {
        {"inside the box", 0.25f, 0.0f, 20, 20, true},
        {"0.15 beyond its side, within the margin", 0.25f, 0.0f, 22, 20, true},
        {"0.85 beyond its side", 0.25f, 0.0f, 23, 20, false},
        {"0.1 ahead of its front, within the margin", 0.25f, 0.0f, 20, 23, true},
        {"0.8 ahead of its front", 0.25f, 0.0f, 20, 24, false},
        {"0.1 behind its back, within the margin", 0.25f, 0.0f, 20, 17, true},
        {"turned: 0.15 past its end, within the margin", -0.05f, 1.5707964f, 23, 20, true},
        {"turned: 0.85 past its end", -0.05f, 1.5707964f, 24, 20, false},
        {"turned: 0.7 to its side, inside the box", -0.05f, 1.5707964f, 20, 21, true},
        {"turned: 0.4 beyond its side", -0.05f, 1.5707964f, 20, 22, false},
    };
    for (const Case& c : cases) {
        CCar* car = MakeCar(CVector(c.carX, 0.0f, 1.0f), c.heading);
        std::vector<CPedPathNode> cells(CPedPath::kCellCount);
        for (int i = 0; i < CPedPath::kGridCells; i++) {
            for (int j = 0; j < CPedPath::kGridCells; j++) {
                cells[i * CPedPath::kGridCells + j].i = int8_t(i);
                cells[i * CPedPath::kGridCells + j].j = int8_t(j);
            }
        }
        CPedPath::MarkEntityCells(car, cells.data(), origin);
        EXPECT_EQ(cells[c.i * CPedPath::kGridCells + c.j].blocked != 0, c.blocked) << c.what;
    }
}

TEST_F(PedPathTest, AWayTooLongToSearchGivesNoPathAndRunsOverNoBucket)
{
    // Walls of cars standing end to end along y between (-10, 0) and (10, 0): each covers y from
    // -14.3 to 10.3 or from -10.3 to 14.3 with its margin, so the way winds through the gaps at
    // the grid's top and bottom.
    const CVector from(-10.0f, 0.0f, 0.0f);
    const CVector to(10.0f, 0.0f, 0.0f);
    std::vector<CCar*> cars;
    const auto wall = [&](float x, bool gapAtTop) {
        for (int k = 0; k < 6; k++)
            cars.push_back(MakeCar(CVector(x, (gapAtTop ? -12.0f : -8.0f) + 4.0f * float(k), 1.0f)));
    };

    // One wall: the way round its top end costs less than 415, and the whole path is given.
    wall(-5.0f, true);
    const Found round = Search(from, to, kRoom);
    ASSERT_TRUE(round.found);
    EXPECT_NEAR(round.points.back().x, -14.0f + 0.7f * 34, 1e-4f);  // the end's cell (34, 19)
    EXPECT_NEAR(round.points.back().y, -0.7f, 1e-4f);
    ExpectSteps(CVector(-14.0f + 0.7f * 5, -0.7f, 0.0f), round.points);
    float highest = -100.0f;
    for (const CVector& point : round.points) {
        highest = std::max(highest, point.y);
        for (const CCar* car : cars)
            EXPECT_FALSE(InsideWidenedBox(car, point)) << point.x << ", " << point.y;
    }
    EXPECT_GT(highest, 10.3f);

    // Three walls, the middle one open at the bottom: the way is longer than the buckets hold.
    wall(0.0f, false);
    wall(5.0f, true);
    EXPECT_FALSE(Search(from, to, kRoom).found);
    // Ignoring them, the way is straight again.
    EXPECT_TRUE(Search(from, to, kRoom, true).found);
}

TEST_F(PedPathTest, RelaxMovesACellBetweenBucketsAndKeepsWithinThem)
{
    CPedPathNode* buckets[CPedPath::kBucketCount] = {};
    CPedPathNode a, b, c;
    for (CPedPathNode* cell : {&a, &b, &c})
        cell->distance = CPedPath::kNoDistance;
    CPedPath::Relax(&a, 20, buckets);
    CPedPath::Relax(&b, 20, buckets);
    CPedPath::Relax(&c, 20, buckets);
    // Newest first: c, b, a.
    ASSERT_EQ(buckets[20], &c);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(b.next, &a);

    // b, from the middle of the list, to a lower distance; a to a higher one stays.
    CPedPath::Relax(&b, 12, buckets);
    CPedPath::Relax(&a, 25, buckets);
    EXPECT_EQ(buckets[12], &b);
    EXPECT_EQ(b.distance, 12);
    EXPECT_EQ(buckets[20], &c);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(a.previous, &c);
    EXPECT_EQ(a.distance, 20);

    // The head of a list moves, and the list's next cell becomes its head.
    CPedPath::Relax(&c, 5, buckets);
    EXPECT_EQ(buckets[20], &a);
    EXPECT_EQ(a.previous, nullptr);

    // A blocked cell, and distances past the last bucket, change nothing.
    CPedPathNode blocked;
    blocked.distance = CPedPath::kNoDistance;
    blocked.blocked = 1;
    CPedPath::Relax(&blocked, 3, buckets);
    EXPECT_EQ(blocked.distance, CPedPath::kNoDistance);
    CPedPathNode far;
    far.distance = CPedPath::kNoDistance;
    CPedPath::Relax(&far, CPedPath::kBucketCount, buckets);
    CPedPath::Relax(&far, CPedPath::kBucketCount + 5, buckets);
    EXPECT_EQ(far.distance, CPedPath::kNoDistance);
    CPedPath::Relax(&far, CPedPath::kBucketCount - 1, buckets);
    EXPECT_EQ(buckets[CPedPath::kBucketCount - 1], &far);
}

}  // namespace

namespace {

TEST_F(PedPathTest, ThePlayersPathWalkTakesTheFirstSevenPointsOfTheSearch)
{
    // Round a car across the way, the walk to a point 5.0 off holds the search's first 7 points.
    CPlayerPed* player = Player(CVector(0.0f, 0.0f, 1.0f));
    player->m_nPedState = PED_IDLE;
    MakeCar(CVector(2.5f, 0.0f, 1.0f));
    const CVector to(5.0f, 0.0f, 1.0f);
    const Found whole = Search(player->matrix.GetPosition(), to);
    ASSERT_GT(whole.points.size(), 7u);
    ASSERT_TRUE(player->StartPathWalk(to));
    EXPECT_EQ(player->m_nPedState, PED_FOLLOW_GRID_PATH);
    ASSERT_EQ(player->m_nPathPointCount, 7);
    EXPECT_EQ(player->m_nPathPointIndex, 0);
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(player->m_aPathPoints[i].x, whole.points[size_t(i)].x) << "point " << i;
        EXPECT_EQ(player->m_aPathPoints[i].y, whole.points[size_t(i)].y) << "point " << i;
    }
}

}  // namespace
