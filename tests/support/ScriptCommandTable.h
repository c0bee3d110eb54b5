// The mission script compiler's table of commands (see ScriptCommandTable.cpp for the kinds).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace test {

struct ScriptCommandForm
{
    int32_t number;
    const char* name;
    const char* operands;  // one kind letter per operand
};

// Null for a name or number the compiler does not know.
const ScriptCommandForm* FindScriptCommand(std::string_view name);
const ScriptCommandForm* FindScriptCommand(int32_t number);
// The table in order of number.
int32_t ScriptCommandCount();
const ScriptCommandForm& ScriptCommandAt(int32_t index);

// A line of the command with every operand filled in: ints `firstInt` for the first operand and
// 0 for the others, floats 1.0, texts "NOZONE", results $n.
std::string WithOperandsFilled(const ScriptCommandForm& form, const std::string& firstInt = "0");

}  // namespace test
