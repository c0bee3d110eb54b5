/*
 * Drives one music stream that the front end, cutscenes, the car radio and the street ambience
 * take in turn. SetMode picks who owns it, and RunFrame then services the front end or the game
 * each frame, while cutscene tracks are opened, started and stopped by direct calls. Most requests
 * just set state, such as currentTrack, nextAnnouncement or stationSteps, and a later frame acts
 * on it. The service code compares currentTrack with previousTrack to see when the stream must
 * change. A track's position and a time stamp are saved before it is stopped, so a station seems
 * to have kept broadcasting when it comes back.
 */
#include "audio/MusicManager.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/TextTable.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Os.h"
#include "render/KitHelpers.h"
#include "save/Replay.h"
#include "vehicles/Vehicle.h"

uint8_t CMusicManager::initialised = 0;
uint8_t CMusicManager::disabled = 0;
// 0 is the front end, 1 the game and 2 a cutscene. In 4 RunFrame services nothing; SetMode stores
// it when asked for 3.
uint8_t CMusicManager::mode = 4;
uint8_t CMusicManager::currentTrack = kNoMusicTrack;
uint8_t CMusicManager::previousTrack = kNoMusicTrack;
uint8_t CMusicManager::frontEndStarted = 0;
uint8_t CMusicManager::frontEndLoop = 0;
uint8_t CMusicManager::stationChangeDue = 0;
uint8_t CMusicManager::nextAnnouncement = kNoMusicTrack;
uint8_t CMusicManager::wasInVehicle = 0;
uint8_t CMusicManager::inVehicle = 0;
uint8_t CMusicManager::announcementPlaying = 0;
// Where each track was and when that was noted. GetTrackPosition adds the time gone by since.
MusicTrackMemory CMusicManager::trackMemory[kMusicTrackCount];
uint8_t CMusicManager::clockRestartPending = 0;
uint32_t CMusicManager::restartTime = 0;
uint32_t CMusicManager::lastTick = 0;
uint32_t CMusicManager::now = 0;
// Set on frames where a tick has elapsed. It limits how often a track that has ended is started
// again.
uint8_t CMusicManager::playNow = 0;
uint8_t CMusicManager::forceTick = 0;
uint8_t CMusicManager::ambienceStarted = 0;
uint8_t CMusicManager::forced = 0;
uint8_t CMusicManager::forcedStation = 0;
// -1 means that no position was asked for, so the station resumes at its own running position.
int32_t CMusicManager::forcedPosition = -1;
// Stands in for the vehicle's own station when the player has no vehicle or one with a police
// radio.
uint8_t CMusicManager::rememberedStation = kNoMusicTrack;

// Presses of the radio button not yet applied to the vehicle's station.
uint32_t CMusicManager::stationSteps = 0;
// Frames left before the presses take effect. While it is not zero the radio is also quieter.
int32_t CMusicManager::changeDelay = 0;
// -1 when no fade runs. Otherwise it counts the frames since mission audio last held the radio
// down, from 0 up to 40.
int8_t CMusicManager::radioFade = -1;
float CMusicManager::ambienceLevel = 0.0f;
uint8_t CMusicManager::announcementRetry = 0;
uint8_t CMusicManager::frontEndLoopStarted = 0;
uint8_t CMusicManager::stationNameTimer = 0;
// Compared by pointer, not by content, to notice that another name is to be shown.
const char16_t* CMusicManager::lastStationName = nullptr;

namespace {

constexpr uint8_t kStream = 0;
constexpr uint8_t kMusicVolume = 100;
constexpr uint8_t kDuckedVolume = 25;  // under mission audio, and while the station changes
constexpr float kSlowMotionNear = 10.0f;
// The slow motion volume falls in a straight line from full at the near distance to 0 at this one.
constexpr float kSlowMotionFar = 55.0f;
constexpr float kAmbienceWater = 45.0f;  // the water ambience takes over nearer the water than this
constexpr float kAmbienceMaxLevel = 60.0f;

// Models without a radio to hear (the player counts as not in a vehicle in them).
constexpr int16_t kModelsWithoutRadio[] = {97, 106, 113, 120, 124, 142, 143, 150};
constexpr int16_t kModelsWithPoliceRadio[] = {107, 116, 117, 120, 122, 123};

// Indexed by station number, so a caller must first rule out stations above 9.
constexpr const char* kStationNameKeys[] = {"FEA_FM0", "FEA_FM1", "FEA_FM2", "FEA_FM3", "FEA_FM4",
                                            "FEA_FM5", "FEA_FM6", "FEA_FM7", "FEA_FM8", "FEA_FM9"};

uint32_t RealTime()
{
    return CTimer::timeInMillisecondsPauseMode;
}

// Also guards indexing of trackMemory. The no-track value fails this test.
bool IsRealTrack(uint8_t track)
{
    return track < kMusicTrackCount;
}

bool IsStation(uint8_t track)
{
    return track < kRadioOff;
}

bool IsAmbience(uint8_t track)
{
    return track == kCityAmbienceTrack || track == kWaterAmbienceTrack;
}

template <size_t N>
bool ModelIn(const int16_t (&models)[N], int16_t model)
{
    return std::find(models, models + N, model) != models + N;
}

uint32_t RandomValue(int index)
{
    return gAudioManager.randomTable[index % kAudioRandomValues];
}

bool UserMP3s()
{
    return gSampleManager.HasUserMP3s();
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------

void CMusicManager::Initialise()
{
    if (initialised)
        return;
    // Used alone if the local time can't be read.
    uint32_t seed = RandomValue(0);
    os::LocalTime time;
    if (os::GetLocalTime(time)) {
        const uint16_t fields[] = {time.second, time.minute, time.hour,      time.day,
                                   time.month,  time.year,   time.dayOfWeek, time.dayOfYear};
        uint32_t value[8];
        // A zero field, such as the minute on the hour, would turn the whole product into 0 and
        // start each track at its beginning, so a table value replaces it.
        for (int i = 0; i < 8; ++i)
            value[i] = fields[i] != 0 ? fields[i] : RandomValue(i);
        const uint32_t s = value[0], minutes = value[1], hours = value[2];
        // The product may overflow. Unsigned arithmetic wraps, which is fine for a seed.
        seed = s * s * s * s * minutes * minutes * hours * hours * value[3] * value[4] * value[5] * value[6] * value[7];
    }
    const uint32_t start = RealTime();
    for (int32_t track = 0; track < kMusicTrackCount; ++track) {
        MusicTrackMemory& memory = trackMemory[track];
        const uint32_t length = gSampleManager.GetTrackLength(uint32_t(track));
        memory.length = int32_t(length);
        // Starts each track at a scattered place within its length: a product of 1000000 on a
        // track of 300000 ms gives 100000. The test for 0 avoids a division by zero when a track
        // has no length.
        memory.position = length != 0 ? int32_t((RandomValue(track) * seed) % length) : 0;
        memory.time = start;
    }
    clockRestartPending = 0;
    restartTime = 0;
    forced = 0;
    forcedStation = 0;
    forcedPosition = -1;
    rememberedStation = kNoMusicTrack;
    stationSteps = 0;
    changeDelay = 0;
    initialised = 1;
}

void CMusicManager::Terminate()
{
    if (!initialised)
        return;
    // The position is not saved here, since the track memory is wiped below.
    if (gSampleManager.IsTrackPlaying(kStream)) {
        gSampleManager.StopTrack(kStream);
        currentTrack = previousTrack = kNoMusicTrack;
    }
    // The rest goes back to how the program starts, so that the next start begins afresh.
    currentTrack = previousTrack = kNoMusicTrack;
    disabled = 0;
    mode = 4;
    frontEndStarted = frontEndLoop = stationChangeDue = 0;
    nextAnnouncement = kNoMusicTrack;
    wasInVehicle = inVehicle = announcementPlaying = 0;
    for (MusicTrackMemory& memory : trackMemory)
        memory = MusicTrackMemory();
    clockRestartPending = 0;
    restartTime = lastTick = now = 0;
    playNow = forceTick = ambienceStarted = 0;
    forced = forcedStation = 0;
    forcedPosition = -1;
    rememberedStation = kNoMusicTrack;
    stationSteps = 0;
    changeDelay = 0;
    radioFade = -1;
    ambienceLevel = 0.0f;
    announcementRetry = frontEndLoopStarted = stationNameTimer = 0;
    lastStationName = nullptr;
    initialised = 0;
}

// Only notes the time; RunFrame moves lastTick to it on its next call. If called twice before
// that, the later time wins.
void CMusicManager::RestartClockAt(uint32_t ms)
{
    if (!initialised)
        return;
    clockRestartPending = 1;
    restartTime = ms;
}

// Drops what is still waiting: a forced station, a queued announcement and unapplied button
// presses. The track now playing and the saved positions stay as they are. forcedStation may keep
// its value because it is read only while forced is set.
void CMusicManager::ForgetTracks()
{
    if (!initialised)
        return;
    forced = 0;
    forcedPosition = -1;
    nextAnnouncement = kNoMusicTrack;
    stationChangeDue = 0;
    stationSteps = 0;
    changeDelay = 0;
}

void CMusicManager::SetMode(uint8_t newMode)
{
    if (!initialised || newMode > 3)
        return;
    const uint8_t stored = newMode == 3 ? 4 : newMode;
    // Asking for the current mode changes nothing, except for mode 0, which is set up afresh and
    // stops its track.
    if (stored == mode && stored != 0)
        return;
    if (gSampleManager.IsTrackPlaying(kStream)) {
        // Must come before the stop, because the position is read from the stream itself.
        RememberPosition(currentTrack);
        gSampleManager.StopTrack(kStream);
    }
    currentTrack = previousTrack = kNoMusicTrack;
    frontEndStarted = frontEndLoop = stationChangeDue = 0;
    // With wasInVehicle cleared, a player already sitting in a car goes through the entry path of
    // ServiceGame, which starts the radio.
    wasInVehicle = inVehicle = announcementPlaying = 0;
    lastTick = now = RealTime();
    playNow = 0;
    // Makes the next serviced frame a tick, without waiting for kTickMs to pass.
    forceTick = 1;
    ambienceStarted = 0;
    mode = stored;
}

void CMusicManager::RunFrame()
{
    if (clockRestartPending) {
        // Applied ahead of the checks below, so that a pending restart is used up even while the
        // manager is disabled.
        lastTick = restartTime;
        clockRestartPending = 0;
    }
    if (!initialised || disabled)
        return;
    // A cutscene keeps its volume set each frame and skips the ticks and track changes below.
    if (mode == 2) {
        gSampleManager.SetTrackVolumePan(127, 63, 1, kStream);
        return;
    }
    now = RealTime();
    if (lastTick + kTickMs < now || forceTick) {
        playNow = 1;
        forceTick = 0;
        lastTick = now;
    } else {
        playNow = 0;
    }
    // The stream is playing though no track is current, for instance after a failed radio start.
    // It is stopped, and the service waits for the next frame.
    if (currentTrack == kNoMusicTrack && gSampleManager.IsTrackPlaying(kStream)) {
        gSampleManager.StopTrack(kStream);
        return;
    }
    if (mode == 0)
        ServiceFrontEnd();
    else if (mode == 1)
        ServiceGame();
}

// ---- positions --------------------------------------------------------------------------------

void CMusicManager::RememberPosition(uint8_t track)
{
    // Call this while the given track is still on the stream: the position comes from the stream,
    // whatever track is named.
    if (!IsRealTrack(track))
        return;
    trackMemory[track].position = int32_t(gSampleManager.GetTrackPosition(kStream));
    trackMemory[track].time = RealTime();
}

// Works out where a track would be had it played on since it was saved. With a length of 200000, a
// saved position of 190000 and 30000 ms counted, the sum of 220000 wraps to 20000.
uint32_t CMusicManager::GetTrackPosition(uint8_t track)
{
    if (!initialised || !IsRealTrack(track))
        return 0;
    MusicTrackMemory& memory = trackMemory[track];
    const uint32_t time = RealTime();
    // A stamp later than the clock would make the unsigned subtraction below wrap to a huge value,
    // so it is pulled back to now.
    if (memory.time > time)
        memory.time = time;
    const uint32_t length = uint32_t(memory.length);
    if (length == 0)
        return 0;  // a missing or empty file plays from its start
    const uint32_t position = uint32_t(memory.position) + std::min(time - memory.time, kMaxCatchUpMs);
    return position > length ? position % length : position;
}

// ---- the front end ----------------------------------------------------------------------------

void CMusicManager::ServiceFrontEnd()
{
    // A looping track never sets frontEndStarted, so it comes through here each frame and is
    // started again from 0 once it ends. A track played once sets the flag and is watched for its
    // end further down.
    if (IsRealTrack(currentTrack) && !frontEndStarted) {
        if (!frontEndLoopStarted) {
            gSampleManager.SetTrackVolumePan(0, 63, 0, kStream);
            // Tracks below 10 join at their running position, as on the radio; others start from
            // the beginning.
            const uint32_t position = currentTrack < 10 ? GetTrackPosition(currentTrack) : 0;
            // On failure no flag is set, so the next frame tries again.
            if (!gSampleManager.PlayTrack(currentTrack, position, kStream))
                return;
            gSampleManager.SetTrackVolumePan(kMusicVolume, 63, 0, kStream);
            if (frontEndLoop)
                frontEndLoopStarted = 1;
            else
                frontEndStarted = 1;
        } else if (!gSampleManager.IsTrackPlaying(kStream)) {
            gSampleManager.PlayTrack(currentTrack, 0, kStream);
        }
    }
    if (frontEndStarted && !frontEndLoop && IsRealTrack(currentTrack) && !gSampleManager.IsTrackPlaying(kStream)) {
        // Kept in a local because the members are cleared before the track that ended is examined.
        const uint8_t ended = currentTrack;
        currentTrack = previousTrack = kNoMusicTrack;
        // After these tracks control passes to the game mode. After others the front end stays in
        // charge with nothing playing.
        if ((ended == kMissionCompleteTrack && !gAudioManager.pausedThisFrame) || ended == kEndTrack)
            SetMode(1);
        return;
    }
    // Nothing tells of a missing controller here: the music is never held silent for it.
    if (gSampleManager.IsTrackPlaying(kStream))
        gSampleManager.SetTrackVolumePan(kMusicVolume, 63, 0, kStream);
}

// Only records the request. The old track is saved and stopped here, and the front end service
// starts the new one in a later frame.
void CMusicManager::PlayFrontEndTrack(uint8_t track, bool loop)
{
    if (!initialised || disabled || !IsRealTrack(track))
        return;
    if ((mode == 1 || mode == 0) && currentTrack != kNoMusicTrack) {
        // A running announcement is dropped, so the radio code does not go on waiting for it to
        // end.
        if (announcementPlaying) {
            nextAnnouncement = kNoMusicTrack;
            announcementPlaying = 0;
        }
        RememberPosition(currentTrack);
        gSampleManager.StopTrack(kStream);
    }
    previousTrack = currentTrack;
    currentTrack = track;
    frontEndLoop = loop ? 1 : 0;
    frontEndStarted = 0;
    playNow = 1;
    frontEndLoopStarted = 0;
    // Choosing a station outright discards button presses that still wait to be applied.
    if (track < 10) {
        stationSteps = 0;
        changeDelay = 0;
    }
}

void CMusicManager::StopFrontEndTrack()
{
    if (!initialised || mode != 0 || currentTrack == kNoMusicTrack)
        return;
    RememberPosition(currentTrack);
    gSampleManager.StopTrack(kStream);
    currentTrack = previousTrack = kNoMusicTrack;
}

// Queues the track, replacing one that is still waiting. It is played by ServiceGame while a
// station is on, and ServiceAmbience throws it away.
void CMusicManager::PlayAnnouncement(uint8_t track)
{
    if (!initialised || announcementPlaying)
        return;
    nextAnnouncement = track;
}

// ---- cutscenes --------------------------------------------------------------------------------

void CMusicManager::PreloadCutsceneTrack(uint8_t track)
{
    // Needs SetMode(2) first. The track is opened paused here, so that PlayPreloadedCutsceneTrack
    // can start it at the wanted moment.
    if (!initialised || disabled || mode != 2 || !IsRealTrack(track))
        return;
    gAudioManager.StopPoliceRadio();
    // A stop closes the stream; the loop ends as soon as nothing plays.
    while (gSampleManager.IsTrackPlaying(kStream))
        gSampleManager.StopTrack(kStream);
    gSampleManager.OpenTrackPaused(track, kStream);
    gSampleManager.SetTrackVolumePan(127, 63, 1, kStream);
    currentTrack = track;
}

void CMusicManager::PlayPreloadedCutsceneTrack()
{
    if (!initialised || disabled || mode != 2)
        return;
    gSampleManager.StartOpenedTrack(kStream);
}

// The mode stays 2, so another track can be preloaded without a new call to SetMode.
void CMusicManager::StopCutsceneTrack()
{
    if (!initialised || mode != 2)
        return;
    gSampleManager.StopTrack(kStream);
    currentTrack = kNoMusicTrack;
}

// ---- the radio --------------------------------------------------------------------------------

bool CMusicManager::IsReplayPlayingBack()
{
    return CReplay::Mode == CReplay::MODE_PLAYBACK;
}

bool CMusicManager::IsMissionAudioPlaying()
{
    return gAudioManager.missionAudioPlayState == 1;
}

bool CMusicManager::HasPoliceRadio(const CVehicle* vehicle)
{
    return vehicle && ModelIn(kModelsWithPoliceRadio, vehicle->modelIndex);
}

// A ped who is being pulled out, getting out or being arrested already counts as outside, even if
// the vehicle is still known as theirs. The radio thus gives way before the move is finished.
bool CMusicManager::IsPlayerInVehicle()
{
    const CPlayerPed* ped = GetPlayerPed();
    const CVehicle* vehicle = GetPlayerVehicle();
    if (!ped || !vehicle)
        return false;
    if (ped->m_nPedState == PED_PULLED_OUT || ped->m_nPedState == PED_EXIT_VEHICLE ||
        ped->m_nPedState == PED_BEING_ARRESTED)
        return false;
    return vehicle->status != STATUS_WRECKED && !ModelIn(kModelsWithoutRadio, vehicle->modelIndex);
}

// Reports the station without changing it. The remembered station serves when the vehicle can't
// hold one, but is ignored during a replay unless the game is paused.
uint8_t CMusicManager::GetVehicleRadioStation()
{
    if (!initialised)
        return 0;
    const CVehicle* vehicle = GetPlayerVehicle();
    const bool replay = IsReplayPlayingBack() && !gAudioManager.pausedThisFrame;
    if (!vehicle)
        return rememberedStation == kNoMusicTrack || replay ? kRadioOff : rememberedStation;
    if (HasPoliceRadio(vehicle))
        return rememberedStation == kNoMusicTrack || replay ? kPoliceRadioStation : rememberedStation;
    return vehicle->m_nRadioStation;
}

// Stores the station but does not touch the stream. In a car whose radio is already running, the
// choice is heard when ServiceGame next takes its entry path, such as after a pause.
void CMusicManager::SetVehicleRadioStation(uint8_t station)
{
    if (!initialised)
        return;
    CVehicle* vehicle = GetPlayerVehicle();
    if (vehicle && !HasPoliceRadio(vehicle))
        vehicle->m_nRadioStation = station;
    else
        rememberedStation = station;
}

// The request is kept until the entry path of ServiceGame has started a station with it. A
// position of -1 leaves the station at its running place.
void CMusicManager::ForceRadioStation(uint8_t station, int32_t position)
{
    if (!initialised || station > kPoliceRadioStation)
        return;
    forced = 1;
    forcedStation = station;
    if (position == -1) {
        forcedPosition = -1;
        return;
    }
    const uint32_t length = uint32_t(trackMemory[station].length);
    // Brings the position into the track: 250000 on a track of 200000 becomes 50000. A track
    // without a length starts at 0.
    forcedPosition = length != 0 ? int32_t(uint32_t(position) % length) : 0;
}

uint8_t CMusicManager::GetVehicleStation()
{
    CVehicle* vehicle = GetPlayerVehicle();
    if (!vehicle)
        return kRadioOff;
    if (HasPoliceRadio(vehicle))
        return kPoliceRadioStation;
    // Without user tracks that station can't play, so one of 0 to 8 is chosen and stored in the
    // vehicle: a table value of 31 gives station 4. Later calls then return the same choice.
    if (vehicle->m_nRadioStation == kUserMP3Station && !UserMP3s())
        vehicle->m_nRadioStation = uint8_t(RandomValue(0) % 9);
    return vehicle->m_nRadioStation;
}

// Changes no state, so it serves both to apply the presses and to show the coming station's name
// beforehand.
uint8_t CMusicManager::StationAfterSteps(uint8_t station, uint32_t steps, bool userMP3s)
{
    if (steps == 0)
        return station;
    if (userMP3s) {
        // The ring 0..9 and off, off counting as 10.
        const uint32_t place = station >= kPoliceRadioStation ? 10u : station;
        // Eleven places: from station 8, three steps give 11 % 11 = 0, passing 9 and off on the
        // way.
        const uint32_t next = (place + steps) % 11;
        return next == 10 ? kRadioOff : uint8_t(next);
    }
    // The ring 0..8 and off: the user's station is no place of it.
    if (station <= 8 && station + steps <= 8)
        return uint8_t(station + steps);
    // The ring has ten places, so full turns are left out. From station 7, three steps go to 8, to
    // off and then to 0.
    for (uint32_t i = 0; i < steps % 10; ++i) {
        if (station == 8 || station == kUserMP3Station)
            station = kRadioOff;  // the last station (and the missing user's one) to off
        else if (station > 8)
            station = 0;  // off to the first
        else
            ++station;
    }
    return station > 8 ? kRadioOff : station;
}

// Applies all waiting presses at once and stores the result in the vehicle, so that quick presses
// skip the stations between.
uint8_t CMusicManager::StepVehicleStation()
{
    CVehicle* vehicle = GetPlayerVehicle();
    if (!vehicle)
        return kRadioOff;
    if (HasPoliceRadio(vehicle))
        return kPoliceRadioStation;
    if (stationSteps == 0)
        return vehicle->m_nRadioStation;
    vehicle->m_nRadioStation = StationAfterSteps(vehicle->m_nRadioStation, stationSteps, UserMP3s());
    stationSteps = 0;
    return vehicle->m_nRadioStation;
}

// Moves the stream from previousTrack to currentTrack; the caller must have set both. Equal tracks
// need no work and give true. On false the station was not started, and ServiceGame clears its
// state so that the next frame enters again.
bool CMusicManager::PlayRadioTrack()
{
    if (currentTrack == previousTrack)
        return true;
    if (IsRealTrack(previousTrack)) {
        RememberPosition(previousTrack);
        gSampleManager.SetTrackVolumePan(0, 63, 0, kStream);
        gSampleManager.StopTrack(kStream);
    }
    // The new track is not started over one that still sounds.
    if (gSampleManager.IsTrackPlaying(kStream))
        return false;
    // Joins the station at its running position, not at its beginning.
    if (!gSampleManager.PlayTrack(currentTrack, GetTrackPosition(currentTrack), kStream))
        return false;
    gSampleManager.SetTrackVolumePan(IsMissionAudioPlaying() ? kDuckedVolume : kMusicVolume, 63, 0, kStream);
    return true;
}

// Returns true while an announcement holds the stream and once more on the frame where its end is
// noticed; announcementPlaying tells the two apart. False means that it still waits or could not
// start.
bool CMusicManager::TryAnnouncement()
{
    if (announcementPlaying) {
        if (!gSampleManager.IsTrackPlaying(kStream)) {
            nextAnnouncement = kNoMusicTrack;
            announcementPlaying = 0;
        }
        return true;
    }
    // Lets 30 calls pass before the announcement breaks into the station.
    if (announcementRetry < 30) {
        ++announcementRetry;
        return false;
    }
    announcementRetry = 0;
    if (IsRealTrack(currentTrack)) {
        // Saved so that the station can resume in its running place after the announcement.
        RememberPosition(currentTrack);
        gSampleManager.StopTrack(kStream);
    }
    gSampleManager.SetTrackVolumePan(0, 63, 0, kStream);
    if (!gSampleManager.PlayTrack(nextAnnouncement, 0, kStream)) {
        announcementRetry = 30;  // the next frame tries again
        return false;
    }
    gSampleManager.SetTrackVolumePan(IsMissionAudioPlaying() ? kDuckedVolume : kMusicVolume, 63, 0, kStream);
    announcementPlaying = 1;
    previousTrack = currentTrack;
    currentTrack = nextAnnouncement;
    return true;
}

void CMusicManager::SetRadioVolume()
{
    uint32_t volume = kMusicVolume;
    uint8_t pan = 63;
    const bool missionAudio = IsMissionAudioPlaying();
    const CEntity* target = TheCamera.targetEntity;
    if (CTimer::GetIsSlowMotionActive() && target) {
        // The radio is heard from the car the camera watches.
        const CVector offset = target->matrix.GetPosition() - TheCamera.GetPosition();
        const float distance = offset.Magnitude();
        if (distance < kSlowMotionNear) {
            volume = missionAudio || changeDelay ? kDuckedVolume : kMusicVolume;
        } else if (distance < kSlowMotionFar) {
            // Linear from 100 at distance 10 to 0 at 55; at 32.5 it gives 50. Mission audio and a
            // pending station change each quarter it, so both together turn 50 into 12 and then 3.
            volume = uint32_t(std::lround(100.0f * (45.0f - (distance - 10.0f)) * 0.0222222f));
            if (missionAudio)
                volume /= 4;
            if (changeDelay)
                volume /= 4;
            pan = gAudioManager.ComputePan(kSlowMotionFar, gAudioManager.ToListenerSpace(target->matrix.GetPosition()));
        } else {
            volume = 0;
        }
    } else {
        if (missionAudio) {
            volume = kDuckedVolume;
            // Held at the start of the fade for as long as mission audio plays, so the return to
            // full volume begins when it ends.
            radioFade = 0;
        } else if (radioFade < 0) {
            // No fade is running.
            volume = kMusicVolume;
        } else if (radioFade < 20) {
            // The first 20 frames after mission audio stay low, so a short gap between two lines
            // does not bring the music up.
            volume = kDuckedVolume;
            ++radioFade;
        } else if (radioFade < 40) {
            // Rises by 3 a frame, from 25 to 82 over 20 frames. The next frame ends the fade at
            // full volume.
            volume = kDuckedVolume + 3 * uint32_t(radioFade - 20);
            ++radioFade;
        } else {
            radioFade = -1;
            volume = kMusicVolume;
        }
        // Applied on top of the fade: 100 becomes 25, and 25 becomes 6.
        if (changeDelay)
            volume /= 4;
    }
    gSampleManager.SetTrackVolumePan(volume, pan, 0, kStream);
}

void CMusicManager::ServiceGame()
{
    wasInVehicle = inVehicle;
    inVehicle = IsPlayerInVehicle() ? 1 : 0;
    // Taken before anything changes currentTrack, since PlayRadioTrack compares the two.
    previousTrack = currentTrack;
    if (!inVehicle)
        radioFade = -1;
    CVehicle* vehicle = GetPlayerVehicle();
    const CPlayerPed* ped = GetPlayerPed();

    // The radio button.
    CPad* pad = CPad::ForIndex(0);
    if (inVehicle && ped && ped->m_nPedState != PED_DYING && ped->m_nPedState != PED_DEAD && pad &&
        pad->ChangeStationJustDown() && !IsReplayPlayingBack() && !HasPoliceRadio(vehicle)) {
        // Each press starts the delay again, so a run of presses ends in a single change of
        // station.
        changeDelay = kStationChangeDelay;
        ++stationSteps;
        CGameAudio::QueueFrontEndEvent(EvRadioOn, 1);
        // With user tracks the ring has 11 places, so 12 steps are the same as 1.
        if (UserMP3s() && stationSteps > 11)
            stationSteps -= 11;
    }
    if (gAudioManager.pausedLastFrame)
        wasInVehicle = 0;  // the radio starts again as on entering

    if (!inVehicle) {
        // Leaving the vehicle: what was playing is remembered, with an ambience track kept as off.
        // The police radio is not taken over.
        if (wasInVehicle && currentTrack != kPoliceRadioStation)
            rememberedStation = IsAmbience(currentTrack) ? kRadioOff : currentTrack;
        ServiceAmbience();
        return;
    }

    // The entry path. It also serves after a pause, a change of mode or a failed start, since each
    // of these leaves wasInVehicle at 0.
    if (!wasInVehicle) {
        uint8_t station;
        if (!forced) {
            station = GetVehicleStation();
        } else if (HasPoliceRadio(vehicle)) {
            station = kPoliceRadioStation;
        } else {
            station = forcedStation;
            if (vehicle && station == vehicle->m_nRadioStation) {
                // The same station as playing: started again at the forced place.
                gSampleManager.SetTrackVolumePan(0, 63, 0, kStream);
                gSampleManager.StopTrack(kStream);
                // Otherwise PlayRadioTrack would find two equal tracks and start nothing.
                previousTrack = kNoMusicTrack;
            }
        }
        if (forced && forcedPosition != -1) {
            // PlayRadioTrack takes its start from the track memory, so the forced position is
            // written there. The stamp of now keeps elapsed time from being added to it.
            trackMemory[station].position = forcedPosition;
            trackMemory[station].time = RealTime();
        }
        currentTrack = station;
        if (!IsStation(station)) {
            ServiceAmbience();
            return;
        }
        if (!PlayRadioTrack()) {
            // Makes the next frame look like a fresh entry, which tries the start again.
            inVehicle = 0;
            currentTrack = kNoMusicTrack;
            return;
        }
        // The forced station is used up only after it has started, so a failed start keeps it for
        // the next try.
        if (forced) {
            if (vehicle && !HasPoliceRadio(vehicle))
                vehicle->m_nRadioStation = station;
            forced = 0;
        }
        SetRadioVolume();
        return;
    }

    // Announcements break into the radio.
    if (IsRealTrack(nextAnnouncement) && (IsStation(currentTrack) || announcementPlaying)) {
        if (TryAnnouncement()) {
            if (announcementPlaying)
                return;
            // The announcement has just ended. previousTrack still names it, so PlayRadioTrack
            // below sees a change and brings the station back.
            currentTrack = GetVehicleStation();
        }
    }

    // The key goes straight to the user's station and cancels waiting button presses. It does
    // nothing while the radio is off.
    if (CInputBindings::IsKeyJustDown(kUserMP3Key) && UserMP3s() && IsStation(currentTrack) &&
        currentTrack != kUserMP3Station && vehicle && !HasPoliceRadio(vehicle)) {
        currentTrack = kUserMP3Station;
        vehicle->m_nRadioStation = kUserMP3Station;
        CGameAudio::QueueFrontEndEvent(EvRadioOn, 1);
        stationSteps = 0;
        changeDelay = 0;
    }

    if (stationSteps) {
        // The old station plays on quietly under the tuning noise until the delay has run out.
        if (changeDelay > 0) {
            --changeDelay;
            gAudioManager.PlayRadioTuningNoise();
        }
        if (changeDelay == 0)
            stationChangeDue = 1;
    }

    bool stepped = false;
    if (stationChangeDue) {
        previousTrack = currentTrack;
        currentTrack = StepVehicleStation();
        // The radio was off before this step, so the sound of switching it on is queued.
        if (IsAmbience(previousTrack))
            CGameAudio::QueueFrontEndEvent(EvRadioOn, 0);
        stationChangeDue = 0;
        stepped = true;
    }

    if (IsStation(currentTrack)) {
        if (!PlayRadioTrack()) {
            // Stored in the vehicle because the retry on the next frame reads the station from
            // there.
            if (vehicle && !HasPoliceRadio(vehicle))
                vehicle->m_nRadioStation = currentTrack;
            inVehicle = 0;
            currentTrack = kNoMusicTrack;
            return;
        }
        // The station's track has run out, so it begins again from 0. Waiting for a tick avoids a
        // new attempt on every frame.
        if (playNow && !gSampleManager.IsTrackPlaying(kStream))
            gSampleManager.PlayTrack(currentTrack, 0, kStream);
        SetRadioVolume();
        return;
    }

    if (stepped && IsAmbience(currentTrack)) {
        // Stepped onto off: the station still playing stops in the ambience below.
        currentTrack = previousTrack;
        if (vehicle)
            vehicle->m_nRadioStation = kRadioOff;
        CGameAudio::QueueFrontEndEvent(EvRadioOff, 0);
    }
    ServiceAmbience();
}

// ---- the ambience -----------------------------------------------------------------------------

uint8_t CMusicManager::AmbienceVolume(float water)
{
    // The volume dips to 0 at distance 45, where the two ambience tracks change over, and is back
    // at the full level at 20 and 70. At 57.5 and a level of 60 it is 30.
    const float level = ambienceLevel;
    if (water > 70.0f || water <= 20.0f)
        return uint8_t(level);
    if (water > kAmbienceWater)
        return uint8_t(std::trunc((water - 45.0f) * 0.04f * level));
    return uint8_t(std::trunc((45.0f - water) * 0.04f * level));
}

void CMusicManager::ServiceAmbience()
{
    // Announcements belong to the radio, so one still queued is dropped here.
    nextAnnouncement = kNoMusicTrack;
    announcementPlaying = 0;
    if (IsStation(currentTrack)) {
        if (gSampleManager.IsTrackPlaying(kStream)) {
            RememberPosition(currentTrack);
            gSampleManager.StopTrack(kStream);
            currentTrack = kNoMusicTrack;
            return;  // a frame of silence between the radio and the street
        }
        currentTrack = kCityAmbienceTrack;
    }
    const CPlayerState& player = gPlayers[FocusPlayerIndex];
    // Once the stream has ended, no new ambience is started while the player is wasted or busted.
    if ((player.gameState == PLAYERSTATE_WASTED || player.gameState == PLAYERSTATE_BUSTED) &&
        !gSampleManager.IsTrackPlaying(kStream)) {
        currentTrack = kNoMusicTrack;
        return;
    }
    previousTrack = currentTrack;
    const float water = TheCamera.distanceToWater;
    currentTrack = water > kAmbienceWater ? kCityAmbienceTrack : kWaterAmbienceTrack;
    if (currentTrack == previousTrack) {
        // One step a frame, so a new ambience takes 60 frames to reach its full level.
        ambienceLevel = std::min(ambienceLevel + 1.0f, kAmbienceMaxLevel);
        gSampleManager.SetTrackVolumePan(AmbienceVolume(water), 63, 1, kStream);
        // Set when a start was accepted, and cleared once the stream is seen playing. Until then
        // no second start is made.
        if (ambienceStarted) {
            if (gSampleManager.IsTrackPlaying(kStream))
                ambienceStarted = 0;
        } else if (playNow && !gSampleManager.IsTrackPlaying(kStream)) {
            if (gSampleManager.PlayTrack(currentTrack, 0, kStream))
                ambienceStarted = 1;
        }
        return;
    }
    if (IsRealTrack(previousTrack)) {
        RememberPosition(previousTrack);
        gSampleManager.StopTrack(kStream);
    }
    gSampleManager.SetTrackVolumePan(0, 63, 1, kStream);
    // The new ambience fades in from silence.
    ambienceLevel = 0.0f;
    if (gSampleManager.PlayTrack(currentTrack, GetTrackPosition(currentTrack), kStream))
        ambienceStarted = 1;
    else
        currentTrack = kNoMusicTrack;
}

// ---- the station's name -----------------------------------------------------------------------

void CMusicManager::DrawStationName()
{
    if (!initialised || CTimer::userPause || TheCamera.letterboxOn || !IsPlayerInVehicle() || IsReplayPlayingBack())
        return;
    const bool userMP3s = UserMP3s();
    uint8_t from = currentTrack;
    if (IsAmbience(from))
        from = kRadioOff;
    // Counts in the presses still waiting, so the name follows the button at once while the old
    // station still plays.
    const uint8_t station = StationAfterSteps(from, stationSteps, userMP3s);
    if (station > 9 || (station == kUserMP3Station && !userMP3s))
        return;  // the police radio and off show nothing
    const char16_t* text = CTextTable::Get(kStationNameKeys[station]);
    // A new name, or getting into a vehicle, starts the display time again. Otherwise the timer
    // runs down and the name disappears.
    if (text != lastStationName || (inVehicle && !wasInVehicle)) {
        lastStationName = text;
        stationNameTimer = kStationNameFrames;
    }
    if (stationNameTimer == 0)
        return;
    --stationNameTimer;

    const float width = float(GetScreenWidth());
    // The layout is made for a screen of 640 by 448 and scaled to the real one. At 1280 by 896
    // both factors are 2, and the text is drawn at 640, 44.
    const float sx = width / 640.0f;
    const float sy = float(GetScreenHeight()) / 448.0f;
    CFont::SetFontStyle(2);
    CFont::SetProportionalOn();
    CFont::SetJustifyOff();
    CFont::SetRightJustifyOff();
    CFont::SetCentreOn();
    CFont::SetCentreLineWidth(640.0f * sx);
    CFont::SetTextScale(0.8f * sx, 1.35f * sy);
    CFont::SetBackgroundOff();
    CFont::SetTextColour(CRGBA(0, 0, 0, 255));
    // The black copy is drawn first, two pixels right and down, so that it lies under the coloured
    // text as a shadow.
    CFont::DrawText(width / 2.0f + 2.0f, 22.0f * sy + 2.0f, text);
    // A darker colour shows that the station change is still pending.
    CFont::SetTextColour(stationSteps ? CRGBA(102, 133, 143, 255) : CRGBA(147, 196, 211, 255));
    CFont::DrawText(width / 2.0f, 22.0f * sy, text);
    CFont::FlushBatches();
}
