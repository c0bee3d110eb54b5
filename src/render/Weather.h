// CWeather: the weather, chosen hour by hour from a fixed cycle of 64 (or forced by a script or a
// cheat) and blended from the hour's old weather to its new one through the hour; the amounts the
// rest of the game reads (rain, wet roads, wind, cloud coverage, fog, the rainbow) and lightning
// with thunder in storms. Every frame it also throws the rain drops on the screen and the splashes
// on the ground ahead of the camera, and in the scene pass it draws the rain streaks near the
// camera.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// WeatherType: the four weathers of the time cycle's columns, and none (no forced weather).
enum : int16_t
{
    WEATHER_NONE = -1,
    WEATHER_SUNNY = 0,
    WEATHER_CLOUDY = 1,
    WEATHER_RAINY = 2,
    WEATHER_FOGGY = 3,
};

// One streak of rain falling near the camera.
struct CRainStreak
{
    CVector position;    // where it started
    CVector direction;   // units per second along each axis
    uint32_t startTime;  // game time in ms; 0 while the record is free
};

class CWeather
{
public:
    static constexpr int kWeatherTypes = 4;
    static constexpr int kCycleLength = 64;
    static constexpr int kRainStreaks = 35;
    static constexpr int kThunderEvent = 164;    // the rain entity's sound event
    static constexpr int kScreenRainDrops = 67;  // particle type of the drops on the screen
    static constexpr int kSplashParticle = 31;   // the two particle types of the ground splashes
    static constexpr int kSmallSplashParticle = 29;

    // ---- the weathers of the hour -----------------------------------------------------------
    static int16_t oldWeatherType;  // the two weathers blended this hour (WeatherType)
    static int16_t newWeatherType;
    static int16_t forcedWeatherType;  // WEATHER_NONE, or the weather every hour change takes
    static int32_t cycleIndex;         // 0..63, the cycle's entry of the new weather
    static float interpolation;        // 0..1: the new weather's weight, clock minutes / 60

    // ---- what the blend gives ---------------------------------------------------------------
    static float rain;           // 0..1, moving toward its target
    static float wetRoads;       // the rainy weather's weight
    static float wind;           // 0..1
    static float cloudCoverage;  // the weight of every weather but sunny
    static float fogAmount;      // the foggy weather's weight
    static float rainbow;        // 0..1

    // ---- lightning and thunder ----------------------------------------------------------------
    static uint8_t lightningFlash;        // the flash is on this frame
    static uint8_t lightningBurst;        // a burst of flashes is under way
    static uint32_t lightningStartFrame;  // the timer's frame counter when the burst began
    static uint32_t lightningLastChange;  // game time (ms) of the last flash change
    static int32_t lightningStrength;     // 0..20: frames of the last burst
    static uint32_t thunderTime;          // game time (ms) at which thunder sounds; 0 for none
    static int32_t rainAudioEntity;       // the audio entity of the rain and thunder, -5 for none

    // ---- the stored weather (around scripted scenes) --------------------------------------------
    static float storedInterpolation;
    static int16_t storedOldWeatherType;
    static int16_t storedNewWeatherType;
    static float storedRain;
    static uint8_t stateStored;

    static uint8_t coverOverride;  // set by a script: the time cycle's cover counter ignores cover
    static uint8_t forcedRain;     // set by a script; nothing reads it yet

    // ---- rain near the camera ---------------------------------------------------------------------
    static CRainStreak rainStreaks[kRainStreaks];
    // The slant of the drops on the screen, swept to and fro: degrees, the frames left before it
    // moves on, and the way it goes. Kept across frames and levels.
    static int32_t windSweepAngle;
    static int32_t windSweepCountdown;
    static bool windSweepRising;

    // ---- lifetime -----------------------------------------------------------------------------
    // A new game's weather: sunny after cloudy, nothing forced, the cycle at its start, no rain,
    // no lightning or thunder pending, no streaks, nothing stored (the wind's sweep of the drops
    // goes on); creates the rain's audio entity. Level load and re-initialise.
    static void Init();
    // Puts the weather back as Init leaves it, without a new audio entity (the game's shutdown
    // removes the rain's with the other entities): nothing of the last game's sky, rain or
    // lightning outlives it.
    static void Shutdown();
    // Per game frame: the hour change, the second pad's weather button, lightning, thunder, the
    // amounts and the wind, then the rain and wind on screen (UpdateRainAndWind).
    static void Update();

    // ---- scripts and cheats -------------------------------------------------------------------
    // The weather the next hour change takes (WEATHER_SUNNY..WEATHER_FOGGY; any other type is
    // reported and refused).
    static void ForceWeather(int16_t type);
    // Old and new weather become the type at once, and stay it (types as for ForceWeather).
    static void ForceWeatherNow(int16_t type);
    // The cycle takes over again from where its index stands.
    static void ReleaseWeather();
    // Keeps the interpolation, the two weathers and the rain, and brings them back.
    static void StoreState();
    static void RestoreState();

    // ---- rain ---------------------------------------------------------------------------------
    // The drops on the screen (particles of type 67) and the splashes ahead of the camera; nothing
    // under cover or in light rain, and in a roofed vehicle looking aside the drops go.
    static void UpdateRainAndWind();
    // Draws the rain streaks falling near the camera; the scene pass's last step.
    static void RenderNearItems();
    // Adds one streak to the shared 3D buffer: five vertices around `point` across the camera's
    // right and up axes, the middle one lit by `intensity` (0..255), the texture stretched less at a
    // `distance` beyond 8 from the camera.
    static void BuildRainStreak(const CVector& point, int32_t intensity, float distance);
};
