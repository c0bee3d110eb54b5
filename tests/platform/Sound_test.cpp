/*
 * Drives the snd layer through files, samples and streams on two backends. SoundDriver starts a
 * backend, opens one driver and undoes both when the test leaves its scope. On the null backend
 * the tests check what the call log recorded and end sounds themselves through snd::null, so
 * nothing has to wait. On OpenAL the sound runs in real time, so those tests poll its status or
 * position with WaitFor under a time limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sound/NullSound.h"
#include "platform/sound/Sound.h"
#include "support/AudioFiles.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace {

using snd::null::Call;

// The stand-in started on a backend with a driver open, stopped again at the end.
class SoundDriver
{
public:
    // Neither result is checked here: a driver that could not be opened leaves nullptr in the
    // field, which the OpenAL tests assert on before they use it.
    explicit SoundDriver(snd::BackendKind kind)
    {
        snd::StartupWith(kind);
        driver = snd::OpenDigitalDriver(32000, 16, 2);
    }
    ~SoundDriver()
    {
        snd::CloseDigitalDriver(driver);
        snd::Shutdown();
    }
    snd::Provider* Provider(const char* name) const
    {
        snd::Provider* providers[4] = {};
        const int count = snd::ListProviders(driver, providers, 4);
        for (int i = 0; i < count; ++i)
            if (std::string(snd::ProviderName(providers[i])) == name)
                return providers[i];
        return nullptr;
    }

    snd::Driver* driver = nullptr;
};

using test::WaitFor;

TEST(SoundStreams, FilesOpenByTheirContentAndGiveTheirLength)
{
    test::TempFolder folder;
    folder.MakeFolder("AUDIO");
    folder.WriteFile("AUDIO/tone.wav", test::WavFile(test::Tone(8000, 250, 440.0f), 8000));
    // The stereo data counts both channels: 2 * 4410 values are 4410 frames, which at 44100 Hz
    // last 100 ms. In the same way the 3840 values of fast.wav last 10 ms at 384000 Hz.
    folder.WriteFile("AUDIO/stereo.wav", test::WavFile(std::vector<int16_t>(2 * 4410, 100), 44100, 2));
    folder.WriteFile("AUDIO/song.mp3", test::Mp3File({test::Mp3Note{15, 20}, test::Mp3Note{-1, 5}}));
    folder.WriteFile("AUDIO/notes.txt", "this is no sound at all, just some words\n");
    folder.WriteFile("AUDIO/short.wav", "RIFF");
    folder.WriteFile("AUDIO/fast.wav", test::WavFile(std::vector<int16_t>(3840, 100), 384000));
    folder.WriteFile("AUDIO/damaged.wav", test::WavFile(std::vector<int16_t>(64, 100), 419441425));
    // Declared after the folder and so destroyed before it: the driver closes while the files
    // still exist.
    SoundDriver sound(snd::BackendKind::Null);
    struct Case
    {
        const char* path;
        bool opens;
        uint32_t lengthMs;
    };
    const std::string root = folder.Path() + "/";
    const Case cases[] = {
        {"AUDIO\\TONE.WAV", true, 250},  // found whatever the case of its name
        {"audio/stereo.wav", true, 100},
        {"AUDIO\\SONG.MP3", true, test::Mp3LengthMs(25)},
        {"AUDIO\\NOTES.TXT", false, 0},
        {"AUDIO\\SHORT.WAV", false, 0},
        {"AUDIO\\FAST.WAV", true, 10},
        {"AUDIO\\DAMAGED.WAV", false, 0},  // a rate no sound has would size the stream's buffers
        {"AUDIO\\MISSING.WAV", false, 0},
    };
    for (const Case& c : cases) {
        snd::Stream* stream = snd::OpenStream(sound.driver, (root + c.path).c_str());
        // Works in both directions: a stream where none is expected fails as well as a missing
        // one. A refused file must leave a text in LastError, and the checks after the continue
        // need a stream.
        EXPECT_EQ(stream != nullptr, c.opens) << c.path;
        if (!stream) {
            EXPECT_STRNE(snd::LastError(), "") << c.path;
            continue;
        }
        EXPECT_EQ(snd::GetStreamLength(stream), c.lengthMs) << c.path;
        EXPECT_EQ(snd::GetStreamStatus(stream), snd::StreamStatus::Stopped);
        snd::CloseStream(stream);
    }
}

TEST(SoundNull, RecordsCallsAndPlaysUntilATestEndsTheSound)
{
    test::TempFolder folder;
    folder.WriteFile("t.wav", test::WavFile(test::Tone(8000, 100, 440.0f), 8000));
    SoundDriver sound(snd::BackendKind::Null);
    snd::Provider* provider = sound.Provider(snd::kDefaultProviderName);
    ASSERT_NE(provider, nullptr);
    ASSERT_NE(sound.Provider(snd::kReverbProviderName), nullptr);
    ASSERT_TRUE(snd::OpenProvider(provider));
    EXPECT_EQ(snd::GetRoomType(provider), -1);
    snd::Sample* sample = snd::Allocate3DSample(provider);
    ASSERT_NE(sample, nullptr);
    const std::vector<int16_t> data(100, 7);
    // The length is in bytes: 100 samples of two bytes are 200.
    ASSERT_TRUE(snd::SetSampleInfo(sample, data.data(), 200, 22050, 16, 1));
    EXPECT_FALSE(snd::SetSampleInfo(sample, data.data(), 200, 22050, 8, 1));  // only 16-bit mono
    snd::SetSampleVolume(sample, 300);
    snd::StartSample(sample);
    EXPECT_EQ(snd::GetSampleStatus(sample), snd::SampleStatus::Playing);
    // The id picks this sample's entries from the log. The volume of 300 appears there as 127, so
    // it is limited before the call is recorded.
    const int32_t id = snd::null::SampleId(sample);
    EXPECT_EQ(snd::null::LastCall(Call::SetSampleVolume, id)->a, 127);
    EXPECT_EQ(snd::null::CountCalls(Call::StartSample, id), 1u);
    snd::null::EndSample(sample);
    EXPECT_EQ(snd::GetSampleStatus(sample), snd::SampleStatus::Done);

    // No more samples than the provider gives.
    int made = 1;
    // The count starts at 1 for the sample allocated above, which still takes a place.
    while (snd::Allocate3DSample(provider))
        ++made;
    EXPECT_EQ(made, snd::kMaxProviderSamples);

    snd::Stream* stream = snd::OpenStream(sound.driver, folder.Path("t.wav").c_str());
    ASSERT_NE(stream, nullptr);
    // Lifting the pause is enough to set a freshly opened stream playing. Its 100 ms of sound then
    // bound the position, so 5000 becomes 100.
    snd::PauseStream(stream, false);
    EXPECT_EQ(snd::GetStreamStatus(stream), snd::StreamStatus::Playing);
    snd::SetStreamPosition(stream, 5000);
    EXPECT_EQ(snd::GetStreamPosition(stream), 100u);  // stops at the end
    snd::null::EndStream(stream);
    EXPECT_EQ(snd::GetStreamStatus(stream), snd::StreamStatus::Done);
    snd::StartStream(stream);  // again from the start
    EXPECT_EQ(snd::GetStreamPosition(stream), 0u);
    EXPECT_EQ(snd::GetStreamStatus(stream), snd::StreamStatus::Playing);
}

TEST(SoundNull, CallLogKeepsTheNewestCallsWithoutGrowing)
{
    SoundDriver sound(snd::BackendKind::Null);
    snd::Sample* sample = snd::Allocate2DSample(sound.driver);
    // Drops what opening the driver and allocating the sample may have logged, so the count covers
    // the loop alone. The log keeps the newest kCallLogSize calls: the first ten, i = 0 to 9, have
    // fallen out, and the oldest one kept has pan 10.
    snd::null::ClearCalls();
    for (size_t i = 0; i < snd::null::kCallLogSize + 10; ++i)
        snd::SetSamplePan(sample, int(i % 128));
    EXPECT_EQ(snd::null::CallCount(), snd::null::kCallLogSize + 10);
    EXPECT_EQ(snd::null::KeptCallCount(), snd::null::kCallLogSize);
    EXPECT_EQ(snd::null::CallAt(0).a, 10);
    EXPECT_EQ(snd::null::LastCall(Call::SetSamplePan)->a, int((snd::null::kCallLogSize + 9) % 128));
}

// ---- the OpenAL backend on OpenAL Soft's null output ------------------------------------------

TEST(SoundOpenAlBackend, SampleAndLoopedSamplePlayOnTheDevice)
{
    SoundDriver sound(snd::BackendKind::OpenAl);
    ASSERT_NE(sound.driver, nullptr) << snd::LastError();
    snd::Provider* provider = sound.Provider(snd::kReverbProviderName);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(snd::OpenProvider(provider)) << snd::LastError();
    EXPECT_TRUE(snd::SetListenerReverb(provider, snd::ListenerReverb()));
    snd::Sample* once = snd::Allocate3DSample(provider);
    snd::Sample* looped = snd::Allocate3DSample(provider);
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looped, nullptr);
    const std::vector<int16_t> tone = test::Tone(22050, 100, 440.0f);
    ASSERT_TRUE(snd::SetSampleInfo(once, tone.data(), uint32_t(tone.size() * 2), 22050, 16, 1));
    ASSERT_TRUE(snd::SetSampleInfo(looped, tone.data(), uint32_t(tone.size() * 2), 22050, 16, 1));
    // A loop count of 0 repeats until the sample is stopped, so this one outlasts the 100 ms of
    // its data and is still playing when the other is done.
    snd::SetSampleLoopCount(looped, 0);
    snd::SetSampleLoopBlock(looped, 100, 1000);
    snd::SetSamplePosition(once, 3.0f, 1.0f, 0.0f);
    snd::SetSampleDistances(once, 100.0f, 25.0f);
    snd::SetSampleEffectsLevel(once, 0.5f);
    snd::StartSample(once);
    snd::StartSample(looped);
    EXPECT_EQ(snd::GetSampleStatus(once), snd::SampleStatus::Playing);
    // The device plays in real time: a tenth of a second, then it is done; the looped one goes on.
    EXPECT_TRUE(WaitFor([&] { return snd::GetSampleStatus(once) == snd::SampleStatus::Done; }, 2000));
    EXPECT_EQ(snd::GetSampleStatus(looped), snd::SampleStatus::Playing);
    // Stopping by hand leads to Idle, while running out gave Done above.
    snd::StopSample(looped);
    EXPECT_EQ(snd::GetSampleStatus(looped), snd::SampleStatus::Idle);
}

TEST(SoundOpenAlBackend, StreamIsFedByTheServiceThreadToItsEnd)
{
    test::TempFolder folder;
    folder.WriteFile("song.mp3", test::Mp3File({test::Mp3Note{15, 12}}));  // 432 ms
    SoundDriver sound(snd::BackendKind::OpenAl);
    ASSERT_NE(sound.driver, nullptr) << snd::LastError();
    snd::Stream* stream = snd::OpenStream(sound.driver, folder.Path("song.mp3").c_str());
    ASSERT_NE(stream, nullptr) << snd::LastError();
    snd::SetStreamPosition(stream, 100);
    EXPECT_EQ(snd::GetStreamPosition(stream), 100u);
    // The one ServiceStream call the test makes. Whatever the stream needs from here to the end of
    // the song has to be fed by the backend itself, since the waits below just poll.
    snd::ServiceStream(stream);
    snd::StartStream(stream);
    // Playback began at 100, so a position past 150 shows that the stream really advances.
    EXPECT_TRUE(WaitFor([&] { return snd::GetStreamPosition(stream) > 150; }, 2000));
    EXPECT_EQ(snd::GetStreamStatus(stream), snd::StreamStatus::Playing);
    snd::PauseStream(stream, true);
    // Taken after the pause. A stream still running would be about 60 ms further on after the
    // sleep, well outside the 5 ms allowed.
    const uint32_t paused = snd::GetStreamPosition(stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_NEAR(double(snd::GetStreamPosition(stream)), double(paused), 5.0);
    snd::PauseStream(stream, false);
    EXPECT_TRUE(WaitFor([&] { return snd::GetStreamStatus(stream) == snd::StreamStatus::Done; }, 3000));
    snd::CloseStream(stream);
}

}  // namespace
