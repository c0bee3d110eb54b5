// CScriptThread: one running script of the mission script: its instruction offset into the script
// space, its return stack, its 16 locals and two timers, its compare flag with the AND/OR group in
// progress, and its wait. A thread runs command after command until one ends its turn; the commands
// read their operands at the instruction offset through the operations below.
//
// Every read of the script space and every variable, jump target and stack entry is checked: a
// script that reaches outside the space, its locals or its stack ends its own thread (traced with
// its name and offset) and the game goes on.
#pragma once

#include <cstdint>

class CBoundedReader;
class CBoundedWriter;
class CPed;
class CVector;
class CZone;

class CScriptThread
{
public:
    static constexpr int kNameSize = 8;          // up to 7 characters and a terminator (8 after SCRIPT_NAME)
    static constexpr int kReturnStackSize = 6;
    static constexpr int kLocalCount = 16;       // locals 0..15
    static constexpr int kLocalCells = 18;       // the locals, then timer A (16) and timer B (17)
    static constexpr int kTimerA = 16;
    static constexpr int kTimerB = 17;
    static constexpr int32_t kMaxBytesATurn = 262144;  // of script read in one turn
    static constexpr int kRecordSize = 136;      // the saved record

    // The fields in the order of the thread's saved record.
    CScriptThread* next = nullptr;      // in its list (idle or active)
    CScriptThread* previous = nullptr;
    char name[kNameSize] = {};
    int32_t instructionOffset = 0;      // byte offset into the script space
    int32_t returnStack[kReturnStackSize] = {};
    uint16_t returnDepth = 0;
    int32_t locals[kLocalCells] = {};   // int or float cells; 16 and 17 count milliseconds up
    uint8_t compareFlag = 0;
    uint8_t missionThread = 0;          // registers what it creates; subject to the death-and-arrest check
    uint8_t skippableWait = 0;          // the skip button ends the current wait
    uint32_t wakeTime = 0;              // game time (ms) before which the thread sleeps
    uint16_t andOrState = 0;
    uint8_t notFlag = 0;                // of the command being executed
    uint8_t deathArrestEnabled = 1;
    uint8_t deathArrestExecuted = 0;    // the death-and-arrest unwind has happened
    uint8_t runsLoadedMission = 0;      // started by the mission start command

    // Not saved: which list holds the thread, and how often it was handed out.
    bool active = false;
    uint32_t starts = 0;

    // ---- the record and its lists -------------------------------------------------------------
    // "noname", no links, offset, stack, locals, timers, flags, wake-up time and AND/OR state 0,
    // the death-and-arrest check on.
    void Reset();
    // In front of the list's head.
    void AddToList(CScriptThread** head);
    // Out of the list, its head moved on when the thread was first.
    void RemoveFromList(CScriptThread** head);
    // The saved record, 136 bytes in the order of the fields above (little-endian, the padding
    // zero). A link cannot be kept in its 4 bytes, so each is written as the linked thread's place
    // in the pool + 1 (0 for none); a saved link is never read back.
    void WriteRecord(CBoundedWriter& out) const;
    // Every field of a saved record but the two links, which stay as they are. The values are
    // taken as saved: the runtime checks the offset, the stack depth and the name where it uses
    // them.
    void ReadRecord(CBoundedReader& in);

    // ---- running ------------------------------------------------------------------------------
    // One turn: the death-and-arrest check, the fail-mission return, the wait, then commands
    // until one ends the turn.
    void Run();
    // One command: 0 go on, 1 the turn ends, -1 an unknown command (the turn ends too; the
    // instruction offset stands behind its command word).
    int8_t ExecuteCommand();

    // ---- operands -----------------------------------------------------------------------------
    // Reads `count` typed operands (at most 32) into the argument slots 0 upward. An operand of an
    // unknown type leaves its slot as it was and takes only its type byte.
    void CollectArguments(int16_t count);
    // Writes argument slots 0 upward into the next `count` variable operands. An operand whose
    // type byte is not a variable's takes that byte alone and stores nothing.
    void StoreResults(int16_t count);
    // The 4 bytes of the next operand's variable: a global cell of the script space or one of the
    // thread's cells (unaligned: read and write them with the cell helpers below). Null, and the
    // thread ends, for an operand that is not a variable or lies outside the space or the cells.
    uint8_t* GetVariablePointer();
    // Skips the type byte of a global operand and returns its byte offset; -1, and the thread
    // ends, when the cell lies outside the script space.
    int32_t GetGlobalOperand();
    // Reads an 8-byte text operand (no type byte) into `text`; not zero-terminated when the script
    // fills all 8 bytes.
    void ReadTextOperand(char (&text)[8]);
    // The value of the operand at `offset`, the instruction offset unchanged; -1 for an unknown
    // type byte or an operand outside the space.
    int32_t PeekArgument(int32_t offset) const;

    // ---- the compare flag ---------------------------------------------------------------------
    // Folds a condition's result into the compare flag under the NOT flag and the AND/OR state.
    void UpdateCompareFlag(bool result);
    // The ANDOR command's start of a group of n conditions.
    void SetAndOrState(int32_t n);

    // ---- the mission's failure ----------------------------------------------------------------
    // For a mission thread while the player is wasted, busted or in a car on its roof: back to the
    // code behind the mission's first GOSUB, the briefs cleared and the mission flag down.
    void CheckWastedOrBusted();
    // The number of the failure brief the unwind looks up (nothing shows it): for the first
    // contact whose flag global holds 1, its base number + one of three lines drawn at random +
    // 0 when wasted, 5 when busted, 10 for a car on its roof; 8001 when no contact's mission runs.
    static int32_t FailureTextNumber(bool wasted, bool busted);

    // ---- flow (also used by the command families) ---------------------------------------------
    // Moves to a label: 0 or more is an offset in the main part, -n is offset n in the mission
    // part. False, and the thread ends, when the target lies outside its part.
    bool JumpTo(int32_t label);
    // The script-space offset of a label; false when it lies outside the part the label names.
    static bool LabelToOffset(int32_t label, int32_t& offset);
    // Pushes the offset behind the operands and jumps; a seventh entry ends the thread.
    void GoSub(int32_t label);
    // Pops the return offset; an empty stack ends the thread.
    void Return();
    // Off the active list to the front of the idle list (the mission unloaded when the thread ran
    // it). Nothing for a thread already idle.
    void Terminate();
    // Traces what was wrong with the thread's script at the command being executed and ends the
    // thread; the rest of the command does nothing.
    void Fault(const char* what);
    bool Faulted() const { return mFaulted; }
    // Traces what was wrong with an operand of the command being executed, which does nothing
    // more; the thread goes on.
    void Refuse(const char* what) const;
    // An id for what the command being executed places (a marker, a sphere) that no other thread
    // or command shares: the thread's place in the pool and the command's offset, with bit 31 set
    // so that it is never 0.
    uint32_t CallSiteId() const;
    // The game time (ms) + ms; the turn is to end.
    void Wait(int32_t ms, bool skippable);

    // ---- cells --------------------------------------------------------------------------------
    static int32_t ReadCell(const uint8_t* cell);
    static float ReadFloatCell(const uint8_t* cell);
    static void WriteCell(uint8_t* cell, int32_t value);
    static void WriteFloatCell(uint8_t* cell, float value);
    // Truncated toward zero; a value beyond the int32 range gives its nearest end, NaN gives 0.
    static int32_t FloatToInt(float value);

private:
    // A command not in the table of variable commands and jumps, by its hundred, then the camera's.
    int8_t ProcessOtherCommand(int32_t command);
    // Each family's numbers by hundreds; each returns as ExecuteCommand does.
    int8_t ProcessCommands0To99(int32_t command);
    int8_t ProcessCommands100To199(int32_t command);
    int8_t ProcessCommands200To299(int32_t command);
    int8_t ProcessCommands300To399(int32_t command);
    int8_t ProcessCommands400To499(int32_t command);
    int8_t ProcessCommands500To599(int32_t command);
    int8_t ProcessCommands600To699(int32_t command);
    int8_t ProcessCommands700To799(int32_t command);
    int8_t ProcessCommands800To899(int32_t command);
    int8_t ProcessCommands900To999(int32_t command);
    int8_t ProcessCommands1000To1099(int32_t command);
    int8_t ProcessCommands1100To1199(int32_t command);
    // The camera, fade and screen commands, whatever their hundred; -1 for any other number.
    int8_t ProcessCameraCommand(int32_t command);
    // The audio commands; -1 for any other number.
    int8_t ProcessAudioCommand(int32_t command);
    // The text, HUD and blip commands; -1 for any other number.
    int8_t ProcessTextCommand(int32_t command);
    // The marker sphere, building swap and hidden entity commands; -1 for any other number.
    int8_t ProcessSphereAndSwapCommand(int32_t command);
    // The locate and area commands (ScriptLocateCommands.cpp), the area queries of other
    // families among them; -1 for any other number.
    int8_t ProcessLocateCommand(int32_t command);
    int8_t ProcessOtherAreaCommand(int32_t command);
    // The player commands (ScriptPlayerCommands.cpp); -1 for any other number.
    int8_t ProcessPlayerCommand(int32_t command);
    // The player and pad commands without a player operand (or that take the player number only
    // to make it).
    int8_t ProcessPlayerWideCommand(int32_t command);
    // The object and pickup commands (ScriptObjectCommands.cpp); -1 for any other number.
    int8_t ProcessObjectCommand(int32_t command);
    bool ResolveObjectModel(int32_t operand, int32_t& model) const;
    int32_t CreateMissionObject(int32_t model, CVector point, bool offset);
    int32_t CreatePickup(int32_t model, int32_t kind, uint16_t quantity, CVector point) const;
    // The character commands (ScriptCharCommands.cpp); -1 for any other number.
    int8_t ProcessCharCommand(int32_t command);
    // The character commands without a ped operand first: the creating ones, the routes and the
    // random peds handed to the script.
    int8_t ProcessCharWideCommand(int32_t command);
    // A character command whose operands are read, on the ped they name (the player commands that
    // do the same to the player's ped run it too); `name` the zone or model name of 340 and 850.
    int8_t RunPedCommand(int32_t command, CPed* ped, char (&name)[9]);
    // What a character or vehicle command answers when its handle names nothing: a condition
    // false (true for the dead tests), each of `results` -1 (-1.0 for float results).
    enum class NoSubject : uint8_t
    {
        Nothing,
        Condition,
        Dead,
        Handle,
        Float,
    };
    void AnswerNoSubject(NoSubject answer, int16_t results);
    // The zone of a zone operand (its 8 bytes read); null, traced, when no zone has the name.
    const CZone* ReadZoneOperand(const char* what);
    // The vehicle commands (ScriptCarCommands.cpp); -1 for any other number.
    int8_t ProcessCarCommand(int32_t command);
    // The vehicle commands without a car operand first: the creating ones, the car the player
    // is in, the random cars and the counts of a model.
    int8_t ProcessCarWideCommand(int32_t command);
    // The world and environment commands (ScriptWorldCommands.cpp); -1 for any other number.
    int8_t ProcessWorldCommand(int32_t command);
    // The side systems' commands (ScriptGameplayCommands.cpp); -1 for any other number. A garage
    // operand outside the table, or a phone no script took, is refused (traced).
    int8_t ProcessGameplayCommand(int32_t command);
    bool GarageOperand(int32_t operand, int16_t& index) const;
    bool PhoneOperand(int32_t operand) const;
    // The mission, cutscene and model commands (ScriptMissionCommands.cpp); -1 for any other
    // number.
    int8_t ProcessMissionCommand(int32_t command);
    bool ResolveStreamedModel(int32_t operand, int32_t& model) const;
    bool SpecialCharacterSlot(int32_t operand, int32_t& slot) const;
    void SwitchLevelWithScreen(int32_t level);
    // The variable, arithmetic, compare and conversion commands 4..153 and the jumps, by their table.
    int8_t ProcessVariableCommand(int32_t command);
    // START_NEW_SCRIPT and LAUNCH_MISSION.
    void StartNewScript();
    void LaunchMission();
    // The mission start (LOAD_AND_LAUNCH_MISSION_INTERNAL).
    void StartMission();
    // TERMINATE_ALL_SCRIPTS_WITH_THIS_NAME.
    void TerminateAllWithName();

    // Reads `count` bytes at the instruction offset and moves past them; null, and the thread
    // ends, past the end of the space.
    const uint8_t* Fetch(int32_t count);
    // One typed operand's value; false for an unknown type byte (only that byte read).
    bool ReadTypedValue(int32_t& value);
    // Moves the instruction offset on past bytes read, counting them for the turn.
    void Advance(int32_t count)
    {
        instructionOffset += count;
        mTurnBytes += count;
    }

    int32_t mCommandOffset = 0;  // where the command being executed starts
    bool mFaulted = false;       // the command being executed found the script bad
    int32_t mTurnBytes = 0;      // the script's bytes read in this turn so far
};
