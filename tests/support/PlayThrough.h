// The whole game played through in this process as its program runs it: the sample city's game
// folder, the program started, Return pressed as window key messages to pass the main menu
// ("Play", "Start a new game"), the session's pad states injected while the level load's input
// recording records (none while it plays one back), and the loop run until the program's frames
// are shown (KRV3_FRAMES). Before the program's end takes the game down, `atEnd` looks at the game
// as the run left it. Each run starts with the shell, the menu and the pads as a fresh process
// has them, and with the folder as the builder left it (the first start's texture conversion
// runs every time).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/PadState.h"
#include "core/Vector.h"
#include "support/EnvironmentScope.h"

namespace test {

// A span of game frames of the recording over which a pad 0 state is held.
struct PadSpan
{
    int from, to;
    void (*apply)(CPadState& pad);
};

// The session the play-through tests play: walk north a little, then east across the road to its
// far pavement (the sprint button held for the last part), stand and punch twice, then walk north
// along the pavement, in view of the camera the script fixes above the street.
const std::vector<PadSpan>& PlayThroughSession();
int PlayThroughSessionEnd();

struct PlayThroughRun
{
    std::string gameFolder;          // holding the sample city and "record.dat" or "playback.dat"
    int frames = 0;                  // shown frames the program runs for
    bool drawn = false;              // the SDL backend's offscreen window and the OpenGL device
    std::function<void()> atEnd;     // called before the program's end
    int recordedFrames = 0;          // out: the recording's frames that asked for the pad
    CVector startPosition;           // out: the player's place at the recording's first frame
};

// False when the program did not start or did not end after its frames.
bool RunPlayThrough(PlayThroughRun& run);

}  // namespace test
