#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Hud.h"
#include "frontend/LoadingScreen.h"
#include "frontend/TextTable.h"
#include "frontend/TimedTextList.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Cheats.h"
#include "gameplay/Garages.h"
#include "gameplay/Stats.h"
#include "gameplay/Weapon.h"
#include "loading/TexDictionaryStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/os/Os.h"
#include "render/KitHelpers.h"
#include "render/TimeCycle.h"
#include "save/ChaseRecording.h"
#include "save/InputRecording.h"
#include "support/AudioFixture.h"
#include "support/GameFixture.h"
#include "support/LanguageFileWriter.h"
#include "support/TimeCycleWriter.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

using test::StagedTrace;

const std::vector<StagedTrace> kTimerTraces = {{"Initialising CTimer...", 0}, {"CTimer ready", 0}};
// The test's game folder has no handling file, no surface table either, and no personality file:
// the personalities keep their defaults.
const std::vector<StagedTrace> kSurfaceTraces = {{"Failed to load HANDLING.CFG; no vehicle has handling data\n", 0},
                                                 {"Failed to load DATA\\SURFACE.DAT; every surface adhesion is 0\n", 0},
                                                 {"Initialising CPedStats...", 0},
                                                 {"Loading pedstats data...", 0},
                                                 {"CPedStats ready", 0}};

// The time cycle of the core set-up and of each re-initialise; the test's game folder has no
// "TIMECYC.DAT".
std::vector<StagedTrace> TimeCycleTraces(int progress)
{
    return {{"Intialising CTimeCycle...", progress},
            {"Failed to load TIMECYC.DAT; the time cycle's values are 0", progress},
            {"CTimeCycle ready", progress}};
}

// What a level load traces, at the loading bar step each trace falls in: the particles start in the
// third stage, where without a data folder the vehicles find no particle textures, there is no
// water file for the fifth, the streaming set-up is the sixth stage, the target marker finds no
// texture in the eleventh and the clock starts in the thirteenth, after the scripts were loaded;
// the test's game folder has no script file for the twelfth and no cull zone file for the fifteenth. Without a caps file the streaming set-up
// rebuilds the (empty) texture archive in the folder's "models", cannot store the card's formats
// without a "DATA" folder and starts streaming again with the new archive. The last stage loads
// the scene around the camera.
const std::vector<StagedTrace> kLevelLoadTraces = {
    {"Available video memory 251658240\n", 3},  // the camera's set-up opens the blur
    {"Available video memory 251658240\n", 3},
    {"Initialising CParticleMgr...", 3},
    {"Initialising CParticle...", 3},
    {"CParticle ready", 3},
    {"No \"particle\" dictionary for the vehicle textures", 3},
    {"PreparePathData\n", 4},  // no path entries: two empty graphs
    {"GraphType:0. FloodFill groups:0\n", 4},
    {"GraphType:1. FloodFill groups:0\n", 4},
    {"Done with PreparePathData\n", 4},
    {"Failed to load DATA\\waterpro.dat; there is no water", 5},
    {"Done Initing waterlevels", 5},
    {"Streaming buffer size is 0 sectors", 6},
    {"Memory allocated to Streaming is 50MB", 6},
    {"DATA\\CAPS.DAT cannot be written\n", 6},
    {"Streaming buffer size is 0 sectors", 6},
    {"Memory allocated to Streaming is 50MB", 6},
    {"Streaming uses 0K of its memory", 6},
    {"Failed to load ANIM\\PED.IFP; it cannot be opened", 7},
    {"Clip bank ped is not loaded; the clip groups of its clips are left unbound", 7},
    {"Initialising CPed...\n", 7},
    {"Initialising CPedType...", 7},
    {"CPedType ready", 7},
    {"Door clip 90 missing: its door offset stays zero\n", 7},
    {"Door clip 91 missing: its door offset stays zero\n", 7},
    {"Door clip 137 missing: its door offset stays zero\n", 7},
    {"Door clip 133 missing: its door offset stays zero\n", 7},
    {"Door clip 80 missing: its door offset stays zero\n", 7},
    {"Door clip 83 missing: its door offset stays zero\n", 7},
    {"CPed ready\n", 7},
    {"Initialising CWeaponInfo...\n", 9},
    {"Loading weapon data...\n", 9},
    {"Failed to load WEAPON.DAT\n", 9},
    {"CWeaponInfo ready\n", 9},
    {"Initialising CShotInfo...\n", 9},
    {"CShotInfo ready\n", 9},
    {"Initialising CExplosion...\n", 9},
    {"CExplosion ready\n", 9},
    {"Initialising CProjectileInfo...\n", 9},
    {"CProjectileInfo ready\n", 9},
    {"Initialising CBulletInfo...\n", 9},
    {"CBulletInfo ready\n", 9},
    {"CWeaponEffects: no \"crosshair\" texture in the \"particle\" dictionary: the target marker is not drawn\n", 11},
    {"Failed to load data\\main.scm\n", 12},
    {"Initialising CClock...", 13},
    {"CClock ready", 13},
    {"Loading model file models/generic/arrow.dff", 13},
    {"Loading model file models/generic/zonecylb.dff", 13},
    {"Failed to load DATA\\cullzone.dat\n", 15},
    {"Failed to load data\\paths\\tracks.dat\n", 15},  // no tracks, no flight paths: no trains, no aircraft
    {"Failed to load data\\paths\\tracks2.dat\n", 15},
    {"Failed to load data\\paths\\flight.dat\n", 15},
    {"Failed to load data\\paths\\flight2.dat\n", 15},
    {"Failed to load data\\paths\\flight3.dat\n", 15},
    {"Failed to load data\\paths\\flight4.dat\n", 15},
    {"Start load scene\n", 17},
    {"End load scene\n", 17},
};
constexpr int kLevelLoadStages = 17;

// The ped types' shutdown (also part of the restart's).
std::vector<StagedTrace> PedTypeShutdown(int progress)
{
    return {{"Shutting down CPedType...", progress}, {"CPedType shut down", progress}};
}

// The weapons', the ped types' and the particles' shutdown and the pool report that end a game;
// every pool is empty again by then.
std::vector<StagedTrace> PoolReport(int progress)
{
    std::vector<StagedTrace> report;
    for (const char* weapons : {"CWeaponInfo", "CShotInfo", "CExplosion", "CProjectileInfo", "CBulletInfo"}) {
        report.push_back({std::string("Shutting down ") + weapons + "...\n", progress});
        report.push_back({std::string(weapons) + " shut down\n", progress});
    }
    for (const StagedTrace& trace : PedTypeShutdown(progress))
        report.push_back(trace);
    report.push_back({"Shutting down CParticle...", progress});
    report.push_back({"CParticle shut down", progress});
    for (const char* pool : {"PtrNodes", "EntryInfoNodes", "Peds", "Vehicles", "Buildings", "Treadables", "Objects",
                             "Dummys", "AudioScriptObjects"})
        report.push_back({std::string(pool) + " left 0\n", progress});
    report.push_back({"Shutdown pool started\n", progress});
    report.push_back({"Shutdown pool done\n", progress});
    return report;
}

std::vector<StagedTrace> Joined(std::initializer_list<std::vector<StagedTrace>> parts)
{
    std::vector<StagedTrace> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

using GameRenderSideTest = test::GameFixture;
using GameVersionTest = test::GameFixture;

class GameStartTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        TakeTraces();
    }
};

TEST_F(GameStartTest, CoreSetUpLevelLoadAndShutdownRunInTheirOrder)
{
    CPad::ForIndex(0)->DisabledFlags = 0x85;
    CPad::ForIndex(1)->DisabledFlags = 0x01;
    CTimedTextList::count = 3;
    CTimedTextList::first = 2;
    SetFieldOfView(70.0f);

    EXPECT_TRUE(CGame::InitialiseCore());
    EXPECT_TRUE(StartGame());
    EXPECT_EQ(GetLoadingBarProgress(), static_cast<float>(kLevelLoadStages));
    EXPECT_TRUE(CGame::Shutdown());

    EXPECT_EQ(TakeTraces(), Joined({kTimerTraces, kSurfaceTraces, TimeCycleTraces(0), kLevelLoadTraces,
                                    PoolReport(kLevelLoadStages)}));

    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1);
    EXPECT_EQ(CCollisionTests::collisionLevel, 1);
    EXPECT_STREQ(CGameLevel::GetFileName(), "DATA\\KRV3.DAT");
    EXPECT_EQ(CPad::ForIndex(0)->DisabledFlags, 0);
    EXPECT_EQ(CPad::ForIndex(1)->DisabledFlags, 0);
    EXPECT_EQ(CTimedTextList::count, 0);
    EXPECT_EQ(CTimedTextList::first, 0);
    // The load set 120 degrees; the camera's one frame at its end then handed on its view's field.
    EXPECT_EQ(GetFieldOfView(), TheCamera.GetActiveView().fov);
    EXPECT_EQ(CPools::GetPedPool(), nullptr);
    CGame::ShutdownCore();
}

// The game's links tie the timer and the clock to what they read of other systems: the audio
// clocks restart with the timer the core set-up starts, the input playback lifts the timer's caps,
// a chase being recorded fixes its step, and the second pad's right shoulder and the fast-clock
// cheat run the clock on.
TEST_F(GameStartTest, TheLinksConnectTheTimerAndTheClockToTheirOwners)
{
    ASSERT_TRUE(test::WriteAudioFolder(mFolder.Path("game"), test::AudioFolderShape()));
    CTimer::timeInMilliseconds = 5000;
    CGame::ConnectLinks();
    ASSERT_TRUE(CGame::InitialiseCore());
    EXPECT_EQ(gAudioManager.clockRestartPending, 1);
    EXPECT_EQ(gAudioManager.clockRestartTime, 0u) << "restarted again at the timer's new time";

    const auto frameMs = [](uint32_t realMs) {
        os::AdvanceNullTime(realMs);
        CTimer::Update();
        return CTimer::timeInMilliseconds - CTimer::previousTimeInMilliseconds;
    };
    EXPECT_EQ(frameMs(1000), 60u);
    CInputRecording::Mode = 2;
    EXPECT_EQ(frameMs(1000), 1000u);
    CInputRecording::Mode = 0;
    CChaseRecording::state = 1;
    EXPECT_EQ(frameMs(100), 16u);
    CChaseRecording::state = 0;

    CClock::Initialise(1000);
    CPad::ForIndex(1)->NewState.RightShoulder1 = 255;
    CClock::Update();
    EXPECT_EQ(CClock::gameMinutes, 8);
    CPad::ForIndex(1)->NewState.RightShoulder1 = 0;
    CheatToggleFlags.fastClock = 1;
    CClock::Update();
    EXPECT_EQ(CClock::gameMinutes, 9);
    ResetCheats();
    CClock::Update();
    EXPECT_EQ(CClock::gameMinutes, 9);
    CGame::ShutdownCore();
}

// The game's links tie the weapons to the camera's active view, whose aim they kick, and the
// criminal rating and the garages' help to the text table; the core shutdown unties them.
TEST_F(GameStartTest, TheLinksTieTheWeaponsToTheActiveViewAndTheRatingToTheTextTable)
{
    mFolder.MakeFolder("game/TEXT");
    mFolder.WriteFile("game/TEXT/ENGLISH.LNG",
                      test::WriteLanguageFile({{"RATNG1", u"Harmless"}, {"GA_21", u"The garage is full"}}));
    CFrontendMenu::SetLanguage(0);
    CGame::ConnectLinks();
    ASSERT_TRUE(CGame::InitialiseCore());
    CStats::Init();
    EXPECT_EQ(std::u16string(CStats::GetCriminalRatingText()), u"Harmless");
    CGarages::GetLinks().showHelp("GA_21");
    EXPECT_EQ(std::u16string(CHud::helpText), u"The garage is full");
    CHud::ReInitialise();

    CCameraView& view = TheCamera.GetActiveView();
    view.mode = 34;
    view.lookingRight = true;
    view.source = CVector(1.0f, 2.0f, 3.0f);
    view.front = CVector(0.0f, 1.0f, 0.0f);
    view.alpha = 0.5f;
    const CWeaponLinks& weapons = CWeapon::GetLinks();
    EXPECT_EQ(weapons.getCameraMode(), 34);
    EXPECT_FALSE(weapons.isCameraLookingLeft());
    EXPECT_TRUE(weapons.isCameraLookingRight());
    CVector source, front, up;
    weapons.getCameraAxes(source, front, up);
    EXPECT_EQ(source.y, 2.0f);
    EXPECT_EQ(front.y, 1.0f);
    weapons.kickCameraAim(0.25f, -0.125f);
    EXPECT_EQ(view.alpha, 0.75f);
    EXPECT_EQ(view.beta, -0.125f);
    // The player's first-person aim hands its sway to the camera.
    CPed::GetLinks().SetCameraAimSway(0.55f);
    EXPECT_EQ(TheCamera.aimSway, 0.55f);

    CGame::ShutdownCore();
    EXPECT_EQ(std::u16string(CStats::GetCriminalRatingText()), u"");
    EXPECT_EQ(CWeapon::GetLinks().getCameraMode(), 4);
    CStats::Shutdown();
    TheCamera.Init();
}

// What the core set-up read, and what the time cycle counted since, goes with the core shutdown:
// the next run of the core set-up (or anything before it) starts from an empty table and no cover.
TEST_F(GameStartTest, TheCoreShutdownGivesBackTheTextTableAndTheTimeCycle)
{
    mFolder.MakeFolder("game/TEXT");
    mFolder.MakeFolder("game/DATA");
    mFolder.WriteFile("game/TEXT/ENGLISH.LNG", test::WriteLanguageFile({{"HELLO", u"Hello"}}));
    mFolder.WriteFile("game/DATA/TIMECYC.DAT", test::WriteTimeCycle(test::DistinctTimeCycle()));
    CFrontendMenu::SetLanguage(0);
    ASSERT_TRUE(CGame::InitialiseCore());
    ASSERT_EQ(CTextTable::GetKeyCount(), 1);
    TheCamera.matrix.GetForward() = CVector(0.0f, 0.0f, -1.0f);  // looking down counts as cover
    for (int frame = 0; frame < 5; ++frame)
        CTimeCycle::Update();
    ASSERT_EQ(CTimeCycle::coverCounter, 5);
    ASSERT_NE(CTimeCycle::skyTopRed, 0);

    CGame::ShutdownCore();
    EXPECT_EQ(CTextTable::GetKeyCount(), 0);
    EXPECT_EQ(CTimeCycle::coverCounter, 0);
    EXPECT_EQ(CTimeCycle::skyTopRed, 0);
    EXPECT_EQ(CTimeCycle::farClip, 0.0f);
    EXPECT_EQ(CTimeCycle::GetSunDirection(), CVector());
    TheCamera.matrix.GetForward() = CVector(0.0f, 1.0f, 0.0f);
    CTimeCycle::Update();
    EXPECT_EQ(CTimeCycle::skyTopRed, 0) << "no table is left to blend";
    EXPECT_EQ(CTimeCycle::coverCounter, 0);
}

TEST_F(GameStartTest, ALongLevelFileNameIsCutToItsBuffer)
{
    const std::string longName = "DATA\\" + std::string(100, 'x') + ".DAT";
    EXPECT_TRUE(CGame::LoadLevel(longName.c_str()));
    EXPECT_EQ(std::strlen(CGameLevel::GetFileName()), static_cast<size_t>(CGameLevel::kFileNameSize - 1));
    EXPECT_EQ(std::string(CGameLevel::GetFileName()), longName.substr(0, CGameLevel::kFileNameSize - 1));
    CGame::Shutdown();
}

TEST_F(GameStartTest, ShutdownDeletesThePlayersPedBeforeThePoolsGo)
{
    for (bool withPed : {true, false}) {
        SCOPED_TRACE(withPed ? "with a player ped" : "without a player ped");
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        if (withPed) {
            gPlayers[0].ped = new CPlayerPed();
            ASSERT_NE(gPlayers[0].ped, nullptr);
            EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 1);
        }
        TakeTraces();
        EXPECT_TRUE(CGame::Shutdown());
        EXPECT_EQ(gPlayers[0].ped, nullptr);
        EXPECT_EQ(TakeTraces(), PoolReport(kLevelLoadStages));
    }
}

// The level's end takes the player's ped with it, and the camera that followed it lets go of it:
// a frame after the end reaches nothing of the level. The restart's shutdown drops the ped too.
TEST_F(GameStartTest, AfterTheLevelsEndTheCameraFollowsNothingOfIt)
{
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "shutdown");
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        CPlayerPed* ped = new CPlayerPed();
        gPlayers[0].ped = ped;
        CWorld::AddEntity(ped);
        os::AdvanceNullTime(50);
        RunGameFrame(false);
        ASSERT_EQ(TheCamera.targetEntity, ped);
        ASSERT_EQ(TheCamera.GetActiveView().targetEntity, ped);

        if (restart)
            CGame::ShutdownForRestart();
        else
            CGame::Shutdown();
        EXPECT_EQ(CPools::GetPedPool() ? CPools::GetPedPool()->GetNoOfUsedSpaces() : 0, 0);
        EXPECT_EQ(TheCamera.targetEntity, nullptr);
        for (const CCameraView& view : TheCamera.views)
            EXPECT_EQ(view.targetEntity, nullptr);
        if (restart) {
            CGame::Shutdown();
            continue;
        }
        os::AdvanceNullTime(50);
        RunGameFrame(true);
        EXPECT_EQ(TheCamera.targetEntity, nullptr);
    }
}

TEST_F(GameStartTest, RestartShutdownThenShutdownAndASecondLevelLoadRepeatTheOrder)
{
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    const std::vector<StagedTrace> first = TakeTraces();
    EXPECT_EQ(first, kLevelLoadTraces);

    CGame::ShutdownForRestart();
    // The world's restart reset reports the pools cleared of peds and vehicles.
    const std::vector<StagedTrace> restart =
        Joined({{{"pools have beem cleared \n", kLevelLoadStages}}, PedTypeShutdown(kLevelLoadStages)});
    EXPECT_EQ(TakeTraces(), restart);
    EXPECT_NE(CPools::GetPedPool(), nullptr);  // the level stays loaded for the saved game
    EXPECT_EQ(CCollisionTests::collisionLevel, 1);

    EXPECT_TRUE(CGame::Shutdown());
    ResetLoadingBar();
    TakeTraces();
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    EXPECT_EQ(TakeTraces(), first);
    EXPECT_EQ(GetLoadingBarProgress(), static_cast<float>(kLevelLoadStages));
    ASSERT_NE(CPools::GetPedPool(), nullptr);
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 0);
    CGame::Shutdown();
}

// Each new game takes the "generic" and "particle" dictionary slots and its shutdown gives both
// back, so new game after new game never runs the 850 slots dry. (The loading splash keeps its
// slot from the first game on, until the render side shuts down.)
TEST_F(GameStartTest, EveryGameGivesBackTheTextureDictionarySlotsItsLoadTook)
{
    const auto usedSlots = [] {
        int used = 0;
        for (int32_t slot = 0; slot < CTexDictionaryStore::kNumSlots; slot++)
            used += CTexDictionaryStore::GetSlotName(slot) != nullptr;
        return used;
    };
    int afterFirstGame = -1;
    for (int game = 0; game < 3; game++) {
        SCOPED_TRACE(game);
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        const int32_t particle = CTexDictionaryStore::FindSlot("particle");
        ASSERT_GE(particle, 0);
        EXPECT_EQ(CTexDictionaryStore::GetRefCount(particle), 1);
        EXPECT_TRUE(CGame::Shutdown());
        EXPECT_EQ(CTexDictionaryStore::FindSlot("particle"), -1);
        EXPECT_EQ(CTexDictionaryStore::FindSlot("generic"), -1);
        if (game == 0)
            afterFirstGame = usedSlots();
        EXPECT_EQ(usedSlots(), afterFirstGame);
    }
}

TEST_F(GameStartTest, AFailedSavedGameLoadLeavesANewGameOnLevelOne)
{
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    CGame::ShutdownForRestart();
    CGameLevel::SetCurrentLevel(3);
    CFrontendMenu::SetLoadRequested(true);
    CFrontendMenu::SetSavedGamePending(true);
    TakeTraces();

    // No save file can be read yet, so every load fails.
    CGame::LoadSavedGame();

    const int bar = kLevelLoadStages;
    const std::vector<StagedTrace> timer = {{"Initialising CTimer...", bar}, {"CTimer ready", bar}};
    // The clock, then the world markers reading their two clumps again.
    const std::vector<StagedTrace> clock = {{"Initialising CClock...", bar},
                                            {"CClock ready", bar},
                                            {"Loading model file models/generic/arrow.dff", bar},
                                            {"Loading model file models/generic/zonecylb.dff", bar}};
    const std::vector<StagedTrace> restart = Joined({{{"pools have beem cleared \n", bar}}, PedTypeShutdown(bar)});
    const std::vector<StagedTrace> particles = {{"Initialising CParticleMgr...", bar},
                                                {"Initialising CParticle...", bar}};
    // No cull zone file, and (for the new game only: a load makes its trains and aircraft after
    // its blocks) neither tracks nor flight paths for the trains and aircraft.
    const std::vector<StagedTrace> noCullZones = {{"Failed to load DATA\\cullzone.dat\n", bar}};
    std::vector<StagedTrace> noPaths;
    for (const char* file : {"tracks", "tracks2", "flight", "flight2", "flight3", "flight4"})
        noPaths.push_back({std::string("Failed to load data\\paths\\") + file + ".dat\n", bar});
    const std::vector<StagedTrace> timeCycle = TimeCycleTraces(bar);
    const std::vector<StagedTrace> noScript = {{"Failed to load data\\main.scm\n", bar}};
    const std::vector<StagedTrace> peds = {{"Initialising CPed...\n", bar},
                                           {"Initialising CPedType...", bar},
                                           {"CPedType ready", bar},
                                           {"Door clip 90 missing: its door offset stays zero\n", bar},
                                           {"Door clip 91 missing: its door offset stays zero\n", bar},
                                           {"Door clip 137 missing: its door offset stays zero\n", bar},
                                           {"Door clip 133 missing: its door offset stays zero\n", bar},
                                           {"Door clip 80 missing: its door offset stays zero\n", bar},
                                           {"Door clip 83 missing: its door offset stays zero\n", bar},
                                           {"CPed ready\n", bar}};
    std::vector<StagedTrace> weapons = {{"Initialising CWeaponInfo...\n", bar},
                                        {"Loading weapon data...\n", bar},
                                        {"Failed to load WEAPON.DAT\n", bar},
                                        {"CWeaponInfo ready\n", bar}};
    for (const char* table : {"CShotInfo", "CExplosion", "CProjectileInfo", "CBulletInfo"}) {
        weapons.push_back({std::string("Initialising ") + table + "...\n", bar});
        weapons.push_back({std::string(table) + " ready\n", bar});
    }
    const std::vector<StagedTrace> scene = {{"Start load scene\n", bar}, {"End load scene\n", bar}};
    // The re-initialised camera opens the blur again.
    const std::vector<StagedTrace> blur = {{"Available video memory 251658240\n", bar},
                                           {"Available video memory 251658240\n", bar}};
    // The load's own timer start, the scene around the saved camera, the re-initialise for the
    // save (whose camera opens the blur, which finds no time cycle file, sets up the peds, finds no
    // weapon table and no script, empties the particle pool and finds no cull zone file), the
    // restart shutdown after the failure, the timer started afresh and the re-initialise for the
    // new game, which looks for the trains' and aircraft's paths as well.
    EXPECT_EQ(TakeTraces(),
              Joined({timer,   scene, blur, timeCycle, peds, weapons, noScript, timer, clock, particles, noCullZones,
                      restart, timer, blur, timeCycle, peds, weapons, noScript, timer, clock, particles, noCullZones,
                      noPaths}));
    EXPECT_FALSE(CFrontendMenu::IsLoadRequested());
    EXPECT_FALSE(CFrontendMenu::IsSavedGamePending());
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1);
    EXPECT_EQ(CTimer::timeInMilliseconds, 0u);
    EXPECT_EQ(CTimer::frameCounter, 1u);
    CGame::Shutdown();
}

// ---- the render side ------------------------------------------------------------------------------

TEST_F(GameRenderSideTest, RenderSideFailsWithoutACameraAndLeavesNothingBuilt)
{
    gAppGlobals.screenWidth = 0;
    EXPECT_FALSE(CGame::InitialiseRenderSide());
    EXPECT_EQ(CGame::renderCamera, nullptr);
    EXPECT_EQ(CGame::renderWorld, nullptr);

    gAppGlobals.screenWidth = 640;
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    EXPECT_NE(CGame::renderCamera, nullptr);
    EXPECT_NE(CGame::renderWorld, nullptr);
    CGame::ShutdownRenderSide();
    EXPECT_EQ(CGame::renderCamera, nullptr);
    EXPECT_EQ(CGame::renderWorld, nullptr);
}

TEST_F(GameRenderSideTest, TheGameCameraRendersWithEachNewRenderCamera)
{
    // A video-mode change stops and starts the render side in the middle of a game: the game
    // camera lets go of the old kit camera before it is destroyed and takes the new one.
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    EXPECT_EQ(TheCamera.renderCamera, CGame::renderCamera);
    CGame::ShutdownRenderSide();
    EXPECT_EQ(TheCamera.renderCamera, nullptr);
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ASSERT_NE(CGame::renderCamera, nullptr);
    EXPECT_EQ(TheCamera.renderCamera, CGame::renderCamera);
    CGame::ShutdownRenderSide();
}

TEST_F(GameRenderSideTest, TheLoadingBarStartsFromNothingWithTheNextRenderSide)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    for (int step = 0; step < 5; ++step)
        ShowLoadingScreen("Loading the Game", "a step", nullptr);
    ASSERT_EQ(GetLoadingBarProgress(), 5.0f);
    CGame::ShutdownRenderSide();
    EXPECT_EQ(GetLoadingBarProgress(), 0.0f);
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ShowLoadingScreen("Loading the Game", "a step", nullptr);
    EXPECT_EQ(GetLoadingBarProgress(), 1.0f);
}

// ---- the data version --------------------------------------------------------------------------------

TEST_F(GameVersionTest, VersionStampIsReadFromThePedCollisionFile)
{
    struct Case
    {
        const char* name;
        std::string file;
        bool valid;
        std::string version;
    } cases[] = {
        {"valid", test::VersionStampFile("KRV3 DATA 1.0"), true, "1.0"},
        {"mark only", test::VersionStampFile("KRV3 DATA "), true, ""},
        {"another mark", test::VersionStampFile("KRV2 DATA 1.0"), false, ""},
        {"mark cut short", test::VersionStampFile("KRV3 DA"), false, ""},
        {"file ends inside the text", test::VersionStampFile("KRV3 DATA 1.0", true, 48 + 29 * 8), false, ""},
        {"no terminator within 128 characters", test::VersionStampFile("KRV3 DATA " + std::string(118, 'v'), false),
         true, std::string(63, 'v')},
        {"empty file", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.WriteFile("game/models/coll/peds.col", c.file);
        std::strcpy(CGame::versionText, "old");
        EXPECT_EQ(CheckDataVersionStamp(), c.valid);
        if (c.valid) {
            EXPECT_EQ(std::string(CGame::versionText), c.version);
        }
    }

    mFolder.MakeFolder("other");
    ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path("other").c_str()));
    CFileAccess::Initialise();
    EXPECT_FALSE(CheckDataVersionStamp());  // no collision file at all
}

// Whatever drew random numbers before, every run of the program draws the same ones from its start.
TEST_F(GameVersionTest, EveryStartDrawsTheSameRandomNumbers)
{
    std::vector<int> draws[2];
    for (std::vector<int>& drawn : draws) {
        for (int i = 0; i < 7; ++i)
            GetRandomNumber();
        EXPECT_TRUE(CGame::InitialiseBeforeEngine());
        for (int i = 0; i < 3; ++i)
            drawn.push_back(GetRandomNumber());
        CGame::ShutdownCore();
    }
    EXPECT_EQ(draws[0], (std::vector<int>{41, 18467, 6334}));  // the sequence from seed 1
    EXPECT_EQ(draws[1], draws[0]);
}

TEST_F(GameVersionTest, InitialiseBeforeEngineStopsOnAWrongVersion)
{
    EXPECT_TRUE(CGame::InitialiseBeforeEngine());
    EXPECT_STREQ(CGame::versionText, "1.0");
    CGame::ShutdownCore();

    mFolder.WriteFile("game/models/coll/peds.col", test::VersionStampFile("SOMETHING ELSE"));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CGame::InitialiseBeforeEngine(), ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

}  // namespace
