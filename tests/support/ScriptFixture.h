// The script runtime's test fixture: a game folder of its own whose "data\main.scm" a test
// assembles from source, the game time at 1000 ms with a time step of 1.0 (20 ms a frame), and
// the runtime, the messages, the pads and the player put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileAccess.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/Messages.h"
#include "platform/os/Files.h"
#include "script/TheScripts.h"
#include "support/PadFixture.h"
#include "support/ScriptAssembler.h"
#include "support/ScriptCommandTable.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace test {

class ScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldRandom = GetRandomState();
        CTimer::timeInMilliseconds = 1000;
        CTimer::timeStep = 1.0f;
        mFolder.MakeFolder("data");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CMessages::Init();
        ResetPadsAndWhatTheyRead();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        CMessages::Shutdown();
        ResetPadsAndWhatTheyRead();
        CTimer::Initialise();
        SeedRandomNumber(mOldRandom);
    }

    // Assembles the source into the folder's script file and reads it (CTheScripts::Init).
    void Load(std::string_view source)
    {
        std::string error;
        ASSERT_TRUE(AssembleScript(source, mScript, error)) << error;
        LoadBytes(mScript.bytes);
    }
    void LoadBytes(const std::vector<uint8_t>& bytes)
    {
        mFolder.WriteFile("data/main.scm", std::string(bytes.begin(), bytes.end()));
        CTheScripts::Init();
    }
    // Load, then the main thread started, as a new game does.
    void Start(std::string_view source)
    {
        Load(source);
        CTheScripts::StartMainScript();
    }
    // Scripts' passes, each 20 ms of game time after the last.
    static void Frames(int count)
    {
        for (int i = 0; i < count; i++) {
            CTheScripts::Process();
            CTimer::timeInMilliseconds += 20;
        }
    }

    // Runs the code in one pass of the main thread, or of a mission thread, with the globals
    // flag, after, n, m, x, y and z; every line of it must be read (the last sets $after).
    void Run(const std::string& code, bool mission = false)
    {
        const std::string body = code + "\n    SET_VAR_INT $after 1\n    WAIT 100000\n";
        if (mission)
            Start("GLOBAL flag after n m x y z\n    LAUNCH_MISSION job\n    WAIT 100000\njob:\n" + body);
        else
            Start("GLOBAL flag after n m x y z\n" + body);
        Frames(mission ? 2 : 1);  // the mission thread takes its first turn in the next pass
        EXPECT_EQ(Global("after"), 1) << code;
    }
    // Whether the condition command holds, run in one pass of the main thread.
    bool Condition(const std::string& command)
    {
        Run("    SET_VAR_INT $flag 0\n    " + command + "\n    GOTO_IF_FALSE done\n    SET_VAR_INT $flag 1\ndone:");
        const bool result = Global("flag") == 1;
        CTheScripts::Shutdown();
        return result;
    }

    // Each command of the numbers, its operands filled in (WithOperandsFilled), reads exactly the
    // operands the script compiler gives it: the command behind it runs, and no thread ends.
    void ExpectEachReadsItsOperands(const std::vector<int32_t>& numbers)
    {
        for (int32_t number : numbers) {
            const ScriptCommandForm* form = FindScriptCommand(number);
            ASSERT_NE(form, nullptr) << number;
            SCOPED_TRACE(form->name);
            TraceCapture traces;
            Run("    " + WithOperandsFilled(*form));
            for (const std::string& trace : traces.Traces())
                EXPECT_EQ(trace.find(" ended at "), std::string::npos) << trace;
            CTheScripts::Shutdown();
        }
    }

    // The lines of the captured traces in which a thread refused an operand (and went on).
    static int Refusals(const TraceCapture& traces)
    {
        int count = 0;
        for (const std::string& line : traces.Traces())
            count += line.rfind("Script ", 0) == 0 && line.find(" ended at ") == std::string::npos ? 1 : 0;
        return count;
    }

    int32_t Global(std::string_view name) const
    {
        return CScriptThread::ReadCell(CTheScripts::scriptSpace + mScript.Global(name));
    }
    float GlobalFloat(std::string_view name) const { return std::bit_cast<float>(Global(name)); }
    void SetGlobal(std::string_view name, int32_t value)
    {
        CScriptThread::WriteCell(CTheScripts::scriptSpace + mScript.Global(name), value);
    }

    // The active threads from the head of the list.
    static std::vector<CScriptThread*> ActiveThreads()
    {
        std::vector<CScriptThread*> threads;
        for (CScriptThread* thread = CTheScripts::activeThreads; thread != nullptr; thread = thread->next)
            threads.push_back(thread);
        return threads;
    }
    // The active thread of that name, or null.
    static CScriptThread* ThreadNamed(std::string_view name)
    {
        for (CScriptThread* thread : ActiveThreads()) {
            if (std::string_view(thread->name, strnlen(thread->name, sizeof(thread->name))) == name)
                return thread;
        }
        return nullptr;
    }

    TempFolder mFolder;
    AssembledScript mScript;
    uint32_t mOldRandom = 1;
};

}  // namespace test
