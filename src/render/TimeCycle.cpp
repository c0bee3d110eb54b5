/*
 * Blends a text table of light, sky, sun, shadow, fog and cloud settings into one set of current
 * values for the present minute. Initialise walks the loaded text with LineCursor and hands the
 * data lines to ScanLine, which fills the entries of sEntries. Update picks four entries by the
 * clock and the two weather types, blends them, then derives the fog colour from the blended sky
 * and the sun's direction from the clock. Without Initialise the blended values come out as 0. The
 * cover counter and the sun ring carry over from one Update to the next.
 */
#include "render/TimeCycle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"
#include "render/Shadows.h"
#include "render/Weather.h"
#include "script/CutsceneDirector.h"
#include "world/CullZoneSet.h"

float CTimeCycle::ambientRed = 0.0f;
float CTimeCycle::ambientGreen = 0.0f;
float CTimeCycle::ambientBlue = 0.0f;
float CTimeCycle::directionalRed = 0.0f;
float CTimeCycle::directionalGreen = 0.0f;
float CTimeCycle::directionalBlue = 0.0f;
int32_t CTimeCycle::skyTopRed = 0;
int32_t CTimeCycle::skyTopGreen = 0;
int32_t CTimeCycle::skyTopBlue = 0;
int32_t CTimeCycle::skyBottomRed = 0;
int32_t CTimeCycle::skyBottomGreen = 0;
int32_t CTimeCycle::skyBottomBlue = 0;
int32_t CTimeCycle::sunCoreRed = 0;
int32_t CTimeCycle::sunCoreGreen = 0;
int32_t CTimeCycle::sunCoreBlue = 0;
int32_t CTimeCycle::sunCoronaRed = 0;
int32_t CTimeCycle::sunCoronaGreen = 0;
int32_t CTimeCycle::sunCoronaBlue = 0;
float CTimeCycle::sunSize = 0.0f;
float CTimeCycle::lightCoronaSize = 0.0f;
float CTimeCycle::lightBrightness = 0.0f;
int16_t CTimeCycle::shadowStrength = 0;
int16_t CTimeCycle::entityShadowStrength = 0;
int16_t CTimeCycle::extraStrength = 0;
float CTimeCycle::farClip = 0.0f;
float CTimeCycle::fogStart = 0.0f;
float CTimeCycle::trafficLightGlow = 0.0f;
int32_t CTimeCycle::lowCloudsRed = 0;
int32_t CTimeCycle::lowCloudsGreen = 0;
int32_t CTimeCycle::lowCloudsBlue = 0;
int32_t CTimeCycle::cloudTopRed = 0;
int32_t CTimeCycle::cloudTopGreen = 0;
int32_t CTimeCycle::cloudTopBlue = 0;
int32_t CTimeCycle::cloudBottomRed = 0;
int32_t CTimeCycle::cloudBottomGreen = 0;
int32_t CTimeCycle::cloudBottomBlue = 0;
float CTimeCycle::blurRed = 0.0f;
float CTimeCycle::blurGreen = 0.0f;
float CTimeCycle::blurBlue = 0.0f;
float CTimeCycle::blurAlpha = 0.0f;
int32_t CTimeCycle::fogRed = 0;
int32_t CTimeCycle::fogGreen = 0;
int32_t CTimeCycle::fogBlue = 0;
CVector CTimeCycle::sunDirections[kSunRingSize];
float CTimeCycle::sunShadowFrontX[kSunRingSize] = {};
float CTimeCycle::sunShadowFrontY[kSunRingSize] = {};
float CTimeCycle::sunShadowSideX[kSunRingSize] = {};
float CTimeCycle::sunShadowSideY[kSunRingSize] = {};
float CTimeCycle::sunShadowOffsetX[kSunRingSize] = {};
float CTimeCycle::sunShadowOffsetY[kSunRingSize] = {};
// Update advances this before it writes, so after a start or a Shutdown the first direction lands
// in slot 1; slot 0 gets its first one on the sixteenth update.
int32_t CTimeCycle::sunIndex = 0;
int32_t CTimeCycle::coverCounter = 0;
// The four weathers of one hour sit side by side, so hour 10 with weather 1 is entry 10 * 4 + 1 =
// 41.
CTimeCycleEntry CTimeCycle::sEntries[kEntries] = {};

namespace {

constexpr const char* kFileName = "TIMECYC.DAT";
constexpr int kLineBufferSize = 1024;               // a longer line is cut
constexpr float kPerMinute = 0.016666668f;          // 1 / 60
// Six in the morning is minute 360, and 360 * 0.0043633231 is about 1.5708, a quarter turn.
constexpr float kRadiansPerMinute = 0.0043633231f;  // a whole turn in 1440 minutes
// Far clip distance granted per step of the cover counter; at the full 64 steps the floor is 64 *
// 10.15625 = 650.
constexpr float kCoverFarClipPerStep = 10.15625f;

// The columns of a line in file order: the colours are 0..255 (the blur's too, which the camera
// takes as whole numbers), so the fog's sum of them cannot overflow; the shadow strengths are
// levels of 0..255 as well, the unused strength a 16-bit value, every other float finite.
enum class Column : uint8_t
{
    Colour,
    Strength,
    Short,
    Float,
    ColourFloat,
};
struct ColumnOf
{
    const char* name;
    Column kind;
};
// ScanLine walks this list in order and stores each value in the next free target of its kind. The
// order here must therefore agree with the file and with the target lists in ScanLine; a moved or
// added row shifts the later values of that kind into the wrong fields.
constexpr ColumnOf kColumns[CTimeCycle::kValuesPerLine] = {
    {"ambient red", Column::Colour},        {"ambient green", Column::Colour},
    {"ambient blue", Column::Colour},       {"directional red", Column::Colour},
    {"directional green", Column::Colour},  {"directional blue", Column::Colour},
    {"sky top red", Column::Colour},        {"sky top green", Column::Colour},
    {"sky top blue", Column::Colour},       {"sky bottom red", Column::Colour},
    {"sky bottom green", Column::Colour},   {"sky bottom blue", Column::Colour},
    {"sun core red", Column::Colour},       {"sun core green", Column::Colour},
    {"sun core blue", Column::Colour},      {"sun corona red", Column::Colour},
    {"sun corona green", Column::Colour},   {"sun corona blue", Column::Colour},
    {"sun size", Column::Float},            {"light corona size", Column::Float},
    {"light brightness", Column::Float},    {"shadow strength", Column::Strength},
    {"entity shadow strength", Column::Strength}, {"extra strength", Column::Short},
    {"far clip", Column::Float},            {"fog start", Column::Float},
    {"traffic light glow", Column::Float},  {"low cloud red", Column::Colour},
    {"low cloud green", Column::Colour},    {"low cloud blue", Column::Colour},
    {"cloud top red", Column::Colour},      {"cloud top green", Column::Colour},
    {"cloud top blue", Column::Colour},     {"cloud bottom red", Column::Colour},
    {"cloud bottom green", Column::Colour}, {"cloud bottom blue", Column::Colour},
    {"blur red", Column::ColourFloat},      {"blur green", Column::ColourFloat},
    {"blur blue", Column::ColourFloat},     {"blur alpha", Column::ColourFloat},
};

// Scans one data line (line `lineNumber` of the file) into an entry, as the line format
// "%d x 18, %f x 3, %d x 3, %f x 3, %d x 9, %f x 4" reads it: the count of values read (the
// rest stay 0). A value out of its column's range is refused (traced) and stays 0.
int ScanLine(const char* line, int32_t lineNumber, CTimeCycleEntry& e)
{
    // The entry is cleared first because the loop below may stop early, and the columns it does
    // not reach have to read as 0.
    e = CTimeCycleEntry();
    // Whole-number targets in file order, 27 of them. The low cloud colours follow the sun corona
    // directly although nine other columns lie between them in the file, because the counters
    // below run per kind and not per column.
    int32_t* colours[] = {&e.ambientRed,     &e.ambientGreen,     &e.ambientBlue,   &e.directionalRed,
                          &e.directionalGreen, &e.directionalBlue, &e.skyTopRed,     &e.skyTopGreen,
                          &e.skyTopBlue,     &e.skyBottomRed,     &e.skyBottomGreen, &e.skyBottomBlue,
                          &e.sunCoreRed,     &e.sunCoreGreen,     &e.sunCoreBlue,   &e.sunCoronaRed,
                          &e.sunCoronaGreen, &e.sunCoronaBlue,    &e.lowCloudsRed,  &e.lowCloudsGreen,
                          &e.lowCloudsBlue,  &e.cloudTopRed,      &e.cloudTopGreen, &e.cloudTopBlue,
                          &e.cloudBottomRed, &e.cloudBottomGreen, &e.cloudBottomBlue};
    // Float and ColourFloat columns share this list and its counter; they differ in the range
    // check alone.
    float* floats[] = {&e.sunSize,  &e.lightCoronaSize, &e.lightBrightness, &e.farClip, &e.fogStart,
                       &e.trafficLightGlow, &e.blurRed, &e.blurGreen, &e.blurBlue, &e.blurAlpha};
    int16_t* shorts[] = {&e.shadowStrength, &e.entityShadowStrength, &e.extraStrength};
    int nextColour = 0, nextFloat = 0, nextShort = 0;

    CTextFields fields(line, kFileName);
    fields.SetLine(lineNumber);
    for (const ColumnOf& column : kColumns) {
        TextField read = TextField::Missing;
        switch (column.kind) {
        case Column::Colour:
            // The counter moves on whether or not the value is accepted, so a refused value uses
            // up its own target and the next column still meets the right field.
            read = fields.Int(*colours[nextColour++], 0, 255, column.name);
            break;
        case Column::Strength: {
            // Starts at 0 so that a refused value stores 0. The range of 0..255 makes the
            // narrowing to 16 bits below lossless.
            int32_t strength = 0;
            read = fields.Int(strength, 0, 255, column.name);
            *shorts[nextShort++] = static_cast<int16_t>(strength);
            break;
        }
        case Column::Short:
            read = fields.Int(*shorts[nextShort++], column.name);
            break;
        case Column::Float:
            read = fields.Float(*floats[nextFloat++], column.name);
            break;
        case Column::ColourFloat:
            read = fields.Float(*floats[nextFloat++], 0.0f, 255.0f, column.name);
            break;
        }
        // Stands outside the switch, so the break ends the column loop: once the text has run out
        // there is nothing for later columns. A value that is refused but present does not stop
        // the scan.
        if (read == TextField::Missing)
            break;
    }
    return fields.Count();
}

// Reads lines out of the loaded text, never past its end.
class LineCursor
{
public:
    // Keeps pointers into the caller's text and copies nothing, so the buffer must outlive the
    // cursor. The length marks the end; the text needs no closing zero.
    LineCursor(const char* text, size_t length) : mAt(text), mEnd(text + length) {}

    // The next line that is not a comment (one whose first character is '/'), copied up to its
    // line feed; false when the text has no line left.
    bool NextDataLine(char (&line)[kLineBufferSize])
    {
        while (mAt < mEnd) {
            const char* lineEnd = static_cast<const char*>(std::memchr(mAt, '\n', size_t(mEnd - mAt)));
            // The last line may lack a line feed; it then runs to the end of the text.
            if (!lineEnd)
                lineEnd = mEnd;
            const char* start = mAt;
            // The position moves past the line before the comment test below, otherwise the
            // continue there would meet the same line again without end.
            mAt = lineEnd < mEnd ? lineEnd + 1 : mEnd;
            // Comment lines are counted too, which keeps the number equal to the line's place in
            // the file.
            ++mLine;
            // An empty line begins with its line feed and not with '/', so it is handed out as an
            // empty data line and uses up one hour's place in the table.
            if (*start == '/')
                continue;
            // Leaves one byte for the closing zero: at most 1023 characters are copied, and the
            // rest of a longer line is skipped, not returned as a further line.
            const size_t length = std::min(size_t(lineEnd - start), size_t(kLineBufferSize - 1));
            std::memcpy(line, start, length);
            line[length] = '\0';
            return true;
        }
        return false;
    }

    // The number of the line read last, counted from 1.
    int32_t Line() const { return mLine; }

private:
    const char* mAt;
    const char* mEnd;
    int32_t mLine = 0;
};

// a + (b - a) * t: equal ends give that value exactly at every weight.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

}  // namespace

void CTimeCycle::Initialise()
{
    TraceMessage("Intialising CTimeCycle...");
    // Clearing first means that a second Initialise with a shorter or missing file keeps nothing
    // of the earlier table.
    std::fill(std::begin(sEntries), std::end(sEntries), CTimeCycleEntry());

    std::vector<char> buffer(kFileBufferSize);
    CFileAccess::SetDir("DATA");
    const int32_t length = CFileAccess::LoadFile(kFileName, buffer.data(), kFileBufferSize, "r");
    CFileAccess::SetDir("");

    if (length < 0) {
        TraceMessage("Failed to load %s; the time cycle's values are 0", kFileName);
    } else {
        LineCursor cursor(buffer.data(), size_t(length));
        char line[kLineBufferSize];
        bool ended = false;
        // The file runs through the 24 hours of one weather before the next weather begins, while
        // the table groups by hour. The 26th data line is therefore weather 1, hour 1 and goes to
        // entry 1 * 4 + 1 = 5.
        for (int weather = 0; weather < kWeathers && !ended; ++weather) {
            for (int hour = 0; hour < kHours; ++hour) {
                if (!cursor.NextDataLine(line)) {
                    TraceMessage("%s ends before hour %d of weather %d; the rest of the table is 0", kFileName, hour,
                                 weather);
                    // The break leaves just the hour loop; this flag ends the weather loop as
                    // well, so the shortfall is traced once.
                    ended = true;
                    break;
                }
                const int read = ScanLine(line, cursor.Line(), sEntries[hour * kWeathers + weather]);
                if (read < kValuesPerLine)
                    TraceMessage("%s: the line of hour %d of weather %d holds %d of its %d values; the rest are 0",
                                 kFileName, hour, weather, read, kValuesPerLine);
            }
        }
    }
    coverCounter = 0;
    TraceMessage("CTimeCycle ready");
}

// The lists below are written out by hand, so a new current value has to be added to the one of
// its type or it survives a shutdown.
void CTimeCycle::Shutdown()
{
    std::fill(std::begin(sEntries), std::end(sEntries), CTimeCycleEntry());
    for (float* value : {&ambientRed, &ambientGreen, &ambientBlue, &directionalRed, &directionalGreen,
                         &directionalBlue, &sunSize, &lightCoronaSize, &lightBrightness, &farClip, &fogStart,
                         &trafficLightGlow, &blurRed, &blurGreen, &blurBlue, &blurAlpha})
        *value = 0.0f;
    for (int32_t* value :
         {&skyTopRed, &skyTopGreen, &skyTopBlue, &skyBottomRed, &skyBottomGreen, &skyBottomBlue, &sunCoreRed,
          &sunCoreGreen, &sunCoreBlue, &sunCoronaRed, &sunCoronaGreen, &sunCoronaBlue, &lowCloudsRed, &lowCloudsGreen,
          &lowCloudsBlue, &cloudTopRed, &cloudTopGreen, &cloudTopBlue, &cloudBottomRed, &cloudBottomGreen,
          &cloudBottomBlue, &fogRed, &fogGreen, &fogBlue, &sunIndex, &coverCounter})
        *value = 0;
    shadowStrength = entityShadowStrength = extraStrength = 0;
    std::fill(std::begin(sunDirections), std::end(sunDirections), CVector());
    for (float* ring : {sunShadowFrontX, sunShadowFrontY, sunShadowSideX, sunShadowSideY, sunShadowOffsetX,
                        sunShadowOffsetY})
        std::fill(ring, ring + kSunRingSize, 0.0f);
}

void CTimeCycle::Update()
{
    // Share of the hour that has passed: 0 on the hour, 0.75 at a quarter to. At minute 59 it is
    // still below 1, and the next hour's entries then take over as the current ones.
    const float m = static_cast<float>(CClock::gameMinutes) * kPerMinute;
    const float w = CWeather::interpolation;
    // The remainder keeps an hour of 24 or more inside the table, and the next line wraps 23 to 0
    // so that the last hour blends into midnight's entries.
    const int hour = CClock::gameHours % kHours;
    const int nextHour = (hour + 1) % kHours;
    // An index outside 0..3 would reach another hour's entry or leave the table, so both types are
    // held to the four known weathers.
    const int oldType = std::clamp<int>(CWeather::oldWeatherType, 0, kWeathers - 1);
    const int newType = std::clamp<int>(CWeather::newWeatherType, 0, kWeathers - 1);
    // At 23:30 on the way from weather 0 to weather 2, these four are entries 92, 94, 0 and 2.
    const CTimeCycleEntry& a = sEntries[hour * kWeathers + oldType];
    const CTimeCycleEntry& b = sEntries[hour * kWeathers + newType];
    const CTimeCycleEntry& c = sEntries[nextHour * kWeathers + oldType];
    const CTimeCycleEntry& d = sEntries[nextHour * kWeathers + newType];

    // Across the weathers, then across the hours: the bilinear blend of the four entries.
    const auto blend = [&](auto CTimeCycleEntry::*field) {
        // A field holding 100 and 200 this hour and 120 and 220 the next gives, with both weights
        // at 0.5, first 150 and 170 and then 160. Taking a pointer to member lets the one lambda
        // serve the 32-bit, 16-bit and float fields.
        const float thisHour = Lerp(static_cast<float>(a.*field), static_cast<float>(b.*field), w);
        const float nextHourValue = Lerp(static_cast<float>(c.*field), static_cast<float>(d.*field), w);
        return Lerp(thisHour, nextHourValue, m);
    };
    // The conversion drops the fraction and does not round: 101.5 becomes 101.
    const auto blendInt = [&](auto CTimeCycleEntry::*field) { return static_cast<int32_t>(blend(field)); };
    const auto blendShort = [&](auto CTimeCycleEntry::*field) {
        return static_cast<int16_t>(static_cast<int32_t>(blend(field)));
    };

    // The table's light colours run to 255, while the current ones are fractions: 51 becomes 0.2.
    ambientRed = blend(&CTimeCycleEntry::ambientRed) / 255.0f;
    ambientGreen = blend(&CTimeCycleEntry::ambientGreen) / 255.0f;
    ambientBlue = blend(&CTimeCycleEntry::ambientBlue) / 255.0f;
    directionalRed = blend(&CTimeCycleEntry::directionalRed) / 255.0f;
    directionalGreen = blend(&CTimeCycleEntry::directionalGreen) / 255.0f;
    directionalBlue = blend(&CTimeCycleEntry::directionalBlue) / 255.0f;
    skyTopRed = blendInt(&CTimeCycleEntry::skyTopRed);
    skyTopGreen = blendInt(&CTimeCycleEntry::skyTopGreen);
    skyTopBlue = blendInt(&CTimeCycleEntry::skyTopBlue);
    skyBottomRed = blendInt(&CTimeCycleEntry::skyBottomRed);
    skyBottomGreen = blendInt(&CTimeCycleEntry::skyBottomGreen);
    skyBottomBlue = blendInt(&CTimeCycleEntry::skyBottomBlue);
    sunCoreRed = blendInt(&CTimeCycleEntry::sunCoreRed);
    sunCoreGreen = blendInt(&CTimeCycleEntry::sunCoreGreen);
    sunCoreBlue = blendInt(&CTimeCycleEntry::sunCoreBlue);
    sunCoronaRed = blendInt(&CTimeCycleEntry::sunCoronaRed);
    sunCoronaGreen = blendInt(&CTimeCycleEntry::sunCoronaGreen);
    sunCoronaBlue = blendInt(&CTimeCycleEntry::sunCoronaBlue);
    sunSize = blend(&CTimeCycleEntry::sunSize);
    lightCoronaSize = blend(&CTimeCycleEntry::lightCoronaSize);
    lightBrightness = blend(&CTimeCycleEntry::lightBrightness);
    shadowStrength = blendShort(&CTimeCycleEntry::shadowStrength);
    entityShadowStrength = blendShort(&CTimeCycleEntry::entityShadowStrength);
    extraStrength = blendShort(&CTimeCycleEntry::extraStrength);
    farClip = blend(&CTimeCycleEntry::farClip);
    fogStart = blend(&CTimeCycleEntry::fogStart);
    trafficLightGlow = blend(&CTimeCycleEntry::trafficLightGlow);
    lowCloudsRed = blendInt(&CTimeCycleEntry::lowCloudsRed);
    lowCloudsGreen = blendInt(&CTimeCycleEntry::lowCloudsGreen);
    lowCloudsBlue = blendInt(&CTimeCycleEntry::lowCloudsBlue);
    cloudTopRed = blendInt(&CTimeCycleEntry::cloudTopRed);
    cloudTopGreen = blendInt(&CTimeCycleEntry::cloudTopGreen);
    cloudTopBlue = blendInt(&CTimeCycleEntry::cloudTopBlue);
    cloudBottomRed = blendInt(&CTimeCycleEntry::cloudBottomRed);
    cloudBottomGreen = blendInt(&CTimeCycleEntry::cloudBottomGreen);
    cloudBottomBlue = blendInt(&CTimeCycleEntry::cloudBottomBlue);
    blurRed = blend(&CTimeCycleEntry::blurRed);
    blurGreen = blend(&CTimeCycleEntry::blurGreen);
    blurBlue = blend(&CTimeCycleEntry::blurBlue);
    blurAlpha = blend(&CTimeCycleEntry::blurAlpha);

    // With the camera in another blur type its blur is left as it is; the blended blur values
    // above are updated all the same.
    if (TheCamera.blurType == 0 || TheCamera.blurType == 2)
        TheCamera.SetMotionBlur(static_cast<int32_t>(blurRed), static_cast<int32_t>(blurGreen),
                                static_cast<int32_t>(blurBlue), static_cast<int32_t>(blurAlpha), 2);

    // Must follow the blend of farClip, which it may raise but does not lower. The counter still
    // holds the previous update's result, as it is stepped at the end of this method.
    if (coverCounter > 0)
        farClip = std::max(farClip, static_cast<float>(coverCounter) * kCoverFarClipPerStep);

    // Built from the sky values blended above, with whole-number division: a bottom of 90 and a
    // top of 30 give 210 / 3 = 70.
    fogRed = (2 * skyBottomRed + skyTopRed) / 3;
    fogGreen = (2 * skyBottomGreen + skyTopGreen) / 3;
    fogBlue = (2 * skyBottomBlue + skyTopBlue) / 3;

    // The mask wraps 15 to 0 and works because the ring size is a power of two.
    sunIndex = (sunIndex + 1) & (kSunRingSize - 1);
    const float angle = static_cast<float>(CClock::gameHours * 60 + CClock::gameMinutes) * kRadiansPerMinute;
    // At midnight the angle is 0 and the vector is (0, 1, -0.8), below the horizon; at noon it is
    // (0, 1, 1.2). The fixed y of 1 keeps the length above zero, so it can be normalised.
    CVector sun(std::sin(angle), 1.0f, 0.2f - std::cos(angle));
    sun.Normalise();
    sunDirections[sunIndex] = sun;
    // Filled at the same index as the direction, so a reader can take both from one slot.
    CShadows::CalcShadowAxes(sun.x, sun.y, sun.z, sunShadowFrontX[sunIndex], sunShadowFrontY[sunIndex],
                             sunShadowSideX[sunIndex], sunShadowSideY[sunIndex], sunShadowOffsetX[sunIndex],
                             sunShadowOffsetY[sunIndex]);

    // For a unit forward vector this means more than about 64 degrees below the horizontal.
    const bool lookingDown = TheCamera.matrix.GetForward().z < -0.9f;
    const bool covered =
        !CWeather::coverOverride &&
        (CCullZoneSet::RainBlockedAtPlayer() || CCullZoneSet::RainBlockedAtCamera() || CCutsceneDirector::running);
    // Stepping by one spreads the change over time: from 0 the far clip floor needs 64 updates to
    // reach 650, and as many to fall away again.
    if (lookingDown || covered)
        coverCounter = std::min(coverCounter + 1, kMaxCover);
    else
        coverCounter = std::max(coverCounter - 1, 0);
}
