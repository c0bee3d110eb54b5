// The script assembler: turns our textual form of a mission script into the compiled file
// "data\main.scm", its header segments written field by field as the game reads them.
//
// The file: at 0 a jump over the globals (command word 2, type byte 1, int32 target T1); the
// globals from offset 8, 4 bytes each (offset 7 is not read); at T1 a jump to T2, one unread byte,
// int32 U and the U used-object names of 24 bytes (entry 0 a blank placeholder); at T2 a jump to
// the main code, one unread byte, int32 main size (where the first mission starts), int32 the
// largest mission's size, int16 M, int16 0 and the M missions' int32 file offsets; then the main
// code and the missions one after the other.
//
// The source, one statement a line ("; " starts a comment outside quotes):
//     GLOBAL name [name ...]     global cells, in order of declaration (before their first use)
//     OBJECT NAME                the next used object (its model number for commands is -index)
//     MISSION                    the code that follows is the next mission, numbered from 0
//     name:                      a label (a statement may follow on the same line)
//     [NOT] COMMAND operands     a command by its name, the condition's result inverted by NOT
//     [NOT] #number operands     a command by number, its operands not checked against the table
//     RAW 02 00 ff ...           bytes as they stand, in hex
// Operands (checked against the command's kinds in the compiler's table):
//     12, -7                     an int, in its smallest form; i8:12, i16:12, i32:12 choose one
//     1.5, -0.0625               a float, in sixteenths (an int in a float place is a float too)
//     $name                      a declared global; g:-4 a global at any offset
//     @3                         a local (0..15, the timers 16 and 17; any 16-bit index is taken)
//     "KEY"                      an 8-byte text, zero-padded; 8 characters leave no terminator
//     name                       a label: in the main code its offset, in a mission minus its
//                                offset in the mission (so a mission's label cannot be its start)
//     type:9                     a lone type byte, for bytes the game must refuse
// START_NEW_SCRIPT takes its label, then the values for the new thread; the closing type byte 0
// is written by the assembler.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct AssembledScript
{
    std::vector<uint8_t> bytes;         // the whole file
    int32_t objectsSegment = 0;         // T1
    int32_t missionsSegment = 0;        // T2
    int32_t mainCode = 0;
    int32_t mainSize = 0;
    int32_t largestMission = 0;
    std::vector<int32_t> missionOffsets;
    std::map<std::string, int32_t, std::less<>> labels;   // label operand values
    std::map<std::string, int32_t, std::less<>> offsets;  // where the labels stand in the script space
    std::map<std::string, int32_t, std::less<>> globals;  // byte offsets

    // The label's value as an operand; INT32_MIN when there is no such label.
    int32_t Label(std::string_view name) const;
    // Where the label stands in the script space (a mission's labels in the mission part, from
    // 131072); INT32_MIN when there is no such label.
    int32_t Offset(std::string_view name) const;
    // The global's byte offset; -1 when there is none.
    int32_t Global(std::string_view name) const;
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

// False, with `error` naming the line and what is wrong with it, for a source it cannot assemble.
bool AssembleScript(std::string_view source, AssembledScript& out, std::string& error);

}  // namespace test
