// A recorded run of the whole game played back: the sample city is built into a game folder of its
// own with an empty "record.dat" and a start-up logo movie in it, and the game is started there as
// its program starts (the SDL stand-in's offscreen window, the OpenGL device, no sound), on the
// fixed-step clock and with disc reads finished in request order. The movie plays to its end on
// the fixed clock before the menu comes. Return pressed as window key messages passes the menu
// ("Play", "Start a new game"); the level load starts the recording, and the pad states the test
// injects walk forward, press the enter button and hold the gas. The hash of frame 400's capture
// is stored beside the recording; renamed "playback.dat", it is played back twice by the game's
// own program, each in a fresh process (the second with its heap's memory filled with a pattern),
// and each must show frame 400 with that hash and never find the playback out of sync. The run
// in this process comes after whatever tests ran before it in the process, with the heap they
// left; the fresh processes each lay their memory out anew.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "core/Pad.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "sampledata/SampleData.h"
#include "save/InputRecording.h"
#include "shell/WinMain.h"
#include "support/EnvironmentScope.h"
#include "support/MpegFixture.h"
#include "support/ShellFixture.h"
#include "support/TempFolder.h"
#include "support/TempHome.h"

namespace {

constexpr int kCapturedFrame = 400;  // the first start's conversion shows a frame for each dictionary
constexpr const char* kOutOfSync = "Playback out of sync";

// The pad states the recording is made of, by game frame of the recording: the walk stick held
// forward, then the enter button, then the gas held.
constexpr int kWalkFrom = 10, kWalkTo = 60;
constexpr int kEnterFrom = 65, kEnterTo = 68;
constexpr int kGasFrom = 75, kGasTo = 140;

int gRecordedFrames = 0;
void (*gDevicesPoll)(int) = nullptr;

void InjectPadState(int index)
{
    if (gDevicesPoll)
        gDevicesPoll(index);
    if (CInputRecording::Mode != CInputRecording::MODE_RECORDING)
        return;
    const int frame = gRecordedFrames++;
    CPadState& pad = CPad::ForIndex(0)->JoystickSource;
    if (frame >= kWalkFrom && frame < kWalkTo)
        pad.LeftStickY = -128;
    if (frame >= kEnterFrom && frame < kEnterTo)
        pad.FaceButton2 = 255;
    if (frame >= kGasFrom && frame < kGasTo)
        pad.FaceButton3 = 255;
}

uint64_t Fnv1a(const std::string& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string HashText(const std::string& capture)
{
    char text[64];
    std::snprintf(text, sizeof(text), "frame %d %016llx\n", kCapturedFrame,
                  static_cast<unsigned long long>(Fnv1a(capture)));
    return text;
}

// The pad 0 changes of every record, in order: pairs of field index and byte.
std::vector<std::vector<uint8_t>> PadZeroChanges(const std::string& recording)
{
    std::vector<std::vector<uint8_t>> frames;
    CBoundedReader in(recording.data(), recording.size());
    while (in.Remaining() >= CInputRecording::kHeadSize) {
        in.Skip(8);
        const int m = in.U8();
        const int k = in.U8();
        in.Skip(2);
        std::vector<uint8_t> pairs(2 * static_cast<size_t>(m));
        in.Bytes(pairs.data(), pairs.size());
        in.Skip(2 * static_cast<uint64_t>(k) + ((m + k) % 2 != 0 ? 2 : 0));
        if (in.Failed())
            break;
        frames.push_back(pairs);
    }
    EXPECT_EQ(in.Remaining(), 0u) << "the recording ends with a whole record";
    return frames;
}

class RecordedRunBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(mFolder.ReadFile("game/models/txd.img").empty()) << "the sample city ships no converted archive";
        mFolder.WriteFile("game/record.dat", "");
        // A start-up logo movie, which the start-up waits for before the menu.
        mFolder.MakeFolder("game/movies");
        test::MpegFixtureShape logo;
        ASSERT_TRUE(test::WriteMpegMovie(mFolder.Path("game/movies/Logo.mpg"), logo, &error)) << error;
        mEnvironment.Set("SDL_VIDEODRIVER", "offscreen");
        mEnvironment.Set("KRV3_OS_BACKEND", "sdl");
        mEnvironment.Set("KRV3_KIT_DEVICE", "gl");
        mEnvironment.Set("KRV3_SOUND_BACKEND", "null");
        mEnvironment.Set("ALSOFT_DRIVERS", "null");
        mEnvironment.Set("KRV3_KEYS", "30:Return,60:Return");
        mEnvironment.Set("KRV3_FRAMES", std::to_string(kCapturedFrame).c_str());
        mEnvironment.Set("KRV3_CLOCK_STEP_MS", "33");
        mEnvironment.Set("KRV3_DISC_READS", "in-order");
        mEnvironment.Set("KRV3_DEBUG_OUTPUT", "1");
    }

    // The game in this process, as its program runs it, with the test's pad states.
    void RecordInThisProcess(const std::string& capture)
    {
        test::EnvironmentScope captureTo("KRV3_CAPTURE", capture.c_str());
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path("game").c_str()));
        ASSERT_TRUE(os::Startup());
        static int instance = 0;
        ASSERT_TRUE(StartProgram(&instance, "krv3", os::SW_SHOWDEFAULT));
        CPadLinks links = CPad::GetLinks();
        gDevicesPoll = links.pollJoystick;
        gRecordedFrames = 0;
        links.pollJoystick = InjectPadState;
        CPad::SetLinks(links);
        uint64_t exitCode = 0;
        int passes = 0;
        while (RunProgramPass(exitCode) && ++passes < 1000000) {
        }
        EXPECT_EQ(EndProgram(exitCode), 0);
        gDevicesPoll = nullptr;
        os::Shutdown();
        EXPECT_LT(passes, 1000000) << "the run ends after its frames";
        EXPECT_GE(gRecordedFrames, kGasTo) << "the recording ran past the injected states";
    }

    // The game folder as the sample city's builder left it: the first start on it converts the
    // texture archive for the video card, with frames of its own, and every run starts there.
    void ForgetConvertedTextures()
    {
        os::RemoveFile(mFolder.Path("game/models/txd.img").c_str());
        os::RemoveFile(mFolder.Path("game/DATA/CAPS.DAT").c_str());
    }

    // The game's program in a process of its own in the game folder; its exit status. Standard
    // output and error go to `output`.
    int RunProgram(const std::string& capture, const std::string& output)
    {
        ForgetConvertedTextures();
        test::EnvironmentScope captureTo("KRV3_CAPTURE", capture.c_str());
        const std::string folder = mFolder.Path("game");
        const char* program = KRV3_GAME_PROGRAM;
        const pid_t child = fork();
        if (child == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || chdir(folder.c_str()) != 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                _exit(126);
            char* const arguments[] = {const_cast<char*>("krv3"), nullptr};
            execv(program, arguments);
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    test::TempHome mHome;
    test::ShellFixture mShell;  // the shell, the game and the kit back at their start after the run
    test::TempFolder mFolder;
    test::EnvironmentScope mEnvironment;
};

}  // namespace

TEST_F(RecordedRunBackend, APlayedBackRecordingShowsTheRecordedFrameInEveryFreshProcess)
{
    RecordInThisProcess(mFolder.Path("recorded.png"));
    if (HasFatalFailure())
        return;
    const std::string recording = mFolder.ReadFile("game/record.dat");
    const std::vector<std::vector<uint8_t>> changes = PadZeroChanges(recording);
    ASSERT_GE(changes.size(), static_cast<size_t>(kGasTo));
    // The injected states, each where it began and ended: the frame's merged state is recorded.
    EXPECT_EQ(changes[kWalkFrom], (std::vector<uint8_t>{1, 0x80}));
    EXPECT_EQ(changes[kWalkTo], (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(changes[kEnterFrom], (std::vector<uint8_t>{15, 255}));
    EXPECT_EQ(changes[kEnterTo], (std::vector<uint8_t>{15, 0}));
    EXPECT_EQ(changes[kGasFrom], (std::vector<uint8_t>{16, 255}));
    EXPECT_EQ(changes[kGasTo], (std::vector<uint8_t>{16, 0}));

    const std::string captured = mFolder.ReadFile("recorded.png");
    ASSERT_FALSE(captured.empty()) << "frame " << kCapturedFrame << " was captured";
    mFolder.WriteFile("game/record.hash", HashText(captured));
    ASSERT_TRUE(os::RenameFile(mFolder.Path("game/record.dat").c_str(), mFolder.Path("game/playback.dat").c_str()));

    const std::string stored = mFolder.ReadFile("game/record.hash");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "playback run " << run);
        const std::string capture = mFolder.Path("played" + std::to_string(run) + ".png");
        const std::string output = mFolder.Path("played" + std::to_string(run) + ".txt");
        // The second run's heap hands out memory filled with a pattern, and takes it back
        // overwritten: no byte the game reads is left as it was found.
        test::EnvironmentScope heap("MALLOC_PERTURB_", run == 2 ? "165" : nullptr);
        EXPECT_EQ(RunProgram(capture, output), 0);
        const std::string played = mFolder.ReadFile("played" + std::to_string(run) + ".png");
        ASSERT_FALSE(played.empty()) << "frame " << kCapturedFrame << " was captured";
        EXPECT_EQ(HashText(played), stored);
        const std::string said = mFolder.ReadFile("played" + std::to_string(run) + ".txt");
        EXPECT_EQ(said.find(kOutOfSync), std::string::npos) << said;
    }
    // The playback was read, not written over.
    EXPECT_EQ(mFolder.ReadFile("game/playback.dat"), recording);
}
