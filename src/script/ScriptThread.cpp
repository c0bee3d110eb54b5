// The interpreter: the thread record and its lists, operands, the compare flag, jumps and
// subroutines, the turn and the death-and-arrest unwind, and the commands below 200 (flow and the
// variable commands), kept together so that the commands of a tight loop are decoded in one place.
#include "script/ScriptThread.h"

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"
#include "peds/PlayerState.h"
#include "script/MissionCleanup.h"
#include "script/TheScripts.h"

// The operands and the globals' cells are read and written in the script file's little-endian
// order; the locals are the machine's ints and are reached as cells too, so the machine's order
// must be the same.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int32_t kSpaceSize = CTheScripts::kScriptSpaceSize;

// Operand type bytes.
enum : uint8_t
{
    // The number of bytes after the type byte depends on the type: 4 for a 32-bit int, 1 for an
    // 8-bit int and 2 for each of the others.
    OPERAND_INT32 = 1,
    OPERAND_GLOBAL = 2,
    OPERAND_LOCAL = 3,
    OPERAND_INT8 = 4,
    OPERAND_INT16 = 5,
    OPERAND_FLOAT16 = 6,  // a 16-bit number of sixteenths
};

// Each caller has checked that the bytes lie in the script space.
int16_t ReadInt16(const uint8_t* at)
{
    // The cast brings the sign back, so the bytes FF FF read as -1. A global's offset or a local's
    // index can therefore come out negative, and the range checks have to test for that.
    return static_cast<int16_t>(LoadLittleEndianU16(at));
}

int32_t ReadInt32(const uint8_t* at)
{
    return static_cast<int32_t>(LoadLittleEndianU32(at));
}

// A global's cell, when its 4 bytes lie in the space.
bool GlobalInSpace(int32_t offset)
{
    // The last offset that passes is kSpaceSize - 4, whose cell ends on the last byte of the
    // space.
    return offset >= 0 && offset <= kSpaceSize - 4;
}

}  // namespace

// ---- cells ------------------------------------------------------------------------------------------

int32_t CScriptThread::ReadCell(const uint8_t* cell)
{
    return ReadInt32(cell);
}

float CScriptThread::ReadFloatCell(const uint8_t* cell)
{
    // A cell holds 32 bits with no mark of their kind; the command that reads it decides whether
    // they are an int or a float.
    return std::bit_cast<float>(LoadLittleEndianU32(cell));
}

void CScriptThread::WriteCell(uint8_t* cell, int32_t value)
{
    StoreLittleEndianU32(cell, static_cast<uint32_t>(value));
}

void CScriptThread::WriteFloatCell(uint8_t* cell, float value)
{
    StoreLittleEndianU32(cell, std::bit_cast<uint32_t>(value));
}

// ---- the record and its lists -----------------------------------------------------------------------

void CScriptThread::Reset()
{
    // The links are cleared without unhooking the neighbours, so the thread must be in no list
    // when it is reset. The active mark is not touched here.
    next = nullptr;
    previous = nullptr;
    std::memset(name, 0, sizeof(name));
    // Six letters are copied without a terminator; the memset before has already put zeros behind
    // them.
    std::memcpy(name, "noname", 6);
    instructionOffset = 0;
    std::memset(returnStack, 0, sizeof(returnStack));
    returnDepth = 0;
    std::memset(locals, 0, sizeof(locals));
    compareFlag = 0;
    missionThread = 0;
    skippableWait = 0;
    wakeTime = 0;
    andOrState = 0;
    notFlag = 0;
    deathArrestEnabled = 1;
    deathArrestExecuted = 0;
    runsLoadedMission = 0;
}

void CScriptThread::AddToList(CScriptThread** head)
{
    // The thread goes in at the front, so a list runs from the newest to the oldest. Its old links
    // are overwritten, so it must have left its former list first.
    next = *head;
    previous = nullptr;
    if (*head != nullptr)
        (*head)->previous = this;
    *head = this;
}

void CScriptThread::RemoveFromList(CScriptThread** head)
{
    // The head must belong to the list the thread is really in: when the thread stands first, this
    // is the step that moves the head on.
    if (*head == this)
        *head = next;
    if (previous != nullptr)
        previous->next = next;
    if (next != nullptr)
        next->previous = previous;
    next = nullptr;
    previous = nullptr;
}

namespace {

// A link of a saved record: the thread's place in the pool + 1, 0 for none.
uint32_t SavedLink(const CScriptThread* thread)
{
    for (int32_t i = 0; i < CTheScripts::kNumThreads; i++) {
        if (thread == &CTheScripts::scriptThreads[i])
            return static_cast<uint32_t>(i + 1);
    }
    // A null link ends here as well, since no place in the pool has that address.
    return 0;
}

}  // namespace

void CScriptThread::WriteRecord(CBoundedWriter& out) const
{
    // The order and widths of the fields here must match ReadRecord step for step, as the record
    // carries no tags. Links go out as pool places because an address would mean nothing after a
    // load.
    out.U32(SavedLink(next));
    out.U32(SavedLink(previous));
    out.Bytes(name, sizeof(name));
    out.I32(instructionOffset);
    for (int32_t entry : returnStack)
        out.I32(entry);
    out.U16(returnDepth);
    // These filler bytes have their counterpart in a Skip of the same length in ReadRecord.
    out.Zeros(2);
    for (int32_t cell : locals)
        out.I32(cell);
    out.U8(compareFlag);
    out.U8(missionThread);
    out.U8(skippableWait);
    out.Zeros(1);
    out.U32(wakeTime);
    out.U16(andOrState);
    out.U8(notFlag);
    out.U8(deathArrestEnabled);
    out.U8(deathArrestExecuted);
    out.U8(runsLoadedMission);
    out.Zeros(2);
}

void CScriptThread::ReadRecord(CBoundedReader& in)
{
    // The two saved links, 4 bytes each, are passed over. The record's next, previous and active
    // stay as they were, so putting the thread into a list is left to the caller.
    in.Skip(8);
    in.Bytes(name, sizeof(name));
    instructionOffset = in.I32();
    for (int32_t& entry : returnStack)
        entry = in.I32();
    // The depth is taken as it stands in the save, with no check against the size of the stack;
    // GoSub and Return test it before they use it as an index.
    returnDepth = in.U16();
    in.Skip(2);
    for (int32_t& cell : locals)
        cell = in.I32();
    compareFlag = in.U8();
    missionThread = in.U8();
    skippableWait = in.U8();
    in.Skip(1);
    wakeTime = in.U32();
    andOrState = in.U16();
    notFlag = in.U8();
    deathArrestEnabled = in.U8();
    deathArrestExecuted = in.U8();
    runsLoadedMission = in.U8();
    in.Skip(2);
}

// ---- faults and the end of a thread -----------------------------------------------------------------

void CScriptThread::Fault(const char* what)
{
    // The first fault of a command is the one reported; those that follow from it are silent until
    // ExecuteCommand clears the mark.
    if (mFaulted)
        return;
    // From here on Fetch gives null, so the rest of the handler that is still running reads no
    // more script. That handler goes on to its end on a record already in the idle list.
    mFaulted = true;
    TraceMessage("Script %.8s ended at %d: %s\n", name, mCommandOffset, what);
    Terminate();
}

// Unlike Fault, this leaves the thread running and the fault mark alone; it is for a command that
// is turned down while the script can go on.
void CScriptThread::Refuse(const char* what) const
{
    TraceMessage("Script %.8s at %d: %s\n", name, mCommandOffset, what);
}

// The offset takes bits 0..17 and the thread's place the bits above, below bit 31.
static_assert(kSpaceSize <= 1 << 18 && CTheScripts::kNumThreads <= 1 << 13);

// Gives one number for a command in a thread, the same each time that thread runs it. For the
// thread in place 3 with its command at offset 1000, it is 0x80000000 | 0xC0000 | 0x3E8 =
// 0x800C03E8. The thread must lie in the pool, as its place comes from a pointer difference.
uint32_t CScriptThread::CallSiteId() const
{
    const auto index = static_cast<uint32_t>(this - CTheScripts::scriptThreads);
    return 0x80000000u | index << 18 | static_cast<uint32_t>(mCommandOffset);
}

void CScriptThread::Terminate()
{
    // A second call does nothing, so a command that ends the thread and then faults cannot unhook
    // it twice.
    if (!active)
        return;
    // The thread that runs the loaded mission takes the mark down however it ends, by its own
    // command or by a fault.
    if (runsLoadedMission)
        CTheScripts::missionLoaded = 0;
    // After these two steps next leads into the idle list, so a loop over the active threads must
    // fetch the next one before it runs this one.
    RemoveFromList(&CTheScripts::activeThreads);
    AddToList(&CTheScripts::idleThreads);
    active = false;
}

// ---- operands ---------------------------------------------------------------------------------------

const uint8_t* CScriptThread::Fetch(int32_t count)
{
    // After a fault nothing more is read, which lets callers fetch several pieces in a row and
    // test for the fault once at the end.
    if (mFaulted)
        return nullptr;
    // Unsigned, so that a negative offset fails too.
    if (static_cast<uint32_t>(instructionOffset) > static_cast<uint32_t>(kSpaceSize - count)) {
        Fault("read past the end of the script space");
        return nullptr;
    }
    const uint8_t* at = CTheScripts::scriptSpace + instructionOffset;
    instructionOffset += count;
    // Counts bytes read, not distance moved: a jump adds nothing, but a loop adds its bytes again
    // on each round. Run holds the sum against its limit.
    mTurnBytes += count;
    return at;
}

// True means that the type byte was a known one, not that a value was read: on a fault in the
// operand's data or range the value keeps what it had, so callers must look at the fault mark. An
// unknown type takes its one byte, returns false and is no fault.
bool CScriptThread::ReadTypedValue(int32_t& value)
{
    // The common case with one check: the longest operand fits the space. Anything else, and a
    // variable outside its range, takes the way below, which faults as it should.
    const uint32_t at = static_cast<uint32_t>(instructionOffset);
    // Five bytes are the type byte and a 32-bit int. A shorter operand in the last four bytes of
    // the space is still good, but it is read by the slower way below.
    if (!mFaulted && at <= static_cast<uint32_t>(kSpaceSize - 5)) {
        const uint8_t* operand = CTheScripts::scriptSpace + at;
        // Stays 0 when a variable is out of range. Nothing has been consumed then, so the way
        // below starts again at the type byte and raises the fault.
        int32_t length = 0;
        switch (operand[0]) {
        case OPERAND_INT32:
            value = ReadInt32(operand + 1);
            length = 5;
            break;
        case OPERAND_GLOBAL: {
            const int32_t offset = ReadInt16(operand + 1);
            if (GlobalInSpace(offset)) {
                value = ReadInt32(CTheScripts::scriptSpace + offset);
                length = 3;
            }
            break;
        }
        case OPERAND_LOCAL: {
            const int32_t index = ReadInt16(operand + 1);
            if (index >= 0 && index < kLocalCells) {
                value = locals[index];
                length = 3;
            }
            break;
        }
        case OPERAND_INT8:
            value = static_cast<int8_t>(operand[1]);
            length = 2;
            break;
        case OPERAND_INT16:
            value = ReadInt16(operand + 1);
            length = 3;
            break;
        case OPERAND_FLOAT16:
            // The float's bits travel in the int. A stored 24 becomes 1.5, and the range is -2048
            // to 2047.9375 in steps of 1/16.
            value = std::bit_cast<int32_t>(static_cast<float>(ReadInt16(operand + 1)) / 16.0f);
            length = 3;
            break;
        default:
            // This must advance just as the slower way does, where Fetch(1) has taken the type
            // byte before the type is found to be unknown.
            instructionOffset++;
            mTurnBytes++;
            return false;
        }
        if (length != 0) {
            instructionOffset += length;
            mTurnBytes += length;
            return true;
        }
    }

    // Reached near the end of the space, after a fault, or with a variable out of range. Any
    // change to an operand type has to be made in both switches and in PeekArgument.
    const uint8_t* type = Fetch(1);
    if (type == nullptr)
        return false;
    switch (*type) {
    case OPERAND_INT32:
        if (const uint8_t* data = Fetch(4))
            value = ReadInt32(data);
        return true;
    case OPERAND_GLOBAL:
        if (const uint8_t* data = Fetch(2)) {
            const int32_t offset = ReadInt16(data);
            if (!GlobalInSpace(offset))
                Fault("global outside the script space");
            else
                value = ReadInt32(CTheScripts::scriptSpace + offset);
        }
        return true;
    case OPERAND_LOCAL:
        if (const uint8_t* data = Fetch(2)) {
            const int32_t index = ReadInt16(data);
            if (index < 0 || index >= kLocalCells)
                Fault("local outside 0..17");
            else
                value = locals[index];
        }
        return true;
    case OPERAND_INT8:
        if (const uint8_t* data = Fetch(1))
            value = static_cast<int8_t>(*data);
        return true;
    case OPERAND_INT16:
        if (const uint8_t* data = Fetch(2))
            value = ReadInt16(data);
        return true;
    case OPERAND_FLOAT16:
        if (const uint8_t* data = Fetch(2))
            value = std::bit_cast<int32_t>(static_cast<float>(ReadInt16(data)) / 16.0f);
        return true;
    default:
        return false;
    }
}

void CScriptThread::CollectArguments(int16_t count)
{
    // Operands beyond the size of the array are not read and stay in the script, where the next
    // read would meet them.
    if (count > CTheScripts::kNumArguments)
        count = CTheScripts::kNumArguments;
    // The array is shared by all threads and commands, so a handler must use or copy its values
    // before the next call. Cells not reached because of a fault, or whose operand has an unknown
    // type, keep what an earlier command left there.
    for (int16_t i = 0; i < count && !mFaulted; i++)
        ReadTypedValue(CTheScripts::scriptArgs[i]);
}

// Finds the cell behind a variable operand, so that one command can both read and write it. A
// global's number counts bytes and a local's counts cells: 8 means bytes 8 to 11 of the space for
// a global, but the ninth int for a local. Null means that the thread has faulted.
uint8_t* CScriptThread::GetVariablePointer()
{
    // The common case with one check, as for a typed value.
    const uint32_t at = static_cast<uint32_t>(instructionOffset);
    if (!mFaulted && at <= static_cast<uint32_t>(kSpaceSize - 3)) {
        const uint8_t* operand = CTheScripts::scriptSpace + at;
        // Read before the type is known; that does no harm, as the test above covers all three
        // bytes.
        const int32_t where = ReadInt16(operand + 1);
        uint8_t* cell = nullptr;
        if (operand[0] == OPERAND_GLOBAL && GlobalInSpace(where))
            cell = CTheScripts::scriptSpace + where;
        else if (operand[0] == OPERAND_LOCAL && where >= 0 && where < kLocalCells)
            cell = reinterpret_cast<uint8_t*>(&locals[where]);
        // With no cell found the offset has not moved, so the checks below see the same operand
        // and choose the fault message.
        if (cell != nullptr) {
            instructionOffset += 3;
            mTurnBytes += 3;
            return cell;
        }
    }

    const uint8_t* type = Fetch(1);
    if (type == nullptr)
        return nullptr;
    if (*type != OPERAND_GLOBAL && *type != OPERAND_LOCAL) {
        Fault("an operand that is not a variable where a variable stands");
        return nullptr;
    }
    const uint8_t* data = Fetch(2);
    if (data == nullptr)
        return nullptr;
    const int32_t where = ReadInt16(data);
    if (*type == OPERAND_GLOBAL) {
        if (!GlobalInSpace(where)) {
            Fault("global outside the script space");
            return nullptr;
        }
        // A global may start at any byte, so the cell is handed out as bytes and goes through
        // ReadCell and WriteCell, not through an int pointer.
        return CTheScripts::scriptSpace + where;
    }
    if (where < 0 || where >= kLocalCells) {
        Fault("local outside 0..17");
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(&locals[where]);
}

void CScriptThread::StoreResults(int16_t count)
{
    if (count > CTheScripts::kNumArguments)
        count = CTheScripts::kNumArguments;
    // Results are written one at a time, so when a later operand faults, the earlier ones have
    // already been stored.
    for (int16_t i = 0; i < count; i++) {
        // A result whose type byte is not a variable's takes that byte alone and keeps nothing.
        const uint32_t at = static_cast<uint32_t>(instructionOffset);
        if (!mFaulted && at < static_cast<uint32_t>(kSpaceSize)) {
            const uint8_t type = CTheScripts::scriptSpace[at];
            if (type != OPERAND_GLOBAL && type != OPERAND_LOCAL) {
                Fetch(1);
                continue;
            }
        }
        // An offset outside the space, or a thread already faulted, comes here too; the call then
        // returns null and the loop ends.
        uint8_t* cell = GetVariablePointer();
        if (cell == nullptr)
            return;
        WriteCell(cell, CTheScripts::scriptArgs[i]);
    }
}

int32_t CScriptThread::GetGlobalOperand()
{
    // Takes the type byte and the offset in one go. The type byte is not looked at, so the two
    // bytes after it count as a global's offset whatever it says.
    const uint8_t* data = Fetch(3);
    if (data == nullptr)
        return -1;
    const int32_t offset = ReadInt16(data + 1);
    if (!GlobalInSpace(offset)) {
        Fault("global outside the script space");
        // No good offset is negative, so -1 cannot be mistaken for one.
        return -1;
    }
    return offset;
}

// The text stands in the script as 8 plain bytes with no type byte before them. All 8 may be
// letters, so the result need not end in a zero; after a fault it is all zeros.
void CScriptThread::ReadTextOperand(char (&text)[8])
{
    if (const uint8_t* data = Fetch(8))
        std::memcpy(text, data, 8);
    else
        std::memset(text, 0, 8);
}

// Reads an operand at a given offset without moving the thread, counting bytes or raising a fault.
// Whatever cannot be read gives -1, which is also a value an operand may hold, so the caller
// cannot tell the two apart.
int32_t CScriptThread::PeekArgument(int32_t offset) const
{
    const auto fits = [offset](int32_t count) {
        // The count is of the bytes behind the type byte, so fits(0) asks for the type byte alone.
        return offset >= 0 && offset <= kSpaceSize - 1 - count;
    };
    if (!fits(0))
        return -1;
    const uint8_t* data = CTheScripts::scriptSpace + offset + 1;
    switch (CTheScripts::scriptSpace[offset]) {
    case OPERAND_INT32:
        return fits(4) ? ReadInt32(data) : -1;
    case OPERAND_GLOBAL:
        if (fits(2) && GlobalInSpace(ReadInt16(data)))
            return ReadInt32(CTheScripts::scriptSpace + ReadInt16(data));
        return -1;
    case OPERAND_LOCAL:
        if (fits(2) && ReadInt16(data) >= 0 && ReadInt16(data) < kLocalCells)
            return locals[ReadInt16(data)];
        return -1;
    case OPERAND_INT8:
        return fits(1) ? static_cast<int8_t>(*data) : -1;
    case OPERAND_INT16:
        return fits(2) ? ReadInt16(data) : -1;
    case OPERAND_FLOAT16:
        return fits(2) ? std::bit_cast<int32_t>(static_cast<float>(ReadInt16(data)) / 16.0f) : -1;
    default:
        return -1;
    }
}

// ---- the compare flag -------------------------------------------------------------------------------

void CScriptThread::UpdateCompareFlag(bool result)
{
    // The NOT of a command turns its own result before it is joined with the others, so NOT a AND
    // b means (NOT a) AND b.
    if (notFlag)
        result = !result;
    // Outside an AND or OR group each result simply replaces the flag.
    if (andOrState == 0) {
        compareFlag = result;
    } else if (andOrState >= 1 && andOrState <= 8) {
        // The state counts down the conditions still to come. SetAndOrState(1) leaves state 2 and
        // flag 1; two results bring the state to 1 and then 0, and the flag is true if both were.
        compareFlag = compareFlag && result;
        andOrState--;
    } else if (andOrState >= 21 && andOrState <= 28) {
        compareFlag = compareFlag || result;
        // The OR counter ends at 21, not 1, and must drop straight to 0, or later results would
        // still be joined. From SetAndOrState(21) it goes 22, 21, 0 over two conditions.
        andOrState = andOrState == 21 ? 0 : andOrState - 1;
    }
}

void CScriptThread::SetAndOrState(int32_t n)
{
    andOrState = static_cast<uint16_t>(n);
    if (n == 0) {
        compareFlag = 0;
    } else if (n >= 1 && n <= 8) {
        // An AND group has to start from true and an OR group from false, or the first result
        // could not decide anything.
        compareFlag = 1;
        // One more than n is stored because n = 1 already stands for two conditions.
        andOrState = static_cast<uint16_t>(n + 1);
    } else if (n >= 21 && n <= 28) {
        compareFlag = 0;
        andOrState = static_cast<uint16_t>(n + 1);
    }
}

// ---- flow -------------------------------------------------------------------------------------------

bool CScriptThread::LabelToOffset(int32_t label, int32_t& offset)
{
    // The sign picks the part: 100 is offset 100 of the main part, and -100 is offset 100 of the
    // mission part, which lies behind the main one. The first byte of the mission part has no
    // label, as 0 belongs to the main part.
    if (label >= 0) {
        offset = label;
        return label < CTheScripts::kMainPartSize;
    }
    // Negated in 64 bits, as the lowest 32-bit int has no positive counterpart in 32.
    const int64_t inMission = -static_cast<int64_t>(label);
    if (inMission >= CTheScripts::kMissionPartSize)
        return false;
    offset = CTheScripts::kMainPartSize + static_cast<int32_t>(inMission);
    return true;
}

// False means that the thread has been ended, and GoSub relies on it to leave the return stack
// alone.
bool CScriptThread::JumpTo(int32_t label)
{
    int32_t offset = 0;
    if (!LabelToOffset(label, offset)) {
        Fault(label >= 0 ? "jump outside the main part" : "jump outside the mission part");
        return false;
    }
    instructionOffset = offset;
    return true;
}

void CScriptThread::GoSub(int32_t label)
{
    // A thread faults when the stack is full, before anything is written past its end.
    if (returnDepth >= kReturnStackSize) {
        Fault("GOSUB deeper than 6");
        return;
    }
    // The label has been read by now, so this is the offset of the command after the GOSUB. It
    // must be kept before JumpTo overwrites it, and it is pushed once the jump is known to be
    // good.
    const int32_t back = instructionOffset;
    if (JumpTo(label))
        returnStack[returnDepth++] = back;
}

void CScriptThread::Return()
{
    // GoSub cannot push the depth past the size, but ReadRecord can bring in such a depth, so both
    // ends are tested.
    if (returnDepth == 0 || returnDepth > kReturnStackSize) {
        Fault("RETURN with no GOSUB to return to");
        return;
    }
    returnDepth--;
    instructionOffset = returnStack[returnDepth];
}

// Only notes the time; the turn ends because the command's handler returns 1. A wait of 250 at
// time 5000 wakes at 5250, and a wait of 0 lets the thread go on in its next turn.
void CScriptThread::Wait(int32_t ms, bool skippable)
{
    wakeTime = CTimer::timeInMilliseconds + static_cast<uint32_t>(ms);
    skippableWait = skippable ? 1 : 0;
}

// ---- the variable commands ------------------------------------------------------------------------
// The variable commands 4..153: assignment, arithmetic, comparison, conversion, absolute values and
// random numbers. They differ only in their operation, whether they work on ints or floats and the
// order of their operands, so one table says that for each number and one routine runs them all.
// Int arithmetic wraps as 32-bit two's complement; a division by 0 leaves the variable as it was.
namespace {

enum class VarOp : uint8_t
{
    // Marks the numbers that are no variable command; MakeHandlers gives them no handler, apart
    // from the quick flow commands.
    None,
    Set,
    Add,
    Sub,
    Mul,
    Div,
    // The two timed forms scale the value by the length of the frame's time step, so it acts as a
    // rate.
    TimedAdd,
    TimedSub,
    Greater,
    GreaterOrEqual,
    Equal,
    ToInt,
    ToFloat,
    Abs,
    RandomFloat,
    RandomInt,
};

// Where the variable stands among the operands.
enum class VarShape : uint8_t
{
    VarValue,  // the variable, then a typed value
    ValueVar,  // a typed value, then the variable (the value is the left side of a comparison)
    VarVar,    // two variables, the first one written
    Var,       // the variable alone
};

// One row of the table; a row left at its defaults is a gap.
struct VarCommand
{
    VarOp op = VarOp::None;
    VarShape shape = VarShape::VarValue;
    bool isFloat = false;
};

// One more than 153, the last variable command.
constexpr int kTableSize = 154;

// Which commands of a run work on floats.
enum class Cells : uint8_t
{
    Ints,
    Floats,
    OddFloats,  // the odd numbers of the run are the float forms
};

constexpr std::array<VarCommand, kTableSize> MakeTable()
{
    // All rows start as gaps, and 0 to 3, 61 to 65 and 71 to 87 stay so.
    std::array<VarCommand, kTableSize> table{};
    const auto set = [&table](int first, int last, VarOp op, VarShape shape, Cells cells) {
        // With OddFloats the run 4 to 7 makes 4 and 6 the int forms and 5 and 7 the float forms.
        // Rows 4 and 6 are alike because the operand's type byte, not the command number, tells a
        // global from a local.
        for (int n = first; n <= last; n++)
            table[n] = VarCommand{op, shape, cells == Cells::Floats || (cells == Cells::OddFloats && n % 2 == 1)};
    };
    set(4, 7, VarOp::Set, VarShape::VarValue, Cells::OddFloats);
    set(8, 11, VarOp::Add, VarShape::VarValue, Cells::OddFloats);
    set(12, 15, VarOp::Sub, VarShape::VarValue, Cells::OddFloats);
    set(16, 19, VarOp::Mul, VarShape::VarValue, Cells::OddFloats);
    set(20, 23, VarOp::Div, VarShape::VarValue, Cells::OddFloats);
    // Greater than from 24, greater or equal from 40: in each run of sixteen, the var-value,
    // value-var and var-var forms for ints, then the same for floats.
    const VarOp relations[] = {VarOp::Greater, VarOp::GreaterOrEqual};
    for (int group = 0; group < 2; group++) {
        for (int floats = 0; floats < 2; floats++) {
            // For greater or equal on floats this gives 24 + 16 + 8 = 48: 48 and 49 take
            // var-value, 50 and 51 value-var, and 52 to 55 var-var.
            const int at = 24 + 16 * group + 8 * floats;
            const Cells cells = floats ? Cells::Floats : Cells::Ints;
            set(at, at + 1, relations[group], VarShape::VarValue, cells);
            set(at + 2, at + 3, relations[group], VarShape::ValueVar, cells);
            set(at + 4, at + 7, relations[group], VarShape::VarVar, cells);
        }
    }
    set(56, 57, VarOp::Equal, VarShape::VarValue, Cells::Ints);
    set(58, 60, VarOp::Equal, VarShape::VarVar, Cells::Ints);
    set(66, 67, VarOp::Equal, VarShape::VarValue, Cells::Floats);
    set(68, 70, VarOp::Equal, VarShape::VarVar, Cells::Floats);
    set(88, 95, VarOp::Add, VarShape::VarVar, Cells::OddFloats);
    set(96, 103, VarOp::Sub, VarShape::VarVar, Cells::OddFloats);
    set(104, 111, VarOp::Mul, VarShape::VarVar, Cells::OddFloats);
    set(112, 119, VarOp::Div, VarShape::VarVar, Cells::OddFloats);
    set(120, 121, VarOp::TimedAdd, VarShape::VarValue, Cells::Floats);
    set(122, 125, VarOp::TimedAdd, VarShape::VarVar, Cells::Floats);
    set(126, 127, VarOp::TimedSub, VarShape::VarValue, Cells::Floats);
    set(128, 131, VarOp::TimedSub, VarShape::VarVar, Cells::Floats);
    set(132, 139, VarOp::Set, VarShape::VarVar, Cells::Ints);
    // The even numbers make an int and the odd ones a float. Their Ints mark has no effect, as the
    // two conversions do not ask for it.
    for (int n = 140; n <= 147; n += 2) {
        set(n, n, VarOp::ToInt, VarShape::VarVar, Cells::Ints);
        set(n + 1, n + 1, VarOp::ToFloat, VarShape::VarVar, Cells::Ints);
    }
    set(148, 149, VarOp::Abs, VarShape::Var, Cells::Ints);
    set(150, 151, VarOp::Abs, VarShape::Var, Cells::Floats);
    set(152, 152, VarOp::RandomFloat, VarShape::Var, Cells::Floats);
    set(153, 153, VarOp::RandomInt, VarShape::Var, Cells::Ints);
    return table;
}

// Built at compile time, which lets RunVariableCommand choose its branches by the row with if
// constexpr.
constexpr std::array<VarCommand, kTableSize> kVarCommands = MakeTable();

int32_t Wrap(int64_t value)
{
    // Keeps the low 32 bits: 2147483647 + 1 comes out as -2147483648. The sum, difference or
    // product of two 32-bit ints fits in 64 bits, so nothing is lost before this.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t IntOp(VarOp op, int32_t a, int32_t b)
{
    switch (op) {
    case VarOp::Add: return Wrap(int64_t(a) + b);
    case VarOp::Sub: return Wrap(int64_t(a) - b);
    case VarOp::Mul: return Wrap(int64_t(a) * b);
    case VarOp::Div:
        if (b == 0)
            return a;
        // The true quotient, 2147483648, does not fit an int and the division would be undefined,
        // so the wrapped result is given directly.
        if (a == INT32_MIN && b == -1)
            return INT32_MIN;
        // Rounds towards zero: -7 / 2 is -3.
        return a / b;
    default: return a;
    }
}

float FloatOp(VarOp op, float a, float b)
{
    switch (op) {
    case VarOp::Add: return a + b;
    case VarOp::Sub: return a - b;
    case VarOp::Mul: return a * b;
    // The rule for a divisor of 0 in IntOp does not apply here; the float quotient is stored as it
    // comes.
    case VarOp::Div: return a / b;
    // With a value of 2 and a time step of 1.5 the variable grows by 3 in this call.
    case VarOp::TimedAdd: return a + b * CTimer::timeStep;
    case VarOp::TimedSub: return a - b * CTimer::timeStep;
    default: return a;
    }
}

template <typename T>
bool Relation(VarOp op, T left, T right)
{
    switch (op) {
    case VarOp::Greater: return left > right;
    case VarOp::GreaterOrEqual: return left >= right;
    // Equal comes here. With floats, a NaN on either side makes all three relations false.
    default: return left == right;
    }
}

}  // namespace

int32_t CScriptThread::FloatToInt(float value)
{
    // NaN and numbers beyond the int range are caught first, because casting them to an int is
    // undefined.
    if (std::isnan(value))
        return 0;
    // The limit is 2 to the power 31, which a float holds exactly, while INT32_MAX would be
    // rounded up to it.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // The fraction is dropped towards zero: -1.75 becomes -1.
    return static_cast<int32_t>(value);
}

namespace {

template <int32_t N>
[[gnu::always_inline]] inline int8_t RunVariableCommand(CScriptThread& thread)
{
    constexpr VarCommand form = kVarCommands[N];

    uint8_t* variable = nullptr;
    int32_t value = 0;
    switch (form.shape) {
    case VarShape::VarValue:
        // Both readers move the same offset, so they must be called in the order in which the
        // operands stand in the script; ValueVar is the reverse for that reason.
        variable = thread.GetVariablePointer();
        thread.CollectArguments(1);
        value = CTheScripts::scriptArgs[0];
        break;
    case VarShape::ValueVar:
        thread.CollectArguments(1);
        value = CTheScripts::scriptArgs[0];
        variable = thread.GetVariablePointer();
        break;
    case VarShape::VarVar:
        variable = thread.GetVariablePointer();
        // The second variable is copied out before the first is written, so a command that names
        // the same variable twice works: adding it to itself doubles it.
        if (const uint8_t* other = thread.GetVariablePointer())
            value = CScriptThread::ReadCell(other);
        break;
    case VarShape::Var:
        variable = thread.GetVariablePointer();
        break;
    }
    // Nothing is written after a fault. The 0 returned does not keep the turn going, as
    // ExecuteCommand turns it into 1.
    if (thread.Faulted() || variable == nullptr)
        return 0;

    // The same bits are taken both as an int and as a float, and the row's kind decides which view
    // is used.
    const int32_t cell = CScriptThread::ReadCell(variable);
    const float cellFloat = std::bit_cast<float>(cell);
    const float valueFloat = std::bit_cast<float>(value);
    switch (form.op) {
    case VarOp::Set:
        // Copies the bits unchanged, so one path serves ints and floats, and the var-to-var copies
        // marked as Ints carry floats too.
        CScriptThread::WriteCell(variable, value);
        break;
    case VarOp::Add:
    case VarOp::Sub:
    case VarOp::Mul:
    case VarOp::Div:
    case VarOp::TimedAdd:
    case VarOp::TimedSub:
        if constexpr (form.isFloat)
            CScriptThread::WriteFloatCell(variable, FloatOp(form.op, cellFloat, valueFloat));
        else
            CScriptThread::WriteCell(variable, IntOp(form.op, cell, value));
        break;
    case VarOp::Greater:
    case VarOp::GreaterOrEqual:
    case VarOp::Equal: {
        // The value stands on the left when it comes first: value 5 with variable 3 asks 5 > 3,
        // not 3 > 5.
        const bool valueFirst = form.shape == VarShape::ValueVar;
        if constexpr (form.isFloat)
            thread.UpdateCompareFlag(valueFirst ? Relation(form.op, valueFloat, cellFloat)
                                         : Relation(form.op, cellFloat, valueFloat));
        else
            thread.UpdateCompareFlag(valueFirst ? Relation(form.op, value, cell) : Relation(form.op, cell, value));
        break;
    }
    case VarOp::ToInt:
        // The conversions read the second variable and write the first, leaving the source as it
        // was.
        CScriptThread::WriteCell(variable, CScriptThread::FloatToInt(valueFloat));
        break;
    case VarOp::ToFloat:
        CScriptThread::WriteFloatCell(variable, static_cast<float>(value));
        break;
    case VarOp::Abs:
        if constexpr (form.isFloat) {
            if (cellFloat < 0.0f)
                CScriptThread::WriteFloatCell(variable, -cellFloat);
        } else if (cell < 0) {
            // The lowest int has no positive counterpart and wraps back to itself.
            CScriptThread::WriteCell(variable, Wrap(-int64_t(cell)));
        }
        break;
    case VarOp::RandomFloat: {
        int random = 0;
        // Four numbers are drawn and the last is used, so this command moves the generator on by
        // four steps; fewer draws would shift every later random number.
        for (int draw = 0; draw < 4; draw++)
            random = GetRandomNumber();
        // Dividing 16 bits by 65536 gives 0 up to just below 1: 32768 becomes 0.5.
        CScriptThread::WriteFloatCell(variable, static_cast<float>(random & 0xFFFF) / 65536.0f);
        break;
    }
    case VarOp::RandomInt:
        CScriptThread::WriteCell(variable, GetRandomNumber());
        break;
    case VarOp::None:
        break;
    }
    return 0;
}

// The flow commands that loops run with the variable commands, in the same table.
constexpr bool IsQuickFlowCommand(int32_t command)
{
    // These numbers are gaps in the variable table, so without this test MakeHandlers would leave
    // them without a handler.
    return command == 0 || command == 1 || command == 2 || command == 76 || command == 77;
}

// One command of the table, compiled for its own operation, shape and kind of cell.
template <int32_t N>
[[gnu::flatten]] int8_t RunTableCommand(CScriptThread& thread)
{
    if constexpr (N == 0) {  // NOP
        return 0;
    } else if constexpr (N == 1) {  // WAIT
        thread.CollectArguments(1);
        thread.Wait(CTheScripts::scriptArgs[0], false);
        // A 1 ends the turn, while a 0 lets Run fetch the next command.
        return 1;
    } else if constexpr (N == 2 || N == 76 || N == 77) {  // GOTO, GOTO_IF_TRUE, GOTO_IF_FALSE
        // The label is read even when the jump is not taken, as the offset must pass it to reach
        // the next command.
        thread.CollectArguments(1);
        if (!thread.Faulted() && (N == 2 || (thread.compareFlag != 0) == (N == 76)))
            thread.JumpTo(CTheScripts::scriptArgs[0]);
        return 0;
    } else {
        return RunVariableCommand<N>(thread);
    }
}

template <size_t... N>
constexpr std::array<int8_t (*)(CScriptThread&), kTableSize> MakeHandlers(std::index_sequence<N...>)
{
    // A null entry tells ExecuteCommand and ProcessVariableCommand that the number is not handled
    // through this table.
    return {(kVarCommands[N].op == VarOp::None && !IsQuickFlowCommand(int32_t(N)) ? nullptr
                                                                                  : &RunTableCommand<int32_t(N)>)...};
}

constexpr std::array<int8_t (*)(CScriptThread&), kTableSize> kTableHandlers =
    MakeHandlers(std::make_index_sequence<kTableSize>());

}  // namespace

int8_t CScriptThread::ProcessVariableCommand(int32_t command)
{
    // The upper bound matters: the handler for 100 to 199 passes on numbers past the end of the
    // table. The -1 means not handled, which lets ProcessOtherCommand ask the next group.
    if (command < 0 || command >= kTableSize || kTableHandlers[command] == nullptr)
        return -1;
    return kTableHandlers[command](*this);
}

// ---- the handlers below 200 -------------------------------------------------------------------------

int8_t CScriptThread::ProcessCommands0To99(int32_t command)
{
    switch (command) {
    case 78:  // TERMINATE_THIS_SCRIPT
        Terminate();
        // The thread is in the idle list by now, so its turn must not go on.
        return 1;
    case 79:  // START_NEW_SCRIPT
        StartNewScript();
        return 0;
    case 80:  // GOSUB
        CollectArguments(1);
        if (!mFaulted)
            GoSub(CTheScripts::scriptArgs[0]);
        return 0;
    case 81:  // RETURN
        Return();
        return 0;
    case 82:  // RESERVED_82
        // The six operands are read and dropped; left unread, they would be taken for the next
        // command.
        CollectArguments(6);
        return 0;
    default:
        return ProcessVariableCommand(command);
    }
}

int8_t CScriptThread::ProcessCommands100To199(int32_t command)
{
    switch (command) {
    case 178:  // RESERVED_178 .. RESERVED_185
    case 179:
    case 180:
    case 181:
    case 182:
    case 183:
    case 184:
    case 185:
        // These take no operands, so passing the command word is enough.
        return 0;
    case 197:  // RETURN_TRUE
        // Goes through UpdateCompareFlag, not straight to the flag, so the NOT bit and an AND or
        // OR group count here too: with NOT this gives false.
        UpdateCompareFlag(true);
        return 0;
    case 198:  // RETURN_FALSE
        UpdateCompareFlag(false);
        return 0;
    default:
        return ProcessVariableCommand(command);
    }
}

// ---- running ----------------------------------------------------------------------------------------

int8_t CScriptThread::ExecuteCommand()
{
    CTheScripts::commandsExecuted++;
    // The mark covers one command; Run does not come back here after a fault, as the 1 returned
    // ends its loop.
    mFaulted = false;
    // Kept because the operand readers move instructionOffset; fault messages and CallSiteId need
    // the place where the command began.
    mCommandOffset = instructionOffset;
    const uint8_t* word = Fetch(2);
    if (word == nullptr)
        return 1;
    const uint16_t bits = static_cast<uint16_t>(word[0] | word[1] << 8);
    // The top bit of the word is NOT and the rest is the number: 0x8018 is command 24, int greater
    // than, with its result turned round. It is set afresh for each command, so a NOT does not
    // carry over.
    notFlag = (bits & 0x8000) != 0;
    const int32_t command = bits & 0x7FFF;

    // The variable commands and the jumps, the bulk of what scripts run, straight to their own
    // handlers; the others by their hundreds.
    const int8_t result = command < kTableSize && kTableHandlers[command] != nullptr ? kTableHandlers[command](*this)
                                                                                     : ProcessOtherCommand(command);
    // A bad script has ended its thread; its turn ends with it.
    return mFaulted ? 1 : result;
}

// Flattened: the operand readers and the handlers are decoded inline, in one place.
[[gnu::flatten]] int8_t CScriptThread::ProcessOtherCommand(int32_t command)
{
    int8_t result = -1;
    // Picks by hundreds, so 1234 / 100 = 12 matches no case and goes on to the groups below.
    switch (command / 100) {
    case 0: result = ProcessCommands0To99(command); break;
    case 1: result = ProcessCommands100To199(command); break;
    case 2: result = ProcessCommands200To299(command); break;
    case 3: result = ProcessCommands300To399(command); break;
    case 4: result = ProcessCommands400To499(command); break;
    case 5: result = ProcessCommands500To599(command); break;
    case 6: result = ProcessCommands600To699(command); break;
    case 7: result = ProcessCommands700To799(command); break;
    case 8: result = ProcessCommands800To899(command); break;
    case 9: result = ProcessCommands900To999(command); break;
    case 10: result = ProcessCommands1000To1099(command); break;
    case 11: result = ProcessCommands1100To1199(command); break;
    default: break;
    }
    // Each group below is asked while the result is still -1, so the first to know the command
    // takes it. A fault stops the search, as the thread has already ended.
    if (result == -1 && !mFaulted)
        result = ProcessCameraCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessAudioCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessSphereAndSwapCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessTextCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessLocateCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessPlayerCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessObjectCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessCharCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessCarCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessWorldCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessMissionCommand(command);
    if (result == -1 && !mFaulted)
        result = ProcessGameplayCommand(command);
    // If no group knew the command this is still -1; as that is not 0, Run ends the turn there
    // without ending the thread.
    return result;
}

void CScriptThread::Run()
{
    // Comes before the test of the wait, so that death or arrest can break off a wait.
    if (missionThread)
        CheckWastedOrBusted();

    // At depth 1 this does what a RETURN would: it leaves the mission body for the command after
    // its GOSUB. The wake time is kept, so a wait still running is waited out first.
    if (runsLoadedMission && CTheScripts::failMissionCountdown == 1 && returnDepth == 1) {
        returnDepth = 0;
        instructionOffset = returnStack[0];
    }

    if (CTimer::timeInMilliseconds < wakeTime) {
        const CPad* pad = CPad::ForIndex(0);
        // Counts a fresh press, down now and up before, so a button already held when the wait
        // begins does not skip it.
        if (skippableWait && pad->NewState.FaceButton3 != 0 && pad->OldState.FaceButton3 == 0) {
            // The thread still returns in this turn and goes on in its next one.
            wakeTime = 0;
            CMessages::EndCurrentMessages();
        }
        return;
    }

    // A thread that never yields would hold the game in this frame for good, and one that loops
    // over long commands for long holds it nearly as well, with 128 threads doing so in turn:
    // past 262144 bytes of script read in one turn (more than the whole script space, far more
    // than any turn of a working script reads) it is taken for broken and ends.
    mTurnBytes = 0;
    // A result other than 0 ends the turn, be it a wait, the end of the thread, a fault or an
    // unknown command.
    while (ExecuteCommand() == 0) {
        // Tested after each command that wants to go on. A bare GOTO to itself with a 32-bit label
        // reads 7 bytes a round, so it is stopped after 37450 rounds.
        if (mTurnBytes > kMaxBytesATurn) {
            Fault("262144 bytes of script read in one turn without a wait");
            return;
        }
    }
}

int32_t CScriptThread::FailureTextNumber(bool wasted, bool busted)
{
    // The first contact in the array whose flag global holds 1 decides the text; later ones are
    // not looked at.
    for (const CScriptContact& contact : CTheScripts::contacts) {
        if (GlobalInSpace(contact.flagOffset) && ReadInt32(CTheScripts::scriptSpace + contact.flagOffset) == 1) {
            // Scales the random number to pick a line: 30000 * 5 / 65536 gives 2.
            const uint32_t line = static_cast<uint32_t>(GetRandomNumber() * 5 / 65536);
            return static_cast<int32_t>(static_cast<uint32_t>(contact.baseTextNumber) + line +
                                        (wasted ? 0u : busted ? 5u : 10u));
        }
    }
    // Used when no contact's flag is up.
    return 8001;
}

void CScriptThread::CheckWastedOrBusted()
{
    if (!deathArrestEnabled || !CTheScripts::IsPlayerOnMission())
        return;
    const CPlayerState& player = gPlayers[FocusPlayerIndex];
    const bool wasted = player.IsWasted();
    const bool busted = player.IsBusted();
    // Flipped cars count as a failure as well, which is the case where FailureTextNumber gets
    // neither mark.
    if (!wasted && !busted && !CFlippedCarWatch::AnyFlipped())
        return;

    char key[8];
    std::snprintf(key, sizeof(key), "%d", FailureTextNumber(wasted, busted));
    CTextTable::Get(key);

    if (returnDepth == 0) {
        // No mission body to leave: the thread goes on where it stands.
        TraceMessage("Script %.8s at %d: death-and-arrest unwind with no GOSUB\n", name, instructionOffset);
    } else {
        // All levels are left at once: from three GOSUBs deep the thread goes to the command after
        // the outermost one, not back through the inner ones.
        returnDepth = 0;
        instructionOffset = returnStack[0];
    }
    CMessages::ClearBriefs();
    // The on-mission flag is one of the scripts' own globals, so it is cleared through its cell in
    // the script space.
    WriteCell(CTheScripts::scriptSpace + CTheScripts::onMissionFlag, 0);
    deathArrestExecuted = 1;
    // Cancels any wait, so that Run, which tests the time next, goes on at the new place in this
    // same turn.
    wakeTime = 0;
}
