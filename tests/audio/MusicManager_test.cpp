// The music and radio manager over the null sound backend: the start positions seeded by the
// date, the memory of where each station was left, the station ring and the radio button, the
// police car's radio, the forced station, announcements, front-end tracks, the ambience by the
// water and the radio heard in slow motion.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/AudioManager.h"
#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "core/InputBindings.h"
#include "support/AudioFiles.h"
#include "audio/RadioScene.h"

namespace {

using test::RadioScene;

// Matches both the event and its exact float parameter. The tests below tell a button press
// (EvRadioOn with 1.0) from the switch back on itself (EvRadioOn with 0.0) by that parameter
// alone.
bool FrontEndEventQueued(int16_t event, float parameter)
{
    const AudioEntity& entity = gAudioManager.entities[gAudioManager.frontEndEntity];
    for (int i = 0; i < entity.eventCount; ++i)
        if (entity.events[i] == event && entity.eventParameters[i] == parameter)
            return true;
    return false;
}

// Reads the request list that queueIndex points at, so it answers for the frame that has just run
// and must be called before the next one. Sample 188 counts only when the front-end entity asked
// for it.
bool TuningNoiseQueued()
{
    const int q = gAudioManager.queueIndex;
    for (int i = 0; i < gAudioManager.queueCounts[q]; ++i) {
        const SampleRequest& request = gAudioManager.requestQueues[q][i];
        if (request.sampleId == 188 && request.entity == gAudioManager.frontEndEntity)
            return true;
    }
    return false;
}

// ---- start positions --------------------------------------------------------------------------

TEST_F(RadioScene, StartPositionsComeFromTheDateWithZeroFieldsTakenFromTheRandomTable)
{
    // The second row has three zero fields: second, hour and day of the week. They exercise the
    // substitution below.
    struct Case
    {
        bool clock;
        os::LocalTime time;
    } cases[] = {
        {true, {2026, 12, 1, 28, 13, 47, 21, 0, 362}},
        {true, {2025, 3, 0, 9, 0, 5, 0, 0, 68}},  // Sunday, midnight hour, second 0
        {false, {}},                              // no clock: the first random number
    };
    for (const Case& c : cases) {
        // The start positions are worked out during Initialise, so the clock has to be set between
        // Terminate and Initialise. A null time makes the backend report no clock.
        CGameAudio::Terminate();
        os::SetNullLocalTime(c.clock ? &c.time : nullptr);
        CGameAudio::Initialise();
        const uint32_t* random = gAudioManager.randomTable;
        uint32_t seed = random[0];
        if (c.clock) {
            const uint16_t fields[] = {c.time.second, c.time.minute, c.time.hour,      c.time.day,
                                       c.time.month,  c.time.year,   c.time.dayOfWeek, c.time.dayOfYear};
            uint32_t v[8];
            // A single zero factor would make the whole product zero and start the tracks at 0, so
            // a zero field is replaced by a random number. In the Sunday row the second takes
            // random[0], the hour random[2] and the day of the week random[6 % 5], which is
            // random[1].
            for (int i = 0; i < 8; ++i)
                v[i] = fields[i] ? fields[i] : random[i % 5];
            // The second counts to the fourth power and the minute and hour squared. The product
            // overflows 32 bits and wraps, which is well defined for unsigned values, and the
            // expected positions depend on that wrap.
            seed = v[0] * v[0] * v[0] * v[0] * v[1] * v[1] * v[2] * v[2] * v[3] * v[4] * v[5] * v[6] * v[7];
        }
        // The five entries of the random table are shared out by track number modulo 5: track 8
        // uses entry 3, like track 3, while 11 uses entry 1 and 12 entry 2.
        for (int track : {0, 3, 8, 11, 12}) {
            const uint32_t length = uint32_t(TrackMs(track));
            EXPECT_EQ(CMusicManager::trackMemory[track].length, int32_t(length));
            EXPECT_EQ(uint32_t(CMusicManager::trackMemory[track].position), (random[track % 5] * seed) % length)
                << c.clock << " " << track;
            EXPECT_EQ(CMusicManager::trackMemory[track].time, CTimer::timeInMillisecondsPauseMode);
        }
    }
    // The table is drawn before anything reads it, so that the start is not the same each time.
    uint32_t any = 0;
    // The OR of the entries is zero only if every entry is zero, so one drawn value is enough to
    // pass.
    for (uint32_t value : gAudioManager.randomTable)
        any |= value;
    EXPECT_NE(any, 0u);
}

// ---- where a station was left -----------------------------------------------------------------

TEST_F(RadioScene, AStationLeftRunsOnWhileAwayButAtMostNinetySeconds)
{
    CCar* car = Car(kCarModel, 3);
    Enter(car);
    Frame();
    ASSERT_EQ(OpenTrack(), 3);
    ASSERT_TRUE(Playing());
    const uint32_t length = uint32_t(TrackMs(3));
    // Two frames of 33 ms surround the wait, which gives the extra 66. For the wait of 600000 ms
    // the limit applies to the whole time away, so exactly 90000 is added, without the 66.
    struct Case
    {
        uint32_t away;  // ms between the frame after leaving and the frame of entering
        uint32_t expectedExtra;
    } cases[] = {{30000, 30000 + 66}, {600000, 90000}, {10, 10 + 66}};
    for (const Case& c : cases) {
        // The cases build on each other: the place where one case re-enters the station is the
        // place where the next one leaves it.
        const uint32_t left = uint32_t(StartPosition());  // the null stream stands where it started
        Leave();
        Frame();  // the station stops: a frame of silence
        EXPECT_FALSE(Playing());
        Frame();  // the city's ambience
        EXPECT_EQ(OpenTrack(), 11);
        Wait(c.away);
        Enter(car);
        Frame();
        ASSERT_EQ(OpenTrack(), 3) << c.away;
        // The place wraps at the end of the track, so a station left near its end comes back near
        // its beginning.
        EXPECT_EQ(uint32_t(StartPosition()), (left + c.expectedExtra) % length) << c.away;
    }
}

TEST_F(RadioScene, PositionsOfTracksOfNoLengthAreZeroAndForcedStationsOutOfRangeAreIgnored)
{
    // The fixture has already started the radio with its usual files. Track lengths are read at
    // the start, so the radio is stopped and started again over the changed folder.
    StopRadio();
    StartRadio([](test::AudioFolderShape& shape) {
        shape.trackMs.push_back({4, 0});  // an empty station file
    });
    for (uint8_t track : {4}) {
        EXPECT_EQ(CMusicManager::trackMemory[track].length, 0) << int(track);
        EXPECT_EQ(CMusicManager::trackMemory[track].position, 0);
        Wait(12345);
        EXPECT_EQ(CMusicManager::GetTrackPosition(track), 0u);
        // A length of 0 cannot be used as a divisor, so the requested 5000 has to come out as 0
        // without a modulo.
        CGameAudio::ForceRadioStation(track, 5000);
        EXPECT_EQ(CMusicManager::forcedPosition, 0);
    }
    // A place past the end is reduced by the length of the track: two full lengths and 250 ms
    // leave 250.
    CGameAudio::ForceRadioStation(3, 2 * TrackMs(3) + 250);
    EXPECT_EQ(CMusicManager::forcedStation, 3);
    EXPECT_EQ(CMusicManager::forcedPosition, 250);
    // A refused station must leave the earlier request as it was, so station 3 still stands after
    // each of them.
    for (uint8_t station : {11, 12, 197, 255}) {
        CGameAudio::ForceRadioStation(station, 100);
        EXPECT_EQ(CMusicManager::forcedStation, 3) << int(station);
    }
    // 10 is the highest station accepted, since 11 was refused above. A negative place is stored
    // as it is and not wrapped into the track.
    CGameAudio::ForceRadioStation(10, -1);
    EXPECT_EQ(CMusicManager::forcedStation, 10);
    EXPECT_EQ(CMusicManager::forcedPosition, -1);
    // A stored time in the future counts as now.
    CMusicManager::trackMemory[6].position = 100;
    // Subtracting this time from the clock in unsigned arithmetic would give an enormous time
    // away. The expected result is no time away at all, and the stored time is pulled back to the
    // present.
    CMusicManager::trackMemory[6].time = CTimer::timeInMillisecondsPauseMode + 5000;
    EXPECT_EQ(CMusicManager::GetTrackPosition(6), 100u);
    EXPECT_EQ(CMusicManager::trackMemory[6].time, CTimer::timeInMillisecondsPauseMode);
}

TEST_F(RadioScene, AForcedStationPlaysAtItsPlaceOnTheNextEntryAndBecomesTheCarsStation)
{
    CCar* car = Car(kCarModel, 3);
    // The request is made before the player enters, because it is the entry that picks it up. It
    // overrides both the car's own station 3 and the place remembered for station 5.
    CGameAudio::ForceRadioStation(5, 1234);
    Enter(car);
    Frame();
    EXPECT_EQ(OpenTrack(), 5);
    EXPECT_EQ(StartPosition(), 1234);
    EXPECT_EQ(car->m_nRadioStation, 5);
    // The request is used up by one entry, which is why the second half of the test has to make a
    // new one.
    EXPECT_EQ(CMusicManager::forced, 0);

    // Forced onto the station the car plays already: started again at the forced place.
    Leave();
    Frames(2);
    CGameAudio::ForceRadioStation(5, 4000);
    Enter(car);
    Frame();
    EXPECT_EQ(OpenTrack(), 5);
    EXPECT_EQ(StartPosition(), 4000);
}

// ---- the station ring -------------------------------------------------------------------------

TEST(MusicManagerRing, StepsGoRoundTheRingOfTheStationsThereAre)
{
    // StationAfterSteps is called without a started radio, so these cases need no fixture. The
    // ring has 10 places without the user's music and 11 with it, 11 being the value for off.
    struct Case
    {
        uint8_t station;
        uint32_t steps;
        bool userMP3s;
        uint8_t expected;
    } cases[] = {
        // Without the user's music: 0..8 and off, the user's station no place of it.
        {0, 1, false, 1},   {7, 1, false, 8},  {8, 1, false, 11}, {11, 1, false, 0}, {9, 1, false, 11},
        {5, 3, false, 8},   {6, 3, false, 11}, {8, 2, false, 0},  {11, 10, false, 11}, {2, 0, false, 2},
        {11, 4, false, 3},
        // With it: 0..9 and off.
        {8, 1, true, 9},    {9, 1, true, 11},  {11, 1, true, 0},  {5, 5, true, 11},  {5, 6, true, 0},
        {0, 11, true, 0},   {3, 7, true, 11},
    };
    // Two rows traced: 6 with 3 steps passes 7 and 8 and ends on 11, since 9 is skipped without
    // the user's music. With it, 5 with 6 steps passes 6, 7, 8, 9 and 11 and ends on 0.
    for (const Case& c : cases)
        EXPECT_EQ(CMusicManager::StationAfterSteps(c.station, c.steps, c.userMP3s), c.expected)
            << int(c.station) << " + " << c.steps << (c.userMP3s ? " with MP3s" : "");
}

TEST_F(RadioScene, QuickPressesSwitchOnceAfterThirtyQuietFramesWithTheTuningNoiseMeanwhile)
{
    CCar* car = Car(kCarModel, 2);
    Enter(car);
    Frame();
    ASSERT_EQ(OpenTrack(), 2);
    // Each press is only counted. The car keeps its station 2 and the front end gets its event at
    // once, while the switch itself waits for the presses to stop.
    for (int i = 0; i < 3; ++i) {
        Frame(true);
        EXPECT_TRUE(FrontEndEventQueued(EvRadioOn, 1.0f));
    }
    EXPECT_EQ(CMusicManager::stationSteps, 3u);
    EXPECT_EQ(car->m_nRadioStation, 2);
    int frames = 0;
    // The limit of 100 ends the loop if the station never changes, so that the count below fails
    // instead of the test hanging.
    while (OpenTrack() == 2 && frames < 100) {
        EXPECT_TRUE(TuningNoiseQueued()) << frames;
        // The radio plays at 100 here, so a quarter of it is 25, just under the limit.
        EXPECT_LT(Volume(), 26) << "quartered while the change waits";
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 29);  // and the last press's own frame: 30
    // Three steps on from station 2, made in a single change: stations 3 and 4 are never opened on
    // the way.
    EXPECT_EQ(OpenTrack(), 5);
    EXPECT_EQ(car->m_nRadioStation, 5);
    EXPECT_EQ(CMusicManager::stationSteps, 0u);
    // The noise and the quartered volume belong to the waiting. They are checked one frame after
    // the change, when the radio should be back at its full 100.
    Frame();
    EXPECT_FALSE(TuningNoiseQueued());
    EXPECT_EQ(Volume(), 100);
}

TEST_F(RadioScene, SteppingOntoOffStopsTheStationForTheAmbienceAndBackOn)
{
    // Station 8 is the last before off when there is no user music, so one press is enough to
    // switch the radio off.
    CCar* car = Car(kCarModel, 8);
    Enter(car);
    Frame();
    ASSERT_EQ(OpenTrack(), 8);
    Frame(true);
    // These 29 frames and the frame of the press make up the 30 after which the change happens.
    Frames(29);
    EXPECT_TRUE(FrontEndEventQueued(EvRadioOff, 0.0f));
    EXPECT_EQ(car->m_nRadioStation, kRadioOff);
    EXPECT_FALSE(Playing());  // the station stops: a frame of silence
    Frames(2);
    EXPECT_EQ(OpenTrack(), 11);
    Frames(10);
    EXPECT_FALSE(FrontEndEventQueued(EvRadioOff, 0.0f)) << "told once";
    // One step on from off is station 0. The ambience gives way to it in the very frame of the
    // change, unlike the way out, which had a silent frame.
    Frame(true);
    Frames(29);
    EXPECT_TRUE(FrontEndEventQueued(EvRadioOn, 0.0f));
    EXPECT_EQ(OpenTrack(), 0);
    EXPECT_EQ(car->m_nRadioStation, 0);
}

TEST_F(RadioScene, APoliceCarPlaysThePoliceRadioWhoseStationCannotBeChanged)
{
    // The car's own station 3 is kept beside the police radio, track 10, so the test can show that
    // neither the press nor the time after it alters the field.
    CCar* car = Car(kPoliceModel, 3);
    Enter(car);
    Frame();
    EXPECT_EQ(OpenTrack(), 10);
    Frame(true);
    EXPECT_EQ(CMusicManager::stationSteps, 0u);
    EXPECT_FALSE(FrontEndEventQueued(EvRadioOn, 1.0f));
    // Longer than the 30 quiet frames a change needs, so a press that had been counted after all
    // would show by now.
    Frames(40);
    EXPECT_EQ(OpenTrack(), 10);
    EXPECT_EQ(car->m_nRadioStation, 3);
    EXPECT_EQ(CGameAudio::GetVehicleRadioStation(), 10);
    // The menu's station goes to the remembered one, which a police car then answers.
    CGameAudio::SetVehicleRadioStation(6);
    EXPECT_EQ(CMusicManager::rememberedStation, 6);
    EXPECT_EQ(CGameAudio::GetVehicleRadioStation(), 6);
}

TEST_F(RadioScene, VehiclesWithoutARadioAndStationNineWithoutUserMusic)
{
    // A vehicle without a radio is heard as being on foot.
    CCar* bike = Car(kNoRadioModel, 3);
    Enter(bike);
    // Three frames leave time for a radio to start, so finding the ambience, track 11, shows that
    // the vehicle is not treated as one with a radio.
    Frames(3);
    EXPECT_FALSE(CMusicManager::IsPlayerInVehicle());
    EXPECT_EQ(OpenTrack(), 11);
    Leave();

    // The user's station without user music: a random station 0..8 instead.
    CCar* car = Car(kCarModel, 9);
    Enter(car);
    Frame();
    // The replacement station is random, so only its range is checked, and that the car's field
    // and the track opened agree.
    EXPECT_LE(car->m_nRadioStation, 8);
    EXPECT_EQ(OpenTrack(), car->m_nRadioStation);
}

TEST_F(RadioScene, LeavingRemembersTheStationForTheMenuAndTheRadioFadesInAfterMissionAudio)
{
    CCar* car = Car(kCarModel, 4);
    Enter(car);
    Frame();
    EXPECT_EQ(CGameAudio::GetVehicleRadioStation(), 4);
    Leave();
    Frame();
    EXPECT_EQ(CMusicManager::rememberedStation, 4);
    EXPECT_EQ(CGameAudio::GetVehicleRadioStation(), 4);
    // While a replay plays back, the answer is off although station 4 is still remembered. Back in
    // record mode the remembered station counts again.
    CReplay::Mode = CReplay::MODE_PLAYBACK;
    EXPECT_EQ(CGameAudio::GetVehicleRadioStation(), kRadioOff);
    CReplay::Mode = CReplay::MODE_RECORD;

    Enter(car);
    Frame();
    ASSERT_EQ(OpenTrack(), 4);
    // Set by hand, this has the radio treat mission audio as playing and drop to a quarter of its
    // volume.
    gAudioManager.missionAudioPlayState = 1;
    Frame();
    EXPECT_EQ(Volume(), 25);
    gAudioManager.missionAudioPlayState = 0;
    std::vector<int> volumes;
    // After the mission audio ends the radio stays at 25 up to index 20. It then rises by 3 a
    // frame, from 28 at index 21 to 82 at index 39 (28 + 18 * 3), and jumps to 100 at index 40.
    for (int i = 0; i < 42; ++i) {
        Frame();
        volumes.push_back(Volume());
    }
    EXPECT_EQ(volumes[0], 25);
    EXPECT_EQ(volumes[19], 25);
    EXPECT_EQ(volumes[20], 25);
    EXPECT_EQ(volumes[21], 28);
    EXPECT_EQ(volumes[39], 82);
    EXPECT_EQ(volumes[40], 100);
    gAudioManager.ClearMissionAudio();
}

// ---- announcements ----------------------------------------------------------------------------

TEST_F(RadioScene, AnAnnouncementBreaksInOnTheThirtyFirstFrameAndTheStationComesBack)
{
    CCar* car = Car(kCarModel, 1);
    Enter(car);
    Frame();
    ASSERT_EQ(OpenTrack(), 1);
    CGameAudio::PlayAnnouncement(13);
    int frames = 0;
    // The limit of 40 lies above the expected 31, so an announcement that comes late gives a wrong
    // count and one that never comes still ends the loop.
    while (!CMusicManager::announcementPlaying && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(CMusicManager::currentTrack, 13);
    // An announcement starts at its beginning, whereas a station resumes from its remembered
    // place.
    EXPECT_EQ(StartPosition(), 0);
    CGameAudio::PlayAnnouncement(14);  // refused while one plays
    EXPECT_EQ(CMusicManager::nextAnnouncement, 13);
    Frames(5);
    EXPECT_EQ(CMusicManager::currentTrack, 13);
    // The null stream does not run out by itself, so the end of the announcement is brought about
    // by hand. The next frame then clears it and reopens the station.
    EndStream();
    Frame();
    EXPECT_EQ(CMusicManager::nextAnnouncement, kNoMusicTrack);
    EXPECT_EQ(OpenTrack(), 1);

    // On foot an announcement is dropped.
    CGameAudio::PlayAnnouncement(13);
    Leave();
    Frame();
    EXPECT_EQ(CMusicManager::nextAnnouncement, kNoMusicTrack);
}

// ---- front-end tracks -------------------------------------------------------------------------

TEST_F(RadioScene, FrontEndTracksThatEndGoBackToTheGameOnlyAfterTheJingleAndTheEndTrack)
{
    struct Case
    {
        uint8_t track;
        uint8_t modeAfter;
    } cases[] = {{kMissionCompleteTrack, 1}, {kEndTrack, 1}, {13, 0}};
    for (const Case& c : cases) {
        // A case may have left the mode at 1, so each one goes back to mode 0 before it plays its
        // track.
        CGameAudio::SetMusicMode(0);
        CGameAudio::PlayFrontEndTrack(c.track, false);
        Frame();
        ASSERT_TRUE(Playing()) << int(c.track);
        EXPECT_EQ(Volume(), 100);
        Frames(3);
        EndStream();
        Frame();
        EXPECT_EQ(CMusicManager::mode, c.modeAfter) << int(c.track);
        EXPECT_EQ(CMusicManager::currentTrack, kNoMusicTrack);
    }
    // A looping track starts again at 0 when it ends; a station starts where it was left.
    CGameAudio::SetMusicMode(0);
    CMusicManager::trackMemory[7].position = 777;
    // The stored time lies one frame of 33 ms ahead, so no time has passed when the track opens
    // and it starts at exactly 777.
    CMusicManager::trackMemory[7].time = CTimer::timeInMillisecondsPauseMode + 33;
    CGameAudio::PlayFrontEndTrack(7, true);
    Frame();
    EXPECT_EQ(OpenTrack(), 7);
    EXPECT_EQ(StartPosition(), 777);
    EndStream();
    Frame();
    // The end of the stream leads straight to a new start in the same frame, at 0 and not at the
    // remembered 777.
    EXPECT_TRUE(Playing());
    EXPECT_EQ(StartPosition(), 0);
    CGameAudio::StopFrontEndTrack();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(CMusicManager::currentTrack, kNoMusicTrack);
}

TEST_F(RadioScene, ModesOutsideTheFourAreIgnoredAndACutsceneTrackPlaysAtFullVolume)
{
    // 7 names no mode, so mode 1 stays. The valid argument 3 is stored as 4, so the argument and
    // the stored mode are not the same number.
    CGameAudio::SetMusicMode(7);
    EXPECT_EQ(CMusicManager::mode, 1);
    CGameAudio::SetMusicMode(3);
    EXPECT_EQ(CMusicManager::mode, 4);
    CGameAudio::LoadCutsceneTrack(20);
    EXPECT_EQ(CMusicManager::currentTrack, kNoMusicTrack) << "outside the cutscene mode";
    CGameAudio::SetMusicMode(2);
    CGameAudio::LoadCutsceneTrack(20);
    EXPECT_EQ(CMusicManager::currentTrack, 20);
    EXPECT_FALSE(Playing());  // opened paused
    CGameAudio::PlayCutsceneTrack();
    EXPECT_TRUE(Playing());
    // Volume is settled by the frame, so one has to run before it is read. A cutscene track gets
    // 127, where a station gets 100.
    Frame();
    EXPECT_EQ(Volume(), 127);
    CGameAudio::StopCutsceneTrack();
    EXPECT_FALSE(Playing());
}

// ---- ambience ---------------------------------------------------------------------------------

TEST_F(RadioScene, TheCityAndWaterAmbienceCrossfadeBetweenSeventyAndTwentyFromTheWater)
{
    // The fade is linear around the middle at 45. Full volume is 60 and it takes 25 units to get
    // there, so each unit is worth 2.4: the city at 60 gives 15 * 2.4 = 36, and the water at 40
    // gives 5 * 2.4 = 12.
    struct Case
    {
        float water;
        int track;
        int volume;  // after the level has risen to 60
    } cases[] = {
        {100.0f, 11, 60}, {70.5f, 11, 60}, {60.0f, 11, 36}, {50.0f, 11, 12}, {45.0f, 12, 0},
        {40.0f, 12, 12},  {30.0f, 12, 36}, {20.0f, 12, 60}, {5.0f, 12, 60},
    };
    for (const Case& c : cases) {
        TheCamera.distanceToWater = c.water;
        // The level rises by 1 a frame, so 70 frames are enough to climb from 0 to 60 even after a
        // change of track.
        Frames(70);
        EXPECT_EQ(OpenTrack(), c.track) << c.water;
        EXPECT_NEAR(Volume(), c.volume, 1) << c.water;
    }
    // A change of track starts the level again from 0.
    TheCamera.distanceToWater = 100.0f;
    Frame();
    EXPECT_EQ(OpenTrack(), 11);
    EXPECT_EQ(Volume(), 0);
    Frame();
    EXPECT_EQ(Volume(), 1);
    // A stopped ambience starts again at the next tick.
    EndStream();
    // The frame right after the end stays silent. The track is not restarted at once but after a
    // while, and the 2000 ms waited below are enough for it.
    Frame();
    EXPECT_FALSE(Playing());
    Wait(2000);
    Frame();
    EXPECT_TRUE(Playing());
    EXPECT_EQ(StartPosition(), 0);
}

// ---- slow motion ------------------------------------------------------------------------------

TEST_F(RadioScene, InSlowMotionTheRadioIsHeardFromTheCarTheCameraWatches)
{
    // The volumes fit a straight fall from 100 at 10 units to 0 at 55: at 20 units 35/45 of 100 is
    // about 78, at 40 units 15/45 is about 33. A waiting change leaves a quarter, so 78 becomes
    // 19.
    struct Case
    {
        float distance;
        bool changing;  // a station change waits
        int volume;
    } cases[] = {
        {5.0f, false, 100}, {5.0f, true, 25},  {20.0f, false, 78}, {20.0f, true, 19},
        {40.0f, false, 33}, {54.0f, false, 2}, {55.0f, false, 0},  {80.0f, false, 0},
    };
    for (const Case& c : cases) {
        CCar* car = Car(kCarModel, 2, CVector(c.distance, 0.0f, 0.0f));
        Enter(car);
        Frame();
        ASSERT_EQ(OpenTrack(), 2);
        CTimer::timeScale = 0.5f;
        TheCamera.targetEntity = car;
        // The press is what makes a station change wait, and its volume is read in that same
        // frame, long before the change is carried out.
        Frame(c.changing);
        EXPECT_EQ(Volume(), c.volume) << c.distance << (c.changing ? " changing" : "");
        // The pan is checked only where the car is far enough away to have a side and near enough
        // to be heard.
        if (c.distance >= 10.0f && c.distance < 55.0f) {
            EXPECT_LT(gSampleManager.streamPans[0], 63) << "the car to the right";
        }
        // The time scale and the camera's target are shared globals. They are put back before the
        // next case, which enters its new car at normal speed.
        CTimer::timeScale = 1.0f;
        TheCamera.targetEntity = nullptr;
        CMusicManager::ForgetTracks();
        Leave();
        Frames(2);
    }
}

// ---- the user's music -------------------------------------------------------------------------

class RadioWithUserMusic : public ::testing::Test, public test::RadioWorld
{
protected:
    // The MP3 folder has to exist before the radio starts, since the user's files are looked for
    // then. This is why these tests have a fixture of their own instead of RadioScene.
    void SetUp() override
    {
        StartRadio({}, [](test::AudioFolder& folder) {
            folder.Folder().MakeFolder("MP3");
            folder.Folder().WriteFile("MP3/mine.mp3", test::Mp3File({test::Mp3Note{20, 30}}));
        });
        // Without this the tests would run on the ring without station 9 and fail in places that
        // do not point to the cause.
        ASSERT_TRUE(CGameAudio::HasUserMP3s());
    }
    void TearDown() override { StopRadio(); }
};

TEST_F(RadioWithUserMusic, TheMP3KeyJumpsToTheUserStationWhichTheRingIncludes)
{
    CCar* car = Car(kCarModel, 3);
    Enter(car);
    Frame();
    ASSERT_EQ(OpenTrack(), 3);
    // A key counts as pressed when it is down in the new state and up in the old one, so both are
    // set. It is released after one frame, so that the jump happens once.
    CPad::keyboardOld.Set(CMusicManager::kUserMP3Key, 0);
    CPad::keyboardNew.Set(CMusicManager::kUserMP3Key, 255);
    Frame();
    CPad::keyboardNew.Set(CMusicManager::kUserMP3Key, 0);
    EXPECT_EQ(CMusicManager::currentTrack, kUserMP3Station);
    EXPECT_EQ(car->m_nRadioStation, kUserMP3Station);
    EXPECT_TRUE(FrontEndEventQueued(EvRadioOn, 1.0f));
    EXPECT_TRUE(Playing());
    // A car left on the user's station keeps it.
    Leave();
    Frames(2);
    Enter(car);
    Frame();
    EXPECT_EQ(car->m_nRadioStation, kUserMP3Station);
    // Eleven presses go round the whole ring.
    for (int i = 0; i < 12; ++i)
        Frame(true);
    // From station 9 the ring has 11 places, so the count starts over after a full round: twelve
    // presses leave 1.
    EXPECT_EQ(CMusicManager::stationSteps, 1u);
}

}  // namespace
