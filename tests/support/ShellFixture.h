// The shell's test fixture: while the object lives the shell runs on the null backends in a game
// folder of its own whose data carries the version stamp. Before and after, whatever a test
// started of the game and the kit is ended as the program's end does, and the shell, the pads and
// the menu are back as the program starts with them.
#pragma once

#include "support/EnvironmentScope.h"
#include "support/TempFolder.h"

namespace test {

class ShellFixture
{
public:
    ShellFixture();
    ~ShellFixture();
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

private:
    TempFolder mGameFolder;  // the current folder while the object lives: a data set's version stamp
    EnvironmentScope mEnvironment;
};

}  // namespace test
