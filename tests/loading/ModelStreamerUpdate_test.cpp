// The streamer's per-frame update over a small world: the models asked for around a point, the
// render objects dropped behind a moving camera, the frame's one-frame requests, the subway, the
// scene load, the zone's ped-group and gang models and the police and traffic car models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Gangs.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "platform/os/Files.h"
#include "save/InputRecording.h"
#include "script/CutsceneDirector.h"
#include "script/MovieEditor.h"
#include "support/ArchiveWriter.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WaitFor.h"
#include "support/WorldScope.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

// AddModel counts ids up from here. The tests that scan ids 0 to 199 for kept models rely on the
// low ids they name themselves, so a start at 300 keeps the two ranges apart.
constexpr int32_t kFirstModel = 300;

// Builds the string from the whole byte range, so zero bytes inside a written model or dictionary
// do not cut the entry short.
std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The middle of sector (column, row).
CVector SectorMiddle(int32_t column, int32_t row)
{
    // Sectors are 40 units wide and column 50 begins at 0, so column 50 gives 0 + 20 = 20, column
    // 48 gives -80 + 20 = -60 and column 99 gives 1960 + 20 = 1980.
    return CVector(float(column - 50) * 40.0f + 20.0f, float(row - 50) * 40.0f + 20.0f, 0.0f);
}

// The sector (50, 50) and its middle, where the camera stands unless a test moves it.
const CVector kMiddle = SectorMiddle(50, 50);

// Sets up an empty world, a temporary folder and an archive still in memory. A test first
// describes its models with AddModel, then calls Start, which writes the archive and opens it, and
// after that places entities with Place. A model added after Start would have no entry in the file
// being read.
class ModelStreamerUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, while TearDown still runs.
        ASSERT_TRUE(mWorld.Started());
        mTemp.MakeFolder("models");
        // Start opens the archive by a relative name, so the current folder has to be the
        // temporary one that holds "models".
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path().c_str()));
        CFileAccess::Initialise();
        CModelStreamer::SetLinks(CModelStreamer::GetGameLoaders());
        CWellKnownModels::Init();
        CClock::Initialise(1000);  // 12:00
        // Every model made by AddModel names "city" as its texture dictionary, so the entry has to
        // be in the archive whatever the test adds.
        mArchive.Add("city.txd", AsString(test::WriteTexDictionary({{"tex", "", 0x0500, 4, 4, 32, 1, 0}})));
    }

    void TearDown() override
    {
        // The player slot is cleared while the ped still exists. The ped is then deleted before
        // the train, because a riding ped holds a pointer to it. In tests that made neither, both
        // deletes get null and do nothing.
        gPlayers[0].Clear();
        delete mPlayer;
        delete mTrain;
        test::StopModelStreaming();
        CWellKnownModels::Shutdown();
        // The rest is static state that outlives the fixture. Tests set pause flags, the cutscene
        // and editor switches, the level and the camera position directly, and whatever stayed set
        // would leak into the next test in the same process.
        CTimer::Initialise();
        CClock::Shutdown();
        CPopulation::Shutdown();
        CGangs::Shutdown();
        CTraffic::Shutdown();
        CInputRecording::Shutdown();
        CMovieEditor::Shutdown();
        CCutsceneDirector::Shutdown();
        CGameLevel::SetCurrentLevel(0);
        TheCamera.matrix.GetPosition() = CVector();
    }

    // An atomic model of the draw distance with an archive entry of one sector; a timed one
    // when the hours are given.
    int32_t AddModel(float drawDistance, int32_t hourOn = -1, int32_t hourOff = -1, const char* name = nullptr)
    {
        // Ids follow the order of the calls, and so do the archive entries added below. Models
        // added one after another are therefore neighbours in the archive, which matters to the
        // tests that count how many entries one read takes.
        const int32_t id = kFirstModel + mModels++;
        // A negative hourOn picks the plain kind, so midnight, hour 0, still makes a timed model.
        CAtomicModelInfo* model = hourOn < 0 ? CModelInfoStore::AddAtomicModel(id) : CModelInfoStore::AddTimedModel(id);
        if (hourOn >= 0) {
            // The cast holds because the same test on hourOn chose AddTimedModel above.
            static_cast<CTimedModelInfo*>(model)->hourOn = hourOn;
            static_cast<CTimedModelInfo*>(model)->hourOff = hourOff;
        }
        // The model name and the archive entry must agree, since the entry is the name plus
        // ".dff"; id 300 without a name gives "m300" and "m300.dff". The subway tests pass a name
        // so that the model can be matched to a well-known one.
        const std::string entry = name ? name : "m" + std::to_string(id);
        model->SetName(entry.c_str());
        model->SetTexDictionary("city");
        model->numAtomics = 1;
        model->SetDrawDistances(drawDistance, 0.0f, 0.0f);
        mArchive.Add(entry + ".dff", AsString(test::WriteClump(test::MakeFixtureClump(1, 1))));
        return id;
    }

    // Writes the archive, opens it, starts streaming and loads the city dictionary, kept, so that
    // only models come and go; the camera stands in the middle of sector (50, 50) and the kept
    // sector follows it there.
    void Start()
    {
        // An ASSERT in a helper leaves just the helper, and the calling test goes on. When Start
        // fails, the first failure reported is the one to read.
        ASSERT_TRUE(mArchive.Write(mTemp.Path("models/krv3.img"), mTemp.Path("models/krv3.dir")));
        ASSERT_TRUE(CdStream::StartReader(2));
        // The name differs from the path written above in its capitals and its backslash, so
        // opening it also depends on the file layer matching the two.
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
        CModelStreamer::Init();
        // Dictionaries share one id range with the models, so the slot number becomes a streaming
        // id by adding kFirstDictionaryId.
        Load(CModelStreamer::kFirstDictionaryId + CTexDictionaryStore::FindSlot("city"));
        TheCamera.matrix.GetPosition() = kMiddle;
        // Makes (50, 50) the current sector. A later move to (51, 50) is then a step of one
        // sector, which drops a band behind the camera, and not a jump across the map.
        CModelStreamer::UpdateSectorRenderObjects(kMiddle);
    }

    // Queues the id and serves the queue before returning. The keep flag stays on the record
    // afterwards, so a model loaded this way is not a request for one frame. The flush serves
    // whatever else was queued as well.
    static void Load(int32_t id)
    {
        CModelStreamer::QueueModelLoad(id, STREAMFLAGS_GAME_KEEP);
        CModelStreamer::FlushModelRequests();
        ASSERT_TRUE(CModelStreamer::IsLoaded(id)) << id;
    }

    // An entity of the model at the point, in the world; with a render object when the model is
    // loaded.
    template <class T = CBuilding> static T* Place(int32_t model, const CVector& at, T* entity = new T())
    {
        // The position and the model are set before AddEntity, because the sectors an entity is
        // listed in follow from where it stands and how far its model reaches.
        entity->matrix.SetTranslate(at.x, at.y, at.z);
        if (CModelStreamer::IsLoaded(model))
            entity->AssignModel(model);
        else
            entity->AssignModelOnly(model);
        // The entity is left in the world; no test deletes what it placed.
        CWorld::AddEntity(entity);
        return entity;
    }

    // Tells a request for one frame from the others: it is still queued and carries no flags. A
    // model that is being read, is in memory or was queued with a keep flag gives false.
    static bool RequestedForTheFrame(int32_t id)
    {
        return CModelStreamer::GetLoadState(id) == STREAMSTATE_REQUESTED && CModelStreamer::records[id].flags == 0;
    }

    static int32_t State(int32_t id) { return CModelStreamer::GetLoadState(id); }
    static int32_t Flags(int32_t id) { return CModelStreamer::records[id].flags; }

    // The player on foot at the point.
    CPlayerPed* Player(const CVector& at = CVector())
    {
        // The ped is made on the first call and registered as player 0. Later calls move the same
        // ped.
        if (!mPlayer) {
            mPlayer = new CPlayerPed();
            gPlayers[0].ped = mPlayer;
        }
        mPlayer->matrix.SetTranslate(at.x, at.y, at.z);
        return mPlayer;
    }

    // The player on a train at the point.
    void RideTrain(const CVector& at)
    {
        // Makes a new train, so a test calls this once and then moves the train through mTrain's
        // matrix. The ped is seated by setting both the vehicle pointer and the in-vehicle flag,
        // with no entering sequence.
        mTrain = new CTrain(kFirstModel, 4);
        mTrain->matrix.SetTranslate(at.x, at.y, at.z);
        Player(at);
        mPlayer->m_pVehicle = mTrain;
        mPlayer->m_bInVehicle = 1;
    }

    // Members are destroyed in reverse order, so the world, declared first, outlives the folder,
    // the traces and the archive. TearDown has already run by then.
    test::WorldScope mWorld;
    test::TempFolder mTemp;
    test::TraceCapture mTraces;
    // Collects the entries from SetUp and AddModel in memory; Start writes them out.
    test::ArchiveWriter mArchive;
    // The number of AddModel calls so far. The ids in use are kFirstModel up to kFirstModel +
    // mModels - 1.
    int32_t mModels = 0;
    // Owned by the fixture and also pointed to by gPlayers[0], which is why TearDown clears the
    // slot first.
    CPlayerPed* mPlayer = nullptr;
    CTrain* mTrain = nullptr;
};

// ---- the area around a point -------------------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, TheNearSectorsAreAskedForWholeAndTheRingByDrawDistanceInsideTheBox)
{
    // With the point at (20, 20) the box runs from -60 to 100 on both axes. (45, 45) is about 35
    // away and is taken despite a draw distance of 10. (78, 78) is about 82 away, past 80, so the
    // draw distance decides and 10 is too short. (-50, 90) is about 99 away: 120 reaches it, 90
    // does not. (105, 20) lies outside the box, where even 300 does not help.
    struct Case
    {
        const char* name;
        CVector at;
        float drawDistance;
        bool requested;
        // Filled in before Start. One model per case, so the state of the id tells which entity
        // was asked for.
        int32_t model = -1;
    };
    // The point is the middle of sector (50, 50): (20, 20); the box reaches 80 round it.
    Case cases[] = {
        {"own sector", {25, 15, 0}, 10, true},
        {"next sector east, far for its model", {75, 20, 0}, 10, true},
        {"next sector south", {20, -30, 0}, 10, true},
        {"diagonal sector within 80", {45, 45, 0}, 10, true},
        {"diagonal sector beyond 80", {78, 78, 0}, 10, false},
        {"diagonal sector within its draw distance", {77, -37, 0}, 300, true},
        {"two sectors east, within 80", {95, 20, 0}, 10, true},
        {"two sectors east, outside the box", {105, 20, 0}, 300, false},
        {"two sectors each way, within its draw distance", {-50, 90, 0}, 120, true},
        {"two sectors each way, beyond its draw distance", {-50, 90, 0}, 90, false},
        {"three sectors west, outside the box", {-95, 20, 0}, 300, false},
    };
    for (Case& c : cases)
        c.model = AddModel(c.drawDistance);
    Start();
    for (const Case& c : cases)
        Place(c.model, c.at);

    CModelStreamer::RequestSectorsAroundPoint(kMiddle);
    for (const Case& c : cases)
        EXPECT_EQ(RequestedForTheFrame(c.model), c.requested) << c.name;
    // Seven cases expect a request, so this also shows that nothing else was queued.
    EXPECT_EQ(CModelStreamer::requestedCount, 7);
}

// The entities share one spot, apart from the one in the ring, and differ in their model and in
// one property. Distance therefore cannot explain a missing request, and each id stands for one
// rule.
TEST_F(ModelStreamerUpdateTest, TheAreaRequestsPassOverWhatIsExemptHiddenTemporaryOrOutOfItsHours)
{
    const int32_t plain = AddModel(100);
    const int32_t exempt = AddModel(100);
    const int32_t hideable = AddModel(100);
    const int32_t culled = AddModel(100);
    const int32_t temporary = AddModel(100);
    const int32_t mapObject = AddModel(100);
    const int32_t dummy = AddModel(100);
    const int32_t night = AddModel(100, 20, 6);  // 20:00 to 06:00; the clock says 12:00
    const int32_t day = AddModel(100, 8, 20);
    const int32_t ringNight = AddModel(100, 20, 6);
    Start();
    Place(plain, kMiddle);
    Place(exempt, kMiddle)->flags.streamingExempt = true;
    Place(hideable, kMiddle)->flags.isHideableBuilding = true;
    Place(culled, kMiddle)->flags.hiddenByCullZone = true;
    auto* object = new CObject();
    object->creationKind = OBJECT_KIND_TEMPORARY;
    Place(temporary, kMiddle, object);
    object = new CObject();
    object->creationKind = OBJECT_KIND_MAP;
    Place(mapObject, kMiddle, object);
    Place(dummy, kMiddle, new CDummy());
    Place(night, kMiddle);
    Place(day, kMiddle);
    // Stands at (70, 70), in the diagonal sector and about 71 from the point, within its draw
    // distance of 100. It shows that the hours are checked in the ring as well as in the point's
    // own sector.
    Place(ringNight, kMiddle + CVector(50, 50, 0));

    CModelStreamer::RequestSectorsAroundPoint(kMiddle);
    for (int32_t id : {plain, mapObject, dummy, day})
        EXPECT_TRUE(RequestedForTheFrame(id)) << id;
    for (int32_t id : {exempt, hideable, culled, temporary, night, ringNight})
        EXPECT_EQ(State(id), STREAMSTATE_NOT_LOADED) << id;
}

TEST_F(ModelStreamerUpdateTest, AMissingModelInViewStopsTheAreaRequestsOnceMoreThanFiveWait)
{
    const int32_t near = AddModel(100);
    std::vector<int32_t> others;
    for (int i = 0; i < 6; i++)
        others.push_back(AddModel(100));
    Start();
    Place(near, kMiddle);
    // The limit lies between the two passes: with five requests waiting the area is still asked
    // for, with six it is not.
    for (int32_t waiting : {5, 6}) {
        SCOPED_TRACE(waiting);
        for (int i = 0; i < waiting; i++)
            CModelStreamer::QueueModelLoad(others[size_t(i)], STREAMFLAGS_KEEP_REQUEST);
        CModelStreamer::visibleModelMissing = true;
        CModelStreamer::RequestSectorsAroundPoint(kMiddle);
        EXPECT_EQ(RequestedForTheFrame(near), waiting == 5);
        // Without the missing model nothing holds them back.
        CModelStreamer::visibleModelMissing = false;
        // In the pass with five, the model is already queued and must simply stay so; in the pass
        // with six, this call is the one that queues it.
        CModelStreamer::RequestSectorsAroundPoint(kMiddle);
        EXPECT_TRUE(RequestedForTheFrame(near));
        // Unloading takes back queued requests too. Without it the second pass would start with
        // the first pass's requests still waiting.
        for (int32_t id = kFirstModel; id < kFirstModel + mModels; id++)
            CModelStreamer::UnloadModel(id);
    }
}

// ---- render objects behind the camera ----------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, OneSectorEastDropsTheRenderObjectsTwoToTenColumnsBehindInAWideningBand)
{
    const int32_t model = AddModel(100);
    Start();
    Load(model);
    struct Case
    {
        int32_t column, row;
        bool dropped;
    };
    // Counting d columns back from column 50, a sector is in the band when d is 2 to 10 and its
    // row is within d of row 50. Column 45 gives d = 5, so row 55 goes while rows 56 and 44 stay.
    // Column 39 gives d = 11 and is left alone although its row matches.
    const Case cases[] = {
        {50, 50, false}, {49, 50, false},  // the kept sector and the column next to it
        {48, 50, true},  {48, 52, true},  {48, 53, false}, {48, 47, false},  // two behind: rows 48..52
        {45, 55, true},  {45, 56, false}, {45, 44, false},                   // five behind: rows 45..55
        {40, 60, true},  {40, 40, true},  {39, 50, false},                   // ten behind, eleven
        {52, 50, false}, {60, 50, false},                                    // ahead
    };
    std::vector<CBuilding*> buildings;
    for (const Case& c : cases)
        buildings.push_back(Place(model, SectorMiddle(c.column, c.row)));
    // Exempt or being drawn in the band: kept.
    CBuilding* exempt = Place(model, SectorMiddle(47, 50));
    // Column 47 is three behind and row 50 is in the middle of the band, so without their flags
    // this building and the next would both be dropped.
    exempt->flags.streamingExempt = true;
    CBuilding* drawn = Place(model, SectorMiddle(47, 50));
    drawn->flags.isBeingDrawn = true;
    // Checked first, since a render object that was never made would look the same as one that was
    // dropped.
    for (CBuilding* building : buildings)
        ASSERT_NE(building->renderObject, nullptr);

    CModelStreamer::UpdateSectorRenderObjects(SectorMiddle(51, 50));
    EXPECT_EQ(CModelStreamer::currentSectorX, 51);
    EXPECT_EQ(CModelStreamer::currentSectorY, 50);
    for (size_t i = 0; i < buildings.size(); i++)
        EXPECT_EQ(buildings[i]->renderObject == nullptr, cases[i].dropped)
            << cases[i].column << ", " << cases[i].row;
    EXPECT_NE(exempt->renderObject, nullptr);
    EXPECT_NE(drawn->renderObject, nullptr);
    // Put back so that the clean-up after the test does not meet a building marked as being drawn.
    drawn->flags.isBeingDrawn = false;
}

TEST_F(ModelStreamerUpdateTest, AnOverlappingBuildingGoesOnlyWhenItsOwnSectorLiesMoreThanTwoAway)
{
    // Buildings 200 wide, so that they reach into the sectors two and three on either side.
    const int32_t wide = AddModel(100);
    auto* col = new CColModel();
    // The box reaches 100 to either side along x and just 2 along y, so a building spans several
    // columns but stays within one row when it stands in a sector's middle.
    col->boundingBox.Set(CVector(-100, -2, -2), CVector(100, 2, 2), 0, 0);
    col->boundingSphere.Set(100.0f, CVector(), 0, 0);
    CModelInfoStore::GetModelInfo(wide)->SetColModel(col, true);
    Start();
    Load(wide);
    // Own sector (50, 50), reaching back into the band's columns 47 and 48: kept.
    CBuilding* near = Place(wide, CVector(5, 20, 0));
    // Own sector (44, 57), just outside the band's rows in column 44, reaching into (43, 57) in
    // the band: it goes, lying six columns from the kept sector.
    CBuilding* far = Place(wide, SectorMiddle(44, 57));
    // Own sector (50, 46) reaching into (48, 46): the band there covers rows 48..52 only.
    CBuilding* outside = Place(wide, SectorMiddle(50, 46));

    CModelStreamer::UpdateSectorRenderObjects(SectorMiddle(51, 50));
    // From x = 5 the building spans -95 to 105, so the walk meets it in columns 47 and 48. It is
    // judged by the sector of its own position, and that one is too near for it to be dropped.
    EXPECT_NE(near->renderObject, nullptr);
    EXPECT_EQ(far->renderObject, nullptr);
    // From x = 20 the building reaches -80, the west edge of column 48. Even column 47, with rows
    // 47 to 53, would leave out row 46, so the walk does not come across it.
    EXPECT_NE(outside->renderObject, nullptr);
}

TEST_F(ModelStreamerUpdateTest, TheDistantSectorsAndAllSectorsLoseTheirRenderObjects)
{
    const int32_t model = AddModel(100);
    Start();
    Load(model);
    // One near axis is enough to be kept: this one is 20 rows away but three columns, and the next
    // is 20 columns away but three rows. A sector counts as distant when both differences are at
    // least four, as with (54, 46).
    CBuilding* nearX = Place(model, SectorMiddle(53, 70));  // three away in x, far in y
    CBuilding* nearY = Place(model, SectorMiddle(30, 47));
    CBuilding* distant = Place(model, SectorMiddle(54, 46));  // four away both ways
    // An object and a dummy join the buildings to show that the other kinds of entity in a sector
    // lose their render objects as well.
    auto* object = new CObject();
    object->creationKind = OBJECT_KIND_MAP;
    CObject* distantObject = Place(model, SectorMiddle(20, 80), object);
    CDummy* distantDummy = Place(model, SectorMiddle(80, 20), new CDummy());

    CModelStreamer::DeleteDistantSectorRenderObjects(kMiddle);
    EXPECT_NE(nearX->renderObject, nullptr);
    EXPECT_NE(nearY->renderObject, nullptr);
    EXPECT_EQ(distant->renderObject, nullptr);
    EXPECT_EQ(distantObject->renderObject, nullptr);
    EXPECT_EQ(distantDummy->renderObject, nullptr);

    // Takes no point, so the two that were spared for being near on one axis go now.
    CModelStreamer::DeleteAllSectorRenderObjects();
    EXPECT_EQ(nearX->renderObject, nullptr);
    EXPECT_EQ(nearY->renderObject, nullptr);
}

TEST_F(ModelStreamerUpdateTest, ACameraFarOutsideTheGridOrNotANumberAsksForNothingAndWalksBoundedly)
{
    const int32_t model = AddModel(100);
    // Stands in the corner sector with a draw distance of 1000. If that sector alone decided, this
    // model would be asked for once the camera counts as standing there.
    const int32_t unloaded = AddModel(1000);
    Start();
    Load(model);
    CBuilding* edge = Place(model, SectorMiddle(99, 99));
    Place(unloaded, SectorMiddle(99, 99));
    CBuilding* home = Place(model, kMiddle);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN gives no sector at all, so the walk has to leave the current sector and its render
    // objects as they were.
    TheCamera.matrix.GetPosition() = CVector(nan, nan, 0.0f);
    CModelStreamer::Update();
    EXPECT_EQ(CModelStreamer::currentSectorX, 50);
    EXPECT_EQ(CModelStreamer::currentSectorY, 50);
    EXPECT_NE(home->renderObject, nullptr);

    // Far beyond the grid the camera counts as standing in its corner sector for the walk, and
    // lies too far from that sector for the area requests.
    TheCamera.matrix.GetPosition() = CVector(1e7f, 1e7f, 0.0f);
    CModelStreamer::Update();
    EXPECT_EQ(CModelStreamer::currentSectorX, 99);
    EXPECT_EQ(CModelStreamer::currentSectorY, 99);
    EXPECT_EQ(home->renderObject, nullptr);
    EXPECT_NE(edge->renderObject, nullptr);
    EXPECT_EQ(State(unloaded), STREAMSTATE_NOT_LOADED);
    // Neither value fits an integer, and converting such a float has no defined result in C++. The
    // limits must be applied while the value is still a float: minus infinity ends in column 0 and
    // 1e30 in row 99.
    TheCamera.matrix.GetPosition() = CVector(-std::numeric_limits<float>::infinity(), 1e30f, 0.0f);
    CModelStreamer::Update();
    EXPECT_EQ(CModelStreamer::currentSectorX, 0);
    EXPECT_EQ(CModelStreamer::currentSectorY, 99);
    EXPECT_EQ(State(unloaded), STREAMSTATE_NOT_LOADED);
}

// ---- the frame -----------------------------------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, ARequestForTheFrameIsGoneAtItsEndUnlessItsReadStarted)
{
    // Eight is twice what one read can take, so some of these requests are still waiting when the
    // frame ends.
    std::vector<int32_t> models;
    for (int i = 0; i < 8; i++)
        models.push_back(AddModel(100));
    const int32_t kept = AddModel(100);
    Start();
    // Nothing stands in the world: only these requests are made.
    for (int32_t id : models)
        CModelStreamer::QueueModelLoad(id, 0);
    CModelStreamer::QueueModelLoad(kept, STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::Update();

    int reading = 0;
    for (int32_t id : models) {
        const int32_t state = State(id);
        // After one frame a plain request has either become a read or been dropped; none may still
        // be queued.
        EXPECT_TRUE(state == STREAMSTATE_READING || state == STREAMSTATE_NOT_LOADED) << id << ": " << state;
        reading += state == STREAMSTATE_READING;
    }
    // One channel's read takes up to four neighbouring entries.
    EXPECT_GE(reading, 1);
    EXPECT_LE(reading, 4);
    EXPECT_NE(State(kept), STREAMSTATE_NOT_LOADED);
    // The dropped requests must leave the count as well, so what remains is the kept request, if
    // its read has not started.
    EXPECT_EQ(CModelStreamer::requestedCount, State(kept) == STREAMSTATE_REQUESTED ? 1 : 0);

    // The reads that started end in memory.
    for (int frame = 0; frame < 10; frame++)
        CModelStreamer::Update();
    // Waits for what the ten frames left unfinished, so the next check does not depend on the
    // speed of the reader thread.
    CModelStreamer::FlushModelRequests();
    EXPECT_TRUE(CModelStreamer::IsLoaded(kept));
    int loaded = 0;
    for (int32_t id : models)
        loaded += CModelStreamer::IsLoaded(id);
    // A request dropped at the end of the frame does not come back: the models in memory are
    // exactly those whose reads had started.
    EXPECT_EQ(loaded, reading);
}

TEST_F(ModelStreamerUpdateTest, WhilePausedOrAfterAFailedReadTheFrameLeavesTheRequests)
{
    const int32_t model = AddModel(100);
    Start();
    // With no flags this request would not outlast a normal frame. Finding it still queued after
    // Update shows that the frame left the requests alone.
    CModelStreamer::QueueModelLoad(model, 0);
    CTimer::userPause = 1;
    CModelStreamer::Update();
    EXPECT_TRUE(RequestedForTheFrame(model));
    CTimer::userPause = 0;
    CTimer::discErrorPause = 1;
    CModelStreamer::Update();
    EXPECT_TRUE(RequestedForTheFrame(model));
    CTimer::discErrorPause = 0;
    CModelStreamer::Update();
    // Once nothing pauses the game the request is either being read or gone, and the check accepts
    // both.
    EXPECT_NE(State(model), STREAMSTATE_REQUESTED);
}

TEST_F(ModelStreamerUpdateTest, WithStreamingOffTheChannelsStillPumpAndNearRenderObjectsStay)
{
    const int32_t shown = AddModel(100);
    const int32_t around = AddModel(100);
    const int32_t kept = AddModel(100);
    Start();
    Load(shown);
    CBuilding* near = Place(shown, SectorMiddle(49, 50));
    // Two columns behind the sector being left, the first that the band covers, while the building
    // above stands one behind.
    CBuilding* behind = Place(shown, SectorMiddle(48, 50));
    Place(around, kMiddle);
    CModelStreamer::streamingOff = true;
    CModelStreamer::QueueModelLoad(kept, STREAMFLAGS_KEEP_REQUEST);

    // Moving a sector east keeps what stands next to the camera.
    TheCamera.matrix.GetPosition() = SectorMiddle(51, 50);
    // The reader thread reads in its own time: frames run until the read has come in.
    EXPECT_TRUE(test::WaitFor(
        [&] {
            // The step to sector 51 happens in the first of these frames; the later ones find the
            // camera in the same sector and just move the read along.
            CModelStreamer::Update();
            return CModelStreamer::IsLoaded(kept);
        },
        5000));
    // The building stands 40 units from the camera, well inside the area, so the switch is the
    // reason it was not asked for. The same frame with streaming on, below, does ask for it.
    EXPECT_EQ(State(around), STREAMSTATE_NOT_LOADED);
    EXPECT_NE(near->renderObject, nullptr);
    EXPECT_EQ(behind->renderObject, nullptr);
    EXPECT_EQ(CModelStreamer::currentSectorX, 51);
    // Nor the zone's models: ped model 7 is asked for only while streaming is on.
    EXPECT_EQ(State(7), STREAMSTATE_NOT_LOADED);

    CModelStreamer::streamingOff = false;
    CModelStreamer::Update();
    EXPECT_NE(State(around), STREAMSTATE_NOT_LOADED);
    EXPECT_NE(Flags(7) & STREAMFLAGS_GAME_KEEP, 0);
}

// ---- the subway ----------------------------------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, ATrainBelowGroundAsksForTheSubwayForTheFrameInsteadOfTheArea)
{
    std::vector<int32_t> tunnels;
    // The models carry the well-known names, so that MatchName can tie their ids to the tunnel
    // slots after Start.
    for (int model = WKM_SBWY_TUNL_START; model <= WKM_INDY_TUNL_START; model++)
        tunnels.push_back(AddModel(100, -1, -1, CWellKnownModels::names[model]));
    const int32_t around = AddModel(100);
    Start();
    for (int32_t id : tunnels)
        CWellKnownModels::MatchName(CModelInfoStore::GetModelInfo(id)->GetName(), id);
    Place(around, kMiddle);

    RideTrain(kMiddle + CVector(0, 0, 5));
    CModelStreamer::Update();
    EXPECT_NE(State(around), STREAMSTATE_NOT_LOADED);  // above ground: the area
    // Cleared so that finding the model not loaded later means it was not asked for again.
    CModelStreamer::UnloadModel(around);

    mTrain->matrix.SetTranslate(kMiddle.x, kMiddle.y, -10.0f);
    // Called on its own first, because a whole Update would start reads and drop the rest before
    // the flags could be seen.
    CModelStreamer::RequestSubwayModels();
    for (int32_t id : tunnels) {
        EXPECT_EQ(State(id), STREAMSTATE_REQUESTED) << id;
        // The no-fade flag does not keep a request: after the full frame below the request count
        // is 0.
        EXPECT_EQ(Flags(id), STREAMFLAGS_NO_FADE) << id;
    }
    for (int32_t id : tunnels)
        CModelStreamer::UnloadModel(id);

    // The camera still stands where the building is, so the area requests would have queued it.
    // The train below ground is what replaces them.
    CModelStreamer::Update();
    EXPECT_EQ(State(around), STREAMSTATE_NOT_LOADED);
    int reading = 0;
    for (int32_t id : tunnels) {
        EXPECT_TRUE(State(id) == STREAMSTATE_READING || State(id) == STREAMSTATE_NOT_LOADED) << id;
        reading += State(id) == STREAMSTATE_READING;
    }
    EXPECT_GE(reading, 1);
    EXPECT_LE(reading, 4);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
}

TEST_F(ModelStreamerUpdateTest, TheStationModelsFollowTheZoneLevelAndInLevelTwoTheTrainsY)
{
    // Indexed by well-known model, with -1 where the test made none. The tunnel models stay at -1
    // here, so they cannot turn up among the stations found below.
    std::vector<int32_t> ids(WKM_COUNT, -1);
    for (eWellKnownModel model : {WKM_INDSUBWAY03, WKM_COMERSIDE_SUBWAY, WKM_SUBPLATFORM, WKM_SUBPLATFORM_N,
                                  WKM_OTHERSIDE_SUBWAY, WKM_SUBPLATFORM_SUB})
        ids[model] = AddModel(100, -1, -1, CWellKnownModels::names[model]);
    Start();
    for (int32_t model = 0; model < WKM_COUNT; model++) {
        if (ids[size_t(model)] >= 0)
            CWellKnownModels::MatchName(CWellKnownModels::names[model], ids[size_t(model)]);
    }
    RideTrain(CVector(0, 0, -10));
    struct Case
    {
        int32_t level;
        float trainY;
        std::vector<eWellKnownModel> stations;
    };
    // In level 2 the border is strict: y = -701 asks for the first pair, while y = -700 already
    // belongs to the other platform. Level 0 has no station.
    const Case cases[] = {
        {0, 0, {}},
        {1, 0, {WKM_INDSUBWAY03}},
        {2, -701, {WKM_COMERSIDE_SUBWAY, WKM_SUBPLATFORM}},
        {2, -700, {WKM_SUBPLATFORM_N}},
        {3, 0, {WKM_OTHERSIDE_SUBWAY, WKM_SUBPLATFORM_SUB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SCOPED_TRACE(c.trainY);
        CZoneSet::sCurrentLevel = c.level;
        mTrain->matrix.SetTranslate(0, c.trainY, -10);
        CModelStreamer::RequestSubwayModels();
        std::vector<eWellKnownModel> requested;
        // Walks the models in enum order, so each case has to list its stations in that order for
        // the vectors to compare equal. The unload after each look gives the next case a fresh
        // start.
        for (int32_t model = 0; model < WKM_COUNT; model++) {
            const int32_t id = ids[size_t(model)];
            if (id >= 0 && State(id) == STREAMSTATE_REQUESTED)
                requested.push_back(eWellKnownModel(model));
            CModelStreamer::UnloadModel(id);
        }
        EXPECT_EQ(requested, c.stations);
    }
    // The level was written directly into the zone set, so it is initialised again for the tests
    // that follow.
    CZoneSet::Init();
}

// ---- the scene load ------------------------------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, TheSceneLoadReturnsWithEveryModelAroundThePointInMemory)
{
    std::vector<int32_t> around;
    // Twelve models are more than one read of up to four entries can bring in, so the load has to
    // keep going over several reads before it returns.
    for (int i = 0; i < 12; i++)
        around.push_back(AddModel(100));
    const int32_t far = AddModel(100);
    const int32_t forTheFrame = AddModel(100);
    const int32_t kept = AddModel(100);
    Start();
    Load(kept);
    // Lays the models out in a grid of four by three: x offsets -30, -10, 10 and 30, y offsets
    // -20, 0 and 20. The farthest is about 36 from the point, inside the distance where the draw
    // distance does not matter.
    for (size_t i = 0; i < around.size(); i++)
        Place(around[i], kMiddle + CVector(float(i % 4) * 20.0f - 30.0f, float(i / 4) * 20.0f - 20.0f, 0));
    Place(far, SectorMiddle(60, 60));
    CBuilding* shown = Place(kept, SectorMiddle(10, 10));
    // A request for the frame from before the scene load. It belongs to no entity around the point
    // and must be dropped, not loaded along with the rest.
    CModelStreamer::QueueModelLoad(forTheFrame, 0);
    CModelStreamer::visibleModelMissing = true;
    mTraces.Clear();

    CModelStreamer::PreloadAroundPoint(kMiddle);
    for (int32_t id : around)
        EXPECT_TRUE(CModelStreamer::IsLoaded(id)) << id;
    EXPECT_EQ(State(far), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(State(forTheFrame), STREAMSTATE_NOT_LOADED);
    // Left set, the flag would go on holding back requests after the scene has been loaded.
    EXPECT_FALSE(CModelStreamer::visibleModelMissing);
    EXPECT_EQ(shown->renderObject, nullptr);  // every sector started afresh
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    EXPECT_TRUE(mTraces.HasTrace("Start load scene\n"));
    EXPECT_TRUE(mTraces.HasTrace("End load scene\n"));
}

TEST_F(ModelStreamerUpdateTest, TheStartupPedModelsAreKeptForTheGame)
{
    Start();
    CModelStreamer::RequestStartupPedModels();
    for (int32_t id : {1, 7, 8})
        EXPECT_EQ(Flags(id), STREAMFLAGS_GAME_KEEP) << id;
    EXPECT_EQ(State(2), STREAMSTATE_NOT_LOADED);
}

// ---- the zone's models ---------------------------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, TheZonesPedGroupAndGangsBringTheirModelsAndLetThemGo)
{
    Start();
    // The -1 ends the list: 40 and 41 are asked for, and the 99s behind it must not appear among
    // the kept models.
    CPopulation::pedGroups[3] = {40, 41, -1, 99, 99, 99, 99, 99};
    CPopulation::pedGroups[4] = {42, 43, 44, 45, 46, 47, 48, 49};
    CModelInfoStore::AddVehicleModel(150);  // a gang's car model is a vehicle's
    CGangs::gangs[2].vehicleModel = 150;
    // Gang 8 has no car model. Its car share still sets its bit in the mask and brings its peds,
    // but adds no vehicle.
    CGangs::gangs[8].vehicleModel = -1;
    CZoneDensity& zone = CZoneSet::sDensities[0];  // where no zone applies

    struct Step
    {
        const char* name;
        int32_t group;
        std::vector<int32_t> gangPeds;  // gangs with ped density
        std::vector<int32_t> gangCars;  // gangs with a car share
        std::vector<int32_t> kept;      // models kept for the game afterwards (7 always)
        // Bit n stands for gang n, so 0x104 is gangs 2 and 8. Gang n's two peds are models 10 + 2n
        // and 11 + 2n: 14 and 15 for gang 2, 26 and 27 for gang 8.
        uint16_t pedsMask, carsMask;
    };
    const Step steps[] = {
        {"group 3", 3, {}, {}, {40, 41}, 0, 0},
        {"group 4", 4, {}, {}, {42, 43, 44, 45, 46, 47, 48, 49}, 0, 0},
        {"gang 0's peds", 4, {0}, {}, {42, 43, 44, 45, 46, 47, 48, 49, 10, 11}, 0x001, 0},
        {"gang 2's cars bring its peds", 3, {0}, {2}, {40, 41, 10, 11, 14, 15, 150}, 0x005, 0x004},
        {"gang 0 gone, gang 8's cars", 3, {}, {2, 8}, {40, 41, 14, 15, 150, 26, 27}, 0x104, 0x104},
        {"a group beyond the table", 77, {}, {}, {}, 0, 0},
    };
    // The steps build on one another: the models are not released in between, so each step also
    // checks that what the previous one kept and this one does not need is let go.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        zone.SetDefaults();
        // Value 28 holds the ped group, values 19 onwards the ped density of each gang, and values
        // 8 to 16 the car shares.
        zone.values[28] = uint16_t(step.group);
        for (int32_t gang : step.gangPeds)
            zone.values[19 + gang] = 100;
        // Cumulative shares: a gang's step up from the share before it gives it cars.
        for (int32_t gang : step.gangCars) {
            // Raising the later shares as well keeps the other gangs' steps unchanged. For gang 2,
            // values 10 to 16 grow by 20, so just the step from value 9 to value 10 widens.
            // Raising value 10 alone would change gang 3's step too.
            for (int32_t k = 8 + gang; k <= 16; k++)
                zone.values[k] = uint16_t(zone.values[k] + 20);
        }
        CModelStreamer::StreamZoneModels(CVector());
        std::vector<int32_t> kept;
        for (int32_t id = 0; id < 200; id++) {
            if (id != 7 && (Flags(id) & STREAMFLAGS_GAME_KEEP))
                kept.push_back(id);
        }
        std::vector<int32_t> expected = step.kept;
        // The scan finds ids in rising order, while the steps list them by group and gang.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(Flags(7) & STREAMFLAGS_GAME_KEEP, STREAMFLAGS_GAME_KEEP);
        EXPECT_EQ(CModelStreamer::gangPedsRequested, step.pedsMask);
        EXPECT_EQ(CModelStreamer::gangCarsPresent, step.carsMask);
        // Group 77 is past the end of the table, so the current group becomes -1 and the previous
        // group's peds are released.
        EXPECT_EQ(CModelStreamer::currentPedGroup, step.group < CPopulation::kNumPedGroups ? step.group : -1);
    }

    // The scene editor lets go of them all.
    zone.SetDefaults();
    zone.values[28] = 4;
    zone.values[19 + 1] = 100;
    zone.values[8 + 2] = uint16_t(zone.values[8 + 2] + 20);
    CModelStreamer::StreamZoneModels(CVector());
    CModelStreamer::ReleaseGangAndGroupModels();
    for (int32_t id = 0; id < 200; id++) {
        if (id != 7) {
            EXPECT_EQ(Flags(id) & STREAMFLAGS_GAME_KEEP, 0) << id;
        }
    }
    EXPECT_EQ(CModelStreamer::currentPedGroup, -1);
    EXPECT_EQ(CModelStreamer::gangPedsRequested, 0);
    EXPECT_EQ(CModelStreamer::gangCarsPresent, 0);
}

// ---- police and traffic models -------------------------------------------------------------------

TEST_F(ModelStreamerUpdateTest, TheWantedLevelKeepsItsUnitsModelsAndLetsThemGoAfterwards)
{
    Start();
    CPlayerPed* player = Player();
    struct Case
    {
        int32_t level;
        uint8_t flags;
        std::vector<int32_t> kept;
    };
    // The units do not add up with the level: level 5 keeps 3 and 107 but not level 4's 2 and 117.
    // Model 125 comes with level 3 and above, unless the police are told to ignore the player. The
    // force flags bring their units at level 1 too, without 125.
    const Case cases[] = {
        {0, 0, {}},
        {3, 0, {125}},
        {4, 0, {2, 117, 125}},
        {5, 0, {3, 107, 125}},
        {6, 0, {4, 122, 123, 125}},
        {6, CWantedLevel::kPoliceIgnoreByScript, {4, 122, 123}},  // no helicopters
        {1, CWantedLevel::kForceLevel4Units | CWantedLevel::kForceLevel6Units, {2, 4, 117, 122, 123}},
        {2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        player->m_Wanted.level = c.level;
        player->m_Wanted.flags = c.flags;
        // Keeps the traffic pick, which shares this call, from coming due, so that the kept models
        // come from the wanted level alone.
        CModelStreamer::trafficModelCountdown = 1000;
        CModelStreamer::StreamVehicleModels();
        std::vector<int32_t> kept;
        for (int32_t id = 0; id < 200; id++) {
            if (Flags(id) & STREAMFLAGS_GAME_KEEP)
                kept.push_back(id);
        }
        EXPECT_EQ(kept, c.kept);
    }

    // A unit's ped stays while one of its vehicles is still in memory.
    player->m_Wanted.level = 6;
    CModelStreamer::StreamVehicleModels();
    CModelStreamer::FlushModelRequests();  // no entries: served at once
    player->m_Wanted.level = 0;
    CModelStreamer::StreamVehicleModels();
    // The vehicles lose their keep flag but are still in memory, so model 4 must stay for whoever
    // drives them.
    EXPECT_EQ(Flags(4) & STREAMFLAGS_GAME_KEEP, STREAMFLAGS_GAME_KEEP);

    // Nothing changes while the pad input is recorded.
    player->m_Wanted.level = 4;
    CInputRecording::Mode = 1;
    CModelStreamer::StreamVehicleModels();
    // Level 4 would keep 117, as the table above shows, so the recording is what prevents it.
    EXPECT_EQ(Flags(117), 0);
}

TEST_F(ModelStreamerUpdateTest, ATrafficModelNotInMemoryIsAskedForEvery500FramesThroughTheClasses)
{
    for (int32_t id : {90, 91, 92, 93}) {
        CVehicleModelInfo* car = CModelInfoStore::AddVehicleModel(id);
        // The level field is a mask with bit 0 for level 1, so 0x2 leaves model 92 out while the
        // current level is 1.
        car->level = id == 92 ? 0x2 : 0x1;  // 92 belongs to level 2 only
    }
    Start();
    CTraffic::AddModelToClass(90, 0);
    CTraffic::AddModelToClass(91, 2);
    CTraffic::AddModelToClass(92, 3);
    CTraffic::AddModelToClass(93, 3);
    CGameLevel::SetCurrentLevel(1);
    CModelStreamer::QueueModelLoad(90, STREAMFLAGS_GAME_KEEP);
    CModelStreamer::FlushModelRequests();  // no entry: in memory at once
    ASSERT_TRUE(CModelStreamer::IsLoaded(90));

    // The countdown starts at 0: the first frame counts it down, the second picks.
    CModelStreamer::StreamVehicleModels();
    EXPECT_EQ(CModelStreamer::trafficModelCountdown, -1);
    CModelStreamer::StreamVehicleModels();
    // Class 0's model is in memory, class 1 has none: class 2's is taken.
    EXPECT_EQ(Flags(91), STREAMFLAGS_KEEP_REQUEST);
    // A pick starts the countdown again and leaves the cursor on the class after the one taken, so
    // the next search goes on from there.
    EXPECT_EQ(CModelStreamer::trafficModelCountdown, 500);
    EXPECT_EQ(CModelStreamer::carClassCursor, 3);

    // The countdown goes from 500 to -1 in 501 calls, none of which picks. The call after them
    // does.
    for (int frame = 0; frame < 501; frame++)
        CModelStreamer::StreamVehicleModels();
    EXPECT_EQ(CModelStreamer::trafficModelCountdown, -1);
    EXPECT_EQ(Flags(93), 0);
    CModelStreamer::StreamVehicleModels();
    // Class 3 offers 92 (another level's) or 93, in turn: only 93 is taken.
    EXPECT_EQ(Flags(92), 0);
    EXPECT_EQ(Flags(93), STREAMFLAGS_KEEP_REQUEST);

    // A full ring of car models asks for no more.
    CModelStreamer::UnloadModel(93);
    // At -1 the next call is due to pick, so the full ring is what holds it back.
    CModelStreamer::trafficModelCountdown = -1;
    CModelStreamer::ringCount = CModelStreamer::carModelLimit + 1;
    CModelStreamer::StreamVehicleModels();
    EXPECT_EQ(State(93), STREAMSTATE_NOT_LOADED);
    // The count was forced with no cars behind it, so it is put back before the streamer is shut
    // down.
    CModelStreamer::ringCount = 0;
}

TEST_F(ModelStreamerUpdateTest, TheZoneAndVehicleModelsWaitWhileACutsceneOrTheEditorRunsOrRequestsPileUp)
{
    std::vector<int32_t> waiting;
    for (int i = 0; i < 5; i++)
        waiting.push_back(AddModel(100));
    Start();
    struct Case
    {
        const char* name;
        bool cutscene, editor, missing;
        int waiting;
        bool asked;
    };
    // The limit here is lower than for the area requests: five waiting already hold these models
    // back. A model missing in view does so with nothing waiting, whereas the area requests stop
    // for it just when more than five wait.
    const Case cases[] = {
        {"nothing holds them", false, false, false, 0, true},
        {"four waiting", false, false, false, 4, true},
        {"five waiting", false, false, false, 5, false},
        {"a cutscene", true, false, false, 0, false},
        {"the editor", false, true, false, 0, false},
        {"a model missing in view", false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the flag left by the case before, so that finding it set afterwards is the
        // work of this Update.
        CModelStreamer::ReleaseModelKeep(7);
        for (int i = 0; i < c.waiting; i++)
            CModelStreamer::QueueModelLoad(waiting[size_t(i)], STREAMFLAGS_KEEP_REQUEST);
        CCutsceneDirector::running = c.cutscene ? 1 : 0;
        CMovieEditor::active = c.editor;
        CModelStreamer::visibleModelMissing = c.missing;
        CModelStreamer::Update();
        EXPECT_EQ((Flags(7) & STREAMFLAGS_GAME_KEEP) != 0, c.asked);
        for (int32_t id : waiting)
            CModelStreamer::UnloadModel(id);
        // The Update may have started reads. Unloading first takes back what is still queued, then
        // the running reads are finished, and the second unload drops what they brought in, so the
        // next case starts with none waiting.
        CModelStreamer::FinishChannelReads();
        for (int32_t id : waiting)
            CModelStreamer::UnloadModel(id);
    }
}

}  // namespace
