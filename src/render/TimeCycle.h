// CTimeCycle: the time-of-day and weather table of "DATA\TIMECYC.DAT" and its values for the
// present moment.
//
// The table holds one entry of 40 values for each of the 24 hours and each of the 4 weathers:
// light colours, sky colours, the sun, light and shadow strengths, far clip and fog, cloud
// colours and the full-screen blur colour. Once a game frame Update blends the four entries
// around the clock's time and the weather's blend into the current values below, which the
// scene lights, the frame's clear, the sky, shadows, coronas and the camera's blur read. The
// same update turns the sun's ring of directions and counts the cover counter that holds the far
// clip open while the camera stands under cover.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// One entry of the table as the file gives it (columns 1..40, in file order).
struct CTimeCycleEntry
{
    int32_t ambientRed, ambientGreen, ambientBlue;              // 1-3
    int32_t directionalRed, directionalGreen, directionalBlue;  // 4-6
    int32_t skyTopRed, skyTopGreen, skyTopBlue;                 // 7-9
    int32_t skyBottomRed, skyBottomGreen, skyBottomBlue;        // 10-12
    int32_t sunCoreRed, sunCoreGreen, sunCoreBlue;              // 13-15
    int32_t sunCoronaRed, sunCoronaGreen, sunCoronaBlue;        // 16-18
    float sunSize;                                              // 19
    float lightCoronaSize;                                      // 20 traffic-light coronas
    float lightBrightness;                                      // 21 entity, vehicle and traffic lights
    int16_t shadowStrength;                                     // 22 vehicle and ped shadows
    int16_t entityShadowStrength;                               // 23
    int16_t extraStrength;                                      // 24 blended, read by nothing
    float farClip;                                              // 25
    float fogStart;                                             // 26
    float trafficLightGlow;                                     // 27
    int32_t lowCloudsRed, lowCloudsGreen, lowCloudsBlue;        // 28-30
    int32_t cloudTopRed, cloudTopGreen, cloudTopBlue;           // 31-33
    int32_t cloudBottomRed, cloudBottomGreen, cloudBottomBlue;  // 34-36
    float blurRed, blurGreen, blurBlue, blurAlpha;              // 37-40
};

class CTimeCycle
{
public:
    static constexpr int kHours = 24;
    static constexpr int kWeathers = 4;
    static constexpr int kEntries = kHours * kWeathers;  // index hour * 4 + weather
    static constexpr int kValuesPerLine = 40;
    static constexpr int32_t kFileBufferSize = 55000;  // the whole file is read into this
    static constexpr int kSunRingSize = 16;
    static constexpr int32_t kMaxCover = 64;

    // ---- current values (after Update) ------------------------------------------------------
    static float ambientRed;  // 0..1
    static float ambientGreen;
    static float ambientBlue;
    static float directionalRed;  // 0..1
    static float directionalGreen;
    static float directionalBlue;
    static int32_t skyTopRed;  // 0..255
    static int32_t skyTopGreen;
    static int32_t skyTopBlue;
    static int32_t skyBottomRed;
    static int32_t skyBottomGreen;
    static int32_t skyBottomBlue;
    static int32_t sunCoreRed;
    static int32_t sunCoreGreen;
    static int32_t sunCoreBlue;
    static int32_t sunCoronaRed;
    static int32_t sunCoronaGreen;
    static int32_t sunCoronaBlue;
    static float sunSize;
    static float lightCoronaSize;
    static float lightBrightness;
    static int16_t shadowStrength;
    static int16_t entityShadowStrength;
    static int16_t extraStrength;
    static float farClip;   // held at least at coverCounter x 10.15625 while under cover
    static float fogStart;  // distance at which the fog begins
    static float trafficLightGlow;
    static int32_t lowCloudsRed;
    static int32_t lowCloudsGreen;
    static int32_t lowCloudsBlue;
    static int32_t cloudTopRed;
    static int32_t cloudTopGreen;
    static int32_t cloudTopBlue;
    static int32_t cloudBottomRed;
    static int32_t cloudBottomGreen;
    static int32_t cloudBottomBlue;
    static float blurRed;
    static float blurGreen;
    static float blurBlue;
    static float blurAlpha;
    // The fog colour: (2 x sky bottom + sky top) / 3 per channel, 0..255.
    static int32_t fogRed;
    static int32_t fogGreen;
    static int32_t fogBlue;

    // ---- the sun ------------------------------------------------------------------------------
    // A ring of the sun's last 16 directions (unit vectors toward the sun) and beside each the
    // shadow axes the shadows project with (CShadows::CalcShadowAxes); sunIndex is the newest.
    static CVector sunDirections[kSunRingSize];
    static float sunShadowFrontX[kSunRingSize];
    static float sunShadowFrontY[kSunRingSize];
    static float sunShadowSideX[kSunRingSize];
    static float sunShadowSideY[kSunRingSize];
    static float sunShadowOffsetX[kSunRingSize];
    static float sunShadowOffsetY[kSunRingSize];
    static int32_t sunIndex;  // 0..15
    // Climbs by one a frame (to 64) while the camera looks steeply down or stands under cover,
    // falls by one otherwise (to 0).
    static int32_t coverCounter;

    // ---- lifetime -----------------------------------------------------------------------------
    // Reads the table from "TIMECYC.DAT" in "DATA" and sets the cover counter to 0; core set-up
    // and re-initialise. Entries the file does not give (missing file, too few lines, a line of
    // too few values) are 0, and each shortfall is traced.
    static void Initialise();
    // Back to before the first Initialise: no table, every current value and the sun ring 0, no
    // cover; the core shutdown.
    static void Shutdown();
    // Blends the current values from the table for the clock's time and the weather, sets the
    // camera's blur colour, turns the sun and counts the cover; per game frame, after the clock
    // and the weather.
    static void Update();

    static const CVector& GetSunDirection() { return sunDirections[sunIndex]; }

private:
    static CTimeCycleEntry sEntries[kEntries];
};
