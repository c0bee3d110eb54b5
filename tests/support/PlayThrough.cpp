/*
 * Runs the whole program in this process with scripted pad input and reports what the run
 * recorded. RunPlayThrough prepares the environment and folder, starts the program, puts
 * InjectSession in place of the joystick poll and then loops until the program stops. The hook and
 * the run talk through this file's globals, so runs must follow one another and not overlap.
 */
#include "support/PlayThrough.h"


#include "core/Pad.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "save/InputRecording.h"
#include "shell/WinMain.h"
#include "support/ShellFixture.h"

namespace test {

namespace {

// Each span holds from its first frame up to, but not including, its last, and spans may overlap:
// at frame 120 both the stick and FaceButton2 are held, at frame 150 neither.
const std::vector<PadSpan> kSession = {
    {10, 40, [](CPadState& pad) { pad.LeftStickY = -128; }},
    {40, 150, [](CPadState& pad) { pad.LeftStickX = 127; }},
    {100, 150, [](CPadState& pad) { pad.FaceButton2 = 255; }},
    {170, 180, [](CPadState& pad) { pad.FaceButton1 = 255; }},
    {190, 200, [](CPadState& pad) { pad.FaceButton1 = 255; }},
    {220, 300, [](CPadState& pad) { pad.LeftStickY = -128; }},
};

int gRecordedFrames = 0;
CVector gStartPosition;
// The poll that was linked before the session's own; null outside a run.
void (*gDevicesPoll)(int) = nullptr;

void InjectSession(int index)
{
    // Called first, so the session's values are the last ones set on the pad.
    if (gDevicesPoll)
        gDevicesPoll(index);
    // Frames are counted only for pad 0 and only while recording, so time spent in the menu does
    // not shift the spans.
    if (index != 0 || CInputRecording::Mode != CInputRecording::MODE_RECORDING)
        return;
    const int frame = gRecordedFrames++;
    if (frame == 0 && gPlayers[0].ped)
        gStartPosition = gPlayers[0].ped->matrix.GetPosition();
    CPadState& pad = CPad::ForIndex(0)->JoystickSource;
    for (const PadSpan& span : kSession)
        if (frame >= span.from && frame < span.to)
            span.apply(pad);
}

}  // namespace

const std::vector<PadSpan>& PlayThroughSession()
{
    return kSession;
}

int PlayThroughSessionEnd()
{
    int end = 0;
    // Takes the latest end of all spans, 300 for this table, so the spans need not be sorted.
    for (const PadSpan& span : kSession)
        end = span.to > end ? span.to : end;
    return end;
}

bool RunPlayThrough(PlayThroughRun& run)
{
    // The shell, the menu and the pads as a fresh process starts with them; the game and the
    // kit are ended again when the run is over.
    ShellFixture shell;
    EnvironmentScope environment;
    environment.Set("KRV3_OS_BACKEND", run.drawn ? "sdl" : "null");
    environment.Set("KRV3_KIT_DEVICE", run.drawn ? "gl" : "null");
    environment.Set("SDL_VIDEODRIVER", "offscreen");
    environment.Set("KRV3_SOUND_BACKEND", "null");
    environment.Set("ALSOFT_DRIVERS", "null");
    environment.Set("KRV3_KEYS", "30:Return,60:Return");
    environment.Set("KRV3_FRAMES", std::to_string(run.frames).c_str());
    environment.Set("KRV3_CLOCK_STEP_MS", "33");
    environment.Set("KRV3_DISC_READS", "in-order");
    // The first start's conversion of the texture archive, every time.
    for (const char* converted : {"/models/txd.img", "/models/txd.dir", "/DATA/CAPS.DAT"})
        os::RemoveFile((run.gameFolder + converted).c_str());
    if (!os::SetCurrentFolder(run.gameFolder.c_str()) || !os::Startup())
        return false;
    static int instance = 0;
    if (!StartProgram(&instance, "krv3", os::SW_SHOWDEFAULT)) {
        os::Shutdown();
        return false;
    }
    CPadLinks links = CPad::GetLinks();
    gDevicesPoll = links.pollJoystick;
    // An earlier run in the same process leaves its values here, so they are reset before the hook
    // goes in.
    gRecordedFrames = 0;
    gStartPosition = CVector();
    links.pollJoystick = InjectSession;
    CPad::SetLinks(links);
    uint64_t exitCode = 0;
    int passes = 0;
    constexpr int kMostPasses = 1000000;
    // The cap keeps a program that never finishes from hanging the tests; reaching it makes the
    // run fail even when EndProgram returns 0.
    while (RunProgramPass(exitCode) && ++passes < kMostPasses) {
    }
    if (run.atEnd)
        run.atEnd();
    run.recordedFrames = gRecordedFrames;
    run.startPosition = gStartPosition;
    const int result = EndProgram(exitCode);
    gDevicesPoll = nullptr;
    os::Shutdown();
    return passes < kMostPasses && result == 0;
}

}  // namespace test
