// Ends whatever a test started of the game, in the order the end of the program does.
#pragma once

namespace test {

// A loaded level shuts down (a level is loaded exactly while the pools exist), the render side
// goes and the one-time core set-up is undone. The kit and the os stand-in are left to whoever
// started them.
void StopGame();

}  // namespace test
