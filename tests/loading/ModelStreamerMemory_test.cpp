// The streamer's memory: the budget from the memory the system reported, least recently used
// entries going first, the forced removal around the camera, the ring of vehicle models, and the
// big buildings and island models of the city levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Stream.h"
#include "platform/os/Files.h"
#include "shell/ShellPlatform.h"
#include "support/ArchiveWriter.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

constexpr uint32_t kMiB = 1024 * 1024;
constexpr uint32_t kSector = 2048;
constexpr int32_t kFirstVehicle = 90;  // vehicle models 90..141
constexpr int32_t kFirstAtomic = 300;  // atomic models from 300 on

std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string ClumpBytes()
{
    return AsString(test::WriteClump(test::MakeFixtureClump(1, 1)));
}

std::string DictionaryBytes()
{
    return AsString(test::WriteTexDictionary({{"tex", "", 0x0500, 4, 4, 32, 1, 0}}));
}

// Vehicle models load in two steps; these steps accept any entry holding a clump.
bool AcceptBigClump(kit::Stream& stream, int32_t)
{
    return stream.FindChunk(kit::CHUNK_CLUMP);
}

class ModelStreamerMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        mTemp.MakeFolder("models");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path().c_str()));
        CFileAccess::Initialise();
        CModelStreamerLinks loaders = CModelStreamer::GetGameLoaders();
        loaders.startBigClump = &AcceptBigClump;
        loaders.finishBigClump = &AcceptBigClump;
        loaders.cancelBigClump = nullptr;
        CModelStreamer::SetLinks(loaders);
        // Every model of the fixture uses the city dictionary, kept for the game so that only
        // the models come and go.
        mArchive.Add("city.txd", DictionaryBytes());
        mArchive.Add("spare.txd", DictionaryBytes());
    }

    void TearDown() override
    {
        test::StopModelStreaming();
        ResetSystemProbe();  // the memory figures a test gave the streamer, as the program starts
    }

    // An atomic model with an archive entry of one sector.
    int32_t AddAtomicModel(const std::string& name)
    {
        const int32_t id = kFirstAtomic + mAtomics++;
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetName(name.c_str());
        model->SetTexDictionary("city");
        model->numAtomics = 1;
        mArchive.Add(name + ".dff", ClumpBytes());
        return id;
    }

    std::vector<int32_t> AddVehicleModels(int count)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; i++)
            ids.push_back(AddVehicleModel("car" + std::to_string(i)));
        return ids;
    }

    int32_t AddVehicleModel(const std::string& name)
    {
        const int32_t id = kFirstVehicle + mVehicles++;
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->SetName(name.c_str());
        model->SetTexDictionary("city");
        mArchive.Add(name + ".dff", ClumpBytes());
        return id;
    }

    // Writes the archive, opens it and starts streaming with `availableMemory` reported; the city
    // dictionary is loaded and kept.
    void Start(uint64_t availableMemory = 0)
    {
        gMemoryFigures.availablePhysical = availableMemory;
        ASSERT_TRUE(mArchive.Write(mTemp.Path("models/krv3.img"), mTemp.Path("models/krv3.dir")));
        ASSERT_TRUE(CdStream::StartReader(2));
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
        CModelStreamer::Init();
        Load({DictionaryId("city")}, STREAMFLAGS_GAME_KEEP);
    }

    // Requests the ids in order with the flags and flushes them, so the first is the oldest.
    static void Load(const std::vector<int32_t>& ids, int32_t flags = 0)
    {
        for (int32_t id : ids) {
            CModelStreamer::QueueModelLoad(id, flags);
            CModelStreamer::FlushModelRequests();
            ASSERT_TRUE(CModelStreamer::IsLoaded(id)) << id;
        }
    }

    static int32_t DictionaryId(const char* name)
    {
        return CModelStreamer::kFirstDictionaryId + CTexDictionaryStore::FindSlot(name);
    }

    // A building of the model at the point, in the world, with its render object.
    template <class T = CBuilding> static T* Place(int32_t model, const CVector& at, T* entity = new T())
    {
        entity->matrix.SetTranslate(at.x, at.y, at.z);
        entity->AssignModel(model);
        CWorld::AddEntity(entity);
        return entity;
    }

    static std::vector<int32_t> RingIds()
    {
        std::vector<int32_t> ids;
        for (int32_t id : CModelStreamer::carModelRing) {
            if (id != -1)
                ids.push_back(id);
        }
        return ids;
    }

    static CModelInfo* Model(int32_t id) { return CModelInfoStore::GetModelInfo(id); }

    test::WorldScope mWorld;
    test::TempFolder mTemp;
    test::TraceCapture mTraces;
    test::ArchiveWriter mArchive;
    int32_t mAtomics = 0;
    int32_t mVehicles = 0;
};

// ---- the budget ------------------------------------------------------------------------------------

TEST_F(ModelStreamerMemoryTest, TheBudgetIsHalfTheMemoryAbove10MiBAndTheCarLimitGrowsWithIt)
{
    struct Case
    {
        uint64_t available;
        uint32_t budget;
        int32_t carModelLimit;
        const char* trace;
    };
    const Case cases[] = {
        {0, 50 * kMiB, 12, "Memory allocated to Streaming is 50MB"},  // nothing reported
        {5 * kMiB, 50 * kMiB, 12, "Memory allocated to Streaming is 50MB"},
        {80 * kMiB, 50 * kMiB, 12, "Memory allocated to Streaming is 50MB"},
        {130 * kMiB, 60 * kMiB, 15, "Memory allocated to Streaming is 60MB"},
        {500 * kMiB, 245 * kMiB, 50, "Memory allocated to Streaming is 245MB"},  // 12 + 65, capped
        // Taken at 32 bits: (0xFFFFFFFF - 10 MiB) / 2.
        {8ull * 1024 * kMiB, 2142240767u, 50, "Memory allocated to Streaming is 2042MB"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        gMemoryFigures.availablePhysical = c.available;
        mTraces.Clear();
        CModelStreamer::Init();
        EXPECT_EQ(CModelStreamer::memoryBudget, c.budget);
        EXPECT_EQ(CModelStreamer::carModelLimit, c.carModelLimit);
        EXPECT_TRUE(mTraces.HasTrace(c.trace));
    }
}

// ---- least recently used -----------------------------------------------------------------------------

TEST_F(ModelStreamerMemoryTest, TheOldestUnusedEntryGoesAndAModelInUseIsNeverTaken)
{
    const int32_t used = AddAtomicModel("used");
    const int32_t older = AddAtomicModel("older");
    const int32_t newer = AddAtomicModel("newer");
    Start();
    const int32_t spare = DictionaryId("spare");
    Load({used, older});
    Load({spare}, STREAMFLAGS_KEEP_REQUEST);  // loaded without being kept, though nothing needs it
    Load({newer});
    Place(used, CVector(0, 0, 0));  // its only user

    ASSERT_TRUE(CModelStreamer::RemoveLeastRecentlyUsed());
    EXPECT_FALSE(CModelStreamer::IsLoaded(older));
    EXPECT_TRUE(CModelStreamer::IsLoaded(spare));
    ASSERT_TRUE(CModelStreamer::RemoveLeastRecentlyUsed());
    EXPECT_FALSE(CModelStreamer::IsLoaded(spare));  // an unused dictionary nothing waits for
    ASSERT_TRUE(CModelStreamer::RemoveLeastRecentlyUsed());
    EXPECT_FALSE(CModelStreamer::IsLoaded(newer));
    EXPECT_FALSE(CModelStreamer::RemoveLeastRecentlyUsed());
    EXPECT_TRUE(CModelStreamer::IsLoaded(used));
    EXPECT_TRUE(CModelStreamer::IsLoaded(DictionaryId("city")));  // kept
    EXPECT_EQ(CModelStreamer::memoryInUse, 2 * kSector);
}

TEST_F(ModelStreamerMemoryTest, WithMoreThanSevenRingModelsAndNothingElseTheOldestRingModelGoes)
{
    const std::vector<int32_t> cars = AddVehicleModels(8);
    Start();
    Load(cars);
    ASSERT_EQ(CModelStreamer::ringCount, 8);
    Model(cars[1])->AddRef();  // in use: passed over when its turn comes

    ASSERT_TRUE(CModelStreamer::RemoveLeastRecentlyUsed());
    EXPECT_FALSE(CModelStreamer::IsLoaded(cars[0]));
    EXPECT_EQ(CModelStreamer::ringCount, 7);
    EXPECT_FALSE(CModelStreamer::RemoveLeastRecentlyUsed());  // seven stay
    for (size_t i = 1; i < cars.size(); i++)
        EXPECT_TRUE(CModelStreamer::IsLoaded(cars[i])) << i;
    Model(cars[1])->Release();
}

TEST_F(ModelStreamerMemoryTest, MakingRoomTakesTheLeastRecentlyUsedUntilTheEntryFits)
{
    std::vector<int32_t> models;
    for (int i = 0; i < 4; i++)
        models.push_back(AddAtomicModel("m" + std::to_string(i)));
    Start();
    Load(models);
    ASSERT_EQ(CModelStreamer::memoryInUse, 5 * kSector);  // the city dictionary and four models

    // Room for two sectors under a budget of six: four may stay.
    CModelStreamer::memoryBudget = 6 * kSector;
    CModelStreamer::MakeRoomFor(2 * kSector);
    EXPECT_EQ(CModelStreamer::memoryInUse, 3 * kSector);
    EXPECT_FALSE(CModelStreamer::IsLoaded(models[0]));
    EXPECT_FALSE(CModelStreamer::IsLoaded(models[1]));
    EXPECT_TRUE(CModelStreamer::IsLoaded(models[2]));

    // An entry as large as the whole budget makes room down to nothing, rather than to a target
    // that wraps around and asks for nothing: the dictionary goes with the last model using it.
    CModelStreamer::MakeRoomFor(6 * kSector);
    EXPECT_EQ(CModelStreamer::memoryInUse, 0u);
    EXPECT_FALSE(CModelStreamer::IsLoaded(models[3]));
}

// ---- forced removal around the camera ------------------------------------------------------------

// Where the fixture's buildings stand: `along` sectors in the direction of view from the camera's
// sector, `across` sectors to its side.
struct Spot
{
    const char* name;
    int32_t along;
    int32_t across;
};

TEST_F(ModelStreamerMemoryTest, ForcedRemovalTakesWhatIsBehindFirstAndWhatIsInViewLast)
{
    const Spot spots[] = {
        {"nearAhead", 3, 0},    // in view, in the last pass
        {"farAhead", 8, 0},     // in view, farther, so before nearAhead
        {"beside", 2, 8},       // out of view, in the second pass
        {"justBehind", -1, 0},  // out of view and nearer than beside
        {"behind", -5, 0},      // in the first pass
        {"beyond", 15, 0},      // outside the band: stays
        {"aside", 2, 14},       // outside the band: stays
        {"exempt", -6, 0},      // exempt from streaming: stays
        {"drawn", -7, 0},       // being drawn: stays
    };
    std::vector<int32_t> ids;
    for (const Spot& spot : spots)
        ids.push_back(AddAtomicModel(spot.name));
    Start();

    struct View
    {
        const char* name;
        CVector forward;
    };
    const View views[] = {{"along +x", CVector(1, 0, 0)}, {"along -y", CVector(0, -1, 0)}};
    const CVector camera(20.0f, 20.0f, 5.0f);  // the middle of sector (50, 50)
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        Load(ids);
        Load({DictionaryId("spare")}, STREAMFLAGS_KEEP_REQUEST);  // an unused dictionary: the third pass
        TheCamera.matrix.SetIdentity();
        TheCamera.matrix.forward = view.forward;
        TheCamera.matrix.up = CVector(0, 0, 1);
        TheCamera.matrix.right = CrossProduct(view.forward, TheCamera.matrix.up);
        TheCamera.matrix.position = camera;
        TheCamera.CalculateViewFrustum();
        const CVector side = -TheCamera.matrix.right;
        std::vector<CBuilding*> buildings;
        for (size_t i = 0; i < std::size(spots); i++) {
            const CVector at =
                camera + view.forward * (40.0f * float(spots[i].along)) + side * (40.0f * float(spots[i].across));
            buildings.push_back(Place(ids[i], at));
        }
        buildings[7]->flags.streamingExempt = true;
        buildings[8]->flags.isBeingDrawn = true;
        ASSERT_TRUE(buildings[0]->InViewIfDrawn());
        ASSERT_TRUE(buildings[1]->InViewIfDrawn());
        ASSERT_FALSE(buildings[2]->InViewIfDrawn());

        // Each call is asked to get below what is in use now: one entry goes each time.
        std::vector<std::string> gone;
        for (int call = 0; call < 8; call++) {
            CModelStreamer::ForceRoom(CModelStreamer::memoryInUse);
            for (size_t i = 0; i < ids.size(); i++) {
                if (!CModelStreamer::IsLoaded(ids[i]) &&
                    std::find(gone.begin(), gone.end(), spots[i].name) == gone.end())
                    gone.push_back(spots[i].name);
            }
            if (!CModelStreamer::IsLoaded(DictionaryId("spare")) &&
                std::find(gone.begin(), gone.end(), "spare") == gone.end())
                gone.push_back("spare");
        }
        const std::vector<std::string> expected = {"behind", "justBehind", "beside", "spare", "farAhead", "nearAhead"};
        EXPECT_EQ(gone, expected);
        for (size_t i = 5; i < std::size(spots); i++)
            EXPECT_TRUE(CModelStreamer::IsLoaded(ids[i])) << spots[i].name;
        for (size_t i = 0; i < buildings.size(); i++)
            EXPECT_EQ(buildings[i]->renderObject == nullptr, i < 5) << spots[i].name;

        for (CBuilding* building : buildings) {
            CWorld::RemoveEntity(building);
            delete building;
        }
    }
}

TEST_F(ModelStreamerMemoryTest, ForcedRemovalStopsAsSoonAsItsTargetIsMet)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 4; i++)
        ids.push_back(AddAtomicModel("b" + std::to_string(i)));
    Start();
    Load(ids);
    TheCamera.matrix.SetIdentity();  // looking along +y from the origin
    TheCamera.CalculateViewFrustum();
    for (int i = 0; i < 4; i++)
        Place(ids[size_t(i)], CVector(0.0f, -200.0f - 40.0f * float(i), 0.0f));  // behind, farther each

    const uint32_t inUse = CModelStreamer::memoryInUse;
    CModelStreamer::ForceRoom(inUse - kSector);  // two have to go: the farthest two
    EXPECT_EQ(CModelStreamer::memoryInUse, inUse - 2 * kSector);
    EXPECT_FALSE(CModelStreamer::IsLoaded(ids[3]));
    EXPECT_FALSE(CModelStreamer::IsLoaded(ids[2]));
    EXPECT_TRUE(CModelStreamer::IsLoaded(ids[1]));
    CModelStreamer::ForceRoom(inUse);  // already below: nothing to do
    EXPECT_TRUE(CModelStreamer::IsLoaded(ids[1]));
}

// ---- the car-model ring --------------------------------------------------------------------------

TEST_F(ModelStreamerMemoryTest, TheRingHoldsEachLoadedVehicleModelOnceAndForgetsThoseThatLeave)
{
    const int32_t taxi = AddVehicleModel("taxi");
    const int32_t police = AddVehicleModel("police");
    const int32_t van = AddVehicleModel("van");
    Start();
    CModelStreamer::RequestStartupVehicleModels();
    EXPECT_EQ(CModelStreamer::GetLoadState(taxi), STREAMSTATE_REQUESTED);
    EXPECT_EQ(CModelStreamer::records[taxi].flags, STREAMFLAGS_GAME_KEEP);
    EXPECT_EQ(CModelStreamer::records[police].flags, STREAMFLAGS_GAME_KEEP);
    CModelStreamer::FlushModelRequests();
    Load({van});
    EXPECT_EQ(RingIds(), (std::vector<int32_t>{taxi, police, van}));  // in the order they loaded
    EXPECT_EQ(CModelStreamer::ringCount, 3);

    EXPECT_TRUE(CModelStreamer::AddToCarModelRing(van));  // already there: stays where it is
    EXPECT_EQ(CModelStreamer::ringCount, 3);
    EXPECT_EQ(RingIds().size(), 3u);

    CModelStreamer::UnloadModel(taxi);  // leaving by another way than the ring's own
    EXPECT_EQ(RingIds(), (std::vector<int32_t>{police, van}));
    EXPECT_EQ(CModelStreamer::ringCount, 2);
    EXPECT_EQ(CModelStreamer::FindFreeRingSlot(), 0);

    // The kept model is passed over by the oldest-first removal; the unused one goes.
    EXPECT_TRUE(CModelStreamer::RemoveOldestRingCarModel());
    EXPECT_FALSE(CModelStreamer::IsLoaded(van));
    EXPECT_FALSE(CModelStreamer::RemoveOldestRingCarModel());
    EXPECT_EQ(RingIds(), std::vector<int32_t>{police});
    EXPECT_EQ(CModelStreamer::ringCount, 1);
}

TEST_F(ModelStreamerMemoryTest, AtTheLimitAnUnusedRingModelMakesWayAndAFullRingInUseRefuses)
{
    const std::vector<int32_t> cars = AddVehicleModels(14);
    Start(80 * kMiB);
    ASSERT_EQ(CModelStreamer::carModelLimit, 12);
    const std::vector<int32_t> first(cars.begin(), cars.begin() + 12);
    Load(first);
    ASSERT_EQ(CModelStreamer::ringCount, 12);

    // At the limit with one model unused: it makes way, the count stays.
    for (size_t i = 0; i < first.size(); i++) {
        if (i != 4)
            Model(first[i])->AddRef();
    }
    Load({cars[12]});
    EXPECT_FALSE(CModelStreamer::IsLoaded(first[4]));
    EXPECT_EQ(CModelStreamer::ringCount, 12);
    EXPECT_EQ(CModelStreamer::carModelRing[4], cars[12]);

    // Everything in use: an empty place is taken beyond the limit.
    Model(cars[12])->AddRef();
    EXPECT_TRUE(CModelStreamer::AddToCarModelRing(cars[13]));
    EXPECT_EQ(CModelStreamer::ringCount, 13);
    CModelStreamer::RemoveFromCarModelRing(cars[13]);
    EXPECT_EQ(CModelStreamer::ringCount, 12);
    for (int32_t id : RingIds())
        Model(id)->Release();
}

TEST_F(ModelStreamerMemoryTest, AFullRingWhoseModelsAreAllInUseRefusesAnotherVehicleModel)
{
    const std::vector<int32_t> cars = AddVehicleModels(51);
    Start(500 * kMiB);
    ASSERT_EQ(CModelStreamer::carModelLimit, 50);
    const std::vector<int32_t> fifty(cars.begin(), cars.begin() + 50);
    Load(fifty);
    ASSERT_EQ(CModelStreamer::ringCount, 50);
    for (int32_t id : fifty)
        Model(id)->AddRef();

    EXPECT_FALSE(CModelStreamer::AddToCarModelRing(cars[50]));
    // Loading it ends the same way, kept or not: the conversion is refused and given up.
    CModelStreamer::QueueModelLoad(cars[50], STREAMFLAGS_GAME_KEEP);
    CModelStreamer::FlushModelRequests();
    EXPECT_FALSE(CModelStreamer::IsLoaded(cars[50]));
    EXPECT_TRUE(mTraces.HasTrace("car50 could not be loaded after 3 tries\n"));
    EXPECT_EQ(CModelStreamer::ringCount, 50);
    EXPECT_EQ(RingIds(), fifty);
    for (int32_t id : fifty)
        Model(id)->Release();
}

// ---- restart --------------------------------------------------------------------------------------

TEST_F(ModelStreamerMemoryTest, ARestartDropsTheUnusedGameKeptModelsAndTheUnusedRingModels)
{
    const int32_t car = AddVehicleModel("car");
    const int32_t kept = AddAtomicModel("kept");
    const int32_t keptInUse = AddAtomicModel("keptInUse");
    const int32_t missionKept = AddAtomicModel("missionKept");
    const int32_t plain = AddAtomicModel("plain");
    // A model below 200, kept for the game: the restart leaves it.
    CAtomicModelInfo* low = CModelInfoStore::AddAtomicModel(150);
    low->SetName("low");
    low->SetTexDictionary("city");
    low->numAtomics = 1;
    mArchive.Add("low.dff", ClumpBytes());
    Start();
    Load({car, plain});
    Load({kept, keptInUse, 150}, STREAMFLAGS_GAME_KEEP);
    Load({missionKept}, STREAMFLAGS_MISSION_KEEP);
    Place(keptInUse, CVector(0, 0, 0));

    CModelStreamer::RemoveGameKeptModels();
    EXPECT_FALSE(CModelStreamer::IsLoaded(car));
    EXPECT_EQ(CModelStreamer::ringCount, 0);
    EXPECT_FALSE(CModelStreamer::IsLoaded(kept));
    EXPECT_EQ(CModelStreamer::records[kept].flags, 0);
    EXPECT_TRUE(CModelStreamer::IsLoaded(keptInUse));
    EXPECT_EQ(CModelStreamer::records[keptInUse].flags, STREAMFLAGS_GAME_KEEP);
    EXPECT_TRUE(CModelStreamer::IsLoaded(150));
    EXPECT_TRUE(CModelStreamer::IsLoaded(missionKept));
    EXPECT_TRUE(CModelStreamer::IsLoaded(plain));
}

// ---- the levels' big buildings and island models -------------------------------------------------

class ModelStreamerLevelsTest : public ModelStreamerMemoryTest
{
protected:
    // The five island models, each with its building (a big building of the shared level), and
    // one big building for each city level.
    void BuildCity()
    {
        for (const char* name : kIslandNames)
            mIslands.push_back(AddAtomicModel(name));
        for (int32_t level = 1; level <= 3; level++)
            mBigModels.push_back(AddAtomicModel("big" + std::to_string(level)));
        Start();
        for (size_t i = 0; i < mIslands.size(); i++)
            mIslandBuildings.push_back(BigBuilding(mIslands[i], 0, float(i)));
        for (int32_t level = 1; level <= 3; level++)
            mBigBuildings.push_back(BigBuilding(mBigModels[size_t(level - 1)], level, 10.0f * float(level)));
        CModelStreamer::Init();  // finds the islands' buildings
        Load({DictionaryId("city")}, STREAMFLAGS_GAME_KEEP);
    }

    // A big building of the level with the model (not loaded yet: no render object).
    static CBuilding* BigBuilding(int32_t model, int32_t level, float x)
    {
        auto* building = new CBuilding();
        building->matrix.SetTranslate(x, 0.0f, 0.0f);
        building->AssignModelOnly(model);
        building->flags.isBigBuilding = true;
        building->level = static_cast<uint16_t>(level);
        CWorld::AddEntity(building);
        return building;
    }

    static constexpr const char* kIslandNames[] = {"IslandLODInd", "IslandLODcomIND", "IslandLODcomSUB",
                                                   "IslandLODsubIND", "IslandLODsubCOM"};
    std::vector<int32_t> mIslands;
    std::vector<int32_t> mBigModels;
    std::vector<CBuilding*> mIslandBuildings;
    std::vector<CBuilding*> mBigBuildings;
};

TEST_F(ModelStreamerLevelsTest, TheIslandModelsAndTheirFirstBuildingsAreFoundAtStart)
{
    BuildCity();
    for (size_t i = 0; i < mIslands.size(); i++) {
        SCOPED_TRACE(kIslandNames[i]);
        EXPECT_EQ(CModelStreamer::islandLodModels[i], mIslands[i]);
        EXPECT_EQ(CPools::GetBuildingPool()->GetSlot(CModelStreamer::islandLodBuildings[i]), mIslandBuildings[i]);
    }
}

TEST_F(ModelStreamerLevelsTest, EachLevelKeepsItsTwoIslandsAndTheOthersGo)
{
    struct Case
    {
        int32_t level;
        std::vector<const char*> kept;
    };
    const Case cases[] = {
        {1, {"IslandLODcomIND", "IslandLODsubIND"}},
        {2, {"IslandLODInd", "IslandLODsubCOM"}},
        {3, {"IslandLODInd", "IslandLODcomSUB"}},
        {0, {}},
        {7, {}},
    };
    BuildCity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Load(mIslands);
        for (CBuilding* building : mIslandBuildings) {
            if (!building->renderObject)
                building->BuildRenderObject();
        }
        CModelStreamer::RemoveUnneededIslandLods(c.level);
        for (size_t i = 0; i < mIslands.size(); i++) {
            const bool keep = std::find_if(c.kept.begin(), c.kept.end(), [&](const char* name) {
                                  return std::string(name) == kIslandNames[i];
                              }) != c.kept.end();
            EXPECT_EQ(CModelStreamer::IsLoaded(mIslands[i]), keep) << kIslandNames[i];
            EXPECT_EQ(mIslandBuildings[i]->renderObject != nullptr, keep) << kIslandNames[i];
        }
    }
}

TEST_F(ModelStreamerLevelsTest, AnIslandBeingDrawnStaysAndSaysSo)
{
    BuildCity();
    Load(mIslands);
    mIslandBuildings[1]->BuildRenderObject();
    mIslandBuildings[1]->flags.isBeingDrawn = true;
    CModelStreamer::RemoveUnneededIslandLods(2);
    EXPECT_TRUE(mTraces.HasTrace("Didn't delete island because it was being rendered"));
    EXPECT_TRUE(CModelStreamer::IsLoaded(mIslands[1]));
    EXPECT_NE(mIslandBuildings[1]->renderObject, nullptr);
    EXPECT_FALSE(CModelStreamer::IsLoaded(mIslands[2]));
    mIslandBuildings[1]->flags.isBeingDrawn = false;
    CModelStreamer::RemoveIslandLodBuilding(nullptr);  // nothing to do
}

TEST_F(ModelStreamerLevelsTest, OnceALevelsBigBuildingsAreLoadedTheOtherLevelsGo)
{
    BuildCity();
    Load({mBigModels[0], mBigModels[2]});
    mBigBuildings[0]->BuildRenderObject();
    mBigBuildings[2]->BuildRenderObject();
    mBigBuildings[2]->flags.isBeingDrawn = true;  // stays until it is drawn no more

    CModelStreamer::RequestLevelBigBuildings(2);
    EXPECT_FALSE(CModelStreamer::otherLevelsRemoved);
    const uint8_t keepAndHurry = STREAMFLAGS_GAME_KEEP | STREAMFLAGS_PRIORITY;
    for (int32_t id : {mBigModels[1], mIslands[0], mIslands[4]}) {
        EXPECT_EQ(CModelStreamer::GetLoadState(id), STREAMSTATE_REQUESTED) << id;
        EXPECT_EQ(CModelStreamer::records[id].flags, keepAndHurry) << id;
    }
    for (int32_t id : {mIslands[1], mIslands[2], mIslands[3]})
        EXPECT_EQ(CModelStreamer::GetLoadState(id), STREAMSTATE_NOT_LOADED) << id;

    // Not all loaded yet: nothing goes.
    EXPECT_FALSE(CModelStreamer::AreLevelBigBuildingsLoaded(2));
    CModelStreamer::RemoveOtherLevelsWhenLoaded(2);
    EXPECT_FALSE(CModelStreamer::otherLevelsRemoved);
    EXPECT_TRUE(CModelStreamer::IsLoaded(mBigModels[0]));

    CModelStreamer::FlushModelRequests();
    EXPECT_TRUE(CModelStreamer::AreLevelBigBuildingsLoaded(2));
    CModelStreamer::RemoveOtherLevelsWhenLoaded(2);
    EXPECT_TRUE(CModelStreamer::otherLevelsRemoved);
    EXPECT_FALSE(CModelStreamer::IsLoaded(mBigModels[0]));
    EXPECT_EQ(mBigBuildings[0]->renderObject, nullptr);
    EXPECT_TRUE(CModelStreamer::IsLoaded(mBigModels[1]));
    EXPECT_TRUE(CModelStreamer::IsLoaded(mBigModels[2]));  // its building is being drawn
    EXPECT_NE(mBigBuildings[2]->renderObject, nullptr);

    // Done once: a model of another level loaded again stays until the next request.
    Load({mBigModels[0]});
    CModelStreamer::RemoveOtherLevelsWhenLoaded(2);
    EXPECT_TRUE(CModelStreamer::IsLoaded(mBigModels[0]));
    mBigBuildings[2]->flags.isBeingDrawn = false;
}

TEST_F(ModelStreamerLevelsTest, ALevelsModelsGoFromEveryKindOfMapEntityThatIsNotBeingDrawn)
{
    const int32_t shared = AddAtomicModel("shared");  // used at two levels
    const int32_t own = AddAtomicModel("own");
    const int32_t other = AddAtomicModel("other");
    Start();
    Load({shared, own, other});
    struct Placed
    {
        const char* name;
        CEntity* entity;
        int32_t level;
        bool goes;
    };
    auto* mapObject = new CObject(own, false);
    auto* missionObject = new CObject(own, false);
    missionObject->creationKind = OBJECT_KIND_MISSION;
    auto* drawn = new CBuilding();
    drawn->flags.isBeingDrawn = true;
    std::vector<Placed> placed = {
        {"building", new CBuilding(), 1, true},     {"treadable", new CTreadable(), 1, true},
        {"map object", mapObject, 1, true},         {"mission object", missionObject, 1, false},
        {"dummy", new CDummy(), 1, true},           {"drawn", drawn, 1, false},
        {"other level", new CBuilding(), 2, false},
    };
    for (size_t i = 0; i < placed.size(); i++) {
        CEntity* entity = placed[i].entity;
        entity->level = static_cast<uint16_t>(placed[i].level);
        entity->matrix.SetTranslate(float(i) * 5.0f, 0.0f, 0.0f);
        entity->modelIndex = -1;
        entity->AssignModel(placed[i].name == std::string("other level") ? other : own);
        entity->flags.isStatic = true;
        CWorld::AddEntity(entity);
    }
    CBuilding* sharedAt1 = Place(shared, CVector(0, 50, 0));
    sharedAt1->level = 1;
    CBuilding* sharedAt2 = Place(shared, CVector(0, 60, 0));
    sharedAt2->level = 2;

    CModelStreamer::RemoveOtherLevelsModels(2);
    for (const Placed& p : placed)
        EXPECT_EQ(p.entity->renderObject == nullptr, p.goes) << p.name;
    EXPECT_TRUE(CModelStreamer::IsLoaded(own));  // still used by the mission object
    EXPECT_TRUE(CModelStreamer::IsLoaded(other));
    EXPECT_EQ(sharedAt1->renderObject, nullptr);
    EXPECT_TRUE(CModelStreamer::IsLoaded(shared));  // still used at level 2
    drawn->flags.isBeingDrawn = false;

    CModelStreamer::RemoveLevelModels(2);
    EXPECT_FALSE(CModelStreamer::IsLoaded(shared));
    EXPECT_FALSE(CModelStreamer::IsLoaded(other));
}

}  // namespace
