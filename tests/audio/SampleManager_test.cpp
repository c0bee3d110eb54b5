/*
 * Starts the game's audio on a generated sound folder and checks what the global sample manager
 * does with its bank, speech ring, channels, providers, streams and the user's MP3 playlist. Calls
 * go in through gSampleManager or CGameAudio, and the results are read back from the manager's own
 * fields and from the null backend, which keeps the state of its samples and a log of calls. The
 * start reads the bank, the tracks, the MP3 folder and the clock, so a test must change these
 * before it makes its ScopedAudio or calls Start. The call log carries over from step to step, so
 * tests clear it before they count on it. The last test runs on OpenAL instead and waits for real
 * playback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "audio/AudioManager.h"
#include "audio/EaxListener.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "core/Timer.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "platform/sound/NullSound.h"
#include "platform/sound/Sound.h"
#include "support/AudioFiles.h"
#include "support/AudioFixture.h"
#include "support/TraceCapture.h"
#include "support/WaitFor.h"

namespace {

using snd::null::Call;

// The 2D channel has a sample of its own outside the channels array, hence the choice here. The
// result is a reference and the pointer is not tested, so the audio must be running and the
// channel number valid.
const snd::SampleState& ChannelState(int32_t channel)
{
    return *snd::GetSampleState(channel == kChannel2D ? gSampleManager.channel2D : gSampleManager.channels[channel]);
}

// The backend's number for the channel's sample, by which the call log is narrowed to one channel.
int32_t ChannelId(int32_t channel)
{
    return snd::null::SampleId(channel == kChannel2D ? gSampleManager.channel2D : gSampleManager.channels[channel]);
}

// ---- start-up ---------------------------------------------------------------------------------

TEST(SampleManagerStartup, OpensTheDriverTheDefaultProviderAndTheBankAndMeasuresEveryTrack)
{
    // The shape is kept in a variable so that the expected track lengths below are worked out from
    // the same data the folder was written from.
    test::AudioFolderShape shape;
    test::ScopedAudio audio(shape);
    ASSERT_TRUE(gSampleManager.IsInitialised());
    const snd::null::CallRecord* driver = snd::null::LastCall(Call::OpenDriver);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->a, 32000);
    EXPECT_EQ(driver->b, 2);
    ASSERT_EQ(gSampleManager.GetProviderCount(), 2);
    EXPECT_STREQ(gSampleManager.GetProviderName(0), snd::kDefaultProviderName);  // sorted by name
    EXPECT_STREQ(gSampleManager.GetProviderName(1), snd::kReverbProviderName);
    // Two providers give indices 0 and 1, so 2 is the first index past the list and yields null
    // rather than a stale name.
    EXPECT_EQ(gSampleManager.GetProviderName(2), nullptr);
    EXPECT_EQ(gSampleManager.GetCurrentProvider(), 0);
    EXPECT_EQ(gSampleManager.GetChannelCount(), 28);
    EXPECT_FALSE(gSampleManager.eax3Mode);
    EXPECT_TRUE(gSampleManager.IsBankLoaded(0));
    EXPECT_FALSE(gSampleManager.IsBankLoaded(1));
    // Once the escapes are read, the root is a dot followed by two backslashes.
    EXPECT_STREQ(gSampleManager.audioRoot, ".\\\\");
    for (int track : {0, 9, 14, 15, 45, 67, 93, 94, 195})
        EXPECT_EQ(gSampleManager.GetTrackLength(uint32_t(track)), test::AudioFolderTrackLength(track, shape)) << track;
    // Track 195 above is the last one; the first number past it reports a length of 0 instead of
    // reading beyond the table.
    EXPECT_EQ(gSampleManager.GetTrackLength(196), 0u);
    // Measuring needs each track opened for a moment. Equal counts show that the start leaves no
    // stream open behind it.
    EXPECT_EQ(snd::null::CountCalls(Call::OpenStream), snd::null::CountCalls(Call::CloseStream));
    EXPECT_NE(gSampleManager.channel2D, nullptr);
    EXPECT_EQ(gSampleManager.streamVolumes[0], 100);
    EXPECT_EQ(gSampleManager.streamPans[1], 63);
}

// One missing piece is enough to refuse the whole start, and a refused start must leave neither
// the driver nor the bank's file open.
TEST(SampleManagerStartup, FailsWithoutTheBankOrAnyOfTheTracks)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*shape)(test::AudioFolderShape&);
    };
    const Case cases[] = {
        {"no bank", [](test::AudioFolderShape& s) { s.withBank = false; }},
        {"no HEAD.WAV", [](test::AudioFolderShape& s) { s.missingTracks = {0, 9}; }},
        {"a speech track missing", [](test::AudioFolderShape& s) { s.missingTracks = {150}; }},
        {"the end track missing", [](test::AudioFolderShape& s) { s.missingTracks = {94}; }},
    };
    for (const Case& c : cases) {
        test::AudioFolderShape shape;
        c.shape(shape);
        // Made inside the loop, so each case's audio is taken down before the next case writes and
        // starts its own folder.
        test::ScopedAudio audio(shape);
        EXPECT_FALSE(gSampleManager.IsInitialised()) << c.what;
        EXPECT_FALSE(gAudioManager.IsInitialised()) << c.what;
        // The driver and the bank's file are checked as well as the flags, since a start that
        // stops partway has to give back what it had already opened.
        EXPECT_EQ(gSampleManager.driver, nullptr) << c.what;
        EXPECT_EQ(gSampleManager.rawFile, nullptr) << c.what;
    }
}

// ---- the bank ---------------------------------------------------------------------------------

TEST(SampleManagerBank, SplitsAtTheFirstSpeechSampleAndBindsFromTheBanksMemory)
{
    test::AudioFolderShape shape;
    test::ScopedAudio audio(shape);
    const test::SfxBankWriter& bank = shape.bank;
    EXPECT_EQ(gSampleManager.bankOffset[0], 0u);
    // Sample 459 is the first speech sample. Bank 0 runs from the start of the data up to its
    // offset, and bank 1 from there to the end of the data, so the two sizes add up to the whole.
    EXPECT_EQ(gSampleManager.bankSize[0], bank.Record(459).offset);
    EXPECT_EQ(gSampleManager.bankOffset[1], bank.Record(459).offset);
    EXPECT_EQ(gSampleManager.bankSize[1], uint32_t(bank.DataBytes().size()) - bank.Record(459).offset);

    ASSERT_TRUE(gSampleManager.BindChannel(3, 10, 0));
    const snd::SampleState& state = ChannelState(3);
    // Binding copies nothing: the channel's sample points straight into the bank's memory at the
    // record's offset. That memory must therefore stay loaded for as long as a channel plays from
    // it.
    EXPECT_EQ(state.data, gSampleManager.bankMemory[0] + bank.Record(10).offset);
    EXPECT_EQ(state.size, bank.Record(10).size);
    // The fixture gives each sample a rate of 22050 plus its number, so a record taken from the
    // wrong place in the table shows up here.
    EXPECT_EQ(state.rate, 22050 + 10);
    EXPECT_EQ(static_cast<const int16_t*>(state.data)[0], 11);  // the file's bytes

    // Each of these three calls differs from the successful one above in a single argument (bank,
    // channel, sample), so a refusal can be laid to that argument.
    EXPECT_FALSE(gSampleManager.BindChannel(3, 10, 1));  // bank 1 is not held
    EXPECT_FALSE(gSampleManager.BindChannel(29, 10, 0));
    EXPECT_FALSE(gSampleManager.BindChannel(3, 3032, 0));
    ASSERT_TRUE(gSampleManager.BindChannel(kChannel2D, 200, 0));
    EXPECT_EQ(ChannelState(kChannel2D).size, bank.Record(200).size);
    // Once the bank is unloaded there is no memory to point at, so the same bind is refused until
    // LoadBank brings the bank back.
    gSampleManager.UnloadBank(0);
    EXPECT_FALSE(gSampleManager.BindChannel(3, 10, 0));
    EXPECT_TRUE(gSampleManager.LoadBank(0));
    EXPECT_TRUE(gSampleManager.BindChannel(3, 10, 0));

    EXPECT_EQ(gSampleManager.GetSampleRate(12), 22062u);
    EXPECT_EQ(gSampleManager.GetSampleLength(12), 16u);
    EXPECT_EQ(gSampleManager.GetLoopEnd(12), -1);
}

// Entries are checked against their bank at the start. A bad one costs just that sample: the start
// goes on, and later binds and loads of the sample are refused.
TEST(SampleManagerBank, EntryOutsideItsBankIsRefusedAndNeverBound)
{
    test::AudioFolderShape shape;
    const uint32_t speechStart = shape.bank.Record(459).offset;
    const uint32_t dataSize = uint32_t(shape.bank.DataBytes().size());
    test::SfxRecord intoSpeech = shape.bank.Record(20);
    // The entry begins four bytes before the speech bank, so its start is inside bank 0 and its
    // remaining bytes are not. A check of the offset alone would let it through.
    intoSpeech.offset = speechStart - 4;  // runs over the bank's end
    shape.bank.SetRecord(20, intoSpeech);
    test::SfxRecord huge = shape.bank.Record(30);
    // With an offset of 32, for example, the 32-bit sum is 32 + 0xFFFFFFF0 = 16, which looks well
    // inside the bank. The bounds check must not rely on that sum.
    huge.size = 0xFFFFFFF0u;  // offset + size wraps in 32 bits
    shape.bank.SetRecord(30, huge);
    test::SfxRecord pastFile = shape.bank.Record(500);
    // An offset equal to the data's size is the first one past the end, so not even one byte of
    // this sample exists.
    pastFile.offset = dataSize;
    shape.bank.SetRecord(500, pastFile);
    // The capture has to be there before the audio, because the refusals are traced while the
    // audio starts.
    test::TraceCapture traces;
    test::ScopedAudio audio(shape);
    ASSERT_TRUE(gSampleManager.IsInitialised());
    for (int sample : {20, 30, 500}) {
        EXPECT_TRUE(gSampleManager.sampleRefused[sample]) << sample;
        EXPECT_TRUE(traces.HasTrace("AUDIO\\SFX.SDT sample " + std::to_string(sample) + " lies outside its bank\n"));
    }
    // The neighbour of a refused entry stays usable, which shows that the refusal is kept per
    // sample.
    EXPECT_FALSE(gSampleManager.sampleRefused[21]);
    EXPECT_FALSE(gSampleManager.BindChannel(0, 20, 0));
    EXPECT_FALSE(gSampleManager.BindChannel(0, 30, 0));
    // Sample 500 belongs to the speech bank, so it is refused on the comment path rather than by a
    // bind from bank 0.
    EXPECT_FALSE(gSampleManager.LoadComment(500));
    EXPECT_TRUE(gSampleManager.BindChannel(0, 21, 0));
}

// Unlike a single bad entry, a bank whose limits make no sense stops the start altogether, since
// its size would be used for reading and allocation.
TEST(SampleManagerBank, BankSizesFromInconsistentOffsetsAreRefused)
{
    {
        // The speech bank starts before the main bank: the main bank would end before it starts.
        test::AudioFolderShape shape;
        test::SfxRecord first = shape.bank.Record(0);
        // Bank 0 takes its start from record 0 and its end from record 459. Here the start lies
        // two bytes after the end, and an unsigned 32-bit subtraction would turn that size of -2
        // into 0xFFFFFFFE.
        first.offset = shape.bank.Record(459).offset + 2;
        shape.bank.SetRecord(0, first);
        test::TraceCapture traces;
        test::ScopedAudio audio(shape);
        EXPECT_FALSE(gSampleManager.IsInitialised());
        EXPECT_TRUE(traces.HasTrace("AUDIO\\SFX.SDT bank 0 ends before it starts or past the data\n"));
    }
    {
        // The speech bank starts past the end of the data, and so the main bank ends there.
        test::AudioFolderShape shape;
        test::SfxRecord speech = shape.bank.Record(459);
        // Bank 1 ends with the data, so a start 100 bytes beyond the end would give it a size of
        // -100.
        speech.offset = uint32_t(shape.bank.DataBytes().size()) + 100;
        shape.bank.SetRecord(459, speech);
        test::TraceCapture traces;
        test::ScopedAudio audio(shape);
        EXPECT_FALSE(gSampleManager.IsInitialised());
        EXPECT_TRUE(traces.HasTrace("AUDIO\\SFX.SDT bank 1 ends before it starts or past the data\n"));
    }
}

// ---- the speech ring --------------------------------------------------------------------------

TEST(SampleManagerComments, RingWrapsAfterSevenLoadsAndOnlyTheThreeNewestArePresent)
{
    test::AudioFolderShape shape;
    test::ScopedAudio audio(shape);
    for (uint32_t sample = 459; sample < 466; ++sample)
        ASSERT_TRUE(gSampleManager.LoadComment(sample)) << sample;
    // The ring has seven slots. Samples 459 to 465 filled slots 0 to 6, and the next load goes
    // into slot 0 again.
    EXPECT_EQ(gSampleManager.commentIndex, 0);  // wrapped
    for (uint32_t sample : {463u, 464u, 465u})
        EXPECT_TRUE(gSampleManager.IsRecentComment(sample)) << sample;
    // Sample 462 has not been overwritten yet, but it is the fourth newest and no longer counts as
    // present.
    for (uint32_t sample : {459u, 462u})
        EXPECT_FALSE(gSampleManager.IsRecentComment(sample)) << sample;

    // The eighth load replaces 459 in slot 0. The three newest are now 464, 465 and 466, so 463
    // drops out across the wrap.
    ASSERT_TRUE(gSampleManager.LoadComment(466));
    EXPECT_EQ(gSampleManager.commentSample[0], 466u);
    EXPECT_TRUE(gSampleManager.IsRecentComment(466));
    EXPECT_TRUE(gSampleManager.IsRecentComment(464));
    EXPECT_FALSE(gSampleManager.IsRecentComment(463));
    // Binding goes by the same rule as IsRecentComment: 463 is refused even though its slot has
    // not been reused.
    EXPECT_FALSE(gSampleManager.BindChannel(0, 463, 1));
    ASSERT_TRUE(gSampleManager.BindChannel(0, 466, 1));
    const snd::SampleState& state = ChannelState(0);
    // Slot 0 is the start of the comment block, so the newest sample lies at the block's own
    // address.
    EXPECT_EQ(state.data, gSampleManager.commentBlock);
    EXPECT_EQ(state.size, shape.bank.Record(466).size);
    // The fixture's sample n begins with the value n + 1, so 467 proves that the data of 466 was
    // read and not what the slot held before.
    EXPECT_EQ(static_cast<const int16_t*>(state.data)[0], 467);
}

TEST(SampleManagerComments, CommentLargerThanItsSlotIsRefusedWithATrace)
{
    test::AudioFolderShape shape;
    // Its data goes after the rest, still inside the speech bank, which runs to the end.
    shape.bank.SetSample(600, std::vector<int16_t>(kCommentSlotSize / 2 + 1, 3));
    test::TraceCapture traces;
    test::ScopedAudio audio(shape);
    ASSERT_TRUE(gSampleManager.IsInitialised());
    // The entry lies properly inside its bank, so the start accepts it. The refusal below comes
    // from the slot's size: 79000 / 2 + 1 = 39501 values of two bytes make 79002 bytes, one value
    // too many.
    ASSERT_FALSE(gSampleManager.sampleRefused[600]);
    EXPECT_FALSE(gSampleManager.LoadComment(600));
    // A refused load must not move the ring on, or one of the present comments would be lost for
    // nothing.
    EXPECT_EQ(gSampleManager.commentIndex, 0);
    EXPECT_TRUE(traces.HasTrace("speech sample 600 of 79002 bytes does not fit its slot of 79000\n"));
    EXPECT_TRUE(gSampleManager.LoadComment(601));
}

TEST(SampleManagerComments, NoLoadsWhileTheDiscErrorPausesOrACutscenePlays)
{
    test::ScopedAudio audio;
    // The flag is a static of the timer and outlives the audio. The checks until it is cleared are
    // EXPECTs, because a failing ASSERT would leave the test with the flag still set.
    CTimer::discErrorPause = 1;
    EXPECT_FALSE(gSampleManager.LoadComment(470));
    EXPECT_FALSE(gSampleManager.LoadBank(0));
    CTimer::discErrorPause = 0;
    // Mode 2 is the cutscene mode and mode 1 the normal game. Unlike the disc error, a cutscene
    // holds back the speech but not bank 0.
    CGameAudio::SetMusicMode(2);
    EXPECT_FALSE(gSampleManager.LoadComment(470));
    EXPECT_TRUE(gSampleManager.LoadBank(0));  // bank 0 still loads in a cutscene
    CGameAudio::SetMusicMode(1);
    EXPECT_TRUE(gSampleManager.LoadComment(470));
}

// ---- volumes ----------------------------------------------------------------------------------

TEST(SampleManagerVolumes, ChannelVolumeIsMasterTimesVolumeTimesFadeShiftedFourteen)
{
    test::ScopedAudio audio;
    // The start leaves the fades at 0 until the game fades in. Without this line each product
    // below would be 0, whatever the volume.
    CGameAudio::SetEffectsFadeVolume(127);
    CGameAudio::SetEffectsMasterVolume(127);
    gSampleManager.SetChannelVolume3D(4, 100);
    // 127 * 100 * 127 = 1612900, and shifted right by 14 that gives 98. Full master and fade thus
    // come out slightly below the volume asked for.
    EXPECT_EQ(ChannelState(4).volume, (127 * 100 * 127) >> 14);
    // Volumes are capped at 127 before they are stored, so 300 is kept as 127.
    gSampleManager.SetChannelVolume3D(4, 300);
    EXPECT_EQ(gSampleManager.channelVolumes[4], 127);
    CGameAudio::SetEffectsMasterVolume(64);
    gSampleManager.SetChannelVolume2D(kChannel2D, 100);
    // With the master at 64 the product is 812800, which shifts down to 49.
    EXPECT_EQ(ChannelState(kChannel2D).volume, (64 * 100 * 127) >> 14);
    // The call is ignored for a 3D channel, so channel 4 keeps the 127 stored above instead of
    // taking the 10.
    gSampleManager.SetChannelVolume2D(4, 10);  // only the 2D channel
    EXPECT_EQ(gSampleManager.channelVolumes[4], 127);

    // In a cutscene effects are a quarter as loud.
    CGameAudio::SetEffectsMasterVolume(127);
    CGameAudio::SetMusicMode(2);
    gSampleManager.SetChannelVolume3D(4, 100);
    // The quarter is taken before the volume is stored: 100 / 4 = 25. The device then gets 127 *
    // 25 * 127 >> 14 = 24.
    EXPECT_EQ(gSampleManager.channelVolumes[4], 25);
    EXPECT_EQ(ChannelState(4).volume, (127 * 25 * 127) >> 14);
}

TEST(SampleManagerVolumes, EffectsFadeSilencesPlayingChannelsAtOnceMusicFadeWaitsForTheNextUpdate)
{
    test::ScopedAudio audio;
    CGameAudio::SetEffectsFadeVolume(127);
    CGameAudio::SetMusicFadeVolume(127);
    // All three channels are bound and given a volume, but only 0 and 1 are started below. Channel
    // 2 is there to show that the fade passes over a channel that is not playing.
    for (int32_t channel : {0, 1, 2}) {
        ASSERT_TRUE(gSampleManager.BindChannel(channel, uint32_t(channel), 0));
        gSampleManager.SetChannelVolume3D(channel, 100);
    }
    gSampleManager.StartChannel(0);
    gSampleManager.StartChannel(1);
    ASSERT_TRUE(gSampleManager.PlayTrack(2, 0, 0));
    gSampleManager.SetTrackVolumePan(100, 63, 0, 0);
    snd::Stream* stream = gSampleManager.streams[0];
    EXPECT_EQ(snd::GetStreamVolume(stream), (127 * 100 * 127) >> 14);

    // From here on the log holds just the calls the two fades cause.
    snd::null::ClearCalls();
    CGameAudio::SetEffectsFadeVolume(0);
    CGameAudio::SetMusicFadeVolume(0);
    EXPECT_EQ(ChannelState(0).volume, 0);
    EXPECT_EQ(ChannelState(1).volume, 0);
    EXPECT_EQ(snd::null::CountCalls(Call::SetSampleVolume, ChannelId(2)), 0u);  // not playing
    // The new music fade is only remembered. The stream keeps its old volume of 98 until the next
    // SetTrackVolumePan.
    EXPECT_EQ(snd::null::CountCalls(Call::SetStreamVolume), 0u);
    EXPECT_EQ(snd::GetStreamVolume(stream), (127 * 100 * 127) >> 14);
    // The arguments are the same as before the fade; the stream falls silent because this call is
    // the one that multiplies by the new fade of 0.
    gSampleManager.SetTrackVolumePan(100, 63, 0, 0);
    EXPECT_EQ(snd::GetStreamVolume(stream), 0);
}

// ---- channels ---------------------------------------------------------------------------------

TEST(SampleManagerChannels, OperationsReachTheirSampleAndPositionsMirrorX)
{
    test::ScopedAudio audio;
    ASSERT_TRUE(gSampleManager.BindChannel(5, 40, 0));
    // The x coordinate reaches the sample with its sign turned, while y and z pass unchanged.
    gSampleManager.SetChannelPosition(5, 1.0f, 2.0f, 3.0f);
    // The far distance comes first and the near one second; swapped arguments would still compile.
    gSampleManager.SetChannelRange(5, 80.0f, 20.0f);
    gSampleManager.SetChannelRate(5, 11025);
    gSampleManager.SetChannelLoop(5, 4, 12);
    gSampleManager.SetChannelRepeats(5, 0);
    const snd::SampleState& state = ChannelState(5);
    EXPECT_FLOAT_EQ(state.position[0], -1.0f);
    EXPECT_FLOAT_EQ(state.position[1], 2.0f);
    EXPECT_FLOAT_EQ(state.position[2], 3.0f);
    EXPECT_FLOAT_EQ(state.maxDistance, 80.0f);
    EXPECT_FLOAT_EQ(state.minDistance, 20.0f);
    EXPECT_EQ(state.playbackRate, 11025);
    EXPECT_EQ(state.loopStart, 4);
    EXPECT_EQ(state.loopEnd, 12);
    EXPECT_EQ(state.loopCount, 0);

    EXPECT_FALSE(gSampleManager.IsChannelPlaying(5));
    gSampleManager.StartChannel(5);
    EXPECT_TRUE(gSampleManager.IsChannelPlaying(5));
    // Ends the sample by hand, so that the test need not depend on real time.
    snd::null::EndSample(gSampleManager.channels[5]);
    EXPECT_FALSE(gSampleManager.IsChannelPlaying(5));
    // Besides the stop check, the count of effects calls at the end of the test also starts from
    // this point.
    snd::null::ClearCalls();
    gSampleManager.StopChannel(5);  // only a playing channel is stopped
    EXPECT_EQ(snd::null::CountCalls(Call::StopSample), 0u);

    gSampleManager.SetChannelPan(kChannel2D, 20);
    EXPECT_EQ(ChannelState(kChannel2D).pan, 20);
    gSampleManager.SetChannelPan(5, 20);  // 3D channels have no pan
    gSampleManager.SetChannelReverb(5, true);  // the default provider has no rooms
    EXPECT_EQ(snd::null::CountCalls(Call::SetSampleEffects), 0u);
}

// ---- providers and the room reverb ------------------------------------------------------------

TEST(SampleManagerProviders, TheReverbProviderBlendsTheListenerRecordByTheRoomLevel)
{
    test::ScopedAudio audio;
    test::TraceCapture traces;
    // SelectProvider returns the index in use after the call, so 1 means the reverb provider was
    // accepted.
    ASSERT_EQ(CGameAudio::SelectProvider(1), 1);
    EXPECT_TRUE(gSampleManager.eax3Mode);
    EXPECT_TRUE(gSampleManager.roomSupport);
    EXPECT_EQ(gSampleManager.GetChannelCount(), 28);
    EXPECT_TRUE(traces.HasTrace("DOING SPECIAL EAX 3 STUFF!\n"));
    snd::Provider* provider = gSampleManager.providers[1].handle;
    ASSERT_NE(snd::GetListenerReverb(provider), nullptr);
    // On selection the listener begins with the large room's record; the blending starts with the
    // first SetListenerReverb.
    EXPECT_EQ(snd::GetListenerReverb(provider)->room, kEaxLargeRoom.room);
    EXPECT_FLOAT_EQ(snd::GetListenerReverb(provider)->decayTime, 20.0f);

    struct Case
    {
        float distances[5];
        float level;
    };
    // The first four distances act as two facing pairs, and the fifth looks upwards. Rows with all
    // sides near or a near ceiling come to 0.3, a wall pair on one axis to 0.5, and nothing near
    // to 1. The mixed row is the mean of three parts: (0.5 + 1.0 + 0.2) / 3, about 0.57.
    const Case cases[] = {
        {{50, 50, 50, 50, 50}, 1.0f},         // nothing near: every level full
        {{0, 0, 0, 0, 0}, 0.3f},              // closed in
        {{10, 12.5f, 20, 20, 0}, 0.3f},       // a ceiling
        {{10, 12.5f, 20, 20, 12}, (0.5f + 1.0f + 0.2f) / 3.0f},
        {{2, 2, 0, 0, 30}, 0.3f},             // walls all round, open above
        {{2, 2, 20, 20, 30}, 0.5f},           // a street one way
        {{10, 12.5f, 2, 2, 30}, 0.5f},        // a street the other way
    };
    for (const Case& c : cases) {
        // Written straight into the audio manager, with no audio frame run in between, so that the
        // probes hold exactly the row's values.
        std::copy(std::begin(c.distances), std::end(c.distances), gAudioManager.probeDistances);
        // The reverb is not worked out on each frame: it is on frame 32 and, as checked below the
        // loop, not on 33. The counter is set by hand because no frames run here.
        gAudioManager.frameCounter = 32;
        ASSERT_TRUE(gSampleManager.SetListenerReverb());
        EXPECT_FLOAT_EQ(gSampleManager.lastRoomLevel, c.level);
        // The samples' share of the effects falls as the space opens up: level 0.3 gives 0.85 and
        // level 1 gives 0.5.
        EXPECT_FLOAT_EQ(gSampleManager.channelEffectsLevel, 1.0f - 0.5f * c.level);
        EaxListenerRecord blended;
        // The expected record is blended by the same function from the two end records, so the
        // test checks the level and its arrival at the provider, not the blending arithmetic.
        InterpolateEaxListener(kEaxSmallRoom, kEaxLargeRoom, c.level, blended, false);
        EXPECT_EQ(snd::GetListenerReverb(provider)->room, blended.room);
    }
    gAudioManager.frameCounter = 33;
    EXPECT_FALSE(gSampleManager.SetListenerReverb());

    ASSERT_TRUE(gSampleManager.BindChannel(0, 1, 0));
    // Turning the reverb on gives the channel the level left by the last row: 1 - 0.5 * 0.5 =
    // 0.75.
    gSampleManager.SetChannelReverb(0, true);
    EXPECT_FLOAT_EQ(ChannelState(0).effectsLevel, gSampleManager.channelEffectsLevel);
    gSampleManager.SetChannelReverb(0, false);
    EXPECT_FLOAT_EQ(ChannelState(0).effectsLevel, 0.0f);

    CGameAudio::SelectProvider(0);
    EXPECT_FALSE(gSampleManager.roomSupport);
    // Set back to a frame that would update, so that the refusal is due to the provider without
    // rooms and not to the frame counter.
    gAudioManager.frameCounter = 32;
    EXPECT_FALSE(gSampleManager.SetListenerReverb());
}

TEST(SampleManagerProviders, SelectionPastTheListKeepsTheProviderAndTheDeviceIsGivenBack)
{
    test::ScopedAudio audio;
    // Index 2 is past the list of two, so the call reports provider 0, which stays in use.
    EXPECT_EQ(CGameAudio::SelectProvider(2), 0);
    EXPECT_EQ(CGameAudio::SelectProvider(1), 1);
    // Giving the device back closes the provider and its channels but keeps the driver's handle,
    // which is merely marked as released.
    CGameAudio::ReleaseSoundDevice();
    EXPECT_EQ(gSampleManager.GetCurrentProvider(), -1);
    EXPECT_EQ(gSampleManager.GetChannelCount(), 0);
    EXPECT_TRUE(snd::IsDigitalDriverReleased(gSampleManager.driver));
    CGameAudio::ReacquireSoundDevice();
    EXPECT_FALSE(snd::IsDigitalDriverReleased(gSampleManager.driver));
    // Reacquiring opens the provider that was in use before the release, not the default one,
    // along with its channels and its reverb mode.
    EXPECT_EQ(gSampleManager.GetCurrentProvider(), 1);
    EXPECT_EQ(gSampleManager.GetChannelCount(), 28);
    EXPECT_TRUE(gSampleManager.eax3Mode);
}

TEST(SampleManagerProviders, WithoutTheEffectsOnlyTheDefaultProviderIsOffered)
{
    // The list of providers is built when the audio starts, so the offer is withdrawn first. It is
    // a setting of the backend, not of the audio, and is put back once the inner scope has ended
    // the audio.
    snd::null::SetReverbProviderOffered(false);
    {
        test::ScopedAudio audio;
        EXPECT_EQ(CGameAudio::GetProviderCount(), 1);
        EXPECT_STREQ(CGameAudio::GetProviderName(0), snd::kDefaultProviderName);
        // With a single provider, index 1 is past the list and the default stays.
        EXPECT_EQ(CGameAudio::SelectProvider(1), 0);
    }
    snd::null::SetReverbProviderOffered(true);
}

// ---- streams ----------------------------------------------------------------------------------

TEST(SampleManagerStreams, PlayTrackSeeksAndReportsItsPosition)
{
    test::ScopedAudio audio;
    ASSERT_TRUE(gSampleManager.PlayTrack(1, 20, 0));
    snd::Stream* stream = gSampleManager.streams[0];
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(snd::GetStreamLoopCount(stream), 1);
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), 20u);
    EXPECT_TRUE(gSampleManager.IsTrackPlaying(0));
    snd::null::EndStream(stream);
    EXPECT_FALSE(gSampleManager.IsTrackPlaying(0));
    // A track that has run out reports its full length as its position, not 0.
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), gSampleManager.GetTrackLength(1));

    // A position past the end stops at the end.
    ASSERT_TRUE(gSampleManager.PlayTrack(16, 100000, 0));
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), gSampleManager.GetTrackLength(16));

    snd::null::ClearCalls();
    // Track 196 does not exist, and neither does stream slot 2. Both are refused before anything
    // is opened or closed, which is why the stream in slot 0 survives.
    EXPECT_FALSE(gSampleManager.PlayTrack(196, 0, 0));
    EXPECT_FALSE(gSampleManager.PlayTrack(2, 0, 2));
    gSampleManager.OpenTrackPaused(196, 1);
    EXPECT_EQ(snd::null::CountCalls(Call::OpenStream), 0u);
    EXPECT_NE(gSampleManager.streams[0], nullptr);  // the slot's stream stays

    gSampleManager.StopTrack(0);
    EXPECT_EQ(gSampleManager.streams[0], nullptr);
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), 0u);
}

TEST(SampleManagerStreams, OpenedPausedTrackStartsPausesAndResumes)
{
    test::ScopedAudio audio;
    gSampleManager.OpenTrackPaused(120, 1);
    snd::Stream* stream = gSampleManager.streams[1];
    ASSERT_NE(stream, nullptr);
    // Opening a track paused services its stream once, before it is started.
    EXPECT_EQ(snd::null::CountCalls(Call::ServiceStream, snd::null::StreamId(stream)), 1u);
    EXPECT_FALSE(gSampleManager.IsTrackPlaying(1));
    gSampleManager.StartOpenedTrack(1);
    EXPECT_TRUE(gSampleManager.IsTrackPlaying(1));
    // The first argument is the pause flag and the second the stream: 1 pauses, 0 resumes.
    gSampleManager.PauseStream(1, 1);
    EXPECT_FALSE(gSampleManager.IsTrackPlaying(1));
    gSampleManager.PauseStream(0, 1);
    EXPECT_TRUE(gSampleManager.IsTrackPlaying(1));

    // The effects volumes are set first because the call below scales stream 1 by them. The 200 is
    // capped to 127, and 127 * 127 * 127 >> 14 = 125.
    CGameAudio::SetEffectsMasterVolume(127);
    CGameAudio::SetEffectsFadeVolume(127);
    gSampleManager.SetTrackVolumePan(200, 20, 1, 1);
    EXPECT_EQ(gSampleManager.streamVolumes[1], 127);
    EXPECT_EQ(snd::GetStreamVolume(stream), (127 * 127 * 127) >> 14);
    EXPECT_EQ(snd::GetStreamPan(stream), 20);
}

// ---- the user's MP3 folder --------------------------------------------------------------------

class SampleManagerMP3 : public ::testing::Test
{
protected:
    // Only prepares the folder. The audio is not started here, since the start scans the MP3
    // folder and each test has its own files to put there first.
    void SetUp() override
    {
        test::WriteAudioFolder(mFolder.Path(), test::AudioFolderShape());
        mFolder.MakeFolder("MP3");
        mFolder.MakeFolder("elsewhere");
    }
    void TearDown() override
    {
        // The clock set for the null platform would otherwise carry over into later tests.
        os::SetNullLocalTime(nullptr);
        CGameAudio::Terminate();
    }

    // Call it once the test's files are written. A failing ASSERT in here leaves only this helper,
    // and the test itself goes on.
    void Start()
    {
        os::SetCurrentFolder(mFolder.Path().c_str());
        CGameAudio::Initialise();
        ASSERT_TRUE(gSampleManager.IsInitialised());
    }
    // The game joins its paths with backslashes, so the report's lines are matched in that form.
    std::string Mp3Path(const std::string& name) const { return mFolder.Path() + "\\MP3\\" + name; }
    // The report's lines between its header and its total, sorted.
    std::vector<std::string> EntryLines() const
    {
        std::vector<std::string> lines;
        std::stringstream report(mFolder.ReadFile("MP3/MP3Report.txt"));
        std::string line;
        while (std::getline(report, line))
            lines.push_back(line);
        EXPECT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "MP3 Report File");
        EXPECT_EQ(lines[1], "");
        // Two lines come off each end: the title and a blank line, then the last two lines, which
        // close with the total. A report of exactly four lines therefore has no entries.
        std::vector<std::string> entries(lines.begin() + 2, lines.end() - 2);
        // The order in which a folder lists its files is not fixed, so the lines are sorted, and
        // the tests write their expected lines in sorted order.
        std::sort(entries.begin(), entries.end());
        mTotal = lines.back();
        return entries;
    }

    test::TempFolder mFolder;
    // The total line of the report, filled in by EntryLines and empty until that has been called.
    // It is mutable because that method is const.
    mutable std::string mTotal;
};

TEST_F(SampleManagerMP3, ReportNamesEveryEntryAndLinksAreTheShortcuts)
{
    // The real file lies outside the MP3 folder, so it can be reached only through the link.
    mFolder.WriteFile("elsewhere/two.mp3", test::Mp3File({test::Mp3Note{20, 5}}));
    mFolder.WriteFile("MP3/notes.txt", "not a sound at all\n");
    mFolder.WriteFile("MP3/old.lnk", "L\0\0\0");
    ASSERT_EQ(symlink(mFolder.Path("elsewhere/two.mp3").c_str(), mFolder.Path("MP3/alias").c_str()), 0);
    // A link whose target does not exist: it is listed as unresolved and not counted.
    ASSERT_EQ(symlink(mFolder.Path("elsewhere/gone.mp3").c_str(), mFolder.Path("MP3/broken").c_str()), 0);
    test::TraceCapture traces;
    Start();
    EXPECT_TRUE(traces.HasTrace("Finding MP3s...\n"));
    EXPECT_TRUE(traces.HasTrace(" - NOT A VALID MP3\n"));
    const std::vector<std::string> expected = {
        "\"" + Mp3Path("alias") + "\" - shortcut to \"" + mFolder.Path("elsewhere/two.mp3") + "\" - OK",
        "\"" + Mp3Path("broken") + "\" - couldn't resolve shortcut",
        "\"" + Mp3Path("notes.txt") + "\" - not an MP3 or supported MP3 type",
        "\"" + Mp3Path("old.lnk") + "\" - couldn't resolve shortcut",
    };
    EXPECT_EQ(EntryLines(), expected);
    EXPECT_EQ(mTotal, "TOTAL SUPPORTED MP3s: 1");
    ASSERT_TRUE(CGameAudio::HasUserMP3s());
    const UserMP3Entry* entry = gSampleManager.GetUserMP3(0);
    EXPECT_STREQ(entry->name, "alias");
    ASSERT_NE(entry->shortcutTarget, nullptr);
    EXPECT_EQ(std::string(entry->shortcutTarget), mFolder.Path("elsewhere/two.mp3"));
    EXPECT_EQ(entry->length, test::Mp3LengthMs(5));
    EXPECT_EQ(gSampleManager.GetUserMP3(7), entry);  // past the count: the first
}

TEST_F(SampleManagerMP3, PathsTooLongForTheirFieldAreSkippedWhereverTheyStand)
{
    // The long name may come first in the folder: it is skipped all the same.
    const std::string longName = std::string(250, 'x') + ".mp3";
    // The name is 254 characters long, within the 255 bytes Linux file systems commonly allow, so
    // the file can be made. With its folder in front, the path outgrows the entry's field.
    mFolder.WriteFile("MP3/" + longName, test::Mp3File({test::Mp3Note{20, 3}}));
    Start();
    EXPECT_FALSE(CGameAudio::HasUserMP3s());
    const std::vector<std::string> expected = {"\"" + Mp3Path(longName) + "\" - Filename and path too long - " +
                                               Mp3Path(longName) + " - IGNORED)"};
    EXPECT_EQ(EntryLines(), expected);
    EXPECT_EQ(mTotal, "TOTAL SUPPORTED MP3s: 0");
}

TEST_F(SampleManagerMP3, PlaylistPlaysTheEntryHoldingThePositionAndThenTheNext)
{
    mFolder.WriteFile("MP3/a.mp3", test::Mp3File({test::Mp3Note{20, 10}}));
    mFolder.WriteFile("MP3/b.mp3", test::Mp3File({test::Mp3Note{30, 5}}));
    Start();
    ASSERT_EQ(gSampleManager.mp3Count, 2);
    // The entries are taken by index and not by name, so the test holds whichever file the folder
    // lists first. Their different lengths tell which one is open.
    const UserMP3Entry* first = gSampleManager.GetUserMP3(0);
    const UserMP3Entry* second = gSampleManager.GetUserMP3(1);
    EXPECT_EQ(first->start, 0u);
    EXPECT_EQ(second->start, first->length);
    // The playlist is one long timeline: each entry starts where the one before it ends, and the
    // total is the sum of the lengths.
    EXPECT_EQ(gSampleManager.mp3TotalLength, first->length + second->length);

    // The position counts along the whole playlist. It falls 50 ms into the second entry, so that
    // file is opened and sought to 50.
    ASSERT_TRUE(gSampleManager.PlayTrack(kUserMP3Station, second->start + 50, 0));
    EXPECT_TRUE(gSampleManager.playingMP3Playlist);
    EXPECT_EQ(gSampleManager.mp3Current, 1);
    EXPECT_EQ(snd::GetStreamLength(gSampleManager.streams[0]), second->length);
    // The reported position is turned back into playlist time by adding the entry's start.
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), second->start + 50);

    // The file ended: the next one, wrapping to the first, from its start.
    snd::null::EndStream(gSampleManager.streams[0]);
    ASSERT_TRUE(gSampleManager.PlayTrack(kUserMP3Station, 0, 0));
    EXPECT_EQ(gSampleManager.mp3Current, 0);
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), 0u);

    // Past the end of the playlist: the first entry from its start.
    gSampleManager.StopTrack(0);
    // Stopping also leaves the playlist mode, so the next PlayTrack looks its entry up by position
    // again instead of moving on to the next file.
    EXPECT_FALSE(gSampleManager.playingMP3Playlist);
    ASSERT_TRUE(gSampleManager.PlayTrack(kUserMP3Station, gSampleManager.mp3TotalLength + 1000, 0));
    EXPECT_EQ(gSampleManager.mp3Current, 0);
    EXPECT_EQ(snd::GetStreamLength(gSampleManager.streams[0]), first->length);
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), 0u);
}

TEST_F(SampleManagerMP3, WithoutFilesTheUserStationPlaysTrackZero)
{
    Start();
    // The position of 500 is dropped: the fallback to track 0 starts from its beginning.
    ASSERT_TRUE(gSampleManager.PlayTrack(kUserMP3Station, 500, 0));
    EXPECT_FALSE(gSampleManager.playingMP3Playlist);
    EXPECT_EQ(snd::GetStreamLength(gSampleManager.streams[0]), gSampleManager.GetTrackLength(0));
    EXPECT_EQ(gSampleManager.GetTrackPosition(0), 0u);
}

TEST_F(SampleManagerMP3, StartingEntryAndOffsetComeFromTheLocalClock)
{
    mFolder.WriteFile("MP3/a.mp3", test::Mp3File({test::Mp3Note{20, 10}}));
    mFolder.WriteFile("MP3/b.mp3", test::Mp3File({test::Mp3Note{30, 7}}));
    os::LocalTime now;
    now.minute = 3;
    now.second = 7;
    // Must come before Start, which picks the entry and the offset once.
    os::SetNullLocalTime(&now);
    Start();
    // 21 is 3 * 7, the minute times the second, and leaves 1 for two files, so the second entry is
    // chosen. Its length is the divisor of the offset below.
    EXPECT_EQ(gSampleManager.mp3Current, 21 % 2);
    const uint32_t length = gSampleManager.GetUserMP3(1)->length;
    EXPECT_EQ(gSampleManager.mp3Offset, 5764801u % length);  // 7 to the 8th
}

TEST_F(SampleManagerMP3, WithoutAClockTheRandomValuesChooseAndAnEmptyFileStartsAtZero)
{
    // A valid WAV without any sound has a length of 0. The offset is normally a remainder by that
    // length, so this case must not reach the division.
    mFolder.WriteFile("MP3/empty.wav", test::WavFile({}, 8000));
    Start();
    ASSERT_EQ(gSampleManager.mp3Count, 1);
    EXPECT_EQ(gSampleManager.GetUserMP3(0)->length, 0u);
    EXPECT_EQ(gSampleManager.mp3Current, 0);
    EXPECT_EQ(gSampleManager.mp3Offset, 0u);
}

TEST_F(SampleManagerMP3, WithoutAClockTheSecondRandomValueChoosesTheEntry)
{
    mFolder.WriteFile("MP3/a.mp3", test::Mp3File({test::Mp3Note{20, 10}}));
    mFolder.WriteFile("MP3/b.mp3", test::Mp3File({test::Mp3Note{30, 7}}));
    mFolder.WriteFile("MP3/c.mp3", test::Mp3File({test::Mp3Note{40, 4}}));
    Start();
    // The start fills the table and draws from it, so the test repeats the sum with the same
    // values: the second picks the entry and the first the offset within it. A value of 7, for
    // example, picks entry 7 % 3 = 1.
    const uint32_t* random = gAudioManager.randomTable;
    EXPECT_EQ(gSampleManager.mp3Current, int32_t(random[1] % 3));
    EXPECT_EQ(gSampleManager.mp3Offset,
              random[0] % gSampleManager.GetUserMP3(uint32_t(gSampleManager.mp3Current))->length);
}

// ---- the real backend -------------------------------------------------------------------------

using test::WaitFor;

TEST(SampleManagerBackend, PlaysASampleAndAStreamThroughOpenAl)
{
    // The backend is chosen when the audio starts, so the variable is set before the inner scope
    // makes it.
    setenv("KRV3_SOUND_BACKEND", "openal", 1);
    {
        test::AudioFolderShape shape;
        shape.bank = test::SfxBankWriter::Filled(16, 8, {{12, test::Tone(22050, 120, 500.0f)}});
        shape.wavMs = 300;
        test::ScopedAudio audio(shape);
        ASSERT_TRUE(gSampleManager.IsInitialised());
        EXPECT_EQ(snd::CurrentBackend(), snd::BackendKind::OpenAl);
        // Brings the effects up from the fade of 0 that the start leaves.
        CGameAudio::SetEffectsFadeVolume(127);
        ASSERT_TRUE(gSampleManager.BindChannel(0, 12, 0));
        gSampleManager.SetChannelVolume3D(0, 100);
        gSampleManager.SetChannelPosition(0, 2.0f, 5.0f, 0.0f);
        gSampleManager.SetChannelRange(0, 50.0f, 12.5f);
        gSampleManager.StartChannel(0);
        EXPECT_TRUE(gSampleManager.IsChannelPlaying(0));
        // Nothing ends the sample by hand here: it has to run out in real time, and 2000 ms is
        // only the limit for the wait.
        EXPECT_TRUE(WaitFor([] { return !gSampleManager.IsChannelPlaying(0); }, 2000));

        ASSERT_TRUE(gSampleManager.PlayTrack(3, 50, 0));
        gSampleManager.SetTrackVolumePan(100, 63, 0, 0);
        EXPECT_TRUE(gSampleManager.IsTrackPlaying(0));
        // Playback starts at 50 ms, so passing 100 proves that the stream moves by itself. The
        // track lasts just 300 ms, but a late look still succeeds, as a finished track reports its
        // length.
        EXPECT_TRUE(WaitFor([] { return gSampleManager.GetTrackPosition(0) > 100; }, 2000));
        EXPECT_TRUE(WaitFor([] { return !gSampleManager.IsTrackPlaying(0); }, 3000));
    }
    // Set back after the scope has closed the audio, so that later tests in the same process start
    // on the null backend.
    setenv("KRV3_SOUND_BACKEND", "null", 1);
}

}  // namespace
