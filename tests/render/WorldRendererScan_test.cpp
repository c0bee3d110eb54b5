// The render lists and the visibility scan: which sectors the view pyramid visits in each camera
// situation, the scan conversion of polygons onto the grid, how each entity is classified, and the
// limits of the lists. The world stands on the null device; the visit marks tell what was scanned.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/GameLevel.h"
#include "core/Random.h"
#include "core/Vector2D.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/null/NullDevice.h"
#include "render/RenderPlugins.h"
#include "render/WorldRenderer.h"
#include "support/RenderWorld.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"
#include "world/Building.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

using test::AddSquareModel;
using test::AddTimedSquareModel;
using test::PlaceBuilding;
using test::PlaceObject;

// The camera stands in sector (50, 50), at its middle in x, 2 above the ground.
const CVector kEye(20.0f, 25.0f, 2.0f);

// The mark is compared with the world's current one, so the answer is about the latest scan. Ask
// before another scan starts.
bool Visited(const CEntity* entity)
{
    return entity->visitMark == CWorld::sScanMark;
}

// Searches the first visibleCount entries of the array and nothing past them, since slots beyond
// the count are not part of the current list.
bool IsListed(const CEntity* entity)
{
    for (int32_t i = 0; i < CWorldRenderer::visibleCount; i++) {
        if (CWorldRenderer::visibleEntities[i] == entity)
            return true;
    }
    return false;
}

// True for a model that has been asked for and is still waiting. A loaded model answers false, as
// does one not asked for, so tests unload the model before they look for a fresh request.
bool IsRequested(int32_t model)
{
    return CModelStreamer::GetLoadState(model) == STREAMSTATE_REQUESTED;
}

// GoogleTest builds a new fixture for each test, so the world in mWorld is new each time. The
// renderer, camera, clock and players are reached through globals, and what a test changes there
// has to be put back by the test or by TearDown.
class WorldRendererScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs. That is why
        // TearDown asks Started() again before it touches the camera.
        ASSERT_TRUE(mWorld.Started()) << mWorld.Error();
        // Noon is the hour the timed models below are built around: 6 to 20 contains it, 20 to 6
        // does not.
        CClock::SetGameClock(12, 0);
        mWorld.LookAlongY(kEye, 2000.0f);
        // The see-through list is drawn to see what it holds, so a camera update stays open.
        ASSERT_TRUE(kit::CameraBeginUpdate(mWorld.Camera()));
        // Starts the device's log empty, so draws made while setting up are not taken for the
        // test's own.
        kit::ClearNullDeviceDraws();
    }

    // Undoes SetUp in the reverse sense: the open camera update is closed first, then the player
    // and the clock go.
    void TearDown() override
    {
        if (!mWorld.Started())
            return;
        kit::CameraEndUpdate(mWorld.Camera());
        // The ped exists if PutPlayerIn was called; otherwise the pointer is null and the delete
        // does nothing. Clear follows, so the global player does not keep a pointer to a deleted
        // ped.
        delete gPlayers[0].ped;
        gPlayers[0].Clear();
        CClock::Shutdown();
    }

    // The red channels (model ids) of what the see-through list draws, far to near.
    static std::vector<int> DrawnSeeThrough()
    {
        // The log is emptied before drawing, so what is read back comes from the list alone, and
        // again afterwards, so a later call does not count these meshes twice.
        kit::ClearNullDeviceDraws();
        CRenderPlugins::DrawAlphaEntityList();
        std::vector<int> drawn;
        // One number is added for each mesh drawn, in drawing order. A model whose atomic has one
        // mesh therefore gives one entry, and an entity without atomics gives none.
        for (const kit::NullMeshRecord& mesh : kit::GetNullDeviceLog().meshes)
            drawn.push_back(mesh.materialColour.red);
        kit::ClearNullDeviceDraws();
        return drawn;
    }

    // A vehicle of a model of its own whose clump stands at the position.
    static CVehicle* PlaceCar(int32_t model, const CVector& position)
    {
        CVehicleModelInfo* info = CModelInfoStore::AddVehicleModel(model);
        test::GiveBounds(info, 2.0f);
        auto* car = new CCar(model, VEHICLE_CREATION_MISSION);
        // The clump gets a frame but no atomics. The car thus has a render object to be classified
        // by, yet adds no mesh to the device's log when it is drawn.
        kit::Clump* clump = kit::ClumpCreate();
        kit::ClumpSetFrame(clump, kit::FrameCreate());
        car->AttachRenderObject(clump);
        car->matrix.SetTranslate(position.x, position.y, position.z);
        car->matrix.UpdateRwMatrix();
        // Comes after the position is set, because the sectors an entity belongs to follow from
        // where it stands.
        CWorld::AddEntity(car);
        return car;
    }

    // Sets the pointer and the flag together, as a seated ped needs both; null takes the player
    // out again. The vehicle stays the caller's: empty the seat before deleting it, or the ped
    // keeps a pointer to freed memory.
    static void PutPlayerIn(CVehicle* vehicle)
    {
        // The ped is made on first use and kept for later calls in the same test. TearDown deletes
        // it.
        if (!gPlayers[0].ped)
            gPlayers[0].ped = new CPlayerPed();
        gPlayers[0].ped->m_pVehicle = vehicle;
        gPlayers[0].ped->m_bInVehicle = vehicle ? 1 : 0;
    }

    test::RenderWorld mWorld;
};

// ---- what the view pyramid visits --------------------------------------------------------------------

// Buildings along the camera's line of sight, one in the middle of each sector row from the
// camera's own (row 50, y 0..40) to row 70.
std::vector<CBuilding*> PlaceColumn(int32_t model)
{
    std::vector<CBuilding*> column;
    // Sectors are 40 units wide and the first building is in the middle of its own, so each step
    // lands in the middle of the next row. Step 8, for example, stands at y = 340, inside row 58
    // (320 to 360).
    for (int row = 0; row <= 20; row++)
        column.push_back(PlaceBuilding(model, CVector(kEye.x, 20.0f + 40.0f * float(row), 2.0f)));
    return column;
}

// Goes by the entity's position, which is enough here because the column's buildings stand in the
// middle of their sectors.
int32_t RowOf(const CEntity* entity)
{
    return CWorld::GetSectorY(entity->matrix.GetPosition().y);
}

// The last row of the column that was visited, and whether every row from the camera's to it was.
int32_t LastVisitedRow(const std::vector<CBuilding*>& column, bool& gapless)
{
    // With nothing visited the result is -1 and gapless stays true, so callers compare the row as
    // well as the flag.
    int32_t last = -1;
    bool missed = false;
    gapless = true;
    for (const CBuilding* building : column) {
        if (!Visited(building)) {
            // A miss alone is not yet a gap: the rows beyond the scan's reach are all missed. It
            // becomes one when a visited building follows. Rows 50 to 55 visited and 56 to 70
            // missed give 55 and gapless; 50 and 52 visited without 51 give 52 and a gap.
            missed = true;
            continue;
        }
        if (missed)
            gapless = false;
        last = RowOf(building);
    }
    return last;
}

TEST_F(WorldRendererScan, TheFarClipDecidesHowFarAheadTheSectorsAreScanned)
{
    // The draw distance of 5000 is far beyond the column's end, so the row reached depends on the
    // scan and not on how far the model can be seen.
    AddSquareModel(1, {5000.0f});
    const std::vector<CBuilding*> column = PlaceColumn(1);
    AddSquareModel(2, {100.0f}, false);  // not loaded: asked for as it comes near
    PlaceBuilding(2, CVector(kEye.x, kEye.y + 20.0f, 2.0f));
    AddSquareModel(3, {5000.0f});
    CEntity* big = PlaceBuilding(3, CVector(kEye.x + 5.0f, kEye.y + 150.0f, 2.0f));
    // The building was added as an ordinary one. It is taken out, flagged and added again, because
    // AddEntity has to see the flag to file it among the big buildings.
    CWorld::RemoveEntity(big);
    big->flags.isBigBuilding = true;
    CWorld::AddEntity(big);

    // Up to 300 the triangle reaches the far corners; beyond it the near triangle and the one to
    // 300 are scanned instead. Either way the big-building lists are scanned after.
    struct Case
    {
        // The expected rows follow from 40-unit sectors: far clip 200 reaches y = 225, in row 55
        // (200 to 240), and 300 reaches y = 325, in row 58 (320 to 360). A larger far clip stays
        // at row 58, since the scan stops at 300.
        float farClip;
        int32_t lastRow;  // the row of y = 25 + min(far clip, 300)
        bool nearScan;    // the near triangle noted the missing model it asked for
    };
    const Case cases[] = {
        {200.0f, 55, false},
        {300.0f, 58, false},
        {300.5f, 58, true},
        {1000.0f, 58, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farClip);
        mWorld.LookAlongY(kEye, c.farClip);
        // Puts the model back to not asked for. Without this, the request made in the first case
        // would satisfy the check in the later ones.
        CModelStreamer::UnloadModel(2);
        CWorldRenderer::BuildRenderLists();
        bool gapless = false;
        EXPECT_EQ(LastVisitedRow(column, gapless), c.lastRow);
        EXPECT_TRUE(gapless);
        EXPECT_TRUE(IsRequested(2));
        // The request is made in each of the four cases, so it cannot tell which scan made it.
        // This flag can: it is expected only when the far clip passes 300 and the near triangle is
        // scanned separately.
        EXPECT_EQ(CModelStreamer::visibleModelMissing, c.nearScan);
        EXPECT_TRUE(IsListed(big));
    }
}

TEST_F(WorldRendererScan, LookingUpwardTheLowerCornersMarkOutTheGround)
{
    AddSquareModel(1, {5000.0f});
    const std::vector<CBuilding*> column = PlaceColumn(1);
    // 60 degrees up, the lower corners at depth 300 lie 286 ahead on the ground, the upper ones
    // only 14. A far clip of 300 scans to the far corners themselves, the upper ones.
    const float pitch = 60.0f * 3.14159265f / 180.0f;
    // From y = 25 the two reaches end at 311 and 39, which are rows 57 and 50. The second case
    // therefore visits no row of the column but the camera's own.
    for (const auto& [farClip, reach] : {std::pair{1000.0f, 286.0f}, std::pair{300.0f, 14.0f}}) {
        SCOPED_TRACE(farClip);
        // The second vector is the view direction and the third the camera's up, turned by the
        // same pitch so that the two stay at right angles.
        mWorld.Look(kEye, CVector(0.0f, std::cos(pitch), std::sin(pitch)),
                    CVector(0.0f, -std::sin(pitch), std::cos(pitch)), farClip);
        CWorldRenderer::BuildRenderLists();
        bool gapless = false;
        EXPECT_EQ(LastVisitedRow(column, gapless), CWorld::GetSectorY(kEye.y + reach));
        EXPECT_TRUE(gapless);
    }
}

TEST_F(WorldRendererScan, TopDownViewsScanTheRectangleTheCornersShowOnTheGround)
{
    AddSquareModel(1, {5000.0f});
    // From 100 up looking straight down with far clip 300, the corner rays reach z = -100 at
    // 200 units: 140 to each side in x and 105 in y round (10, 10).
    const CVector eye(10.0f, 10.0f, 100.0f);
    struct Spot
    {
        // Whole sectors are visited, so a spot can lie outside the rectangle and still be seen.
        // The rectangle ends at x = 150, in the sector from 120 to 160: the spot at 155 is
        // visited, the one at 165 is not. In y it ends at 115, in the sector from 80 to 120, which
        // takes in 118 but not 125.
        float x, y;
        bool inTopDown;  // in the rectangle
        // Looking straight down with up along y, the ordinary view's triangle runs from the eye to
        // the upper far corners and so opens toward positive y. Of these spots it meets the ones
        // at y = 118 and y = 125.
        bool inFollow;   // in the triangle of the ordinary view
    };
    const Spot spots[] = {
        {-125.0f, 10.0f, true, false},  {155.0f, 10.0f, true, false},  {10.0f, -110.0f, true, false},
        {10.0f, 118.0f, true, true},    {165.0f, 10.0f, false, false}, {-170.0f, 10.0f, false, false},
        {10.0f, -125.0f, false, false}, {10.0f, 125.0f, false, true},
    };
    std::vector<CBuilding*> buildings;
    for (const Spot& spot : spots)
        buildings.push_back(PlaceBuilding(1, CVector(spot.x, spot.y, 0.0f)));

    // The same buildings serve all three modes, as each build of the lists marks its visits anew.
    for (int16_t mode : {TopDownVehicle, TopDownPed, PedFollow}) {
        SCOPED_TRACE(mode);
        TheCamera.GetActiveView().mode = mode;
        mWorld.Look(eye, CVector(0.0f, 0.0f, -1.0f), CVector(0.0f, 1.0f, 0.0f), 300.0f);
        CWorldRenderer::BuildRenderLists();
        for (size_t i = 0; i < buildings.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Visited(buildings[i]), mode == PedFollow ? spots[i].inFollow : spots[i].inTopDown);
        }
    }
}

TEST_F(WorldRendererScan, ATopDownCornerRayThatNeverComesDownIsTakenAtItsFarPoint)
{
    AddSquareModel(1, {5000.0f});
    // 20 degrees down from 50 up: the upper corner rays climb, the lower ones reach z = -100
    // about 200 ahead. The rectangle lies between those and the upper corners' far points.
    const float pitch = -20.0f * 3.14159265f / 180.0f;
    // A ray that climbs from the eye meets a height below it only at a negative distance, which is
    // a point behind the camera. Stopping such a ray at its far point keeps the rectangle in
    // front.
    TheCamera.GetActiveView().mode = TopDownVehicle;
    mWorld.Look(CVector(10.0f, 10.0f, 50.0f), CVector(0.0f, std::cos(pitch), std::sin(pitch)),
                CVector(0.0f, -std::sin(pitch), std::cos(pitch)), 300.0f);
    CBuilding* ahead = PlaceBuilding(1, CVector(10.0f, 225.0f, 0.0f));
    // Lies nearer than the place where the lower corner rays come down, so the rectangle begins
    // beyond it. A rectangle stretched back behind the camera would cover this building as well as
    // the one behind.
    CBuilding* near = PlaceBuilding(1, CVector(10.0f, 100.0f, 0.0f));
    CBuilding* behind = PlaceBuilding(1, CVector(10.0f, -200.0f, 0.0f));
    CWorldRenderer::BuildRenderLists();
    EXPECT_TRUE(Visited(ahead));
    EXPECT_FALSE(Visited(near));
    EXPECT_FALSE(Visited(behind));  // a climbing ray taken to the ground height would point back here
}

TEST_F(WorldRendererScan, ATrainUndergroundScansOnlyTheNearTriangleAndRequestsNothing)
{
    AddSquareModel(1, {5000.0f});
    CBuilding* seen = PlaceBuilding(1, CVector(kEye.x, kEye.y + 30.0f, 2.0f));
    CBuilding* culled = PlaceBuilding(1, CVector(kEye.x, kEye.y + 50.0f, 2.0f));
    // Tells the two kinds of scan apart: the ordinary one leaves this building out, the
    // underground one lists it.
    culled->flags.hiddenByCullZone = true;
    AddSquareModel(2, {100.0f}, false);
    PlaceBuilding(2, CVector(kEye.x, kEye.y + 20.0f, 2.0f));
    AddSquareModel(3, {5000.0f});
    CEntity* big = PlaceBuilding(3, CVector(kEye.x + 5.0f, kEye.y + 150.0f, 2.0f));
    CWorld::RemoveEntity(big);
    big->flags.isBigBuilding = true;
    CWorld::AddEntity(big);

    // The train is not added to the world; the renderer meets it through the player who sits in
    // it. It can therefore be deleted at the end without being removed from any sector.
    auto* train = new CVehicle(VEHICLE_CREATION_SYSTEM);
    train->m_nVehicleKind = VEHICLE_KIND_TRAIN;
    PutPlayerIn(train);
    // With a far clip above 300 the ordinary view does a near scan as well as the main one. That
    // makes the missing-model flag a sign of which path was taken.
    mWorld.LookAlongY(kEye, 1000.0f);

    struct Case
    {
        float trainZ;
        bool underground;
    };
    for (const Case& c : {Case{-10.0f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.trainZ);
        // Only the train's height changes between the cases. The camera stays above the ground in
        // both, so the choice is seen to follow the train and not the eye.
        train->matrix.SetTranslate(kEye.x, kEye.y, c.trainZ);
        CModelStreamer::UnloadModel(2);
        CWorldRenderer::BuildRenderLists();
        EXPECT_TRUE(IsListed(seen));
        // Underground nothing is culled by the zones, nothing is asked for and the big buildings
        // are left alone.
        EXPECT_EQ(IsListed(culled), c.underground);
        EXPECT_EQ(IsRequested(2), !c.underground);
        EXPECT_EQ(IsListed(big), !c.underground);
        EXPECT_EQ(CModelStreamer::visibleModelMissing, !c.underground);  // no near scan
    }
    // The player leaves before the train is deleted, so the ped does not point at freed memory
    // when TearDown deletes it.
    PutPlayerIn(nullptr);
    delete train;
}

TEST_F(WorldRendererScan, WhileAVisibleModelIsMissingTheMainScanHoldsItsRequests)
{
    // Ten missing models near the camera, in the near triangle: the near scan asks for them and
    // notes that they are missing; the main scan then holds back the model farther away.
    for (int32_t i = 0; i < 10; i++) {
        AddSquareModel(10 + i, {100.0f}, false);
        PlaceBuilding(10 + i, CVector(kEye.x, kEye.y + 10.0f + float(i), 2.0f));
    }
    // This building is 100 aside and 250 ahead, about 269 from the eye and so within its draw
    // distance of 300. Distance does not stop its request; when it is not asked for, the hold is
    // the reason.
    AddSquareModel(30, {300.0f}, false);
    PlaceBuilding(30, CVector(kEye.x + 100.0f, kEye.y + 250.0f, 2.0f));

    for (float farClip : {300.0f, 1000.0f}) {
        SCOPED_TRACE(farClip);
        // Each far clip starts with no requests pending. The range also passes over ids 20 to 29,
        // for which this test adds no model.
        for (int32_t id = 10; id <= 30; id++)
            CModelStreamer::UnloadModel(id);
        mWorld.LookAlongY(kEye, farClip);
        CWorldRenderer::BuildRenderLists();
        for (int32_t i = 0; i < 10; i++)
            EXPECT_TRUE(IsRequested(10 + i));
        EXPECT_GE(CModelStreamer::requestedCount, 10);
        // At 300 there is no near scan to note the missing models, so the far one is asked for in
        // the same pass. At 1000 the near scan runs first and the request is held.
        EXPECT_EQ(IsRequested(30), farClip <= 300.0f);
    }
}

// ---- the scan conversion ---------------------------------------------------------------------------------

std::vector<int32_t>& VisitedCells()
{
    // ScanPolygon is handed a plain function that receives a sector and nothing else, so the cells
    // it reports are collected in a static. Clear it before each scan, or the previous polygon's
    // cells are counted too.
    static std::vector<int32_t> cells;
    return cells;
}

// The distance from the start of the sector array is the cell's index, row times columns plus
// column. ReferenceCells numbers its cells the same way, so the two results can be compared
// directly.
void NoteCell(CWorldSector* sector)
{
    VisitedCells().push_back(static_cast<int32_t>(sector - CWorld::sSectors));
}

// The coordinates that truncate toward zero to cell c: row and column 0 take in -1 to 1.
std::pair<double, double> CellRange(int32_t c)
{
    // Cell 3 covers 3 to 4, but cell 0 covers -1 to 1, because -0.5 truncates to 0 as 0.5 does.
    // Without the wider first cell, the reference would miss triangles that end just outside the
    // low edges.
    return {c == 0 ? -1.0 : double(c), double(c + 1)};
}

// Whether the triangle meets the box, by separating axes: the box's two and the triangle's three.
bool TriangleMeetsBox(const CVector2D* t, double x0, double x1, double y0, double y1)
{
    const double boxX[4] = {x0, x1, x1, x0};
    const double boxY[4] = {y0, y0, y1, y1};
    // Projects both shapes onto the axis and compares the two intervals. The comparison is strict,
    // so shapes that just touch count as meeting. The axis need not have length 1, as both
    // projections are scaled alike.
    auto separated = [&](double ax, double ay) {
        // The starting bounds must lie outside any projection. A corner at 1e30 on an axis of
        // about the same length projects to about 1e60, which a double holds and a float does not.
        double tLow = 1e300, tHigh = -1e300, bLow = 1e300, bHigh = -1e300;
        for (int i = 0; i < 3; i++) {
            const double v = ax * t[i].x + ay * t[i].y;
            tLow = std::min(tLow, v);
            tHigh = std::max(tHigh, v);
        }
        for (int i = 0; i < 4; i++) {
            const double v = ax * boxX[i] + ay * boxY[i];
            bLow = std::min(bLow, v);
            bHigh = std::max(bHigh, v);
        }
        return tHigh < bLow || bHigh < tLow;
    };
    if (separated(1.0, 0.0) || separated(0.0, 1.0))
        return false;
    // If no edge's normal separates the shapes either, they meet, because two convex polygons that
    // are apart have a separating axis among their edge normals. An edge of zero length gives the
    // axis (0, 0), on which both intervals are 0, so it separates nothing.
    for (int i = 0; i < 3; i++) {
        const CVector2D& a = t[i];
        const CVector2D& b = t[(i + 1) % 3];
        // The first operand of each difference is widened before subtracting, so the normal is
        // worked out in double and not in the points' own precision.
        if (separated(-(double(b.y) - a.y), double(b.x) - a.x))
            return false;
    }
    return true;
}

// Tests each cell of the grid by itself, with no edge walking, so it shares no method with the
// scan it is compared to. It needs finite points; a triangle wholly off the grid gives an empty
// set.
std::set<int32_t> ReferenceCells(const CVector2D* t)
{
    std::set<int32_t> cells;
    for (int32_t y = 0; y < CWorld::kSectorRows; y++) {
        for (int32_t x = 0; x < CWorld::kSectorColumns; x++) {
            const auto [x0, x1] = CellRange(x);
            const auto [y0, y1] = CellRange(y);
            if (TriangleMeetsBox(t, x0, x1, y0, y1))
                cells.insert(y * CWorld::kSectorColumns + x);
        }
    }
    return cells;
}

// A raw number of 0 gives `low` and 32767 gives `high`, with the rest spread evenly between.
float RandomIn(float low, float high)
{
    return low + (high - low) * float(GetRandomNumber()) / 32767.0f;
}

TEST_F(WorldRendererScan, ScanPolygonVisitsEveryCellATriangleTouchesOnceAndNoOther)
{
    // A fixed seed makes the 400 triangles the same on each run, so a triangle number in a failure
    // message can be reproduced.
    SeedRandomNumber(4101);
    for (int n = 0; n < 400; n++) {
        // Most triangles lie across the grid's edges, some wholly inside, a few tiny ones.
        const float span = n % 10 == 0 ? 1.5f : 60.0f;
        const float cx = RandomIn(-20.0f, 120.0f);
        const float cy = RandomIn(-20.0f, 120.0f);
        // The points are in sector units, not world units: a coordinate of 12.5 is the middle of
        // column or row 12.
        const CVector2D t[3] = {{cx + RandomIn(-span, span), cy + RandomIn(-span, span)},
                                {cx + RandomIn(-span, span), cy + RandomIn(-span, span)},
                                {cx + RandomIn(-span, span), cy + RandomIn(-span, span)}};
        VisitedCells().clear();
        CWorldRenderer::ScanPolygon(t, 3, NoteCell);
        // A set drops repeats, so if it is smaller than the vector some cell was visited twice.
        // The sizes are compared first, because the comparison of the sets below could not show
        // that.
        const std::set<int32_t> visited(VisitedCells().begin(), VisitedCells().end());
        ASSERT_EQ(visited.size(), VisitedCells().size()) << "a cell visited twice, triangle " << n;
        ASSERT_EQ(visited, ReferenceCells(t)) << "triangle " << n << ": (" << t[0].x << ", " << t[0].y << ") ("
                                              << t[1].x << ", " << t[1].y << ") (" << t[2].x << ", " << t[2].y << ")";
    }
}

TEST_F(WorldRendererScan, ScanPolygonKeepsFarAndBrokenPointsInsideTheGrid)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A point far beyond the grid changes nothing the rest of the shape covers.
    const CVector2D far[3] = {{10.3f, 10.3f}, {1.0e30f, 50.3f}, {10.3f, 90.3f}};
    VisitedCells().clear();
    CWorldRenderer::ScanPolygon(far, 3, NoteCell);
    EXPECT_EQ(std::set<int32_t>(VisitedCells().begin(), VisitedCells().end()), ReferenceCells(far));

    // In C++ the conversion to an integer is undefined for infinity, NaN and values out of range.
    // These shapes have no dependable reference, so the checks ask just that cells lie in the grid
    // and none comes twice.
    const CVector2D broken[][3] = {
        {{inf, 10.0f}, {-inf, 20.0f}, {50.0f, inf}},
        {{nan, 10.0f}, {30.0f, nan}, {50.0f, 60.0f}},
        {{-1.0e30f, -1.0e30f}, {1.0e30f, -1.0e30f}, {0.0f, 1.0e30f}},
    };
    for (const auto& t : broken) {
        VisitedCells().clear();
        CWorldRenderer::ScanPolygon(t, 3, NoteCell);
        const std::set<int32_t> visited(VisitedCells().begin(), VisitedCells().end());
        EXPECT_EQ(visited.size(), VisitedCells().size());
        for (int32_t cell : visited) {
            EXPECT_GE(cell, 0);
            EXPECT_LT(cell, CWorld::kSectorColumns * CWorld::kSectorRows);
        }
    }
}

// ---- classification -------------------------------------------------------------------------------------

// One entity, classified once: what it answers and what it leaves behind.
struct ClassifyCase
{
    const char* name;
    // A case may use `id` and `id + 1`, the second for a timed model's twin. The loop that runs
    // the cases steps by two to leave room for it.
    std::function<CEntity*(int32_t id)> make;  // models from `id` up
    EntityVisibility expected;
    // Runs after the one classification, with the entity and the model ids the see-through list
    // drew.
    std::function<void(CEntity*, const std::vector<int>& seeThrough)> check;
};

// Keeps the eye's x and height, so the distance from the camera is exactly the number given and
// can be set against the draw distances without any rounding up for height.
CVector Ahead(float distance)
{
    return CVector(kEye.x, kEye.y + distance, kEye.z);
}

CVector Behind(float distance)
{
    return CVector(kEye.x, kEye.y - distance, kEye.z);
}

// The cast is not checked, so call this for entities with an atomic model. The vehicle cases below
// do without it.
CAtomicModelInfo* ModelOf(const CEntity* entity)
{
    return static_cast<CAtomicModelInfo*>(entity->GetModelInfo());
}

// The geometry the entity's own atomic took.
const kit::Geometry* GeometryOf(const CEntity* entity)
{
    // The render object must exist and be an atomic. A car's is a clump, for which this cast would
    // be wrong.
    return kit::AtomicGetGeometry(static_cast<kit::Atomic*>(entity->renderObject));
}

std::function<void(CEntity*, const std::vector<int>&)> Listed(bool fading)
{
    // Expects this entity to be the whole list, so the list must have been cleared before the
    // classification. The id is cut to its low 8 bits because it is read back from a colour
    // channel.
    return [fading](CEntity* entity, const std::vector<int>& seeThrough) {
        EXPECT_EQ(seeThrough, std::vector<int>{entity->modelIndex & 255});
        EXPECT_EQ(entity->flags.fadeMark, fading);
    };
}

std::function<void(CEntity*, const std::vector<int>&)> NotListed()
{
    return [](CEntity*, const std::vector<int>& seeThrough) { EXPECT_TRUE(seeThrough.empty()); };
}

using Make = std::function<CEntity*(int32_t id)>;
using Tweak = std::function<void(CAtomicModelInfo*, CEntity*)>;

// A building of a new loaded square model of the draw distances, `distance` ahead of the camera
// (behind it when negative); then `tweak` on the model and the entity.
Make Square(float distance, std::vector<float> draw = {100.0f}, Tweak tweak = {})
{
    // The model and building are made when the returned function is called, not when the table of
    // cases is built. Everything is captured by copy, since the arguments of Square are gone by
    // then.
    return [=](int32_t id) {
        CAtomicModelInfo* model = AddSquareModel(id, draw);
        CEntity* entity = distance < 0.0f ? PlaceBuilding(id, Behind(-distance)) : PlaceBuilding(id, Ahead(distance));
        // A case without a tweak carries an empty function, and calling an empty std::function
        // throws.
        if (tweak)
            tweak(model, entity);
        return entity;
    };
}

// An object of a new loaded square model of two atomics, the second the damaged look.
Make DamageableObject(bool damaged)
{
    return [=](int32_t id) {
        // Both atomics have the same draw distance, so a difference in the geometry taken comes
        // from the damage flag and not from the level of detail.
        AddSquareModel(id, {100.0f, 100.0f})->flags = 1;
        CObject* object = PlaceObject(id, Ahead(20.0f));
        object->flags.isDamaged = damaged;
        return object;
    };
}

// A temporary object of a new model whose alpha is 0; with its render object built or not.
Make TemporaryObject(float distance, bool built)
{
    return [=](int32_t id) {
        // An ordinary model with alpha 0 would fade in through the see-through list. The temporary
        // object is expected to be drawn directly all the same, so the alpha shows that the fade
        // is skipped.
        AddSquareModel(id, {100.0f})->alpha = 0;
        CObject* object = PlaceObject(id, distance < 0.0f ? Behind(-distance) : Ahead(distance));
        object->creationKind = OBJECT_KIND_TEMPORARY;
        if (built)
            object->BuildRenderObject();
        return object;
    };
}

// A timed building 20 ahead (or `distance`), out of its hours at noon or in them, with a twin of
// the other time or none. The model's alpha starts at 0 (it would fade in).
Make Timed(bool inHours, bool loaded, bool twin, bool twinLoaded, float distance = 20.0f)
{
    return [=](int32_t id) {
        // In hours the model runs from 6 to 20; out of hours it runs from 20 through midnight to
        // 6. The twin gets the same two hours swapped, so at noon exactly one of the pair is on.
        const int32_t on = inHours ? 6 : 20;
        const int32_t off = inHours ? 20 : 6;
        CTimedModelInfo* model = AddTimedSquareModel(id, {100.0f}, on, off, loaded);
        if (twin) {
            AddTimedSquareModel(id + 1, {100.0f}, off, on, twinLoaded);
            // The link goes from the classified model to its twin. The twin is given no link back,
            // as it is not classified itself.
            model->otherTimeModel = id + 1;
        }
        // Starting at 0 tells showing at once from fading in: the first is expected to leave 255,
        // the second sends the model to the see-through list.
        model->alpha = 0;
        return PlaceBuilding(id, Ahead(distance));
    };
}

// Alpha 0 marks a model that has not been shown yet. One classification in view is expected to
// raise it to 16, one out of view to 255.
void Fresh(CAtomicModelInfo* model, CEntity*)
{
    model->alpha = 0;
}

Tweak ModelFlags(uint16_t flags)
{
    return [=](CAtomicModelInfo* model, CEntity* entity) {
        // Replaces all of the model's flags, not just the ones named.
        model->flags = flags;
        // Set beforehand, so a case that expects the mark to be off proves that the classification
        // cleared it and did not merely leave it alone.
        entity->flags.fadeMark = true;
    };
}

// The geometry of the model's atomic of that level of detail.
const kit::Geometry* LevelGeometry(const CEntity* entity, int level)
{
    // The level must be one the model was given a draw distance for. It is compared with
    // GeometryOf by pointer, as the entity's atomic takes over the model's geometry itself.
    return kit::AtomicGetGeometry(ModelOf(entity)->atomics[level]);
}

TEST_F(WorldRendererScan, ClassifyEntityByModelDistanceViewAndFlags)
{
    CClock::SetGameClock(12, 0);
    const auto alphaIs = [](int alpha) {
        return [=](CEntity* entity, const std::vector<int>&) { EXPECT_EQ(ModelOf(entity)->alpha, alpha); };
    };
    // Joins two checks into one, in order. The returned function holds copies of both, as the
    // temporaries passed in do not outlive the table's construction.
    const auto both = [](auto first, auto second) {
        return [=](CEntity* entity, const std::vector<int>& seeThrough) {
            first(entity, seeThrough);
            second(entity, seeThrough);
        };
    };
    const auto takes = [](int level) {
        return [=](CEntity* entity, const std::vector<int>&) {
            EXPECT_EQ(GeometryOf(entity), LevelGeometry(entity, level));
        };
    };
    // For a draw distance of 100, the fade band is 100 to 120 and requests go on to 150: 110
    // fades, 130 is asked for, 160 is nothing. Without a fade, requests end at 130, so 110 is
    // asked for and 135 is not. An entity in the see-through list is answered as invisible or
    // offscreen, so the answer alone does not say whether it is drawn; the check does.
    const ClassifyCase cases[] = {
        {"near and in view", Square(20.0f), ENTITY_VISIBLE, NotListed()},
        {"a new model fades in through the see-through list", Square(20.0f, {100.0f}, Fresh), ENTITY_INVISIBLE,
         both(Listed(true), alphaIs(16))},
        {"out of view it is near but unseen, and will show at once when it comes into view",
         Square(-20.0f, {100.0f}, Fresh), ENTITY_OFFSCREEN, both(NotListed(), alphaIs(255))},
        {"in the 20-unit band past the draw distance it fades out", Square(110.0f), ENTITY_OFFSCREEN, Listed(true)},
        {"past the band but within 50 it is asked for", Square(130.0f), ENTITY_STREAM_IN, NotListed()},
        {"farther it is nothing", Square(160.0f), ENTITY_INVISIBLE, NotListed()},
        {"a no-fade model has no band: asked for within 30",
         Square(110.0f, {100.0f}, ModelFlags(CAtomicModelInfo::kNoFade)), ENTITY_STREAM_IN, NotListed()},
        {"a no-fade model beyond 30 is nothing", Square(135.0f, {100.0f}, ModelFlags(CAtomicModelInfo::kNoFade)),
         ENTITY_INVISIBLE, NotListed()},
        {"up to 330 the level of detail goes by the distance", Square(320.0f, {200.0f, 1000.0f}), ENTITY_VISIBLE,
         both(NotListed(), takes(1))},
        {"beyond 330 the last atomic is drawn late as if at the draw distance", Square(340.0f, {200.0f, 1000.0f}),
         ENTITY_OFFSCREEN, both(Listed(true), takes(1))},
        {"a draw-last model is drawn late", Square(20.0f, {100.0f}, ModelFlags(CAtomicModelInfo::kDrawLast)),
         ENTITY_INVISIBLE, Listed(false)},
        {"a draw-last entity is drawn late",
         Square(20.0f, {100.0f}, [](CAtomicModelInfo*, CEntity* entity) { entity->flags.drawLast = true; }),
         ENTITY_INVISIBLE, Listed(false)},
        {"an invisible entity is nothing",
         Square(20.0f, {100.0f}, [](CAtomicModelInfo*, CEntity* entity) { entity->flags.isVisible = false; }),
         ENTITY_INVISIBLE, NotListed()},
        {"a timed model out of its hours gives way to its loaded twin", Timed(false, true, true, true),
         ENTITY_INVISIBLE, NotListed()},
        {"a timed model out of its hours without a twin is nothing", Timed(false, true, false, false), ENTITY_INVISIBLE,
         NotListed()},
        {"a timed model out of its hours stays while its twin is not there", Timed(false, true, true, false),
         ENTITY_INVISIBLE, Listed(true)},
        {"... but is never asked for", Timed(false, false, true, false, 130.0f), ENTITY_INVISIBLE, NotListed()},
        {"... which it is in its hours", Timed(true, false, true, false, 130.0f), ENTITY_STREAM_IN, NotListed()},
        {"a timed model in its hours with its twin loaded shows without fading", Timed(true, true, true, true),
         ENTITY_VISIBLE, alphaIs(255)},
        {"a timed model in its hours with its twin missing fades in", Timed(true, true, true, false), ENTITY_INVISIBLE,
         Listed(true)},
        {"a temporary object in view is drawn, fade or not", TemporaryObject(150.0f, true), ENTITY_VISIBLE,
         NotListed()},
        {"a temporary object out of view", TemporaryObject(-20.0f, true), ENTITY_OFFSCREEN, NotListed()},
        {"a temporary object without its render object", TemporaryObject(20.0f, false), ENTITY_INVISIBLE, NotListed()},
        {"a damaged object takes its damaged look, and the model's flag is put back", DamageableObject(true),
         ENTITY_VISIBLE,
         both(takes(1),
              [](CEntity* entity, const std::vector<int>&) {
                  // The flag belongs to the model, which other objects share. Left set, it would
                  // give the damaged look to an intact object classified next.
                  EXPECT_EQ(ModelOf(entity)->flags & CAtomicModelInfo::kDamagedLook, 0);
              })},
        {"an intact object of the same model keeps the first look", DamageableObject(false), ENTITY_VISIBLE, takes(0)},
        {"a vehicle in view", [](int32_t id) { return PlaceCar(id, Ahead(20.0f)); }, ENTITY_VISIBLE, NotListed()},
        {"a vehicle out of view", [](int32_t id) { return PlaceCar(id, Behind(20.0f)); }, ENTITY_OFFSCREEN,
         NotListed()},
        {"a vehicle drawn last",
         [](int32_t id) {
             CVehicle* car = PlaceCar(id, Ahead(20.0f));
             car->flags.drawLast = true;
             // Raised first, so the check below shows that drawing the car last clears it.
             car->flags.fadeMark = true;
             return car;
         },
         ENTITY_INVISIBLE,
         [](CEntity* entity, const std::vector<int>& seeThrough) {
             EXPECT_TRUE(seeThrough.empty());  // its clump has no atomics to show
             EXPECT_FALSE(entity->flags.fadeMark);
         }},
    };
    int32_t id = 100;
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is static and still holds the previous case's entity, which would otherwise
        // turn up among the ids drawn for this one.
        CRenderPlugins::ClearAlphaEntityList();
        CEntity* entity = c.make(id);
        id += 2;
        // BuildRenderLists is not called here, so the position that distances are measured from
        // has to be set by hand.
        CWorldRenderer::cameraPosition = TheCamera.GetPosition();
        // Called exactly once per entity: a fading model's alpha rises with each call, and the
        // table expects the value after one.
        EXPECT_EQ(CWorldRenderer::ClassifyEntity(entity), c.expected);
        c.check(entity, DrawnSeeThrough());
    }
}

TEST_F(WorldRendererScan, WhatAFullSeeThroughListRefusesIsDrawnAtOnceInstead)
{
    AddSquareModel(1, {100.0f});
    // Fills the list to its capacity, and each addition must succeed. Otherwise the cases below
    // would find room and pass through the usual path.
    for (int i = 0; i < CRenderPlugins::kAlphaEntityCapacity; i++)
        ASSERT_TRUE(CRenderPlugins::AddAlphaEntity(PlaceBuilding(1, Ahead(30.0f)), 30.0f));
    CWorldRenderer::cameraPosition = TheCamera.GetPosition();
    // Fading in, drawn last by its model, or in the fade band: each would be drawn late.
    const Make late[] = {
        Square(20.0f, {100.0f}, Fresh),
        Square(20.0f, {100.0f}, ModelFlags(CAtomicModelInfo::kDrawLast)),
        Square(110.0f),
    };
    int32_t id = 100;
    for (const Make& make : late) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CWorldRenderer::ClassifyEntity(make(id)), ENTITY_VISIBLE);
        id += 2;
    }
    // The list outlives this test, so it must not go on holding entities of this world.
    CRenderPlugins::ClearAlphaEntityList();
}

TEST_F(WorldRendererScan, ThePlayersVehicleInTheInVehicleViewIsDrawnLastOrNotAtAll)
{
    struct Case
    {
        const char* name;
        int16_t model;
        int32_t look;
        bool hideFlag;
        // Hidden means the car's flag is set and specialEntity stays null. Otherwise the flag is
        // cleared and specialEntity names the car, to be drawn last.
        bool hidden;
    };
    const Case cases[] = {
        {"looking ahead", 120, LOOK_AHEAD, false, true}, {"looking behind", 120, LOOK_BEHIND, false, false},
        {"looking left", 121, LOOK_LEFT, false, false},  {"model 122", 122, LOOK_BEHIND, false, true},
        {"model 127", 127, LOOK_RIGHT, false, true},     {"the camera hides it", 123, LOOK_BEHIND, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVehicle* car = PlaceCar(c.model, Ahead(5.0f));
        PutPlayerIn(car);
        TheCamera.GetActiveView().mode = InVehicle;
        TheCamera.GetActiveView().lookDirection = c.look;
        TheCamera.hideOwnVehicle = c.hideFlag ? 1 : 0;
        // Starts the flag at the opposite of what is expected, so the classification has to write
        // it in either case.
        car->flags.hiddenInOwnView = !c.hidden;
        CWorldRenderer::specialEntity = nullptr;
        // The answer is the same whether the car is hidden or shown, because neither way does it
        // go into the ordinary visible list.
        EXPECT_EQ(CWorldRenderer::ClassifyEntity(car), ENTITY_OFFSCREEN);
        EXPECT_EQ(car->flags.hiddenInOwnView, c.hidden);
        EXPECT_EQ(CWorldRenderer::specialEntity, c.hidden ? nullptr : car);
        // In any other view it is an ordinary vehicle.
        TheCamera.GetActiveView().mode = CarFollow;
        // Holds for the last case too, where hideOwnVehicle is still set: that flag counts in the
        // in-vehicle view alone.
        EXPECT_EQ(CWorldRenderer::ClassifyEntity(car), ENTITY_VISIBLE);
        // The order matters: first the player lets go of the car, then the world does, and then it
        // is deleted. Otherwise the ped or a sector list would keep a pointer to it.
        PutPlayerIn(nullptr);
        CWorld::RemoveEntity(car);
        delete car;
    }
}

TEST_F(WorldRendererScan, WhatAnEntityStandsOnCanHideIt)
{
    AddSquareModel(1, {100.0f});
    CBuilding* hidingRoad = PlaceBuilding(1, Ahead(10.0f));
    hidingRoad->flags.hidesWhatStandsOnIt = true;
    CBuilding* road = PlaceBuilding(1, Ahead(12.0f));

    CVehicle* car = PlaceCar(120, Ahead(10.0f));
    // Neither the ped nor the object is added to the world. TestEntityVisibility is called on them
    // directly, and they are deleted at the end without being removed.
    auto* ped = new CPed(PEDTYPE_COP + 1);
    auto* object = new CObject();
    struct Case
    {
        const char* name;
        std::function<void()> set;
        CEntity* entity;
        bool visible;
    };
    const auto carOn = [&](uint8_t status, CEntity* ground) {
        // Captures by copy, because the function is run long after carOn has returned and its
        // parameters are gone.
        return [=] {
            car->status = status;
            car->m_pGroundEntity = ground;
        };
    };
    const Case cases[] = {
        {"a building", [] {}, road, true},
        {"a building hidden by a cull zone", [&] { road->flags.hiddenByCullZone = true; }, road, false},
        {"a parked car on a hiding road", carOn(4, hidingRoad), car, false},
        {"a wrecked car on a hiding road", carOn(5, hidingRoad), car, false},
        {"the player's car on a hiding road", carOn(0, hidingRoad), car, true},
        {"a car on an ordinary road", carOn(3, road), car, true},
        {"a ped on a hiding road", [&] { ped->m_pLastGround = hidingRoad; }, ped, false},
        {"a ped on an ordinary road", [&] { ped->m_pLastGround = road; }, ped, true},
        {"a seated ped goes by its car",
         [&] {
             // The ped's own ground would leave it visible, while the car is parked on the hiding
             // road. The expected false can therefore come only from the car.
             ped->m_pLastGround = road;
             ped->m_bInVehicle = 1;
             ped->m_pVehicle = car;
             carOn(4, hidingRoad)();
         },
         ped, false},
        {"a seated ped without its car",
         [&] {
             // The ground below would hide a ped on foot, so the expected true shows that it is
             // not consulted for a seated one, even when the car is missing.
             ped->m_pLastGround = hidingRoad;
             ped->m_bInVehicle = 1;
             ped->m_pVehicle = nullptr;
         },
         ped, true},
        {"an object at rest on a hiding road",
         [&] {
             // What lies below hides an object only while the object is static. The next case
             // keeps the same ground and clears this flag, and the object shows.
             object->flags.isStatic = true;
             object->entityBelow = hidingRoad;
         },
         object, false},
        {"a moving object over a hiding road",
         [&] {
             object->flags.isStatic = false;
             object->entityBelow = hidingRoad;
         },
         object, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share their entities, so what an earlier one switched on is put back before
        // the next is set. The car's status and ground are left, as the cases that depend on them
        // set them again.
        road->flags.hiddenByCullZone = false;
        ped->m_bInVehicle = 0;
        c.set();
        EXPECT_EQ(CWorldRenderer::TestEntityVisibility(c.entity), c.visible);
    }
    ped->m_bInVehicle = 0;
    delete ped;
    delete object;
}

// ---- the lists' limits ------------------------------------------------------------------------------------

TEST_F(WorldRendererScan, TheNearUnseenListTakes149AndDropsThe150th)
{
    // The 150 buildings stand in ten rows of 15, x from 2 to 30 and y from 1 to 10, all behind the
    // eye at y = 25.
    AddSquareModel(1, {100.0f});
    // Behind the camera, in its own sector: out of view and within 65 in x and in y.
    for (int i = 0; i < 150; i++)
        PlaceBuilding(1, CVector(2.0f + float(i % 15) * 2.0f, 1.0f + float(i / 15), 2.0f));
    // Out of view but too far aside.
    CBuilding* aside = PlaceBuilding(1, CVector(kEye.x + 70.0f, kEye.y - 5.0f, 2.0f));
    CWorldRenderer::BuildRenderLists();
    EXPECT_EQ(CWorldRenderer::nearUnseenCount, CWorldRenderer::kNearUnseenLimit);
    // Confirms that nothing was in view, so the count above comes from near but unseen entities
    // alone.
    EXPECT_EQ(CWorldRenderer::visibleCount, 0);
    for (int32_t i = 0; i < CWorldRenderer::nearUnseenCount; i++)
        EXPECT_NE(CWorldRenderer::nearUnseenEntities[i], aside);
}

TEST_F(WorldRendererScan, AnEntityInTwoSectorsIsClassifiedOnce)
{
    // 30 units round x = 40: in columns 50 and 51.
    AddSquareModel(1, {500.0f}, true, 30.0f)->alpha = 0;
    CBuilding* wide = PlaceBuilding(1, CVector(40.0f, 100.0f, 2.0f));
    // Checks the setup itself. If the building stood in one column, the test would pass without
    // proving anything.
    ASSERT_EQ(wide->linkedSectors.x0 + 1, wide->linkedSectors.x1);
    CWorldRenderer::BuildRenderLists();
    EXPECT_EQ(ModelOf(wide)->alpha, 16);  // raised once
    EXPECT_EQ(DrawnSeeThrough(), std::vector<int>{1});

    // At full alpha the building goes to the visible list and not to the see-through one, so this
    // second pass checks that the other list takes it once as well.
    ModelOf(wide)->alpha = 255;
    CWorldRenderer::BuildRenderLists();
    EXPECT_EQ(CWorldRenderer::visibleCount, 1);
}

TEST_F(WorldRendererScan, TheVisibleListRefusesThe2001stAndTracesOnceALevel)
{
    // The buildings stand 40 to a row, x from 0 to 39 and from 60 ahead: 50 full rows and one more
    // building. Small bounds and a long draw distance keep all 2001 in view.
    AddSquareModel(1, {1000.0f}, true, 0.5f);
    for (int i = 0; i < 2001; i++)
        PlaceBuilding(1, CVector(kEye.x - 20.0f + float(i % 40), kEye.y + 60.0f + float(i / 40), 2.0f));
    test::TraceCapture traces;
    for (int frame = 0; frame < 3; frame++) {
        CWorldRenderer::BuildRenderLists();
        // The count stops at the capacity, and the entities that no longer fit leave the array's
        // end untouched.
        EXPECT_EQ(CWorldRenderer::visibleCount, CWorldRenderer::kVisibleCapacity);
    }
    EXPECT_EQ(traces.Traces().size(), 1u) << "the first full list is told, not every frame's";
    // The next level's first full list is told again.
    CWorldRenderer::Shutdown();
    CWorldRenderer::Init();
    traces.Clear();
    CWorldRenderer::BuildRenderLists();
    EXPECT_EQ(traces.Traces().size(), 1u);
}

// ---- big buildings --------------------------------------------------------------------------------------

CEntity* PlaceBigBuilding(int32_t model, const CVector& position, uint16_t level)
{
    auto* building = new CBuilding();
    building->matrix.SetTranslate(position.x, position.y, position.z);
    building->AssignModelOnly(model);
    // The flag and the level are set before AddEntity, which files the building by them. Setting
    // them afterwards would leave it in the wrong list.
    building->flags.isBigBuilding = true;
    building->level = level;
    CWorld::AddEntity(building);
    return building;
}

TEST_F(WorldRendererScan, BigBuildingsOfTheCurrentAndTheCommonLevelAreListedOnceEach)
{
    AddSquareModel(1, {1000.0f, 1000.0f, 100.0f});
    CEntity* ofLevel1 = PlaceBigBuilding(1, Ahead(400.0f), 1);
    CEntity* ofLevel2 = PlaceBigBuilding(1, Ahead(410.0f), 2);
    CEntity* common = PlaceBigBuilding(1, Ahead(420.0f), 0);
    // A big building that also stands in a sector's list.
    CEntity* alsoInSector = PlaceBigBuilding(1, Ahead(430.0f), 0);
    // Linked by hand, as adding a big building to the world puts it in its level's list and not in
    // the sectors'.
    alsoInSector->LinkToSectors();
    CEntity* culled = PlaceBigBuilding(1, Ahead(440.0f), 0);
    culled->flags.hiddenByCullZone = true;

    const auto timesListed = [](const CEntity* entity) {
        // Counts instead of stopping at the first match, so an entity listed twice is found out.
        int n = 0;
        for (int32_t i = 0; i < CWorldRenderer::visibleCount; i++)
            n += CWorldRenderer::visibleEntities[i] == entity;
        return n;
    };
    // Level 0 is the common one, so its buildings are expected in both rounds. The building of
    // level 2 is expected in neither.
    for (int32_t level : {1, 0}) {
        SCOPED_TRACE(level);
        CGameLevel::SetCurrentLevel(level);
        CWorldRenderer::BuildRenderLists();
        EXPECT_EQ(timesListed(ofLevel1), level == 1 ? 1 : 0);
        EXPECT_EQ(timesListed(ofLevel2), 0);
        EXPECT_EQ(timesListed(common), 1);
        EXPECT_EQ(timesListed(alsoInSector), 1);
        EXPECT_EQ(timesListed(culled), 0);
    }
    // The link was made by hand and is undone by hand. The current level is static and goes back
    // to 0 for the tests that follow.
    alsoInSector->UnlinkFromSectors();
    CGameLevel::SetCurrentLevel(0);
}

TEST_F(WorldRendererScan, ClassifyBigBuildingStandsInForItsHighDetailModelUntilThatOneShows)
{
    struct Case
    {
        const char* name;
        float distance;
        int related;  // 0 none, 1 loaded and shown, 2 loaded and still fading in, 3 not loaded
        uint16_t flags;
        // The answer is 1 when the far model is to be listed as visible, and 0 when it is not,
        // whether because the detailed one shows, the see-through list took it or it is too far.
        int32_t expected;
        bool keepsRenderObject;
    };
    const Case cases[] = {
        {"far: the far model", 500.0f, 1, 0, 1, true},
        {"near with the high-detail model shown", 100.0f, 1, 0, 0, true},
        {"near with the high-detail model fading in", 100.0f, 2, 0, 1, true},
        {"near with the high-detail model not loaded", 100.0f, 3, 0, 1, true},
        {"near without a high-detail model", 100.0f, 0, 0, 0, true},
        {"a draw-last far model goes to the see-through list", 500.0f, 1, CAtomicModelInfo::kDrawLast, 0, true},
        {"past the draw distance the render object goes", 1500.0f, 1, 0, 0, false},
        {"a no-fade model in the band loses it at once", 1010.0f, 1, CAtomicModelInfo::kNoFade, 0, false},
        {"a fading model in the band keeps it", 1010.0f, 1, 0, 0, true},
    };
    int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Of the distances tried, 100 is within the third draw distance of 300 and 500 is beyond
        // it. 1010 lies in the 20-unit fade band past 1000, and 1500 is past that.
        CAtomicModelInfo* far = AddSquareModel(id, {1000.0f, 1000.0f, 300.0f});
        far->flags = c.flags;
        if (c.related != 0) {
            CAtomicModelInfo* detailed = AddSquareModel(id + 1, {300.0f}, c.related != 3);
            // Being loaded is not enough for the detailed model to take over: at alpha 100 it is
            // still partly transparent, and the far model stays until it reaches 255.
            detailed->alpha = c.related == 2 ? 100 : 255;
            far->relatedModel = detailed;
        }
        CEntity* building = PlaceBigBuilding(id, Ahead(c.distance), 0);
        // Built beforehand, so that the check below can tell a render object that was dropped from
        // one that was never there.
        building->BuildRenderObject();
        CWorldRenderer::cameraPosition = TheCamera.GetPosition();
        EXPECT_EQ(CWorldRenderer::ClassifyBigBuilding(building), c.expected);
        EXPECT_EQ(building->renderObject != nullptr, c.keepsRenderObject);
        id += 2;
    }
}

TEST_F(WorldRendererScan, SortBigBuildingsFirstMovesThemToTheHeadsOfTheBuildingLists)
{
    AddSquareModel(1, {100.0f});
    CBuilding* a = PlaceBuilding(1, CVector(20.0f, 20.0f, 0.0f));
    auto* big1 = new CBuilding();
    big1->matrix.SetTranslate(21.0f, 20.0f, 0.0f);
    big1->AssignModelOnly(1);
    big1->flags.isBigBuilding = true;
    // Linked straight into the sectors, so this big building stands in the same list as the
    // ordinary ones and there is something to sort. big2 is treated likewise.
    big1->LinkToSectors();
    CBuilding* b = PlaceBuilding(1, CVector(22.0f, 20.0f, 0.0f));
    auto* big2 = new CBuilding();
    big2->matrix.SetTranslate(23.0f, 20.0f, 0.0f);
    big2->AssignModelOnly(1);
    big2->flags.isBigBuilding = true;
    big2->LinkToSectors();

    CWorldRenderer::SortBigBuildingsFirst();
    std::vector<CEntity*> order;
    for (CPtrNode* node = CWorld::GetSector(50, 50)->lists[SECTOR_LIST_BUILDINGS].first; node; node = node->next)
        order.push_back(node->entity);
    ASSERT_EQ(order.size(), 4u);
    // Which of the two big ones comes first is left open. The ordinary ones must keep their order:
    // b before a, as in a list that takes new entities at its head.
    EXPECT_TRUE(order[0]->flags.isBigBuilding && order[1]->flags.isBigBuilding);
    EXPECT_EQ(order[2], b);
    EXPECT_EQ(order[3], a);
    for (CBuilding* big : {big1, big2}) {
        // Taken out of the sector before it is deleted, because the list would otherwise keep a
        // pointer to freed memory.
        big->UnlinkFromSectors();
        delete big;
    }
}

// ---- requests ahead of the view ---------------------------------------------------------------------

TEST_F(WorldRendererScan, RequestModelsInViewAsksForWhatIsWithinReach)
{
    struct Case
    {
        const char* name;
        // With a draw distance of 100 the limit is 150, or 130 for a no-fade model, and the cases
        // lie 5 to either side of it. The last one is well within reach, so the cull zone is what
        // stops it.
        float distance;
        uint16_t flags;
        bool hidden;
        bool requested;
    };
    const Case cases[] = {
        {"within 50 past the draw distance", 145.0f, 0, false, true},
        {"beyond 50", 155.0f, 0, false, false},
        {"a no-fade model within 30", 125.0f, CAtomicModelInfo::kNoFade, false, true},
        {"a no-fade model beyond 30", 135.0f, CAtomicModelInfo::kNoFade, false, false},
        {"hidden by a cull zone", 20.0f, 0, true, false},
    };
    int32_t id = 100;
    for (const Case& c : cases) {
        AddSquareModel(id, {100.0f}, false)->flags = c.flags;
        // Each building is 3 units to the side of the last so that none share a spot. At most this
        // is 12 aside, which changes the distances too little to carry a case across its limit.
        PlaceBuilding(id, CVector(kEye.x + 3.0f * float(id - 100), kEye.y + c.distance, 2.0f))->flags.hiddenByCullZone =
            c.hidden;
        id++;
    }
    // A single call serves all the cases, so the models are placed first and checked afterwards,
    // in the same order of ids.
    CWorldRenderer::RequestModelsInView();
    id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsRequested(id), c.requested);
        id++;
    }
}

}  // namespace
