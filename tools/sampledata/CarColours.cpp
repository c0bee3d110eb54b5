// The car colours: a table of paints of our own (the town's muted everyday colours first, then the
// brighter ones of taxis and the police) and the pairs each of the city's cars is painted in.
#include "sampledata/CarColours.h"

#include "sampledata/SampleData.h"

namespace sample {

const test::CarColoursFile& SampleCarColours()
{
    static const test::CarColoursFile file = {
        {
            {18, 18, 20},     // 0 soot
            {236, 236, 230},  // 1 chalk
            {128, 131, 136},  // 2 pewter
            {74, 78, 84},     // 3 slate
            {120, 32, 34},    // 4 brick
            {46, 64, 112},    // 5 harbour blue
            {38, 84, 60},     // 6 fir
            {170, 150, 110},  // 7 sand
            {96, 64, 44},     // 8 walnut
            {186, 112, 46},   // 9 rust orange
            {92, 40, 86},     // 10 plum
            {150, 176, 190},  // 11 mist
            {224, 188, 40},   // 12 cab yellow
            {30, 30, 34},     // 13 cab trim
            {240, 240, 244},  // 14 patrol white
            {24, 52, 140},    // 15 patrol blue
        },
        {
            {"saloon", {{4, 1}, {5, 11}, {6, 7}, {2, 3}, {8, 7}, {10, 2}}},
            {"taxi", {{12, 13}, {12, 0}}},
            {"police", {{14, 15}}},
        },
        {},
        {},
    };
    return file;
}

namespace {

void WriteCarColours(SampleFolder& folder)
{
    folder.Write("DATA/CARCOLS.DAT", test::WriteCarColours(SampleCarColours(), true));
}

const SampleFamily gCarColours("car colours", 100, WriteCarColours);

}  // namespace

}  // namespace sample
