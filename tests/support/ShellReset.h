// Puts the shell and the parts of the game it drives back to their state at program start, on
// the null backends, so that each shell test starts from the same place.
#pragma once

namespace test {

class ShellReset
{
public:
    ShellReset();
    ~ShellReset();
    ShellReset(const ShellReset&) = delete;
    ShellReset& operator=(const ShellReset&) = delete;
};

}  // namespace test
