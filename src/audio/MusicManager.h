// CMusicManager: the music stream (stream 0) of the sample manager: the front-end music, the car
// radio with its stations, the announcements that break into the radio, the city and water
// ambience heard on foot and the cutscene tracks. It remembers where every streamed track was
// left, so that a station seems to have played on while the player was away. Run once a frame by
// the audio service; it draws the station's name in the 2D pass. Reached through CGameAudio.
// Main thread only.
//
// Track ids are those of the streamed-file table: 0..8 the stations, 9 the user's music, 10 the
// police radio, 11 the city and 12 the water ambience, 93 the mission-complete jingle, 94 the end
// track; 197 none. A station is a track id 0..10, or 11 for the radio switched off. Times are the
// timer's real time (CTimer::timeInMillisecondsPauseMode), which runs on while the game is paused.
#pragma once

#include <cstdint>

class CVehicle;

constexpr uint8_t kNoMusicTrack = 197;
constexpr uint8_t kRadioOff = 11;
constexpr uint8_t kPoliceRadioStation = 10;
constexpr uint8_t kCityAmbienceTrack = 11;
constexpr uint8_t kWaterAmbienceTrack = 12;
constexpr uint8_t kMissionCompleteTrack = 93;
constexpr uint8_t kEndTrack = 94;
constexpr int32_t kMusicTrackCount = 196;

// Where a track was left: its length, the position it stood at and the real time it was stored.
struct MusicTrackMemory
{
    int32_t length = 0;    // ms
    int32_t position = 0;  // ms
    uint32_t time = 0;     // real ms
};

class CMusicManager
{
public:
    static constexpr uint32_t kTickMs = 2000;            // the stopped-track restart tick
    static constexpr uint32_t kMaxCatchUpMs = 90000;     // a track away runs on at most this far
    static constexpr int32_t kStationChangeDelay = 30;   // frames after the last radio button press
    static constexpr int32_t kUserMP3Key = 1009;         // the key that jumps to the user's music
    static constexpr uint8_t kStationNameFrames = 60;

    // ---- the record, in order -----------------------------------------------------------------
    static uint8_t initialised;
    static uint8_t disabled;              // when set nothing is serviced
    static uint8_t mode;                  // 0 front end, 1 game, 2 cutscene, 4 stopped
    static uint8_t currentTrack;          // kNoMusicTrack for none
    static uint8_t previousTrack;
    static uint8_t frontEndStarted;       // the front-end track has been started
    static uint8_t frontEndLoop;          // the front-end track restarts when it ends
    static uint8_t stationChangeDue;      // the pending station steps are applied this frame
    static uint8_t nextAnnouncement;      // queued announcement, kNoMusicTrack for none
    static uint8_t wasInVehicle;          // the player's radio situation last frame
    static uint8_t inVehicle;             // and now
    static uint8_t announcementPlaying;
    static MusicTrackMemory trackMemory[kMusicTrackCount];
    static uint8_t clockRestartPending;
    static uint32_t restartTime;          // the last tick the next frame takes
    static uint32_t lastTick;             // real ms of the last 2-second tick
    static uint32_t now;                  // real ms of this frame
    static uint8_t playNow;               // a tick happened this frame
    static uint8_t forceTick;             // the next frame is a tick
    static uint8_t ambienceStarted;
    static uint8_t forced;                // a station chosen by the script for the next entry
    static uint8_t forcedStation;
    static int32_t forcedPosition;        // -1 keeps the track's memory
    static uint8_t rememberedStation;     // used outside a vehicle and in police vehicles; 197 none

    // ---- the shared counters ------------------------------------------------------------------
    static uint32_t stationSteps;         // radio button presses not yet applied
    static int32_t changeDelay;           // frames until they are
    static int8_t radioFade;              // -1 none, else frames into the fade-in
    static float ambienceLevel;
    static uint8_t announcementRetry;     // cycles 0..30: an announcement is tried every 31st frame
    static uint8_t frontEndLoopStarted;
    static uint8_t stationNameTimer;      // frames the station's name stays up
    static const char16_t* lastStationName;

    // ---- lifetime -----------------------------------------------------------------------------
    // Once: every track's length, a start position seeded from the local date and time, and the
    // time now; no forced or remembered station, no steps.
    static void Initialise();
    // Stops the stream when it plays; not initialised.
    static void Terminate();
    static void RunFrame();
    // The next frame takes `ms` as its last tick.
    static void RestartClockAt(uint32_t ms);
    // No forced station, no announcement, nothing due, no steps.
    static void ForgetTracks();
    // 0, 1, 2 or 3 (front end, game, cutscene, stopped, kept as 0, 1, 2, 4); others are ignored.
    static void SetMode(uint8_t newMode);

    // ---- tracks -------------------------------------------------------------------------------
    static void PlayAnnouncement(uint8_t track);
    static void PlayFrontEndTrack(uint8_t track, bool loop);
    static void StopFrontEndTrack();
    static void PreloadCutsceneTrack(uint8_t track);
    static void PlayPreloadedCutsceneTrack();
    static void StopCutsceneTrack();
    // The remembered position plus the real time since (at most 90 s), within the track's length
    // (0 for a track of length 0).
    static uint32_t GetTrackPosition(uint8_t track);

    // ---- the radio ----------------------------------------------------------------------------
    // 0 when not initialised.
    static uint8_t GetVehicleRadioStation();
    static void SetVehicleRadioStation(uint8_t station);
    // Stations 0..10 only; position -1 keeps the track's memory.
    static void ForceRadioStation(uint8_t station, int32_t position);
    static bool IsPlayerInVehicle();
    static bool HasPoliceRadio(const CVehicle* vehicle);
    static uint8_t GetVehicleStation();
    // Applies the pending steps to the vehicle's radio station byte.
    static uint8_t StepVehicleStation();
    // Where `steps` presses lead from `station` on the ring (0..9 and off with the user's music,
    // 0..8 and off without); changes nothing.
    static uint8_t StationAfterSteps(uint8_t station, uint32_t steps, bool userMP3s);

    // Draws the player's radio station name; 2D pass.
    static void DrawStationName();

private:
    static void ServiceFrontEnd();
    static void ServiceGame();
    static void ServiceAmbience();
    static void SetRadioVolume();
    static bool PlayRadioTrack();
    static bool TryAnnouncement();
    // Stores the track's position from the stream and the time now (real tracks only).
    static void RememberPosition(uint8_t track);
    static uint8_t AmbienceVolume(float waterDistance);
    static bool IsMissionAudioPlaying();
    static bool IsReplayPlayingBack();
};
