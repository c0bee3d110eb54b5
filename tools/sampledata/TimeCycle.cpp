// The time cycle: the sample city's day from a handful of moments (deep night, first light,
// sunrise, morning, noon, late afternoon, sunset, dusk), each hour blended from the two moments
// around it, for a clear sky; the cloudy, rainy and foggy weathers are that day muted, darkened
// and closed in.
#include <algorithm>
#include <array>
#include <cmath>

#include "sampledata/SampleData.h"
#include "support/TimeCycleWriter.h"

namespace sample {

namespace {

using test::TimeCycleLine;

// One moment of the clear day, in the file's column order.
struct Moment
{
    float hour;
    TimeCycleLine line;
};

// ambient rgb, directional rgb, sky top rgb, sky bottom rgb, sun core rgb, sun corona rgb, sun
// size, light corona size, light brightness, shadow, entity shadow, extra, far clip, fog start,
// glow, low clouds rgb, cloud top rgb, cloud bottom rgb, blur rgba
constexpr Moment kMoments[] = {
    {0.0f, {22,   24, 40, 20, 22,     40,     6,    8,  24, 20, 22, 44, 0,  0,  0,  0,  0,    0,    0.0f,  1.0f,
            1.0f, 40, 30, 60, 450.0f, 100.0f, 1.0f, 40, 40, 50, 30, 30, 44, 20, 20, 34, 0.0f, 0.0f, 20.0f, 30.0f}},
    {4.5f, {24,   26, 42, 22, 24,     40,     10,   12, 34, 34, 30, 56, 0,  0,  0,  0,  0,    0,    0.0f,  1.0f,
            1.0f, 40, 30, 60, 500.0f, 120.0f, 1.0f, 50, 46, 60, 40, 38, 52, 26, 26, 40, 0.0f, 0.0f, 20.0f, 30.0f}},
    {6.0f,
     {70,   58, 52, 150, 96,     60,     70,   96,  150, 250, 150, 90,  255, 190, 120, 180, 90,    40,    3.5f, 0.6f,
      0.6f, 90, 70, 80,  800.0f, 200.0f, 0.6f, 180, 130, 110, 200, 140, 110, 120, 90,  90,  40.0f, 20.0f, 0.0f, 20.0f}},
    {8.0f,
     {88,   88,  84,  230, 200,     150,    60,   120, 210, 170, 200, 230, 255, 230, 190, 190, 150,  90,   2.5f, 0.3f,
      0.2f, 140, 110, 100, 1100.0f, 400.0f, 0.1f, 190, 190, 190, 220, 220, 230, 150, 160, 180, 0.0f, 0.0f, 0.0f, 0.0f}},
    {12.0f,
     {96,   96,  96,  255, 240,     210,    40,   110, 220, 150, 200, 240, 255, 255, 230, 200, 180,  130,  2.0f, 0.2f,
      0.0f, 160, 130, 110, 1200.0f, 500.0f, 0.0f, 210, 210, 210, 240, 240, 245, 170, 180, 195, 0.0f, 0.0f, 0.0f, 0.0f}},
    {17.0f,
     {92,   88,  82,  245, 215,     160,    50,   100, 200, 180, 190, 220, 255, 240, 200, 200, 150,  90,   2.5f, 0.3f,
      0.2f, 140, 110, 100, 1100.0f, 400.0f, 0.1f, 200, 190, 180, 230, 215, 200, 160, 150, 160, 0.0f, 0.0f, 0.0f, 0.0f}},
    {19.5f,
     {70,   56, 56, 200, 110,    60,     60,   60,  120, 240, 120, 70,  255, 160, 90, 200, 80,    40,    3.5f, 0.7f,
      0.7f, 90, 70, 80,  800.0f, 200.0f, 0.7f, 200, 110, 90,  220, 120, 90,  110, 60, 70,  50.0f, 10.0f, 0.0f, 25.0f}},
    {21.0f, {30,   30, 46, 40, 36,     60,     14,   16, 50, 60, 40, 80, 0,  0,  0,  0,  0,    0,    0.0f,  1.0f,
             1.0f, 50, 40, 60, 500.0f, 120.0f, 1.0f, 60, 50, 70, 50, 44, 64, 30, 28, 44, 0.0f, 0.0f, 20.0f, 30.0f}},
    {24.0f, {22,   24, 40, 20, 22,     40,     6,    8,  24, 20, 22, 44, 0,  0,  0,  0,  0,    0,    0.0f,  1.0f,
             1.0f, 40, 30, 60, 450.0f, 100.0f, 1.0f, 40, 40, 50, 30, 30, 44, 20, 20, 34, 0.0f, 0.0f, 20.0f, 30.0f}},
};

TimeCycleLine ClearSky(int hour)
{
    const float h = static_cast<float>(hour);
    size_t next = 1;
    while (kMoments[next].hour < h)
        ++next;
    const Moment& a = kMoments[next - 1];
    const Moment& b = kMoments[next];
    const float t = (h - a.hour) / (b.hour - a.hour);
    TimeCycleLine line{};
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = a.line[i] + (b.line[i] - a.line[i]) * t;
    return line;
}

// Moves the colour in columns column..column + 2 (counted from 1) toward `grey` by `amount`, then
// scales it.
void Mute(TimeCycleLine& line, int column, float grey, float amount, float scale)
{
    for (int i = column - 1; i < column + 2; ++i)
        line[i] = std::clamp((line[i] + (grey - line[i]) * amount) * scale, 0.0f, 255.0f);
}

TimeCycleLine WeatherOf(int weather, int hour)
{
    TimeCycleLine line = ClearSky(hour);
    if (weather == 0)
        return line;
    // cloudy, rainy, foggy: how grey and how dark the sky and the light become
    struct Cover
    {
        float grey, amount, skyScale, sunLight, farClip, fogStart, shadowScale;
    };
    constexpr Cover kCovers[] = {
        {150.0f, 0.6f, 0.9f, 0.55f, 900.0f, 250.0f, 0.5f},
        {110.0f, 0.8f, 0.7f, 0.3f, 650.0f, 80.0f, 0.25f},
        {170.0f, 0.9f, 0.85f, 0.35f, 260.0f, 0.0f, 0.2f},
    };
    const Cover& cover = kCovers[weather - 1];
    const float night = std::min(1.0f, line[25 - 1] / 1200.0f);  // the clear far clip as a share of noon's
    for (const int column : {7, 10, 28, 31, 34})
        Mute(line, column, cover.grey * night + 20.0f, cover.amount, cover.skyScale);
    Mute(line, 1, line[0] * 1.1f, 0.5f, 1.0f);
    for (int i = 3; i < 6; ++i)
        line[i] *= cover.sunLight;
    for (int i = 12; i < 18; ++i)
        line[i] *= cover.sunLight;  // a paler sun
    line[21] *= cover.shadowScale;
    line[22] *= cover.shadowScale;
    line[24] = std::min(line[24], cover.farClip);
    line[25] = std::min(line[25], cover.fogStart);
    return line;
}

void WriteTimeCycle(SampleFolder& folder)
{
    test::TimeCycleFile file;
    for (int weather = 0; weather < test::kTimeCycleWeathers; ++weather)
        for (int hour = 0; hour < test::kTimeCycleHours; ++hour)
            file.lines[weather][hour] = WeatherOf(weather, hour);
    file.commentBeforeEachLine = true;
    folder.Write("DATA/TIMECYC.DAT", test::WriteTimeCycle(file));
}

const SampleFamily gTimeCycle("time cycle", 100, WriteTimeCycle);

}  // namespace

}  // namespace sample
