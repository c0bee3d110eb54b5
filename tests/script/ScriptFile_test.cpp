// The script file: its header segments, the used objects resolved to models, the mission table and
// the mission start; and the bad scripts, refused as the file is read or ended as they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfo.h"
#include "script/MissionCleanup.h"
#include "support/ByteFields.h"
#include "support/ModelStoresFixture.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"

namespace {

using ScriptFile = test::ScriptFixture;

// The two missions add different amounts, so the counter shows which one ran: the launch of
// mission 1 must give 10, while a launch that counted missions from one would give 1. The
// lower-case lamppost is deliberate, for the name test. The long WAIT keeps the main thread alive
// for as long as a test runs frames.
constexpr const char* kTwoMissions = R"(
    GLOBAL counter
    OBJECT CRATE
    OBJECT lamppost
    OBJECT BARRIER
    LOAD_AND_LAUNCH_MISSION_INTERNAL 1
    WAIT 100000
MISSION
    ADD_VAL_TO_INT_VAR $counter 1
    WAIT 100000
MISSION
    ADD_VAL_TO_INT_VAR $counter 10
    TERMINATE_THIS_SCRIPT
)";

// Names are matched while the file loads, so the models must exist before Load and can be dropped
// straight after it. The checks then read only what the load stored in the tables.
TEST_F(ScriptFile, InitReadsTheHeaderTablesAndResolvesUsedObjectsByUpperCaseName)
{
    test::StartModelStores();
    CModelInfoStore::AddAtomicModel(300)->SetName("crate");
    // Turned to upper case this becomes LAMPPOST, which still differs from the script's lamppost,
    // because the script's side is compared as written. Entry 2 therefore stays at 0 although a
    // model of that name exists.
    CModelInfoStore::AddAtomicModel(301)->SetName("LampPost");
    CModelInfoStore::AddAtomicModel(302)->SetName("Barrier");
    // Models 302 and 303 both turn into BARRIER. The pair is here to fix which one wins.
    CModelInfoStore::AddAtomicModel(303)->SetName("barrier");
    Load(kTwoMissions);
    test::StopModelStores();

    EXPECT_TRUE(CTheScripts::IsScriptLoaded());
    // Three OBJECT lines give four entries, because entry 0 is a placeholder that stands for no
    // model. The script's own objects start at entry 1.
    ASSERT_EQ(CTheScripts::numUsedObjects, 4);
    EXPECT_EQ(CTheScripts::usedObjects[0].modelId, 0);
    EXPECT_EQ(CTheScripts::usedObjects[1].modelId, 300);
    EXPECT_STREQ(CTheScripts::usedObjects[1].name, "CRATE");
    // A name written in lower case matches no model: only the models' names are turned to upper.
    EXPECT_EQ(CTheScripts::usedObjects[2].modelId, 0);
    EXPECT_EQ(CTheScripts::usedObjects[3].modelId, 302);  // the first model of that name
    ASSERT_EQ(CTheScripts::numMissions, 2);
    // The expected offsets and sizes come from the assembler's record in mScript, so they follow
    // any change to the script text above.
    EXPECT_EQ(CTheScripts::missionOffsets[0], mScript.missionOffsets[0]);
    EXPECT_EQ(CTheScripts::missionOffsets[1], mScript.missionOffsets[1]);
    EXPECT_EQ(CTheScripts::mainScriptSize, mScript.mainSize);
    EXPECT_EQ(CTheScripts::largestMissionSize, mScript.largestMission);
    // The file is far smaller than the main part, so its missions are read into the space along
    // with the main code, and the whole file can be compared.
    EXPECT_EQ(std::memcmp(CTheScripts::scriptSpace, mScript.bytes.data(), mScript.bytes.size()), 0);
}

TEST_F(ScriptFile, AScriptWithOnlyThePlaceholderObjectResolvesNoName)
{
    // Entry 0's blank name would match a model without a name, were entry 0 looked up.
    test::StartModelStores();
    // A model with an empty name is the trap: if the lookup started at entry 0, the blank
    // placeholder would resolve to 50 instead of 0.
    CModelInfoStore::AddAtomicModel(50)->SetName("");
    Load("WAIT 0\n");
    test::StopModelStores();
    EXPECT_EQ(CTheScripts::numUsedObjects, 1);
    EXPECT_EQ(CTheScripts::usedObjects[0].modelId, 0);
    EXPECT_TRUE(CTheScripts::IsScriptLoaded());
}

// The launch takes two frames. In the first, the main thread loads the mission and its new thread
// joins the active list without running; in the second, that thread adds 10 and terminates, which
// also clears missionLoaded.
TEST_F(ScriptFile, TheMissionStartReadsItsMissionAndStartsItsThreadForTheNextFrame)
{
    Start(kTwoMissions);
    Frames(1);
    EXPECT_EQ(CTheScripts::missionLoaded, 1);
    ASSERT_EQ(ActiveThreads().size(), 2u);
    // A started thread goes to the head of the active list, so the mission's thread stands before
    // the main one.
    CScriptThread* mission = ActiveThreads().front();
    // Whichever mission is loaded, its code is copied to the start of the mission part, just
    // behind the main part, so the thread begins at that fixed offset and not at the mission's
    // offset in the file.
    EXPECT_EQ(mission->instructionOffset, CTheScripts::kMainPartSize);
    EXPECT_EQ(mission->missionThread, 1);
    EXPECT_EQ(mission->runsLoadedMission, 1);
    // Still 0, which shows that the new thread did not get a turn in the frame that started it.
    EXPECT_EQ(Global("counter"), 0);
    Frames(1);
    EXPECT_EQ(Global("counter"), 10);
    EXPECT_EQ(CTheScripts::missionLoaded, 0);  // its thread has ended
    EXPECT_EQ(ActiveThreads().size(), 1u);
}

TEST_F(ScriptFile, AMissionIsReadInItsPartsWholeSizeAndWhatLiesPastTheFileStays)
{
    Load(kTwoMissions);
    uint8_t* missionPart = CTheScripts::scriptSpace + CTheScripts::kMainPartSize;
    // The fill makes bytes that the load leaves alone stand out; over zeroed memory, an untouched
    // byte could not be told from one that was cleared.
    std::memset(missionPart, 0xAA, CTheScripts::kMissionPartSize);

    // Mission 0 reads on through mission 1 to the file's end.
    ASSERT_TRUE(CTheScripts::LoadMission(0));
    // The read asks for a full mission part from the mission's offset, whatever the mission's own
    // length, so a small file delivers everything from that offset to its end. The first byte
    // after that must still hold the fill.
    const size_t rest = mScript.bytes.size() - size_t(mScript.missionOffsets[0]);
    EXPECT_EQ(std::memcmp(missionPart, mScript.bytes.data() + mScript.missionOffsets[0], rest), 0);
    EXPECT_EQ(missionPart[rest], 0xAA);
    EXPECT_EQ(missionPart[CTheScripts::kMissionPartSize - 1], 0xAA);

    // A second fill value keeps the bytes left from mission 0's longer read from being taken for
    // part of this one.
    std::memset(missionPart, 0xBB, CTheScripts::kMissionPartSize);
    ASSERT_TRUE(CTheScripts::LoadMission(1));
    const size_t last = mScript.bytes.size() - size_t(mScript.missionOffsets[1]);
    EXPECT_EQ(std::memcmp(missionPart, mScript.bytes.data() + mScript.missionOffsets[1], last), 0);
    EXPECT_EQ(missionPart[last], 0xBB);
}

// Missions are read from the file during play, not at Init, so the folder that happens to be
// current at that moment must not matter.
TEST_F(ScriptFile, AMissionStartReadsFromTheGameFolderWhateverFolderIsCurrent)
{
    Start(kTwoMissions);
    mFolder.MakeFolder("models");
    // Set after Start, so the script itself has loaded normally and only the mission's read meets
    // the wrong folder.
    CFileAccess::SetDir("models");
    Frames(1);
    EXPECT_EQ(CTheScripts::missionLoaded, 1);
    const size_t size = mScript.bytes.size() - size_t(mScript.missionOffsets[1]);
    EXPECT_EQ(std::memcmp(CTheScripts::scriptSpace + CTheScripts::kMainPartSize,
                          mScript.bytes.data() + mScript.missionOffsets[1], size),
              0);
    // The load leaves the root folder current; it does not go back to models. Code that starts a
    // mission cannot count on its own folder afterwards.
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

// The main thread starts 127 children, which together with itself use up the 128 threads, and then
// asks for a mission. The loop leaves when started reaches 127, so the launch is the first request
// to find no idle thread.
TEST_F(ScriptFile, AMissionStartWithNoIdleThreadIsRefusedBeforeItReadsTheMission)
{
    Start(R"(
        GLOBAL started
    again:
        START_NEW_SCRIPT child
        ADD_VAL_TO_INT_VAR $started 1
        IS_INT_VAR_GREATER_OR_EQUAL_TO_NUMBER $started 127
        GOTO_IF_FALSE again
        LOAD_AND_LAUNCH_MISSION_INTERNAL 0
        WAIT 100000
    child:
        WAIT 100000
    MISSION
        WAIT 100000
    )");
    test::TraceCapture traces;
    Frames(1);
    EXPECT_EQ(ActiveThreads().size(), 128u);
    EXPECT_TRUE(traces.HasTrace("No script thread is free for mission 0\n"));
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    const uint8_t* missionPart = CTheScripts::scriptSpace + CTheScripts::kMainPartSize;
    // Init leaves the mission part zeroed, so zeros here show that the refusal came before the
    // read. A read done first would have overwritten the code of any mission still running there.
    EXPECT_TRUE(std::all_of(missionPart, missionPart + CTheScripts::kMissionPartSize, [](uint8_t b) { return b == 0; }));
}

TEST_F(ScriptFile, InitReadsOnlyTheMainPartAndAMissionBeyondItLoadsFromItsOffset)
{
    // Five missions of filler put the sixth past the main part's 131072 bytes.
    std::string filler = "MISSION\n";
    // A filler mission is 1000 lines of 30 bytes, 30000 in all. Four would reach only about
    // 120000, still inside the main part; five reach 150000 and push the next mission beyond it.
    for (int line = 0; line < 1000; line++) {
        filler += "RAW";
        for (int b = 0; b < 30; b++)
            filler += " 5a";
        filler += "\n";
    }
    std::string source = "GLOBAL counter\nLOAD_AND_LAUNCH_MISSION_INTERNAL 5\nWAIT 100000\n";
    for (int m = 0; m < 5; m++)
        source += filler;
    source += "MISSION\nADD_VAL_TO_INT_VAR $counter 1\nWAIT 100000\n";
    // Load reads the file but starts no thread, so the space can be checked before a launch fills
    // the mission part.
    Load(source);
    // Guards the premise: if the filler shrank, the mission would already lie in the main part and
    // the checks below would prove nothing.
    ASSERT_GT(mScript.missionOffsets[5], CTheScripts::kMainPartSize);
    ASSERT_TRUE(CTheScripts::IsScriptLoaded());
    EXPECT_EQ(std::memcmp(CTheScripts::scriptSpace, mScript.bytes.data(), CTheScripts::kMainPartSize), 0);
    const uint8_t* missionPart = CTheScripts::scriptSpace + CTheScripts::kMainPartSize;
    EXPECT_TRUE(std::all_of(missionPart, missionPart + CTheScripts::kMissionPartSize, [](uint8_t b) { return b == 0; }))
        << "the file's bytes past the main part are not read at Init";

    CTheScripts::StartMainScript();
    // One frame for the main thread to launch mission 5 and one for the mission's thread to add
    // its 1.
    Frames(2);
    EXPECT_EQ(Global("counter"), 1);
    const size_t size = mScript.bytes.size() - size_t(mScript.missionOffsets[5]);
    EXPECT_EQ(std::memcmp(missionPart, mScript.bytes.data() + mScript.missionOffsets[5], size), 0);
}

// Plays one game until its tables are in use, dirties further state by hand, then loads a second
// script without a shutdown between. Whatever Init fails to reset would leak from one game into
// the next.
TEST_F(ScriptFile, InitPutsEveryThreadOnTheIdleListAndResetsTheTablesOfTheLastGame)
{
    Start(R"(
        GLOBAL onMission contactFlag
        DECLARE_MISSION_FLAG $onMission
        DECLARE_MISSION_FLAG_FOR_CONTACT 3 $contactFlag
        DECLARE_BASE_BRIEF_ID_FOR_CONTACT 3 500
        LOAD_AND_LAUNCH_MISSION_INTERNAL 0
        FAIL_CURRENT_MISSION
        START_NEW_SCRIPT other
        WAIT 100000
    other:
        WAIT 100000
    MISSION
        WAIT 100000
    )");
    Frames(1);
    // The main thread, other and the mission's thread. The reset therefore has to gather threads
    // from the active list as well as the idle one.
    ASSERT_EQ(ActiveThreads().size(), 3u);
    ASSERT_EQ(CTheScripts::missionLoaded, 1);
    // What the game and the later command families leave behind.
    CTheScripts::storedCarHandle = 5;
    // The values set here differ from the ones Init gives, otherwise a missed reset would pass
    // unseen. This field, saveConstantByte and firstTimePlayerControl start at 1, so they are set
    // to 0.
    CTheScripts::releaseReplacedMissionCar = 0;
    CTheScripts::lastRandomPedHandle = 9;
    // Tables are dirtied at a high index, here 31 and below 15 and 24, so that a reset that stops
    // after the first entries is caught.
    CTheScripts::reservedSaveRecords[31][0] = 4;
    CTheScripts::reservedSaveRecords[31][1] = 4;
    CTheScripts::reservedSaveValue = 7;
    CTheScripts::saveConstantByte = 0;
    CTheScripts::playerControlCountdown = 9;
    CTheScripts::areaDebug = 1;
    CTheScripts::firstTimePlayerControl = 0;
    CTheScripts::QueueDebugLine(0, 0, 0, 1, 1, 1, 2, 3);
    CTheScripts::spheres[15].inUse = 1;
    CTheScripts::spheres[15].generation = 9;
    CTheScripts::textListClearMode = 2;
    CTheScripts::numScriptTexts = 1;
    CTheScripts::numScriptRects = 1;
    CTheScripts::buildingSwaps[24].newModel = 3;
    CTheScripts::buildingSwaps[24].oldModel = 4;
    CMissionCleanupList::AddToCleanupList(77, CLEANUP_PED);
    CFlippedCarWatch::Add(78);
    CStuckCarWatch::entries[0].handle = 79;

    Load("GLOBAL x\nWAIT 0\n");

    // Every thread idle and reset, thread 0 first in, so thread 127 heads the list.
    EXPECT_EQ(CTheScripts::activeThreads, nullptr);
    // Walks down from 127 in step with the list. The order matters because starting a thread takes
    // the head, so it decides which thread a script gets.
    int32_t expected = CTheScripts::kNumThreads - 1;
    for (CScriptThread* thread = CTheScripts::idleThreads; thread != nullptr; thread = thread->next, expected--) {
        ASSERT_EQ(thread, &CTheScripts::scriptThreads[expected]);
        EXPECT_FALSE(thread->active);
        EXPECT_STREQ(thread->name, "noname");
        EXPECT_EQ(thread->instructionOffset, 0);
        EXPECT_EQ(thread->returnDepth, 0);
        EXPECT_EQ(thread->missionThread, 0);
        EXPECT_EQ(thread->deathArrestEnabled, 1);
    }
    // Ending at exactly -1 means that all 128 threads were met once; a lost thread would leave a
    // higher number.
    EXPECT_EQ(expected, -1);
    EXPECT_EQ(CTheScripts::scriptThreads[0].next, nullptr);

    EXPECT_EQ(CTheScripts::onMissionFlag, 0);
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    EXPECT_EQ(CTheScripts::failMissionCountdown, 0);
    EXPECT_EQ(CTheScripts::contacts[3].flagOffset, 0);
    EXPECT_EQ(CTheScripts::contacts[3].baseTextNumber, 0);
    EXPECT_EQ(CTheScripts::storedCarHandle, -1);
    EXPECT_EQ(CTheScripts::releaseReplacedMissionCar, 1);
    EXPECT_EQ(CTheScripts::lastRandomPedHandle, -1);
    // A cleared record is the pair -1 and 0, not two zeros.
    EXPECT_EQ(CTheScripts::reservedSaveRecords[31][0], -1);
    EXPECT_EQ(CTheScripts::reservedSaveRecords[31][1], 0);
    EXPECT_EQ(CTheScripts::reservedSaveValue, 0);
    EXPECT_EQ(CTheScripts::saveConstantByte, 1);
    EXPECT_EQ(CTheScripts::numMissions, 0);
    EXPECT_EQ(CTheScripts::missionOffsets[0], 0);
    EXPECT_EQ(CTheScripts::playerControlCountdown, 0);
    EXPECT_EQ(CTheScripts::areaDebug, 0);
    EXPECT_EQ(CTheScripts::firstTimePlayerControl, 1);
    EXPECT_EQ(CTheScripts::numDebugLines, 0);
    EXPECT_EQ(CTheScripts::spheres[15].inUse, 0);
    // The generation goes back to 1, not 0, although inUse is cleared to 0.
    EXPECT_EQ(CTheScripts::spheres[15].generation, 1);
    EXPECT_EQ(CTheScripts::textListClearMode, 0);
    EXPECT_EQ(CTheScripts::numScriptTexts, 0);
    EXPECT_EQ(CTheScripts::numScriptRects, 0);
    EXPECT_EQ(CTheScripts::buildingSwaps[24].newModel, -1);
    EXPECT_EQ(CTheScripts::buildingSwaps[24].oldModel, -1);
    EXPECT_EQ(CMissionCleanupList::count, 0);
    EXPECT_EQ(CMissionCleanupList::entries[0].kind, CLEANUP_FREE);
    EXPECT_EQ(CFlippedCarWatch::entries[0].handle, -1);
    EXPECT_EQ(CStuckCarWatch::entries[0].handle, -1);
    // The last game's mission part is gone with the rest of the space.
    const uint8_t* missionPart = CTheScripts::scriptSpace + CTheScripts::kMainPartSize;
    EXPECT_TRUE(std::all_of(missionPart, missionPart + CTheScripts::kMissionPartSize, [](uint8_t b) { return b == 0; }));

    CTheScripts::StartMainScript();
    // The start takes the idle list's head, so the main script runs on thread 127 in a fresh game.
    EXPECT_EQ(CTheScripts::activeThreads, &CTheScripts::scriptThreads[127]);
}

// No script file is written, so Init must report the failure and leave no script loaded.
// StartMainScript then has to do nothing, and the frames at the end run with an empty active list.
TEST_F(ScriptFile, AMissingScriptIsTracedByNameAndStartsNoThread)
{
    test::TraceCapture traces;
    CTheScripts::Init();
    CTheScripts::StartMainScript();
    EXPECT_FALSE(CTheScripts::IsScriptLoaded());
    EXPECT_EQ(ActiveThreads().size(), 0u);
    EXPECT_TRUE(traces.HasTrace("Failed to load data\\main.scm\n"));
    Frames(2);
}

// ---- bad files ----------------------------------------------------------------------------------------

struct BadFile
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Changes the assembled script in place before it is loaded. The segment offsets in it still
    // describe the undamaged layout, which is how a case finds the field to spoil.
    std::function<void(test::AssembledScript&)> damage;
    // Only the reason; the test adds the file name before it and the line break after it.
    const char* trace;
};

class ScriptBadFile : public test::ScriptFixture, public ::testing::WithParamInterface<BadFile>
{};

// Starts from a valid script with two globals, one object and two missions, so the single damage
// is the only cause for refusal. StartMainScript is called all the same, to show that a refused
// file starts no thread.
TEST_P(ScriptBadFile, IsTracedByNameAndRunsNothing)
{
    std::string error;
    ASSERT_TRUE(test::AssembleScript("GLOBAL a b\nOBJECT CRATE\nWAIT 0\nMISSION\nWAIT 0\nMISSION\nWAIT 0\n", mScript,
                                     error))
        << error;
    GetParam().damage(mScript);
    test::TraceCapture traces;
    LoadBytes(mScript.bytes);
    CTheScripts::StartMainScript();
    EXPECT_FALSE(CTheScripts::IsScriptLoaded());
    EXPECT_EQ(ActiveThreads().size(), 0u);
    // Both counts are 0 even when the damage sits in the mission table, which is checked after the
    // objects. A refused file leaves no half-filled tables behind.
    EXPECT_EQ(CTheScripts::numMissions, 0);
    EXPECT_EQ(CTheScripts::numUsedObjects, 0);
    EXPECT_TRUE(traces.HasTrace(std::string("data\\main.scm: ") + GetParam().trace + "\n")) << traces.Traces().size();
    Frames(1);
}

// For the four-byte fields: jump targets, the used objects' count and the mission offsets. The
// position counts from the start of the file.
void SetI32(test::AssembledScript& script, size_t at, int32_t value)
{
    test::WriteAt(script.bytes, at).I32(value);
}

// For the missions' count, which has two bytes; a four-byte write there would also change the
// field behind it.
void SetI16(test::AssembledScript& script, size_t at, int16_t value)
{
    test::WriteAt(script.bytes, at).I16(value);
}

// Each segment opens with a jump: command word at 0, operand type at 2, target at 3 to 6. The
// objects' count stands at 8 in its segment, the missions' count at 16 in theirs, with offsets
// from 20, four bytes each. Counts of 201 and 121 are one past the limits. Three objects are one
// more than the placeholder and CRATE, so they run into the next segment; five missions need 12
// bytes more than the table's two. A target equal to the file's size is already outside.
INSTANTIATE_TEST_SUITE_P(
    Header, ScriptBadFile,
    ::testing::Values(
        BadFile{"FirstJumpNotAGoto", [](auto& s) { test::WriteAt(s.bytes, 0).U16(1); },
                "it does not begin with a jump over its globals"},
        BadFile{"FirstJumpUntyped", [](auto& s) { test::WriteAt(s.bytes, 2).U8(4); },
                "it does not begin with a jump over its globals"},
        BadFile{"TooShortForAHeader", [](auto& s) { s.bytes.resize(5); },
                "it does not begin with a jump over its globals"},
        BadFile{"ObjectsBeyondTheFile", [](auto& s) { SetI32(s, 3, int32_t(s.bytes.size())); },
                "the used objects' segment lies outside the file"},
        BadFile{"ObjectsInsideTheFirstJump", [](auto& s) { SetI32(s, 3, 3); },
                "the used objects' segment lies outside the file"},
        BadFile{"ObjectsNegative", [](auto& s) { SetI32(s, 3, -100); }, "the used objects' segment lies outside the file"},
        BadFile{"SecondJumpMissing", [](auto& s) { test::WriteAt(s.bytes, size_t(s.objectsSegment)).U16(0); },
                "the used objects' segment does not begin with a jump"},
        BadFile{"TooManyUsedObjects", [](auto& s) { SetI32(s, size_t(s.objectsSegment) + 8, 201); },
                "it names more than 200 used objects"},
        BadFile{"UsedObjectsPastTheirSegment", [](auto& s) { SetI32(s, size_t(s.objectsSegment) + 8, 3); },
                "the used objects run into the missions' segment"},
        BadFile{"MissionsBeyondTheFile", [](auto& s) { SetI32(s, size_t(s.objectsSegment) + 3, 1 << 20); },
                "the missions' segment lies outside the file"},
        BadFile{"ThirdJumpMissing", [](auto& s) { test::WriteAt(s.bytes, size_t(s.missionsSegment) + 2).U8(2); },
                "the missions' segment does not begin with a jump"},
        BadFile{"TooManyMissions", [](auto& s) { SetI16(s, size_t(s.missionsSegment) + 16, 121); },
                "it has more than 120 missions"},
        BadFile{"NegativeMissions", [](auto& s) { SetI16(s, size_t(s.missionsSegment) + 16, -1); },
                "it has more than 120 missions"},
        BadFile{"MissionTableOverTheCode", [](auto& s) { SetI16(s, size_t(s.missionsSegment) + 16, 5); },
                "the mission table runs into the main script"},
        BadFile{"MainCodeBeyondTheFile", [](auto& s) { SetI32(s, size_t(s.missionsSegment) + 3, int32_t(s.bytes.size())); },
                "the main script lies outside the file"},
        BadFile{"MissionBeyondTheFile",
                [](auto& s) { SetI32(s, size_t(s.missionsSegment) + 24, int32_t(s.bytes.size())); },
                "mission 1 lies outside the file"},
        BadFile{"MissionNegative", [](auto& s) { SetI32(s, size_t(s.missionsSegment) + 20, -1); },
                "mission 0 lies outside the file"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

// ---- bad scripts as they run ----------------------------------------------------------------------

struct BadScript
{
    const char* name;
    const char* code;  // runs in the main thread behind "bad:"; the watcher thread counts on
    // Searched for inside the traced line, which also names the thread and the offset where it
    // ended.
    const char* trace;
};

class ScriptBadCode : public test::ScriptFixture, public ::testing::WithParamInterface<BadScript>
{};

// Frame 1 ends at the main thread's WAIT 0, so the bad code runs in frame 2, when the capture is
// already on. The watcher shows that the fault ends one thread and not the whole run.
TEST_P(ScriptBadCode, EndsItsThreadTracedAndTheOthersGoOn)
{
    // The script has exactly one mission, so mission 1 is the first number out of range. The WAIT
    // behind the bad code would keep the thread alive if the fault went unnoticed, and the count
    // of active threads would then be 2.
    Start(std::string(R"(
        GLOBAL ticks
        SCRIPT_NAME "main"
        START_NEW_SCRIPT watcher
        WAIT 0
    bad:
        )") + GetParam().code + R"(
        WAIT 100000
    watcher:
        ADD_VAL_TO_INT_VAR $ticks 1
        WAIT 0
        GOTO watcher
    MISSION
        WAIT 0
    )");
    Frames(1);
    test::TraceCapture traces;
    Frames(1);
    ASSERT_EQ(ActiveThreads().size(), 1u) << "the bad thread goes on";
    EXPECT_EQ(ThreadNamed("main"), nullptr);
    // An empty capture gives an empty string, so the test fails with a message instead of reading
    // the back of an empty list.
    const std::string trace = traces.Traces().empty() ? std::string() : traces.Traces().back();
    EXPECT_NE(trace.find("Script main ended at "), std::string::npos) << trace;
    EXPECT_NE(trace.find(GetParam().trace), std::string::npos) << trace;
    Frames(2);
    // The watcher is started in frame 1 but first runs in frame 2, so frames 2 to 4 give three
    // ticks.
    EXPECT_EQ(Global("ticks"), 3);
}

// A negative label counts from the mission part's start at 131072: -32768 gives 163840, one past
// the space, and is refused as a jump. -32767 gives the last byte, so the jump passes and the
// fetch of the two-byte command fails instead. The lowest label, -2147483648, has no positive
// counterpart in 32 bits, so simply negating it would overflow. Most other cases sit just past a
// limit, such as local 18, contact 16 or the seventh GOSUB.
INSTANTIATE_TEST_SUITE_P(
    Running, ScriptBadCode,
    ::testing::Values(
        BadScript{"NegativeGlobal", "SET_VAR_INT g:-4 1", "global outside the script space"},
        BadScript{"NegativeGlobalRead", "SET_VAR_INT $ticks g:-2", "global outside the script space"},
        BadScript{"LocalPastTheTimers", "SET_LVAR_INT @18 1", "local outside 0..17"},
        BadScript{"NegativeLocalRead", "WAIT @-1", "local outside 0..17"},
        BadScript{"JumpPastTheMainPart", "GOTO i32:131072", "jump outside the main part"},
        BadScript{"JumpPastTheMissionPart", "GOTO -32768", "jump outside the mission part"},
        BadScript{"JumpToTheLowestLabel", "GOSUB i32:-2147483648", "jump outside the mission part"},
        BadScript{"FetchPastTheEnd", "GOTO -32767", "read past the end of the script space"},
        BadScript{"LiteralForAVariable", "#8 5 5", "an operand that is not a variable where a variable stands"},
        BadScript{"SeventhGosub", "deeper: GOSUB deeper", "GOSUB deeper than 6"},
        BadScript{"ReturnWithNoCall", "RETURN", "RETURN with no GOSUB to return to"},
        BadScript{"MissionOutOfRange", "LOAD_AND_LAUNCH_MISSION_INTERNAL 1", "a mission outside the script's missions"},
        BadScript{"NegativeMission", "LOAD_AND_LAUNCH_MISSION_INTERNAL -1", "a mission outside the script's missions"},
        BadScript{"ContactOutOfRange", "DECLARE_BASE_BRIEF_ID_FOR_CONTACT 16 100", "a contact outside 0..15"},
        BadScript{"StartOutsideItsPart", "START_NEW_SCRIPT i32:200000 1 2", "START_NEW_SCRIPT to a label outside its part"},
        BadScript{"EndlessLoop", "forever: GOTO forever", "262144 bytes of script read in one turn without a wait"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return info.param.name; });

// A thread looping over starts of itself with long value lists fills every thread, and each
// turn of such a thread ends once it has read its limit, however few commands that took, so
// that 128 of them cannot hold a frame for long.
TEST_F(ScriptFile, ThreadsStartingThemselvesInALoopEndWhenTheirTurnHasReadItsLimit)
{
    // The sixteen values make each start command long, so the byte limit is reached after
    // relatively few commands. Once the threads run out, each further start is refused with a
    // trace and the loop goes on.
    Start(R"(
        SCRIPT_NAME "main"
    spawn:
        START_NEW_SCRIPT spawn 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
        GOTO spawn
    MISSION
        WAIT 0
    )");
    test::TraceCapture traces;
    Frames(1);
    // The main thread took one of the 128 and started 127 more. It has ended, and the others
    // remain because they do not run in the frame that started them.
    EXPECT_EQ(ActiveThreads().size(), 127u) << "every other thread started";
    EXPECT_EQ(ThreadNamed("main"), nullptr);
    const std::vector<std::string>& lines = traces.Traces();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Script main ended at "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("262144 bytes of script read in one turn without a wait"), std::string::npos)
        << lines.back();
    // Counts the rounds whose start found no idle thread; the 127 that succeeded left no such line
    // and are added below.
    const auto refused = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("No script thread is free") != std::string::npos;
    });
    // Two commands a round: the turn ended after a few thousand of them.
    EXPECT_GT(refused, 0);
    // Rounds times two commands. 16384 commands within 262144 bytes would average 16 bytes each;
    // this loop's average is higher, so fewer fit in the turn.
    EXPECT_LT((refused + 127) * 2, 16384);
}

TEST_F(ScriptFile, ATextOperandAtTheEndOfTheSpaceEndsItsThread)
{
    // The mission part's last 6 bytes: SCRIPT_NAME's word and only 4 of its 8 text bytes.
    Start(R"(
        LOAD_AND_LAUNCH_MISSION_INTERNAL 0
        WAIT 100000
    MISSION
        GOTO i32:-32762
    )");
    // The mission is loaded in this frame but runs only in the next, which leaves room to place
    // the command at the end of the space by hand.
    Frames(1);
    // The jump to -32762 lands on 131072 + 32762 = 163834, six bytes before the end at 163840. The
    // command word is stored low byte first: 932 becomes 0xA4, then 0x03.
    CTheScripts::scriptSpace[CTheScripts::kScriptSpaceSize - 6] = 932 & 0xFF;
    CTheScripts::scriptSpace[CTheScripts::kScriptSpaceSize - 5] = 932 >> 8;
    test::TraceCapture traces;
    Frames(1);
    EXPECT_EQ(ActiveThreads().size(), 1u);
    // A mission thread ended by a fault frees the mission part just as a normal end does;
    // otherwise the flag would go on claiming a mission that no thread runs.
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    ASSERT_FALSE(traces.Traces().empty());
    // The offset in the trace is where the command begins, 163834, not where the read ran out.
    EXPECT_NE(traces.Traces().back().find("ended at 163834: read past the end"), std::string::npos)
        << traces.Traces().back();
}

}  // namespace
