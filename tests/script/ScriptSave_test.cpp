// The scripts' block of a saved game: what a save writes, what a load puts back over a freshly
// read script, and the blocks a load refuses before it changes anything.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "core/Pools.h"
#include "loading/ModelInfoStore.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "support/ScriptFixture.h"

namespace {

// Two threads with different state to save: main adds 1 to $counter whenever its 100 ms wait ends,
// while second sets its local 3 to 77 and then sleeps inside a GOSUB, so a save meets a thread
// that still has a return pending.
constexpr const char* kSource = R"(
GLOBAL onMission flag counter
    SCRIPT_NAME "main"
    DECLARE_MISSION_FLAG $onMission
    DECLARE_MISSION_FLAG_FOR_CONTACT 3 $flag
    DECLARE_BASE_BRIEF_ID_FOR_CONTACT 3 250
    START_NEW_SCRIPT second
loop:
    WAIT 100
    ADD_VAL_TO_INT_VAR $counter 1
    GOTO loop
second:
    SCRIPT_NAME "second"
    SET_LVAR_INT @3 77
    GOSUB deeper
    GOTO second
deeper:
    WAIT 5000
    RETURN
)";

class ScriptSaveTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        CModelInfoStore::Init();
        Load(kSource);
        CTheScripts::StartMainScript();
        // Each pass moves the clock by 120 ms, more than main's WAIT 100, so the counter has moved
        // by the end. The 600 ms in all stay below the WAIT 5000 of second, which therefore still
        // sleeps in deeper when a test begins.
        for (int pass = 0; pass < 5; ++pass) {
            CTheScripts::Process();
            CTimer::timeInMilliseconds += 120;
        }
    }

    void TearDown() override
    {
        CModelInfoStore::Shutdown();
        ScriptFixture::TearDown();
    }

    // The 32-bit word at offset 3 of the script space serves as the size of the globals. The tests
    // call it v and add it to the offset of whatever follows the globals in a block.
    static int32_t Globals() { return CBoundedReader(CTheScripts::scriptSpace + 3, 4).I32(); }

    static std::vector<uint8_t> Save()
    {
        std::vector<uint8_t> block(60000);
        uint32_t length = 0;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(CTheScripts::SaveState(block.data(), static_cast<uint32_t>(block.size()), length));
        block.resize(length);
        return block;
    }

    static std::vector<std::string> ThreadNames()
    {
        std::vector<std::string> names;
        // Walked from the head, so the names come in list order. strnlen bounds a name that fills
        // its array with no terminating zero.
        for (CScriptThread* thread = CTheScripts::activeThreads; thread; thread = thread->next)
            names.emplace_back(thread->name, strnlen(thread->name, sizeof thread->name));
        return names;
    }

    // A little-endian word written into the block at `at`.
    static void Poke(std::vector<uint8_t>& block, size_t at, int32_t value)
    {
        CBoundedWriter(block.data() + at, 4).I32(value);
    }
};

TEST_F(ScriptSaveTest, TheBlockHoldsTheGlobalsTheTablesAndEveryThreadAndComesBackInReverseOrder)
{
    const int32_t v = Globals();
    const std::vector<uint8_t> block = Save();
    // The sum: 12 bytes for the tag, the length and the globals' size, v bytes of globals, 4 for
    // the size of the fixed part, 968 for that part and 4 for the thread count make 988 + v; each
    // thread then adds 136.
    ASSERT_EQ(block.size(), size_t(v) + 988 + 136 * 2);
    EXPECT_EQ(std::memcmp(block.data(), "SCR", 4), 0);
    // The length word leaves out the tag and itself, hence 988 - 8 = 980.
    EXPECT_EQ(CBoundedReader(block.data() + 4, 4).I32(), v + 980 + 136 * 2);
    EXPECT_EQ(CBoundedReader(block.data() + 12 + v, 4).I32(), 968);
    EXPECT_EQ(CBoundedReader(block.data() + 16 + v, 4).I32(), mScript.Global("onMission"));
    // Contact records are 8 bytes each from 20 + v, so contact 3 has its flag's offset at 44 + v
    // and its base brief at 48 + v.
    EXPECT_EQ(CBoundedReader(block.data() + 20 + v + 3 * 8, 4).I32(), mScript.Global("flag"));
    EXPECT_EQ(CBoundedReader(block.data() + 24 + v + 3 * 8, 4).I32(), 250);
    EXPECT_EQ(CBoundedReader(block.data() + 148 + v, 4).I32(), -1) << "the reserved records";
    EXPECT_EQ(block[968 + v], 1) << "the constant byte";
    EXPECT_EQ(CBoundedReader(block.data() + 984 + v, 4).I32(), 2);

    const std::vector<std::string> before = ThreadNames();
    const int32_t counter = CScriptThread::ReadCell(CTheScripts::scriptSpace + mScript.Global("counter"));
    ASSERT_GT(counter, 0);
    // The game goes on, then the save is loaded: the script file is read again and the saved state
    // goes over it.
    for (int pass = 0; pass < 5; ++pass) {
        CTheScripts::Process();
        CTimer::timeInMilliseconds += 120;
    }
    ASSERT_TRUE(CTheScripts::LoadState(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(CScriptThread::ReadCell(CTheScripts::scriptSpace + mScript.Global("counter")), counter);
    EXPECT_EQ(CTheScripts::onMissionFlag, mScript.Global("onMission"));
    EXPECT_EQ(CTheScripts::contacts[3].baseTextNumber, 250);
    const std::vector<std::string> after = ThreadNames();
    EXPECT_EQ(after, std::vector<std::string>(before.rbegin(), before.rend()));
    const CScriptThread* second = CTheScripts::activeThreads;
    // Found by name, because a load turns the list round and a fixed position would not survive
    // it.
    while (second && std::string(second->name) != "second")
        second = second->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->locals[3], 77);
    EXPECT_EQ(second->returnDepth, 1);

    // Loading twice leaves what loading once left.
    const std::vector<uint8_t> once = Save();
    // The comparison is with a save made after the first load, not with block, whose threads stand
    // in the opposite order. A load that added to the live threads instead of replacing them would
    // show up here.
    ASSERT_TRUE(CTheScripts::LoadState(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(Save(), once);
}

TEST_F(ScriptSaveTest, NoThreadsMakeTheShortestBlock)
{
    CTheScripts::Init();  // the script read again, nothing started
    const std::vector<uint8_t> block = Save();
    EXPECT_EQ(block.size(), size_t(Globals()) + 988);
    ASSERT_TRUE(CTheScripts::LoadState(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(CTheScripts::activeThreads, nullptr);
}

TEST_F(ScriptSaveTest, NoSaveWhileAMissionIsLoadedAndNoneLargerThanItsRoom)
{
    std::vector<uint8_t> block(60000);
    uint32_t length = 123;
    // The room is exactly that of a block without threads, 2 * 136 bytes short. length starts at
    // 123 so that the 0 proves the refusal wrote it.
    EXPECT_FALSE(CTheScripts::SaveState(block.data(), size_t(Globals()) + 988, length)) << "two threads do not fit";
    EXPECT_EQ(length, 0u);
    CTheScripts::missionLoaded = 1;
    EXPECT_FALSE(CTheScripts::SaveState(block.data(), static_cast<uint32_t>(block.size()), length));
    EXPECT_EQ(length, 0u);
    CTheScripts::missionLoaded = 0;
}

TEST_F(ScriptSaveTest, ASwapWhosePoolSlotIsFreeKeepsItsModelsWithoutABuilding)
{
    CPools::Initialise();
    CModelInfoStore::AddAtomicModel(5);
    CModelInfoStore::AddAtomicModel(6);
    std::vector<uint8_t> block = Save();
    const size_t v = static_cast<size_t>(Globals());
    // Swap records take 16 bytes each from 408 + v, so the extra 16 picks slot 1. Its words are
    // the kind of pool, the pool slot plus one (8 for slot 7), the new model and the old one.
    // Models 5 and 6 were added first, since a load refuses a model with no record.
    Poke(block, 408 + v + 16, 2);  // swap slot 1: a building in slot 7 of the pool, which is free
    Poke(block, 412 + v + 16, 8);
    Poke(block, 416 + v + 16, 5);
    Poke(block, 420 + v + 16, 6);
    EXPECT_TRUE(CTheScripts::LoadState(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(CTheScripts::buildingSwaps[1].building, nullptr);
    EXPECT_EQ(CTheScripts::buildingSwaps[1].newModel, 5);
    EXPECT_EQ(CTheScripts::buildingSwaps[1].oldModel, 6);
    CPools::Shutdown();
}

TEST_F(ScriptSaveTest, ABlockThatDoesNotFitThisScriptIsRefusedAndChangesNothing)
{
    const std::vector<uint8_t> good = Save();
    const size_t v = static_cast<size_t>(Globals());
    const size_t thread0 = 988 + v;
    struct Case
    {
        const char* what;
        size_t at;  // a word written there; SIZE_MAX cuts the block instead
        int32_t value;
    };
    // Each row spoils one thing in a good block. The tag 0x525343, stored low byte first, reads
    // "CSR"; the length is one too high; 3 threads are claimed where 2 are stored. The hidden
    // entities start at 808 + v, after 25 swap records of 16 bytes from 408 + v.
    const Case cases[] = {
        {"another tag", 0, 0x525343},
        {"a length word that is not the block's", 4, int32_t(v) + 981 + 272},
        {"another script's globals", 8, int32_t(v) + 4},
        {"a fixed part of another size", 12 + v, 964},
        {"more threads than the block holds", 984 + v, 3},
        {"more threads than there are", 984 + v, 129},
        {"a thread outside the script space", thread0 + 16, 1 << 20},
        {"a thread returning too deep", thread0 + 44, 7},
        {"a swap naming no pool", 408 + v, 3},
        {"a swapped model with no record", 408 + v, 2},
        {"a hidden entity naming no pool", 808 + v, 5},
        {"a cut block", SIZE_MAX, 0},
    };
    const int32_t counter = CScriptThread::ReadCell(CTheScripts::scriptSpace + mScript.Global("counter"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block = good;
        if (c.at == SIZE_MAX)
            block.resize(block.size() - 136);
        else
            Poke(block, c.at, c.value);
        // Raised before each load, so that a refusal coming after the globals were copied would be
        // caught: the cell would be back at the saved value.
        CScriptThread::WriteCell(CTheScripts::scriptSpace + mScript.Global("counter"), counter + 1);
        EXPECT_FALSE(CTheScripts::LoadState(block.data(), static_cast<uint32_t>(block.size())));
        EXPECT_EQ(CScriptThread::ReadCell(CTheScripts::scriptSpace + mScript.Global("counter")), counter + 1)
            << "nothing of it was loaded";
    }
}

}  // namespace
