// The mission recordings over the null sound backend: the names, loading and playing on stream 1,
// a stream that never says it plays, the pause, a positioned recording at the edge of hearing,
// the recordings spoken over the police radio, a clock restart and a load over a playing one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/RadioScene.h"
#include "audio/SampleManager.h"
#include "core/Timer.h"
#include "platform/sound/NullSound.h"
#include "sampledata/Script.h"
#include "support/TraceCapture.h"

namespace {

using snd::null::Call;

constexpr int kSpeech = 95;     // "bk1_1"
constexpr int kRadioTrack = 116;  // spoken over the police radio

class MissionAudioTest : public ::testing::Test, public test::RadioWorld
{
protected:
    void SetUp() override
    {
        StartRadio([](test::AudioFolderShape& shape) {
            shape.trackMs.push_back({kSpeech, 1000});
            shape.trackMs.push_back({kRadioTrack, 100});
        });
        ASSERT_TRUE(gAudioManager.IsInitialised());
        // Gone after the start: the recording cannot be opened.
        std::remove(mFolder->Path("AUDIO/bk1_2.WAV").c_str());
        Frame();  // the start's clock restart, which forgets any recording

    }
    void TearDown() override
    {
        CTimer::userPause = false;
        StopRadio();
    }

    static snd::Stream* MissionStream() { return gSampleManager.streams[1]; }
    static bool StreamPlaying() { return gSampleManager.IsTrackPlaying(1); }
    // Loads the recording, lets the next frame open it and asks for it to play.
    void LoadAndPlay(const char* name)
    {
        CGameAudio::LoadMissionAudio(name);
        Frame();
        ASSERT_EQ(CGameAudio::GetMissionAudioState(), 1);
        CGameAudio::PlayMissionAudio();
    }
    void Paused(bool paused)
    {
        CTimer::userPause = paused;
        Frame();
    }
};

TEST_F(MissionAudioTest, NamesFindTheirTracksWithoutCaseAndAnUnknownNameLeavesTheRecordingAlone)
{
    const struct
    {
        const char* name;
        int32_t track;
    } cases[] = {{"bk1_1", 95}, {"BK1_1", 95}, {"door_1", 185}, {"Door_6", 190}, {"zb3_7", 195},
                 {"zb3_8", kNoMissionAudio}, {"", kNoMissionAudio}, {"door_", kNoMissionAudio}};
    for (const auto& c : cases)
        EXPECT_EQ(gAudioManager.FindMissionAudioSample(c.name), c.track) << c.name;
    // Each name is its file's code.
    for (int32_t track = 95; track <= 195; ++track) {
        const std::string file = kStreamedFileNames[track];
        const std::string code = file.substr(6, file.size() - 10);  // "AUDIO\" and ".WAV" off
        EXPECT_EQ(gAudioManager.FindMissionAudioSample(code.c_str()), track) << file;
    }

    CGameAudio::LoadMissionAudio("door_2");
    test::TraceCapture trace;
    CGameAudio::LoadMissionAudio("nothing");
    EXPECT_EQ(gAudioManager.missionAudioTrack, 186);
    EXPECT_TRUE(trace.HasTrace("Can't find mission audio nothing"));
}

TEST(MissionAudioNames, TheSampleCitysScriptNamesRecordingsOfTheTable)
{
    const std::string script = sample::SampleMainScript();
    int named = 0;
    for (size_t at = script.find("LOAD_MISSION_AUDIO \""); at != std::string::npos;
         at = script.find("LOAD_MISSION_AUDIO \"", at + 1)) {
        const size_t start = at + std::strlen("LOAD_MISSION_AUDIO \"");
        const std::string name = script.substr(start, script.find('"', start) - start);
        EXPECT_NE(gAudioManager.FindMissionAudioSample(name.c_str()), kNoMissionAudio) << name;
        ++named;
    }
    EXPECT_GE(named, 2);
}

TEST_F(MissionAudioTest, PlayingBeforeTheRecordingIsOpenedDoesNothingAndAPlayedOneEndsWithItsStream)
{
    CGameAudio::LoadMissionAudio("bk1_1");
    EXPECT_EQ(CGameAudio::GetMissionAudioState(), 0);
    EXPECT_EQ(gAudioManager.missionAudioFrameBudget, 200u) << "4 x (1000 ms x 50 / 1000)";
    CGameAudio::PlayMissionAudio();
    Frame();
    EXPECT_EQ(CGameAudio::GetMissionAudioState(), 1);
    ASSERT_NE(MissionStream(), nullptr);
    Frames(3);
    EXPECT_FALSE(StreamPlaying()) << "the early play was not kept";
    EXPECT_EQ(gAudioManager.missionAudioPlayState, 0);

    CGameAudio::PlayMissionAudio();
    Frame();
    EXPECT_TRUE(StreamPlaying());
    EXPECT_EQ(gSampleManager.streamVolumes[1], 80);
    EXPECT_EQ(gSampleManager.streamPans[1], 63);
    Frames(5);
    EXPECT_FALSE(CGameAudio::IsMissionAudioDone());
    snd::null::EndStream(MissionStream());
    Frame();
    EXPECT_TRUE(CGameAudio::IsMissionAudioDone());
    EXPECT_EQ(gAudioManager.missionAudioTrack, kNoMissionAudio);
}

TEST_F(MissionAudioTest, ARecordingThatNeverPlaysCountsAsStartedAfterThirtyFramesAndEndsOnTheNext)
{
    LoadAndPlay("bk1_2");  // its file is missing: the stream never opens
    EXPECT_EQ(MissionStream(), nullptr);
    Frame();  // the start
    for (int frame = 1; frame <= 30; ++frame) {
        Frame();
        ASSERT_FALSE(gAudioManager.missionAudioStarted) << frame;
    }
    // A paused frame does not count.
    Paused(true);
    EXPECT_FALSE(gAudioManager.missionAudioStarted);
    Paused(false);
    EXPECT_TRUE(gAudioManager.missionAudioStarted);
    EXPECT_FALSE(CGameAudio::IsMissionAudioDone());
    Frame();
    EXPECT_TRUE(CGameAudio::IsMissionAudioDone()) << "so that the script waiting on it goes on";
}

TEST_F(MissionAudioTest, APauseHoldsTheStreamAndNeitherThePauseFrameNorTheNextEndsTheRecording)
{
    LoadAndPlay("bk1_1");
    Frames(2);
    ASSERT_TRUE(gAudioManager.missionAudioStarted);
    snd::null::ClearCalls();
    const int32_t stream = snd::null::StreamId(MissionStream());
    Paused(true);
    EXPECT_EQ(snd::null::LastCall(Call::PauseStream, stream)->a, 1);
    EXPECT_FALSE(StreamPlaying());
    Paused(true);
    Paused(false);
    EXPECT_EQ(snd::null::LastCall(Call::PauseStream, stream)->a, 0);
    EXPECT_TRUE(StreamPlaying());
    EXPECT_FALSE(CGameAudio::IsMissionAudioDone());

    // The stream ends while the game is paused: not on that frame, not on the one after.
    Paused(true);
    snd::null::EndStream(MissionStream());
    Paused(true);
    EXPECT_FALSE(CGameAudio::IsMissionAudioDone());
    Paused(false);
    EXPECT_FALSE(CGameAudio::IsMissionAudioDone());
    Frame();
    EXPECT_TRUE(CGameAudio::IsMissionAudioDone());
}

TEST_F(MissionAudioTest, APositionedRecordingIsHeardWithinFiftyAndPannedAsIfAtTheEdge)
{
    // The listener is at the origin looking along +y; the recordings lie to its right.
    const struct
    {
        float x;
        uint8_t volume;
        uint8_t pan;
    } cases[] = {{5.0f, 80, 41}, {30.0f, 20, 20}, {49.9f, 0, 20}, {50.0f, 0, 63}, {80.0f, 0, 63}};
    for (const auto& c : cases) {
        CGameAudio::LoadMissionAudio("bk1_1");
        CGameAudio::SetMissionAudioPosition(c.x, 0.0f, 0.0f);
        Frame();
        CGameAudio::PlayMissionAudio();
        Frame();
        EXPECT_EQ(gSampleManager.streamVolumes[1], c.volume) << c.x;
        EXPECT_EQ(gSampleManager.streamPans[1], c.pan) << c.x;
        EXPECT_TRUE(StreamPlaying()) << "it runs even when it cannot be heard: " << c.x;
    }
    // A new load is centred again.
    CGameAudio::LoadMissionAudio("bk1_1");
    EXPECT_EQ(gAudioManager.missionAudioNotPositioned, 1);
}

TEST_F(MissionAudioTest, ARecordingOverThePoliceRadioEndsWithTheRadiosTrackOrWithItsFrameBudget)
{
    EXPECT_TRUE(CAudioManager::IsPoliceRadioMissionTrack(116));
    EXPECT_TRUE(CAudioManager::IsPoliceRadioMissionTrack(167));
    EXPECT_FALSE(CAudioManager::IsPoliceRadioMissionTrack(115));
    EXPECT_FALSE(CAudioManager::IsPoliceRadioMissionTrack(185));

    // The radio plays it and says when it is done.
    LoadAndPlay("fr3_6");  // track 116
    EXPECT_EQ(gAudioManager.missionAudioFrameBudget, 20u) << "4 x (100 ms x 50 / 1000)";
    Frame();
    EXPECT_EQ(gAudioManager.policeTrack.track, kRadioTrack);
    Frames(3);
    ASSERT_TRUE(StreamPlaying()) << "the radio started it on stream 1";
    snd::null::EndStream(MissionStream());
    for (int frame = 0; frame < 27; ++frame) {
        Frame();
        ASSERT_FALSE(CGameAudio::IsMissionAudioDone()) << "the radio is waited for 30 frames: " << frame;
    }
    ASSERT_EQ(gAudioManager.GetPoliceRadioTrackState(), 2);
    Frame();
    EXPECT_TRUE(CGameAudio::IsMissionAudioDone());

    // The radio never gets to it: its budget runs out.
    Frames(60);  // the radio's pause after its track
    LoadAndPlay("fr3_6");
    Frame();
    gAudioManager.policeTrack.state = 1;  // as if the radio kept playing it for ever
    int frames = 0;
    while (!CGameAudio::IsMissionAudioDone() && frames < 200) {
        gAudioManager.policeTrack.state = 1;
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 30 + 20 + 1) << "the wait, the budget, and the frame that finds it spent";
}

TEST_F(MissionAudioTest, AClockRestartEndsAPlayingRecordingAndALoadReplacesOne)
{
    LoadAndPlay("bk1_1");
    Frame();
    ASSERT_TRUE(StreamPlaying());
    gAudioManager.RestartClocksAt(CTimer::timeInMilliseconds);
    EXPECT_FALSE(StreamPlaying());
    EXPECT_EQ(gAudioManager.missionAudioTrack, kNoMissionAudio);
    Frame();
    EXPECT_FALSE(StreamPlaying());

    LoadAndPlay("bk1_1");
    Frame();
    ASSERT_TRUE(StreamPlaying());
    const int32_t first = snd::null::StreamId(MissionStream());
    CGameAudio::LoadMissionAudio("door_1");
    EXPECT_EQ(gAudioManager.missionAudioPlayState, 0);
    EXPECT_EQ(CGameAudio::GetMissionAudioState(), 0);
    Frame();
    EXPECT_NE(snd::null::StreamId(MissionStream()), first) << "the new recording is opened in its place";
    EXPECT_FALSE(StreamPlaying()) << "opened paused, until it is played";
    CGameAudio::PlayMissionAudio();
    Frame();
    EXPECT_TRUE(StreamPlaying());
}

TEST(MissionAudioWithoutSound, TheCallsWaitNothingAndDoneComesEverySixtyFourthCall)
{
    ASSERT_FALSE(gAudioManager.IsInitialised());
    CGameAudio::LoadMissionAudio("bk1_1");
    EXPECT_EQ(CGameAudio::GetMissionAudioState(), 1);
    int done = 0;
    for (int call = 0; call < 128; ++call)
        done += CGameAudio::IsMissionAudioDone() ? 1 : 0;
    EXPECT_EQ(done, 2);
}

}  // namespace
