// A mission recording and a contact's impact heard through the real sound backend: OpenAL
// Soft's wave writer takes the place of a sound card, and the captured output is searched for
// the recording's tone and the impact's. The library reads its drivers and settings once a
// process, so the sounds are made by a fresh run of this test program (the same test, told so
// by the environment) and the file it leaves is read here.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/RadioScene.h"
#include "audio/SampleManager.h"
#include "platform/sound/Sound.h"
#include "support/AudioFiles.h"
#include "support/EnvironmentScope.h"
#include "support/TempFolder.h"
#include "world/Building.h"
#include "world/Object.h"

namespace {

constexpr int kSpeechTrack = 95;              // "bk1_1", a tone of 300 + 95 Hz in the audio folder
constexpr float kSpeechHz = 395.0f;
constexpr uint32_t kImpactSample = 109;       // surface 8's impact, with no variants
constexpr float kImpactHz = 2500.0f;
constexpr float kQuietHz = 1210.0f;           // played by nothing

struct Capture
{
    std::vector<float> mono;
    int rate = 0;
};

// The 16-bit PCM of the wave writer's file, its channels summed.
bool ReadCapture(const std::string& bytes, Capture& capture)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    int channels = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const std::string id = bytes.substr(at, 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            uint16_t c = 0, b = 0;
            uint32_t r = 0;
            std::memcpy(&c, bytes.data() + body + 2, 2);
            std::memcpy(&r, bytes.data() + body + 4, 4);
            std::memcpy(&b, bytes.data() + body + 14, 2);
            channels = c, capture.rate = int(r), bits = b;
        } else if (id == "data") {
            if (bits != 16 || channels < 1)
                return false;
            const size_t end = std::min(bytes.size(), body + size_t(size));
            for (size_t p = body; p + size_t(2 * channels) <= end; p += size_t(2 * channels)) {
                float sum = 0.0f;
                for (int k = 0; k < channels; ++k) {
                    int16_t v = 0;
                    std::memcpy(&v, bytes.data() + p + size_t(2 * k), 2);
                    sum += float(v);
                }
                capture.mono.push_back(sum);
            }
            return capture.rate > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// The power of one frequency over the whole capture (Goertzel).
double PowerAt(const Capture& capture, float hz)
{
    const double w = 2.0 * M_PI * hz / capture.rate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float x : capture.mono) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(capture.mono.size());
}

// The most power in a band (an impact's pitch is spread by a sixteenth either way).
double PowerAround(const Capture& capture, float hz, float spread)
{
    double most = 0.0;
    for (float f = hz - spread; f <= hz + spread; f += 5.0f)
        most = std::max(most, PowerAt(capture, f));
    return most;
}

constexpr const char* kChildVariable = "KRV3_WAVE_CAPTURE_FILE";

// Runs this program's test `name` alone in a new process with the variables added; its exit
// status (0 when the test passed).
int RunTestInNewProcess(const std::string& name, const std::vector<std::string>& variables)
{
    std::vector<std::string> environment = variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string inherited = *entry;
        const std::string name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& variable : variables)
            replaced = replaced || variable.compare(0, name.size(), name) == 0;
        if (!replaced)
            environment.push_back(inherited);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + name;
    std::string brief = "--gtest_brief=1";
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), filter.data(), brief.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class MissionAndCollisionSoundsBackend : public ::testing::Test, public test::RadioWorld
{
protected:
    // Audio frames at about the game's pace, for `ms` of real time or until `done`.
    template <typename Done> bool RunFor(int ms, Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

    // In the new process: the recording played to its end, then an impact.
    void MakeTheSounds()
    {
        test::EnvironmentScope sound("KRV3_SOUND_BACKEND", "openal");
        StartRadio([](test::AudioFolderShape& shape) {
            shape.bank =
                test::SfxBankWriter::Filled(16, 8, {{kImpactSample, test::Tone(22050, 200, kImpactHz, 12000.0f)}});
            shape.trackMs.push_back({kSpeechTrack, 400});
        });
        ASSERT_TRUE(gAudioManager.IsInitialised());
        ASSERT_EQ(snd::CurrentBackend(), snd::BackendKind::OpenAl);
        Frame();  // the start's clock restart

        CGameAudio::LoadMissionAudio("bk1_1");
        Frame();
        ASSERT_EQ(CGameAudio::GetMissionAudioState(), 1);
        CGameAudio::PlayMissionAudio();
        EXPECT_TRUE(RunFor(3000, [] { return CGameAudio::IsMissionAudioDone(); })) << "played to its end";

        auto* box = new CObject();
        box->matrix.SetTranslate(2.0f, 3.0f, 0.0f);
        auto* ground = new CBuilding();
        CGameAudio::ReportCollision(box, ground, 8, 8, 130.0f, 0.0f);
        Frame();
        bool started = false;
        for (int c = 0; c < gAudioManager.channelCount; ++c)
            started = started || gAudioManager.channelRecords[c].sampleId == kImpactSample;
        EXPECT_TRUE(started);
        RunFor(500, [] { return false; });
        delete box;
        delete ground;
        StopRadio();  // closes the device: the wave writer finishes its file
    }
};

TEST_F(MissionAndCollisionSoundsBackend, AMissionRecordingAndAnImpactReachTheOutput)
{
    if (const char* file = std::getenv(kChildVariable); file && *file) {
        MakeTheSounds();
        return;
    }
    test::TempFolder folder;
    const std::string output = folder.Path("out.wav");
    folder.WriteFile("alsoft.conf", "[general]\nsample-type=int16\n[wave]\nfile=" + output + "\n");
    const int status = RunTestInNewProcess(
        "MissionAndCollisionSoundsBackend.AMissionRecordingAndAnImpactReachTheOutput",
        {std::string(kChildVariable) + "=" + output, "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + folder.Path("alsoft.conf")});
    ASSERT_EQ(status, 0) << "the sounds' own run failed";

    Capture capture;
    ASSERT_TRUE(ReadCapture(folder.ReadFile("out.wav"), capture));
    ASSERT_GT(capture.mono.size(), size_t(capture.rate / 2));
    const double quiet = std::max(PowerAt(capture, kQuietHz), 1.0);
    const double speech = PowerAt(capture, kSpeechHz);
    const double impact = PowerAround(capture, kImpactHz, kImpactHz / 16.0f);
    EXPECT_GT(speech, 50.0 * quiet) << "speech " << speech << " against " << quiet;
    EXPECT_GT(impact, 50.0 * quiet) << "impact " << impact << " against " << quiet;
}

}  // namespace
