// The mission, cutscene and model commands assembled into scripts: the mission's end in mission and
// plain threads, the special mission's packages, what the mission no longer needs, the contacts at
// both ends, the special character slots from 1, the models a script may name, the splash name
// as a file name, the hold flag, the collision load on the current level, and the cutscene
// commands on the director.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GameLevel.h"
#include "core/Pools.h"
#include "frontend/Credits.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "gameplay/Pickups.h"
#include "gameplay/Stats.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "script/CutsceneDirector.h"
#include "script/MissionCleanup.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/CollisionTests.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int32_t kCrate = 950;        // a box 1 x 1 x 1
constexpr int32_t kBridge = 951;       // "bridgefukb"
constexpr int32_t kSpecialOne = 26;    // the model of special character slot 1
constexpr int32_t kCutsceneModel = 185;

struct RecordedCalls
{
    static inline std::vector<std::string> calls;
    static CScriptAudioCalls Audio()
    {
        CScriptAudioCalls c;
        c.setMusicMode = [](uint8_t mode) { calls.push_back("SetMusicMode " + std::to_string(mode)); };
        c.clearMissionAudio = [] { calls.push_back("ClearMissionAudio"); };
        return c;
    }
};

class ScriptMission : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        CModelStreamer::Init();
        for (auto [id, name] : {std::pair{kCrate, "crate"}, std::pair{kBridge, "bridgefukb"},
                                std::pair{kSpecialOne, "special01"}, std::pair{kSpecialOne + 3, "special04"},
                                std::pair{kCutsceneModel, "cutobj01"}, std::pair{100, "plain"}}) {
            CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
            model->SetName(name);
            auto* col = new CColModel();
            col->boundingBox.Set(CVector(-0.5f, -0.5f, -0.5f), CVector(0.5f, 0.5f, 0.5f), 0, 0);
            model->SetColModel(col, true);
        }
        CMissionCleanupList::Init();
        CPickups::Init();
        CStats::Init();
        CCredits::Init();
        RecordedCalls::calls.clear();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        ReleaseSplashTexture();
        CCredits::Shutdown();
        CStats::Shutdown();
        CPickups::Shutdown();
        CMissionCleanupList::Shutdown();
        CFrontendMenu::SetVisible(false);
        CGameLevel::SetCurrentLevel(0);
        CCollisionTests::SetLinks(CCollisionTestsLinks());
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        test::ScriptFixture::TearDown();
    }

    // The code run in one pass with the audio calls recorded.
    void RunRecorded(const std::string& code, bool mission = false, const std::function<void()>& before = {})
    {
        const std::string body = code + "\n    SET_VAR_INT $after 1\n    WAIT 100000\n";
        if (mission)
            Start("GLOBAL flag after n m x y z\n    LAUNCH_MISSION job\n    WAIT 100000\njob:\n" + body);
        else
            Start("GLOBAL flag after n m x y z\n" + body);
        CTheScripts::SetAudioCalls(RecordedCalls::Audio());
        if (before)
            before();  // after the script's start, which empties its tables
        Frames(mission ? 2 : 1);
        EXPECT_EQ(Global("after"), 1) << code;
    }

    static int PickupsOfKind(uint8_t kind)
    {
        int count = 0;
        for (const CPickup& pickup : CPickups::pickups)
            count += pickup.kind == kind ? 1 : 0;
        return count;
    }

    test::WorldScope mWorld;
};

// MISSION_HAS_FINISHED acts in a mission thread only: there it releases the cleanup list, and
// the mission of the special name also takes away the falling and floating packages.
TEST_F(ScriptMission, AMissionsEndReleasesItsListAndTheSpecialMissionsPackages)
{
    struct Case
    {
        bool mission;
        const char* name;
        bool released;
        bool packagesGone;
    };
    const Case cases[] = {
        {false, "main", false, false},
        {false, "drops", false, false},
        {true, "job", true, false},
        {true, "drops", true, true},
        {true, "DROPS", true, true},  // SCRIPT_NAME lowers the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.mission ? " in a mission thread" : " in a plain thread"));
        CPickups::GeneratePickup(CVector(10, 0, 0), kCrate, PICKUP_PACKAGE_FALLING, 0);
        CPickups::GeneratePickup(CVector(20, 0, 0), kCrate, PICKUP_FLOATING_PACKAGE, 0);
        CPickups::GeneratePickup(CVector(30, 0, 0), kCrate, PICKUP_COLLECTABLE, 0);
        RunRecorded(std::string("    SCRIPT_NAME \"") + c.name + "\"\n    MISSION_HAS_FINISHED", c.mission,
                    [] { CMissionCleanupList::AddToCleanupList(4660, CLEANUP_PED); });
        EXPECT_EQ(CMissionCleanupList::count, c.released ? 0 : 1);
        EXPECT_EQ(PickupsOfKind(PICKUP_PACKAGE_FALLING), c.packagesGone ? 0 : 1);
        EXPECT_EQ(PickupsOfKind(PICKUP_FLOATING_PACKAGE), c.packagesGone ? 0 : 1);
        EXPECT_EQ(PickupsOfKind(PICKUP_COLLECTABLE), 1);
        CTheScripts::Shutdown();
        CPickups::Shutdown();
        CPickups::Init();
        CMissionCleanupList::Init();
    }
}

// The no-longer-needed commands give the entity back and, in a mission thread, take it off the
// cleanup list; the don't-remove forms only take it off; a handle naming nothing is traced.
TEST_F(ScriptMission, WhatTheMissionNoLongerNeedsLeavesItsList)
{
    auto* crate = new CObject(kCrate, true);
    crate->creationKind = OBJECT_KIND_MISSION;
    CWorld::AddEntity(crate);
    const auto handle = static_cast<int32_t>(CPools::GetObjectHandle(crate));
    const std::string h = std::to_string(handle);

    const auto listed = [handle] { CMissionCleanupList::AddToCleanupList(handle, CLEANUP_OBJECT); };
    RunRecorded("    DONT_REMOVE_OBJECT " + h, false, listed);
    EXPECT_EQ(CMissionCleanupList::count, 0);
    EXPECT_EQ(crate->creationKind, OBJECT_KIND_MISSION);
    CTheScripts::Shutdown();

    RunRecorded("    MARK_OBJECT_AS_NO_LONGER_NEEDED " + h, false, listed);
    EXPECT_EQ(CMissionCleanupList::count, 1) << "a plain thread leaves the list alone";
    EXPECT_NE(crate->creationKind, OBJECT_KIND_MISSION);
    CTheScripts::Shutdown();

    // A second crate for the mission thread: the first counts among the temporary objects now.
    auto* second = new CObject(kCrate, true);
    second->creationKind = OBJECT_KIND_MISSION;
    CWorld::AddEntity(second);
    const auto secondHandle = static_cast<int32_t>(CPools::GetObjectHandle(second));
    RunRecorded("    MARK_OBJECT_AS_NO_LONGER_NEEDED " + std::to_string(secondHandle), true,
                [secondHandle] { CMissionCleanupList::AddToCleanupList(secondHandle, CLEANUP_OBJECT); });
    EXPECT_EQ(CMissionCleanupList::count, 0);
    EXPECT_NE(second->creationKind, OBJECT_KIND_MISSION);
    EXPECT_EQ(CObject::numTemporaries, 2);
    CTheScripts::Shutdown();

    test::TraceCapture traces;
    RunRecorded("    MARK_CHAR_AS_NO_LONGER_NEEDED 4660\n    MARK_CAR_AS_NO_LONGER_NEEDED 4660");
    EXPECT_EQ(Refusals(traces), 2);
    for (CObject* object : {crate, second}) {
        CWorld::RemoveEntity(object);
        delete object;
    }
    EXPECT_EQ(CObject::numTemporaries, 0);
}

// Contacts 0 and 15 are the table's ends; 16 is refused before anything is written.
TEST_F(ScriptMission, ContactsAreTakenWithinTheirTable)
{
    Run("    DECLARE_MISSION_FLAG_FOR_CONTACT 0 $flag\n    DECLARE_BASE_BRIEF_ID_FOR_CONTACT 0 300\n"
        "    DECLARE_BASE_BRIEF_ID_FOR_CONTACT 15 900");
    EXPECT_EQ(CTheScripts::contacts[0].flagOffset, mScript.Global("flag"));
    EXPECT_EQ(CTheScripts::contacts[0].baseTextNumber, 300);
    EXPECT_EQ(CTheScripts::contacts[15].baseTextNumber, 900);
    CTheScripts::Shutdown();
    test::TraceCapture traces;
    Start("GLOBAL flag\n    DECLARE_MISSION_FLAG_FOR_CONTACT 16 $flag\n    WAIT 100000\n");
    Frames(1);
    ASSERT_FALSE(traces.Traces().empty());
    EXPECT_NE(traces.Traces().back().find("a contact outside 0..15"), std::string::npos);
    for (const CScriptContact& contact : CTheScripts::contacts)
        EXPECT_EQ(contact.flagOffset, 0);
}

// Script slot s is the streaming's special-character slot s - 1, model 25 + s: slot 1 renames
// model 26 (in lower case) and asks for it; slots 0 and 5 are refused and touch no model.
TEST_F(ScriptMission, SpecialCharacterSlotsCountFromOne)
{
    test::TraceCapture traces;
    RunRecorded("    LOAD_SPECIAL_CHARACTER 1 \"CopBoss\"\n    LOAD_SPECIAL_CHARACTER 4 \"Thug\"\n"
                "    LOAD_SPECIAL_CHARACTER 0 \"Nobody\"\n    LOAD_SPECIAL_CHARACTER 5 \"Nobody\"");
    EXPECT_STREQ(CModelInfoStore::GetModelInfo(kSpecialOne)->GetName(), "copboss");
    EXPECT_STREQ(CModelInfoStore::GetModelInfo(kSpecialOne + 3)->GetName(), "thug");
    EXPECT_EQ(CModelStreamer::records[kSpecialOne].flags & 6, 6);
    EXPECT_EQ(Refusals(traces), 2);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("HAS_SPECIAL_CHARACTER_LOADED 0"));
    EXPECT_FALSE(Condition("HAS_SPECIAL_CHARACTER_LOADED 1"));
    Run("    UNLOAD_SPECIAL_CHARACTER 1");
    EXPECT_EQ(CModelStreamer::records[kSpecialOne].flags & STREAMFLAGS_MISSION_KEEP, 0);
}

// LOAD_SPECIAL_MODEL renames only a model that takes other names; the model commands take ids
// 0..5499 and used objects of the script, nothing else.
TEST_F(ScriptMission, OnlyModelsTheScriptMayNameAreAskedFor)
{
    test::TraceCapture traces;
    Run("    LOAD_SPECIAL_MODEL 185 \"CutObj02\"\n    LOAD_SPECIAL_MODEL 100 \"Other\"");
    EXPECT_STREQ(CModelInfoStore::GetModelInfo(kCutsceneModel)->GetName(), "cutobj02");
    EXPECT_STREQ(CModelInfoStore::GetModelInfo(100)->GetName(), "plain");
    EXPECT_EQ(Refusals(traces), 1);
    CTheScripts::Shutdown();

    traces.Clear();
    Start("GLOBAL after\nOBJECT CRATE\n    REQUEST_MODEL -1\n    REQUEST_MODEL 5500\n    REQUEST_MODEL -2\n"
          "    REQUEST_MODEL i32:-2147483648\n    SET_VAR_INT $after 1\n    WAIT 100000\n");
    Frames(1);
    EXPECT_EQ(Global("after"), 1);
    EXPECT_NE(CModelStreamer::records[kCrate].flags & STREAMFLAGS_MISSION_KEEP, 0);
    EXPECT_EQ(Refusals(traces), 3);
    CTheScripts::Shutdown();
    Run("    MARK_MODEL_AS_NO_LONGER_NEEDED 950");
    EXPECT_EQ(CModelStreamer::records[kCrate].flags & STREAMFLAGS_MISSION_KEEP, 0);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("HAS_MODEL_LOADED 5500"));
    EXPECT_FALSE(Condition("HAS_MODEL_LOADED 950"));
}

// The splash name becomes a file name: only letters, digits and '_' make one, so that no script
// steers the path out of the splash folder; a plain name is read (its dictionary slot made).
TEST_F(ScriptMission, ASplashNameIsAPlainFileName)
{
    const char* refused[] = {"..\\x", "../x", "a.b", "", "x y"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        test::TraceCapture traces;
        Run(std::string("    LOAD_SPLASH_SCREEN \"") + name + "\"");
        EXPECT_EQ(Refusals(traces), 1);
        EXPECT_LT(CTexDictionaryStore::FindSlot("splash"), 0);
        CTheScripts::Shutdown();
    }
    Run("    LOAD_SPLASH_SCREEN \"Splash_2\"");
    EXPECT_GE(CTexDictionaryStore::FindSlot("splash"), 0);
}

// The hold flag: on, it is set; off, it is cleared, the music back in its game mode and the
// bridge model asked for at once.
TEST_F(ScriptMission, TheHoldFlagOnAndOff)
{
    RunRecorded("    SET_HOLD_FLAG 1");
    EXPECT_EQ(CTheScripts::holdFlag, 1);
    EXPECT_TRUE(RecordedCalls::calls.empty());
    EXPECT_EQ(CModelStreamer::records[kBridge].flags, 0);
    CTheScripts::Shutdown();
    CTheScripts::holdFlag = 1;
    RunRecorded("    SET_HOLD_FLAG 0");
    EXPECT_EQ(CTheScripts::holdFlag, 0);
    EXPECT_EQ(RecordedCalls::calls, std::vector<std::string>{"SetMusicMode 1"});
    EXPECT_NE(CModelStreamer::GetLoadState(kBridge), STREAMSTATE_REQUESTED) << "flushed at once";
}

// LOAD_COLLISION_WITH_SCREEN on the level already current does nothing at all; on another it
// switches the level.
TEST_F(ScriptMission, LoadingTheCurrentLevelsCollisionDoesNothing)
{
    static std::vector<std::string> gSteps;
    gSteps.clear();
    CCollisionTestsLinks links;
    links.loadLevelCollision = [](int32_t level) { gSteps.push_back("load " + std::to_string(level)); };
    links.freeOtherLevelsCollision = [](int32_t level) { gSteps.push_back("free " + std::to_string(level)); };
    CCollisionTests::SetLinks(links);
    CGameLevel::SetCurrentLevel(1);
    CCollisionTests::collisionLevel = 1;
    Run("    LOAD_COLLISION_WITH_SCREEN 1");
    EXPECT_TRUE(gSteps.empty());
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1);
    CTheScripts::Shutdown();
    Run("    LOAD_COLLISION_WITH_SCREEN 3");
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 3);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"free 3", "load 3"}));
    CCollisionTests::collisionLevel = 0;
}

// The passed mission's key is kept for the statistics and counted; the credits start and stop;
// the save menu has finished once the menu is not shown.
TEST_F(ScriptMission, PassedMissionsCreditsAndTheSaveMenu)
{
    Run("    REGISTER_MISSION_PASSED \"COUR_1\"\n    START_CREDITS");
    EXPECT_EQ(std::string(CStats::lastMissionPassedName, strnlen(CStats::lastMissionPassedName, 8)), "COUR_1");
    EXPECT_EQ(CStats::missionsPassed, 1);
    EXPECT_FALSE(CCredits::IsStopped());
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("ARE_CREDITS_FINISHED"));
    Run("    STOP_CREDITS");
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("ARE_CREDITS_FINISHED"));
    CFrontendMenu::SetVisible(true);
    EXPECT_FALSE(Condition("HAS_SAVE_GAME_FINISHED"));
    CFrontendMenu::SetVisible(false);
    EXPECT_TRUE(Condition("HAS_SAVE_GAME_FINISHED"));
}

// The cutscene commands on a director with nothing loaded: an object the director did not make is
// no cutscene object, and a cutscene object that cannot be made stores -1.
TEST_F(ScriptMission, CutsceneObjectsAreTheDirectorsOwn)
{
    auto* crate = new CObject(kCrate, true);
    CWorld::AddEntity(crate);
    const std::string h = std::to_string(CPools::GetObjectHandle(crate));
    test::TraceCapture traces;
    Run("    CREATE_CUTSCENE_OBJECT 950 $n\n    CREATE_CUTSCENE_OBJECT 9999 $m\n    SET_CUTSCENE_ANIM " + h +
        " \"crate\"\n    CREATE_CUTSCENE_HEAD " + h + " 950 $x\n    SET_CUTSCENE_HEAD_ANIM " + h +
        " \"crate\"\n    START_CUTSCENE\n    SET_CUTSCENE_OFFSET 1.0 2.0 3.0");
    EXPECT_EQ(Global("n"), -1) << "the model is not loaded";
    EXPECT_EQ(Global("m"), -1);
    EXPECT_EQ(Global("x"), -1);
    EXPECT_EQ(CCutsceneDirector::startState, 1);
    EXPECT_EQ(CCutsceneDirector::origin, CVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Refusals(traces), 4);
    CCutsceneDirector::startState = 0;
    CCutsceneDirector::origin = CVector();
    CWorld::RemoveEntity(crate);
    delete crate;
}

// Every command of the family reads exactly the operands the script compiler gives it.
TEST_F(ScriptMission, EveryCommandOfTheFamilyReadsItsOperands)
{
    ExpectEachReadsItsOperands({216, 273, 274, 384, 385, 386, 450, 451, 452, 453, 454, 455, 572, 573,
                               583, 584, 585, 662, 741, 742, 743, 744, 745, 746, 755, 756, 757, 792,
                               907, 971, 984, 985, 1076, 1077, 1078, 1085, 1100, 1101, 1116});
}

}  // namespace
