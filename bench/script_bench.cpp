// The script interpreter's speed in commands a second, and what a pass allocates.
//
// BM_TightLoopAgainstSwitchDecoder runs a tight loop (add a value to a global, compare it, jump
// back while it is not yet over the end) through the runtime's passes, and the same bytes through
// a minimal decoder (one switch over the three command words, the operands read in place with no
// checks), in turn, the order swapped every iteration so that both see the same machine; after the
// passes both scripts' spaces must hold the same bytes. A pass of the runtime also does what every
// pass does whatever its threads run (the pass's own upkeep), which the decoder does not: it is
// timed in the same rotation as a pass whose thread sleeps (`upkeep_us_a_pass`). It reports both
// rates, the runtime's time over the decoder's as `runtime_over_decoder`, and the interpreting
// alone (the runtime's time less its upkeep) over the decoder's as `interpreting_over_decoder`
// (`within_3_times` says whether that stays at 3 or below), and beside it the same over a decoder
// that checks nothing (`interpreting_over_unchecked_decoder`).
//
// BM_128ThreadsAtWaitZero runs passes of 128 threads that each wait 0 and jump back, and counts
// the heap allocations of those passes with a counting allocator (`allocations`, none expected).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "CountingAllocator.h"
#include "core/Timer.h"
#include "script/TheScripts.h"
#include "support/ScriptAssembler.h"

namespace {

constexpr int32_t kLoopsAPass = 10000;
// Each pass: the loop's three commands kLoopsAPass + 1 times, then the reset, the wait and the jump.
constexpr int64_t kCommandsAPass = 3 * (kLoopsAPass + 1) + 3;

// The script's bytes put straight into the space of a runtime that read no file, its main thread
// started at offset 0 (the header's jumps lead it to the code).
bool LoadScript(const std::string& source, test::AssembledScript& script)
{
    std::string error;
    if (!test::AssembleScript(source, script, error))
        return false;
    CTheScripts::Init();
    std::memcpy(CTheScripts::scriptSpace, script.bytes.data(), script.bytes.size());
    return CTheScripts::StartScriptAt(0) != nullptr;
}

// The minimal decoder: the same three commands of the loop, plus the reset, the wait and the jump
// back that close a pass, with the operand forms the assembler chose for them. Like the runtime it
// reads nothing outside the space: a command word, each operand's bytes and each variable's cell
// are checked against the space's end first, one check each (a read that would leave it ends
// the pass).
int16_t Int16At(const uint8_t* at)
{
    int16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

int32_t Int32At(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

constexpr int32_t kSpace = CTheScripts::kScriptSpaceSize;

bool Fits(int32_t at, int32_t bytes)
{
    return at >= 0 && at <= kSpace - bytes;
}

// A variable's cell: false when it would lie outside the space.
bool Cell(const uint8_t* space, int32_t at, int32_t& cell)
{
    if (!Fits(at, 2))
        return false;
    cell = Int16At(space + at);
    return Fits(cell, 4);
}

// One check for the operand's type and bytes (5 at most), one more for a variable's cell.
bool Value(const uint8_t* space, int32_t& at, int32_t& value)
{
    if (!Fits(at, 5))
        return false;
    const uint8_t type = space[at++];
    value = 0;
    switch (type) {
    case 1: value = Int32At(space + at); at += 4; return true;
    case 2: {
        const int32_t cell = Int16At(space + at);
        if (!Fits(cell, 4))
            return false;
        value = Int32At(space + cell);
        at += 2;
        return true;
    }
    case 4: value = int8_t(space[at]); at += 1; return true;
    case 5: value = Int16At(space + at); at += 2; return true;
    default: return true;
    }
}

int64_t DecodePass(uint8_t* space, int32_t& at)
{
    int64_t commands = 0;
    bool flag = false;
    int32_t value = 0;
    int32_t cell = 0;
    for (;;) {
        if (!Fits(at, 2))
            return commands;
        const uint16_t word = uint16_t(space[at] | space[at + 1] << 8);
        at += 2;
        commands++;
        switch (word) {
        case 8:  // ADD_VAL_TO_INT_VAR
            if (!Cell(space, at + 1, cell))
                return commands;
            at += 3;
            if (!Value(space, at, value))
                return commands;
            value += Int32At(space + cell);
            std::memcpy(space + cell, &value, 4);
            break;
        case 24:  // IS_INT_VAR_GREATER_THAN_NUMBER
            if (!Cell(space, at + 1, cell))
                return commands;
            at += 3;
            if (!Value(space, at, value))
                return commands;
            flag = Int32At(space + cell) > value;
            break;
        case 77:  // GOTO_IF_FALSE
            if (!Value(space, at, value))
                return commands;
            if (!flag)
                at = value;
            break;
        case 4:  // SET_VAR_INT
            if (!Cell(space, at + 1, cell))
                return commands;
            at += 3;
            if (!Value(space, at, value))
                return commands;
            std::memcpy(space + cell, &value, 4);
            break;
        case 1:  // WAIT
            Value(space, at, value);
            return commands;
        case 2:  // GOTO
            if (!Value(space, at, value))
                return commands;
            at = value;
            break;
        default:
            return commands;
        }
    }
}

// The same decoder with no checks at all, for comparison.
int32_t UncheckedValue(const uint8_t* space, int32_t& at)
{
    const uint8_t type = space[at++];
    int32_t value = 0;
    switch (type) {
    case 1: value = Int32At(space + at); at += 4; break;
    case 2: value = Int32At(space + Int16At(space + at)); at += 2; break;
    case 4: value = int8_t(space[at]); at += 1; break;
    case 5: value = Int16At(space + at); at += 2; break;
    default: break;
    }
    return value;
}

int64_t DecodePassUnchecked(uint8_t* space, int32_t& at)
{
    int64_t commands = 0;
    bool flag = false;
    for (;;) {
        const uint16_t word = uint16_t(space[at] | space[at + 1] << 8);
        at += 2;
        commands++;
        switch (word) {
        case 8: {  // ADD_VAL_TO_INT_VAR
            uint8_t* cell = space + Int16At(space + at + 1);
            at += 3;
            const int32_t sum = Int32At(cell) + UncheckedValue(space, at);
            std::memcpy(cell, &sum, 4);
            break;
        }
        case 24: {  // IS_INT_VAR_GREATER_THAN_NUMBER
            const uint8_t* cell = space + Int16At(space + at + 1);
            at += 3;
            flag = Int32At(cell) > UncheckedValue(space, at);
            break;
        }
        case 77: {  // GOTO_IF_FALSE
            const int32_t label = UncheckedValue(space, at);
            if (!flag)
                at = label;
            break;
        }
        case 4: {  // SET_VAR_INT
            uint8_t* cell = space + Int16At(space + at + 1);
            at += 3;
            const int32_t value = UncheckedValue(space, at);
            std::memcpy(cell, &value, 4);
            break;
        }
        case 1:  // WAIT
            UncheckedValue(space, at);
            return commands;
        case 2:  // GOTO
            at = UncheckedValue(space, at);
            break;
        default:
            return commands;
        }
    }
}

const std::string kTightLoop = R"(
    GLOBAL x
top:
    ADD_VAL_TO_INT_VAR $x 1
    IS_INT_VAR_GREATER_THAN_NUMBER $x )" + std::to_string(kLoopsAPass) +
                               R"(
    GOTO_IF_FALSE top
    SET_VAR_INT $x 0
    WAIT 0
    GOTO top
)";

void BM_TightLoopAgainstSwitchDecoder(benchmark::State& state)
{
    test::AssembledScript script;
    if (!LoadScript(kTightLoop, script)) {
        state.SkipWithError("the loop does not assemble");
        return;
    }
    // The decoder's own copy of the same bytes, entered where the runtime's first pass (through
    // the header's jumps) left its thread: at the jump back behind the wait.
    static uint8_t copy[CTheScripts::kScriptSpaceSize];
    static uint8_t uncheckedCopy[CTheScripts::kScriptSpaceSize];
    std::memcpy(copy, script.bytes.data(), script.bytes.size());
    std::memcpy(uncheckedCopy, script.bytes.data(), script.bytes.size());
    CTheScripts::Process();
    int32_t decoderAt = CTheScripts::activeThreads->instructionOffset;
    int32_t uncheckedAt = decoderAt;

    using Clock = std::chrono::steady_clock;
    const auto time = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    int64_t runtimeCommands = 0, decoderCommands = 0;
    const auto runtime = [&runtimeCommands] {
        CTheScripts::Process();
        runtimeCommands += kCommandsAPass;
    };
    const auto decoder = [&decoderCommands, &decoderAt] {
        decoderCommands += DecodePass(copy, decoderAt);
        benchmark::DoNotOptimize(copy);
    };
    int64_t uncheckedCommands = 0;
    const auto unchecked = [&uncheckedCommands, &uncheckedAt] {
        uncheckedCommands += DecodePassUnchecked(uncheckedCopy, uncheckedAt);
        benchmark::DoNotOptimize(uncheckedCopy);
    };
    // A pass with the thread asleep until long after: the pass's upkeep alone.
    const auto upkeep = [] {
        CScriptThread* thread = CTheScripts::activeThreads;
        const uint32_t wake = thread->wakeTime;
        thread->wakeTime = CTimer::timeInMilliseconds + 1000000u;
        CTheScripts::Process();
        thread->wakeTime = wake;
    };
    double runtimeSeconds = 0.0, decoderSeconds = 0.0, upkeepSeconds = 0.0, uncheckedSeconds = 0.0;
    int turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            switch ((turn + i) % 4) {
            case 0: runtimeSeconds += time(runtime); break;
            case 1: decoderSeconds += time(decoder); break;
            case 2: uncheckedSeconds += time(unchecked); break;
            default: upkeepSeconds += time(upkeep); break;
            }
        }
        ++turn;
    }
    if (decoderCommands != runtimeCommands || uncheckedCommands != runtimeCommands) {
        state.SkipWithError("the decoder did not run the same commands");
        return;
    }
    if (std::memcmp(copy, CTheScripts::scriptSpace, script.bytes.size()) != 0) {
        state.SkipWithError("the decoder's space and the runtime's differ after the passes");
        return;
    }
    const double ratio = runtimeSeconds / decoderSeconds;
    const double interpreting = (runtimeSeconds - upkeepSeconds) / decoderSeconds;
    state.counters["runtime_commands_a_second"] = double(runtimeCommands) / runtimeSeconds;
    state.counters["decoder_commands_a_second"] = double(decoderCommands) / decoderSeconds;
    state.counters["runtime_over_decoder"] = ratio;
    state.counters["upkeep_us_a_pass"] = upkeepSeconds * 1e6 / double(state.iterations());
    state.counters["interpreting_over_decoder"] = interpreting;
    state.counters["within_3_times"] = interpreting <= 3.0 ? 1.0 : 0.0;
    state.counters["interpreting_over_unchecked_decoder"] = (runtimeSeconds - upkeepSeconds) / uncheckedSeconds;
    CTheScripts::Shutdown();
}
BENCHMARK(BM_TightLoopAgainstSwitchDecoder)->Unit(benchmark::kMicrosecond)->Iterations(400)->Repetitions(5);

void BM_128ThreadsAtWaitZero(benchmark::State& state)
{
    test::AssembledScript script;
    const std::string source = R"(
        GLOBAL started
    more:
        START_NEW_SCRIPT idle
        ADD_VAL_TO_INT_VAR $started 1
        IS_INT_VAR_GREATER_OR_EQUAL_TO_NUMBER $started 127
        GOTO_IF_FALSE more
    idle:
        WAIT 0
        GOTO idle
    )";
    if (!LoadScript(source, script)) {
        state.SkipWithError("the script does not assemble");
        return;
    }
    CTheScripts::Process();  // the main thread starts the other 127
    CTheScripts::Process();
    int threads = 0;
    for (CScriptThread* thread = CTheScripts::activeThreads; thread != nullptr; thread = thread->next)
        threads++;
    if (threads != CTheScripts::kNumThreads) {
        state.SkipWithError("not every thread is running");
        return;
    }
    gAllocations = 0;
    gCounting = true;
    for (auto _ : state) {
        CTheScripts::Process();
        CTimer::timeInMilliseconds += 20;
    }
    gCounting = false;
    state.counters["allocations"] = double(gAllocations.load());
    state.counters["threads"] = double(threads);
    // Each thread's turn is the wait ending it, then the jump back at its next turn.
    state.counters["commands_a_second"] =
        benchmark::Counter(double(state.iterations()) * 2 * threads, benchmark::Counter::kIsRate);
    CTheScripts::Shutdown();
}
BENCHMARK(BM_128ThreadsAtWaitZero)->Unit(benchmark::kMicrosecond);

}  // namespace
