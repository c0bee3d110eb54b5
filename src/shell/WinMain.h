// The program's entry point, its message loop and the start-up state machine run inside it.
#pragma once

#include <cstdint>

// Prepares the system, opens the window, starts the render kit and runs the message loop until
// the program ends. 0 when the start-up fails, else the exit code of the quit message.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
// WinMain in its three parts, for a run that looks at the game between the loop's passes:
// the start up to the message loop (false when the start-up failed: WinMain returns 0 then);
// one pass of the loop, a pass that leaves it for a new game or a saved game starting it again
// as WinMain's outer loop does (false once the program is to end); and the end after the loop,
// which gives WinMain's result.
bool StartProgram(void* instance, const char* commandLine, int showCommand);
bool RunProgramPass(uint64_t& exitCode);
int EndProgram(uint64_t exitCode);

// One pass of the message loop: a waiting message is dispatched; else, while active, one step of
// the start-up state machine runs; else the loop waits, reactivating when the render camera can
// update again. True when the pass took the quit message (its wParam goes to exitCode).
bool RunMessageLoopPass(uint64_t& exitCode);
// After the loop was left for a new game or a saved game: the game is torn down and the state
// set so that the loop can start again.
void RestartAfterLeavingLoop();
// One idle pass of the start-up state machine (states 0..9).
void RunStartupStep();
// Whether a control went down this frame that skips a start-up movie: one of the first 16
// joystick buttons, the left mouse button, Enter (either), Space, Alt (either) or Tab.
bool IsMovieSkipPressed();
// Whether a game frame is due: the loop runs with a started kit and, with the frame limiter on,
// more than 1000 / maxFps ms have passed since the timer's last update.
bool IsGameFrameDue();
// While the frame limiter holds the next game frame back, gives the processor back: waits for a
// message, at most until the frame is due.
void WaitForGameFrame();
// The name of the titles movie for a primary language of the system locale.
const char* TitlesMovieForLanguage(int32_t systemLanguage);
