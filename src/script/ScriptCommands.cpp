// The command handlers from 200 on, with the thread starts and ends, the AND/OR groups, the mission
// machinery the runtime owns, and the small utilities (game time, square roots, sines, random
// ranges, unit conversions, thread names). The commands below 200 are the interpreter's own, in
// ScriptThread.cpp.
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"

namespace {

// Runs the numbered commands from 200 on that start and stop threads and missions or work out
// small values. Operands and results share one array, CTheScripts::scriptArgs: CollectArguments
// fills it, a handler works on its slots, and StoreResults hands the first slots back to the
// script. A handler answers 0 for a command it has carried out, 1 after setting a wait, and -1 for
// a number it does not know. StartNewScript, LaunchMission and StartMission all end in
// CTheScripts::StartScriptAt and differ in what they check and mark around it.
int32_t* Args()
{
    return CTheScripts::scriptArgs;
}

// Floats travel as raw bits in the integer slots, so 1.0f lies there as 1065353216; an ordinary
// cast would give that huge number instead of 1.
float FloatArg(int i)
{
    return std::bit_cast<float>(CTheScripts::scriptArgs[i]);
}

void SetFloatArg(int i, float value)
{
    CTheScripts::scriptArgs[i] = std::bit_cast<int32_t>(value);
}

// The letters A to Z of an 8-byte name turned to lower case, the other bytes as they are.
void LowerName(char (&name)[8])
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

}  // namespace

// ---- thread starts and ends -------------------------------------------------------------------------

void CScriptThread::StartNewScript()
{
    // The label stands before the values in the command, so it is collected first and the value
    // list is then read from where it ends.
    CollectArguments(1);
    int32_t offset = 0;
    if (!mFaulted && !LabelToOffset(Args()[0], offset))
        Fault("START_NEW_SCRIPT to a label outside its part");

    // The values for the new thread's locals, up to a type byte 0.
    int32_t values[kLocalCount] = {};
    int32_t count = 0;
    bool dropped = false;
    while (!mFaulted) {
        const uint8_t* type = Fetch(1);
        if (type == nullptr || *type == 0)
            break;
        // Fetch has already passed the type byte, which ReadTypedValue reads for itself. Without
        // the step back the value would be decoded from one byte too far.
        instructionOffset--;
        int32_t value = 0;
        ReadTypedValue(value);
        // Values beyond the sixteenth are still read, only not kept, because the loop has to reach
        // the closing 0 for the next command to start at the right byte.
        if (count < kLocalCount)
            values[count++] = value;
        else
            dropped = true;
    }
    // A fault in the label or in a value ends the command before a thread is taken.
    if (mFaulted)
        return;
    if (dropped)
        TraceMessage("Script %.8s at %d: START_NEW_SCRIPT passes more than 16 values\n", name, mCommandOffset);

    // The whole array is copied, so locals that were passed no value start at 0. With no thread to
    // be had, the values are simply lost.
    CScriptThread* thread = CTheScripts::StartScriptAt(offset);
    if (thread != nullptr)
        std::memcpy(thread->locals, values, sizeof(values));
}

// Starts a thread at a label and marks it as a mission thread. Unlike StartMission it loads
// nothing, so runsLoadedMission and missionLoaded stay as they are.
void CScriptThread::LaunchMission()
{
    CollectArguments(1);
    int32_t offset = 0;
    if (!mFaulted && !LabelToOffset(Args()[0], offset))
        Fault("LAUNCH_MISSION to a label outside its part");
    if (mFaulted)
        return;
    if (CScriptThread* thread = CTheScripts::StartScriptAt(offset))
        thread->missionThread = 1;
}

// Loads a mission by number and starts its thread at kMainPartSize. A bad number faults the
// calling script, while a lack of threads or a failed load lets it go on.
void CScriptThread::StartMission()
{
    CollectArguments(1);
    if (mFaulted)
        return;
    const int32_t mission = Args()[0];
    if (mission < 0 || mission >= CTheScripts::numMissions) {
        Fault("a mission outside the script's missions");
        return;
    }
    // Asked before loading, so that no mission is loaded without a thread to run it.
    if (CTheScripts::NextIdleThread() == nullptr) {
        TraceMessage("No script thread is free for mission %d\n", mission);
        return;
    }
    // The clock stands still during the load. Resume comes before the test of the result, so a
    // failed load also sets the clock going again.
    CTimer::Suspend();
    const bool loaded = CTheScripts::LoadMission(mission);
    CScriptThread* thread = loaded ? CTheScripts::StartScriptAt(CTheScripts::kMainPartSize) : nullptr;
    CTimer::Resume();
    if (thread == nullptr)
        return;
    // The marks are set only once the thread exists; a failed start leaves missionLoaded
    // unchanged.
    thread->missionThread = 1;
    thread->runsLoadedMission = 1;
    CTheScripts::missionLoaded = 1;
}

void CScriptThread::TerminateAllWithName()
{
    char wanted[8];
    ReadTextOperand(wanted);
    if (mFaulted)
        return;
    // SCRIPT_NAME stores its names in lower case, so the wanted name must be lowered too or a
    // capital would keep it from matching.
    LowerName(wanted);
    for (CScriptThread* thread = CTheScripts::activeThreads; thread != nullptr;) {
        // The link is read before Terminate runs, so the walk does not depend on what that does to
        // the thread's place in the list.
        CScriptThread* following = thread->next;
        // The caller too, should it match: it stops in the following frames, its turn goes on.
        if (std::strncmp(thread->name, wanted, kNameSize) == 0)
            thread->Terminate();
        thread = following;
    }
}

// ---- the handlers -----------------------------------------------------------------------------------

int8_t CScriptThread::ProcessCommands200To299(int32_t command)
{
    switch (command) {
    case 214:  // ANDOR
        CollectArguments(1);
        if (!mFaulted)
            SetAndOrState(Args()[0]);
        return 0;
    case 215:  // LAUNCH_MISSION
        LaunchMission();
        return 0;
    case 273:  // SET_DEATHARREST_STATE
        CollectArguments(1);
        // Only 1 switches it on; 0, 2 or -1 all switch it off.
        deathArrestEnabled = Args()[0] == 1 ? 1 : 0;
        return 0;
    case 274:  // HAS_DEATHARREST_BEEN_EXECUTED
        UpdateCompareFlag(deathArrestExecuted != 0);
        return 0;
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands300To399(int32_t command)
{
    switch (command) {
    case 384: {  // DECLARE_MISSION_FLAG
        // What is kept is where the global variable lies, not its present value.
        const int32_t flag = GetGlobalOperand();
        if (!mFaulted)
            CTheScripts::onMissionFlag = flag;
        return 0;
    }
    case 385: {  // DECLARE_MISSION_FLAG_FOR_CONTACT
        CollectArguments(1);
        // Copied out of the shared array before the next operand is read.
        const int32_t contact = Args()[0];
        const int32_t flag = GetGlobalOperand();
        if (!mFaulted && (contact < 0 || contact >= CTheScripts::kNumContacts))
            Fault("a contact outside 0..15");
        if (!mFaulted)
            CTheScripts::contacts[contact].flagOffset = flag;
        return 0;
    }
    case 386: {  // DECLARE_BASE_BRIEF_ID_FOR_CONTACT
        CollectArguments(2);
        const int32_t contact = Args()[0];
        if (!mFaulted && (contact < 0 || contact >= CTheScripts::kNumContacts))
            Fault("a contact outside 0..15");
        if (!mFaulted)
            CTheScripts::contacts[contact].baseTextNumber = Args()[1];
        return 0;
    }
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands400To499(int32_t command)
{
    switch (command) {
    case 445:  // GET_GAME_TIMER
        // A time of 2^31 milliseconds, about 24.9 days, comes out as a negative number.
        Args()[0] = static_cast<int32_t>(CTimer::timeInMilliseconds);
        StoreResults(1);
        return 0;
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands500To599(int32_t command)
{
    switch (command) {
    case 507:  // SQRT
        CollectArguments(1);
        // A negative operand gives NaN, which is stored like any other result.
        SetFloatArg(0, std::sqrt(FloatArg(0)));
        StoreResults(1);
        return 0;
    case 520: {  // GENERATE_RANDOM_FLOAT_IN_RANGE
        CollectArguments(2);
        const float low = FloatArg(0);
        const float high = FloatArg(1);
        // For 10 to 20, a draw of 16384 is a factor of 0.5 and gives 15. With equal limits the
        // result is that limit, and neither test below applies.
        float value = low + (high - low) * static_cast<float>(GetRandomNumber() & 0xFFFF) / 32768.0f;
        // The highest draws fall short of the maximum by less than a float can tell from it when
        // the range is narrow beside its start: the float next to the maximum stands for them.
        if ((low < high && value >= high) || (low > high && value <= high))
            value = std::nextafter(high, low);
        SetFloatArg(0, value);
        StoreResults(1);
        return 0;
    }
    case 521: {  // GENERATE_RANDOM_INT_IN_RANGE
        CollectArguments(2);
        // Widened to 64 bits because the span may not fit in 32: from -2000000000 to 2000000000 it
        // is 4000000000.
        const int64_t low = Args()[0];
        const int64_t high = Args()[1];
        // The cast cuts off the fraction: for 0 to 10, a draw of 16384 gives 5 and one of 32767
        // gives 9, not 10.
        const int64_t step = static_cast<int64_t>(static_cast<double>(high - low) * (GetRandomNumber() & 0xFFFF) / 32768.0);
        Args()[0] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(low + step)));
        StoreResults(1);
        return 0;
    }
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands600To699(int32_t command)
{
    switch (command) {
    case 659:  // GET_ZERO
        Args()[0] = 0;
        StoreResults(1);
        return 0;
    case 673:  // WAIT_SKIPPABLE
        CollectArguments(2);
        // Either the command's second operand or the thread's own skippableWait is enough to make
        // the wait skippable.
        Wait(Args()[0], Args()[1] != 0 || skippableWait != 0);
        return 1;
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands700To799(int32_t command)
{
    switch (command) {
    case 717:  // GOSUB_FILE
        // Only the first operand is used, but the second must be taken as well, and before the
        // jump, or it would be decoded as a command on return.
        CollectArguments(2);
        if (!mFaulted)
            GoSub(Args()[0]);
        return 0;
    case 758:  // SIN
    case 759:  // COS
    {
        CollectArguments(1);
        // Scripts give angles in degrees: 90 becomes about 1.5708 radians, whose sine is 1.
        const float radians = FloatArg(0) * std::numbers::pi_v<float> / 180.0f;
        SetFloatArg(0, command == 758 ? std::sin(radians) : std::cos(radians));
        StoreResults(1);
        return 0;
    }
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands800To899(int32_t)
{
    return -1;
}

int8_t CScriptThread::ProcessCommands900To999(int32_t command)
{
    switch (command) {
    case 932: {  // SCRIPT_NAME
        // Read into a buffer of its own, so a fault while reading leaves the thread with its old
        // name.
        char newName[8];
        ReadTextOperand(newName);
        if (!mFaulted) {
            LowerName(newName);
            std::memcpy(name, newName, sizeof(name));
        }
        return 0;
    }
    case 935:  // RESERVED_935
    case 936:  // RESERVED_936
        // The operand has no effect but must be read, so that the thread finds the next command
        // behind it.
        CollectArguments(1);
        return 0;
    case 937:  // RESERVED_937
        return 0;
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands1000To1099(int32_t command)
{
    switch (command) {
    case 1046:  // RESERVED_1046
        return 0;
    case 1047:  // LOAD_AND_LAUNCH_MISSION_INTERNAL
        StartMission();
        return 0;
    case 1060:  // RESERVED_CONDITION_1060
        UpdateCompareFlag(false);
        return 0;
    case 1061:  // CONVERT_METRES_TO_FEET
        CollectArguments(1);
        // A foot counts as 0.3 metres here, so 3 metres become 10 feet.
        SetFloatArg(0, FloatArg(0) / 0.3f);
        StoreResults(1);
        return 0;
    case 1069:  // CONVERT_METRES_TO_FEET_INT
        CollectArguments(1);
        // The operand is a whole number, so it is converted rather than read as float bits: 10
        // metres make 33.33 and are stored as 33.
        Args()[0] = FloatToInt(static_cast<float>(Args()[0]) * 3.3333333f);
        StoreResults(1);
        return 0;
    default:
        return -1;
    }
}

int8_t CScriptThread::ProcessCommands1100To1199(int32_t command)
{
    switch (command) {
    case 1113:  // TERMINATE_ALL_SCRIPTS_WITH_THIS_NAME
        TerminateAllWithName();
        return 0;
    case 1116:  // FAIL_CURRENT_MISSION
        // Only the countdown is set here; the script that gave the command carries on with its
        // next one.
        CTheScripts::failMissionCountdown = 2;
        return 0;
    case 1124:  // RESERVED_1124
    case 1125:  // RESERVED_1125
        return 0;
    default:
        return -1;
    }
}
