// The switch of the city level as the player moves between the islands: the candidate level from
// the map zone or the thresholds between the islands, what holds the switch back (below ground,
// riding a train with closed doors, the map around the player still of the old level, a boat),
// the order of the switch's steps, the level of sector lists, and the switch after a saved game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameLevel.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/LoadingScreen.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/CutsceneDirector.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Train.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

// What the switch asked of the rest of the game, in order.
std::vector<std::string> gCalls;

// Both recorders append to this one log, so entries from the collision links and the loading
// screen links can be compared as a single sequence. A test that checks more than one frame has to
// clear the log between frames.
void Note(const std::string& call)
{
    gCalls.push_back(call);
}

// Each link that acts leaves an entry with its arguments. The two cutscene questions answer from
// the director's flags and leave none, so how often the switch asks them does not change the
// expected lists.
CCollisionTestsLinks Recorder()
{
    CCollisionTestsLinks calls;
    calls.isCutsceneLoaded = [] { return CCutsceneDirector::loaded != 0; };
    calls.isCutsceneRunning = [] { return CCutsceneDirector::running != 0; };
    calls.syncPreviousTime = [] { Note("sync time"); };
    calls.setEffectsFadeVolume = [](uint8_t volume) { Note("effects volume " + std::to_string(volume)); };
    calls.stopPadZeroShake = [] { Note("stop shake"); };
    calls.runAudioFrame = [] { Note("audio frame"); };
    calls.selectLevelTransition = [](int32_t from, int32_t to, int32_t kind) {
        Note("transition " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(kind));
    };
    calls.removeUnneededIslandLods = [](int32_t level) { Note("islands " + std::to_string(level)); };
    calls.removeLevelBigBuildings = [](int32_t level) { Note("big buildings " + std::to_string(level)); };
    calls.freeOtherLevelsCollision = [](int32_t level) { Note("free collision " + std::to_string(level)); };
    calls.prepareForBulkLoad = [] { Note("bulk load"); };
    calls.loadLevelCollision = [](int32_t level) { Note("read collision " + std::to_string(level)); };
    // Reads the collision level at the moment of the call instead of an argument. The expected
    // entry therefore also proves that the level has already changed when the replay buffer is
    // emptied.
    calls.emptyReplayBuffer = [] {
        Note("empty replay at collision level " + std::to_string(CCollisionTests::collisionLevel));
    };
    calls.removeOtherLevelsBigBuildings = [](int32_t level) { Note("other big buildings " + std::to_string(level)); };
    calls.removeOtherLevelsModels = [](int32_t level) { Note("other models " + std::to_string(level)); };
    calls.requestLevelBigBuildings = [](int32_t level) { Note("request big buildings " + std::to_string(level)); };
    // The flag passed to the flush is not recorded, so these tests do not pin its value.
    calls.flushModelRequests = [](bool) { Note("flush"); };
    calls.removeOtherLevelsWhenLoaded = [](int32_t level) { Note("when loaded " + std::to_string(level)); };
    calls.updateTimer = [] { Note("update time"); };
    return calls;
}

// What the switch showed of the loading screens, in the same order.
CLoadingScreenLinks ScreenRecorder()
{
    CLoadingScreenLinks screens;
    screens.showWelcomeScreen = [](const char* key) { Note(std::string("welcome ") + key); };
    screens.loadLevelSplash = [](int32_t level) { Note("splash of level " + std::to_string(level)); };
    return screens;
}

// Every step of a switch from one level to another, in order.
std::vector<std::string> SwitchSteps(int32_t from, int32_t to, const char* key)
{
    // Only the transition names the old level. The island and big building removals run over
    // levels 1 to 3, the new one included, which is why the big buildings of the new level are
    // requested again afterwards. The list covers the switch alone: what a frame logs after it
    // must be added by the caller.
    const std::string level = std::to_string(to);
    return {"sync time",
            "effects volume 0",
            "stop shake",
            std::string("welcome ") + key,
            std::string("welcome ") + key,
            "audio frame",
            "transition " + std::to_string(from) + " " + level + " 0",
            "islands 1",
            "islands 2",
            "islands 3",
            "big buildings 1",
            "big buildings 2",
            "big buildings 3",
            "free collision " + level,
            "bulk load",
            "read collision " + level,
            "empty replay at collision level " + level,
            "splash of level " + level,
            "other big buildings " + level,
            "other models " + level,
            "request big buildings " + level,
            "flush",
            "when loaded " + level,
            "update time",
            "effects volume 127"};
}

constexpr int32_t kLevel2Model = 700;  // collision of level 2
constexpr int32_t kLevel3Model = 701;  // collision of level 3
constexpr int32_t kSharedModel = 702;  // collision of every level
constexpr int32_t kBareModel = 703;    // no collision model

// Runs the level switch on a real world with its outside calls replaced by recorders. A test sets
// the two levels and the player's place, runs one frame of Update and reads the log and the
// collision level.
class LevelSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        CCollisionTests::Init();
        CCollisionTests::SetLinks(Recorder());
        CLoadingScreen::SetLinks(ScreenRecorder());
        gCalls.clear();
        // Past the first two seconds of play, during which no switch happens; a test of that limit
        // sets its own time.
        CTimer::timeInMilliseconds = 3000;
        Declare(kLevel2Model, 2);
        Declare(kLevel3Model, 3);
        Declare(kSharedModel, 0);
        CModelInfoStore::AddAtomicModel(kBareModel);
        mPlayer = new CPlayerPed();
        gPlayers[0].ped = mPlayer;
    }

    void TearDown() override
    {
        // Entities leave the world before they are deleted, because the sector lists would
        // otherwise keep pointers to freed memory. This also has to happen while the world still
        // stands: mWorld is a member and outlives TearDown.
        for (CEntity* entity : mPlaced) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        gPlayers[0].Clear();
        delete mPlayer;
        // Empty links take the recorders out again, so code run by later tests cannot write to
        // this file's log.
        CCollisionTests::SetLinks(CCollisionTestsLinks{});
        CLoadingScreen::SetLinks(CLoadingScreenLinks{});
        CCollisionTests::Shutdown();
        CTimer::Initialise();
        CCutsceneDirector::Shutdown();
        CZoneSet::Shutdown();
    }

    // Level 0 stands for collision shared by all levels. The box reaches only 1 unit to each side,
    // so an entity placed well inside a 40-unit sector touches no other: at x 100 it spans 99 to
    // 101, within 80 to 120.
    static void Declare(int32_t id, int32_t level)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        auto* col = new CColModel();
        col->level = level;
        col->boundingBox.Set(CVector(-1, -1, 0), CVector(1, 1, 2), 0, 0);
        col->boundingSphere.Set(1.5f, CVector(0, 0, 1), 0, 0);
        model->SetColModel(col, true);
    }

    // Model and position come before AddEntity, which needs them to file the entity in the right
    // sectors. From here on mPlaced owns the entity and TearDown deletes it, so a test that
    // deletes one early must also erase it from the list.
    template <class T> T* Place(T* entity, int32_t model, const CVector& at)
    {
        entity->modelIndex = static_cast<int16_t>(model);
        entity->matrix.SetTranslate(at.x, at.y, at.z);
        entity->flags.isStatic = true;
        CWorld::AddEntity(entity);
        mPlaced.push_back(entity);
        return entity;
    }

    void PlayerAt(const CVector& at) { mPlayer->matrix.SetTranslate(at.x, at.y, at.z); }

    // Adds the vehicle to the world, so it may be called only once for each vehicle. The ped's own
    // matrix stays where it was.
    void Ride(CVehicle* vehicle, const CVector& at)
    {
        Place(vehicle, kSharedModel, at);
        mPlayer->m_pVehicle = vehicle;
        mPlayer->m_bInVehicle = 1;
    }

    // The current level and the collision level before the frame.
    static void Levels(int32_t current, int32_t collision)
    {
        // Sets both values directly, without running any step of a switch. Equal values mean a
        // settled level; Update switches when the level it chooses differs from the collision
        // level.
        CGameLevel::SetCurrentLevel(current);
        CCollisionTests::collisionLevel = collision;
    }

    test::WorldScope mWorld;
    CPlayerPed* mPlayer = nullptr;
    std::vector<CEntity*> mPlaced;
};

// ---- the candidate level and the switch -----------------------------------------------------------

TEST_F(LevelSwitchTest, OutsideTheMapZonesTheThresholdsBetweenTheIslandsChooseTheLevel)
{
    struct Case
    {
        const char* name;
        CVector player;
        int32_t current, collision;
        int32_t currentAfter;
        bool switches;
    };
    // The outcome depends on the current level as well as the place: x 300 sends a player on level
    // 1 to level 2, while x 0 leaves one on level 2 where he is.
    const Case cases[] = {
        {"east of x 800", {900, 0, 0}, 2, 2, 1, true},
        {"west of x 400 on level 1", {300, 0, 0}, 1, 1, 2, true},
        {"south of the third island", {-400, -1500, 0}, 3, 3, 2, true},
        {"west of x -800", {-900, 0, 0}, 2, 2, 3, true},
        {"between the thresholds", {0, 0, 0}, 2, 2, 2, false},
        // Already the collision level: nothing to switch.
        {"east of x 800 on level 1", {900, 0, 0}, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        Levels(c.current, c.collision);
        PlayerAt(c.player);
        CCollisionTests::Update();
        EXPECT_EQ(CGameLevel::GetCurrentLevel(), c.currentAfter);
        std::vector<std::string> expected;
        // A switching frame logs the 25 steps and then one more entry, so "when loaded" appears
        // twice: once inside the switch and once at the end of the frame. The empty key at index 0
        // is never used, since the switching rows end on levels 1 to 3.
        if (c.switches) {
            static const char* kKeys[] = {"", "IND_ZON", "COM_ZON", "SUB_ZON"};
            expected = SwitchSteps(c.collision, c.currentAfter, kKeys[c.currentAfter]);
        }
        expected.push_back("when loaded " + std::to_string(c.currentAfter));  // every frame
        EXPECT_EQ(gCalls, expected);
        EXPECT_EQ(CCollisionTests::collisionLevel, c.switches ? c.currentAfter : c.collision);
    }
}

TEST_F(LevelSwitchTest, BelowGroundARidingTrainWithItsDoorsShutAndEarlyFramesHoldTheSwitchBack)
{
    auto* train = new CTrain(kSharedModel, VEHICLE_CREATION_SYSTEM);
    struct Case
    {
        const char* name;
        CVector player;
        bool inTrain;
        int16_t doors;
        uint32_t time;
        bool switches;
    };
    // Every row starts on level 2 at x 900, where the threshold asks for level 1, so a row that
    // stays on 2 was held back by its own condition. The depth limit lies between -3.9 and -10.
    const Case cases[] = {
        {"below ground outside the cull zones that allow it", {900, 0, -10}, false, 0, 3000, false},
        {"just above the depth", {900, 0, -3.9f}, false, 0, 3000, true},
        {"in a train with its doors shut", {900, 0, 0}, true, CTrain::kDoorsClosed, 3000, false},
        {"in a train with its doors closing", {900, 0, 0}, true, CTrain::kDoorsClosing, 3000, false},
        {"in a train with its doors open", {900, 0, 0}, true, CTrain::kDoorsOpen, 3000, true},
        // The train's doors decide, however deep the tracks run.
        {"in a train below ground", {900, 0, -10}, true, CTrain::kDoorsOpen, 3000, true},
        {"before two seconds of play", {900, 0, 0}, false, 0, 1999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Levels(2, 2);
        CTimer::timeInMilliseconds = c.time;
        mPlayer->m_bInVehicle = 0;
        mPlayer->m_pVehicle = nullptr;
        if (c.inTrain) {
            // The list is empty only until the first train row, so the train enters the world
            // once. Later rows just restore the pointer and the flag, which were reset above.
            if (mPlaced.empty())
                Ride(train, c.player);
            mPlayer->m_pVehicle = train;
            mPlayer->m_bInVehicle = 1;
            // Moves the matrix without filing the train again. That holds because the train rows
            // differ only in z, so its sector stays the same.
            train->matrix.SetTranslate(c.player.x, c.player.y, c.player.z);
            train->m_nDoorState = c.doors;
            // The door state and how far the doors stand open are set together so that they agree;
            // closed and closing both give 0.
            train->OpenDoors(c.doors == CTrain::kDoorsOpen ? 1.0f : 0.0f);
        } else {
            PlayerAt(c.player);
        }
        gCalls.clear();
        CCollisionTests::Update();
        EXPECT_EQ(CCollisionTests::collisionLevel, c.switches ? 1 : 2);
        // A frame without a switch can still log "when loaded", so a filled log proves nothing.
        // Only "sync time" as the first entry marks a switch.
        EXPECT_EQ(!gCalls.empty() && gCalls.front() == "sync time", c.switches);
    }
    // TearDown deletes the train before the ped, so the ped must not count as riding by then.
    mPlayer->m_bInVehicle = 0;
}

TEST_F(LevelSwitchTest, InAMapZoneTheSwitchWaitsUntilTheMapAroundThePlayerBelongsToTheNewLevel)
{
    Levels(1, 1);
    // Stands in for the zone lookup: level 2 becomes the candidate without any zone being
    // declared.
    CZoneSet::sCurrentLevel = 2;
    PlayerAt({100, 100, 0});  // sector (52, 52)

    // Nothing of level 2 around yet; the shared level's buildings do not count.
    Place(new CBuilding(), kSharedModel, {100, 100, 0});
    CCollisionTests::Update();
    // The current level follows the zone at once and only the collision level waits. The two
    // differ until the switch goes through, and the entry at the end of the frame already names
    // the new level.
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 2);
    EXPECT_EQ(CCollisionTests::collisionLevel, 1);
    EXPECT_EQ(gCalls, std::vector<std::string>{"when loaded 2"});

    // A building of level 3 in the corner sector: still not the new level.
    Place(new CBuilding(), kLevel3Model, {60, 60, 0});  // sector (51, 51)
    gCalls.clear();
    CCollisionTests::Update();
    EXPECT_EQ(CCollisionTests::collisionLevel, 1);

    // Level 2 beside it makes the surroundings mixed; the first level found (in the lowest row,
    // lowest column first) is 3, so it still waits.
    Place(new CBuilding(), kLevel2Model, {140, 140, 0});  // sector (53, 53)
    gCalls.clear();
    CCollisionTests::Update();
    EXPECT_EQ(CCollisionTests::collisionLevel, 1);

    // With only level 2 around, the switch goes ahead.
    CWorld::RemoveEntity(mPlaced[1]);
    // Index 1 is the level 3 building, by order of placing. Erasing it keeps TearDown from
    // deleting it a second time. The shared building at index 0 stays and still does not count.
    delete mPlaced[1];
    mPlaced.erase(mPlaced.begin() + 1);
    gCalls.clear();
    CCollisionTests::Update();
    EXPECT_EQ(CCollisionTests::collisionLevel, 2);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.front(), "sync time");
}

TEST_F(LevelSwitchTest, InABoatTheLevelComesFromTheVehicleListsTheBoatIsIn)
{
    Levels(1, 1);
    CZoneSet::sCurrentLevel = 2;
    // Level 2 all around the boat: a boat takes no notice of the buildings.
    Place(new CBuilding(), kLevel2Model, {100, 100, 0});
    // The boat stands in its own sector's vehicle list, but its shared model has level 0, so it
    // cannot decide the level itself.
    auto* boat = new CBoat(kSharedModel, VEHICLE_CREATION_MISSION);
    Ride(boat, {100, 100, 0});
    CCollisionTests::Update();
    EXPECT_EQ(CCollisionTests::collisionLevel, 1);

    // A vehicle of level 2's collision beside it in its sector's vehicle list decides.
    auto* dinghy = new CBoat(kLevel2Model, VEHICLE_CREATION_MISSION);
    // At (101, 101) its box spans 100 to 102, inside the boat's sector (52, 52), so both are in
    // the same vehicle list.
    Place(dinghy, kLevel2Model, {101, 101, 0});
    CCollisionTests::Update();
    EXPECT_EQ(CCollisionTests::collisionLevel, 2);
    mPlayer->m_bInVehicle = 0;
}

// ---- the level of sector lists ---------------------------------------------------------------------

TEST_F(LevelSwitchTest, TheLevelOfAListIsItsFirstEntityWithALevelledCollisionModel)
{
    // Sector (50, 50) spans 0 to 40 in x and y, so the three buildings around (20, 20) all land in
    // it and in no neighbour.
    CWorldSector& sector = *CWorld::GetSector(50, 50);
    EXPECT_EQ(CCollisionTests::LevelOfSector(sector), 0);
    Place(new CBuilding(), kLevel3Model, {20, 20, 0});
    Place(new CBuilding(), kBareModel, {21, 20, 0});  // no collision model: passed over
    Place(new CBuilding(), kSharedModel, {22, 20, 0});
    // The level 3 building is the only one with a level of its own, so the answer is 3 wherever it
    // stands in the list. An empty list gives 0, as the dummies show.
    EXPECT_EQ(CCollisionTests::LevelOfList(sector.lists[SECTOR_LIST_BUILDINGS]), 3);
    EXPECT_EQ(CCollisionTests::LevelOfSector(sector), 3);
    EXPECT_EQ(CCollisionTests::LevelOfList(sector.lists[SECTOR_LIST_DUMMIES]), 0);
}

// ---- after a saved game ---------------------------------------------------------------------------

TEST_F(LevelSwitchTest, SwitchingTheActiveLevelReadsItsCollisionAndItsSplash)
{
    struct Case
    {
        const char* name;
        int32_t current, collision;
        bool cutscene;
        std::vector<std::string> calls;
    };
    // Here the current level is already set and the collision level catches up, with far fewer
    // steps than in Update. A running cutscene drops only the splash. Level 0 frees the other
    // levels' collision but reads nothing and shows no splash. Equal levels do nothing.
    const Case cases[] = {
        {"to level 2", 2, 0, false, {"free collision 2", "read collision 2", "splash of level 2"}},
        {"during a cutscene", 3, 1, true, {"free collision 3", "read collision 3"}},
        {"to the shared level", 0, 2, false, {"free collision 0"}},
        {"already there", 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        Levels(c.current, c.collision);
        // Written for every row, so the cutscene of one row does not carry over into the next.
        CCutsceneDirector::running = c.cutscene ? 1 : 0;
        SwitchActiveLevel();
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(CCollisionTests::collisionLevel, c.current);
    }
}

}  // namespace
