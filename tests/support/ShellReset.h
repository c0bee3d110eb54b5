// Puts the shell and the parts of the game it drives back to their state at program start, on
// the null backends, so that each shell test starts from the same place, in a game folder of its
// own whose data carries the version stamp.
#pragma once

#include "support/TempFolder.h"

namespace test {

class ShellReset
{
public:
    ShellReset();
    ~ShellReset();
    ShellReset(const ShellReset&) = delete;
    ShellReset& operator=(const ShellReset&) = delete;

private:
    TempFolder mGameFolder;  // the current folder while the object lives: a data set's version stamp
};

}  // namespace test
