// The police radio over the null sound backend: crime reports and their spacing, the messages
// with their directions, district, car colour and model phrases, the chatter, the ring, the
// channel with its bursts, pauses and the end of a message when the wanted level drops, and the
// recording spoken over the radio.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "audio/RadioScene.h"
#include "platform/sound/NullSound.h"
#include "support/TraceCapture.h"
#include "world/ZoneSet.h"

namespace {

using snd::null::Call;

// Put in the ring between messages, where the channel waits instead of starting a sample. The same
// value in policeTrack.track means that no recording is set.
constexpr int32_t kPause = kPolicePause;
constexpr int32_t kBurst = -1;  // any of the three static bursts, in the expected messages

// Both ends count, so 212, 213 and 214 are bursts and 211, a direction phrase, is not.
bool IsBurst(int32_t phrase)
{
    return phrase >= 212 && phrase <= 214;
}

// The fixture builds a small map and reads the radio from two sides: the ring's indexes show what
// was pushed, and the null backend's call log shows what the channel started. The 2D channel takes
// the next phrase only once the current one has ended, so tests alternate EndPhrase() and Frame()
// to step through a message.
class PoliceRadioTest : public test::RadioScene
{
protected:
    void SetUp() override
    {
        // The base scene comes first, since the code below uses its player. A fatal assertion
        // there only leaves the base SetUp, hence the check that follows it.
        RadioScene::SetUp();
        if (HasFatalFailure())
            return;
        // The downtown box, a suburb whose direction is fixed, and a zone the radio has no
        // phrase for; the whole map is the city zone.
        CZoneSet::CreateZone("DOWNTWN", 0, -100.0f, -100.0f, -50.0f, 100.0f, 100.0f, 50.0f, 1);
        // Placed off the origin so that its quarter lines fall at 325 and 375. That lets a test
        // tell the fixed direction from a computed one.
        CZoneSet::CreateZone("SUB_ZO2", 0, 300.0f, 300.0f, -50.0f, 400.0f, 400.0f, 50.0f, 1);
        CZoneSet::CreateZone("NOWHERE", 0, -400.0f, 300.0f, -50.0f, -300.0f, 400.0f, 50.0f, 1);
        CZoneSet::BuildTree();
        // A level above zero is the default here because crime reports are ignored without one.
        Wanted(2);
    }

    // Writes the level directly, so the change holds from the next frame or report on.
    void Wanted(int32_t level) { player->m_Wanted.level = level; }

    // The phrases pushed since `start` (a write index), in order.
    static std::vector<int32_t> PushedSince(uint8_t start)
    {
        // Walks from the old write index to the current one, wrapping at the end of the ring: with
        // 60 places, a start of 55 and a write index of 0 it reads places 55 to 59. Exactly 60
        // pushes would bring the indexes together and give an empty list.
        std::vector<int32_t> phrases;
        for (uint8_t i = start; i != gAudioManager.ringWriteIndex; i = uint8_t((i + 1) % kPoliceRingSize))
            phrases.push_back(gAudioManager.phraseRing[i]);
        return phrases;
    }
    // The message one frame builds, with the bursts written as kBurst.
    std::vector<int32_t> MessageOfAFrame()
    {
        // Taken before the frame, which may build a message and start its first phrase at once.
        // Starting a phrase moves the read index but leaves the slot's value, so the whole message
        // can still be read afterwards.
        const uint8_t start = gAudioManager.ringWriteIndex;
        Frame();
        std::vector<int32_t> phrases = PushedSince(start);
        for (int32_t& phrase : phrases)
            if (IsBurst(phrase))
                phrase = kBurst;
        return phrases;
    }
    // How many phrases the channel has started.
    static size_t Started()
    {
        // The count is cumulative, so most tests compare it before and after a step. A pause adds
        // nothing to it.
        return snd::null::CountCalls(Call::StartSample, snd::null::SampleId(gSampleManager.channel2D));
    }
    static void EndPhrase() { snd::null::EndSample(gSampleManager.channel2D); }
    // The phrase the channel started last.
    static int32_t LastStarted()
    {
        // The phrase taken last sits one place behind the read index. Adding the ring size before
        // subtracting keeps the index from going negative: a read index of 0 gives place 59.
        return gAudioManager.phraseRing[(gAudioManager.ringReadIndex + kPoliceRingSize - 1) % kPoliceRingSize];
    }
};

// ---- reports ----------------------------------------------------------------------------------

TEST_F(PoliceRadioTest, ACrimeTypeIsReportedAgainOnlyAfterFiveHundredFramesAndMovesTheWaitingReport)
{
    const uint32_t now = gAudioManager.frameCounter;
    CGameAudio::ReportCrime(3, CVector(1.0f, 2.0f, 3.0f));
    // A reference into the table, so the later checks see the slot as it changes.
    const PoliceCrimeReport& report = gAudioManager.crimeReports[kPoliceCrimeReports - 1];  // the last free slot
    EXPECT_EQ(report.type, 3);
    EXPECT_EQ(gAudioManager.crimeNextTimes[3], now + 500);
    // A nonzero age, so that the zero expected below proves that the accepted report restarted it.
    gAudioManager.crimeReports[kPoliceCrimeReports - 1].age = 40;
    gAudioManager.frameCounter = now + 499;
    CGameAudio::ReportCrime(3, CVector(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(report.x, 1.0f) << "ignored within 500 frames";
    // The limit itself is enough: 499 frames after the first report is refused, 500 is accepted.
    gAudioManager.frameCounter = now + 500;
    CGameAudio::ReportCrime(3, CVector(9.0f, 8.0f, 7.0f));
    EXPECT_EQ(report.x, 9.0f);
    EXPECT_EQ(report.z, 7.0f);
    EXPECT_EQ(report.age, 0);
    EXPECT_EQ(gAudioManager.crimeReports[kPoliceCrimeReports - 2].type, 0) << "no second report of the type";

    // Other types fill the slots from the end; a full table takes no more.
    for (int32_t type = 1; type <= 16; ++type)
        CGameAudio::ReportCrime(type, CVector());
    for (int32_t slot = 0; slot < kPoliceCrimeReports; ++slot)
        EXPECT_NE(gAudioManager.crimeReports[slot].type, 0) << slot;
    // Type 3 already holds the last of the 10 slots and is refused here as too recent. Types 1 and
    // 2 take the next two, and 4 to 10 the remaining seven, which leaves type 10 in slot 0 and no
    // room for 11.
    EXPECT_EQ(gAudioManager.crimeReports[0].type, 10);
    EXPECT_EQ(gAudioManager.crimeNextTimes[11], now) << "not taken, so not spaced";
}

// Valid types run from 1 to 16, so 0, 17, -1 and 1000000 test both sides of the range. The last
// two cases use a valid type and fail only on the wanted level and on music mode 2. The table is
// not reset between cases because it must stay empty throughout.
TEST_F(PoliceRadioTest, ReportsAreIgnoredOutsideTheTypesWithoutAWantedLevelAndInCutscenes)
{
    struct Case
    {
        int32_t type;
        int32_t wanted;
        uint8_t musicMode;
    } cases[] = {{0, 2, 1}, {17, 2, 1}, {-1, 2, 1}, {1000000, 2, 1}, {5, 0, 1}, {5, 2, 2}};
    for (const Case& c : cases) {
        Wanted(c.wanted);
        CGameAudio::SetMusicMode(c.musicMode);
        CGameAudio::ReportCrime(c.type, CVector());
        for (const PoliceCrimeReport& report : gAudioManager.crimeReports)
            EXPECT_EQ(report.type, 0) << c.type << " " << c.wanted << " " << int(c.musicMode);
    }
}

// ---- crime messages ---------------------------------------------------------------------------

TEST_F(PoliceRadioTest, ACrimeMessageNamesTheCrimeAndTheDistrictWithDirectionsByThePlaceInTheBox)
{
    // The downtown box spans -100 to 100, so its quarter lines are at -50 and 50. Beyond them a
    // high y gives 207, a low y 209, a high x 208 and a low x 210, with the y phrase first. A
    // point between the lines, or exactly on them, gives 211. In the suburb, (390, 310) would give
    // 209 and 208 by its place, but the expected 207 and 208 show the fixed direction.
    struct Case
    {
        CVector at;
        std::vector<int32_t> directions;
        int32_t district;
    } cases[] = {
        {{0.0f, 60.0f, 0.0f}, {207}, 219},        {{0.0f, -60.0f, 0.0f}, {209}, 219},
        {{60.0f, 0.0f, 0.0f}, {208}, 219},        {{-60.0f, 0.0f, 0.0f}, {210}, 219},
        {{0.0f, 0.0f, 0.0f}, {211}, 219},         {{60.0f, 60.0f, 0.0f}, {207, 208}, 219},
        {{-60.0f, -60.0f, 0.0f}, {209, 210}, 219}, {{50.0f, 50.0f, 0.0f}, {211}, 219},  // on the quarter lines
        {{390.0f, 310.0f, 0.0f}, {207, 208}, 218},  // the fixed suburb
        {{1000.0f, 1000.0f, 0.0f}, {211}, 215},  // the city zone's middle half
    };
    for (const Case& c : cases) {
        // Each case reports type 4 again only a frame later, so the 500-frame spacing has to be
        // reset or the report would be refused.
        gAudioManager.InitialisePoliceRadioZones();
        CGameAudio::ReportCrime(4, c.at);
        const std::vector<int32_t> message = MessageOfAFrame();
        // Five opening phrases, at least one direction, the district, the burst and the pause make
        // nine. Stopping here also protects the indexing below.
        ASSERT_GE(message.size(), 9u) << c.at.x << "," << c.at.y;
        EXPECT_EQ(message[0], kBurst);
        // The second and third phrases are drawn from alternatives, so only their ranges can be
        // checked.
        EXPECT_TRUE(message[1] >= 189 && message[1] <= 191);
        EXPECT_TRUE(message[2] == 192 || message[2] == 193);
        EXPECT_EQ(message[3], 197);  // type 4's phrase
        EXPECT_EQ(message[4], 206);
        std::vector<int32_t> expected = c.directions;
        expected.push_back(c.district);
        expected.push_back(kBurst);
        expected.push_back(kPause);
        EXPECT_EQ(std::vector<int32_t>(message.begin() + 5, message.end()), expected) << c.at.x << "," << c.at.y;
        for (const PoliceCrimeReport& report : gAudioManager.crimeReports)
            EXPECT_EQ(report.type, 0) << "the report is spoken";
    }
    // The later types speak as earlier ones.
    const int32_t phrases[][2] = {{1, 194}, {12, 205}, {13, 195}, {14, 196}, {15, 199}, {16, 205}};
    // Types 1 and 12 follow the rule 193 + type, as type 4 does above: 194 and 205. Types 13 to 16
    // break it, and 16 shares 205 with type 12.
    for (const auto& [type, phrase] : phrases) {
        gAudioManager.InitialisePoliceRadioZones();
        CGameAudio::ReportCrime(type, CVector());
        const std::vector<int32_t> message = MessageOfAFrame();
        ASSERT_GE(message.size(), 4u);
        EXPECT_EQ(message[3], phrase) << type;
    }
}

// A district without a phrase does not use up the report. It stays in its slot and ages by one
// each frame until the age limit removes it.
TEST_F(PoliceRadioTest, AReportInAZoneWithoutAPhraseWaitsUntilItIsOld)
{
    CGameAudio::ReportCrime(2, CVector(-350.0f, 350.0f, 0.0f));
    EXPECT_TRUE(MessageOfAFrame().empty());
    PoliceCrimeReport& report = gAudioManager.crimeReports[kPoliceCrimeReports - 1];
    EXPECT_EQ(report.type, 2);
    EXPECT_EQ(report.age, 1);
    // Set to the limit, so that the single frame below carries it past.
    report.age = 1500;
    Frame();
    EXPECT_EQ(report.type, 0) << "dropped past 1500 frames";
}

// ---- chatter ----------------------------------------------------------------------------------

TEST_F(PoliceRadioTest, AWantedPlayerOnFootHearsShortChatterEveryTwoToThreeThousandFrames)
{
    Wanted(1);
    std::vector<int> builtAt;
    // The third message comes at frame 300 + 2 x 2999 at the latest, whatever the draws.
    for (int frame = 1; frame <= 6300 && builtAt.size() < 3; ++frame) {
        const std::vector<int32_t> message = MessageOfAFrame();
        if (message.empty())
            continue;
        // On foot there is no car to describe, so the message is the same each time and can be
        // compared whole.
        EXPECT_EQ(message, (std::vector<int32_t>{kBurst, 243, 245, kBurst, kPause}));
        builtAt.push_back(frame);
        EndPhrase();
    }
    ASSERT_EQ(builtAt.size(), 3u);
    // The first wait is a fixed 300 frames. Only the later ones are drawn, from 2000 to 2999.
    EXPECT_EQ(builtAt[0], 300);
    for (size_t i = 1; i < builtAt.size(); ++i) {
        EXPECT_GE(builtAt[i] - builtAt[i - 1], 2000);
        EXPECT_LE(builtAt[i] - builtAt[i - 1], 2999);
    }
    // Not wanted: no chatter.
    Wanted(0);
    gAudioManager.StopPoliceRadio();
    // Makes chatter due on the next frame, so an empty message can only come from the wanted level
    // and not from the timer.
    gAudioManager.policeChatterTimer = 1;
    EXPECT_TRUE(MessageOfAFrame().empty());
}

// The cases probe the edges of both tables: colour 94 is known and 95 is not, models 90 and 148
// are known while 89 and 149 are not, and 93 is unknown although it lies between known ones.
TEST_F(PoliceRadioTest, InACarTheChatterDescribesItsColourAndModelAndUnknownOnesGiveNoMessage)
{
    struct Case
    {
        uint8_t colour;
        int16_t model;
        std::vector<int32_t> description;  // after 243 (and a 244 that may come), before the last burst
        // Null for a car that can be described. Otherwise it is the exact trace expected, and no
        // phrase at all may be pushed, not even the opening burst.
        const char* trace;
    } cases[] = {
        {0, 90, {246, 248, 268}, nullptr},
        {8, 116, {246, 259, 250, 254, 276}, nullptr},
        {23, 92, {247, 255, 265}, nullptr},
        {94, 148, {246, 258, 267}, nullptr},
        {12, 122, {246, 279}, nullptr},  // no colour words
        {30, 124, {246, 278}, nullptr},
        {95, 90, {}, "\n *** UNKNOWN CAR COLOUR 95 *** "},
        {200, 90, {}, "\n *** UNKNOWN CAR COLOUR 200 *** "},
        {0, 89, {}, "\n *** UNKNOWN CAR MODEL INDEX 89 *** "},
        {0, 93, {}, "\n *** UNKNOWN CAR MODEL INDEX 93 *** "},
        {0, 149, {}, "\n *** UNKNOWN CAR MODEL INDEX 149 *** "},
    };
    for (const Case& c : cases) {
        CCar* car = Car(c.model);
        car->m_nPrimaryColour = c.colour;
        Enter(car);
        // Drops what the previous case left in the ring, then the timer makes new chatter due on
        // the very next frame.
        gAudioManager.StopPoliceRadio();
        gAudioManager.policeChatterTimer = 1;
        // Must exist before the frame is run, since that is when the trace is written.
        test::TraceCapture traces;
        std::vector<int32_t> message = MessageOfAFrame();
        if (c.trace) {
            EXPECT_TRUE(message.empty()) << int(c.colour) << " " << c.model;
            EXPECT_TRUE(traces.HasTrace(c.trace)) << c.trace;
            // The player has to be on foot again before the next case enters its own car, so this
            // exit from the loop body needs its own Leave().
            Leave();
            continue;
        }
        ASSERT_GE(message.size(), 5u) << int(c.colour) << " " << c.model;
        EXPECT_EQ(message[0], kBurst);
        EXPECT_EQ(message[1], 243);
        // Removes the burst, 243 and the optional 244, leaving the description and the tail. For
        // example, burst, 243, 244, 246, 279, burst, pause becomes 246, 279, burst, pause.
        message.erase(message.begin(), message.begin() + (message[2] == 244 ? 3 : 2));
        EXPECT_EQ(message, [&] {
            std::vector<int32_t> expected = c.description;
            expected.push_back(kBurst);
            expected.push_back(kPause);
            return expected;
        }()) << int(c.colour) << " " << c.model;
        Leave();
    }
}

// ---- the ring and the channel -----------------------------------------------------------------

TEST_F(PoliceRadioTest, AFullRingCutsAMessageAndRefusesNewOnes)
{
    // Distinct numbers make the order in which the channel takes them visible. They leave 5 of the
    // 60 places free.
    for (int32_t i = 0; i < 55; ++i)
        gAudioManager.PushPolicePhrase(300 + i);
    EXPECT_EQ(gAudioManager.ringCount, 55);
    const uint8_t start = gAudioManager.ringWriteIndex;
    CGameAudio::ReportSuspectLastSeen(0.0f, 60.0f, 0.0f);  // needs 10 free places
    // A report checks for room before it pushes anything, so the refused message leaves no
    // fragment behind.
    EXPECT_EQ(gAudioManager.ringWriteIndex, start);
    for (int32_t phrase : {212, 243, 244, 206, 207, 219, 213, kPause})
        gAudioManager.PushPolicePhrase(phrase);  // a message pushed past the end loses its tail
    EXPECT_EQ(gAudioManager.ringCount, kPoliceRingSize);
    // PushPolicePhrase works phrase by phrase: the first five fit and the last three, closing
    // burst and pause included, are dropped.
    EXPECT_EQ(PushedSince(start), (std::vector<int32_t>{212, 243, 244, 206, 207}));
    EXPECT_EQ(gAudioManager.ringWriteIndex, 0) << "wrapped";
    // The channel takes them in order.
    Frame();
    EXPECT_EQ(Started(), 1u);
    EXPECT_EQ(LastStarted(), 300);
    // A place becomes free when its phrase starts, not when it ends.
    EXPECT_EQ(gAudioManager.ringCount, kPoliceRingSize - 1);
    Frame();
    EXPECT_EQ(Started(), 1u) << "the phrase still plays";
    EndPhrase();
    Frame();
    EXPECT_EQ(LastStarted(), 301);
}

// The sequence holds two bursts around a spoken phrase, then a pause and one more phrase, so each
// kind of ring entry is met in turn.
TEST_F(PoliceRadioTest, BurstsPlayAtTheirOwnRatesAndToggleTheStaticAndPausesWaitThirtyFrames)
{
    gAudioManager.StopPoliceRadio();
    for (int32_t phrase : {212, 243, 214, kPause, 245})
        gAudioManager.PushPolicePhrase(phrase);
    Frame();
    const int32_t sample = snd::null::SampleId(gSampleManager.channel2D);
    const snd::null::CallRecord* rate = snd::null::LastCall(Call::SetSampleRate, sample);
    ASSERT_NE(rate, nullptr);
    // A burst's rate is drawn from 10025 up to but not including 12025, so the test checks the
    // range.
    EXPECT_GE(rate->a, 10025);
    EXPECT_LT(rate->a, 12025);
    EXPECT_EQ(gAudioManager.policeStaticOn, 1);
    EXPECT_GT(snd::null::LastCall(Call::SetSampleVolume, sample)->a, 0);
    EndPhrase();
    Frame();
    EXPECT_EQ(LastStarted(), 243);
    // A spoken phrase goes back to its sample's own rate. The burst's rate must not carry over on
    // the shared channel.
    EXPECT_EQ(uint32_t(snd::null::LastCall(Call::SetSampleRate, sample)->a), gSampleManager.GetSampleRate(243));
    EndPhrase();
    Frame();
    EXPECT_EQ(LastStarted(), 214);
    // The first burst switched the static on and the second switches it off, so bursts have to
    // come in pairs for a message to end with it off.
    EXPECT_EQ(gAudioManager.policeStaticOn, 0);
    EndPhrase();
    // This frame only takes the pause from the ring. The next 30 frames start nothing, and the
    // 31st starts 245.
    Frame();  // the pause
    const size_t started = Started();
    Frames(30);
    EXPECT_EQ(Started(), started) << "30 frames of pause";
    Frame();
    EXPECT_EQ(Started(), started + 1);
    EXPECT_EQ(LastStarted(), 245);
}

// The message has nine entries: burst, two opening phrases, 194, 206, 207, 219, burst, pause.
// Three phrases after the first burst play while wanted. After the drop 206, 207 and 219 still
// play, and reaching the closing burst empties the ring instead of starting it.
TEST_F(PoliceRadioTest, WhenTheWantedLevelDropsToZeroTheMessageStopsAtItsNextBurst)
{
    CGameAudio::ReportCrime(1, CVector(0.0f, 60.0f, 0.0f));
    Frame();  // built, and its first burst starts
    ASSERT_TRUE(IsBurst(LastStarted()));
    std::vector<int32_t> played;
    for (int i = 0; i < 3; ++i) {
        EndPhrase();
        Frame();
        played.push_back(LastStarted());
    }
    Wanted(0);
    for (int i = 0; i < 6; ++i) {
        EndPhrase();
        Frame();
        // The ring was emptied in this frame and nothing started, so LastStarted() must not be
        // recorded.
        if (gAudioManager.ringCount == 0)
            break;
        played.push_back(LastStarted());
    }
    EXPECT_EQ(played.size(), 6u);
    EXPECT_EQ(played.back(), 219) << "the district, then the burst ends it";
    EXPECT_EQ(gAudioManager.ringCount, 0);
    EXPECT_EQ(gAudioManager.policeStaticOn, 0);
    const size_t started = Started();
    // Longer than the 30-frame pause, so a leftover phrase would have had time to start.
    Frames(40);
    EXPECT_EQ(Started(), started);
}

// Unlike a crime report, which waits for a frame to build its message, this one is pushed at once
// and is read here before a frame runs. It also needs no wanted level.
TEST_F(PoliceRadioTest, ALastSeenMessagePlaysWithoutAWantedLevelAndStopsAtItsLastBurst)
{
    Wanted(0);
    const uint8_t start = gAudioManager.ringWriteIndex;
    CGameAudio::ReportSuspectLastSeen(-60.0f, 0.0f, 0.0f);
    std::vector<int32_t> message = PushedSince(start);
    ASSERT_EQ(message.size(), 8u);
    EXPECT_TRUE(IsBurst(message[0]));
    EXPECT_EQ(std::vector<int32_t>(message.begin() + 1, message.begin() + 6),
              (std::vector<int32_t>{243, 244, 206, 210, 219}));
    std::vector<int32_t> played;
    // The limit of 10 turns ends the loop even if the ring never empties. Counting starts before
    // and after the frame keeps the turn that ends the message out of the list.
    for (int i = 0; i < 10 && gAudioManager.ringCount > 0; ++i) {
        const size_t before = Started();
        Frame();
        if (Started() > before)
            played.push_back(LastStarted());
        EndPhrase();
    }
    EXPECT_EQ(played.size(), 6u) << "the first burst let through, the last one ends it";
    EXPECT_EQ(gAudioManager.ringCount, 0);
    // Outside every zone of the table, or with a ring too full: nothing.
    CGameAudio::ReportSuspectLastSeen(-350.0f, 350.0f, 0.0f);
    EXPECT_EQ(gAudioManager.ringCount, 0);
}

// One report is accepted before the cutscene mode is set and chatter is made due as well, so the
// empty frame shows that both sources of messages are held back.
TEST_F(PoliceRadioTest, TheRadioNeverSpeaksDuringCutscenes)
{
    CGameAudio::ReportCrime(1, CVector());
    CGameAudio::SetMusicMode(2);
    gAudioManager.policeChatterTimer = 1;
    EXPECT_TRUE(MessageOfAFrame().empty());
    CGameAudio::ReportSuspectLastSeen(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(gAudioManager.ringCount, 0);
    CGameAudio::ReportCrime(2, CVector());
    // Type 1 still waits in the last slot, so an accepted type 2 would have landed in this one.
    EXPECT_EQ(gAudioManager.crimeReports[kPoliceCrimeReports - 2].type, 0);
    // A cutscene track stops the channel and empties the radio.
    gAudioManager.PushPolicePhrase(243);
    CGameAudio::LoadCutsceneTrack(20);
    EXPECT_EQ(gAudioManager.ringCount, 0);
    for (const PoliceCrimeReport& report : gAudioManager.crimeReports)
        EXPECT_EQ(report.type, 0);
}

// ---- the recording over the radio and the tuning noise ----------------------------------------

TEST_F(PoliceRadioTest, TheRadiosTrackPlaysOnStreamOneAndEndsInStateTwoWithAThirtyFrameWait)
{
    // Setting the track only stores it, so the state stays 0 until a frame starts the stream and
    // makes it 1.
    gAudioManager.SetPoliceRadioTrack(116);
    EXPECT_EQ(gAudioManager.GetPoliceRadioTrackState(), 0);
    // Queued behind the recording to show that a waiting phrase is kept, not dropped, while the
    // track plays.
    gAudioManager.PushPolicePhrase(243);
    Frame();
    EXPECT_EQ(gAudioManager.GetPoliceRadioTrackState(), 1);
    ASSERT_TRUE(gSampleManager.IsTrackPlaying(1));
    EXPECT_EQ(gSampleManager.streamVolumes[1], 127);
    EXPECT_EQ(Started(), 0u) << "the track goes first";
    gAudioManager.SetPoliceRadioTrack(117);  // refused while one plays
    EXPECT_EQ(gAudioManager.policeTrack.track, 116);
    Frame();
    bool noise = false;
    // Searches the whole queue for sample 188, since its place among the frame's other requests
    // does not matter.
    for (int i = 0; i < gAudioManager.queueCounts[gAudioManager.queueIndex]; ++i)
        noise = noise || gAudioManager.requestQueues[gAudioManager.queueIndex][i].sampleId == 188;
    EXPECT_TRUE(noise) << "the tuning noise goes with it";
    snd::null::EndStream(gSampleManager.streams[1]);
    // The end of the stream is noticed only in the next frame, which sets state 2, clears the
    // track and begins the wait. The phrase queued earlier starts on the 31st frame after it.
    Frame();
    EXPECT_EQ(gAudioManager.GetPoliceRadioTrackState(), 2);
    EXPECT_EQ(gAudioManager.policeTrack.track, kPause);
    Frames(30);
    EXPECT_EQ(Started(), 0u);
    Frame();
    EXPECT_EQ(Started(), 1u);
    EXPECT_EQ(LastStarted(), 243);
}

TEST_F(PoliceRadioTest, TheTuningNoiseIsAQuiet2DRequestOfTheFrontEnd)
{
    // The volume is drawn anew each time, so 20 rounds with a refreshed random table sample the
    // range of 15 to 34. The other fields must be the same in each round.
    for (int i = 0; i < 20; ++i) {
        gAudioManager.RefreshRandomTable();
        gAudioManager.PlayRadioTuningNoise();
        const SampleRequest& request = gAudioManager.currentRequest;
        EXPECT_EQ(request.sampleId, 188u);
        EXPECT_EQ(request.entity, gAudioManager.frontEndEntity);
        EXPECT_EQ(request.is2D, 1);
        EXPECT_EQ(request.priority, 10u);
        EXPECT_EQ(request.pan, 63);
        EXPECT_EQ(request.loopCount, 1u);
        EXPECT_EQ(request.frequency, gSampleManager.GetSampleRate(188));
        EXPECT_GE(request.volume, 15);
        EXPECT_LE(request.volume, 34);
    }
}

}  // namespace
