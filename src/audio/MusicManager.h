// CMusicManager: the music stream of the sample manager: front-end music, the car radio, the
// announcements, the on-foot ambience and the cutscene tracks. Reached through CGameAudio.
//
// So far no station or track is ever started: the manager keeps its mode and answers as a radio
// that is off.
#pragma once

#include <cstdint>

constexpr uint8_t kNoMusicTrack = 197;
constexpr uint8_t kRadioOff = 11;

class CMusicManager
{
public:
    static uint8_t initialised;
    static uint8_t mode;          // 0 front end, 1 game, 2 cutscene, 4 stopped
    static uint8_t currentTrack;  // kNoMusicTrack for none
    static uint8_t clockRestartPending;
    static uint32_t restartTime;  // the last tick the next frame takes

    // ---- lifetime -----------------------------------------------------------------------------
    static void Initialise();
    static void Terminate();
    static void RunFrame();
    static void RestartClockAt(uint32_t ms);
    // No forced station, no announcement, no station change due.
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

    // ---- the radio ----------------------------------------------------------------------------
    // 0 when not initialised; kRadioOff while nothing plays.
    static uint8_t GetVehicleRadioStation();
    static void SetVehicleRadioStation(uint8_t station);
    static void ForceRadioStation(uint8_t station, int32_t position);

    // Draws the player's radio station name; 2D pass.
    static void DrawStationName();
};
